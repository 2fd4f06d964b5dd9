#include "GRPReflectionPass.h"

#include <new>

#include "GRPOpenGL.h"
#include "GRPScene.h"

GRPREFLECTIONPASS::GRPREFLECTIONPASS(const XCHAR* name) : GRPPASS(name)
{
  priority = 0;
  mirrors = new (std::nothrow) GRPELEMENTLIST();
  reflected = new (std::nothrow) GRPELEMENTLIST();
  iterations = 3;
  GRPMATRIX mirror;
  mirror.LoadIdentity();
  mirror.m[5] = -1.0f;
  SetExtraViewTransform(mirror, false);
  passtype = GRPPASS_TYPE_REFLECTION;
}

GRPREFLECTIONPASS::~GRPREFLECTIONPASS()
{
  ReleaseElements();
  delete mirrors;
  delete reflected;
  mirrors = nullptr;
  reflected = nullptr;
}

void GRPREFLECTIONPASS::CollectElements()
{
  GRPPASS* current = scene ? scene->GetCurrentPass() : nullptr;
  if (!current || current == this || !mirrors || !reflected) return;
  current->Lock();
  GRPELEMENTLIST* list = current->GetElements();
  for (uint32_t index = 0; list && index < list->GetSize(); index++)
  {
    GRPELEMENT* element = list->Get(index);
    if (!element) continue;
    GRPELEMENTLIST* target = element->IsMirror() ? mirrors : reflected;
    if (target->Find(element) == -1) target->Add(element);
  }
  current->UnLock();
}

bool GRPREFLECTIONPASS::Notify(int type, GRPSUBJECT* subject)
{
  GRPPASS::Notify(type, subject);
  if (type != GRPSUBJECT_EVENT_DELETED && type != GRPSUBJECT_EVENT_REORDER) return true;
  Lock();
  for (GRPELEMENTLIST* list : {mirrors, reflected})
  {
    // The lent list was handled by the base.
    if (!list || list == elements) continue;
    // Found by identity: a deleted element may be half destroyed already.
    GRPELEMENT* found = nullptr;
    for (GRPELEMENT* element : *list)
    {
      if (static_cast<GRPSUBJECT*>(element) == subject) found = element;
    }
    if (!found) continue;
    const int index = list->Find(found);
    if (index >= 0) list->DeleteIndex((uint32_t)index);
    if (type == GRPSUBJECT_EVENT_REORDER) list->Add(found);
  }
  UnLock();
  return true;
}

void GRPREFLECTIONPASS::OnIteration()
{
  if (currentiteration >= 0 && currentiteration <= 4) applyextraviewtransform = true;
}

bool GRPREFLECTIONPASS::Draw()
{
  if (!enabled) return true;
  {
    Lock();
    // The lists change hands inside the loop, so the walks are bounded by
    // the longer of the two rather than by the list lent last frame.
    const uint32_t count = (mirrors ? mirrors->GetSize() : 0) > (reflected ? reflected->GetSize() : 0)
                               ? mirrors->GetSize()
                               : (reflected ? reflected->GetSize() : 0);
    DrawIterations(count);
    UnLock();
  }
  OnDrawEnd();
  return true;
}

void GRPREFLECTIONPASS::Begin()
{
  // The stencil function, write mask and operations take effect only with
  // their own bits: the iterations that use the stencil set them all.
  const uint32_t stencilbits =
      GRPPASS_STATE_STENCILTEST | GRPPASS_STATE_STENCILOP | GRPPASS_STATE_STENCILMASK | GRPPASS_STATE_STENCILFUNCTION;
  switch (currentiteration)
  {
    case 0:
      AddFlags(stencilbits | GRPPASS_STATE_COLORWRITE | GRPPASS_STATE_DEPTHTEST | GRPPASS_STATE_DEPTHWRITE |
               GRPPASS_STATE_DEPTHFUNCTION | GRPPASS_STATE_CULLING | GRPPASS_STATE_BLENDING);
      depthtest = true;
      depthfunction = GL_LESS;
      depthwrite = false;
      colorwrite = true;
      stenciltest = true;
      SetStencilFunction(GL_ALWAYS, 1);
      stencilmask = 255;
      SetStencilFailOp(GL_KEEP);
      SetStencilDepthFailOp(GL_KEEP);
      SetStencilPassOp(GL_REPLACE);
      SetCulling(true, 1);
      blending = false;
      clearmask = GL_STENCIL_BUFFER_BIT;
      SetElements(mirrors);
      break;
    case 1:
      depthwrite = true;
      stenciltest = false;
      clearmask = GL_DEPTH_BUFFER_BIT;
      SetElements(nullptr);
      break;
    case 2:
      AddFlags(stencilbits);
      depthtest = true;
      depthfunction = GL_LESS;
      colorwrite = true;
      stenciltest = true;
      SetStencilFunction(GL_EQUAL, 1);
      stencilmask = 0;
      SetStencilFailOp(GL_KEEP);
      SetStencilDepthFailOp(GL_KEEP);
      SetStencilPassOp(GL_REPLACE);
      SetCulling(true, 2);
      clearmask = GL_DEPTH_BUFFER_BIT;
      SetElements(reflected);
      break;
    case 3:
      depthtest = false;
      depthfunction = GL_LESS;
      depthwrite = true;
      colorwrite = true;
      stenciltest = false;
      clearmask = 0;
      SetElements(mirrors);
      break;
    default:
      break;
  }
  // The draw loop updated the matrices of the list the previous iteration
  // left; the list lent now gets this iteration's mirrored matrices.
  if (elements)
    for (GRPELEMENT* element : *elements) element->UpdateMatrices(viewmatrix, &viewprojection, projectionmatrix);
  GRPPASS::Begin();
}

void GRPREFLECTIONPASS::OnDrawEnd()
{
  GLSetStencilTest(false);
  GLSetStencilMask(255);
  GLSetCulling(true, 1);
}
