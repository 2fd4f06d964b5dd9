// The sound manager files loaded sounds under group names, so that scene
// descriptions name a sound by group and file name. Scene loaders fill it,
// possibly from loader threads, so its table is locked.
#pragma once

#include "base/XMap.h"
#include "base/XString.h"
#include "base/XVector.h"
#include "GRPObserver.h"
#include "GRPSubject.h"

class SNDELEMENT;
class XMUTEX;

#define SNDMANAGER_SUBJECTTYPE 43

class SNDMANAGER : public GRPSUBJECT, public GRPOBSERVER
{
 public:
  static SNDMANAGER* GetInstance();
  static void DelInstance();

  int GetSubjectType() override { return SNDMANAGER_SUBJECTTYPE; }
  bool Notify(int type, GRPSUBJECT* subject) override { return true; }

  // Loads the file (plain) through the sound factory and files it under the
  // group, once.
  void Add(XSTRING file, XSTRING group);
  SNDELEMENT* Find(const XSTRING& file, const XSTRING& group);
  XVECTOR<SNDELEMENT*>* GetGroup(const XCHAR* group);
  void Play(XSTRING file, XSTRING group, float volume);
  void Stop(XSTRING file, XSTRING group);

  uint32_t GetNGroups();

 private:
  SNDMANAGER();
  ~SNDMANAGER() override;

  void Lock();
  void UnLock();
  // Index of the first group of that name, or -1; call under the lock.
  int FindGroup(const XCHAR* group);

  XMAP<XSTRING*, XVECTOR<SNDELEMENT*>*> groups;
  XMUTEX* mutex;
};
