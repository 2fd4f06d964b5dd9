// The renderer's full answer to the scene model: the scene services of the
// shader library, state cache and viewports, plus the frame statistics, the
// state of the pass being drawn, textures and render targets. The renderer
// installs the one process-wide instance; a program that draws scenes
// without a renderer installs it itself.
#pragma once

#include "GRPSceneServices.h"

// The bound-buffer value that no buffer has: the next draw binds again.
inline constexpr unsigned int GRPRENDERSERVICESGL_NOBUFFER = 0xFFFFFFFFu;

class GRPRENDERSERVICESGL : public GRPSCENESERVICES
{
 public:
  // The process-wide instance.
  static GRPRENDERSERVICESGL* GetInstance();

  void CountBufferBind() override;
  void CountDrawCall(unsigned int triangles) override;

  XSTRING* GetTextureName(GRPTEXTURE* texture) override;
  bool IsTextureUploaded(GRPTEXTURE* texture) override;
  unsigned int GetTextureHandle(GRPTEXTURE* texture) override;
  bool BindTexture(GRPTEXTURE* texture, unsigned int unit) override;
  void DeleteTexture(GRPTEXTURE* texture) override;
  GRPTEXTURE* LoadTexture(const XCHAR* path, const XCHAR* name) override;
  GRPTEXTURE* CreateRenderTexture(int width, int height, int channels, int bits, int type, bool cubemap,
                                  const XCHAR* name) override;

  GRPRENDERTARGET* CreateRenderTarget(int width, int height, GRPTEXTURE* texture, unsigned int attachment) override;
  void DeleteRenderTarget(GRPRENDERTARGET* target) override;
  void UnbindRenderTarget(GRPRENDERTARGET* target) override;

  GRPPASS* GetCurrentPass(GRPSCENE* scene) override;

  // Text elements of locators, with fonts of the object builder's manager.
  bool GetDefaultFontName(XSTRING* name) override;
  bool HasFont(const XCHAR* name) override;
  GRPTEXTELEMENT* CreateTextElement(GRPNODE* node, const XCHAR* font, int align, const XCHAR* value,
                                    const XCHAR* mask) override;
  GRPELEMENT* GetTextElementPart(GRPTEXTELEMENT* text) override;
  GRPINTERFACEANIMABLE* GetTextElementAnimable(GRPTEXTELEMENT* text) override;
  bool GetPassState(GRPPASS* pass, GRPMATRIX** view, GRPMATRIX** viewprojection, GRPMATRIX** projection,
                    GRPSHADERPROGRAM** program) override;
};
