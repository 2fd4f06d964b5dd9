// Debug line objects and curve plots of a scene.
#include "GRPVisualDebugger.h"

#include <new>
#include <vector>

#include "GRPScene.h"
#include "base/XDebugCtrl.h"
#include "base/XString.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationCurve.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPRenderServices.h"
#include "graphic/scene/GRPSkin.h"

namespace
{
// Looks the program up through the render services singleton; null when there is no services
// object, otherwise whatever GetProgramByKey returns.
GRPSHADERPROGRAM* Program(const char* key)
{
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  return services ? services->GetProgramByKey(key) : nullptr;
}

// Appends one segment as two vertices of three floats each, the flat layout that CreateLines
// reads.
void AddSegment(std::vector<float>& out, float x1, float y1, float z1, float x2, float y2, float z2)
{
  out.insert(out.end(), {x1, y1, z1, x2, y2, z2});
}

// The twelve edges of a box from (lo) to (hi), in the order the debugger
// draws a cube: four vertical edges, the four edges along x, then along z.
void AddBoxEdges(std::vector<float>& out, const float lo[3], const float hi[3])
{
  // Each edge as signs of x, y, z for its two corners.
  static const int edges[12][6] = {
      {-1, -1, 1, -1, 1, 1},   {1, -1, 1, 1, 1, 1},     {1, -1, -1, 1, 1, -1},   {-1, -1, -1, -1, 1, -1},
      {1, 1, 1, -1, 1, 1},     {1, -1, 1, -1, -1, 1},   {1, 1, -1, -1, 1, -1},   {1, -1, -1, -1, -1, -1},
      {1, -1, -1, 1, -1, 1},   {-1, -1, -1, -1, -1, 1}, {-1, 1, -1, -1, 1, 1},   {1, 1, -1, 1, 1, 1}};
  // Each sign picks the low or high coordinate on its axis, so the 12 edges give 24 vertices; edge
  // {-1, -1, 1, -1, 1, 1} on the unit cube runs from (-1, -1, 1) to (-1, 1, 1).
  for (const auto& edge : edges)
  {
    for (int corner = 0; corner < 2; corner++)
    {
      for (int axis = 0; axis < 3; axis++) out.push_back(edge[corner * 3 + axis] < 0 ? lo[axis] : hi[axis]);
    }
  }
}

// Substring search that folds only ASCII A to Z to lower case; text must not be null, and an empty
// part always matches at start 0.
bool ContainsNoCase(const XSTRING* text, const XCHAR* part)
{
  const int n = text->GetSize();
  const int m = XSTRING::GetSize(part);
  auto lower = [](XCHAR c) { return (c >= u'A' && c <= u'Z') ? static_cast<XCHAR>(c - u'A' + u'a') : c; };
  const XCHAR* t = text->Get();
  // Only starts where all m characters still fit inside the text are tried.
  for (int start = 0; start + m <= n; start++)
  {
    int k = 0;
    while (k < m && lower(t[start + k]) == lower(part[k])) k++;
    if (k == m) return true;
  }
  return false;
}
}  // namespace

// scale sizes the normal lines, the locator axes and the camera's up line.
GRPVISUALDEBUGGER::GRPVISUALDEBUGGER(GRPSCENE* owner) : scale(1.0), scene(owner) {}

// ---- Line elements ------------------------------------------------------------------

GRPELEMENT* GRPVISUALDEBUGGER::CreateLines(const float* coordinates, uint32_t vertices)
{
  // Indices are 16-bit, so counts above GRPMESH_MAXVERTICES return null before anything is
  // allocated.
  if (vertices > GRPMESH_MAXVERTICES) return nullptr;
  GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
  if (!element) return nullptr;
  GRPMESH* mesh = new (std::nothrow) GRPMESH();
  if (!mesh)
  {
    delete element;
    return nullptr;
  }
  element->SetMesh(mesh);
  // At least one slot is allocated, so zero vertices still give real arrays; the trailing ()
  // value-initialises them.
  uint16_t* indices = new (std::nothrow) uint16_t[vertices ? vertices : 1]();
  if (!indices)
  {
    // The mesh was handed to the element by SetMesh, so only the element is deleted; the arrays
    // are not yet on the mesh, which is why indices is freed by hand in the next branch.
    delete element;
    return nullptr;
  }
  GRPVERTEX* data = new (std::nothrow) GRPVERTEX[vertices ? vertices : 1]();
  if (!data)
  {
    delete[] indices;
    delete element;
    return nullptr;
  }
  // coordinates must hold 3 × vertices floats; index v names vertex v, so each consecutive pair of
  // vertices is one segment.
  for (uint32_t v = 0; v < vertices; v++)
  {
    data[v].position[0] = coordinates[v * 3 + 0];
    data[v].position[1] = coordinates[v * 3 + 1];
    data[v].position[2] = coordinates[v * 3 + 2];
    indices[v] = static_cast<uint16_t>(v);
  }
  mesh->SetVertexData(data);
  mesh->SetIndexData(indices);
  mesh->SetNVertex(vertices);
  mesh->SetNIndex(vertices);
  mesh->SetIndexCounter(static_cast<int32_t>(vertices));
  // Two vertices per face makes the mesh a set of separate segments rather than a strip.
  mesh->SetVerticesPerFace(2);
  mesh->AddChannel(GRPVERTEX_CHANNEL_POSITION);
  // Every line element starts white with program BAS; callers replace the program where they want
  // another.
  element->SetColor(GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
  element->SetRenderMode(1);
  element->SetProgram(Program("BAS"));
  return element;
}

GRPELEMENT* GRPVISUALDEBUGGER::CreateSegmentsElement(XVECTOR<GRPPOINT*>* points, float factor)
{
  // A null point among the pairs aborts with null; fewer than two points still yield an element
  // with no vertices.
  if (!points) return nullptr;
  std::vector<float> out;
  const uint32_t n = points->GetSize();
  for (uint32_t p = 0; p + 1 < n; p += 2)
  {
    const GRPPOINT* a = points->Get(p);
    const GRPPOINT* b = points->Get(p + 1);
    if (!a || !b) return nullptr;
    AddSegment(out, a->x * factor, a->y * factor, a->z * factor, b->x * factor, b->y * factor, b->z * factor);
  }
  // out holds whole segments only: 5 points give 2 segments, so 4 vertices.
  return CreateLines(out.data(), static_cast<uint32_t>(out.size() / 3));
}

GRPELEMENT* GRPVISUALDEBUGGER::CreatePolylineElement(XVECTOR<GRPPOINT*>* points)
{
  if (!points) return nullptr;
  std::vector<float> out;
  const uint32_t n = points->GetSize();
  // Example: 4 points run k over 0 and 1, giving 2 segments and 4 vertices; fewer than three
  // points give an empty element.
  for (uint32_t k = 0; k + 2 < n; k++)
  {
    const GRPPOINT* a = points->Get(k);
    const GRPPOINT* b = points->Get(k + 1);
    if (!a || !b) return nullptr;
    AddSegment(out, a->x, a->y, a->z, b->x, b->y, b->z);
  }
  return CreateLines(out.data(), static_cast<uint32_t>(out.size() / 3));
}

GRPELEMENT* GRPVISUALDEBUGGER::CreateLineElement(GRPPOINT from, GRPPOINT to)
{
  const float c[6] = {from.x, from.y, from.z, to.x, to.y, to.z};
  return CreateLines(c, 2);
}

GRPELEMENT* GRPVISUALDEBUGGER::CreateCubeElement()
{
  const float lo[3] = {-1, -1, -1};
  const float hi[3] = {1, 1, 1};
  std::vector<float> out;
  AddBoxEdges(out, lo, hi);
  // AddBoxEdges always emits 12 edges, hence 24 vertices.
  return CreateLines(out.data(), 24);
}

GRPELEMENT* GRPVISUALDEBUGGER::CreateBoundingBoxElement(GRPELEMENT* element)
{
  if (!element || !element->GetMesh()) return nullptr;
  // The box is refreshed first so that it reflects the mesh as it stands now.
  element->UpdateBoundingBox();
  const GRPBB* box = element->GetBoundingBox();
  const float lo[3] = {box->min.x, box->min.y, box->min.z};
  const float hi[3] = {box->max.x, box->max.y, box->max.z};
  std::vector<float> out;
  AddBoxEdges(out, lo, hi);
  return CreateLines(out.data(), 24);
}

GRPELEMENT* GRPVISUALDEBUGGER::CreateNormalsElement(GRPELEMENT* element)
{
  if (!element || !element->GetMesh()) return nullptr;
  GRPMESH* mesh = element->GetMesh();
  const GRPVERTEX* data = mesh->GetVertexData();
  // Without vertex data the count is 0 and the element is refused with a trace.
  const uint32_t n = data ? mesh->GetNVertexData() : 0;
  if (n * 2 < 2)
  {
    XTRACE_PRINTCOLOR(0x84, u"El elemento %s tiene menos de 3 vertices", element->GetName()->Get());
    return nullptr;
  }
  // Each normal becomes a segment from the vertex to vertex + normal × scale: with scale 1, a
  // vertex at (2, 0, 0) and normal (0, 1, 0) give a segment ending at (2, 1, 0).
  const float s = static_cast<float>(scale);
  std::vector<float> out;
  for (uint32_t v = 0; v < n; v++)
  {
    const float* p = data[v].position;
    const float* q = data[v].normal;
    AddSegment(out, p[0], p[1], p[2], p[0] + q[0] * s, p[1] + q[1] * s, p[2] + q[2] * s);
  }
  return CreateLines(out.data(), static_cast<uint32_t>(out.size() / 3));
}

GRPELEMENT* GRPVISUALDEBUGGER::CreateLocatorElement()
{
  const float s = static_cast<float>(scale);
  // Three segments of length 2 × scale, one along each axis, crossing at the origin.
  const float c[18] = {-s, 0, 0, s, 0, 0, 0, -s, 0, 0, s, 0, 0, 0, -s, 0, 0, s};
  return CreateLines(c, 6);
}

GRPELEMENT* GRPVISUALDEBUGGER::CreateLightLocatorElement()
{
  static const float corners[4][3] = {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
  static const float square[4][2][3] = {{{-1, 0, -1}, {1, 0, -1}},
                                        {{1, 0, -1}, {1, 0, 1}},
                                        {{1, 0, 1}, {-1, 0, 1}},
                                        {{-1, 0, 1}, {-1, 0, -1}}};
  // A double pyramid at size 0.3: four edges from the apex (0, 0.45, 0) to the corners, the square
  // itself, then four from (0, -0.45, 0), 12 segments and 24 vertices in all.
  const float f = 0.3f;
  std::vector<float> out;
  for (const auto& c : corners) AddSegment(out, 0, 1.5f * f, 0, c[0] * f, c[1] * f, c[2] * f);
  for (const auto& s : square)
    AddSegment(out, s[0][0] * f, s[0][1] * f, s[0][2] * f, s[1][0] * f, s[1][1] * f, s[1][2] * f);
  for (const auto& c : corners) AddSegment(out, 0, -1.5f * f, 0, c[0] * f, c[1] * f, c[2] * f);
  return CreateLines(out.data(), static_cast<uint32_t>(out.size() / 3));
}

GRPELEMENT* GRPVISUALDEBUGGER::CreateLimbElement(GRPSKINLIMB* limb)
{
  if (!limb) return nullptr;
  // Without a parent the segment collapses to the origin; otherwise it ends at the parent's world
  // position times the limb size.
  GRPVECTOR end(0.0f, 0.0f, 0.0f);
  if (limb->GetParent()) end = limb->GetParent()->GetWorldPosition();
  const float f = limb->GetSize();
  const float c[6] = {0, 0, 0, end.x * f, end.y * f, end.z * f};
  return CreateLines(c, 2);
}

// ---- Debug objects ------------------------------------------------------------------

bool GRPVISUALDEBUGGER::Place(GRPOBJECT* object, GRPELEMENT* element, GRPNODE* node)
{
  // Only a null element is refused; a null node is passed to SetNode as it is and nothing is
  // marked dirty. object must not be null.
  if (!element) return false;
  element->SetNode(node);
  if (node) node->SetDirty(true);
  object->AddElement(element);
  return true;
}

bool GRPVISUALDEBUGGER::Register(GRPOBJECT* object, GRPNODE* root, const XCHAR* nameformat, const XCHAR* subjectname,
                                 GRPNODE* parent, const char* program)
{
  if (!scene) return false;
  // Without a given root a fresh scene node is made; if that fails nothing is named or registered.
  if (!root) root = scene->CreateNode();
  if (!root) return false;
  object->SetNode(root);
  XSTRING name;
  // nameformat takes one %s, filled with the subject's name or with empty text when there is none.
  name.Format(nameformat, subjectname ? subjectname : u"");
  root->SetName(name.Get());
  object->SetName(name.Get());
  if (parent) root->SetParent(parent);
  if (program) object->SetProgram(Program(program));
  root->SetDirty(true);
  scene->AddObject(object);
  scene->GetDebugObjects()->Add(object);
  return true;
}

GRPOBJECT* GRPVISUALDEBUGGER::CreateBoundingBoxObject(GRPOBJECT* source)
{
  if (!source || !scene) return nullptr;
  GRPOBJECT* object = new (std::nothrow) GRPOBJECT();
  if (!object) return nullptr;
  XVECTOR<GRPELEMENT*>* elements = source->GetElements();
  for (uint32_t e = 0; e < elements->GetSize(); e++)
  {
    GRPELEMENT* element = elements->Get(e);
    // A failure on any element deletes the object and returns null.
    GRPELEMENT* box = CreateBoundingBoxElement(element);
    if (!box)
    {
      delete object;
      return nullptr;
    }
    box->SetProgram(Program(element->IsInstance() ? "YLW" : "BAS"));
    // Each box hangs on its own element's node, so it moves with that element.
    Place(object, box, element->GetNode());
  }
  GRPNODE* sourceroot = source->GetNode();
  // The root is parented to the source's node; a source without a node gives an empty subject name
  // and no parent.
  if (!Register(object, nullptr, u"Debug Object::BoundingBox::%s", sourceroot ? sourceroot->GetName()->Get() : nullptr,
                sourceroot, nullptr))
  {
    delete object;
    return nullptr;
  }
  return object;
}

GRPOBJECT* GRPVISUALDEBUGGER::CreateNormalViewerObject(GRPOBJECT* source)
{
  if (!source || !scene) return nullptr;
  GRPOBJECT* object = new (std::nothrow) GRPOBJECT();
  if (!object) return nullptr;
  XVECTOR<GRPELEMENT*>* elements = source->GetElements();
  for (uint32_t e = 0; e < elements->GetSize(); e++)
  {
    GRPELEMENT* element = elements->Get(e);
    // Instances are skipped, so a source made only of instances still yields an object with no
    // elements.
    if (element->IsInstance()) continue;
    GRPELEMENT* normals = CreateNormalsElement(element);
    if (!normals)
    {
      delete object;
      return nullptr;
    }
    Place(object, normals, element->GetNode());
  }
  GRPNODE* sourceroot = source->GetNode();
  // The BAS program is set on the object only when the source has a node.
  if (!Register(object, nullptr, u"Debug Object::NormalViewer::%s", sourceroot ? sourceroot->GetName()->Get() : nullptr,
                sourceroot, sourceroot ? "BAS" : nullptr))
  {
    delete object;
    return nullptr;
  }
  return object;
}

GRPOBJECT* GRPVISUALDEBUGGER::CreateMarkerObject(GRPELEMENT* element, GRPNODE* node, const XCHAR* nameformat,
                                                 const char* program)
{
  // The caller builds the element before this call, and it may be null; when the object cannot be
  // allocated the element is deleted here.
  GRPOBJECT* object = new (std::nothrow) GRPOBJECT();
  if (!object)
  {
    delete element;
    return nullptr;
  }
  // node is dereferenced for its name, so both callers check it before calling.
  if (!Place(object, element, node) || !Register(object, nullptr, nameformat, node->GetName()->Get(), node, program))
  {
    delete object;
    return nullptr;
  }
  return object;
}

GRPOBJECT* GRPVISUALDEBUGGER::CreateLocatorObject(GRPNODE* node)
{
  if (!node || !scene) return nullptr;
  return CreateMarkerObject(CreateLocatorElement(), node, u"DebugObject::Locator::%s", "GRN");
}

GRPOBJECT* GRPVISUALDEBUGGER::CreateLightLocatorObject(GRPLIGHT* light)
{
  if (!light || !scene) return nullptr;
  // The light itself is passed as the node the marker stands on.
  return CreateMarkerObject(CreateLightLocatorElement(), light, u"Debug Object::LightLocator::%s", "YLW");
}

GRPOBJECT* GRPVISUALDEBUGGER::CreateCameraObject(GRPCAMERA* camera)
{
  if (!camera || !scene) return nullptr;
  GRPOBJECT* object = new (std::nothrow) GRPOBJECT();
  if (!object) return nullptr;
  // A cube stands on the camera's node; a camera without a target gets nothing more before
  // registration.
  bool ok = Place(object, CreateCubeElement(), camera);
  GRPNODE* target = camera->GetTarget();
  if (ok && target)
  {
    GRPVECTOR a = camera->GetWorldPosition();
    GRPVECTOR b = target->GetWorldPosition();
    GRPVECTOR d(b.x - a.x, b.y - a.y, b.z - a.z);
    // Example: camera at (0, 0, 10) and target at the origin give distance 10, so the aim line
    // runs from the camera to (0, 0, -10) in its frame.
    const float distance = d.GetLength();
    GRPELEMENT* aim = CreateLineElement(GRPPOINT(0, 0, 0, 0), GRPPOINT(0, 0, -distance, 0));
    GRPELEMENT* targetcube = CreateCubeElement();
    ok = aim && targetcube;
    GRPNODE* up = camera->GetUpNode();
    // With an up node, a second cube and a line up to the up node's local y are added; otherwise a
    // line along the up vector from scale to 5 units.
    if (ok && up)
    {
      ok = Place(object, CreateCubeElement(), camera) &&
           Place(object, CreateLineElement(GRPPOINT(0, 0, 0, 0), GRPPOINT(0, up->GetPosition()->y, 0, 0)), camera);
    }
    else if (ok)
    {
      const GRPVECTOR* u = camera->GetUpVector();
      const float s = static_cast<float>(scale);
      ok = Place(object,
                 CreateLineElement(GRPPOINT(s * u->x, s * u->y, s * u->z, 0), GRPPOINT(5 * u->x, 5 * u->y, 5 * u->z, 0)),
                 camera);
    }
    // The target cube and aim line join the object only after the up parts succeed; otherwise both
    // are deleted here, never having been placed.
    if (ok)
    {
      Place(object, targetcube, target);
      Place(object, aim, camera);
    }
    else
    {
      delete aim;
      delete targetcube;
    }
  }
  if (ok)
  {
    GRPNODE* root = scene->CreateNode();
    if (root)
    {
      // This changes the camera's own material, not a material of the debug object.
      camera->GetMaterialAttributes()->SetDiffuse(GRPCOLOR(0.0f, 0.0f, 1.0f, 0.0f));
      ok = Register(object, root, u"Debug Object::Camera::%s", camera->GetName()->Get(), camera, "BLU");
    }
    else ok = false;
  }
  if (!ok)
  {
    delete object;
    return nullptr;
  }
  return object;
}

GRPOBJECT* GRPVISUALDEBUGGER::CreateSkinObject(GRPELEMENT* element)
{
  if (!element || !element->GetSkin() || !scene) return nullptr;
  GRPSKIN* skin = element->GetSkin();
  GRPOBJECT* object = new (std::nothrow) GRPOBJECT();
  if (!object) return nullptr;
  // root stays unparented until Register, and a failed CreateNode skips every limb.
  GRPNODE* root = scene->CreateNode();
  bool ok = root != nullptr;
  XVECTOR<GRPSKINCLUSTER*>* clusters = skin->GetClusters();
  for (uint32_t c = 0; ok && c < clusters->GetSize(); c++)
  {
    XVECTOR<GRPSKINLIMB*>* limbs = clusters->Get(c)->GetLimbs();
    for (uint32_t l = 0; ok && l < limbs->GetSize(); l++)
    {
      GRPSKINLIMB* limb = limbs->Get(l);
      // Limbs without a parent add nothing; each other limb adds a 15-unit line along x on its
      // parent's node.
      if (!limb || !limb->GetParent()) continue;
      ok = Place(object, CreateLineElement(GRPPOINT(0, 0, 0, 0), GRPPOINT(15, 0, 0, 0)), limb->GetParent());
    }
  }
  // Registration runs only when every limb line was placed; the root is parented to the skinned
  // element's node.
  if (ok) ok = Register(object, root, u"Debug Object::Skin::%s", skin->GetName()->Get(), element->GetNode(), "PNK");
  if (!ok)
  {
    delete object;
    return nullptr;
  }
  return object;
}

void GRPVISUALDEBUGGER::AddDebugObjects(uint32_t flags)
{
  if (!scene) return;
  XVECTOR<GRPOBJECT*>* objects = scene->GetObjects();
  XVECTOR<GRPNODE*>* nodes = scene->GetNodes();
  // Register adds each new debug object to the scene's object list, so this fixed count keeps the
  // loop to objects present at the start, and nnodes does the same for locators.
  const uint32_t nobjects = objects->GetSize();
  const uint32_t nnodes = nodes->GetSize();
  // Lights and cameras are read before anything is built too: a debug
  // object adds neither, but the count stays fixed all the same.
  for (uint32_t o = 0; o < nobjects; o++)
  {
    GRPOBJECT* object = objects->Get(o);
    if (!object) continue;
    // Results are dropped: a subject whose debug object fails simply gets none.
    if (flags & GRPVISUALDEBUGGER_FLAG_BOUNDINGBOX) CreateBoundingBoxObject(object);
    if (flags & GRPVISUALDEBUGGER_FLAG_SKIN)
    {
      XVECTOR<GRPELEMENT*>* elements = object->GetElements();
      for (uint32_t e = 0; e < elements->GetSize(); e++)
      {
        // Each skinned element gets a skin object of its own.
        if (elements->Get(e)->GetSkin()) CreateSkinObject(elements->Get(e));
      }
    }
    if (flags & GRPVISUALDEBUGGER_FLAG_NORMALS) CreateNormalViewerObject(object);
  }
  if (flags & GRPVISUALDEBUGGER_FLAG_LIGHT)
  {
    XVECTOR<GRPLIGHT*>* lights = scene->GetLights();
    const uint32_t n = lights->GetSize();
    for (uint32_t l = 0; l < n; l++) CreateLightLocatorObject(lights->Get(l));
  }
  if (flags & GRPVISUALDEBUGGER_FLAG_CAMERA)
  {
    XVECTOR<GRPCAMERA*>* cameras = scene->GetCameras();
    const uint32_t n = cameras->GetSize();
    for (uint32_t c = 0; c < n; c++) CreateCameraObject(cameras->Get(c));
  }
  if (flags & GRPVISUALDEBUGGER_FLAG_LOCATOR)
  {
    for (uint32_t n = 0; n < nnodes; n++) CreateLocatorObject(nodes->Get(n));
  }
  // The scene is made visible at the end whatever the flags, even when none were set.
  scene->SetVisible(1);
}

// ---- Curve plots ---------------------------------------------------------------------

GRPOBJECT* GRPVISUALDEBUGGER::CreateCurveGrid(GRPANIMATIONCONTROL* control)
{
  if (!control || !control->GetStack(0) || !scene) return nullptr;
  GRPOBJECT* object = new (std::nothrow) GRPOBJECT();
  if (!object) return nullptr;
  GRPNODE* root = scene->CreateNode();
  if (!root)
  {
    delete object;
    return nullptr;
  }
  object->SetNode(root);
  // Two axes: a vertical one from y -100 to 100 and a horizontal one from x 0 to 100.
  const float axes[12] = {0, -100, 0, 0, 100, 0, 0, 0, 0, 100, 0, 0};
  GRPELEMENT* first = CreateLines(axes, 4);
  std::vector<float> grid;
  // Steps of 10: lines across x 0 to 100 at each y from -100 to 90 except 0, and lines across y
  // -100 to 100 at each x from 10 to 90, giving 19 plus 9 lines and 56 vertices.
  for (float v = -100.0f; v < 100.0f; v += 10.0f)
  {
    if (v != 0.0f) AddSegment(grid, 0, v, 0, 100, v, 0);
    if (v > 0.0f) AddSegment(grid, v, -100, 0, v, 100, 0);
  }
  GRPELEMENT* second = CreateLines(grid.data(), static_cast<uint32_t>(grid.size() / 3));
  if (!first || !second)
  {
    delete first;
    delete second;
    delete object;
    return nullptr;
  }
  // The grid takes program GRY; the axes keep BAS from CreateLines.
  second->SetProgram(Program("GRY"));
  Place(object, first, root);
  Place(object, second, root);
  return object;
}

GRPELEMENT* GRPVISUALDEBUGGER::CreateCurveElement(GRPANIMATIONCURVE* curve, GRPANIMATIONCONTROL* control)
{
  if (!curve || !control) return nullptr;
  GRPANIMATIONSTACK* stack = control->GetStack(0);
  if (!stack) return nullptr;
  const uint64_t start = static_cast<uint64_t>(stack->GetLocalStart());
  const uint64_t end = static_cast<uint64_t>(stack->GetEndTime());
  const uint64_t frames = control->GetFrameCount();
  std::vector<float> out;
  // With zero frames out stays empty and an element with no vertices is still returned.
  if (frames > 0)
  {
    // Example: a stack from 0 to 1000 ticks over 10 frames gives 100 ticks per frame, so each step
    // samples at t and t + 50 and draws a segment half a frame wide.
    const double ticksperframe = static_cast<double>(end - start) / static_cast<double>(frames);
    uint64_t t = start;
    // Two vertices per half frame: stop before the mesh outgrows its
    // 16-bit indices.
    for (double x = 0.0; static_cast<double>(frames) > x && out.size() / 3 + 2 <= GRPMESH_MAXVERTICES; x += 0.5)
    {
      curve->Update(static_cast<int64_t>(t));
      const float y1 = curve->GetValue();
      // The half-frame step is truncated to whole ticks, and t moves to t2 so each segment starts
      // where the last one ended.
      const uint64_t t2 = t + static_cast<uint64_t>(ticksperframe * 0.5);
      curve->Update(static_cast<int64_t>(t2));
      const float y2 = curve->GetValue();
      AddSegment(out, static_cast<float>(x), y1, 0, static_cast<float>(x + 0.5), y2, 0);
      t = t2;
    }
  }
  GRPELEMENT* element = CreateLines(out.data(), static_cast<uint32_t>(out.size() / 3));
  if (!element) return nullptr;
  const XSTRING* name = curve->GetName();
  const char* program = "GRY";
  // The first tag found, ignoring case, picks the program; a name matching none keeps GRY.
  if (ContainsNoCase(name, u"d|X")) program = "RED";
  else if (ContainsNoCase(name, u"d|Y")) program = "GRN";
  else if (ContainsNoCase(name, u"d|Z")) program = "BLU";
  else if (ContainsNoCase(name, u"d|Visibility")) program = "BAS";
  element->SetProgram(Program(program));
  return element;
}
