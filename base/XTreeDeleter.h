// XTREEDELETER: deletes a tree of nodes depth first, in the order of each
// node's children, without recursion: a list of the nodes being emptied
// stands in for it, however deep the tree. A reader makes the nodes in that
// order, so the walk goes forward through memory. One deleter can delete
// many trees, keeping its list's storage.
#pragma once

#include <cstdint>
#include <thread>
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

 public:
  // Whether this thread runs work of Split (which then splits no further).
  static bool& Splitting()
  {
    static thread_local bool splitting = false;
    return splitting;
  }

  // Runs work(first, last) over runs of [0, n) on up to four threads at once
  // (this one takes the last run) when n is at least parallel, else over
  // all of it here. A large document's nodes are more memory than one
  // processor can walk through quickly, and the trees of separate runs share
  // nothing. A thread that cannot be started leaves its run to this one.
  // Work started this way does not split again, so deep trees of large
  // nodes cannot start threads without bound.
  template <class WORK>
  static void Split(uint32_t n, uint32_t parallel, WORK&& work)
  {
    bool& splitting = Splitting();
    unsigned workers = 1;
    if (n >= parallel && !splitting)
    {
      unsigned processors = std::thread::hardware_concurrency();
      workers = processors < 4 ? (processors ? processors : 1) : 4;
    }
    std::vector<std::thread> helpers;
    uint32_t start = 0;
    for (unsigned worker = 1; worker < workers; worker++)
    {
      uint32_t end = (uint32_t)((uint64_t)n * worker / workers);
      try
      {
        helpers.emplace_back(
            [&work, start, end]
            {
              Splitting() = true;
              work(start, end);
            });
      }
      catch (...)
      {
        break;
      }
      start = end;
    }
    bool was = splitting;
    splitting = workers > 1 || was;
    work(start, n);
    splitting = was;
    for (std::thread& helper : helpers)
      helper.join();
  }
};
