// Binds curves to an animated object.

#include "GRPAnimationNode.h"

#include "GRPAnimationControl.h"
#include "GRPAnimationCurve.h"
#include "GRPAnimationLayer.h"
#include "GRPAnimationStack.h"
#include "GRPInterfaceAnimable.h"

// The target starts null, so Update writes nothing until SetTarget is called.
GRPANIMATIONNODE::GRPANIMATIONNODE()
{
  type = 4;
  target = nullptr;
  targetid = 0;
  targetname.Set(u"NoTargetName");
  layer = nullptr;
  curvetype = 0;
  // Several axes may share one default or offset value (a scale of 1, 1, 1);
  // only the axes must be unique.
  defaultvalues.values.SetAllowDuplicates(true);
  offsets.values.SetAllowDuplicates(true);
}

GRPANIMATIONNODE::~GRPANIMATIONNODE()
{
  curves.DeleteAll();
  defaultvalues.DeleteAll();
  offsets.DeleteAll();
  extratargets.DeleteAll();
}

// A curve added while the node already has a layer is also registered with that layer, which
// widens its time window and deletes the curve later. Curves added before SetLayer are not
// registered there.
bool GRPANIMATIONNODE::AddCurve(unsigned int axis, GRPANIMATIONCURVE* curve)
{
  if (layer) layer->AddCurve(curve);
  return curves.Add(axis, curve);
}

// Every curve whose name contains text registers the target with the control and adds it to the
// extra targets. The method returns true when at least one curve matched.
bool GRPANIMATIONNODE::AttachTarget(const XCHAR* text, GRPINTERFACEANIMABLE* newtarget)
{
  if (!newtarget || !text) return false;

  GRPANIMATIONCONTROL* control = nullptr;
  if (layer && layer->GetStack()) control = layer->GetStack()->GetControl();

  bool matched = false;
  for (uint32_t c = 0; c < curves.GetSize(); c++)
  {
    GRPANIMATIONCURVE* curve = curves.GetElement(c);
    if (!curve) continue;
    if (curve->GetName()->Find(text, false, 0) < 0) continue;

    if (control) control->AddTarget(newtarget, this);
    GRPANIMATION_TRACE(0x83, u"Attaching animation %s to animation target %s", text, newtarget->GetName()->Get());
    extratargets.Add(newtarget);
    matched = true;
  }
  return matched;
}

// The time argument is not read, because the layer evaluates the curves before it updates the
// nodes.
void GRPANIMATIONNODE::Update(int64_t time)
{
  if (!target) return;

  // Defaults are written first for every axis, including axes with no curve, so those axes stay at
  // rest.
  for (uint32_t d = 0; d < defaultvalues.GetSize(); d++)
  {
    target->SetAnimatedValue(curvetype, static_cast<int>(defaultvalues.GetKey(d)), defaultvalues.GetElement(d), 0.0);
  }

  for (uint32_t c = 0; c < curves.GetSize(); c++)
  {
    GRPANIMATIONCURVE* curve = curves.GetElement(c);
    if (!curve || !curve->IsEnabled()) continue;

    unsigned int axis = curves.GetKey(c);
    float v = curve->GetValue();
    float d = (defaultvalues.Find(axis) >= 0) ? defaultvalues.Get(axis) : 0.0f;
    float o = (offsets.Find(axis) >= 0) ? offsets.Get(axis) : 0.0f;
    // For example, a curve value of 2.5 with an offset of 1 writes 3.5. The default travels as the
    // fourth argument.
    float result = v + o;

    for (uint32_t e = 0; e < extratargets.GetSize(); e++)
    {
      GRPINTERFACEANIMABLE* extra = extratargets.Get(e);
      if (extra) extra->SetAnimatedValue(curvetype, static_cast<int>(axis), result, d);
    }
    // Extra targets ignore the result. A false result from the main target disables the curve, so
    // it is skipped until re-enabled.
    if (!target->SetAnimatedValue(curvetype, static_cast<int>(axis), result, d)) curve->SetEnabled(false);
  }
}
