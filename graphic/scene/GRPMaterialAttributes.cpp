/*
 * Packs a material's surface values into the sixteen-float block that programs receive, and
 * uploads it. The two uniform setters refresh a stale block first, then overwrite only their own
 * slots.
 */
#include "GRPMaterialAttributes.h"

#include "GRPRenderServices.h"

namespace
{
// NaN also fails the test and becomes 0.
float Positive(float value)
{
  return value > 0.0f ? value : 0.0f;
}

void UploadBlock(int location, const float* block)
{
  GRPRENDERSERVICES::Get()->SetUniformMatrix(location, block);
}
}  // namespace

float* GRPMATERIALATTRIBUTES::UpdateShaderData()
{
  float* b = shaderblock.m;
  // Shininess 8 with specular factor 1 gives s = 10 / 6.2831855, about 1.59.
  const float s = (shininess + 2.0f) / 6.2831855f * specularfactor;
  b[0] = Positive(diffuse.GetRed());
  b[1] = Positive(diffuse.GetGreen());
  b[2] = Positive(diffuse.GetBlue());
  b[3] = Positive(diffuse.GetAlpha());
  b[4] = specular.GetRed() * s;
  b[5] = specular.GetGreen() * s;
  b[6] = specular.GetBlue() * s;
  b[7] = 1.0f;
  b[8] = emissive.GetRed();
  b[9] = emissive.GetGreen();
  b[10] = emissive.GetBlue();
  b[11] = 1.0f;
  b[12] = shininess;
  b[13] = diffusefactor;
  b[14] = s;
  b[15] = bumpfactor;
  changed = false;
  return b;
}

void GRPMATERIALATTRIBUTES::SetColorUniform(float multiplier, const GRPCOLOR& colour, int location)
{
  if (changed) UpdateShaderData();
  float* b = shaderblock.m;
  b[0] = Positive(colour.GetRed());
  b[1] = Positive(colour.GetGreen());
  b[2] = Positive(colour.GetBlue());
  b[3] = opacity;
  // This is recomputed from diffusefactor on each call, so multipliers never compound. These slots
  // keep the override until the next rebuild.
  b[13] = diffusefactor * multiplier;
  UploadBlock(location, b);
}

void GRPMATERIALATTRIBUTES::SetMaterialUniform(float multiplier, int location)
{
  if (changed) UpdateShaderData();
  float* b = shaderblock.m;
  b[3] = opacity;
  b[13] = diffusefactor * multiplier;
  UploadBlock(location, b);
}
