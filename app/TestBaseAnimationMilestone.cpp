/*
 * Loads the milestone scene, gives its animation stack 0 twelve inactive decelerating milestones,
 * binds one element to the "DIT" program, and then drives both from the frame loop. IniResources
 * must run first: GetStack, ManageInput and Update all reach the scene through the object it
 * stores. Each of them quietly skips its work while that object, its animation control or the
 * program is missing. ManageInput turns single key presses into stack and milestone calls before
 * the base navigation runs. Update advances the shared accumulator that feeds the program's
 * "interpolator" uniform.
 */
#include "TestBaseAnimationMilestone.h"

#include <cmath>
#include <new>

#include "GRPApplication.h"
#include "TestBaseKeys.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPAnimationStackMilestone.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"

namespace
{

// The frame counter of the uniform: one per process, as the program keeps it.
float accumulator = 0.0f;

constexpr int BUTTON_F1 = 91;
constexpr int BUTTON_F2 = 92;
constexpr int BUTTON_F3 = 93;
constexpr int BUTTON_F4 = 94;
constexpr int BUTTON_F5 = 95;

}  // namespace

// Follows the object to its animation control and then to stack 0. Either link missing gives null,
// so callers need only one check.
GRPANIMATIONSTACK* TESTBASEANIMATIONMILESTONE::GetStack()
{
  GRPANIMATIONCONTROL* control = object ? object->GetAnimationControl() : nullptr;
  return control ? control->GetStack(0) : nullptr;
}

bool TESTBASEANIMATIONMILESTONE::IniResources()
{
  GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;

  // The sections and the material library's folder follow the test's folder.
  SetResourceLocation(u"animationmilestone");

  XPATH path;
  path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"TestMilestone.FBX");
  // On failure the object stays null, and every later method then skips its stack work.
  object = LoadObject(nullptr, path.Get(), 509, 3, 0);
  if (!object)
  {
    XTRACE_PRINTCOLOR(0x84, u"\t\tLoading FBX Failed!");
    return false;
  }

  object->LinkAnimations();
  GRPANIMATIONCONTROL* control = object->GetAnimationControl();
  // The object joins the scene even when stack 0 cannot be activated; only after that does the
  // start fail.
  GRPANIMATIONSTACK* stack = control ? control->ActivateStack(0, true) : nullptr;
  // Rewind puts the freshly activated stack back at its start before any milestone is attached.
  if (stack) stack->Rewind();
  scene->AddObject(object);
  if (!stack)
  {
    XTRACE_PRINTCOLOR(0x84, u"Animation stack 0 not found!");
    return false;
  }

  // Milestone i spans frames 3i to 36 + 3i, so i = 0 covers 0 to 36 and i = 11 covers 33 to 69.
  // Every window is 36 frames long and overlaps the next one by 33 frames.
  for (int i = 0; i < MILESTONES; i++)
  {
    GRPANIMATIONSTACKMILESTONE* milestone = new (std::nothrow) GRPANIMATIONSTACKMILESTONE();
    if (!milestone) return false;
    milestone->SetStartFrame((float)(3 * i));
    milestone->SetEndFrame((float)(36 + 3 * i));
    milestone->SetType(GRPANIMATIONSTACKMILESTONE_TYPE_DECCELERATE);
    milestone->SetPasses(1);
    milestone->SetValue(0.0f);
    milestone->SetActive(false);
    // A milestone the stack refuses is still ours and is deleted here; the ones added before it
    // stay with the stack.
    if (!stack->AddMilestone(milestone))
    {
      delete milestone;
      return false;
    }
  }

  // Playback starts only once every milestone is in place.
  object->PlayAll();
  GRPELEMENT* element = scene->FindElement(u"Model::Quesito_12");
  if (!element)
  {
    XTRACE_PRINTCOLOR(0x84, u"Element not found: %s", u"Model::Quesito_12");
    return false;
  }
  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  // A missing shader library or "DIT" program leaves the element with a null program.
  element->SetProgram(shaders ? shaders->GetProgramByKey("DIT") : nullptr);
  XTRACE_PRINTCOLOR(0x80, u"Resources Initialized");
  return true;
}

bool TESTBASEANIMATIONMILESTONE::ManageInput()
{
  if (!keyboard) return TESTBASE::ManageInput();
  GRPANIMATIONSTACK* stack = GetStack();
  GRPANIMATIONCONTROL* control = object ? object->GetAnimationControl() : nullptr;
  // Without both the stack and the control the keys do nothing, but the base navigation still
  // runs.
  if (stack && control)
  {
    if (TESTBASE_PressedOnce(keyboard, BUTTON_F1))
    {
      stack->Start();
      control->ActivateStack(0, true);
      stack->Play();
      stack->Start();
    }
    if (TESTBASE_PressedOnce(keyboard, BUTTON_F2))
    {
      stack->Start();
      control->ActivateStack(0, false);
    }
    // The position in this table is the milestone index: F3 activates milestone 0 and F5 milestone
    // 2. An index the stack returns null for is skipped.
    const int keys[] = {BUTTON_F3, BUTTON_F4, BUTTON_F5};
    for (int i = 0; i < 3; i++)
      if (TESTBASE_PressedOnce(keyboard, keys[i]))
        if (GRPANIMATIONSTACKMILESTONE* milestone = stack->GetMilestone(i)) milestone->SetActive(true);
  }
  return TESTBASE::ManageInput();
}

bool TESTBASEANIMATIONMILESTONE::Update()
{
  // At 0.01 a call, |sin| rises and falls once every pi / 0.01, about 314 calls.
  accumulator += 0.01f;
  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  GRPSHADERPROGRAM* program = shaders ? shaders->GetProgramByKey("DIT") : nullptr;
  // The uniform is set only while the program is bound. A failed bind skips the frame but still
  // reports success.
  if (!program || GRPSHADER::UseProgram(program) <= 0) return true;
  GLint location = glGetUniformLocation((GLuint)program->GetID(), "interpolator");
  // fabs keeps the value in 0 to 1. For example, an accumulator of 1.57 gives about 1.0, and 3.14
  // gives about 0.
  glUniform1f(location, std::fabs(std::sin(accumulator)));
  return true;
}
