// The extrusion and the lathe: bands of two triangles per contour edge
// between copies of the contour moved along z or turned about the y axis.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "GRPObjectBuilder.h"
#include "GRPObjectBuilderAlgorithm.h"
#include "GRPShape.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPSpline.h"

// ---- Shared parts of the algorithms ----------------------------------------------

GRPELEMENT* GRPOBJECTBUILDERALGORITHM::NewElement()
{
  GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
  if (!element) return nullptr;
  GRPMESH* mesh = new (std::nothrow) GRPMESH();
  if (!mesh)
  {
    delete element;
    return nullptr;
  }
  element->SetMesh(mesh);
  return element;
}

GRPELEMENT* GRPOBJECTBUILDERALGORITHM::ExecuteBuffered(GRPSPLINE* contour)
{
  GRPSHAPE single;
  GRPSPLINE* copy = new (std::nothrow) GRPSPLINE();
  if (!copy) return nullptr;
  if (!single.AddSpline(copy))
  {
    delete copy;
    return nullptr;
  }
  copy->CopyFrom(contour);

  GRPELEMENT* part = Execute(&single);
  if (!part) return nullptr;
  GRPMESH* mesh = part->GetMesh();
  if (mesh && mesh->GetFaces()->GetSize()) mesh->SetFaceBuffers();
  return part;
}

GRPFACE* GRPOBJECTBUILDERALGORITHM::NewFace(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c)
{
  GRPFACE* face = new (std::nothrow) GRPFACE();
  if (!face) return nullptr;
  const GRPPOINT* corners[3] = {&a, &b, &c};
  for (int k = 0; k < 3; k++)
  {
    face->AddVertex(new GRPPOINT(corners[k]->x, corners[k]->y, corners[k]->z, corners[k]->tag));
    face->vertexindices[k] = static_cast<uint32_t>(corners[k]->tag);
  }
  return face;
}

namespace
{
GRPPOINT* NewNormal(const GRPVECTOR& n)
{
  return new GRPPOINT(n.x, n.y, n.z);
}

// The 2D left normal of the edge from a to b, flipped when asked, normalised
// (a zero edge gives a zero normal).
GRPVECTOR EdgeNormal(const GRPPOINT& a, const GRPPOINT& b, bool reverse)
{
  GRPVECTOR n(-(b.y - a.y), b.x - a.x, 0.0f);
  if (reverse)
  {
    n.x = -n.x;
    n.y = -n.y;
  }
  n.Normalize();
  return n;
}

}  // namespace

// ---- Extrusion -----------------------------------------------------------------------

GRPOBJECTBUILDERALGORITHMEXTRUDE::GRPOBJECTBUILDERALGORITHMEXTRUDE(GRPOBJECTBUILDER* owner)
    : depth(1.0f), segments(1), unifynormals(true), reversenormals(false)
{
  builder = owner;
}

GRPELEMENT* GRPOBJECTBUILDERALGORITHMEXTRUDE::Execute(GRPSHAPE* shape)
{
  if (!builder) return nullptr;
  GRPELEMENT* element = NewElement();
  if (!element) return nullptr;
  element->SetName(u"Extruded shape");
  GRPMESH* mesh = element->GetMesh();

  GRPSHAPE* prepared = builder->ApplySeams(shape);
  GRPSPLINE* contour = prepared ? prepared->GetSpline(0) : nullptr;
  const int n = contour ? static_cast<int>(contour->GetNAnchors()) : 0;
  const int slices = segments > 0 ? segments : 0;
  const float step = slices ? depth / static_cast<float>(slices) : 0.0f;
  // Walls of a positive depth are wound the other way, so that their face
  // normals point away from a clockwise contour whichever way it is pushed.
  const bool flip = depth > 0.0f;
  if (n > 0 && slices > 0) mesh->GetFaces()->SetGrowStep(static_cast<uint32_t>(2 * n * slices));

  for (int s = 0; s < slices; s++)
  {
    const float zs = static_cast<float>(s) * step;
    auto lower = [&](int j) {
      const GRPPOINT& p = contour->GetAnchor(static_cast<uint32_t>(j))->value;
      return GRPPOINT(p.x, p.y, zs, s * n + j);
    };
    auto upper = [&](int j) {
      const GRPPOINT& p = contour->GetAnchor(static_cast<uint32_t>(j))->value;
      return GRPPOINT(p.x, p.y, zs + step, (s + 1) * n + j);
    };
    for (int k = 0; k + 1 < n; k++)
    {
      const GRPPOINT a = lower(k), c = lower(k + 1), b = upper(k), d = upper(k + 1);
      GRPFACE* first = flip ? NewFace(a, b, c) : NewFace(a, c, b);
      GRPFACE* second = flip ? NewFace(c, b, d) : NewFace(c, d, b);
      if (!first || !second)
      {
        delete first;
        delete second;
        continue;
      }
      first->CalculateNormal();
      second->normal = first->normal;

      // Vertex normals by corner: a and b take the edge's own normal, c and
      // d the following edge's (smooth), or all take the face normal (flat).
      GRPVECTOR na = first->normal, nc = first->normal;
      if (unifynormals)
      {
        const GRPPOINT e = (k + 2 < n) ? lower(k + 2) : lower(n > 1 ? 1 : 0);
        na = EdgeNormal(a, c, reversenormals);
        nc = EdgeNormal(c, e, reversenormals);
      }
      // Normals per corner in the faces' vertex order.
      const GRPVECTOR firstnormals[3] = {na, flip ? na : nc, flip ? nc : na};
      const GRPVECTOR secondnormals[3] = {nc, flip ? na : nc, flip ? nc : na};
      for (int corner = 0; corner < 3; corner++)
      {
        first->normals[corner] = NewNormal(firstnormals[corner]);
        second->normals[corner] = NewNormal(secondnormals[corner]);
      }
      for (GRPFACE* face : {first, second})
      {
        face->texturecoordinates[0] = new GRPPOINT(0.0f, 0.0f, 0.0f);
        face->texturecoordinates[1] = new GRPPOINT(0.0f, 0.0f, 0.0f);
      }
      mesh->GetFaces()->Add(first);
      mesh->GetFaces()->Add(second);
    }
  }

  delete prepared;
  mesh->SetIndexCounter(2 * n * slices);
  return element;
}

// ---- Lathe ---------------------------------------------------------------------------

GRPOBJECTBUILDERALGORITHMLATHE::GRPOBJECTBUILDERALGORITHMLATHE(GRPOBJECTBUILDER* owner)
    : startangle(0.0f), segments(10.0f), stepangle(36.0f), endangle(360.0f)
{
  builder = owner;
}

GRPELEMENT* GRPOBJECTBUILDERALGORITHMLATHE::Execute(GRPSHAPE* shape)
{
  if (!builder) return nullptr;
  GRPSHAPE* prepared = builder->ApplySeams(shape);
  GRPSPLINE* contour = prepared ? prepared->GetSpline(0) : nullptr;
  const int n = contour ? static_cast<int>(contour->GetNAnchors()) : 0;

  stepangle = (endangle - startangle) / segments;
  float theta = startangle;
  int counter = 0;
  XVECTOR<GRPFACE*> faces;
  constexpr float RADIANS = 3.1415927f / 180.0f;
  // A slice count that is not a finite number would never end the sweep.
  const bool sweep = std::isfinite(segments) && std::isfinite(stepangle) && segments < 65536.0f;
  // Two faces for every pair of neighbouring contour points in every slice
  // (a step the allocator can always satisfy, however many that is).
  if (sweep && n > 1 && segments > 0.0f)
    faces.SetGrowStep(static_cast<uint32_t>(std::min(2.0 * std::ceil(segments) * (n - 1), double(1 << 20))));
  for (int i = 0; sweep && static_cast<float>(i) < segments; i++)
  {
    const float c0 = cosf(theta * RADIANS), s0 = sinf(theta * RADIANS);
    const float c1 = cosf((theta + stepangle) * RADIANS), s1 = sinf((theta + stepangle) * RADIANS);
    std::vector<GRPPOINT> lower;
    std::vector<GRPPOINT> upper;
    for (int j = 0; j < n; j++)
    {
      const GRPPOINT& p = contour->GetAnchor(static_cast<uint32_t>(j))->value;
      lower.push_back(GRPPOINT(p.x * c0, p.y, p.x * s0, counter));
      upper.push_back(GRPPOINT(p.x * c1, p.y, p.x * s1, counter + n));
      counter++;
    }
    for (int k = 0; k + 1 < n; k++)
    {
      const GRPPOINT a = lower[k], b = lower[k + 1], c = upper[k + 1], d = upper[k];
      for (GRPFACE* face : {NewFace(a, b, c), NewFace(a, c, d)})
      {
        if (!face) continue;
        face->CalculateNormal();
        if (!faces.Add(face)) delete face;
      }
    }
    theta += stepangle;
  }

  GRPELEMENT* element = NewElement();
  if (element)
  {
    element->GetMesh()->SetFaces(&faces);
    element->SetProgram(program);
  }
  faces.DeleteContents();
  faces.DeleteAll();
  delete prepared;
  return element;
}
