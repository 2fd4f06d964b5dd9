/*
 * A vertical scroll bar whose four part widgets sit in slots and join the child list only when the
 * next interaction update rebuilds it. Button presses reach HandleInternalEvent and step the
 * position. OnInteraction turns a held thumb into a cursor delta for one update, kept in
 * dragdelta. ComputeAbsoluteRect lays out the parts, and first applies that delta to the position
 * before it places the thumb.
 */
#include "UIWidgetScrollBar.h"

#include <new>

#include "UIManager.h"

UIWIDGETSCROLLBAR::UIWIDGETSCROLLBAR(const XCHAR* name, UIMANAGER* manager)
    : UIWIDGETCONTAINER(name, manager),
      decreasebutton(nullptr),
      increasebutton(nullptr),
      background(nullptr),
      thumb(nullptr),
      minimumthumblength(25),
      contentlength(0),
      position(0.0f),
      step(0.05f),
      rebuild(false),
      dragging(false),
      lastcursorx(0),
      lastcursory(0),
      dragdelta(0)
{
  typecode = UIWIDGET_TYPE_SCROLLBAR;
}

// Step, position and thumb minimum are not taken from the source. A clone's buttons therefore move
// nothing until SetStep gives it a step.
UIWIDGETSCROLLBAR::UIWIDGETSCROLLBAR(UIWIDGETSCROLLBAR* other)
    : UIWIDGETCONTAINER(other),
      decreasebutton(MatchingChild(other, other->decreasebutton)),
      increasebutton(MatchingChild(other, other->increasebutton)),
      background(MatchingChild(other, other->background)),
      thumb(MatchingChild(other, other->thumb)),
      minimumthumblength(0),
      contentlength(0),
      position(0.0f),
      step(0.0f),
      rebuild(false),
      dragging(false),
      lastcursorx(0),
      lastcursory(0),
      dragdelta(0)
{
}

UIWIDGETSCROLLBAR::~UIWIDGETSCROLLBAR()
{
  // A part with a parent was handed to the child list, and a queued part belongs to the manager's
  // queue; either one is left to them.
  for (UIWIDGET* part : {decreasebutton, increasebutton, background, thumb})
  {
    if (part && !part->GetParent() && !part->IsQueuedForDelete()) delete part;
  }
}

UIWIDGET* UIWIDGETSCROLLBAR::Clone() { return new (std::nothrow) UIWIDGETSCROLLBAR(this); }

// The old part is queued rather than deleted, because it may still sit in the child list until the
// rebuild. Setting the same widget again keeps it. Without a manager the old part is not queued.
void UIWIDGETSCROLLBAR::ReplacePart(UIWIDGET*& slot, UIWIDGET* widget)
{
  if (slot && slot != widget && manager) manager->QueueDelete(slot);
  slot = widget;
  rebuild = true;
}

void UIWIDGETSCROLLBAR::SetDecreaseButton(UIWIDGET* widget) { ReplacePart(decreasebutton, widget); }
void UIWIDGETSCROLLBAR::SetIncreaseButton(UIWIDGET* widget) { ReplacePart(increasebutton, widget); }
void UIWIDGETSCROLLBAR::SetBackground(UIWIDGET* widget) { ReplacePart(background, widget); }
void UIWIDGETSCROLLBAR::SetThumb(UIWIDGET* widget) { ReplacePart(thumb, widget); }

void UIWIDGETSCROLLBAR::SetParts(UIWIDGET* decrease, UIWIDGET* increase, UIWIDGET* back, UIWIDGET* handle)
{
  SetDecreaseButton(decrease);
  SetIncreaseButton(increase);
  SetBackground(back);
  SetThumb(handle);
}

void UIWIDGETSCROLLBAR::SetScrollPosition(float value)
{
  if (value < 0.0f) value = 0.0f;
  if (value > 1.0f) value = 1.0f;
  position = value;
}

bool UIWIDGETSCROLLBAR::HandleInternalEvent(XEVENT* event)
{
  UIEVENT* uievent = dynamic_cast<UIEVENT*>(event);
  if (!uievent) return true;
  UIWIDGET* widget = uievent->GetWidget();
  // Only events from a widget carrying the press-start flag step the position. Events from any
  // other widget, the thumb included, pass unchanged.
  if (!widget || !(widget->GetFlags() & UIWIDGET_FLAG_PRESSSTART)) return true;
  if (widget == decreasebutton)
    SetScrollPosition(position - step);
  else if (widget == increasebutton)
    SetScrollPosition(position + step);
  return true;
}

// The input's cursor is scaled from screen size to the bar's UI size: a screen 800 wide, a UI
// width of 100 and a cursor at x 400 give cx 50. A missing manager or input, or a zero screen
// size, gives 0.
void UIWIDGETSCROLLBAR::CursorInUIUnits(float& cx, float& cy)
{
  float px = 0.0f, py = 0.0f;
  UIINPUT* input = manager ? manager->GetInput() : nullptr;
  if (input) input->GetCursorPosition(&px, &py);
  float w, h;
  GetUISize(w, h);
  const float sw = manager ? (float)manager->GetScreenWidth() : 0.0f;
  const float sh = manager ? (float)manager->GetScreenHeight() : 0.0f;
  cx = sw != 0.0f ? px / sw * w : 0.0f;
  cy = sh != 0.0f ? py / sh * h : 0.0f;
}

bool UIWIDGETSCROLLBAR::OnInteraction(int depth)
{
  // The parts are appended in the order background, decrease, increase, thumb, so the thumb ends
  // up last in the list.
  if (rebuild)
  {
    rebuild = false;
    // A replaced part leaves the list here while it waits in the deletion
    // queue: it must not go on naming the bar as its parent, which may be
    // deleted before the queue runs.
    for (uint32_t c = 0; c < children.GetSize(); c++)
    {
      UIWIDGET* child = children.GetUnchecked(c);
      if (!child || child->GetParent() != this) continue;
      // Only children that left their slot are detached here; current parts are added again by
      // SetParent after RemoveAllChildren empties the list.
      if (child != background && child != decreasebutton && child != increasebutton && child != thumb)
        child->SetParentOnly(nullptr);
    }
    RemoveAllChildren();
    for (UIWIDGET* part : {background, decreasebutton, increasebutton, thumb})
    {
      if (part) part->SetParent(this);
    }
  }

  dragdelta = 0;
  if (!thumb) return true;
  float cx = 0.0f, cy = 0.0f;
  // The delta is measured against the cursor stored one update earlier, so the first update of a
  // press only records it. A press at y 40 followed by an update at y 52 gives dragdelta 12.
  if ((thumb->GetPreviousFlags() & UIWIDGET_FLAG_PRESSED) || dragging)
  {
    CursorInUIUnits(cx, cy);
    dragdelta = (int)(cy - (float)lastcursory);
    dragging = true;
  }
  if ((thumb->GetFlags() & UIWIDGET_FLAG_PRESSED) || dragging)
  {
    CursorInUIUnits(cx, cy);
    lastcursorx = (int)cx;
    lastcursory = (int)cy;
  }
  UIINPUT* input = manager ? manager->GetInput() : nullptr;
  // Once started, the drag outlasts the thumb's own press flag until the pointer button is
  // released, so a cursor that leaves the thumb keeps dragging.
  if (input && input->IsJustReleased(UIWIDGET_POINTERBUTTON)) dragging = false;
  return true;
}

void UIWIDGETSCROLLBAR::ComputeAbsoluteRect()
{
  UIWIDGETCONTAINER::ComputeAbsoluteRect();
  const int w = (int)effectivewidth;
  const int h = (int)effectiveheight;

  UIWIDGETCONTAINER* part = AsContainer(background);
  if (part) part->SetEffectiveRect(0, 0, (uint32_t)w, (uint32_t)h);
  part = AsContainer(decreasebutton);
  if (part) part->SetEffectiveRect(0, 0, (uint32_t)w, (uint32_t)w);
  part = AsContainer(increasebutton);
  if (part) part->SetEffectiveRect(0, h - w, (uint32_t)w, (uint32_t)w);

  // A bar no taller than its two buttons has no track; with no content
  // beyond the view the thumb fills the track. Both cases are kept away
  // from the divisions below.
  const int track = h - 2 * w > 0 ? h - 2 * w : 0;
  // The thumb length is the track scaled by the view's share. A bar 20 wide and 200 tall has a
  // track of 160; with content length 160 the thumb is 160 × 160 / 320 = 80. The minimum then
  // raises short thumbs.
  int length = track;
  if (track + contentlength > 0) length = (int)((float)track * ((float)track / (float)(track + contentlength)));
  if ((uint32_t)length < minimumthumblength) length = (int)minimumthumblength;

  // A thumb as long as the track (or longer, raised to the minimum) has no
  // room to travel: the drag leaves the position alone.
  const int travel = track - length;
  // The position moves against dragdelta by its share of the travel: with travel 80, a delta of 8
  // takes 0.1 off, clamped to 0..1.
  if (contentlength > 0 && travel > 0) SetScrollPosition(position - (float)dragdelta / (float)travel);

  part = AsContainer(thumb);
  // The thumb's offset runs from just past the decrease button across the travel: w 20, travel 80
  // and position 0.5 put it at 60.
  if (part) part->SetEffectiveRect(0, w + (int)((float)travel * position), (uint32_t)w, (uint32_t)length);
}
