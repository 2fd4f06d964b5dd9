/*
 * Implements the render services over the cached OpenGL state (grpopenglstate), the shader
 * library, viewports, textures and render targets. Matrix uploads and vertex-array queries read
 * that cache and fall back to plain GL when it cannot vouch for the bound program. Textures made
 * by LoadTexture have their source path kept in a map guarded by fileslock, and DeleteTexture
 * drops that entry. Reset clears the buffer names, unit records, current material and counters
 * kept here, and the cache's draw state with them.
 */
#include "GRPSceneServices.h"

#include <GL/glew.h>

#include <cmath>
#include <new>

#include "GRPOpenGL.h"
#include "GRPRenderTarget.h"
#include "GRPShader.h"
#include "GRPTexture.h"
#include "GRPViewport.h"
#include "base/XPath.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPBitmapSequence.h"
#include "graphic/images/GRPFileBitmap.h"

GRPSCENESERVICES::~GRPSCENESERVICES()
{
  // Unregistering here keeps the global services pointer from outliving this object.
  Uninstall();
}

void GRPSCENESERVICES::Uninstall()
{
  // Only clears the registration when it is this instance, so another installed instance stays in
  // place.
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
  GLForgetDrawState();
}

void GRPSCENESERVICES::SetUniformMatrix(int location, const float* values)
{
  // A location of -1 is what GL reports for an absent uniform, so there is nothing to send.
  if (location == -1 || !values) return;
  // The value is cached for the program object the cache holds as current;
  // after a use by name, or while a pushed program stands in for it, the
  // program taking the value is not that one, and it is sent uncached.
  GRPSHADERPROGRAM* current = grpopenglstate.currentprogramobject;
  // All four conditions must hold: a cached program object, no pushed program, a linked program,
  // and a GL name matching the program the cache records as bound.
  if (current && grpopenglstate.pushedprogram == -1 && current->IsLinked() &&
      current->GetID() == grpopenglstate.currentprogram)
  {
    current->SendMatrix(location, values);
    return;
  }
  // Goes to whatever program GL has bound, bypassing any per-program cache.
  glUniformMatrix4fv(location, 1, GL_FALSE, values);
}

bool GRPSCENESERVICES::GetEnabledVertexArrays(uint32_t* mask)
{
  // False means the cache does not know which arrays are enabled; a null mask asks only whether it
  // knows.
  if (!grpopenglstate.vertexarraysknown) return false;
  if (mask) *mask = grpopenglstate.vertexarrays;
  return true;
}

void GRPSCENESERVICES::SetEnabledVertexArrays(uint32_t mask)
{
  grpopenglstate.vertexarrays = mask;
  // From here GetEnabledVertexArrays trusts this mask until something clears the flag.
  grpopenglstate.vertexarraysknown = true;
}

uint32_t* GRPSCENESERVICES::GetVertexFormats()
{
  // Null while no vertex binding is recorded, so callers cannot read stale formats.
  return grpopenglstate.vertexbinding ? grpopenglstate.vertexformats : nullptr;
}

GRPSHADERPROGRAM* GRPSCENESERVICES::GetProgramByKey(const char* key)
{
  // A null key returns null without querying the library.
  return key ? GRPSHADERLIBRARY::GetInstance()->GetProgramByKey(key) : nullptr;
}

uint32_t GRPSCENESERVICES::GetProgramID(GRPSHADERPROGRAM* program)
{
  // The program's library index, not its GL name; null gives 0.
  return program ? static_cast<uint32_t>(program->GetIndex()) : 0;
}

unsigned int GRPSCENESERVICES::GetProgramGLName(GRPSHADERPROGRAM* program)
{
  if (!program) return 0;
  const int name = program->GetID();
  // Zero or negative names come back as 0, GL's name for no program.
  return name > 0 ? static_cast<unsigned int>(name) : 0;
}

int GRPSCENESERVICES::GetLocation(GRPSHADERPROGRAM* program, GRPSHADERLOCATION which)
{
  // The locations are read when the program links.
  if (!program || program->GetID() <= 0) return -1;
  // The morph slots map onto positionMorphLoc by offset, so MORPH3 reads index 2; this relies on
  // MORPH1 to MORPH12 being consecutive enum values.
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
    // Unknown kinds answer -1, the same as an absent uniform.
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
  // A negative count means not yet queried; GL is asked once and the answer is cached.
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
  // Units past kTextureUnits are ignored; this only records the unit and does not bind anything in
  // GL.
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
  // A self-copy is skipped.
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

// ---- Textures ---------------------------------------------------------------------

XSTRING* GRPSCENESERVICES::GetTextureName(GRPTEXTURE* texture)
{
  return texture ? texture->GetName() : nullptr;
}

XSTRING* GRPSCENESERVICES::GetTextureFileName(GRPTEXTURE* texture)
{
  // The map is shared with LoadTexture and DeleteTexture, so every access holds fileslock.
  std::lock_guard<std::mutex> guard(fileslock);
  auto found = files.find(texture);
  return found == files.end() ? nullptr : found->second.get();
}

bool GRPSCENESERVICES::IsTextureUploaded(GRPTEXTURE* texture)
{
  return texture && texture->IsUploaded();
}

unsigned int GRPSCENESERVICES::GetTextureHandle(GRPTEXTURE* texture)
{
  return texture ? texture->GetUploadedHandle() : 0;
}

bool GRPSCENESERVICES::BindTexture(GRPTEXTURE* texture, unsigned int unit)
{
  return texture && texture->Bind();
}

void GRPSCENESERVICES::SetTextureFrame(GRPTEXTURE* texture, float time)
{
  if (!texture) return;
  const int frames = static_cast<int>(texture->GetHandles()->GetSize());
  if (frames <= 0) return;
  // The time is floored and wrapped into the frame count: with 3 frames, 7.6 gives frame 1, and
  // -0.5 floors to -1, whose remainder -1 is moved up to 2.
  int frame = static_cast<int>(std::floor(time)) % frames;
  if (frame < 0) frame += frames;
  texture->SetCurrentFrame(frame);
}

void GRPSCENESERVICES::DeleteTexture(GRPTEXTURE* texture)
{
  if (!texture) return;
  {
    std::lock_guard<std::mutex> guard(fileslock);
    // The entry is erased before the delete, so the map never keys a freed pointer that a later
    // texture could reuse and so inherit a stale path.
    files.erase(texture);
  }
  delete texture;
}

GRPTEXTURE* GRPSCENESERVICES::LoadTexture(const XCHAR* path, const XCHAR* name)
{
  if (!path) return nullptr;
  GRPFILEBITMAP file;
  GRPBITMAP* bitmap = file.Load(path);
  if (!bitmap) return nullptr;
  GRPTEXTURE* texture = new (std::nothrow) GRPTEXTURE();
  if (!texture || !texture->SetBitmap(bitmap, GRPTEXTURE_TYPE_COLOR))
  {
    delete texture;
    delete bitmap;
    return nullptr;
  }
  texture->SetName(name);
  // If the path string cannot be allocated, the texture is still returned and GetTextureFileName
  // answers null for it.
  std::unique_ptr<XSTRING> source(new (std::nothrow) XSTRING(path));
  std::lock_guard<std::mutex> guard(fileslock);
  if (source) files[texture] = std::move(source);
  return texture;
}

GRPTEXTURE* GRPSCENESERVICES::LoadSequenceTexture(const XCHAR* pattern, int first, int end)
{
  if (!pattern) return nullptr;
  // The front end reads the numbered names of the pattern's folder.
  XPATH path(pattern);
  XSTRING folder;
  XSTRING mask;
  path.GetDriveAndPath(folder);
  path.GetNamefileExt(mask);
  GRPFILEBITMAP file(folder.Get());
  GRPBITMAPSEQUENCE* sequence = file.LoadSequence(mask.Get(), first, end);
  if (!sequence) return nullptr;
  GRPTEXTURE* texture = new (std::nothrow) GRPTEXTURE();
  if (!texture || !texture->CreateFromSequence(sequence, GRPTEXTURE_TYPE_COLOR))
  {
    // A texture that took the sequence deletes it with itself.
    if (!texture || texture->GetSequence() != sequence) delete sequence;
    delete texture;
    return nullptr;
  }
  // The name is the whole pattern; this loader records no source path in the map.
  texture->SetName(pattern);
  return texture;
}

GRPTEXTURE* GRPSCENESERVICES::LoadCubeMapTexture(XVECTOR<XSTRING*>* paths, const XCHAR* name)
{
  if (!paths) return nullptr;
  GRPBITMAPSEQUENCE* sequence = new (std::nothrow) GRPBITMAPSEQUENCE();
  if (!sequence) return nullptr;
  GRPFILEBITMAP file;
  // Faces are loaded in vector order; an empty vector hands an empty sequence to CreateCubeMap.
  for (uint32_t c = 0; c < paths->GetSize(); c++)
  {
    XSTRING* path = paths->Get(c);
    GRPBITMAP* bitmap = path ? file.Load(path->Get()) : nullptr;
    // A null entry, a failed load or a rejected frame abandons the whole cube: that bitmap and the
    // partial sequence are deleted.
    if (!bitmap || !sequence->AddFrame(bitmap, 0, 0))
    {
      delete bitmap;
      delete sequence;
      return nullptr;
    }
  }
  GRPTEXTURE* texture = new (std::nothrow) GRPTEXTURE();
  if (!texture || !texture->CreateCubeMap(sequence, GRPTEXTURE_TYPE_COLOR))
  {
    // As in LoadSequenceTexture, the sequence is deleted here only if the texture did not take it.
    if (!texture || texture->GetSequence() != sequence) delete sequence;
    delete texture;
    return nullptr;
  }
  texture->SetName(name);
  return texture;
}

GRPTEXTURE* GRPSCENESERVICES::CreateRenderTexture(int width, int height, int channels, int bits, int type,
                                                  bool cubemap, const XCHAR* name)
{
  // Any non-positive size, channel count or bit depth fails before anything is allocated.
  if (width <= 0 || height <= 0 || channels <= 0 || bits <= 0) return nullptr;
  GRPTEXTURE* texture = new (std::nothrow) GRPTEXTURE();
  if (!texture) return nullptr;
  // Integer division: 4 channels of 8 bits give 4 bytes and 32 bits per pixel, while 1 channel of
  // 4 bits gives 0 bytes.
  const int bytesperpixel = channels * bits / 8;
  // The buffer size is computed in 64 bits, so width times height times bytes per pixel cannot
  // overflow int.
  const bool made =
      cubemap ? texture->CreateCubeMap(width, height, bytesperpixel, channels * bits, type)
              : texture->SetBuffer(nullptr, static_cast<uint64_t>(width) * height * bytesperpixel, width, height,
                                   bytesperpixel, channels * bits, type);
  // A texture without an uploaded GL handle counts as a failure even when creation reported
  // success.
  if (!made || !texture->GetUploadedHandle())
  {
    delete texture;
    return nullptr;
  }
  texture->SetName(name);
  return texture;
}

// ---- Render targets -------------------------------------------------------------

GRPRENDERTARGET* GRPSCENESERVICES::CreateRenderTarget(int width, int height, GRPTEXTURE* texture,
                                                      unsigned int attachment)
{
  GRPRENDERTARGET* target = new (std::nothrow) GRPRENDERTARGET(width, height);
  if (!target) return nullptr;
  // On a failed Create the target is deleted and the caller gets null, never a half-made target.
  if (!target->Create(texture, attachment))
  {
    delete target;
    return nullptr;
  }
  return target;
}

void GRPSCENESERVICES::DeleteRenderTarget(GRPRENDERTARGET* target)
{
  delete target;
}

void GRPSCENESERVICES::UnbindRenderTarget(GRPRENDERTARGET* target)
{
  // Null is ignored.
  if (target) target->Unbind();
}
