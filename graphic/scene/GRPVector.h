// Four-float vector of the scene model: positions, rotations in degrees,
// scales and directions.
#pragma once

class GRPPOINT;

class GRPVECTOR
{
 public:
  // x, y and z start at 0. The fourth value is not meaningful until a copy or
  // a transform sets it; it is kept at 0 so that it is never read unset.
  GRPVECTOR() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
  GRPVECTOR(float x, float y, float z) : x(x), y(y), z(z), w(0.0f) {}
  GRPVECTOR(const GRPVECTOR& other) = default;
  GRPVECTOR& operator=(const GRPVECTOR& other) = default;

  // Takes x, y and z of a point.
  GRPVECTOR& operator=(const GRPPOINT& point);

  float GetLength() const;
  float GetLengthSquared() const;

  // Divides x, y and z by the length; a zero vector stays as it is.
  void Normalize();
  // out = (x, y, z) / length. No guard against a zero length.
  void GetNormalized(GRPVECTOR* out) const;

  // this = a x b.
  void CrossProduct(const GRPVECTOR& a, const GRPVECTOR& b);
  static float DotProduct(const GRPVECTOR& a, const GRPVECTOR& b);

  // In-place arithmetic on x, y and z; each returns a copy of the result.
  GRPVECTOR operator+=(const GRPVECTOR& other);
  GRPVECTOR operator-=(const GRPVECTOR& other);
  GRPVECTOR operator*=(float factor);
  GRPVECTOR operator/=(float divisor);

  // Copies x, y and z only.
  GRPVECTOR Set(const GRPVECTOR* other);
  void Set(float nx, float ny, float nz)
  {
    x = nx;
    y = ny;
    z = nz;
  }

  GRPPOINT ToPoint() const;

  // Rotates the vector about an axis through the origin; w becomes 0.
  void RotateAxisAngle(float degrees, float axisx, float axisy, float axisz);

  static const GRPVECTOR ZERO;
  static const GRPVECTOR NEGATIVEZ;
  static const GRPVECTOR UP;

  float x;
  float y;
  float z;
  float w;
};
