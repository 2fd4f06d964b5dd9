// The sound animation listener: a milestone on an animation stack that plays
// or stops a sound when playback enters or leaves its window.
#pragma once

#include <cstdint>

#include "base/XMap.h"
#include "base/XString.h"
#include "GRPAnimationStackMilestone.h"

class SNDELEMENT;
class SNDFACTORY;

#define SNDANIMATIONLISTENER_SUBJECTTYPE 44

enum SNDANIMATIONLISTENER_MODE
{
  SNDANIMATIONLISTENER_MODE_PLAY = 1,      // play when the window is entered
  SNDANIMATIONLISTENER_MODE_STOPLEAVE = 2, // stop when the window is left
  SNDANIMATIONLISTENER_MODE_STOP = 3,      // stop when the window is entered
  SNDANIMATIONLISTENER_MODE_PLAYLIST = 8   // play the selected entry on entering
};

// Notices the listener publishes.
#define SNDANIMATIONLISTENER_NOTICE_ENTERED GRPSUBJECT_EVENT_ENTER
#define SNDANIMATIONLISTENER_NOTICE_PLAY GRPSUBJECT_EVENT_SOUNDENTER
#define SNDANIMATIONLISTENER_NOTICE_STOP GRPSUBJECT_EVENT_SOUNDLEAVE

class SNDANIMATIONLISTENER : public GRPANIMATIONSTACKMILESTONE
{
 public:
  SNDANIMATIONLISTENER();
  ~SNDANIMATIONLISTENER() override;

  int GetSubjectType() override { return SNDANIMATIONLISTENER_SUBJECTTYPE; }
  void Clean() override;
  void OnEnter(int64_t time) override;
  void OnLeave(int64_t time) override;
  // A listener cannot be deactivated.
  void OnEnable(bool isdisabled) override { disabled = 0; }

  void SetSoundName(const XCHAR* text) { soundname.Set(text); }
  XSTRING* GetSoundName() { return &soundname; }
  void SetGroupName(const XCHAR* text) { groupname.Set(text); }
  XSTRING* GetGroupName() { return &groupname; }
  void SetMode(int value) { mode = value; }
  int GetMode() const { return mode; }
  void SetLoop(bool value) { loop = value; }
  bool GetLoop() const { return loop != 0; }
  bool SetSelected(uint32_t value)
  {
    selected = value;
    return true;
  }
  uint32_t GetSelected() const { return selected; }
  void SetRemote(bool value) { remote = value; }
  void SetLocal(bool value) { local = value; }
  void SetVolume(float value) { volume = value; }
  float GetVolume() const { return volume; }
  void SetNumber(int value) { number = value; }
  int GetNumber() const { return number; }
  void SetFactory(SNDFACTORY* value) { factory = value; }
  XMAP<uint32_t, SNDELEMENT*>* GetSounds() { return &sounds; }

  // Binds the sound named by the sound name under key 0 (not in playlist
  // mode); false when the factory cannot give it.
  bool LoadSound();
  bool AddSound(uint32_t key, const XSTRING& name);
  void Play();
  void Stop();

 private:
  SNDELEMENT* FindOrLoad(const XSTRING& name);

  XSTRING soundname;
  XSTRING groupname;
  int mode;
  uint8_t loop;
  uint32_t selected;
  uint8_t remote;
  uint8_t local;
  float volume;
  XMAP<uint32_t, SNDELEMENT*> sounds;
  int number;
  SNDFACTORY* factory;
};
