/*
 * Sets up a pass that draws a clipping mask. Begin clears colour, depth and stencil, switches
 * colour and depth off, and makes each drawn fragment replace the stencil value with the element's
 * reference. OnElement picks that reference before each element is drawn. OnDrawEnd then applies
 * an equal-to-1 test with stencil writes masked off.
 */
#include "GRPStencilPass.h"

#include "GRPOpenGL.h"
#include "GRPShader.h"

GRPSTENCILPASS::GRPSTENCILPASS(const XCHAR* name) : GRPPASS(name)
{
  priority = 0;
  iterations = 1;
  AddFlags(GRPPASS_STATE_STENCILTEST | GRPPASS_STATE_STENCILFUNCTION | GRPPASS_STATE_STENCILMASK |
           GRPPASS_STATE_STENCILOP | GRPPASS_STATE_COLORWRITE | GRPPASS_STATE_DEPTHWRITE);
  clearmask = 0;
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  program = library ? library->GetProgramByKey("BAS") : nullptr;
  // Begin turns single-program mode on as well; set here, the first frame
  // already draws every element with the pass's program.
  singleprogram = true;
}

void GRPSTENCILPASS::Begin()
{
  stenciltest = true;
  SetStencilFailOp(GL_KEEP);
  SetStencilDepthFailOp(GL_KEEP);
  SetStencilPassOp(GL_REPLACE);
  SetStencilFunction(GL_ALWAYS, 1);
  stencilmask = 255;
  clearmask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  uploadlights = false;
  SetSingleProgram(true);
  depthtest = false;
  depthwrite = false;
  colorwrite = false;
  GRPPASS::Begin();
  passtype = GRPPASS_TYPE_STENCIL;
}

void GRPSTENCILPASS::OnElement(GRPELEMENT* element)
{
  const int64_t tag = GetTag();
  GLSetStencilFunc(GL_ALWAYS, tag ? (int)(uint32_t)(tag & 0xFFFFFFFF) : 1);
}

void GRPSTENCILPASS::OnDrawEnd()
{
  stenciltest = true;
  SetStencilFunction(GL_EQUAL, 1);
  stencilmask = 0;
  SetStencilFailOp(GL_KEEP);
  SetStencilDepthFailOp(GL_KEEP);
  SetStencilPassOp(GL_REPLACE);
  // Calling the base Begin again is what puts the new test into force for whatever is drawn next.
  GRPPASS::Begin();
}
