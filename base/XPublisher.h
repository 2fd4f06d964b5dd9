// Program-wide event router.
//
// Subjects register the event types they emit; observers subscribe to a type
// of one subject; a post is delivered synchronously, on the posting thread,
// to every observer subscribed to that type of that subject, in subscription
// order. The lock guards the two tables only and is released before any
// observer runs, so handlers may post (nested delivery), subscribe,
// unsubscribe or deregister. The observers of one delivery are fixed when the
// delivery starts: one unsubscribed by an earlier handler still receives the
// event, one subscribed during it does not.
#pragma once

#include "XBase.h"
#include "XEvent.h"
#include "XMap.h"
#include "XObserver.h"
#include "XSubject.h"
#include "XVector.h"

class XMUTEX;

// One subscription. None of the pointers is owned.
class XPUBLISHERENTRY
{
 public:
  XPUBLISHERENTRY(unsigned int type, XSUBJECT* subject, XOBSERVER* observer)
      : type(type), subject(subject), observer(observer)
  {
  }

  unsigned int type;
  XSUBJECT* subject;
  XOBSERVER* observer;
};

class XPUBLISHER
{
 public:
  // The singleton, created on first use (first use happens on the main
  // thread, before other threads post).
  static XPUBLISHER& GetInstance();
  // Deletes the singleton; false when there was none.
  static bool DelInstance();

  // False when the pair (type, subject) is already registered.
  bool RegisterEvent(unsigned int type, XSUBJECT* subject);
  // Removes the pair and every subscription to it; false when not registered.
  bool DeRegisterEvent(unsigned int type, XSUBJECT* subject);
  bool DeRegisterAllEvents();

  // False for a null subject or observer, an unregistered pair or a
  // subscription that already exists.
  bool SubscribeEvent(unsigned int type, XSUBJECT* subject, XOBSERVER* observer);
  bool UnSubscribeEvent(unsigned int type, XSUBJECT* subject, XOBSERVER* observer);

  // Delivers the event to the observers of its type on the given subject;
  // false when nobody receives it. The event stays the caller's.
  bool PostEvent(XEVENT* event, XSUBJECT* subject);

 private:
  XPUBLISHER();
  ~XPUBLISHER();
  XPUBLISHER(const XPUBLISHER&) = delete;
  XPUBLISHER& operator=(const XPUBLISHER&) = delete;

  void Lock();
  void UnLock();
  int FindRegistration(unsigned int type, XSUBJECT* subject) const;
  void ClearAll();

  static XPUBLISHER* instance;

  XMAP<unsigned int, XSUBJECT*> registrations;
  XVECTOR<XPUBLISHERENTRY*> subscriptions;
  XMUTEX* mutex;
};
