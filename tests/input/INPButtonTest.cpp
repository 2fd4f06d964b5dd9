// The button's read/release protocol: what consumers see of the presses a
// device's polls report, and the press timer.

#include <gtest/gtest.h>

#include <string>

#include "INPTestClock.h"
#include "input/INPButton.h"

namespace
{
// One device poll: 'd' down with a new press, 'h' down (held), 'u' up.
void Poll(INPBUTTON& button, char fact)
{
  button.SetPollResult(fact != 'u', fact == 'd');
}
}  // namespace

class INPButtonTest : public ::testing::Test
{
 protected:
  INPTESTCLOCK clock;
  INPBUTTON button;
};

TEST_F(INPButtonTest, NewButtonIsUpUnpressedAndRead)
{
  EXPECT_EQ(button.PeekState(), INPBUTTON_STATE_UP);
  EXPECT_TRUE(button.IsRead());
  EXPECT_FALSE(button.IsReleasePending());
  EXPECT_EQ(button.GetPressTime(), 0u);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(clock.factory.created, 1);
}

TEST_F(INPButtonTest, StatesFollowThePolls)
{
  // Each row: the polls, and the state after each one.
  struct
  {
    std::string polls;
    std::vector<int> states;
  } table[] = {
      // A press held over several polls, then released.
      {"udhhuu", {2, 3, 4, 4, 1, 2}},
      // Seen once down.
      {"duu", {3, 1, 2}},
      // A new press while held keeps HOLD.
      {"dhdu", {3, 4, 4, 1}},
      // Down without a new press goes straight to HOLD.
      {"hu", {4, 1}},
  };
  for (auto& row : table)
  {
    INPBUTTON fresh;
    for (size_t c = 0; c < row.polls.size(); c++)
    {
      Poll(fresh, row.polls[c]);
      EXPECT_EQ(fresh.GetState(), row.states[c]) << row.polls << " poll " << c;
    }
  }
}

TEST_F(INPButtonTest, PressReleasedBeforeAnyReadIsSeenOnce)
{
  Poll(button, 'd');
  Poll(button, 'u');
  EXPECT_TRUE(button.IsReleasePending());
  EXPECT_TRUE(button.IsPressed());
  EXPECT_FALSE(button.IsReleasePending());
  EXPECT_FALSE(button.IsPressed());

  // A press that was read before its release ends with the release.
  Poll(button, 'd');
  EXPECT_TRUE(button.IsPressed());
  Poll(button, 'u');
  EXPECT_FALSE(button.IsReleasePending());
  EXPECT_FALSE(button.IsPressed());
}

TEST_F(INPButtonTest, GetStateCountsAsARead)
{
  Poll(button, 'd');
  EXPECT_FALSE(button.IsRead());
  EXPECT_EQ(button.PeekState(), INPBUTTON_STATE_PRESSED);
  EXPECT_FALSE(button.IsRead());
  EXPECT_EQ(button.GetState(), INPBUTTON_STATE_PRESSED);
  EXPECT_TRUE(button.IsRead());
  // The press was read: the release takes the pressed flag down at once.
  Poll(button, 'u');
  EXPECT_FALSE(button.IsReleasePending());
  EXPECT_FALSE(button.IsPressed());
}

TEST_F(INPButtonTest, PressedWithReleaseAnswersOncePerPollWhileHeld)
{
  Poll(button, 'd');
  EXPECT_TRUE(button.IsPressedWithRelease());
  EXPECT_FALSE(button.IsPressedWithRelease());
  for (int c = 0; c < 3; c++)
  {
    Poll(button, 'h');
    EXPECT_TRUE(button.IsPressedWithRelease()) << c;
    EXPECT_FALSE(button.IsPressedWithRelease()) << c;
  }
  // A tap answers once.
  INPBUTTON tapped;
  Poll(tapped, 'd');
  Poll(tapped, 'u');
  EXPECT_TRUE(tapped.IsPressedWithRelease());
  EXPECT_FALSE(tapped.IsPressedWithRelease());
}

TEST_F(INPButtonTest, PressTimeRestartsWithEveryNewPress)
{
  clock.Advance(100);
  Poll(button, 'd');
  clock.Advance(40);
  Poll(button, 'h');
  EXPECT_EQ(button.GetPressTime(), 40u);

  // Taking the press away and the next poll pressing again restarts it.
  EXPECT_TRUE(button.IsPressedWithRelease());
  EXPECT_EQ(button.GetPressTime(), 0u);
  clock.Advance(10);
  Poll(button, 'h');
  clock.Advance(5);
  EXPECT_EQ(button.GetPressTime(), 5u);

  EXPECT_TRUE(button.SetPressTime(1000));
  clock.Advance(7);
  EXPECT_EQ(button.GetPressTime(), 1007u);
  EXPECT_TRUE(button.ResetPressTimer());
  EXPECT_EQ(button.GetPressTime(), 0u);
}

TEST(INPButtonNoFactoryTest, WorksWithoutATimer)
{
  XFACTORY* previous = xfactory;
  xfactory = nullptr;
  {
    INPBUTTON button;
    button.SetPollResult(true, true);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(button.GetPressTime(), 0u);
    EXPECT_FALSE(button.ResetPressTimer());
    EXPECT_FALSE(button.SetPressTime(5));
  }
  xfactory = previous;
}

TEST_F(INPButtonTest, CreateButtonAppendsToTheVector)
{
  EXPECT_FALSE(INPBUTTON::CreateButton(nullptr, 27, 5, 0));
  XVECTOR<INPBUTTON*> buttons;
  ASSERT_TRUE(INPBUTTON::CreateButton(&buttons, 27, 5, 0));
  ASSERT_TRUE(INPBUTTON::CreateButton(&buttons, 13, 3, 10));
  ASSERT_EQ(buttons.GetSize(), 2u);
  EXPECT_EQ(buttons.Get(1)->GetKeyCode(), 13);
  EXPECT_EQ(buttons.Get(1)->GetID(), 3);
  EXPECT_EQ(buttons.Get(1)->GetSymbol(), 10);
  EXPECT_EQ(buttons.Get(1)->PeekState(), INPBUTTON_STATE_UP);
  buttons.DeleteContents();
  EXPECT_EQ(clock.factory.deleted, 2);
}
