#include <algorithm>
#include <cmath>
#include <new>
#include <queue>
#include <vector>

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

// The polygon of an indexed clipping: its points in their order as a ring
// of the ones still there, heaps that give the extreme points the plain scan
// would pick (the first in order among equals), and a grid of the points so
// that the test for points inside a candidate ear looks only at the cells
// under the ear's bounds. Removed points stay in the grid and the heaps and
// are passed over.
class EARINDEX
{
 public:
  explicit EARINDEX(XVECTOR<GRPPOINT*>* polygon)
      : size(polygon->GetSize()),
        points(size),
        next(size),
        previous(size),
        alive(size, 1),
        count(size),
        top(ByKey{this, Key::MAXY}),
        left(ByKey{this, Key::MINX}),
        bottom(ByKey{this, Key::MINY}),
        right(ByKey{this, Key::MAXX})
  {
    for (uint32_t c = 0; c < size; c++)
    {
      points[c] = polygon->GetUnchecked(c);
      next[c] = (c + 1) % size;
      previous[c] = (c + size - 1) % size;
    }
    for (uint32_t c = 0; c < size; c++)
    {
      top.push(c);
      left.push(c);
      bottom.push(c);
      right.push(c);
    }
    BuildGrid();
  }

  uint32_t Count() const { return count; }
  GRPPOINT* Point(uint32_t id) const { return points[id]; }
  uint32_t Next(uint32_t id) const { return next[id]; }
  uint32_t Previous(uint32_t id) const { return previous[id]; }
  // The last point in order still there.
  uint32_t Last() const { return previous[first]; }
  uint32_t First() const { return first; }

  uint32_t MaxY() { return Front(top); }
  uint32_t MinX() { return Front(left); }
  uint32_t MinY() { return Front(bottom); }
  uint32_t MaxX() { return Front(right); }

  void Remove(uint32_t id)
  {
    alive[id] = 0;
    next[previous[id]] = next[id];
    previous[next[id]] = previous[id];
    if (first == id) first = next[id];
    count--;
  }

  // Calls visit(id) for every point still there that may lie in the box;
  // stops and answers false as soon as visit does.
  template <typename VISIT>
  bool ForEachNear(float minx, float miny, float maxx, float maxy, VISIT visit) const
  {
    const uint32_t x0 = Column(minx), x1 = Column(maxx);
    const uint32_t y0 = Row(miny), y1 = Row(maxy);
    for (uint32_t y = y0; y <= y1; y++)
    {
      for (uint32_t x = x0; x <= x1; x++)
      {
        const uint32_t cell = y * columns + x;
        for (uint32_t k = cellstart[cell]; k < cellstart[cell + 1]; k++)
        {
          const uint32_t id = cellpoints[k];
          if (alive[id] && !visit(id)) return false;
        }
      }
    }
    return true;
  }

  // Calls visit(id) for every point still there, in order.
  template <typename VISIT>
  bool ForEach(VISIT visit) const
  {
    uint32_t id = first;
    for (uint32_t c = 0; c < count; c++, id = next[id])
    {
      if (!visit(id)) return false;
    }
    return true;
  }

  // Leaves in the polygon the points still there, in order, and deletes the
  // others.
  void Compact(XVECTOR<GRPPOINT*>* polygon)
  {
    polygon->DeleteAll();
    for (uint32_t id = 0; id < size; id++)
    {
      if (alive[id])
        polygon->Add(points[id]);
      else
        delete points[id];
    }
  }

 private:
  enum class Key
  {
    MAXY,
    MINX,
    MINY,
    MAXX
  };
  // Heap order: the point the plain scan keeps comes first, the one with
  // the extreme value, among equal values the first in order (equal as
  // float comparison has it, so -0 and 0 are equal).
  struct ByKey
  {
    const EARINDEX* index;
    Key key;
    // True when a comes after b.
    bool operator()(uint32_t a, uint32_t b) const
    {
      const float va = Value(index->points[a]), vb = Value(index->points[b]);
      if (va == vb) return a > b;
      const bool greater = va > vb;
      return (key == Key::MAXY || key == Key::MAXX) ? !greater : greater;
    }
    float Value(const GRPPOINT* p) const { return (key == Key::MAXY || key == Key::MINY) ? p->y : p->x; }
  };
  using HEAP = std::priority_queue<uint32_t, std::vector<uint32_t>, ByKey>;

  uint32_t Front(HEAP& heap)
  {
    while (!alive[heap.top()]) heap.pop();
    return heap.top();
  }

  void BuildGrid()
  {
    float minx = points[0]->x, maxx = minx, miny = points[0]->y, maxy = miny;
    for (const GRPPOINT* p : points)
    {
      minx = std::min(minx, p->x);
      maxx = std::max(maxx, p->x);
      miny = std::min(miny, p->y);
      maxy = std::max(maxy, p->y);
    }
    // About one point a cell.
    columns = rows = std::max<uint32_t>(1, static_cast<uint32_t>(std::sqrt(static_cast<double>(size))));
    originx = minx;
    originy = miny;
    scalex = maxx > minx ? columns / (static_cast<double>(maxx) - minx) : 0.0;
    scaley = maxy > miny ? rows / (static_cast<double>(maxy) - miny) : 0.0;
    cellstart.assign(static_cast<size_t>(columns) * rows + 1, 0);
    std::vector<uint32_t> cellof(size);
    for (uint32_t id = 0; id < size; id++)
    {
      cellof[id] = Row(points[id]->y) * columns + Column(points[id]->x);
      cellstart[cellof[id] + 1]++;
    }
    for (size_t c = 1; c < cellstart.size(); c++) cellstart[c] += cellstart[c - 1];
    cellpoints.resize(size);
    std::vector<uint32_t> fill(cellstart.begin(), cellstart.end() - 1);
    for (uint32_t id = 0; id < size; id++) cellpoints[fill[cellof[id]]++] = id;
  }

  // Cells of a coordinate: monotonic in it, so the cells between those of a
  // box's edges hold every point in the box.
  static uint32_t Cell(float value, double origin, double scale, uint32_t cells)
  {
    const double at = std::floor((static_cast<double>(value) - origin) * scale);
    if (!(at > 0.0)) return 0;
    if (at >= cells - 1) return cells - 1;
    return static_cast<uint32_t>(at);
  }
  uint32_t Column(float x) const { return Cell(x, originx, scalex, columns); }
  uint32_t Row(float y) const { return Cell(y, originy, scaley, rows); }

  uint32_t size;
  std::vector<GRPPOINT*> points;
  std::vector<uint32_t> next;
  std::vector<uint32_t> previous;
  std::vector<uint8_t> alive;
  uint32_t count;
  uint32_t first = 0;
  HEAP top;
  HEAP left;
  HEAP bottom;
  HEAP right;
  uint32_t columns = 1;
  uint32_t rows = 1;
  double originx = 0.0;
  double originy = 0.0;
  double scalex = 0.0;
  double scaley = 0.0;
  std::vector<uint32_t> cellstart;
  std::vector<uint32_t> cellpoints;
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
  if (!ClipEarsIndexed(&polygon, mesh->GetFaces()))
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

  if (!IsConvexCorner(vertex, next, previous)) return false;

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

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::IsConvexCorner(const GRPPOINT* vertex, const GRPPOINT* next,
                                                                 const GRPPOINT* previous)
{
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
  return !(turn > 0.0 && turn >= static_cast<double>(EPSILON) * sides);
}

void GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::AddEarFace(const GRPPOINT* ear, const GRPPOINT* next,
                                                             const GRPPOINT* previous, XVECTOR<GRPFACE*>* faces)
{
  const bool repeated = (!next || !previous) || (ear->x == previous->x && ear->y == previous->y) ||
                        (ear->x == next->x && ear->y == next->y);
  if (repeated) return;
  GRPFACE* face = new (std::nothrow) GRPFACE();
  if (!face) return;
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
  AddEarFace(ear, next, previous, faces);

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

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::ClipEarsIndexed(XVECTOR<GRPPOINT*>* polygon,
                                                                  XVECTOR<GRPFACE*>* faces)
{
  if (!builder || !polygon || !faces) return false;
  const uint32_t size = polygon->GetSize();
  bool plain = size < 4;
  for (uint32_t c = 0; c < size && !plain; c++)
  {
    const GRPPOINT* p = polygon->GetUnchecked(c);
    plain = !p || !std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z);
  }
  if (plain) return ClipEars(polygon, faces);

  EARINDEX index(polygon);
  // Whether the point is an ear: the plain test, over the points near it.
  auto isear = [this, &index](uint32_t id) {
    const uint32_t n = index.Next(id), p = index.Previous(id);
    GRPPOINT* vertex = index.Point(id);
    GRPPOINT* next = index.Point(n);
    GRPPOINT* previous = index.Point(p);
    if (!IsConvexCorner(vertex, next, previous)) return false;
    const EARBOX box(vertex, next, previous);
    auto empty = [&](uint32_t q) {
      if (q == n || q == p) return true;
      const GRPPOINT* point = index.Point(q);
      return box.Excludes(point) || !builder->IsPointInTriangle(point, vertex, next, previous);
    };
    // Without usable bounds every point gets the full test, as in the plain
    // search.
    return box.usable ? index.ForEachNear(box.minx, box.miny, box.maxx, box.maxy, empty) : index.ForEach(empty);
  };

  // Each step removes one point; with fewer than four left the plain steps
  // finish (they are cheap there, and keep the plain search's last steps).
  while (index.Count() >= 4)
  {
    uint32_t ear = size;
    const uint32_t candidates[4] = {index.MinX(), index.MaxX(), index.MaxY(), index.MinY()};
    for (uint32_t candidate : candidates)
    {
      if (isear(candidate))
      {
        ear = candidate;
        break;
      }
    }
    if (ear == size)
    {
      // The last ear in order.
      uint32_t id = index.Last();
      for (uint32_t c = index.Count(); c > 0 && ear == size; c--, id = index.Previous(id))
      {
        if (isear(id)) ear = id;
      }
    }
    if (ear == size)
    {
      index.Remove(candidates[0]);
      continue;
    }
    AddEarFace(index.Point(ear), index.Point(index.Next(ear)), index.Point(index.Previous(ear)), faces);
    index.Remove(ear);
  }
  index.Compact(polygon);
  // At least one step was taken, so running out of points is no failure.
  while (ClipStep(polygon, faces) > 0)
  {
  }
  return true;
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
