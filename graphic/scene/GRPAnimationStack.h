// One playable animation (a take): layers that share a play window, a
// speed with acceleration and deceleration, a play state and the milestones
// that fire when the play position crosses marked frame windows.
#pragma once

#include <cstdint>

#include "base/XBase.h"
#include "base/XVector.h"
#include "GRPAnimation.h"
#include "GRPNamed.h"

class GRPANIMATIONCONTROL;
class GRPANIMATIONLAYER;
class GRPANIMATIONNODE;
class GRPANIMATIONSTACKMILESTONE;

class GRPANIMATIONSTACK : public virtual GRPNAMED
{
 public:
  GRPANIMATIONSTACK();
  ~GRPANIMATIONSTACK() override;

  void Clean();

  bool AddLayer(GRPANIMATIONLAYER* layer);
  XVECTOR<GRPANIMATIONLAYER*>* GetLayers() { return &layers; }
  GRPANIMATIONLAYER* GetLayer(int index);
  GRPANIMATIONLAYER* GetCurrentLayer();
  void SetCurrentLayerIndex(int index) { currentlayerindex = index; }
  int GetCurrentLayerIndex() const { return currentlayerindex; }

  bool AddMilestone(GRPANIMATIONSTACKMILESTONE* milestone);
  XVECTOR<GRPANIMATIONSTACKMILESTONE*>* GetMilestones() { return &milestones; }
  GRPANIMATIONSTACKMILESTONE* GetMilestone(int index);

  bool Play();
  bool Stop();
  bool Pause();
  bool Rewind();
  bool GoToEnd();
  void ToggleDirection();
  void Start();
  void SeekFrame(int64_t frame);
  void SeekFrameAndStop(int64_t frame);

  GRPANIMATIONNODE* FindNode(const XCHAR* targetname, int curvetype, unsigned int axis);

  // Per-frame step with the control's delta in ticks.
  void Update(int64_t delta);
  void CheckMilestones();

  int TicksToFrame(int64_t ticks);
  int64_t FrameToTicks(int frame);
  int64_t GetFrameCount();
  int64_t GetCurrentFrame();

  unsigned int GetID() const { return id; }
  void SetID(unsigned int value) { id = value; }
  int64_t GetStartTime() const { return starttime; }
  void SetStartTime(int64_t value) { starttime = value; }
  int64_t GetEndTime() const { return endtime; }
  void SetEndTime(int64_t value) { endtime = value; }
  int64_t GetLocalStart() const { return localstart; }
  void SetLocalStart(int64_t value) { localstart = value; }
  int64_t GetLocalStop() const { return localstop; }
  void SetLocalStop(int64_t value) { localstop = value; }
  float GetSpeed() const { return speed; }
  void SetSpeed(float value) { speed = value; }
  float GetAcceleration() const { return acceleration; }
  void SetAcceleration(float value) { acceleration = value; }
  float GetDeceleration() const { return deceleration; }
  void SetDeceleration(float value) { deceleration = value; }
  int GetStatus() const { return status; }
  void SetStatus(int value) { status = value; }
  bool IsFinished() const { return finished != 0; }
  void SetFinished(uint8_t value) { finished = value; }
  bool IsActive() const { return active != 0; }
  // Switches the stack and all its layers on or off.
  void SetActive(bool on);
  // The stored active byte only; the layers keep theirs.
  void SetActiveFlag(uint8_t value) { active = value; }
  int64_t GetTime() const { return time; }
  int64_t GetLastTime() const { return lasttime; }
  GRPANIMATIONCONTROL* GetControl() { return control; }
  bool SetControl(GRPANIMATIONCONTROL* value);
  int GetLoopMode() const { return loopmode; }
  void SetLoopMode(int mode);

 private:
  GRPANIMATIONSTACK(const GRPANIMATIONSTACK&) = delete;
  GRPANIMATIONSTACK& operator=(const GRPANIMATIONSTACK&) = delete;

  // Frames in the whole window: end time x frame rate / ticks per second.
  int64_t GetEndFrames();

  unsigned int id;
  XVECTOR<GRPANIMATIONLAYER*> layers;
  int64_t localstop;
  int64_t localstart;
  int64_t endtime;
  int64_t starttime;
  int currentlayerindex;
  int status;
  uint8_t active;
  int64_t time;
  int64_t lasttime;
  float speed;
  float acceleration;
  float deceleration;
  uint8_t finished;
  XVECTOR<GRPANIMATIONSTACKMILESTONE*> milestones;
  int loopmode;
  GRPANIMATIONCONTROL* control;
};
