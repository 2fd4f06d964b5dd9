/*
 * Builds materials with default surface values, keeps their texture layers in a map keyed by layer
 * index, binds those layers at draw time and takes animated colour and factor values. Clean resets
 * the shading model, the layers and the base colours, then recomputes the shader block. Animation
 * only marks the attributes changed, and the uniform setters rebuild a stale block before the next
 * upload.
 */
#include "GRPMaterial.h"

#include "GRPRenderServices.h"

GRPMATERIAL::GRPMATERIAL()
{
  // Clean runs first so the values set below win. It leaves ambient and specular white, and the
  // constructor then turns both black, giving an opaque white diffuse with no ambient, specular or
  // emissive.
  Clean();
  type = 16;
  attributes.storedA = 1.0f;
  attributes.shininess = 1.0f;
  attributes.specular.Set(0.0f, 0.0f, 0.0f, 1.0f);
  attributes.ambient.Set(0.0f, 0.0f, 0.0f, 1.0f);
  attributes.emissive.Set(0.0f, 0.0f, 0.0f, 0.0f);
  attributes.SetChanged(true);
}

GRPMATERIAL::~GRPMATERIAL()
{
  Clean();
}

void GRPMATERIAL::Clean()
{
  shadingmodel.Set(u"lambert");
  layers.DeleteAll();
  attributes.diffuse.Set(1.0f, 1.0f, 1.0f, 1.0f);
  attributes.ambient.Set(1.0f, 1.0f, 1.0f, 1.0f);
  attributes.specular.Set(1.0f, 1.0f, 1.0f, 1.0f);
  attributes.diffusefactor = 1.0f;
  attributes.SetChanged(true);
  attributes.UpdateShaderData();
}

GRPTEXTURE* GRPMATERIAL::GetLayer(unsigned int index)
{
  return layers.Get(index);
}

bool GRPMATERIAL::AddLayer(unsigned int index, GRPTEXTURE* texture)
{
  return layers.Add(index, texture);
}

bool GRPMATERIAL::AddLayer(GRPTEXTURE* texture)
{
  return layers.Add(layers.GetSize(), texture);
}

bool GRPMATERIAL::Select()
{
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  services->SetCurrentMaterial(this);
  // The loop walks map positions, but each texture goes to the unit stored as its key, so layers 0
  // and 3 bind units 0 and 3 and nothing goes to 1 and 2. A null entry still selects its unit and
  // then binds nothing.
  for (uint32_t c = 0; c < layers.GetSize(); c++)
  {
    const unsigned int unit = layers.GetKey(c);
    GRPTEXTURE* texture = layers.GetElement(c);
    services->SelectTextureUnit(unit);
    if (!texture) continue;
    services->BindTexture(texture, unit);
    services->SetTextureUnit(unit, services->GetTextureHandle(texture));
  }
  return true;
}

bool GRPMATERIAL::SetAnimatedValue(int property, int channel, double value, double basevalue)
{
  const float v = static_cast<float>(value);
  GRPCOLOR* colour = nullptr;
  switch (property)
  {
    case 5: colour = &attributes.diffuse; break;
    case 7: colour = &attributes.specular; break;
    case 8: colour = &attributes.emissive; break;
    case 9: colour = &attributes.ambient; break;
    case 6: attributes.diffusefactor = v; break;
    case 11: attributes.specularfactor = v; break;
    default: return false;
  }
  // For the two factor properties colour stays null, so the channel is ignored and the value is
  // stored whole.
  if (colour)
  {
    switch (channel)
    {
      case 1:
      case 7: colour->SetRed(v); break;
      case 2:
      case 8: colour->SetGreen(v); break;
      case 3:
      case 9: colour->SetBlue(v); break;
      case 10: colour->SetAlpha(v); break;
      default: break;
    }
  }
  attributes.SetChanged(true);
  return true;
}
