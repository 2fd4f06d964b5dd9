// The indexed ear search against the plain one it stands in for: on random
// polygons (star-shaped ones of either winding, ones snapped to a coarse
// grid so that points repeat and line up, and random walks that cross
// themselves) and on seamed glyph outlines of Debian fonts, both must give
// the same triangles in the same order and leave the same points, and the
// vertex arrays the builder fills straight from the indexed search must be
// those its faces give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FontTestTools.h"
#include "graphic/images/GRPObjectBuilderAlgorithm.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPSpline.h"

namespace
{
struct XY
{
  float x, y;
};

// What a clipping gave: its answer, each face's corners (position and tag)
// in order, and the points left in the polygon.
struct CLIPPED
{
  bool result = false;
  std::vector<float> faces;
  std::vector<float> left;
};

CLIPPED Clip(GRPOBJECTBUILDER* builder, const std::vector<XY>& points, bool indexed, bool front)
{
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
  ear.facenormal = GRPVECTOR(0.0f, 0.0f, front ? 1.0f : -1.0f);
  ear.zoffset = 0.5f;
  XVECTOR<GRPPOINT*> polygon;
  for (size_t i = 0; i < points.size(); i++)
    polygon.Add(new GRPPOINT(points[i].x, points[i].y, 0.25f, static_cast<int>(i)));
  XVECTOR<GRPFACE*> faces;
  CLIPPED out;
  out.result = indexed ? ear.ClipEarsIndexed(&polygon, &faces) : ear.ClipEars(&polygon, &faces);
  for (uint32_t f = 0; f < faces.GetSize(); f++)
  {
    GRPFACE* face = faces.Get(f);
    for (int k = 0; k < 3; k++)
    {
      const GRPPOINT* v = face->vertices[k];
      out.faces.insert(out.faces.end(), {v->x, v->y, v->z, static_cast<float>(v->tag),
                                         static_cast<float>(face->vertexindices[k]), face->normals[k]->z});
    }
  }
  for (uint32_t i = 0; i < polygon.GetSize(); i++)
  {
    const GRPPOINT* p = polygon.Get(i);
    out.left.insert(out.left.end(), {p->x, p->y, static_cast<float>(p->tag)});
  }
  faces.DeleteContents();
  faces.DeleteAll();
  polygon.DeleteContents();
  polygon.DeleteAll();
  return out;
}

// What an element's mesh holds after the builder's conversion: its arrays
// byte for byte, its counts and its index counter.
struct BUFFERS
{
  bool made = false;
  std::vector<uint8_t> vertices;
  std::vector<uint16_t> indices;
  int32_t counter = 0;
};

BUFFERS Buffered(GRPOBJECTBUILDER* builder, const std::vector<XY>& points, bool direct, bool front)
{
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
  ear.facenormal = GRPVECTOR(0.0f, 0.0f, front ? 1.0f : -1.0f);
  ear.zoffset = 0.5f;
  // A closed contour, as the builder hands it over.
  GRPSPLINE contour;
  for (size_t i = 0; i <= points.size(); i++)
    contour.Add(0, GRPPOINT(points[i % points.size()].x, points[i % points.size()].y, 0.25f));
  std::unique_ptr<GRPELEMENT> element(direct ? ear.ExecuteBuffered(&contour)
                                             : ear.GRPOBJECTBUILDERALGORITHM::ExecuteBuffered(&contour));
  BUFFERS out;
  if (!element) return out;
  GRPMESH* mesh = element->GetMesh();
  out.made = true;
  if (mesh->GetVertexData())
  {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(mesh->GetVertexData());
    out.vertices.assign(bytes, bytes + mesh->GetNVertex() * sizeof(GRPVERTEX));
  }
  if (mesh->GetIndexData()) out.indices.assign(mesh->GetIndexData(), mesh->GetIndexData() + mesh->GetNIndex());
  out.counter = mesh->GetNIndex() ? mesh->GetIndexCounter() : 0;
  return out;
}

// Both searches on the points; the faces must match bit for bit, and the
// arrays the builder's conversion fills straight from the indexed search
// must be those the faces give.
void ExpectSameClipping(GRPOBJECTBUILDER* builder, const std::vector<XY>& points, const std::string& what)
{
  for (bool front : {true, false})
  {
    const BUFFERS fromfaces = Buffered(builder, points, false, front);
    const BUFFERS direct = Buffered(builder, points, true, front);
    EXPECT_EQ(fromfaces.made, direct.made) << what;
    EXPECT_TRUE(fromfaces.vertices == direct.vertices) << what << (front ? " front" : " back") << " vertex arrays";
    EXPECT_EQ(fromfaces.indices, direct.indices) << what;
    EXPECT_EQ(fromfaces.counter, direct.counter) << what;

    const CLIPPED plain = Clip(builder, points, false, front);
    const CLIPPED indexed = Clip(builder, points, true, front);
    EXPECT_EQ(plain.result, indexed.result) << what;
    ASSERT_EQ(plain.faces.size(), indexed.faces.size()) << what << (front ? " front" : " back");
    for (size_t i = 0; i < plain.faces.size(); i++)
      ASSERT_EQ(plain.faces[i], indexed.faces[i]) << what << " face " << i / 18;
    EXPECT_EQ(plain.left, indexed.left) << what;
  }
}
}  // namespace

class GRPEarIndexTest : public BUILDERTEST
{
};

TEST_F(GRPEarIndexTest, RandomPolygonsGiveThePlainSearchsTriangles)
{
  std::mt19937 random(20261215);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const struct
  {
    const char* kind;
    int polygons;
    int maxpoints;
  } kinds[] = {{"star", 60, 400}, {"snapped star", 60, 200}, {"walk", 60, 120}, {"tiny", 40, 6}};
  for (const auto& kind : kinds)
  {
    const std::string name = kind.kind;
    for (int p = 0; p < kind.polygons; p++)
    {
      const int n = 3 + static_cast<int>(unit(random) * (kind.maxpoints - 3));
      std::vector<XY> points;
      if (name == "walk")
      {
        // Self-crossing: each point anywhere in the square.
        for (int i = 0; i < n; i++) points.push_back({unit(random) * 10.0f - 5.0f, unit(random) * 10.0f - 5.0f});
      }
      else
      {
        // Angles in order, radii at random; the snapped kind rounds to a
        // grid so that points coincide and stand in lines.
        std::vector<float> angles;
        for (int i = 0; i < n; i++) angles.push_back(unit(random) * 6.2831853f);
        std::sort(angles.begin(), angles.end());
        const bool clockwise = p % 2 == 0;
        const float scale = name == "tiny" ? 1e-3f : 1.0f;
        for (int i = 0; i < n; i++)
        {
          const float angle = clockwise ? -angles[i] : angles[i];
          const float radius = (0.2f + unit(random)) * scale;
          XY point{radius * std::cos(angle), radius * std::sin(angle)};
          if (name == "snapped star")
          {
            point.x = std::round(point.x * 4.0f) / 4.0f;
            point.y = std::round(point.y * 4.0f) / 4.0f;
          }
          points.push_back(point);
        }
      }
      ExpectSameClipping(builder, points, name + " " + std::to_string(p) + " of " + std::to_string(n) + " points");
      if (HasFatalFailure()) return;
    }
  }
  // Degenerate ones: every point on one line, every point the same.
  std::vector<XY> line, same;
  for (int i = 0; i < 50; i++)
  {
    line.push_back({static_cast<float>(i), 2.0f * i});
    same.push_back({1.0f, 1.0f});
  }
  ExpectSameClipping(builder, line, "collinear");
  ExpectSameClipping(builder, same, "one point repeated");
}

TEST_F(GRPEarIndexTest, GlyphOutlinesGiveThePlainSearchsTriangles)
{
  const std::vector<uint8_t> bytes = ReadBytes(FONT_DEJAVU);
  ASSERT_FALSE(bytes.empty()) << FONT_DEJAVU << " (fonts-dejavu-core)";
  GRPFILETTF file;
  ASSERT_TRUE(file.Load(bytes.data(), static_cast<uint32_t>(bytes.size())));
  for (int segments : {1, 4, 16})
  {
    for (const char* c = "AB&%@8gQ$W"; *c; c++)
    {
      std::unique_ptr<GRPSHAPE> outline(file.CreateShape(static_cast<uint16_t>(file.GetGlyphIndex(*c))));
      ASSERT_NE(nullptr, outline) << *c;
      std::unique_ptr<GRPSHAPE> flat(builder->SubdivideShape(outline.get(), segments));
      std::unique_ptr<GRPSHAPE> joined(flat ? builder->ApplySeams(flat.get()) : nullptr);
      ASSERT_NE(nullptr, joined) << *c;
      // The contour as the triangulation reads it: its closing point left out.
      GRPSPLINE* contour = joined->GetSpline(0);
      ASSERT_NE(nullptr, contour) << *c;
      std::vector<XY> points;
      for (uint32_t i = 0; i + 1 < contour->GetNAnchors(); i++)
        points.push_back({contour->GetAnchor(i)->value.x, contour->GetAnchor(i)->value.y});
      ExpectSameClipping(builder, points, std::string("glyph '") + *c + "' at " + std::to_string(segments));
      if (HasFatalFailure()) return;
    }
  }
}
