// The owner of one widget tree: the root, the UI design size and the screen
// size, the pointer and buttons read through UIINPUT, the per-frame
// geometry, hit-test and interaction passes, the deletion queue, the
// optional pointer image, and the publication of the UI events that reach
// the root (type 0x1000 on the manager's own subject).
#pragma once

#include <cstdint>

#include "base/XObserver.h"
#include "base/XSubject.h"
#include "base/XVector.h"

class GRPSCREEN;
class INPDEVICE;
class INPMANAGER;
class UI3DOBJECTLOADER;
class UISTYLE;
class UIWIDGET;
class UIWIDGETCREATORHELPER;
class UIWIDGETIMAGE;
class UIMANAGER;

// Per-frame answers about button ids (0 to 127) and the pointer, from the
// keyboard, mouse and touch devices of the input manager.
class UIINPUT
{
 public:
  static constexpr int NBUTTONS = 128;

  // Looks the keyboard (1), mouse (2) and touch (4) devices up once.
  UIINPUT(INPMANAGER* inputmanager, GRPSCREEN* screen);
  virtual ~UIINPUT();

  UIINPUT(const UIINPUT&) = delete;
  UIINPUT& operator=(const UIINPUT&) = delete;

  // Reads every button and the pointer; the previous states are kept.
  void Update();

  bool IsDown(int id);
  bool IsJustPressed(int id);
  bool IsJustReleased(int id);
  // Down now and at the previous update, and held for more than 300 ms.
  bool IsLongPress(int id);
  // Pixels of the window, y from the bottom.
  void GetCursorPosition(float* x, float* y);

  bool IsTouchActive() const { return touchactive; }
  bool WasTouchActive() const { return previoustouchactive; }

 private:
  // The keyboard's button of the id, else the mouse's, else null.
  class INPBUTTON* FindButton(int id);

  INPMANAGER* inputmanager;
  GRPSCREEN* screen;
  XVECTOR<bool> current;
  XVECTOR<bool> previous;
  INPDEVICE* keyboard;
  INPDEVICE* mouse;
  INPDEVICE* touch;
  float cursorx;
  float cursory;
  bool touchactive;
  bool previoustouchactive;
};

// Widgets are built in code: the factory makes none.
class UIFACTORY
{
 public:
  UIFACTORY() {}
  virtual ~UIFACTORY() {}
  UIWIDGET* CreateWidget(const XCHAR* description, UIMANAGER* manager, UIWIDGET* parent) { return nullptr; }
};

class UIMANAGER : public XOBSERVER, public XSUBJECT
{
 public:
  // Registers the UI event type on the manager's subject, then makes the
  // factory, the input, the 3D loader and the pointer image, each only when
  // the one before could be made.
  UIMANAGER(INPMANAGER* inputmanager, GRPSCREEN* screen);
  // Withdraws the manager's own event registration and its subscription to
  // the screen, deletes the pointer image, the loader, the tree, the
  // factory and the input, and the widgets still queued for deletion.
  // Widgets that outlive it (kept outside its tree) are left without a
  // manager, so deleting them later does not call into it.
  ~UIMANAGER() override;

  UIMANAGER(const UIMANAGER&) = delete;
  UIMANAGER& operator=(const UIMANAGER&) = delete;

  // Publishes UI events that reach the root; a screen-size event marks the
  // tree for relayout.
  void HandleEvent(XEVENT* event) override;

  // Stores the root and makes it parentless (its SetParent(null) answer).
  bool SetRoot(UIWIDGET* widget);
  UIWIDGET* GetRoot() { return root; }

  void SetScreenSize(uint32_t width, uint32_t height);
  // The design size; the height then follows the screen's proportions
  // (width / screen aspect), so SetScreenSize comes first.
  void SetUISize(uint32_t width, uint32_t height);
  uint32_t GetUIWidth() const { return uiwidth; }
  uint32_t GetUIHeight() const { return uiheight; }
  float GetUIAspect() const { return uiaspect; }
  uint32_t GetScreenWidth() const { return screenwidth; }
  uint32_t GetScreenHeight() const { return screenheight; }
  float GetScreenAspect() const { return screenaspect; }
  void SetScreenScale(float value) { screenscale = value; }
  float GetScreenScale() const { return screenscale; }

  void SetShowPointer(bool value) { showpointer = value; }
  bool GetShowPointer() const { return showpointer; }
  UIWIDGETIMAGE* GetPointerImage() { return pointerimage; }

  // Links the drawing style both ways.
  void SetStyleDrawer(UISTYLE* drawer);
  UISTYLE* GetStyleDrawer() { return styledrawer; }
  void SetCreatorHelper(UIWIDGETCREATORHELPER* helper) { creator = helper; }
  UIWIDGETCREATORHELPER* GetCreatorHelper() { return creator; }

  UIINPUT* GetInput() { return input; }
  UIFACTORY* GetFactory() { return factory; }
  UI3DOBJECTLOADER* GetObjectLoader() { return objectloader; }
  UIWIDGET* GetHovered() { return hovered; }
  void SetRelayout(bool value) { relayout = value; }
  bool GetRelayout() const { return relayout; }

  // The widget is removed from its parent and deleted at the start of the
  // next Update; a widget already queued is not queued again.
  bool QueueDelete(UIWIDGET* widget);
  XVECTOR<UIWIDGET*>* GetDeleteQueue() { return &deletequeue; }

  // The open combo box: only it and its subtree can be hit while set.
  // Set only while the slot is empty; closed only by the widget it holds.
  bool SetOpenComboBox(UIWIDGET* combobox) { return TakeSlot(opencombobox, combobox); }
  bool CloseComboBox(UIWIDGET* combobox) { return FreeSlot(opencombobox, combobox); }
  UIWIDGET* GetOpenComboBox() { return opencombobox; }
  // A container took the widget out of its child list. An open combo box
  // that is the widget or lies below it can no longer be hit, so it could
  // never close: the slot is emptied. A child taken out by index or by name
  // (keepsparent) keeps its parent pointer: the manager remembers it, and
  // clears that pointer when the former parent is deleted.
  void WidgetLeftTree(UIWIDGET* widget, bool keepsparent);
  bool SetCapture(UIWIDGET* widget) { return TakeSlot(capture, widget); }
  bool ReleaseCapture(UIWIDGET* widget) { return FreeSlot(capture, widget); }
  UIWIDGET* GetCapture() { return capture; }

  UIWIDGET* CreateWidget(const XCHAR* description, UIWIDGET* parent);

  // The deletion queue, the input, then geometry, hit test and interaction.
  bool Update();
  // The visual pass of the tree, then the pointer image.
  bool UpdateVisuals();

 private:
  // A widget's constructor and destructor tell its manager that it is made
  // and that it is gone.
  friend class UIWIDGET;

  static bool TakeSlot(UIWIDGET*& slot, UIWIDGET* widget);
  static bool FreeSlot(UIWIDGET*& slot, UIWIDGET* widget);
  // Removes every queued widget from its parent and deletes it.
  void DeleteQueued();
  // Forgets a widget that is being deleted, however it goes: it leaves the
  // deletion queue, the root, hovered, open combo box and capture slots
  // that name it are emptied, and queued widgets and children taken out by
  // index or by name that still name it as their parent lose that parent.
  void WidgetGone(UIWIDGET* widget);
  // Links a new widget into the manager's list of live widgets, whose
  // survivors learn at the manager's end that it is gone.
  void WidgetMade(UIWIDGET* widget);
  // Hands a raised relayout flag to the root.
  void PassRelayoutToRoot();

  UIFACTORY* factory;
  UIWIDGET* root;
  UIINPUT* input;
  INPMANAGER* inputmanager;
  GRPSCREEN* screen;
  XVECTOR<UIWIDGET*> deletequeue;
  // Children taken out of a container by index or by name: they keep their
  // parent pointer until the parent goes.
  XVECTOR<UIWIDGET*> detached;
  uint32_t uiwidth;
  uint32_t uiheight;
  float uiaspect;
  uint32_t screenwidth;
  uint32_t screenheight;
  float screenaspect;
  float screenscale;
  bool relayout;
  bool showpointer;
  UISTYLE* styledrawer;
  UIWIDGETCREATORHELPER* creator;
  UI3DOBJECTLOADER* objectloader;
  UIWIDGET* hovered;
  UIWIDGET* opencombobox;
  UIWIDGET* capture;
  UIWIDGETIMAGE* pointerimage;
  // The first of the live widgets made for this manager.
  UIWIDGET* widgets;
};
