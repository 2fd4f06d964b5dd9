// Table-driven finite-state machine.
//
// A derived class fills the table once (one XFSMACHINESTATE per state, each
// holding the event -> next-state pairs that leave it), posts events with
// SetEvent whenever something happens, and on its next turn calls
// CheckTransition and acts on the new current state. States and events are
// plain integers chosen by the derived class.
//
// A slot whose next state is 0 is empty, so state 0 can never be the target
// of a transition: it is the starting state and the state the machine falls
// into when its current state has no object.
#pragma once

#include <atomic>

#include "XBase.h"
#include "XMap.h"

class XFSMACHINESTATE
{
 public:
  // capacity is the number of transition slots (0 becomes 1). When the slots
  // cannot be allocated the state has none.
  XFSMACHINESTATE(int number, int capacity);
  virtual ~XFSMACHINESTATE();
  XFSMACHINESTATE(const XFSMACHINESTATE&) = delete;
  XFSMACHINESTATE& operator=(const XFSMACHINESTATE&) = delete;

  int GetID() const { return number; }
  int GetCapacity() const { return capacity; }

  // Stores the pair in the first empty slot; false when every slot is taken.
  bool AddTransition(int event, int next);

  // The next state of the first filled slot with that event, or the state's
  // own number when no slot has it.
  int GetTransition(int event) const;

  // Empties the first slot leading to next and closes the gap; false when no
  // slot leads there.
  bool RemoveTransition(int next);

 private:
  int number;
  int capacity;
  int* events;
  int* nextstates;
};

class XFSMACHINE
{
 public:
  explicit XFSMACHINE(int initialstate);
  virtual ~XFSMACHINE();
  // The machine owns its states: it is not copied.
  XFSMACHINE(const XFSMACHINE&) = delete;
  XFSMACHINE& operator=(const XFSMACHINE&) = delete;

  // AddState(state, event, next, [event, next, ...], -1): a state with one
  // slot per (event, next) pair, the list ended by -1. Refused when the
  // number of integers between the first pair and the -1 is odd.
  template <typename... REST>
  bool AddState(int state, int event, int next, REST... rest)
  {
    const int values[] = {event, next, static_cast<int>(rest)...};
    return AddStateList(state, values, static_cast<int>(sizeof(values) / sizeof(values[0])));
  }

  // A state with count slots where event i leads to state i.
  bool AddState(int state, int count);

  // Adds a state built elsewhere; the machine owns it from then on. False
  // when a state with the same number exists.
  bool AddStateObject(XFSMACHINESTATE* stateobject);

  XFSMACHINESTATE* GetState(int number) const;
  bool DeleteState(int number);
  bool DeleteAllStates();

  // The pending event and the current state may be read and set from
  // another thread than the one that applies the events.
  int GetEvent() const { return event.load(); }
  void SetEvent(int newevent) { event = newevent; }

  int GetCurrentState() const { return currentstate.load(); }
  void SetCurrentState(int state) { currentstate = state; }

  // Moves the machine by event; returns the new current state (0 when the
  // current state has no object).
  int ApplyEvent(int applied);

  // Applies the pending event and clears it; true when the state changed.
  // The event is taken and cleared in one step, so one posted meanwhile
  // waits for the next check instead of being lost.
  bool CheckTransition();
  // The same, also reporting the applied event when the state changed.
  bool CheckTransition(int& appliedevent);

 protected:
  // values holds the pairs followed by the ending -1 (or ends without it).
  bool AddStateList(int state, const int* values, int size);

 private:
  std::atomic<int> event;
  std::atomic<int> currentstate;
  XMAP<int, XFSMACHINESTATE*> states;
};
