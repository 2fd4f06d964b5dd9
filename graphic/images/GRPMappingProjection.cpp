/*
 * Fills texture coordinates of a generated element from its bounding box, which PrepareBox
 * refreshes before each projection. The cubic projection writes straight into the mesh's vertex
 * records and then flags the mesh buffers as not ready. The cylindrical and planar projections
 * write into each face's texture-coordinate points, creating any that are missing. Afterwards the
 * cylinder calls OnProjected and the planar projection rebuilds the element's face buffers. Each
 * projection returns false only when there is no element or no mesh.
 */
#include "GRPMappingProjection.h"

#include <cmath>
#include <new>

#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"

namespace
{
// (value - low) / extent, or 0 for a box without extent along the axis.
double Ratio(double value, double low, double extent)
{
  // For example, value 3 in a box from 1 with extent 4 gives (3 - 1) / 4 = 0.5.
  return extent != 0.0 ? (value - low) / extent : 0.0;
}

// Refreshes the element's box and returns it; null without a mesh.
GRPBB* PrepareBox(GRPELEMENT* element)
{
  if (!element || !element->GetMesh()) return nullptr;
  element->UpdateBoundingBox();
  return element->GetBoundingBox();
}
}  // namespace

// With axis (0, 0, 1) the planar test axis.y >= axis.x holds (0 >= 0), and scale 1 with offset 0
// leaves the box ratios unchanged.
GRPMAPPINGPROJECTION::GRPMAPPINGPROJECTION() : offset(0, 0, 0), axis(0, 0, 1), scale(1, 1, 1) {}

GRPMAPPINGPROJECTION::GRPMAPPINGPROJECTION(GRPELEMENT* element) : offset(0, 0, 0), axis(0, 0, 0), scale(0, 0, 0)
{
  GRPMAPPINGPROJECTION::Project(element);
}

bool GRPMAPPINGPROJECTIONCUBIC::Project(GRPELEMENT* element)
{
  GRPBB* box = PrepareBox(element);
  if (!box) return false;
  GRPMESH* mesh = element->GetMesh();
  GRPVERTEX* vertices = mesh->GetVertexData();
  const double dx = static_cast<double>(box->max.x) - box->min.x;
  const double dy = static_cast<double>(box->max.y) - box->min.y;
  const double dz = static_cast<double>(box->max.z) - box->min.z;
  // A mesh without vertex data writes nothing, yet it still returns true and its buffers are still
  // flagged.
  for (uint32_t i = 0; vertices && i < mesh->GetNVertexData(); i++)
  {
    GRPVERTEX& v = vertices[i];
    const double x = v.position[0], y = v.position[1], z = v.position[2];
    const double ax = std::fabs(v.normal[0]), ay = std::fabs(v.normal[1]), az = std::fabs(v.normal[2]);
    double u = 0.0, w = 0.0;
    // The comparisons are strict, so a tie such as normal (1, 1, 0), or a zero normal, matches no
    // branch and gets (0, 0); normal (0.6, 0.8, 0) takes the y branch and maps x and z.
    if (az > ax && az > ay)
    {
      u = Ratio(x, box->min.x, dx);
      w = Ratio(y, box->min.y, dy);
    }
    else if (ax > az && ax > ay)
    {
      u = Ratio(z, box->min.z, dz);
      w = Ratio(y, box->min.y, dy);
    }
    else if (ay > ax && ay > az)
    {
      u = Ratio(x, box->min.x, dx);
      w = Ratio(z, box->min.z, dz);
    }
    v.texturecoordinate[0] = static_cast<float>(u);
    v.texturecoordinate[1] = static_cast<float>(w);
  }
  mesh->SetBuffersReady(false);
  return true;
}

float GRPMAPPINGPROJECTIONCYLINDER::GetAngle(const GRPPOINT& a, const GRPPOINT& b)
{
  // The constant turns radians into degrees; a negative result is shifted up, so a direction (0,
  // -1) gives -90 and then 270.
  float angle = atan2f(b.y - a.y, b.x - a.x) * 57.2957764f;
  if (angle < 0.0f) angle += 360.0f;
  return angle;
}

bool GRPMAPPINGPROJECTIONCYLINDER::Project(GRPELEMENT* element)
{
  GRPBB* box = PrepareBox(element);
  if (!box) return false;
  const double dy = static_cast<double>(box->max.y) - box->min.y;
  XVECTOR<GRPFACE*>* faces = element->GetMesh()->GetFaces();
  const GRPPOINT origin(0.0f, 0.0f, 0.0f);
  for (uint32_t f = 0; f < faces->GetSize(); f++)
  {
    GRPFACE* face = faces->GetUnchecked(f);
    if (!face) continue;
    for (int k = 0; k < 3; k++)
    {
      const GRPPOINT* p = face->vertices[k];
      if (!p) continue;
      if (!face->texturecoordinates[k]) face->texturecoordinates[k] = new (std::nothrow) GRPPOINT();
      if (!face->texturecoordinates[k]) continue;
      // Passing (x, z) as the x-y pair measures the angle around the y axis; for example the point
      // (0, y, 1) gives 90 degrees and u = 1 - 0.25 = 0.75.
      const float angle = GetAngle(origin, GRPPOINT(p->x, p->z, p->y));
      face->texturecoordinates[k]->x = 1.0f - angle / 360.0f;
      face->texturecoordinates[k]->y = static_cast<float>(Ratio(p->y, box->min.y, dy));
    }
  }
  OnProjected(element);
  return true;
}

bool GRPMAPPINGPROJECTIONPLANAR::Project(GRPELEMENT* element)
{
  GRPBB* box = PrepareBox(element);
  if (!box) return false;
  // The node's local matrix is refreshed before TransformPoint uses it.
  if (node) node->UpdateLocalMatrix();
  const double dx = static_cast<double>(box->max.x) - box->min.x;
  const double dy = static_cast<double>(box->max.y) - box->min.y;
  const double dz = static_cast<double>(box->max.z) - box->min.z;
  XVECTOR<GRPFACE*>* faces = element->GetMesh()->GetFaces();
  // Faces and corners are walked backwards; each corner is written on its own, so the order does
  // not change the result.
  for (uint32_t f = faces->GetSize(); f > 0; f--)
  {
    GRPFACE* face = faces->GetUnchecked(f - 1);
    if (!face) continue;
    for (int k = 2; k >= 0; k--)
    {
      const GRPPOINT* corner = face->vertices[k];
      if (!corner) continue;
      // The ratios are taken against the element's untransformed box, so a transformed point
      // outside that box gives values outside [0, 1].
      const GRPVECTOR p = node ? node->TransformPoint(GRPVECTOR(corner->x, corner->y, corner->z))
                               : GRPVECTOR(corner->x, corner->y, corner->z);
      if (!face->texturecoordinates[k]) face->texturecoordinates[k] = new (std::nothrow) GRPPOINT();
      if (!face->texturecoordinates[k]) continue;
      double u, v;
      // For axis (1, 0, 0) the test fails and the x-z branch runs, with u mirrored; that branch
      // scales v by scale.z but adds offset.y.
      if (axis.y >= axis.x)
      {
        u = Ratio(p.x, box->min.x, dx) * scale.x + offset.x;
        v = Ratio(p.y, box->min.y, dy) * scale.y + offset.y;
      }
      else
      {
        u = (1.0 - Ratio(p.x, box->min.x, dx)) * scale.x + offset.x;
        v = Ratio(p.z, box->min.z, dz) * scale.z + offset.y;
      }
      face->texturecoordinates[k]->x = static_cast<float>(u);
      face->texturecoordinates[k]->y = static_cast<float>(v);
    }
  }
  element->SetFaceBuffers();
  return true;
}
