/*
 * Keeps a node-based camera's lens settings, target and view matrix. BuildLookAtMatrix refreshes
 * the node matrices, then UpdateTarget reads the eye, target and up vector from the world
 * placement and the optional target and up nodes. These values are turned into an orthonormal
 * basis written into viewmatrix. The viewport is created lazily through the render services and
 * deleted with the camera. The render-texture helpers name a texture after the camera, register it
 * with the material library and bind it to a new render target.
 */
#include "GRPCamera.h"

#include <cmath>

#include "GRPMaterialLibrary.h"
#include "GRPRenderServices.h"

GRPCAMERA::GRPCAMERA()
    : viewmatrix(1), target(nullptr), upnode(nullptr), viewport(nullptr), rendertarget(nullptr),
      depthtexture(nullptr), colourtexture(nullptr), rendertexturename(0)
{
  GRPCAMERA::Clean();
  GRPNAMED::name.Set(u"Default Camera Name");
  upvector.Set(0.0f, 1.0f, 0.0f);
  forward.Set(0.0f, 0.0f, -1.0f);
  eyeposition.Set(0.0f, 0.0f, 0.0f);
  // Clean has just set the field of view to 45, so a freshly built camera starts at 54.
  fov = 54.0f;
  type = 21;
}

GRPCAMERA::~GRPCAMERA()
{
  Publish(GRPSUBJECT_EVENT_DELETED);
  GRPRENDERSERVICES::Get()->DeleteViewport(viewport);
  viewport = nullptr;
}

void GRPCAMERA::Clean()
{
  hastarget = 0;
  viewmatrix.LoadIdentity();
  forward.Set(0.0f, 0.0f, -1.0f);
  aspectwidth = 1080.0f;
  aspectheight = 960.0f;
  secondwidth = 1080.0f;
  secondheight = 960.0f;
  nearplane = 1.0f;
  farplane = 1.0e7f;
  fov = 45.0f;
  secondangle = 43.456f;
  focallength = 35.0f;
  further[0] = further[1] = further[2] = 0.0f;
  focallengthflag = 0;
  target = nullptr;
  upnode = nullptr;
  eyeposition.Set(0.0f, 0.0f, 0.0f);
  targetposition.Set(0.0f, 0.0f, 0.0f);
  upvector.Set(0.0f, 1.0f, 0.0f);
}

bool GRPCAMERA::SetAnimatedValue(int property, int channel, double value, double basevalue)
{
  if (property == GRPCAMERA_PROPERTY_FOV)
  {
    fov = static_cast<float>(value);
    return true;
  }
  // Properties 14 and 15 are refused here and never reach the node, so animating them has no
  // effect on a camera.
  if (property == 14 || property == 15) return false;
  return GRPNODE::SetAnimatedValue(property, channel, value, basevalue);
}

void GRPCAMERA::SetTarget(GRPNODE* node)
{
  if (node)
  {
    target = node;
    hastarget = 1;
  }
  else
  {
    // A null node only clears hastarget and leaves the old target pointer in place;
    // SetOrbitPosition reads target directly and still uses that node.
    hastarget = 0;
  }
}

GRPVIEWPORT* GRPCAMERA::GetViewport()
{
  if (!viewport) viewport = GRPRENDERSERVICES::Get()->CreateViewport();
  return viewport;
}

bool GRPCAMERA::SetViewport(GRPVIEWPORT* other)
{
  // GetViewport creates this camera's viewport first if it is missing, so the copy always has a
  // destination.
  GRPRENDERSERVICES::Get()->CopyViewport(GetViewport(), other);
  return true;
}

namespace
{
void Refresh(GRPNODE* node)
{
  if (!node) return;
  node->SetDirty(true);
  node->UpdateLocalMatrix();
  node->UpdateWorldMatrix();
}
}  // namespace

void GRPCAMERA::UpdateTarget()
{
  // Without a target the camera looks down its local -z axis from its placement origin.
  GRPMATRIX* placement = GetPlacement();
  eyeposition = placement->TransformPoint(0.0f, 0.0f, 0.0f);
  if (!HasTarget())
  {
    targetposition = placement->TransformPoint(0.0f, 0.0f, -1.0f);
    upvector = GetRotationMatrix()->TransformDirection(0.0f, 1.0f, 0.0f);
    return;
  }
  Refresh(target);
  Refresh(upnode);
  targetposition = target->GetWorldMatrix()->TransformPoint(0.0f, 0.0f, 0.0f);
  // With an up node, the up vector is that node's world position, transformed as a point and not
  // as a direction.
  if (upnode) upvector = upnode->GetWorldMatrix()->TransformPoint(0.0f, 0.0f, 0.0f);
  else upvector = GetRotationMatrix()->TransformDirection(GRPVECTOR::UP.x, GRPVECTOR::UP.y, GRPVECTOR::UP.z);
}

void GRPCAMERA::BuildLookAtMatrix()
{
  // The node matrices are rebuilt first, so UpdateTarget reads this frame's placement rather than
  // a stale one.
  SetDirty(true);
  UpdateLocalMatrix();
  UpdateWorldMatrix();
  UpdateTarget();

  upvector.Normalize();
  // f points from the target back to the eye. For an eye at (0,0,5) looking at the origin with up
  // (0,1,0), this gives f=(0,0,1), r=(1,0,0), u=(0,1,0) and m[14]=-5: an identity rotation with
  // the world moved 5 units along -z.
  GRPVECTOR f(eyeposition.x - targetposition.x, eyeposition.y - targetposition.y, eyeposition.z - targetposition.z);
  f.Normalize();
  GRPVECTOR r;
  r.CrossProduct(upvector, f);
  r.Normalize();
  GRPVECTOR u;
  u.CrossProduct(f, r);
  u.Normalize();
  forwardaxis = f;
  rightaxis = r;
  upaxis = u;

  // The basis vectors go into the columns of the array, so the upper 3x3 holds the transposed
  // rotation and elements 12 to 14 hold the translation.
  float* m = viewmatrix.m;
  m[0] = r.x;
  m[1] = u.x;
  m[2] = f.x;
  m[3] = 0.0f;
  m[4] = r.y;
  m[5] = u.y;
  m[6] = f.y;
  m[7] = 0.0f;
  m[8] = r.z;
  m[9] = u.z;
  m[10] = f.z;
  m[11] = 0.0f;
  m[12] = -GRPVECTOR::DotProduct(r, eyeposition);
  m[13] = -GRPVECTOR::DotProduct(u, eyeposition);
  m[14] = -GRPVECTOR::DotProduct(f, eyeposition);

  SetDirty(false);
  SetChanged(true);
}

float GRPCAMERA::GetFovOfFocalLength(float f)
{
  // Rows are 2 atan (18 / f) of a 36 mm film gate for their focal length,
  // except the 100 mm row, which holds the 135 mm value (15.189 where the
  // formula gives 20.408); the fall-back row is the 15 mm value. The table
  // is kept as it stands: it alone decides.
  struct LENS
  {
    float focallength;
    float fov;
  };
  static const LENS table[] = {{200.0f, 10.286f}, {100.0f, 15.189f}, {85.0f, 23.913f}, {50.0f, 39.598f},
                               {35.0f, 54.432f},  {28.0f, 65.47f},   {24.0f, 73.74f},  {20.0f, 83.974f}};
  // Rows run from long to short lenses and the first row with f at least its length wins: f=60
  // stops at the 50 mm row and gives 39.598, while f=10 matches no row and gets 100.389.
  for (const LENS& lens : table)
  {
    if (f >= lens.focallength) return lens.fov;
  }
  return 100.389f;
}

void GRPCAMERA::SetFovFromFocalLength()
{
  fov = GetFovOfFocalLength(focallength);
  BuildLookAtMatrix();
}

// Lens, plane and flag values are copied, but position, target and up-node pointers are not, so
// hastarget may be set while target still points at this camera's own node or is null.
void GRPCAMERA::CopyFrom(GRPCAMERA* other)
{
  if (!other || other == this) return;
  aspectwidth = other->aspectwidth;
  aspectheight = other->aspectheight;
  for (int c = 0; c < 3; c++) further[c] = other->further[c];
  SetMaterialAttributes(other->GetMaterialAttributes());
  farplane = other->farplane;
  secondheight = other->secondheight;
  secondwidth = other->secondwidth;
  focallength = other->focallength;
  fov = other->fov;
  forward = other->forward;
  secondangle = other->secondangle;
  nearplane = other->nearplane;
  hastarget = other->hastarget;
  changed = other->changed;
  visibilityinheritance = other->visibilityinheritance;
  SetDirty(true);
  SetPositionChanged(true);
  SetRotationChanged(true);
  SetScaleChanged(true);
}

bool GRPCAMERA::CreateRenderTexture(int width, int height, int channels, int bits, int texturetype,
                                    const XCHAR* suffix, unsigned int attachment, GRPTEXTURE** slot)
{
  if (width <= 0 || height <= 0) return false;
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  XSTRING texturename;
  // The texture name is the camera name followed by the suffix, for example "Default Camera
  // Name::DepthRenderTexture".
  texturename.Format(u"%s%s", GetName()->Get(), suffix);
  // With a target the camera looks one way: a 2D map; without, all round.
  GRPTEXTURE* texture =
      services->CreateRenderTexture(width, height, channels, bits, texturetype, !HasTarget(), texturename.Get());
  if (!texture) return false;
  *slot = texture;
  if (!GRPMATERIALLIBRARY::GetInstance()->Add(texture)) return false;

  rendertarget = services->CreateRenderTarget(width, height, texture, attachment);
  services->UnbindRenderTarget(rendertarget);
  rendertexturename = services->GetTextureHandle(texture);
  return true;
}

bool GRPCAMERA::CreateDepthRenderTexture(int width, int height)
{
  // Depth uses one 16-bit channel and the depth attachment; the diffuse texture below uses four
  // 8-bit channels and the first colour attachment.
  return CreateRenderTexture(width, height, 1, 16, 4, u"::DepthRenderTexture", GRPRENDERSERVICES_DEPTH_ATTACHMENT,
                             &depthtexture);
}

bool GRPCAMERA::CreateDiffuseRenderTexture(int width, int height)
{
  return CreateRenderTexture(width, height, 4, 8, 0, u"::DiffuseRenderTexture", GRPRENDERSERVICES_COLOR_ATTACHMENT0,
                             &colourtexture);
}

// The angles are in radians. The distance to the target, or to the origin without one, is kept. b
// is measured from the +z axis and a turns around it: from (0,0,10), a=0 and b=pi/2 move the
// camera to (10,0,0).
void GRPCAMERA::SetOrbitPosition(float a, float b)
{
  GRPVECTOR centre(0.0f, 0.0f, 0.0f);
  if (target) centre = *target->GetPosition();
  const float dx = position.x - centre.x;
  const float dy = position.y - centre.y;
  const float dz = position.z - centre.z;
  const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
  SetPosition(std::cos(a) * r * std::sin(b) + centre.x, std::sin(a) * r * std::sin(b) + centre.y,
              std::cos(b) * r + centre.z);
}
