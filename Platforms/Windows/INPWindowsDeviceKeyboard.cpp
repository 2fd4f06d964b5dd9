/*
 * The keyboard makes one button per row of the key table, finds each row's X key code on the
 * connected display, and polls the display's key state once per frame. The constructor builds the
 * buttons. Update first asks the host link whether the window may be read. It then remaps the key
 * codes whenever the connection's display name changes, asks for key presses on a newly seen
 * window, and copies each mapped key's down and new-press state into its button. The buttons and
 * xkeycodes follow the table's order, so row c is button c and code c.
 */
#include "INPWindowsDeviceKeyboard.h"

#include <X11/keysym.h>

#include "input/INPButton.h"

namespace
{
// One key: its virtual-key code (the button's key code), its button id, the
// character it types (0 none) and the X key symbols that find it on the
// display, the second tried when the keyboard map lacks the first.
struct KEYROW
{
  uint16_t keycode;
  int id;
  uint16_t symbol;
  unsigned long keysym;
  unsigned long fallback;
};

// The order of the rows fixes each button's index and its slot in xkeycodes. Rows may share a
// fallback: XK_KP_Insert backs both Insert and keypad 0, so two buttons can end up on one X key
// code when the primary symbols are missing.
const KEYROW keytable[] = {
    {8, 1, 8, XK_BackSpace, 0},
    {9, 2, 0, XK_Tab, 0},
    {13, 3, 10, XK_Return, XK_KP_Enter},
    {27, 5, 0, XK_Escape, 0},
    {20, 6, 0, XK_Caps_Lock, 0},
    {161, 7, 0, XK_Shift_R, 0},
    {160, 8, 0, XK_Shift_L, 0},
    {163, 9, 0, XK_Control_R, 0},
    {162, 10, 0, XK_Control_L, 0},
    {165, 11, 0, XK_Alt_R, XK_ISO_Level3_Shift},
    {164, 12, 0, XK_Alt_L, XK_Meta_L},
    {188, 20, 44, XK_comma, 0},
    {189, 21, 45, XK_minus, 0},
    {190, 22, 46, XK_period, 0},
    {32, 28, 32, XK_space, 0},
    {33, 29, 0, XK_Prior, XK_KP_Prior},
    {34, 30, 0, XK_Next, XK_KP_Next},
    {35, 31, 0, XK_End, XK_KP_End},
    {36, 32, 0, XK_Home, XK_KP_Home},
    {37, 33, 0, XK_Left, XK_KP_Left},
    {38, 34, 0, XK_Up, XK_KP_Up},
    {39, 35, 0, XK_Right, XK_KP_Right},
    {40, 36, 0, XK_Down, XK_KP_Down},
    {45, 37, 0, XK_Insert, XK_KP_Insert},
    {46, 38, 0, XK_Delete, XK_KP_Delete},
    {48, 39, 48, XK_0, 0},
    {49, 40, 49, XK_1, 0},
    {50, 41, 50, XK_2, 0},
    {51, 42, 51, XK_3, 0},
    {52, 43, 52, XK_4, 0},
    {53, 44, 53, XK_5, 0},
    {54, 45, 54, XK_6, 0},
    {55, 46, 55, XK_7, 0},
    {56, 47, 56, XK_8, 0},
    {57, 48, 57, XK_9, 0},
    {65, 49, 65, XK_a, 0},
    {66, 50, 66, XK_b, 0},
    {67, 51, 67, XK_c, 0},
    {68, 52, 68, XK_d, 0},
    {69, 53, 69, XK_e, 0},
    {70, 54, 70, XK_f, 0},
    {71, 55, 71, XK_g, 0},
    {72, 56, 72, XK_h, 0},
    {73, 57, 73, XK_i, 0},
    {74, 58, 74, XK_j, 0},
    {75, 59, 75, XK_k, 0},
    {76, 60, 76, XK_l, 0},
    {77, 61, 77, XK_m, 0},
    {78, 62, 78, XK_n, 0},
    {79, 63, 79, XK_o, 0},
    {80, 64, 80, XK_p, 0},
    {81, 65, 81, XK_q, 0},
    {82, 66, 82, XK_r, 0},
    {83, 67, 83, XK_s, 0},
    {84, 68, 84, XK_t, 0},
    {85, 69, 85, XK_u, 0},
    {86, 70, 86, XK_v, 0},
    {87, 71, 87, XK_w, 0},
    {88, 72, 88, XK_x, 0},
    {89, 73, 89, XK_y, 0},
    {90, 74, 90, XK_z, 0},
    {144, 75, 0, XK_Num_Lock, 0},
    {96, 76, 0, XK_KP_0, XK_KP_Insert},
    {97, 77, 0, XK_KP_1, XK_KP_End},
    {98, 78, 0, XK_KP_2, XK_KP_Down},
    {99, 79, 0, XK_KP_3, XK_KP_Next},
    {100, 80, 0, XK_KP_4, XK_KP_Left},
    {101, 81, 0, XK_KP_5, XK_KP_Begin},
    {102, 82, 0, XK_KP_6, XK_KP_Right},
    {103, 83, 0, XK_KP_7, XK_KP_Home},
    {104, 84, 0, XK_KP_8, XK_KP_Up},
    {105, 85, 0, XK_KP_9, XK_KP_Prior},
    {106, 86, 0, XK_KP_Multiply, 0},
    {107, 87, 43, XK_KP_Add, 0},
    {109, 88, 45, XK_KP_Subtract, 0},
    {110, 89, 44, XK_KP_Decimal, XK_KP_Delete},
    {111, 90, 92, XK_KP_Divide, 0},
    {112, 91, 0, XK_F1, 0},
    {113, 92, 0, XK_F2, 0},
    {114, 93, 0, XK_F3, 0},
    {115, 94, 0, XK_F4, 0},
    {116, 95, 0, XK_F5, 0},
    {117, 96, 0, XK_F6, 0},
    {118, 97, 0, XK_F7, 0},
    {119, 98, 0, XK_F8, 0},
    {120, 99, 0, XK_F9, 0},
    {121, 100, 0, XK_F10, 0},
    {122, 101, 0, XK_F11, 0},
    {123, 102, 0, XK_F12, 0},
    {44, 103, 0, XK_Print, 0},
    {145, 104, 0, XK_Scroll_Lock, 0},
    {19, 105, 0, XK_Pause, 0},
};

constexpr int keycount = sizeof(keytable) / sizeof(keytable[0]);
// The header sizes xkeycodes at 92, so this assert keeps MapKeyCodes and Update inside that array
// if a row is added or removed.
static_assert(keycount == 92, "the keyboard has 92 keys");
}  // namespace

int INPWINDOWSDEVICEKEYBOARD::GetNumKeys() { return keycount; }

// The link is named "keyboard" in trace lines. Every code starts at 0, which Update reads as an
// unmapped key (up, no new press) until MapKeyCodes has run.
INPWINDOWSDEVICEKEYBOARD::INPWINDOWSDEVICEKEYBOARD(GRPSCREEN* screen) : link(screen, u"keyboard")
{
  for (int& code : xkeycodes) code = 0;
  SetEnabled(true);
  SetType(INPDEVICE_TYPE_KEYBOARD);
  CreateButtons();
  SetCreated(true);
}

// The buttons are owned here: their objects are deleted before the vector is emptied, and the link
// drops its screen pointer.
INPWINDOWSDEVICEKEYBOARD::~INPWINDOWSDEVICEKEYBOARD()
{
  buttons.DeleteContents();
  buttons.DeleteAll();
  SetCreated(false);
  SetEnabled(false);
  link.ForgetScreen();
}

bool INPWINDOWSDEVICEKEYBOARD::CreateButtons()
{
  // Each button takes the row's virtual-key code, id and typed character, in table order.
  for (const KEYROW& row : keytable) INPBUTTON::CreateButton(&buttons, row.keycode, row.id, row.symbol);
  return true;
}

void INPWINDOWSDEVICEKEYBOARD::MapKeyCodes()
{
  host::X11InputConnection& connection = link.Host();
  for (int c = 0; c < keycount; c++)
  {
    // A result of 0 means the display's keyboard map lacks the symbol. For example, Return tries
    // XK_Return first and then XK_KP_Enter.
    int code = connection.KeyCodeOf(keytable[c].keysym);
    if (!code && keytable[c].fallback) code = connection.KeyCodeOf(keytable[c].fallback);
    xkeycodes[c] = code;
  }
  // The display name is kept so that Update remaps only when the connection has moved to another
  // display.
  mappeddisplay = connection.GetDisplayName();
}

bool INPWINDOWSDEVICEKEYBOARD::ReleaseAllButtons()
{
  for (uint32_t c = 0; c < buttons.GetSize(); c++)
  {
    INPBUTTON* button = buttons.GetUnchecked(c);
    button->SetPressed(false);
    // The press stays pending, so a release is still reported after the button is forced up.
    button->SetReleasePending(true);
  }
  return true;
}

bool INPWINDOWSDEVICEKEYBOARD::Update()
{
  if (!IsEnabled() || !IsCreated()) return false;
  // Ready must come before anything else here: it opens the connection and sets the window that
  // the next steps use.
  if (!link.Ready()) return false;

  host::X11InputConnection& connection = link.Host();
  if (mappeddisplay != connection.GetDisplayName()) MapKeyCodes();
  // Read from the display, a window's key presses are asked for on the
  // private connection; a watched window's events carry them already.
  if (link.TakeWindowChange() && link.GetWindow() && !connection.IsWatching()) connection.WatchKeys(link.GetWindow());

  bool down[host::X11InputConnection::kKeyCodes];
  bool newpress[host::X11InputConnection::kKeyCodes];
  if (!connection.QueryKeys(down, newpress)) return false;

  // The buttons follow the key table one to one.
  uint32_t count = buttons.GetSize();
  // The count is clamped to the table size so that xkeycodes is never read past its 92 entries,
  // even if more buttons were added to the vector.
  if (count > static_cast<uint32_t>(keycount)) count = keycount;
  for (uint32_t c = 0; c < count; c++)
  {
    int code = xkeycodes[c];
    // A code of 0 (unmapped) reports the key up with no new press instead of reading down[0].
    buttons.GetUnchecked(c)->SetPollResult(code && down[code], code && newpress[code]);
  }
  return true;
}
