/*
 * Implements the spline's anchor storage and its geometry. Add and AddSlow make anchors by
 * placement new in raw blocks, each as large as all before it, or in memory a caller lends. The
 * anchorpoints list keeps them in order, and the destructor tells block anchors from ones made
 * with new. The length table, bounding box, orientation and inside tests all read the anchors
 * through that list and skip null entries.
 */
#include "GRPSpline.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>

#include "GRPVector.h"

namespace
{
// The threshold of the orientation tests, as a single-precision float.
constexpr float EPSILON = 1e-9f;
}  // namespace

// The anchor block starts empty with size 0, so the first Add always goes through AddSlow.
GRPSPLINE::GRPSPLINE()
    : segments(1),
      boundingbox(-1.0f, -1.0f, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0),
      link(nullptr),
      blockanchors(0)
{
}

namespace
{
bool Holds(const GRPANCHORPOINT* anchors, uint32_t size, const GRPANCHORPOINT* anchor)
{
  // std::less gives a total order over any pointers, where the built-in < between pointers into
  // different allocations is unspecified; the anchor is held when anchors <= anchor < anchors +
  // size.
  const std::less<const GRPANCHORPOINT*> before;
  return !before(anchor, anchors) && before(anchor, anchors + size);
}

// Anchors live in blocks of raw memory, made one by one as they are added.
// Their destructor does nothing, so a block is freed without running it.
GRPANCHORPOINT* AllocateAnchors(uint32_t size)
{
  // With nothrow a failed allocation returns null, which AddBlock turns into a false result
  // instead of an exception.
  return static_cast<GRPANCHORPOINT*>(::operator new(sizeof(GRPANCHORPOINT) * size, std::nothrow));
}
void FreeAnchors(GRPANCHORPOINT* anchors) { ::operator delete(anchors); }
}  // namespace

GRPSPLINE::~GRPSPLINE()
{
  // Anchors from the blocks go with their block; the rest were made with new.
  // Nearly all lie in the one block being filled: that range is tested
  // inline, the older blocks only for the others.
  const uintptr_t low = reinterpret_cast<uintptr_t>(block.anchors);
  const uintptr_t high = reinterpret_cast<uintptr_t>(block.anchors + block.used);
  for (uint32_t c = 0; c < anchorpoints.GetSize(); c++)
  {
    GRPANCHORPOINT* anchor = anchorpoints.GetUnchecked(c);
    const uintptr_t at = reinterpret_cast<uintptr_t>(anchor);
    // Anchors outside every block were put into anchorpoints with new by callers and are deleted
    // here; block anchors are not destroyed one by one.
    if ((at < low || at >= high) && !InBlock(anchor)) delete anchor;
  }
  // Only the pointer list is emptied here; the memory of block anchors goes when the blocks are
  // freed below.
  anchorpoints.DeleteAll();
  // A lent block has owned false and stays with the caller that lent it.
  if (block.owned) FreeAnchors(block.anchors);
  for (uint32_t b = 0; b < oldblocks.GetSize(); b++)
  {
    if (oldblocks.GetUnchecked(b).owned) FreeAnchors(oldblocks.GetUnchecked(b).anchors);
  }
  oldblocks.DeleteAll();
  segmentlengths.DeleteAll();
}

bool GRPSPLINE::InBlock(const GRPANCHORPOINT* anchor) const
{
  if (Holds(block.anchors, block.used, anchor)) return true;
  for (uint32_t b = 0; b < oldblocks.GetSize(); b++)
  {
    const BLOCK old = oldblocks.GetUnchecked(b);
    if (Holds(old.anchors, old.used, anchor)) return true;
  }
  return false;
}

bool GRPSPLINE::UseBlock(const BLOCK& next)
{
  // The current block moves to oldblocks so the destructor can still recognise its anchors and
  // free it; if that fails nothing has changed and AddBlock frees the new memory.
  if (block.anchors && !oldblocks.Add(block)) return false;
  block = next;
  // blockanchors sums the size of every block, and AddSlow uses that sum as the size of the next
  // block.
  blockanchors += next.size;
  // The pointer list grows with the blocks, not ten at a time.
  if (anchorpoints.GetGrowStep() < next.size) anchorpoints.SetGrowStep(next.size);
  return true;
}

bool GRPSPLINE::AddBlock(uint32_t size)
{
  BLOCK next;
  next.anchors = AllocateAnchors(size);
  if (!next.anchors) return false;
  next.size = size;
  if (!UseBlock(next))
  {
    FreeAnchors(next.anchors);
    return false;
  }
  return true;
}

void GRPSPLINE::LendAnchors(GRPANCHORPOINT* anchors, uint32_t size)
{
  // A null or empty loan is ignored.
  if (!anchors || !size) return;
  BLOCK next;
  next.anchors = anchors;
  next.size = size;
  next.owned = false;
  UseBlock(next);
}

bool GRPSPLINE::Reserve(uint32_t count)
{
  // The current block is used only when all of count fits in its free room; otherwise a fresh
  // block of exactly count is made and the old tail stays unfilled. Example: size 8 with 6 used,
  // Reserve(5) needs more than the 2 free slots, so a block of 5 is made.
  if (count <= block.size - block.used) return true;
  return AddBlock(count);
}

bool GRPSPLINE::AddSlow(int type, GRPPOINT point)
{
  // Each block as large as all before it, at least four anchors.
  if (block.used == block.size && !AddBlock(std::max<uint32_t>(4, blockanchors))) return false;
  GRPANCHORPOINT* anchor = block.anchors + block.used;
  // The pointer is listed before the anchor is made, and used rises last, so a failed list Add
  // leaves the slot free for the next call.
  if (!anchorpoints.Add(anchor)) return false;
  new (anchor) GRPANCHORPOINT(type, point);
  block.used++;
  return true;
}

bool GRPSPLINE::CopyFrom(const GRPSPLINE* other)
{
  if (!other) return true;
  const uint32_t n = other->anchorpoints.GetSize();
  // Reserving all n up front means the loop makes at most one block; null entries of the other
  // list are skipped, so fewer than n may be added.
  if (!Reserve(n)) return false;
  for (uint32_t c = 0; c < n; c++)
  {
    const GRPANCHORPOINT* anchor = other->anchorpoints.GetUnchecked(c);
    if (!anchor) continue;
    if (!Add(anchor->type, anchor->value)) return false;
  }
  return true;
}

bool GRPSPLINE::Reverse()
{
  const uint32_t n = anchorpoints.GetSize();
  // b starts at the last index (0 for an empty list), so zero or one anchor is left as it is; only
  // pointers move, and each anchor keeps its address.
  for (uint32_t a = 0, b = n ? n - 1 : 0; a < b; a++, b--)
  {
    GRPANCHORPOINT* first = anchorpoints.GetUnchecked(a);
    anchorpoints.Set(a, anchorpoints.GetUnchecked(b));
    anchorpoints.Set(b, first);
  }
  return true;
}

bool GRPSPLINE::IsCounterClockwise() const
{
  const uint32_t n = anchorpoints.GetSize();
  if (n == 0) return false;
  float positive = 0.0f;
  float negative = 0.0f;
  // The sums give twice the signed area (the shoelace formula); a positive area turns
  // counter-clockwise. Example: (0,0), (1,0), (1,1), (0,1) gives positive 2 and negative 0, so
  // true.
  for (uint32_t i = 0; i < n; i++)
  {
    const GRPANCHORPOINT* a = anchorpoints.GetUnchecked(i);
    const GRPANCHORPOINT* b = anchorpoints.GetUnchecked((i + 1) % n);
    // A null anchor adds nothing for either edge that touches it.
    if (!a || !b) continue;
    positive += a->value.x * b->value.y;
    negative += a->value.y * b->value.x;
  }
  return (positive - negative) > EPSILON;
}

void GRPSPLINE::CalculateLengths()
{
  segmentlengths.DeleteAll();
  segmentlengths.Add(0.0f);

  float total = 0.0f;
  // Example: anchors (0,0,0), (3,0,0), (3,4,0) give distances 3 and 4 with total 7, so the table
  // becomes 0, 3/7, 4/7.
  for (uint32_t c = 1; c < anchorpoints.GetSize(); c++)
  {
    GRPANCHORPOINT* from = anchorpoints.Get(c - 1);
    GRPANCHORPOINT* to = anchorpoints.Get(c);
    float distance = 0.0f;
    // A null anchor at either end makes that segment 0 long.
    if (from && to)
    {
      GRPVECTOR difference(to->value.x - from->value.x, to->value.y - from->value.y, to->value.z - from->value.z);
      distance = difference.GetLength();
    }
    segmentlengths.Add(distance);
    total += distance;
  }

  // Without length there is nothing to share out; dividing would give NaN.
  if (total <= 0.0f) return;
  for (uint32_t c = 0; c < segmentlengths.GetSize(); c++)
  {
    segmentlengths.Set(c, segmentlengths.Get(c) / total);
  }
}

void GRPSPLINE::CalculateLengths(GRPSPLINE* spline)
{
  if (spline) spline->CalculateLengths();
}

GRPBB* GRPSPLINE::CalculateBoundingBox()
{
  const GRPANCHORPOINT* first = anchorpoints.Get(0);
  // A null first entry also keeps the box, even when later anchors exist.
  if (!first) return &boundingbox;
  GRPPOINT low = first->value;
  GRPPOINT high = first->value;
  for (uint32_t c = 1; c < anchorpoints.GetSize(); c++)
  {
    const GRPANCHORPOINT* a = anchorpoints.GetUnchecked(c);
    if (!a) continue;
    low.x = std::min(low.x, a->value.x);
    low.y = std::min(low.y, a->value.y);
    low.z = std::min(low.z, a->value.z);
    high.x = std::max(high.x, a->value.x);
    high.y = std::max(high.y, a->value.y);
    high.z = std::max(high.z, a->value.z);
  }
  boundingbox.min.x = low.x;
  boundingbox.min.y = low.y;
  boundingbox.min.z = low.z;
  boundingbox.max.x = high.x;
  boundingbox.max.y = high.y;
  boundingbox.max.z = high.z;
  // A single anchor gives width, height and depth 0.
  boundingbox.width = high.x - low.x;
  boundingbox.height = high.y - low.y;
  boundingbox.depth = high.z - low.z;
  return &boundingbox;
}

bool GRPSPLINE::IsPointInside(const GRPANCHORPOINT* anchor) const
{
  if (!anchor) return false;
  const uint32_t n = anchorpoints.GetSize();
  const float px = anchor->value.x;
  const float py = anchor->value.y;
  bool inside = false;
  // j trails i, so the first edge runs from the last anchor to the first and the polygon is
  // closed; with no anchors the loop does not run and the result is false.
  for (uint32_t i = 0, j = n ? n - 1 : 0; i < n; j = i++)
  {
    const GRPANCHORPOINT* a = anchorpoints.GetUnchecked(i);
    const GRPANCHORPOINT* b = anchorpoints.GetUnchecked(j);
    if (!a || !b) continue;
    const float yi = a->value.y;
    const float yj = b->value.y;
    // A horizontal edge cannot cross the horizontal ray, and it would divide by zero below.
    if (yi == yj) continue;
    // The edge must straddle py, and its x at py must lie right of px. Example: square (0,0),
    // (1,0), (1,1), (0,1) and point (0.5,0.5): only the edge at x 1 lies right of the point, one
    // crossing, so inside.
    if ((py < yi) != (py < yj) && px < (b->value.x - a->value.x) * (py - yi) / (yj - yi) + a->value.x)
    {
      inside = !inside;
    }
  }
  return inside;
}

bool GRPSPLINE::IsOnSegment(const GRPPOINT* p, const GRPPOINT* q, const GRPPOINT* r)
{
  if (!p || !q || !r) return false;
  // Only the box is tested, not collinearity; the callers here pass points that GetOrientation has
  // found collinear.
  return q->x >= std::min(p->x, r->x) && q->x <= std::max(p->x, r->x) && q->y >= std::min(p->y, r->y) &&
         q->y <= std::max(p->y, r->y);
}

bool GRPSPLINE::IsOnSegment(const GRPANCHORPOINT* p, const GRPANCHORPOINT* q, const GRPANCHORPOINT* r)
{
  if (!p || !q || !r) return false;
  return IsOnSegment(&p->value, &q->value, &r->value);
}

int GRPSPLINE::GetOrientation(const GRPPOINT* p, const GRPPOINT* q, const GRPPOINT* r)
{
  if (!p || !q || !r) return 0;
  // v is minus the z of the cross product of q - p and r - q. Example: p (0,0), q (1,0), r (1,1)
  // gives v = -1, a left turn, so 2.
  const float v = (q->y - p->y) * (r->x - q->x) - (q->x - p->x) * (r->y - q->y);
  if (v == 0.0f) return 0;
  // Only an exact 0 counts as collinear; a v above 0 but not above EPSILON is reported as 2.
  return (v > EPSILON) ? 1 : 2;
}

int GRPSPLINE::GetOrientation(const GRPANCHORPOINT* p, const GRPANCHORPOINT* q, const GRPANCHORPOINT* r)
{
  if (!p || !q || !r) return 0;
  return GetOrientation(&p->value, &q->value, &r->value);
}

bool GRPSPLINE::DoSegmentsIntersect(const GRPPOINT* p1, const GRPPOINT* q1, const GRPPOINT* p2, const GRPPOINT* q2)
{
  if (!p1 || !q1 || !p2 || !q2) return false;
  const int o1 = GetOrientation(p1, q1, p2);
  const int o2 = GetOrientation(p1, q1, q2);
  const int o3 = GetOrientation(p2, q2, p1);
  const int o4 = GetOrientation(p2, q2, q1);

  // Each segment's ends lie on opposite sides of the other segment's line: the general crossing.
  if (o1 != o2 && o3 != o4) return true;
  // The four checks catch a collinear end that lies within the other segment's box.
  if (o1 == 0 && IsOnSegment(p1, p2, q1)) return true;
  if (o2 == 0 && IsOnSegment(p1, q2, q1)) return true;
  if (o3 == 0 && IsOnSegment(p2, p1, q2)) return true;
  if (o4 == 0 && IsOnSegment(p2, q1, q2)) return true;
  return false;
}

bool GRPSPLINE::DoSegmentsIntersect(const GRPANCHORPOINT* p1, const GRPANCHORPOINT* q1, const GRPANCHORPOINT* p2,
                                    const GRPANCHORPOINT* q2)
{
  if (!p1 || !q1 || !p2 || !q2) return false;
  return DoSegmentsIntersect(&p1->value, &q1->value, &p2->value, &q2->value);
}

namespace
{
// The ray test shared by the point and anchor forms; at (i) gives vertex i.
template <typename AT>
bool InsidePolygon(uint32_t n, AT at, const GRPPOINT* p)
{
  if (!p || n < 3) return false;
  // The ray is the segment from p to x 10000 on p's row, so crossings are found with
  // DoSegmentsIntersect.
  const GRPPOINT extreme(10000.0f, p->y, 0.0f);
  uint32_t count = 0;
  uint32_t i = 0;
  // The do-while visits each edge from vertex i to the next once, the last one closing back to
  // vertex 0.
  do
  {
    const uint32_t next = (i + 1) % n;
    const GRPPOINT* a = at(i);
    const GRPPOINT* b = at(next);
    if (a && b && GRPSPLINE::DoSegmentsIntersect(a, b, p, &extreme))
    {
      // A hit edge collinear with p decides at once when p lies on it; otherwise it is not
      // counted.
      if (GRPSPLINE::GetOrientation(a, p, b) == 0)
      {
        if (GRPSPLINE::IsOnSegment(a, p, b)) return true;
      }
      else
      {
        count++;
      }
    }
    i = next;
  } while (i != 0);
  // An odd count of crossings means inside.
  return (count & 1) != 0;
}
}  // namespace

bool GRPSPLINE::IsInsidePolygon(XVECTOR<GRPPOINT*>* polygon, const GRPPOINT* p)
{
  if (!polygon) return false;
  return InsidePolygon(polygon->GetSize(), [polygon](uint32_t i) -> const GRPPOINT* { return polygon->Get(i); }, p);
}

bool GRPSPLINE::IsInsidePolygon(XVECTOR<GRPANCHORPOINT*>* polygon, const GRPANCHORPOINT* p)
{
  if (!polygon || !p) return false;
  return InsidePolygon(
      polygon->GetSize(),
      [polygon](uint32_t i) -> const GRPPOINT* {
        const GRPANCHORPOINT* a = polygon->Get(i);
        // A null anchor maps to a null point, so the edges touching it are skipped.
        return a ? &a->value : nullptr;
      },
      &p->value);
}
