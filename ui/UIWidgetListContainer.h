// Widgets that present a sequence of child widgets: the list container,
// which stacks its children vertically or horizontally and can fill itself
// from a list adapter, and the menu, a form holding a horizontal list of
// entry buttons that lets only the presses of its text entries go on.
#pragma once

#include <cstdint>

#include "UIWidgetForm.h"
#include "base/XList.h"

class UILISTADAPTERBASE;
class UIWIDGETBUTTON;

class UIWIDGETLISTCONTAINER : public UIWIDGETCONTAINER
{
 public:
  UIWIDGETLISTCONTAINER(const XCHAR* name, UIMANAGER* manager);
  // Every value but the adapter.
  explicit UIWIDGETLISTCONTAINER(UIWIDGETLISTCONTAINER* other);
  ~UIWIDGETLISTCONTAINER() override {}

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_LIST; }
  UIWIDGET* Clone() override;

  // 0 vertical, 1 horizontal; any other value leaves every child at (0, 0).
  void SetOrientation(int value) { orientation = value; }
  int GetOrientation() const { return orientation; }
  // UI units by which the first child moves back along the orientation.
  void SetScrollOffset(int value);
  int GetScrollOffset() const { return scrolloffset; }
  // UI units after each child of a vertical list.
  void SetSpacing(int value);
  int GetSpacing() const { return spacing; }
  // Kept only: the arrangement uses the fixed spacing.
  void SetRelativeSpacing(float value);
  float GetRelativeSpacing() const { return relativespacing; }
  bool IsFixedSpacing() const { return fixedspacing; }
  bool IsRelativeSpacing() const { return relativespacingmode; }

  // Not owned.
  virtual void SetAdapter(UILISTADAPTERBASE* value) { adapter = value; }
  UILISTADAPTERBASE* GetAdapter() { return adapter; }
  // Queues every child for deletion, then adds the adapter's view of each
  // item.
  virtual void Populate();

  // Its own flag, then every child's.
  void SetActive(bool value) override;
  bool OnPreDraw(uint32_t* counter) override { return true; }
  bool OnPostInteraction(int depth) override { return true; }
  bool HandleInternalEvent(XEVENT* event) override { return true; }
  void OnPreUpdate() override {}
  void OnPostUpdate() override {}
  // Places the children one after the other.
  bool OnInteraction(int depth) override;
  // The list's size, or the sum of its children's extents (the spacing
  // added after each in y) where that reaches further.
  GRPPOINT ComputeExtent() override;

 private:
  int orientation;
  int scrolloffset;
  bool fixedspacing;
  bool relativespacingmode;
  int spacing;
  float relativespacing;
  UILISTADAPTERBASE* adapter;
};

class UIWIDGETMENU : public UIWIDGETFORM
{
 public:
  // Makes the entry list (named like the menu, horizontal) its child.
  UIWIDGETMENU(const XCHAR* name, UIMANAGER* manager);
  // Frees the entry names and the entry buttons' pictures.
  ~UIWIDGETMENU() override;

  // The files of the entry buttons' normal, hover and pressed pictures
  // (null leaves a file empty).
  void SetImages(const XCHAR* normal, const XCHAR* hover, const XCHAR* pressed);
  // 1 horizontal, anything else vertical.
  void SetOrientation(int value);
  int GetOrientation() const { return orientation; }

  // An entry button named by the text, appended to the entry list.
  virtual void AddEntry(const XCHAR* text);
  // The widget becomes an inactive child of the menu, and an entry button
  // named like it is appended to the entry list.
  virtual void AddSubMenu(UIWIDGET* widget);

  UIWIDGETLISTCONTAINER* GetEntryList() { return entrylist; }
  XLIST<XSTRING*>* GetEntryNames() { return &entrynames; }
  XLIST<XSTRING*>* GetTextEntryNames() { return &textentrynames; }

  // Presses of text entries go on; presses of anything else stop here.
  bool HandleInternalEvent(XEVENT* event) override;

 private:
  // An entry button with the menu's three pictures (not its children: the
  // menu keeps and frees them).
  UIWIDGETBUTTON* MakeEntryButton(const XCHAR* name);

  int orientation;
  XSTRING normalfile;
  XSTRING hoverfile;
  XSTRING pressedfile;
  XLIST<XSTRING*> entrynames;
  XLIST<XSTRING*> textentrynames;
  UIWIDGETLISTCONTAINER* entrylist;
  XVECTOR<UIWIDGET*> entryimages;
};
