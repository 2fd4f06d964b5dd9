/*
 * Couples the animated LED model to a PCA9685 controller. IniResources loads the model into the
 * main scene, makes the controller through IniController, and attaches this test as the target of
 * two animation nodes, whose values arrive in SetAnimatedValue. Update traces and writes a colour
 * every frame through WriteColour, which turns each colour and the intensity into a duty count
 * with DutyCount. The destructor turns the three channels off, then ends and deletes the
 * controller.
 */
#include "TestBaseLEDSync.h"

#include <new>

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "dataio/DIODevice.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationNode.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPObject.h"

#include "graphic/render/GRPScene.h"

TESTBASELEDSYNC::TESTBASELEDSYNC(GRPAPPLICATION* owner)
    : TESTBASE(owner), GRPINTERFACEANIMABLE(), red(0), green(0), blue(0), intensity(1), controller(nullptr)
{
  XTRACE_PRINTCOLOR(128, u"INIT LEDS");
}

TESTBASELEDSYNC::~TESTBASELEDSYNC()
{
  if(controller)
  {
    // All three channels are set to 0 before End, so the LEDs are left dark.
    for(int channel = 0; channel < 3; channel++) controller->SetPWM(channel, 0, 0, true);
    controller->End();
    delete controller;
    controller = nullptr;
  }
}

int TESTBASELEDSYNC::DutyCount(int colour, int level)
{
  // Worked in 64 bits so large inputs cannot overflow before the clamp. For example, colour 128 at
  // level 1 gives 128 x 1200 / 255 = 602, and colour 255 at level 255 gives 306000, which is
  // clamped to DIOPCA9685_MAXCOUNT.
  long long count = (long long)colour * level * TESTBASELEDSYNC_FULLCOUNT / 255;
  if(count < 0) return 0;
  if(count > DIOPCA9685_MAXCOUNT) return DIOPCA9685_MAXCOUNT;
  return (int)count;
}

bool TESTBASELEDSYNC::WriteColour(int r, int g, int b)
{
  if(!controller) return false;
  int colours[3] = {r, g, b};
  bool done = true;
  for(int channel = 0; channel < 3; channel++)
    done = controller->SetPWM(channel, 0, DutyCount(colours[channel], intensity), true) && done;
  return done;
}

bool TESTBASELEDSYNC::IniController(const XCHAR* bus)
{
  if(!controller) controller = new(std::nothrow) DIOI2CPWMCONTROLERPCA9685();
  if(!controller) return false;
  // A failed Ini answers true with no frequency or colour set, so IniResources carries on.
  if(!controller->Ini(bus, TESTBASELEDSYNC_ADDRESS, TESTBASELEDSYNC_TIMEOUT)) return true;
  XTRACE_PRINTCOLOR(128, u" Ini device ...");
  if(!controller->SetPWMFrequency(60.0f)) XTRACE_PRINTCOLOR(132, u" Error PWM frecuency \n");
  for(int channel = 0; channel < 3; channel++)
  {
    // Channels 0, 1 and 2 take red, green and blue at intensity 1; from the constructor these are
    // all 0 at this point.
    int colour = channel == 0 ? red : (channel == 1 ? green : blue);
    controller->SetPWM(channel, 0, DutyCount(colour, 1), true);
  }
  return true;
}

bool TESTBASELEDSYNC::IniResources()
{
  if(!owner || !owner->GetMainScene()) return false;
  SetResourceLocation(u"ledsync");

  XPATH path;
  path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"ledcontrol.FBX");
  GRPOBJECT* object = LoadObject(nullptr, path.Get(), 509, 3, 0);
  if(!object)
  {
    XTRACE_PRINTCOLOR(132, u"Loading FBX Failed!");
    return false;
  }
  owner->GetMainScene()->AddObject(object);

  // The controller is set up after the model is in the scene, so a failure here still leaves the
  // model shown.
  if(!IniController(TESTBASELEDSYNC_BUS)) return false;

  GRPANIMATIONCONTROL* control = object->GetAnimationControl();
  GRPANIMATIONSTACK* stack = control ? control->GetStack(0) : nullptr;
  if(stack)
  {
    // The test attaches itself to the contour material's diffuse colour node and the model's
    // diffuse factor node; a node that is not found is skipped.
    GRPANIMATIONNODE* node = stack->FindNode(u"Material::LedContour2", TESTBASELEDSYNC_CURVE_DIFFUSECOLOR, 1);
    if(node) node->AttachTarget(u"DiffuseColor", this);
    node = stack->FindNode(u"Model::LedContour2", TESTBASELEDSYNC_CURVE_DIFFUSEFACTOR, 11);
    if(node) node->AttachTarget(u"DiffuseFactor", this);
  }

  red = 255;
  green = 128;
  blue = 64;
  return true;
}

bool TESTBASELEDSYNC::SetAnimatedValue(int property, int channel, double value, double)
{
  // A value of 0.5 gives 127.5, truncated to 127; a negative value gives 0, and anything from 1.0
  // up gives 255.
  double scaled = value * 255.0;
  int level = scaled <= 0.0 ? 0 : (scaled >= 255.0 ? 255 : (int)scaled);
  if(property == TESTBASELEDSYNC_CURVE_DIFFUSECOLOR)
  {
    if(channel == 1) red = (uint8_t)level;
    if(channel == 2) green = (uint8_t)level;
    if(channel == 3) blue = (uint8_t)level;
  }
  else if(property == TESTBASELEDSYNC_CURVE_DIFFUSEFACTOR)
    intensity = (uint8_t)level;
  return true;
}

bool TESTBASELEDSYNC::Update()
{
  // The colour is reset to 255, 128, 64 before each write, so every frame writes that colour at
  // the current intensity.
  red = 255;
  green = 128;
  blue = 64;
  XTRACE_PRINTCOLOR(128, u"Setting color: %d %d %d", (int)red, (int)green, (int)blue);
  WriteColour(red, green, blue);
  return true;
}
