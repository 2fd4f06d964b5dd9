/*
 * Loads the renderer test scene and styles its floor. It points the test's resources at the
 * renderer folder and the material library at the graphics section. It loads Base.FBX into the
 * owner's main scene and runs TraceMatrixTiming with a freshly made timer. It then gives the
 * element "Model::Fondo", if present, the program keyed "STX" and render priority 99. A missing
 * scene, object or timer makes the start return false.
 */
#include "TestBaseRenderer.h"

#include "GRPApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"
#include "base/XTimer.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPMatrix.h"

#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPObject.h"

bool TESTBASERENDERER::IniResources()
{
  GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;

  XTRACE_PRINTCOLOR(0x80, u"Size of matrix: %d", (int)sizeof(GRPMATRIX));

  SetResourceLocation(u"renderer");
  XPATH graphics;
  XPATHSMANAGER::GetInstance().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, graphics);
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (library) library->SetResourceLocation(graphics);

  XPATH path;
  path.Create(XPATHSMANAGERSECTIONTYPE_GRAPHICS, 1, u"Base.FBX");
  GRPOBJECT* object = LoadObject(nullptr, path.Get(), 509, 3, 0);
  if (!object)
  {
    XTRACE_PRINTCOLOR(0x84, u"Loading FBX Failed!");
    return false;
  }
  scene->AddObject(object);

  // The timer exists only for the timing call and is deleted before the successful return, so
  // after a good start the member is null again and EndResources has nothing to free.
  timer = xfactory ? xfactory->CreateTimer() : nullptr;
  if (!timer) return false;

  TraceMatrixTiming(scene, timer, true);

  GRPELEMENT* floor = scene->FindElement(u"Model::Fondo");
  if (floor)
  {
    GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
    if (shaders) floor->SetProgram(shaders->GetProgramByKey("STX"));
    floor->SetRenderPriority(99);
  }

  xfactory->DeleteTimer(timer);
  timer = nullptr;
  return true;
}

bool TESTBASERENDERER::EndResources()
{
  if (timer && xfactory) xfactory->DeleteTimer(timer);
  timer = nullptr;
  return true;
}
