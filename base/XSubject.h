// Sender of events: registers the event types it emits and posts them
// through the publisher.
#pragma once

#include "XBase.h"

class XEVENT;

class XSUBJECT
{
 public:
  XSUBJECT() = default;
  // Deregisters nothing: a subject deregisters its types before it dies.
  virtual ~XSUBJECT() = default;

  // Forward to the publisher singleton with this subject.
  bool RegisterEvent(unsigned int type);
  bool DeRegisterEvent(unsigned int type);
  bool PostEvent(XEVENT* event);
};
