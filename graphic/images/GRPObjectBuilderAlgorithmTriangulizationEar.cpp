#include <algorithm>
#include <cmath>
#include <new>

#include "GRPObjectBuilder.h"
#include "GRPObjectBuilderAlgorithm.h"
#include "GRPShape.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMatrix.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPSpline.h"

namespace
{
constexpr float EPSILON = 1e-9f;

// Bounds of a candidate ear used to skip points that cannot lie in it. Only
// made for triangles whose corner angle at the ear is not tiny: there the
// in-triangle arithmetic is well conditioned, so a point the box test
// rejects would be rejected by the full test as well.
struct EARBOX
{
  bool usable = false;
  float minx = 0.0f;
  float miny = 0.0f;
  float maxx = 0.0f;
  float maxy = 0.0f;

  EARBOX(const GRPPOINT* v, const GRPPOINT* n, const GRPPOINT* p)
  {
    const double ex = p->x - v->x, ey = p->y - v->y, ez = p->z - v->z;
    const double fx = n->x - v->x, fy = n->y - v->y, fz = n->z - v->z;
    const double dee = ex * ex + ey * ey + ez * ez;
    const double dff = fx * fx + fy * fy + fz * fz;
    const double def = ex * fx + ey * fy + ez * fz;
    const double den = dee * dff - def * def;
    if (!(den > 1e-3 * dee * dff) || !std::isfinite(den)) return;
    minx = std::min({v->x, n->x, p->x});
    maxx = std::max({v->x, n->x, p->x});
    miny = std::min({v->y, n->y, p->y});
    maxy = std::max({v->y, n->y, p->y});
    const float margin = 1e-3f * std::max(maxx - minx, maxy - miny) + 1e-6f;
    minx -= margin;
    miny -= margin;
    maxx += margin;
    maxy += margin;
    usable = std::isfinite(minx) && std::isfinite(maxx) && std::isfinite(miny) && std::isfinite(maxy);
  }

  bool Excludes(const GRPPOINT* q) const
  {
    return usable && (q->x < minx || q->x > maxx || q->y < miny || q->y > maxy);
  }
};

}  // namespace

GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR(GRPOBJECTBUILDER* owner)
    : facenormal(0.0f, 0.0f, 1.0f), zoffset(1.0f)
{
  builder = owner;
}

GRPELEMENT* GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::Execute(GRPSHAPE* shape)
{
  GRPELEMENT* element = NewElement();
  if (!element) return nullptr;
  GRPMESH* mesh = element->GetMesh();

  GRPSPLINE* contour = shape ? shape->GetSpline(0) : nullptr;
  const uint32_t n = contour ? contour->GetNAnchors() : 0;
  if (n < 3) return element;

  XVECTOR<GRPPOINT*> polygon;
  polygon.SetGrowStep(n);
  auto freepolygon = [&polygon]() {
    polygon.DeleteContents();
    polygon.DeleteAll();
  };
  for (uint32_t i = 0; i + 1 < n; i++)
  {
    const GRPANCHORPOINT* anchor = contour->GetAnchor(i);
    if (!anchor) continue;
    GRPPOINT* point = new (std::nothrow) GRPPOINT(anchor->value.x, anchor->value.y, anchor->value.z, static_cast<int>(i));
    if (!point)
    {
      freepolygon();
      delete element;
      return nullptr;
    }
    if (!polygon.Add(point)) delete point;
  }

  mesh->SetIndexCounter(static_cast<int32_t>(n - 1));
  mesh->GetFaces()->SetGrowStep(n);
  if (!ClipEars(&polygon, mesh->GetFaces()))
  {
    freepolygon();
    delete element;
    return nullptr;
  }
  freepolygon();
  return element;
}

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::IsEar(XVECTOR<GRPPOINT*>* polygon, GRPPOINT* vertex)
{
  if (!builder || !polygon || !vertex) return false;

  GRPPOINT* next = nullptr;
  GRPPOINT* previous = nullptr;
  int count = 0;
  int nextindex = 0;
  int previousindex = 0;
  if (!builder->GetAdjacentPoints(polygon, vertex, &next, &previous, &count, &nextindex, &previousindex)) return false;
  if (!next || !previous) return false;

  // Clockwise contours give convex vertices a negative turn; straight ones
  // (0) pass. The turn is formed in double and compared relative to the two
  // sides, so a slightly reflex vertex of a small contour (a glyph outline
  // is a fraction of a unit across) is not taken for a straight one.
  const double ux = static_cast<double>(vertex->x) - previous->x;
  const double uy = static_cast<double>(vertex->y) - previous->y;
  const double vx = static_cast<double>(next->x) - previous->x;
  const double vy = static_cast<double>(next->y) - previous->y;
  const double turn = ux * vy - uy * vx;
  const double sides = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
  if (turn > 0.0 && turn >= static_cast<double>(EPSILON) * sides) return false;

  const EARBOX box(vertex, next, previous);
  for (int q = 0; q < count; q++)
  {
    if (q == nextindex || q == previousindex) continue;
    const GRPPOINT* point = polygon->GetUnchecked(static_cast<uint32_t>(q));
    if (!point || box.Excludes(point)) continue;
    if (builder->IsPointInTriangle(point, vertex, next, previous)) return false;
  }
  return true;
}

int GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::ClipStep(XVECTOR<GRPPOINT*>* polygon, XVECTOR<GRPFACE*>* faces)
{
  GRPPOINT* maxy = nullptr;
  GRPPOINT* minx = nullptr;
  GRPPOINT* miny = nullptr;
  GRPPOINT* maxx = nullptr;
  builder->GetExtremePoints(polygon, &maxy, &minx, &miny, &maxx);

  GRPPOINT* ear = nullptr;
  GRPPOINT* candidates[4] = {minx, maxx, maxy, miny};
  for (GRPPOINT* candidate : candidates)
  {
    if (candidate && IsEar(polygon, candidate))
    {
      ear = candidate;
      break;
    }
  }
  if (!ear)
  {
    // The last ear in index order: the first one found from the end.
    for (uint32_t c = polygon->GetSize(); c > 0 && !ear; c--)
    {
      GRPPOINT* candidate = polygon->GetUnchecked(c - 1);
      if (IsEar(polygon, candidate)) ear = candidate;
    }
  }

  if (!ear)
  {
    if (minx && polygon->Delete(minx)) delete minx;
    if (polygon->GetSize() < 3) return -1;
    return 1;
  }

  GRPPOINT* next = nullptr;
  GRPPOINT* previous = nullptr;
  int count = 0;
  int nextindex = 0;
  int previousindex = 0;
  builder->GetAdjacentPoints(polygon, ear, &next, &previous, &count, &nextindex, &previousindex);
  const bool repeated = (!next || !previous) || (ear->x == previous->x && ear->y == previous->y) ||
                        (ear->x == next->x && ear->y == next->y);
  if (!repeated)
  {
    GRPFACE* face = new (std::nothrow) GRPFACE();
    if (face)
    {
      const bool front = facenormal.z > 0.0f;
      const GRPPOINT* corners[3] = {ear, front ? previous : next, front ? next : previous};
      const float nz = front ? 1.0f : -1.0f;
      for (int k = 0; k < 3; k++)
      {
        face->AddVertex(new GRPPOINT(corners[k]->x, corners[k]->y, corners[k]->z + zoffset, corners[k]->tag));
        face->normals[k] = new GRPPOINT(0.0f, 0.0f, nz);
        face->vertexindices[k] = static_cast<uint32_t>(corners[k]->tag);
      }
      face->normal = GRPVECTOR(0.0f, 0.0f, 1.0f);
      if (!faces->Add(face)) delete face;
    }
  }

  if (polygon->Delete(ear)) delete ear;
  return polygon->GetSize() >= 3 ? 1 : 0;
}

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::ClipEars(XVECTOR<GRPPOINT*>* polygon, XVECTOR<GRPFACE*>* faces)
{
  if (!builder || !polygon || !faces) return false;
  // Each step removes one point, so the loop ends after at most as many
  // steps as the polygon has points.
  for (bool first = true;; first = false)
  {
    const int result = ClipStep(polygon, faces);
    // Only the failure of the first step is the caller's failure; a later
    // step that runs out of points just ends the clipping.
    if (result < 0) return !first;
    if (result == 0) return true;
  }
}

float GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::DotProduct(float x1, float y1, float x0, float y0, float x2,
                                                              float y2)
{
  return (x1 - x0) * (x2 - x0) + (y1 - y0) * (y2 - y0);
}

float GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::CrossProduct(float x1, float y1, float x0, float y0, float x2,
                                                                float y2)
{
  return (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
}

float GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::GetAngle(const GRPPOINT* from, const GRPPOINT* to)
{
  if (!from || !to) return 0.0f;
  float angle = atan2f(to->y - from->y, to->x - from->x) * 57.295776f;
  if (angle < 0.0f) angle += 360.0f;
  return angle;
}
