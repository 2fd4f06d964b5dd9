// Sounds played and stopped at animation milestones.

#include "SNDAnimationListener.h"

#include "SNDElement.h"
#include "SNDFactory.h"

SNDANIMATIONLISTENER::SNDANIMATIONLISTENER()
    : mode(SNDANIMATIONLISTENER_MODE_PLAY), loop(0), selected(0), remote(0), local(0), volume(1.0f), number(0), factory(nullptr)
{
  Clean();
  factory = SNDFACTORY::GetInstance();
}

SNDANIMATIONLISTENER::~SNDANIMATIONLISTENER() { sounds.DeleteAll(); }

void SNDANIMATIONLISTENER::Clean()
{
  GRPANIMATIONSTACKMILESTONE::Clean();
  disabled = 0;
  selected = 0;
  mode = SNDANIMATIONLISTENER_MODE_PLAY;
  loop = 0;
  volume = 1.0f;
  number = 0;
  factory = nullptr;
}

SNDELEMENT* SNDANIMATIONLISTENER::FindOrLoad(const XSTRING& name)
{
  if (!factory) return nullptr;
  SNDELEMENT* element = factory->GetFile(name, false);
  if (!element) element = factory->AddFile(name, false);
  return element;
}

bool SNDANIMATIONLISTENER::LoadSound()
{
  if (mode == SNDANIMATIONLISTENER_MODE_PLAYLIST) return true;
  SNDELEMENT* element = FindOrLoad(soundname);
  if (!element) return false;
  sounds.Add(0, element);
  selected = 0;
  element->SetLoop(loop != 0);
  element->SetVolume(volume);
  return true;
}

bool SNDANIMATIONLISTENER::AddSound(uint32_t key, const XSTRING& name)
{
  SNDELEMENT* element = FindOrLoad(name);
  if (!element) return false;
  return sounds.Add(key, element);
}

void SNDANIMATIONLISTENER::Play()
{
  Publish(SNDANIMATIONLISTENER_NOTICE_PLAY);
  if (!local) return;
  SNDELEMENT* element = sounds.Get(selected);
  if (!element || !factory) return;
  element->SetVolume(volume);
  factory->PlaySound(element);
}

void SNDANIMATIONLISTENER::Stop()
{
  Publish(SNDANIMATIONLISTENER_NOTICE_STOP);
  SNDELEMENT* element = sounds.Get(selected);
  if (element && factory) factory->StopSound(element);
}

void SNDANIMATIONLISTENER::OnEnter(int64_t time)
{
  passcount++;
  if (passcount < passes)
  {
    inside = 0;
    return;
  }
  // Inside from here on, so that the stack reports leaving the window.
  inside = 1;
  Publish(SNDANIMATIONLISTENER_NOTICE_ENTERED);
  passcount = 0;
  switch (mode)
  {
    case SNDANIMATIONLISTENER_MODE_PLAY:
    case SNDANIMATIONLISTENER_MODE_PLAYLIST:
      Play();
      break;
    case SNDANIMATIONLISTENER_MODE_STOP:
      Stop();
      break;
    default:
      break;
  }
}

void SNDANIMATIONLISTENER::OnLeave(int64_t time)
{
  inside = 0;
  if (mode == SNDANIMATIONLISTENER_MODE_STOPLEAVE) Stop();
}
