// Sound groups of the scene descriptions.

#include "SNDManager.h"

#include <mutex>

#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XMutex.h"
#include "SNDElement.h"
#include "SNDFactory.h"

namespace
{
// Created by the first GetInstance and deleted by DelInstance, both under sndmanagerlock, so two
// threads never make two managers.
SNDMANAGER* sndmanager = nullptr;
std::mutex sndmanagerlock;
}  // namespace

SNDMANAGER* SNDMANAGER::GetInstance()
{
  std::lock_guard<std::mutex> guard(sndmanagerlock);
  if (!sndmanager) sndmanager = new SNDMANAGER();
  return sndmanager;
}

void SNDMANAGER::DelInstance()
{
  std::lock_guard<std::mutex> guard(sndmanagerlock);
  delete sndmanager;
  sndmanager = nullptr;
}

SNDMANAGER::SNDMANAGER() : mutex(nullptr)
{
  // Without an xfactory there is no mutex, and Lock and UnLock do nothing.
  if (xfactory) mutex = xfactory->Create_Mutex();
}

SNDMANAGER::~SNDMANAGER()
{
  // Deletes the group name keys and the group vectors. The elements listed in them were obtained
  // from the sound factory.
  groups.DeleteKeyContents();
  groups.DeleteElementContents();
  groups.DeleteAll();
  if (mutex && xfactory) xfactory->Delete_Mutex(mutex);
  mutex = nullptr;
}

void SNDMANAGER::Lock()
{
  if (mutex) mutex->Lock();
}

void SNDMANAGER::UnLock()
{
  if (mutex) mutex->UnLock();
}

int SNDMANAGER::FindGroup(const XCHAR* group)
{
  // A linear search by position. The caller must hold the lock, since Add can change the map.
  for (uint32_t c = 0; c < groups.GetSize(); c++)
  {
    XSTRING* key = groups.GetKey(c);
    if (key && key->Compare(group, false) == 0) return static_cast<int>(c);
  }
  return -1;
}

uint32_t SNDMANAGER::GetNGroups()
{
  Lock();
  uint32_t count = groups.GetSize();
  UnLock();
  return count;
}

void SNDMANAGER::Add(XSTRING file, XSTRING group)
{
  // The whole call runs under the lock, including the factory load, so other manager calls wait
  // while a sound decodes.
  Lock();
  int index = FindGroup(group.Get());
  if (index < 0)
  {
    XSTRING* key = new XSTRING(group);
    XVECTOR<SNDELEMENT*>* entries = new XVECTOR<SNDELEMENT*>();
    // If the map cannot grow, the new key and vector are freed and nothing is added.
    if (!groups.Add(key, entries))
    {
      delete key;
      delete entries;
      UnLock();
      return;
    }
    // The new group is taken to be the map's last entry.
    index = static_cast<int>(groups.GetSize()) - 1;
  }

  XVECTOR<SNDELEMENT*>* entries = groups.GetElement(static_cast<uint32_t>(index));
  // A file already named in the group makes the call do nothing, so each group lists a file once.
  for (uint32_t c = 0; entries && c < entries->GetSize(); c++)
  {
    SNDELEMENT* element = entries->Get(c);
    if (element && element->GetName()->Compare(file.Get(), false) == 0)
    {
      UnLock();
      return;
    }
  }

  SNDFACTORY* factory = SNDFACTORY::GetInstance();
  SNDELEMENT* element = factory ? factory->AddFile(file, false) : nullptr;
  // A failed load is only traced, and a newly made group stays, possibly empty.
  if (!element)
    XTRACE_PRINTCOLOR(0x84, u"SNDMANAGER::Add(%s,%s) : unable to add sound", file.Get(), group.Get());
  else if (entries)
    entries->Add(element);
  UnLock();
}

SNDELEMENT* SNDMANAGER::Find(const XSTRING& file, const XSTRING& group)
{
  SNDELEMENT* found = nullptr;
  Lock();
  const int index = FindGroup(group.Get());
  XVECTOR<SNDELEMENT*>* entries = index >= 0 ? groups.GetElement(static_cast<uint32_t>(index)) : nullptr;
  for (uint32_t c = 0; entries && c < entries->GetSize() && !found; c++)
  {
    SNDELEMENT* element = entries->Get(c);
    if (element && element->GetName()->Compare(file.Get(), false) == 0) found = element;
  }
  UnLock();
  return found;
}

XVECTOR<SNDELEMENT*>* SNDMANAGER::GetGroup(const XCHAR* group)
{
  if (!group) return nullptr;
  Lock();
  const int index = FindGroup(group);
  XVECTOR<SNDELEMENT*>* entries = index >= 0 ? groups.GetElement(static_cast<uint32_t>(index)) : nullptr;
  // The vector is returned after the lock is released, so the caller's reading of it is not
  // covered by the lock.
  UnLock();
  return entries;
}

void SNDMANAGER::Play(XSTRING file, XSTRING group, float volume)
{
  SNDELEMENT* element = Find(file, group);
  if (!element)
  {
    XTRACE_PRINTCOLOR(0x84, u"SNDANIMATIONMANAGER::Play sonido desconocido");
    XTRACE_PRINTCOLOR(0x84, u"%s::%s", group.Get(), file.Get());
    return;
  }
  // The volume is stored on the element before playing, so it also holds for later plays of the
  // same element.
  element->SetVolume(volume);
  if (SNDFACTORY* factory = SNDFACTORY::GetInstance()) factory->PlaySound(element);
}

void SNDMANAGER::Stop(XSTRING file, XSTRING group)
{
  SNDELEMENT* element = Find(file, group);
  if (!element)
  {
    XTRACE_PRINTCOLOR(0x84, u"SNDMANAGER::Stop sonido desconocido");
    XTRACE_PRINTCOLOR(0x84, u"%s::%s", group.Get(), file.Get());
    return;
  }
  if (SNDFACTORY* factory = SNDFACTORY::GetInstance()) factory->StopSound(element);
}
