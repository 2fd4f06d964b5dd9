// The platform sound factory: owns the OpenAL sound system and forwards the
// playing operations to it; makes the swresample resampler and the FFmpeg
// sound files.
#pragma once

#include "Sound/SNDFactory.h"

struct SwrContext;

class SNDWINDOWSRESAMPLER : public SNDRESAMPLER
{
 public:
  SNDWINDOWSRESAMPLER() : context(nullptr) {}
  ~SNDWINDOWSRESAMPLER() override;

  // The output is always interleaved signed 16-bit, whatever output code is
  // given. False when the converter cannot be set up.
  bool Ini(uint64_t outlayout, int outformat, int outrate, uint64_t inlayout, int informat, int inrate) override;
  int AllocSamples(uint8_t*** array, int* linesize, AVFrame* frame, int format, int unused) override;
  void FreeSamples(uint8_t** array) override;
  int Convert(uint8_t** output, int outcount, const uint8_t** input, int incount) override;
  int GetFormat(int ffmpegformat) override { return FormatFromFFmpeg(ffmpegformat); }

 private:
  SwrContext* context;
};

class SNDWINDOWSFACTORY : public SNDFACTORY
{
 public:
  SNDWINDOWSFACTORY();
  ~SNDWINDOWSFACTORY() override;

  SNDELEMENT* AddFile(const XCHAR* name, bool stream) override;
  SNDELEMENT* AddFile(const XSTRING& name, bool stream) override;
  SNDELEMENT* GetFile(const XCHAR* name, bool stream) override;
  SNDELEMENT* GetFile(const XSTRING& name, bool stream) override;
  SNDSTREAMELEMENT* CreateStreamElement() override;
  SNDINSTANCE* PlaySound(SNDELEMENT* element) override;
  void StopSound(SNDELEMENT* element) override;
  SNDINSTANCE* PauseSound(SNDELEMENT* element) override;
  bool IsAnyPlaying() override;
  void StopAll() override;
  void SetMasterVolume(float volume) override;
  float GetMasterVolume() override;
  void Ini() override;
  void End() override;
  SNDRESAMPLER* CreateResampler() override;
  SNDFILE* CreateFile() override;
  void DeleteFile(SNDFILE* file) override;
  void Update() override;

  SNDOPENAL* GetBackEnd() { return backend; }

 private:
  SNDOPENAL* backend;
};
