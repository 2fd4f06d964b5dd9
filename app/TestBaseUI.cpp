/*
 * Builds and runs the widget test's board. IniResources loads four fonts and makes the UI manager
 * and a second scene with an orthographic viewport whose pass keeps elements in render-priority
 * order. It then adds the style drawer pass and a root form, and BuildBoard fills that root with
 * the background, the exclusive chip group, 36 number cells, the delete switch and the other named
 * cells. Each frame Update passes the window size to the manager and runs it; while the left
 * button is down over a container, it either places a chip over a target cell or, in delete mode,
 * removes a placed chip. HandleEvent gets the manager's UI events through the subscription made at
 * the end of IniResources; it switches delete mode from the switch's flags and shows a toast for a
 * widget named BUTTON.
 */
#include "TestBaseUI.h"

#include <new>

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPRenderer.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPXEvent.h"
#include "input/INPButton.h"
#include "input/INPDevice.h"
#include "input/INPManager.h"
#include "ui/UIManager.h"
#include "ui/UIStyleDrawer.h"
#include "ui/UIWidgetButton.h"
#include "ui/UIWidgetContainer.h"
#include "ui/UIWidgetCreatorHelper.h"
#include "ui/UIWidgetDialog.h"
#include "ui/UIWidgetForm.h"
#include "ui/UIWidgetImage.h"
#include "ui/UIWidgetLayout.h"
#include "ui/UIWidgetListContainer.h"

namespace
{
// The design size of the board.
constexpr uint32_t kUIWidth = 1920;
constexpr uint32_t kUIHeight = 1080;
// Side of a chip and of each number cell; number cells sit 134 apart, which leaves a 4-unit gap
// between them.
constexpr int kChip = 130;
constexpr int kLeftButton = 107;
constexpr int kF1 = 91;
constexpr int kF2 = 92;

// Names that make a pressed widget a target cell, in the order tested.
const XCHAR* const kTargets[] = {u"number", u"121", u"221",   u"321",     u"1D",    u"2D",    u"3D",
                                 u"118",    u"1936", u"PARES", u"IMPARES", u"ROJO", u"NEGRO", u"0"};

// Position and size of one named cell, in the 1920 x 1080 design units.
struct CELL
{
  const XCHAR* name;
  int x, y;
  uint32_t width, height;
};
// The cells after the number cells, in the order they are added.
const CELL kCells[] = {
    {u"0", 23, 393, 130, 402},       {u"121", 1765, 393, 130, 130},   {u"221", 1765, 527, 130, 130},
    {u"321", 1765, 661, 130, 130},   {u"1D", 157, 796, 536, 130},     {u"2D", 693, 796, 536, 130},
    {u"3D", 1229, 796, 536, 130},    {u"118", 157, 930, 268, 130},    {u"PARES", 425, 930, 268, 130},
    {u"ROJO", 693, 930, 268, 130},   {u"NEGRO", 961, 930, 268, 130},  {u"1936", 1229, 930, 268, 130},
    {u"IMPARES", 1497, 930, 268, 130},
};

// A font file in the font folder and the name it is loaded under.
struct FONT
{
  const XCHAR* file;
  const XCHAR* name;
};
// The drawer asks for these four names.
const FONT kFonts[] = {{u"GOTHIC.TTF", u"UI"},
                       {u"GOTHICB.TTF", u"UI-Bold"},
                       {u"GOTHICI.TTF", u"UI-Italic"},
                       {u"GOTHICBI.TTF", u"UI-Bold-Italic"}};
}  // namespace

// ---- Element order ----------------------------------------------------------------

int UICOMPARATOR::Compare(GRPDRAWABLE* first, GRPDRAWABLE* second)
{
  // Anything that is not a GRPELEMENT answers -1, so it never goes ahead of another element.
  GRPELEMENT* a = dynamic_cast<GRPELEMENT*>(first);
  GRPELEMENT* b = dynamic_cast<GRPELEMENT*>(second);
  // Priorities 100 and 400: Compare(100, 400) answers 1, so the lower one goes first; equal
  // priorities answer -1.
  if (a && b && a->GetRenderPriority() < b->GetRenderPriority()) return 1;
  return -1;
}

bool UIELEMENTORDER::Add(GRPELEMENT* element)
{
  // Inserts before the first node the new element must precede: in a list of priorities 1, 3, 3 a
  // new 2 goes before the first 3, and a new 3 passes all three.
  for (XLISTDATA<GRPELEMENT*>* node = first; node; node = node->next)
  {
    if (order.Compare(element, node->element) == 1) return InsertBefore(node, element);
  }
  // No such node: the element goes to the tail through the base list's Add.
  return XLIST<GRPELEMENT*>::Add(element);
}

void TESTBASEUI::UseUIElementOrder(GRPPASS* pass)
{
  if (!pass) return;
  pass->AdoptElements(new (std::nothrow) UIELEMENTORDER());
}

// ---- Life cycle -------------------------------------------------------------------

TESTBASEUI::TESTBASEUI(GRPAPPLICATION* owner)
    : TESTBASE(owner), uiscene(nullptr), manager(nullptr), creator(nullptr), deletemode(false), deletebutton(nullptr)
{
}

TESTBASEUI::~TESTBASEUI()
{
  // Unsubscribed first, while the manager still exists, so no UI event reaches this object while
  // it is being torn down.
  if (manager) UnSubscribeEvent(UIEVENT_TYPE, manager);
  delete creator;
  creator = nullptr;
  if (manager)
  {
    // The drawer stays with the renderer's scene: it must not draw a tree
    // that is gone.
    if (UISTYLE* drawer = manager->GetStyleDrawer()) drawer->SetManager(nullptr);
    delete manager;
  }
  manager = nullptr;
  placed.DeleteAll();
}

bool TESTBASEUI::LoadFonts()
{
  GRPFONTATTRIBUTES attributes;
  attributes.quality = 5;
  attributes.extrude = 0.0f;
  attributes.back = false;
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* fonts = builder ? builder->GetFontManager() : nullptr;
  for (const FONT& font : kFonts)
  {
    // fontpath is a member, so the path text handed to Load is rebuilt for each font in the same
    // object.
    fontpath.Create(6, 1, font.file);
    // The first font that fails ends the loop; the fonts loaded before it are not unloaded here.
    if (!fonts || !fonts->Load(fontpath.Get(), font.name, &attributes))
    {
      XTRACE_PRINTCOLOR(0x81, u"TTF file not loaded!");
      return false;
    }
  }
  return true;
}

bool TESTBASEUI::IniResources()
{
  GRPSCENE* mainscene = owner ? owner->GetMainScene() : nullptr;
  // Without a main scene there is no screen to size the UI against, so nothing is made.
  if (!mainscene) return false;
  SetResourceLocation(TESTBASEUI_FOLDER);
  if (!LoadFonts()) return false;

  GRPSCREEN* screen = mainscene->GetScreen();
  manager = new (std::nothrow) UIMANAGER(INPMANAGER::GetInstance(), screen);
  if (!manager) return false;
  uiscene = new (std::nothrow) GRPSCENE(screen);
  if (!uiscene) return false;
  creator = new (std::nothrow) UIWIDGETCREATORHELPER(manager);
  if (!creator) return false;
  manager->SetCreatorHelper(creator);
  if (screen) manager->SubscribeEvent(GRPXEVENT_TYPE_SCREEN_CHANGESIZE, screen);
  manager->SetShowPointer(false);

  uiscene->CreateViewport(GRPSCENE_SETUP_ALL);
  // Set up right after the viewport is made, so every element added to this pass later is kept in
  // render-priority order.
  UseUIElementOrder(uiscene->GetCurrentPass());
  GRPVIEWPORT* viewport = uiscene->GetViewport();
  GRPCAMERA* camera = uiscene->GetCamera();
  GRPRENDERER* renderer = owner->GetRenderer();
  // The scene is deleted here because no renderer holds it yet; the manager and creator stay and
  // the destructor frees them.
  if (!viewport || !camera || !renderer)
  {
    delete uiscene;
    uiscene = nullptr;
    return false;
  }
  viewport->SetSize(1.0f, 1.0f);
  viewport->SetPosition(0.0f, 0.0f);
  viewport->SetProjection(GRPPROJECTIONTYPE_ORTHO);
  viewport->UpdatePerspective();
  viewport->UpdateProjection();
  renderer->SetClearColor(GRPCOLOR(1.0f, 0.1f, 0.1f, 1.0f));
  camera->SetPosition(0.0f, 0.0f, 150.0f);
  if (camera->GetTarget()) camera->GetTarget()->SetPosition(0.0f, 0.0f, 0.0f);
  if (!renderer->AddScene(uiscene))
  {
    delete uiscene;
    uiscene = nullptr;
    return false;
  }

  // Two scene units to a pixel: the drawer's convention.
  float width = 0.0f, height = 0.0f;
  viewport->GetWindowSize(width, height);
  // Example: a 1280 x 720 window gives a half width of 1280, so the visible width spans 2560 scene
  // units, two to a pixel.
  viewport->SetHalfWidth(width);
  viewport->UpdatePerspective();
  // The manager maps the 1920 x 1080 design size onto these pixels; Update sets the screen size
  // again every frame, so a resized window is followed.
  manager->SetScreenSize((uint32_t)width, (uint32_t)height);
  manager->SetUISize(kUIWidth, kUIHeight);
  if (screen) manager->SetScreenScale(screen->GetScale());

  UISTYLEDRAWER* drawer = new (std::nothrow) UISTYLEDRAWER(uiscene, u"UIDRAWER");
  if (!drawer) return false;
  drawer->SetPriority(400);
  drawer->SetDebug(false);
  manager->SetStyleDrawer(drawer);
  uiscene->AddPass(drawer, false);

  UIWIDGETFORM* root = new (std::nothrow) UIWIDGETFORM(u"MainWindow", manager);
  if (!root) return false;
  root->SetPosition(0, 0);
  root->SetSize(1, 1);
  root->SetText(u"MainWindow");
  root->SetLocked(false);
  manager->SetRoot(root);

  // Subscribed only once the root exists, so HandleEvent never sees events from a board without a
  // root.
  SubscribeEvent(UIEVENT_TYPE, manager);
  // BuildBoard always answers true; a widget that cannot be made is simply left out.
  return BuildBoard();
}

bool TESTBASEUI::BuildBoard()
{
  UIWIDGET* root = manager->GetRoot();
  auto place = [](UIWIDGETCONTAINER* widget, int x, int y, uint32_t width, uint32_t height) {
    widget->SetPosition(x, y);
    widget->SetSize(width, height);
  };
  // Each cell is an empty, pressable and hoverable container; its name is what IsTarget checks
  // when it is pressed.
  auto cell = [&](const XCHAR* name, int x, int y, uint32_t width, uint32_t height) {
    UIWIDGETCONTAINER* target = new (std::nothrow) UIWIDGETCONTAINER(name, manager);
    if (!target) return;
    place(target, x, y, width, height);
    target->SetPressable(true);
    target->SetHoverable(true);
    root->AddChild(target);
  };

  UIWIDGETIMAGE* background = new (std::nothrow) UIWIDGETIMAGE(u"Image", manager);
  if (background)
  {
    background->SetImage(u"Prueba_04.png", nullptr);
    place(background, 0, 0, kUIWidth, kUIHeight);
    root->AddChild(background);
  }

  // Update finds this group through the name "Exclusive", so that name must stay as it is.
  UIWIDGETEXCLUSIVECONTAINER* group = new (std::nothrow) UIWIDGETEXCLUSIVECONTAINER(u"Exclusive", manager);
  if (group)
  {
    place(group, 0, 0, 1, 1);
    const XCHAR* const off[] = {u"ficha_01_off.png", u"ficha_02_off.png", u"ficha_03_off.png", u"ficha_04_off.png"};
    const XCHAR* const on[] = {u"ficha_01_on.png", u"ficha_02_on.png", u"ficha_03_on.png", u"ficha_04_on.png"};
    int x = 703;
    for (int c = 0; c < 4; c++)
    {
      UIWIDGETBUTTON* chip = creator->CreateButton(nullptr, off[c], off[c], on[c]);
      if (!chip) continue;
      chip->SetToggle(true);
      place(chip, x, 236, kChip, kChip);
      // Chips are 128 apart, so neighbours overlap by two units: x runs 703, 831, 959, 1087.
      x += kChip - 2;
      group->AddChild(chip);
    }
    root->AddChild(group);
  }

  // Names run number_1 to number_36; row 0 is at y 661, so number_14 (r 1, c 1) sits at x 291, y
  // 527.
  int counter = 1;
  for (int r = 0; r < 3; r++)
  {
    for (int c = 0; c < 12; c++)
    {
      XSTRING name;
      name.Format(u"number_%d", counter++);
      cell(name.Get(), 157 + 134 * c, 661 - 134 * r, kChip, kChip);
    }
  }

  // Kept in deletebutton so that HandleEvent can recognise the switch by its pointer.
  deletebutton = creator->CreateButton(nullptr, u"borrar_off.png", u"borrar_off.png", u"borrar_on.png");
  if (deletebutton)
  {
    deletebutton->SetToggle(true);
    place(deletebutton, 520, 284, 161, 60);
    deletebutton->SetDraggable(false);
    root->AddChild(deletebutton);
  }

  // Each name here is also in kTargets, so a press on any of these cells can place a chip.
  for (const CELL& target : kCells) cell(target.name, target.x, target.y, target.width, target.height);
  return true;
}

// ---- Frame ---------------------------------------------------------------------------

bool TESTBASEUI::IsTarget(XSTRING* name)
{
  if (!name) return false;
  for (const XCHAR* target : kTargets)
  {
    // A substring match through Find: number_7 holds "number", and any name containing a 0, such
    // as number_10, matches "0".
    if (name->Find(target, true) != -1) return true;
  }
  return false;
}

bool TESTBASEUI::Update()
{
  // Before IniResources has made the manager there is nothing to run; true keeps the application
  // going.
  if (!manager) return true;
  if (GRPVIEWPORT* viewport = uiscene ? uiscene->GetViewport() : nullptr)
  {
    float width = 0.0f, height = 0.0f;
    viewport->GetWindowSize(width, height);
    manager->SetScreenSize((uint32_t)width, (uint32_t)height);
  }
  manager->Update();
  manager->UpdateVisuals();

  UIWIDGET* root = manager->GetRoot();
  if (!root) return true;
  XSTRING listname(u"list");
  if (UIWIDGETLISTCONTAINER* list = dynamic_cast<UIWIDGETLISTCONTAINER*>(root->FindChildRecursive(listname)))
    list->SetScrollOffset(76);

  if (keyboard && uiscene)
  {
    INPBUTTON* f1 = keyboard->GetButton(kF1);
    if (f1 && f1->IsPressedWithRelease()) uiscene->SetVisible(3);
    INPBUTTON* f2 = keyboard->GetButton(kF2);
    if (f2 && f2->IsPressedWithRelease()) uiscene->SetVisible(1);
  }

  UIINPUT* input = manager->GetInput();
  // A long press counts as down too, so while the button is held this path runs on every frame.
  const bool down = input && (input->IsDown(kLeftButton) || input->IsLongPress(kLeftButton));
  // Only a container under the pointer counts as a hit.
  UIWIDGETCONTAINER* hit = UIWIDGETCONTAINER::AsContainer(root->HitTest(true, 1.0f, 0.0f, 0.0f));
  if (!down || !hit) return true;

  if (!deletemode)
  {
    if (!IsTarget(hit->GetName())) return true;
    UIWIDGETEXCLUSIVECONTAINER* group =
        dynamic_cast<UIWIDGETEXCLUSIVECONTAINER*>(root->FindChildRecursive(u"Exclusive"));
    // With no chip selected in the group, presses on cells do nothing.
    if (!group || !group->GetSelected()) return true;
    // Whichever chip is selected, the placed one shows chip 2's picture.
    UIWIDGETBUTTON* chip = creator->CreateButton(nullptr, u"ficha_02_off.png", u"ficha_02_off.png", u"ficha_02_on.png");
    if (!chip) return true;
    // Centred on the cell: on cell "0" (130 x 402 at 23, 393) the chip goes to (23, 529), and on a
    // 536-wide dozen cell at x 157 it goes to x 360.
    chip->SetPosition(hit->GetX() + ((int)hit->GetWidth() - kChip) / 2, hit->GetY() + ((int)hit->GetHeight() - kChip) / 2);
    chip->SetSize(kChip, kChip);
    chip->SetFlags(0);
    chip->SetToggle(false);
    chip->SetHoverImage(nullptr);
    chip->SetPressedImage(nullptr);
    root->AddChild(chip);
    // placed lists the chips this test made, and they are the only widgets delete mode may remove.
    placed.Add(chip);
    return true;
  }

  // A hit that is not in placed, such as a cell or a group chip, is left alone.
  const int index = placed.Find(hit);
  if (index < 0) return true;
  // Taken out of placed and off the root before the delete, so neither keeps a pointer to a freed
  // widget.
  placed.DeleteIndex((uint32_t)index);
  root->RemoveChild((UIWIDGET*)hit);
  delete hit;
  return true;
}

// ---- UI events -------------------------------------------------------------------------

void TESTBASEUI::HandleEvent(XEVENT* event)
{
  if (!event || event->GetEventType() != UIEVENT_TYPE) return;
  UIEVENT* uievent = dynamic_cast<UIEVENT*>(event);
  if (!uievent) return;
  UIWIDGET* widget = uievent->GetWidget();
  // Checked on every event the switch sends: a press start turns delete mode on; otherwise the
  // toggled flag turns it off, and press start wins when both are set.
  if (widget && widget == deletebutton)
  {
    if (widget->GetFlags() & UIWIDGET_FLAG_PRESSSTART) deletemode = true;
    else if (widget->GetFlags() & UIWIDGET_FLAG_TOGGLED) deletemode = false;
  }
  if (uievent->GetSubType() != UIEVENT_SUBTYPE_PRESS || !widget || !manager || !creator) return;
  if (widget->GetName()->Compare(u"BUTTON") != 0) return;
  UIWIDGETTOAST* toast = creator->CreateToast(u"Toast Test", u"toast.png");
  if (!toast) return;
  toast->SetSize(1024, 256);
  // Centred on the 1920 design width: x = 960 - 512 = 448, y = 128 + 360 = 488.
  toast->SetPosition(960 - (int)(toast->GetWidth() / 2), (int)(toast->GetHeight() / 2) + 360);
  toast->SetDuration(5000);
  if (manager->GetRoot()) manager->GetRoot()->AddChild(toast);
}
