// Helpers of the shape and builder tests: contours from point lists and a
// builder fixture with a platform factory (the builder's lock comes from it).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "Platforms/Windows/XWindowsFactory.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/images/GRPObjectBuilderAlgorithm.h"
#include "graphic/images/GRPShape.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPSpline.h"

using POINTS2D = std::vector<std::pair<float, float>>;

// A contour of type-0 anchors.
inline GRPSPLINE* MakeSpline(const POINTS2D& points)
{
  GRPSPLINE* spline = new GRPSPLINE();
  for (const auto& p : points) spline->Add(0, GRPPOINT(p.first, p.second, 0.0f));
  return spline;
}

inline GRPSHAPE* MakeShape(std::initializer_list<POINTS2D> contours)
{
  GRPSHAPE* shape = new GRPSHAPE();
  for (const auto& contour : contours) shape->AddSpline(MakeSpline(contour));
  return shape;
}

// The points of a contour as (x, y) pairs.
inline POINTS2D PointsOf(GRPSPLINE* spline)
{
  POINTS2D points;
  for (uint32_t c = 0; c < spline->GetNAnchors(); c++)
    points.emplace_back(spline->GetAnchor(c)->value.x, spline->GetAnchor(c)->value.y);
  return points;
}

// Vertex indices of every face of the element's mesh.
inline std::vector<std::vector<uint32_t>> FaceIndices(GRPELEMENT* element)
{
  std::vector<std::vector<uint32_t>> out;
  XVECTOR<GRPFACE*>* faces = element->GetMesh()->GetFaces();
  for (uint32_t f = 0; f < faces->GetSize(); f++)
  {
    GRPFACE* face = faces->Get(f);
    out.push_back({face->vertexindices[0], face->vertexindices[1], face->vertexindices[2]});
  }
  return out;
}

class BUILDERTEST : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    saved = xfactory;
    xfactory = new XWINDOWSFACTORY();
    GRPOBJECTBUILDER::DelInstance();
    builder = GRPOBJECTBUILDER::GetInstance();
    ASSERT_NE(nullptr, builder);
  }
  void TearDown() override
  {
    GRPOBJECTBUILDER::DelInstance();
    delete xfactory;
    xfactory = saved;
  }

  XFACTORY* saved = nullptr;
  GRPOBJECTBUILDER* builder = nullptr;
};
