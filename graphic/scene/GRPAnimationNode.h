// Binds the curves of one animated property to one animated object and
// writes the evaluated values into it every frame.
#pragma once

#include <cstdint>

#include "base/XBase.h"
#include "base/XMap.h"
#include "base/XString.h"
#include "base/XVector.h"
#include "GRPAnimation.h"
#include "GRPNamed.h"

class GRPINTERFACEANIMABLE;
class GRPANIMATIONLAYER;
class GRPANIMATIONCURVE;

// Held by a layer, which sets itself as the node's layer in AddNode.
class GRPANIMATIONNODE : public virtual GRPNAMED
{
 public:
  GRPANIMATIONNODE();
  ~GRPANIMATIONNODE() override;

  int GetCurveType() const { return curvetype; }
  void SetCurveType(int type) { curvetype = type; }
  GRPINTERFACEANIMABLE* GetTarget() { return target; }
  void SetTarget(GRPINTERFACEANIMABLE* value) { target = value; }
  int64_t GetTargetID() const { return targetid; }
  void SetTargetID(int64_t value) { targetid = value; }
  XSTRING* GetTargetName() { return &targetname; }
  void SetTargetName(const XCHAR* name) { targetname.Set(name); }
  GRPANIMATIONLAYER* GetLayer() { return layer; }
  void SetLayer(GRPANIMATIONLAYER* value) { layer = value; }
  XMAP<unsigned int, GRPANIMATIONCURVE*>* GetCurves() { return &curves; }
  XMAP<unsigned int, float>* GetDefaultValues() { return &defaultvalues; }
  XMAP<unsigned int, float>* GetOffsetValues() { return &offsets; }
  XVECTOR<GRPINTERFACEANIMABLE*>* GetExtraTargets() { return &extratargets; }

  bool AddCurve(unsigned int axis, GRPANIMATIONCURVE* curve);
  bool AttachTarget(const XCHAR* text, GRPINTERFACEANIMABLE* newtarget);

  // Writes the default values, then the curve values, into the targets.
  void Update(int64_t time);

 private:
  GRPANIMATIONNODE(const GRPANIMATIONNODE&) = delete;
  GRPANIMATIONNODE& operator=(const GRPANIMATIONNODE&) = delete;

  // Main target; refusing a value turns that curve off.
  GRPINTERFACEANIMABLE* target;
  int64_t targetid;
  XSTRING targetname;
  GRPANIMATIONLAYER* layer;
  // Passed as the first argument of every SetAnimatedValue call.
  int curvetype;
  // Curves keyed by axis; each evaluated value goes to that axis.
  XMAP<unsigned int, GRPANIMATIONCURVE*> curves;
  // Written before the curves on each update and by the layer's Rewind.
  XMAP<unsigned int, float> defaultvalues;
  // Added to the curve value of the same axis; an axis without one adds 0.
  XMAP<unsigned int, float> offsets;
  // Get the same values as the main target; filled by AttachTarget.
  XVECTOR<GRPINTERFACEANIMABLE*> extratargets;
};
