// A light source placed in the scene graph. It derives from GRPCAMERA so
// that it has a view matrix, a viewport and a depth render target from which
// a shadow pass renders a shadow map. Its products are the matrices the
// shaders read as "lightDataMatrix", "lightColorMatrix" and
// "lightSpaceMatrix" (column n is elements 4n to 4n + 3).
#pragma once

#include <cstdint>

#include "GRPCamera.h"
#include "GRPColor.h"

inline constexpr int GRPLIGHT_SUBJECTTYPE = 22;

// Animated channels of a light: the diffuse colour and the intensity.
inline constexpr int GRPLIGHT_PROPERTY_COLOR = 5;
inline constexpr int GRPLIGHT_PROPERTY_INTENSITY = 16;

// Bounds of a shadow map: the factor that scales the viewport's window into
// the map, and the largest side, in pixels, a map is made with.
inline constexpr float GRPLIGHT_SHADOWMAP_MAXFACTOR = 16.0f;
inline constexpr float GRPLIGHT_SHADOWMAP_MAXSIZE = 16384.0f;

class GRPLIGHT : public GRPCAMERA
{
 public:
  GRPLIGHT();
  // Deletes the render target of the shadow map.
  ~GRPLIGHT() override;

  bool SetAnimatedValue(int property, int channel, double value, double basevalue) override;
  int GetSubjectType() override { return GRPLIGHT_SUBJECTTYPE; }
  void Clean() override;
  // Copies the viewport, scales its window by the shadow-map factor and
  // rebuilds its projection; the field of view becomes 45. A scaled window
  // that no shadow map could have keeps the copied size (traced).
  bool SetViewport(GRPVIEWPORT* viewport) override;

  // Fills the data and colour matrices; a type-2 light without render
  // target gets its shadow map.
  void BuildLightData();
  // While the node is marked changed: position (and target) in eye space,
  // the scaled intensity, and with a target the light-space matrix.
  void UpdateEyeSpace(GRPMATRIX* view);
  // A new depth target of the viewport's window x the shadow-map factor.
  // A size that is not finite, negative or above the largest map is
  // refused with a trace (false): the viewport and the current map stay.
  bool CreateShadowMap();
  // A factor a shadow map can be sized with: finite, above 0, at most
  // GRPLIGHT_SHADOWMAP_MAXFACTOR.
  static bool IsShadowMapFactorValid(float factor);
  // Takes colours, attenuation and decay, type, intensity, cone angles, scale
  // factor and the up node of another light; false only for null.
  bool CopyFrom(GRPLIGHT* other);

  int GetType() const { return lighttype; }
  void SetType(int value) { lighttype = value; }
  int GetAttributeCode() const { return attributecode; }
  void SetAttributeCode(int value) { attributecode = value; }
  GRPVECTOR* GetDirection() { return &direction; }
  float GetIntensity() const { return intensity; }
  void SetIntensity(float value) { intensity = value; }
  float GetMultiplier() const { return multiplier; }
  void SetMultiplier(float value) { multiplier = value; }
  void SetAttenuation(float constant, float linear, float quadratic, float fourth)
  {
    attenuationconstant = constant;
    attenuationlinear = linear;
    attenuationquadratic = quadratic;
    fourthdecay = fourth;
  }
  // Each term alone: the cubic term is the fourth decay value.
  void SetConstantAttenuation(float value) { attenuationconstant = value; }
  void SetLinearAttenuation(float value) { attenuationlinear = value; }
  void SetQuadraticAttenuation(float value) { attenuationquadratic = value; }
  void SetCubicAttenuation(float value) { fourthdecay = value; }
  float GetConstantAttenuation() const { return attenuationconstant; }
  float GetLinearAttenuation() const { return attenuationlinear; }
  float GetQuadraticAttenuation() const { return attenuationquadratic; }
  float GetCubicAttenuation() const { return fourthdecay; }
  GRPCOLOR* GetDiffuse() { return &diffuse; }
  GRPCOLOR* GetAmbient() { return &ambient; }
  GRPCOLOR* GetSpecular() { return &specular; }
  float GetInnerCone() const { return innercone; }
  float GetOuterCone() const { return outercone; }
  void SetCone(float inner, float outer)
  {
    innercone = inner;
    outercone = outer;
  }
  void SetInnerAngle(float value) { innercone = value; }
  void SetOuterAngle(float value) { outercone = value; }
  // How the light's strength falls with distance, as scene files code it: 0
  // none, 4 linear, 8 quadratic, 16 cubic (other codes are kept as given).
  unsigned int GetDecay() const { return decay; }
  void SetDecay(unsigned int value) { decay = value; }
  // Distance scale: 1 / the unit scale of the scene file it came from.
  float GetScaleFactor() const { return scalefactor; }
  void SetScaleFactor(float value) { scalefactor = value; }
  float GetStrength() const { return strength; }
  void SetStrength(float value) { strength = value; }
  float GetShadowMapFactor() const { return shadowmapfactor; }
  // Takes a factor that IsShadowMapFactorValid accepts (the range a scene
  // file can carry); any other is refused with a trace (false) and the
  // light keeps its factor.
  bool SetShadowMapFactor(float value);
  float GetShadowBias() const { return shadowbias; }
  void SetShadowBias(float value) { shadowbias = value; }

  GRPMATRIX* GetLightDataMatrix() { return &datamatrix; }
  GRPMATRIX* GetLightColorMatrix() { return &colourmatrix; }
  GRPMATRIX* GetLightSpaceMatrix() { return &lightspacematrix; }

 private:
  int attributecode;
  int lighttype;
  GRPVECTOR direction;
  float intensity;
  float multiplier;
  float attenuationconstant;
  float attenuationlinear;
  float attenuationquadratic;
  float fourthdecay;
  GRPCOLOR diffuse;
  GRPCOLOR ambient;
  GRPCOLOR specular;
  float innercone;
  float outercone;
  unsigned int decay;
  float scalefactor;
  GRPMATRIX datamatrix;
  GRPMATRIX colourmatrix;
  GRPMATRIX lightspacematrix;
  float strength;
  float shadowmapfactor;
  float shadowbias;

  // Scales the window by the shadow-map factor; false (traced, sizes kept)
  // when no shadow map can have the scaled size.
  bool ScaledWindowSize(float& width, float& height);
};
