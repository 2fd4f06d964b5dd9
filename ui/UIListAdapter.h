// List adapters: the rows a list widget shows, made on request from the
// adapter's items. The text adapter makes one image row with a text on it
// per string item.
#pragma once

#include <cstdint>

#include "base/XString.h"
#include "base/XVector.h"

class UIMANAGER;
class UIWIDGET;

class UILISTADAPTERBASE
{
 public:
  explicit UILISTADAPTERBASE(UIMANAGER* manager) : manager(manager) {}
  virtual ~UILISTADAPTERBASE() {}

  UILISTADAPTERBASE(const UILISTADAPTERBASE&) = delete;
  UILISTADAPTERBASE& operator=(const UILISTADAPTERBASE&) = delete;

  // A new row for the item (the caller owns it), or null.
  virtual UIWIDGET* GetView(int index) = 0;
  virtual int GetCount() = 0;

  UIMANAGER* GetManager() { return manager; }

 protected:
  UIMANAGER* manager;
};

template <typename T>
class UILISTADAPTER : public UILISTADAPTERBASE
{
 public:
  explicit UILISTADAPTER(UIMANAGER* manager) : UILISTADAPTERBASE(manager), reserved1(0), reserved2(0) {}
  ~UILISTADAPTER() override { items.DeleteAll(); }

  int GetCount() override { return (int)items.GetSize(); }
  // The items are not owned; the same item may appear twice.
  XVECTOR<T>* GetItems() { return &items; }
  bool AddItem(T item) { return items.Add(item); }

 protected:
  uint32_t reserved1;
  uint32_t reserved2;
  XVECTOR<T> items;
};

class UILISTADAPTERTEXT : public UILISTADAPTER<XSTRING*>
{
 public:
  explicit UILISTADAPTERTEXT(UIMANAGER* manager) : UILISTADAPTER<XSTRING*>(manager), rowheight(0) {}
  ~UILISTADAPTERTEXT() override {}

  // An image row "TextImage" showing "background_move.png", the row height
  // high and as wide as its parent, holding a black text "TextText" with
  // the item. Null for an index outside the items.
  UIWIDGET* GetView(int index) override;

  void SetRowHeight(int value) { rowheight = value; }
  int GetRowHeight() const { return rowheight; }

 private:
  int rowheight;
};
