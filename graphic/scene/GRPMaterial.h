// Named set of surface values plus the textures of its layers. Elements read
// the material of their node at every draw: the layers are bound to their
// texture units and the values go to the program as one 4x4 block.
#pragma once

#include "GRPInterfaceAnimable.h"
#include "GRPMaterialAttributes.h"
#include "base/XMap.h"
#include "base/XString.h"

class GRPTEXTURE;

class GRPMATERIAL : public GRPINTERFACEANIMABLE
{
 public:
  GRPMATERIAL();
  // Empties the layer map; the textures stay alive.
  ~GRPMATERIAL() override;

  GRPMATERIALATTRIBUTES* GetAttributes() { return &attributes; }
  XSTRING* GetShadingModel() { return &shadingmodel; }

  // Texture of each layer by layer index (0 is the diffuse map); the
  // textures are not owned.
  XMAP<unsigned int, GRPTEXTURE*>* GetLayers() { return &layers; }
  // The texture of the layer index, or null.
  GRPTEXTURE* GetLayer(unsigned int index);
  // Puts a texture under a layer index; the map's answer.
  bool AddLayer(unsigned int index, GRPTEXTURE* texture);
  // Appends a texture under the next layer index (the number of layers).
  bool AddLayer(GRPTEXTURE* texture);

  // Records the material as current in the GL state cache and binds every
  // layer to the texture unit of its index. True.
  bool Select();

  // Properties 5 diffuse, 7 specular, 8 emissive and 9 ambient colour
  // (channel 1 or 7 red, 2 or 8 green, 3 or 9 blue, 10 alpha), 6 diffuse
  // factor, 11 specular factor. Each marks the attributes changed and
  // returns true; other properties return false.
  bool SetAnimatedValue(int property, int channel, double value, double basevalue) override;

  void Clean();

 private:
  XMAP<unsigned int, GRPTEXTURE*> layers;
  GRPMATERIALATTRIBUTES attributes;
  XSTRING shadingmodel;
};
