/*
 * Lookups over the vectors a derived device returns from GetButtons and GetCursors. When there is
 * no vector, as in the base, counts are 0 and lookups return null.
 */
#include "INPDevice.h"

#include "INPButton.h"
#include "INPCursor.h"

namespace
{
template <typename T>
int Count(XVECTOR<T*>* vector)
{
  return vector ? static_cast<int>(vector->GetSize()) : 0;
}

template <typename T>
T* ByIndex(XVECTOR<T*>* vector, int index)
{
  // A negative index is rejected before the cast, which would turn -1 into a huge unsigned index.
  if (!vector || index < 0) return nullptr;
  return vector->Get(static_cast<uint32_t>(index));
}

// The first entry, in vector order, that the test accepts.
template <typename T, typename TEST>
T* FirstWhere(XVECTOR<T*>* vector, TEST test)
{
  if (!vector) return nullptr;
  for (uint32_t c = 0; c < vector->GetSize(); c++)
  {
    // c stays below GetSize, and null entries are skipped.
    T* entry = vector->GetUnchecked(c);
    if (entry && test(entry)) return entry;
  }
  return nullptr;
}
}  // namespace

int INPDEVICE::GetNumButtons() { return Count(GetButtons()); }

int INPDEVICE::GetNumCursors() { return Count(GetCursors()); }

INPBUTTON* INPDEVICE::GetButton(int id)
{
  return FirstWhere(GetButtons(), [id](INPBUTTON* button) { return button->GetID() == id; });
}

INPBUTTON* INPDEVICE::GetButtonByIndex(int index) { return ByIndex(GetButtons(), index); }

INPBUTTON* INPDEVICE::GetButtonByCode(uint16_t keycode)
{
  return FirstWhere(GetButtons(), [keycode](INPBUTTON* button) { return button->GetKeyCode() == keycode; });
}

INPBUTTON* INPDEVICE::GetFirstPressedButton()
{
  // IsPressed has side effects. Each button tested up to the first pressed one is marked read and
  // may have a pending release applied. Buttons after it are not touched.
  return FirstWhere(GetButtons(), [](INPBUTTON* button) { return button->IsPressed(); });
}

INPCURSOR* INPDEVICE::GetCursor(int id)
{
  return FirstWhere(GetCursors(), [id](INPCURSOR* cursor) { return cursor->GetID() == id; });
}

INPCURSOR* INPDEVICE::GetCursorByIndex(int index) { return ByIndex(GetCursors(), index); }

INPCURSOR* INPDEVICE::GetFirstMovedCursor()
{
  return FirstWhere(GetCursors(), [](INPCURSOR* cursor) { return cursor->IsMoved(); });
}
