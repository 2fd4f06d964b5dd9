// Base of every event that travels through the publisher.
#pragma once

#include "XBase.h"

class XSUBJECT;

// Event types are allotted in blocks of 0x1000 per module: 0x1000 widgets,
// 0x2000 graphics, 0x3000 data streams, 0x6000 ping, 0x7000 web client,
// 0xE000 sound, 0xF000 scheduler. Each module defines its own types.

class XEVENT
{
 public:
  // Subject and type; the family is 0.
  XEVENT(XSUBJECT* subject, unsigned int type) : family(0), type(type), subject(subject) {}
  // Subject, type and family (the block the type belongs to).
  XEVENT(XSUBJECT* subject, unsigned int type, unsigned int family)
      : family(family), type(type), subject(subject)
  {
  }

  virtual ~XEVENT()
  {
    family = 0;
    type = 0;
    subject = nullptr;
  }

  unsigned int GetEventFamily() const { return family; }
  unsigned int GetEventType() const { return type; }
  XSUBJECT* GetSubject() const { return subject; }

 private:
  unsigned int family;
  unsigned int type;
  XSUBJECT* subject;
};
