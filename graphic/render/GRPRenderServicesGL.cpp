#include "GRPRenderServicesGL.h"

#include <GL/glew.h>

#include <new>

#include "GRPOpenGL.h"
#include "GRPPass.h"
#include "GRPRenderStatistics.h"
#include "GRPScene.h"
#include "GRPShader.h"
#include "GRPViewport.h"

namespace
{
GRPRENDERSERVICESGL services;
}  // namespace

void GRPRENDERSERVICESGL::Install()
{
  GRPRENDERSERVICES::Set(&services);
}

void GRPRENDERSERVICESGL::Uninstall()
{
  if (GRPRENDERSERVICES::Get() == &services) GRPRENDERSERVICES::Set(nullptr);
}

// ---- Programs ------------------------------------------------------------------

GRPSHADERPROGRAM* GRPRENDERSERVICESGL::GetProgramByKey(const char* key)
{
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  return library ? library->GetProgramByKey(key) : nullptr;
}

uint32_t GRPRENDERSERVICESGL::GetProgramID(GRPSHADERPROGRAM* program)
{
  return program ? (uint32_t)program->GetIndex() : 0;
}

unsigned int GRPRENDERSERVICESGL::GetProgramGLName(GRPSHADERPROGRAM* program)
{
  if (!program) return 0;
  const int name = program->GetID();
  return name > 0 ? (unsigned int)name : 0;
}

int GRPRENDERSERVICESGL::GetLocation(GRPSHADERPROGRAM* program, GRPSHADERLOCATION which)
{
  if (!program) return -1;
  if (which >= GRPSHADERLOCATION_A_POSITIONMORPH1 && which <= GRPSHADERLOCATION_A_POSITIONMORPH12)
    return program->positionMorphLoc[which - GRPSHADERLOCATION_A_POSITIONMORPH1];
  switch (which)
  {
    case GRPSHADERLOCATION_MODELMAT:
      return program->modelMatLoc;
    case GRPSHADERLOCATION_VIEWMAT:
      return program->viewMatLoc;
    case GRPSHADERLOCATION_PROJECTIONMAT:
      return program->projectionMatLoc;
    case GRPSHADERLOCATION_MODELVIEWMAT:
      return program->modelviewMatLoc;
    case GRPSHADERLOCATION_MODELVIEWPROJECTIONMAT:
      return program->modelviewprojectionMatLoc;
    case GRPSHADERLOCATION_INVVIEWMAT:
      return program->invViewMatLoc;
    case GRPSHADERLOCATION_INVPROJECTIONMAT:
      return program->invProjectionMatLoc;
    case GRPSHADERLOCATION_MATERIALDATAMAT:
      return program->materialDataMatLoc;
    case GRPSHADERLOCATION_BONEMATRICES:
      return program->boneMatricesLoc;
    case GRPSHADERLOCATION_BONEPOSEMATRICES:
      return program->bonePoseMatricesLoc;
    case GRPSHADERLOCATION_BONEROOTMATRIX:
      return program->boneRootMatrixLoc;
    case GRPSHADERLOCATION_CHANNELSMORPH:
      return program->channelsMorphLoc;
    case GRPSHADERLOCATION_CHANNELSMORPH2:
      return program->channelsMorph2Loc;
    case GRPSHADERLOCATION_CHANNELSMORPH3:
      return program->channelsMorph3Loc;
    case GRPSHADERLOCATION_A_BONEINDICES:
      return program->boneIndicesLoc;
    default:
      return -1;
  }
}

void GRPRENDERSERVICESGL::UseProgram(GRPSHADERPROGRAM* program)
{
  GRPSHADER::UseProgram(program);
}

GRPSHADERPROGRAM* GRPRENDERSERVICESGL::GetCurrentProgram()
{
  return GRPSHADER::GetCurrentProgram();
}

int GRPRENDERSERVICESGL::GetCurrentProgramGLName()
{
  return grpopenglstate.currentprogram;
}

// ---- State cache and statistics -------------------------------------------------

int GRPRENDERSERVICESGL::GetMaxVertexAttributes()
{
  if (grpopenglstate.maxvertexattribs < 0)
  {
    GLint count = 16;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    grpopenglstate.maxvertexattribs = count;
  }
  return grpopenglstate.maxvertexattribs;
}

void GRPRENDERSERVICESGL::SelectTextureUnit(unsigned int unit)
{
  GLSetActiveTexture((int)unit);
}

void GRPRENDERSERVICESGL::CountBufferBind()
{
  GRPRENDERSTATISTICS::bufferbinds++;
}

void GRPRENDERSERVICESGL::CountDrawCall(unsigned int triangles)
{
  GRPRENDERSTATISTICS::drawcalls++;
  GRPRENDERSTATISTICS::triangles += triangles;
}

// ---- Viewports -------------------------------------------------------------------

GRPVIEWPORT* GRPRENDERSERVICESGL::CreateViewport()
{
  return new (std::nothrow) GRPVIEWPORT();
}

void GRPRENDERSERVICESGL::DeleteViewport(GRPVIEWPORT* viewport)
{
  delete viewport;
}

void GRPRENDERSERVICESGL::CopyViewport(GRPVIEWPORT* to, GRPVIEWPORT* from)
{
  if (to && from) to->CopyFrom(from);
}

bool GRPRENDERSERVICESGL::GetProjectionMatrix(GRPVIEWPORT* viewport, GRPMATRIX* out)
{
  if (!viewport || !out) return false;
  *out = *viewport->GetProjectionMatrix();
  return true;
}

bool GRPRENDERSERVICESGL::GetWindowSize(GRPVIEWPORT* viewport, float* width, float* height)
{
  if (!viewport || !width || !height) return false;
  viewport->GetWindowSize(*width, *height);
  return true;
}

void GRPRENDERSERVICESGL::SetWindowSize(GRPVIEWPORT* viewport, float width, float height)
{
  if (viewport) viewport->SetWindowSize(width, height);
}

void GRPRENDERSERVICESGL::UpdateProjection(GRPVIEWPORT* viewport)
{
  if (viewport) viewport->UpdateProjection();
}

// ---- Scenes and passes -------------------------------------------------------------

GRPPASS* GRPRENDERSERVICESGL::GetCurrentPass(GRPSCENE* scene)
{
  return scene ? scene->GetCurrentPass() : nullptr;
}

bool GRPRENDERSERVICESGL::GetPassState(GRPPASS* pass, GRPMATRIX** view, GRPMATRIX** viewprojection,
                                       GRPMATRIX** projection, GRPSHADERPROGRAM** program)
{
  if (!pass) return false;
  if (view) *view = pass->GetViewMatrix();
  if (viewprojection) *viewprojection = pass->GetViewProjectionMatrix();
  if (projection) *projection = pass->GetProjectionMatrix();
  if (program) *program = pass->IsSingleProgram() ? pass->GetProgram() : nullptr;
  return true;
}
