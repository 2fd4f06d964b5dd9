// The one entry through which the animation system writes animated values
// into nodes, cameras, lights, materials, deformers and text containers.
#pragma once

#include "GRPNamed.h"

class GRPINTERFACEANIMABLE : public virtual GRPNAMED
{
 public:
  GRPINTERFACEANIMABLE() { type = 9; }
  ~GRPINTERFACEANIMABLE() override = default;

  // True when the object took the value; false for a property or channel it
  // does not know.
  virtual bool SetAnimatedValue(int property, int channel, double value, double basevalue) = 0;
};
