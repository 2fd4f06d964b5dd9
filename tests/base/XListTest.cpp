/*
 * Tests XLIST, a doubly linked list whose nodes carry previous and next links and an inuse mark,
 * and XORDEREDLIST, which places each added element by asking a comparator. Helpers copy a list's
 * elements out in order and walk its nodes to check links and count after each change. OBJECT
 * counts destructor calls to show which elements DeleteContents deletes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/XList.h"
#include "base/XOrderedList.h"

namespace {

struct OBJECT
{
  // Shared count of destroyed OBJECTs; tests reset it before use.
  static int deleted;
  virtual ~OBJECT() { deleted++; }
};
int OBJECT::deleted = 0;

template <typename T>
std::vector<T> Elements(const XLIST<T>& list)
{
  std::vector<T> out;
  for (const T& e : list) out.push_back(e);
  return out;
}

// Checks the links both ways and the count.
template <typename T>
void ExpectLinked(const XLIST<T>& list)
{
  uint32_t n = 0;
  XLISTDATA<T>* previous = nullptr;
  // Walks forward from the first node; each node's previous must be the node just visited, so a
  // stale back link shows up here.
  for (XLISTDATA<T>* node = list.GetFirstNode(); node; node = node->next, n++)
  {
    EXPECT_EQ(node->previous, previous);
    EXPECT_TRUE(node->inuse);
    previous = node;
  }
  EXPECT_EQ(list.GetLastNode(), previous);
  EXPECT_EQ(n, list.GetSize());
}

struct ITEM
{
  int key;
  int order;
};

// Places a new item before the first listed item whose key is not less.
class ITEMCOMPARATOR : public XCOMPARATOR<ITEM>
{
 public:
  int Compare(ITEM* candidate, ITEM* listed) override
  {
    // Returning 0 makes the ordered list refuse the element.
    if (refuse) return 0;
    return listed->key >= candidate->key ? 1 : -1;
  }
  bool refuse = false;
};

}  // namespace

TEST(XList, AddFindGetAndDuplicates)
{
  XLIST<int> l;
  EXPECT_TRUE(l.Add(1));
  EXPECT_TRUE(l.Add(2));
  EXPECT_TRUE(l.Add(1));
  // Duplicates are allowed by default, and Find gives the first match, index 0 for the two 1s.
  EXPECT_EQ(l.Find(1), 0);
  EXPECT_EQ(l.Find(2), 1);
  EXPECT_EQ(l.Find(9), -1);
  EXPECT_EQ(l.Get(2), 1);
  // Out-of-range Get gives a default 0, including index -1 cast to the largest uint32_t.
  EXPECT_EQ(l.Get(3), 0);
  EXPECT_EQ(l.Get(static_cast<uint32_t>(-1)), 0);
  EXPECT_FALSE(l.DeleteIndex(3));
  ExpectLinked(l);

  XLIST<int> u;
  u.SetAllowDuplicates(false);
  EXPECT_TRUE(u.Add(1));
  EXPECT_FALSE(u.Add(1));
  EXPECT_EQ(u.GetSize(), 1u);
}

TEST(XList, InsertBeforeEveryPosition)
{
  XLIST<int> l;
  // The calls cover an empty list, the head, a null node that appends, the middle, and a second 1
  // that is not refused.
  EXPECT_TRUE(l.InsertBefore(nullptr, 2));  // empty list
  EXPECT_TRUE(l.InsertBefore(l.GetFirstNode(), 1));  // before the first
  EXPECT_TRUE(l.InsertBefore(nullptr, 4));  // null node appends
  EXPECT_TRUE(l.InsertBefore(l.GetLastNode(), 3));  // in the middle
  EXPECT_TRUE(l.InsertBefore(l.GetFirstNode(), 1));  // no duplicate test
  EXPECT_EQ(Elements(l), (std::vector<int>{1, 1, 2, 3, 4}));
  ExpectLinked(l);
}

TEST(XList, DeleteIndexAndLast)
{
  struct { int size; uint32_t index; std::vector<int> expected; } table[] = {
    {1, 0, {}}, {3, 0, {1, 2}}, {3, 1, {0, 2}}, {3, 2, {0, 1}}, {2, 1, {0}}};
  for (auto& row : table)
  {
    XLIST<int> l;
    for (int c = 0; c < row.size; c++) l.Add(c);
    EXPECT_TRUE(l.DeleteIndex(row.index));
    EXPECT_EQ(Elements(l), row.expected) << row.size << " " << row.index;
    ExpectLinked(l);
  }

  XLIST<int> l;
  EXPECT_FALSE(l.DeleteLast());
  l.Add(1);
  l.Add(2);
  EXPECT_TRUE(l.DeleteLast());
  EXPECT_EQ(l.GetFirstNode(), l.GetLastNode());
  EXPECT_EQ(l.GetFirstNode()->next, nullptr);
  EXPECT_TRUE(l.DeleteLast());
  // Removing the final node clears the first-node pointer and the size, and Add still works
  // afterwards.
  EXPECT_EQ(l.GetFirstNode(), nullptr);
  EXPECT_EQ(l.GetSize(), 0u);
  EXPECT_TRUE(l.Add(5));
  ExpectLinked(l);
}

TEST(XList, DeleteContentsDeletesElementsAndNodes)
{
  OBJECT::deleted = 0;
  XLIST<OBJECT*> l;
  // Returns false on an empty list.
  EXPECT_FALSE(l.DeleteContents());
  l.Add(new OBJECT);
  l.Add(nullptr);
  l.Add(new OBJECT);
  // Deletes each non-null element (two OBJECTs; the null is skipped) and removes all nodes.
  EXPECT_TRUE(l.DeleteContents());
  EXPECT_EQ(OBJECT::deleted, 2);
  EXPECT_EQ(l.GetSize(), 0u);
  EXPECT_EQ(l.GetFirstNode(), nullptr);
  EXPECT_TRUE(l.DeleteAll());
}

TEST(XList, ValueElementsAreFreed)
{
  XLIST<std::string> l;
  for (int c = 0; c < 5; c++) l.Add(std::string(30, static_cast<char>('a' + c)));
  // a to e, then c removed and z put first, gives z a b d e, so d is at index 3 and e at index 4.
  l.DeleteIndex(2);
  l.InsertBefore(l.GetFirstNode(), std::string(30, 'z'));
  EXPECT_EQ(l.Get(0), std::string(30, 'z'));
  EXPECT_EQ(l.Get(3), std::string(30, 'd'));
  EXPECT_EQ(l.Find(std::string(30, 'e')), 4);
}

TEST(XOrderedList, AscendingWithNewBeforeEqual)
{
  // Keys 5, 1, 5, 3 added in that order come out 1, 3, 5, 5.
  ITEM items[] = {{5, 0}, {1, 1}, {5, 2}, {3, 3}};
  XORDEREDLIST<ITEM*, ITEMCOMPARATOR> l;
  for (ITEM& item : items) EXPECT_TRUE(l.Add(&item));
  std::vector<ITEM*> order = Elements<ITEM*>(l);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], &items[1]);
  EXPECT_EQ(order[1], &items[3]);
  EXPECT_EQ(order[2], &items[2]);  // the second 5 goes before the first
  EXPECT_EQ(order[3], &items[0]);
  ExpectLinked<ITEM*>(l);
}

TEST(XOrderedList, ComparatorRefusalLeavesListUnchanged)
{
  ITEM a{1, 0}, b{2, 0};
  XORDEREDLIST<ITEM*, ITEMCOMPARATOR> l;
  EXPECT_TRUE(l.Add(&a));
  l.comparator.refuse = true;
  // Compare returns 0, so Add fails and the list keeps only a.
  EXPECT_FALSE(l.Add(&b));
  EXPECT_EQ(l.GetSize(), 1u);
  EXPECT_EQ(l.Get(0), &a);

  // Called through the base class, the ordered insertion still runs.
  l.comparator.refuse = false;
  XLIST<ITEM*>& base = l;
  ITEM c{0, 0};
  // Add reaches the ordered list's insertion, so key 0 lands ahead of key 1.
  EXPECT_TRUE(base.Add(&c));
  EXPECT_EQ(l.Get(0), &c);
}
