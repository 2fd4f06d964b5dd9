#include <algorithm>
#include <cmath>
#include <new>
#include <queue>
#include <vector>

#include "base/XDebugCtrl.h"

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
  struct EDGE
  {
    double x, y, dx, dy, limit;
  };
  bool usable = false;
  bool lines = false;
  EDGE edges[3] = {};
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
    if (!usable) return;

    // The three edges as lines, each with the side the triangle lies on.
    // A point farther out than the rounding of the full test (its float
    // differences, relative to the coordinates' size, and its double
    // products, relative to the triangle's) can be neither inside nor on an
    // edge.
    const double scale = std::max({std::fabs(minx), std::fabs(maxx), std::fabs(miny), std::fabs(maxy)});
    const double size = std::max(maxx - minx, maxy - miny);
    const double far = 1e-3 * size + 1e-5 * scale + 1e-6;
    const GRPPOINT* corners[3] = {v, n, p};
    const double turn = (static_cast<double>(n->x) - v->x) * (static_cast<double>(p->y) - v->y) -
                        (static_cast<double>(n->y) - v->y) * (static_cast<double>(p->x) - v->x);
    const double side = turn > 0.0 ? 1.0 : -1.0;
    for (int k = 0; k < 3; k++)
    {
      const GRPPOINT* a = corners[k];
      const GRPPOINT* b = corners[(k + 1) % 3];
      EDGE& edge = edges[k];
      edge.x = a->x;
      edge.y = a->y;
      edge.dx = side * (static_cast<double>(b->x) - a->x);
      edge.dy = side * (static_cast<double>(b->y) - a->y);
      edge.limit = -far * std::sqrt(edge.dx * edge.dx + edge.dy * edge.dy);
    }
    lines = turn != 0.0 && std::isfinite(turn);
  }

  // True when the point lies clearly outside one of the edges: the full
  // test would find it neither inside nor on an edge.
  bool Outside(const GRPPOINT* q) const
  {
    if (!lines) return false;
    for (const EDGE& edge : edges)
    {
      const double cross = edge.dx * (static_cast<double>(q->y) - edge.y) - edge.dy * (static_cast<double>(q->x) - edge.x);
      if (cross < edge.limit) return true;
    }
    return false;
  }

  bool Excludes(const GRPPOINT* q) const
  {
    return usable && (q->x < minx || q->x > maxx || q->y < miny || q->y > maxy);
  }

  // Where the points the full test may find inside lie, for the index to
  // look at: the box above, or for a slender triangle its bounds widened by
  // the triangle's own size. There the full test forms its products in
  // double and refuses triangles flatter than it can resolve, so what it
  // finds inside lies within a small fraction of the triangle's size from
  // the corners' bounds, and points on an edge lie within the edge's bounds.
  // False when a corner is not finite.
  bool Query(const GRPPOINT* v, const GRPPOINT* n, const GRPPOINT* p, float bounds[4]) const
  {
    if (usable)
    {
      bounds[0] = minx, bounds[1] = miny, bounds[2] = maxx, bounds[3] = maxy;
      return true;
    }
    const float lowx = std::min({v->x, n->x, p->x}), highx = std::max({v->x, n->x, p->x});
    const float lowy = std::min({v->y, n->y, p->y}), highy = std::max({v->y, n->y, p->y});
    const float size = std::max(highx - lowx, highy - lowy);
    const float scale = std::max({std::fabs(lowx), std::fabs(highx), std::fabs(lowy), std::fabs(highy)});
    const float margin = size + 1e-5f * scale + 1e-6f;
    bounds[0] = lowx - margin, bounds[1] = lowy - margin, bounds[2] = highx + margin, bounds[3] = highy + margin;
    return std::isfinite(bounds[0]) && std::isfinite(bounds[1]) && std::isfinite(bounds[2]) && std::isfinite(bounds[3]);
  }
};

// The polygon of an indexed clipping: its points in their order as a ring
// of the ones still there, heaps that give the extreme points the plain scan
// would pick (the first in order among equals), and a grid of the points so
// that the test for points inside a candidate ear looks only at the cells
// under the ear's bounds. A removed point leaves its cell; it stays in the
// heaps and is passed over there.
class EARINDEX
{
 public:
  explicit EARINDEX(XVECTOR<GRPPOINT*>* polygon) : EARINDEX(polygon->GetSize(), [polygon](uint32_t c) {
    return polygon->GetUnchecked(c);
  })
  {
  }

  template <typename POINTAT>
  EARINDEX(uint32_t size, POINTAT pointat)
      : size(size),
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
      points[c] = pointat(c);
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
  // Points at the start, removed ones included (ids run below it).
  uint32_t Size() const { return size; }
  bool IsThere(uint32_t id) const { return alive[id] != 0; }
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
    // Out of its cell: the last point of the cell takes its place.
    const uint32_t cell = cellof[id];
    const uint32_t last = --cellend[cell];
    const uint32_t moved = cellpoints[last];
    cellpoints[slot[id]] = moved;
    slot[moved] = slot[id];
    cellpoints[last] = id;
    slot[id] = last;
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
        for (uint32_t k = cellstart[cell]; k < cellend[cell]; k++)
        {
          if (!visit(cellpoints[k])) return false;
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

  // The points still there, in order.
  template <typename VISIT>
  void ForEachLeft(VISIT visit) const
  {
    for (uint32_t id = 0; id < size; id++)
    {
      if (alive[id]) visit(points[id]);
    }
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
    cellof.resize(size);
    for (uint32_t id = 0; id < size; id++)
    {
      cellof[id] = Row(points[id]->y) * columns + Column(points[id]->x);
      cellstart[cellof[id] + 1]++;
    }
    for (size_t c = 1; c < cellstart.size(); c++) cellstart[c] += cellstart[c - 1];
    cellpoints.resize(size);
    slot.resize(size);
    cellend.assign(cellstart.begin(), cellstart.end() - 1);
    for (uint32_t id = 0; id < size; id++)
    {
      slot[id] = cellend[cellof[id]]++;
      cellpoints[slot[id]] = id;
    }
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
  // The points of cell c still there are cellpoints[cellstart[c]] up to
  // cellpoints[cellend[c]] (removed ones are moved past the end); slot
  // is each point's place in cellpoints.
  std::vector<uint32_t> cellstart;
  std::vector<uint32_t> cellend;
  std::vector<uint32_t> cellpoints;
  std::vector<uint32_t> cellof;
  std::vector<uint32_t> slot;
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

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::EarCorners(const GRPPOINT* ear, const GRPPOINT* next,
                                                             const GRPPOINT* previous, const GRPPOINT* corners[3]) const
{
  const bool repeated = (!next || !previous) || (ear->x == previous->x && ear->y == previous->y) ||
                        (ear->x == next->x && ear->y == next->y);
  if (repeated) return false;
  const bool front = facenormal.z > 0.0f;
  corners[0] = ear;
  corners[1] = front ? previous : next;
  corners[2] = front ? next : previous;
  return true;
}

void GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::AddEarFace(const GRPPOINT* ear, const GRPPOINT* next,
                                                             const GRPPOINT* previous, XVECTOR<GRPFACE*>* faces)
{
  const GRPPOINT* corners[3];
  if (!EarCorners(ear, next, previous, corners)) return;
  GRPFACE* face = new (std::nothrow) GRPFACE();
  if (!face) return;
  const float nz = facenormal.z > 0.0f ? 1.0f : -1.0f;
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

template <typename INDEX, typename EMIT>
void GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::ClipIndexedSteps(INDEX& index, EMIT emit)
{
  const uint32_t none = UINT32_MAX;
  // What the last test of a point found, kept while its two neighbours stay
  // (its candidate ear is then the same triangle): points only ever leave
  // the polygon, so an ear stays an ear, a corner that is not convex stays
  // so, and a corner with a point inside stays blocked while that point is
  // there. Only the corners next to a removed point are tested afresh.
  enum : uint8_t
  {
    UNKNOWN,
    EAR,
    NOTCONVEX,
    BLOCKED
  };
  std::vector<uint8_t> found(index.Size(), UNKNOWN);
  std::vector<uint32_t> blocker(index.Size(), none);
  // Whether the point is an ear: the plain test, over the points near it.
  auto isear = [this, &index, &found, &blocker, none](uint32_t id) {
    switch (found[id])
    {
      case EAR:
        return true;
      case NOTCONVEX:
        return false;
      case BLOCKED:
        if (index.IsThere(blocker[id])) return false;
        break;
      default:
        break;
    }
    const uint32_t n = index.Next(id), p = index.Previous(id);
    GRPPOINT* vertex = index.Point(id);
    GRPPOINT* next = index.Point(n);
    GRPPOINT* previous = index.Point(p);
    if (!IsConvexCorner(vertex, next, previous))
    {
      found[id] = NOTCONVEX;
      return false;
    }
    const EARBOX box(vertex, next, previous);
    uint32_t inside = none;
    auto empty = [&](uint32_t q) {
      if (q == n || q == p) return true;
      const GRPPOINT* point = index.Point(q);
      if (box.Excludes(point) || box.Outside(point) ||
          !GRPOBJECTBUILDER::TestPointInTriangle(point, vertex, next, previous))
        return true;
      inside = q;
      return false;
    };
    float bounds[4];
    const bool ear = box.Query(vertex, next, previous, bounds)
                         ? index.ForEachNear(bounds[0], bounds[1], bounds[2], bounds[3], empty)
                         : index.ForEach(empty);
    found[id] = ear ? EAR : BLOCKED;
    blocker[id] = inside;
    return ear;
  };
  // Removes the point; its neighbours get new candidate ears.
  auto remove = [&index, &found](uint32_t id) {
    found[index.Next(id)] = UNKNOWN;
    found[index.Previous(id)] = UNKNOWN;
    index.Remove(id);
  };

  // Each step removes one point.
  while (index.Count() >= 4)
  {
    uint32_t ear = none;
    const uint32_t candidates[4] = {index.MinX(), index.MaxX(), index.MaxY(), index.MinY()};
    for (uint32_t candidate : candidates)
    {
      if (isear(candidate))
      {
        ear = candidate;
        break;
      }
    }
    if (ear == none)
    {
      // The last ear in order.
      uint32_t id = index.Last();
      for (uint32_t c = index.Count(); c > 0 && ear == none; c--, id = index.Previous(id))
      {
        if (isear(id)) ear = id;
      }
    }
    if (ear == none)
    {
      remove(candidates[0]);
      continue;
    }
    emit(index.Point(ear), index.Point(index.Next(ear)), index.Point(index.Previous(ear)));
    remove(ear);
  }
}

namespace
{
// Whether a polygon goes through the plain search: fewer than four points,
// or a point missing or not finite.
template <typename POINTAT>
bool NeedsPlainSearch(uint32_t size, POINTAT pointat)
{
  if (size < 4) return true;
  for (uint32_t c = 0; c < size; c++)
  {
    const GRPPOINT* p = pointat(c);
    if (!p || !std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z)) return true;
  }
  return false;
}
}  // namespace

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::ClipEarsIndexed(XVECTOR<GRPPOINT*>* polygon,
                                                                  XVECTOR<GRPFACE*>* faces)
{
  if (!builder || !polygon || !faces) return false;
  const uint32_t size = polygon->GetSize();
  if (NeedsPlainSearch(size, [polygon](uint32_t c) { return polygon->GetUnchecked(c); }))
    return ClipEars(polygon, faces);

  EARINDEX index(polygon);
  ClipIndexedSteps(index, [this, faces](const GRPPOINT* ear, const GRPPOINT* next, const GRPPOINT* previous) {
    AddEarFace(ear, next, previous, faces);
  });
  index.Compact(polygon);
  // With fewer than four left the plain steps finish (they are cheap there,
  // and keep the plain search's last steps). At least one step was taken, so
  // running out of points is no failure.
  while (ClipStep(polygon, faces) > 0)
  {
  }
  return true;
}

GRPELEMENT* GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::ExecuteBuffered(GRPSPLINE* contour)
{
  // The contour's anchors as Execute reads its copy (missing anchors left
  // out), every point but the closing one, in one block.
  std::vector<const GRPANCHORPOINT*> anchors;
  const uint32_t count = contour ? contour->GetNAnchors() : 0;
  anchors.reserve(count);
  for (uint32_t a = 0; a < count; a++)
  {
    if (const GRPANCHORPOINT* anchor = contour->GetAnchor(a)) anchors.push_back(anchor);
  }
  const uint32_t n = static_cast<uint32_t>(anchors.size());
  if (n < 3 || !builder) return GRPOBJECTBUILDERALGORITHM::ExecuteBuffered(contour);
  std::vector<GRPPOINT> points;
  points.reserve(n - 1);
  for (uint32_t i = 0; i + 1 < n; i++)
  {
    const GRPPOINT& value = anchors[i]->value;
    points.emplace_back(value.x, value.y, value.z, static_cast<int>(i));
  }
  const uint32_t size = static_cast<uint32_t>(points.size());
  if (NeedsPlainSearch(size, [&points](uint32_t c) { return &points[c]; }))
    return GRPOBJECTBUILDERALGORITHM::ExecuteBuffered(contour);

  GRPELEMENT* element = NewElement();
  if (!element) return nullptr;

  // Each face as three corners: position (with the z offset) in order.
  std::vector<float> corners;
  corners.reserve(static_cast<size_t>(size) * 9);
  auto addcorners = [this, &corners](const GRPPOINT* ear, const GRPPOINT* next, const GRPPOINT* previous) {
    const GRPPOINT* face[3];
    if (!EarCorners(ear, next, previous, face)) return;
    for (const GRPPOINT* corner : face) corners.insert(corners.end(), {corner->x, corner->y, corner->z + zoffset});
  };
  EARINDEX index(size, [&points](uint32_t c) { return &points[c]; });
  ClipIndexedSteps(index, addcorners);

  // The last points go through the plain steps, on copies of their own.
  XVECTOR<GRPPOINT*> left;
  index.ForEachLeft([&left](const GRPPOINT* p) {
    GRPPOINT* copy = new (std::nothrow) GRPPOINT(*p);
    if (copy && !left.Add(copy)) delete copy;
  });
  XVECTOR<GRPFACE*> lastfaces;
  while (ClipStep(&left, &lastfaces) > 0)
  {
  }
  for (uint32_t f = 0; f < lastfaces.GetSize(); f++)
  {
    const GRPFACE* face = lastfaces.GetUnchecked(f);
    for (const GRPPOINT* corner : face->vertices) corners.insert(corners.end(), {corner->x, corner->y, corner->z});
  }
  lastfaces.DeleteContents();
  lastfaces.DeleteAll();
  left.DeleteContents();
  left.DeleteAll();

  // The arrays the faces would give: one vertex per corner, its normal
  // along z, index i = i.
  const uint32_t nfaces = static_cast<uint32_t>(corners.size() / 9);
  GRPMESH* mesh = element->GetMesh();
  if (nfaces == 0) return element;
  if (nfaces > GRPMESH_MAXFACES)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPELEMENT::SetFaceBuffers : %d faces do not fit 16-bit indices", nfaces);
    return element;
  }
  GRPVERTEX* vertices = new (std::nothrow) GRPVERTEX[3 * nfaces]();
  uint16_t* indices = new (std::nothrow) uint16_t[3 * nfaces];
  if (!vertices || !indices)
  {
    delete[] vertices;
    delete[] indices;
    XTRACE_PRINTCOLOR(0x82, u"GRPELEMENT::SetFaceBuffers : Critical error, not enough memory!");
    return element;
  }
  const float nz = facenormal.z > 0.0f ? 1.0f : -1.0f;
  for (uint32_t i = 0; i < 3 * nfaces; i++)
  {
    GRPVERTEX& v = vertices[i];
    v.position[0] = corners[3 * i];
    v.position[1] = corners[3 * i + 1];
    v.position[2] = corners[3 * i + 2];
    v.normal[2] = nz;
    indices[i] = static_cast<uint16_t>(i);
  }
  mesh->SetVertexData(vertices);
  mesh->SetNVertex(3 * nfaces);
  mesh->SetIndexData(indices);
  mesh->SetNIndex(3 * nfaces);
  mesh->SetIndexCounter(static_cast<int32_t>(3 * nfaces));
  return element;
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
