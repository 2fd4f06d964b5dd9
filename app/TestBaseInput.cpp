/*
 * Tracks gestures drawn with the mouse across a 3 x 3 grid of hot spots and reports when the
 * visited spots match a stored sequence, while echoing mouse and keyboard button states on the
 * console. While mouse button 0 is held, ManageMouse turns the cursor into window fractions, and
 * TrackHotSpots appends each newly entered spot to currentsequence. Releasing the button clears
 * that path. Update runs CheckSequences each frame, tracing the number of a matching sequence and
 * emptying the path.
 */
#include "TestBaseInput.h"

#include <cstdarg>
#include <new>

#include "GRPApplication.h"
#include "base/XApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "base/XString.h"
#include "graphic/render/GRPConsole.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/scene/GRPColor.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "input/INPButton.h"
#include "input/INPCursor.h"
#include "input/INPDevice.h"
#include "input/INPManager.h"

namespace
{

struct HOTSPOTROW
{
  int number;
  float xfrom, xto, yfrom, yto;
};

// The 3 x 3 grid stops at 0.9 on both axes: the outer tenth of the window
// belongs to no hot spot. Shared edges belong to both neighbours.
const HOTSPOTROW hotspotrows[] = {
    {1, 0.0f, 0.3f, 0.0f, 0.3f}, {2, 0.3f, 0.6f, 0.0f, 0.3f}, {3, 0.6f, 0.9f, 0.0f, 0.3f},
    {4, 0.0f, 0.3f, 0.3f, 0.6f}, {5, 0.3f, 0.6f, 0.3f, 0.6f}, {6, 0.6f, 0.9f, 0.3f, 0.6f},
    {7, 0.0f, 0.3f, 0.6f, 0.9f}, {8, 0.3f, 0.6f, 0.6f, 0.9f}, {9, 0.6f, 0.9f, 0.6f, 0.9f},
};

}  // namespace

TESTBASEINPUT::TESTBASEINPUT(GRPAPPLICATION* owner) : TESTBASE(owner) {}

TESTBASEINPUT::~TESTBASEINPUT()
{
  // Contents are deleted before the lists are emptied; the other order would lose the pointers to
  // the hot spots and sequence vectors.
  hotspots.DeleteContents();
  hotspots.DeleteAll();
  sequences.DeleteElementContents();
  sequences.DeleteAll();
  currentsequence.DeleteAll();
}

bool TESTBASEINPUT::IniResources()
{
  if (!owner || !owner->GetMainScene()) return false;
  SetResourceLocation(u"console");

  XPATH graphics;
  graphics.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"");
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (library) library->SetResourceLocation(graphics);

  // The second sequence is number 53, not 2.
  AddSequence(1, 3, 1, 4, 5);
  AddSequence(53, 3, 3, 6, 5);
  // Each call gives the number, the count and that many hot spot numbers, so this stores the path
  // 4, 5 under number 3. Results are not checked, so a rejected call just leaves that sequence
  // absent.
  AddSequence(3, 2, 4, 5);
  AddSequence(4, 2, 6, 5);
  AddSequence(5, 3, 1, 2, 5);
  AddSequence(6, 3, 3, 2, 5);
  AddSequence(7, 2, 2, 3);
  AddSequence(8, 2, 2, 1);
  for (const HOTSPOTROW& row : hotspotrows) AddHotSpot(row.number, row.xfrom, row.yfrom, row.xto, row.yto);

  // The console is what the test shows: without it (its font missing, say,
  // which the console traces) the run ends at once instead of going on
  // with a blank window.
  CreateConsole(0.12f);
  return console != nullptr;
}

bool TESTBASEINPUT::AddSequence(unsigned int number, int count, ...)
{
  // A count below one or an already stored number is refused. The values are read as int, so
  // callers must pass int arguments.
  if (count < 1 || sequences.Find(number) != -1) return false;
  XVECTOR<int>* list = new (std::nothrow) XVECTOR<int>();
  if (!list) return false;
  va_list arg;
  va_start(arg, count);
  bool stored = true;
  // Add is evaluated before the &&, so every argument is still read after a failed Add; any
  // failure discards the whole list.
  for (int c = 0; c < count; c++) stored = list->Add(va_arg(arg, int)) && stored;
  va_end(arg);
  if (!stored || !sequences.Add(number, list))
  {
    delete list;
    return false;
  }
  return true;
}

bool TESTBASEINPUT::AddHotSpot(int number, float xfrom, float yfrom, float xto, float yto)
{
  HOTSPOT* spot = new (std::nothrow) HOTSPOT();
  if (!spot) return false;
  spot->number = number;
  spot->first.x = xfrom;
  spot->first.y = yfrom;
  spot->second.x = xto;
  spot->second.y = yto;
  if (!hotspots.Add(spot))
  {
    delete spot;
    return false;
  }
  return true;
}

void TESTBASEINPUT::TrackHotSpots(float x, float y)
{
  for (uint32_t c = 0; c < hotspots.GetSize(); c++)
  {
    HOTSPOT* spot = hotspots.GetUnchecked(c);
    if (!spot || !spot->Contains(x, y)) continue;
    // An empty path reports 0, which no hot spot uses, so the first spot entered is appended;
    // staying inside one spot appends it only once.
    int last = currentsequence.IsEmpty() ? 0 : currentsequence.GetLast();
    if (spot->number == last) continue;
    if (!currentsequence.Add(spot->number)) continue;

    XSTRING text;
    // The digits of the whole path run together, e.g. 1, 4, 5 traces as 145.
    for (uint32_t n = 0; n < currentsequence.GetSize(); n++) text.AddFormat(u"%d", currentsequence.GetUnchecked(n));
    XTRACE_PRINTCOLOR(0x80, u"%s", text.Get());
  }
}

unsigned int TESTBASEINPUT::CheckSequences()
{
  for (uint32_t c = 0; c < sequences.GetSize(); c++)
  {
    XVECTOR<int>* list = sequences.GetElement(c);
    // A stored path matches only with exactly the same length and order. A match clears the path,
    // so the same gesture is not reported again next frame.
    if (!list || list->GetSize() != currentsequence.GetSize()) continue;
    bool same = true;
    for (uint32_t n = 0; same && n < list->GetSize(); n++)
      same = list->GetUnchecked(n) == currentsequence.GetUnchecked(n);
    if (!same) continue;
    currentsequence.DeleteAll();
    return sequences.GetKey(c);
  }
  return 0;
}

bool TESTBASEINPUT::ManageInput()
{
  // Devices are looked up lazily and retried on each call until found. Without a keyboard nothing
  // is handled and false is returned, even with a mouse.
  if (!keyboard) keyboard = FindDevice(INPDEVICE_TYPE_KEYBOARD);
  if (!mouse) mouse = FindDevice(INPDEVICE_TYPE_MOUSE);
  if (!keyboard) return false;

  if (owner && ButtonIs(keyboard, TESTBASE_BUTTON_ESCAPE, INPBUTTON_STATE_RELEASED))
    owner->SetExitType(XAPPLICATIONEXITTYPE_BYUSER);

  if (console && ButtonIs(keyboard, TESTBASE_BUTTON_F1, INPBUTTON_STATE_RELEASED))
  {
    console->Clear();
    console->PrintInColor(GRPCOLOR(0.3f, 0.3f, 0.3f, 1.0f), u"test");
  }

  if (mouse)
  {
    bool answered = false;
    bool answer = ManageMouse(answered);
    // Only a cursor at exactly (0, 0) answers; then the base class handles input and ShowKeyboard
    // is skipped.
    if (answered) return answer;
  }

  ShowKeyboard();
  return true;
}

bool TESTBASEINPUT::ManageMouse(bool& answered)
{
  INPCURSOR* cursor = mouse->GetCursorByIndex(0);
  if (cursor && cursor->GetX() == 0.0f && cursor->GetY() == 0.0f)
  {
    answered = true;
    return TESTBASE::ManageInput();
  }

  INPBUTTON* right = mouse->GetButtonByIndex(0);
  int rightstate = right ? right->PeekState() : INPBUTTON_STATE_UP;
  // Held, button 0 draws the gesture; e.g. a cursor at x 480 on a 1600 wide window gives the
  // fraction 0.3.
  if (rightstate == INPBUTTON_STATE_HOLD && cursor)
  {
    GRPSCREEN* screen = owner ? owner->GetScreen() : nullptr;
    // A window without a size has no fractions to give.
    if (screen && screen->GetWidth() > 0 && screen->GetHeight() > 0)
      TrackHotSpots(cursor->GetX() / (float)screen->GetWidth(), cursor->GetY() / (float)screen->GetHeight());
  }
  if (rightstate == INPBUTTON_STATE_RELEASED) currentsequence.DeleteAll();

  // Each of the first three buttons prints with its own cursor and colour index. A release clears
  // the console first, so its line replaces earlier ones.
  for (int i = 0; i < 3; i++)
  {
    INPBUTTON* button = mouse->GetButtonByIndex(i);
    if (!button) continue;
    INPCURSOR* own = mouse->GetCursorByIndex(i);
    double x = own ? own->GetX() : 0.0;
    double y = own ? own->GetY() : 0.0;
    const XCHAR* format = nullptr;
    switch (button->PeekState())
    {
      case INPBUTTON_STATE_RELEASED:
        if (console) console->Clear();
        format = u"Mouse RELEASED %d [%f,%f]";
        break;
      case INPBUTTON_STATE_PRESSED:
        format = u"Mouse PRESS %d [%f,%f]";
        break;
      case INPBUTTON_STATE_HOLD:
        format = u"Mouse HOLD %d [%f,%f]";
        break;
      default:
        break;
    }
    if (!format || !console) continue;
    XSTRING line;
    line.Format(format, i, x, y);
    console->PrintColorIndex(i, line.Get());
  }
  return true;
}

void TESTBASEINPUT::ShowKeyboard()
{
  XVECTOR<INPBUTTON*>* buttons = keyboard->GetButtons();
  if (!buttons || !console) return;
  for (uint32_t c = 0; c < buttons->GetSize(); c++)
  {
    INPBUTTON* button = buttons->GetUnchecked(c);
    if (!button) continue;
    const XCHAR* format = nullptr;
    switch (button->PeekState())
    {
      case INPBUTTON_STATE_RELEASED:
        console->Clear();
        format = u"INPBUTTON_STATE_RELEASED %d %c";
        break;
      case INPBUTTON_STATE_PRESSED:
        format = u"INPBUTTON_STATE_PRESSED %d %c";
        break;
      case INPBUTTON_STATE_HOLD:
        format = u"INPBUTTON_STATE_HOLD %d %c";
        break;
      default:
        break;
    }
    if (!format) continue;
    XSTRING line;
    line.Format(format, (int)button->GetKeyCode(), (int)button->GetSymbol());
    console->PrintColorIndex(0, line.Get());
  }
}

bool TESTBASEINPUT::Update()
{
  if (console) console->Update();
  // A non-zero result is the matched sequence's number; 0 means no match this frame.
  unsigned int sequence = CheckSequences();
  if (sequence) XTRACE_PRINTCOLOR(0x80, u"Seq: %d", (int)sequence);
  return true;
}
