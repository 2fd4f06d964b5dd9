// The polled keyboard and mouse: their key table, and what they read from a
// real X server driven by XTest events (key protocol, focus gating, pointer
// position from the bottom-left corner, button paths, a window that is gone).

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "Platforms/PlatformFactory.h"
#include "Platforms/Windows/INPTestScreen.h"
#include "Platforms/Windows/INPWindowsDeviceKeyboard.h"
#include "Platforms/Windows/INPWindowsDeviceMouse.h"
#include "Platforms/Windows/INPWindowsFactory.h"
#include "TraceRecorder.h"
#include "input/INPButton.h"
#include "input/INPCursor.h"
#include "input/XTestDisplay.h"

namespace
{
std::unique_ptr<INPDEVICE> Create(const XCHAR* name, FAKESCREEN* screen)
{
  INPWINDOWSFACTORY factory;
  return std::unique_ptr<INPDEVICE>(factory.CreateDevice(name, reinterpret_cast<GRPSCREEN*>(screen)));
}

int CountInState(INPDEVICE* device, int state)
{
  int count = 0;
  for (int c = 0; c < device->GetNumButtons(); c++)
    if (device->GetButtonByIndex(c)->PeekState() == state) count++;
  return count;
}
}  // namespace

TEST(INPWindowsFactoryTest, BuildsTheKeyboardAndMouseTables)
{
  PlatformFactory platform;
  INPWINDOWSFACTORY factory;
  EXPECT_EQ(factory.CreateDevice(u"Keyboard", nullptr), nullptr);
  EXPECT_EQ(factory.CreateDevice(u"touch", nullptr), nullptr);
  EXPECT_EQ(factory.CreateDevice(nullptr, nullptr), nullptr);

  std::unique_ptr<INPDEVICE> keyboard(factory.CreateDevice(u"keyboard", nullptr));
  ASSERT_NE(keyboard, nullptr);
  EXPECT_TRUE(keyboard->IsEnabled() && keyboard->IsCreated());
  EXPECT_EQ(keyboard->GetType(), INPDEVICE_TYPE_KEYBOARD);
  ASSERT_EQ(keyboard->GetNumButtons(), 92);
  EXPECT_EQ(keyboard->GetCursors(), nullptr);
  EXPECT_EQ(CountInState(keyboard.get(), INPBUTTON_STATE_UP), 92);

  struct
  {
    int id;
    uint16_t keycode;
    uint16_t symbol;
  } rows[] = {
      {1, 8, 8},     {3, 13, 10},   {5, 27, 0},    {7, 161, 0},   {8, 160, 0},  {20, 188, 44},
      {28, 32, 32},  {33, 37, 0},   {36, 40, 0},   {39, 48, 48},  {48, 57, 57}, {49, 65, 65},
      {74, 90, 90},  {76, 96, 0},   {86, 106, 0},  {87, 107, 43}, {88, 109, 45}, {89, 110, 44},
      {90, 111, 92}, {91, 112, 0},  {102, 123, 0}, {103, 44, 0},  {105, 19, 0},
  };
  for (auto& row : rows)
  {
    INPBUTTON* button = keyboard->GetButton(row.id);
    ASSERT_NE(button, nullptr) << row.id;
    EXPECT_EQ(button->GetKeyCode(), row.keycode) << row.id;
    EXPECT_EQ(button->GetSymbol(), row.symbol) << row.id;
  }
  for (int unused : {4, 13, 19, 23, 27, 106}) EXPECT_EQ(keyboard->GetButton(unused), nullptr) << unused;
  std::set<int> ids;
  for (int c = 0; c < 92; c++) ids.insert(keyboard->GetButtonByIndex(c)->GetID());
  EXPECT_EQ(ids.size(), 92u);

  // Releasing everything keeps each press until it is read.
  keyboard->GetButton(5)->SetPressed(true);
  EXPECT_TRUE(keyboard->ReleaseAllButtons());
  EXPECT_TRUE(keyboard->GetButton(5)->IsReleasePending());
  EXPECT_FALSE(keyboard->GetButton(5)->IsPressed());

  std::unique_ptr<INPDEVICE> mouse(factory.CreateDevice(u"mouse", nullptr));
  ASSERT_NE(mouse, nullptr);
  EXPECT_TRUE(mouse->IsEnabled() && mouse->IsCreated());
  EXPECT_EQ(mouse->GetType(), INPDEVICE_TYPE_MOUSE);
  ASSERT_EQ(mouse->GetNumButtons(), 3);
  ASSERT_EQ(mouse->GetNumCursors(), 3);
  int codes[] = {2, 1, 4};
  for (int c = 0; c < 3; c++)
  {
    EXPECT_EQ(mouse->GetButtonByIndex(c)->GetKeyCode(), codes[c]);
    EXPECT_EQ(mouse->GetButtonByIndex(c)->GetID(), 106 + c);
    EXPECT_EQ(mouse->GetCursorByIndex(c)->GetID(), 1);
  }
  EXPECT_EQ(mouse->GetCursor(1), mouse->GetCursorByIndex(0));
  EXPECT_FALSE(mouse->ReleaseAllButtons());
}

TEST(INPWindowsFactoryTest, FailsClearlyWithoutWindowOrDisplay)
{
  PlatformFactory platform;
  TRACERECORDER trace;
  INPWINDOWSFACTORY::SetScreenQuery(nullptr);
  FAKESCREEN screen;
  auto keyboard = Create(u"keyboard", &screen);
  EXPECT_FALSE(keyboard->Update());
  EXPECT_FALSE(keyboard->Update());
  EXPECT_TRUE(trace.Has(u"Input keyboard: the screen has no window to read"));
  EXPECT_EQ(trace.lines.size(), 1u);  // traced when the failure begins only

  const char* saved = std::getenv("DISPLAY");
  std::string previous = saved ? saved : "";
  setenv("DISPLAY", ":65001", 1);
  auto mouse = Create(u"mouse", nullptr);
  EXPECT_FALSE(mouse->Update());
  EXPECT_TRUE(trace.Has(u"Input mouse: no X display can be opened"));
  if (saved)
    setenv("DISPLAY", previous.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

class INPWindowsDevicesX11Test : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    if (!x.Ready()) GTEST_SKIP() << "no X display with XTest";
    InstallFakeScreen(screen, x.display, x.window);
    keyboard = Create(u"keyboard", &screen);
    mouse = Create(u"mouse", &screen);
    ASSERT_TRUE(keyboard && mouse);
  }
  void TearDown() override { INPWINDOWSFACTORY::SetScreenQuery(nullptr); }

  // Presses or releases a key, then polls the keyboard.
  void KeyThenPoll(KeySym symbol, bool down)
  {
    x.Key(symbol, down);
    EXPECT_TRUE(keyboard->Update());
  }

  PlatformFactory platform;
  XTESTWINDOW x;
  FAKESCREEN screen;
  std::unique_ptr<INPDEVICE> keyboard;
  std::unique_ptr<INPDEVICE> mouse;
};

TEST_F(INPWindowsDevicesX11Test, HeldKeyRunsPressedHoldReleasedUp)
{
  INPBUTTON* a = keyboard->GetButton(49);
  EXPECT_TRUE(keyboard->Update());
  EXPECT_EQ(a->GetState(), INPBUTTON_STATE_UP);

  KeyThenPoll(XK_a, true);
  EXPECT_EQ(a->GetState(), INPBUTTON_STATE_PRESSED);
  EXPECT_TRUE(a->IsPressed());
  for (int c = 0; c < 2; c++)
  {
    EXPECT_TRUE(keyboard->Update());
    EXPECT_EQ(a->GetState(), INPBUTTON_STATE_HOLD);
    EXPECT_TRUE(a->IsPressed());
  }
  KeyThenPoll(XK_a, false);
  EXPECT_EQ(a->GetState(), INPBUTTON_STATE_RELEASED);
  EXPECT_FALSE(a->IsPressed());
  EXPECT_TRUE(keyboard->Update());
  EXPECT_EQ(a->GetState(), INPBUTTON_STATE_UP);
}

TEST_F(INPWindowsDevicesX11Test, PressesNobodyReadYetAreSeenOnce)
{
  INPBUTTON* escape = keyboard->GetButton(5);
  EXPECT_TRUE(keyboard->Update());

  // Pressed and released between two polls.
  x.Key(XK_Escape, true);
  x.Key(XK_Escape, false);
  EXPECT_TRUE(keyboard->Update());
  EXPECT_EQ(escape->PeekState(), INPBUTTON_STATE_PRESSED);
  EXPECT_TRUE(keyboard->Update());
  EXPECT_EQ(escape->PeekState(), INPBUTTON_STATE_RELEASED);
  EXPECT_TRUE(escape->IsPressed());
  EXPECT_FALSE(escape->IsPressed());
  EXPECT_TRUE(keyboard->Update());
  EXPECT_EQ(escape->PeekState(), INPBUTTON_STATE_UP);

  // Pressed at one poll and released at the next, read only afterwards.
  KeyThenPoll(XK_Escape, true);
  KeyThenPoll(XK_Escape, false);
  EXPECT_TRUE(escape->IsPressed());
  EXPECT_FALSE(escape->IsPressed());
}

TEST_F(INPWindowsDevicesX11Test, EveryTapBetweenTwoPollsIsAPressOfItsOwn)
{
  // Two taps while one slow frame is drawn: the second press is handed out
  // after a poll that shows the key up, so both act.
  INPBUTTON* f2 = keyboard->GetButton(92);
  ASSERT_TRUE(f2);
  EXPECT_TRUE(keyboard->Update());
  for (int tap = 0; tap < 2; tap++)
  {
    x.Key(XK_F2, true);
    x.Key(XK_F2, false);
  }
  const INPBUTTON_STATE expected[] = {INPBUTTON_STATE_PRESSED, INPBUTTON_STATE_RELEASED, INPBUTTON_STATE_PRESSED,
                                      INPBUTTON_STATE_RELEASED, INPBUTTON_STATE_UP};
  for (INPBUTTON_STATE state : expected)
  {
    EXPECT_TRUE(keyboard->Update());
    EXPECT_EQ(f2->GetState(), state);
  }

  // A tap while the key is reported held: the key shows up for one poll,
  // then down again.
  KeyThenPoll(XK_F2, true);
  x.Key(XK_F2, false);
  KeyThenPoll(XK_F2, true);
  EXPECT_EQ(f2->GetState(), INPBUTTON_STATE_RELEASED);
  EXPECT_TRUE(keyboard->Update());
  EXPECT_EQ(f2->GetState(), INPBUTTON_STATE_PRESSED);
  EXPECT_TRUE(keyboard->Update());
  EXPECT_EQ(f2->GetState(), INPBUTTON_STATE_HOLD);
  KeyThenPoll(XK_F2, false);
  EXPECT_EQ(f2->GetState(), INPBUTTON_STATE_RELEASED);
}

TEST_F(INPWindowsDevicesX11Test, AKeyHeldPastTheServersRepeatDelayIsOnePress)
{
  INPBUTTON* a = keyboard->GetButton(49);
  EXPECT_TRUE(keyboard->Update());
  XKeyboardState repeat;
  XGetKeyboardControl(x.display, &repeat);
  KeyThenPoll(XK_a, true);
  EXPECT_EQ(a->GetState(), INPBUTTON_STATE_PRESSED);
  // Held well past the server's repeat delay (660 ms unless set otherwise).
  usleep(1000 * 1000);
  for (int c = 0; c < 3; c++)
  {
    EXPECT_TRUE(keyboard->Update());
    EXPECT_EQ(a->GetState(), INPBUTTON_STATE_HOLD) << "poll " << c << ", server repeat "
                                                   << (repeat.global_auto_repeat ? "on" : "off");
  }
  KeyThenPoll(XK_a, false);
  EXPECT_EQ(a->GetState(), INPBUTTON_STATE_RELEASED);
}

TEST_F(INPWindowsDevicesX11Test, EachKeyReachesItsOwnButton)
{
  struct
  {
    KeySym symbol;
    int id;
  } rows[] = {
      {XK_BackSpace, 1}, {XK_Return, 3},   {XK_Escape, 5},     {XK_Shift_R, 7},     {XK_Shift_L, 8},
      {XK_Control_L, 10}, {XK_Alt_L, 12},  {XK_comma, 20},     {XK_space, 28},      {XK_Prior, 29},
      {XK_Left, 33},     {XK_Down, 36},    {XK_Delete, 38},    {XK_0, 39},          {XK_7, 46},
      {XK_z, 74},        {XK_KP_Multiply, 86}, {XK_KP_Add, 87}, {XK_KP_Divide, 90}, {XK_F1, 91},
      {XK_F12, 102},     {XK_Pause, 105},  {XK_KP_0, 76},      {XK_KP_Decimal, 89}, {XK_Alt_R, 11},
      {XK_Print, 103},   {XK_Tab, 2},
  };
  EXPECT_TRUE(keyboard->Update());
  for (auto& row : rows)
  {
    KeyThenPoll(row.symbol, true);
    EXPECT_EQ(keyboard->GetButton(row.id)->PeekState(), INPBUTTON_STATE_PRESSED) << row.id;
    EXPECT_EQ(CountInState(keyboard.get(), INPBUTTON_STATE_PRESSED), 1) << row.id;
    KeyThenPoll(row.symbol, false);
    EXPECT_TRUE(keyboard->Update());
  }
}

TEST_F(INPWindowsDevicesX11Test, NothingChangesWhileAnotherWindowIsInFront)
{
  EXPECT_TRUE(keyboard->Update());
  x.Move(50, 50);
  EXPECT_TRUE(mouse->Update());
  INPCURSOR* cursor = mouse->GetCursorByIndex(0);
  float cx = cursor->GetX();
  float cy = cursor->GetY();

  Window other = x.Create(0, 0, 50, 50);
  x.Focus(other);
  x.Key(XK_b, true);
  x.Move(10, 10);
  x.Button(1, true);
  EXPECT_FALSE(keyboard->Update());
  EXPECT_FALSE(mouse->Update());
  EXPECT_EQ(keyboard->GetButton(50)->PeekState(), INPBUTTON_STATE_UP);
  EXPECT_FALSE(keyboard->GetButton(50)->IsPressed());
  EXPECT_EQ(mouse->GetButtonByIndex(1)->PeekState(), INPBUTTON_STATE_UP);
  EXPECT_EQ(cursor->GetX(), cx);
  EXPECT_EQ(cursor->GetY(), cy);
  x.Key(XK_b, false);
  x.Button(1, false);

  // Back in front, the key typed elsewhere does not count.
  x.Focus(x.window);
  EXPECT_TRUE(keyboard->Update());
  EXPECT_EQ(keyboard->GetButton(50)->PeekState(), INPBUTTON_STATE_UP);
  EXPECT_FALSE(keyboard->GetButton(50)->IsPressed());
}

TEST_F(INPWindowsDevicesX11Test, FocusInsideTheWindowOrFollowingThePointer)
{
  // A window inside ours holds the focus.
  Window child = x.Create(5, 5, 20, 20, x.window);
  x.Focus(child);
  EXPECT_TRUE(keyboard->Update());

  // The focus follows the pointer: in front while the pointer is inside.
  x.Focus(PointerRoot);
  x.Move(100, 50);
  EXPECT_TRUE(keyboard->Update());
  EXPECT_TRUE(mouse->Update());
  x.Move(-10, -10);
  EXPECT_FALSE(keyboard->Update());
  EXPECT_FALSE(mouse->Update());

  x.Focus(None);
  EXPECT_FALSE(keyboard->Update());
}

TEST_F(INPWindowsDevicesX11Test, WindowThatIsGoneFailsWithOneTrace)
{
  TRACERECORDER trace;
  EXPECT_TRUE(keyboard->Update());
  XDestroyWindow(x.display, x.window);
  XSync(x.display, False);
  EXPECT_FALSE(keyboard->Update());
  EXPECT_FALSE(keyboard->Update());
  EXPECT_FALSE(mouse->Update());
  EXPECT_TRUE(trace.Has(u"is gone"));
  EXPECT_EQ(trace.lines.size(), 2u);  // one for each device
}

TEST_F(INPWindowsDevicesX11Test, PointerPositionCountsFromTheBottomLeft)
{
  struct
  {
    int x, y;  // window pixels from the top left
    float cx, cy;
  } rows[] = {
      {30, 40, 30, 60},
      {0, 99, 0, 1},
      {200, 0, 200, 100},  // the right and top edges are still inside
      {0, 100, 0, 0},
      {201, 50, -1, -1},
      {-5, 50, -1, -1},
      {100, 20, 100, 80},
      {100, 101, -1, -1},
  };
  float previousx = 0.0f;
  float previousy = 0.0f;
  for (auto& row : rows)
  {
    x.Move(row.x, row.y);
    EXPECT_TRUE(mouse->Update());
    // Moved only when the position differs from the previous poll's; two
    // places outside the window both read (-1, -1).
    bool moved = row.cx != previousx || row.cy != previousy;
    for (int c = 0; c < 3; c++)
    {
      INPCURSOR* cursor = mouse->GetCursorByIndex(c);
      EXPECT_EQ(cursor->GetX(), row.cx) << row.x << "," << row.y;
      EXPECT_EQ(cursor->GetY(), row.cy) << row.x << "," << row.y;
      EXPECT_EQ(cursor->IsMoved(), moved) << row.x << "," << row.y;
    }
    EXPECT_EQ(mouse->GetFirstMovedCursor(), moved ? mouse->GetCursorByIndex(0) : nullptr);
    previousx = row.cx;
    previousy = row.cy;
  }
  EXPECT_TRUE(mouse->Update());
  EXPECT_FALSE(mouse->GetCursorByIndex(0)->IsMoved());
  EXPECT_EQ(mouse->GetFirstMovedCursor(), nullptr);
}

TEST_F(INPWindowsDevicesX11Test, HeldButtonRecordsItsPath)
{
  INPBUTTON* left = mouse->GetButtonByIndex(1);
  INPCURSOR* leftcursor = mouse->GetCursorByIndex(1);
  x.Move(10, 50);
  EXPECT_TRUE(mouse->Update());

  x.Button(1, true);
  EXPECT_TRUE(mouse->Update());
  EXPECT_EQ(left->GetState(), INPBUTTON_STATE_PRESSED);
  for (int step = 1; step <= 2; step++)
  {
    x.Move(10 + 40 * step, 50);
    EXPECT_TRUE(mouse->Update());
    EXPECT_EQ(left->GetState(), INPBUTTON_STATE_HOLD);
  }
  x.Move(130, 55);
  x.Button(1, false);
  EXPECT_TRUE(mouse->Update());
  EXPECT_EQ(left->GetState(), INPBUTTON_STATE_RELEASED);

  INPCURSORMOTION* motion = leftcursor->GetMotion();
  EXPECT_FALSE(motion->IsActive());
  ASSERT_EQ(motion->GetNumPoints(), 4u);
  EXPECT_EQ(motion->GetFirstPoint()->GetX(), 10.0f);
  EXPECT_EQ(motion->GetFirstPoint()->GetY(), 50.0f);
  EXPECT_EQ(motion->GetLastPoint()->GetX(), 130.0f);
  EXPECT_EQ(motion->GetLastPoint()->GetY(), 45.0f);
  EXPECT_EQ(motion->GetDirection(true), INPCURSORMOTION_DIR_RIGHT);
  EXPECT_TRUE(mouse->GetCursorByIndex(0)->GetMotion()->IsIdle());

  // Right and middle buttons are X buttons 3 and 2.
  x.Button(3, true);
  x.Button(2, true);
  EXPECT_TRUE(mouse->Update());
  EXPECT_EQ(mouse->GetButtonByIndex(0)->GetState(), INPBUTTON_STATE_PRESSED);
  EXPECT_EQ(mouse->GetButtonByIndex(2)->GetState(), INPBUTTON_STATE_PRESSED);
  EXPECT_EQ(left->GetState(), INPBUTTON_STATE_UP);
  x.Button(3, false);
  x.Button(2, false);
  EXPECT_TRUE(mouse->Update());
}

TEST_F(INPWindowsDevicesX11Test, EveryClickBetweenTwoPollsIsAPressOfItsOwn)
{
  // A tap on a touchpad sends the press and the release at once: each
  // click is handed out at a poll of its own, down and then up, as a key
  // tapped between two polls is.
  INPBUTTON* left = mouse->GetButtonByIndex(1);
  INPCURSOR* leftcursor = mouse->GetCursorByIndex(1);
  x.Move(40, 50);
  EXPECT_TRUE(mouse->Update());

  x.Button(1, true);
  x.Button(1, false);
  EXPECT_TRUE(mouse->Update());
  EXPECT_EQ(left->PeekState(), INPBUTTON_STATE_PRESSED);
  EXPECT_TRUE(leftcursor->GetMotion()->IsActive());
  EXPECT_TRUE(mouse->Update());
  EXPECT_EQ(left->PeekState(), INPBUTTON_STATE_RELEASED);
  EXPECT_FALSE(leftcursor->GetMotion()->IsActive());
  // Nobody read the press before the release: the first read sees it once.
  EXPECT_TRUE(left->IsPressed());
  EXPECT_FALSE(left->IsPressed());
  EXPECT_TRUE(mouse->Update());
  EXPECT_EQ(left->PeekState(), INPBUTTON_STATE_UP);

  // Two clicks of the right button while one slow frame is drawn.
  INPBUTTON* right = mouse->GetButtonByIndex(0);
  for (int click = 0; click < 2; click++)
  {
    x.Button(3, true);
    x.Button(3, false);
  }
  const INPBUTTON_STATE twice[] = {INPBUTTON_STATE_PRESSED, INPBUTTON_STATE_RELEASED, INPBUTTON_STATE_PRESSED,
                                   INPBUTTON_STATE_RELEASED, INPBUTTON_STATE_UP};
  for (INPBUTTON_STATE state : twice)
  {
    EXPECT_TRUE(mouse->Update());
    EXPECT_EQ(right->GetState(), state);
  }

  // Let go and pressed again while the button is reported held: one poll
  // shows it up, the next pressed anew.
  x.Button(1, true);
  EXPECT_TRUE(mouse->Update());
  x.Button(1, false);
  x.Button(1, true);
  const INPBUTTON_STATE again[] = {INPBUTTON_STATE_RELEASED, INPBUTTON_STATE_PRESSED, INPBUTTON_STATE_HOLD};
  for (INPBUTTON_STATE state : again)
  {
    EXPECT_TRUE(mouse->Update());
    EXPECT_EQ(left->GetState(), state);
  }
  x.Button(1, false);
  EXPECT_TRUE(mouse->Update());
  EXPECT_EQ(left->GetState(), INPBUTTON_STATE_RELEASED);

  // A click on the window while another window holds the focus does not
  // count once the window is in front again.
  Window other = x.Create(250, 180, 50, 40);
  x.Focus(other);
  x.Button(1, true);
  x.Button(1, false);
  EXPECT_FALSE(mouse->Update());
  XDestroyWindow(x.display, other);
  x.Focus(x.window);
  EXPECT_TRUE(mouse->Update());
  EXPECT_EQ(left->GetState(), INPBUTTON_STATE_UP);
}

TEST_F(INPWindowsDevicesX11Test, WithoutAScreenTheKeyboardReadsTheDisplay)
{
  INPWINDOWSFACTORY factory;
  std::unique_ptr<INPDEVICE> any(factory.CreateDevice(u"keyboard", nullptr));
  std::unique_ptr<INPDEVICE> anymouse(factory.CreateDevice(u"mouse", nullptr));
  EXPECT_TRUE(any->Update());
  x.Key(XK_q, true);
  EXPECT_TRUE(any->Update());
  EXPECT_EQ(any->GetButton(65)->PeekState(), INPBUTTON_STATE_PRESSED);
  x.Key(XK_q, false);

  // The mouse reads its buttons but keeps its position at (0, 0).
  x.Move(60, 20);
  x.Button(1, true);
  EXPECT_TRUE(anymouse->Update());
  EXPECT_EQ(anymouse->GetButtonByIndex(1)->PeekState(), INPBUTTON_STATE_PRESSED);
  EXPECT_EQ(anymouse->GetCursorByIndex(0)->GetX(), 0.0f);
  EXPECT_EQ(anymouse->GetCursorByIndex(0)->GetY(), 0.0f);
  x.Button(1, false);
}
