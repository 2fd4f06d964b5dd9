// The manager: the UI size that follows the screen's proportions, the
// buttons and pointer as UIINPUT reads them frame by frame, the deletion
// queue (also from event handlers and while a widget or an ancestor waits
// in it), the pointer image, the open combo box, the screen-size event and
// a destructor that takes only the manager's own registrations away.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TraceRecorder.h"
#include "UITestTools.h"
#include "base/XPublisher.h"
#include "graphic/render/GRPScreen.h"
#include "ui/UI3DObjectLoader.h"
#include "ui/UIStyle.h"
#include "ui/UIWidgetContainer.h"
#include "ui/UIWidgetImage.h"

namespace
{
class PLAINOBSERVER : public XOBSERVER
{
 public:
  void HandleEvent(XEVENT* event) override { received++; }
  int received = 0;
};

class NOSTYLE : public UISTYLE
{
 public:
  bool DrawWidget(UIWIDGET* widget) override { return true; }
};
}  // namespace

class UIManagerTest : public UIFIXTURE
{
 protected:
  COUNTED* Add(UIWIDGETCONTAINER* parent, const XCHAR* name, int x, int y, uint32_t w, uint32_t h)
  {
    COUNTED* widget = new COUNTED(name, manager, &deleted);
    widget->SetPosition(x, y);
    widget->SetSize(w, h);
    if (parent) {
      EXPECT_TRUE(parent->AddChild(widget));
    }
    return widget;
  }
  int deleted = 0;
};

TEST_F(UIManagerTest, TheUIHeightFollowsTheScreensProportions)
{
  struct CASE
  {
    uint32_t sw, sh, uw, uh, expected;
  };
  const CASE cases[] = {
      {1280, 720, 1920, 1080, 1080},
      {1000, 1000, 1920, 1080, 1920},
      {1024, 768, 1920, 1080, 1440},
      {0, 0, 1920, 1080, 1080},  // no screen size yet: the height as given
  };
  for (const CASE& c : cases)
  {
    UIMANAGER fresh(inputmanager, nullptr);
    fresh.SetScreenSize(c.sw, c.sh);
    fresh.SetUISize(c.uw, c.uh);
    EXPECT_EQ(fresh.GetUIWidth(), c.uw);
    EXPECT_EQ(fresh.GetUIHeight(), c.expected) << c.sw << "x" << c.sh;
    EXPECT_FLOAT_EQ(fresh.GetUIAspect(), 1920.0f / 1080.0f);
  }
}

TEST_F(UIManagerTest, InputAnswersPerFrameForKeyboardAndMouseButtons)
{
  FAKEPOINTER* keyboard = new FAKEPOINTER(INPDEVICE_TYPE_KEYBOARD, {5, 107});
  ASSERT_TRUE(inputmanager->AddDevice(keyboard));
  // The keyboard is looked up when the input is made.
  UIINPUT input(inputmanager, nullptr);
  struct STEP
  {
    int id;
    bool down;
    uint64_t ms;
    bool isdown, justpressed, justreleased, longpress;
  };
  // 107 is the keyboard's button here: the keyboard comes first.
  const STEP steps[] = {
      {107, true, 100, true, true, false, false},   // t = 0
      {107, true, 150, true, false, false, false},  // t = 100
      {107, true, 60, true, false, false, false},   // t = 250
      {107, true, 10, true, false, false, true},    // t = 310
      {107, false, 10, false, false, true, false},
      {107, false, 10, false, false, false, false},
      {106, true, 400, true, true, false, false},   // the mouse's button
      {106, true, 10, true, false, false, true},
      {200, true, 10, false, false, false, false},  // no such id
  };
  int index = 0;
  for (const STEP& s : steps)
  {
    if (s.id == 107)
      keyboard->Hold(s.id, s.down);
    else if (s.id == 106)
      mouse->Hold(s.id, s.down);
    input.Update();
    EXPECT_EQ(input.IsDown(s.id), s.isdown) << index;
    EXPECT_EQ(input.IsJustPressed(s.id), s.justpressed) << index;
    EXPECT_EQ(input.IsJustReleased(s.id), s.justreleased) << index;
    EXPECT_EQ(input.IsLongPress(s.id), s.longpress) << index;
    clock.Advance(s.ms);
    index++;
  }
  // A press and release between two frames is not seen.
  keyboard->Hold(5, true);
  keyboard->Hold(5, false);
  input.Update();
  EXPECT_FALSE(input.IsDown(5));
  EXPECT_FALSE(input.IsDown(-1));

  // The pointer is the mouse's cursor 1, in pixels.
  mouse->Cursor()->Set(12.5f, 700.0f, 0.0f);
  input.Update();
  float x = 0, y = 0;
  input.GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 12.5f);
  EXPECT_EQ(y, 700.0f);
}

TEST_F(UIManagerTest, ATouchPathMovesThePointerAndHoldsTheLeftButton)
{
  TRACERECORDER trace;
  FAKEPOINTER* touch = new FAKEPOINTER(INPDEVICE_TYPE_TOUCH, {});
  ASSERT_TRUE(inputmanager->AddDevice(touch));
  UIINPUT input(inputmanager, nullptr);
  INPCURSORMOTION* motion = touch->Cursor()->GetMotion();

  motion->SetActive(true);
  motion->AddPoint(10.0f, 20.0f, 0.0f);
  motion->AddPoint(30.0f, 40.0f, 0.0f);
  input.Update();
  float x = 0, y = 0;
  input.GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 30.0f);
  EXPECT_EQ(y, 40.0f);
  EXPECT_TRUE(input.IsJustPressed(107));
  EXPECT_TRUE(input.IsTouchActive());
  EXPECT_EQ(motion->GetNumPoints(), 0u);
  EXPECT_TRUE(trace.Has(u"Cursor Pos: 30.000000 | 40.000000"));

  // Still touching without moving: held.
  input.Update();
  EXPECT_TRUE(input.IsDown(107));
  EXPECT_TRUE(input.WasTouchActive());

  motion->SetActive(false);
  input.Update();
  EXPECT_TRUE(input.IsJustReleased(107));
  EXPECT_FALSE(input.IsTouchActive());
}

TEST_F(UIManagerTest, QueuedWidgetsAreDeletedOnceAtTheNextUpdate)
{
  COUNTED* root = Add(nullptr, u"root", 0, 0, 1000, 1000);
  COUNTED* parent = Add(root, u"parent", 0, 0, 100, 100);
  COUNTED* child = Add(parent, u"child", 0, 0, 10, 10);
  COUNTED* other = Add(root, u"other", 200, 0, 100, 100);
  COUNTED* lone = Add(nullptr, u"lone", 0, 0, 10, 10);
  manager->SetRoot(root);
  Frame();

  // The parent waits before its child: deleting it deletes the child,
  // which leaves the queue then.
  EXPECT_TRUE(manager->QueueDelete(parent));
  EXPECT_TRUE(manager->QueueDelete(child));
  EXPECT_FALSE(manager->QueueDelete(child));
  EXPECT_TRUE(manager->QueueDelete(other));
  EXPECT_FALSE(manager->QueueDelete(nullptr));
  // Deleted by other means while queued: it leaves the queue.
  EXPECT_TRUE(manager->QueueDelete(lone));
  delete lone;
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(manager->GetDeleteQueue()->GetSize(), 3u);
  Frame();
  EXPECT_EQ(deleted, 4);
  EXPECT_TRUE(manager->GetDeleteQueue()->IsEmpty());
  EXPECT_TRUE(root->GetChildren()->IsEmpty());

  // Still waiting when the manager goes: deleted with the tree, not leaked.
  ASSERT_TRUE(manager->QueueDelete(Add(nullptr, u"late", 0, 0, 1, 1)));
  delete manager;
  manager = nullptr;
  EXPECT_EQ(deleted, 6);
}

TEST_F(UIManagerTest, AQueuedWidgetOutlivesAFormerParentDeletedBeforeTheUpdate)
{
  // Removed by index or by name, a child keeps its parent pointer; queued
  // then, it must not reach that parent once the parent is gone, whether
  // the next update or the manager's end runs the queue.
  for (bool endmanager : {false, true})
  {
    COUNTED* parent = Add(nullptr, u"parent", 0, 0, 100, 100);
    COUNTED* byindex = Add(parent, u"byindex", 0, 0, 10, 10);
    COUNTED* byname = Add(parent, u"byname", 0, 0, 10, 10);
    XSTRING name(u"byname");
    ASSERT_TRUE(parent->RemoveChild(0));
    ASSERT_TRUE(parent->RemoveChild(name));
    ASSERT_EQ(byindex->GetParent(), parent);
    ASSERT_TRUE(manager->QueueDelete(byindex));
    ASSERT_TRUE(manager->QueueDelete(byname));
    deleted = 0;
    delete parent;
    EXPECT_EQ(byindex->GetParent(), nullptr);
    EXPECT_EQ(byname->GetParent(), nullptr);
    if (endmanager)
    {
      delete manager;
      manager = nullptr;
    }
    else
      Frame();
    EXPECT_EQ(deleted, 3) << endmanager;
  }
}

TEST_F(UIManagerTest, AWidgetDeletedDirectlyLeavesNoSlotNamingIt)
{
  // The UI test deletes a placed chip that way while the pointer is on it.
  COUNTED* root = Add(nullptr, u"root", 0, 0, 1000, 1000);
  COUNTED* chip = Add(root, u"chip", 100, 100, 100, 100);
  COUNTED* face = Add(chip, u"face", 0, 0, 50, 50);
  COUNTED* other = Add(root, u"other", 500, 500, 50, 50);
  manager->SetRoot(root);
  MoveTo(120, 120);
  Frame();
  ASSERT_EQ(manager->GetHovered(), face);
  ASSERT_TRUE(manager->SetOpenComboBox(chip));
  ASSERT_TRUE(manager->SetCapture(face));

  ASSERT_TRUE(root->RemoveChild(static_cast<UIWIDGET*>(chip)));
  delete chip;
  EXPECT_EQ(manager->GetHovered(), nullptr);
  EXPECT_EQ(manager->GetOpenComboBox(), nullptr);
  EXPECT_EQ(manager->GetCapture(), nullptr);
  // The next queued deletion and update find nothing of it.
  ASSERT_TRUE(manager->QueueDelete(other));
  Frame();
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(manager->GetHovered(), root);

  // The root deleted directly leaves the manager with none.
  delete root;
  EXPECT_EQ(manager->GetRoot(), nullptr);
  EXPECT_EQ(manager->GetHovered(), nullptr);
  Frame();
  (void)face;
}

TEST_F(UIManagerTest, WidgetsMayQueueThemselvesFromTheirOwnEventHandlers)
{
  COUNTED* root = Add(nullptr, u"root", 0, 0, 1000, 1000);
  COUNTED* victim = Add(root, u"victim", 100, 100, 100, 100);
  COUNTED* victimchild = Add(victim, u"victimchild", 0, 0, 50, 50);
  manager->SetRoot(root);
  // A press on a widget asks for the pressed widget and its hovered child
  // to go.
  recorder.onevent = [this](UIEVENT* event) {
    if (event->GetSubType() == UIEVENT_SUBTYPE_FLAGS && (event->GetFlags() & UIWIDGET_FLAG_PRESSSTART))
    {
      if (event->GetWidget()->GetParent()) manager->QueueDelete(event->GetWidget()->GetParent());
      manager->QueueDelete(event->GetWidget());
    }
  };
  MoveTo(120, 120);
  Frame();
  Hold(true);
  Frame();
  // The child was pressed: it and its parent wait.
  EXPECT_EQ(manager->GetDeleteQueue()->GetSize(), 2u);
  EXPECT_EQ(deleted, 0);
  Hold(false);
  Frame();
  EXPECT_EQ(deleted, 2);
  EXPECT_TRUE(root->GetChildren()->IsEmpty());
  EXPECT_EQ(manager->GetHovered(), root);
  (void)victimchild;
}

TEST_F(UIManagerTest, ThePointerImageSitsAtThePointerAndTheOpenComboBoxAloneIsHit)
{
  manager->SetShowPointer(true);
  UIWIDGETIMAGE* pointer = manager->GetPointerImage();
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->GetFileName()->Compare(u"cursor.png"), 0);
  EXPECT_EQ(pointer->GetWidth(), 271u);
  EXPECT_EQ(pointer->GetHeight(), 393u);
  MoveTo(0, 0);
  Frame();
  EXPECT_EQ(pointer->GetX(), 0);
  EXPECT_EQ(pointer->GetY(), 0);
  EXPECT_EQ(pointer->GetWidth(), 64u);
  MoveTo(300, 512);
  Frame();
  EXPECT_EQ(pointer->GetX(), 300);
  EXPECT_EQ(pointer->GetY(), 512);

  COUNTED* root = Add(nullptr, u"root", 0, 0, 1000, 1000);
  COUNTED* combo = Add(root, u"combo", 0, 0, 100, 100);
  COUNTED* list = Add(combo, u"list", 0, 100, 100, 300);
  COUNTED* beside = Add(root, u"beside", 200, 0, 100, 100);
  manager->SetRoot(root);
  EXPECT_TRUE(manager->SetOpenComboBox(combo));
  EXPECT_FALSE(manager->SetOpenComboBox(beside));
  MoveTo(250, 50);
  Frame();
  EXPECT_EQ(manager->GetHovered(), nullptr);
  MoveTo(50, 250);
  Frame();
  EXPECT_EQ(manager->GetHovered(), list);
  EXPECT_FALSE(manager->CloseComboBox(beside));
  EXPECT_TRUE(manager->CloseComboBox(combo));
  MoveTo(250, 50);
  Frame();
  EXPECT_EQ(manager->GetHovered(), beside);

  EXPECT_TRUE(manager->SetCapture(beside));
  EXPECT_FALSE(manager->SetCapture(combo));
  EXPECT_EQ(manager->GetCapture(), beside);
  EXPECT_TRUE(manager->ReleaseCapture(beside));
  EXPECT_EQ(manager->CreateWidget(u"anything", root), nullptr);

  NOSTYLE style;
  manager->SetStyleDrawer(&style);
  EXPECT_EQ(style.GetManager(), manager);
  EXPECT_EQ(manager->GetStyleDrawer(), &style);
  EXPECT_NE(manager->GetObjectLoader(), nullptr);
  manager->SetStyleDrawer(nullptr);
}

TEST(UIManagerLifeTest, TheScreenSizeEventMarksTheTreeAndTheDestructorKeepsOtherRegistrations)
{
  INPTESTCLOCK clock;
  GRPSCREEN screen;
  XSUBJECT other;
  PLAINOBSERVER observer;
  ASSERT_TRUE(other.RegisterEvent(0x7777));
  ASSERT_TRUE(observer.SubscribeEvent(0x7777, &other));

  UIMANAGER* manager = new UIMANAGER(nullptr, &screen);
  ASSERT_TRUE(manager->SubscribeEvent(GRPXEVENT_TYPE_SCREEN_CHANGESIZE, &screen));
  UIWIDGETCONTAINER* root = new UIWIDGETCONTAINER(u"root", manager);
  manager->SetRoot(root);
  // Without input devices nothing is hit, and nothing fails.
  EXPECT_TRUE(manager->Update());
  EXPECT_EQ(manager->GetHovered(), nullptr);
  root->SetLayoutChanged(false);

  GRPXEVENT resize(&screen, GRPXEVENT_TYPE_SCREEN_CHANGESIZE);
  EXPECT_TRUE(screen.PostEvent(&resize));
  EXPECT_TRUE(root->IsLayoutChanged());

  delete manager;
  // The screen's event and the other subject's stay registered; nobody
  // listens to the screen any longer.
  EXPECT_FALSE(screen.PostEvent(&resize));
  XEVENT ping(&other, 0x7777);
  EXPECT_TRUE(other.PostEvent(&ping));
  EXPECT_EQ(observer.received, 1);
  EXPECT_FALSE(XPUBLISHER::GetInstance().RegisterEvent(GRPXEVENT_TYPE_SCREEN_CHANGESIZE, &screen));
  EXPECT_TRUE(other.DeRegisterEvent(0x7777));
}
