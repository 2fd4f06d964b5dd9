// Passes that paint what lies behind the scene: one full-screen plane drawn
// last, only where the depth buffer still holds the cleared far value.
//
// GRPBACKGROUNDPASS shows the plane with its program ("PostProcessing" by
// default: the plane's texture over the whole window; the loading screens
// give it their own program and material). GRPSKYBOXPASS shows a cube-map
// sky through "Skybox" with the scene's camera, so the sky turns with the
// view.
#pragma once

#include "GRPPass.h"

class GRPMATERIAL;

class GRPBACKGROUNDPASS : public GRPPASS
{
 public:
  explicit GRPBACKGROUNDPASS(const XCHAR* name);
  // Deletes the plane.
  ~GRPBACKGROUNDPASS() override;

  void Clean() override;
  // Depth test GL_EQUAL without depth writes, no stencil, no blending.
  void Begin() override;
  // Depth writes and GL_LESS back at once for the passes that follow.
  void End() override;
  // The plane gets a node of the scene, its program and material, and
  // becomes the pass's one element.
  bool OnAdded() override;

  void SetMaterial(GRPMATERIAL* value);
  GRPMATERIAL* GetMaterial() { return material; }
  void SetProgram(GRPSHADERPROGRAM* value);
  GRPELEMENT* GetPlane() { return plane; }

 protected:
  GRPMATERIAL* material = nullptr;
  GRPELEMENT* plane = nullptr;
};

class GRPSKYBOXPASS : public GRPBACKGROUNDPASS
{
 public:
  GRPSKYBOXPASS();

  void Clean() override {}
  // The background's set-up, then the plane draws with "Skybox".
  bool OnAdded() override;
  // The sky uses the scene's camera: no camera of its own.
  bool CreateCamera(bool targeted) override { return false; }
};
