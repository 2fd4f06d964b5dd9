// The widget tests' scripted world: a test clock for press times, a fake
// pointer device (the left button 107 and cursor 1) registered with the
// input manager, a UI manager over it whose screen and UI sizes make one UI
// unit one pixel, frames that run the manager's two passes, and a recorder
// of the UI events the manager publishes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "input/INPButton.h"
#include "input/INPCursor.h"
#include "input/INPDevice.h"
#include "input/INPManager.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "graphic/images/GRPFactory.h"
#include "input/INPTestClock.h"
#include "ui/UIManager.h"
#include "ui/UIWidget.h"
#include "ui/UIWidgetContainer.h"

// The platform's factory (files for the image widgets) with timers that read
// a clock the test moves by hand, and a graphics factory for bitmaps; both
// are the process's while the clock lives.
class UITESTCLOCK
{
 public:
  class FACTORY : public XWINDOWSFACTORY
  {
   public:
    XTIMER* CreateTimer() override { return new INPTESTTIMER(&microseconds); }
    bool DeleteTimer(XTIMER* timer) override
    {
      delete timer;
      return timer != nullptr;
    }
    uint64_t microseconds = 5000000;
  };

  UITESTCLOCK() : previous(xfactory), previousgraphics(grpfactory)
  {
    xfactory = &factory;
    grpfactory = &graphics;
  }
  ~UITESTCLOCK()
  {
    xfactory = previous;
    grpfactory = previousgraphics;
  }
  UITESTCLOCK(const UITESTCLOCK&) = delete;
  UITESTCLOCK& operator=(const UITESTCLOCK&) = delete;

  void Advance(uint64_t ms) { factory.microseconds += ms * 1000; }

 private:
  FACTORY factory;
  GRPFACTORY graphics;
  XFACTORY* previous;
  GRPFACTORY* previousgraphics;
};

// A device whose buttons and cursor the test sets by hand.
class FAKEPOINTER : public INPDEVICE
{
 public:
  explicit FAKEPOINTER(int type, std::vector<int> ids)
  {
    SetType(type);
    SetEnabled(true);
    SetCreated(true);
    for (int id : ids) INPBUTTON::CreateButton(&buttons, 0, id, 0);
    if (type == INPDEVICE_TYPE_MOUSE || type == INPDEVICE_TYPE_TOUCH)
    {
      INPCURSOR* cursor = new INPCURSOR();
      cursor->SetID(type == INPDEVICE_TYPE_TOUCH ? 2 : 1);
      cursors.Add(cursor);
    }
  }
  ~FAKEPOINTER() override
  {
    buttons.DeleteContents();
    cursors.DeleteContents();
  }
  XVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }
  XVECTOR<INPCURSOR*>* GetCursors() override { return &cursors; }

  // What the platform poll would write for the button.
  void Hold(int id, bool down)
  {
    INPBUTTON* button = GetButton(id);
    ASSERT_NE(button, nullptr);
    const bool wasdown = button->PeekState() == INPBUTTON_STATE_PRESSED || button->PeekState() == INPBUTTON_STATE_HOLD;
    button->SetPollResult(down, down && !wasdown);
  }
  INPCURSOR* Cursor() { return cursors.Get(0); }

  XVECTOR<INPBUTTON*> buttons;
  XVECTOR<INPCURSOR*> cursors;
};

// A container that counts its deletions.
class COUNTED : public UIWIDGETCONTAINER
{
 public:
  COUNTED(const XCHAR* name, UIMANAGER* manager, int* deleted) : UIWIDGETCONTAINER(name, manager), deleted(deleted) {}
  ~COUNTED() override { (*deleted)++; }
  int* deleted;
};

// One UI event as the application receives it.
struct UIRECORDED
{
  uint32_t subtype;
  UIWIDGET* widget;
  uint32_t flags;
  bool operator==(const UIRECORDED& other) const
  {
    return subtype == other.subtype && widget == other.widget && flags == other.flags;
  }
};

inline void PrintTo(const UIRECORDED& event, std::ostream* out)
{
  *out << "{0x" << std::hex << event.subtype << ", " << (void*)event.widget << ", 0x" << event.flags << std::dec << "}";
}

class UIEVENTRECORDER : public XOBSERVER
{
 public:
  void HandleEvent(XEVENT* event) override
  {
    UIEVENT* uievent = dynamic_cast<UIEVENT*>(event);
    if (!uievent) return;
    subjects.push_back(event->GetSubject());
    events.push_back({uievent->GetSubType(), uievent->GetWidget(), uievent->GetFlags()});
    if (onevent) onevent(uievent);
  }
  // The recorded events of one subtype.
  std::vector<UIRECORDED> Of(uint32_t subtype) const
  {
    std::vector<UIRECORDED> out;
    for (const UIRECORDED& e : events)
      if (e.subtype == subtype) out.push_back(e);
    return out;
  }

  std::vector<UIRECORDED> events;
  std::vector<XSUBJECT*> subjects;
  std::function<void(UIEVENT*)> onevent;
};

class UIFIXTURE : public ::testing::Test
{
 protected:
  // Powers of two keep every fraction of a whole UI unit exact.
  static constexpr uint32_t kScreen = 1024;

  void SetUp() override
  {
    inputmanager = INPMANAGER::GetInstance();
    ASSERT_NE(inputmanager, nullptr);
    mouse = new FAKEPOINTER(INPDEVICE_TYPE_MOUSE, {106, 107, 108});
    ASSERT_TRUE(inputmanager->AddDevice(mouse));
    manager = new UIMANAGER(inputmanager, nullptr);
    manager->SetScreenSize(kScreen, kScreen);
    manager->SetUISize(kScreen, kScreen);
    ASSERT_TRUE(recorder.SubscribeEvent(UIEVENT_TYPE, manager));
  }
  void TearDown() override
  {
    delete manager;
    manager = nullptr;
    INPMANAGER::DelInstance();
  }

  // The pointer at a point of the UI area (UI units, y down).
  void MoveTo(float x, float y)
  {
    const float px = x * (float)manager->GetScreenWidth() / (float)manager->GetUIWidth();
    const float py = (float)manager->GetScreenHeight() - y * (float)manager->GetScreenHeight() / (float)manager->GetUIHeight();
    mouse->Cursor()->Set(px, py, 0.0f);
  }
  void Hold(bool down) { mouse->Hold(107, down); }
  // One frame of the application: both passes, then 16 ms go by.
  void Frame(uint64_t ms = 16)
  {
    manager->Update();
    manager->UpdateVisuals();
    clock.Advance(ms);
  }

  UITESTCLOCK clock;
  INPMANAGER* inputmanager = nullptr;
  FAKEPOINTER* mouse = nullptr;
  UIMANAGER* manager = nullptr;
  UIEVENTRECORDER recorder;
};

// The fixture with a 1000 x 1000 root container handed to the manager, a
// helper that places a widget under a parent, and one click.
class UIROOTFIXTURE : public UIFIXTURE
{
 protected:
  void SetUp() override
  {
    UIFIXTURE::SetUp();
    root = new UIWIDGETCONTAINER(u"root", manager);
    root->SetSize(1000, 1000);
    manager->SetRoot(root);
  }

  template <class T>
  T* Place(T* widget, UIWIDGETCONTAINER* parent, int x, int y, uint32_t w, uint32_t h)
  {
    widget->SetPosition(x, y);
    widget->SetSize(w, h);
    EXPECT_TRUE(parent->AddChild(widget));
    return widget;
  }

  // One click at the point: a frame with the button down, one with it up.
  void Click(float x, float y)
  {
    MoveTo(x, y);
    Hold(true);
    Frame();
    Hold(false);
    Frame();
  }

  UIWIDGETCONTAINER* root = nullptr;
};
