// The node pool: blocks of every size it serves and beyond, classes that
// take their storage from it (a derived class freed through its base), and
// threads that make and free blocks at once without one block serving two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "base/XNodePool.h"

namespace
{

struct BASENODE
{
  XNODEPOOL_OPERATORS
  virtual ~BASENODE() {}
  uint64_t tag = 0;
};

struct WIDENODE : BASENODE
{
  char payload[200];
};

// Fills each block with a pattern of its own and checks every block still
// holds it: two blocks that overlapped would overwrite each other.
void FillAndCheck(std::vector<std::pair<unsigned char*, size_t>>& blocks, unsigned char seed)
{
  for (size_t c = 0; c < blocks.size(); c++)
    std::memset(blocks[c].first, (unsigned char)(seed + c), blocks[c].second);
  for (size_t c = 0; c < blocks.size(); c++)
  {
    for (size_t b = 0; b < blocks[c].second; b++)
      ASSERT_EQ(blocks[c].first[b], (unsigned char)(seed + c));
  }
}

std::vector<std::pair<unsigned char*, size_t>> MakeBlocks(int count, size_t size)
{
  std::vector<std::pair<unsigned char*, size_t>> blocks;
  for (int c = 0; c < count; c++)
    blocks.emplace_back((unsigned char*)XNODEPOOL::Allocate(size), size);
  return blocks;
}

void FreeBlocks(const std::vector<std::pair<unsigned char*, size_t>>& blocks)
{
  for (auto& [block, size] : blocks)
    XNODEPOOL::Free(block, size);
}

}  // namespace

TEST(XNodePoolTest, BlocksOfEverySizeAreDistinctAndAligned)
{
  std::vector<std::pair<unsigned char*, size_t>> blocks;
  for (int round = 0; round < 3; round++)
  {
    for (size_t size = 0; size <= 300; size++)
    {
      unsigned char* block = (unsigned char*)XNODEPOOL::Allocate(size);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ((uintptr_t)block % 8, 0u) << size;
      blocks.emplace_back(block, size);
    }
  }
  FillAndCheck(blocks, 1);
  // Freed blocks come back for the next ones of their size.
  for (auto& [block, size] : blocks)
    XNODEPOOL::Free(block, size);
  std::vector<std::pair<unsigned char*, size_t>> again;
  for (size_t size = 1; size <= 256; size += 8)
    again.emplace_back((unsigned char*)XNODEPOOL::Allocate(size), size);
  FillAndCheck(again, 7);
  for (auto& [block, size] : again)
    XNODEPOOL::Free(block, size);
  XNODEPOOL::Free(nullptr, 16);
}

TEST(XNodePoolTest, DerivedClassesAreFreedWithTheirOwnSize)
{
  std::vector<BASENODE*> nodes;
  for (int c = 0; c < 1000; c++)
  {
    BASENODE* node = (c % 3) ? new BASENODE() : new WIDENODE();
    node->tag = (uint64_t)c;
    if (!(c % 3))
      std::memset(static_cast<WIDENODE*>(node)->payload, c & 0xFF, sizeof(WIDENODE::payload));
    nodes.push_back(node);
  }
  for (int c = 0; c < 1000; c++)
  {
    ASSERT_EQ(nodes[c]->tag, (uint64_t)c);
    if (!(c % 3))
    {
      ASSERT_EQ((unsigned char)static_cast<WIDENODE*>(nodes[c])->payload[199], (unsigned char)(c & 0xFF));
    }
  }
  for (BASENODE* node : nodes)
    delete node;
  BASENODE* nothrow = new (std::nothrow) WIDENODE();
  ASSERT_NE(nothrow, nullptr);
  delete nothrow;
}

TEST(XNodePoolTest, ThreadsMakeAndFreeBlocksAtOnce)
{
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; t++)
  {
    threads.emplace_back([t, &failures] {
      std::vector<uint64_t*> held;
      for (int round = 0; round < 20000; round++)
      {
        uint64_t* block = (uint64_t*)XNODEPOOL::Allocate(24);
        block[0] = block[1] = block[2] = ((uint64_t)t << 32) | (uint64_t)round;
        held.push_back(block);
        // Free every other block in a different order than made, so the
        // threads' blocks mix in the free lists.
        if (held.size() == 64)
        {
          for (size_t c = 0; c < held.size(); c++)
          {
            uint64_t* h = held[c];
            if (h[0] != h[1] || h[1] != h[2] || (h[0] >> 32) != (uint64_t)t)
              failures[t]++;
            if (c % 2)
              XNODEPOOL::Free(h, 24);
          }
          std::vector<uint64_t*> kept;
          for (size_t c = 0; c < held.size(); c += 2)
            kept.push_back(held[c]);
          held.swap(kept);
        }
      }
      for (uint64_t* h : held)
        XNODEPOOL::Free(h, 24);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < 4; t++)
    EXPECT_EQ(failures[t], 0) << t;
}

// Slabs grow from small to the largest size, their pages taken as blocks
// are handed out: blocks across all of them stay distinct.
TEST(XNodePoolTest, BlocksAcrossGrowingSlabsStayDistinct)
{
  std::vector<std::pair<unsigned char*, size_t>> blocks = MakeBlocks(120000, 72);
  FillAndCheck(blocks, 3);
  FreeBlocks(blocks);
}

// Blocks made by one thread and freed by another (more than a thread keeps
// for itself), then that thread ended: all come back for new blocks, and no
// block serves two.
TEST(XNodePoolTest, BlocksFreedByAnotherThreadComeBack)
{
  std::vector<std::pair<unsigned char*, size_t>> made = MakeBlocks(10000, 120);
  FillAndCheck(made, 5);
  std::thread freer([&made] { FreeBlocks(made); });
  freer.join();
  std::vector<std::pair<unsigned char*, size_t>> again = MakeBlocks(20000, 120);
  FillAndCheck(again, 9);
  FreeBlocks(again);
}

// More chains of freed blocks than a size keeps apart (the later ones are
// joined together): every block still comes back once, none twice.
TEST(XNodePoolTest, ManyChainsFreedByAnotherThreadAllComeBack)
{
  std::vector<std::pair<unsigned char*, size_t>> made = MakeBlocks(400000, 16);
  std::vector<unsigned char*> freed;
  for (auto& [block, size] : made)
    freed.push_back(block);
  std::thread freer([&made] { FreeBlocks(made); });
  freer.join();
  std::vector<std::pair<unsigned char*, size_t>> again = MakeBlocks(400000, 16);
  FillAndCheck(again, 11);
  std::sort(freed.begin(), freed.end());
  size_t reused = 0;
  for (auto& [block, size] : again)
    reused += std::binary_search(freed.begin(), freed.end(), block) ? 1 : 0;
  // A few fresh blocks the thread held before may come first.
  EXPECT_GE(reused, freed.size() - 1000);
  FreeBlocks(again);
}
