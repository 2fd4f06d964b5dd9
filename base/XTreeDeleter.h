// XTREEDELETER: deletes a tree of nodes depth first, in the order of each
// node's children, without recursion: a list of the nodes being emptied
// stands in for it, however deep the tree. A reader makes the nodes in that
// order, so the walk goes forward through memory. One deleter can delete
// many trees, keeping its list's storage.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

template <class NODE>
class XTREEDELETER
{
 public:
  // next(node, index): the first child of node at or after index, with index
  // moved past it, or null when node has no more (next may delete what it
  // passes on the way). done(node): deletes node, whose children are gone.
  template <class NEXT, class DONE>
  void Delete(NODE* top, NEXT&& next, DONE&& done)
  {
    open.emplace_back(top, 0u);
    while (!open.empty())
    {
      NODE* node = open.back().first;
      uint32_t index = open.back().second;
      NODE* child = next(node, index);
      if (child)
      {
        open.back().second = index;
        open.emplace_back(child, 0u);
        continue;
      }
      open.pop_back();
      done(node);
    }
  }

 private:
  std::vector<std::pair<NODE*, uint32_t>> open;
};
