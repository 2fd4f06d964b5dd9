#include "GRPSceneServices.h"

#include <GL/glew.h>

#include "GRPOpenGL.h"
#include "GRPShader.h"
#include "GRPViewport.h"

GRPSCENESERVICES::~GRPSCENESERVICES()
{
  Uninstall();
}

void GRPSCENESERVICES::Uninstall()
{
  if (GRPRENDERSERVICES::Get() == this) GRPRENDERSERVICES::Set(nullptr);
}

void GRPSCENESERVICES::Reset()
{
  vertexbuffer = 0;
  indexbuffer = 0;
  for (int unit = 0; unit < kTextureUnits; unit++)
  {
    unitinuse[unit] = false;
    unitname[unit] = 0;
  }
  currentmaterial = nullptr;
  bufferbinds = 0;
  drawcalls = 0;
  triangles = 0;
}

GRPSHADERPROGRAM* GRPSCENESERVICES::GetProgramByKey(const char* key)
{
  return key ? GRPSHADERLIBRARY::GetInstance()->GetProgramByKey(key) : nullptr;
}

uint32_t GRPSCENESERVICES::GetProgramID(GRPSHADERPROGRAM* program)
{
  return program ? static_cast<uint32_t>(program->GetIndex()) : 0;
}

unsigned int GRPSCENESERVICES::GetProgramGLName(GRPSHADERPROGRAM* program)
{
  if (!program) return 0;
  const int name = program->GetID();
  return name > 0 ? static_cast<unsigned int>(name) : 0;
}

int GRPSCENESERVICES::GetLocation(GRPSHADERPROGRAM* program, GRPSHADERLOCATION which)
{
  // The locations are read when the program links.
  if (!program || program->GetID() <= 0) return -1;
  if (which >= GRPSHADERLOCATION_A_POSITIONMORPH1 && which <= GRPSHADERLOCATION_A_POSITIONMORPH12)
    return program->positionMorphLoc[which - GRPSHADERLOCATION_A_POSITIONMORPH1];
  switch (which)
  {
    case GRPSHADERLOCATION_MODELMAT: return program->modelMatLoc;
    case GRPSHADERLOCATION_VIEWMAT: return program->viewMatLoc;
    case GRPSHADERLOCATION_PROJECTIONMAT: return program->projectionMatLoc;
    case GRPSHADERLOCATION_MODELVIEWMAT: return program->modelviewMatLoc;
    case GRPSHADERLOCATION_MODELVIEWPROJECTIONMAT: return program->modelviewprojectionMatLoc;
    case GRPSHADERLOCATION_INVVIEWMAT: return program->invViewMatLoc;
    case GRPSHADERLOCATION_INVPROJECTIONMAT: return program->invProjectionMatLoc;
    case GRPSHADERLOCATION_MATERIALDATAMAT: return program->materialDataMatLoc;
    case GRPSHADERLOCATION_BONEMATRICES: return program->boneMatricesLoc;
    case GRPSHADERLOCATION_BONEPOSEMATRICES: return program->bonePoseMatricesLoc;
    case GRPSHADERLOCATION_BONEROOTMATRIX: return program->boneRootMatrixLoc;
    case GRPSHADERLOCATION_CHANNELSMORPH: return program->channelsMorphLoc;
    case GRPSHADERLOCATION_CHANNELSMORPH2: return program->channelsMorph2Loc;
    case GRPSHADERLOCATION_CHANNELSMORPH3: return program->channelsMorph3Loc;
    case GRPSHADERLOCATION_A_BONEINDICES: return program->boneIndicesLoc;
    default: return -1;
  }
}

void GRPSCENESERVICES::UseProgram(GRPSHADERPROGRAM* program)
{
  if (program) GRPSHADER::UseProgram(program);
}

GRPSHADERPROGRAM* GRPSCENESERVICES::GetCurrentProgram()
{
  return GRPSHADER::GetCurrentProgram();
}

int GRPSCENESERVICES::GetCurrentProgramGLName()
{
  return grpopenglstate.currentprogram;
}

int GRPSCENESERVICES::GetMaxVertexAttributes()
{
  if (grpopenglstate.maxvertexattribs < 0)
  {
    GLint count = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    grpopenglstate.maxvertexattribs = count;
  }
  return grpopenglstate.maxvertexattribs;
}

void GRPSCENESERVICES::SelectTextureUnit(unsigned int unit)
{
  GLSetActiveTexture(static_cast<int>(unit));
}

void GRPSCENESERVICES::SetTextureUnit(unsigned int unit, unsigned int name)
{
  if (unit >= kTextureUnits) return;
  unitinuse[unit] = true;
  unitname[unit] = name;
}

GRPVIEWPORT* GRPSCENESERVICES::CreateViewport()
{
  return new GRPVIEWPORT();
}

void GRPSCENESERVICES::DeleteViewport(GRPVIEWPORT* viewport)
{
  delete viewport;
}

void GRPSCENESERVICES::CopyViewport(GRPVIEWPORT* to, GRPVIEWPORT* from)
{
  if (to && from && to != from) to->CopyFrom(from);
}

bool GRPSCENESERVICES::GetProjectionMatrix(GRPVIEWPORT* viewport, GRPMATRIX* out)
{
  if (!viewport || !out) return false;
  *out = *viewport->GetProjectionMatrix();
  return true;
}

bool GRPSCENESERVICES::GetWindowSize(GRPVIEWPORT* viewport, float* width, float* height)
{
  if (!viewport || !width || !height) return false;
  viewport->GetWindowSize(*width, *height);
  return true;
}

void GRPSCENESERVICES::SetWindowSize(GRPVIEWPORT* viewport, float width, float height)
{
  if (viewport) viewport->SetWindowSize(width, height);
}

void GRPSCENESERVICES::UpdateProjection(GRPVIEWPORT* viewport)
{
  if (viewport) viewport->UpdateProjection();
}
