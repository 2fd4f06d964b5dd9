/*
 * Builds one cubic Bezier segment, samples it with the object builder, and draws the samples as a
 * polyline element from the main scene's visual debugger. The element is wrapped in a new object
 * on a new scene node, scaled by 0.25 and given the program keyed "BAS". Any missing piece along
 * the way makes IniResources return false.
 */
#include "TestBaseSpline.h"

#include <memory>
#include <new>

#include "GRPApplication.h"
#include "base/XVector.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPVisualDebugger.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPSpline.h"

bool TESTBASESPLINE::IniResources()
{
  GRPSCENE* scene = owner ? owner->GetMainScene() : nullptr;
  if (!scene) return false;
  SetResourceLocation(u"spline");

  // The source spline is only input to sampling: unique_ptr frees it, and the sampled copy, on
  // every return path.
  std::unique_ptr<GRPSPLINE> spline(new (std::nothrow) GRPSPLINE());
  if (!spline) return false;
  spline->Add(GRPANCHORPOINTTYPE_CUBIC, GRPPOINT(0.0f, 0.0f, 0.0f));
  spline->Add(GRPANCHORPOINTTYPE_CONTROL, GRPPOINT(0.0f, 1.0f, 0.0f));
  spline->Add(GRPANCHORPOINTTYPE_CONTROL, GRPPOINT(0.0f, 1.0f, 0.0f));
  spline->Add(GRPANCHORPOINTTYPE_CUBIC, GRPPOINT(1.0f, 1.0f, 0.0f));

  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  std::unique_ptr<GRPSPLINE> sampled(builder ? builder->SampleSpline(spline.get(), TESTBASESPLINE_POINTS) : nullptr);
  // A sampled spline with no anchors is rejected before the last-anchor lookup below, which would
  // otherwise index anchor -1.
  if (!sampled || !sampled->GetNAnchors()) return false;

  XVECTOR<GRPPOINT*> points;
  for (uint32_t c = 0; c < sampled->GetNAnchors(); c++) points.Add(&sampled->GetAnchor(c)->value);
  // The polyline builder leaves out the segment to its last point: the end
  // point goes in twice so that the line reaches it.
  points.Add(&sampled->GetAnchor(sampled->GetNAnchors() - 1)->value);

  GRPVISUALDEBUGGER* debugger = scene->GetVisualDebugger();
  GRPELEMENT* line = debugger ? debugger->CreatePolylineElement(&points) : nullptr;
  if (!line) return false;
  GRPOBJECT* object = new (std::nothrow) GRPOBJECT();
  GRPNODE* node = object ? scene->CreateNode() : nullptr;
  // If either the object or the node could not be made, the object (possibly null) and the line,
  // not yet in any scene, are freed here.
  if (!node)
  {
    delete object;
    delete line;
    return false;
  }
  object->AddElement(line);
  object->SetNode(node);
  line->SetNode(node);
  // The sampled segment spans 0 to 1 on x and y, so after scaling it covers 0 to 0.25 in the
  // node's parent space.
  node->SetScale(0.25f);
  scene->AddObject(object);
  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  // When the library or the "BAS" key is missing, a null program is passed on as it is.
  object->SetProgram(shaders ? shaders->GetProgramByKey("BAS") : nullptr);
  return true;
}
