// Coverage of the ear clipping checked against independent geometry code at
// test time: shapely measures the polygons and the triangles and looks for
// overlaps, and mapbox-earcut triangulates the same polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "Platforms/TempFolder.h"
#include "Platforms/files/Python.h"
#include "ShapeTestTools.h"

namespace
{
// A star-shaped ring about (cx, cy): n points at radii in [low, high],
// clockwise (y up) or counter-clockwise, the first point repeated at the end.
POINTS2D StarRing(std::mt19937& random, float cx, float cy, int n, float low, float high, bool clockwise)
{
  // Each point draws its own radius, so the ring stays star-shaped about the centre but is
  // irregular.
  std::uniform_real_distribution<float> radius(low, high);
  POINTS2D ring;
  for (int i = 0; i < n; i++)
  {
    // The angle is negated for clockwise rings; with n = 4 they step 0, -π/2, -π, -3π/2.
    const double angle = 2.0 * M_PI * i / n * (clockwise ? -1.0 : 1.0);
    const float r = radius(random);
    ring.emplace_back(cx + r * static_cast<float>(std::cos(angle)), cy + r * static_cast<float>(std::sin(angle)));
  }
  // The closing repeat is dropped again by RingText.
  ring.push_back(ring.front());
  return ring;
}

std::string RingText(const POINTS2D& ring)
{
  std::ostringstream out;
  out.precision(9);
  out << "[";
  // Stopping before the last point leaves out the repeated first point, so the JSON rings are open
  // with n points each.
  for (size_t c = 0; c + 1 < ring.size(); c++) out << (c ? "," : "") << "[" << ring[c].first << "," << ring[c].second << "]";
  out << "]";
  return out.str();
}

// Per case the script checks that the triangle areas sum to the polygon area within 1e-4, that
// under 1e-6 of them lies outside the polygon, and that triangle pairs with overlapping bounding
// boxes share at most 1e-7 area. It also requires earcut's triangulation of the same rings to
// cover the same area, then prints "ok N" or one line per problem.
const char* const CHECK = R"(
import json, sys
import numpy as np
import mapbox_earcut
from shapely.geometry import Polygon

cases = json.load(open(sys.argv[1]))
problems = []
for number, case in enumerate(cases):
    polygon = Polygon(case["outer"], case["holes"])
    area = polygon.area
    triangles = [Polygon(t) for t in case["triangles"]]
    covered = sum(t.area for t in triangles)
    if abs(covered - area) > 1e-4:
        problems.append("%d: triangles cover %.6f of %.6f" % (number, covered, area))
    outside = sum(t.difference(polygon).area for t in triangles if t.area > 0)
    if outside > 1e-6:
        problems.append("%d: %.6g of the triangles lies outside the polygon" % (number, outside))
    boxes = [t.bounds for t in triangles]
    for i in range(len(triangles)):
        for j in range(i + 1, len(triangles)):
            a, b = boxes[i], boxes[j]
            if a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]:
                continue
            shared = triangles[i].intersection(triangles[j]).area
            if shared > 1e-7:
                problems.append("%d: triangles %d and %d overlap by %.3g" % (number, i, j, shared))
    rings = [case["outer"]] + case["holes"]
    vertices = np.array([p for ring in rings for p in ring], dtype=np.float64)
    ends = np.cumsum([len(ring) for ring in rings]).astype(np.uint32)
    indices = mapbox_earcut.triangulate_float64(vertices, ends).reshape(-1, 3)
    theirs = sum(Polygon(vertices[t]).area for t in indices)
    if abs(theirs - covered) > 1e-4:
        problems.append("%d: earcut covers %.6f, the system %.6f" % (number, theirs, covered))
print("\n".join(problems) if problems else "ok %d" % len(cases))
)";
}  // namespace

using GRPTriangulationReferenceTest = BUILDERTEST;

TEST_F(GRPTriangulationReferenceTest, CoverageMatchesShapelyAndEarcut)
{
  // Any output from the bare import is taken as a missing module.
  if (!HavePython() || RunPython("/tmp", "import shapely, mapbox_earcut, numpy\n", "") != "")
  {
    GTEST_SKIP() << "python3-shapely or python3-mapbox-earcut is not installed";
  }
  // A fixed seed makes the 100 cases identical on every run.
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> sides(5, 60);
  std::uniform_int_distribution<int> holecount(0, 2);
  std::uniform_int_distribution<int> holesides(3, 10);
  std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);

  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
  ear.zoffset = 0.0f;
  std::ostringstream json;
  json.precision(9);
  json << "[";
  for (int number = 0; number < 100; number++)
  {
    // Holes have radii of at most 0.14 about centres 0.3 from the origin, with two holes at
    // opposite angles 0.6 apart. They therefore cannot touch each other (0.28 < 0.6) or the outer
    // ring, whose radius is at least 0.6 (0.44 < 0.6).
    const POINTS2D outer = StarRing(random, 0.0f, 0.0f, sides(random), 0.6f, 1.0f, true);
    std::vector<POINTS2D> holes;
    const int nholes = holecount(random);
    const float phase = turn(random);
    for (int h = 0; h < nholes; h++)
    {
      const float angle = phase + static_cast<float>(M_PI) * static_cast<float>(h);
      holes.push_back(StarRing(random, 0.3f * std::cos(angle), 0.3f * std::sin(angle), holesides(random), 0.06f,
                               0.14f, false));
    }
    std::unique_ptr<GRPSHAPE> shape(new GRPSHAPE());
    shape->AddSpline(MakeSpline(outer));
    for (const POINTS2D& hole : holes) shape->AddSpline(MakeSpline(hole));
    // The outer ring and its holes must be joined into a single contour before ear clipping.
    std::unique_ptr<GRPSHAPE> joined(builder->ApplySeams(shape.get()));
    ASSERT_EQ(1u, joined->GetNSplines()) << number;
    std::unique_ptr<GRPELEMENT> element(builder->CreateElementFromShape(joined.get(), &ear));
    ASSERT_NE(nullptr, element) << number;

    json << (number ? "," : "") << "{\"outer\":" << RingText(outer) << ",\"holes\":[";
    for (size_t h = 0; h < holes.size(); h++) json << (h ? "," : "") << RingText(holes[h]);
    json << "],\"triangles\":[";
    // Vertex data is read as consecutive triples, each one a triangle; the i + 2 bound skips any
    // trailing partial triple.
    const GRPVERTEX* v = element->GetMesh()->GetVertexData();
    for (uint32_t i = 0; i + 2 < element->GetMesh()->GetNVertexData(); i += 3)
    {
      json << (i ? "," : "") << "[";
      // Only x and y are written, because the checks are planar.
      for (uint32_t k = 0; k < 3; k++) json << (k ? "," : "") << "[" << v[i + k].position[0] << "," << v[i + k].position[1] << "]";
      json << "]";
    }
    json << "]}";
  }
  json << "]";

  TempFolder folder;
  // The file path goes to the script quoted, as sys.argv[1].
  TempFolder::WriteText(folder / "cases.json", json.str());
  // The script prints "ok 100" only when all 100 cases pass every check.
  EXPECT_EQ("ok 100\n", RunPython(folder.path, CHECK, "'" + (folder / "cases.json") + "'"));
}
