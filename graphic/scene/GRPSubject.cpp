/*
 * Keeps each subject's observer list and each observer's subject list in step. Adding links both
 * ways, while removal and destruction unlink both ways. Publishing calls Notify on each listed
 * observer in list order.
 */
#include "GRPSubject.h"

#include "GRPObserver.h"

GRPSUBJECT::GRPSUBJECT()
{
  GRPSUBJECT::Clean();
}

GRPSUBJECT::~GRPSUBJECT()
{
  // Observers get the notice while both link lists are still intact.
  Publish(GRPSUBJECT_EVENT_DELETED, this);

  for (uint32_t c = 0; c < observers.GetSize(); c++)
  {
    GRPOBSERVER* observer = observers.Get(c);
    if (!observer) continue;
    // Delete is repeated until no copy of this subject is left in the observer's list.
    while (observer->subjects.Delete(this))
    {
    }
  }

  observers.DeleteAll();
  GRPSUBJECT::Clean();
}

bool GRPSUBJECT::Publish(int type, GRPSUBJECT* subject)
{
  for (uint32_t c = 0; c < observers.GetSize(); c++)
  {
    GRPOBSERVER* observer = observers.Get(c);
    if (observer) observer->Notify(type, subject);
  }
  return true;
}

bool GRPSUBJECT::Publish(int type)
{
  const uint32_t size = observers.GetSize();
  for (uint32_t c = 0; c < size; c++)
  {
    GRPOBSERVER* observer = observers.Get(c);
    if (observer) observer->Notify(type, this);
  }
  return true;
}

void GRPSUBJECT::Clean()
{
  // Duplicates are refused, so adding the same observer again fails the Add and leaves the
  // observer's own list alone.
  observers.SetAllowDuplicates(false);
}

bool GRPSUBJECT::AddObserver(GRPOBSERVER* observer)
{
  if (!observer) return false;
  if (observers.Add(observer)) observer->subjects.Add(this);
  return true;
}

bool GRPSUBJECT::RemoveObserver(GRPOBSERVER* observer)
{
  if (!observer) return true;
  if (observers.Delete(observer))
  {
    // The observer forgets this subject too: a subject left in its list
    // would be touched again by DetachAll after the subject is gone.
    while (observer->subjects.Delete(this))
    {
    }
  }
  return true;
}
