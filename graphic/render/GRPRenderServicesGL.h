// The renderer's answers to the scene model's questions: programs from the
// shader library, the OpenGL state cache, the frame statistics, viewports
// and the state of the pass being drawn. The renderer installs one instance
// for the whole process (GRPRENDERSERVICESGL::Install); a program that draws
// scenes without a renderer installs it itself.
#pragma once

#include "graphic/scene/GRPRenderServices.h"

// The bound-buffer value that no buffer has: the next draw binds again.
inline constexpr unsigned int GRPRENDERSERVICESGL_NOBUFFER = 0xFFFFFFFFu;

class GRPRENDERSERVICESGL : public GRPRENDERSERVICES
{
 public:
  // Installs the process-wide instance; Uninstall goes back to the built-in
  // services when they are the ones installed.
  static void Install();
  static void Uninstall();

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

  void CountBufferBind() override;
  void CountDrawCall(unsigned int triangles) override;

  GRPVIEWPORT* CreateViewport() override;
  void DeleteViewport(GRPVIEWPORT* viewport) override;
  void CopyViewport(GRPVIEWPORT* to, GRPVIEWPORT* from) override;
  bool GetProjectionMatrix(GRPVIEWPORT* viewport, GRPMATRIX* out) override;
  bool GetWindowSize(GRPVIEWPORT* viewport, float* width, float* height) override;
  void SetWindowSize(GRPVIEWPORT* viewport, float width, float height) override;
  void UpdateProjection(GRPVIEWPORT* viewport) override;

  GRPPASS* GetCurrentPass(GRPSCENE* scene) override;
  bool GetPassState(GRPPASS* pass, GRPMATRIX** view, GRPMATRIX** viewprojection, GRPMATRIX** projection,
                    GRPSHADERPROGRAM** program) override;

 private:
  unsigned int vertexbuffer = GRPRENDERSERVICESGL_NOBUFFER;
  unsigned int indexbuffer = GRPRENDERSERVICESGL_NOBUFFER;
};
