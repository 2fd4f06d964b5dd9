// Renders the scene around a node into the six faces of a cube map every
// frame, one face per iteration, so that a reflective object at the node
// can sample its surroundings (program "CubeMap"). The pass has its own
// 90-degree perspective camera at the node and its own 512 x 512 viewport;
// the camera's colour render texture receives the faces. It is added to a
// scene lending it the current pass's element list, so it draws the same
// elements as that pass.
#pragma once

#include "GRPPass.h"

class GRPNODE;
class GRPRENDERTARGET;

// Side of each cube-map face, in pixels.
inline constexpr int GRPENVMAPPASS_FACESIZE = 512;

class GRPENVMAPPASS : public GRPPASS
{
 public:
  GRPENVMAPPASS(const XCHAR* name, GRPNODE* node);
  // Deletes the render target it made (the camera, the scene's, does not).
  ~GRPENVMAPPASS() override;

  void Clean() override;
  // Places the camera at the node's world position and turns it to the
  // face of the iteration.
  void OnIteration() override;
  // Binds the cube face of the iteration, then the base Begin (which clears
  // that face).
  void Begin() override;
  // Back to the window's frame buffer.
  void End() override;
  bool OnAdded() override;
  // Without its cube map (no node, or the map could not be made) the pass
  // draws nothing: its six clears would otherwise land in the window.
  bool Draw() override;

  void SetNode(GRPNODE* value) { node = value; }
  GRPNODE* GetNode() { return node; }
  GRPRENDERTARGET* GetRenderTarget() { return rendertarget; }

  // The rotation table of the cube faces 0 to 5 (+X, -X, +Y, -Y, +Z, -Z),
  // degrees about x, y, z, written for a camera that looks along its +z;
  // false for any other face.
  static bool GetFaceRotation(int face, float& x, float& y, float& z);
  // The rotation that turns one of our cameras, which look along their -z,
  // to the face: the table's row of the opposite face (each row turns a
  // -z camera to the axis opposite its own). False for any other face.
  static bool GetCameraRotation(int face, float& x, float& y, float& z);

 protected:
  GRPNODE* node = nullptr;
  GRPRENDERTARGET* rendertarget = nullptr;
};
