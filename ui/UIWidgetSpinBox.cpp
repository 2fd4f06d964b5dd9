/*
 * A spin box form that builds its four parts in the constructor and keeps them as children from
 * the start. Button presses reach HandleInternalEvent and move the value by the step within the
 * range through StepBy. OnInteraction then writes the value into the text part. ArrangeParts
 * places the parts; it runs on the box's own events and after a button is replaced.
 */
#include "UIWidgetSpinBox.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "UIManager.h"
#include "UIWidgetButton.h"
#include "UIWidgetCreatorHelper.h"
#include "UIWidgetImage.h"
#include "UIWidgetLayout.h"

namespace
{
// A button whose normal picture sits in a fit-parent layout that keeps it
// the button's size.
UIWIDGETBUTTON* MakeStepButton(const XCHAR* name, UIMANAGER* manager, UIWIDGETIMAGE*& image)
{
  // If the layout or the picture cannot be allocated, the button comes back without it and image
  // stays null, so callers must accept a null picture.
  image = nullptr;
  UIWIDGETBUTTON* button = new (std::nothrow) UIWIDGETBUTTON(name, manager);
  if (!button) return nullptr;
  UIWIDGETLAYOUTFITPARENT* layout = new (std::nothrow) UIWIDGETLAYOUTFITPARENT(name, manager);
  if (!layout) return button;
  // The layout and the picture are not hit themselves, so that a press
  // lands on the button and raises its press event.
  layout->SetPressable(false);
  button->AddLayout(layout);
  button->AddChild(layout);
  image = new (std::nothrow) UIWIDGETIMAGE(name, manager);
  if (!image) return button;
  image->SetPressable(false);
  button->SetNormalImage(image);
  layout->AddChild(image);
  return button;
}

// Truncated towards zero; a value beyond the 32-bit range shows its nearest
// end (the cast alone would be undefined there).
int32_t ToInt32(double value)
{
  // NaN fails the self-comparison and shows 0. For example, 3e9 gives INT32_MAX and -2.7 gives -2.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return (int32_t)value;
}
}  // namespace

UIWIDGETSPINBOX::UIWIDGETSPINBOX(const XCHAR* name, UIMANAGER* manager)
    : UIWIDGETFORM(name, manager),
      background(nullptr),
      textwidget(nullptr),
      increasebutton(nullptr),
      decreasebutton(nullptr),
      increaseimage(nullptr),
      decreaseimage(nullptr),
      integermode(false),
      value(0.0),
      step(1.0),
      minimum(-1000000.0),
      maximum(1000000.0),
      changed(false)
{
  // Children are added as background, text, increase, decrease. A part whose allocation failed is
  // left out and its pointer stays null.
  background = new (std::nothrow) UIWIDGETIMAGE(name, manager);
  if (background) background->SetImage(u"", nullptr);
  increasebutton = MakeStepButton(name, manager, increaseimage);
  decreasebutton = MakeStepButton(name, manager, decreaseimage);
  textwidget = new (std::nothrow) UIWIDGETTEXT(name, manager);
  if (textwidget) textwidget->SetText(u"0");
  for (UIWIDGET* part : {(UIWIDGET*)background, (UIWIDGET*)textwidget, (UIWIDGET*)increasebutton, (UIWIDGET*)decreasebutton})
  {
    if (part) AddChild(part);
  }
}

UIWIDGETSPINBOX::UIWIDGETSPINBOX(UIWIDGETSPINBOX* other)
    : UIWIDGETFORM(other),
      background(dynamic_cast<UIWIDGETIMAGE*>(MatchingChild(other, other->background))),
      textwidget(dynamic_cast<UIWIDGETTEXT*>(MatchingChild(other, other->textwidget))),
      increasebutton(dynamic_cast<UIWIDGETBUTTON*>(MatchingChild(other, other->increasebutton))),
      decreasebutton(dynamic_cast<UIWIDGETBUTTON*>(MatchingChild(other, other->decreasebutton))),
      increaseimage(dynamic_cast<UIWIDGETIMAGE*>(MatchingChild(other, other->increaseimage))),
      decreaseimage(dynamic_cast<UIWIDGETIMAGE*>(MatchingChild(other, other->decreaseimage))),
      integermode(other->integermode),
      value(other->value),
      step(other->step),
      minimum(other->minimum),
      maximum(other->maximum),
      changed(other->changed)
{
}

UIWIDGET* UIWIDGETSPINBOX::Clone() { return new (std::nothrow) UIWIDGETSPINBOX(this); }

double UIWIDGETSPINBOX::Whole(double amount) const { return integermode ? std::trunc(amount) : amount; }

// The value is not clamped here; only StepBy keeps it within minimum and maximum.
void UIWIDGETSPINBOX::SetValue(double amount)
{
  value = Whole(amount);
  changed = true;
}

void UIWIDGETSPINBOX::SetStep(double amount) { step = Whole(amount); }

void UIWIDGETSPINBOX::SetRange(double low, double high)
{
  // Equal limits and NaN also fail this comparison, so SetRange(5, 5) changes nothing.
  if (!(low < high)) return;
  minimum = Whole(low);
  maximum = Whole(high);
}

void UIWIDGETSPINBOX::StepBy(double amount)
{
  // For example, value 9, step 2 and maximum 10 give 10: an overshooting step lands on the limit
  // instead of being refused.
  value += amount;
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  changed = true;
}

void UIWIDGETSPINBOX::Increase() { StepBy(step); }

void UIWIDGETSPINBOX::Decrease() { StepBy(-step); }

void UIWIDGETSPINBOX::ReplaceButton(UIWIDGETBUTTON*& slot, const XCHAR* normal, const XCHAR* hover, const XCHAR* pressed)
{
  UIWIDGETCREATORHELPER* creator = manager ? manager->GetCreatorHelper() : nullptr;
  if (!creator) return;
  // If the helper is missing or yields no button, the old button stays. It is queued for deletion
  // only once a new one exists.
  UIWIDGETBUTTON* button = creator->CreateButton(u"", normal, hover, pressed);
  if (!button) return;
  if (slot) manager->QueueDelete(slot);
  slot = button;
  AddChild(button);
  // The new button takes the old one's place at once.
  ArrangeParts();
}

void UIWIDGETSPINBOX::SetIncreaseButtonImages(const XCHAR* normal, const XCHAR* hover, const XCHAR* pressed)
{
  ReplaceButton(increasebutton, normal, hover, pressed);
}

void UIWIDGETSPINBOX::SetDecreaseButtonImages(const XCHAR* normal, const XCHAR* hover, const XCHAR* pressed)
{
  ReplaceButton(decreasebutton, normal, hover, pressed);
}

void UIWIDGETSPINBOX::SetBackgroundImage(const XCHAR* filename)
{
  if (background) background->SetImage(filename, nullptr);
}

void UIWIDGETSPINBOX::SetTextColor(uint8_t red, uint8_t green, uint8_t blue)
{
  if (textwidget) textwidget->SetColor(red, green, blue);
}

void UIWIDGETSPINBOX::SetTextBold(bool bold)
{
  if (textwidget) textwidget->SetBold(bold);
}

void UIWIDGETSPINBOX::SetTextItalic(bool italic)
{
  if (textwidget) textwidget->SetItalic(italic);
}

void UIWIDGETSPINBOX::ArrangeParts()
{
  // The buttons fill a square of side height at the right end, each half as tall. Width 120 and
  // height 30 give buttons 30×15 at x 90, y 0 and y 15, and text 90 wide. A box narrower than tall
  // puts the buttons at a negative x and gives the text no width.
  const uint32_t half = height / 2;
  const int side = (int)width - (int)height;
  const uint32_t textwidth = width > height ? width - height : 0;
  if (increasebutton)
  {
    increasebutton->SetSize(height, half);
    increasebutton->SetPosition(side, 0);
  }
  if (decreasebutton)
  {
    decreasebutton->SetSize(height, half);
    decreasebutton->SetPosition(side, (int)half);
  }
  if (textwidget)
  {
    textwidget->SetSize(textwidth, height);
    textwidget->SetPosition(0, 0);
    textwidget->SetVerticalAnchor(3);
  }
  if (background)
  {
    background->SetSize(width, height);
    background->SetPosition(0, 0);
  }
}

bool UIWIDGETSPINBOX::HandleInternalEvent(XEVENT* event)
{
  UIEVENT* uievent = dynamic_cast<UIEVENT*>(event);
  if (!uievent) return true;
  // An event whose subject is the spin box itself re-places the parts and goes no further.
  if (event->GetSubject() == static_cast<XSUBJECT*>(this))
  {
    ArrangeParts();
    return true;
  }
  // Only the press subtype steps the value; other events from the buttons pass.
  if (uievent->GetSubType() != UIEVENT_SUBTYPE_PRESS) return true;
  UIWIDGET* widget = uievent->GetWidget();
  if (!widget) return true;
  if (widget == increasebutton)
    Increase();
  else if (widget == decreasebutton)
    Decrease();
  return true;
}

bool UIWIDGETSPINBOX::OnInteraction(int depth)
{
  // Nothing is written until SetValue, StepBy or a copy has set the flag.
  if (!changed || !textwidget) return true;
  XSTRING shown;
  // Integer mode prints through ToInt32. Otherwise %f shows six decimals, so 2.5 becomes
  // "2.500000".
  if (integermode)
    shown.Format(u"%d", ToInt32(value));
  else
    shown.Format(u"%f", value);
  textwidget->SetText(shown.Get());
  return true;
}
