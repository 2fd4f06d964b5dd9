// The OpenAL sound system: the default output device and a context, a pool
// of 32 sources, every loaded and every stream element, the master volume, a
// mutex and the sound thread "SNDTHREAD", which refills streamed sounds.
#pragma once

#include <cstdint>

#include "base/XString.h"
#include "base/XSubject.h"
#include "base/XVector.h"

class SNDFACTORY;
class SNDELEMENT;
class SNDINSTANCE;
class SNDOPENALELEMENT;
class SNDOPENALSTREAMELEMENT;
class SNDOPENALSOURCE;
class SNDSTREAMELEMENT;
class XMUTEX;
class XTHREAD;

#define SNDOPENAL_NSOURCES 32
#define SNDOPENAL_THREADGROUP 1

class SNDOPENAL : public XSUBJECT
{
 public:
  explicit SNDOPENAL(SNDFACTORY* owner);
  ~SNDOPENAL() override;

  SNDOPENAL(const SNDOPENAL&) = delete;
  SNDOPENAL& operator=(const SNDOPENAL&) = delete;

  // The element for a sound file of the sounds folder: a plain element is
  // decoded whole into an OpenAL buffer, a stream element keeps its decoder.
  virtual SNDELEMENT* AddFile(const XCHAR* name, bool stream);
  virtual SNDELEMENT* AddFile(const XSTRING& name, bool stream) { return AddFile(name.Get(), stream); }
  // The first element whose name equals the text exactly, or null.
  virtual SNDELEMENT* GetFile(const XCHAR* name, bool stream);
  virtual SNDELEMENT* GetFile(const XSTRING& name, bool stream) { return GetFile(name.Get(), stream); }
  virtual SNDSTREAMELEMENT* CreateStreamElement();
  // Plays the element on the first free source; the new instance, or null.
  virtual SNDINSTANCE* PlaySound(SNDELEMENT* element);
  virtual void StopSound(SNDELEMENT* element);
  virtual SNDINSTANCE* PauseSound(SNDELEMENT* element);

  bool IsAnyPlaying();
  void StopAll();
  void SetMasterVolume(float volume);
  float GetMasterVolume() const { return mastervolume; }

  // Activation and deactivation.
  void Ini();
  void End();

  // Once per frame on the main thread: releases the sources of ended
  // sounds, from the last to the first, and reports each end.
  void Update();

  // One turn of the sound thread.
  static void ThreadFunction(void* param);

  uint32_t GetNSources() const { return nsources; }
  SNDOPENALSOURCE* GetSource(uint32_t index) { return sources.Get(index); }
  XVECTOR<SNDOPENALELEMENT*>* GetElements() { return &elements; }
  XVECTOR<SNDOPENALSTREAMELEMENT*>* GetStreams() { return &streams; }
  XTHREAD* GetThread() { return thread; }
  bool IsDeviceOpen() const { return device != nullptr && context != nullptr; }

 private:
  void Lock();
  void UnLock();
  // The element of that name in the plain list, under the lock.
  SNDOPENALELEMENT* FindElement(const XCHAR* name);
  SNDOPENALSTREAMELEMENT* FindStream(const XCHAR* name);
  // Sends a "stopped" event for the source's element: posted to the
  // observers, then handed to the instance, whose link is cleared.
  void ReportEnd(SNDOPENALSOURCE* source);
  void EndStream(SNDOPENALSOURCE* source);

  void* device;
  void* context;
  float mastervolume;
  SNDFACTORY* owner;
  XVECTOR<SNDOPENALSOURCE*> sources;
  XVECTOR<SNDOPENALELEMENT*> playing;
  XVECTOR<SNDOPENALELEMENT*> elements;
  XVECTOR<SNDOPENALSTREAMELEMENT*> streams;
  uint32_t nsources;
  XTHREAD* thread;
  XMUTEX* mutex;
};
