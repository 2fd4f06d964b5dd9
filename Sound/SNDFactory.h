// The sound factory: the one interface through which the rest of the system
// loads, plays and stops sounds, sets the master volume, creates resamplers
// and sound-file objects, and runs the per-frame sound step. The platform
// layer supplies the concrete factory and makes it the global instance.
#pragma once

#include <cstdint>

#include "base/XList.h"
#include "base/XString.h"
#include "base/XVector.h"

class SNDOPENAL;
class SNDELEMENT;
class SNDSTREAMELEMENT;
class SNDINSTANCE;
class SNDFILE;
struct AVFrame;

// Sample-format codes: FFmpeg's sample-format numbers plus one; 0 is none.
enum SNDRESAMPLER_FORMAT
{
  SNDRESAMPLER_FORMAT_NONE = 0,
  SNDRESAMPLER_FORMAT_U8 = 1,
  SNDRESAMPLER_FORMAT_S16 = 2,
  SNDRESAMPLER_FORMAT_S32 = 3,
  SNDRESAMPLER_FORMAT_FLT = 4,
  SNDRESAMPLER_FORMAT_DBL = 5,
  SNDRESAMPLER_FORMAT_U8P = 6,
  SNDRESAMPLER_FORMAT_S16P = 7,
  SNDRESAMPLER_FORMAT_S32P = 8,
  SNDRESAMPLER_FORMAT_FLTP = 9,
  SNDRESAMPLER_FORMAT_DBLP = 10
};

// Converts decoded frames into interleaved signed 16-bit samples.
class SNDRESAMPLER
{
 public:
  SNDRESAMPLER() {}
  virtual ~SNDRESAMPLER() {}

  SNDRESAMPLER(const SNDRESAMPLER&) = delete;
  SNDRESAMPLER& operator=(const SNDRESAMPLER&) = delete;

  // Layouts are FFmpeg channel masks, formats SNDRESAMPLER_FORMAT codes.
  virtual bool Ini(uint64_t outlayout, int outformat, int outrate, uint64_t inlayout, int informat, int inrate) = 0;
  // Allocates an output sample array for the frame; the allocation's size
  // in bytes or a negative error.
  virtual int AllocSamples(uint8_t*** array, int* linesize, AVFrame* frame, int format, int unused) = 0;
  virtual void FreeSamples(uint8_t** array) = 0;
  // Samples per channel converted, negative on error.
  virtual int Convert(uint8_t** output, int outcount, const uint8_t** input, int incount) = 0;
  // The code of an FFmpeg sample-format number.
  virtual int GetFormat(int ffmpegformat) = 0;

  // The code of an FFmpeg sample-format number (0 to 9), else 0; and back,
  // where a code outside 1 to 10 gives FFmpeg's number 0.
  static int FormatFromFFmpeg(int ffmpegformat) { return (ffmpegformat >= 0 && ffmpegformat <= 9) ? ffmpegformat + 1 : 0; }
  static int FormatToFFmpeg(int code) { return (code >= 1 && code <= 10) ? code - 1 : 0; }
};

// Instances above this count make the per-frame step warn.
#define SNDFACTORY_MAXINSTANCES 100

class SNDFACTORY
{
 public:
  SNDFACTORY();
  virtual ~SNDFACTORY();

  SNDFACTORY(const SNDFACTORY&) = delete;
  SNDFACTORY& operator=(const SNDFACTORY&) = delete;

  virtual SNDELEMENT* AddFile(const XCHAR* name, bool stream) { return nullptr; }
  virtual SNDELEMENT* AddFile(const XSTRING& name, bool stream) { return nullptr; }
  virtual SNDELEMENT* GetFile(const XCHAR* name, bool stream) { return nullptr; }
  virtual SNDELEMENT* GetFile(const XSTRING& name, bool stream) { return nullptr; }
  virtual SNDSTREAMELEMENT* CreateStreamElement() { return nullptr; }
  virtual SNDINSTANCE* PlaySound(SNDELEMENT* element) { return nullptr; }
  virtual void StopSound(SNDELEMENT* element) {}
  virtual SNDINSTANCE* PauseSound(SNDELEMENT* element) { return nullptr; }
  virtual bool IsAnyPlaying() { return false; }
  virtual void StopAll() {}
  virtual void SetMasterVolume(float volume) {}
  virtual float GetMasterVolume() { return 0.0f; }
  virtual void Ini() {}
  virtual void End() {}
  virtual SNDRESAMPLER* CreateResampler() = 0;
  virtual SNDFILE* CreateFile() = 0;
  virtual void DeleteFile(SNDFILE* file) = 0;
  virtual void Update() {}

  // The global factory; null until the platform layer has set one.
  static SNDFACTORY* GetInstance();
  static void SetInstance(SNDFACTORY* factory);

  bool IsActive() const { return active != 0; }
  void SetSoundSystem(SNDOPENAL* system) { soundsystem = system; }
  SNDOPENAL* GetSoundSystem() { return soundsystem; }
  XVECTOR<SNDINSTANCE*>* GetInstances() { return &instances; }
  XLIST<SNDINSTANCE*>* GetEndedInstances() { return &endedinstances; }

  // Queues an instance for deletion at the next per-frame step; an
  // instance already queued is not queued again.
  void AddEndedInstance(SNDINSTANCE* instance);
  bool IsEndedInstance(SNDINSTANCE* instance) const { return endedinstances.Find(instance) >= 0; }

  // The per-frame step: Update, then the ended instances are deleted.
  void UpdateFrame();

 protected:
  void DeleteEndedInstances();

  SNDOPENAL* soundsystem;
  XVECTOR<SNDINSTANCE*> instances;
  XLIST<SNDINSTANCE*> endedinstances;
  uint8_t active;
};
