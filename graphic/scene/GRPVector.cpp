/*
 * Three-float vector arithmetic: length, normalising, cross and dot products, compound operators
 * and rotation about an axis through a GRPMATRIX, plus copying to and from GRPPOINT. Three shared
 * constants hold (0,0,0), (0,0,-1) and (0,1,0).
 */
#include "GRPVector.h"

#include <cmath>

#include "GRPMatrix.h"
#include "GRPPoint.h"

const GRPVECTOR GRPVECTOR::ZERO(0.0f, 0.0f, 0.0f);
const GRPVECTOR GRPVECTOR::NEGATIVEZ(0.0f, 0.0f, -1.0f);
const GRPVECTOR GRPVECTOR::UP(0.0f, 1.0f, 0.0f);

GRPVECTOR& GRPVECTOR::operator=(const GRPPOINT& point)
{
  x = point.x;
  y = point.y;
  z = point.z;
  return *this;
}

float GRPVECTOR::GetLength() const
{
  return sqrtf(x * x + y * y + z * z);
}

float GRPVECTOR::GetLengthSquared() const
{
  return x * x + y * y + z * z;
}

void GRPVECTOR::Normalize()
{
  const float length = GetLength();
  // A zero vector stays as it is instead of being divided by zero.
  if (length == 0.0f) return;
  x /= length;
  y /= length;
  z /= length;
}

void GRPVECTOR::GetNormalized(GRPVECTOR* out) const
{
  if (!out) return;
  const float length = GetLength();
  out->x = x / length;
  out->y = y / length;
  out->z = z / length;
}

void GRPVECTOR::CrossProduct(const GRPVECTOR& a, const GRPVECTOR& b)
{
  // The results go to temporaries first, so a or b may be this vector itself.
  const float cx = a.y * b.z - a.z * b.y;
  const float cy = a.z * b.x - a.x * b.z;
  const float cz = a.x * b.y - a.y * b.x;
  x = cx;
  y = cy;
  z = cz;
}

float GRPVECTOR::DotProduct(const GRPVECTOR& a, const GRPVECTOR& b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

GRPVECTOR GRPVECTOR::operator+=(const GRPVECTOR& other)
{
  // Each compound operator changes this vector and returns a copy of the result.
  x += other.x;
  y += other.y;
  z += other.z;
  return *this;
}

GRPVECTOR GRPVECTOR::operator-=(const GRPVECTOR& other)
{
  x -= other.x;
  y -= other.y;
  z -= other.z;
  return *this;
}

GRPVECTOR GRPVECTOR::operator*=(float factor)
{
  x *= factor;
  y *= factor;
  z *= factor;
  return *this;
}

GRPVECTOR GRPVECTOR::operator/=(float divisor)
{
  x /= divisor;
  y /= divisor;
  z /= divisor;
  return *this;
}

GRPVECTOR GRPVECTOR::Set(const GRPVECTOR* other)
{
  if (other)
  {
    x = other->x;
    y = other->y;
    z = other->z;
  }
  return *this;
}

GRPPOINT GRPVECTOR::ToPoint() const
{
  return GRPPOINT(x, y, z, 0);
}

void GRPVECTOR::RotateAxisAngle(float degrees, float axisx, float axisy, float axisz)
{
  GRPMATRIX rotation;
  // The matrix built from the degrees and axis is applied to x, y, z as a point.
  rotation.BuildAxisAngle(degrees, axisx, axisy, axisz);
  *this = rotation.TransformPoint(x, y, z);
}
