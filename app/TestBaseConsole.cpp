/*
 * Runs an on-screen console over a loaded model and turns mouse and keyboard input into console
 * actions. IniResources loads the model, the background texture and the font, builds the console
 * and hands it to the main scene. ManageInput and Update return early until that console exists.
 * ManageInput gives the mouse first claim on a frame, then the console's command keys, then typing
 * into the last line. Update advances the console, adds timed lines while automatic printing is on
 * and echoes mouse button states. The timer, the automatic line count and the scroll frame count
 * carry state from frame to frame.
 */
#include "TestBaseConsole.h"

#include <new>

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XPathsManager.h"
#include "base/XTimer.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPConsole.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/scene/GRPColor.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "input/INPButton.h"
#include "input/INPCursor.h"
#include "input/INPDevice.h"

namespace
{
// Red marks the start-up lines, blue the left button and automatic lines; white and black
// alternate in F2's lines.
const GRPCOLOR red(1.0f, 0.0f, 0.0f, 1.0f);
const GRPCOLOR blue(0.0f, 0.0f, 1.0f, 1.0f);
const GRPCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
const GRPCOLOR black(0.0f, 0.0f, 0.0f, 1.0f);

// The long text of F5: line feeds inside it start new lines.
const XCHAR* const longtext =
    u"Lorem isum dolor sit amet, \nconsectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
    u"dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex ea "
    u"commodo consequat.\n Duis aute irure dolor in reprehenderit in voluptate velit esse cillum dolore eu fugiat "
    u"nulla pariatur. Excepteur sint occaecat cupidatat non proident,\n\n sunt in culpa qui officia deserunt mollit "
    u"anim id est laborum.";

// The button's state, read as a consumer reads it (a press is marked read).
bool StateIs(INPDEVICE* device, int id, int wanted)
{
  // A missing device or button counts as not being in the wanted state.
  INPBUTTON* button = device ? device->GetButton(id) : nullptr;
  return button && button->GetState() == wanted;
}
}  // namespace

TESTBASECONSOLE::TESTBASECONSOLE(GRPAPPLICATION* owner)
    : TESTBASE(owner), timer(nullptr), initialised(false), autoprint(false), autoprintcount(0), scrollframes(0)
{
  // Without a factory there is no timer, and automatic printing never fires.
  timer = xfactory ? xfactory->CreateTimer() : nullptr;
}

TESTBASECONSOLE::~TESTBASECONSOLE()
{
  if (timer && xfactory) xfactory->DeleteTimer(timer);
  timer = nullptr;
}

XSTRING TESTBASECONSOLE::TypedText(uint16_t symbol, bool shift)
{
  XSTRING text;
  // Symbol 0 gives an empty string, which AddToLastLine then receives as is.
  if (!symbol) return text;
  XCHAR character = static_cast<XCHAR>(symbol);
  // Only A to Z are lowered: 'Q' without shift becomes 'q', while digits and other symbols pass
  // through unchanged.
  if (!shift && character >= u'A' && character <= u'Z') character = static_cast<XCHAR>(character - u'A' + u'a');
  text.Set(character);
  return text;
}

bool TESTBASECONSOLE::IniResources()
{
  if (!owner || !owner->GetMainScene()) return false;
  GRPSCENE* scene = owner->GetMainScene();
  SetResourceLocation(TESTBASECONSOLE_FOLDER);

  // The one path member is reused in turn for the model, the texture and the font.
  path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, TESTBASECONSOLE_MODEL);
  GRPOBJECT* object = LoadObject(nullptr, path.Get(), 509, 3, 0);
  if (!object)
  {
    XTRACE_PRINTCOLOR(0x84, u"Loading FBX Failed!");
    return false;
  }
  scene->AddObject(object);
  object->PlayAll();
  XTRACE_PRINTCOLOR(0x80, u"Resources Initialized");

  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (!library) return false;
  path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, TESTBASECONSOLE_TEXTURE);
  XTRACE_PRINTCOLOR(0x81, u"%s", path.Get());
  // Any result other than GRPMATERIALLIBRARY_LOAD_LOADED counts as a failure here.
  if (library->Load(path.Get(), TESTBASECONSOLE_TEXTURE, 1, -1) != GRPMATERIALLIBRARY_LOAD_LOADED)
  {
    XTRACE_PRINTCOLOR(0x81, u"Error loading Texture data");
    return false;
  }
  GRPMATERIAL* material = library->Select(TESTBASECONSOLE_TEXTURE);

  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* fonts = builder ? builder->GetFontManager() : nullptr;
  GRPFONTATTRIBUTES attributes;
  attributes.quality = 7;
  attributes.extrude = 0.0f;
  path.Create(XPATHSMANAGERSECTIONTYPE_FONTS, 1, TESTBASECONSOLE_FONT);
  if (!fonts || !fonts->Load(path.Get(), TESTBASECONSOLE_FONTNAME, &attributes))
  {
    XTRACE_PRINTCOLOR(0x81, u"TTF file not loaded! arial.ttf");
    return false;
  }
  GRPFONT* font = fonts->Get(TESTBASECONSOLE_FONTNAME);

  console = new (std::nothrow) GRPCONSOLE();
  if (!console) return false;
  console->SetScreen(owner->GetScreen());
  if (!console->Ini(0))
  {
    // Not handed to the renderer yet: the console and its scene are ours.
    delete console;
    console = nullptr;
    return false;
  }
  console->SetBackgroundMaterial(material);
  if (font) console->SetFont(font);
  console->SetTextSize(TESTBASECONSOLE_TEXTSCALE);
  GRPBB area(0.0f, 0.0f, 0.5f, 0.5f, 0.05f, 0.05f, 0.05f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f);
  console->SetArea(&area);

  // Twenty red lines, testLine0 to testLine19, fill the console before it is shown.
  for (int c = 0; c < 20; c++)
  {
    XSTRING line;
    line.Format(u"testLine%d", c);
    console->PrintInColor(red, line.Get());
  }

  // The main scene hands the console's own scene to the renderer.
  scene->AddObject(console);
  initialised = true;
  return true;
}

bool TESTBASECONSOLE::EndResources()
{
  // The console takes itself off its scene, which stays with the renderer.
  delete console;
  console = nullptr;
  return false;
}

bool TESTBASECONSOLE::ManageMouse()
{
  // The button at index 0 drives the gestures and the one at index 1 only recolours. A missing
  // cursor reads as (0, 0).
  INPBUTTON* right = mouse->GetButtonByIndex(0);
  INPBUTTON* left = mouse->GetButtonByIndex(1);
  INPCURSOR* cursor = mouse->GetCursorByIndex(0);
  const float x = cursor ? cursor->GetX() : 0.0f;
  const float y = cursor ? cursor->GetY() : 0.0f;

  if (left && left->IsPressed()) console->SetColor(blue);
  // Without the index 0 button pressed, ManageMouse returns false and the frame goes on to the
  // keys.
  if (!right || !right->IsPressed()) return false;

  console->SetColor(white);
  GRPSCREEN* screen = owner ? owner->GetScreen() : nullptr;
  // A zero-sized screen would divide by zero below, so the frame is taken without moving anything.
  if (!screen || screen->GetWidth() <= 0 || screen->GetHeight() <= 0) return true;
  const float width = static_cast<float>(screen->GetWidth());
  const float height = static_cast<float>(screen->GetHeight());
  // fx and fy are the cursor position as fractions of the screen: on 800 x 600, a cursor at (720,
  // 300) gives fx 0.9 and fy 0.5.
  const float fx = x / width;
  const float fy = y / height;
  GRPNODE* node = console->GetNode();

  // The fy strip is tested first, so a corner where both fx and fy are at least 0.9 scrolls rather
  // than scales. scrollframes keeps its count between presses.
  if (fy >= 0.9f)
  {
    // One line every sixth frame: back when on the right half.
    scrollframes++;
    if (scrollframes > TESTBASECONSOLE_SCROLLFRAMES)
    {
      scrollframes = 0;
      if (fx > 0.5f)
        console->DecrementScroll();
      else
        console->IncrementScroll();
    }
    return true;
  }
  if (!node) return true;
  if (fx >= 0.9f)
  {
    // Scales x and y by 4 * fy and keeps z: fy 0.25 gives scale 1, and fy 0.5 gives 2.
    node->SetScale(4.0f * fy, 4.0f * fy, node->GetScale()->z);
    return true;
  }
  if (fx <= 0.1f)
  {
    GRPVECTOR* rotation = node->GetRotation();
    // Only the z rotation changes: fy 0 gives +90 degrees, fy 0.5 gives 0 and fy 1 gives -90.
    node->SetRotation(rotation->x, rotation->y, -(fy - 0.5f) * 180.0f);
    return true;
  }
  // The node follows the cursor, with y scaled by height / width. On 800 x 600, fx 0.75 gives x
  // 0.5 and fy 1 gives y 0.75.
  node->SetPosition((fx - 0.5f) * 2.0f, (fy - 0.5f) * 2.0f * height / width, 0.0f);
  return true;
}

void TESTBASECONSOLE::TraceLines()
{
  // Walks the indices of GetLines; a line without text is traced as an empty string.
  XVECTOR<GRPELEMENT*>* lines = console->GetLines();
  for (uint32_t c = 0; c < lines->GetSize(); c++)
  {
    XSTRING* text = console->GetLineText(c);
    XTRACE_PRINTCOLOR(0x80, u"%s", text ? text->Get() : u"");
  }
}

bool TESTBASECONSOLE::ManageInput()
{
  if (!console) return TESTBASE::ManageInput();
  // A frame ManageMouse takes ends here, without keys or base navigation.
  if (mouse && ManageMouse()) return true;

  if (keyboard)
  {
    INPBUTTON* escape = keyboard->GetButton(TESTBASE_BUTTON_ESCAPE);
    // Escape sets the user exit and returns false, skipping the base navigation.
    if (escape && escape->IsPressedWithRelease())
    {
      if (owner) owner->SetExitType(XAPPLICATIONEXITTYPE_BYUSER);
      return false;
    }

    struct SCROLLKEY
    {
      int button;
      int notice;
    };
    static const SCROLLKEY scrollkeys[] = {{TESTBASE_BUTTON_UP, GRPCONSOLE_NOTICE_SCROLLBACK},
                                           {TESTBASE_BUTTON_DOWN, GRPCONSOLE_NOTICE_SCROLLFORWARD},
                                           {TESTBASECONSOLE_BUTTON_HOME, GRPCONSOLE_NOTICE_SCROLLTOP},
                                           {TESTBASECONSOLE_BUTTON_END, GRPCONSOLE_NOTICE_SCROLLEND}};
    // The first pressed scroll key sends its notice and ends the frame, so later keys wait for
    // another frame.
    for (const SCROLLKEY& key : scrollkeys)
    {
      if (!StateIs(keyboard, key.button, INPBUTTON_STATE_PRESSED)) continue;
      console->Notify(key.notice, nullptr);
      return true;
    }
    if (StateIs(keyboard, TESTBASE_BUTTON_F1, INPBUTTON_STATE_PRESSED))
    {
      console->Clear();
      return true;
    }
    if (StateIs(keyboard, TESTBASE_BUTTON_F2, INPBUTTON_STATE_PRESSED))
    {
      // Numbered on from the lines the console holds now.
      const int first = static_cast<int>(console->GetLines()->GetSize());
      for (int i = 0; i < 20; i++)
      {
        XSTRING line;
        line.Format(u"[%d]Line", first + i);
        console->SetColor(i % 2 ? black : white);
        console->Print(line.Get());
      }
      return true;
    }

    // F3 and F4 only toggle the flag. If both are pressed in one frame, F4 is read later and
    // printing ends up off.
    if (StateIs(keyboard, TESTBASE_BUTTON_F3, INPBUTTON_STATE_PRESSED)) autoprint = true;
    if (StateIs(keyboard, TESTBASECONSOLE_BUTTON_F4, INPBUTTON_STATE_PRESSED)) autoprint = false;
    if (StateIs(keyboard, TESTBASECONSOLE_BUTTON_F5, INPBUTTON_STATE_PRESSED))
    {
      console->SetColor(white);
      console->Print(longtext);
      return true;
    }
    if (StateIs(keyboard, TESTBASECONSOLE_BUTTON_F8, INPBUTTON_STATE_PRESSED)) TraceLines();

    INPBUTTON* rightshift = keyboard->GetButton(TESTBASECONSOLE_BUTTON_RIGHTSHIFT);
    INPBUTTON* leftshift = keyboard->GetButton(TESTBASECONSOLE_BUTTON_LEFTSHIFT);
    // Shift counts only in the hold state, not on the frame it is first pressed.
    const bool shift = (leftshift && leftshift->GetState() == INPBUTTON_STATE_HOLD) ||
                       (rightshift && rightshift->GetState() == INPBUTTON_STATE_HOLD);

    // Every button pressed this frame appends its character in button order, so shift keys and
    // buttons without a symbol add nothing.
    XVECTOR<INPBUTTON*>* buttons = keyboard->GetButtons();
    for (uint32_t c = 0; buttons && c < buttons->GetSize(); c++)
    {
      INPBUTTON* button = buttons->Get(c);
      if (!button || button->GetState() != INPBUTTON_STATE_PRESSED) continue;
      XSTRING text = TypedText(button->GetSymbol(), shift);
      console->AddToLastLine(text.Get());
    }
  }
  return TESTBASE::ManageInput();
}

bool TESTBASECONSOLE::Update()
{
  if (console) console->Update();

  // The period is checked after the console's update. The reset after each line makes the next one
  // wait a full 500 ms, and autoprintcount keeps rising across F3 and F4.
  if (console && autoprint && timer && timer->GetMeasureMilliSeconds() > TESTBASECONSOLE_AUTOPRINTPERIOD)
  {
    XSTRING line;
    line.Format(u"Line%d", autoprintcount++);
    console->SetColor(blue);
    console->Print(line.Get());
    timer->Reset();
  }

  if (!mouse || !console) return true;
  INPCURSOR* first = mouse->GetCursorByIndex(0);
  // A first cursor at exactly (0, 0) makes Update return the base navigation's result and skip the
  // mouse echo.
  if (first && first->GetX() == 0.0f && first->GetY() == 0.0f) return TESTBASE::ManageInput();

  XVECTOR<INPBUTTON*>* buttons = mouse->GetButtons();
  for (uint32_t i = 0; buttons && i < buttons->GetSize(); i++)
  {
    INPBUTTON* button = buttons->Get(i);
    if (!button) continue;
    // Button i is paired with cursor i; a missing cursor prints (0, 0).
    INPCURSOR* cursor = mouse->GetCursorByIndex(static_cast<int>(i));
    const double x = cursor ? cursor->GetX() : 0.0;
    const double y = cursor ? cursor->GetY() : 0.0;
    const XCHAR* what = nullptr;
    // Read with PeekState, not the GetState call that StateIs uses.
    switch (button->PeekState())
    {
      case INPBUTTON_STATE_RELEASED:
        // A release clears the console first, so its RELEASED line ends up at the top.
        console->Clear();
        what = u"RELEASED";
        break;
      case INPBUTTON_STATE_PRESSED: what = u"PRESS"; break;
      case INPBUTTON_STATE_HOLD: what = u"HOLD"; break;
      default: break;
    }
    if (!what) continue;
    XSTRING line;
    line.Format(u"Mouse %s %d [%f,%f]", what, static_cast<int>(i), x, y);
    // The colour is chosen by the button's index.
    console->PrintColorIndex(static_cast<int>(i), line.Get());
  }
  return true;
}
