// Widgets driven by the platform's real mouse on an X server: XTest clicks
// on a window reach a button through the input manager and the UI manager's
// frames, also a click whose press and release both arrive between two
// frames (a touchpad tap while a slow frame is drawn).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Platforms/Windows/INPTestScreen.h"
#include "Platforms/Windows/INPWindowsFactory.h"
#include "UITestTools.h"
#include "input/XTestDisplay.h"
#include "ui/UIWidgetButton.h"

class UIRealPointerTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    if (!x.Ready()) GTEST_SKIP() << "no X display with XTest";
    InstallFakeScreen(screen, x.display, x.window);
    inputmanager = INPMANAGER::GetInstance();
    ASSERT_NE(inputmanager, nullptr);
    INPWINDOWSFACTORY factory;
    mouse = factory.CreateDevice(u"mouse", reinterpret_cast<GRPSCREEN*>(&screen));
    ASSERT_NE(mouse, nullptr);
    ASSERT_TRUE(inputmanager->AddDevice(mouse));
    left = mouse->GetButton(107);
    ASSERT_NE(left, nullptr);

    // One UI unit is one pixel of the window.
    manager = new UIMANAGER(inputmanager, nullptr);
    manager->SetScreenSize(x.width, x.height);
    manager->SetUISize(x.width, x.height);
    ASSERT_TRUE(recorder.SubscribeEvent(UIEVENT_TYPE, manager));
    UIWIDGETCONTAINER* root = new UIWIDGETCONTAINER(u"root", manager);
    root->SetSize(x.width, x.height);
    manager->SetRoot(root);
    button = new UIWIDGETBUTTON(u"button", manager);
    button->SetPosition(50, 20);
    button->SetSize(60, 40);
    ASSERT_TRUE(root->AddChild(button));
  }
  void TearDown() override
  {
    delete manager;
    INPMANAGER::DelInstance();
    INPWINDOWSFACTORY::SetScreenQuery(nullptr);
  }

  // One frame of the application: the devices are polled, then the UI
  // manager's two passes run. Answers the left button's state.
  int Frame()
  {
    EXPECT_TRUE(inputmanager->Update());
    manager->Update();
    manager->UpdateVisuals();
    clock.Advance(16);
    return left->PeekState();
  }

  size_t PressesOfButton() const
  {
    size_t count = 0;
    for (const UIRECORDED& event : recorder.Of(UIEVENT_SUBTYPE_PRESS))
      if (event.widget == button) count++;
    return count;
  }

  UITESTCLOCK clock;
  XTESTWINDOW x;
  FAKESCREEN screen;
  INPMANAGER* inputmanager = nullptr;
  INPDEVICE* mouse = nullptr;  // owned by the input manager
  INPBUTTON* left = nullptr;
  UIMANAGER* manager = nullptr;
  UIWIDGETBUTTON* button = nullptr;
  UIEVENTRECORDER recorder;
};

TEST_F(UIRealPointerTest, EveryClickReachesTheButtonOnceWhetherHeldOrBetweenTwoFrames)
{
  struct CASE
  {
    const char* what;
    bool held;   // pressed at one frame, let go at the next
    int clicks;  // otherwise: pressed and let go this many times between two frames
  };
  const CASE cases[] = {
      {"held over a frame", true, 1},
      {"pressed and let go between two frames", false, 1},
      {"two clicks between two frames", false, 2},
  };
  x.Move(80, 40);
  Frame();
  for (const CASE& c : cases)
  {
    recorder.events.clear();
    if (c.held)
    {
      x.Button(1, true);
      Frame();
      x.Button(1, false);
    }
    else
    {
      for (int click = 0; click < c.clicks; click++)
      {
        x.Button(1, true);
        x.Button(1, false);
      }
    }
    // Each press is one frame of its own that sees the button pressed.
    std::vector<int> states;
    for (int frame = 0; frame < 6; frame++) states.push_back(Frame());
    const int pressedframes =
        (int)std::count(states.begin(), states.end(), (int)INPBUTTON_STATE_PRESSED) + (c.held ? 1 : 0);
    EXPECT_EQ(pressedframes, c.clicks) << c.what;
    EXPECT_EQ(states.back(), INPBUTTON_STATE_UP) << c.what;
    EXPECT_EQ(PressesOfButton(), (size_t)c.clicks) << c.what;
    EXPECT_EQ(button->GetFlags() & UIWIDGET_FLAG_PRESSED, 0u) << c.what;
  }

  // Away from the button a click presses nothing.
  recorder.events.clear();
  x.Move(10, 90);
  Frame();
  x.Button(1, true);
  x.Button(1, false);
  for (int frame = 0; frame < 3; frame++) Frame();
  EXPECT_EQ(PressesOfButton(), 0u);
}
