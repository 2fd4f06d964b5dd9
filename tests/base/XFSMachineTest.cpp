#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/XFSMachine.h"

namespace {

// The connection table of a stream: event n leads to state n, no state has a
// row for itself, and state 4 is reachable but has no object.
class STREAMMACHINE : public XFSMACHINE
{
 public:
  STREAMMACHINE() : XFSMACHINE(0)
  {
    ok = AddState(0, 1, 1, 2, 2, 5, 5, -1) && AddState(1, 2, 2, 3, 3, 4, 4, 5, 5, -1) &&
         AddState(2, 1, 1, 3, 3, 4, 4, 5, 5, -1) && AddState(3, 1, 1, 2, 2, 4, 4, 5, 5, -1) &&
         AddState(5, 1, 1, 2, 2, 3, 3, 4, 4, -1);
  }
  bool ok;
};

TEST(XFSMachineState, SlotsFillInOrderAndRefuseWhenFull)
{
  XFSMACHINESTATE state(7, 2);
  EXPECT_EQ(state.GetID(), 7);
  EXPECT_TRUE(state.AddTransition(10, 1));
  EXPECT_TRUE(state.AddTransition(11, 2));
  EXPECT_FALSE(state.AddTransition(12, 3));
  EXPECT_EQ(state.GetTransition(10), 1);
  EXPECT_EQ(state.GetTransition(11), 2);
  EXPECT_EQ(state.GetTransition(12), 7);  // no slot: stays where it is
}

TEST(XFSMachineState, ZeroCapacityGivesOneSlot)
{
  XFSMACHINESTATE state(1, 0);
  EXPECT_EQ(state.GetCapacity(), 1);
  EXPECT_TRUE(state.AddTransition(3, 3));
  EXPECT_FALSE(state.AddTransition(4, 4));
}

TEST(XFSMachineState, TransitionToZeroReadsAsEmptySlot)
{
  XFSMACHINESTATE state(1, 3);
  EXPECT_TRUE(state.AddTransition(5, 0));
  EXPECT_EQ(state.GetTransition(5), 1);  // the slot ends the search
  EXPECT_TRUE(state.AddTransition(6, 2));  // and is overwritten
  EXPECT_EQ(state.GetTransition(6), 2);
  EXPECT_TRUE(state.AddTransition(7, 3));
  EXPECT_TRUE(state.AddTransition(8, 4));
  EXPECT_FALSE(state.AddTransition(9, 5));
}

TEST(XFSMachineState, RemoveTransitionClosesTheGap)
{
  XFSMACHINESTATE state(9, 4);
  state.AddTransition(1, 1);
  state.AddTransition(2, 2);
  state.AddTransition(3, 3);
  EXPECT_FALSE(state.RemoveTransition(8));
  EXPECT_TRUE(state.RemoveTransition(1));
  EXPECT_EQ(state.GetTransition(1), 9);
  EXPECT_EQ(state.GetTransition(2), 2);
  EXPECT_EQ(state.GetTransition(3), 3);
  // Two slots are free again.
  EXPECT_TRUE(state.AddTransition(4, 4));
  EXPECT_TRUE(state.AddTransition(5, 5));
  EXPECT_FALSE(state.AddTransition(6, 6));
  EXPECT_EQ(state.GetTransition(5), 5);
  // Removing the last filled slot.
  EXPECT_TRUE(state.RemoveTransition(5));
  EXPECT_EQ(state.GetTransition(5), 9);
  EXPECT_EQ(state.GetTransition(4), 4);
}

TEST(XFSMachine, AddStateChecksItsList)
{
  XFSMACHINE machine(0);
  EXPECT_FALSE(machine.AddState(1, 2, 2, 3, -1));  // odd count after the first pair
  EXPECT_EQ(machine.GetState(1), nullptr);
  EXPECT_TRUE(machine.AddState(1, 2, 2, 3, 3, -1));
  ASSERT_NE(machine.GetState(1), nullptr);
  EXPECT_EQ(machine.GetState(1)->GetCapacity(), 2);
  EXPECT_TRUE(machine.AddState(2, 1, 1, -1));
  EXPECT_EQ(machine.GetState(2)->GetTransition(1), 1);
}

TEST(XFSMachine, DuplicateStateKeepsTheFirst)
{
  XFSMACHINE machine(0);
  ASSERT_TRUE(machine.AddState(1, 2, 2, -1));
  XFSMACHINESTATE* first = machine.GetState(1);
  EXPECT_FALSE(machine.AddState(1, 3, 3, -1));
  EXPECT_FALSE(machine.AddState(1, 4));
  EXPECT_EQ(machine.GetState(1), first);
  EXPECT_EQ(first->GetTransition(3), 1);
}

TEST(XFSMachine, AddStateWithCountLeadsEventToSameNumber)
{
  XFSMACHINE machine(3);
  ASSERT_TRUE(machine.AddState(3, 4));
  XFSMACHINESTATE* state = machine.GetState(3);
  EXPECT_EQ(state->GetTransition(1), 1);
  EXPECT_EQ(state->GetTransition(2), 2);
  EXPECT_EQ(state->GetTransition(3), 3);
  EXPECT_EQ(state->GetTransition(0), 3);
  // The pair (0, 0) read as empty and was overwritten: one slot is left.
  EXPECT_TRUE(state->AddTransition(9, 9));
  EXPECT_FALSE(state->AddTransition(10, 10));
}

TEST(XFSMachine, TransitionsOfTheStreamTable)
{
  STREAMMACHINE machine;
  ASSERT_TRUE(machine.ok);
  machine.SetCurrentState(1);

  machine.SetEvent(3);
  EXPECT_TRUE(machine.CheckTransition());
  EXPECT_EQ(machine.GetCurrentState(), 3);
  EXPECT_EQ(machine.GetEvent(), 0);

  machine.SetEvent(3);
  EXPECT_FALSE(machine.CheckTransition());
  EXPECT_EQ(machine.GetCurrentState(), 3);

  machine.SetEvent(7);
  EXPECT_FALSE(machine.CheckTransition());
  EXPECT_EQ(machine.GetCurrentState(), 3);

  // No posted event: event 0 is in no table.
  EXPECT_FALSE(machine.CheckTransition());
  EXPECT_EQ(machine.GetCurrentState(), 3);

  // A later event replaces one not yet applied.
  machine.SetEvent(1);
  machine.SetEvent(2);
  int applied = -5;
  EXPECT_TRUE(machine.CheckTransition(applied));
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(machine.GetCurrentState(), 2);

  // No change: the out value is left alone.
  applied = -5;
  EXPECT_FALSE(machine.CheckTransition(applied));
  EXPECT_EQ(applied, -5);
}

// A caller posts events while a worker applies them: the worker takes each
// event once, and an event posted while it applies the last one waits for
// its next turn.
TEST(XFSMachine, EventsPostedFromAnotherThread)
{
  STREAMMACHINE machine;
  ASSERT_TRUE(machine.ok);
  machine.SetCurrentState(1);
  std::atomic<bool> stop{false};
  std::atomic<int> changes{0};
  std::thread worker([&] {
    while (!stop.load())
    {
      if (machine.CheckTransition()) changes++;
      std::this_thread::yield();
    }
  });
  // Each event is posted once the one before it was taken.
  for (int c = 0; c < 200; c++)
  {
    machine.SetEvent(c % 2 ? 1 : 2);
    for (int wait = 0; wait < 2000000 && machine.GetEvent() != 0; wait++) std::this_thread::yield();
    ASSERT_EQ(machine.GetEvent(), 0) << c;
  }
  stop = true;
  worker.join();
  EXPECT_EQ(changes.load(), 200);
  EXPECT_EQ(machine.GetCurrentState(), 1);
}

TEST(XFSMachine, StateWithoutObjectFallsToZero)
{
  STREAMMACHINE machine;
  machine.SetCurrentState(1);
  machine.SetEvent(4);
  EXPECT_TRUE(machine.CheckTransition());
  EXPECT_EQ(machine.GetCurrentState(), 4);
  // State 4 has no object: any check moves to 0.
  EXPECT_TRUE(machine.CheckTransition());
  EXPECT_EQ(machine.GetCurrentState(), 0);
  EXPECT_EQ(machine.ApplyEvent(2), 2);
  machine.SetCurrentState(42);
  EXPECT_EQ(machine.ApplyEvent(1), 0);
}

TEST(XFSMachine, DeletingStates)
{
  STREAMMACHINE machine;
  EXPECT_FALSE(machine.DeleteState(4));
  EXPECT_TRUE(machine.DeleteState(2));
  EXPECT_EQ(machine.GetState(2), nullptr);
  EXPECT_NE(machine.GetState(3), nullptr);
  EXPECT_NE(machine.GetState(5), nullptr);
  // The number can be used again.
  EXPECT_TRUE(machine.AddState(2, 3, 3, -1));
  EXPECT_TRUE(machine.DeleteAllStates());
  EXPECT_EQ(machine.GetState(0), nullptr);
  EXPECT_FALSE(machine.DeleteAllStates());
  EXPECT_TRUE(machine.AddState(1, 2, 2, -1));
}

TEST(XFSMachine, EmptyMachine)
{
  XFSMACHINE machine(6);
  EXPECT_EQ(machine.GetState(6), nullptr);
  EXPECT_FALSE(machine.DeleteAllStates());
  EXPECT_FALSE(machine.DeleteState(6));
  EXPECT_FALSE(machine.AddStateObject(nullptr));
  EXPECT_TRUE(machine.CheckTransition());  // 6 has no object
  EXPECT_EQ(machine.GetCurrentState(), 0);
}

}  // namespace
