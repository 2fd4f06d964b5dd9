/*
 * Keeps the manager informed of every widget's life: each constructor, including the copy used by
 * Clone, reports the new widget, and the destructor reports it gone. A copy takes the name, tag,
 * state, flags and extent but starts with no parent. Events a widget does not stop are passed up
 * to its parent, or to the manager at the top.
 */
#include "UIWidget.h"

#include <new>

#include "UIManager.h"

UIEVENT::UIEVENT(XSUBJECT* subject, unsigned int type)
    : XEVENT(subject, type, type), subtype(0), widget(nullptr), flags(0)
{
}

UIWIDGET::UIWIDGET(const XCHAR* name, UIMANAGER* manager)
    : layoutchanged(false),
      name(name),
      manager(manager),
      parent(nullptr),
      active(true),
      typecode(UIWIDGET_TYPE_BASE),
      previousflags(0),
      flags(0),
      queuedfordelete(false),
      previousofmanager(nullptr),
      nextofmanager(nullptr)
{
  if (manager) manager->WidgetMade(this);
}

UIWIDGET::UIWIDGET(UIWIDGET* other)
    : layoutchanged(false),
      name(other->name),
      tag(other->tag),
      manager(other->manager),
      parent(nullptr),
      active(other->active),
      typecode(other->typecode),
      previousflags(other->previousflags),
      flags(other->flags),
      extent(other->extent),
      queuedfordelete(false),
      previousofmanager(nullptr),
      nextofmanager(nullptr)
{
  if (manager) manager->WidgetMade(this);
}

UIWIDGET::~UIWIDGET()
{
  if (manager) manager->WidgetGone(this);
}

// Null when allocation fails; the copy has no parent and is not added to any list.
UIWIDGET* UIWIDGET::Clone() { return new (std::nothrow) UIWIDGET(this); }

bool UIWIDGET::AddChild(UIWIDGET* child)
{
  // A relayout is requested even when the child is null and nothing is added.
  if (manager) manager->SetRelayout(true);
  if (!child) return false;
  return child->SetParent(this);
}

bool UIWIDGET::SetParent(UIWIDGET* widget)
{
  // Null only clears the pointer; this method does not touch the former parent's list.
  parent = widget;
  if (!widget) return true;
  return widget->AddChildToList(this);
}

void UIWIDGET::HandleEvent(XEVENT* event)
{
  if (!event) return;
  // A false result from the internal handler stops the event here.
  if (!HandleInternalEvent(event)) return;
  // An event this widget itself raised is not passed up.
  if (event->GetSubject() == static_cast<XSUBJECT*>(this)) return;
  if (parent)
    parent->HandleEvent(event);
  else if (manager)
    manager->HandleEvent(event);
}
