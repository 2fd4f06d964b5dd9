// Sound factory base and the per-frame sound step.

#include "SNDFactory.h"

#include <atomic>

#include "base/XDebugCtrl.h"
#include "SNDInstance.h"

namespace
{
std::atomic<SNDFACTORY*> sndfactory{nullptr};
}

SNDFACTORY::SNDFACTORY() : soundsystem(nullptr), active(0) { endedinstances.SetAllowDuplicates(false); }

SNDFACTORY::~SNDFACTORY()
{
  // Instances queued for deletion asked to be deleted; nothing else holds
  // them once the factory is gone.
  DeleteEndedInstances();
  instances.DeleteAll();
  soundsystem = nullptr;
  active = 0;
  if (sndfactory.load() == this) sndfactory.store(nullptr);
}

SNDFACTORY* SNDFACTORY::GetInstance() { return sndfactory.load(); }

void SNDFACTORY::SetInstance(SNDFACTORY* factory) { sndfactory.store(factory); }

void SNDFACTORY::AddEndedInstance(SNDINSTANCE* instance)
{
  if (!instance) return;
  endedinstances.Add(instance);
}

void SNDFACTORY::DeleteEndedInstances()
{
  for (XLISTDATA<SNDINSTANCE*>* node = endedinstances.GetFirstNode(); node; node = node->next) delete node->element;
  endedinstances.DeleteAll();
}

void SNDFACTORY::UpdateFrame()
{
  Update();
  DeleteEndedInstances();
  if (instances.GetSize() > SNDFACTORY_MAXINSTANCES) XTRACE_PRINTCOLOR(0x84, u"WARNING: too many SNDINSTANCES");
}
