// Look-up by name in the scene model's maps keyed by name texts: the first
// key equal to the text (exactly: same length and characters, case counts).
#pragma once

#include "base/XMap.h"
#include "base/XString.h"

template <typename V>
int GRPNAMEDMAP_FindIndex(XMAP<XSTRING*, V>& map, const XCHAR* name)
{
  if (!name) return -1;
  for (uint32_t c = 0; c < map.GetSize(); c++)
  {
    XSTRING* key = map.GetKey(c);
    if (key && key->Compare(name, false) == 0) return static_cast<int>(c);
  }
  return -1;
}

// The value of the first key equal to the text, or the zero value.
template <typename V>
V GRPNAMEDMAP_Find(XMAP<XSTRING*, V>& map, const XCHAR* name)
{
  const int index = GRPNAMEDMAP_FindIndex(map, name);
  return index < 0 ? V{} : map.GetElement(static_cast<uint32_t>(index));
}
