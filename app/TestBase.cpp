/*
 * Provides the shared machinery of the test cases, built around the owning application and the
 * input manager's devices. The constructor looks up the keyboard and mouse once, and ManageInput
 * retries the lookup each frame, turning held keys and mouse drags into camera moves under the
 * main scene's lock. SetResourceLocation points the path sections at a test's folder, which
 * LoadTestScene relies on before it builds the scene file's path and loads it through LoadObject.
 * The remaining helpers reach the application's singletons (shader library, font manager, object
 * builder) and answer null or false when any link is missing.
 */
#include "TestBase.h"

#include <new>

#include "GRPApplication.h"
#include "base/XApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XPathsManager.h"
#include "base/XTimer.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "input/INPButton.h"
#include "input/INPCursor.h"
#include "input/INPDevice.h"
#include "input/INPManager.h"

#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPBlendingPass.h"
#include "graphic/render/GRPConsole.h"
#include "graphic/render/GRPScene.h"
#include "graphic/files/GRPFile3D.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPRenderLock.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPMatrix.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/AILogic.h"
#include "graphic/scene/GRPObject.h"

INPDEVICE* TESTBASE::FindDevice(int type)
{
  INPMANAGER* manager = INPMANAGER::GetInstance();
  return manager ? manager->GetDevice(type) : nullptr;
}

bool TESTBASE::ButtonIs(INPDEVICE* device, int id, int wanted)
{
  INPBUTTON* button = device ? device->GetButton(id) : nullptr;
  return button && button->GetState() == wanted;
}

// A device the input manager does not have yet stays null here; ManageInput looks it up again.
TESTBASE::TESTBASE(GRPAPPLICATION* owner)
    : GRPOBSERVER(), console(nullptr), owner(owner), keyboard(nullptr), mouse(nullptr), state(0)
{
  keyboard = FindDevice(INPDEVICE_TYPE_KEYBOARD);
  mouse = FindDevice(INPDEVICE_TYPE_MOUSE);
}

// Only the pointers are cleared: none of the objects they point at is deleted here.
TESTBASE::~TESTBASE()
{
  console = nullptr;
  owner = nullptr;
  keyboard = nullptr;
  mouse = nullptr;
  state = 0;
}

bool TESTBASE::SetResourceLocation(const XCHAR* folder)
{
  XPATHSMANAGER& paths = XPATHSMANAGER::GetInstance();
  // The root is taken once, on the first call, so a later test's folder is built from the original
  // root and not from the previous test's folder; a null folder leaves the root itself with a
  // trailing slash.
  if (resourcesroot.IsEmpty()) paths.GetPathOfSection(XPATHSMANAGERSECTIONTYPE_ROOT, resourcesroot);

  XPATH testfolder = resourcesroot;
  testfolder.Slash_Add();
  testfolder += folder ? folder : u"";
  paths.AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, testfolder);
  paths.AddPathSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, u"graphics");
  paths.AddPathSection(XPATHSMANAGERSECTIONTYPE_FONTS, u"fonts");
  paths.AddPathSection(XPATHSMANAGERSECTIONTYPE_SOUNDS, u"sounds");

  XPATH graphics;
  paths.GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, graphics);
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (library) library->SetResourceLocation(graphics);
  return true;
}

bool TESTBASE::ManageInput()
{
  if (!keyboard) keyboard = FindDevice(INPDEVICE_TYPE_KEYBOARD);
  if (!keyboard) return false;
  if (!mouse) mouse = FindDevice(INPDEVICE_TYPE_MOUSE);
  // A touch device stands in for the mouse when there is none.
  if (!mouse) mouse = FindDevice(INPDEVICE_TYPE_TOUCH);

  if (owner && ButtonIs(keyboard, TESTBASE_BUTTON_ESCAPE, INPBUTTON_STATE_RELEASED))
    owner->SetExitType(XAPPLICATIONEXITTYPE_BYUSER);

  GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
  // A loader's thread adds objects and selects their camera under the
  // scene's lock: the groups and the camera are read and moved under it too.
  GRPSCOPEDLOCK<GRPSCENE> guard(scene);
  if (scene)
  {
    if (ButtonIs(keyboard, TESTBASE_BUTTON_F1, INPBUTTON_STATE_RELEASED)) scene->SetVisible(1);
    if (ButtonIs(keyboard, TESTBASE_BUTTON_F2, INPBUTTON_STATE_RELEASED)) scene->SetVisible(3);
    if (ButtonIs(keyboard, TESTBASE_BUTTON_F3, INPBUTTON_STATE_RELEASED)) scene->SetVisible(2);
  }

  // Held keys move the current camera one unit per frame; several add up.
  struct MOVE
  {
    int button;
    float x, y, z;
  };
  static const MOVE moves[] = {{TESTBASE_BUTTON_UP, 0, 1, 0},     {TESTBASE_BUTTON_DOWN, 0, -1, 0},
                               {TESTBASE_BUTTON_RIGHT, 1, 0, 0},  {TESTBASE_BUTTON_LEFT, -1, 0, 0},
                               {TESTBASE_BUTTON_PAGEUP, 0, 0, 1}, {TESTBASE_BUTTON_PAGEDOWN, 0, 0, -1}};
  GRPCAMERA* camera = scene ? scene->GetCamera() : nullptr;
  for (const MOVE& move : moves)
  {
    // Keys held together add up in one frame: Up and Right both held move the camera by +1 in x
    // and +1 in y.
    if (!camera || !ButtonIs(keyboard, move.button, INPBUTTON_STATE_HOLD)) continue;
    GRPVECTOR* position = camera->GetPosition();
    camera->SetPosition(position->x + move.x, position->y + move.y, position->z + move.z);
  }

  if (!mouse) return true;
  // Index 1 is taken as the left button and index 0 as the right; either one pressed starts the
  // camera turn.
  INPBUTTON* left = mouse->GetButtonByIndex(1);
  INPBUTTON* right = mouse->GetButtonByIndex(0);
  if (!(left && left->IsPressed()) && !(right && right->IsPressed())) return true;

  INPCURSOR* cursor = mouse->GetCursorByIndex(0);
  if (!cursor) return true;
  float x = cursor->GetX();
  float y = cursor->GetY();
  // A cursor at exactly (0, 0) is taken as no position and ignored.
  if (x == 0.0f && y == 0.0f) return true;

  GRPSCREEN* screen = owner->GetScreen();
  if (!camera || !screen || screen->GetWidth() <= 0 || screen->GetHeight() <= 0) return true;
  // Maps the cursor onto -1 to 1 across the screen: x 600 on a width of 800 gives 600 / 800 * 2 -
  // 1 = 0.5, and the left edge gives -1.
  float nx = x / (float)screen->GetWidth() * 2.0f - 1.0f;
  float ny = y / (float)screen->GetHeight() * 2.0f - 1.0f;
  if (camera->HasTarget())
    camera->SetOrbitPosition(nx, ny);
  else
  {
    GRPVECTOR* rotation = camera->GetRotation();
    // Without a target the camera turns: ny is added to its x rotation, nx is taken off its z
    // rotation, and its y rotation is set to 0.
    camera->SetRotation(rotation->x + ny, 0.0f, rotation->z - nx);
  }
  return true;
}

GRPOBJECT* TESTBASE::LoadObject(GRPOBJECT* object, const XCHAR* path, int loadflags, int verboseflags,
                                int animationstackid)
{
  if (!owner || !owner->GetMainScene() || !path) return nullptr;
  // A failed load leaves the object as it was given: one made here is
  // deleted here, one of the caller stays the caller's.
  bool made = false;
  if (!object)
  {
    object = new (std::nothrow) GRPOBJECT();
    if (!object) return nullptr;
    made = true;
  }
  GRPFILE3D* file = new (std::nothrow) GRPFILE3D();
  if (!file)
  {
    if (made) delete object;
    return nullptr;
  }
  // Every setting has to be on the reader before Load; the reader is deleted whatever Load
  // answers, and the answer is Load's.
  file->SetObject(object);
  file->SetScene(owner->GetMainScene());
  file->SetVerbose(verboseflags);
  file->SetLoadFlags(loadflags);
  file->SetAnimationStackId(animationstackid);
  XTRACE_PRINTCOLOR(0x80, u"Starting Load");
  GRPOBJECT* loaded = file->Load(path);
  delete file;
  if (!loaded && made) delete object;
  return loaded;
}

void TESTBASE::CreateConsole(float textscale)
{
  // The console makes a scene of its own; adding it to the main scene hands
  // that scene to the renderer, which draws it after the main one and owns
  // it (and so the console) from then on.
  console = new (std::nothrow) GRPCONSOLE();
  if (!console) return;
  console->SetScreen(owner ? owner->GetScreen() : nullptr);
  // A console that fails Ini is deleted and the field set back to null, so callers test GetConsole
  // before using it.
  if (!console->Ini(0))
  {
    delete console;
    console = nullptr;
    return;
  }
  console->SetTextSize(textscale);
  GRPBB area(0.0f, 0.0f, 1.0f, 1.0f, 0.05f, 0.05f, 0.05f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f);
  console->SetArea(&area);
  XSTRING title;
  // The title is a name and three version numbers formatted into one string and printed with
  // colour index 0.
  title.Format(u"%s %d.%d.%d", u"Vantrel Demo", 0, 2, 0);
  console->PrintColorIndex(0, title.Get());
  if (owner && owner->GetMainScene()) owner->GetMainScene()->AddObject(console);
}

bool TESTBASE::KeyPressed(int id)
{
  // The poll that saw the press, not every poll while the key is held.
  return ButtonIs(keyboard, id, INPBUTTON_STATE_PRESSED);
}

GRPSCENE* TESTBASE::MainScene()
{
  return owner ? owner->GetMainScene() : nullptr;
}

GRPOBJECT* TESTBASE::LoadTestScene(const XCHAR* folder, const XCHAR* file)
{
  // The resource sections must point at the test's folder before the path is built, since Create
  // resolves the file against the graphics section.
  SetResourceLocation(folder);
  XPATH path;
  path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, file);
  GRPOBJECT* object = LoadObject(nullptr, path.Get(), 509, 3, 0);
  if (!object) XTRACE_PRINTCOLOR(0x84, u"Loading FBX Failed!");
  return object;
}

bool TESTBASE::MissingInScene(const XCHAR* what)
{
  XTRACE_PRINTCOLOR(0x84, u"Missing in the scene file: %s", what ? what : u"");
  return false;
}

GRPLIGHT* TESTBASE::LastLight(XVECTOR<GRPLIGHT*>* lights)
{
  // An empty or null list gives null instead of reading index -1.
  return (lights && lights->GetSize()) ? lights->Get(lights->GetSize() - 1) : nullptr;
}

GRPSHADERPROGRAM* TESTBASE::ProgramByKey(const char* key)
{
  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  return shaders ? shaders->GetProgramByKey(key) : nullptr;
}

GRPSHADERPROGRAM* TESTBASE::ProgramByName(const XCHAR* name)
{
  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  return shaders ? shaders->GetProgramByName(name) : nullptr;
}

bool TESTBASE::SendKeyCommands(GRPOBJECT* object)
{
  AI::LOGIC* logic = object ? object->GetLogic() : nullptr;
  AI::CONTROLLER* controller = logic ? logic->GetControllers()->Get(0) : nullptr;
  XVECTOR<INPBUTTON*>* buttons = keyboard ? keyboard->GetButtons() : nullptr;
  if (!controller || !buttons) return false;
  for (uint32_t c = 0; c < buttons->GetSize(); c++)
  {
    INPBUTTON* button = buttons->Get(c);
    if (!button || !button->IsPressed()) continue;
    if (controller->SendCommand((unsigned int)button->GetID()))
    {
      XTRACE_PRINTCOLOR(0x80, u"Command %d accepted", button->GetID());
      // Clearing the press stops the same press from being sent again on the next poll; the loop
      // stops at the first accepted command, so later pressed buttons wait for another call.
      button->SetPressed(false);
      return true;
    }
  }
  return false;
}

GRPBLENDINGPASS* TESTBASE::AddBlendingPass(GRPSCENE* scene)
{
  if (!scene) return nullptr;
  GRPBLENDINGPASS* blending = new (std::nothrow) GRPBLENDINGPASS(u"blending", 5, 1);
  if (!blending) return nullptr;
  blending->SetBlending(true, 5);
  scene->AddPass(blending, false);
  // The current pass is refilled before the blending pass collects transparent elements, so the
  // collection sees the scene's elements as they now stand.
  scene->RefillPass();
  blending->CollectTransparentElements();
  GRPSHADERPROGRAM* diffuse = ProgramByKey("SDF");
  if (GRPELEMENTLIST* elements = blending->GetElements())
    for (GRPELEMENT* element : *elements)
      if (element) element->SetProgram(diffuse);
  blending->SetEnabled(true);
  return blending;
}

void TESTBASE::TraceMatrixTiming(GRPSCENE* scene, XTIMER* timer, bool preloaded)
{
  GRPPASS* pass = scene ? scene->GetCurrentPass() : nullptr;
  GRPVIEWPORT* viewport = pass ? pass->GetViewport() : nullptr;
  // Each matrix is built with 1 when the viewport's projection update answers true, else 0;
  // UpdateProjection runs once for each of the two matrices.
  GRPMATRIX first(viewport && viewport->UpdateProjection() ? 1 : 0);
  GRPMATRIX second(viewport && viewport->UpdateProjection() ? 1 : 0);
  GRPMATRIX result;

  // The timer is reset before each run, so each trace holds only the products of that run; the
  // timer must not be null.
  timer->Reset();
  for (int i = 0; i < MATRIXPRODUCTS; i++) result.GetMultiplication(&first, &second);
  XTRACE_PRINTCOLOR(0x80, u"time: %lld", (long long)timer->GetMeasureMicroSeconds());
  if (!preloaded) return;

  timer->Reset();
  for (int i = 0; i < MATRIXPRODUCTS; i++) result.GetMultiplicationPreloaded(&first, &second);
  XTRACE_PRINTCOLOR(0x80, u"time: %lld", (long long)timer->GetMeasureMicroSeconds());
}

bool TESTBASE::LoadFonts(GRPFONTATTRIBUTES* attributes, std::initializer_list<FONTFILE> files)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* fonts = builder ? builder->GetFontManager() : nullptr;
  // An empty list answers true without touching the font manager; a missing font manager fails on
  // the first file.
  for (const FONTFILE& font : files)
  {
    XPATH path;
    path.Create(XPATHSMANAGERSECTIONTYPE_FONTS, 1, font.file);
    if (!fonts || !fonts->Load(path.Get(), font.name, attributes))
    {
      XTRACE_PRINTCOLOR(0x81, u"TTF file not loaded!");
      return false;
    }
  }
  return true;
}
