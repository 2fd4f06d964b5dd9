// The procedural-geometry service: one process-wide builder that makes the
// shared unit cube, planes and small elements from vertex arrays, owns the
// font manager, and runs the shape pipeline: curves subdivided into straight
// pieces, holes joined into their outer contours along seams, and a builder
// algorithm run over every contour of a shape under the builder's lock. It
// also holds the 2D predicates of the ear clipping and the spline
// constructors.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "graphic/scene/GRPPoint.h"
#include "graphic/scene/GRPVector.h"
#include "base/XVector.h"

class GRPANCHORPOINT;
class GRPELEMENT;
class GRPFONTMANAGER;
class GRPMESH;
class GRPOBJECT;
class GRPOBJECTBUILDERALGORITHM;
class GRPSHAPE;
class GRPSPLINE;
class XMUTEX;

// Name of the cached unit cube in the object library.
#define GRPOBJECTBUILDER_CUBENAME u"GRPOBJECTBUILDER::cube"

// One join of a hole into the contour that contains it. Nothing is owned.
class GRPSEAM
{
 public:
  GRPSEAM() = default;

  GRPSPLINE* hole = nullptr;
  GRPSPLINE* container = nullptr;
  GRPANCHORPOINT* holeanchor = nullptr;
  GRPANCHORPOINT* containeranchor = nullptr;
  int holeanchorindex = -1;
  int holecontourindex = -1;
  int containeranchorindex = -1;
  int containercontourindex = -1;
  // (container x - hole x) / (container y - hole y).
  float slope = 0.0f;
};

class GRPOBJECTBUILDER
{
 public:
  // The instance, made at the first call (main thread, no lock); null only
  // when it cannot be allocated.
  static GRPOBJECTBUILDER* GetInstance();
  // Deletes the instance, when there is one.
  static void DelInstance();

  GRPOBJECTBUILDER();
  GRPOBJECTBUILDER(const GRPOBJECTBUILDER&) = delete;
  GRPOBJECTBUILDER& operator=(const GRPOBJECTBUILDER&) = delete;
  // Deletes the font manager, the owned elements, the object library with
  // every mesh it caches (the cube included) and the lock.
  virtual ~GRPOBJECTBUILDER();

  // Replaces the lock by a new one from the factory and makes the font
  // manager when there is none.
  void Ini();
  GRPFONTMANAGER* IniFontManager();
  GRPFONTMANAGER* GetFontManager() { return fontmanager; }
  XVECTOR<GRPELEMENT*>* GetElements() { return &elements; }
  // Deletes the lock and clears the members.
  void End();
  void Clean();

  // The lock that serialises shape conversions; the caller unlocks it.
  void Lock();
  void UnLock();
  // The platform mutex (null when the factory gave none).
  XMUTEX* GetLock() { return lock; }

  // ---- Primitives ----------------------------------------------------------
  // The cached unit cube (owned by the object library), built at first call.
  GRPMESH* cube();
  // A 2 x 2 square through the origin: orientation 1 in z = 0 facing +z, 2
  // in x = 0 facing -x, any other in y = 0 facing +y; back faces mirror u.
  GRPELEMENT* CreatePlane(int orientation, bool backfaces);
  // An element of count vertices from arrays of 3, 3 and 2 floats each,
  // drawn with the program current at the time.
  GRPELEMENT* CreateElement(int count, const float* positions, const float* normals, const float* texturecoordinates);
  GRPELEMENT* CreateLine(GRPPOINT a, GRPPOINT b);
  GRPELEMENT* CreateCurve(GRPPOINT start, GRPPOINT end, GRPPOINT control, unsigned int segments);
  GRPELEMENT* CreateEllipse(GRPPOINT centre, float radius, float xscale, unsigned int segments);
  GRPELEMENT* CreateCircle(GRPPOINT centre, float radius, unsigned int segments);
  GRPELEMENT* CreatePoint();
  GRPELEMENT* CreateQuad();

  // ---- Predicates of the ear clipping ----------------------------------------
  // Points with the largest y, smallest x, smallest y and largest x; the
  // lowest index wins ties. An empty polygon leaves the results as they are.
  void GetExtremePoints(XVECTOR<GRPPOINT*>* polygon, GRPPOINT** maxy, GRPPOINT** minx, GRPPOINT** miny,
                        GRPPOINT** maxx);
  // Neighbours of the vertex (its last occurrence). False when the vertex is
  // not in the polygon.
  bool GetAdjacentPoints(XVECTOR<GRPPOINT*>* polygon, GRPPOINT* vertex, GRPPOINT** next, GRPPOINT** previous,
                         int* count, int* nextindex, int* previousindex);
  // Strictly inside the triangle or on one of its edges, but not a corner.
  bool IsPointInTriangle(const GRPPOINT* point, const GRPPOINT* a, const GRPPOINT* b, const GRPPOINT* c);
  static bool IsPointOnSegment(const GRPPOINT* a, const GRPPOINT* b, const GRPPOINT* point);
  // The same two tests, inline for the ear search's inner loop.
  static inline bool TestPointInTriangle(const GRPPOINT* point, const GRPPOINT* a, const GRPPOINT* b,
                                         const GRPPOINT* c);
  static inline bool TestPointOnSegment(const GRPPOINT* a, const GRPPOINT* b, const GRPPOINT* point);

  // ---- Spline constructors and contour predicates ---------------------------
  GRPSPLINE* CreateQuadraticSpline(GRPPOINT start, GRPPOINT end, GRPPOINT control, unsigned int segments);
  GRPSPLINE* CreateLineSpline(GRPPOINT a, GRPPOINT b);
  GRPSPLINE* CreateRectangleSpline(GRPPOINT corner1, GRPPOINT corner2, float cornerfactor);
  GRPSPLINE* CreateSectorSpline(GRPPOINT centre, float radius, float startangle, float endangle,
                                unsigned int segments);
  GRPSPLINE* CreateEllipseSpline(GRPPOINT centre, float radius, float xscale, unsigned int segments);
  GRPSPLINE* CreateCircleSpline(GRPPOINT centre, float radius, unsigned int segments);

  // Squared distance in x and y.
  static float GetSquaredDistance(const GRPPOINT* a, const GRPPOINT* b);
  // Crossing tests of a closed contour (last anchor repeats the first);
  // false for fewer than three anchors.
  bool IsPointInsideSpline(GRPPOINT point, GRPSPLINE* contour);
  bool IsPointInsideSplineEx(GRPPOINT point, GRPSPLINE* contour);
  bool IsPointInsidePolygon(GRPPOINT point, XVECTOR<GRPPOINT*>* points);
  // Each non-null result starts as anchor 0; the lowest index wins ties.
  // Nothing is written for an empty contour.
  void GetContourExtremes(GRPSPLINE* contour, GRPANCHORPOINT** maxy, GRPANCHORPOINT** minx, GRPANCHORPOINT** miny,
                          GRPANCHORPOINT** maxx, GRPANCHORPOINT** maxz, GRPANCHORPOINT** minz);
  // A clockwise or straight turn a -> b -> c in a y-up plane.
  static bool IsClockwiseTurn(const GRPPOINT* a, const GRPPOINT* b, const GRPPOINT* c);

  // ---- Shape pipeline ----------------------------------------------------------
  // Every curve replaced by straight pieces (segments 0: the contour's own
  // count). Null for an incomplete quadratic group.
  GRPSPLINE* SubdivideSpline(GRPSPLINE* contour, int segments);
  // A new shape of the subdivided contours; failing contours are left out.
  GRPSHAPE* SubdivideShape(GRPSHAPE* shape, int segments);
  // A cubic path sampled into straight pieces.
  GRPSPLINE* SampleCubic(GRPSPLINE* path, int segments);
  // The cubic group of four anchors from first sampled as SampleCubic does;
  // null when an anchor is missing.
  GRPSPLINE* SampleCubicGroup(GRPSPLINE* spline, uint32_t first, int segments);
  // A new spline of sampled points: an anchor of type 0 is copied; an anchor
  // of type 2 starts a cubic segment over itself, two controls and its end,
  // sampled with points per segment (the samples include both ends); the
  // sampling then steps over that group. Anchors of other types are left
  // out. Null when the spline is null, a cubic group is incomplete or memory
  // runs out.
  GRPSPLINE* SampleSpline(GRPSPLINE* spline, int points);

  // The contour that holds contour index as a hole, or -1.
  int GetContainerContour(int index, GRPSHAPE* shape);
  GRPANCHORPOINT* GetClosestAnchor(GRPSPLINE* contour, GRPANCHORPOINT* anchor, float* distance);
  GRPANCHORPOINT* GetClosestAnchors(GRPSPLINE* hole, GRPSPLINE* container, GRPANCHORPOINT** containeranchor);
  int GetClosestAnchorIndex(GRPSPLINE* hole, GRPSPLINE* container, int* containeranchorindex);
  float GetClosestDistance(GRPSPLINE* contour, GRPANCHORPOINT* anchor, float* distance);
  // A new shape: one contour per outer contour with its holes joined in.
  GRPSHAPE* ApplySeams(GRPSHAPE* shape);

  // Runs the algorithm on every contour (last first) under the lock and
  // merges the results into one new element; null when a merge fails.
  GRPELEMENT* CreateElementFromShape(GRPSHAPE* shape, GRPOBJECTBUILDERALGORITHM* algorithm);
  // Front cap, side walls and back cap of the shape, from z = 0 to -depth.
  GRPELEMENT* CreateSolid(GRPSHAPE* shape, float depth);
  // Line-strip outlines of every contour, added to the object when given.
  bool CreateOutline(GRPOBJECT* object, GRPSHAPE* shape);
  // Traces every pair of vertices closer (squared, in x and y) than the
  // threshold. 0.
  int LogCloseVertices(GRPELEMENT* element, float threshold);

 private:
  GRPVECTOR scratch[3];
  GRPFONTMANAGER* fontmanager;
  XVECTOR<GRPELEMENT*> elements;
  XMUTEX* lock;
  // Serialises conversions when the factory gives no mutex.
  std::recursive_mutex fallbacklock;

  static GRPOBJECTBUILDER* instance;
  static constexpr float PREDICATEEPSILON = 1e-9f;
};

inline bool GRPOBJECTBUILDER::TestPointOnSegment(const GRPPOINT* a, const GRPPOINT* b, const GRPPOINT* q)
{
  if (!a || !b || !q) return false;
  const float dx = b->x - a->x;
  if (dx <= PREDICATEEPSILON)
  {
    const bool iny = (q->y >= a->y && q->y <= b->y) || (q->y >= b->y && q->y <= a->y);
    return iny && a->x + PREDICATEEPSILON <= q->x && q->x <= b->x + PREDICATEEPSILON;
  }
  // The point must lie in the segment's box; tested first, as it is cheap.
  if (!(std::fmin(a->x, b->x) <= q->x && q->x <= std::fmax(a->x, b->x) && std::fmin(a->y, b->y) <= q->y &&
        q->y <= std::fmax(a->y, b->y)))
    return false;
  const float m = (b->y - a->y) / dx;
  const float y = a->y - m * a->x + m * q->x;
  return q->y - PREDICATEEPSILON < y && y < q->y + PREDICATEEPSILON;
}

inline bool GRPOBJECTBUILDER::TestPointInTriangle(const GRPPOINT* q, const GRPPOINT* a, const GRPPOINT* b,
                                                  const GRPPOINT* c)
{
  if (!q || !a || !b || !c) return false;
  auto same = [q](const GRPPOINT* p) { return q->x == p->x && q->y == p->y && q->z == p->z; };
  if (same(a) || same(b) || same(c)) return false;
  if (TestPointOnSegment(a, b, q) || TestPointOnSegment(a, c, q) || TestPointOnSegment(b, c, q)) return true;

  const float e[3] = {c->x - a->x, c->y - a->y, c->z - a->z};
  const float f[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
  const float w[3] = {q->x - a->x, q->y - a->y, q->z - a->z};

  // The products are formed in double and the degeneracy limits are taken
  // relative to the triangle's size: glyph outlines are a fraction of a unit
  // across, and fixed limits made every slender triangle of theirs look empty.
  auto dot = [](const float* u, const float* v) {
    return static_cast<double>(u[0]) * v[0] + static_cast<double>(u[1]) * v[1] + static_cast<double>(u[2]) * v[2];
  };
  const double dee = dot(e, e);
  const double dff = dot(f, f);
  const double dww = dot(w, w);
  const double limit = static_cast<double>(PREDICATEEPSILON);
  const double scale = std::max(dee, dff);
  if (!(dee > limit * scale) || !(dff > limit * scale) || !(dww > limit * scale)) return false;

  const double def = dot(e, f);
  const double dew = dot(e, w);
  const double dfw = dot(f, w);
  const double den = dee * dff - def * def;
  if (!(den > limit * dee * dff)) return false;
  const double inverse = 1.0 / den;
  const double s = (dff * dew - def * dfw) * inverse;
  if (s < 0.0) return false;
  const double t = (dee * dfw - def * dew) * inverse;
  return t >= 0.0 && s + t < 1.0;
}
