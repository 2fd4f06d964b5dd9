/*
 * The mouse makes three buttons and one cursor for each button. Each Update asks the host link
 * whether the window may be read, queries the pointer against that window, and flips y so it
 * counts from the bottom edge. It then copies each X button's state into its button and moves the
 * matching cursor. mousebuttons, buttons and cursors share one index order.
 */
#include "INPWindowsDeviceMouse.h"

#include <new>

#include "input/INPButton.h"
#include "input/INPCursor.h"

namespace
{
// Right, left and middle: virtual-key code, button id, X button number.
struct MOUSEBUTTON
{
  uint16_t keycode;
  int id;
  int xbutton;
};

// X button 3 is right, 1 is left and 2 is middle, so index 0 is the right button.
const MOUSEBUTTON mousebuttons[] = {{2, 106, 3}, {1, 107, 1}, {4, 108, 2}};
constexpr int mousebuttoncount = sizeof(mousebuttons) / sizeof(mousebuttons[0]);
}  // namespace

INPWINDOWSDEVICEMOUSE::INPWINDOWSDEVICEMOUSE(GRPSCREEN* screen) : link(screen, u"mouse")
{
  SetType(INPDEVICE_TYPE_MOUSE);
  SetEnabled(true);
  bool buttonsmade = CreateButtons();
  bool cursorsmade = CreateCursors();
  // Created is set only if both sets were built, and Update refuses to run otherwise.
  SetCreated(buttonsmade && cursorsmade);
}

INPWINDOWSDEVICEMOUSE::~INPWINDOWSDEVICEMOUSE()
{
  buttons.DeleteContents();
  buttons.DeleteAll();
  cursors.DeleteContents();
  cursors.DeleteAll();
  SetCreated(false);
  SetEnabled(false);
  link.ForgetScreen();
}

bool INPWINDOWSDEVICEMOUSE::CreateButtons()
{
  for (const MOUSEBUTTON& button : mousebuttons) INPBUTTON::CreateButton(&buttons, button.keycode, button.id, 0);
  return true;
}

bool INPWINDOWSDEVICEMOUSE::CreateCursors()
{
  for (int c = 0; c < mousebuttoncount; c++)
  {
    INPCURSOR* cursor = new (std::nothrow) INPCURSOR();
    if (!cursor) return false;
    cursor->SetID(1);
    // A cursor the vector did not take is deleted here. Cursors added before a failure stay in the
    // vector for the destructor.
    if (!cursors.Add(cursor))
    {
      delete cursor;
      return false;
    }
  }
  return true;
}

bool INPWINDOWSDEVICEMOUSE::Update()
{
  if (!IsCreated()) return false;
  if (!link.Ready()) return false;

  host::X11PointerState pointer;
  if (!link.Host().QueryPointer(link.GetWindow(), pointer)) return false;

  // Pixels from the bottom-left corner of the window; outside it (right and
  // top edges still inside) the position is (-1, -1).
  float x = 0.0f;
  float y = 0.0f;
  if (pointer.samescreen && link.GetScreen())
  {
    x = static_cast<float>(pointer.x);
    // For example, with a height of 600, pointer.y 0 (the top row) gives y 600, and pointer.y 600
    // gives 0. A value equal to the width or height still counts as inside.
    y = static_cast<float>(pointer.height - pointer.y);
    if (x < 0.0f || y < 0.0f || x > pointer.width || y > pointer.height)
    {
      x = -1.0f;
      y = -1.0f;
    }
  }

  uint32_t count = buttons.GetSize();
  if (count > static_cast<uint32_t>(mousebuttoncount)) count = mousebuttoncount;
  for (uint32_t c = 0; c < count; c++)
  {
    INPCURSOR* cursor = cursors.Get(c);
    if (cursor)
    {
      // The position is written only when it changed, so the moved flag holds for exactly one poll
      // per move.
      bool moved = x != cursor->GetX() || y != cursor->GetY();
      cursor->SetMoved(moved);
      if (moved)
      {
        cursor->SetX(x);
        cursor->SetY(y);
      }
    }
    int xbutton = mousebuttons[c].xbutton;
    // pointer.down and newpress are indexed by X button number, here 1 to 3.
    bool down = pointer.down[xbutton];
    buttons.GetUnchecked(c)->SetPollResult(down, pointer.newpress[xbutton]);
    if (cursor) cursor->UpdateMotion(down);
  }
  return true;
}
