// The renderer's side of the scene model's service interface: programs of
// the shader library with their locations, the current program and the GL
// state cache, viewports, and the per-frame buffer and texture-unit records
// the element draw compares against. The renderer installs one instance for
// the life of its context.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "graphic/scene/GRPRenderServices.h"

class GRPSCENESERVICES : public GRPRENDERSERVICES
{
 public:
  static constexpr int kTextureUnits = 32;

  GRPSCENESERVICES() { Reset(); }
  ~GRPSCENESERVICES() override;

  // Makes these the scene model's services (until Uninstall or deletion).
  void Install() { GRPRENDERSERVICES::Set(this); }
  void Uninstall();

  // Forgets the bound buffers, texture units, current material and the
  // frame counts: a scene render starts from a reset state cache.
  void Reset();

  GRPSHADERPROGRAM* GetProgramByKey(const char* key) override;
  uint32_t GetProgramID(GRPSHADERPROGRAM* program) override;
  unsigned int GetProgramGLName(GRPSHADERPROGRAM* program) override;
  int GetLocation(GRPSHADERPROGRAM* program, GRPSHADERLOCATION which) override;
  void UseProgram(GRPSHADERPROGRAM* program) override;
  GRPSHADERPROGRAM* GetCurrentProgram() override;
  int GetCurrentProgramGLName() override;

  unsigned int GetBoundVertexBuffer() override { return vertexbuffer; }
  void SetBoundVertexBuffer(unsigned int name) override { vertexbuffer = name; }
  unsigned int GetBoundIndexBuffer() override { return indexbuffer; }
  void SetBoundIndexBuffer(unsigned int name) override { indexbuffer = name; }
  int GetMaxVertexAttributes() override;
  void SelectTextureUnit(unsigned int unit) override;
  void SetTextureUnit(unsigned int unit, unsigned int name) override;
  void SetUniformMatrix(int location, const float* values) override;
  bool GetEnabledVertexArrays(uint32_t* mask) override;
  void SetEnabledVertexArrays(uint32_t mask) override;
  uint32_t* GetVertexFormats() override;
  void SetCurrentMaterial(GRPMATERIAL* material) override { currentmaterial = material; }
  GRPMATERIAL* GetCurrentMaterial() { return currentmaterial; }
  bool IsTextureUnitInUse(unsigned int unit) const { return unit < kTextureUnits && unitinuse[unit]; }
  unsigned int GetTextureUnitName(unsigned int unit) const { return unit < kTextureUnits ? unitname[unit] : 0; }

  void CountBufferBind() override { bufferbinds++; }
  void CountDrawCall(unsigned int count) override
  {
    drawcalls++;
    triangles += count;
  }
  int GetBufferBinds() const { return bufferbinds; }
  int GetDrawCalls() const { return drawcalls; }
  uint64_t GetTriangles() const { return triangles; }

  // Textures: their names, upload and binding, and the textures the
  // material library and the cameras have made. Images are read through
  // the bitmap front end; the source path of each is kept here.
  XSTRING* GetTextureName(GRPTEXTURE* texture) override;
  XSTRING* GetTextureFileName(GRPTEXTURE* texture) override;
  bool IsTextureUploaded(GRPTEXTURE* texture) override;
  unsigned int GetTextureHandle(GRPTEXTURE* texture) override;
  bool BindTexture(GRPTEXTURE* texture, unsigned int unit) override;
  void SetTextureFrame(GRPTEXTURE* texture, float time) override;
  void DeleteTexture(GRPTEXTURE* texture) override;
  GRPTEXTURE* LoadTexture(const XCHAR* path, const XCHAR* name) override;
  GRPTEXTURE* LoadSequenceTexture(const XCHAR* pattern, int first, int end) override;
  GRPTEXTURE* LoadCubeMapTexture(XVECTOR<XSTRING*>* paths, const XCHAR* name) override;
  GRPTEXTURE* CreateRenderTexture(int width, int height, int channels, int bits, int type, bool cubemap,
                                  const XCHAR* name) override;

  GRPRENDERTARGET* CreateRenderTarget(int width, int height, GRPTEXTURE* texture, unsigned int attachment) override;
  void DeleteRenderTarget(GRPRENDERTARGET* target) override;
  void UnbindRenderTarget(GRPRENDERTARGET* target) override;

  GRPVIEWPORT* CreateViewport() override;
  void DeleteViewport(GRPVIEWPORT* viewport) override;
  void CopyViewport(GRPVIEWPORT* to, GRPVIEWPORT* from) override;
  bool GetProjectionMatrix(GRPVIEWPORT* viewport, GRPMATRIX* out) override;
  bool GetWindowSize(GRPVIEWPORT* viewport, float* width, float* height) override;
  void SetWindowSize(GRPVIEWPORT* viewport, float width, float height) override;
  void UpdateProjection(GRPVIEWPORT* viewport) override;

 private:
  unsigned int vertexbuffer;
  unsigned int indexbuffer;
  bool unitinuse[kTextureUnits];
  unsigned int unitname[kTextureUnits];
  GRPMATERIAL* currentmaterial;
  int bufferbinds;
  int drawcalls;
  uint64_t triangles;
  // Source paths by texture; loader threads add to it.
  std::mutex fileslock;
  std::map<GRPTEXTURE*, std::unique_ptr<XSTRING>> files;
};
