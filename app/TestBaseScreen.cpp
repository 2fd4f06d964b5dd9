/*
 * Animates the clear colour of the main scene's current pass. IniResources sets a fixed blue-grey
 * once, and each Update adds 0.1 to the process-wide static time and applies ColorAt(time).
 */
#include "TestBaseScreen.h"

#include <cmath>

#include "GRPApplication.h"
#include "graphic/scene/GRPColor.h"

#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPScene.h"

GRPCOLOR TESTBASESCREEN::ColorAt(double t)
{
  // Components are not clamped here: at t = 4, red is sin 4 ≈ -0.76.
  return GRPCOLOR(std::sin(t), std::cos(t), std::sin(t) * std::cos(t), 1.0);
}

bool TESTBASESCREEN::SetClearColor(const GRPCOLOR& colour)
{
  if (!owner) return false;
  GRPSCENE* scene = owner->GetMainScene();
  GRPPASS* pass = scene ? scene->GetCurrentPass() : nullptr;
  if (!pass) return false;
  pass->SetClearColor(colour);
  return true;
}

bool TESTBASESCREEN::IniResources()
{
  SetResourceLocation(u"screen");
  return SetClearColor(GRPCOLOR(0.2f, 0.3f, 0.4f, 1.0f));
}

bool TESTBASESCREEN::Update()
{
  time += 0.1;
  SetClearColor(ColorAt(time));
  return true;
}
