// The shape pipeline of the object builder: subdivision of curves, seams
// that join holes into their outer contours, and shape-to-element
// conversion under the builder's lock.
#include <algorithm>
#include <cmath>
#include <new>

#include "GRPMappingProjection.h"
#include "GRPObjectBuilder.h"
#include "GRPObjectBuilderAlgorithm.h"
#include "GRPShape.h"
#include "base/XDebugCtrl.h"
#include "graphic/scene/GRPBezierSpline.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPSpline.h"

// ---- Subdivision ------------------------------------------------------------------

GRPSPLINE* GRPOBJECTBUILDER::SubdivideSpline(GRPSPLINE* contour, int segments)
{
  if (!contour) return nullptr;
  GRPSPLINE* result = new (std::nothrow) GRPSPLINE();
  if (!result) return nullptr;
  // A segments value of 0 takes the contour's own count. That count, raised to at least 1 just
  // below, is the number of pieces each curve is cut into.
  result->segments = segments ? segments : contour->segments;
  result->link = contour->link;
  // A curve needs at least one piece.
  const int pieces = result->segments > 0 ? result->segments : 1;

  // Each anchor is read by its type. Straight anchors are copied, a curve group is replaced by its
  // samples, and anchors of any other type add nothing. A missing anchor or a failed sampling
  // deletes the partial result and returns null.
  const uint32_t count = contour->GetNAnchors();
  for (uint32_t i = 0; i < count; i++)
  {
    const GRPANCHORPOINT* anchor = contour->GetAnchor(i);
    if (!anchor) continue;
    switch (anchor->type)
    {
      case GRPANCHORPOINTTYPE_LINE:
        result->Add(0, anchor->value);
        break;

      case GRPANCHORPOINTTYPE_QUADRATIC:
      {
        // A quadratic group is three anchors: this start, then the end (also quadratic), then the
        // control. If the next two anchors exist but have other types, the group is passed over
        // and nothing is added for this start.
        const GRPANCHORPOINT* end = contour->GetAnchor(i + 1);
        const GRPANCHORPOINT* control = contour->GetAnchor(i + 2);
        if (!end || !control)
        {
          delete result;
          return nullptr;
        }
        if (end->type != GRPANCHORPOINTTYPE_QUADRATIC || control->type != GRPANCHORPOINTTYPE_CONTROL) break;
        GRPSPLINE* curve = CreateQuadraticSpline(anchor->value, end->value, control->value,
                                                 static_cast<unsigned int>(pieces));
        if (!curve)
        {
          delete result;
          return nullptr;
        }
        // Sample 0 is the start itself and is not copied, so a start that repeats the preceding
        // straight anchor (as in CreateRectangleSpline) is not doubled. With 10 pieces the curve
        // has 11 samples and adds 10.
        for (uint32_t c = 1; c < curve->GetNAnchors(); c++) result->Add(0, curve->GetAnchor(c)->value);
        delete curve;
        // With the loop's own increment, reading resumes just after the control anchor.
        i += 2;
        break;
      }

      case GRPANCHORPOINTTYPE_CUBIC:
      {
        if (i + 3 >= count)
        {
          // A cubic group needs its two controls and its end.
          delete result;
          return nullptr;
        }
        // SampleCubicGroup gives pieces + 1 samples, from the group's start to its end.
        GRPSPLINE* sampled = SampleCubicGroup(contour, i, pieces);
        // With the loop's own increment, the next anchor read is i + 4, just past the group's end
        // anchor.
        i += 3;
        if (!sampled)
        {
          delete result;
          return nullptr;
        }
        // The end point starts the next group.
        for (uint32_t c = 0; c + 1 < sampled->GetNAnchors(); c++)
        {
          // Every sample but the last is copied, keeping the type the sampler gave it; with 10
          // pieces that is 10 of 11.
          const GRPANCHORPOINT* sample = sampled->GetAnchor(c);
          result->Add(sample->type, sample->value);
        }
        delete sampled;
        break;
      }

      default:
        // A lone control point.
        break;
    }
  }
  return result;
}

// Returns a new shape owned by the caller: empty when shape is null, and null only when it cannot
// be allocated. A contour that fails to subdivide, or that the result refuses, is left out, so the
// result may hold fewer contours than the input.
GRPSHAPE* GRPOBJECTBUILDER::SubdivideShape(GRPSHAPE* shape, int segments)
{
  GRPSHAPE* result = new (std::nothrow) GRPSHAPE();
  if (!result || !shape) return result;
  for (uint32_t c = 0; c < shape->GetNSplines(); c++)
  {
    GRPSPLINE* flat = SubdivideSpline(shape->GetSplineUnchecked(c), segments);
    if (flat && !result->AddSpline(flat)) delete flat;
  }
  return result;
}

GRPSPLINE* GRPOBJECTBUILDER::SampleCubic(GRPSPLINE* path, int segments)
{
  // A null path gives an empty spline; the caller owns what is returned.
  GRPSPLINE* sampled = new (std::nothrow) GRPSPLINE();
  if (!sampled || !path) return sampled;
  // All anchors of the path are the control points of one curve: start,
  // two controls and end. The samples run from t = 0 to t = 1 exactly.
  XVECTOR<GRPPOINT*> controls;
  // These are pointers into the path's own anchors, so the path must stay alive until sampling
  // ends; SampleCubicGroup's local path does.
  for (uint32_t c = 0; c < path->GetNAnchors(); c++)
  {
    if (GRPANCHORPOINT* anchor = path->GetAnchor(c)) controls.Add(&anchor->value);
  }
  const int pieces = segments > 0 ? segments : 1;
  GRPBEZIERSPLINE curve;
  // There are pieces + 1 samples; with 4 pieces, t is 0, 0.25, 0.5, 0.75 and 1.
  for (int i = 0; i <= pieces; i++)
  {
    const GRPPOINT point = curve.GetPoint(&controls, static_cast<float>(i) / static_cast<float>(pieces));
    // Only x, y and z of each sample are carried over.
    sampled->Add(0, GRPPOINT(point.x, point.y, point.z));
  }
  return sampled;
}

GRPSPLINE* GRPOBJECTBUILDER::SampleCubicGroup(GRPSPLINE* spline, uint32_t first, int segments)
{
  // The start, its two controls and the end.
  GRPSPLINE path;
  // Copies the four anchors first .. first + 3, with their types, into a local path; a missing
  // anchor or a failed Add yields null. Both callers check first + 3 < count before calling.
  for (uint32_t c = first; c < first + 4; c++)
  {
    const GRPANCHORPOINT* source = spline->GetAnchor(c);
    if (!source || !path.Add(source->type, source->value)) return nullptr;
  }
  // The local path is gone once this returns; only the new sampled spline is handed back.
  return SampleCubic(&path, segments);
}

GRPSPLINE* GRPOBJECTBUILDER::SampleSpline(GRPSPLINE* spline, int points)
{
  // Only straight anchors and cubic groups add points; quadratic and control anchors are passed
  // over. Unlike SubdivideSpline, every sample of a group is copied, its end included, all with
  // type 0. Any failed Add deletes the partial result and returns null.
  if (!spline) return nullptr;
  GRPSPLINE* result = new (std::nothrow) GRPSPLINE();
  if (!result) return nullptr;
  const uint32_t count = spline->GetNAnchors();
  for (uint32_t i = 0; i < count; i++)
  {
    const GRPANCHORPOINT* anchor = spline->GetAnchor(i);
    if (!anchor) continue;
    if (anchor->type == GRPANCHORPOINTTYPE_LINE)
    {
      if (!result->Add(0, anchor->value))
      {
        delete result;
        return nullptr;
      }
      continue;
    }
    if (anchor->type != GRPANCHORPOINTTYPE_CUBIC) continue;
    if (i + 3 >= count)
    {
      // A cubic segment needs its two controls and its end.
      delete result;
      return nullptr;
    }
    // points is the number of pieces, so each group adds points + 1 anchors. Adding 3 plus the
    // loop's increment resumes after the group's end anchor.
    GRPSPLINE* sampled = SampleCubicGroup(spline, i, points);
    i += 3;
    bool copied = sampled != nullptr;
    for (uint32_t c = 0; copied && c < sampled->GetNAnchors(); c++) copied = result->Add(0, sampled->GetAnchor(c)->value);
    delete sampled;
    if (!copied)
    {
      delete result;
      return nullptr;
    }
  }
  return result;
}

// ---- Seams ---------------------------------------------------------------------------

namespace
{
// The extent of a contour's anchors, to pass over points that its inside
// test cannot find inside: a point below every anchor, or at or above every
// one, crosses no edge; one to the right of every anchor (by more than the
// rounding of an edge's crossing point) crosses none either. Not usable when
// an anchor is missing or not finite.
struct CONTOURBOUNDS
{
  explicit CONTOURBOUNDS(const GRPSPLINE* contour)
  {
    const uint32_t n = contour->GetNAnchors();
    for (uint32_t a = 0; a < n; a++)
    {
      const GRPANCHORPOINT* anchor = contour->GetAnchor(a);
      // Returning here leaves usable false, so Outside never passes over a point for a contour
      // with a missing or non-finite anchor.
      if (!anchor || !std::isfinite(anchor->value.x) || !std::isfinite(anchor->value.y)) return;
      const GRPPOINT& p = anchor->value;
      // The first anchor seeds all four limits.
      if (a == 0) minx = maxx = p.x, miny = maxy = p.y;
      minx = std::min(minx, p.x);
      maxx = std::max(maxx, p.x);
      miny = std::min(miny, p.y);
      maxy = std::max(maxy, p.y);
    }
    // The margin grows with the box's magnitude and width, and the 1e-30 keeps right above maxx
    // when both terms are zero. Example: minx 0 and maxx 100 give right = 100 + 1e-5 * 200, about
    // 100.002.
    right = maxx + 1e-5f * (std::fabs(maxx) + (maxx - minx)) + 1e-30f;
    // A contour without anchors, or a margin that overflows to infinity, leaves the box unusable.
    usable = n > 0 && std::isfinite(right);
  }

  bool Outside(const GRPANCHORPOINT* anchor) const
  {
    // An unusable box or a null anchor never counts as outside, so the caller falls back to the
    // full inside test.
    if (!usable || !anchor) return false;
    const float x = anchor->value.x, y = anchor->value.y;
    return y < miny || y >= maxy || x > right;
  }

  bool usable = false;
  float minx = 0.0f;
  float maxx = 0.0f;
  float miny = 0.0f;
  float maxy = 0.0f;
  float right = 0.0f;
};

// The least squared distance (as GetSquaredDistance rounds it) from the
// point to any point of the box: rounding keeps order, so no anchor in the
// box is nearer.
float SquaredDistanceToBox(const GRPPOINT& p, const CONTOURBOUNDS& box)
{
  // Each axis gap is zero when the point lies within the box's range on that axis. Example: point
  // (5, 2) against box x 0..3, y 0..1 gives 2 * 2 + 1 * 1 = 5.
  const float dx = p.x < box.minx ? box.minx - p.x : (p.x > box.maxx ? p.x - box.maxx : 0.0f);
  const float dy = p.y < box.miny ? box.miny - p.y : (p.y > box.maxy ? p.y - box.maxy : 0.0f);
  return dx * dx + dy * dy;
}
}  // namespace

int GRPOBJECTBUILDER::GetContainerContour(int index, GRPSHAPE* shape)
{
  // Returns -1 for a null shape, or when GetSpline gives no contour for the index.
  if (!shape) return -1;
  GRPSPLINE* contour = shape->GetSpline(static_cast<uint32_t>(index));
  if (!contour) return -1;
  int containers = 0;
  int last = -1;
  // Counts the other contours that hold at least one of this contour's anchors. An odd count makes
  // it a hole, and the last such contour in shape order is returned. An even count (none, or a
  // hole and the island inside it) makes it an outer contour and gives -1.
  for (uint32_t j = 0; j < shape->GetNSplines(); j++)
  {
    if (static_cast<int>(j) == index) continue;
    GRPSPLINE* other = shape->GetSplineUnchecked(j);
    if (!other) continue;
    const CONTOURBOUNDS bounds(other);
    for (uint32_t a = 0; a < contour->GetNAnchors(); a++)
    {
      // The box check passes over anchors the inside test could not find inside, before the
      // costlier walk over the edges.
      if (bounds.Outside(contour->GetAnchor(a))) continue;
      if (other->IsPointInside(contour->GetAnchor(a)))
      {
        containers++;
        last = static_cast<int>(j);
        // One anchor inside is enough; the rest of the contour is not tested against this other
        // contour.
        break;
      }
    }
  }
  return (containers & 1) ? last : -1;
}

GRPANCHORPOINT* GRPOBJECTBUILDER::GetClosestAnchor(GRPSPLINE* contour, GRPANCHORPOINT* anchor, float* distance)
{
  // Returns null for a null contour or anchor, or an empty contour. Otherwise it returns the
  // anchor at the least squared distance in x and y.
  if (!contour || !anchor || !contour->GetNAnchors()) return nullptr;
  // The last anchor seeds the search, and later candidates replace it only when strictly nearer.
  // Among equal distances, the last anchor wins if it is one of them; otherwise the first of them
  // wins.
  GRPANCHORPOINT* best = contour->GetAnchor(contour->GetNAnchors() - 1);
  float bestdistance = GetSquaredDistance(&best->value, &anchor->value);
  for (uint32_t c = 0; c < contour->GetNAnchors(); c++)
  {
    GRPANCHORPOINT* candidate = contour->GetAnchor(c);
    const float d = GetSquaredDistance(&candidate->value, &anchor->value);
    if (d < bestdistance)
    {
      best = candidate;
      bestdistance = d;
    }
  }
  // The distance written out is squared.
  if (distance) *distance = bestdistance;
  return best;
}

GRPANCHORPOINT* GRPOBJECTBUILDER::GetClosestAnchors(GRPSPLINE* hole, GRPSPLINE* container,
                                                   GRPANCHORPOINT** containeranchor)
{
  // Null when the container is empty or the hole has no anchors. Otherwise returns the hole anchor
  // of the nearest pair and writes that pair's container anchor through containeranchor.
  if (!hole || !container || !container->GetNAnchors()) return nullptr;
  float best = 0.0f;
  // Container anchor 0 and its closest hole anchor give the starting pair and distance.
  GRPANCHORPOINT* keptcontainer = container->GetAnchor(0);
  GRPANCHORPOINT* kepthole = GetClosestAnchor(hole, keptcontainer, &best);
  if (!kepthole) return nullptr;
  // The anchor kept is the last one at the least distance. One farther from
  // the hole's box than a distance already found (the best so far, or that
  // of the anchor nearest the box, found first) cannot be it.
  const CONTOURBOUNDS holebounds(hole);
  float bound = best;
  if (holebounds.usable)
  {
    GRPANCHORPOINT* nearest = nullptr;
    float nearestbox = 0.0f;
    for (uint32_t c = 0; c < container->GetNAnchors(); c++)
    {
      GRPANCHORPOINT* candidate = container->GetAnchor(c);
      if (!candidate) continue;
      // The box distance is never more than the distance to any hole anchor, so the container
      // anchor nearest the box is a cheap guess at a near pair.
      const float d = SquaredDistanceToBox(candidate->value, holebounds);
      if (!nearest || d < nearestbox) nearest = candidate, nearestbox = d;
    }
    float d = 0.0f;
    // bound never exceeds the starting best, and the final best never exceeds bound, because
    // nearest is itself tried in the loop below.
    if (nearest && GetClosestAnchor(hole, nearest, &d) && d < bound) bound = d;
  }
  for (uint32_t c = 0; c < container->GetNAnchors(); c++)
  {
    GRPANCHORPOINT* candidate = container->GetAnchor(c);
    if (holebounds.usable && candidate)
    {
      const float d = SquaredDistanceToBox(candidate->value, holebounds);
      // Example: with best at 4, a candidate whose box distance is 9 cannot reach any hole anchor
      // within 4, so it is skipped without a walk over the hole.
      if (d > best || d > bound) continue;
    }
    float d = 0.0f;
    GRPANCHORPOINT* closest = GetClosestAnchor(hole, candidate, &d);
    // The <= lets a later container anchor at an equal distance replace the kept pair.
    if (closest && d <= best)
    {
      best = d;
      kepthole = closest;
      keptcontainer = candidate;
    }
  }
  if (containeranchor) *containeranchor = keptcontainer;
  return kepthole;
}

int GRPOBJECTBUILDER::GetClosestAnchorIndex(GRPSPLINE* hole, GRPSPLINE* container, int* containeranchorindex)
{
  GRPANCHORPOINT* containeranchor = nullptr;
  GRPANCHORPOINT* holeanchor = GetClosestAnchors(hole, container, &containeranchor);
  if (!holeanchor) return -1;
  // Positions are found by searching each contour for the kept anchors' pointers.
  if (containeranchorindex) *containeranchorindex = container->anchorpoints.Find(containeranchor);
  return hole->anchorpoints.Find(holeanchor);
}

float GRPOBJECTBUILDER::GetClosestDistance(GRPSPLINE* contour, GRPANCHORPOINT* anchor, float* distance)
{
  // d stays 0 when no anchor is found (null or empty contour, or null anchor). The value returned
  // is squared, as GetClosestAnchor gives it.
  float d = 0.0f;
  GetClosestAnchor(contour, anchor, &d);
  if (distance) *distance = d;
  return d;
}

namespace
{
// Twice the signed area of the anchor polygon, for ranking containers.
float AbsoluteArea(GRPSPLINE* contour)
{
  // The shoelace sum is taken in double and its magnitude returned, so orientation does not change
  // the ranking. The index wraps with % n, so the last anchor joins the first; when the last
  // repeats the first, that term is zero. Example: the unit square (0,0), (1,0), (1,1), (0,1)
  // gives 2, and an empty contour gives 0.
  double sum = 0.0;
  const uint32_t n = contour->GetNAnchors();
  for (uint32_t i = 0; i < n; i++)
  {
    const GRPPOINT& a = contour->GetAnchor(i)->value;
    const GRPPOINT& b = contour->GetAnchor((i + 1) % n)->value;
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
  }
  return static_cast<float>(std::fabs(sum));
}

// Fills a seam between the hole and the container; false when either has
// no anchor.
bool FillSeam(GRPOBJECTBUILDER* builder, GRPSEAM* seam, GRPSHAPE* shape, int hole, int container)
{
  seam->hole = shape->GetSplineUnchecked(static_cast<uint32_t>(hole));
  seam->container = shape->GetSplineUnchecked(static_cast<uint32_t>(container));
  seam->containeranchor = nullptr;
  // The pair of anchors nearest each other becomes the seam's two ends; the stored indices are
  // their positions in their own contours.
  seam->holeanchor = builder->GetClosestAnchors(seam->hole, seam->container, &seam->containeranchor);
  if (!seam->holeanchor || !seam->containeranchor) return false;
  seam->holeanchorindex = seam->hole->anchorpoints.Find(seam->holeanchor);
  seam->holecontourindex = hole;
  seam->containeranchorindex = seam->container->anchorpoints.Find(seam->containeranchor);
  seam->containercontourindex = container;
  // This is run over rise along the seam, used only to order seams that leave the same container
  // anchor. Equal y values give an infinite slope, and coinciding anchors give NaN.
  seam->slope = (seam->containeranchor->value.x - seam->holeanchor->value.x) /
                (seam->containeranchor->value.y - seam->holeanchor->value.y);
  return true;
}

// Appends anchors first .. last - 1 of the contour to the shape's last
// contour.
void AppendAnchors(GRPSHAPE* result, GRPSPLINE* contour, uint32_t first, uint32_t last)
{
  for (uint32_t c = first; c < last; c++)
  {
    const GRPANCHORPOINT* anchor = contour->GetAnchor(c);
    if (anchor) result->AddPoint(anchor->type, anchor->value);
  }
}

// Each anchor's tag becomes its position in the contour.
void NumberAnchors(GRPSPLINE* contour)
{
  if (!contour) return;
  for (uint32_t c = 0; c < contour->GetNAnchors(); c++)
  {
    // Run on each joined contour, so the tags count the repeated anchors of the seams as well.
    if (GRPANCHORPOINT* anchor = contour->GetAnchor(c)) anchor->value.tag = static_cast<int>(c);
  }
}
}  // namespace

GRPSHAPE* GRPOBJECTBUILDER::ApplySeams(GRPSHAPE* shape)
{
  // Returns a new shape owned by the caller, or null for a null shape. Fewer than two contours
  // cannot hold a hole, so a copy comes back.
  if (!shape) return nullptr;
  if (shape->GetNSplines() < 2) return shape->Clone();

  const int ncontours = static_cast<int>(shape->GetNSplines());
  XVECTOR<int> outer;
  XVECTOR<int> holes;
  XVECTOR<int> containers;
  for (int r = 0; r < ncontours; r++)
  {
    // The first split is by nesting parity. Outer contours go to outer in ascending order, and
    // holes keep their first container for now.
    const int c = GetContainerContour(r, shape);
    if (c < 0)
    {
      outer.Add(r);
    }
    else
    {
      holes.Add(r);
      containers.Add(c);
    }
  }

  // Every hole goes to the innermost outer contour that holds it, so that a
  // hole whose first container is not an outer contour (a hole inside an
  // island inside a hole, or overlapping outlines) is joined too; with none
  // it stays a contour of its own. Every seam is then consumed, whatever the
  // order of the contours.
  for (uint32_t h = 0; h < holes.GetSize(); h++)
  {
    GRPSPLINE* hole = shape->GetSplineUnchecked(static_cast<uint32_t>(holes.Get(h)));
    int best = -1;
    float bestarea = 0.0f;
    for (uint32_t o = 0; o < outer.GetSize(); o++)
    {
      GRPSPLINE* candidate = shape->GetSplineUnchecked(static_cast<uint32_t>(outer.Get(o)));
      bool holds = false;
      for (uint32_t a = 0; a < hole->GetNAnchors() && !holds; a++) holds = candidate->IsPointInside(hole->GetAnchor(a));
      if (!holds) continue;
      // Among outer contours holding any anchor of the hole, the smallest by area wins; on equal
      // areas the earlier one in outer stays.
      const float area = AbsoluteArea(candidate);
      if (best < 0 || area < bestarea)
      {
        best = outer.Get(o);
        bestarea = area;
      }
    }
    // The container is -1 when no outer contour holds the hole.
    containers.Set(h, best);
  }
  for (uint32_t h = 0; h < holes.GetSize(); h++)
  {
    if (containers.Get(h) >= 0) continue;
    // Keep the shape's order among the outer contours.
    uint32_t at = 0;
    while (at < outer.GetSize() && outer.Get(at) < holes.Get(h)) at++;
    // outer is ascending, so this insertion keeps it ascending. The joining loop below relies on
    // that order matching the sort of the seams by container.
    outer.Insert(at, holes.Get(h));
  }

  XVECTOR<GRPSEAM*> seams;
  for (uint32_t h = 0; h < holes.GetSize(); h++)
  {
    if (containers.Get(h) < 0) continue;
    // One seam is made per hole that has a container; a failed allocation leaves that hole out of
    // the join.
    GRPSEAM* seam = new (std::nothrow) GRPSEAM();
    if (!seam) continue;
    // A hole without anchors has nothing to join.
    if (!FillSeam(this, seam, shape, holes.Get(h), containers.Get(h)) || !seams.Add(seam)) delete seam;
  }

  GRPSHAPE* result = new (std::nothrow) GRPSHAPE();
  // On a failed allocation null is returned, and every seam made so far is freed first.
  if (!result || outer.IsEmpty())
  {
    seams.DeleteContents();
    seams.DeleteAll();
    return result;
  }

  // By container contour, then position on the container, then ascending
  // slope (a NaN slope never moves).
  const uint32_t nseams = seams.GetSize();
  // A bubble sort of nseams sweeps of adjacent swaps, swapping only when before(a, b) holds, so
  // equal items keep their order. That stability lets the three passes apply their keys in turn,
  // each later pass only reordering runs the earlier passes left equal.
  auto sortpass = [&seams, nseams](auto before) {
    for (uint32_t sweep = 0; sweep < nseams; sweep++)
    {
      for (uint32_t j = 0; j + 1 < nseams; j++)
      {
        GRPSEAM* a = seams.GetUnchecked(j);
        GRPSEAM* b = seams.GetUnchecked(j + 1);
        if (before(a, b))
        {
          seams.Set(j, b);
          seams.Set(j + 1, a);
        }
      }
    }
  };
  sortpass([](GRPSEAM* a, GRPSEAM* b) { return a->containercontourindex > b->containercontourindex; });
  sortpass([](GRPSEAM* a, GRPSEAM* b) {
    return a->containercontourindex == b->containercontourindex && a->containeranchorindex > b->containeranchorindex;
  });
  sortpass([](GRPSEAM* a, GRPSEAM* b) {
    return a->containercontourindex == b->containercontourindex &&
           a->containeranchorindex == b->containeranchorindex && a->slope > b->slope;
  });

  // j walks the sorted seams. Since outer and the seams both ascend by contour index, the seams of
  // each outer contour are the next run starting at j.
  uint32_t j = 0;
  for (uint32_t k = 0; k < outer.GetSize(); k++)
  {
    GRPSPLINE* contour = shape->GetSplineUnchecked(static_cast<uint32_t>(outer.Get(k)));
    GRPSPLINE* joined = new (std::nothrow) GRPSPLINE();
    // Anchors are appended through result rather than joined, so joined must be the last contour
    // added before the loop below. On failure, the outer contours not yet handled are left out.
    if (!joined || !result->AddSpline(joined))
    {
      delete joined;
      break;
    }
    const uint32_t count = contour->GetNAnchors();
    // Room for the contour and every hole seamed to it, each hole with the
    // two anchors of its seam.
    uint32_t room = count;
    // Example: a container of 5 anchors with one seamed hole of 4 anchors reserves 5 + 4 + 2 = 11.
    for (uint32_t s = j; s < nseams && seams.GetUnchecked(s)->container == contour; s++)
      room += seams.GetUnchecked(s)->hole->GetNAnchors() + 2;
    joined->Reserve(room);
    uint32_t i = 0;
    while (true)
    {
      // s is the container anchor where the next seam leaves, or count when this contour has no
      // seams left.
      GRPSEAM* seam = seams.Get(j);
      const uint32_t s = (seam && seam->container == contour) ? static_cast<uint32_t>(seam->containeranchorindex) : count;
      AppendAnchors(result, contour, i, s);
      i = s;
      if (s >= count) break;
      // Out along the seam, round the hole and back.
      AppendAnchors(result, contour, s, s + 1);
      // Example: container C0..C4 with a seam from C2 to hole anchor H1 of H0..H3. This step adds
      // C0 C1, then C2, then H1 H2 H3 H0, then H1 again. The next step starts at i = 2 and adds C2
      // C3 C4, 11 anchors in all. Two seams at the same container anchor add only another C2
      // between their holes.
      const uint32_t h = static_cast<uint32_t>(seam->holeanchorindex);
      AppendAnchors(result, seam->hole, h, seam->hole->GetNAnchors());
      AppendAnchors(result, seam->hole, 0, h);
      result->AddPoint(seam->holeanchor->type, seam->holeanchor->value);
      j++;
    }
    // The tags then give each anchor's position in the joined contour.
    NumberAnchors(joined);
  }

  seams.DeleteContents();
  seams.DeleteAll();
  return result;
}

// ---- Conversion ------------------------------------------------------------------------

namespace
{
// Holds the builder's lock for one scope, so that every way out releases it.
class BUILDERLOCK
{
 public:
  // Locks in the constructor and unlocks in the destructor. Copies are deleted, so one lock is
  // never released twice.
  explicit BUILDERLOCK(GRPOBJECTBUILDER* builder) : builder(builder) { builder->Lock(); }
  ~BUILDERLOCK() { builder->UnLock(); }
  BUILDERLOCK(const BUILDERLOCK&) = delete;
  BUILDERLOCK& operator=(const BUILDERLOCK&) = delete;

 private:
  GRPOBJECTBUILDER* builder;
};

}  // namespace

GRPELEMENT* GRPOBJECTBUILDER::CreateElementFromShape(GRPSHAPE* shape, GRPOBJECTBUILDERALGORITHM* algorithm)
{
  // The builder stays locked for the whole conversion, the early returns included.
  BUILDERLOCK guard(this);

  GRPELEMENT* result = GRPOBJECTBUILDERALGORITHM::NewElement();
  if (!result) return nullptr;
  // A null shape or algorithm, an empty shape, or a first contour without anchors gives an empty
  // element rather than null.
  if (!shape || !algorithm || shape->IsEmpty() || !shape->GetSpline(0) || !shape->GetSpline(0)->GetNAnchors())
  {
    return result;
  }

  // Contours are run from last to first, each through the algorithm, and their elements are merged
  // into one. A contour that gives no element is passed over; a failed merge deletes everything
  // and returns null.
  for (uint32_t c = shape->GetNSplines(); c > 0; c--)
  {
    GRPELEMENT* part = algorithm->ExecuteBuffered(shape->GetSplineUnchecked(c - 1));
    if (!part) continue;
    const bool merged = result->MergeTaking(part);
    // The part is freed whether or not the merge succeeded.
    delete part;
    if (!merged)
    {
      delete result;
      return nullptr;
    }
  }
  return result;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateSolid(GRPSHAPE* shape, float depth)
{
  // A null shape gives null; an empty shape gives an empty element.
  if (!shape) return nullptr;
  if (shape->IsEmpty()) return GRPOBJECTBUILDERALGORITHM::NewElement();

  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR triangulation(this);
  GRPOBJECTBUILDERALGORITHMEXTRUDE extrusion(this);
  GRPMAPPINGPROJECTIONCUBIC projection;
  GRPELEMENT* result = GRPOBJECTBUILDERALGORITHM::NewElement();
  if (!result) return nullptr;

  // Seams are made before the orientation is set, so they come from the shape as given;
  // MakeClockwise then changes the caller's shape in place. If joined is null, both caps come out
  // as empty elements.
  GRPSHAPE* joined = ApplySeams(shape);
  shape->MakeClockwise();
  if (joined) joined->MakeClockwise();

  triangulation.facenormal = GRPVECTOR(0.0f, 0.0f, 1.0f);
  triangulation.zoffset = 0.0f;
  // The caps need holes joined into their outer contours, so both use joined; the sides extrude
  // every contour of shape, holes included.
  GRPELEMENT* front = CreateElementFromShape(joined, &triangulation);

  GRPELEMENT* sides = nullptr;
  // A zero depth gives a flat solid with no sides, and both caps then lie at z 0.
  if (depth != 0.0f || std::isnan(depth))
  {
    // The sides run from z 0 toward -depth, where the back cap is placed.
    extrusion.depth = -depth;
    extrusion.segments = 1;
    sides = CreateElementFromShape(shape, &extrusion);
  }

  // The same triangulation object is reused, with its normal flipped and its offset moved to the
  // back.
  triangulation.facenormal = GRPVECTOR(0.0f, 0.0f, -1.0f);
  triangulation.zoffset = -depth;
  GRPELEMENT* back = CreateElementFromShape(joined, &triangulation);

  // Each part is still deleted after merging, and a null part is passed over.
  for (GRPELEMENT* part : {front, back, sides})
  {
    if (part) result->Merge(part);
  }
  result->SetRenderMode(4);
  projection.Project(result);

  delete joined;
  delete front;
  delete back;
  delete sides;
  return result;
}

bool GRPOBJECTBUILDER::CreateOutline(GRPOBJECT* object, GRPSHAPE* shape)
{
  // Fills one mesh with the outline's points and adds it to object. Returns false on a null shape
  // or a failed allocation, and true otherwise.
  if (!shape) return false;

  // Bounds over every anchor but the control points, starting from 0.
  float minx = 0.0f, miny = 0.0f, maxx = 0.0f, maxy = 0.0f;
  // Quadratic end anchors are counted as 4 too, so capacity can exceed what is written; i tracks
  // the count actually written.
  uint32_t capacity = 0;
  for (uint32_t c = 0; c < shape->GetNSplines(); c++)
  {
    GRPSPLINE* contour = shape->GetSplineUnchecked(c);
    for (uint32_t a = 0; contour && a < contour->GetNAnchors(); a++)
    {
      const GRPANCHORPOINT* anchor = contour->GetAnchor(a);
      if (anchor->type == GRPANCHORPOINTTYPE_CONTROL) continue;
      // Starting at 0 keeps the origin inside the bounds: anchors with x in 5..10 give minx 0 and
      // width 10. std::fmin and std::fmax pass over a NaN argument.
      minx = std::fmin(minx, anchor->value.x);
      maxx = std::fmax(maxx, anchor->value.x);
      miny = std::fmin(miny, anchor->value.y);
      maxy = std::fmax(maxy, anchor->value.y);
      // One vertex per plain anchor, four per quadratic start.
      capacity += (anchor->type == GRPANCHORPOINTTYPE_QUADRATIC) ? 4 : 1;
    }
  }
  const float width = maxx - minx;
  const float height = maxy - miny;

  // The extra vertex keeps each array non-empty when capacity is 0.
  float* positions = new (std::nothrow) float[3 * capacity + 3];
  float* normals = new (std::nothrow) float[3 * capacity + 3];
  float* texturecoordinates = new (std::nothrow) float[2 * capacity + 2];
  auto release = [&]() {
    delete[] positions;
    delete[] normals;
    delete[] texturecoordinates;
  };
  if (!positions || !normals || !texturecoordinates)
  {
    release();
    return false;
  }

  uint32_t i = 0;
  auto emit = [&](const GRPPOINT& p) {
    // Writes past capacity are dropped.
    if (i >= capacity) return;
    positions[3 * i] = p.x;
    positions[3 * i + 1] = p.y;
    positions[3 * i + 2] = p.z;
    normals[3 * i] = 0.0f;
    normals[3 * i + 1] = 0.0f;
    normals[3 * i + 2] = 1.0f;
    // The bounds map to 0..1 on each axis.
    texturecoordinates[2 * i] = (p.x - minx) / width;
    texturecoordinates[2 * i + 1] = (p.y - miny) / height;
    i++;
  };
  for (uint32_t c = 0; c < shape->GetNSplines(); c++)
  {
    GRPSPLINE* contour = shape->GetSplineUnchecked(c);
    for (uint32_t a = 0; contour && a < contour->GetNAnchors(); a++)
    {
      const GRPANCHORPOINT* anchor = contour->GetAnchor(a);
      // Only straight anchors and well-formed quadratic groups emit points. Control anchors add
      // nothing, and neither does a quadratic end followed by its control.
      if (anchor->type == GRPANCHORPOINTTYPE_LINE)
      {
        emit(anchor->value);
      }
      else if (anchor->type == GRPANCHORPOINTTYPE_QUADRATIC)
      {
        const GRPANCHORPOINT* end = contour->GetAnchor(a + 1);
        const GRPANCHORPOINT* control = contour->GetAnchor(a + 2);
        if (!end || !control || end->type != GRPANCHORPOINTTYPE_QUADRATIC ||
            control->type != GRPANCHORPOINTTYPE_CONTROL)
        {
          continue;
        }
        // Three pieces give 4 samples, start included, matching the 4 counted for each quadratic
        // anchor.
        GRPSPLINE* curve = CreateQuadraticSpline(anchor->value, end->value, control->value, 3);
        for (uint32_t k = 0; curve && k < curve->GetNAnchors(); k++) emit(curve->GetAnchor(k)->value);
        delete curve;
      }
    }
  }

  GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
  GRPMESH* mesh = element ? new (std::nothrow) GRPMESH() : nullptr;
  if (!element || !mesh)
  {
    delete element;
    release();
    return false;
  }
  element->SetMesh(mesh);
  // i, not capacity, is the vertex count passed on.
  mesh->LoadModel(i, positions, normals, texturecoordinates);
  element->SetRenderMode(3);
  // With no object, the element is deleted but true is still returned.
  if (object)
  {
    object->GetElements()->Add(element);
    element->SetNode(object->GetNode());
  }
  else
  {
    // Nobody takes the outline; it is not kept.
    delete element;
  }
  release();
  return true;
}

int GRPOBJECTBUILDER::LogCloseVertices(GRPELEMENT* element, float threshold)
{
  // Every ordered pair is compared, so each close pair is printed twice, as (q, s) and (s, q), in
  // O(n * n) time. The distance is squared and uses x and y only, so threshold is compared as a
  // squared distance. The return is always 0.
  if (!element || !element->GetMesh() || !element->GetMesh()->GetVertexData()) return 0;
  GRPMESH* mesh = element->GetMesh();
  const GRPVERTEX* v = mesh->GetVertexData();
  const uint32_t n = mesh->GetNVertexData();
  for (uint32_t q = 0; q < n; q++)
  {
    for (uint32_t s = 0; s < n; s++)
    {
      if (q == s) continue;
      const GRPPOINT a(v[q].position[0], v[q].position[1], v[q].position[2]);
      const GRPPOINT b(v[s].position[0], v[s].position[1], v[s].position[2]);
      const float d = GetSquaredDistance(&a, &b);
      if (threshold > d) XTRACE_PRINTCOLOR(0x80, u" Vertex %d and %d distance %f", q, s, d);
    }
  }
  return 0;
}
