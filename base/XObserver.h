// Receiver of events: subscribes to an event type of a particular subject
// and is called, on the posting thread, for every matching post.
#pragma once

#include "XBase.h"

class XEVENT;
class XSUBJECT;

class XOBSERVER
{
 public:
  XOBSERVER() = default;
  // Unsubscribes nothing: an owner unsubscribes before the observer dies.
  virtual ~XOBSERVER() = default;

  virtual void HandleEvent(XEVENT* event) = 0;

  // Forward to the publisher singleton with this observer.
  bool SubscribeEvent(unsigned int type, XSUBJECT* subject);
  bool UnSubscribeEvent(unsigned int type, XSUBJECT* subject);
};
