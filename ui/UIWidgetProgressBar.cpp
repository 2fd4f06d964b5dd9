/*
 * A progress bar built from child widgets in the constructor: a background image filling the bar,
 * and a clipping container holding the bar image. UpdateBar resizes the clip from the clamped
 * value whenever the value or orientation changes. ComputeAbsoluteRect gives the bar image the
 * bar's full size, so the clip reveals only part of it.
 */
#include "UIWidgetProgressBar.h"

#include <new>

#include "UIWidgetImage.h"
#include "UIWidgetLayout.h"

UIWIDGETPROGRESSBAR::UIWIDGETPROGRESSBAR(const XCHAR* name, UIMANAGER* manager)
    : UIWIDGETFORM(name, manager), value(0.0f), clip(nullptr), barimage(nullptr), backgroundimage(nullptr), orientation(0)
{
  typecode = UIWIDGET_TYPE_PROGRESSBAR;
  backgroundimage = new (std::nothrow) UIWIDGETIMAGE(name, manager);
  if (backgroundimage)
  {
    backgroundimage->SetFillParentWidth(1);
    backgroundimage->SetFillParentHeight(1);
    backgroundimage->SetPressable(false);
    AddChild(backgroundimage);
  }
  clip = new (std::nothrow) UIWIDGETSCISSORCONTAINER(name, manager);
  if (clip)
  {
    clip->SetPressable(false);
    AddChild(clip);
    barimage = new (std::nothrow) UIWIDGETIMAGE(name, manager);
    if (barimage)
    {
      barimage->SetPressable(false);
      clip->AddChild(barimage);
    }
  }
  UpdateBar();
}

UIWIDGETPROGRESSBAR::UIWIDGETPROGRESSBAR(UIWIDGETPROGRESSBAR* other)
    : UIWIDGETFORM(other),
      value(other->value),
      clip(dynamic_cast<UIWIDGETSCISSORCONTAINER*>(MatchingChild(other, other->clip))),
      barimage(nullptr),
      backgroundimage(dynamic_cast<UIWIDGETIMAGE*>(MatchingChild(other, other->backgroundimage))),
      orientation(other->orientation)
{
}

UIWIDGET* UIWIDGETPROGRESSBAR::Clone() { return new (std::nothrow) UIWIDGETPROGRESSBAR(this); }

float UIWIDGETPROGRESSBAR::Shown() const
{
  // The negated test also turns NaN into 0.
  if (!(value > 0.0f)) return 0.0f;
  return value < 1.0f ? value : 1.0f;
}

// Height 200 and value 0.25 give (1 - 0.25) * 200 = 150 units hidden at the top.
int UIWIDGETPROGRESSBAR::HiddenTop() const { return (int)((1.0f - Shown()) * (float)height); }

void UIWIDGETPROGRESSBAR::SetValue(float amount)
{
  value = amount;
  UpdateBar();
}

void UIWIDGETPROGRESSBAR::AddValue(float amount)
{
  value += amount;
  if (value < 0.0f) value = 0.0f;
  if (value > 1.0f) value = 1.0f;
  UpdateBar();
}

void UIWIDGETPROGRESSBAR::SetBackgroundImage(const XCHAR* filename)
{
  if (backgroundimage) backgroundimage->SetImage(filename, nullptr);
}

void UIWIDGETPROGRESSBAR::SetBarImage(const XCHAR* filename)
{
  if (barimage) barimage->SetImage(filename, nullptr);
}

void UIWIDGETPROGRESSBAR::SetOrientation(int mode)
{
  orientation = mode;
  if (clip)
  {
    const bool vertical = orientation != 0;
    // Vertical: the clip fills the width and UpdateBar sets its height. Horizontal: it fills the
    // height and UpdateBar sets its width.
    clip->SetFillParentWidth(vertical ? 1 : 0);
    clip->SetFillParentHeight(vertical ? 0 : 1);
  }
  UpdateBar();
}

void UIWIDGETPROGRESSBAR::UpdateBar()
{
  if (!clip) return;
  if (orientation == 0)
  {
    clip->SetPosition(0, 0);
    // Width 300 and value 0.5 give a clip 150 wide from the left edge.
    clip->SetSize((uint32_t)((float)width * Shown()), height);
    return;
  }
  const int hidden = HiddenTop();
  // The picture moves up by as much as the clip moves down, so it stays in place. With 150 hidden
  // on a bar 200 high, the clip is at y 150 and 50 high, and the picture at y -150.
  if (barimage) barimage->SetPosition(0, -hidden);
  clip->SetPosition(0, hidden);
  clip->SetSize(width, height - (uint32_t)hidden);
}

void UIWIDGETPROGRESSBAR::ComputeAbsoluteRect()
{
  UIWIDGETFORM::ComputeAbsoluteRect();
  if (!barimage) return;
  barimage->SetEffectiveRect(0, orientation == 0 ? 0 : -HiddenTop(), effectivewidth, effectiveheight);
}
