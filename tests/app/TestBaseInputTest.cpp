// The input test: its grid of hot spots and sequences, the gesture
// recording and its trace, and what keys and mouse buttons put on the
// console, driven by in-process devices.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "GRPApplication.h"
#include "Platforms/PlatformFactory.h"
#include "TestBaseInput.h"
#include "TraceRecorder.h"
#include "base/XPathsManager.h"
#include "graphic/render/GRPConsole.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "input/INPButton.h"
#include "input/INPCursor.h"
#include "input/INPDevice.h"
#include "input/INPManager.h"

namespace
{

// One poll of a button: down now, and a new press when it was not down.
void PollButton(INPBUTTON* button, bool down)
{
  int state = button->PeekState();
  bool wasdown = state == INPBUTTON_STATE_PRESSED || state == INPBUTTON_STATE_HOLD;
  button->SetPollResult(down, down && !wasdown);
}

struct KEY
{
  uint16_t keycode;
  int id;
  uint16_t symbol;
};

class FAKEKEYBOARD : public INPDEVICE
{
 public:
  explicit FAKEKEYBOARD(std::initializer_list<KEY> keys)
  {
    SetEnabled(true);
    SetType(INPDEVICE_TYPE_KEYBOARD);
    for (const KEY& key : keys) INPBUTTON::CreateButton(&buttons, key.keycode, key.id, key.symbol);
  }
  ~FAKEKEYBOARD() override
  {
    buttons.DeleteContents();
    buttons.DeleteAll();
  }
  XVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }

  void Poll(std::initializer_list<int> down)
  {
    for (uint32_t c = 0; c < buttons.GetSize(); c++)
    {
      bool isdown = false;
      for (int id : down) isdown = isdown || id == buttons.Get(c)->GetID();
      PollButton(buttons.Get(c), isdown);
    }
  }

 private:
  XVECTOR<INPBUTTON*> buttons;
};

// Right, left and middle buttons with a cursor each, all at the pointer.
class FAKEMOUSE : public INPDEVICE
{
 public:
  FAKEMOUSE()
  {
    SetEnabled(true);
    SetType(INPDEVICE_TYPE_MOUSE);
    for (int id : {106, 107, 108})
    {
      INPBUTTON::CreateButton(&buttons, 0, id, 0);
      cursors.Add(new INPCURSOR());
    }
  }
  ~FAKEMOUSE() override
  {
    buttons.DeleteContents();
    buttons.DeleteAll();
    cursors.DeleteContents();
    cursors.DeleteAll();
  }
  XVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }
  XVECTOR<INPCURSOR*>* GetCursors() override { return &cursors; }

  // One poll with the pointer at (x, y) pixels from the bottom left and the
  // buttons of the given indexes down.
  void Poll(float x, float y, std::initializer_list<int> down)
  {
    for (uint32_t c = 0; c < buttons.GetSize(); c++)
    {
      bool isdown = false;
      for (int index : down) isdown = isdown || index == (int)c;
      PollButton(buttons.Get(c), isdown);
      cursors.Get(c)->SetX(x);
      cursors.Get(c)->SetY(y);
    }
  }

 private:
  XVECTOR<INPBUTTON*> buttons;
  XVECTOR<INPCURSOR*> cursors;
};

// Keeps what the test asks the console to do: "CLEAR" and "index:text".
class RECORDINGCONSOLE : public GRPCONSOLE
{
 public:
  bool PrintColorIndex(int index, const XCHAR* text) override
  {
    std::u16string line = std::u16string(1, (char16_t)(u'0' + index)) + u":" + text;
    calls.push_back(line);
    return true;
  }
  bool Clear() override
  {
    calls.push_back(u"CLEAR");
    return true;
  }
  // The calls since the last Take.
  std::vector<std::u16string> Take()
  {
    std::vector<std::u16string> out;
    out.swap(calls);
    return out;
  }
  std::vector<std::u16string> calls;
};

// An application with a window size and a main scene, and nothing else.
class OWNER : public GRPAPPLICATION
{
 public:
  OWNER(int width, int height)
  {
    windowscreen.SetWidth(width);
    windowscreen.SetHeight(height);
    screen = &windowscreen;
    mainscene = &scene;
  }
  ~OWNER() override
  {
    screen = nullptr;
    mainscene = nullptr;
  }
  GRPSCREEN windowscreen;
  GRPSCENE scene;
};

class TESTINPUT : public TESTBASEINPUT
{
 public:
  using TESTBASEINPUT::TESTBASEINPUT;
  void SetConsole(GRPCONSOLE* value) { console = value; }
};

std::vector<int> Sequence(TESTBASEINPUT& test)
{
  std::vector<int> out;
  XVECTOR<int>* current = test.GetCurrentSequence();
  for (uint32_t c = 0; c < current->GetSize(); c++) out.push_back(current->Get(c));
  return out;
}

// The traced lines without the trace's own prefix (application name and
// version, then blanks).
std::vector<std::u16string> Traced(const TRACERECORDER& trace)
{
  std::vector<std::u16string> out;
  for (const std::u16string& line : trace.lines)
  {
    size_t blanks = line.rfind(u"     ");
    out.push_back(blanks == std::u16string::npos ? line : line.substr(blanks + 5));
  }
  return out;
}

class TestBaseInputTest : public ::testing::Test
{
 protected:
  void TearDown() override
  {
    INPMANAGER::DelInstance();
    XPATHSMANAGER::DelInstance();
    GRPMATERIALLIBRARY::DelInstance();
  }

  void SetUp() override
  {
    // An empty resources folder: the console finds no font there.
    XPATHSMANAGER::GetInstance().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, u"/nonexistent-vantrel-resources");
  }

  // The test set up in an 800 x 600 window: its tables are registered
  // before the console is made, so they are there although the missing
  // font stops the set-up.
  std::unique_ptr<TESTINPUT> MakeTest()
  {
    auto test = std::make_unique<TESTINPUT>(&owner);
    EXPECT_FALSE(test->IniResources()) << "no console font";
    return test;
  }

  PlatformFactory platform;
  OWNER owner{800, 600};
};

}  // namespace

TEST_F(TestBaseInputTest, IniResourcesRegistersTheGridAndTheSequences)
{
  TESTINPUT orphan(nullptr);
  EXPECT_FALSE(orphan.IniResources()) << "no application";
  EXPECT_FALSE(orphan.EndResources());

  TRACERECORDER trace;
  auto test = MakeTest();
  EXPECT_EQ(test->GetConsole(), nullptr);
  EXPECT_TRUE(trace.Has(u"TTF file not loaded! arial.ttf"));
  struct SEQUENCE
  {
    unsigned int number;
    std::vector<int> spots;
  };
  const SEQUENCE sequences[] = {{1, {1, 4, 5}}, {53, {3, 6, 5}}, {3, {4, 5}}, {4, {6, 5}},
                                {5, {1, 2, 5}}, {6, {3, 2, 5}},  {7, {2, 3}}, {8, {2, 1}}};
  auto* registered = test->GetSequences();
  ASSERT_EQ(registered->GetSize(), 8u);
  for (uint32_t c = 0; c < 8; c++)
  {
    EXPECT_EQ(registered->GetKey(c), sequences[c].number) << "sequence " << c;
    XVECTOR<int>* list = registered->GetElement(c);
    std::vector<int> spots;
    for (uint32_t n = 0; list && n < list->GetSize(); n++) spots.push_back(list->Get(n));
    EXPECT_EQ(spots, sequences[c].spots) << "sequence " << sequences[c].number;
  }

  // Hot spot n covers column (n - 1) % 3 and row (n - 1) / 3 of tenths
  // 0..9 in thirds, y from the bottom.
  auto* spots = test->GetHotSpots();
  ASSERT_EQ(spots->GetSize(), 9u);
  for (int n = 1; n <= 9; n++)
  {
    HOTSPOT* spot = spots->Get(n - 1);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->number, n);
    EXPECT_FLOAT_EQ(spot->first.x, 0.3f * ((n - 1) % 3));
    EXPECT_FLOAT_EQ(spot->first.y, 0.3f * ((n - 1) / 3));
    EXPECT_FLOAT_EQ(spot->second.x, 0.3f * ((n - 1) % 3 + 1));
    EXPECT_FLOAT_EQ(spot->second.y, 0.3f * ((n - 1) / 3 + 1));
  }
  EXPECT_FALSE(test->AddSequence(53, 1, 9)) << "a sequence number is used once";
  EXPECT_FALSE(test->AddSequence(60, 0)) << "an empty sequence";
  EXPECT_EQ(registered->GetSize(), 8u);
}

TEST_F(TestBaseInputTest, TrackingRecordsEachNewHotSpotAndSequencesAreRecognised)
{
  struct POINT
  {
    float x, y;
  };
  struct CASE
  {
    const char* what;
    std::vector<POINT> path;
    std::vector<std::u16string> traced;
    std::vector<int> recorded;
    unsigned int recognised;
  };
  const CASE cases[] = {
      {"left column up, then the centre",
       {{0.15f, 0.15f}, {0.2f, 0.25f}, {0.15f, 0.45f}, {0.45f, 0.45f}},
       {u"1", u"14", u"145"},
       {1, 4, 5},
       1},
      {"the second sequence is 53", {{0.7f, 0.1f}, {0.8f, 0.4f}, {0.5f, 0.5f}}, {u"3", u"36", u"365"}, {3, 6, 5}, 53},
      {"staying and re-entering directly add nothing", {{0.1f, 0.1f}, {0.2f, 0.2f}, {0.1f, 0.1f}}, {u"1"}, {1}, 0},
      {"re-entering after another spot adds it again",
       {{0.1f, 0.1f}, {0.4f, 0.1f}, {0.1f, 0.1f}},
       {u"1", u"12", u"121"},
       {1, 2, 1},
       0},
      {"the outer tenth belongs to no spot", {{0.95f, 0.5f}, {0.5f, 0.95f}, {0.91f, 0.2f}}, {}, {}, 0},
      {"a shared edge is in both spots, lower number first", {{0.3f, 0.1f}}, {u"1", u"12"}, {1, 2}, 0},
      {"the grid's far corner is inside", {{0.9f, 0.9f}}, {u"9"}, {9}, 0},
      {"two of three is no sequence", {{0.1f, 0.1f}, {0.1f, 0.4f}}, {u"1", u"14"}, {1, 4}, 0},
      {"two-spot sequence 8", {{0.4f, 0.1f}, {0.1f, 0.1f}}, {u"2", u"21"}, {2, 1}, 8},
  };
  for (const CASE& c : cases)
  {
    auto test = MakeTest();
    TRACERECORDER trace;
    for (const POINT& p : c.path) test->TrackHotSpots(p.x, p.y);
    for (uint8_t level : trace.levels) EXPECT_EQ(level, 0x80) << c.what;
    EXPECT_EQ(Traced(trace), c.traced) << c.what;
    EXPECT_EQ(Sequence(*test), c.recorded) << c.what;
    EXPECT_EQ(test->CheckSequences(), c.recognised) << c.what;
    // A recognised sequence empties the recording; any other stays.
    EXPECT_EQ(Sequence(*test), c.recognised ? std::vector<int>{} : c.recorded) << c.what;
  }
}

TEST_F(TestBaseInputTest, KeyStatesGoToTheConsoleAndEscapeEndsOnRelease)
{
  auto* keyboard = new FAKEKEYBOARD({{27, 5, 0}, {65, 49, 65}, {49, 40, 49}});
  INPMANAGER::GetInstance()->AddDevice(keyboard);
  TESTINPUT test(&owner);
  RECORDINGCONSOLE console;
  test.SetConsole(&console);

  struct STEP
  {
    std::initializer_list<int> down;
    std::vector<std::u16string> calls;
  };
  const STEP steps[] = {
      {{49}, {u"0:INPBUTTON_STATE_PRESSED 65 A"}},
      {{49, 40}, {u"0:INPBUTTON_STATE_HOLD 65 A", u"0:INPBUTTON_STATE_PRESSED 49 1"}},
      {{40}, {u"CLEAR", u"0:INPBUTTON_STATE_RELEASED 65 A", u"0:INPBUTTON_STATE_HOLD 49 1"}},
      {{}, {u"CLEAR", u"0:INPBUTTON_STATE_RELEASED 49 1"}},
      {{}, {}},
  };
  int index = 0;
  for (const STEP& step : steps)
  {
    keyboard->Poll(step.down);
    EXPECT_TRUE(test.ManageInput());
    EXPECT_EQ(console.Take(), step.calls) << "step " << index++;
  }

  // Escape: held is not enough, the release ends the run as closed by the
  // user; the key's own lines are shown meanwhile (it has no symbol).
  keyboard->Poll({5});
  test.ManageInput();
  keyboard->Poll({5});
  test.ManageInput();
  EXPECT_EQ(owner.GetExitType(), XAPPLICATIONEXITTYPE_NONE);
  keyboard->Poll({});
  test.ManageInput();
  EXPECT_EQ(owner.GetExitType(), XAPPLICATIONEXITTYPE_BYUSER);
  EXPECT_EQ(console.Take(), (std::vector<std::u16string>{u"0:INPBUTTON_STATE_PRESSED 27 ", u"0:INPBUTTON_STATE_HOLD 27 ",
                                                          u"CLEAR", u"0:INPBUTTON_STATE_RELEASED 27 "}));
  test.SetConsole(nullptr);
}

TEST_F(TestBaseInputTest, WithoutKeyboardNothingIsRead)
{
  TESTINPUT test(&owner);
  EXPECT_FALSE(test.ManageInput());
}

TEST_F(TestBaseInputTest, RightButtonDragRecordsTheGestureAndReleaseEmptiesIt)
{
  auto* keyboard = new FAKEKEYBOARD({{27, 5, 0}});
  auto* mouse = new FAKEMOUSE();
  INPMANAGER::GetInstance()->AddDevice(keyboard);
  INPMANAGER::GetInstance()->AddDevice(mouse);
  TESTINPUT test(&owner);
  test.IniResources();
  RECORDINGCONSOLE console;
  test.SetConsole(&console);
  TRACERECORDER trace;

  // A frame: the devices' poll, then the test's input and update.
  auto frame = [&](float x, float y, std::initializer_list<int> down)
  {
    keyboard->Poll({});
    mouse->Poll(x, y, down);
    EXPECT_TRUE(test.ManageInput());
    test.Update();
  };

  // 800 x 600: (120, 90) is (0.15, 0.15), cell 1. The press itself records
  // nothing; the hold does.
  frame(120, 90, {0});
  EXPECT_EQ(console.Take(), std::vector<std::u16string>{u"0:Mouse PRESS 0 [120.000000,90.000000]"});
  EXPECT_TRUE(trace.lines.empty());
  frame(120, 90, {0});
  EXPECT_EQ(console.Take(), std::vector<std::u16string>{u"0:Mouse HOLD 0 [120.000000,90.000000]"});
  frame(120, 270, {0});
  frame(360, 270, {0});
  EXPECT_EQ(Traced(trace), (std::vector<std::u16string>{u"1", u"14", u"145", u"Seq: 1"}));
  EXPECT_EQ(console.Take(), (std::vector<std::u16string>{u"0:Mouse HOLD 0 [120.000000,270.000000]",
                                                          u"0:Mouse HOLD 0 [360.000000,270.000000]"}));
  EXPECT_TRUE(Sequence(test).empty()) << "recognised while still held";

  // Held on: the centre starts a new recording; the left button prints in
  // colour 1; the release clears the console and empties the recording.
  frame(360, 270, {0, 1});
  EXPECT_EQ(Sequence(test), std::vector<int>{5});
  EXPECT_EQ(Traced(trace).back(), u"5");
  EXPECT_EQ(console.Take(), (std::vector<std::u16string>{u"0:Mouse HOLD 0 [360.000000,270.000000]",
                                                          u"1:Mouse PRESS 1 [360.000000,270.000000]"}));
  frame(360, 270, {});
  EXPECT_TRUE(Sequence(test).empty());
  EXPECT_EQ(console.Take(), (std::vector<std::u16string>{u"CLEAR", u"0:Mouse RELEASED 0 [360.000000,270.000000]",
                                                          u"CLEAR", u"1:Mouse RELEASED 1 [360.000000,270.000000]"}));

  // A cursor exactly at (0, 0) leaves the frame to the base navigation:
  // nothing recorded, nothing printed.
  frame(0, 0, {0});
  frame(0, 0, {0});
  EXPECT_TRUE(Sequence(test).empty());
  EXPECT_TRUE(console.Take().empty());
  EXPECT_EQ(trace.lines.size(), 5u);
  test.SetConsole(nullptr);
}
