// 4x4 single-precision matrix of the scene model.
//
// Storage is column-major: row r, column c is m[4c + r]; the translation of
// an affine matrix is m[12], m[13], m[14]. Points are columns and a matrix
// applies from the left, so A x B applies B first and then A. The sixteen
// floats can go to OpenGL or to a file without reordering.
#pragma once

#include "GRPVector.h"
#include "base/XStack.h"

class GRPPOINT;

// Degrees to radians and back, as the whole scene model converts them.
inline constexpr float GRPMATRIX_DEGTORAD = 0.017453292f;
inline constexpr float GRPMATRIX_RADTODEG = 57.295776f;

class GRPMATRIX
{
 public:
  // The values of a default matrix are meaningless until a builder runs;
  // they start at 0 so that nothing reads them unset.
  GRPMATRIX();
  // The identity when identity is 1; otherwise as the default constructor.
  explicit GRPMATRIX(int identity);
  // The sixteen values in storage order (m0 first).
  GRPMATRIX(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
            float m10, float m11, float m12, float m13, float m14, float m15);
  GRPMATRIX(const GRPMATRIX& other);
  virtual ~GRPMATRIX() = default;

  GRPMATRIX& operator=(const GRPMATRIX& other);

  void LoadIdentity();
  void Set(const float* values);
  void CopyTo(float* values) const;
  // values[i * 4 + j] = m[j * 4 + i].
  void CopyTransposedTo(float* values) const;
  float* GetData() { return m; }
  const float* GetData() const { return m; }

  // this = a x b (b applies first). this may be a or b.
  void GetMultiplication(const GRPMATRIX* a, const GRPMATRIX* b);
  void GetMultiplication(const GRPMATRIX& a, const GRPMATRIX& b) { GetMultiplication(&a, &b); }
  // The same product by a second routine: all 32 operand values are copied
  // into local arrays first, then the 16 sums are computed from them.
  void GetMultiplicationPreloaded(const GRPMATRIX* a, const GRPMATRIX* b);
  // The same product by a third routine, one result column at a time: the
  // column of b is read, then the four columns of a are added up scaled by
  // its values. this may be a or b.
  void GetMultiplicationByColumns(const GRPMATRIX* a, const GRPMATRIX* b);
  GRPMATRIX operator*(const GRPMATRIX& b) const;

  // this = inverse of this. A singular matrix (determinant exactly 0) stays.
  void Inverse();
  void Transpose();

  void BuildScale(float x, float y, float z);
  void BuildScale(const GRPVECTOR& scale) { BuildScale(scale.x, scale.y, scale.z); }
  void BuildTranslation(float x, float y, float z);
  void BuildTranslation(const GRPVECTOR& translation) { BuildTranslation(translation.x, translation.y, translation.z); }

  // Rotations about one axis, angle in degrees.
  void BuildRotationX(float degrees);
  void BuildRotationY(float degrees);
  void BuildRotationZ(float degrees);
  // RotationZ(z) x RotationY(y) x RotationX(x): X applies first.
  void BuildRotation(const GRPVECTOR& degrees);
  // Order 0: transpose of Rx x Ry x Rz; order 5: transpose of Rz x Ry x Rx;
  // other orders leave the matrix unchanged.
  void BuildEulerRotation(const GRPVECTOR& degrees, int order);
  // Rotation about an axis; a zero-length axis gives the identity.
  void BuildAxisAngle(float degrees, const GRPVECTOR& axis);
  void BuildAxisAngle(float degrees, float x, float y, float z);
  void BuildFromQuaternion(float x, float y, float z, float w);
  // Writes the rotation of the upper 3x3 into the point's x, y, z, w.
  void GetQuaternion(GRPPOINT* quaternion) const;

  void BuildOrthographic(float left, float right, float bottom, float top, float nearplane, float farplane);
  void BuildFrustum(float left, float right, float bottom, float top, float nearplane, float farplane);

  // The point (x, y, z) transformed; only the translation column is scaled by
  // 1 / (bottom row . (x, y, z, 1)). The result has w = 0.
  GRPVECTOR TransformPoint(float x, float y, float z) const;
  // The direction (x, y, z) through the upper 3x3. The result has w = 0.
  GRPVECTOR TransformDirection(float x, float y, float z) const;

  // The upper 3x3 as m0, m1, m2, m4, m5, m6, m8, m9, m10.
  void Get3x3(float* values) const;
  // Sets the upper 3x3 in the same order and every other value (m15 too) to 0.
  void Set3x3(const float* values);
  // Replaces the upper 3x3 by its inverse; a singular 3x3 stays unchanged.
  void Inverse3x3();
  void Transpose3x3();
  // Inverse transpose of the upper 3x3, written as Get3x3 writes.
  void GetNormalMatrix(float* values) const;
  // Sets m0, m1, m2, m4, m5, m6, m8, m9, m10, m12, m13, m14; the bottom row stays.
  void Set3x4(const float* values);
  // Identity with m4 = a b, m8 = a c, m9 = b c.
  void BuildShear(float a, float b, float c);

  static const GRPMATRIX IDENTITY;
  static const GRPMATRIX DEFAULTVIEW;

  float m[16];
};

// Stack of heap matrices kept by a node. Whoever pushes a matrix hands it to
// the stack; whoever pops it takes it back.
class GRPMATRIXSTACK : public XSTACK<GRPMATRIX*>
{
 public:
  GRPMATRIXSTACK() : result(1) {}
  ~GRPMATRIXSTACK() override = default;

  // top x ... x bottom (the identity for an empty stack); the address of the
  // stack's own result matrix.
  GRPMATRIX* GetComposition();

  uint32_t GetSize() const { return stack.GetSize(); }

 private:
  GRPMATRIX result;
};
