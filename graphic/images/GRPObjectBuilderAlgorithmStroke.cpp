// The stroke: a flat ribbon between a left and a right offset line of the
// contour, with miter or bevel joins, optional reversed back faces at a
// second z level and side walls down to it.
#include <new>

#include "GRPObjectBuilder.h"
#include "GRPObjectBuilderAlgorithm.h"
#include "GRPShape.h"
#include "base/XDebugCtrl.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPSpline.h"

namespace
{
// A face of copies (or, for fresh points, the points themselves) of the
// corners; vertex indices from their tags.
GRPFACE* FaceOf(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c)
{
  // Faces are made with nothrow new and a null result is handed back; AddFace ignores a null face,
  // so a failed allocation only drops that triangle.
  GRPFACE* face = new (std::nothrow) GRPFACE();
  if (!face) return nullptr;
  const GRPPOINT* corners[3] = {&a, &b, &c};
  for (int k = 0; k < 3; k++)
  {
    face->AddVertex(new GRPPOINT(corners[k]->x, corners[k]->y, corners[k]->z, corners[k]->tag));
    // The tag becomes the vertex index, so every corner reaching here must already carry an index
    // from the stroke's running tag counter.
    face->vertexindices[k] = static_cast<uint32_t>(corners[k]->tag);
  }
  return face;
}

void AddFace(XVECTOR<GRPFACE*>* faces, GRPFACE* face)
{
  // A face the mesh's list cannot take is deleted here, so it is missing from the mesh rather than
  // leaked.
  if (face && !faces->Add(face)) delete face;
}

// The point raised by dz, with the next tag.
GRPPOINT Raised(const GRPPOINT& p, float dz, int& tag)
{
  // Each call hands out a fresh index, so raising one point twice (as the side walls do) gives two
  // separate vertices.
  return GRPPOINT(p.x, p.y, p.z + dz, tag++);
}
}  // namespace

GRPOBJECTBUILDERALGORITHMSTROKE::GRPOBJECTBUILDERALGORITHMSTROKE(GRPOBJECTBUILDER* owner)
    : depth(0.0f),
      lift(0.0f),
      leftwidth(0.0f),
      rightwidth(0.0f),
      backfaces(0.0f),
      growfactor(1),
      closed(0),
      joinkind(0),
      spare{0, 0},
      miterlimit(0.0f)
{
  builder = owner;
}

GRPELEMENT* GRPOBJECTBUILDERALGORITHMSTROKE::Execute(GRPSHAPE* shape)
{
  if (!builder) return nullptr;
  GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
  if (!element) return nullptr;
  GRPMESH* mesh = new (std::nothrow) GRPMESH();
  if (!mesh)
  {
    delete element;
    return nullptr;
  }
  element->SetMesh(mesh);

  // A missing shape or contour gives n = 0; the loops then do nothing and an element with an empty
  // mesh is returned.
  GRPSPLINE* contour = shape ? shape->GetSpline(0) : nullptr;
  const int n = contour ? static_cast<int>(contour->GetNAnchors()) : 0;
  XVECTOR<GRPFACE*>* faces = mesh->GetFaces();
  // A non-positive growfactor counts as 1; for n = 5 and growfactor 1 the face list grows by 10
  // faces at a time.
  if (n > 0) faces->SetGrowStep(static_cast<uint32_t>(2 * n * (growfactor > 0 ? growfactor : 1)));
  // Running vertex index: each point put into the ribbon, or raised for a twin or a wall, takes
  // the next value.
  int tag = 0;

  XVECTOR<GRPPOINT*> ribbon;
  for (int s = 1; s < n; s++)
  {
    const GRPPOINT& p0 = contour->GetAnchor(static_cast<uint32_t>(s - 1))->value;
    const GRPPOINT& p1 = contour->GetAnchor(static_cast<uint32_t>(s))->value;
    GRPVECTOR d(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
    d.Normalize();
    // (mx, my) is the segment's left perpendicular in x and y; for d = (1, 0, 0) it is (0, 1), so
    // the left points sit leftwidth above the line in y and the right points rightwidth below it.
    const float mx = -d.y, my = d.x;
    GRPPOINT* q[4] = {
        new GRPPOINT(p0.x + mx * leftwidth, p0.y + my * leftwidth, p0.z + lift),
        new GRPPOINT(p0.x - mx * rightwidth, p0.y - my * rightwidth, p0.z),
        new GRPPOINT(p1.x + mx * leftwidth, p1.y + my * leftwidth, p1.z + lift),
        new GRPPOINT(p1.x - mx * rightwidth, p1.y - my * rightwidth, p1.z),
    };
    // Only points added after this size can belong to this segment, which is what the cleanup
    // below searches.
    const uint32_t before = ribbon.GetSize();
    // The first segment puts in all four points with tags 0 to 3; later segments reuse the
    // previous end pair as their start.
    if (s == 1)
    {
      for (GRPPOINT* point : q)
      {
        point->tag = tag++;
        ribbon.Add(point);
      }
    }
    else if (joinkind == JOIN_NONE)
    {
      // Without a join this segment's start pair is dropped, so the next quad runs from the
      // previous end pair straight to this end pair.
      q[2]->tag = tag++;
      q[3]->tag = tag++;
      ribbon.Add(q[2]);
      ribbon.Add(q[3]);
    }
    else if (joinkind == JOIN_MITER)
    {
      // Join kinds other than 0, 2 and 3 add nothing after the first segment, and all four new
      // points are deleted below.
      Miter(&ribbon, s, n, q, tag);
    }
    else if (joinkind == JOIN_BEVEL)
    {
      Bevel(&ribbon, s, q, shape, tag);
    }
    // The new points the ribbon did not take are not needed.
    for (GRPPOINT* point : q)
    {
      // Each new point either went into the ribbon, which owns it until the end of Execute, or is
      // freed here.
      bool taken = false;
      for (uint32_t c = before; c < ribbon.GetSize() && !taken; c++) taken = ribbon.GetUnchecked(c) == point;
      if (!taken) delete point;
    }
  }

  // Ribbon faces, with reversed twins at z + depth when asked.
  for (uint32_t k = 0; k + 3 < ribbon.GetSize(); k += 2)
  {
    // Two consecutive left/right pairs form a quad; with 6 ribbon points k takes 0 and 2, giving
    // four front faces.
    const GRPPOINT& P0 = *ribbon.GetUnchecked(k);
    const GRPPOINT& P1 = *ribbon.GetUnchecked(k + 1);
    const GRPPOINT& P2 = *ribbon.GetUnchecked(k + 2);
    const GRPPOINT& P3 = *ribbon.GetUnchecked(k + 3);
    GRPFACE* f1 = FaceOf(P0, P1, P2);
    if (f1) f1->normal = GRPVECTOR(0.0f, 0.0f, 1.0f);
    AddFace(faces, f1);
    if (backfaces != 0.0f)
    {
      // The twin lists P0, P2, P1, the reverse of the front face's order, with fresh vertices at z
      // + depth.
      const GRPPOINT a = Raised(P0, depth, tag), b = Raised(P2, depth, tag), c = Raised(P1, depth, tag);
      GRPFACE* twin = FaceOf(a, b, c);
      if (twin) twin->normal = GRPVECTOR(0.0f, 0.0f, -1.0f);
      AddFace(faces, twin);
    }
    GRPFACE* f2 = FaceOf(P1, P3, P2);
    if (f2) f2->normal = GRPVECTOR(0.0f, 0.0f, 1.0f);
    AddFace(faces, f2);
    if (backfaces != 0.0f)
    {
      const GRPPOINT a = Raised(P1, depth, tag), b = Raised(P2, depth, tag), c = Raised(P3, depth, tag);
      GRPFACE* twin = FaceOf(a, b, c);
      if (twin) twin->normal = GRPVECTOR(0.0f, 0.0f, -1.0f);
      AddFace(faces, twin);
    }
  }

  // Side walls from the ribbon down to z + depth.
  if (depth != 0.0f)
  {
    for (int j = 1; j < n; j++)
    {
      // The walls pair ribbon pair j - 1 with pair j and stop once no pair follows k.
      const uint32_t k = static_cast<uint32_t>(2 * (j - 1));
      if (k + 3 >= ribbon.GetSize()) break;
      const GRPPOINT& P0 = *ribbon.GetUnchecked(k);
      const GRPPOINT& P1 = *ribbon.GetUnchecked(k + 1);
      const GRPPOINT& P2 = *ribbon.GetUnchecked(k + 2);
      const GRPPOINT& P3 = *ribbon.GetUnchecked(k + 3);

      // Left wall over the edge P0 to P2 raised by depth; the second triangle copies the first's
      // normal instead of computing its own.
      const GRPPOINT p0up = Raised(P0, depth, tag);
      GRPFACE* w1 = FaceOf(P0, P2, p0up);
      if (w1) w1->CalculateNormal();
      const GRPPOINT p2up = Raised(P2, depth, tag), p0up2 = Raised(P0, depth, tag);
      GRPFACE* w2 = FaceOf(P2, p2up, p0up2);
      if (w1 && w2) w2->normal = w1->normal;
      AddFace(faces, w1);
      AddFace(faces, w2);

      const GRPPOINT p1top = Raised(P1, depth + lift, tag);
      GRPFACE* w3 = FaceOf(P1, p1top, P3);
      if (w3) w3->CalculateNormal();
      const GRPPOINT p1top2 = Raised(P1, depth + lift, tag), p3top = Raised(P3, depth + lift, tag);
      GRPFACE* w4 = FaceOf(P3, p1top2, p3top);
      if (w3 && w4) w4->normal = w3->normal;
      AddFace(faces, w3);
      AddFace(faces, w4);
    }
  }

  // tag now equals the number of vertex indices handed out.
  mesh->SetIndexCounter(tag);
  // The faces hold copies of the ribbon's points, so the ribbon's own points are freed here.
  ribbon.DeleteContents();
  ribbon.DeleteAll();
  return element;
}

void GRPOBJECTBUILDERALGORITHMSTROKE::Miter(XVECTOR<GRPPOINT*>* ribbon, int segment, int nsegments, GRPPOINT* q[4],
                                            int& tag)
{
  const uint32_t size = ribbon->GetSize();
  // Without a previous pair there is nothing to join; Execute then deletes all four new points.
  if (size < 4) return;
  GRPPOINT* prevA = ribbon->GetUnchecked(size - 4);
  GRPPOINT* prevB = ribbon->GetUnchecked(size - 3);
  GRPPOINT* prevC = ribbon->GetUnchecked(size - 2);
  GRPPOINT* prevD = ribbon->GetUnchecked(size - 1);
  GRPPOINT i1;
  GRPPOINT i2;

  // On a closed stroke the last segment's lines are crossed with the first segment's, and both the
  // last end pair and the ribbon's first pair move to those crossings.
  if (segment == nsegments - 1 && closed != 0)
  {
    // The last segment meets the first.
    GRPPOINT* r0 = ribbon->GetUnchecked(0);
    GRPPOINT* r1 = ribbon->GetUnchecked(1);
    GRPPOINT* r2 = ribbon->GetUnchecked(2);
    GRPPOINT* r3 = ribbon->GetUnchecked(3);
    GetLineIntersection(*q[0], *q[2], *r0, *r2, &i1);
    q[2]->x = i1.x;
    q[2]->y = i1.y;
    r0->x = i1.x;
    r0->y = i1.y;
    r0->z = q[2]->z;
    GetLineIntersection(*q[1], *q[3], *r1, *r3, &i2);
    q[3]->x = i2.x;
    q[3]->y = i2.y;
    r1->x = i2.x;
    r1->y = i2.y;
    r1->z = q[3]->z;
  }

  // i1 crosses the previous and current left lines, i2 the right lines; here a reported crossing
  // only sets the previous end point's z.
  if (GetLineIntersection(*q[0], *q[2], *prevA, *prevC, &i1)) prevC->z = q[0]->z;
  if (GetLineIntersection(*q[1], *q[3], *prevB, *prevD, &i2)) prevD->z = q[1]->z;

  // With a limit of zero the previous end pair keeps its x and y; the crossings move it only when
  // a limit is set.
  if (miterlimit != 0.0f)
  {
    const float dx = i2.x - i1.x;
    const float dy = i2.y - i1.y;
    // The squared distance between the crossings is compared with the limit: crossings at (0, 0)
    // and (3, 4) give 25, above a limit of 20, so the join is cut.
    if (dx * dx + dy * dy > miterlimit)
    {
      // Too sharp: start the segment afresh at its own start pair.
      GRPPOINT* start0 = new GRPPOINT(q[0]->x, q[0]->y, q[0]->z, tag++);
      GRPPOINT* start1 = new GRPPOINT(q[1]->x, q[1]->y, q[1]->z, tag++);
      ribbon->Add(start0);
      ribbon->Add(start1);
    }
    else
    {
      prevC->x = i1.x;
      prevC->y = i1.y;
      prevD->x = i2.x;
      prevD->y = i2.y;
    }
  }

  q[2]->tag = tag++;
  q[3]->tag = tag++;
  ribbon->Add(q[2]);
  ribbon->Add(q[3]);
}

void GRPOBJECTBUILDERALGORITHMSTROKE::Bevel(XVECTOR<GRPPOINT*>* ribbon, int segment, GRPPOINT* q[4], GRPSHAPE* shape,
                                            int& tag)
{
  const uint32_t size = ribbon->GetSize();
  if (size < 4) return;
  GRPPOINT* prevA = ribbon->GetUnchecked(size - 4);
  GRPPOINT* prevB = ribbon->GetUnchecked(size - 3);
  GRPPOINT* prevD = ribbon->GetUnchecked(size - 1);
  GRPPOINT* prevC = ribbon->GetUnchecked(size - 2);
  GRPPOINT crossing;
  GRPPOINT other;

  // r1: the two right lines; r2: the previous left line and the current
  // right line; r3: the previous right line and the current start line.
  const bool r1 = GetLineIntersection(*prevB, *prevD, *q[1], *q[3], &crossing);
  // r2 and r3 both write into other, so it ends with r3's crossing; only the three results choose
  // the case below.
  const bool r2 = GetLineIntersection(*prevA, *prevC, *q[1], *q[3], &other);
  const bool r3 = GetLineIntersection(*prevB, *prevD, *q[0], *q[1], &other);

  auto append = [&]() {
    q[2]->tag = tag++;
    q[3]->tag = tag++;
    ribbon->Add(q[2]);
    ribbon->Add(q[3]);
  };

  // The right lines cross while the previous left line misses the current right line: the previous
  // right end moves to the crossing.
  if (r1 && !r2)
  {
    prevD->x = crossing.x;
    prevD->y = crossing.y;
    append();
  }
  else if (!r1 && !r2 && !r3)
  {
    q[2]->x = crossing.x;
    q[2]->y = crossing.y;
    append();
  }
  else if (r1 && r2 && r3)
  {
    // The corner folds onto itself: nothing is added.
  }
  else
  {
    // Any other mix of results still appends the end pair, after a trace.
    append();
    XTRACE_PRINTCOLOR(0x81, u"GRPOBJECTBUILDERALGORITHMSTROKE::Bevel : Imposible condition found!");
  }
  (void)segment;
  (void)shape;
}
