// A progress bar: a background picture and a bar picture of the bar's full
// size, of which a clipping container shows the share given by the value,
// growing to the right (horizontal) or upwards from the bottom (vertical).
#pragma once

#include <cstdint>

#include "UIWidgetForm.h"

class UIWIDGETIMAGE;
class UIWIDGETSCISSORCONTAINER;

class UIWIDGETPROGRESSBAR : public UIWIDGETFORM
{
 public:
  UIWIDGETPROGRESSBAR(const XCHAR* name, UIMANAGER* manager);
  // The clip and the background name the copy's children; the bar picture
  // lies inside the clip, so the copy has none of its own.
  explicit UIWIDGETPROGRESSBAR(UIWIDGETPROGRESSBAR* other);
  ~UIWIDGETPROGRESSBAR() override {}

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_PROGRESSBAR; }
  UIWIDGET* Clone() override;

  // Stored as given; the clip shows it limited to 0..1.
  void SetValue(float value);
  // Adds to the value and keeps the sum within 0..1.
  void AddValue(float value);
  float GetValue() const { return value; }
  void SetBackgroundImage(const XCHAR* filename);
  void SetBarImage(const XCHAR* filename);
  // 0 horizontal, anything else vertical.
  void SetOrientation(int value);
  int GetOrientation() const { return orientation; }
  // Sizes and places the clip (and, vertical, the bar picture inside it)
  // from the value and the bar's set size.
  void UpdateBar();

  UIWIDGETSCISSORCONTAINER* GetClip() { return clip; }
  UIWIDGETIMAGE* GetBarImage() { return barimage; }
  UIWIDGETIMAGE* GetBackgroundImage() { return backgroundimage; }

  bool OnPreDraw(uint32_t* counter) override { return false; }
  bool OnInteraction(int depth) override { return true; }
  bool HandleInternalEvent(XEVENT* event) override { return true; }
  void OnPreUpdate() override {}
  void OnPostUpdate() override {}
  // The container's rectangle; the bar picture keeps the bar's full size.
  void ComputeAbsoluteRect() override;

 private:
  // The value limited to 0..1: a value outside it shows an empty or a full
  // bar instead of a negative or oversized clip.
  float Shown() const;
  // Vertical: how far the visible part starts below the bar's top.
  int HiddenTop() const;

  float value;
  UIWIDGETSCISSORCONTAINER* clip;
  UIWIDGETIMAGE* barimage;
  UIWIDGETIMAGE* backgroundimage;
  int orientation;
};
