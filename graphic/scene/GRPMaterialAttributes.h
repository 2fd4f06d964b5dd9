// Surface values of a material, and the node's own set used when the node
// has no material.
#pragma once

#include <cstdint>

#include "GRPColor.h"
#include "GRPMatrix.h"

class GRPMATERIALATTRIBUTES
{
 public:
  GRPMATERIALATTRIBUTES() : shaderblock(1) { Clean(); }
  GRPMATERIALATTRIBUTES(const GRPMATERIALATTRIBUTES& other) = default;
  GRPMATERIALATTRIBUTES& operator=(const GRPMATERIALATTRIBUTES& other) = default;
  virtual ~GRPMATERIALATTRIBUTES() { Clean(); }

  void Clean()
  {
    changed = false;
    storedA = 0.2f;
    shininess = 0.1f;
    storedB = 1.0f;
    storedC = 0.0f;
    illumination = 0;
    specular.Set(1.0f, 1.0f, 1.0f, 1.0f);
    specularfactor = 1.0f;
    ambient.Set(1.0f, 1.0f, 1.0f, 1.0f);
    diffuse.Set(0.0f, 0.0f, 0.0f, 1.0f);
    emissive.Set(0.0f, 0.0f, 0.0f, 0.0f);
    diffusefactor = 1.0f;
    opacity = 1.0f;
    bumpfactor = 1.0f;
    shaderblock.LoadIdentity();
  }

  GRPCOLOR* GetDiffuse() { return &diffuse; }
  GRPCOLOR* GetAmbient() { return &ambient; }
  GRPCOLOR* GetSpecular() { return &specular; }
  GRPCOLOR* GetEmissive() { return &emissive; }
  float GetDiffuseFactor() const { return diffusefactor; }
  float GetOpacity() const { return opacity; }

  void SetDiffuse(GRPCOLOR colour)
  {
    diffuse.Set(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
    changed = true;
  }
  void SetTransparency(float value)
  {
    opacity = value;
    changed = true;
  }
  void SetAmbient(GRPCOLOR colour)
  {
    ambient.Set(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
    changed = true;
  }
  void SetSpecular(GRPCOLOR colour)
  {
    specular.Set(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
    changed = true;
  }
  void SetEmissive(GRPCOLOR colour)
  {
    emissive.Set(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
    changed = true;
  }
  float GetFactor1() const { return storedA; }
  void SetFactor1(float value)
  {
    storedA = value;
    changed = true;
  }
  float GetShininess() const { return shininess; }
  void SetShininess(float value)
  {
    shininess = value;
    changed = true;
  }
  float GetFactor3() const { return storedB; }
  void SetFactor3(float value)
  {
    storedB = value;
    changed = true;
  }
  float GetSpecularFactor() const { return specularfactor; }
  void SetSpecularFactor(float value)
  {
    specularfactor = value;
    changed = true;
  }
  float GetFactor4() const { return storedC; }
  void SetFactor4(float value)
  {
    storedC = value;
    changed = true;
  }
  bool GetIllumination() const { return illumination != 0; }
  void SetIllumination(bool value)
  {
    illumination = value ? 1 : 0;
    changed = true;
  }
  // Multiplies into the shader block at every draw, so it marks nothing.
  void SetDiffuseFactor(float value) { diffusefactor = value; }

  // Fills the sixteen-float block handed to programs as "materialDataMat":
  // 0-3 diffuse (components not above 0 become 0), 4-6 specular x s with
  // s = (shininess + 2) / 2 pi x specular factor, 7 = 1, 8-10 emissive,
  // 11 = 1, 12 shininess, 13 diffuse factor, 14 s, 15 bump factor. Clears
  // the changed flag; returns the block.
  float* UpdateShaderData();
  // Refreshes a stale block, then puts the colour (components not above 0
  // become 0), the opacity and diffuse factor x multiplier into it and
  // uploads it to the location.
  void SetColorUniform(float multiplier, const GRPCOLOR& colour, int location);
  // Refreshes a stale block, then puts the opacity and diffuse factor x
  // multiplier into it and uploads it to the location.
  void SetMaterialUniform(float multiplier, int location);

  bool IsChanged() const { return changed; }
  void SetChanged(bool value) { changed = value; }

  bool changed;
  float storedA;
  float shininess;
  float storedB;
  // Factor 4 (a material file's dissolve value).
  float storedC;
  GRPCOLOR specular;
  float specularfactor;
  GRPCOLOR ambient;
  GRPCOLOR diffuse;
  GRPCOLOR emissive;
  float diffusefactor;
  float opacity;
  float bumpfactor;
  GRPMATRIX shaderblock;
  uint8_t illumination;
};
