// AVL-balanced binary search tree of the framework.
//
// Values are ordered by LESS; equal values go to the right of the ones
// already present when duplicates are allowed. The tree owns its nodes, never
// what the values point to.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>

#include "XBase.h"
#include "XPair.h"

template <typename T>
class XAVLNODE
{
 public:
  explicit XAVLNODE(const T& v) : value(v), balance(0), left(nullptr), right(nullptr), parent(nullptr) {}
  virtual ~XAVLNODE() {}

  XAVLNODE(const XAVLNODE&) = delete;
  XAVLNODE& operator=(const XAVLNODE&) = delete;

  T value;
  // Height of the right subtree minus height of the left one.
  int32_t balance;
  XAVLNODE* left;
  XAVLNODE* right;
  XAVLNODE* parent;
};

template <typename T, typename LESS = XLESS<T>>
class XAVLTREE
{
 public:
  // In-order iterator; the end holds no node.
  class XITERATOR
  {
   public:
    explicit XITERATOR(XAVLNODE<T>* n = nullptr) : node(n) {}
    T& operator*() const { return node->value; }
    T* operator->() const { return &node->value; }
    XITERATOR& operator++()
    {
      if (node->right)
      {
        node = node->right;
        while (node->left) node = node->left;
      }
      else
      {
        XAVLNODE<T>* from = node;
        node = node->parent;
        while (node && node->right == from)
        {
          from = node;
          node = node->parent;
        }
      }
      return *this;
    }
    bool operator==(const XITERATOR& other) const { return node == other.node; }
    bool operator!=(const XITERATOR& other) const { return node != other.node; }
    XAVLNODE<T>* GetNode() const { return node; }

   private:
    XAVLNODE<T>* node;
  };

  explicit XAVLTREE(bool allowduplicates = true)
    : root(nullptr), less(), allowduplicates(allowduplicates), count(0)
  {
  }

  virtual ~XAVLTREE()
  {
    DeleteNodes(root);
    root = nullptr;
    count = 0;
  }

  // The tree owns its nodes: copying would share them.
  XAVLTREE(const XAVLTREE&) = delete;
  XAVLTREE& operator=(const XAVLTREE&) = delete;

  // Inserts a value and rebalances. False when an equal value is refused
  // (duplicates off) or when no node can be allocated.
  bool Add(const T& value)
  {
    XAVLNODE<T>* parent = nullptr;
    XAVLNODE<T>* critical = nullptr;
    bool wentleft = false;
    for (XAVLNODE<T>* p = root; p;)
    {
      if (less(value, p->value))
      {
        wentleft = true;
      }
      else if (allowduplicates || less(p->value, value))
      {
        wentleft = false;
      }
      else
      {
        return false;
      }
      parent = p;
      if (p->balance != 0) critical = p;
      p = wentleft ? p->left : p->right;
    }

    XAVLNODE<T>* node = new (std::nothrow) XAVLNODE<T>(value);
    if (!node) return false;
    count++;
    node->parent = parent;
    if (!parent)
    {
      root = node;
      return true;
    }
    if (wentleft)
      parent->left = node;
    else
      parent->right = node;

    // Nodes below the critical one were balanced and now lean to the side
    // the new node hangs on.
    XAVLNODE<T>* child = node;
    XAVLNODE<T>* q = parent;
    while (q != critical)
    {
      q->balance = (q->right == child) ? 1 : -1;
      child = q;
      q = q->parent;
    }
    if (!critical) return true;

    if (critical->left == child)
    {
      int32_t before = critical->balance;
      critical->balance--;
      if (before == -1)
      {
        if (critical->left->balance > 0) RotateLeft(critical->left);
        RotateRight(critical);
      }
    }
    else
    {
      int32_t before = critical->balance;
      critical->balance++;
      if (before == 1)
      {
        if (critical->right->balance < 0) RotateRight(critical->right);
        RotateLeft(critical);
      }
    }
    return true;
  }

  // The node equal to the value (the first met from the root), or the end.
  XITERATOR Find(const T& value) const
  {
    XAVLNODE<T>* node = root;
    while (node)
    {
      if (less(node->value, value))
        node = node->right;
      else if (less(value, node->value))
        node = node->left;
      else
        return XITERATOR(node);
    }
    return end();
  }

  uint32_t GetSize() const { return count; }
  XAVLNODE<T>* GetRoot() const { return root; }

  XITERATOR begin() const
  {
    XAVLNODE<T>* node = root;
    while (node && node->left) node = node->left;
    return XITERATOR(node);
  }
  XITERATOR end() const { return XITERATOR(nullptr); }

 private:
  // Frees a subtree: left subtree, right subtree, then the node. The depth
  // of recursion is the tree's height, logarithmic in the count.
  static void DeleteNodes(XAVLNODE<T>* node)
  {
    if (!node) return;
    DeleteNodes(node->left);
    DeleteNodes(node->right);
    delete node;
  }

  void Replace(XAVLNODE<T>* old, XAVLNODE<T>* replacement)
  {
    XAVLNODE<T>* up = old->parent;
    replacement->parent = up;
    if (!up)
      root = replacement;
    else if (up->left == old)
      up->left = replacement;
    else
      up->right = replacement;
  }

  void RotateLeft(XAVLNODE<T>* p)
  {
    XAVLNODE<T>* q = p->right;
    Replace(p, q);
    p->right = q->left;
    if (q->left) q->left->parent = p;
    q->left = p;
    p->parent = q;
    p->balance = p->balance - std::max(q->balance, 0) - 1;
    q->balance = q->balance + std::min(p->balance, 0) - 1;
  }

  void RotateRight(XAVLNODE<T>* p)
  {
    XAVLNODE<T>* c = p->left;
    Replace(p, c);
    p->left = c->right;
    if (c->right) c->right->parent = p;
    c->right = p;
    p->parent = c;
    p->balance = p->balance - std::min(c->balance, 0) + 1;
    c->balance = c->balance + std::max(p->balance, 0) + 1;
  }

  XAVLNODE<T>* root;
  LESS less;
  bool allowduplicates;
  uint32_t count;
};
