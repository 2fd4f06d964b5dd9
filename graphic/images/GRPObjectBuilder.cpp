/*
 * A lazily created singleton that builds generated geometry. It makes a unit cube mesh cached in
 * the object library, planes built from side tables, and elements loaded from vertex arrays for
 * lines, quadratic curves, ellipses and points. It also makes a two-triangle quad and provides the
 * point predicates used by the polygon ear clipping. The builder owns the font manager and a
 * platform mutex, and Lock and UnLock fall back to a standard mutex when no platform mutex exists.
 * Construction runs Clean and then Ini. Destruction deletes the font manager, the element list,
 * the object library instance and the lock, in that order.
 */
#include "GRPObjectBuilder.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "GRPFont.h"
#include "GRPObjectBuilderAlgorithm.h"
#include "base/XFactory.h"
#include "base/XMutex.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPObjectLibrary.h"
#include "graphic/scene/GRPRenderServices.h"

GRPOBJECTBUILDER* GRPOBJECTBUILDER::instance = nullptr;

// ---- Instance ------------------------------------------------------------------

GRPOBJECTBUILDER* GRPOBJECTBUILDER::GetInstance()
{
  // The first call creates the builder; if that allocation fails, null is returned and a later
  // call tries again.
  if (!instance) instance = new (std::nothrow) GRPOBJECTBUILDER();
  return instance;
}

void GRPOBJECTBUILDER::DelInstance()
{
  // The instance is reset before the delete, so a second DelInstance deletes nothing and a later
  // GetInstance builds a fresh builder.
  GRPOBJECTBUILDER* current = instance;
  instance = nullptr;
  delete current;
}

GRPOBJECTBUILDER::GRPOBJECTBUILDER() : fontmanager(nullptr), lock(nullptr)
{
  // Clean leaves lock null, so the delete at the start of Ini is a no-op on first use.
  Clean();
  Ini();
}

GRPOBJECTBUILDER::~GRPOBJECTBUILDER()
{
  delete fontmanager;
  fontmanager = nullptr;
  elements.DeleteContents();
  elements.DeleteAll();
  GRPOBJECTLIBRARY::DelInstance();
  delete lock;
  lock = nullptr;
  End();
}

void GRPOBJECTBUILDER::Ini()
{
  delete lock;
  // Without a factory, lock stays null and Lock and UnLock use the fallback mutex.
  lock = xfactory ? xfactory->Create_Mutex() : nullptr;
  IniFontManager();
}

GRPFONTMANAGER* GRPOBJECTBUILDER::IniFontManager()
{
  // A repeated Ini keeps the font manager that already exists.
  if (!fontmanager) fontmanager = new (std::nothrow) GRPFONTMANAGER();
  return fontmanager;
}

void GRPOBJECTBUILDER::End()
{
  delete lock;
  Clean();
}

void GRPOBJECTBUILDER::Clean()
{
  // Clean only drops the pointers and deletes nothing; End deletes the lock before calling it.
  fontmanager = nullptr;
  lock = nullptr;
}

void GRPOBJECTBUILDER::Lock()
{
  // Without a platform mutex the conversions still run one at a time.
  if (lock)
    lock->Lock();
  else
    fallbacklock.lock();
}

void GRPOBJECTBUILDER::UnLock()
{
  if (lock)
    lock->UnLock();
  else
    fallbacklock.unlock();
}

// ---- Primitives ----------------------------------------------------------------

namespace
{
// One side of a cube or plane: where a corner of texture coordinate (u, v)
// lies, its normal, and two triangles given by the (u, v) of their corners.
struct SIDE
{
  // Maps a texture coordinate (u, v) in [0, 1] to the corner's position on the side.
  GRPPOINT (*place)(float u, float v);
  float normal[3];
  float triangles[2][3][2];
};

// Appends the side's two faces, each corner with position, texture
// coordinate and normal.
bool AddSide(const SIDE& side, XVECTOR<GRPFACE*>* faces)
{
  for (const auto& triangle : side.triangles)
  {
    GRPFACE* face = new (std::nothrow) GRPFACE();
    if (!face) return false;
    for (int k = 0; k < 3; k++)
    {
      const float u = triangle[k][0];
      const float v = triangle[k][1];
      face->AddVertex(new GRPPOINT(side.place(u, v)));
      face->texturecoordinates[k] = new GRPPOINT(u, v, 0.0f);
      face->normals[k] = new GRPPOINT(side.normal[0], side.normal[1], side.normal[2]);
    }
    // When Add fails, only this face is deleted; faces added earlier stay in the vector for the
    // caller's DeleteFaces.
    if (!faces->Add(face))
    {
      delete face;
      return false;
    }
  }
  return true;
}

void DeleteFaces(XVECTOR<GRPFACE*>* faces)
{
  faces->DeleteContents();
  faces->DeleteAll();
}

// Each cube side spans -0.5 to 0.5 around the origin; on +Y, (u, v) = (1, 0) lands at (0.5, 0.5,
// 0.5). The plane table below spans -1 to 1 instead.
const SIDE CUBESIDES[6] = {
    // +Y: u = x + 0.5, v = 0.5 - z
    {[](float u, float v) { return GRPPOINT(u - 0.5f, 0.5f, 0.5f - v); },
     {0, 1, 0},
     {{{0, 0}, {1, 0}, {0, 1}}, {{1, 0}, {1, 1}, {0, 1}}}},
    // -Z: u = 0.5 - x, v = y + 0.5
    {[](float u, float v) { return GRPPOINT(0.5f - u, v - 0.5f, -0.5f); },
     {0, 0, -1},
     {{{1, 1}, {0, 1}, {1, 0}}, {{0, 1}, {0, 0}, {1, 0}}}},
    // +Z: u = x + 0.5, v = y + 0.5
    {[](float u, float v) { return GRPPOINT(u - 0.5f, v - 0.5f, 0.5f); },
     {0, 0, 1},
     {{{0, 1}, {0, 0}, {1, 1}}, {{1, 1}, {0, 0}, {1, 0}}}},
    // +X: u = 0.5 - z, v = y + 0.5
    {[](float u, float v) { return GRPPOINT(0.5f, v - 0.5f, 0.5f - u); },
     {1, 0, 0},
     {{{0, 1}, {1, 0}, {1, 1}}, {{0, 1}, {0, 0}, {1, 0}}}},
    // -X: u = 0.5 - z, v = y + 0.5
    {[](float u, float v) { return GRPPOINT(-0.5f, v - 0.5f, 0.5f - u); },
     {-1, 0, 0},
     {{{0, 1}, {1, 1}, {1, 0}}, {{0, 1}, {1, 0}, {0, 0}}}},
    // -Y: u = 0.5 - x, v = 0.5 - z
    {[](float u, float v) { return GRPPOINT(0.5f - u, -0.5f, 0.5f - v); },
     {0, -1, 0},
     {{{1, 1}, {0, 1}, {1, 0}}, {{0, 0}, {1, 0}, {0, 1}}}},
};

// Front and back of the three plane orientations: z = 0, x = 0, y = 0.
const SIDE PLANESIDES[3][2] = {
    {{[](float u, float v) { return GRPPOINT(2 * u - 1, 2 * v - 1, 0.0f); },
      {0, 0, 1},
      {{{0, 1}, {0, 0}, {1, 1}}, {{1, 1}, {0, 0}, {1, 0}}}},
     {[](float u, float v) { return GRPPOINT(1 - 2 * u, 2 * v - 1, 0.0f); },
      {0, 0, -1},
      {{{1, 1}, {0, 1}, {1, 0}}, {{0, 1}, {0, 0}, {1, 0}}}}},
    {{[](float u, float v) { return GRPPOINT(0.0f, 2 * v - 1, 2 * u - 1); },
      {-1, 0, 0},
      {{{1, 1}, {0, 1}, {0, 0}}, {{1, 1}, {0, 0}, {1, 0}}}},
     {[](float u, float v) { return GRPPOINT(0.0f, 2 * v - 1, 1 - 2 * u); },
      {1, 0, 0},
      {{{0, 1}, {1, 0}, {1, 1}}, {{0, 1}, {0, 0}, {1, 0}}}}},
    {{[](float u, float v) { return GRPPOINT(2 * u - 1, 0.0f, 1 - 2 * v); },
      {0, 1, 0},
      {{{0, 0}, {1, 0}, {0, 1}}, {{1, 0}, {1, 1}, {0, 1}}}},
     {[](float u, float v) { return GRPPOINT(1 - 2 * u, 0.0f, 1 - 2 * v); },
      {0, -1, 0},
      {{{1, 1}, {0, 1}, {1, 0}}, {{0, 0}, {1, 0}, {0, 1}}}}},
};

// An element of its own mesh loaded from the arrays; null on failure.
GRPELEMENT* LoadElement(uint32_t count, const float* positions, const float* normals, const float* texturecoordinates)
{
  GRPELEMENT* element = GRPOBJECTBUILDERALGORITHM::NewElement();
  if (!element) return nullptr;
  // A failed load deletes the half-built element, so the caller gets either a loaded element or
  // null.
  if (!element->GetMesh()->LoadModel(count, positions, normals, texturecoordinates))
  {
    delete element;
    return nullptr;
  }
  return element;
}

// Vertex arrays of a small generated element.
struct VERTEXARRAYS
{
  // The trailing () zero-fills each array; any allocation may fail, so Valid must be checked
  // before Set.
  explicit VERTEXARRAYS(uint32_t count)
      : positions(new (std::nothrow) float[3 * count]()),
        normals(new (std::nothrow) float[3 * count]()),
        texturecoordinates(new (std::nothrow) float[2 * count]())
  {
  }
  ~VERTEXARRAYS()
  {
    delete[] positions;
    delete[] normals;
    delete[] texturecoordinates;
  }
  bool Valid() const { return positions && normals && texturecoordinates; }
  void Set(uint32_t i, float x, float y, float z, float u, float v)
  {
    positions[3 * i] = x;
    positions[3 * i + 1] = y;
    positions[3 * i + 2] = z;
    // Every vertex of these generated elements gets the normal +z.
    normals[3 * i] = 0.0f;
    normals[3 * i + 1] = 0.0f;
    normals[3 * i + 2] = 1.0f;
    texturecoordinates[2 * i] = u;
    texturecoordinates[2 * i + 1] = v;
  }

  float* positions;
  float* normals;
  float* texturecoordinates;
};
}  // namespace

GRPMESH* GRPOBJECTBUILDER::cube()
{
  GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
  if (!library) return nullptr;
  // After the first successful build, every call returns the same registered mesh.
  if (GRPMESH* cached = library->FindMesh(GRPOBJECTBUILDER_CUBENAME)) return cached;

  GRPMESH* mesh = new (std::nothrow) GRPMESH();
  if (!mesh) return nullptr;
  XVECTOR<GRPFACE*> faces;
  bool built = true;
  for (const SIDE& side : CUBESIDES) built = built && AddSide(side, &faces);
  // The && stops AddSide after the first failure, and registering the mesh in the library is the
  // last step.
  if (!built || !mesh->SetFaces(&faces) || !library->AddMesh(GRPOBJECTBUILDER_CUBENAME, mesh))
  {
    DeleteFaces(&faces);
    delete mesh;
    return nullptr;
  }
  // The local face list is freed on success just as on failure.
  DeleteFaces(&faces);
  return mesh;
}

GRPELEMENT* GRPOBJECTBUILDER::CreatePlane(int orientation, bool backfaces)
{
  GRPELEMENT* element = GRPOBJECTBUILDERALGORITHM::NewElement();
  if (!element) return nullptr;

  // Orientation 1 picks the z = 0 plane, 2 the x = 0 plane, and any other value (0, for example)
  // the y = 0 plane.
  const SIDE* sides = PLANESIDES[orientation == 1 ? 0 : (orientation == 2 ? 1 : 2)];
  XVECTOR<GRPFACE*> faces;
  bool built = AddSide(sides[0], &faces);
  // The reverse-facing side is added only when backfaces is set, giving two or four faces.
  if (backfaces) built = built && AddSide(sides[1], &faces);
  if (!built || !element->GetMesh()->SetFaces(&faces))
  {
    DeleteFaces(&faces);
    delete element;
    return nullptr;
  }
  DeleteFaces(&faces);
  return element;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateElement(int count, const float* positions, const float* normals,
                                            const float* texturecoordinates)
{
  // A negative count is rejected before it is converted to unsigned.
  if (count < 0) return nullptr;
  GRPELEMENT* element = LoadElement(static_cast<uint32_t>(count), positions, normals, texturecoordinates);
  if (!element) return nullptr;
  // Only elements made through CreateElement (lines and curves) get the current program; ellipses
  // and points go through LoadElement and get none.
  element->SetProgram(GRPRENDERSERVICES::Get()->GetCurrentProgram());
  return element;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateLine(GRPPOINT a, GRPPOINT b)
{
  const float positions[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
  const float normals[6] = {0, 0, 1, 0, 0, 1};
  const float texturecoordinates[4] = {0, 0, 1, 1};
  return CreateElement(2, positions, normals, texturecoordinates);
}

GRPELEMENT* GRPOBJECTBUILDER::CreateCurve(GRPPOINT start, GRPPOINT end, GRPPOINT control, unsigned int segments)
{
  // Zero segments would divide by zero in the step, and the curve needs segments + 1 vertices,
  // which the limit keeps below GRPMESH_MAXVERTICES + 1.
  if (segments == 0 || segments >= GRPMESH_MAXVERTICES) return nullptr;
  VERTEXARRAYS arrays(segments + 1);
  if (!arrays.Valid()) return nullptr;
  const float step = 1.0f / static_cast<float>(segments);
  float t = 0.0f;
  // This is a quadratic Bezier curve; with segments = 2, t is 0, 0.5 and 1, giving start, then
  // 0.25·start + 0.5·control + 0.25·end, then end. Because t is accumulated in float, the last t
  // may not be exactly 1.
  for (uint32_t i = 0; i <= segments; i++, t += step)
  {
    const float a = (1.0f - t) * (1.0f - t);
    const float b = 2.0f * (1.0f - t) * t;
    const float c = t * t;
    // Z is always 0, whatever the z of the input points, and u follows t.
    arrays.Set(i, a * start.x + b * control.x + c * end.x, a * start.y + b * control.y + c * end.y, 0.0f, t, 0.0f);
  }
  return CreateElement(static_cast<int>(segments + 1), arrays.positions, arrays.normals, arrays.texturecoordinates);
}

GRPELEMENT* GRPOBJECTBUILDER::CreateEllipse(GRPPOINT centre, float radius, float xscale, unsigned int segments)
{
  if (segments == 0 || segments >= GRPMESH_MAXVERTICES) return nullptr;
  VERTEXARRAYS arrays(segments + 1);
  if (!arrays.Valid()) return nullptr;
  // Segments + 1 vertices make the last one repeat the first at 360 degrees; for example, 4
  // segments give 0, 90, 180, 270 and 360.
  const float step = 360.0f / static_cast<float>(segments);
  float degrees = 0.0f;
  for (uint32_t i = 0; i <= segments; i++, degrees += step)
  {
    // The constant converts degrees to radians.
    const float s = sinf(degrees * 0.017453292f);
    const float c = cosf(degrees * 0.017453292f);
    // The centre is added before scaling, so centre (1, 0), radius 2 and xscale 1 give, at 0
    // degrees, x = 2·(0 + 1) = 2 and y = 2·(1 + 0) = 2.
    arrays.Set(i, xscale * radius * (s + centre.x), radius * (c + centre.y), centre.z, (1.0f - s) / 2.0f,
               (c + 1.0f) / 2.0f);
  }
  return LoadElement(segments + 1, arrays.positions, arrays.normals, arrays.texturecoordinates);
}

GRPELEMENT* GRPOBJECTBUILDER::CreateCircle(GRPPOINT centre, float radius, unsigned int segments)
{
  return CreateEllipse(centre, radius, 1.0f, segments);
}

GRPELEMENT* GRPOBJECTBUILDER::CreatePoint()
{
  const float zero[3] = {0.0f, 0.0f, 0.0f};
  // One zero array serves as the position, the normal and the texture coordinate of the single
  // vertex.
  return LoadElement(1, zero, zero, zero);
}

GRPELEMENT* GRPOBJECTBUILDER::CreateQuad()
{
  GRPELEMENT* element = GRPOBJECTBUILDERALGORITHM::NewElement();
  if (!element) return nullptr;
  element->SetRenderPriority(400);

  // The corners run counter-clockwise from bottom-left, the two triangles share the 0–2 diagonal,
  // and (x + 1) / 2 maps -1..1 to texture 0..1.
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
  XVECTOR<GRPFACE*>* faces = element->GetMesh()->GetFaces();
  for (const auto& triangle : triangles)
  {
    GRPFACE* face = new (std::nothrow) GRPFACE();
    // The face is added to the mesh's list before its corners are filled; if Add fails, the
    // unlisted face is deleted together with the element.
    if (!face || !faces->Add(face))
    {
      delete face;
      delete element;
      return nullptr;
    }
    for (int k = 0; k < 3; k++)
    {
      const int index = triangle[k];
      face->AddVertex(new GRPPOINT(corners[index][0], corners[index][1], 0.0f, index));
      face->texturecoordinates[k] = new GRPPOINT((corners[index][0] + 1) / 2, (corners[index][1] + 1) / 2, 0.0f);
      face->vertexindices[k] = static_cast<uint32_t>(index);
    }
    face->normal = GRPVECTOR(0.0f, 0.0f, 1.0f);
  }
  if (!element->GetMesh()->SetFaceBuffers())
  {
    delete element;
    return nullptr;
  }
  return element;
}

// ---- Predicates of the ear clipping ----------------------------------------------

void GRPOBJECTBUILDER::GetExtremePoints(XVECTOR<GRPPOINT*>* polygon, GRPPOINT** maxy, GRPPOINT** minx,
                                        GRPPOINT** miny, GRPPOINT** maxx)
{
  // With a null or empty polygon the outputs are left untouched, so callers must set them
  // beforehand.
  if (!polygon || polygon->IsEmpty()) return;
  GRPPOINT* top = polygon->GetUnchecked(0);
  GRPPOINT* left = top;
  GRPPOINT* bottom = top;
  GRPPOINT* right = top;
  for (uint32_t c = 1; c < polygon->GetSize(); c++)
  {
    GRPPOINT* p = polygon->GetUnchecked(c);
    if (!p) continue;
    // The comparisons are strict, so when several points tie, the earliest one wins.
    if (p->y > top->y) top = p;
    if (p->x < left->x) left = p;
    if (p->y < bottom->y) bottom = p;
    if (p->x > right->x) right = p;
  }
  if (maxy) *maxy = top;
  if (minx) *minx = left;
  if (miny) *miny = bottom;
  if (maxx) *maxx = right;
}

bool GRPOBJECTBUILDER::GetAdjacentPoints(XVECTOR<GRPPOINT*>* polygon, GRPPOINT* vertex, GRPPOINT** next,
                                         GRPPOINT** previous, int* count, int* nextindex, int* previousindex)
{
  if (!polygon) return false;
  const int i = polygon->Find(vertex);
  // A vertex that is not in the polygon returns false and leaves every output unchanged.
  if (i < 0) return false;
  const int n = static_cast<int>(polygon->GetSize());
  // The indices wrap around; with i = 0 and n = 4, after is 1 and before is 3.
  const int after = (i + 1) % n;
  const int before = (n + i - 1) % n;
  if (next) *next = polygon->GetUnchecked(static_cast<uint32_t>(after));
  if (previous) *previous = polygon->GetUnchecked(static_cast<uint32_t>(before));
  if (count) *count = n;
  if (nextindex) *nextindex = after;
  if (previousindex) *previousindex = before;
  return true;
}

bool GRPOBJECTBUILDER::IsPointOnSegment(const GRPPOINT* a, const GRPPOINT* b, const GRPPOINT* q)
{
  return TestPointOnSegment(a, b, q);
}

bool GRPOBJECTBUILDER::IsPointInTriangle(const GRPPOINT* q, const GRPPOINT* a, const GRPPOINT* b, const GRPPOINT* c)
{
  return TestPointInTriangle(q, a, b, c);
}
