// A form that shows a normal, a hover or a pressed image child and raises
// UI events when it is pressed or, as a toggle, released by a second press.
#pragma once

#include <cstdint>

#include "UIWidgetForm.h"

class UIWIDGETBUTTON : public UIWIDGETFORM
{
 public:
  UIWIDGETBUTTON(const XCHAR* name, UIMANAGER* manager);
  // The image pointers name the copy's own children at the source's
  // indexes.
  explicit UIWIDGETBUTTON(UIWIDGETBUTTON* other);
  ~UIWIDGETBUTTON() override {}

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_BUTTON; }
  UIWIDGET* Clone() override;
  void OnPreUpdate() override {}
  void OnPostUpdate() override {}
  bool HandleInternalEvent(XEVENT* event) override { return true; }
  // The form's activation, then the three images off and the current one
  // as asked.
  void SetActive(bool value) override;
  // Chooses the image shown from the flags.
  bool OnPreDraw(uint32_t* counter) override;
  // The toggle latch and the press and toggle events.
  bool OnInteraction(int depth) override;

  // Non-null arguments replace the stored pointers; nothing is added to the
  // children.
  virtual void SetImages(UIWIDGET* normal, UIWIDGET* hover, UIWIDGET* pressed);
  virtual UIWIDGET* GetNormalImage() { return normalimage; }
  virtual UIWIDGET* GetHoverImage() { return hoverimage; }
  virtual UIWIDGET* GetPressedImage() { return pressedimage; }
  // Replacing a stored image that is a child deletes it and puts the new one
  // at its index (true); false when the stored one is not a child.
  virtual bool SetNormalImage(UIWIDGET* widget);
  virtual bool SetHoverImage(UIWIDGET* widget);
  virtual bool SetPressedImage(UIWIDGET* widget);
  virtual bool IsCursorInsideImage();

  void SetToggle(bool value) { toggle = value; }
  bool IsToggle() const { return toggle; }
  UIWIDGET* GetCurrentImage() { return currentimage; }

 private:
  // Replaces the image stored in the slot (see SetHoverImage).
  bool ReplaceImage(UIWIDGET*& slot, UIWIDGET* widget, bool addwhenempty);
  void RaiseButtonEvent(uint32_t subtype);

  UIWIDGET* normalimage;
  UIWIDGET* hoverimage;
  UIWIDGET* pressedimage;
  UIWIDGET* currentimage;
  bool toggle;
};
