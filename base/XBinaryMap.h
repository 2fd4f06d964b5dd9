// Ordered map of the framework: key-value pairs in an AVL tree ordered by key.
#pragma once

#include "XAVLTree.h"
#include "XPair.h"

template <typename K, typename V, typename LESS = XLESS<XPAIR<K, V>>,
          typename TREE = XAVLTREE<XPAIR<K, V>, LESS>>
class XBINARYMAP
{
 public:
  explicit XBINARYMAP(bool allowduplicates = true) : tree(allowduplicates) { Ini(); }
  virtual ~XBINARYMAP() {}

  bool Add(const K& key, const V& value) { return tree.Add(XPAIR<K, V>(key, value)); }

  // The value stored under the key (the first met from the root when the key
  // is stored more than once), or the zero value.
  V Get(const K& key) const
  {
    auto found = tree.Find(XPAIR<K, V>(key, V{}));
    if (found == tree.end()) return V{};
    return found->value;
  }

  uint32_t GetSize() const { return tree.GetSize(); }

  TREE tree;

 protected:
  virtual void Ini() {}
};
