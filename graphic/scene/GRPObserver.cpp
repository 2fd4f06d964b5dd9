/*
 * Removes the observer from every subject in its subject list when it is destroyed, so no subject
 * keeps a dangling entry.
 */
#include "GRPObserver.h"

#include "GRPSubject.h"

GRPOBSERVER::~GRPOBSERVER()
{
  DetachAll();
  subjects.DeleteAll();
}

bool GRPOBSERVER::Observe(GRPSUBJECT* subject)
{
  if (!subject) return false;
  return subject->AddObserver(this);
}

void GRPOBSERVER::DetachAll()
{
  while (!subjects.IsEmpty())
  {
    GRPSUBJECT* subject = subjects.Get(0);
    if (subject)
    {
      XVECTOR<GRPOBSERVER*>* list = subject->GetObservers();
      // Deleted in a loop because the same observer may be listed more than once.
      while (list->Delete(this))
      {
      }
    }
    subjects.DeleteIndex(0);
  }
  subjects.DeleteAll();
}
