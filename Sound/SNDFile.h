// Sound files and codecs: a sound file turns a compressed audio file into
// interleaved signed 16-bit PCM with the file's own channel count (mono or
// stereo) and rate. SNDFILEFFMPEG decodes through SNDCODECFFMPEG, which reads
// packets through the media frame reader and converts each decoded frame
// with a resampler from the sound factory.
#pragma once

#include <cstdint>

#include "base/XString.h"
#include "media/MEDIACodec.h"
#include "SNDFactory.h"

class XBUFFER;
struct AVFrame;

class SNDFILE : public MEDIAFILE
{
 public:
  SNDFILE() : samples(0), rawdata(nullptr), pcm(nullptr), duration(0.0f), channels(0), samplerate(0) {}
  ~SNDFILE() override
  {
    samples = 0;
    rawdata = nullptr;
    pcm = nullptr;
    channels = 0;
    samplerate = 0;
  }

  virtual bool Load(const XSTRING& path, const XCHAR* name, bool stream) { return false; }
  virtual bool Load(const XCHAR* path, const XCHAR* name, bool stream) { return false; }
  // A fresh decoder on the same file, so that the next play starts again.
  virtual bool CreateCodec() { return true; }

  // Writes the decoded PCM buffer, as it stands, to a new file at the path
  // (an existing one is replaced). False when there is no PCM or the file
  // cannot be written whole; a file left partly written is removed.
  bool SavePCM(const XCHAR* path);

  int GetSamples() const { return samples; }
  XBUFFER* GetPCM() { return pcm; }
  float GetDuration() const { return duration; }
  uint16_t GetChannels() const { return channels; }
  int GetSampleRate() const { return samplerate; }
  XSTRING* GetName() { return &name; }

 protected:
  // Total samples over all channels.
  int samples;
  XBUFFER* rawdata;
  XBUFFER* pcm;
  float duration;
  uint16_t channels;
  int samplerate;
  XSTRING name;
};

class SNDCODEC : public MEDIACODEC
{
 public:
  using MEDIACODEC::Open;
  bool Decode(XBUFFER* output, MEDIAPACKET* packet) override { return true; }
  // Decodes every packet of the file into the output.
  virtual bool DecodeAll(XBUFFER* output) { return true; }
};

// A resampler that converts nothing.
class SNDDUMMYRESAMPLER : public SNDRESAMPLER
{
 public:
  bool Ini(uint64_t, int, int, uint64_t, int, int) override { return true; }
  int AllocSamples(uint8_t*** array, int* linesize, AVFrame* frame, int format, int unused) override
  {
    if (array) *array = nullptr;
    return 0;
  }
  void FreeSamples(uint8_t** array) override {}
  int Convert(uint8_t** output, int outcount, const uint8_t** input, int incount) override { return 0; }
  int GetFormat(int ffmpegformat) override { return 0; }
};

// Plain loads grow their PCM buffer in steps of this many bytes.
#define SNDCODECFFMPEG_GROWSTEP 10000000

class SNDCODECFFMPEG : public SNDCODEC
{
 public:
  SNDCODECFFMPEG();
  ~SNDCODECFFMPEG() override;

  using SNDCODEC::Open;
  // Opens the file through the frame reader, asking for audio packets.
  bool Open(const XCHAR* path) override;
  // Opens the decoder, reads the format and configures the resampler.
  bool Play() override;
  bool Decode(XBUFFER* output, MEDIAPACKET* packet) override;
  bool DecodeAll(XBUFFER* output) override;

  float GetDuration() const { return duration; }
  uint32_t GetTotalSamples() const { return totalsamples; }
  int GetChannels() const { return channels; }
  int GetSampleRate() const { return samplerate; }

 private:
  // Converts one decoded frame and appends its samples.
  void AppendFrame(XBUFFER* output, AVFrame* frame);
  // Takes every frame the decoder has ready.
  void ReceiveFrames(XBUFFER* output, AVFrame* frame);

  SNDRESAMPLER* resampler;
  float duration;
  uint32_t totalsamples;
  int channels;
  int samplerate;
  int sampleformat;
  uint8_t opened;
  uint8_t flushed;
};

class SNDFILEFFMPEG : public SNDFILE
{
 public:
  SNDFILEFFMPEG() : flag(0) {}
  ~SNDFILEFFMPEG() override;

  using SNDFILE::Load;
  bool Load(const XCHAR* path, const XCHAR* name, bool stream) override;
  bool Load(const XSTRING& path, const XCHAR* name, bool stream) override { return Load(path.Get(), name, stream); }
  bool CreateCodec() override;

  const XSTRING& GetPath() const { return path; }

 private:
  // A new codec opened and started on the stored path, or null.
  SNDCODECFFMPEG* OpenCodec();

  uint8_t flag;
  XSTRING path;
};
