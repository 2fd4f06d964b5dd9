// Sources and buffers: a source is one voice of the sound system that plays
// a buffer or a queue of buffers with a gain, a pitch and a loop flag;
// SNDOPENALSOURCE is one OpenAL source, SNDOPENALBUFFER one OpenAL buffer.
#pragma once

#include <atomic>
#include <cstdint>

class SNDELEMENT;
class SNDINSTANCE;
class SNDOPENAL;

class SNDSOURCE
{
 public:
  SNDSOURCE() : element(nullptr), instance(nullptr) {}
  virtual ~SNDSOURCE()
  {
    element = nullptr;
    instance = nullptr;
  }

  SNDSOURCE(const SNDSOURCE&) = delete;
  SNDSOURCE& operator=(const SNDSOURCE&) = delete;

  virtual void Stop() {}
  virtual void Pause() {}
  virtual void Play() {}
  virtual void SetLoop(bool loop) {}
  virtual bool IsPlaying() { return false; }
  virtual bool IsStopped() { return false; }
  virtual bool IsPaused() { return false; }
  virtual void SetVolume(float volume) {}
  virtual float GetVolume() { return 0.0f; }
  virtual void SetPitch(float pitch) {}
  virtual float GetPitch() { return 0.0f; }
  virtual void SetElement(SNDELEMENT* value) { element = value; }
  virtual SNDELEMENT* GetElement() { return element; }
  virtual void SetSecondsOffset(float seconds) {}
  virtual void SetSamplesOffset(int samples) {}

  void SetInstance(SNDINSTANCE* value) { instance = value; }
  SNDINSTANCE* GetInstance() { return instance; }
  // True when an instance is set and it is still playing.
  bool IsInstancePlaying();

 protected:
  SNDELEMENT* element;
  SNDINSTANCE* instance;
};

class SNDOPENALBUFFER
{
 public:
  SNDOPENALBUFFER() : name(0), seconds(0.0f) {}
  // Does not release the OpenAL buffer: the owner calls Free first.
  ~SNDOPENALBUFFER() { name = 0; }

  SNDOPENALBUFFER(const SNDOPENALBUFFER&) = delete;
  SNDOPENALBUFFER& operator=(const SNDOPENALBUFFER&) = delete;

  void Generate();
  void Free();
  // Interleaved signed 16-bit samples; two channels are stereo, any other
  // count mono. The rate is in Hz.
  void SetData(uint16_t channels, const void* data, int size, uint32_t rate);

  uint32_t GetName() const { return name; }
  // Length of the data last given, in seconds.
  float GetSeconds() const { return seconds; }

 private:
  uint32_t name;
  float seconds;
};

class SNDOPENALSOURCE : public SNDSOURCE
{
 public:
  explicit SNDOPENALSOURCE(SNDOPENAL* system);
  ~SNDOPENALSOURCE() override;

  void Stop() override;
  void Pause() override;
  void Play() override;
  void SetLoop(bool loop) override;
  // Answers whether the source sounds (a paused source counts); the first
  // query after OpenAL stopped the source by itself tells the instance once
  // with a kind-1 sound event.
  bool IsPlaying() override;
  bool IsStopped() override;
  bool IsPaused() override;
  // Not played since it was last rewound.
  bool IsInitial();
  // The gain becomes the master volume times the value.
  void SetVolume(float volume) override;
  float GetVolume() override { return volume; }
  void SetPitch(float pitch) override;
  float GetPitch() override;
  void SetSecondsOffset(float seconds) override;
  void SetSamplesOffset(int samples) override;

  // Writes the gain again from the kept volume and the given master volume.
  void ApplyMasterVolume(float master);

  void SetStreaming(bool value) { streaming = value; }
  bool IsStreaming() const { return streaming.load(); }

  void PlayBuffer(SNDOPENALBUFFER* buffer);
  void PlayQueued();
  void QueueBuffer(SNDOPENALBUFFER* buffer);
  // Removes one processed buffer from the front of the queue without
  // stopping the source; false when the front buffer is not processed yet or
  // is not the one given.
  bool UnqueueProcessedBuffer(SNDOPENALBUFFER* buffer);
  // Stops the source, detaches every buffer from it and rewinds it to its
  // initial state.
  void DetachBuffers();
  int GetBuffersQueued();
  int GetBuffersProcessed();

  // A source that was started and stopped for lack of queued data while it
  // still has buffers queued.
  bool IsStarved();
  // Starts the source again after a starvation, keeping its active state.
  void Restart();

  uint32_t GetName() const { return name; }
  float GetGain();

 private:
  int GetState();

  uint32_t name;
  SNDOPENAL* system;
  std::atomic<bool> active;
  std::atomic<bool> streaming;
  // The volume last set; the gain is this times the master volume.
  float volume;
};
