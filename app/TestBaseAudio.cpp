/*
 * Plays a short effect at a fixed period through the global sound factory, and measures that
 * period with a timer the test owns. The constructor creates and resets the timer. IniResources
 * loads both sound files, then looks the music up again by name to mark it looping. Update
 * compares the timer's whole seconds against the period and resets the timer after each start.
 */
#include "TestBaseAudio.h"

#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XTimer.h"
#include "Sound/SNDElement.h"
#include "Sound/SNDFactory.h"

TESTBASEAUDIO::TESTBASEAUDIO(GRPAPPLICATION* owner)
    : TESTBASE(owner), XOBSERVER(), soundfactory(nullptr), effect(nullptr), timer(nullptr)
{
  // Without a factory there is no timer, and Update then does nothing.
  if (xfactory) timer = xfactory->CreateTimer();
  if (timer) timer->Reset();
}

TESTBASEAUDIO::~TESTBASEAUDIO()
{
  // The timer goes back to the factory that made it.
  if (timer && xfactory) xfactory->DeleteTimer(timer);
  timer = nullptr;
  soundfactory = nullptr;
  effect = nullptr;
}

bool TESTBASEAUDIO::IniResources()
{
  if (!owner) return false;
  SetResourceLocation(TESTBASEAUDIO_FOLDER);

  soundfactory = SNDFACTORY::GetInstance();
  if (!soundfactory) return false;

  if (!soundfactory->AddFile(TESTBASEAUDIO_MUSIC, false))
  {
    XTRACE_PRINTCOLOR(0x83, u"Deeper Load failed");
    return false;
  }
  // Only the effect's element is kept for Update; the music is fetched again by name below.
  effect = soundfactory->AddFile(TESTBASEAUDIO_EFFECT, false);
  if (!effect) return false;

  SNDELEMENT* music = soundfactory->GetFile(TESTBASEAUDIO_MUSIC, false);
  if (!music) return false;
  music->SetLoop(true);

  soundfactory->SetMasterVolume(1.0f);
  return true;
}

bool TESTBASEAUDIO::Update()
{
  if (!timer) return true;
  if (IsEffectDue(timer->GetMeasureSeconds()))
  {
    // No free source gives no instance: the next try waits a whole period.
    if (soundfactory && effect) soundfactory->PlaySound(effect);
    timer->Reset();
  }
  return true;
}
