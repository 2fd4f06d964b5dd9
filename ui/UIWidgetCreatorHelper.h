// Builds the composite widgets that are tedious to assemble by hand: an
// image button with an optional caption, a toast with a picture and a text,
// and a scroll bar from picture files or from ready-made parts. Every widget it answers is new and not yet in a
// tree; the parts inside it are its children.
#pragma once

#include "base/XString.h"

class UIMANAGER;
class UIWIDGET;
class UIWIDGETBUTTON;
class UIWIDGETFORM;
class UIWIDGETSCROLLBAR;
class UIWIDGETTOAST;

class UIWIDGETCREATORHELPER
{
 public:
  explicit UIWIDGETCREATORHELPER(UIMANAGER* manager) : manager(manager) {}
  virtual ~UIWIDGETCREATORHELPER() {}

  UIWIDGETCREATORHELPER(const UIWIDGETCREATORHELPER&) = delete;
  UIWIDGETCREATORHELPER& operator=(const UIWIDGETCREATORHELPER&) = delete;

  // A button named by the text with one picture child per file given
  // (normal, hover, pressed; a hover file makes it hoverable, a pressed one
  // pressable) and, when the text is not null, a centred black caption
  // "Text" after them. Null only when the button cannot be made.
  UIWIDGETBUTTON* CreateButton(const XCHAR* text, const XCHAR* normal, const XCHAR* hover, const XCHAR* pressed);
  // A toast named by the text showing the picture with the text centred on
  // it; its duration is left 0 (it never expires until the caller sets one).
  UIWIDGETTOAST* CreateToast(const XCHAR* text, const XCHAR* picture);
  // Buttons with empty captions from the three sets of files and a
  // background picture "Background".
  UIWIDGETSCROLLBAR* CreateScrollBar(const XCHAR* name, const XCHAR* decreasenormal, const XCHAR* decreasehover,
                                     const XCHAR* decreasepressed, const XCHAR* increasenormal,
                                     const XCHAR* increasehover, const XCHAR* increasepressed,
                                     const XCHAR* backgroundfile, const XCHAR* thumbnormal, const XCHAR* thumbhover,
                                     const XCHAR* thumbpressed);
  // The parts become the bar's children at its next interaction update.
  UIWIDGETSCROLLBAR* CreateScrollBar(const XCHAR* name, UIWIDGETFORM* decrease, UIWIDGETFORM* increase,
                                     UIWIDGETFORM* background, UIWIDGETFORM* thumb);

  UIMANAGER* GetManager() { return manager; }

 private:
  UIMANAGER* manager;
};
