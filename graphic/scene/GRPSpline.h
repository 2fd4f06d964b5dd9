// 2D outlines: the anchor point, a typed point of a contour, and the spline,
// an ordered contour of anchors in which straight runs, quadratic curves and
// cubic curves are spelled out by the anchor types. The spline also keeps a
// table of normalised segment lengths, which the path-following node reads,
// and answers orientation and inside questions about its anchor polygon.
#pragma once

#include <new>

#include "GRPAABB.h"
#include "GRPPoint.h"
#include "base/XVector.h"

// Objects that can be made in memory their maker keeps: CLASS::Place(memory)
// makes one in `memory` (room for one, suitably aligned), and deleting it
// runs its destructor and leaves the memory, which the maker frees after
// it. Objects made with new are deleted as usual. Ends the class (the flag
// it adds is private).
#define GRPPLACEABLE(CLASS)                                                                   \
 public:                                                                                      \
  static CLASS* Place(void* memory)                                                           \
  {                                                                                           \
    if (!memory) return nullptr;                                                              \
    CLASS* object = new (memory) CLASS();                                                     \
    object->placed = true;                                                                    \
    return object;                                                                            \
  }                                                                                           \
  static void* operator new(std::size_t size) { return ::operator new(size); }                \
  static void* operator new(std::size_t size, const std::nothrow_t& nothrow) noexcept         \
  {                                                                                           \
    return ::operator new(size, nothrow);                                                     \
  }                                                                                           \
  static void* operator new(std::size_t, void* memory) noexcept { return memory; }            \
  static void operator delete(void* memory) noexcept { ::operator delete(memory); }           \
  static void operator delete(void* memory, const std::nothrow_t&) noexcept                   \
  {                                                                                           \
    ::operator delete(memory);                                                                \
  }                                                                                           \
  void operator delete(CLASS* object, std::destroying_delete_t)                               \
  {                                                                                           \
    const bool kept = object->placed;                                                         \
    object->~CLASS();                                                                         \
    if (!kept) ::operator delete(object);                                                     \
  }                                                                                           \
                                                                                              \
 private:                                                                                     \
  bool placed = false;

// Anchor types: 0 a point reached by a straight line (also the first point
// of a contour); 1 an end point of a quadratic curve (start 1, end 1,
// control 3); 2 an end point of a cubic curve (start 2, control 3, control 3,
// end 2); 3 a control point.
enum GRPANCHORPOINTTYPE
{
  GRPANCHORPOINTTYPE_LINE = 0,
  GRPANCHORPOINTTYPE_QUADRATIC = 1,
  GRPANCHORPOINTTYPE_CUBIC = 2,
  GRPANCHORPOINTTYPE_CONTROL = 3,
};

class GRPANCHORPOINT
{
 public:
  // A zero point of the given type.
  explicit GRPANCHORPOINT(int type = 0) : type(type) {}
  GRPANCHORPOINT(int type, GRPPOINT point) : type(type), value(point) {}

  int type;
  GRPPOINT value;
};

class GRPSPLINE
{
 public:
  GRPSPLINE();
  GRPSPLINE(const GRPSPLINE&) = delete;
  GRPSPLINE& operator=(const GRPSPLINE&) = delete;
  // Deletes every anchor point.
  ~GRPSPLINE();

  // Appends a new anchor (type and a copy of the point); false when it cannot
  // be made. Anchors made here live in blocks the spline holds (no
  // allocation of their own); their pointers stay valid while the spline
  // lives.
  bool Add(int type, GRPPOINT point)
  {
    // Inline while the block and the pointer list have room (nearly every
    // call); the rest makes a block or grows the list first.
    if (block.used < block.size && anchorpoints.GetSize() < anchorpoints.GetCapacity())
    {
      GRPANCHORPOINT* anchor = block.anchors + block.used;
      if (!anchorpoints.Add(anchor)) return false;
      new (anchor) GRPANCHORPOINT(type, point);
      block.used++;
      return true;
    }
    return AddSlow(type, point);
  }
  // Makes room for `count` more anchors, so that adding them allocates
  // nothing more. False when memory runs out (the spline stays as it was).
  bool Reserve(uint32_t count);
  // Has Add make the next `size` anchors in `anchors`: memory for them that
  // the caller owns and keeps, unmoved, while the spline lives (a font
  // keeps the anchors of all its outlines in one block).
  void LendAnchors(GRPANCHORPOINT* anchors, uint32_t size);
  bool Add(const GRPANCHORPOINT& anchor) { return Add(anchor.type, anchor.value); }

  // Appends copies (type and point) of every anchor of the other spline;
  // false as soon as one cannot be made. A null spline adds nothing.
  bool CopyFrom(const GRPSPLINE* other);

  // Reverses the anchor order in place. True.
  bool Reverse();

  // Whether the anchor polygon (closing edge included, every anchor counted
  // whatever its type) turns counter-clockwise with y up. A degenerate
  // polygon is not counter-clockwise.
  bool IsCounterClockwise() const;

  // Refills the length table: entry 0 is 0, entry i the 3D distance from
  // anchor i - 1 to anchor i as a share of the whole length. A spline without
  // length (fewer than two anchors, or all anchors in one place) keeps every
  // entry at 0.
  void CalculateLengths();
  static void CalculateLengths(GRPSPLINE* spline);

  // Sets the box to the extent of the anchors in x, y and z and returns it.
  // A spline without anchors keeps its box as it was.
  GRPBB* CalculateBoundingBox();

  // Even-odd crossing test of the anchor's x, y against the anchor polygon.
  bool IsPointInside(const GRPANCHORPOINT* anchor) const;

  // Plane predicates on x and y.
  // q lies in the closed box of p and r.
  static bool IsOnSegment(const GRPPOINT* p, const GRPPOINT* q, const GRPPOINT* r);
  static bool IsOnSegment(const GRPANCHORPOINT* p, const GRPANCHORPOINT* q, const GRPANCHORPOINT* r);
  // 0 collinear (exactly), 1 clockwise, 2 counter-clockwise.
  static int GetOrientation(const GRPPOINT* p, const GRPPOINT* q, const GRPPOINT* r);
  static int GetOrientation(const GRPANCHORPOINT* p, const GRPANCHORPOINT* q, const GRPANCHORPOINT* r);
  // The closed segments p1 q1 and p2 q2 share a point.
  static bool DoSegmentsIntersect(const GRPPOINT* p1, const GRPPOINT* q1, const GRPPOINT* p2, const GRPPOINT* q2);
  static bool DoSegmentsIntersect(const GRPANCHORPOINT* p1, const GRPANCHORPOINT* q1, const GRPANCHORPOINT* p2,
                                  const GRPANCHORPOINT* q2);
  // Ray test towards +x; a point on an edge is inside. False for fewer than
  // three vertices.
  static bool IsInsidePolygon(XVECTOR<GRPPOINT*>* polygon, const GRPPOINT* p);
  static bool IsInsidePolygon(XVECTOR<GRPANCHORPOINT*>* polygon, const GRPANCHORPOINT* p);

  GRPANCHORPOINT* GetAnchor(uint32_t index) const { return anchorpoints.Get(index); }
  uint32_t GetNAnchors() const { return anchorpoints.GetSize(); }

  // Straight pieces into which the object builder cuts each curve.
  int segments;
  GRPBB boundingbox;
  // The anchor this contour continues from (not owned, read by nothing).
  GRPANCHORPOINT* link;
  // Owned: callers may append anchors made with new here directly; the
  // spline deletes them.
  XVECTOR<GRPANCHORPOINT*> anchorpoints;
  XVECTOR<float> segmentlengths;

 private:
  // The blocks Add makes anchors in, each allocated at once and filled in
  // order (`used` anchors made so far): the one being filled, and those
  // filled before it (none for most splines).
  struct BLOCK
  {
    GRPANCHORPOINT* anchors = nullptr;
    uint32_t size = 0;
    uint32_t used = 0;
    bool owned = true;
    bool operator==(const BLOCK& other) const { return anchors == other.anchors; }
  };
  bool AddSlow(int type, GRPPOINT point);
  bool AddBlock(uint32_t size);
  bool UseBlock(const BLOCK& next);
  bool InBlock(const GRPANCHORPOINT* anchor) const;
  BLOCK block;
  XVECTOR<BLOCK> oldblocks;
  uint32_t blockanchors;  // anchors the blocks hold in all

  // A font makes the contours of all its outlines in one block.
  GRPPLACEABLE(GRPSPLINE)
};
