// Key -> value texts that every node carries: the user properties of a
// locator in a scene file. Keys compare exactly (case counts).
#pragma once

#include "GRPNamed.h"
#include "base/XMap.h"
#include "base/XString.h"

class GRPUSERDATACONTAINER : public GRPNAMED
{
 public:
  GRPUSERDATACONTAINER() = default;
  GRPUSERDATACONTAINER(const GRPUSERDATACONTAINER&) = delete;
  GRPUSERDATACONTAINER& operator=(const GRPUSERDATACONTAINER&) = delete;
  ~GRPUSERDATACONTAINER() override { Clean(); }

  XMAP<XSTRING*, XSTRING*>* GetValues() { return &values; }
  uint32_t GetSize() const { return values.GetSize(); }

  // The value of the first key equal to the text, or null.
  XSTRING* Get(const XCHAR* key);
  // Replaces the value of an equal key, or appends copies of both texts.
  bool Set(const XCHAR* key, const XCHAR* value);
  // Clean, then Set for every pair of the other container in its order.
  void CopyFrom(GRPUSERDATACONTAINER* other);
  // Deletes every key and value text and empties the map.
  void Clean();

 private:
  int FindKey(const XCHAR* key) const;

  XMAP<XSTRING*, XSTRING*> values;
};
