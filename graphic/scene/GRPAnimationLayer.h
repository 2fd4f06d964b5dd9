// Play head of one layer of an animation stack: owns the layer's nodes and
// curves, keeps its own time, speed, direction and loop mode, and handles
// the ends of the stack's play window (repeat, ping-pong or clamp).
#pragma once

#include <cstdint>

#include "base/XBase.h"
#include "base/XVector.h"
#include "GRPAnimation.h"
#include "GRPNamed.h"

class GRPANIMATIONSTACK;
class GRPANIMATIONNODE;
class GRPANIMATIONCURVE;

// Driven by the stack's Update with a delta the stack already scaled by its own speed; the layer
// scales it again by its own speed.
class GRPANIMATIONLAYER : public virtual GRPNAMED
{
 public:
  GRPANIMATIONLAYER();
  ~GRPANIMATIONLAYER() override;

  // Member reset: loop mode 0, speed 0, status 3, inactive.
  void Clean();

  void AddNode(GRPANIMATIONNODE* node);
  void AddCurve(GRPANIMATIONCURVE* curve);
  XVECTOR<GRPANIMATIONNODE*>* GetNodes() { return &nodes; }
  XVECTOR<GRPANIMATIONCURVE*>* GetCurves() { return &curves; }

  void Play();
  void Pause();
  void Stop();
  void Rewind();
  void GoToEnd();
  void ToggleDirection();
  void SeekFrame(int64_t frame);
  void Update(int64_t delta);

  // Compares with maxtime, the last key of the layer's curves, not with the stack end time that
  // Update uses for looping.
  bool IsPastEnd() const { return time >= maxtime; }
  int64_t GetCurrentFrame();

  int64_t GetMinTime() const { return mintime; }
  void SetMinTime(int64_t value) { mintime = value; }
  int64_t GetMaxTime() const { return maxtime; }
  void SetMaxTime(int64_t value) { maxtime = value; }
  int GetLoopMode() const { return loopmode; }
  void SetLoopMode(int mode) { loopmode = mode; }
  float GetSpeed() const { return speed; }
  void SetSpeed(float value) { speed = value; }
  bool IsActive() const { return active != 0; }
  void SetActive(bool on) { active = on ? 1 : 0; }
  bool IsFinished() const { return finished != 0; }
  void SetFinished(bool on) { finished = on ? 1 : 0; }
  int GetStatus() const { return status; }
  void SetStatus(int value) { status = value; }
  GRPANIMATIONSTACK* GetStack() { return stack; }
  bool SetStack(GRPANIMATIONSTACK* value);
  int64_t GetCurrentTime() const { return time; }
  void SetCurrentTime(int64_t value) { time = value; }
  int64_t GetPreviousTime() const { return previoustime; }
  void SetPreviousTime(int64_t value) { previoustime = value; }
  int GetDirection() const { return direction; }

 private:
  GRPANIMATIONLAYER(const GRPANIMATIONLAYER&) = delete;
  GRPANIMATIONLAYER& operator=(const GRPANIMATIONLAYER&) = delete;

  // The layer owns both lists and deletes their contents in its destructor.
  XVECTOR<GRPANIMATIONNODE*> nodes;
  XVECTOR<GRPANIMATIONCURVE*> curves;
  int loopmode;
  float speed;
  // Widened only by AddCurve or set directly; Rewind and GoToEnd jump to these two values.
  int64_t mintime;
  int64_t maxtime;
  int64_t time;
  // Time before the last playing step; the stack's milestone check reads it to detect crossings.
  int64_t previoustime;
  // While 0, Update does nothing at all.
  uint8_t active;
  // Set by Update whenever time reaches the stack end; Play, Stop, Rewind, GoToEnd and SeekFrame's
  // callers clear it.
  uint8_t finished;
  int status;
  // Not owned; set when the stack adds this layer.
  GRPANIMATIONSTACK* stack;
  int direction;
};
