// Table-driven finite-state machine.
#include "XFSMachine.h"

#include <new>

// A capacity of 0 or less becomes 1. The arrays are value-initialised, so every slot starts empty
// with next state 0.
XFSMACHINESTATE::XFSMACHINESTATE(int number, int capacity)
    : number(number), capacity(capacity > 0 ? capacity : 1), events(nullptr), nextstates(nullptr)
{
  events = new (std::nothrow) int[this->capacity]();
  nextstates = new (std::nothrow) int[this->capacity]();
  // If either array fails, both are freed and capacity becomes 0. The loops then never run, and
  // GetTransition always returns the state's own number.
  if (!events || !nextstates)
  {
    XDELETEARRAY(events);
    XDELETEARRAY(nextstates);
    this->capacity = 0;
  }
}

XFSMACHINESTATE::~XFSMACHINESTATE()
{
  XDELETEARRAY(events);
  XDELETEARRAY(nextstates);
}

bool XFSMACHINESTATE::AddTransition(int event, int next)
{
  for (int c = 0; c < capacity; c++)
  {
    if (nextstates[c] == 0)
    {
      events[c] = event;
      nextstates[c] = next;
      return true;
    }
  }
  return false;
}

int XFSMACHINESTATE::GetTransition(int event) const
{
  // Filled slots are packed at the front, so the scan can stop at the first empty one.
  for (int c = 0; c < capacity && nextstates[c] != 0; c++)
  {
    if (events[c] == event) return nextstates[c];
  }
  return number;
}

bool XFSMACHINESTATE::RemoveTransition(int next)
{
  int found = -1;
  // The slot is found by its next state, not by its event.
  for (int c = 0; c < capacity; c++)
  {
    if (nextstates[c] == next)
    {
      found = c;
      break;
    }
  }
  if (found < 0) return false;

  // Close the gap: the filled slots after it move down one place and the
  // last one moved is emptied.
  int c = found;
  // Example: slots (1,2)(3,4)(5,6)(empty); removing 4 shifts (5,6) down, giving
  // (1,2)(5,6)(empty)(empty).
  while (c + 1 < capacity && nextstates[c + 1] != 0)
  {
    events[c] = events[c + 1];
    nextstates[c] = nextstates[c + 1];
    c++;
  }
  events[c] = 0;
  nextstates[c] = 0;
  return true;
}

XFSMACHINE::XFSMACHINE(int initialstate) : event(0), currentstate(initialstate) {}

XFSMACHINE::~XFSMACHINE()
{
  DeleteAllStates();
}

bool XFSMACHINE::AddStateList(int state, const int* values, int size)
{
  if (!values || size < 2) return false;

  // The pairs run up to the first -1 after the first pair (or to the end of
  // the list when the caller left the -1 out).
  int length = 2;
  while (length < size && values[length] != -1) length++;
  // Example: AddState(1, 10,2, 11,3, -1) gives values {10,2,11,3,-1} and size 5. The scan stops at
  // index 4, so length is 4, (4-2)%2 is 0, and the state gets 2 slots. {10,2,11,-1} gives length
  // 3, which is refused.
  if ((length - 2) % 2) return false;

  XFSMACHINESTATE* stateobject = new (std::nothrow) XFSMACHINESTATE(state, length / 2);
  if (!stateobject) return false;
  for (int c = 0; c + 1 < length; c += 2)
  {
    stateobject->AddTransition(values[c], values[c + 1]);
  }
  if (!AddStateObject(stateobject))
  {
    delete stateobject;
    return false;
  }
  return true;
}

bool XFSMACHINE::AddState(int state, int count)
{
  XFSMACHINESTATE* stateobject = new (std::nothrow) XFSMACHINESTATE(state, count);
  if (!stateobject) return false;
  // The pair (0,0) fills no slot, because a next state of 0 marks an empty slot. With count 3 the
  // slots end up (1,1)(2,2)(empty), and event 0 leaves the state unchanged.
  for (int c = 0; c < count; c++)
  {
    stateobject->AddTransition(c, c);
  }
  if (!AddStateObject(stateobject))
  {
    delete stateobject;
    return false;
  }
  return true;
}

bool XFSMACHINE::AddStateObject(XFSMACHINESTATE* stateobject)
{
  if (!stateobject) return false;
  // A duplicate number is refused; the caller then still owns the object.
  if (states.Find(stateobject->GetID()) != -1) return false;
  return states.Add(stateobject->GetID(), stateobject);
}

XFSMACHINESTATE* XFSMACHINE::GetState(int number) const
{
  if (states.IsEmpty()) return nullptr;
  return states.Get(number);
}

bool XFSMACHINE::DeleteState(int number)
{
  int index = states.Find(number);
  if (index < 0) return false;
  XFSMACHINESTATE* stateobject = states.GetElement(static_cast<uint32_t>(index));
  // Keys and values are removed at the same index so the two lists stay paired; the object is
  // deleted only after it leaves the map.
  states.keys.DeleteIndex(static_cast<uint32_t>(index));
  states.values.DeleteIndex(static_cast<uint32_t>(index));
  delete stateobject;
  return true;
}

bool XFSMACHINE::DeleteAllStates()
{
  if (states.IsEmpty()) return false;
  states.DeleteElementContents();
  states.DeleteAll();
  return true;
}

int XFSMACHINE::ApplyEvent(int applied)
{
  XFSMACHINESTATE* stateobject = GetState(currentstate);
  if (!stateobject)
  {
    // A current state without an object sends the machine to state 0.
    currentstate = 0;
    return 0;
  }
  int next = stateobject->GetTransition(applied);
  currentstate = next;
  return next;
}

bool XFSMACHINE::CheckTransition()
{
  int applied;
  return CheckTransition(applied);
}

bool XFSMACHINE::CheckTransition(int& appliedevent)
{
  int before = currentstate;
  int pending = event.exchange(0);
  // A pending 0 is applied too. An event that leads back to the same state counts as no change,
  // and the event is not reported.
  if (ApplyEvent(pending) == before) return false;
  appliedevent = pending;
  return true;
}
