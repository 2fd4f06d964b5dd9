// The video factory and the video player.
//
// VIDEOFACTORY makes the codec a player plays with; the platform supplies
// the concrete factory (VIDEOWINDOWSFACTORY) by installing its maker, so
// that this library does not depend on the platform's.
//
// VIDEOPLAYER owns a worker thread, "VideoPlayer Thread", that advances the
// current codec's decoding clock; it starts an MP4 file, drives the codec's
// per-frame upload from the main loop and deletes the codec when the video
// has ended or is stopped. The worker holds the player's codec lock while it
// is inside the codec, and the main thread takes the same lock to forget a
// codec before deleting it, so a codec is never deleted under the worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/XString.h"

class GRPRENDERER;
class GRPSCREEN;
class SNDFACTORY;
class VIDEOCODEC;
class VIDEOPLAYER;
class XTHREAD;

class VIDEOFACTORY
{
 public:
  using MAKER = VIDEOFACTORY* (*)(VIDEOPLAYER* owner);

  explicit VIDEOFACTORY(VIDEOPLAYER* owner) : owner(owner) {}
  virtual ~VIDEOFACTORY() { owner = nullptr; }
  VIDEOFACTORY(const VIDEOFACTORY&) = delete;
  VIDEOFACTORY& operator=(const VIDEOFACTORY&) = delete;

  // A new codec for the owner; null when it cannot be made.
  virtual VIDEOCODEC* CreateCodec() = 0;
  // Deletes a codec (null is ignored).
  virtual void DeleteCodec(VIDEOCODEC* codec);

  VIDEOPLAYER* GetOwner() { return owner; }

  // The platform's factory for a player: the installed maker's answer, or
  // null when no platform installed one.
  static VIDEOFACTORY* CreatePlatformFactory(VIDEOPLAYER* owner);
  static void SetPlatformMaker(MAKER maker);

 protected:
  VIDEOPLAYER* owner;

 private:
  static std::atomic<MAKER> platformmaker;
};

// Thread group and stack of the player's worker. The decoder needs far more
// stack than a small thread gives, so the stack is 1 MiB.
inline constexpr int VIDEOPLAYER_THREADGROUP = 23;
inline constexpr uint32_t VIDEOPLAYER_STACKSIZE = 1024 * 1024;

class VIDEOPLAYER
{
 public:
  // The shared player, made at first use (main thread).
  static VIDEOPLAYER* GetInstance();
  // Ends and deletes the shared player.
  static void DelInstance();

  VIDEOPLAYER();
  // Traces "videoplayer destructor"; ends what End did not.
  virtual ~VIDEOPLAYER();
  VIDEOPLAYER(const VIDEOPLAYER&) = delete;
  VIDEOPLAYER& operator=(const VIDEOPLAYER&) = delete;

  // Makes the factory and starts the worker. A second call answers true and
  // changes nothing; a null screen or renderer answers false.
  bool Ini(GRPSCREEN* screen, GRPRENDERER* renderer, SNDFACTORY* soundfactory);
  void SetScaleMode(int mode) { scalemode = mode; }
  int GetScaleMode() const { return scalemode; }

  // Starts an existing ".mp4" file (the extension compared exactly).
  bool Play(const XCHAR* path);
  bool Play(const XSTRING& path) { return Play(path.Get()); }
  // Once per frame on the main thread: uploads while the codec plays and
  // deletes it once it has stopped playing.
  void Update();
  void Stop();
  // Ends the worker and deletes the codec and the factory.
  bool End();

  bool IsPlaying() const { return playing != 0; }
  bool IsStopped() const { return stopped != 0; }
  bool IsInitialised() const { return initialised != 0; }
  bool IsFlagThree() const { return flagthree != 0; }
  bool IsFlagFive() const { return flagfive != 0; }

  VIDEOCODEC* GetCodec() { return codec; }
  VIDEOFACTORY* GetFactory() { return factory; }
  GRPSCREEN* GetScreen() { return screen; }
  GRPRENDERER* GetRenderer() { return renderer; }
  SNDFACTORY* GetSoundFactory() { return soundfactory; }
  XTHREAD* GetThread() { return thread; }

  // One worker turn: the codec's Update while it plays.
  static void ThreadFunction(void* param);

 private:
  void Clean();
  // Forgets the codec under the lock, then stops and deletes it.
  void DropCodec();

  VIDEOCODEC* codec;
  int32_t unusedvalue;
  int32_t scalemode;
  VIDEOFACTORY* factory;
  GRPSCREEN* screen;
  GRPRENDERER* renderer;
  SNDFACTORY* soundfactory;
  std::atomic<uint8_t> initialised;
  std::atomic<uint8_t> playing;
  std::atomic<uint8_t> flagthree;
  std::atomic<uint8_t> stopped;
  std::atomic<uint8_t> flagfive;
  XTHREAD* thread;
  // Held by the worker while it is inside the codec, and by the main thread
  // while it changes which codec the player holds.
  std::mutex codeclock;

  static VIDEOPLAYER* instance;
};
