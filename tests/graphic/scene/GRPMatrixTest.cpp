// Matrix operations against reference values: hand-computed numbers and the
// formulas documented for the classic fixed-function calls (glRotate,
// glTranslate, glScale, glOrtho, glFrustum, gluLookAt), evaluated in double.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "GRPMatrix.h"
#include "GRPPoint.h"
#include "GRPVector.h"

namespace
{
// Column-major 4x4 in double: element (r, c) at 4c + r.
using REF = std::array<double, 16>;

// PI is kept in double so the references carry no float rounding.
const double PI = 3.14159265358979323846;

REF RefIdentity()
{
  // Value-initialised to zeros before the diagonal is set.
  REF m{};
  m[0] = m[5] = m[10] = m[15] = 1.0;
  return m;
}

// Computes r = a x b: element (row, col) is row of a dotted with column of b, read as a[4k + row]
// and b[4col + k] in the column-major layout.
REF RefMultiply(const REF& a, const REF& b)
{
  REF r{};
  for (int row = 0; row < 4; row++)
  {
    for (int col = 0; col < 4; col++)
    {
      double sum = 0.0;
      for (int k = 0; k < 4; k++) sum += a[4 * k + row] * b[4 * col + k];
      r[4 * col + row] = sum;
    }
  }
  return r;
}

// glRotate: rotation by angle degrees about (x, y, z), normalised.
REF RefRotate(double angle, double x, double y, double z)
{
  // Normalising the axis makes (1, 2, 3) and (2, 4, 6) give the same matrix; a zero axis would
  // divide by zero, so the zero-axis case compares against RefIdentity instead.
  const double len = std::sqrt(x * x + y * y + z * z);
  x /= len;
  y /= len;
  z /= len;
  // Converts degrees to radians before taking cos and sin.
  const double c = std::cos(angle * PI / 180.0);
  const double s = std::sin(angle * PI / 180.0);
  REF m = RefIdentity();
  // Row r, column c at 4c + r.
  m[0] = x * x * (1 - c) + c;
  // m[4] is row 0, column 1; for 90 degrees about z it is -1 while m[1] is +1, which sends x onto
  // y.
  m[4] = x * y * (1 - c) - z * s;
  m[8] = x * z * (1 - c) + y * s;
  m[1] = y * x * (1 - c) + z * s;
  m[5] = y * y * (1 - c) + c;
  m[9] = y * z * (1 - c) - x * s;
  m[2] = x * z * (1 - c) - y * s;
  m[6] = y * z * (1 - c) + x * s;
  m[10] = z * z * (1 - c) + c;
  return m;
}

REF RefTranslate(double x, double y, double z)
{
  REF m = RefIdentity();
  // The translation goes in the last column, elements 12 to 14.
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

REF RefScale(double x, double y, double z)
{
  REF m{};
  m[0] = x;
  m[5] = y;
  m[10] = z;
  m[15] = 1.0;
  return m;
}

// glOrtho.
REF RefOrtho(double l, double r, double b, double t, double n, double f)
{
  REF m{};
  // Maps x from [l, r] onto [-1, 1]. Worked: l = -2, r = 4 gives scale 2/6 and offset -2/6, so x =
  // 4 maps to 8/6 - 2/6 = 1.
  m[0] = 2 / (r - l);
  m[5] = 2 / (t - b);
  // The z scale is negated, so the near plane maps to -1 and the far plane to +1.
  m[10] = -2 / (f - n);
  m[12] = -(r + l) / (r - l);
  m[13] = -(t + b) / (t - b);
  m[14] = -(f + n) / (f - n);
  m[15] = 1;
  return m;
}

// glFrustum.
REF RefFrustum(double l, double r, double b, double t, double n, double f)
{
  REF m{};
  m[0] = 2 * n / (r - l);
  m[5] = 2 * n / (t - b);
  m[8] = (r + l) / (r - l);
  m[9] = (t + b) / (t - b);
  m[10] = -(f + n) / (f - n);
  // m[11] is row 3, column 2: it makes the output w equal -z for the perspective divide, with
  // m[15] left at 0.
  m[11] = -1;
  m[14] = -2 * f * n / (f - n);
  return m;
}

// gluLookAt: rows s, u, -f, then a translation by -eye.
REF RefLookAt(std::array<double, 3> eye, std::array<double, 3> center, std::array<double, 3> up)
{
  auto normalise = [](std::array<double, 3> v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return std::array<double, 3>{v[0] / l, v[1] / l, v[2] / l};
  };
  auto cross = [](std::array<double, 3> a, std::array<double, 3> b) {
    return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  // f points from the eye to the centre; s = f x up and u = s x f, and u is already unit length
  // because s and f are orthonormal.
  auto f = normalise({center[0] - eye[0], center[1] - eye[1], center[2] - eye[2]});
  auto s = normalise(cross(f, normalise(up)));
  auto u = cross(s, f);
  REF m = RefIdentity();
  for (int c = 0; c < 3; c++)
  {
    // Puts s, u and -f in rows 0, 1 and 2: component c of each row lands in column c, at index 4c
    // + row.
    m[4 * c + 0] = s[c];
    m[4 * c + 1] = u[c];
    m[4 * c + 2] = -f[c];
  }
  // The translation by -eye is applied before the rotation, so the eye maps to the origin.
  return RefMultiply(m, RefTranslate(-eye[0], -eye[1], -eye[2]));
}

// Gauss-Jordan inverse with partial pivoting, in double.
REF RefInverse(REF a)
{
  REF inv = RefIdentity();
  // Returns a reference to (r, c), so the swaps and row operations below write in place.
  auto at = [](REF& m, int r, int c) -> double& { return m[4 * c + r]; };
  for (int col = 0; col < 4; col++)
  {
    // Partial pivoting picks the largest absolute entry at or below the diagonal to keep the
    // division stable; a singular input would leave d at 0, and the tests pass none.
    int pivot = col;
    for (int r = col + 1; r < 4; r++)
    {
      if (std::fabs(at(a, r, col)) > std::fabs(at(a, pivot, col))) pivot = r;
    }
    for (int c = 0; c < 4; c++)
    {
      // Whole rows are swapped in both a and inv so that inv collects the same row operations.
      std::swap(at(a, col, c), at(a, pivot, c));
      std::swap(at(inv, col, c), at(inv, pivot, c));
    }
    const double d = at(a, col, col);
    for (int c = 0; c < 4; c++)
    {
      at(a, col, c) /= d;
      at(inv, col, c) /= d;
    }
    // Clears column col from every other row; after four columns a is the identity and inv holds
    // the inverse.
    for (int r = 0; r < 4; r++)
    {
      if (r == col) continue;
      const double factor = at(a, r, col);
      for (int c = 0; c < 4; c++)
      {
        at(a, r, c) -= factor * at(a, col, c);
        at(inv, r, c) -= factor * at(inv, col, c);
      }
    }
  }
  return inv;
}

REF ToRef(const GRPMATRIX& m)
{
  REF r;
  // Copies element for element, because GRPMATRIX keeps the same column-major order with its
  // translation in m[12] to m[14].
  for (int c = 0; c < 16; c++) r[c] = m.m[c];
  return r;
}

void ExpectMatrixNear(const GRPMATRIX& actual, const REF& expected, double tolerance, const std::string& what)
{
  for (int c = 0; c < 16; c++)
  {
    // Each element is checked on its own, and the failure message names the case and the element
    // index.
    EXPECT_NEAR(actual.m[c], expected[c], tolerance) << what << " element " << c;
  }
}

// The sixteen arguments fill m[0] to m[15] in order, as the Get3x3 and Set3x4 expectations below
// confirm.
GRPMATRIX Sample()
{
  // An invertible, non-affine matrix with no special structure.
  return GRPMATRIX(2, 1, 0.5f, 0.1f, -1, 3, 0.25f, 0.2f, 0.5f, -0.75f, 4, -0.3f, 1, 2, 3, 1.5f);
}
}  // namespace

TEST(GRPMATRIX, BuildersMatchFixedFunctionReferences)
{
  struct CASE
  {
    const char* name;
    // build receives a matrix preloaded with Sample(), so any element a builder fails to write
    // shows up as a mismatch.
    std::function<void(GRPMATRIX&)> build;
    REF expected;
  };
  // The xyz case expects Rz(30) x Ry(20) x Rx(10): the x rotation reaches a column vector first,
  // then y, then z.
  const CASE cases[] = {
    {"identity", [](GRPMATRIX& m) { m.LoadIdentity(); }, RefIdentity()},
    {"translation", [](GRPMATRIX& m) { m.BuildTranslation(1, 2, 3); }, RefTranslate(1, 2, 3)},
    {"translation vector", [](GRPMATRIX& m) { m.BuildTranslation(GRPVECTOR(-4, 0.5f, 7)); }, RefTranslate(-4, 0.5, 7)},
    {"scale", [](GRPMATRIX& m) { m.BuildScale(2, 3, 4); }, RefScale(2, 3, 4)},
    {"rotation x 30", [](GRPMATRIX& m) { m.BuildRotationX(30); }, RefRotate(30, 1, 0, 0)},
    {"rotation y 45", [](GRPMATRIX& m) { m.BuildRotationY(45); }, RefRotate(45, 0, 1, 0)},
    {"rotation z 90", [](GRPMATRIX& m) { m.BuildRotationZ(90); }, RefRotate(90, 0, 0, 1)},
    {"rotation z -135", [](GRPMATRIX& m) { m.BuildRotationZ(-135); }, RefRotate(-135, 0, 0, 1)},
    {"axis angle", [](GRPMATRIX& m) { m.BuildAxisAngle(72, 1, 2, 3); }, RefRotate(72, 1, 2, 3)},
    {"axis angle vector", [](GRPMATRIX& m) { m.BuildAxisAngle(-20, GRPVECTOR(0, 0, 5)); }, RefRotate(-20, 0, 0, 1)},
    {"axis angle zero axis", [](GRPMATRIX& m) { m.BuildAxisAngle(50, 0, 0, 0); }, RefIdentity()},
    {"xyz rotation",
     [](GRPMATRIX& m) { m.BuildRotation(GRPVECTOR(10, 20, 30)); },
     RefMultiply(RefMultiply(RefRotate(30, 0, 0, 1), RefRotate(20, 0, 1, 0)), RefRotate(10, 1, 0, 0))},
    {"orthographic", [](GRPMATRIX& m) { m.BuildOrthographic(-2, 4, -1, 3, 0.5f, 10); },
     RefOrtho(-2, 4, -1, 3, 0.5, 10)},
    {"frustum", [](GRPMATRIX& m) { m.BuildFrustum(-1, 1.5f, -0.5f, 0.75f, 1, 100); },
     RefFrustum(-1, 1.5, -0.5, 0.75, 1, 100)},
  };
  for (const CASE& c : cases)
  {
    GRPMATRIX m;
    m.Set(Sample().m);  // builders overwrite everything
    c.build(m);
    // An absolute 1e-5 against the double references absorbs float rounding.
    ExpectMatrixNear(m, c.expected, 1e-5, c.name);
  }
}

TEST(GRPMATRIX, EulerRotationOrders)
{
  const GRPVECTOR angles(15, -40, 65);
  GRPMATRIX m;
  // Order 0 is expected to equal the transpose of Rx x Ry x Rz, and order 5 the transpose of Rz x
  // Ry x Rx; both are rounded to float before transposing.
  m.BuildEulerRotation(angles, 0);
  REF xyz = RefMultiply(RefMultiply(RefRotate(15, 1, 0, 0), RefRotate(-40, 0, 1, 0)), RefRotate(65, 0, 0, 1));
  GRPMATRIX expected;
  for (int c = 0; c < 16; c++) expected.m[c] = static_cast<float>(xyz[c]);
  expected.Transpose();
  ExpectMatrixNear(m, ToRef(expected), 1e-5, "order 0");

  m.BuildEulerRotation(angles, 5);
  REF zyx = RefMultiply(RefMultiply(RefRotate(65, 0, 0, 1), RefRotate(-40, 0, 1, 0)), RefRotate(15, 1, 0, 0));
  for (int c = 0; c < 16; c++) expected.m[c] = static_cast<float>(zyx[c]);
  expected.Transpose();
  ExpectMatrixNear(m, ToRef(expected), 1e-5, "order 5");

  GRPMATRIX untouched = Sample();
  // Order 3 is neither case and must leave the matrix exactly as it was, hence the zero tolerance.
  untouched.BuildEulerRotation(angles, 3);
  ExpectMatrixNear(untouched, ToRef(Sample()), 0, "other order");
}

TEST(GRPMATRIX, MultiplicationOrderAndAliasing)
{
  const GRPMATRIX a = Sample();
  GRPMATRIX b;
  b.BuildAxisAngle(33, 1, -1, 2);
  // A translation and a nonzero bottom-row entry make the product use all four rows and columns,
  // not only the 3x3.
  b.m[12] = 5;
  b.m[3] = 0.25f;

  GRPMATRIX product;
  product.GetMultiplication(&a, &b);
  ExpectMatrixNear(product, RefMultiply(ToRef(a), ToRef(b)), 1e-5, "a x b");
  ExpectMatrixNear(a * b, RefMultiply(ToRef(a), ToRef(b)), 1e-5, "operator*");

  // A x B applies B first: translate then rotate moves the translated point.
  GRPMATRIX rotate, translate;
  rotate.BuildRotationZ(90);
  translate.BuildTranslation(1, 0, 0);
  // Worked: the origin is translated to (1, 0, 0), then turned 90 degrees about z to (0, 1, 0).
  GRPVECTOR p = (rotate * translate).TransformPoint(0, 0, 0);
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, 1, 1e-6);

  GRPMATRIX left = a;
  // Here this is the left operand; zero tolerance requires floats identical to the unaliased
  // product, so no operand may be read after the result has partly overwritten it.
  left.GetMultiplication(&left, &b);
  ExpectMatrixNear(left, ToRef(product), 0, "this is a");
  GRPMATRIX right = b;
  right.GetMultiplication(&a, &right);
  ExpectMatrixNear(right, ToRef(product), 0, "this is b");
  GRPMATRIX square = a;
  square.GetMultiplication(&square, &square);
  // Both operands alias the result; the looser 1e-4 allows for the larger entries of a x a
  // compared with the double reference.
  ExpectMatrixNear(square, RefMultiply(ToRef(a), ToRef(a)), 1e-4, "this is both");

  // The preloaded routine gives the same floats, also when this is an operand.
  GRPMATRIX preloaded;
  preloaded.GetMultiplicationPreloaded(&a, &b);
  ExpectMatrixNear(preloaded, ToRef(product), 0, "preloaded a x b");
  GRPMATRIX preleft = a;
  preleft.GetMultiplicationPreloaded(&preleft, &b);
  ExpectMatrixNear(preleft, ToRef(product), 0, "preloaded, this is a");
  GRPMATRIX presquare = a;
  presquare.GetMultiplicationPreloaded(&presquare, &presquare);
  ExpectMatrixNear(presquare, ToRef(square), 0, "preloaded, this is both");

  // So does the routine that builds the result column by column.
  struct ALIAS
  {
    const char* what;
    bool thisisa, thisisb;
  };
  for (const ALIAS& alias : {ALIAS{"by columns a x b", false, false}, ALIAS{"by columns, this is a", true, false},
                             ALIAS{"by columns, this is b", false, true}, ALIAS{"by columns, this is both", true, true}})
  {
    // out starts as b only when it stands for b alone; otherwise it holds a, which is either the
    // aliased left operand or is overwritten.
    GRPMATRIX out = alias.thisisb && !alias.thisisa ? b : a;
    const GRPMATRIX* left = alias.thisisa ? &out : &a;
    const GRPMATRIX* right = alias.thisisb ? &out : &b;
    out.GetMultiplicationByColumns(left, right);
    // When both operands alias the product is a x a, compared with the square from
    // GetMultiplication.
    ExpectMatrixNear(out, ToRef(alias.thisisa && alias.thisisb ? square : product), 0, alias.what);
  }
}

TEST(GRPMATRIX, InverseMatchesReferenceAndLeavesSingularAlone)
{
  GRPMATRIX rigid;
  // Rotation plus translation gives a rigid transform; the frustum adds a case with m[15] = 0.
  rigid.BuildRotation(GRPVECTOR(20, -70, 110));
  rigid.m[12] = 3;
  rigid.m[13] = -2;
  rigid.m[14] = 8;
  GRPMATRIX projection;
  projection.BuildFrustum(-1, 1, -1, 1, 1, 50);
  const GRPMATRIX cases[] = {Sample(), rigid, projection, GRPMATRIX(1)};
  for (const GRPMATRIX& a : cases)
  {
    GRPMATRIX inverse = a;
    inverse.Inverse();
    ExpectMatrixNear(inverse, RefInverse(ToRef(a)), 1e-5, "inverse");
    // a x inverse giving the identity checks the result independently of RefInverse.
    ExpectMatrixNear(a * inverse, RefIdentity(), 1e-5, "a x inverse");
  }

  GRPMATRIX zero;  // all zero
  // Inverting an all-zero matrix is expected to leave it all zero.
  zero.Inverse();
  ExpectMatrixNear(zero, REF{}, 0, "zero matrix");
  // Two equal columns: singular, unchanged.
  GRPMATRIX singular(1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 1, 5, 6, 7, 8);
  // Kept so the singular case can be compared bit for bit.
  const GRPMATRIX before = singular;
  singular.Inverse();
  ExpectMatrixNear(singular, ToRef(before), 0, "singular");
}

TEST(GRPMATRIX, TransformsPointsAndDirections)
{
  GRPMATRIX m;
  m.BuildTranslation(1, 2, 3);
  EXPECT_EQ(m.m[12], 1);
  EXPECT_EQ(m.m[13], 2);
  EXPECT_EQ(m.m[14], 3);
  GRPVECTOR p = m.TransformPoint(0, 0, 0);
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_FLOAT_EQ(p.z, 3);
  // The returned w is expected to be 0 even for a transformed point.
  EXPECT_EQ(p.w, 0);
  // A direction skips the translation column, so (4, 5, 6) comes back unchanged.
  GRPVECTOR d = m.TransformDirection(4, 5, 6);
  EXPECT_FLOAT_EQ(d.x, 4);
  EXPECT_FLOAT_EQ(d.y, 5);
  EXPECT_FLOAT_EQ(d.z, 6);
  EXPECT_EQ(d.w, 0);

  m.BuildRotationZ(90);
  p = m.TransformPoint(1, 0, 0);
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, 1, 1e-6);
  EXPECT_NEAR(p.z, 0, 1e-6);

  // Only the translation column is divided by the bottom row's sum.
  GRPMATRIX projective(1);
  projective.m[12] = 6;
  projective.m[3] = 1;  // bottom row (1, 0, 0, 1)
  // Worked: the bottom row (1, 0, 0, 1) dotted with (1, 2, 3, 1) gives 2, so x = 1 + 6 / 2 = 4
  // while y stays 2 undivided.
  p = projective.TransformPoint(1, 2, 3);
  EXPECT_FLOAT_EQ(p.x, 1 + 6 / 2.0f);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_EQ(p.w, 0);
}

TEST(GRPMATRIX, QuaternionsRoundTrip)
{
  // h is half of 50 degrees in radians (50π/360), and dividing the axis (1, 2, 3) by √14 gives the
  // unit quaternion for that turn.
  const double h = 50 * PI / 360.0;
  const double len = std::sqrt(1 + 4 + 9.0);
  const float qx = static_cast<float>(std::sin(h) / len), qy = static_cast<float>(2 * std::sin(h) / len),
              qz = static_cast<float>(3 * std::sin(h) / len), qw = static_cast<float>(std::cos(h));
  GRPMATRIX m;
  m.BuildFromQuaternion(qx, qy, qz, qw);
  ExpectMatrixNear(m, RefRotate(50, 1, 2, 3), 1e-5, "quaternion");

  // The extraction reads the 3x3 as the rows of the rotation, so it gives
  // the conjugate of the quaternion the matrix was built from; every branch
  // agrees on that.
  const float quats[][4] = {
    {qx, qy, qz, qw},                       // positive trace
    {0.9f, 0.1f, 0.2f, 0.3741657f},         // m0 largest
    {0.1f, 0.95f, 0.2f, 0.2179449f},        // m5 largest
    {0.2f, 0.1f, 0.97f, 0.0854400f},        // m10 largest
  };
  for (const auto& q : quats)
  {
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Each quaternion is normalised first; the hand-picked values are close to unit length (0.81 +
    // 0.01 + 0.04 + 0.14 ≈ 1) but still carry rounding.
    m.BuildFromQuaternion(q[0] / n, q[1] / n, q[2] / n, q[3] / n);
    GRPPOINT out;
    m.GetQuaternion(&out);
    const float sign = (out.w * q[3] >= 0) ? 1.0f : -1.0f;  // q and -q are one rotation
    // The conjugate negates x, y and z and keeps w.
    EXPECT_NEAR(out.x * sign, -q[0] / n, 1e-5);
    EXPECT_NEAR(out.y * sign, -q[1] / n, 1e-5);
    EXPECT_NEAR(out.z * sign, -q[2] / n, 1e-5);
    EXPECT_NEAR(out.w * sign, q[3] / n, 1e-5);
  }
}

TEST(GRPMATRIX, ThreeByThreeParts)
{
  GRPMATRIX m = Sample();
  float values[9];
  // Get3x3 returns m[0..2], m[4..6] and m[8..10]: the upper-left 3x3, column by column.
  m.Get3x3(values);
  const float expected[9] = {2, 1, 0.5f, -1, 3, 0.25f, 0.5f, -0.75f, 4};
  for (int c = 0; c < 9; c++) EXPECT_EQ(values[c], expected[c]);

  GRPMATRIX set = Sample();
  // Set3x3 is expected to zero the translation, the bottom row and m[15].
  set.Set3x3(expected);
  EXPECT_EQ(set.m[15], 0);
  EXPECT_EQ(set.m[12], 0);
  EXPECT_EQ(set.m[3], 0);

  // Normal matrix of rotation x non-uniform scale = rotation x inverse scale.
  GRPMATRIX rotation, scale;
  rotation.BuildRotation(GRPVECTOR(30, 10, -45));
  scale.BuildScale(2, 4, 0.5f);
  GRPMATRIX model = rotation * scale;
  float normal[9];
  // The normal matrix is the inverse transpose of the 3x3; for rotation R and scale S, (RS)^-T = R
  // S^-1, so scales 2, 4 and 0.5 become 0.5, 0.25 and 2.
  model.GetNormalMatrix(normal);
  GRPMATRIX inversescale;
  inversescale.BuildScale(0.5f, 0.25f, 2);
  float reference[9];
  (rotation * inversescale).Get3x3(reference);
  for (int c = 0; c < 9; c++) EXPECT_NEAR(normal[c], reference[c], 1e-5);

  // Inverse3x3 against the 4x4 inverse of a pure 3x3 matrix.
  GRPMATRIX linear = Sample();
  // With the bottom row and translation cleared and m[15] = 1, the 3x3 of the 4x4 inverse equals
  // the 3x3 inverse.
  linear.m[3] = linear.m[7] = linear.m[11] = linear.m[12] = linear.m[13] = linear.m[14] = 0;
  linear.m[15] = 1;
  GRPMATRIX inv3 = linear;
  inv3.Inverse3x3();
  GRPMATRIX inv4 = linear;
  inv4.Inverse();
  float a[9], b[9];
  inv3.Get3x3(a);
  inv4.Get3x3(b);
  for (int c = 0; c < 9; c++) EXPECT_NEAR(a[c], b[c], 1e-5);

  GRPMATRIX flat;
  flat.Set3x3(values);
  // A zero third row makes the determinant zero, and Inverse3x3 must then leave the matrix
  // unchanged.
  flat.m[2] = flat.m[6] = flat.m[10] = 0;  // singular 3x3
  GRPMATRIX flatcopy = flat;
  flat.Inverse3x3();
  ExpectMatrixNear(flat, ToRef(flatcopy), 0, "singular 3x3");

  GRPMATRIX affine = Sample();
  const float twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The twelve values fill the top three rows of each column in turn; the bottom row keeps
  // Sample's 0.1, 0.2, -0.3 and 1.5.
  affine.Set3x4(twelve);
  const REF after = {1, 2, 3, 0.1f, 4, 5, 6, 0.2f, 7, 8, 9, -0.3f, 10, 11, 12, 1.5f};
  ExpectMatrixNear(affine, after, 0, "3x4");

  GRPMATRIX shear;
  // Expected products: 2 x 3 = 6 at m[4], 2 x 5 = 10 at m[8] and 3 x 5 = 15 at m[9], with the rest
  // identity.
  shear.BuildShear(2, 3, 5);
  REF sheared = RefIdentity();
  sheared[4] = 6;
  sheared[8] = 10;
  sheared[9] = 15;
  ExpectMatrixNear(shear, sheared, 0, "shear");
}

TEST(GRPMATRIX, CopiesAndConstants)
{
  const GRPMATRIX s = Sample();
  float out[16], transposed[16];
  s.CopyTo(out);
  s.CopyTransposedTo(transposed);
  for (int i = 0; i < 4; i++)
  {
    for (int j = 0; j < 4; j++)
    {
      EXPECT_EQ(out[i * 4 + j], s.m[i * 4 + j]);
      // CopyTransposedTo swaps the indices: element 4i + j of the copy is element 4j + i of s.
      EXPECT_EQ(transposed[i * 4 + j], s.m[j * 4 + i]);
    }
  }
  GRPMATRIX t = s;
  t.Transpose();
  for (int c = 0; c < 16; c++) EXPECT_EQ(t.m[c], transposed[c]);

  ExpectMatrixNear(GRPMATRIX::IDENTITY, RefIdentity(), 0, "IDENTITY");
  // DEFAULTVIEW is the identity except m[10] = -1 and m[11] = -3.
  const REF view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -3, 0, 0, 0, 1};
  ExpectMatrixNear(GRPMATRIX::DEFAULTVIEW, view, 0, "DEFAULTVIEW");
  // A constructor argument of 7 yields an all-zero matrix.
  ExpectMatrixNear(GRPMATRIX(7), REF{}, 0, "not identity flag");
}

TEST(GRPMATRIX, LookAtViewFromVectorsMatchesReference)
{
  // The camera's view: f = eye - target, r = up x f, u = f x r, rows r, u, f
  // and the translation -(axis . eye).
  struct CASE
  {
    GRPVECTOR eye, target, up;
  };
  const CASE cases[] = {
    {GRPVECTOR(0, 0, 5), GRPVECTOR(0, 0, 0), GRPVECTOR(0, 1, 0)},
    {GRPVECTOR(3, 4, -2), GRPVECTOR(-1, 0.5f, 2), GRPVECTOR(0, 2, 0.3f)},
    {GRPVECTOR(-6, 1, 1), GRPVECTOR(0, 0, 0), GRPVECTOR(1, 1, 0)},
  };
  for (const CASE& c : cases)
  {
    GRPVECTOR up = c.up;
    up.Normalize();
    // The camera takes f = eye - target, the opposite of gluLookAt's f, so its third row +f equals
    // the reference's -f; r = up x f also equals the reference's s.
    GRPVECTOR f = c.eye;
    f -= c.target;
    f.Normalize();
    GRPVECTOR r;
    // r is normalised because up and f need not be perpendicular, as with up (0, 2, 0.3).
    r.CrossProduct(up, f);
    r.Normalize();
    GRPVECTOR u;
    u.CrossProduct(f, r);
    u.Normalize();
    GRPMATRIX view(1);
    const float values[16] = {r.x, u.x, f.x, 0, r.y, u.y, f.y, 0, r.z, u.z, f.z, 0,
                              -GRPVECTOR::DotProduct(r, c.eye), -GRPVECTOR::DotProduct(u, c.eye),
                              -GRPVECTOR::DotProduct(f, c.eye), 1};
    view.Set(values);
    ExpectMatrixNear(view,
                     RefLookAt({c.eye.x, c.eye.y, c.eye.z}, {c.target.x, c.target.y, c.target.z},
                               {c.up.x, c.up.y, c.up.z}),
                     1e-5, "look-at");
    // The eye maps to the origin and the target onto the negative z axis.
    GRPVECTOR eye = view.TransformPoint(c.eye.x, c.eye.y, c.eye.z);
    EXPECT_NEAR(eye.GetLength(), 0, 1e-5);
    GRPVECTOR target = view.TransformPoint(c.target.x, c.target.y, c.target.z);
    EXPECT_NEAR(target.x, 0, 1e-5);
    EXPECT_NEAR(target.y, 0, 1e-5);
    EXPECT_LT(target.z, 0);
  }
}

TEST(GRPMATRIXSTACK, CompositionIsTopTimesBottom)
{
  GRPMATRIXSTACK stack;
  // An empty stack composes to the identity.
  ExpectMatrixNear(*stack.GetComposition(), RefIdentity(), 0, "empty");

  GRPMATRIX* a = new GRPMATRIX();
  a->BuildTranslation(1, 2, 3);
  GRPMATRIX* b = new GRPMATRIX();
  b->BuildRotationY(30);
  stack.Push(a);
  stack.Push(b);
  // b is pushed last, so the composition is B x A: a point is translated by A and then rotated by
  // B.
  ExpectMatrixNear(*stack.GetComposition(), RefMultiply(ToRef(*b), ToRef(*a)), 1e-6, "B x A");

  EXPECT_EQ(stack.Pop(), b);
  EXPECT_EQ(stack.Pop(), a);
  // Pop on an empty stack returns nullptr; the popped pointers are deleted by the test.
  EXPECT_EQ(stack.Pop(), nullptr);
  delete a;
  delete b;
}
