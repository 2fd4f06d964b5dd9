/*
 * The blending pass takes the transparent elements out of the scene's current pass and draws them
 * with blending on and depth writes off. OnAdded first collects them. It then gives the "SDF"
 * program to every element whose material has no texture layers. Begin and End switch blending and
 * depth writes around the draw, and End applies the state directly.
 */
#include "GRPBlendingPass.h"

#include "GRPOpenGL.h"
#include "GRPScene.h"
#include "GRPShader.h"
#include "base/XVector.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPNode.h"

GRPBLENDINGPASS::GRPBLENDINGPASS(const XCHAR* name, int mode, int further) : GRPPASS(name)
{
  stateflags = GRPPASS_STATE_BLENDING | GRPPASS_STATE_DEPTHWRITE | GRPPASS_STATE_DEPTHTEST;
  depthwrite = false;
  depthtest = true;
  SetBlending(true, GRPBLENDINGMODE_ALPHABLEND);
  SetBlending(true, mode);
  singleprogram = false;
  uploadlights = false;
  priority = 200;
  clearmask = 0;
  passtype = GRPPASS_TYPE_BLENDING;
}

void GRPBLENDINGPASS::Begin()
{
  blending = true;
  depthwrite = false;
  GRPPASS::Begin();
}

void GRPBLENDINGPASS::End()
{
  blending = false;
  depthwrite = true;
  ApplyState();
}

int GRPBLENDINGPASS::CollectTransparentElements()
{
  // Nothing moves when there is no scene, no current pass, no element list, or when the current
  // pass is this one. The count of this pass is still returned.
  GRPPASS* current = scene ? scene->GetCurrentPass() : nullptr;
  if (current && current != this && current->GetElements())
  {
    // The transparent elements are listed first and moved afterwards: the
    // walk never reads a list it is changing.
    XVECTOR<GRPELEMENT*> moving;
    current->Lock();
    GRPELEMENTLIST* list = current->GetElements();
    for (uint32_t index = 0; list && index < list->GetSize(); index++)
    {
      GRPELEMENT* element = list->Get(index);
      if (element && element->IsTransparent()) moving.Add(element);
    }
    current->UnLock();

    for (uint32_t c = 0; c < moving.GetSize(); c++)
    {
      GRPELEMENT* element = moving.GetUnchecked(c);
      Lock();
      // The Find guard skips elements already here, so collecting twice does not list an element
      // twice.
      if (elements && elements->Find(element) == -1) AddElement(element);
      UnLock();
    }
    for (int c = (int)moving.GetSize() - 1; c >= 0; c--) current->RemoveElement(moving.GetUnchecked((uint32_t)c));
  }
  return elements ? (int)elements->GetSize() : 0;
}

bool GRPBLENDINGPASS::OnAdded()
{
  CollectTransparentElements();
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  GRPSHADERPROGRAM* diffuse = library ? library->GetProgramByKey("SDF") : nullptr;
  // A new program re-sorts the element in this list: the walk goes over a
  // copy.
  XVECTOR<GRPELEMENT*> listed;
  Lock();
  if (elements)
    for (GRPELEMENT* element : *elements) listed.Add(element);
  UnLock();
  for (uint32_t c = 0; c < listed.GetSize(); c++)
  {
    GRPELEMENT* element = listed.GetUnchecked(c);
    GRPNODE* node = element->GetNode();
    GRPMATERIAL* material = node ? node->GetMaterial() : nullptr;
    // Elements with no node or no material keep their program. If the library is absent, the
    // chosen program is null.
    if (material && !material->GetLayers()->GetSize()) element->SetProgram(diffuse);
  }
  return true;
}
