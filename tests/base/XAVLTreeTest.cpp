/*
 * Checks an AVL tree and the binary map built on it. CheckSubtree walks every node and checks
 * three things: each parent link, the order of each node against its children, and that each
 * stored balance equals right height minus left height, at most one either way. CheckTree then
 * compares the node count with GetSize. The tests build trees from ordered, rotation-forcing and
 * seeded random inserts and compare in-order walks with sorted copies. The map tests cover missing
 * keys, duplicate keys, key-only pair order and the XSTRING order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/XAVLTree.h"
#include "base/XBinaryMap.h"
#include "base/XString.h"

namespace {

// Checks order, parent links and balance factors of a subtree; returns its
// height.
template <typename T, typename LESS>
int CheckSubtree(XAVLNODE<T>* node, XAVLNODE<T>* parent, int& count)
{
  // An empty subtree has height 0, so a leaf checks a balance of 0 and returns 1; the order checks
  // allow a child equal to its node, which duplicate values need.
  if (!node) return 0;
  count++;
  EXPECT_EQ(node->parent, parent);
  LESS less;
  if (node->left)
  {
    EXPECT_FALSE(less(node->value, node->left->value));
  }
  if (node->right)
  {
    EXPECT_FALSE(less(node->right->value, node->value));
  }
  int l = CheckSubtree<T, LESS>(node->left, node, count);
  int r = CheckSubtree<T, LESS>(node->right, node, count);
  EXPECT_EQ(node->balance, r - l);
  EXPECT_LE(std::abs(r - l), 1);
  return std::max(l, r) + 1;
}

template <typename T, typename LESS>
void CheckTree(const XAVLTREE<T, LESS>& tree)
{
  int count = 0;
  // The root is checked against a null parent.
  CheckSubtree<T, LESS>(tree.GetRoot(), static_cast<XAVLNODE<T>*>(nullptr), count);
  EXPECT_EQ(static_cast<uint32_t>(count), tree.GetSize());
}

}  // namespace

TEST(XAVLTree, AscendingOneToSevenIsPerfectlyBalanced)
{
  XAVLTREE<int> tree;
  // Ascending inserts force a rotation at each imbalance, and seven values end as a full tree of
  // height three.
  for (int c = 1; c <= 7; c++) EXPECT_TRUE(tree.Add(c));
  XAVLNODE<int>* root = tree.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->value, 4);
  ASSERT_TRUE(root->left && root->right);
  EXPECT_EQ(root->left->value, 2);
  EXPECT_EQ(root->right->value, 6);
  ASSERT_TRUE(root->left->left && root->left->right && root->right->left && root->right->right);
  EXPECT_EQ(root->left->left->value, 1);
  EXPECT_EQ(root->left->right->value, 3);
  EXPECT_EQ(root->right->left->value, 5);
  EXPECT_EQ(root->right->right->value, 7);
  XAVLNODE<int>* all[] = {root, root->left, root->right, root->left->left, root->left->right,
                          root->right->left, root->right->right};
  for (XAVLNODE<int>* node : all) EXPECT_EQ(node->balance, 0) << node->value;
  CheckTree(tree);
}

TEST(XAVLTree, RotationCasesKeepTheInvariant)
{
  // Left-left, right-right, left-right and right-left cases.
  std::vector<int> table[] = {{3, 2, 1}, {1, 2, 3}, {3, 1, 2}, {1, 3, 2},
                              {50, 20, 80, 10, 30, 25}, {50, 20, 80, 70, 90, 75}};
  // In {50, 20, 80, 10, 30, 25}, 25 lands under 30, leaving 50 two levels heavier on the left
  // while 20 leans right, so a double rotation makes 30 the root with 20 (10, 25) and 50 (80); the
  // last row mirrors it.
  for (auto& row : table)
  {
    XAVLTREE<int> tree;
    for (int v : row) tree.Add(v);
    CheckTree(tree);
    std::vector<int> sorted(row);
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> walked;
    for (int v : tree) walked.push_back(v);
    EXPECT_EQ(walked, sorted);
  }
}

TEST(XAVLTree, RandomInsertionsStayBalancedAndSorted)
{
  // The fixed seed keeps the run reproducible; 2000 draws from 500 values guarantee repeats, so
  // with duplicates off Add must refuse every value already present.
  std::mt19937 random(12345);
  for (bool duplicates : {true, false})
  {
    XAVLTREE<int> tree(duplicates);
    std::vector<int> added;
    for (int c = 0; c < 2000; c++)
    {
      int v = static_cast<int>(random() % 500);
      bool present = std::find(added.begin(), added.end(), v) != added.end();
      EXPECT_EQ(tree.Add(v), duplicates || !present);
      if (duplicates || !present) added.push_back(v);
    }
    CheckTree(tree);
    std::sort(added.begin(), added.end());
    std::vector<int> walked;
    for (int v : tree) walked.push_back(v);
    EXPECT_EQ(walked, added);
    EXPECT_NE(tree.Find(added[7]), tree.end());
    EXPECT_EQ(*tree.Find(added[7]), added[7]);
    EXPECT_EQ(tree.Find(1000), tree.end());
  }
}

TEST(XBinaryMap, LookupsAndDuplicateKeys)
{
  XBINARYMAP<int, std::string> map;
  EXPECT_EQ(map.Get(1), "");
  for (int c = 1; c <= 7; c++) EXPECT_TRUE(map.Add(c, std::string(20, static_cast<char>('a' + c))));
  EXPECT_EQ(map.Get(3), std::string(20, 'd'));
  EXPECT_EQ(map.Get(99), "");

  // Both pairs stay; Get answers with the one met first from the root.
  EXPECT_TRUE(map.Add(4, "second"));
  EXPECT_EQ(map.GetSize(), 8u);
  // Keys 1 to 7 added in order give the shape tested above, so the root is 4 and Get stops there,
  // returning the first value, 'a' + 4 = 'e'.
  ASSERT_EQ(map.tree.GetRoot()->value.key, 4);
  EXPECT_EQ(map.Get(4), std::string(20, 'e'));
  int fours = 0;
  for (auto& pair : map.tree) fours += pair.key == 4;
  EXPECT_EQ(fours, 2);

  // With duplicates off, a second Add of key 1 fails and keeps &x; a missing key gives a default
  // value, here nullptr.
  XBINARYMAP<int, int*> pointers(false);
  int x = 0;
  EXPECT_TRUE(pointers.Add(1, &x));
  EXPECT_FALSE(pointers.Add(1, nullptr));
  EXPECT_EQ(pointers.Get(1), &x);
  EXPECT_EQ(pointers.Get(2), nullptr);
}

TEST(XLess, PairsOrderByKeyOnly)
{
  XLESS<XPAIR<int, int>> less;
  EXPECT_TRUE(less(XPAIR<int, int>(1, 9), XPAIR<int, int>(2, 0)));
  // Equal keys compare neither way, so pairs with the same key count as equivalent whatever their
  // values.
  EXPECT_FALSE(less(XPAIR<int, int>(2, 0), XPAIR<int, int>(2, 9)));
  EXPECT_FALSE(less(XPAIR<int, int>(2, 9), XPAIR<int, int>(2, 0)));
}

TEST(XBinaryMap, StringKeysFollowTheStringOrder)
{
  // Shorter strings first; equal lengths compare from the last character.
  XBINARYMAP<XSTRING, int> map;
  const char16_t* keys[] = {u"ba", u"ab", u"c", u"aaa", u"za"};
  for (int c = 0; c < 5; c++) EXPECT_TRUE(map.Add(XSTRING(keys[c]), c));
  std::vector<std::u16string> order;
  for (auto& pair : map.tree) order.push_back(pair.key.Get());
  // With length first, "c" leads; "ba" and "za" tie on their last character and part on the first,
  // both come before "ab", and "aaa" comes last; a missing key gives 0.
  EXPECT_EQ(order, (std::vector<std::u16string>{u"c", u"ba", u"za", u"ab", u"aaa"}));
  EXPECT_EQ(map.Get(XSTRING(u"za")), 4);
  EXPECT_EQ(map.Get(XSTRING(u"zz")), 0);
}
