/*
 * Drives a button's look and events from the interaction flags its container base computes each
 * frame. OnPreDraw shows one image child, with pressed before hover before normal. OnInteraction
 * raises press events and, for a toggle, holds the pressed state until a second press raises a
 * toggle event.
 */
#include "UIWidgetButton.h"

#include <new>

UIWIDGETBUTTON::UIWIDGETBUTTON(const XCHAR* name, UIMANAGER* manager)
    : UIWIDGETFORM(name, manager),
      normalimage(nullptr),
      hoverimage(nullptr),
      pressedimage(nullptr),
      currentimage(nullptr),
      toggle(false)
{
  typecode = UIWIDGET_TYPE_BUTTON;
}

// The base copy has already cloned the children, so each pointer maps to the copy's child at the
// same index, or to null.
UIWIDGETBUTTON::UIWIDGETBUTTON(UIWIDGETBUTTON* other)
    : UIWIDGETFORM(other),
      normalimage(MatchingChild(other, other->normalimage)),
      hoverimage(MatchingChild(other, other->hoverimage)),
      pressedimage(MatchingChild(other, other->pressedimage)),
      currentimage(MatchingChild(other, other->currentimage)),
      toggle(other->toggle)
{
}

UIWIDGET* UIWIDGETBUTTON::Clone() { return new (std::nothrow) UIWIDGETBUTTON(this); }

void UIWIDGETBUTTON::SetActive(bool value)
{
  UIWIDGETFORM::SetActive(value);
  if (normalimage) normalimage->SetActive(false);
  if (hoverimage) hoverimage->SetActive(false);
  if (pressedimage) pressedimage->SetActive(false);
  if (currentimage) currentimage->SetActive(value);
}

void UIWIDGETBUTTON::SetImages(UIWIDGET* normal, UIWIDGET* hover, UIWIDGET* pressed)
{
  if (normal) normalimage = normal;
  if (hover) hoverimage = hover;
  if (pressed) pressedimage = pressed;
}

bool UIWIDGETBUTTON::ReplaceImage(UIWIDGET*& slot, UIWIDGET* widget, bool addwhenempty)
{
  // An empty slot just takes the widget, adding it as a child only if asked; false means nothing
  // was replaced.
  if (!slot)
  {
    slot = widget;
    if (addwhenempty && widget) AddChild(widget);
    return false;
  }
  // The widget already in that role: nothing to replace.
  if (slot == widget) return true;
  const int index = children.Find(slot);
  if (index < 0) return false;
  UIWIDGET* old = slot;
  RemoveChild(old);
  if (currentimage == old) currentimage = nullptr;
  delete old;
  slot = widget;
  if (widget)
  {
    // AddChild appends the new image through SetParent, and InsertChild moves it to the old index:
    // [bg, old, label] becomes [bg, label], then [bg, label, new], then [bg, new, label].
    AddChild(widget);
    InsertChild(index, widget);
  }
  return true;
}

bool UIWIDGETBUTTON::SetNormalImage(UIWIDGET* widget) { return ReplaceImage(normalimage, widget, false); }

bool UIWIDGETBUTTON::SetHoverImage(UIWIDGET* widget)
{
  const bool wasempty = hoverimage == nullptr;
  const bool result = ReplaceImage(hoverimage, widget, true);
  return wasempty ? false : result;
}

bool UIWIDGETBUTTON::SetPressedImage(UIWIDGET* widget)
{
  const bool wasempty = pressedimage == nullptr;
  const bool result = ReplaceImage(pressedimage, widget, true);
  return wasempty ? false : result;
}

bool UIWIDGETBUTTON::IsCursorInsideImage()
{
  UIWIDGETCONTAINER* image = AsContainer(currentimage);
  if (!image) return IsCursorInside(1.0f, 0.0f, 0.0f);
  // This also runs on the button itself, refreshing its own cursor and press state, but the
  // current image's rectangle decides the answer.
  IsCursorInside(1.0f, 0.0f, 0.0f);
  return image->IsCursorInside(1.0f, 0.0f, 0.0f);
}

bool UIWIDGETBUTTON::OnPreDraw(uint32_t* counter)
{
  // Each frame starts from the normal image; hover and then pressed override it, falling back to
  // the normal image when their own image is missing.
  if (normalimage)
  {
    normalimage->SetActive(true);
    currentimage = normalimage;
  }
  if (hoverimage) hoverimage->SetActive(false);
  if (pressedimage) pressedimage->SetActive(false);
  if (flags & UIWIDGET_FLAG_HOVER)
  {
    if (hoverimage)
    {
      hoverimage->SetActive(true);
      currentimage = hoverimage;
      if (normalimage) normalimage->SetActive(false);
    }
    else if (normalimage)
    {
      normalimage->SetActive(true);
    }
  }
  if (flags & UIWIDGET_FLAG_PRESSED)
  {
    if (hoverimage) hoverimage->SetActive(false);
    if (normalimage) normalimage->SetActive(false);
    if (pressedimage)
    {
      pressedimage->SetActive(true);
      currentimage = pressedimage;
    }
    else if (normalimage)
    {
      normalimage->SetActive(true);
    }
  }
  return true;
}

void UIWIDGETBUTTON::RaiseButtonEvent(uint32_t subtype)
{
  UIEVENT event(this, UIEVENT_TYPE);
  event.SetSubType(subtype);
  event.SetWidget(this);
  // The event's subject is the button, so its own HandleEvent does not pass it up; the parent is
  // handed it directly.
  if (parent) parent->HandleEvent(&event);
  HandleEvent(&event);
}

bool UIWIDGETBUTTON::OnInteraction(int depth)
{
  // While the last frame was pressed, the latch puts PRESSED back after a release; a second press
  // then clears it, sets TOGGLED and raises the toggle event.
  if (toggle && (previousflags & UIWIDGET_FLAG_PRESSED))
  {
    flags |= UIWIDGET_FLAG_PRESSED;
    if (justpressedinside)
    {
      flags &= ~(uint32_t)UIWIDGET_FLAG_PRESSED;
      flags |= UIWIDGET_FLAG_TOGGLED;
      RaiseButtonEvent(UIEVENT_SUBTYPE_TOGGLE);
    }
  }
  if (flags & UIWIDGET_FLAG_PRESSSTART) RaiseButtonEvent(UIEVENT_SUBTYPE_PRESS);
  return true;
}
