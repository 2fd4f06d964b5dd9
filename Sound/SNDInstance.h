// Instances and sound events: an instance is one playing of an element on
// one source; it learns through a sound event (type 0xE000) when that
// playing has ended.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/XEvent.h"
#include "base/XObserver.h"
#include "base/XString.h"

class SNDFACTORY;
class SNDSOURCE;
class SNDELEMENT;
class SNDINSTANCE;

// Event type and family of every sound event.
#define SNDEVENT_TYPE 0xE000

enum SNDEVENT_KIND
{
  SNDEVENT_KIND_STOPPED = 1,  // stopped, or finished by itself
  SNDEVENT_KIND_STARTED = 2,
  SNDEVENT_KIND_UNKNOWN = 3   // as constructed
};

class SNDEVENT : public XEVENT
{
 public:
  explicit SNDEVENT(XSUBJECT* subject)
      : XEVENT(subject, SNDEVENT_TYPE, SNDEVENT_TYPE), kind(SNDEVENT_KIND_UNKNOWN), element(nullptr), number(0), instance(nullptr)
  {
  }
  ~SNDEVENT() override {}

  int GetKind() const { return kind; }
  void SetKind(int value) { kind = value; }
  XSTRING* GetText() { return &text; }
  SNDELEMENT* GetElement() const { return element; }
  void SetElement(SNDELEMENT* value) { element = value; }
  int GetNumber() const { return number; }
  SNDINSTANCE* GetInstance() const { return instance; }
  void SetInstance(SNDINSTANCE* value) { instance = value; }

 private:
  int kind;
  XSTRING text;
  SNDELEMENT* element;
  int number;
  SNDINSTANCE* instance;
};

class SNDINSTANCE : public XOBSERVER
{
 public:
  SNDINSTANCE(SNDFACTORY* factory, SNDSOURCE* source, SNDELEMENT* element);
  ~SNDINSTANCE() override {}

  // Any sound event but a "started" one ends the playing; an instance that
  // deletes itself on end then queues itself on the factory for deletion.
  void HandleEvent(XEVENT* event) override;

  bool IsPlaying() const { return playing.load(); }
  void SetPlaying(bool value) { playing.store(value); }
  bool IsPausedAtEnd() const { return pausedatend != 0; }
  bool GetDeleteOnEnd() const { return deleteonend != 0; }
  void SetDeleteOnEnd(bool value) { deleteonend = value; }
  SNDSOURCE* GetSource() { return source; }
  SNDELEMENT* GetElement() { return element; }
  SNDFACTORY* GetFactory() { return factory; }

 protected:
  SNDFACTORY* factory;
  SNDSOURCE* source;
  SNDELEMENT* element;
  // Written by the sound thread for streams, read by the main thread.
  std::atomic<bool> playing;
  uint8_t pausedatend;
  uint8_t deleteonend;
};

// Pending decoded audio a stream keeps queued ahead of what has been played.
#define SNDSTREAMINSTANCE_REFILLSECONDS 2.0f

class SNDSTREAMINSTANCE : public SNDINSTANCE
{
 public:
  SNDSTREAMINSTANCE(SNDFACTORY* factory, SNDSOURCE* source, SNDELEMENT* element)
      : SNDINSTANCE(factory, source, element), queuedseconds(0.0f), started(false), looping(false), passbytes(0)
  {
    playing = true;
  }
  ~SNDSTREAMINSTANCE() override {}

  // One turn of the sound thread, under the sound system's lock: frees the
  // buffers already played, decodes one more packet while less than two
  // seconds are pending, and starts playback once two seconds are queued or
  // the file has ended with something queued. A looping playing renews the
  // file's decoder at its end and goes on feeding, as long as the file gave
  // samples the time before. Always true.
  bool Refill();

  float GetQueuedSeconds() const { return queuedseconds.load(); }
  bool IsStarted() const { return started.load(); }
  // The element's loop flag as it was when the playing began.
  void SetLooping(bool value) { looping = value; }
  bool IsLooping() const { return looping.load(); }

 private:
  // Seconds queued and not yet played. Both are written by the sound thread
  // and may be read by the main thread.
  std::atomic<float> queuedseconds;
  std::atomic<bool> started;
  std::atomic<bool> looping;
  // Bytes decoded since the file was last started.
  uint64_t passbytes;
};
