/*
 * UIINPUT keeps two 128-entry button-state vectors. Each Update copies the current vector into the
 * previous one before reading the devices again, so the press and release questions compare two
 * updates. UIMANAGER drives the tree once per frame: Update deletes queued widgets, reads input,
 * then runs geometry, hit test and interaction on the root, and UpdateVisuals runs the visual pass
 * and places the pointer image. Widgets tell the manager when they are made, leave the tree and
 * go, so it can empty its slots, queue and detached list of them.
 */
#include "UIManager.h"

#include <new>

#include "UI3DObjectLoader.h"
#include "UIStyle.h"
#include "UIWidget.h"
#include "UIWidgetImage.h"
#include "base/XDebugCtrl.h"
#include "base/XPublisher.h"
#include "graphic/render/GRPScreen.h"
#include "input/INPButton.h"
#include "input/INPCursor.h"
#include "input/INPDevice.h"
#include "input/INPManager.h"

// --- UIINPUT ----------------------------------------------------------------

UIINPUT::UIINPUT(INPMANAGER* inputmanager, GRPSCREEN* screen)
    : inputmanager(inputmanager),
      screen(screen),
      keyboard(nullptr),
      mouse(nullptr),
      touch(nullptr),
      cursorx(0.0f),
      cursory(0.0f),
      touchactive(false),
      previoustouchactive(false)
{
  // Without an input manager every device stays null, and only the button vectors are filled.
  if (inputmanager)
  {
    keyboard = inputmanager->GetDevice(INPDEVICE_TYPE_KEYBOARD);
    mouse = inputmanager->GetDevice(INPDEVICE_TYPE_MOUSE);
    touch = inputmanager->GetDevice(INPDEVICE_TYPE_TOUCH);
  }
  // Each vector gets one false entry per button id, so Set and Get below can index by id directly.
  for (int c = 0; c < NBUTTONS; c++)
  {
    current.Add(false);
    previous.Add(false);
  }
}

UIINPUT::~UIINPUT()
{
  current.DeleteAll();
  previous.DeleteAll();
}

INPBUTTON* UIINPUT::FindButton(int id)
{
  INPBUTTON* button = keyboard ? keyboard->GetButton(id) : nullptr;
  if (!button && mouse) button = mouse->GetButton(id);
  return button;
}

void UIINPUT::Update()
{
  // The states of the last update become the previous ones, and every button starts up again; a
  // button that no device has stays up.
  for (uint32_t c = 0; c < (uint32_t)NBUTTONS; c++)
  {
    previous.Set(c, current.Get(c));
    current.Set(c, false);
  }
  for (int id = 0; id < NBUTTONS; id++)
  {
    INPBUTTON* button = FindButton(id);
    if (!button) continue;
    // The second read sees a release that waited for the first.
    button->IsPressed();
    current.Set((uint32_t)id, button->IsPressed());
  }
  if (mouse)
  {
    // Cursor 1 of the mouse gives the pointer; a touch below can overwrite it in the same update.
    INPCURSOR* cursor = mouse->GetCursor(1);
    if (cursor)
    {
      cursorx = cursor->GetX();
      cursory = cursor->GetY();
    }
  }
  previoustouchactive = touchactive;
  INPCURSOR* finger = touch ? touch->GetCursor(2) : nullptr;
  if (finger)
  {
    INPCURSORMOTION* motion = finger->GetMotion();
    INPPATHPOINT* last = motion->GetLastPoint();
    if (last)
    {
      cursorx = last->GetX();
      cursory = last->GetY();
      XTRACE_PRINTCOLOR(0x81, u"Cursor Pos: %f | %f", cursorx, cursory);
      // A touch is reported as button id 107 being down, so the press questions work for it as for
      // any button.
      current.Set(107, true);
      touchactive = true;
    }
    else if (motion->IsActive())
    {
      current.Set(107, true);
      touchactive = true;
    }
    // An ended motion clears the flag even when a last point was seen in this same update;
    // WasTouchActive keeps the earlier value.
    if (!motion->IsActive()) touchactive = false;
    // The points are dropped so that the next update sees only new ones.
    motion->DeleteAllPoints();
  }
}

bool UIINPUT::IsDown(int id)
{
  // Ids outside 0 to 127 are never down.
  if (id < 0 || id >= NBUTTONS) return false;
  return current.Get((uint32_t)id);
}

bool UIINPUT::IsJustPressed(int id)
{
  if (id < 0 || id >= NBUTTONS) return false;
  // Example: a button that is down now and was up at the previous update answers true for that one
  // update only.
  return current.Get((uint32_t)id) && !previous.Get((uint32_t)id);
}

bool UIINPUT::IsJustReleased(int id)
{
  if (id < 0 || id >= NBUTTONS) return false;
  return !current.Get((uint32_t)id) && previous.Get((uint32_t)id);
}

bool UIINPUT::IsLongPress(int id)
{
  if (id < 0 || id >= NBUTTONS) return false;
  if (!current.Get((uint32_t)id) || !previous.Get((uint32_t)id)) return false;
  INPBUTTON* button = FindButton(id);
  // Example: a button held for 350 ms across two updates answers true; at 300 ms it does not.
  return button && button->GetPressTime() > 300;
}

void UIINPUT::GetCursorPosition(float* x, float* y)
{
  if (x) *x = cursorx;
  if (y) *y = cursory;
}

// --- UIMANAGER --------------------------------------------------------------

UIMANAGER::UIMANAGER(INPMANAGER* inputmanager, GRPSCREEN* screen)
    : factory(nullptr),
      root(nullptr),
      input(nullptr),
      inputmanager(inputmanager),
      screen(screen),
      uiwidth(0),
      uiheight(0),
      uiaspect(0.0f),
      screenwidth(0),
      screenheight(0),
      screenaspect(0.0f),
      screenscale(0.0f),
      relayout(true),
      showpointer(false),
      styledrawer(nullptr),
      creator(nullptr),
      objectloader(nullptr),
      hovered(nullptr),
      opencombobox(nullptr),
      capture(nullptr),
      pointerimage(nullptr),
      widgets(nullptr)
{
  // Duplicates are refused, so QueueDelete of a widget that is already queued returns false.
  deletequeue.SetAllowDuplicates(false);
  RegisterEvent(UIEVENT_TYPE);
  factory = new (std::nothrow) UIFACTORY();
  // Each later part is made only if the earlier one was; a failure leaves the rest null.
  if (!factory) return;
  input = new (std::nothrow) UIINPUT(inputmanager, screen);
  if (!input) return;
  objectloader = new (std::nothrow) UI3DOBJECTLOADER();
  if (!objectloader) return;
  pointerimage = new (std::nothrow) UIWIDGETIMAGE(u"Mouse", this);
  if (!pointerimage) return;
  pointerimage->SetImage(u"cursor.png", nullptr);
  // This size is replaced by 64 by 64 whenever the pointer is drawn.
  pointerimage->SetSize(271, 393);
}

UIMANAGER::~UIMANAGER()
{
  // Only the manager's own registration and subscription go: the rest of
  // the program keeps its events.
  DeRegisterEvent(UIEVENT_TYPE);
  if (screen) UnSubscribeEvent(GRPXEVENT_TYPE_SCREEN_CHANGESIZE, screen);
  if (styledrawer && styledrawer->GetManager() == this) styledrawer->SetManager(nullptr);

  delete pointerimage;
  pointerimage = nullptr;
  delete objectloader;
  objectloader = nullptr;
  // The root and hovered slots are emptied first, so no slot names a widget while the tree is
  // being freed.
  UIWIDGET* tree = root;
  root = nullptr;
  hovered = nullptr;
  delete tree;
  delete factory;
  factory = nullptr;
  delete input;
  input = nullptr;

  // What still waits in the queue lies outside the tree: its deletion was
  // asked for, so it is done here rather than leaked.
  DeleteQueued();
  deletequeue.DeleteAll();

  // What is left was kept outside the tree (taken out of it, or never put
  // in): it stays the application's to delete, with no manager to call.
  detached.DeleteAll();
  // Each survivor is unhooked in turn; the head advances before the widget's own links are
  // cleared.
  while (widgets)
  {
    UIWIDGET* widget = widgets;
    widgets = widget->nextofmanager;
    widget->previousofmanager = nullptr;
    widget->nextofmanager = nullptr;
    widget->manager = nullptr;
  }
}

void UIMANAGER::HandleEvent(XEVENT* event)
{
  if (!event) return;
  if (event->GetEventType() == UIEVENT_TYPE)
  {
    // An event of the UI type that is not a UIEVENT is ignored.
    UIEVENT* uievent = dynamic_cast<UIEVENT*>(event);
    if (!uievent) return;
    // The copy travels with the manager as its subject.
    UIEVENT copy(static_cast<XSUBJECT*>(this), UIEVENT_TYPE);
    copy.SetSubType(uievent->GetSubType());
    copy.SetWidget(uievent->GetWidget());
    copy.SetFlags(uievent->GetFlags());
    // Only the subtype, the widget and the flags of the original are carried over.
    PostEvent(&copy);
    return;
  }
  if (event->GetEventType() == GRPXEVENT_TYPE_SCREEN_CHANGESIZE && root) root->SetLayoutChanged(true);
}

bool UIMANAGER::SetRoot(UIWIDGET* widget)
{
  // The root is stored even when SetParent then fails; a null widget clears the root and succeeds.
  root = widget;
  if (!widget) return true;
  return widget->SetParent(nullptr);
}

void UIMANAGER::SetScreenSize(uint32_t width, uint32_t height)
{
  screenwidth = width;
  screenheight = height;
  // A zero height gives an aspect of 0.
  screenaspect = height ? (float)width / (float)height : 0.0f;
}

void UIMANAGER::SetUISize(uint32_t width, uint32_t height)
{
  uiwidth = width;
  uiheight = height;
  uiaspect = height ? (float)width / (float)height : 0.0f;
  // Without a screen size the height is kept as given.
  if (screenaspect > 0.0f) uiheight = (uint32_t)((float)width / screenaspect);
}

void UIMANAGER::SetStyleDrawer(UISTYLE* drawer)
{
  styledrawer = drawer;
  if (drawer) drawer->SetManager(this);
}

bool UIMANAGER::QueueDelete(UIWIDGET* widget)
{
  // A null or already queued widget is refused, and the widget's flag is left as it was.
  if (!widget || !deletequeue.Add(widget)) return false;
  widget->SetQueuedForDelete(true);
  return true;
}

void UIMANAGER::WidgetMade(UIWIDGET* widget)
{
  if (!widget) return;
  widget->previousofmanager = nullptr;
  // New widgets go in front, so the list runs from newest to oldest.
  widget->nextofmanager = widgets;
  if (widgets) widgets->previousofmanager = widget;
  widgets = widget;
}

void UIMANAGER::WidgetGone(UIWIDGET* widget)
{
  if (!widget) return;
  // A widget with no predecessor is unlinked only if it is the head; one that was never linked
  // leaves the head alone.
  if (widget->previousofmanager)
    widget->previousofmanager->nextofmanager = widget->nextofmanager;
  else if (widgets == widget)
    widgets = widget->nextofmanager;
  if (widget->nextofmanager) widget->nextofmanager->previousofmanager = widget->previousofmanager;
  widget->previousofmanager = nullptr;
  widget->nextofmanager = nullptr;
  if (widget->IsQueuedForDelete())
  {
    // A widget deleted while it is queued leaves the queue, so DeleteQueued never deletes it a
    // second time.
    deletequeue.Delete(widget);
    widget->SetQueuedForDelete(false);
  }
  if (root == widget) root = nullptr;
  if (hovered == widget) hovered = nullptr;
  if (opencombobox == widget) opencombobox = nullptr;
  if (capture == widget) capture = nullptr;
  // A child taken out of the list by index or by name keeps its parent
  // pointer; queued or not, it must not reach that parent after it is gone.
  for (uint32_t c = 0; c < deletequeue.GetSize(); c++)
  {
    UIWIDGET* queued = deletequeue.GetUnchecked(c);
    if (queued && queued->GetParent() == widget) queued->SetParentOnly(nullptr);
  }
  // The list is walked backwards because DeleteIndex moves the later entries down. The widget
  // itself and its former children leave the list, but only the children lose their parent
  // pointer.
  for (uint32_t c = detached.GetSize(); c-- > 0;)
  {
    UIWIDGET* former = detached.GetUnchecked(c);
    if (former != widget && former->GetParent() != widget) continue;
    if (former != widget) former->SetParentOnly(nullptr);
    detached.DeleteIndex(c);
  }
}

void UIMANAGER::WidgetLeftTree(UIWIDGET* widget, bool keepsparent)
{
  if (!widget) return;
  // A widget is remembered once, and only while it still has a parent.
  if (keepsparent && widget->GetParent() && detached.Find(widget) < 0) detached.Add(widget);
  // Walks up from the open combo box; meeting the widget means the box is the widget or lies in
  // its subtree.
  for (UIWIDGET* above = opencombobox; above; above = above->GetParent())
    if (above == widget)
    {
      opencombobox = nullptr;
      break;
    }
}

bool UIMANAGER::TakeSlot(UIWIDGET*& slot, UIWIDGET* widget)
{
  // A taken slot is not overwritten, even by the same widget.
  if (slot) return false;
  slot = widget;
  return true;
}

bool UIMANAGER::FreeSlot(UIWIDGET*& slot, UIWIDGET* widget)
{
  // Only the widget that holds the slot can free it.
  if (slot != widget) return false;
  slot = nullptr;
  return true;
}

UIWIDGET* UIMANAGER::CreateWidget(const XCHAR* description, UIWIDGET* parent)
{
  // Null when no factory could be made.
  return factory ? factory->CreateWidget(description, this, parent) : nullptr;
}

void UIMANAGER::DeleteQueued()
{
  // One at a time from the front: deleting a widget unqueues its queued
  // descendants, which shortens the queue under the loop. Each deleted
  // widget empties the slots that name it (WidgetGone).
  while (!deletequeue.IsEmpty())
  {
    UIWIDGET* widget = deletequeue.Get(0);
    deletequeue.DeleteIndex(0);
    if (!widget) continue;
    widget->SetQueuedForDelete(false);
    // The widget is taken out of its parent first, so the parent does not keep a pointer to it
    // after the delete.
    if (widget->GetParent()) widget->GetParent()->RemoveChild(widget);
    delete widget;
  }
}

void UIMANAGER::PassRelayoutToRoot()
{
  // With no root or a cleared flag nothing happens; otherwise the flag is handed over once.
  if (!root || !relayout) return;
  root->SetLayoutChanged(true);
  relayout = false;
}

bool UIMANAGER::Update()
{
  // Queued widgets go before anything reads the tree, so no pass below meets one.
  DeleteQueued();

  if (input) input->Update();
  if (!root) return true;
  PassRelayoutToRoot();
  root->ComputeExtent();
  root->UpdateAbsoluteGeometry();
  root->UpdateRelativeGeometry();
  // The hovered widget is found again at every update from the fresh geometry.
  hovered = root->HitTest(false, 1.0f, 0.0f, 0.0f);
  root->UpdateInteraction(0);
  return true;
}

bool UIMANAGER::UpdateVisuals()
{
  if (root)
  {
    PassRelayoutToRoot();
    uint32_t counter = 0;
    root->Update(&counter);
  }
  if (showpointer && pointerimage)
  {
    float px = 0.0f, py = 0.0f;
    if (input) input->GetCursorPosition(&px, &py);
    const float sw = (float)screenwidth;
    const float sh = (float)screenheight;
    const float w = (float)uiwidth;
    const float h = (float)uiheight;
    // Maps window pixels to UI units and turns y over. Example: a screen of 1920 by 1080, a UI of
    // 1280 by 720 and the pointer at 960, 270 give 640, 540. A zero screen size puts the pointer
    // at 0.
    pointerimage->SetPosition(sw != 0.0f ? (int)(w * px / sw) : 0, sh != 0.0f ? (int)(h - h * py / sh) : 0);
    pointerimage->SetSize(64, 64);
    // The pointer runs the same passes as the tree, on its own and after the tree.
    pointerimage->UpdateInteraction(0);
    pointerimage->UpdateRelativeGeometry();
    pointerimage->UpdateAbsoluteGeometry();
    uint32_t counter = 0;
    pointerimage->Update(&counter);
  }
  return true;
}
