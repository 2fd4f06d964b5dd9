// A vertical scroll bar built from four parts: a decrease button at the top,
// an increase button at the bottom, a background under the whole bar and a
// thumb in the track between the buttons. It keeps a position from 0 to 1
// that the buttons step and a drag of the thumb moves.
#pragma once

#include <cstdint>

#include "UIWidgetContainer.h"

class UIWIDGETSCROLLBAR : public UIWIDGETCONTAINER
{
 public:
  UIWIDGETSCROLLBAR(const XCHAR* name, UIMANAGER* manager);
  // The parts name the copy's children at the source's indexes; every other
  // value starts at 0.
  explicit UIWIDGETSCROLLBAR(UIWIDGETSCROLLBAR* other);
  // Parts that never became children (no interaction update since they were
  // set) are deleted here: nothing else owns them.
  ~UIWIDGETSCROLLBAR() override;

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_SCROLLBAR; }
  UIWIDGET* Clone() override;

  // Each queues the part it replaces for deletion and has the child list
  // rebuilt at the next interaction update.
  virtual void SetDecreaseButton(UIWIDGET* widget);
  virtual void SetIncreaseButton(UIWIDGET* widget);
  virtual void SetBackground(UIWIDGET* widget);
  virtual void SetThumb(UIWIDGET* widget);
  void SetParts(UIWIDGET* decrease, UIWIDGET* increase, UIWIDGET* background, UIWIDGET* thumb);
  UIWIDGET* GetDecreaseButton() { return decreasebutton; }
  UIWIDGET* GetIncreaseButton() { return increasebutton; }
  UIWIDGET* GetBackground() { return background; }
  UIWIDGET* GetThumb() { return thumb; }

  float GetScrollPosition() const { return position; }
  // Clamped to 0..1.
  void SetScrollPosition(float value);
  void SetStep(float value) { step = value; }
  float GetStep() const { return step; }
  void SetMinimumThumbLength(uint32_t value) { minimumthumblength = value; }
  uint32_t GetMinimumThumbLength() const { return minimumthumblength; }
  // The length of the content beyond the view, in UI units; a negative
  // length counts as 0. The thumb shrinks as it grows, and dragging moves
  // the position only while it is above 0.
  void SetContentLength(int value) { contentlength = value > 0 ? value : 0; }
  int GetContentLength() const { return contentlength; }
  bool IsDragging() const { return dragging; }
  int GetDragDelta() const { return dragdelta; }

  // A press of a button steps the position; every event goes on.
  bool HandleInternalEvent(XEVENT* event) override;
  // The child-list rebuild and the thumb drag.
  bool OnInteraction(int depth) override;
  // Places the four parts inside the bar.
  void ComputeAbsoluteRect() override;

 private:
  void ReplacePart(UIWIDGET*& slot, UIWIDGET* widget);
  // The pointer in UI units, y counting upwards from the bottom.
  void CursorInUIUnits(float& cx, float& cy);

  UIWIDGET* decreasebutton;
  UIWIDGET* increasebutton;
  UIWIDGET* background;
  UIWIDGET* thumb;
  uint32_t minimumthumblength;
  int contentlength;
  float position;
  float step;
  bool rebuild;
  bool dragging;
  int lastcursorx;
  int lastcursory;
  int dragdelta;
};
