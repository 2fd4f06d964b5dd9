/*
 * Backs the sound side of XML scenes. HasManager tells whether a sound manager instance exists,
 * AddSample hands a file and group to it, and CreateListener builds a sound animation listener
 * from one parsed setup.
 */
#include "XMLSceneSounds.h"

#include <new>

#include "Sound/SNDAnimationListener.h"
#include "Sound/SNDManager.h"

bool XMLSCENESOUNDS::HasManager() { return SNDMANAGER::GetInstance() != nullptr; }

void XMLSCENESOUNDS::AddSample(const XSTRING& file, const XSTRING& group)
{
  if (SNDMANAGER* manager = SNDMANAGER::GetInstance()) manager->Add(file, group);
}

GRPANIMATIONSTACKMILESTONE* XMLSCENESOUNDS::CreateListener(const GRPFILE3DXMLLISTENERSETUP& setup, bool& loaded)
{
  // Cleared first, so a null return also reports nothing loaded.
  loaded = false;
  SNDANIMATIONLISTENER* listener = new (std::nothrow) SNDANIMATIONLISTENER();
  if (!listener) return nullptr;
  listener->SetName(setup.name.Get());
  listener->SetSoundName(setup.soundname.Get());
  listener->SetStartFrame(setup.startframe);
  listener->SetEndFrame(setup.endframe);
  listener->SetMode(setup.mode);
  // Ids and files pair up by position up to the shorter list, and null files are skipped. Example:
  // 3 ids with 2 files add 2 sounds.
  for (uint32_t c = 0; c < setup.ids.GetSize() && c < setup.files.GetSize(); c++)
    if (XSTRING* file = setup.files.Get(c)) listener->AddSound(setup.ids.Get(c), *file);
  if (setup.mode == SNDANIMATIONLISTENER_MODE_PLAYLIST) listener->SetSelected(setup.selected);
  listener->SetVolume(setup.volume);
  listener->SetLoop(setup.loop);
  listener->SetPasses(setup.passes);
  listener->SetLocal(setup.local);
  listener->SetRemote(setup.remote);
  listener->SetGroupName(setup.groupname.Get());
  listener->SetTag(setup.tag);
  // A playlist counts as loaded without LoadSound; other modes report LoadSound's result. The
  // listener is returned either way.
  loaded = setup.mode == SNDANIMATIONLISTENER_MODE_PLAYLIST || listener->LoadSound();
  return listener;
}
