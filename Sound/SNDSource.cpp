// OpenAL sources and buffers.

#include "SNDSource.h"

#include <AL/al.h>

#include "SNDElement.h"
#include "SNDFactory.h"
#include "SNDInstance.h"
#include "SNDOpenAL.h"

// True only when an instance is set and that instance reports itself playing; a source with no
// instance counts as not playing.
bool SNDSOURCE::IsInstancePlaying() { return instance && instance->IsPlaying(); }

void SNDOPENALBUFFER::Generate()
{
  // made starts at 0, so name stays 0 when OpenAL makes no buffer; Free and SetData then do
  // nothing.
  ALuint made = 0;
  alGenBuffers(1, &made);
  name = made;
}

void SNDOPENALBUFFER::Free()
{
  if (!name) return;
  ALuint freed = name;
  alDeleteBuffers(1, &freed);
  name = 0;
}

void SNDOPENALBUFFER::SetData(uint16_t channels, const void* data, int size, uint32_t rate)
{
  // Stops on a missing buffer, no data, a non-positive size or rate 0, leaving the previous data
  // and seconds as they were.
  if (!name || !data || size <= 0 || rate == 0) return;
  // OpenAL wants whole sample frames.
  const int framebytes = (channels == 2) ? 4 : 2;
  // Drops a trailing partial frame: stereo 17642 bytes loses 2 and keeps 17640.
  size -= size % framebytes;
  if (size <= 0) return;
  alBufferData(name, (channels == 2) ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data, size, static_cast<ALsizei>(rate));
  // Bytes over bytes per second: 17640 / (4 × 44100) = 0.1 s.
  seconds = static_cast<float>(static_cast<double>(size) / (static_cast<double>(framebytes) * rate));
}

SNDOPENALSOURCE::SNDOPENALSOURCE(SNDOPENAL* owner) : name(0), system(nullptr), active(false), streaming(false), volume(1.0f)
{
  // A name of 0 is kept when no source could be made; the destructor checks it.
  ALuint made = 0;
  alGenSources(1, &made);
  name = made;
  alSourcef(name, AL_PITCH, 1.0f);
  alSourcef(name, AL_GAIN, 1.0f);
  alSource3f(name, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSource3f(name, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alSourcei(name, AL_LOOPING, AL_FALSE);
  system = owner;
}

SNDOPENALSOURCE::~SNDOPENALSOURCE()
{
  if (name)
  {
    ALuint freed = name;
    alDeleteSources(1, &freed);
  }
  name = 0;
  system = nullptr;
}

int SNDOPENALSOURCE::GetState()
{
  ALint state = AL_INITIAL;
  alGetSourcei(name, AL_SOURCE_STATE, &state);
  return state;
}

void SNDOPENALSOURCE::Stop()
{
  alSourceStop(name);
  active = false;
}

void SNDOPENALSOURCE::Pause()
{
  alSourcePause(name);
  // A paused source stays active so IsPlaying still queries OpenAL and counts it as sounding.
  active = true;
}

void SNDOPENALSOURCE::Play() { alSourcePlay(name); }

void SNDOPENALSOURCE::SetLoop(bool loop) { alSourcei(name, AL_LOOPING, loop ? AL_TRUE : AL_FALSE); }

bool SNDOPENALSOURCE::IsPlaying()
{
  if (!active) return false;
  const int state = GetState();
  const bool now = (state == AL_PLAYING || state == AL_PAUSED);
  // The exchange makes the report happen once: only the call that sees active go from true to
  // false sends the event.
  const bool was = active.exchange(now);
  if (was && !now && instance)
  {
    SNDFACTORY* factory = SNDFACTORY::GetInstance();
    // The event names the factory's sound system as its sender, or null when there is no factory.
    SNDEVENT event(factory ? factory->GetSoundSystem() : nullptr);
    event.SetKind(SNDEVENT_KIND_STOPPED);
    event.SetElement(element);
    event.SetInstance(instance);
    instance->HandleEvent(&event);
  }
  return now;
}

bool SNDOPENALSOURCE::IsStopped()
{
  const int state = GetState();
  return state == AL_STOPPED || state == AL_INITIAL;
}

bool SNDOPENALSOURCE::IsPaused() { return GetState() == AL_PAUSED; }

bool SNDOPENALSOURCE::IsInitial() { return GetState() == AL_INITIAL; }

void SNDOPENALSOURCE::SetVolume(float value)
{
  volume = value;
  // Example: master 0.5 and value 0.8 give a gain of 0.4; without an owner the master counts as 1.
  alSourcef(name, AL_GAIN, (system ? system->GetMasterVolume() : 1.0f) * value);
}

void SNDOPENALSOURCE::ApplyMasterVolume(float master) { alSourcef(name, AL_GAIN, master * volume); }

float SNDOPENALSOURCE::GetGain()
{
  ALfloat gain = 0.0f;
  alGetSourcef(name, AL_GAIN, &gain);
  return gain;
}

void SNDOPENALSOURCE::SetPitch(float pitch) { alSourcef(name, AL_PITCH, pitch); }

float SNDOPENALSOURCE::GetPitch()
{
  ALfloat pitch = 0.0f;
  alGetSourcef(name, AL_PITCH, &pitch);
  return pitch;
}

void SNDOPENALSOURCE::SetSecondsOffset(float seconds)
{
  // An offset beyond the element's duration is ignored, not clamped.
  if (!element || seconds > element->GetDuration()) return;
  alSourcef(name, AL_SEC_OFFSET, seconds);
}

void SNDOPENALSOURCE::SetSamplesOffset(int samples)
{
  if (!element) return;
  // Clamped to the element's sample count: 100000 asked of an 88200-sample element becomes 88200.
  if (samples > element->GetSamples()) samples = element->GetSamples();
  alSourcei(name, AL_SAMPLE_OFFSET, samples);
}

void SNDOPENALSOURCE::PlayBuffer(SNDOPENALBUFFER* buffer)
{
  // A source still sounding keeps its buffer; the IsPlaying call also reports an end that OpenAL
  // reached meanwhile.
  if (IsPlaying()) return;
  alSourcei(name, AL_BUFFER, buffer ? static_cast<ALint>(buffer->GetName()) : 0);
  alSourcePlay(name);
  active = true;
}

void SNDOPENALSOURCE::PlayQueued()
{
  if (IsPlaying()) return;
  alSourcePlay(name);
  active = true;
}

void SNDOPENALSOURCE::QueueBuffer(SNDOPENALBUFFER* buffer)
{
  if (!buffer) return;
  ALuint queued = buffer->GetName();
  alSourceQueueBuffers(name, 1, &queued);
}

bool SNDOPENALSOURCE::UnqueueProcessedBuffer(SNDOPENALBUFFER* buffer)
{
  if (!buffer || GetBuffersProcessed() <= 0) return false;
  ALuint removed = 0;
  // Clears any pending error so the check below sees only the unqueue's own.
  alGetError();
  alSourceUnqueueBuffers(name, 1, &removed);
  if (alGetError() != AL_NO_ERROR) return false;
  return removed == buffer->GetName();
}

void SNDOPENALSOURCE::DetachBuffers()
{
  // OpenAL changes AL_BUFFER only on a stopped or initial source, so it stops first; setting 0
  // clears the whole queue.
  alSourceStop(name);
  alSourcei(name, AL_BUFFER, 0);
  // Back to the initial state: a stopped source counts every buffer queued
  // on it as already played.
  alSourceRewind(name);
  active = false;
}

int SNDOPENALSOURCE::GetBuffersQueued()
{
  ALint count = 0;
  alGetSourcei(name, AL_BUFFERS_QUEUED, &count);
  return count;
}

int SNDOPENALSOURCE::GetBuffersProcessed()
{
  ALint count = 0;
  alGetSourcei(name, AL_BUFFERS_PROCESSED, &count);
  return count;
}

// Queued above processed means buffers remain unplayed although OpenAL stopped; active limits this
// to sources that were started.
bool SNDOPENALSOURCE::IsStarved() { return active && GetState() == AL_STOPPED && GetBuffersQueued() > GetBuffersProcessed(); }

void SNDOPENALSOURCE::Restart() { alSourcePlay(name); }
