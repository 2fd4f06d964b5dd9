// Shadow maps: the depth of the shadow-casting elements as seen from a
// light, drawn into the light's depth render target before the main pass,
// so that the shadow program can compare fragment depths with it.
//
// GRPSHADOWPASS serves one light with one map in one iteration, drawn with
// "LightSpace" (clip position = lightSpaceMatrix x modelMat x position).
// GRPSHADOWPOINTLIGHTPASS renders the six faces of a depth cube map around a
// point light with a camera of its own ("OmniView").
#pragma once

#include "GRPPass.h"

class GRPLIGHT;
class GRPRENDERTARGET;

// Side of a shadow map at shadow-map factor 1, in pixels.
inline constexpr float GRPSHADOWPASS_MAPSIZE = 512.0f;

class GRPSHADOWPASS : public GRPPASS
{
 public:
  GRPSHADOWPASS(const XCHAR* name, GRPLIGHT* light);

  void Clean() override;
  // Makes the light's map when it has none, binds it, then the base Begin.
  void Begin() override;
  // Back-face culling and the window's frame buffer.
  void End() override;
  bool OnAdded() override;
  // Without a light there is no map to draw into: nothing is drawn (the
  // casters would otherwise land in the window).
  bool Draw() override;

  void SetLight(GRPLIGHT* value) { light = value; }
  GRPLIGHT* GetLight() { return light; }
  float GetMapSize() const { return mapsize; }

  // Adds the casters of the scene's current pass to this pass (they stay
  // there too); this pass's element count.
  int CollectShadowCasters();

 protected:
  GRPLIGHT* light = nullptr;
  float mapsize = GRPSHADOWPASS_MAPSIZE;
};

class GRPSHADOWPOINTLIGHTPASS : public GRPSHADOWPASS
{
 public:
  GRPSHADOWPOINTLIGHTPASS(const XCHAR* name, GRPLIGHT* light);
  // Deletes the cube map's render target it made.
  ~GRPSHADOWPOINTLIGHTPASS() override;

  void Clean() override;
  // The camera at the light's world position, turned to the face.
  void OnIteration() override;
  void Begin() override;
  void End() override;
  bool OnAdded() override;
  // Without its cube map the pass draws nothing.
  bool Draw() override;

  GRPRENDERTARGET* GetRenderTarget() { return rendertarget; }

 protected:
  GRPRENDERTARGET* rendertarget = nullptr;
};
