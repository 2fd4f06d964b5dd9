// TESTBASEUI (test 9): the widget toolkit's test. On a second scene drawn
// over the main one it builds a 1920 x 1080 board in code: a background
// picture, a group of four chips of which one can be selected at a time,
// forty-nine target cells and a delete switch. Pressing a cell while a chip
// is selected places a chip there (one every frame while the button is
// held, as long as the pointer is on the cell and not on a chip placed
// before); in delete mode a press on a placed chip removes it. F1 shows
// both object groups of the UI scene, F2 only its scene objects; a press on
// a widget named "BUTTON" shows a toast for five seconds.
#pragma once

#include "TestBase.h"
#include "base/XObserver.h"
#include "base/XOrderedList.h"
#include "base/XPath.h"
#include "base/XVector.h"
#include "graphic/scene/GRPDrawable.h"
#include "graphic/scene/GRPElement.h"

class GRPPASS;
class GRPSCENE;
class UIMANAGER;
class UIWIDGET;
class UIWIDGETBUTTON;
class UIWIDGETCREATORHELPER;

#define TESTBASEUI_FOLDER u"UI"

// Ascending render priority; elements of equal priority keep the order in
// which they came. Never answers 0.
class UICOMPARATOR : public XCOMPARATOR<GRPDRAWABLE>
{
 public:
  int Compare(GRPDRAWABLE* first, GRPDRAWABLE* second) override;
};

// A pass's element list kept in UICOMPARATOR's order.
class UIELEMENTORDER : public GRPELEMENTLIST
{
 public:
  bool Add(GRPELEMENT* element) override;

 private:
  UICOMPARATOR order;
};

class TESTBASEUI : public TESTBASE, public XOBSERVER
{
 public:
  explicit TESTBASEUI(GRPAPPLICATION* owner);
  // Unsubscribes from the manager's UI events, deletes the creator, then
  // the manager with the whole board. The UI scene stays with the renderer.
  ~TESTBASEUI() override;

  // Fonts, manager, UI scene, drawer and board; false (and the program
  // ends) when a font cannot be loaded or a part cannot be made.
  bool IniResources() override;
  bool EndResources() override { return true; }
  // The manager's frame, F1/F2, and placing or deleting chips.
  bool Update() override;

  // The UI events the manager publishes: the delete switch and "BUTTON".
  void HandleEvent(XEVENT* event) override;

  // Gives the pass a new list in UICOMPARATOR's order, which it owns.
  static void UseUIElementOrder(GRPPASS* pass);

  UIMANAGER* GetManager() { return manager; }
  GRPSCENE* GetUIScene() { return uiscene; }
  bool IsDeleteMode() const { return deletemode; }
  XVECTOR<UIWIDGET*>* GetPlacedChips() { return &placed; }

 private:
  bool LoadFonts();
  bool BuildBoard();
  // Whether the name holds one of the target cells' names.
  static bool IsTarget(XSTRING* name);

  GRPSCENE* uiscene;
  XPATH fontpath;
  UIMANAGER* manager;
  UIWIDGETCREATORHELPER* creator;
  bool deletemode;
  XVECTOR<UIWIDGET*> placed;
  UIWIDGETBUTTON* deletebutton;
};
