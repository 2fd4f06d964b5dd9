// A scene-graph node that looks at something: a view matrix built by a
// look-at construction from its eye position, a target position and an up
// vector, a field of view that a lens table derives from the focal length,
// its own viewport and, for shadow and environment maps, a render target.
#pragma once

#include <cstdint>

#include "GRPMatrix.h"
#include "GRPNode.h"
#include "GRPVector.h"

class GRPRENDERTARGET;
class GRPTEXTURE;
class GRPVIEWPORT;

inline constexpr int GRPCAMERA_SUBJECTTYPE = 21;

// Animated channel of the field of view.
inline constexpr int GRPCAMERA_PROPERTY_FOV = 13;

class GRPCAMERA : public GRPNODE
{
 public:
  GRPCAMERA();
  // Publishes notice 2 and gives the viewport back. The render target and
  // textures stay: the material library owns the textures.
  ~GRPCAMERA() override;

  // Type 13 sets the field of view; 14 and 15 are refused; the rest goes to
  // the node.
  bool SetAnimatedValue(int property, int channel, double value, double basevalue) override;
  int GetSubjectType() override { return GRPCAMERA_SUBJECTTYPE; }
  void Clean() override;
  // Eye, target and up vector from the placement, the target and up nodes.
  virtual void UpdateTarget();
  // Copies the viewport into the camera's own. True.
  virtual bool SetViewport(GRPVIEWPORT* viewport);

  // A node sets the has-target flag; null clears it and keeps the pointer.
  void SetTarget(GRPNODE* node);
  GRPNODE* GetTarget() { return target; }
  bool HasTarget() const { return hastarget != 0 && target; }
  void SetHasTarget(int value) { hastarget = value; }
  void SetUpNode(GRPNODE* node) { upnode = node; }
  GRPNODE* GetUpNode() { return upnode; }
  void SetForward(float x, float y, float z) { forward.Set(x, y, z); }
  GRPVECTOR* GetForward() { return &forward; }
  // The camera's own viewport (made by the renderer at first use; null
  // where nothing draws).
  GRPVIEWPORT* GetViewport();

  void CopyFrom(GRPCAMERA* other);
  void BuildLookAtMatrix();
  // Field of view from the lens table, then BuildLookAtMatrix.
  void SetFovFromFocalLength();
  // The lens table: field of view in degrees of a focal length in mm.
  static float GetFovOfFocalLength(float focallength);
  bool CreateDepthRenderTexture(int width, int height);
  bool CreateDiffuseRenderTexture(int width, int height);
  // Places the camera on a sphere round the target (or the origin).
  void SetOrbitPosition(float a, float b);

  GRPMATRIX* GetViewMatrix() { return &viewmatrix; }
  GRPVECTOR* GetForwardAxis() { return &forwardaxis; }
  GRPVECTOR* GetRightAxis() { return &rightaxis; }
  GRPVECTOR* GetUpAxis() { return &upaxis; }
  GRPVECTOR* GetEyePosition() { return &eyeposition; }
  GRPVECTOR* GetTargetPosition() { return &targetposition; }
  GRPVECTOR* GetUpVector() { return &upvector; }

  float GetFov() const { return fov; }
  void SetFov(float value) { fov = value; }
  float GetFocalLength() const { return focallength; }
  void SetFocalLength(float value) { focallength = value; }
  uint8_t GetFocalLengthFlag() const { return focallengthflag; }
  void SetFocalLengthFlag(uint8_t value) { focallengthflag = value; }
  float GetAspectWidth() const { return aspectwidth; }
  float GetAspectHeight() const { return aspectheight; }
  void SetAspect(float width, float height)
  {
    aspectwidth = width;
    aspectheight = height;
  }
  float GetSecondWidth() const { return secondwidth; }
  float GetSecondHeight() const { return secondheight; }
  void SetSecondSize(float width, float height)
  {
    secondwidth = width;
    secondheight = height;
  }
  float GetNearPlane() const { return nearplane; }
  float GetFarPlane() const { return farplane; }
  void SetPlanes(float nearvalue, float farvalue)
  {
    nearplane = nearvalue;
    farplane = farvalue;
  }
  float GetSecondAngle() const { return secondangle; }
  void SetSecondAngle(float value) { secondangle = value; }
  float GetFurther(int index) const { return (index >= 0 && index < 3) ? further[index] : 0.0f; }
  void SetFurther(int index, float value)
  {
    if (index >= 0 && index < 3) further[index] = value;
  }

  GRPRENDERTARGET* GetRenderTarget() { return rendertarget; }
  GRPTEXTURE* GetDepthTexture() { return depthtexture; }
  GRPTEXTURE* GetColorTexture() { return colourtexture; }
  unsigned int GetRenderTextureName() const { return rendertexturename; }

 protected:
  bool CreateRenderTexture(int width, int height, int channels, int bits, int texturetype, const XCHAR* suffix,
                           unsigned int attachment, GRPTEXTURE** slot);
  // The node's placement: its world matrix with a parent, else its local one.
  GRPMATRIX* GetPlacement() { return GetWorldMatrix(); }

  int hastarget;
  GRPMATRIX viewmatrix;
  GRPVECTOR forward;
  float aspectwidth;
  float aspectheight;
  float secondwidth;
  float secondheight;
  float nearplane;
  float farplane;
  float fov;
  float secondangle;
  float focallength;
  float further[3];
  uint8_t focallengthflag;
  GRPNODE* target;
  GRPNODE* upnode;
  GRPVIEWPORT* viewport;
  GRPVECTOR forwardaxis;
  GRPVECTOR rightaxis;
  GRPVECTOR upaxis;
  GRPVECTOR eyeposition;
  GRPVECTOR targetposition;
  GRPVECTOR upvector;
  GRPRENDERTARGET* rendertarget;
  GRPTEXTURE* depthtexture;
  GRPTEXTURE* colourtexture;
  unsigned int rendertexturename;
};
