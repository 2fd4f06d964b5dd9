// The renderer's side of the scene model's service interface: programs of
// the shader library with their locations, the current program and the GL
// state cache, viewports, and the per-frame buffer and texture-unit records
// the element draw compares against. The renderer installs one instance for
// the life of its context.
#pragma once

#include <cstdint>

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
};
