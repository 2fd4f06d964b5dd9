// The node arena: blocks of every size, over many segments and chunks, never
// overlap and name their arena; what it adopts is destroyed once, when the
// last reference goes; a pair marked as the arena's takes its texts there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/XCompactText.h"
#include "base/XNodeArena.h"

namespace
{
int destroyed = 0;
void CountDestroyed(void* object)
{
  destroyed++;
  delete (int*)object;
}
}  // namespace

TEST(XNodeArenaTest, BlocksNeverOverlapAndNameTheirArena)
{
  XNODEARENA* arena = XNODEARENA::Create();
  ASSERT_NE(arena, nullptr);
  std::vector<std::pair<unsigned char*, size_t>> blocks;
  // Sizes from a byte to more than a segment, enough of them for several
  // chunks.
  size_t total = 0;
  for (size_t c = 0; total < 6 * 1024 * 1024; c++)
  {
    size_t bytes = c % 97 == 0 ? XNODEARENA::segmentbytes + 100 : 1 + (c * 37) % 300;
    unsigned char* block = (unsigned char*)arena->Allocate(bytes);
    ASSERT_EQ((uintptr_t)block % 8, 0u);
    if (bytes < XNODEARENA::segmentbytes)
    {
      ASSERT_EQ(XNODEARENA::Of(block), arena);
    }
    blocks.emplace_back(block, bytes);
    total += bytes;
  }
  for (size_t c = 0; c < blocks.size(); c++)
    std::memset(blocks[c].first, (unsigned char)c, blocks[c].second);
  for (size_t c = 0; c < blocks.size(); c++)
  {
    for (size_t b = 0; b < blocks[c].second; b++)
      ASSERT_EQ(blocks[c].first[b], (unsigned char)c) << c;
  }
  arena->Release();
}

TEST(XNodeArenaTest, AdoptedObjectsGoWithTheLastReference)
{
  destroyed = 0;
  XNODEARENA* arena = XNODEARENA::Create();
  ASSERT_NE(arena, nullptr);
  arena->Adopt(new int(1), CountDestroyed);
  arena->Adopt(new int(2), CountDestroyed);
  arena->AddReference();
  arena->Release();
  EXPECT_EQ(destroyed, 0);
  arena->Release();
  EXPECT_EQ(destroyed, 2);
}

// Texts of every form set into an arena's pair, then replaced, come back
// whole; the pair frees nothing of the arena's (the sanitized builds would
// find a block freed twice or one the pool never gave).
TEST(XNodeArenaTest, AnArenaPairKeepsItsTextsThere)
{
  XNODEARENA* arena = XNODEARENA::Create();
  ASSERT_NE(arena, nullptr);
  const std::u16string texts[] = {u"", u"short", u"eight by", u"a longer text of 8-bit characters àé",
                                  u"ζήτα θέμα packed", u"東京 and more wide text", u"\U0001F600 beyond the plane"};
  for (const std::u16string& first : texts)
  {
    for (const std::u16string& second : texts)
    {
      XCOMPACTPAIR* pair = new (arena->Allocate(sizeof(XCOMPACTPAIR))) XCOMPACTPAIR();
      pair->MarkInArena();
      pair->SetOwnerFlag(true);
      pair->SetFirst(second.data(), (uint32_t)second.size());
      pair->SetFirst(first.data(), (uint32_t)first.size());
      pair->SetSecond(second.data(), (uint32_t)second.size());
      EXPECT_TRUE(pair->IsInArena());
      EXPECT_TRUE(pair->GetOwnerFlag());
      EXPECT_TRUE(pair->FirstIs(XSTRING(first.c_str())));
      EXPECT_EQ(std::u16string(pair->Second().Get(), pair->Second().GetSize()), second);
      // Set once the strings are made, as a caller's change is.
      pair->SetFirst(XSTRING(u"changed"));
      EXPECT_TRUE(pair->FirstIs(XSTRING(u"changed")));
      pair->~XCOMPACTPAIR();
    }
  }
  arena->Release();
}
