// Named set of surface values. The texture layers and their binding belong
// to the renderer side and are not held here.
#pragma once

#include "GRPInterfaceAnimable.h"
#include "GRPMaterialAttributes.h"
#include "base/XString.h"

class GRPMATERIAL : public GRPINTERFACEANIMABLE
{
 public:
  GRPMATERIAL();
  ~GRPMATERIAL() override;

  GRPMATERIALATTRIBUTES* GetAttributes() { return &attributes; }
  XSTRING* GetShadingModel() { return &shadingmodel; }

  // Properties 5 diffuse, 7 specular, 8 emissive and 9 ambient colour
  // (channel 1 or 7 red, 2 or 8 green, 3 or 9 blue, 10 alpha), 6 diffuse
  // factor, 11 specular factor. Each marks the attributes changed and
  // returns true; other properties return false.
  bool SetAnimatedValue(int property, int channel, double value, double basevalue) override;

  void Clean();

 private:
  GRPMATERIALATTRIBUTES attributes;
  XSTRING shadingmodel;
};
