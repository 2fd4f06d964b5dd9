// TESTBASE: the base of the test cases of the test bench. A test knows the
// application that made it, reads the keyboard and the mouse of the input
// manager, points the resource sections at its own folder under the
// resources folder, and offers camera navigation with keys and mouse and the
// loading of a 3D file into the main scene.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/XPath.h"
#include "base/XVector.h"
#include "graphic/scene/GRPObserver.h"

class GRPAPPLICATION;
class GRPBLENDINGPASS;
class GRPCONSOLE;
class GRPFONTATTRIBUTES;
class GRPLIGHT;
class GRPOBJECT;
class GRPSCENE;
class XTIMER;
class GRPSHADERPROGRAM;
class INPDEVICE;

// Button ids of the keys the navigation reads.
enum TESTBASE_BUTTON
{
  TESTBASE_BUTTON_ESCAPE = 5,
  TESTBASE_BUTTON_PAGEUP = 29,
  TESTBASE_BUTTON_PAGEDOWN = 30,
  TESTBASE_BUTTON_LEFT = 33,
  TESTBASE_BUTTON_UP = 34,
  TESTBASE_BUTTON_RIGHT = 35,
  TESTBASE_BUTTON_DOWN = 36,
  TESTBASE_BUTTON_F1 = 91,
  TESTBASE_BUTTON_F2 = 92,
  TESTBASE_BUTTON_F3 = 93
};

class TESTBASE : public GRPOBSERVER
{
 public:
  explicit TESTBASE(GRPAPPLICATION* owner);
  ~TESTBASE() override;

  bool Notify(int type, GRPSUBJECT* subject) override { return true; }

  virtual bool IniResources() { return false; }
  virtual bool EndResources() { return false; }
  // Sections 1 (the test's folder under the resources folder), 7 graphics,
  // 6 fonts and 8 sounds; the material library looks in the graphics one.
  virtual bool SetResourceLocation(const XCHAR* folder);
  // Escape (released) ends the program as closed by the user; F1 to F3 pick
  // the visible groups; arrows and Page Up/Down move the camera while held;
  // a pressed mouse button turns or orbits it. False only without keyboard.
  virtual bool ManageInput();
  virtual bool Update() { return false; }

  // Loads a 3D file into object (a new one for null) for the main scene;
  // null when there is no main scene or no reader for the file.
  GRPOBJECT* LoadObject(GRPOBJECT* object, const XCHAR* path, int loadflags, int verboseflags,
                        int animationstackid);
  // The on-screen console; the field stays null when it cannot be set up.
  void CreateConsole(float textscale);

  GRPAPPLICATION* GetOwner() const { return owner; }
  INPDEVICE* GetKeyboard() const { return keyboard; }
  INPDEVICE* GetMouse() const { return mouse; }
  GRPCONSOLE* GetConsole() const { return console; }
  const XPATH& GetResourcesRoot() const { return resourcesroot; }
  int32_t GetState() const { return state; }
  void SetState(int32_t value) { state = value; }

 protected:
  // The input manager's device of the type, or null.
  static INPDEVICE* FindDevice(int type);
  // Whether the device has the button and it is in the state.
  static bool ButtonIs(INPDEVICE* device, int id, int wanted);
  // Whether the keyboard's button went down at the last poll: a key acts
  // once per press, however long it is held.
  bool KeyPressed(int id);

  // The main scene, null without the application or its scene.
  GRPSCENE* MainScene();
  // The test's folder, then its graphics section's scene file loaded into a
  // new object (load flags 509, verbose flags 3, animation stack 0); null,
  // with "Loading FBX Failed!" traced, when it cannot be loaded.
  GRPOBJECT* LoadTestScene(const XCHAR* folder, const XCHAR* file);
  // Traces that the scene file lacks something the test needs; false, so a
  // start-up can end with it.
  static bool MissingInScene(const XCHAR* what);
  // The last light of the list, or null.
  static GRPLIGHT* LastLight(XVECTOR<GRPLIGHT*>* lights);
  static GRPSHADERPROGRAM* ProgramByKey(const char* key);
  static GRPSHADERPROGRAM* ProgramByName(const XCHAR* name);
  // Sends the id of each pressed keyboard button, in order, as a command to
  // the first controller of the object's behaviour logic. The first command
  // accepted is traced ("Command %d accepted") and its button's press
  // cleared; true then, false when none was accepted.
  bool SendKeyCommands(GRPOBJECT* object);
  // A pass named "blending" (alpha blend) added to the scene after its
  // current pass is refilled: it takes the transparent elements, which get
  // the "SDF" program. The scene owns it; null when it cannot be made.
  static GRPBLENDINGPASS* AddBlendingPass(GRPSCENE* scene);
  // The matrix benchmark: MATRIXPRODUCTS products of two matrices seeded by
  // the scene's viewport projection update, timed with the timer and traced
  // as "time: N" (microseconds); with preloaded, a second run through the
  // preloaded product traced the same way.
  static void TraceMatrixTiming(GRPSCENE* scene, XTIMER* timer, bool preloaded);
  static constexpr int MATRIXPRODUCTS = 900000;
  // A font file of the fonts section and the name the font manager keeps it
  // under.
  struct FONTFILE
  {
    const XCHAR* file;
    const XCHAR* name;
  };
  // Loads the fonts in order through the object builder's font manager with
  // the attributes; at the first that fails, the ones after it are not
  // loaded, "TTF file not loaded!" is traced and the answer is false.
  static bool LoadFonts(GRPFONTATTRIBUTES* attributes, std::initializer_list<FONTFILE> files);

  GRPCONSOLE* console;
  GRPAPPLICATION* owner;
  INPDEVICE* keyboard;
  INPDEVICE* mouse;
  XPATH resourcesroot;
  int32_t state;
};
