/*
 * Implements the container: an owning child list set to refuse duplicates, plus pixel geometry
 * that is turned each frame into an effective rectangle and then into fractions of the UI size.
 * UpdateInteraction builds flags from the press state that IsCursorInside leaves, which HitTest
 * refreshes for every visited widget. UpdateAbsoluteGeometry and UpdateRelativeGeometry walk
 * parents before children, so each widget reads its parent's fresh values. Geometry setters
 * publish UI events to attached layouts, to the widget itself and, for positions, to its parent.
 */
#include "UIWidgetContainer.h"

#include <algorithm>
#include <new>

#include "UIManager.h"
#include "UIWidgetLayout.h"
#include "graphic/scene/GRPPoint.h"

namespace
{
// a / b, or 0 when b is 0: a manager whose sizes are not set yet places
// everything at the origin instead of dividing by zero.
float Fraction(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
}  // namespace

UIWIDGETCONTAINER::UIWIDGETCONTAINER(const XCHAR* name, UIMANAGER* manager)
    : UIWIDGET(name, manager),
      left(0.0f),
      top(0.0f),
      right(0.0f),
      bottom(0.0f),
      effectivex(0),
      effectivey(0),
      effectivewidth(0),
      effectiveheight(0),
      effectivecomputed(false),
      x(0),
      y(0),
      width(0),
      height(0),
      rotation{0.0f, 0.0f, 0.0f},
      pivotx(0),
      pivoty(0),
      horizontalanchor(0),
      verticalanchor(0),
      pressable(true),
      hoverable(false),
      draggable(false),
      clipchildren(false),
      ishit(false),
      justpressedinside(false),
      pressedinside(false),
      longpressinside(false),
      justreleased(false),
      previouscursorx(0.0f),
      previouscursory(0.0f),
      cursorx(0.0f),
      cursory(0.0f),
      presscursorx(0.0f),
      presscursory(0.0f),
      grabx(0.0f),
      graby(0.0f),
      locked(true),
      fillparentwidth(0),
      fillparentheight(0),
      horizontalalignment(1),
      verticalalignment(3),
      depth(0)
{
  children.SetAllowDuplicates(false);
  typecode = UIWIDGET_TYPE_CONTAINER;
}

UIWIDGETCONTAINER::UIWIDGETCONTAINER(UIWIDGETCONTAINER* other)
    : UIWIDGET(other),
      left(other->left),
      top(other->top),
      right(other->right),
      bottom(other->bottom),
      effectivex(other->effectivex),
      effectivey(other->effectivey),
      effectivewidth(other->effectivewidth),
      effectiveheight(other->effectiveheight),
      effectivecomputed(other->effectivecomputed),
      x(other->x),
      y(other->y),
      width(other->width),
      height(other->height),
      rotation{other->rotation[0], other->rotation[1], other->rotation[2]},
      pivotx(other->pivotx),
      pivoty(other->pivoty),
      horizontalanchor(other->horizontalanchor),
      verticalanchor(other->verticalanchor),
      pressable(other->pressable),
      hoverable(other->hoverable),
      draggable(other->draggable),
      clipchildren(other->clipchildren),
      ishit(other->ishit),
      justpressedinside(other->justpressedinside),
      pressedinside(other->pressedinside),
      longpressinside(other->longpressinside),
      justreleased(other->justreleased),
      previouscursorx(other->previouscursorx),
      previouscursory(other->previouscursory),
      cursorx(other->cursorx),
      cursory(other->cursory),
      presscursorx(other->presscursorx),
      presscursory(other->presscursory),
      grabx(other->grabx),
      graby(other->graby),
      locked(other->locked),
      fillparentwidth(other->fillparentwidth),
      fillparentheight(other->fillparentheight),
      horizontalalignment(other->horizontalalignment),
      verticalalignment(other->verticalalignment),
      depth(other->depth)
{
  children.SetAllowDuplicates(false);
  // Deep copy: each child is cloned and listed here directly. SetParentOnly skips SetParent's
  // AddChildToList request, so the copy is listed once. A child whose clone fails is skipped.
  for (uint32_t c = 0; c < other->children.GetSize(); c++)
  {
    UIWIDGET* source = other->children.GetUnchecked(c);
    UIWIDGET* copy = source ? source->Clone() : nullptr;
    if (!copy) continue;
    copy->SetParentOnly(this);
    if (!children.Add(copy)) delete copy;
  }
  // Layouts are shared: both containers name the same layout objects.
  for (uint32_t c = 0; c < other->layouts.GetSize(); c++) layouts.Add(other->layouts.GetUnchecked(c));
}

UIWIDGETCONTAINER::~UIWIDGETCONTAINER() { DeleteChildren(); }

UIWIDGET* UIWIDGETCONTAINER::Clone() { return new (std::nothrow) UIWIDGETCONTAINER(this); }

UIWIDGETCONTAINER* UIWIDGETCONTAINER::AsContainer(UIWIDGET* widget)
{
  return dynamic_cast<UIWIDGETCONTAINER*>(widget);
}

UIWIDGET* UIWIDGETCONTAINER::MatchingChild(UIWIDGETCONTAINER* source, UIWIDGET* pointer)
{
  // Finds the pointer's index in the source's children and returns this container's child at that
  // index. The result is null when either argument is null or the pointer is not a child. Copy
  // constructors call it once the children are cloned.
  if (!source || !pointer) return nullptr;
  int index = source->children.Find(pointer);
  if (index < 0) return nullptr;
  return children.Get((uint32_t)index);
}

void UIWIDGETCONTAINER::GetUISize(float& w, float& h) const
{
  // Without a manager both sizes are 0, and Fraction then turns every relative coordinate into 0.
  w = manager ? (float)manager->GetUIWidth() : 0.0f;
  h = manager ? (float)manager->GetUIHeight() : 0.0f;
}

// --- children ---------------------------------------------------------------

UIWIDGET* UIWIDGETCONTAINER::GetChild(int index)
{
  if (index < 0) return nullptr;
  return children.Get((uint32_t)index);
}

UIWIDGET* UIWIDGETCONTAINER::GetChild(XSTRING& name) { return FindChild(name); }

UIWIDGET* UIWIDGETCONTAINER::FindChild(const XCHAR* name)
{
  XSTRING text(name);
  return FindChild(text);
}

UIWIDGET* UIWIDGETCONTAINER::FindChild(XSTRING& name)
{
  for (uint32_t c = 0; c < children.GetSize(); c++)
  {
    UIWIDGET* child = children.GetUnchecked(c);
    if (child && *child->GetName() == name) return child;
  }
  return nullptr;
}

XVECTOR<UIWIDGET*>* UIWIDGETCONTAINER::GetChildren(XSTRING& name) { return FindChildren(name); }

XVECTOR<UIWIDGET*>* UIWIDGETCONTAINER::FindChildren(const XCHAR* name)
{
  XSTRING text(name);
  return FindChildren(text);
}

XVECTOR<UIWIDGET*>* UIWIDGETCONTAINER::FindChildren(XSTRING& name)
{
  // A new vector is made on each call and not kept by the container, so the caller must delete it.
  // It is null only when allocation fails and empty when nothing matches.
  XVECTOR<UIWIDGET*>* found = new (std::nothrow) XVECTOR<UIWIDGET*>();
  if (!found) return nullptr;
  for (uint32_t c = 0; c < children.GetSize(); c++)
  {
    UIWIDGET* child = children.GetUnchecked(c);
    if (child && *child->GetName() == name) found->Add(child);
  }
  return found;
}

UIWIDGET* UIWIDGETCONTAINER::FindChildRecursive(const XCHAR* name)
{
  XSTRING text(name);
  return FindChildRecursive(text);
}

UIWIDGET* UIWIDGETCONTAINER::FindChildRecursive(XSTRING& name)
{
  // Direct children are searched first, then each child's subtree in list order; widgets without
  // children answer null through the base class.
  UIWIDGET* found = FindChild(name);
  if (found) return found;
  for (uint32_t c = 0; c < children.GetSize(); c++)
  {
    UIWIDGET* child = children.GetUnchecked(c);
    if (!child) continue;
    found = child->FindChildRecursive(name);
    if (found) return found;
  }
  return nullptr;
}

XVECTOR<UIWIDGET*>* UIWIDGETCONTAINER::FindChildrenRecursive(const XCHAR* name)
{
  XSTRING text(name);
  return FindChildrenRecursive(text);
}

XVECTOR<UIWIDGET*>* UIWIDGETCONTAINER::FindChildrenRecursive(XSTRING& name)
{
  // Only two levels are searched: the direct matches plus, for each child, its first direct child
  // with that name (GetChild by name is FindChild).
  XVECTOR<UIWIDGET*>* found = FindChildren(name);
  if (!found) return nullptr;
  for (uint32_t c = 0; c < children.GetSize(); c++)
  {
    UIWIDGET* child = children.GetUnchecked(c);
    UIWIDGET* grandchild = child ? child->GetChild(name) : nullptr;
    if (grandchild) found->Add(grandchild);
  }
  return found;
}

bool UIWIDGETCONTAINER::AddChildToList(UIWIDGET* child)
{
  if (!child) return false;
  return children.Add(child);
}

bool UIWIDGETCONTAINER::InsertChild(int index, UIWIDGET* widget)
{
  // Always returns true, even when nothing moves: a null widget or a negative or too large index
  // leaves the list unchanged.
  if (!widget || index < 0) return true;
  const int present = children.Find(widget) >= 0 ? 1 : 0;
  // A listed widget is taken out first, so the bound drops by one. Example: with 3 children, an
  // absent widget may go at 0 to 3 (3 appends), a listed one at 0 to 2.
  if ((uint32_t)index > children.GetSize() - present) return true;
  if (present) children.Delete(widget);
  children.Insert((uint32_t)index, widget);
  return true;
}

// A child taken out of the list is out of the tree: the manager learns it
// (an open combo box out of the tree can no longer be hit). Taken out by
// index or by name, or all at once, a child keeps its parent pointer.

bool UIWIDGETCONTAINER::RemoveChild(XSTRING& name)
{
  UIWIDGET* child = FindChild(name);
  if (!child || !children.Delete(child)) return false;
  if (manager) manager->WidgetLeftTree(child, true);
  return true;
}

bool UIWIDGETCONTAINER::RemoveChild(int index)
{
  if (index < 0 || (uint32_t)index >= children.GetSize()) return false;
  UIWIDGET* child = children.GetUnchecked((uint32_t)index);
  if (!children.DeleteIndex((uint32_t)index)) return false;
  if (manager) manager->WidgetLeftTree(child, true);
  return true;
}

bool UIWIDGETCONTAINER::RemoveChild(UIWIDGET* child)
{
  if (!child || !children.Delete(child)) return false;
  child->SetParent(nullptr);
  if (manager) manager->WidgetLeftTree(child, false);
  return true;
}

bool UIWIDGETCONTAINER::RemoveAllChildren()
{
  XVECTOR<UIWIDGET*> removed;
  for (uint32_t c = 0; c < children.GetSize(); c++) removed.Add(children.GetUnchecked(c));
  if (!children.DeleteAll()) return false;
  for (uint32_t c = 0; manager && c < removed.GetSize(); c++) manager->WidgetLeftTree(removed.GetUnchecked(c), true);
  return true;
}

void UIWIDGETCONTAINER::DeleteChildren()
{
  while (!children.IsEmpty())
  {
    UIWIDGET* child = children.GetLast();
    children.DeleteIndex(children.GetSize() - 1);
    if (!child) continue;
    // Out of the list already: the child must not ask this widget again.
    child->SetParentOnly(nullptr);
    delete child;
  }
  if (parent)
  {
    // The container then takes itself out of its parent's list, so the parent keeps no pointer to
    // it when this runs from the destructor; the manager hears of it through RemoveChild.
    UIWIDGET* owner = parent;
    parent = nullptr;
    owner->RemoveChild(static_cast<UIWIDGET*>(this));
  }
}

// --- geometry ---------------------------------------------------------------

void UIWIDGETCONTAINER::RaiseGeometryEvent(uint32_t subtype)
{
  UIEVENT event(this, UIEVENT_TYPE);
  event.SetSubType(subtype);
  event.SetWidget(this);
  // Every layout hears both kinds of event, then the widget itself. Its own HandleEvent does not
  // forward its own event, so position changes are handed to the parent directly and size changes
  // never reach it.
  for (uint32_t c = 0; c < layouts.GetSize(); c++)
  {
    UIWIDGETLAYOUT* layout = layouts.GetUnchecked(c);
    if (layout) layout->HandleEvent(&event);
  }
  HandleEvent(&event);
  if (subtype == UIEVENT_SUBTYPE_POSITION && parent) parent->HandleEvent(&event);
}

void UIWIDGETCONTAINER::SetPosition(int px, int py)
{
  x = px;
  y = py;
  RaiseGeometryEvent(UIEVENT_SUBTYPE_POSITION);
}

void UIWIDGETCONTAINER::SetX(int px)
{
  x = px;
  RaiseGeometryEvent(UIEVENT_SUBTYPE_POSITION);
}

void UIWIDGETCONTAINER::SetY(int py)
{
  y = py;
  RaiseGeometryEvent(UIEVENT_SUBTYPE_POSITION);
}

void UIWIDGETCONTAINER::SetSize(uint32_t w, uint32_t h)
{
  width = w;
  height = h;
  RaiseGeometryEvent(UIEVENT_SUBTYPE_SIZE);
}

void UIWIDGETCONTAINER::SetWidth(uint32_t w)
{
  width = w;
  RaiseGeometryEvent(UIEVENT_SUBTYPE_SIZE);
}

void UIWIDGETCONTAINER::SetHeight(uint32_t h)
{
  height = h;
  RaiseGeometryEvent(UIEVENT_SUBTYPE_SIZE);
}

namespace
{
int Scaled(UIMANAGER* manager, float value)
{
  const float scale = manager ? manager->GetScreenScale() : 0.0f;
  // The result is truncated toward zero. Example: value 10 at a screen scale of 240 gives
  // 10*240/160 = 15; with no manager the scale is 0 and so is the result.
  return (int)(value * scale / 160.0f);
}
}  // namespace

void UIWIDGETCONTAINER::SetPositionScaled(float px, float py) { SetPosition(Scaled(manager, px), Scaled(manager, py)); }
void UIWIDGETCONTAINER::SetXScaled(float px) { SetX(Scaled(manager, px)); }
void UIWIDGETCONTAINER::SetYScaled(float py) { SetY(Scaled(manager, py)); }
void UIWIDGETCONTAINER::SetSizeScaled(float w, float h)
{
  SetSize((uint32_t)Scaled(manager, w), (uint32_t)Scaled(manager, h));
}
void UIWIDGETCONTAINER::SetWidthScaled(float w) { SetWidth((uint32_t)Scaled(manager, w)); }
void UIWIDGETCONTAINER::SetHeightScaled(float h) { SetHeight((uint32_t)Scaled(manager, h)); }

void UIWIDGETCONTAINER::AddLayout(UIWIDGETLAYOUT* layout)
{
  if (!layout) return;
  layouts.Add(layout);
  UIEVENT event(this, UIEVENT_TYPE);
  event.SetSubType(UIEVENT_SUBTYPE_SIZE);
  event.SetWidget(this);
  // A new layout is sent one size event at once so it can lay out for the current size; later
  // changes come through RaiseGeometryEvent.
  layout->HandleEvent(&event);
}

void UIWIDGETCONTAINER::ComputeAbsoluteRect()
{
  // Computed once per frame, since UpdateInteraction clears effectivecomputed. The parent's
  // effective size must already be computed, which UpdateAbsoluteGeometry's parent-first order
  // gives.
  if (effectivecomputed) return;
  effectivex = x;
  effectivey = y;
  effectivewidth = width;
  effectiveheight = height;
  effectivecomputed = true;
  UIWIDGETCONTAINER* owner = AsContainer(parent);
  if (!owner) return;
  // Only the value 1 fills. Example: in a 300x200 parent, a child at (20, 10) of 50x40 with
  // fillparentwidth 1 becomes (0, 10, 300, 40).
  if (fillparentwidth == 1)
  {
    effectivex = 0;
    effectivewidth = owner->effectivewidth;
  }
  if (fillparentheight == 1)
  {
    effectivey = 0;
    effectiveheight = owner->effectiveheight;
  }
}

void UIWIDGETCONTAINER::UpdateAbsoluteGeometry()
{
  ComputeAbsoluteRect();
  ForEachChild([](UIWIDGET* child) { child->UpdateAbsoluteGeometry(); });
}

void UIWIDGETCONTAINER::UpdateRelativeRect()
{
  float w, h;
  GetUISize(w, h);
  UIWIDGETCONTAINER* owner = AsContainer(parent);
  if (owner)
  {
    // Effective coordinates are relative to the parent, so the parent's left is turned back into
    // pixels and added. Example: UI width 800, parent left 0.25 (200 px), effectivex 40 and width
    // 80 give left 240/800 = 0.3 and right 0.4.
    left = Fraction((float)((int)(owner->left * w) + effectivex), w);
    top = Fraction((float)((int)(owner->top * h) + effectivey), h);
  }
  else
  {
    left = Fraction((float)effectivex, w);
    top = Fraction((float)effectivey, h);
  }
  right = left + Fraction((float)effectivewidth, w);
  bottom = top + Fraction((float)effectiveheight, h);
}

void UIWIDGETCONTAINER::UpdateRelativeGeometry()
{
  UpdateRelativeRect();
  ForEachChild([](UIWIDGET* child) { child->UpdateRelativeGeometry(); });
}

GRPPOINT UIWIDGETCONTAINER::ComputeExtent()
{
  // Signed: a child dragged past the left or top edge reaches less far.
  float ex = (float)width;
  float ey = (float)height;
  // Example: width 100 and a container child at x 80 reaching 50 give an extent of 130;
  // non-container children reach (0, 0) from offset 0.
  for (uint32_t c = 0; c < children.GetSize(); c++)
  {
    UIWIDGET* child = children.GetUnchecked(c);
    if (!child) continue;
    GRPPOINT childextent = child->ComputeExtent();
    UIWIDGETCONTAINER* container = AsContainer(child);
    const float cx = container ? (float)container->x : 0.0f;
    const float cy = container ? (float)container->y : 0.0f;
    ex = std::max(ex, cx + childextent.x);
    ey = std::max(ey, cy + childextent.y);
  }
  extent = GRPPOINT(ex, ey, 0.0f, 0);
  return extent;
}

// --- per-frame passes -------------------------------------------------------

bool UIWIDGETCONTAINER::Update(uint32_t* counter)
{
  ComputeExtent();
  OnPreDraw(counter);
  if (counter) (*counter)++;
  for (uint32_t c = 0; c < children.GetSize(); c++)
  {
    UIWIDGET* child = children.GetUnchecked(c);
    if (!child) continue;
    // A child inherits a pending relayout from this widget for its own pass, and the flag is
    // cleared after it. A false answer stops the pass here, skipping this widget's OnPostDraw.
    child->SetLayoutChanged(layoutchanged || child->IsLayoutChanged());
    bool result = child->Update(counter);
    child->SetLayoutChanged(false);
    if (!result) return false;
  }
  OnPostDraw(counter);
  return true;
}

bool UIWIDGETCONTAINER::IsCursorInside(float zoom, float zoomx, float zoomy)
{
  UIINPUT* input = manager ? manager->GetInput() : nullptr;
  float px = 0.0f, py = 0.0f;
  if (input) input->GetCursorPosition(&px, &py);
  const float sw = manager ? (float)manager->GetScreenWidth() : 0.0f;
  const float sh = manager ? (float)manager->GetScreenHeight() : 0.0f;
  const float cx = Fraction(px, sw);
  // Pointer pixels become fractions of the screen, with y flipped so 0 is at the bottom; without
  // input or a screen size both are 0.
  const float cy = sh != 0.0f ? 1.0f - py / sh : 0.0f;
  previouscursorx = cursorx;
  previouscursory = cursory;
  cursorx = cx;
  cursory = cy;
  // Recorded whether or not the pointer is inside, so a release away from the widget still ends a
  // drag.
  justreleased = input ? input->IsJustReleased(UIWIDGET_POINTERBUTTON) : false;

  // The rectangle is scaled by zoom about (zoomx, zoomy); zoom 1 leaves it as it is. Example: zoom
  // 2 about 0.5 moves left 0.6 to 0.7.
  const float zleft = zoomx + (left - zoomx) * zoom;
  const float ztop = zoomy + (top - zoomy) * zoom;
  const float zwidth = (right - left) * zoom;
  const float zheight = (bottom - top) * zoom;
  if (input && IsPointInsideRect(cx, cy, zleft, ztop, zleft + zwidth, ztop + zheight))
  {
    justpressedinside = input->IsJustPressed(UIWIDGET_POINTERBUTTON);
    pressedinside = input->IsDown(UIWIDGET_POINTERBUTTON);
    longpressinside = input->IsLongPress(UIWIDGET_POINTERBUTTON);
    if (justpressedinside)
    {
      presscursorx = cursorx;
      presscursory = cursory;
      grabx = cx - zleft;
      graby = cy - ztop;
    }
    return true;
  }
  justpressedinside = false;
  pressedinside = false;
  longpressinside = false;
  return false;
}

UIWIDGET* UIWIDGETCONTAINER::HitTest(bool forced, float zoom, float zoomx, float zoomy)
{
  bool allowed = true;
  UIWIDGET* open = manager ? manager->GetOpenComboBox() : nullptr;
  // While a combo box is open, only it and its subtree can answer, since forced is passed down
  // from it; a caller's forced lifts that limit.
  if (open && open != this && !forced) allowed = false;
  if (open == this) forced = true;
  if (!active) return nullptr;
  const bool inside = IsCursorInside(zoom, zoomx, zoomy);
  UIWIDGET* answer = (pressable && allowed && inside) ? this : nullptr;
  // With clipchildren, the children are tested only while the pointer is inside. Every visited
  // active widget refreshes its cursor and press state, and the last child that answers wins.
  if (!clipchildren || inside)
  {
    for (uint32_t c = 0; c < children.GetSize(); c++)
    {
      UIWIDGET* child = children.GetUnchecked(c);
      UIWIDGET* hit = child ? child->HitTest(forced, zoom, zoomx, zoomy) : nullptr;
      if (hit) answer = hit;
    }
  }
  return answer;
}

void UIWIDGETCONTAINER::UpdateInteractionFlags()
{
  const uint32_t p = previousflags;
  // Only DRAGGING carries over; the rest is rebuilt from this frame. Trace of a held press: frame
  // 1 gives PRESSSTART|PRESSED, frame 2 gives PRESSED, and the release frame gives 0. A press that
  // starts outside and slides in never becomes PRESSED.
  flags &= UIWIDGET_FLAG_DRAGGING;
  if (ishit)
  {
    if (hoverable) flags |= UIWIDGET_FLAG_HOVER;
    if (justpressedinside && pressable && !(p & UIWIDGET_FLAG_PRESSED))
      flags |= UIWIDGET_FLAG_PRESSSTART | UIWIDGET_FLAG_PRESSED;
    if (pressedinside)
    {
      if (pressable && (p & (UIWIDGET_FLAG_PRESSED | UIWIDGET_FLAG_PRESSSTART))) flags |= UIWIDGET_FLAG_PRESSED;
      if (draggable && (p & (UIWIDGET_FLAG_DRAGGING | UIWIDGET_FLAG_PRESSSTART))) flags |= UIWIDGET_FLAG_DRAGGING;
    }
    if (longpressinside && pressable && !(p & UIWIDGET_FLAG_TOGGLED)) flags |= UIWIDGET_FLAG_LONGPRESS;
  }
  // Dragging survives frames where the widget is not hit and ends only on release.
  if (justreleased) flags &= ~(uint32_t)UIWIDGET_FLAG_DRAGGING;
}

bool UIWIDGETCONTAINER::UpdateInteraction(int level)
{
  effectivecomputed = false;
  if (!active) return true;
  previousflags = flags;
  ishit = manager && manager->GetHovered() == this;
  UpdateInteractionFlags();
  OnInteraction(level);
  // Children are visited last to first, the reverse of Update. A false answer stops the pass,
  // skipping this widget's flags event, post-interaction and drag.
  for (uint32_t c = children.GetSize(); c > 0; c--)
  {
    UIWIDGET* child = children.Get(c - 1);
    if (!child) continue;
    child->SetLayoutChanged(layoutchanged || child->IsLayoutChanged());
    if (!child->UpdateInteraction(level + 1)) return false;
  }
  // Reports flag changes, including OnInteraction's. The subject is null, so the event climbs
  // through HandleInternalEvent to the parents and the manager; this is how a combo box hears its
  // drop button's press.
  if (flags != previousflags)
  {
    UIEVENT event(nullptr, UIEVENT_TYPE);
    event.SetSubType(UIEVENT_SUBTYPE_FLAGS);
    event.SetWidget(this);
    event.SetFlags(flags);
    HandleEvent(&event);
  }
  OnPostInteraction(level);
  DragToCursor();
  return true;
}

void UIWIDGETCONTAINER::DragToCursor()
{
  if (!(flags & UIWIDGET_FLAG_DRAGGING)) return;
  float w, h;
  GetUISize(w, h);
  UIWIDGETCONTAINER* owner = AsContainer(parent);
  if (owner)
  {
    // Places the grab point under the cursor in parent pixels. Example: UI width 800, cursor 0.5,
    // parent left 0.25 and grab 0.05 give x = 400 - 200 - 40 = 160. SetX and SetY each raise a
    // position event.
    SetX((int)(w * cursorx - w * owner->left - w * grabx));
    SetY((int)(h * cursory - h * owner->top - h * graby));
  }
  else
  {
    SetX((int)(w * cursorx - w * grabx));
    SetY((int)(h * cursory - h * graby));
  }
}
