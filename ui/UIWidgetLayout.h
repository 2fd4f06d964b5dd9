// Containers that arrange or group widgets without drawing anything: the
// layout and the fit-parent layout that keeps its children the size of the
// container it is attached to, the clipping container, the exclusive
// container that keeps one child selected (radio buttons), and the tab that
// shows one page of widgets at a time.
#pragma once

#include <cstdint>
#include <new>

#include "UIWidgetContainer.h"
#include "UIWidgetForm.h"

class UIWIDGETLAYOUT : public UIWIDGETCONTAINER
{
 public:
  UIWIDGETLAYOUT(const XCHAR* name, UIMANAGER* manager) : UIWIDGETCONTAINER(name, manager)
  {
    typecode = UIWIDGET_TYPE_LAYOUT;
  }
  ~UIWIDGETLAYOUT() override {}

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_LAYOUT; }
};

// Which coordinates and dimensions the children take from the layout.
enum UIWIDGETLAYOUTFITPARENT_FIT : int
{
  UIWIDGETLAYOUTFITPARENT_FIT_VERTICAL = 1,    // y, or the height
  UIWIDGETLAYOUTFITPARENT_FIT_HORIZONTAL = 2,  // x, or the width
  UIWIDGETLAYOUTFITPARENT_FIT_BOTH = 3,
};

class UIWIDGETLAYOUTFITPARENT : public UIWIDGETLAYOUT
{
 public:
  UIWIDGETLAYOUTFITPARENT(const XCHAR* name, UIMANAGER* manager)
      : UIWIDGETLAYOUT(name, manager), positionfit(UIWIDGETLAYOUTFITPARENT_FIT_BOTH), sizefit(UIWIDGETLAYOUTFITPARENT_FIT_BOTH)
  {
  }
  ~UIWIDGETLAYOUTFITPARENT() override {}

  void SetPositionFit(int value) { positionfit = value; }
  int GetPositionFit() const { return positionfit; }
  void SetSizeFit(int value) { sizefit = value; }
  int GetSizeFit() const { return sizefit; }

  // The container's addition; the child then takes the layout's position
  // and size.
  bool AddChild(UIWIDGET* child) override;
  // Fits itself and its children to the container of a size event.
  bool HandleInternalEvent(XEVENT* event) override;
  // The parent's set size at (0, 0); nothing without a parent.
  void ComputeAbsoluteRect() override;

 private:
  int positionfit;
  int sizefit;
};

class UIWIDGETSCISSORCONTAINER : public UIWIDGETCONTAINER
{
 public:
  UIWIDGETSCISSORCONTAINER(const XCHAR* name, UIMANAGER* manager) : UIWIDGETCONTAINER(name, manager)
  {
    typecode = UIWIDGET_TYPE_SCISSOR;
  }
  explicit UIWIDGETSCISSORCONTAINER(UIWIDGETSCISSORCONTAINER* other) : UIWIDGETCONTAINER(other) {}
  ~UIWIDGETSCISSORCONTAINER() override {}

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_SCISSOR; }
  // A copy is a clipping container too.
  UIWIDGET* Clone() override { return new (std::nothrow) UIWIDGETSCISSORCONTAINER(this); }
};

class UIWIDGETEXCLUSIVECONTAINER : public UIWIDGETFORM
{
 public:
  // Not pressable itself.
  UIWIDGETEXCLUSIVECONTAINER(const XCHAR* name, UIMANAGER* manager);
  ~UIWIDGETEXCLUSIVECONTAINER() override {}

  // The selected widget, or null (also once it left this subtree).
  UIWIDGET* GetSelected();
  // The selection rule on flags events; every event goes on up.
  bool HandleInternalEvent(XEVENT* event) override;
  bool OnInteraction(int depth) override { return true; }

 private:
  UIWIDGET* selected;
};

class UIWIDGETTAB : public UIWIDGETCONTAINER
{
 public:
  UIWIDGETTAB(const XCHAR* name, UIMANAGER* manager);
  // Frees the page vectors (not the widgets on them).
  ~UIWIDGETTAB() override;

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_TAB; }
  // Activates the widgets of that page and deactivates every other page's;
  // false for an index not below the page count.
  virtual bool SetCurrentPage(int index);
  // Appends an empty page.
  virtual bool AddPage();
  // Removes the page and frees its vector; its widgets stay where they are.
  virtual bool RemovePage(int index);
  virtual int GetPageCount() { return (int)pages.GetSize(); }
  // The page's widgets (callers add to it), or null.
  virtual XVECTOR<UIWIDGET*>* GetPage(int index);
  int GetCurrentPage() const { return currentpage; }

  // The tab's flag; of the pages, only the current one is activated.
  void SetActive(bool value) override;
  bool OnPreDraw(uint32_t* counter) override { return true; }
  bool OnInteraction(int depth) override { return true; }
  bool HandleInternalEvent(XEVENT* event) override { return true; }
  void OnPreUpdate() override {}
  void OnPostUpdate() override {}

 private:
  // Page by page: the current page's widgets get the value, the others
  // are deactivated.
  void ShowPages(bool value);

  int currentpage;
  XVECTOR<XVECTOR<UIWIDGET*>*> pages;
};
