/*
 * Checks the growable array template: its answers on empty and out-of-range input, additive
 * capacity growth, insertion, duplicate handling, deletion, swapping and freeing. It also checks
 * that non-trivial elements are built and destroyed correctly across growth, copies and the
 * pool/heap storage boundary. TRACKED counts live instances and OBJECT counts deletions, so each
 * test resets the counter it reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/XString.h"
#include "base/XVector.h"

namespace {

// Counts live instances so tests can check that every constructed element is
// destroyed exactly once.
struct TRACKED
{
  static int live;
  int value = 0;
  TRACKED() { live++; }
  TRACKED(int v) : value(v) { live++; }
  TRACKED(const TRACKED& o) : value(o.value) { live++; }
  TRACKED& operator=(const TRACKED& o) = default;
  ~TRACKED() { live--; }
  bool operator==(const TRACKED& o) const { return value == o.value; }
};
int TRACKED::live = 0;

struct OBJECT
{
  static int deleted;
  virtual ~OBJECT() { deleted++; }
};
int OBJECT::deleted = 0;

}  // namespace

TEST(XVector, EmptyVectorAnswersZeroFalseAndMinusOne)
{
  XVECTOR<int*> v;
  // Each query on an empty vector gives null, false or -1. Set at index 0 also fails, since Set
  // only overwrites existing entries.
  EXPECT_EQ(v.Get(0), nullptr);
  EXPECT_FALSE(v.DeleteIndex(0));
  EXPECT_EQ(v.Find(nullptr), -1);
  EXPECT_FALSE(v.Delete(nullptr));
  EXPECT_FALSE(v.DeleteAll());
  EXPECT_FALSE(v.DeleteContents());
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_EQ(v.GetLast(), nullptr);
  EXPECT_FALSE(v.Set(0, nullptr));
}

TEST(XVector, GrowsAdditivelyByStep)
{
  XVECTOR<int> v;
  // The default step is 10 and growth is additive: 1 add gives capacity 10, the 11th gives 20 and
  // the 21st gives 30.
  struct { int add; uint32_t capacity; } table[] = {{1, 10}, {10, 10}, {11, 20}, {20, 20}, {21, 30}};
  int added = 0;
  for (auto& row : table)
  {
    while (added < row.add) ASSERT_TRUE(v.Add(added++));
    EXPECT_EQ(v.GetCapacity(), row.capacity) << "after " << row.add << " adds";
  }
  EXPECT_EQ(v.GetSize(), 21u);
  EXPECT_EQ(v.Get(20), 20);

  XVECTOR<int> s;
  // A step of 0 is raised to 1, so capacity then grows by one per add.
  s.SetGrowStep(0);
  EXPECT_EQ(s.GetGrowStep(), 1u);
  s.Add(1);
  EXPECT_EQ(s.GetCapacity(), 1u);
  s.Add(2);
  EXPECT_EQ(s.GetCapacity(), 2u);
}

TEST(XVector, NegativeAndLargeIndexesAreOutOfRange)
{
  XVECTOR<int> v;
  v.Add(7);
  // Indexes are unsigned, so -1 becomes the largest value and is out of range. Get then returns a
  // zero value.
  EXPECT_EQ(v.Get(static_cast<uint32_t>(-1)), 0);
  EXPECT_EQ(v.Get(1), 0);
  EXPECT_FALSE(v.DeleteIndex(static_cast<uint32_t>(-1)));
  EXPECT_FALSE(v.Set(1, 3));
  EXPECT_EQ(v.Get(0), 7);
}

TEST(XVector, InsertPlacesAndClampsIndex)
{
  // An index past the end is clamped, so 100 appends just as 3 does.
  struct { uint32_t index; int expected[4]; } table[] = {
    {0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {3, {1, 2, 3, 9}}, {100, {1, 2, 3, 9}}};
  for (auto& row : table)
  {
    XVECTOR<int> v;
    v.Add(1); v.Add(2); v.Add(3);
    ASSERT_TRUE(v.Insert(row.index, 9));
    ASSERT_EQ(v.GetSize(), 4u);
    for (uint32_t c = 0; c < 4; c++) EXPECT_EQ(v.Get(c), row.expected[c]) << "insert at " << row.index;
  }
}

TEST(XVector, DuplicatesFindLastDeleteFirst)
{
  XVECTOR<char> v;
  v.Add('a'); v.Add('b'); v.Add('a');
  // Find answers the last match, index 2, while Delete removes the first, leaving b, a.
  EXPECT_EQ(v.Find('a'), 2);
  EXPECT_TRUE(v.Delete('a'));
  ASSERT_EQ(v.GetSize(), 2u);
  EXPECT_EQ(v.Get(0), 'b');
  EXPECT_EQ(v.Get(1), 'a');

  XVECTOR<char> u;
  u.SetAllowDuplicates(false);
  EXPECT_TRUE(u.Add('a'));
  // With duplicates off, both Add and Insert refuse an equal element.
  EXPECT_FALSE(u.Add('a'));
  EXPECT_FALSE(u.Insert(0, 'a'));
  EXPECT_EQ(u.GetSize(), 1u);
}

TEST(XVector, DeleteIndexAndShiftDown)
{
  XVECTOR<int> v;
  for (int c = 0; c < 5; c++) v.Add(c);
  // Trace: 0..4 loses index 0 to give 1,2,3,4, then index 3 to give 1,2,3, then index 1 to give
  // 1,3.
  EXPECT_TRUE(v.DeleteIndex(0));
  EXPECT_TRUE(v.DeleteIndex(3));
  EXPECT_TRUE(v.DeleteIndex(1));
  ASSERT_EQ(v.GetSize(), 2u);
  EXPECT_EQ(v.Get(0), 1);
  EXPECT_EQ(v.Get(1), 3);
  EXPECT_FALSE(v.ShiftDown(2));
  // ShiftDown(2) is past the end. ShiftDown(0) moves 3 into index 0 and keeps the size at 2.
  EXPECT_TRUE(v.ShiftDown(0));
  EXPECT_EQ(v.Get(0), 3);
  EXPECT_EQ(v.GetSize(), 2u);
}

TEST(XVector, SwapExchangesTwoEntriesInRange)
{
  struct { uint32_t first, second; bool swapped; const char* expected; } table[] = {
    {0, 2, true, "cba"},  {2, 0, true, "cba"},  {1, 1, true, "abc"},
    {0, 3, false, "abc"}, {3, 0, false, "abc"}, {static_cast<uint32_t>(-1), 1, false, "abc"}};
  for (auto& row : table)
  {
    XVECTOR<std::string> v;
    v.Add("a"); v.Add("b"); v.Add("c");
    EXPECT_EQ(v.Swap(row.first, row.second), row.swapped) << row.first << "," << row.second;
    ASSERT_EQ(v.GetSize(), 3u);
    EXPECT_EQ(v.Get(0) + v.Get(1) + v.Get(2), row.expected) << row.first << "," << row.second;
  }

  XVECTOR<int> empty;
  EXPECT_FALSE(empty.Swap(0, 0));
}

TEST(XVector, DeleteAllFreesStorageOnly)
{
  XVECTOR<int> v;
  v.Add(1);
  EXPECT_TRUE(v.DeleteAll());
  EXPECT_EQ(v.GetSize(), 0u);
  // Capacity drops to 0, yet the vector can grow again afterwards.
  EXPECT_EQ(v.GetCapacity(), 0u);
  EXPECT_FALSE(v.DeleteAll());
  EXPECT_TRUE(v.Add(2));
  EXPECT_EQ(v.Get(0), 2);
}

TEST(XVector, DeleteContentsSkipsNullKeepsCapacity)
{
  OBJECT::deleted = 0;
  XVECTOR<OBJECT*> v;
  v.Add(new OBJECT);
  v.Add(nullptr);
  v.Add(new OBJECT);
  // Deletes each non-null pointer once and skips null entries. It empties the list but keeps
  // capacity 10.
  EXPECT_TRUE(v.DeleteContents());
  EXPECT_EQ(OBJECT::deleted, 2);
  EXPECT_EQ(v.GetSize(), 0u);
  EXPECT_EQ(v.GetCapacity(), 10u);
  EXPECT_FALSE(v.DeleteContents());
}

TEST(XVector, NonTrivialElementsAreConstructedAndDestroyed)
{
  TRACKED::live = 0;
  {
    XVECTOR<TRACKED> v;
    v.SetGrowStep(2);
    // A step of 2 forces several reallocations. Each temporary passed to Add is destroyed again,
    // so live equals the element count.
    for (int c = 0; c < 7; c++) ASSERT_TRUE(v.Add(TRACKED(c)));
    EXPECT_EQ(TRACKED::live, 7);
    v.Insert(0, TRACKED(100));
    v.Delete(TRACKED(3));
    v.DeleteIndex(0);
    // Insert 100 at 0, drop 3, then drop index 0: 0,1,2,4,5,6 remain, so six are live.
    EXPECT_EQ(TRACKED::live, 6);
    XVECTOR<TRACKED> copy(v);
    EXPECT_EQ(TRACKED::live, 12);
    copy = v;
    // Assigning over an existing copy destroys its old elements, so the count stays at 12.
    EXPECT_EQ(TRACKED::live, 12);
    EXPECT_EQ(copy.Get(2).value, 2);
    EXPECT_EQ(copy.Get(3).value, 4);
  }
  EXPECT_EQ(TRACKED::live, 0);

  XVECTOR<std::string> s;
  // The 25 strings 'a' to 'y' force growth past the default step while the insert and delete shift
  // elements.
  for (int c = 0; c < 25; c++) s.Add(std::string(40, static_cast<char>('a' + c)));
  s.Insert(5, std::string(50, 'z'));
  s.DeleteIndex(0);
  // After the insert at 5 and the delete at 0, the inserted string sits at 4. An index past the
  // end yields an empty string.
  EXPECT_EQ(s.Get(4), std::string(50, 'z'));
  EXPECT_EQ(s.GetLast(), std::string(40, 'y'));
  EXPECT_EQ(s.Get(99), std::string());
}

namespace {
enum COLOUR { COLOUR_RED, COLOUR_GREEN };
}

TEST(XVector, ScalarEnumAndStringElements)
{
  XVECTOR<bool> flags;
  flags.Add(true);
  EXPECT_TRUE(flags.Get(0));
  // Out of range gives false for bool, the first enumerator for the enum and 0.0 for double.
  EXPECT_FALSE(flags.Get(1));

  XVECTOR<COLOUR> colours;
  colours.Add(COLOUR_GREEN);
  EXPECT_EQ(colours.Find(COLOUR_GREEN), 0);
  EXPECT_EQ(colours.Get(5), COLOUR_RED);

  XVECTOR<double> values;
  EXPECT_EQ(values.Get(0), 0.0);

  XVECTOR<XSTRING> strings;
  strings.SetAllowDuplicates(false);
  for (int c = 0; c < 15; c++)
  {
    XSTRING s;
    s.ConvertFromInt(c);
    EXPECT_TRUE(strings.Add(s));
  }
  EXPECT_FALSE(strings.Add(XSTRING(u"7")));
  // Strings "0" to "14" compare by value, so "12" is found at index 12. Deleting "0" shifts "1"
  // down to index 0.
  EXPECT_EQ(strings.Find(XSTRING(u"12")), 12);
  EXPECT_TRUE(strings.Delete(XSTRING(u"0")));
  EXPECT_EQ(std::u16string(strings.Get(0).Get()), u"1");
  EXPECT_TRUE(strings.Get(99).IsEmpty());
}

// Small lists take their storage from the node pool and larger ones from the
// heap: growing one element at a time across that line, copying and freeing
// keep every element, for elements of several sizes and a wide alignment.
namespace {
struct alignas(32) WIDE
{
  int value = 0;
  WIDE() = default;
  WIDE(int v) : value(v) {}
  bool operator==(const WIDE& o) const { return value == o.value; }
};

template <class T>
void GrowAcrossThePoolsLargestBlock()
{
  XVECTOR<T> v;
  // A step of 1 grows storage by one element per add, so every size from 1 to 200 is visited.
  v.SetGrowStep(1);
  for (int c = 0; c < 200; c++)
  {
    ASSERT_TRUE(v.Add(T(c)));
    // A copy made at every size (its storage is the exact count).
    XVECTOR<T> copy(v);
    ASSERT_EQ(copy.GetSize(), (uint32_t)c + 1);
    for (int d = 0; d <= c; d++)
      ASSERT_TRUE(copy.Get((uint32_t)d) == T(d)) << d;
  }
  for (int c = 0; c < 200; c++)
    ASSERT_TRUE(v.Get((uint32_t)c) == T(c));
  EXPECT_TRUE(v.DeleteAll());
}
}  // namespace

TEST(XVector, StorageOnBothSidesOfThePoolsLargestBlock)
{
  GrowAcrossThePoolsLargestBlock<char>();
  GrowAcrossThePoolsLargestBlock<int>();
  GrowAcrossThePoolsLargestBlock<uint64_t>();
  GrowAcrossThePoolsLargestBlock<WIDE>();
  GrowAcrossThePoolsLargestBlock<TRACKED>();
  EXPECT_EQ(TRACKED::live, 0);
}
