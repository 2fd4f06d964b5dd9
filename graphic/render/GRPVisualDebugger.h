// Builds debug objects for a scene: line meshes drawn as GL_LINES in a flat
// colour that show element bounding boxes, vertex normals, node locators,
// light markers, camera frames and skin limbs, and plots of animation
// curves over a grid. Debug objects are ordinary scene objects that the
// scene also lists as debug objects, so it can show or hide them as a group.
// Nothing is updated per frame: a debug object follows its subject because
// its elements hang on the subject's own nodes.
#pragma once

#include <cstdint>

#include "base/XVector.h"
#include "graphic/scene/GRPPoint.h"

class GRPANIMATIONCONTROL;
class GRPANIMATIONCURVE;
class GRPCAMERA;
class GRPELEMENT;
class GRPLIGHT;
class GRPNODE;
class GRPOBJECT;
class GRPSCENE;
class GRPSKINLIMB;

// Bits of AddDebugObjects.
enum GRPVISUALDEBUGGER_FLAG : uint32_t
{
  GRPVISUALDEBUGGER_FLAG_BOUNDINGBOX = 0x02,
  GRPVISUALDEBUGGER_FLAG_CAMERA = 0x04,
  GRPVISUALDEBUGGER_FLAG_LIGHT = 0x08,
  GRPVISUALDEBUGGER_FLAG_SKIN = 0x10,
  GRPVISUALDEBUGGER_FLAG_NORMALS = 0x20,
  GRPVISUALDEBUGGER_FLAG_LOCATOR = 0x80,
};

class GRPVISUALDEBUGGER
{
 public:
  explicit GRPVISUALDEBUGGER(GRPSCENE* scene);
  GRPVISUALDEBUGGER(const GRPVISUALDEBUGGER&) = delete;
  GRPVISUALDEBUGGER& operator=(const GRPVISUALDEBUGGER&) = delete;
  virtual ~GRPVISUALDEBUGGER() = default;

  // Builds the debug objects the bits ask for over what the scene holds now,
  // then shows the scene's objects and hides the debug objects.
  void AddDebugObjects(uint32_t flags);

  // Debug objects: added to the scene and its debug list; null on failure
  // (nothing is left behind).
  GRPOBJECT* CreateBoundingBoxObject(GRPOBJECT* object);
  GRPOBJECT* CreateNormalViewerObject(GRPOBJECT* object);
  GRPOBJECT* CreateLocatorObject(GRPNODE* node);
  GRPOBJECT* CreateLightLocatorObject(GRPLIGHT* light);
  GRPOBJECT* CreateCameraObject(GRPCAMERA* camera);
  GRPOBJECT* CreateSkinObject(GRPELEMENT* element);

  // A reference grid for curve plots; the caller owns it (not in the scene).
  GRPOBJECT* CreateCurveGrid(GRPANIMATIONCONTROL* control);

  // Line elements, owned by the caller, neither placed nor named.
  GRPELEMENT* CreateCurveElement(GRPANIMATIONCURVE* curve, GRPANIMATIONCONTROL* control);
  // Pairs (P0, P1), (P2, P3), ... scaled by factor; an odd last point is
  // ignored.
  GRPELEMENT* CreateSegmentsElement(XVECTOR<GRPPOINT*>* points, float factor);
  // Segments Pk Pk+1 for k up to n - 3: the last point pair is not drawn.
  GRPELEMENT* CreatePolylineElement(XVECTOR<GRPPOINT*>* points);
  GRPELEMENT* CreateLineElement(GRPPOINT from, GRPPOINT to);
  GRPELEMENT* CreateCubeElement();
  GRPELEMENT* CreateBoundingBoxElement(GRPELEMENT* element);
  GRPELEMENT* CreateNormalsElement(GRPELEMENT* element);
  GRPELEMENT* CreateLocatorElement();
  GRPELEMENT* CreateLightLocatorElement();
  GRPELEMENT* CreateLimbElement(GRPSKINLIMB* limb);

  double GetScale() const { return scale; }
  void SetScale(double value) { scale = value; }
  GRPSCENE* GetScene() { return scene; }

 private:
  // A line element from flat coordinates (x, y, z per line end).
  GRPELEMENT* CreateLines(const float* coordinates, uint32_t vertices);
  // Root node, name, parent, program and registration of a debug object.
  bool Register(GRPOBJECT* object, GRPNODE* root, const XCHAR* nameformat, const XCHAR* subjectname,
                GRPNODE* parent, const char* program);
  // Puts the element on the node and into the object; false (element
  // deleted) for a null node.
  static bool Place(GRPOBJECT* object, GRPELEMENT* element, GRPNODE* node);
  // A debug object of one element standing on the node (locators), named
  // from the node's name; null when it cannot be made.
  GRPOBJECT* CreateMarkerObject(GRPELEMENT* element, GRPNODE* node, const XCHAR* nameformat, const char* program);

  double scale;
  GRPSCENE* scene;
};
