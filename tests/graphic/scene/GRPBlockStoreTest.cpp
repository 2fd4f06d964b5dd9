#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "graphic/scene/GRPBlockStore.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"

TEST(GRPBlockStoreTest, BlocksLieSideBySideInWholeLines)
{
  // 100 bytes take two lines; three blocks to a slab, so the fourth starts
  // another slab.
  GRPBLOCKSTORE store(100, 3);
  EXPECT_EQ(128u, store.GetBlockSize());
  char* blocks[4];
  for (char*& block : blocks)
  {
    block = static_cast<char*>(store.Take());
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 64);
    std::memset(block, 0x5a, store.GetBlockSize());
    EXPECT_TRUE(store.Owns(block));
  }
  EXPECT_EQ(blocks[0] + 128, blocks[1]);
  EXPECT_EQ(blocks[1] + 128, blocks[2]);
  EXPECT_FALSE(store.Owns(blocks[0] + 3 * 128)) << "past the first slab's blocks";
  auto heap = std::make_unique<char[]>(16);
  EXPECT_FALSE(store.Owns(heap.get()));

  // A block given back is the next one taken, before fresh ones.
  store.Give(blocks[1]);
  EXPECT_EQ(blocks[1], store.Take());
  store.Give(nullptr);
  for (char* block : blocks) store.Give(block);
}

TEST(GRPBlockStoreTest, ThreadsNeverShareABlock)
{
  GRPBLOCKSTORE store(48, 16);
  constexpr int kThreads = 4;
  constexpr int kBlocks = 200;
  std::vector<std::vector<void*>> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
  {
    threads.emplace_back([&store, &kept, t]() {
      for (int round = 0; round < 3; round++)
      {
        for (int c = 0; c < kBlocks; c++)
        {
          void* block = store.Take();
          if (block) std::memset(block, t, 48);
          kept[t].push_back(block);
        }
        // Half goes back while the other threads take.
        for (int c = 0; c < kBlocks / 2; c++)
        {
          store.Give(kept[t].back());
          kept[t].pop_back();
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<void*> distinct;
  for (const auto& blocks : kept)
  {
    for (void* block : blocks)
    {
      ASSERT_NE(nullptr, block);
      EXPECT_TRUE(distinct.insert(block).second) << "a block handed out twice";
    }
  }
  EXPECT_EQ(static_cast<size_t>(kThreads * 3 * kBlocks / 2), distinct.size());
  for (void* block : distinct) store.Give(block);
}

TEST(GRPBlockStoreTest, SceneClassesTakeTheirOwnSizeFromTheirStore)
{
  // Each class's objects of its own size come from its store (except under
  // the address sanitizer); a derived class of another size, and arrays, use
  // the heap.
  const bool stored = GRPBLOCKSTORE::InUse();
  GRPNODE* first = new GRPNODE();
  GRPNODE* second = new (std::nothrow) GRPNODE();
  ASSERT_NE(nullptr, second);
  GRPELEMENT* element = new GRPELEMENT();
  GRPMESH* mesh = new GRPMESH();
  GRPCAMERA* camera = new GRPCAMERA();
  GRPMESH* meshes = new GRPMESH[2];
  EXPECT_EQ(stored, GRPNODE::BlockStore().Owns(first));
  EXPECT_EQ(stored, GRPNODE::BlockStore().Owns(second));
  EXPECT_EQ(stored, GRPELEMENT::BlockStore().Owns(element));
  EXPECT_EQ(stored, GRPMESH::BlockStore().Owns(mesh));
  EXPECT_FALSE(GRPNODE::BlockStore().Owns(camera));
  EXPECT_FALSE(GRPMESH::BlockStore().Owns(meshes));

  // Deleted through a base, each goes back where it came from.
  delete[] meshes;
  delete static_cast<GRPNODE*>(camera);
  delete mesh;
  delete element;
  delete second;
  delete first;
  if (stored)
  {
    GRPNODE* again = new GRPNODE();
    EXPECT_EQ(first, again);
    delete again;
  }
}
