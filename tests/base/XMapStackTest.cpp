/*
 * Tests XMAP, which keeps keys and values in two parallel lists, keys and values, paired by index,
 * and XSTACK. Add, Set and Delete must leave both lists the same length. With duplicates off,
 * neither keys nor values may repeat, and a refused value undoes the key just added. The tests
 * reach into the keys and values members directly to check both lists. The stack tests check
 * last-in-first-out order and the default returned when the stack is empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/XMap.h"
#include "base/XStack.h"

namespace {

struct OBJECT
{
  // Counts OBJECTs destroyed by the map's content deletes.
  static int deleted;
  virtual ~OBJECT() { deleted++; }
};
int OBJECT::deleted = 0;

}  // namespace

TEST(XMap, KeysAndValuesAreBothUnique)
{
  XMAP<unsigned, unsigned> m;
  EXPECT_TRUE(m.Add(1, 10));
  EXPECT_TRUE(m.Add(2, 20));
  // New key, value already stored under another key: refused, key removed.
  EXPECT_FALSE(m.Add(3, 10));
  EXPECT_EQ(m.Find(3), -1);
  EXPECT_EQ(m.keys.GetSize(), 2u);
  EXPECT_EQ(m.values.GetSize(), 2u);
  // Key present, new value: refused, values unchanged.
  EXPECT_FALSE(m.Add(1, 30));
  EXPECT_EQ(m.values.Find(30), -1);
  // The original pair 1:10 remains.
  EXPECT_EQ(m.Get(1), 10u);
  EXPECT_EQ(m.GetSize(), 2u);
}

TEST(XMap, LookupsAndRemovalThroughBothVectors)
{
  XMAP<std::string, int> m;
  m.Add("one", 1);
  m.Add("two", 2);
  m.Add("three", 3);
  struct { const char* key; int find; int value; } table[] = {
    {"one", 0, 1}, {"two", 1, 2}, {"three", 2, 3}, {"four", -1, 0}};
  for (auto& row : table)
  {
    EXPECT_EQ(m.Find(row.key), row.find) << row.key;
    // Get of an absent key gives a default int 0.
    EXPECT_EQ(m.Get(row.key), row.value) << row.key;
  }
  EXPECT_EQ(m.GetKey(1), "two");
  EXPECT_EQ(m.GetElement(2), 3);
  // Index 3 is past the end, so the key and the element come back as defaults.
  EXPECT_EQ(m.GetKey(3), "");
  EXPECT_EQ(m.GetElement(3), 0);

  int index = m.Find("two");
  // Deleting the same index from both lists keeps the later pairs aligned: three still maps to 3.
  m.keys.DeleteIndex(index);
  m.values.DeleteIndex(index);
  EXPECT_EQ(m.Get("three"), 3);
  EXPECT_EQ(m.Get("two"), 0);
  EXPECT_EQ(m.GetSize(), 2u);
}

TEST(XMap, SetReplacesTheValueOfAPresentKey)
{
  // Each row runs on a fresh map of 1:10, 2:20, 3:30.
  struct { unsigned key, value; bool set; unsigned after[3]; } table[] = {
    {2, 25, true, {10, 25, 30}},
    {1, 10, true, {10, 20, 30}},   // the value it already holds
    {4, 40, false, {10, 20, 30}},  // absent key: nothing added
    {1, 30, false, {10, 20, 30}},  // value stored under key 3: values stay unique
  };
  for (auto& row : table)
  {
    XMAP<unsigned, unsigned> m;
    m.Add(1, 10); m.Add(2, 20); m.Add(3, 30);
    // Set succeeds only for a present key whose new value no other key holds.
    EXPECT_EQ(m.Set(row.key, row.value), row.set) << row.key << "=" << row.value;
    ASSERT_EQ(m.GetSize(), 3u);
    ASSERT_EQ(m.values.GetSize(), 3u);
    for (uint32_t c = 0; c < 3; c++) EXPECT_EQ(m.GetElement(c), row.after[c]) << row.key << "=" << row.value;
  }

  // With equal keys the entry a look-up gives is the one replaced.
  XMAP<int, int> d;
  d.SetAllowDuplicates(true);
  d.Add(1, 5); d.Add(1, 6);
  // Find for key 1 gives index 1, the later of the two, so its 6 becomes 5 even though 5 is
  // already stored, since duplicates are allowed.
  EXPECT_TRUE(d.Set(1, 5));
  EXPECT_EQ(d.GetElement(0), 5);
  EXPECT_EQ(d.GetElement(1), 5);
}

TEST(XMap, DeleteRemovesMatchingPairsFromBothVectors)
{
  // Each row runs on a fresh map (duplicates allowed) of
  // 1:5, 1:6, 2:5, 1:5, 3:7.
  struct { int key; int value; bool withvalue; bool deleted; const char* after; } table[] = {
    {1, 5, true, true, "1:6 2:5 3:7 "},
    {1, 0, false, true, "2:5 3:7 "},
    {3, 7, true, true, "1:5 1:6 2:5 1:5 "},
    {2, 6, true, false, "1:5 1:6 2:5 1:5 3:7 "},
    {9, 0, false, false, "1:5 1:6 2:5 1:5 3:7 "},
  };
  for (auto& row : table)
  {
    XMAP<int, int> m;
    m.SetAllowDuplicates(true);
    m.Add(1, 5); m.Add(1, 6); m.Add(2, 5); m.Add(1, 5); m.Add(3, 7);
    // Delete(key, value) removes every pair matching both, and Delete(key) every pair with that
    // key; no match returns false.
    EXPECT_EQ(row.withvalue ? m.Delete(row.key, row.value) : m.Delete(row.key), row.deleted) << row.key;
    ASSERT_EQ(m.keys.GetSize(), m.values.GetSize());
    std::string pairs;
    for (uint32_t c = 0; c < m.GetSize(); c++)
      pairs += std::to_string(m.GetKey(c)) + ":" + std::to_string(m.GetElement(c)) + " ";
    EXPECT_EQ(pairs, row.after) << row.key;
  }

  XMAP<int, int> empty;
  EXPECT_FALSE(empty.Delete(1));
  EXPECT_FALSE(empty.Delete(1, 1));
}

TEST(XMap, DeleteAllAndContents)
{
  XMAP<int, int> empty;
  // An empty map returns false from DeleteAll.
  EXPECT_FALSE(empty.DeleteAll());
  EXPECT_TRUE(empty.IsEmpty());

  OBJECT::deleted = 0;
  XMAP<OBJECT*, OBJECT*> m;
  EXPECT_FALSE(m.DeleteKeyContents());
  m.Add(new OBJECT, new OBJECT);
  m.Add(new OBJECT, nullptr);
  // Deletes both key objects; DeleteElementContents then deletes the one non-null value, three in
  // all.
  EXPECT_TRUE(m.DeleteKeyContents());
  EXPECT_TRUE(m.DeleteElementContents());
  EXPECT_EQ(OBJECT::deleted, 3);
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_TRUE(m.DeleteAll());
}

TEST(XMap, AllowDuplicatesOnBothVectors)
{
  XMAP<int, int> m;
  m.SetAllowDuplicates(true);
  EXPECT_TRUE(m.Add(1, 5));
  EXPECT_TRUE(m.Add(1, 6));
  EXPECT_TRUE(m.Add(2, 5));
  EXPECT_EQ(m.Find(1), 1);
  EXPECT_EQ(m.Get(1), 6);
}

namespace {
// Keys equal by id only, so two equal keys can still be told apart.
struct TAGGEDKEY
{
  int id = 0;
  char tag = 0;
  // Equality ignores tag.
  bool operator==(const TAGGEDKEY& o) const { return id == o.id; }
};
}  // namespace

TEST(XMap, RefusedValueRemovesTheKeyJustAdded)
{
  XMAP<TAGGEDKEY, int> m;
  m.keys.SetAllowDuplicates(true);
  EXPECT_TRUE(m.Add(TAGGEDKEY{1, 'a'}, 10));
  // The value 10 repeats, so Add fails and removes the new key 'b', not the equal key 'a' added
  // first.
  EXPECT_FALSE(m.Add(TAGGEDKEY{1, 'b'}, 10));
  ASSERT_EQ(m.keys.GetSize(), 1u);
  ASSERT_EQ(m.values.GetSize(), 1u);
  EXPECT_EQ(m.GetKey(0).tag, 'a');
  EXPECT_EQ(m.GetElement(0), 10);
}

TEST(XStack, PushPopOrder)
{
  int a = 1, b = 2;
  XSTACK<int*> s;
  // An empty stack gives nullptr from GetTop and Pop.
  EXPECT_EQ(s.GetTop(), nullptr);
  EXPECT_TRUE(s.Push(&a));
  EXPECT_TRUE(s.Push(&b));
  EXPECT_EQ(s.GetTop(), &b);
  EXPECT_EQ(s.Pop(), &b);
  EXPECT_EQ(s.Pop(), &a);
  EXPECT_EQ(s.Pop(), nullptr);
  // Popping an empty stack again still gives nullptr.
  EXPECT_EQ(s.Pop(), nullptr);
}

TEST(XStack, EqualValuesPopFromTheTop)
{
  XSTACK<int> s;
  s.Push(7);
  s.Push(3);
  s.Push(7);
  // Pop removes the top 7, not the earlier equal one at the bottom, so 3 comes next.
  EXPECT_EQ(s.Pop(), 7);
  EXPECT_EQ(s.Pop(), 3);
  EXPECT_EQ(s.Pop(), 7);
  // An empty int stack pops 0.
  EXPECT_EQ(s.Pop(), 0);
}
