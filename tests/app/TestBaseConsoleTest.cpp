// The console test's input handling, frame by frame, on a real console with
// a keyboard and a mouse the test drives: the right button's gestures (the
// scroll at the top every sixth frame, scale, turn and move), typing with
// and without shift, the numbered lines of F2, and the mouse lines that a
// pointer at the very corner (0, 0) does not print.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "GRPApplication.h"
#include "TestBaseConsole.h"
#include "graphic/render/GRPConsole.h"
#include "graphic/render/TextTestTools.h"
#include "graphic/scene/GRPNode.h"
#include "input/INPButton.h"
#include "input/INPCursor.h"
#include "input/INPDevice.h"
#include "input/INPManager.h"

namespace
{

std::string Narrow(const XSTRING* text)
{
  std::string out;
  for (uint32_t c = 0; text && c < text->GetSize(); c++) out += (char)text->Get()[c];
  return out;
}

// Buttons whose state one Poll call sets as a device's poll does: the ones
// named are down (a new press where they were up), the others up.
class FAKEDEVICE : public INPDEVICE
{
 public:
  FAKEDEVICE(int type, std::initializer_list<std::pair<int, uint16_t>> keys, int cursors)
  {
    SetEnabled(true);
    SetCreated(true);
    SetType(type);
    for (const auto& key : keys) INPBUTTON::CreateButton(&buttons, 0, key.first, key.second);
    for (int c = 0; c < cursors; c++) this->cursors.Add(new INPCURSOR());
  }
  ~FAKEDEVICE() override
  {
    for (uint32_t c = 0; c < buttons.GetSize(); c++) delete buttons.Get(c);
    for (uint32_t c = 0; c < cursors.GetSize(); c++) delete cursors.Get(c);
    buttons.DeleteAll();
    cursors.DeleteAll();
  }
  XVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }
  XVECTOR<INPCURSOR*>* GetCursors() override { return &cursors; }

  void Poll(const std::vector<int>& down, float x = 16.0f, float y = 16.0f)
  {
    for (uint32_t c = 0; c < buttons.GetSize(); c++)
    {
      INPBUTTON* button = buttons.Get(c);
      bool isdown = false;
      for (int id : down) isdown = isdown || id == button->GetID();
      const int state = button->PeekState();
      const bool wasdown = state == INPBUTTON_STATE_PRESSED || state == INPBUTTON_STATE_HOLD;
      button->SetPollResult(isdown, isdown && !wasdown);
    }
    for (uint32_t c = 0; c < cursors.GetSize(); c++)
    {
      cursors.Get(c)->SetX(x);
      cursors.Get(c)->SetY(y);
    }
  }

 private:
  XVECTOR<INPBUTTON*> buttons;
  XVECTOR<INPCURSOR*> cursors;
};

// Mouse button ids in the platform's order: right, left, middle.
constexpr int RIGHT = 106;
constexpr int LEFT = 107;
// Keyboard ids and symbols as the platform's key table gives them.
constexpr int BACKSPACE = 1, RSHIFT = 7, LSHIFT = 8, DIGIT1 = 40, KEYA = 49, KEYB = 50, KEYPAD1 = 77, F2 = 92;

class APPLICATION : public GRPAPPLICATION
{
 public:
  explicit APPLICATION(GRPSCREEN* value) { screen = value; }
  ~APPLICATION() override { screen = nullptr; }
};

// The test with the devices and the console given to it.
class CONSOLETEST : public TESTBASECONSOLE
{
 public:
  CONSOLETEST(GRPAPPLICATION* owner, INPDEVICE* keys, INPDEVICE* pointer, GRPCONSOLE* value) : TESTBASECONSOLE(owner)
  {
    keyboard = keys;
    mouse = pointer;
    console = value;
  }
  ~CONSOLETEST() override { EndResources(); }
};

class TestBaseConsoleTest : public TEXTFIXTURE
{
 protected:
  void SetUp() override
  {
    TEXTFIXTURE::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GRPCONSOLE* console = new GRPCONSOLE(&screen);
    console->SetFont(font);
    ASSERT_TRUE(console->Ini(0));
    console->SetTextSize(0.12f);
    GRPBB area(0.0f, 0.0f, 0.5f, 0.5f, 0.05f, 0.05f, 0.05f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f);
    console->SetArea(&area);
    application = std::make_unique<APPLICATION>(&screen);
    test = std::make_unique<CONSOLETEST>(application.get(), &keyboard, &mouse, console);
  }
  void TearDown() override
  {
    test.reset();
    application.reset();
    INPMANAGER::DelInstance();
    TEXTFIXTURE::TearDown();
  }

  GRPCONSOLE* Console() { return test->GetConsole(); }

  // One frame as the application runs it.
  void Frame()
  {
    test->ManageInput();
    test->Update();
  }

  std::vector<std::string> Lines()
  {
    Console()->Update();
    std::vector<std::string> out;
    for (uint32_t l = 0; l < Console()->GetLines()->GetSize(); l++) out.push_back(Narrow(Console()->GetLineText(l)));
    return out;
  }

  FAKEDEVICE keyboard{INPDEVICE_TYPE_KEYBOARD,
                      {{BACKSPACE, 8}, {RSHIFT, 0}, {LSHIFT, 0}, {DIGIT1, 49}, {KEYA, 65}, {KEYB, 66}, {KEYPAD1, 0}, {F2, 0}},
                      0};
  FAKEDEVICE mouse{INPDEVICE_TYPE_MOUSE, {{RIGHT, 0}, {LEFT, 0}, {108, 0}}, 3};
  std::unique_ptr<APPLICATION> application;
  std::unique_ptr<CONSOLETEST> test;
};

}  // namespace

TEST_F(TestBaseConsoleTest, RightButtonAtTheTopScrollsOneLineEverySixthFrame)
{
  // Forward on the left half, back on the right half.
  const float top = kHeight * 0.95f;
  struct CASE
  {
    float x;
    int step;
  } cases[] = {{kWidth * 0.25f, 1}, {kWidth * 0.75f, -1}};
  for (const CASE& c : cases)
  {
    Console()->ScrollToTop();
    for (int i = 0; i < 3; i++) Console()->IncrementScroll();
    const int start = Console()->GetScroll();
    std::vector<int> scrolls;
    for (int frame = 0; frame < 12; frame++)
    {
      mouse.Poll({RIGHT}, c.x, top);
      test->ManageInput();
      scrolls.push_back(Console()->GetScroll() - start);
    }
    mouse.Poll({}, c.x, top);
    test->ManageInput();
    std::vector<int> expected = {0, 0, 0, 0, 0, c.step, c.step, c.step, c.step, c.step, c.step, 2 * c.step};
    EXPECT_EQ(scrolls, expected) << c.x;
  }
}

TEST_F(TestBaseConsoleTest, RightButtonScalesTurnsAndMovesTheConsole)
{
  GRPNODE* node = Console()->GetNode();
  ASSERT_NE(node, nullptr);
  const float z = node->GetScale()->z;

  // Right tenth: scale 4 fy in x and y.
  mouse.Poll({RIGHT}, kWidth * 0.95f, kHeight * 0.125f);
  test->ManageInput();
  EXPECT_FLOAT_EQ(node->GetScale()->x, 0.5f);
  EXPECT_FLOAT_EQ(node->GetScale()->y, 0.5f);
  EXPECT_FLOAT_EQ(node->GetScale()->z, z);

  // Left tenth: rotation about z of -(fy - 0.5) x 180 degrees, x and y kept.
  node->SetRotation(10.0f, 20.0f, 0.0f);
  mouse.Poll({RIGHT}, kWidth * 0.05f, kHeight * 0.25f);
  test->ManageInput();
  EXPECT_FLOAT_EQ(node->GetRotation()->x, 10.0f);
  EXPECT_FLOAT_EQ(node->GetRotation()->y, 20.0f);
  EXPECT_FLOAT_EQ(node->GetRotation()->z, 45.0f);

  // Elsewhere: the pointer becomes the console's centre.
  mouse.Poll({RIGHT}, kWidth * 0.75f, kHeight * 0.25f);
  test->ManageInput();
  EXPECT_FLOAT_EQ(node->GetPosition()->x, 0.5f);
  EXPECT_FLOAT_EQ(node->GetPosition()->y, -0.5f * kHeight / kWidth);
  EXPECT_FLOAT_EQ(node->GetPosition()->z, 0.0f);

  // The left button only takes blue as the current colour.
  mouse.Poll({});
  test->ManageInput();
  mouse.Poll({LEFT});
  test->ManageInput();
  EXPECT_EQ(Console()->GetColor(), GRPCOLOR(0.0f, 0.0f, 1.0f, 1.0f));
  EXPECT_FLOAT_EQ(node->GetPosition()->x, 0.5f);
}

TEST_F(TestBaseConsoleTest, TypingKeepsTheCaseOnlyWhileShiftIsHeld)
{
  Console()->Clear();
  const std::vector<std::vector<int>> steps = {
      {{KEYA}}, {{}},              // a
      {{LSHIFT, KEYB}}, {{}},      // shift pressed in the same poll: b
      {{RSHIFT}}, {{RSHIFT, KEYA}}, {{}},  // shift held first: A
      {{DIGIT1}}, {{}},            // 1
      {{KEYPAD1}}, {{}},           // nothing
      {{KEYB}}, {{KEYB}}, {{}},    // a held key types once: b
      {{BACKSPACE}}, {{}},         // deletes the b
  };
  std::vector<std::string> seen;
  for (const std::vector<int>& step : steps)
  {
    keyboard.Poll(step);
    Frame();
    std::vector<std::string> lines = Lines();
    seen.push_back(lines.empty() ? "" : lines.back());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "a", "ab", "ab", "ab", "abA", "abA", "abA1", "abA1", "abA1", "abA1",
                                            "abA1b", "abA1b", "abA1b", "abA1", "abA1"}));
  EXPECT_EQ(TESTBASECONSOLE::TypedText(92, false).Get()[0], u'\\');
  EXPECT_TRUE(TESTBASECONSOLE::TypedText(0, true).IsEmpty());
}

TEST_F(TestBaseConsoleTest, TwoF2PrintFortyLinesNumberedFromTheLineCount)
{
  Console()->Clear();
  Console()->Print(u"first");
  Console()->Update();
  for (int press = 0; press < 2; press++)
  {
    keyboard.Poll({F2});
    Frame();
    keyboard.Poll({});
    Frame();
  }
  std::vector<std::string> expected = {"first"};
  for (int n = 1; n <= 40; n++) expected.push_back("[" + std::to_string(n) + "]Line");
  EXPECT_EQ(Lines(), expected);
}

TEST_F(TestBaseConsoleTest, MouseLinesAreNotPrintedWithThePointerAtTheCorner)
{
  Console()->Clear();
  // Pressed and released with the pointer at the corner: nothing.
  mouse.Poll({RIGHT}, 0.0f, 0.0f);
  test->Update();
  mouse.Poll({}, 0.0f, 0.0f);
  test->Update();
  EXPECT_EQ(Console()->GetQueueSize(), 0u);
  EXPECT_TRUE(Lines().empty());
  mouse.Poll({}, 0.0f, 0.0f);

  // Away from the corner: press, hold, and the release clears the console
  // first. The right button is cursor 0's, printed in colour 0.
  mouse.Poll({RIGHT}, 3.0f, 5.0f);
  test->Update();
  mouse.Poll({RIGHT}, 3.0f, 5.0f);
  test->Update();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Mouse PRESS 0 [3.000000,5.000000]", "Mouse HOLD 0 [3.000000,5.000000]"}));
  mouse.Poll({}, 3.0f, 5.0f);
  test->Update();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Mouse RELEASED 0 [3.000000,5.000000]"}));
}
