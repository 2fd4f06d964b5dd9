// TESTBASEAUDIO (test 8): loads two Ogg Vorbis files from the test's sounds
// folder through the global sound factory, marks the first one looping
// (it stays loaded and silent), sets the master volume and plays the
// second one, the effect, once every two whole seconds.
#pragma once

#include "TestBase.h"
#include "base/XObserver.h"

class SNDELEMENT;
class SNDFACTORY;
class XTIMER;

#define TESTBASEAUDIO_FOLDER u"audio"
#define TESTBASEAUDIO_MUSIC u"Deeper.ogg"
#define TESTBASEAUDIO_EFFECT u"Effect.ogg"
// Whole seconds between two starts of the effect.
#define TESTBASEAUDIO_PERIOD 2

class TESTBASEAUDIO : public TESTBASE, public XOBSERVER
{
 public:
  // The timer starts counting here.
  explicit TESTBASEAUDIO(GRPAPPLICATION* owner);
  ~TESTBASEAUDIO() override;

  bool IniResources() override;
  // Stops nothing: the sound factory stops every sound at shut-down.
  bool EndResources() override { return true; }
  bool Update() override;

  void HandleEvent(XEVENT* event) override {}

  // Whether a frame whose timer reads seconds plays the effect.
  static bool IsEffectDue(uint32_t seconds) { return seconds >= TESTBASEAUDIO_PERIOD; }

  SNDFACTORY* GetSoundFactory() const { return soundfactory; }
  SNDELEMENT* GetEffect() const { return effect; }
  XTIMER* GetTimer() const { return timer; }

 private:
  SNDFACTORY* soundfactory;
  SNDELEMENT* effect;
  XTIMER* timer;
};
