/*
 * Adapts the scene services to OpenGL. The counting hooks call the base counters and also add to
 * the global render statistics. The texture and render-target calls wrap those classes, the pass
 * queries read a pass's matrices and program, and the text calls build text elements. The single
 * instance is a function-local static, built on the first call.
 */
#include "GRPRenderServicesGL.h"

#include <new>

#include "GRPPass.h"
#include "GRPRenderStatistics.h"
#include "GRPRenderTarget.h"
#include "GRPScene.h"
#include "GRPTextBox.h"
#include "GRPTextFont.h"
#include "GRPTexture.h"
#include "base/XDebugCtrl.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPFileBitmap.h"

GRPRENDERSERVICESGL* GRPRENDERSERVICESGL::GetInstance()
{
  static GRPRENDERSERVICESGL services;
  return &services;
}

// ---- Statistics -----------------------------------------------------------------

void GRPRENDERSERVICESGL::CountBufferBind()
{
  GRPSCENESERVICES::CountBufferBind();
  // Each bind is counted both in the base services and in the global statistics.
  GRPRENDERSTATISTICS::bufferbinds++;
}

void GRPRENDERSERVICESGL::CountDrawCall(unsigned int triangles)
{
  GRPSCENESERVICES::CountDrawCall(triangles);
  GRPRENDERSTATISTICS::drawcalls++;
  // A call with 200 triangles adds 1 to drawcalls and 200 to triangles.
  GRPRENDERSTATISTICS::triangles += triangles;
}

// ---- Textures -------------------------------------------------------------------

XSTRING* GRPRENDERSERVICESGL::GetTextureName(GRPTEXTURE* texture)
{
  return texture ? texture->GetName() : nullptr;
}

bool GRPRENDERSERVICESGL::IsTextureUploaded(GRPTEXTURE* texture)
{
  return texture && texture->IsUploaded();
}

unsigned int GRPRENDERSERVICESGL::GetTextureHandle(GRPTEXTURE* texture)
{
  return texture ? texture->GetUploadedHandle() : 0;
}

bool GRPRENDERSERVICESGL::BindTexture(GRPTEXTURE* texture, unsigned int unit)
{
  if (!texture) return false;
  // The unit is selected first so that the bind lands on that unit.
  SelectTextureUnit(unit);
  return texture->Bind();
}

void GRPRENDERSERVICESGL::DeleteTexture(GRPTEXTURE* texture)
{
  delete texture;
}

GRPTEXTURE* GRPRENDERSERVICESGL::LoadTexture(const XCHAR* path, const XCHAR* name)
{
  if (!path) return nullptr;
  GRPFILEBITMAP file;
  GRPBITMAP* bitmap = file.Load(path);
  // A failed load is traced with its path and returns null.
  if (!bitmap)
  {
    XTRACE_PRINTCOLOR(0x84, u"Texture not loaded: %s", path);
    return nullptr;
  }
  GRPTEXTURE* texture = new (std::nothrow) GRPTEXTURE();
  if (!texture)
  {
    // This is the only path where this function deletes the bitmap; after SetBitmap it is left to
    // the texture.
    delete bitmap;
    return nullptr;
  }
  texture->SetName(name);
  texture->SetBitmap(bitmap, GRPTEXTURE_TYPE_COLOR);
  return texture;
}

GRPTEXTURE* GRPRENDERSERVICESGL::CreateRenderTexture(int width, int height, int channels, int bits, int type,
                                                     bool cubemap, const XCHAR* name)
{
  // Zero or negative sizes return null before anything is allocated.
  if (width <= 0 || height <= 0 || channels <= 0 || bits <= 0) return nullptr;
  GRPTEXTURE* texture = new (std::nothrow) GRPTEXTURE();
  if (!texture) return nullptr;
  texture->SetName(name);
  // Bits are rounded up to whole bytes per channel: 4 channels of 8 bits give 4 bytes per pixel,
  // and 3 channels of 10 bits give 3 × 2 = 6. The bit depth passed on is bits × channels, 32 in
  // the first case.
  const int bytesperpixel = channels * ((bits + 7) / 8);
  // A cube map needs only CreateCubeMap. A flat texture needs both SetBuffer and Upload, and the
  // upload is skipped when SetBuffer fails; its size is computed in 64 bits.
  const bool made = cubemap ? texture->CreateCubeMap(width, height, bytesperpixel, bits * channels, type)
                            : texture->SetBuffer(nullptr, (uint64_t)width * height * bytesperpixel, width, height,
                                                 bytesperpixel, bits * channels, type) &&
                                  texture->Upload();
  if (!made)
  {
    delete texture;
    return nullptr;
  }
  return texture;
}

// ---- Render targets ----------------------------------------------------------------

GRPRENDERTARGET* GRPRENDERSERVICESGL::CreateRenderTarget(int width, int height, GRPTEXTURE* texture,
                                                         unsigned int attachment)
{
  GRPRENDERTARGET* target = new (std::nothrow) GRPRENDERTARGET(width, height);
  if (!target) return nullptr;
  // A target whose Create fails is deleted, so the caller gets either a created target or null.
  if (!target->Create(texture, (GLenum)attachment))
  {
    delete target;
    return nullptr;
  }
  return target;
}

void GRPRENDERSERVICESGL::DeleteRenderTarget(GRPRENDERTARGET* target)
{
  delete target;
}

void GRPRENDERSERVICESGL::UnbindRenderTarget(GRPRENDERTARGET* target)
{
  if (target) target->Unbind();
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
  // Each output is optional. View and projection are null when the last iteration found no camera
  // or no viewport.
  if (view) *view = pass->GetViewMatrix();
  if (viewprojection) *viewprojection = pass->GetViewProjectionMatrix();
  if (projection) *projection = pass->GetProjectionMatrix();
  // The program is reported only in single-program mode; otherwise each element binds its own, and
  // the caller gets null.
  if (program) *program = pass->IsSingleProgram() ? pass->GetProgram() : nullptr;
  return true;
}

// ---- Text elements ---------------------------------------------------------------------

bool GRPRENDERSERVICESGL::GetDefaultFontName(XSTRING* name)
{
  if (!name) return false;
  return name->Set(u"arial.ttf");
}

bool GRPRENDERSERVICESGL::HasFont(const XCHAR* name)
{
  return name && GRPTEXTFONT_Find(name) != nullptr;
}

GRPTEXTELEMENT* GRPRENDERSERVICESGL::CreateTextElement(GRPNODE* node, const XCHAR* font, int align,
                                                        const XCHAR* value, const XCHAR* mask)
{
  GRPTEXTELEMENT* text = new (std::nothrow) GRPTEXTELEMENT();
  if (!text) return nullptr;
  text->SetNode(node);
  // If the font name is not found, or none is given, the element gets a null font.
  text->SetFont(font ? GRPTEXTFONT_Find(font) : nullptr);
  text->SetAlign(align);
  if (mask) text->SetMask(mask);
  // The value is text from a scene file: data, never a format.
  XSTRING data;
  data.Set(value ? value : u"");
  text->SetValueText(data);
  return text;
}

GRPELEMENT* GRPRENDERSERVICESGL::GetTextElementPart(GRPTEXTELEMENT* text)
{
  // Returns the same object seen as another base class; null stays null.
  return text;
}

GRPINTERFACEANIMABLE* GRPRENDERSERVICESGL::GetTextElementAnimable(GRPTEXTELEMENT* text)
{
  return text;
}
