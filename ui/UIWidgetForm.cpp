/*
 * Form and text widgets: each copy constructor carries the text fields over, so Clone returns a
 * widget of the same concrete type, and SetActive passes the form's activation on to its children.
 */
#include "UIWidgetForm.h"

#include <new>

UIWIDGETFORM::UIWIDGETFORM(const XCHAR* name, UIMANAGER* manager) : UIWIDGETCONTAINER(name, manager)
{
  typecode = UIWIDGET_TYPE_FORM;
}

UIWIDGETFORM::UIWIDGETFORM(UIWIDGETFORM* other) : UIWIDGETCONTAINER(other), text(other->text) {}

UIWIDGET* UIWIDGETFORM::Clone() { return new (std::nothrow) UIWIDGETFORM(this); }

void UIWIDGETFORM::SetActive(bool value)
{
  active = value;
  // Each child gets the same value through its own SetActive, so deactivating a form also
  // deactivates its whole subtree.
  ForEachChild([value](UIWIDGET* child) { child->SetActive(value); });
}

UIWIDGETTEXT::UIWIDGETTEXT(const XCHAR* name, UIMANAGER* manager)
    : UIWIDGETFORM(name, manager), bold(false), italic(false), color{0, 0, 0}
{
  typecode = UIWIDGET_TYPE_TEXT;
}

UIWIDGETTEXT::UIWIDGETTEXT(UIWIDGETTEXT* other)
    : UIWIDGETFORM(other),
      bold(other->bold),
      italic(other->italic),
      color{other->color[0], other->color[1], other->color[2]},
      line(other->line)
{
}

UIWIDGET* UIWIDGETTEXT::Clone() { return new (std::nothrow) UIWIDGETTEXT(this); }
