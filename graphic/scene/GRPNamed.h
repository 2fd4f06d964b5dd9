// Name, 64-bit tag and type word shared by every object of the scene model.
// Classes reach it as a virtual base, so an object holds one of each.
#pragma once

#include <cstdint>

#include "base/XString.h"

class GRPNAMED
{
 public:
  GRPNAMED() { Clean(); }
  explicit GRPNAMED(const XCHAR* name)
  {
    Clean();
    if (name) this->name.Set(name);
  }
  virtual ~GRPNAMED() { Clean(); }

  virtual int64_t GetTag() { return tag; }
  virtual void SetTag(int64_t value) { tag = value; }
  // The name itself, so that callers may read or change it in place.
  virtual XSTRING* GetName() { return &name; }
  virtual void SetName(const XCHAR* text) { name.Set(text ? text : u""); }

  int GetType() const { return type; }

  // Tag and type word back to 0; the name stays.
  void Clean()
  {
    tag = 0;
    type = 0;
  }

 protected:
  int64_t tag;
  XSTRING name;
  // Kind of the concrete object; each concrete constructor stores its own.
  int type;
};
