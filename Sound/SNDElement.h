// Sound elements: a loaded sound that callers hold and play. A plain element
// (SNDOPENALELEMENT) holds the whole decoded sound in one OpenAL buffer; a
// stream element (SNDOPENALSTREAMELEMENT) keeps its sound file with an open
// decoder and is fed block by block into a queue of OpenAL buffers.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/XList.h"
#include "base/XString.h"
#include "base/XVector.h"
#include "SNDSource.h"

class SNDFILE;

class SNDELEMENT
{
 public:
  SNDELEMENT();
  virtual ~SNDELEMENT() {}

  SNDELEMENT(const SNDELEMENT&) = delete;
  SNDELEMENT& operator=(const SNDELEMENT&) = delete;

  virtual void SetLoop(bool value) { loop = value; }
  virtual bool IsLoop() { return loop != 0; }
  virtual void SetVolume(float value) { volume = value; }
  virtual float GetVolume() { return volume; }
  virtual void SetPitch(float value) { pitch = value; }
  virtual float GetPitch() { return pitch; }
  virtual void SetFile(SNDFILE* value) { file = value; }
  // Drops the link to a file that is about to be deleted.
  void ForgetFile() { file = nullptr; }

  XSTRING* GetName() { return &name; }
  bool IsStream() const { return stream != 0; }
  void SetDuration(float value) { duration.store(value); }
  // A stream's duration grows on the sound thread as blocks are fed; callers
  // read it on theirs.
  float GetDuration() const { return duration.load(); }
  void SetSamples(int value) { samples = value; }
  int GetSamples() const { return samples; }

 protected:
  XSTRING name;
  SNDFILE* file;
  uint8_t loop;
  float volume;
  float pitch;
  std::atomic<float> duration;
  int samples;
  uint8_t stream;
};

class SNDOPENALELEMENT : public SNDELEMENT
{
 public:
  SNDOPENALELEMENT();
  ~SNDOPENALELEMENT() override;

  void SetLoop(bool value) override;
  void SetVolume(float value) override;
  void SetPitch(float value) override;
  // Copies the decoded PCM of the file into the buffer and takes its name.
  void SetFile(SNDFILE* value) override;

  // The first source of the list still bound to this element, or null.
  SNDOPENALSOURCE* FindSource();
  void AddSource(SNDOPENALSOURCE* source);
  void PlayOnSource();

  SNDOPENALBUFFER* GetBuffer() { return buffer; }
  SNDOPENALSOURCE* GetLastSource() { return lastsource; }

 private:
  SNDOPENALBUFFER* buffer;
  XVECTOR<SNDOPENALSOURCE*> sources;
  SNDOPENALSOURCE* lastsource;
  XSTRING filename;
};

class SNDSTREAMELEMENT : public SNDELEMENT
{
 public:
  SNDSTREAMELEMENT() : channels(0), samplerate(0) { stream = 1; }
  ~SNDSTREAMELEMENT() override {}

  virtual void Play() {}
  // Interleaved signed 16-bit samples.
  virtual void AddData(int size, const void* data) = 0;

  uint16_t GetChannels() const { return channels; }
  void SetChannels(uint16_t value) { channels = value; }
  uint32_t GetSampleRate() const { return samplerate; }
  void SetSampleRate(uint32_t value) { samplerate = value; }

 protected:
  uint16_t channels;
  uint32_t samplerate;
};

class SNDOPENALSTREAMELEMENT : public SNDSTREAMELEMENT
{
 public:
  SNDOPENALSTREAMELEMENT() : source(nullptr), fed(false) {}
  ~SNDOPENALSTREAMELEMENT() override;

  // Keeps the file (the stream owns it from now on) and takes its name,
  // channel count and rate.
  void SetFile(SNDFILE* value) override;
  void Play() override;
  void AddData(int size, const void* data) override;

  void SetSource(SNDOPENALSOURCE* value) { source = value; }
  SNDOPENALSOURCE* GetSource() { return source; }
  SNDFILE* GetFile() { return file; }

  // Takes the buffers the source has played off the queue and frees them;
  // answers the seconds they held.
  float UnqueueProcessed();
  // Stops the source, detaches and frees every queued buffer.
  void UnqueueAll();
  uint32_t GetQueuedCount() const { return queued.GetSize(); }
  // True once AddData was given samples: what the sound thread looks at for
  // a stream its owner feeds, while the owner may be adding more.
  bool IsFed() const { return fed.load(); }

 private:
  XLIST<SNDOPENALBUFFER*> queued;
  SNDOPENALSOURCE* source;
  std::atomic<bool> fed;
};
