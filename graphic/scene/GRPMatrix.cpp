/*
 * Implements a 4x4 float matrix stored column-major, with element m[col * 4 + row]. It has
 * builders for scale, translation, rotations, quaternions, projections and shear, along with
 * products, full and 3x3 inverses, and point and direction transforms. Each product writes this =
 * a * b and reads its inputs first, so this may be an operand. The 3x3 helpers go through Set3x3,
 * which clears the rest of the matrix. GRPMATRIXSTACK folds a list of matrices into one held
 * result.
 */
#include "GRPMatrix.h"

#include <cmath>

#include "GRPPoint.h"

const GRPMATRIX GRPMATRIX::IDENTITY(1);
const GRPMATRIX GRPMATRIX::DEFAULTVIEW(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -3, 0, 0, 0, 1);

GRPMATRIX::GRPMATRIX()
{
  for (float& value : m) value = 0.0f;
}

// Only 1 makes the identity; any other value leaves all sixteen elements at zero.
GRPMATRIX::GRPMATRIX(int identity)
{
  for (float& value : m) value = 0.0f;
  if (identity == 1) LoadIdentity();
}

GRPMATRIX::GRPMATRIX(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                     float m9, float m10, float m11, float m12, float m13, float m14, float m15)
{
  m[0] = m0;
  m[1] = m1;
  m[2] = m2;
  m[3] = m3;
  m[4] = m4;
  m[5] = m5;
  m[6] = m6;
  m[7] = m7;
  m[8] = m8;
  m[9] = m9;
  m[10] = m10;
  m[11] = m11;
  m[12] = m12;
  m[13] = m13;
  m[14] = m14;
  m[15] = m15;
}

GRPMATRIX::GRPMATRIX(const GRPMATRIX& other)
{
  Set(other.m);
}

GRPMATRIX& GRPMATRIX::operator=(const GRPMATRIX& other)
{
  // Self-assignment is skipped; otherwise Set copies all sixteen floats.
  if (this != &other) Set(other.m);
  return *this;
}

void GRPMATRIX::LoadIdentity()
{
  for (float& value : m) value = 0.0f;
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void GRPMATRIX::Set(const float* values)
{
  for (int c = 0; c < 16; c++) m[c] = values[c];
}

void GRPMATRIX::CopyTo(float* values) const
{
  for (int c = 0; c < 16; c++) values[c] = m[c];
}

// Rows become columns. The output must be a separate array, since m is read while values is
// written.
void GRPMATRIX::CopyTransposedTo(float* values) const
{
  for (int i = 0; i < 4; i++)
  {
    for (int j = 0; j < 4; j++) values[i * 4 + j] = m[j * 4 + i];
  }
}

// Stores a * b: element (row r, column c) is row r of a dotted with column c of b. Applied to a
// point, b acts first and a second.
void GRPMATRIX::GetMultiplication(const GRPMATRIX* a, const GRPMATRIX* b)
{
  // All inputs are read before anything is written, so this may be a or b.
  const float a0 = a->m[0], a1 = a->m[1], a2 = a->m[2], a3 = a->m[3];
  const float a4 = a->m[4], a5 = a->m[5], a6 = a->m[6], a7 = a->m[7];
  const float a8 = a->m[8], a9 = a->m[9], a10 = a->m[10], a11 = a->m[11];
  const float a12 = a->m[12], a13 = a->m[13], a14 = a->m[14], a15 = a->m[15];
  const float b0 = b->m[0], b1 = b->m[1], b2 = b->m[2], b3 = b->m[3];
  const float b4 = b->m[4], b5 = b->m[5], b6 = b->m[6], b7 = b->m[7];
  const float b8 = b->m[8], b9 = b->m[9], b10 = b->m[10], b11 = b->m[11];
  const float b12 = b->m[12], b13 = b->m[13], b14 = b->m[14], b15 = b->m[15];

  // Column 0.
  m[0] = a0 * b0 + a4 * b1 + a8 * b2 + a12 * b3;
  m[1] = a1 * b0 + a5 * b1 + a9 * b2 + a13 * b3;
  m[2] = a2 * b0 + a6 * b1 + a10 * b2 + a14 * b3;
  m[3] = a3 * b0 + a7 * b1 + a11 * b2 + a15 * b3;
  // Column 1.
  m[4] = a0 * b4 + a4 * b5 + a8 * b6 + a12 * b7;
  m[5] = a1 * b4 + a5 * b5 + a9 * b6 + a13 * b7;
  m[6] = a2 * b4 + a6 * b5 + a10 * b6 + a14 * b7;
  m[7] = a3 * b4 + a7 * b5 + a11 * b6 + a15 * b7;
  // Column 2.
  m[8] = a0 * b8 + a4 * b9 + a8 * b10 + a12 * b11;
  m[9] = a1 * b8 + a5 * b9 + a9 * b10 + a13 * b11;
  m[10] = a2 * b8 + a6 * b9 + a10 * b10 + a14 * b11;
  m[11] = a3 * b8 + a7 * b9 + a11 * b10 + a15 * b11;
  // Column 3.
  m[12] = a0 * b12 + a4 * b13 + a8 * b14 + a12 * b15;
  m[13] = a1 * b12 + a5 * b13 + a9 * b14 + a13 * b15;
  m[14] = a2 * b12 + a6 * b13 + a10 * b14 + a14 * b15;
  m[15] = a3 * b12 + a7 * b13 + a11 * b14 + a15 * b15;
}

// Computes the same product, a * b, with both operands copied first, so this may be either of
// them.
void GRPMATRIX::GetMultiplicationPreloaded(const GRPMATRIX* a, const GRPMATRIX* b)
{
  float x[16], y[16];
  for (int i = 0; i < 16; i++)
  {
    x[i] = a->m[i];
    y[i] = b->m[i];
  }
  for (int col = 0; col < 4; col++)
    for (int row = 0; row < 4; row++)
      m[col * 4 + row] = x[row] * y[col * 4] + x[4 + row] * y[col * 4 + 1] + x[8 + row] * y[col * 4 + 2] +
                         x[12 + row] * y[col * 4 + 3];
}

// Computes the same product, a * b, one column of b at a time into a local result that is copied
// in at the end, so this may be a or b.
void GRPMATRIX::GetMultiplicationByColumns(const GRPMATRIX* a, const GRPMATRIX* b)
{
  float x[16], result[16];
  for (int i = 0; i < 16; i++) x[i] = a->m[i];
  for (int col = 0; col < 4; col++)
  {
    const float b0 = b->m[col * 4], b1 = b->m[col * 4 + 1], b2 = b->m[col * 4 + 2], b3 = b->m[col * 4 + 3];
    for (int row = 0; row < 4; row++)
      result[col * 4 + row] = x[row] * b0 + x[4 + row] * b1 + x[8 + row] * b2 + x[12 + row] * b3;
  }
  for (int i = 0; i < 16; i++) m[i] = result[i];
}

// Returns this * b as a new matrix; neither operand changes.
GRPMATRIX GRPMATRIX::operator*(const GRPMATRIX& b) const
{
  GRPMATRIX result;
  result.GetMultiplication(this, &b);
  return result;
}

void GRPMATRIX::Inverse()
{
  // Work on the transposed copy, expand the adjugate by cofactors and write
  // the result back transposed.
  float s[16];
  CopyTransposedTo(s);

  float inv[16];
  inv[0] = s[5] * s[10] * s[15] - s[5] * s[11] * s[14] - s[9] * s[6] * s[15] + s[9] * s[7] * s[14] +
           s[13] * s[6] * s[11] - s[13] * s[7] * s[10];
  inv[4] = -s[4] * s[10] * s[15] + s[4] * s[11] * s[14] + s[8] * s[6] * s[15] - s[8] * s[7] * s[14] -
           s[12] * s[6] * s[11] + s[12] * s[7] * s[10];
  inv[8] = s[4] * s[9] * s[15] - s[4] * s[11] * s[13] - s[8] * s[5] * s[15] + s[8] * s[7] * s[13] +
           s[12] * s[5] * s[11] - s[12] * s[7] * s[9];
  inv[12] = -s[4] * s[9] * s[14] + s[4] * s[10] * s[13] + s[8] * s[5] * s[14] - s[8] * s[6] * s[13] -
            s[12] * s[5] * s[10] + s[12] * s[6] * s[9];
  inv[1] = -s[1] * s[10] * s[15] + s[1] * s[11] * s[14] + s[9] * s[2] * s[15] - s[9] * s[3] * s[14] -
           s[13] * s[2] * s[11] + s[13] * s[3] * s[10];
  inv[5] = s[0] * s[10] * s[15] - s[0] * s[11] * s[14] - s[8] * s[2] * s[15] + s[8] * s[3] * s[14] +
           s[12] * s[2] * s[11] - s[12] * s[3] * s[10];
  inv[9] = -s[0] * s[9] * s[15] + s[0] * s[11] * s[13] + s[8] * s[1] * s[15] - s[8] * s[3] * s[13] -
           s[12] * s[1] * s[11] + s[12] * s[3] * s[9];
  inv[13] = s[0] * s[9] * s[14] - s[0] * s[10] * s[13] - s[8] * s[1] * s[14] + s[8] * s[2] * s[13] +
            s[12] * s[1] * s[10] - s[12] * s[2] * s[9];
  inv[2] = s[1] * s[6] * s[15] - s[1] * s[7] * s[14] - s[5] * s[2] * s[15] + s[5] * s[3] * s[14] +
           s[13] * s[2] * s[7] - s[13] * s[3] * s[6];
  inv[6] = -s[0] * s[6] * s[15] + s[0] * s[7] * s[14] + s[4] * s[2] * s[15] - s[4] * s[3] * s[14] -
           s[12] * s[2] * s[7] + s[12] * s[3] * s[6];
  inv[10] = s[0] * s[5] * s[15] - s[0] * s[7] * s[13] - s[4] * s[1] * s[15] + s[4] * s[3] * s[13] +
            s[12] * s[1] * s[7] - s[12] * s[3] * s[5];
  inv[14] = -s[0] * s[5] * s[14] + s[0] * s[6] * s[13] + s[4] * s[1] * s[14] - s[4] * s[2] * s[13] -
            s[12] * s[1] * s[6] + s[12] * s[2] * s[5];
  inv[3] = -s[1] * s[6] * s[11] + s[1] * s[7] * s[10] + s[5] * s[2] * s[11] - s[5] * s[3] * s[10] -
           s[9] * s[2] * s[7] + s[9] * s[3] * s[6];
  inv[7] = s[0] * s[6] * s[11] - s[0] * s[7] * s[10] - s[4] * s[2] * s[11] + s[4] * s[3] * s[10] +
           s[8] * s[2] * s[7] - s[8] * s[3] * s[6];
  inv[11] = -s[0] * s[5] * s[11] + s[0] * s[7] * s[9] + s[4] * s[1] * s[11] - s[4] * s[3] * s[9] -
            s[8] * s[1] * s[7] + s[8] * s[3] * s[5];
  inv[15] = s[0] * s[5] * s[10] - s[0] * s[6] * s[9] - s[4] * s[1] * s[10] + s[4] * s[2] * s[9] +
            s[8] * s[1] * s[6] - s[8] * s[2] * s[5];

  // The determinant expands along s[0] to s[3] using the cofactors already computed. Only an exact
  // zero leaves the matrix unchanged; a nearly singular matrix is still divided through.
  float det = s[0] * inv[0] + s[1] * inv[4] + s[2] * inv[8] + s[3] * inv[12];
  if (det == 0.0f) return;

  det = 1.0f / det;
  // Writing m[j * 4 + i] from inv[i * 4 + j] transposes back, and the transposed inverse of the
  // transpose is the inverse of the original.
  for (int i = 0; i < 4; i++)
  {
    for (int j = 0; j < 4; j++) m[j * 4 + i] = inv[i * 4 + j] * det;
  }
}

void GRPMATRIX::Transpose()
{
  float t[16];
  CopyTransposedTo(t);
  Set(t);
}

// Everything is zeroed first, so any translation or rotation is discarded.
void GRPMATRIX::BuildScale(float x, float y, float z)
{
  for (float& value : m) value = 0.0f;
  m[0] = x;
  m[5] = y;
  m[10] = z;
  m[15] = 1.0f;
}

void GRPMATRIX::BuildTranslation(float x, float y, float z)
{
  LoadIdentity();
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

// Angles are in degrees. Setting m[6] to the sine puts the rotated y axis at (0, cos, sin), so 90
// degrees sends y to z and z to -y.
void GRPMATRIX::BuildRotationX(float degrees)
{
  const float radians = degrees * GRPMATRIX_DEGTORAD;
  const float c = cosf(radians);
  const float s = sinf(radians);
  for (float& value : m) value = 0.0f;
  m[0] = 1.0f;
  m[5] = c;
  m[6] = s;
  m[9] = -s;
  m[10] = c;
  m[15] = 1.0f;
}

// At 90 degrees, m[8] = sin sends z to x and m[2] = -sin sends x to -z.
void GRPMATRIX::BuildRotationY(float degrees)
{
  const float radians = degrees * GRPMATRIX_DEGTORAD;
  const float c = cosf(radians);
  const float s = sinf(radians);
  for (float& value : m) value = 0.0f;
  m[0] = c;
  m[2] = -s;
  m[5] = 1.0f;
  m[8] = s;
  m[10] = c;
  m[15] = 1.0f;
}

// At 90 degrees this sends x to y and y to -x.
void GRPMATRIX::BuildRotationZ(float degrees)
{
  const float radians = degrees * GRPMATRIX_DEGTORAD;
  const float c = cosf(radians);
  const float s = sinf(radians);
  for (float& value : m) value = 0.0f;
  m[0] = c;
  m[1] = s;
  m[4] = -s;
  m[5] = c;
  m[10] = 1.0f;
  m[15] = 1.0f;
}

void GRPMATRIX::BuildRotation(const GRPVECTOR& degrees)
{
  GRPMATRIX rx, ry, rz;
  rx.BuildRotationX(degrees.x);
  ry.BuildRotationY(degrees.y);
  rz.BuildRotationZ(degrees.z);
  // Composes Rz * Ry * Rx, so the X rotation acts first on a point. The products read their
  // operands before writing, so this can be both target and input.
  GetMultiplication(&rz, &ry);
  GetMultiplication(this, &rx);
}

void GRPMATRIX::BuildEulerRotation(const GRPVECTOR& degrees, int order)
{
  GRPMATRIX rx, ry, rz;
  rx.BuildRotationX(degrees.x);
  ry.BuildRotationY(degrees.y);
  rz.BuildRotationZ(degrees.z);
  // Order 0 gives the transpose of Rx * Ry * Rz and order 5 the transpose of Rz * Ry * Rx; the
  // transpose of a rotation is its inverse. Any other order returns before writing, so the matrix
  // keeps its previous contents.
  switch (order)
  {
    case 0:
      GetMultiplication(&rx, &ry);
      GetMultiplication(this, &rz);
      break;
    case 5:
      GetMultiplication(&rz, &ry);
      GetMultiplication(this, &rx);
      break;
    default:
      return;
  }
  Transpose();
}

void GRPMATRIX::BuildAxisAngle(float degrees, const GRPVECTOR& axis)
{
  BuildAxisAngle(degrees, axis.x, axis.y, axis.z);
}

void GRPMATRIX::BuildAxisAngle(float degrees, float x, float y, float z)
{
  const float half = degrees * GRPMATRIX_DEGTORAD / 2.0f;
  const float length = sqrtf(x * x + y * y + z * z);
  // An axis of length at most 1.1920929e-7 has no usable direction, so the identity rotation is
  // built.
  if (length <= 1.1920929e-7f)
  {
    BuildFromQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    return;
  }
  // Dividing the sine by the length normalises the axis. For example, 90 degrees about (0, 0, 2)
  // gives s = sin 45 / 2 and the quaternion (0, 0, 0.707, 0.707).
  const float s = sinf(half) / length;
  BuildFromQuaternion(x * s, y * s, z * s, cosf(half));
}

// Expects a unit quaternion. All sixteen elements are written, so translation is cleared and the
// last row becomes 0, 0, 0, 1.
void GRPMATRIX::BuildFromQuaternion(float x, float y, float z, float w)
{
  m[0] = 1.0f - 2.0f * (y * y + z * z);
  m[1] = 2.0f * (x * y + w * z);
  m[2] = 2.0f * (x * z - w * y);
  m[3] = 0.0f;
  m[4] = 2.0f * (x * y - w * z);
  m[5] = 1.0f - 2.0f * (x * x + z * z);
  m[6] = 2.0f * (y * z + w * x);
  m[7] = 0.0f;
  m[8] = 2.0f * (x * z + w * y);
  m[9] = 2.0f * (y * z - w * x);
  m[10] = 1.0f - 2.0f * (x * x + y * y);
  m[11] = 0.0f;
  m[12] = 0.0f;
  m[13] = 0.0f;
  m[14] = 0.0f;
  m[15] = 1.0f;
}

void GRPMATRIX::GetQuaternion(GRPPOINT* q) const
{
  if (!q) return;
  // The branch is chosen by the largest of the trace and the three diagonal elements, so the
  // square root is taken of the largest quantity and s stays away from zero.
  const float trace = m[0] + m[5] + m[10];
  if (trace > 0.0f)
  {
    const float s = 0.5f / sqrtf(trace + 1.0f);
    q->w = 0.25f / s;
    // For a matrix built by BuildFromQuaternion(x, y, z, w) with w above 0, m[9] - m[6] is -4wx
    // and s is 1 / 4w, so this branch returns (-x, -y, -z, w). The vector part comes out negated
    // relative to what BuildFromQuaternion takes.
    q->x = (m[9] - m[6]) * s;
    q->y = (m[2] - m[8]) * s;
    q->z = (m[4] - m[1]) * s;
  }
  else if (m[0] > m[5] && m[0] > m[10])
  {
    const float s = 2.0f * sqrtf(1.0f + m[0] - m[5] - m[10]);
    q->w = (m[9] - m[6]) / s;
    q->x = 0.25f * s;
    q->y = (m[1] + m[4]) / s;
    q->z = (m[2] + m[8]) / s;
  }
  else if (m[5] > m[10])
  {
    const float s = 2.0f * sqrtf(1.0f + m[5] - m[0] - m[10]);
    q->w = (m[2] - m[8]) / s;
    q->x = (m[1] + m[4]) / s;
    q->y = 0.25f * s;
    q->z = (m[6] + m[9]) / s;
  }
  else
  {
    const float s = 2.0f * sqrtf(1.0f + m[10] - m[0] - m[5]);
    q->w = (m[4] - m[1]) / s;
    q->x = (m[2] + m[8]) / s;
    q->y = (m[6] + m[9]) / s;
    q->z = 0.25f * s;
  }
}

// Maps l..r, b..t and -n..-f onto -1..1. With l = 0 and r = 2, m[0] = 1 and m[12] = -1, so x = 0
// goes to -1 and x = 2 goes to 1.
void GRPMATRIX::BuildOrthographic(float l, float r, float b, float t, float n, float f)
{
  for (float& value : m) value = 0.0f;
  m[0] = 2.0f / (r - l);
  m[5] = 2.0f / (t - b);
  m[10] = -2.0f / (f - n);
  m[12] = -(r + l) / (r - l);
  m[13] = -(t + b) / (t - b);
  m[14] = -(f + n) / (f - n);
  m[15] = 1.0f;
}

void GRPMATRIX::BuildFrustum(float l, float r, float b, float t, float n, float f)
{
  for (float& value : m) value = 0.0f;
  m[0] = 2.0f * n / (r - l);
  m[5] = 2.0f * n / (t - b);
  m[8] = (r + l) / (r - l);
  m[9] = (t + b) / (t - b);
  m[10] = -(f + n) / (f - n);
  // Together with m[15] = 0, this makes the clip w equal to -z, whose divide gives the
  // perspective.
  m[11] = -1.0f;
  m[14] = -2.0f * f * n / (f - n);
  m[15] = 0.0f;
}

GRPVECTOR GRPMATRIX::TransformPoint(float x, float y, float z) const
{
  // The result is built in a local: the transforms may run on loader threads
  // as well as on the main thread.
  const float q = 1.0f / (m[3] * x + m[7] * y + m[11] * z + m[15]);
  GRPVECTOR result;
  result.x = m[0] * x + m[4] * y + m[8] * z + m[12] * q;
  result.y = m[1] * x + m[5] * y + m[9] * z + m[13] * q;
  result.z = m[2] * x + m[6] * y + m[10] * z + m[14] * q;
  result.w = 0.0f;
  return result;
}

// Translation and the last row are ignored; only the upper 3x3 is applied.
GRPVECTOR GRPMATRIX::TransformDirection(float x, float y, float z) const
{
  GRPVECTOR result;
  result.x = m[0] * x + m[4] * y + m[8] * z;
  result.y = m[1] * x + m[5] * y + m[9] * z;
  result.z = m[2] * x + m[6] * y + m[10] * z;
  result.w = 0.0f;
  return result;
}

// Copies the upper-left 3x3 column by column, skipping m[3], m[7] and m[11].
void GRPMATRIX::Get3x3(float* v) const
{
  v[0] = m[0];
  v[1] = m[1];
  v[2] = m[2];
  v[3] = m[4];
  v[4] = m[5];
  v[5] = m[6];
  v[6] = m[8];
  v[7] = m[9];
  v[8] = m[10];
}

void GRPMATRIX::Set3x3(const float* v)
{
  m[0] = v[0];
  m[1] = v[1];
  m[2] = v[2];
  m[4] = v[3];
  m[5] = v[4];
  m[6] = v[5];
  m[8] = v[6];
  m[9] = v[7];
  m[10] = v[8];
  // Translation and m[15] are zeroed along with the rest, so after Set3x3 the matrix no longer has
  // its homogeneous 1.
  m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = m[15] = 0.0f;
}

void GRPMATRIX::Inverse3x3()
{
  float a[9];
  Get3x3(a);
  // a is column-major: a[3c + r]. Cofactors of the 3x3.
  const float c00 = a[4] * a[8] - a[7] * a[5];
  const float c01 = a[7] * a[2] - a[1] * a[8];
  const float c02 = a[1] * a[5] - a[4] * a[2];
  const float det = a[0] * c00 + a[3] * c01 + a[6] * c02;
  // A singular 3x3 has no inverse; it is left as it was.
  if (det == 0.0f) return;
  const float d = 1.0f / det;

  float r[9];
  r[0] = c00 * d;
  r[1] = c01 * d;
  r[2] = c02 * d;
  // The remaining cofactors are laid out already transposed, so r is the column-major inverse.
  r[3] = (a[6] * a[5] - a[3] * a[8]) * d;
  r[4] = (a[0] * a[8] - a[6] * a[2]) * d;
  r[5] = (a[3] * a[2] - a[0] * a[5]) * d;
  r[6] = (a[3] * a[7] - a[6] * a[4]) * d;
  r[7] = (a[6] * a[1] - a[0] * a[7]) * d;
  r[8] = (a[0] * a[4] - a[3] * a[1]) * d;
  // Like Transpose3x3, this clears translation and m[15] through Set3x3.
  Set3x3(r);
}

void GRPMATRIX::Transpose3x3()
{
  float a[9];
  Get3x3(a);
  const float t[9] = {a[0], a[3], a[6], a[1], a[4], a[7], a[2], a[5], a[8]};
  Set3x3(t);
}

void GRPMATRIX::GetNormalMatrix(float* values) const
{
  // Works on a copy, so this matrix is unchanged. The result is the inverse transpose of the upper
  // 3x3, written as nine floats column-major; a singular 3x3 is only transposed.
  GRPMATRIX copy(*this);
  copy.Inverse3x3();
  copy.Transpose3x3();
  copy.Get3x3(values);
}

// v holds the three columns followed by the translation. m[3], m[7], m[11] and m[15] keep their
// values.
void GRPMATRIX::Set3x4(const float* v)
{
  m[0] = v[0];
  m[1] = v[1];
  m[2] = v[2];
  m[4] = v[3];
  m[5] = v[4];
  m[6] = v[5];
  m[8] = v[6];
  m[9] = v[7];
  m[10] = v[8];
  m[12] = v[9];
  m[13] = v[10];
  m[14] = v[11];
}

// Starts from the identity. m[4] and m[8] add a*b*y and a*c*z to x, and m[9] adds b*c*z to y.
void GRPMATRIX::BuildShear(float a, float b, float c)
{
  LoadIdentity();
  m[4] = a * b;
  m[8] = a * c;
  m[9] = b * c;
}

// Multiplies from the last entry back, as result = result * entry, so a stack A, B, C gives C * B
// * A and A acts first on a point. Null entries are skipped and an empty stack gives the identity.
// The returned pointer is to the member result, which the next call overwrites.
GRPMATRIX* GRPMATRIXSTACK::GetComposition()
{
  result.LoadIdentity();
  for (uint32_t c = stack.GetSize(); c > 0; c--)
  {
    GRPMATRIX* matrix = stack.Get(c - 1);
    if (matrix) result.GetMultiplication(&result, matrix);
  }
  return &result;
}
