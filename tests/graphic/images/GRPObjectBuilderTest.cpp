/*
 * Tests the object builder singleton. It covers the shared cube mesh and its entry in the object
 * library, planes and small primitive elements, and ear-clipping triangulation with its geometric
 * predicates. It also covers extrusion, stroke and lathe algorithms, spline subdivision and
 * sampling, seaming holes into their outer contours, and shape-to-element conversion. Shapes come
 * from `MakeShape`, each 2D point list becoming one contour, and results are read back through
 * faces, vertex records, `FaceIndices` and `PointsOf`. Most checks work from geometry: face
 * windings against normals, covered areas, and coordinates traced from the input points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ShapeTestTools.h"
#include "base/XMutex.h"
#include "graphic/images/GRPFont.h"
#include "graphic/scene/GRPObjectLibrary.h"
#include "graphic/scene/GRPVector.h"

namespace
{
// (v1 - v0) x (v2 - v0) of a face's corners.
GRPVECTOR Winding(GRPFACE* face)
{
  // The cross product follows the corner order, so its dot with a face normal is positive when the
  // corners wind counter-clockwise seen from the side the normal points to.
  const GRPPOINT* v[3] = {face->vertices[0], face->vertices[1], face->vertices[2]};
  GRPVECTOR normal;
  normal.CrossProduct(GRPVECTOR(v[1]->x - v[0]->x, v[1]->y - v[0]->y, v[1]->z - v[0]->z),
                      GRPVECTOR(v[2]->x - v[0]->x, v[2]->y - v[0]->y, v[2]->z - v[0]->z));
  return normal;
}
}  // namespace

using GRPObjectBuilderTest = BUILDERTEST;

TEST_F(GRPObjectBuilderTest, TheCubeIsSharedUntilTheBuilderGoes)
{
  GRPMESH* cube = builder->cube();
  ASSERT_NE(nullptr, cube);
  EXPECT_EQ(cube, builder->cube());
  // The same pointer comes back on every call and is registered in the object library under
  // `GRPOBJECTBUILDER_CUBENAME`.
  EXPECT_EQ(cube, GRPOBJECTLIBRARY::GetInstance()->FindMesh(GRPOBJECTBUILDER_CUBENAME));
  ASSERT_EQ(12u, cube->GetFaces()->GetSize());
  // 36 vertex records: 12 triangles with 3 unshared corners each.
  ASSERT_EQ(36u, cube->GetNVertexData());
  EXPECT_EQ(36u, cube->GetNIndex());

  for (uint32_t f = 0; f < 12; f++)
  {
    GRPFACE* face = cube->GetFaces()->Get(f);
    const GRPVECTOR winding = Winding(face);
    for (int k = 0; k < 3; k++)
    {
      const GRPPOINT* n = face->normals[k];
      const GRPPOINT* p = face->vertices[k];
      // An axis unit normal, the corner on that side, the face seen
      // counter-clockwise from outside.
      EXPECT_FLOAT_EQ(1.0f, std::fabs(n->x) + std::fabs(n->y) + std::fabs(n->z));
      // With every coordinate ±0.5 (checked below) and a unit axis normal, this dot product is 0.5
      // only when the corner's coordinate on that axis has the normal's sign.
      EXPECT_FLOAT_EQ(0.5f, n->x * p->x + n->y * p->y + n->z * p->z);
      EXPECT_GT(winding.x * n->x + winding.y * n->y + winding.z * n->z, 0.0f) << f;
      for (float c : {p->x, p->y, p->z}) EXPECT_FLOAT_EQ(0.5f, std::fabs(c));
    }
  }
  // The +Z side: u = x + 0.5, v = y + 0.5.
  const GRPVERTEX* v = cube->GetVertexData();
  for (uint32_t i = 0; i < 36; i++)
  {
    // Only the vertices whose normal points along +z are checked.
    if (v[i].normal[2] < 0.5f) continue;
    EXPECT_FLOAT_EQ(v[i].position[0] + 0.5f, v[i].texturecoordinate[0]);
    EXPECT_FLOAT_EQ(v[i].position[1] + 0.5f, v[i].texturecoordinate[1]);
  }

  // Deleting the builder removes the cube from the library. The fixture's `builder` pointer is
  // refreshed so later calls and teardown use the new instance, which builds and registers a fresh
  // cube.
  GRPOBJECTBUILDER::DelInstance();
  EXPECT_EQ(nullptr, GRPOBJECTLIBRARY::GetInstance()->FindMesh(GRPOBJECTBUILDER_CUBENAME));
  builder = GRPOBJECTBUILDER::GetInstance();
  GRPMESH* fresh = builder->cube();
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(fresh, GRPOBJECTLIBRARY::GetInstance()->FindMesh(GRPOBJECTBUILDER_CUBENAME));
}

TEST_F(GRPObjectBuilderTest, InstanceLockAndFontManager)
{
  GRPFONTMANAGER* fonts = builder->GetFontManager();
  ASSERT_NE(nullptr, fonts);
  EXPECT_EQ(0, fonts->GetLastError());
  XMUTEX* first = builder->GetLock();
  EXPECT_NE(nullptr, first);
  // Repeated `Ini` calls must keep the same font manager and the same singleton.
  builder->Ini();
  builder->Ini();
  EXPECT_EQ(fonts, builder->GetFontManager());
  EXPECT_EQ(builder, GRPOBJECTBUILDER::GetInstance());
}

TEST_F(GRPObjectBuilderTest, Planes)
{
  // Each orientation has an expected front normal. With `back` set the plane gets four faces, two
  // of them turned the other way, so exactly two faces carry the front normal in every case.
  struct CASE
  {
    int orientation;
    bool back;
    uint32_t faces;
    GRPVECTOR front;
  } cases[] = {
      {1, false, 2, GRPVECTOR(0, 0, 1)}, {2, false, 2, GRPVECTOR(-1, 0, 0)}, {3, false, 2, GRPVECTOR(0, 1, 0)},
      {7, true, 4, GRPVECTOR(0, 1, 0)},  {1, true, 4, GRPVECTOR(0, 0, 1)},
  };
  for (const CASE& c : cases)
  {
    std::unique_ptr<GRPELEMENT> plane(builder->CreatePlane(c.orientation, c.back));
    ASSERT_NE(nullptr, plane);
    XVECTOR<GRPFACE*>* faces = plane->GetMesh()->GetFaces();
    ASSERT_EQ(c.faces, faces->GetSize()) << c.orientation;
    int front = 0;
    for (uint32_t f = 0; f < faces->GetSize(); f++)
    {
      GRPFACE* face = faces->Get(f);
      const GRPPOINT* n = face->normals[0];
      const GRPVECTOR winding = Winding(face);
      // Every face, back faces included, winds counter-clockwise seen from its own normal.
      EXPECT_GT(winding.x * n->x + winding.y * n->y + winding.z * n->z, 0.0f);
      if (n->x == c.front.x && n->y == c.front.y && n->z == c.front.z) front++;
    }
    EXPECT_EQ(2, front) << c.orientation;
  }

  // Screen-aligned: texture (0, 0) at (-1, -1) and (1, 1) at (1, 1).
  std::unique_ptr<GRPELEMENT> plane(builder->CreatePlane(1, false));
  std::unique_ptr<GRPELEMENT> other(builder->CreatePlane(1, false));
  // Unlike the cube, each `CreatePlane` call builds a mesh of its own.
  EXPECT_NE(plane->GetMesh(), other->GetMesh());
  const GRPVERTEX* v = plane->GetMesh()->GetVertexData();
  for (uint32_t i = 0; i < plane->GetMesh()->GetNVertexData(); i++)
  {
    // x from -1 to 1 maps to u from 0 to 1 through (x + 1) / 2; y maps to v the same way.
    EXPECT_FLOAT_EQ((v[i].position[0] + 1) / 2, v[i].texturecoordinate[0]);
    EXPECT_FLOAT_EQ((v[i].position[1] + 1) / 2, v[i].texturecoordinate[1]);
    EXPECT_FLOAT_EQ(0.0f, v[i].position[2]);
  }
}

TEST_F(GRPObjectBuilderTest, SmallElements)
{
  // A quadratic from (0,0) to (4,0) with control (2,2) in 4 steps gives 5 vertices at t = 0, 0.25,
  // … 1, with x = 4t and y = 4t(1 − t), e.g. (2,1) at t 0.5; u is t itself.
  std::unique_ptr<GRPELEMENT> curve(builder->CreateCurve(GRPPOINT(0, 0, 0), GRPPOINT(4, 0, 0), GRPPOINT(2, 2, 0), 4));
  ASSERT_NE(nullptr, curve);
  ASSERT_EQ(5u, curve->GetMesh()->GetNVertexData());
  for (int i = 0; i < 5; i++)
  {
    const GRPVERTEX& v = curve->GetMesh()->GetVertexData()[i];
    const float t = 0.25f * static_cast<float>(i);
    EXPECT_NEAR(t, v.texturecoordinate[0], 1e-6);
    EXPECT_NEAR(4 * t, v.position[0], 1e-5);
    EXPECT_NEAR(2 * 2 * (1 - t) * t, v.position[1], 1e-5);
  }
  // Zero steps give no element.
  EXPECT_EQ(nullptr, builder->CreateCurve(GRPPOINT(), GRPPOINT(), GRPPOINT(), 0));

  // Radius 2 in 4 steps gives 5 vertices, starting at (0,2) and going next to (2,0).
  std::unique_ptr<GRPELEMENT> circle(builder->CreateCircle(GRPPOINT(0, 0, 0), 2.0f, 4));
  ASSERT_EQ(5u, circle->GetMesh()->GetNVertexData());
  EXPECT_NEAR(2.0f, circle->GetMesh()->GetVertexData()[0].position[1], 1e-6);
  EXPECT_NEAR(2.0f, circle->GetMesh()->GetVertexData()[1].position[0], 1e-5);

  std::unique_ptr<GRPELEMENT> quad(builder->CreateQuad());
  EXPECT_EQ(400, quad->GetRenderPriority());
  // Two triangles with unshared corners; the third corner carries texture (1,1).
  ASSERT_EQ(6u, quad->GetMesh()->GetNVertexData());
  const GRPVERTEX& corner = quad->GetMesh()->GetVertexData()[2];
  EXPECT_FLOAT_EQ(1.0f, corner.texturecoordinate[0]);
  EXPECT_FLOAT_EQ(1.0f, corner.texturecoordinate[1]);

  std::unique_ptr<GRPELEMENT> point(builder->CreatePoint());
  EXPECT_EQ(1u, point->GetMesh()->GetNVertexData());
  std::unique_ptr<GRPELEMENT> line(builder->CreateLine(GRPPOINT(1, 2, 3), GRPPOINT(4, 5, 6)));
  EXPECT_FLOAT_EQ(6.0f, line->GetMesh()->GetVertexData()[1].position[2]);
}

// ---- Ear clipping --------------------------------------------------------------------

TEST_F(GRPObjectBuilderTest, EarClippingFaceLists)
{
  using FACES = std::vector<std::vector<uint32_t>>;
  // Each case gives a contour, the z of the face normal handed to the algorithm, whether an
  // element is made, and the expected index triples. The closing point is not a working point, so
  // the square uses indices 0 to 3, and normal z 0 reverses the winding.
  struct CASE
  {
    POINTS2D contour;
    float normalz;
    bool made;
    FACES faces;
  } cases[] = {
      // The clockwise unit square, the fifth point repeating the first.
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 1, true, {{0, 3, 1}, {1, 3, 2}}},
      // The back winding.
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 0, true, {{0, 1, 3}, {1, 2, 3}}},
      // Two working points give one degenerate face.
      {{{0, 0}, {0, 1}, {0, 0}}, 1, true, {{0, 1, 1}}},
      // A counter-clockwise triangle fails; a larger one gives no face.
      {{{0, 0}, {1, 0}, {0, 1}, {0, 0}}, 1, false, {}},
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1, true, {}},
      // Fewer than three anchors: nothing to fill.
      {{{0, 0}, {1, 0}}, 1, true, {}},
  };
  for (const CASE& c : cases)
  {
    GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
    ear.facenormal = GRPVECTOR(0, 0, c.normalz);
    std::unique_ptr<GRPSHAPE> shape(MakeShape({c.contour}));
    std::unique_ptr<GRPELEMENT> element(ear.Execute(shape.get()));
    ASSERT_EQ(c.made, element != nullptr) << c.contour.size();
    if (!element) continue;
    EXPECT_EQ(c.faces, FaceIndices(element.get())) << c.contour.size() << " " << c.normalz;
    for (uint32_t f = 0; f < element->GetMesh()->GetFaces()->GetSize(); f++)
    {
      GRPFACE* face = element->GetMesh()->GetFaces()->Get(f);
      EXPECT_FLOAT_EQ(1.0f, face->vertices[0]->z);  // the default offset
      // Corner normals have z 1 only for a positive `normalz`, so a zero normal counts as the back
      // side.
      EXPECT_FLOAT_EQ(c.normalz > 0 ? 1.0f : -1.0f, face->normals[1]->z);
    }
  }
}

TEST_F(GRPObjectBuilderTest, EarClippingOfDegenerateInputEnds)
{
  const float nan = std::nanf("");
  const POINTS2D contours[] = {
      {{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}, {0, 0}},  // repeated point
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 0}},          // zero area
      {{0, 0}, {nan, 1}, {1, nan}, {1, 0}, {0, 0}},      // NaN coordinates
      {{0, 0}, {0, 2}, {1, 1}, {2, 2}, {2, 0}, {1, 1}, {0, 0}},  // self-touching
      {{nan, nan}, {nan, nan}, {nan, nan}, {nan, nan}},
  };
  for (const POINTS2D& contour : contours)
  {
    GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
    std::unique_ptr<GRPSHAPE> shape(MakeShape({contour}));
    std::unique_ptr<GRPELEMENT> element(builder->CreateElementFromShape(shape.get(), &ear));
    ASSERT_NE(nullptr, element);
    // Every degenerate contour must still end in an element, holding at most three vertex records
    // per input point.
    EXPECT_LE(element->GetMesh()->GetNVertexData(), 3 * contour.size());
  }
  // The repeated point is clipped without a face.
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
  std::unique_ptr<GRPSHAPE> shape(MakeShape({contours[0]}));
  std::unique_ptr<GRPELEMENT> element(ear.Execute(shape.get()));
  // Six points, the last repeating the first, leave five working points; clipping the repeated
  // (0,1) leaves the square's four corners and so two faces.
  EXPECT_EQ(2u, element->GetMesh()->GetFaces()->GetSize());
}

TEST_F(GRPObjectBuilderTest, Predicates)
{
  const GRPPOINT a(0, 0, 0), b(0, 2, 0), c(2, 0, 0);
  GRPPOINT inside(0.5f, 0.5f, 0), outside(2, 2, 0), edge(0, 1, 0);
  // In the triangle (0,0), (0,2), (2,0), (0.5,0.5) is inside and (2,2) lies beyond the hypotenuse.
  EXPECT_TRUE(builder->IsPointInTriangle(&inside, &a, &b, &c));
  EXPECT_FALSE(builder->IsPointInTriangle(&outside, &a, &b, &c));
  EXPECT_FALSE(builder->IsPointInTriangle(&a, &a, &b, &c));  // a corner never counts
  EXPECT_TRUE(builder->IsPointInTriangle(&edge, &a, &b, &c));  // on the vertical edge
  const GRPPOINT low(1, 0, 0), high(1, 2, 0), middle(1, 1, 0), beside(1.5f, 1, 0);
  // (1,1) is halfway between (1,0) and (1,2); (1.5,1) is beside that segment.
  EXPECT_TRUE(GRPOBJECTBUILDER::IsPointOnSegment(&low, &high, &middle));
  EXPECT_FALSE(GRPOBJECTBUILDER::IsPointOnSegment(&low, &high, &beside));
  const GRPPOINT origin(0, 0, 0), diagonal(2, 2, 0);
  // The segment from (0,0) to (2,2) passes (1,1), not (1.5,1).
  EXPECT_FALSE(GRPOBJECTBUILDER::IsPointOnSegment(&origin, &diagonal, &beside));

  XVECTOR<GRPPOINT*> polygon;
  GRPPOINT p0(0, 0, 0), p1(0, 1, 0), p2(1, 1, 0), p3(1, 0, 0);
  for (GRPPOINT* p : {&p0, &p1, &p2, &p3}) polygon.Add(p);
  GRPPOINT *maxy = nullptr, *minx = nullptr, *miny = nullptr, *maxx = nullptr;
  // For the square listed (0,0), (0,1), (1,1), (1,0), every extreme is tied between two points:
  // max y p1/p2, min x p0/p1, min y p0/p3, max x p2/p3.
  builder->GetExtremePoints(&polygon, &maxy, &minx, &miny, &maxx);
  EXPECT_EQ(&p1, maxy);  // ties: the lowest index
  EXPECT_EQ(&p0, minx);
  EXPECT_EQ(&p0, miny);
  EXPECT_EQ(&p2, maxx);
  GRPPOINT *next = nullptr, *previous = nullptr;
  int count = 0, nextindex = 0, previousindex = 0;
  // The neighbours of p0 wrap round the list: next is p1 and previous is the last point, at index
  // 3.
  EXPECT_TRUE(builder->GetAdjacentPoints(&polygon, &p0, &next, &previous, &count, &nextindex, &previousindex));
  EXPECT_EQ(&p1, next);
  EXPECT_EQ(&p3, previous);
  EXPECT_EQ(3, previousindex);
}

// The ear test gives the same answers at any size: glyph outlines are a
// fraction of a unit across, where a slender triangle's products fall far
// below any fixed limit.
TEST_F(GRPObjectBuilderTest, EarPredicatesDoNotDependOnTheSize)
{
  for (float scale : {1000.0f, 1.0f, 1e-3f})
  {
    // From 1000 down to 0.001 only the magnitudes change, so every expected answer stays the same.
    SCOPED_TRACE(scale);
    auto P = [scale](float x, float y) { return GRPPOINT(x * scale, y * scale, 0); };
    // A slender triangle, two points inside it and one just past its tip.
    const GRPPOINT a = P(0, 0), b = P(10, 0.2f), c = P(10, -0.2f);
    // (9.9, 0.19) lies just under the upper edge, whose height at x 9.9 is 0.02 × 9.9 = 0.198;
    // (10.1, 0) is past the tip at x 10.
    const GRPPOINT inside = P(5, 0), nearedge = P(9.9f, 0.19f), past = P(10.1f, 0);
    EXPECT_TRUE(builder->IsPointInTriangle(&inside, &a, &b, &c));
    EXPECT_TRUE(builder->IsPointInTriangle(&nearedge, &a, &b, &c));
    EXPECT_FALSE(builder->IsPointInTriangle(&past, &a, &b, &c));

    // A clockwise square with one side bent in by a hair: the bent vertex
    // is reflex, its straight neighbours on the square are convex.
    std::vector<GRPPOINT> points = {P(0, 0), P(0, 1), P(0.5f, 1 - 1e-4f), P(1, 1), P(1, 0)};
    XVECTOR<GRPPOINT*> polygon;
    for (GRPPOINT& p : points) polygon.Add(&p);
    GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
    // The bend turns the edges by a cross product of 0.5 × 1e-4 + 1e-4 × 0.5 = 1e-4, scaled by the
    // square of the scale to about 1e-10 at 0.001, yet it must still count as reflex.
    EXPECT_FALSE(ear.IsEar(&polygon, &points[2]));
    EXPECT_TRUE(ear.IsEar(&polygon, &points[0]));
  }
}

// ---- Extrusion, stroke and lathe -------------------------------------------------------

TEST_F(GRPObjectBuilderTest, ExtrudedWallsFaceOutwards)
{
  const POINTS2D square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
  // For both depth signs and both normal modes, each of the unit square's four edges must give two
  // wall triangles.
  for (float depth : {-0.5f, 0.5f})
  {
    for (bool unify : {false, true})
    {
      GRPOBJECTBUILDERALGORITHMEXTRUDE extrude(builder);
      extrude.depth = depth;
      extrude.unifynormals = unify;
      std::unique_ptr<GRPSHAPE> shape(MakeShape({square}));
      std::unique_ptr<GRPELEMENT> walls(extrude.Execute(shape.get()));
      ASSERT_NE(nullptr, walls);
      EXPECT_EQ(0, walls->GetName()->Compare(u"Extruded shape"));
      XVECTOR<GRPFACE*>* faces = walls->GetMesh()->GetFaces();
      ASSERT_EQ(8u, faces->GetSize());
      // Ten tags: five ring points at the front and five at the back, the closing point counted on
      // each ring.
      EXPECT_EQ(10, walls->GetMesh()->GetIndexCounter());
      for (uint32_t f = 0; f < 8; f++)
      {
        GRPFACE* face = faces->Get(f);
        // Outward: along the direction from the square's centre.
        const GRPPOINT* v = face->vertices[0];
        const GRPPOINT* w = face->vertices[1];
        // The midpoint of the face's first edge minus the centre (0.5,0.5) points out of its side;
        // for the x = 0 side it is (-0.5, 0).
        const float ox = (v->x + w->x) / 2 - 0.5f, oy = (v->y + w->y) / 2 - 0.5f;
        EXPECT_GT(face->normal.x * ox + face->normal.y * oy, 0.0f) << depth << " " << f;
        for (int k = 0; k < 3; k++)
        {
          const GRPPOINT* n = face->normals[k];
          const GRPPOINT* p = face->vertices[k];
          // Each corner normal, smoothed or not, must also point away from the centre in xy.
          EXPECT_GT(n->x * (p->x - 0.5f) + n->y * (p->y - 0.5f), 0.0f) << depth << unify << f << k;
          EXPECT_TRUE(p->z == 0.0f || p->z == depth);
        }
      }
      if (depth < 0)
      {
        // The first edge's faces as they stand.
        GRPFACE* first = faces->Get(0);
        GRPFACE* second = faces->Get(1);
        const float expected1[3][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, -0.5f}};
        const float expected2[3][3] = {{0, 1, 0}, {0, 1, -0.5f}, {0, 0, -0.5f}};
        for (int k = 0; k < 3; k++)
        {
          EXPECT_FLOAT_EQ(expected1[k][1], first->vertices[k]->y);
          EXPECT_FLOAT_EQ(expected1[k][2], first->vertices[k]->z);
          EXPECT_FLOAT_EQ(expected2[k][1], second->vertices[k]->y);
          EXPECT_FLOAT_EQ(expected2[k][2], second->vertices[k]->z);
        }
        EXPECT_FLOAT_EQ(-1.0f, first->normal.x);
        // The front ring is tagged 0 to 4 and the back ring 5 to 9, so the edge from tag 0 to 1
        // gives faces (0,1,5) and (1,6,5).
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 5}), FaceIndices(walls.get())[0]);
        EXPECT_EQ((std::vector<uint32_t>{1, 6, 5}), FaceIndices(walls.get())[1]);
      }
    }
  }

  // Two slices share the middle ring's tags.
  GRPOBJECTBUILDERALGORITHMEXTRUDE extrude(builder);
  extrude.depth = -1.0f;
  extrude.segments = 2;
  std::unique_ptr<GRPSHAPE> shape(MakeShape({square}));
  std::unique_ptr<GRPELEMENT> walls(extrude.Execute(shape.get()));
  // Two slices of depth -1 give 2 × 8 = 16 faces. The middle ring sits at z -0.5 and takes tags 5
  // to 9, so both the first slice's faces and face 8, the second slice's first, use tag 5.
  ASSERT_EQ(16u, walls->GetMesh()->GetFaces()->GetSize());
  EXPECT_FLOAT_EQ(-0.5f, walls->GetMesh()->GetFaces()->Get(0)->vertices[2]->z);
  EXPECT_EQ(5u, FaceIndices(walls.get())[0][2]);
  EXPECT_EQ(5u, FaceIndices(walls.get())[8][0]);
}

TEST_F(GRPObjectBuilderTest, StrokeRibbons)
{
  GRPOBJECTBUILDERALGORITHMSTROKE stroke(builder);
  stroke.SetLeftWidth(0.1f);
  stroke.SetRightWidth(0.2f);
  std::unique_ptr<GRPSHAPE> line(MakeShape({{{0, 0}, {1, 0}}}));
  std::unique_ptr<GRPELEMENT> ribbon(stroke.Execute(line.get()));
  ASSERT_NE(nullptr, ribbon);
  EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 1, 2}, {1, 3, 2}}), FaceIndices(ribbon.get()));
  GRPFACE* first = ribbon->GetMesh()->GetFaces()->Get(0);
  // A left width of 0.1 lies above the line along +x and a right width of 0.2 below it, so the
  // ribbon corners sit at y 0.1 and -0.2, with four tags in all.
  const float expected[3][2] = {{0, 0.1f}, {0, -0.2f}, {1, 0.1f}};
  for (int k = 0; k < 3; k++)
  {
    EXPECT_NEAR(expected[k][0], first->vertices[k]->x, 1e-6);
    EXPECT_NEAR(expected[k][1], first->vertices[k]->y, 1e-6);
  }
  EXPECT_FLOAT_EQ(1.0f, first->normal.z);
  EXPECT_EQ(4, ribbon->GetMesh()->GetIndexCounter());

  // Back faces: reversed twins half a unit higher.
  stroke.backfaces = 1.0f;
  stroke.depth = 0.5f;
  std::unique_ptr<GRPELEMENT> twins(stroke.Execute(line.get()));
  XVECTOR<GRPFACE*>* faces = twins->GetMesh()->GetFaces();
  // Two fronts, their two reversed copies at z 0.5, and four more faces.
  ASSERT_EQ(2u + 2u + 4u, faces->GetSize());
  EXPECT_FLOAT_EQ(-1.0f, faces->Get(1)->normal.z);
  EXPECT_FLOAT_EQ(0.5f, faces->Get(1)->vertices[0]->z);
  EXPECT_LT(Winding(faces->Get(1)).z, 0.0f);
  EXPECT_GT(Winding(faces->Get(0)).z, 0.0f);

  // Join kind 1 strokes only the first segment; with no join every
  // segment adds its end pair.
  const POINTS2D corner = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int join : {0, 1, 2, 3})
  {
    GRPOBJECTBUILDERALGORITHMSTROKE s(builder);
    s.SetLeftWidth(0.1f);
    s.SetRightWidth(0.1f);
    s.SetJoinKind(join);
    std::unique_ptr<GRPSHAPE> shape(MakeShape({corner}));
    std::unique_ptr<GRPELEMENT> e(s.Execute(shape.get()));
    ASSERT_NE(nullptr, e);
    // The open corner path has three segments; for join kinds 0 and 2 each adds two faces, 3 × 2 =
    // 6.
    const uint32_t n = e->GetMesh()->GetFaces()->GetSize();
    if (join == 1)
    {
      EXPECT_EQ(2u, n);
    }
    if (join == 0 || join == 2)
    {
      EXPECT_EQ(6u, n) << join;
    }
  }
}

TEST_F(GRPObjectBuilderTest, LatheSweepsAboutY)
{
  GRPOBJECTBUILDERALGORITHMLATHE lathe(builder);
  std::unique_ptr<GRPSHAPE> profile(MakeShape({{{0, 0}, {1, 0}, {1, 1}, {0, 2}}}));
  std::unique_ptr<GRPELEMENT> solid(lathe.Execute(profile.get()));
  ASSERT_NE(nullptr, solid);
  // With the default settings the sweep takes 10 steps of 360 / 10 = 36 degrees; each of the
  // profile's three edges gives two faces per step, 60 in all.
  EXPECT_FLOAT_EQ(36.0f, lathe.stepangle);
  XVECTOR<GRPFACE*>* faces = solid->GetMesh()->GetFaces();
  ASSERT_EQ(10u * 2u * 3u, faces->GetSize());
  for (uint32_t f = 0; f < faces->GetSize(); f++)
  {
    for (int k = 0; k < 3; k++)
    {
      const GRPPOINT* p = faces->Get(f)->vertices[k];
      const float radius = std::sqrt(p->x * p->x + p->z * p->z);
      // Profile radii are 0 and 1; an axis point stays on the axis.
      EXPECT_TRUE(std::fabs(radius) < 1e-5 || std::fabs(radius - 1) < 1e-5) << radius;
      // The profile's top point (0,2) lies on the axis and must stay there after every rotation.
      if (p->y == 2.0f)
      {
        EXPECT_LT(radius, 1e-6);
      }
    }
  }
  lathe.segments = 2.5f;
  std::unique_ptr<GRPELEMENT> partial(lathe.Execute(profile.get()));
  // With 2.5 segments the face count is that of three steps: 3 × 2 × 3 = 18.
  EXPECT_EQ(3u * 2u * 3u, partial->GetMesh()->GetFaces()->GetSize());
}

// ---- Subdivision, seams and conversion ----------------------------------------------------

TEST_F(GRPObjectBuilderTest, SubdivisionOfCurves)
{
  GRPSPLINE curve;
  curve.Add(0, GRPPOINT(0, 0, 0));
  curve.Add(1, GRPPOINT(0, 0, 0));
  curve.Add(1, GRPPOINT(4, 0, 0));
  curve.Add(3, GRPPOINT(2, 4, 0));
  // The anchors of types 1, 1 and 3 are sampled as a quadratic with ends (0,0) and (4,0) and
  // control (2,4). Four pieces give 5 points with x = 4t and y = 8t(1 − t), e.g. (2,2) at t 0.5,
  // all as type 0 anchors.
  std::unique_ptr<GRPSPLINE> flat(builder->SubdivideSpline(&curve, 4));
  ASSERT_NE(nullptr, flat);
  ASSERT_EQ(5u, flat->GetNAnchors());
  for (uint32_t c = 0; c < 5; c++)
  {
    const float t = 0.25f * static_cast<float>(c);
    EXPECT_EQ(0, flat->GetAnchor(c)->type);
    EXPECT_NEAR(4 * t, flat->GetAnchor(c)->value.x, 1e-5);
    EXPECT_NEAR(8 * (1 - t) * t, flat->GetAnchor(c)->value.y, 1e-5);
  }

  // An incomplete group: the contour is dropped from the shape.
  GRPSHAPE shape;
  GRPSPLINE* broken = new GRPSPLINE();
  broken->Add(0, GRPPOINT(0, 0, 0));
  broken->Add(1, GRPPOINT(1, 0, 0));
  broken->Add(1, GRPPOINT(2, 0, 0));
  shape.AddSpline(broken);
  GRPSPLINE* loose = new GRPSPLINE();
  loose->Add(1, GRPPOINT(1, 0, 0));
  loose->Add(0, GRPPOINT(2, 0, 0));
  loose->Add(0, GRPPOINT(3, 0, 0));
  shape.AddSpline(loose);
  // The broken contour ends its group early, so `SubdivideSpline` returns null and
  // `SubdivideShape` drops it; the shape keeps one contour, the loose one's points (2,0) and
  // (3,0).
  EXPECT_EQ(nullptr, builder->SubdivideSpline(broken, 4));
  std::unique_ptr<GRPSHAPE> flats(builder->SubdivideShape(&shape, 4));
  ASSERT_EQ(1u, flats->GetNSplines());
  EXPECT_EQ((POINTS2D{{2, 0}, {3, 0}}), PointsOf(flats->GetSpline(0)));

  // A cubic group is sampled as one curve from its start to its end.
  GRPSPLINE cubic;
  cubic.Add(2, GRPPOINT(0, 0, 0));
  cubic.Add(3, GRPPOINT(0, 3, 0));
  cubic.Add(3, GRPPOINT(3, 3, 0));
  cubic.Add(2, GRPPOINT(3, 0, 0));
  cubic.Add(0, GRPPOINT(3, 0, 0));
  std::unique_ptr<GRPSPLINE> sampled(builder->SubdivideSpline(&cubic, 3));
  // Three pieces give 4 anchors. At t 1/3 the weights are 8/27, 4/9, 2/9 and 1/27, so x = (2/9)·3
  // + (1/27)·3 = 7/9 and y = (4/9)·3 + (2/9)·3 = 2.
  ASSERT_EQ(4u, sampled->GetNAnchors());
  // B(1/3) of the four control points.
  EXPECT_NEAR(7.0f / 9.0f, sampled->GetAnchor(1)->value.x, 1e-5);
  EXPECT_NEAR(2.0f, sampled->GetAnchor(1)->value.y, 1e-5);
  EXPECT_FLOAT_EQ(3.0f, sampled->GetAnchor(3)->value.x);
}

TEST_F(GRPObjectBuilderTest, SeamOfASquareWithAHole)
{
  std::unique_ptr<GRPSHAPE> shape(MakeShape({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
                                             {{4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}}}));
  // The hole's container is contour 0; the outer contour has none and gets -1.
  EXPECT_EQ(0, builder->GetContainerContour(1, shape.get()));
  EXPECT_EQ(-1, builder->GetContainerContour(0, shape.get()));
  std::unique_ptr<GRPSHAPE> joined(builder->ApplySeams(shape.get()));
  ASSERT_EQ(1u, joined->GetNSplines());
  // The seamed contour walks the outer square back to (0,0), bridges to (4,4), goes round the
  // hole, and returns along the bridge to (0,0). That makes 12 anchors, with their tags renumbered
  // 0 to 11.
  EXPECT_EQ((POINTS2D{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {4, 4}, {4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}, {0, 0}}),
            PointsOf(joined->GetSpline(0)));
  for (uint32_t c = 0; c < 12; c++) EXPECT_EQ(static_cast<int>(c), joined->GetSpline(0)->GetAnchor(c)->value.tag);

  std::unique_ptr<GRPSHAPE> single(MakeShape({{{0, 0}, {0, 1}, {1, 0}}}));
  single->GetSpline(0)->segments = 5;
  std::unique_ptr<GRPSHAPE> copy(builder->ApplySeams(single.get()));
  // A single contour is copied with `segments` reset to 1 and no link.
  EXPECT_EQ(1, copy->GetSpline(0)->segments);
  EXPECT_EQ(nullptr, copy->GetSpline(0)->link);
}

namespace
{
// The summed area of the element's triangles and whether every triangle's
// centroid lies where the test says the shape is filled.
template <typename FILLED>
double CoveredArea(GRPELEMENT* element, FILLED filled, int* wrong)
{
  // The vertex records are read in threes as unshared triangles and their absolute areas summed. A
  // triangle above 1e-9 in area whose centroid lies where `filled` says there is no fill counts as
  // wrong.
  const GRPVERTEX* v = element->GetMesh()->GetVertexData();
  double area = 0.0;
  for (uint32_t i = 0; i + 2 < element->GetMesh()->GetNVertexData(); i += 3)
  {
    const double ax = v[i].position[0], ay = v[i].position[1];
    const double bx = v[i + 1].position[0], by = v[i + 1].position[1];
    const double cx = v[i + 2].position[0], cy = v[i + 2].position[1];
    const double a = ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / 2.0;
    area += std::fabs(a);
    if (std::fabs(a) > 1e-9 && !filled((ax + bx + cx) / 3, (ay + by + cy) / 3)) (*wrong)++;
  }
  return area;
}

bool InBox(double x, double y, double x0, double y0, double x1, double y1)
{
  // The bounds are strict, so a point on the box's edge counts as outside.
  return x > x0 && x < x1 && y > y0 && y < y1;
}
}  // namespace

TEST_F(GRPObjectBuilderTest, SeamsKeepEveryHole)
{
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
  ear.zoffset = 0.0f;
  struct CASE
  {
    const char* name;
    std::initializer_list<POINTS2D> contours;
    double area;
    // Expected area 100 − 4 − 4 = 92 for two 2×2 holes. For the island: the 10×10 square, minus
    // the 6×6 gap, plus the 4×4 island, minus its 2×2 hole, gives 76.
    bool (*filled)(double x, double y);
  } cases[] = {
      {"two holes",
       {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
        {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}},
        {{6, 6}, {8, 6}, {8, 8}, {6, 8}, {6, 6}}},
       100 - 4 - 4,
       [](double x, double y) { return !InBox(x, y, 2, 2, 4, 4) && !InBox(x, y, 6, 6, 8, 8); }},
      // Contours listed innermost first: the hole in the island has three
      // containers, and its highest-index container is the outer contour.
      {"island with a hole",
       {{{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}},
        {{3, 3}, {3, 7}, {7, 7}, {7, 3}, {3, 3}},
        {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}},
        {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}},
       100 - 36 + 16 - 4,
       [](double x, double y) {
         // Filled outside the 2–8 box, or inside the 3–7 island but outside its 4–6 hole.
         return !InBox(x, y, 2, 2, 8, 8) || (InBox(x, y, 3, 3, 7, 7) && !InBox(x, y, 4, 4, 6, 6));
       }},
  };
  for (const CASE& c : cases)
  {
    std::unique_ptr<GRPSHAPE> shape(MakeShape(c.contours));
    std::unique_ptr<GRPSHAPE> joined(builder->ApplySeams(shape.get()));
    std::unique_ptr<GRPELEMENT> element(builder->CreateElementFromShape(joined.get(), &ear));
    ASSERT_NE(nullptr, element);
    int wrong = 0;
    // Both checks are needed, because the summed area alone could balance a missed hole against
    // overlapping triangles.
    EXPECT_NEAR(c.area, CoveredArea(element.get(), c.filled, &wrong), 1e-4) << c.name;
    EXPECT_EQ(0, wrong) << c.name;
  }
}

TEST_F(GRPObjectBuilderTest, ShapeToElementReleasesTheLock)
{
  // An algorithm that makes nothing: the conversion must still return an element with no vertices,
  // and the lock must end up released.
  class NOTHING : public GRPOBJECTBUILDERALGORITHM
  {
   public:
    GRPELEMENT* Execute(GRPSHAPE*) override { return nullptr; }
  } nothing;
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
  GRPSHAPE empty;
  std::unique_ptr<GRPSHAPE> squares(MakeShape({{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}},
                                               {{5, 0}, {5, 1}, {6, 1}, {6, 0}, {5, 0}}}));
  struct CASE
  {
    GRPSHAPE* shape;
    GRPOBJECTBUILDERALGORITHM* algorithm;
    uint32_t vertices;
  } cases[] = {{&empty, &ear, 0}, {squares.get(), &nothing, 0}, {squares.get(), &ear, 12}};
  for (const CASE& c : cases)
  {
    std::unique_ptr<GRPELEMENT> element(builder->CreateElementFromShape(c.shape, c.algorithm));
    ASSERT_NE(nullptr, element);
    EXPECT_EQ(c.vertices, element->GetMesh()->GetNVertexData());
    EXPECT_FALSE(builder->GetLock()->IsLock());
  }
  // The last contour's vertices come first.
  std::unique_ptr<GRPELEMENT> merged(builder->CreateElementFromShape(squares.get(), &ear));
  // The records of the square at x 5 to 6 come first and those of the square at x 0 to 1 last.
  EXPECT_GE(merged->GetMesh()->GetVertexData()[0].position[0], 5.0f);
  EXPECT_LE(merged->GetMesh()->GetVertexData()[11].position[0], 1.0f);
}

TEST_F(GRPObjectBuilderTest, SolidOfASquare)
{
  std::unique_ptr<GRPSHAPE> shape(MakeShape({{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}));
  std::unique_ptr<GRPELEMENT> solid(builder->CreateSolid(shape.get(), 1.0f));
  ASSERT_NE(nullptr, solid);
  EXPECT_EQ(4, solid->GetRenderMode());
  GRPMESH* mesh = solid->GetMesh();
  // Depth 1 reaches down to z -1: 2 front, 2 back and 8 wall triangles give 12 × 3 = 36 records.
  ASSERT_EQ((2u + 2u + 8u) * 3u, mesh->GetNVertexData());
  for (uint32_t i = 0; i < mesh->GetNVertexData(); i++)
  {
    const GRPVERTEX& v = mesh->GetVertexData()[i];
    EXPECT_TRUE(v.position[2] == 0.0f || v.position[2] == -1.0f);
    EXPECT_GE(v.texturecoordinate[0], 0.0f);
    EXPECT_LE(v.texturecoordinate[0], 1.0f);
  }
  // A null shape gives no element.
  EXPECT_EQ(nullptr, builder->CreateSolid(nullptr, 1.0f));
}

// ---- Spline constructors and contour predicates ---------------------------------------------

TEST_F(GRPObjectBuilderTest, SplineConstructors)
{
  const GRPPOINT start(0, 0, 0), end(4, 0, 0), control(2, 4, 0);
  // With one step the quadratic is just its two ends. With four steps the middle anchor at t 0.5
  // is 0.25·start + 0.5·control + 0.25·end, which is (2,2).
  std::unique_ptr<GRPSPLINE> two(builder->CreateQuadraticSpline(start, end, control, 1));
  EXPECT_EQ((POINTS2D{{0, 0}, {4, 0}}), PointsOf(two.get()));
  std::unique_ptr<GRPSPLINE> five(builder->CreateQuadraticSpline(start, end, control, 4));
  ASSERT_EQ(5u, five->GetNAnchors());
  EXPECT_NEAR(0.25f * 0 + 0.5f * 2 + 0.25f * 4, five->GetAnchor(2)->value.x, 1e-5);
  EXPECT_NEAR(0.5f * 4, five->GetAnchor(2)->value.y, 1e-5);
  EXPECT_EQ(4, five->segments);

  std::unique_ptr<GRPSPLINE> plain(builder->CreateRectangleSpline(GRPPOINT(0, 0, 0), GRPPOINT(4, 2, 0), 0.0f));
  // Without a radius the rectangle starts at the max corner (4,2) and runs (4,0), (0,0), (0,2),
  // then back to (4,2).
  EXPECT_EQ((POINTS2D{{4, 2}, {4, 0}, {0, 0}, {0, 2}, {4, 2}}), PointsOf(plain.get()));
  std::unique_ptr<GRPSPLINE> rounded(builder->CreateRectangleSpline(GRPPOINT(0, 0, 0), GRPPOINT(4, 2, 0), 0.5f));
  ASSERT_NE(nullptr, rounded);
  // Five plain anchors and four ten-piece curves.
  EXPECT_EQ(5u + 4u * 10u, rounded->GetNAnchors());
  bool near = false;
  for (uint32_t c = 0; c < rounded->GetNAnchors(); c++)
  {
    const GRPPOINT& p = rounded->GetAnchor(c)->value;
    EXPECT_FALSE(p.x == 4.0f && p.y == 0.0f);  // every corner is cut
    near = near || (std::fabs(p.x - 3.0f) < 1e-5 && std::fabs(p.y) < 1e-5);
  }
  EXPECT_TRUE(near);

  std::unique_ptr<GRPSPLINE> ellipse(builder->CreateEllipseSpline(GRPPOINT(0, 0, 0), 1.0f, 1.0f, 2));
  EXPECT_EQ(4u, ellipse->GetNAnchors());
  // From 0 to 90 degrees at radius 1 in 3 steps, the sector holds 6 anchors: anchor 1 at y 1,
  // anchor 4 at (1,0), and the last back at x 0.
  std::unique_ptr<GRPSPLINE> sector(builder->CreateSectorSpline(GRPPOINT(0, 0, 0), 1.0f, 0.0f, 90.0f, 3));
  ASSERT_EQ(6u, sector->GetNAnchors());
  EXPECT_NEAR(1.0f, sector->GetAnchor(4)->value.x, 1e-6);
  EXPECT_NEAR(0.0f, sector->GetAnchor(4)->value.y, 1e-6);
  EXPECT_NEAR(1.0f, sector->GetAnchor(1)->value.y, 1e-6);
  EXPECT_EQ(0.0f, sector->GetAnchor(5)->value.x);
  std::unique_ptr<GRPSPLINE> line(builder->CreateLineSpline(GRPPOINT(1, 2, 7), GRPPOINT(3, 4, 7)));
  // Both ends have z 7, yet the second anchor is expected at z 1.
  EXPECT_FLOAT_EQ(1.0f, line->GetAnchor(1)->value.z);
}

TEST_F(GRPObjectBuilderTest, ContourPredicates)
{
  std::unique_ptr<GRPSPLINE> square(MakeSpline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  XVECTOR<GRPPOINT*> points;
  for (uint32_t c = 0; c < square->GetNAnchors(); c++) points.Add(&square->GetAnchor(c)->value);
  const GRPPOINT in(0.5f, 0.5f, 0), out(1.5f, 0.5f, 0);
  EXPECT_TRUE(builder->IsPointInsideSpline(in, square.get()));
  EXPECT_FALSE(builder->IsPointInsideSpline(out, square.get()));
  EXPECT_TRUE(builder->IsPointInsideSplineEx(in, square.get()));
  EXPECT_FALSE(builder->IsPointInsideSplineEx(out, square.get()));
  EXPECT_TRUE(builder->IsPointInsidePolygon(in, &points));
  EXPECT_FALSE(builder->IsPointInsidePolygon(out, &points));

  const GRPPOINT a(0, 0, 0), b(0, 1, 0), c(1, 1, 0), d(1, 0, 0);
  // (0,0) to (0,1) to (1,1) turns right, which is clockwise; going through (1,0) instead turns
  // left.
  EXPECT_TRUE(GRPOBJECTBUILDER::IsClockwiseTurn(&a, &b, &c));
  EXPECT_FALSE(GRPOBJECTBUILDER::IsClockwiseTurn(&a, &d, &c));
  // From (0,0) to (1,1) the squared distance is 1 + 1 = 2.
  EXPECT_FLOAT_EQ(2.0f, GRPOBJECTBUILDER::GetSquaredDistance(&a, &c));

  GRPANCHORPOINT *maxy = nullptr, *minx = nullptr, *miny = nullptr, *maxx = nullptr;
  // For the square (0,0), (1,0), (1,1), (0,1), (0,0), max y ties between anchors 2 and 3, min x
  // among 0, 3 and 4, and max x between 1 and 2; each expected result is the first of its tie.
  builder->GetContourExtremes(square.get(), &maxy, &minx, &miny, &maxx, nullptr, nullptr);
  EXPECT_EQ(square->GetAnchor(2), maxy);
  EXPECT_EQ(square->GetAnchor(0), minx);
  EXPECT_EQ(square->GetAnchor(1), maxx);
}

TEST_F(GRPObjectBuilderTest, SampledSplinesFollowTheirCubicSegments)
{
  // A straight start, one cubic segment (start, two controls, end) and a
  // straight end.
  const float controls[4][2] = {{0, 0}, {0, 1}, {0, 1}, {1, 1}};
  GRPSPLINE spline;
  spline.Add(0, GRPPOINT(-1, 0, 0));
  spline.Add(2, GRPPOINT(controls[0][0], controls[0][1], 0));
  spline.Add(3, GRPPOINT(controls[1][0], controls[1][1], 0));
  spline.Add(3, GRPPOINT(controls[2][0], controls[2][1], 0));
  spline.Add(2, GRPPOINT(controls[3][0], controls[3][1], 0));
  spline.Add(0, GRPPOINT(2, 1, 0));

  const int points = 10;
  std::unique_ptr<GRPSPLINE> sampled(builder->SampleSpline(&spline, points));
  ASSERT_NE(nullptr, sampled);
  // One plain start, points + 1 samples of the cubic including both its ends, and one plain end:
  // 13 anchors.
  ASSERT_EQ(1u + (points + 1) + 1u, sampled->GetNAnchors());
  EXPECT_FLOAT_EQ(-1.0f, sampled->GetAnchor(0)->value.x);
  EXPECT_FLOAT_EQ(2.0f, sampled->GetAnchor(sampled->GetNAnchors() - 1)->value.x);
  for (int i = 0; i <= points; i++)
  {
    // Bernstein form of the cubic at t = i / points.
    const double t = (double)i / points, s = 1.0 - t;
    const double w[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    double x = 0, y = 0;
    for (int k = 0; k < 4; k++)
    {
      x += w[k] * controls[k][0];
      y += w[k] * controls[k][1];
    }
    const GRPANCHORPOINT* anchor = sampled->GetAnchor(1 + i);
    EXPECT_EQ(0, anchor->type);
    EXPECT_NEAR(x, anchor->value.x, 1e-5) << "sample " << i;
    EXPECT_NEAR(y, anchor->value.y, 1e-5) << "sample " << i;
  }

  // A cubic segment without its end, and no spline, give nothing.
  GRPSPLINE broken;
  broken.Add(2, GRPPOINT(0, 0, 0));
  broken.Add(3, GRPPOINT(0, 1, 0));
  broken.Add(3, GRPPOINT(1, 1, 0));
  EXPECT_EQ(nullptr, builder->SampleSpline(&broken, points));
  EXPECT_EQ(nullptr, builder->SampleSpline(nullptr, points));
}
