/*
 * The fit-parent layout copies its position and size onto children when they are added and again
 * on each size event from another widget. The exclusive container tracks one selected widget
 * through flags events and drops it once it is no longer below it. The tab keeps pages as vectors
 * of widgets and lets ShowPages activate only the current page's widgets.
 */
#include "UIWidgetLayout.h"

#include <new>

// --- UIWIDGETLAYOUTFITPARENT --------------------------------------------------

bool UIWIDGETLAYOUTFITPARENT::AddChild(UIWIDGET* child)
{
  // When AsContainer gives null, the child is still added but keeps its own geometry.
  UIWIDGETLAYOUT::AddChild(child);
  UIWIDGETCONTAINER* container = AsContainer(child);
  if (container)
  {
    container->SetPosition(x, y);
    container->SetSize(width, height);
  }
  return true;
}

bool UIWIDGETLAYOUTFITPARENT::HandleInternalEvent(XEVENT* event)
{
  // Events whose subject is the layout itself return at once, so its own changes do not come back
  // into this handler.
  if (!event || event->GetSubject() == static_cast<XSUBJECT*>(this)) return true;
  UIEVENT* uievent = dynamic_cast<UIEVENT*>(event);
  if (!uievent || uievent->GetSubType() != UIEVENT_SUBTYPE_SIZE) return true;
  UIWIDGETCONTAINER* container = AsContainer(uievent->GetWidget());
  if (!container) return false;

  // The layout takes the event widget's size at (0, 0). Each child then copies the parts chosen by
  // positionfit and sizefit; FIT_VERTICAL, for example, keeps the child's x and width and takes y
  // and height.
  SetPosition(0, 0);
  SetSize(container->GetWidth(), container->GetHeight());
  for (uint32_t c = 0; c < children.GetSize(); c++)
  {
    UIWIDGETCONTAINER* child = AsContainer(children.GetUnchecked(c));
    if (!child) continue;
    switch (positionfit)
    {
      case UIWIDGETLAYOUTFITPARENT_FIT_BOTH: child->SetPosition(x, y); break;
      case UIWIDGETLAYOUTFITPARENT_FIT_VERTICAL: child->SetPosition(child->GetX(), y); break;
      case UIWIDGETLAYOUTFITPARENT_FIT_HORIZONTAL: child->SetPosition(x, child->GetY()); break;
      default: break;
    }
    switch (sizefit)
    {
      case UIWIDGETLAYOUTFITPARENT_FIT_BOTH: child->SetSize(width, height); break;
      case UIWIDGETLAYOUTFITPARENT_FIT_VERTICAL: child->SetSize(child->GetWidth(), height); break;
      case UIWIDGETLAYOUTFITPARENT_FIT_HORIZONTAL: child->SetSize(width, child->GetHeight()); break;
      default: break;
    }
    child->UpdateRelativeRect();
  }
  return false;
}

void UIWIDGETLAYOUTFITPARENT::ComputeAbsoluteRect()
{
  UIWIDGETCONTAINER* owner = AsContainer(parent);
  if (!owner) return;
  effectivex = 0;
  effectivey = 0;
  effectivewidth = owner->GetWidth();
  effectiveheight = owner->GetHeight();
  effectivecomputed = true;
}

// --- UIWIDGETEXCLUSIVECONTAINER ---------------------------------------------

UIWIDGETEXCLUSIVECONTAINER::UIWIDGETEXCLUSIVECONTAINER(const XCHAR* name, UIMANAGER* manager)
    : UIWIDGETFORM(name, manager), selected(nullptr)
{
  SetPressable(false);
}

UIWIDGET* UIWIDGETEXCLUSIVECONTAINER::GetSelected()
{
  if (selected)
  {
    // The selected widget may have been taken out of the subtree (or
    // deleted): only a widget still found below this one counts.
    bool found = false;
    // A depth-first walk over all descendants with an explicit stack, stopping once the selected
    // pointer is seen. The pointer is only compared, never called through.
    XVECTOR<UIWIDGET*> stack;
    stack.Add(this);
    while (!stack.IsEmpty() && !found)
    {
      UIWIDGET* widget = stack.GetLast();
      stack.DeleteIndex(stack.GetSize() - 1);
      XVECTOR<UIWIDGET*>* list = widget->GetChildren();
      for (uint32_t c = 0; list && c < list->GetSize(); c++)
      {
        UIWIDGET* child = list->GetUnchecked(c);
        if (child == selected) found = true;
        if (child) stack.Add(child);
      }
    }
    if (!found) selected = nullptr;
  }
  return selected;
}

bool UIWIDGETEXCLUSIVECONTAINER::HandleInternalEvent(XEVENT* event)
{
  UIEVENT* uievent = dynamic_cast<UIEVENT*>(event);
  if (!uievent || uievent->GetSubType() != UIEVENT_SUBTYPE_FLAGS) return true;
  UIWIDGET* widget = uievent->GetWidget();
  // Called for its effect: selected is cleared if it left the subtree before the comparisons
  // below.
  GetSelected();
  if (widget && widget == selected)
  {
    // A flags event from the selected widget sets the pressed flag again, so it stays pressed. A
    // press from another widget clears the old selection's flags and selects the new one.
    widget->SetFlags(UIWIDGET_FLAG_PRESSED);
  }
  else if (uievent->GetFlags() & UIWIDGET_FLAG_PRESSED)
  {
    if (selected) selected->SetFlags(0);
    selected = widget;
  }
  return true;
}

// --- UIWIDGETTAB ------------------------------------------------------------

UIWIDGETTAB::UIWIDGETTAB(const XCHAR* name, UIMANAGER* manager) : UIWIDGETCONTAINER(name, manager), currentpage(0)
{
  typecode = UIWIDGET_TYPE_TAB;
}

UIWIDGETTAB::~UIWIDGETTAB() { pages.DeleteContents(); }

bool UIWIDGETTAB::AddPage()
{
  // The tab owns the page vectors; if Add fails, the new vector is freed here.
  XVECTOR<UIWIDGET*>* page = new (std::nothrow) XVECTOR<UIWIDGET*>();
  if (!page) return false;
  if (!pages.Add(page))
  {
    delete page;
    return false;
  }
  return true;
}

bool UIWIDGETTAB::RemovePage(int index)
{
  // Checked before the cast, so a negative index never wraps to a large unsigned value.
  if (index < 0 || (uint32_t)index >= pages.GetSize()) return false;
  XVECTOR<UIWIDGET*>* page = pages.Get((uint32_t)index);
  pages.DeleteIndex((uint32_t)index);
  delete page;
  return true;
}

XVECTOR<UIWIDGET*>* UIWIDGETTAB::GetPage(int index)
{
  if (index < 0) return nullptr;
  return pages.Get((uint32_t)index);
}

bool UIWIDGETTAB::SetCurrentPage(int index)
{
  if (index < 0 || (uint32_t)index >= pages.GetSize()) return false;
  currentpage = index;
  ShowPages(true);
  return true;
}

void UIWIDGETTAB::SetActive(bool value)
{
  active = value;
  ShowPages(value);
}

void UIWIDGETTAB::ShowPages(bool value)
{
  for (uint32_t p = 0; p < pages.GetSize(); p++)
  {
    XVECTOR<UIWIDGET*>* page = pages.GetUnchecked(p);
    for (uint32_t c = 0; page && c < page->GetSize(); c++)
    {
      UIWIDGET* widget = page->GetUnchecked(c);
      // Only page p equal to currentpage can get true. With three pages, current 1 and value true,
      // page 1's widgets are activated and pages 0 and 2 are deactivated.
      if (widget) widget->SetActive(value && p == (uint32_t)currentpage);
    }
  }
}
