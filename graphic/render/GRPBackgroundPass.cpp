/*
 * The background pass owns one plane element, made in its constructor and deleted in its
 * destructor. SetMaterial and SetProgram forward to the plane as soon as it exists. OnAdded gives
 * the plane a scene node, the stored program and material, and lists it as the pass's element.
 * Begin sets the depth state so the plane draws only where depth still equals the cleared value.
 * The sky-box subclass runs that set-up and then swaps the program.
 */
#include "GRPBackgroundPass.h"

#include "GRPScene.h"
#include "GRPShader.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/scene/GRPNode.h"

// ---- Background ----------------------------------------------------------------

GRPBACKGROUNDPASS::GRPBACKGROUNDPASS(const XCHAR* name) : GRPPASS(name)
{
  material = nullptr;
  passtype = GRPPASS_TYPE_BACKGROUND;
  priority = 999;
  // Without an object builder the plane stays null, and OnAdded then returns false.
  if (GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance()) plane = builder->CreatePlane(1, false);
  // No clearing, so the depth left by earlier passes survives for the GL_EQUAL test in Begin.
  clearmask = 0;
  uploadlights = false;
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  SetProgram(library ? library->GetProgramByName(u"PostProcessing") : nullptr);
}

GRPBACKGROUNDPASS::~GRPBACKGROUNDPASS()
{
  // Out of the list first: nothing may reach the plane once it is gone.
  RemoveElement(plane);
  delete plane;
  plane = nullptr;
}

void GRPBACKGROUNDPASS::Clean()
{
  material = nullptr;
}

void GRPBACKGROUNDPASS::SetMaterial(GRPMATERIAL* value)
{
  material = value;
  if (plane && plane->GetNode()) plane->GetNode()->SetMaterial(value);
}

void GRPBACKGROUNDPASS::SetProgram(GRPSHADERPROGRAM* value)
{
  program = value;
  if (plane) plane->SetProgram(value);
}

bool GRPBACKGROUNDPASS::OnAdded()
{
  // Both are needed: the node comes from the scene and is hung on the plane.
  if (!plane || !scene) return false;
  // A pass added twice keeps its one node and its one entry.
  if (!plane->GetNode())
  {
    GRPNODE* node = scene->CreateNode();
    if (!node) return false;
    plane->SetNode(node);
  }
  plane->SetProgram(program);
  GRPNODE* node = plane->GetNode();
  node->SetScale(100.0f);
  plane->SetName(u"LoaderScreenPlane");
  node->SetName(u"LoaderScreenPlaneNode");
  // A material set before the pass was added reaches the node only here, because SetMaterial skips
  // a plane that has no node yet.
  node->SetMaterial(material);
  CreateCamera(false);
  if (elements && elements->Find(plane) == -1) AddElement(plane);
  return true;
}

void GRPBACKGROUNDPASS::Begin()
{
  stenciltest = false;
  depthwrite = false;
  depthtest = true;
  depthfunction = GL_EQUAL;
  SetBlending(false, 1);
  AddFlags(GRPPASS_STATE_STENCILTEST | GRPPASS_STATE_BLENDING | GRPPASS_STATE_DEPTHFUNCTION |
           GRPPASS_STATE_DEPTHTEST);
  GRPPASS::Begin();
}

void GRPBACKGROUNDPASS::End()
{
  stenciltest = false;
  depthwrite = true;
  depthtest = true;
  depthfunction = GL_LESS;
  GRPPASS::Begin();
}

// ---- Sky box ---------------------------------------------------------------------

GRPSKYBOXPASS::GRPSKYBOXPASS() : GRPBACKGROUNDPASS(u"skybox") {}

bool GRPSKYBOXPASS::OnAdded()
{
  if (!GRPBACKGROUNDPASS::OnAdded()) return false;
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  // This runs after the base set-up, which has already installed its own program, and replaces it.
  SetProgram(library ? library->GetProgramByName(u"Skybox") : nullptr);
  return true;
}
