// A spin box: a bounded number shown as text, with an increase button over
// a decrease button in a square at its right end, on a background picture.
// In integer mode the value, the step and the limits are whole numbers.
#pragma once

#include <cstdint>

#include "UIWidgetForm.h"

class UIWIDGETBUTTON;
class UIWIDGETIMAGE;

class UIWIDGETSPINBOX : public UIWIDGETFORM
{
 public:
  UIWIDGETSPINBOX(const XCHAR* name, UIMANAGER* manager);
  // The part pointers name the copy's children at the source's indexes; the
  // button pictures lie inside the buttons' layouts, so the copy has none.
  explicit UIWIDGETSPINBOX(UIWIDGETSPINBOX* other);
  ~UIWIDGETSPINBOX() override {}

  UIWIDGET* Clone() override;

  void SetIntegerMode(bool value) { integermode = value; }
  bool IsIntegerMode() const { return integermode; }
  // Truncated towards zero in integer mode.
  void SetValue(double amount);
  double GetValue() const { return value; }
  void SetStep(double amount);
  double GetStep() const { return step; }
  // Only a minimum below the maximum is taken.
  void SetRange(double low, double high);
  double GetMinimum() const { return minimum; }
  double GetMaximum() const { return maximum; }
  // One step up or down, kept within the range.
  void Increase();
  void Decrease();
  bool IsChanged() const { return changed; }

  // New buttons made by the manager's creator helper replace the old ones.
  void SetIncreaseButtonImages(const XCHAR* normal, const XCHAR* hover, const XCHAR* pressed);
  void SetDecreaseButtonImages(const XCHAR* normal, const XCHAR* hover, const XCHAR* pressed);
  void SetBackgroundImage(const XCHAR* filename);
  void SetTextColor(uint8_t red, uint8_t green, uint8_t blue);
  void SetTextBold(bool value);
  void SetTextItalic(bool value);
  // Places the parts from the spin box's set size.
  void ArrangeParts();

  UIWIDGETIMAGE* GetBackground() { return background; }
  UIWIDGETTEXT* GetTextWidget() { return textwidget; }
  UIWIDGETBUTTON* GetIncreaseButton() { return increasebutton; }
  UIWIDGETBUTTON* GetDecreaseButton() { return decreasebutton; }

  bool OnPreDraw(uint32_t* counter) override { return false; }
  // Shows the value once it has changed.
  bool OnInteraction(int depth) override;
  // Its own size events arrange the parts; the buttons' presses step.
  bool HandleInternalEvent(XEVENT* event) override;

 private:
  double Whole(double amount) const;
  // The value moved by the amount, then kept within the range.
  void StepBy(double amount);
  // A button of the creator helper put in the place of the one in the slot.
  void ReplaceButton(UIWIDGETBUTTON*& slot, const XCHAR* normal, const XCHAR* hover, const XCHAR* pressed);

  UIWIDGETIMAGE* background;
  UIWIDGETTEXT* textwidget;
  UIWIDGETBUTTON* increasebutton;
  UIWIDGETBUTTON* decreasebutton;
  UIWIDGETIMAGE* increaseimage;
  UIWIDGETIMAGE* decreaseimage;
  bool integermode;
  double value;
  double step;
  double minimum;
  double maximum;
  bool changed;
};
