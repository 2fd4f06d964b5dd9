/*
 * Keeps a light's parameters and packs them into two 4x4 matrices: BuildLightData writes position,
 * attenuation, direction and cone angles into datamatrix and the ambient, diffuse and specular
 * colours into colourmatrix. UpdateEyeSpace then rewrites datamatrix's position column in eye
 * space and scales the intensity entry. For a light with a target, it also rewrites the direction
 * column and recomputes lightspacematrix. Animated values go through SetAnimatedValue, which
 * rebuilds the data whenever the light is dirty. A light of type 2 gets a depth render target
 * whose size is the viewport's window times the shadow-map factor.
 */
#include "GRPLight.h"

#include <cmath>

#include "GRPRenderServices.h"
#include "base/XDebugCtrl.h"

GRPLIGHT::GRPLIGHT() : datamatrix(1), colourmatrix(1), lightspacematrix(1)
{
  // Clean sets every light parameter and the default name; type 22 is set after it.
  GRPLIGHT::Clean();
  type = 22;
}

GRPLIGHT::~GRPLIGHT()
{
  // Releases the render target CreateShadowMap made; it is passed on even when no shadow map was
  // ever created.
  GRPRENDERSERVICES::Get()->DeleteRenderTarget(rendertarget);
  rendertarget = nullptr;
}

void GRPLIGHT::Clean()
{
  attributecode = 0;
  lighttype = 0;
  direction.Set(-1.0f, -1.0f, -1.0f);
  intensity = 100.0f;
  multiplier = 1.0f;
  attenuationconstant = 1.0f;
  attenuationlinear = 0.0f;
  attenuationquadratic = 0.0f;
  fourthdecay = 0.0f;
  diffuse.Set(1.0f, 1.0f, 1.0f, 1.0f);
  ambient.Set(0.1f, 0.1f, 0.1f, 1.0f);
  specular.Set(1.0f, 1.0f, 1.0f, 1.0f);
  innercone = 45.0f;
  outercone = 48.0f;
  decay = 0;
  scalefactor = 1.0f;
  strength = 1.0f;
  shadowmapfactor = 1.0f;
  shadowbias = 3.1775408e-4f;
  target = nullptr;
  SetName(u"Default Light Name");
}

namespace
{
void SetColumn(float* m, int column, float a, float b, float c, float d)
{
  m[4 * column] = a;
  m[4 * column + 1] = b;
  m[4 * column + 2] = c;
  m[4 * column + 3] = d;
}
}  // namespace

void GRPLIGHT::BuildLightData()
{
  float data[16];
  SetColumn(data, 0, position.x, position.y, position.z, 1.0f);
  // The constant term is stored plus one, so the default 1.0 becomes 2.0; intensity goes in the
  // last entry.
  SetColumn(data, 1, attenuationconstant + 1.0f, attenuationlinear, attenuationquadratic, intensity);
  // A target overrides the stored direction. For example, a light at (0,0,0) aiming at (3,0,4)
  // gets the direction (0.6,0,0.8).
  if (HasTarget())
  {
    const GRPVECTOR aim = target->GetWorldPosition();
    direction.Set(aim.x - position.x, aim.y - position.y, aim.z - position.z);
    direction.Normalize();
  }
  SetColumn(data, 2, direction.x, direction.y, direction.z, 1.0f);
  SetColumn(data, 3, innercone, outercone, 1.0f, 1.0f);
  datamatrix.Set(data);

  float colours[16];
  SetColumn(colours, 0, ambient.GetRed(), ambient.GetGreen(), ambient.GetBlue(), 1.0f);
  SetColumn(colours, 1, diffuse.GetRed(), diffuse.GetGreen(), diffuse.GetBlue(), 1.0f);
  SetColumn(colours, 2, specular.GetRed(), specular.GetGreen(), specular.GetBlue(), 1.0f);
  SetColumn(colours, 3, 0.0f, 0.0f, 0.0f, 1.0f);
  colourmatrix.Set(colours);

  // The shadow map is created only once; later rebuilds of a type-2 light keep the existing
  // target.
  if (lighttype == 2 && !rendertarget) CreateShadowMap();
}

void GRPLIGHT::UpdateEyeSpace(GRPMATRIX* view)
{
  // Only a light flagged as changed is redone. m[7], the raw intensity written by BuildLightData,
  // becomes intensity/100*strength*multiplier, which is 1 with the defaults.
  if (!IsChanged() || !view) return;
  float* m = datamatrix.m;
  const GRPVECTOR eye = view->TransformPoint(position.x, position.y, position.z);
  SetColumn(m, 0, eye.x, eye.y, eye.z, 1.0f);
  m[7] = intensity / 100.0f * strength * multiplier;
  if (!HasTarget()) return;

  // The local and look-at matrices are built first, because the light-space product below reads
  // viewmatrix. Column 2 then holds the target's eye-space position rather than a unit direction.
  UpdateLocalMatrix();
  BuildLookAtMatrix();
  const GRPVECTOR* aim = target->GetPosition();
  const GRPVECTOR aimeye = view->TransformPoint(aim->x, aim->y, aim->z);
  SetColumn(m, 2, aimeye.x, aimeye.y, aimeye.z, 1.0f);
  GRPMATRIX projection(1);
  GRPRENDERSERVICES::Get()->GetProjectionMatrix(GetViewport(), &projection);
  lightspacematrix.GetMultiplication(&projection, &viewmatrix);
}

bool GRPLIGHT::SetAnimatedValue(int property, int channel, double value, double basevalue)
{
  const float v = static_cast<float>(value);
  bool result = true;
  if (property == GRPLIGHT_PROPERTY_COLOR)
  {
    // Channels 1–3 and 7–9 set red, green and blue, and 10 sets alpha. Any other channel changes
    // nothing but still returns true.
    switch (channel)
    {
      case 1:
      case 7: diffuse.SetRed(v); SetDirty(true); break;
      case 2:
      case 8: diffuse.SetGreen(v); SetDirty(true); break;
      case 3:
      case 9: diffuse.SetBlue(v); SetDirty(true); break;
      case 10: diffuse.SetAlpha(v); SetDirty(true); break;
      default: break;
    }
  }
  else if (property == GRPLIGHT_PROPERTY_INTENSITY)
  {
    intensity = v;
    SetDirty(true);
  }
  else
  {
    // Properties not handled here go to the node; the light is marked dirty whatever the node
    // answers.
    result = GRPNODE::SetAnimatedValue(property, channel, value, basevalue);
    SetDirty(true);
  }
  // Both matrices are rebuilt whenever the light is dirty, including dirtiness left from an
  // earlier change.
  if (IsDirty()) BuildLightData();
  return result;
}

bool GRPLIGHT::IsShadowMapFactorValid(float factor)
{
  // NaN, infinity, zero and negative factors are all refused.
  return std::isfinite(factor) && factor > 0.0f && factor <= GRPLIGHT_SHADOWMAP_MAXFACTOR;
}

bool GRPLIGHT::SetShadowMapFactor(float value)
{
  if (!IsShadowMapFactorValid(value))
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPLIGHT <%s>: shadow map factor %f refused (above 0 and at most %f), %f kept",
                      GetName()->Get(), static_cast<double>(value), static_cast<double>(GRPLIGHT_SHADOWMAP_MAXFACTOR),
                      static_cast<double>(shadowmapfactor));
    return false;
  }
  shadowmapfactor = value;
  return true;
}

// The viewport's window scaled by the shadow-map factor, when a shadow map
// can have that size: finite, not negative and at most the largest map (a
// window of no size yet gives no map, and no trace). The factor is applied
// again on every call, so a repeated scaling ends here too instead of
// growing the map without bound.
bool GRPLIGHT::ScaledWindowSize(float& width, float& height)
{
  // For example, a window of 800 x 600 with factor 2 gives 1600 x 1200, which is kept only if both
  // sides are at most GRPLIGHT_SHADOWMAP_MAXSIZE.
  const float scaledwidth = width * shadowmapfactor;
  const float scaledheight = height * shadowmapfactor;
  auto fits = [](float side) { return std::isfinite(side) && side >= 0.0f && side <= GRPLIGHT_SHADOWMAP_MAXSIZE; };
  if (!fits(scaledwidth) || !fits(scaledheight))
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPLIGHT <%s>: no shadow map of %f x %f (window %f x %f, factor %f)", GetName()->Get(),
                      static_cast<double>(scaledwidth), static_cast<double>(scaledheight),
                      static_cast<double>(width), static_cast<double>(height), static_cast<double>(shadowmapfactor));
    return false;
  }
  width = scaledwidth;
  height = scaledheight;
  return true;
}

bool GRPLIGHT::CreateShadowMap()
{
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  float width = 0.0f;
  float height = 0.0f;
  GRPVIEWPORT* own = GetViewport();
  services->GetWindowSize(own, &width, &height);
  // The size is checked before the old target is deleted, so a refused size keeps the previous
  // shadow map.
  if (!ScaledWindowSize(width, height)) return false;
  services->DeleteRenderTarget(rendertarget);
  rendertarget = nullptr;
  // The light's viewport takes the scaled size, the same size the depth texture is created with.
  services->SetWindowSize(own, width, height);
  CreateDepthRenderTexture(static_cast<int>(width), static_cast<int>(height));
  return true;
}

bool GRPLIGHT::SetViewport(GRPVIEWPORT* other)
{
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  GRPVIEWPORT* own = GetViewport();
  services->CopyViewport(own, other);
  float width = 0.0f;
  float height = 0.0f;
  services->GetWindowSize(own, &width, &height);
  // When scaling is refused, the copied window size stays unscaled; the projection is updated in
  // either case.
  if (ScaledWindowSize(width, height)) services->SetWindowSize(own, width, height);
  services->UpdateProjection(own);
  fov = 45.0f;
  return true;
}

bool GRPLIGHT::CopyFrom(GRPLIGHT* other)
{
  if (!other) return false;
  // Copying onto itself does nothing and counts as success.
  if (other == this) return true;
  diffuse.Set(other->diffuse.GetRed(), other->diffuse.GetGreen(), other->diffuse.GetBlue(),
              other->diffuse.GetAlpha());
  ambient.Set(other->ambient.GetRed(), other->ambient.GetGreen(), other->ambient.GetBlue(),
              other->ambient.GetAlpha());
  specular.Set(other->specular.GetRed(), other->specular.GetGreen(), other->specular.GetBlue(),
               other->specular.GetAlpha());
  attributecode = other->attributecode;
  attenuationconstant = other->attenuationconstant;
  attenuationlinear = other->attenuationlinear;
  fourthdecay = other->fourthdecay;
  attenuationquadratic = other->attenuationquadratic;
  // Position, name and target are not copied.
  decay = other->decay;
  // A spot light keeps its cone: without it the model light would be drawn
  // with the default angles.
  innercone = other->innercone;
  outercone = other->outercone;
  scalefactor = other->scalefactor;
  intensity = other->intensity;
  lighttype = other->lighttype;
  strength = other->strength;
  multiplier = other->multiplier;
  shadowbias = other->shadowbias;
  // The up node is taken only when the other light has one. This light becomes its parent, while
  // the other keeps its pointer to the same node.
  if (other->upnode)
  {
    upnode = other->upnode;
    static_cast<GRPATTACHEABLE*>(upnode)->SetParent(this);
  }
  return true;
}
