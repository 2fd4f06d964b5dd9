// Program-wide event router, and the forwarding operations of subjects and
// observers.
#include "XPublisher.h"

#include <mutex>
#include <new>

#include "XFactory.h"
#include "XMutex.h"

XPUBLISHER* XPUBLISHER::instance = nullptr;

namespace
{
// Worker threads that make their first subject at the same moment (streams
// made by two workers) would each make a router, and one would be lost.
std::mutex& InstanceLock()
{
  // A function-local static is built only once even when the first calls happen at the same time,
  // so the lock exists before any GetInstance uses it.
  static std::mutex lock;
  return lock;
}
}  // namespace

XPUBLISHER& XPUBLISHER::GetInstance()
{
  std::lock_guard<std::mutex> guard(InstanceLock());
  if (!instance) instance = new XPUBLISHER();
  return *instance;
}

bool XPUBLISHER::DelInstance()
{
  // Taken so that a deletion cannot overlap a first creation running at the same moment.
  std::lock_guard<std::mutex> guard(InstanceLock());
  if (!instance) return false;
  delete instance;
  instance = nullptr;
  return true;
}

XPUBLISHER::XPUBLISHER() : mutex(nullptr)
{
  // One type may be registered by many subjects and one subject may register
  // many types.
  registrations.SetAllowDuplicates(true);
  // Without a factory there is no mutex, and Lock and UnLock then do nothing, so the tables are
  // not guarded.
  if (xfactory) mutex = xfactory->Create_Mutex();
}

XPUBLISHER::~XPUBLISHER()
{
  ClearAll();
  if (mutex && xfactory) xfactory->Delete_Mutex(mutex);
  mutex = nullptr;
}

void XPUBLISHER::Lock()
{
  if (mutex) mutex->Lock();
}

void XPUBLISHER::UnLock()
{
  if (mutex) mutex->UnLock();
}

// Linear search over the parallel key and value arrays; the index returned is valid for both of
// them, and only while the lock is held.
int XPUBLISHER::FindRegistration(unsigned int type, XSUBJECT* subject) const
{
  for (uint32_t c = 0; c < registrations.GetSize(); c++)
  {
    if (registrations.GetKey(c) == type && registrations.GetElement(c) == subject) return static_cast<int>(c);
  }
  return -1;
}

void XPUBLISHER::ClearAll()
{
  // Registrations only hold subject pointers and are simply dropped; subscription entries are
  // owned and deleted before the list is emptied.
  registrations.DeleteAll();
  subscriptions.DeleteContents();
  subscriptions.DeleteAll();
}

bool XPUBLISHER::RegisterEvent(unsigned int type, XSUBJECT* subject)
{
  Lock();
  bool result = false;
  // Because of this check, a pair added here appears only once.
  if (FindRegistration(type, subject) < 0) result = registrations.Add(type, subject);
  UnLock();
  return result;
}

bool XPUBLISHER::DeRegisterEvent(unsigned int type, XSUBJECT* subject)
{
  Lock();
  bool result = false;
  int index = FindRegistration(type, subject);
  if (index >= 0)
  {
    // The search repeats so that every copy of the pair goes, whatever the table holds.
    while (index >= 0)
    {
      registrations.keys.DeleteIndex(static_cast<uint32_t>(index));
      registrations.values.DeleteIndex(static_cast<uint32_t>(index));
      index = FindRegistration(type, subject);
    }
    uint32_t c = 0;
    while (c < subscriptions.GetSize())
    {
      XPUBLISHERENTRY* entry = subscriptions.GetUnchecked(c);
      if (entry->type == type && entry->subject == subject)
      {
        // c is not advanced after a removal, because the next entry has moved down into index c.
        subscriptions.DeleteIndex(c);
        delete entry;
      }
      else
      {
        c++;
      }
    }
    result = true;
  }
  UnLock();
  return result;
}

bool XPUBLISHER::DeRegisterAllEvents()
{
  Lock();
  ClearAll();
  UnLock();
  return true;
}

bool XPUBLISHER::SubscribeEvent(unsigned int type, XSUBJECT* subject, XOBSERVER* observer)
{
  if (!subject || !observer) return false;
  Lock();
  bool result = false;
  // The subject must have registered the type first; otherwise the call fails and changes nothing.
  if (FindRegistration(type, subject) >= 0)
  {
    bool present = false;
    for (uint32_t c = 0; c < subscriptions.GetSize() && !present; c++)
    {
      XPUBLISHERENTRY* entry = subscriptions.GetUnchecked(c);
      present = entry->type == type && entry->subject == subject && entry->observer == observer;
    }
    if (!present)
    {
      XPUBLISHERENTRY* entry = new (std::nothrow) XPUBLISHERENTRY(type, subject, observer);
      if (entry)
      {
        result = subscriptions.Add(entry);
        // The list owns the entry only once it has been added, so a failed add frees it here.
        if (!result) delete entry;
      }
    }
  }
  UnLock();
  return result;
}

bool XPUBLISHER::UnSubscribeEvent(unsigned int type, XSUBJECT* subject, XOBSERVER* observer)
{
  Lock();
  bool result = false;
  for (uint32_t c = 0; c < subscriptions.GetSize(); c++)
  {
    XPUBLISHERENTRY* entry = subscriptions.GetUnchecked(c);
    if (entry->type == type && entry->subject == subject && entry->observer == observer)
    {
      subscriptions.DeleteIndex(c);
      delete entry;
      result = true;
      // Stopping at the first match is enough because SubscribeEvent never adds the same triple
      // twice.
      break;
    }
  }
  UnLock();
  return result;
}

bool XPUBLISHER::PostEvent(XEVENT* event, XSUBJECT* subject)
{
  if (!event) return false;

  // The snapshot of receivers, taken under the lock.
  XVECTOR<XOBSERVER*> observers;
  unsigned int type = event->GetEventType();
  Lock();
  for (uint32_t c = 0; c < subscriptions.GetSize(); c++)
  {
    XPUBLISHERENTRY* entry = subscriptions.GetUnchecked(c);
    // Example: entries (5,A,o1), (5,B,o2), (5,A,o3) and a post of type 5 by A deliver to o1 and
    // then o3. A null subject matches nothing, because subscriptions with a null subject are
    // refused.
    if (entry->type == type && entry->subject == subject) observers.Add(entry->observer);
  }
  UnLock();

  if (observers.IsEmpty()) return false;

  // Delivered without the lock, so handlers may use the publisher.
  for (uint32_t c = 0; c < observers.GetSize(); c++)
  {
    observers.GetUnchecked(c)->HandleEvent(event);
  }
  return true;
}

bool XSUBJECT::RegisterEvent(unsigned int type)
{
  // Each forwarder goes through GetInstance, so the first use from any subject or observer creates
  // the router.
  return XPUBLISHER::GetInstance().RegisterEvent(type, this);
}

bool XSUBJECT::DeRegisterEvent(unsigned int type)
{
  return XPUBLISHER::GetInstance().DeRegisterEvent(type, this);
}

bool XSUBJECT::PostEvent(XEVENT* event)
{
  return XPUBLISHER::GetInstance().PostEvent(event, this);
}

bool XOBSERVER::SubscribeEvent(unsigned int type, XSUBJECT* subject)
{
  return XPUBLISHER::GetInstance().SubscribeEvent(type, subject, this);
}

bool XOBSERVER::UnSubscribeEvent(unsigned int type, XSUBJECT* subject)
{
  return XPUBLISHER::GetInstance().UnSubscribeEvent(type, subject, this);
}
