/*
 * Implements the scene's geometry and transform helpers. Matrices are kept column-major: Multiply
 * and Inverse work on that layout, Compose builds a model's local matrix from translation,
 * rotation and scaling, and SCENE::World chains those matrices up the parent indices. The mesh
 * builders create control points first and then emit quads through AddQuad and triangles through
 * AddTriangle. AddTriangle appends one triangle together with three normals and three uvs, which
 * keeps the triangles, normals and uvs arrays in step at three corners per triangle. The SCENE Add
 * functions append an entry and return its index, which models, materials and curve nodes then
 * store.
 */
#include "FBXGenScene.h"

#include <cmath>
#include <utility>

namespace fbxgen
{

namespace
{

constexpr double PI = 3.14159265358979323846;

VEC3 Sub(const VEC3& a, const VEC3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
VEC3 Cross(const VEC3& a, const VEC3& b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const VEC3& a, const VEC3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
VEC3 Normalised(const VEC3& a)
{
  double length = std::sqrt(Dot(a, a));
  // A zero-length vector gives (0, 1, 0) instead of dividing by zero.
  return length > 0.0 ? VEC3{a.x / length, a.y / length, a.z / length} : VEC3{0, 1, 0};
}

// Appends triangle a, b, c with its corners' normals and uvs, wound
// counter-clockwise when seen from the side its normals point to.
void AddTriangle(MESH& mesh, int a, int b, int c, const VEC3 normals[3], const std::array<double, 2> uvs[3])
{
  // Compares the winding's geometric normal with the sum of the corner normals. For a unit box's
  // +x face, corners 1, 3, 7 give the edge vectors (0,1,0) and (0,1,1), whose cross product is
  // (1,0,0); this agrees with the normals, so the order is kept.
  VEC3 facenormal = Cross(Sub(mesh.points[b], mesh.points[a]), Sub(mesh.points[c], mesh.points[a]));
  VEC3 wanted{normals[0].x + normals[1].x + normals[2].x, normals[0].y + normals[1].y + normals[2].y,
              normals[0].z + normals[1].z + normals[2].z};
  // When the winding disagrees, b and c are swapped together with their normals and uvs so every
  // corner keeps its own data. A dot product of exactly zero, as for a degenerate triangle, keeps
  // the given order.
  if (Dot(facenormal, wanted) < 0.0)
  {
    mesh.triangles.push_back({a, c, b});
    mesh.normals.insert(mesh.normals.end(), {normals[0], normals[2], normals[1]});
    mesh.uvs.insert(mesh.uvs.end(), {uvs[0], uvs[2], uvs[1]});
    return;
  }
  mesh.triangles.push_back({a, b, c});
  mesh.normals.insert(mesh.normals.end(), {normals[0], normals[1], normals[2]});
  mesh.uvs.insert(mesh.uvs.end(), {uvs[0], uvs[1], uvs[2]});
}

// A quad a, b, c, d (in order round its edge) as two triangles with one
// normal; uvs (0,0), (1,0), (1,1), (0,1) unless given.
void AddQuad(MESH& mesh, int a, int b, int c, int d, const VEC3& normal,
             std::array<double, 2> ua = {0, 0}, std::array<double, 2> ub = {1, 0},
             std::array<double, 2> uc = {1, 1}, std::array<double, 2> ud = {0, 1})
{
  // The quad is split along the diagonal a to c into the triangles a-b-c and a-c-d, with all
  // corners sharing the one normal.
  const VEC3 normals[3] = {normal, normal, normal};
  const std::array<double, 2> first[3] = {ua, ub, uc};
  const std::array<double, 2> second[3] = {ua, uc, ud};
  AddTriangle(mesh, a, b, c, normals, first);
  AddTriangle(mesh, a, c, d, normals, second);
}

}  // namespace

MATRIX Identity()
{
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

MATRIX Multiply(const MATRIX& a, const MATRIX& b)
{
  MATRIX r{};
  for (int col = 0; col < 4; col++)
    for (int row = 0; row < 4; row++)
    {
      double sum = 0.0;
      // Element (row, col) is the sum over k of a(row, k) times b(k, col), read through the
      // column-major layout col * 4 + row.
      for (int k = 0; k < 4; k++) sum += a[k * 4 + row] * b[col * 4 + k];
      r[col * 4 + row] = sum;
    }
  return r;
}

MATRIX Inverse(const MATRIX& m)
{
  // Gauss-Jordan elimination with partial pivoting on [m | I].
  double a[4][8];
  for (int row = 0; row < 4; row++)
    for (int col = 0; col < 4; col++)
    {
      // Loads the matrix transposed into a row-major array and puts the identity in the right
      // half.
      a[row][col] = m[col * 4 + row];
      a[row][col + 4] = row == col ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; col++)
  {
    int pivot = col;
    // Partial pivoting picks the row with the largest magnitude in this column, which limits
    // rounding error.
    for (int row = col + 1; row < 4; row++)
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    // A pivot of exactly zero means the matrix is singular; the function then returns the
    // identity.
    if (a[pivot][col] == 0.0) return Identity();
    for (int k = 0; k < 8; k++) std::swap(a[col][k], a[pivot][k]);
    double scale = a[col][col];
    // Scales the pivot row so the pivot becomes 1, then clears this column in every other row,
    // above and below it.
    for (int k = 0; k < 8; k++) a[col][k] /= scale;
    for (int row = 0; row < 4; row++)
    {
      if (row == col) continue;
      double factor = a[row][col];
      for (int k = 0; k < 8; k++) a[row][k] -= factor * a[col][k];
    }
  }
  MATRIX r{};
  for (int row = 0; row < 4; row++)
    for (int col = 0; col < 4; col++) r[col * 4 + row] = a[row][col + 4];
  return r;
}

MATRIX Compose(const VEC3& t, const VEC3& r, const VEC3& s)
{
  auto rotation = [](int axis, double degrees) {
    MATRIX m = Identity();
    double c = std::cos(degrees * PI / 180.0), n = std::sin(degrees * PI / 180.0);
    // For axis 0 (x), i = 1 and j = 2, which gives the right-handed rotation y' = c*y - s*z and z'
    // = s*y + c*z; axes 1 and 2 cycle the same way.
    int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m[i * 4 + i] = c;
    m[j * 4 + j] = c;
    m[i * 4 + j] = n;   // column i, row j
    m[j * 4 + i] = -n;  // column j, row i
    return m;
  };
  MATRIX translation = Identity();
  translation[12] = t.x;
  translation[13] = t.y;
  translation[14] = t.z;
  MATRIX scaling = Identity();
  scaling[0] = s.x;
  scaling[5] = s.y;
  scaling[10] = s.z;
  // The product applies scaling first, then the X, Y and Z rotations, then the translation, to a
  // column vector.
  MATRIX m = Multiply(translation, rotation(2, r.z));
  m = Multiply(m, rotation(1, r.y));
  m = Multiply(m, rotation(0, r.x));
  return Multiply(m, scaling);
}

int64_t Ticks(double seconds)
{
  // Rounds to the nearest tick, with halves rounded away from zero; for example 1/30 s gives
  // exactly 1539538600.
  return static_cast<int64_t>(std::llround(seconds * static_cast<double>(TICKSPERSECOND)));
}

MESH MakeBox(const std::string& name, double sx, double sy, double sz)
{
  MESH mesh;
  mesh.name = name;
  // Corner i has x from bit 0, y from bit 1, z from bit 2.
  for (int i = 0; i < 8; i++)
    mesh.points.push_back({(i & 1 ? 0.5 : -0.5) * sx, (i & 2 ? 0.5 : -0.5) * sy, (i & 4 ? 0.5 : -0.5) * sz});
  // The six faces give 12 triangles and 36 corners; AddTriangle repairs the winding of any face
  // whose order disagrees with its normal.
  AddQuad(mesh, 1, 3, 7, 5, {1, 0, 0});
  AddQuad(mesh, 0, 4, 6, 2, {-1, 0, 0});
  AddQuad(mesh, 2, 6, 7, 3, {0, 1, 0});
  AddQuad(mesh, 0, 1, 5, 4, {0, -1, 0});
  AddQuad(mesh, 4, 5, 7, 6, {0, 0, 1});
  AddQuad(mesh, 0, 2, 3, 1, {0, 0, -1});
  return mesh;
}

MESH MakePlane(const std::string& name, double width, double depth, int columns, int rows)
{
  MESH mesh;
  mesh.name = name;
  for (int r = 0; r <= rows; r++)
    for (int c = 0; c <= columns; c++)
      mesh.points.push_back({(c / (double)columns - 0.5) * width, 0.0, (0.5 - r / (double)rows) * depth});
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < columns; c++)
    {
      // a is the quad's corner in row r. With columns = 2, a = 0 uses the points 0, 1, 4 and 3,
      // because a + columns + 1 is the same column one row further on.
      int a = r * (columns + 1) + c;
      double u0 = c / (double)columns, u1 = (c + 1) / (double)columns;
      double v0 = r / (double)rows, v1 = (r + 1) / (double)rows;
      AddQuad(mesh, a, a + 1, a + columns + 2, a + columns + 1, {0, 1, 0}, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
    }
  return mesh;
}

MESH MakeSphere(const std::string& name, double radius, int segments, int rings)
{
  MESH mesh;
  mesh.name = name;
  // One pole point at each end, rings - 1 circles of segments points between.
  mesh.points.push_back({0, radius, 0});
  for (int r = 1; r < rings; r++)
  {
    double theta = PI * r / rings;
    for (int s = 0; s < segments; s++)
    {
      double phi = 2.0 * PI * s / segments;
      mesh.points.push_back({radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                             -radius * std::sin(theta) * std::sin(phi)});
    }
  }
  mesh.points.push_back({0, -radius, 0});
  // The sphere holds 2 + (rings - 1) * segments points, and bottom is the last of them.
  int bottom = (int)mesh.points.size() - 1;
  auto index = [&](int r, int s) {
    if (r == 0) return 0;
    if (r == rings) return bottom;
    // s % segments closes the seam: with segments = 4 and rings = 2, index(1, 4) gives 1, the same
    // point as index(1, 0), while the uv still uses u = 1.
    return 1 + (r - 1) * segments + (s % segments);
  };
  for (int r = 0; r < rings; r++)
    for (int s = 0; s < segments; s++)
    {
      int a = index(r, s), b = index(r + 1, s), c = index(r + 1, s + 1), d = index(r, s + 1);
      std::array<double, 2> ua{s / (double)segments, r / (double)rings}, ub{s / (double)segments, (r + 1) / (double)rings},
          uc{(s + 1) / (double)segments, (r + 1) / (double)rings}, ud{(s + 1) / (double)segments, r / (double)rings};
      // In the top row a and d are both the top pole, so only a-b-c is emitted; in the bottom row
      // b and c are both the bottom pole, so only a-c-d is. This avoids zero-area triangles.
      if (r != rings - 1)
      {
        // On a sphere centred at the origin, each corner's normal is its own position normalised.
        const VEC3 n[3] = {Normalised(mesh.points[a]), Normalised(mesh.points[b]), Normalised(mesh.points[c])};
        const std::array<double, 2> t[3] = {ua, ub, uc};
        AddTriangle(mesh, a, b, c, n, t);
      }
      if (r != 0)
      {
        const VEC3 n[3] = {Normalised(mesh.points[a]), Normalised(mesh.points[c]), Normalised(mesh.points[d])};
        const std::array<double, 2> t[3] = {ua, uc, ud};
        AddTriangle(mesh, a, c, d, n, t);
      }
    }
  return mesh;
}

MESH MakeTorus(const std::string& name, double radius, double tube, int segments, int sides)
{
  MESH mesh;
  mesh.name = name;
  std::vector<VEC3> pointnormals;
  for (int s = 0; s < segments; s++)
  {
    double phi = 2.0 * PI * s / segments;
    for (int k = 0; k < sides; k++)
    {
      double theta = 2.0 * PI * k / sides;
      // The normal points from the centre of the tube circle at angle phi out to the surface
      // point, so it is stored once per point and reused by every corner on that point.
      VEC3 normal{std::cos(theta) * std::cos(phi), std::sin(theta), -std::cos(theta) * std::sin(phi)};
      mesh.points.push_back({(radius + tube * std::cos(theta)) * std::cos(phi), tube * std::sin(theta),
                             -(radius + tube * std::cos(theta)) * std::sin(phi)});
      pointnormals.push_back(normal);
    }
  }
  // Both indices wrap, so the last segment and the last side join back to the first and no seam
  // points are duplicated.
  auto index = [&](int s, int k) { return (s % segments) * sides + (k % sides); };
  for (int s = 0; s < segments; s++)
    for (int k = 0; k < sides; k++)
    {
      int a = index(s, k), b = index(s + 1, k), c = index(s + 1, k + 1), d = index(s, k + 1);
      std::array<double, 2> ua{s / (double)segments, k / (double)sides}, ub{(s + 1) / (double)segments, k / (double)sides},
          uc{(s + 1) / (double)segments, (k + 1) / (double)sides}, ud{s / (double)segments, (k + 1) / (double)sides};
      const VEC3 n1[3] = {pointnormals[a], pointnormals[b], pointnormals[c]};
      const std::array<double, 2> t1[3] = {ua, ub, uc};
      AddTriangle(mesh, a, b, c, n1, t1);
      const VEC3 n2[3] = {pointnormals[a], pointnormals[c], pointnormals[d]};
      const std::array<double, 2> t2[3] = {ua, uc, ud};
      AddTriangle(mesh, a, c, d, n2, t2);
    }
  return mesh;
}

MESH MakeColumn(const std::string& name, double sx, double sy, double sz, int rows)
{
  MESH mesh;
  mesh.name = name;
  // Four corners per level, from the bottom (y = 0) up to sy.
  const double cx[4] = {-0.5 * sx, 0.5 * sx, 0.5 * sx, -0.5 * sx};
  const double cz[4] = {0.5 * sz, 0.5 * sz, -0.5 * sz, -0.5 * sz};
  for (int level = 0; level <= rows; level++)
    for (int k = 0; k < 4; k++) mesh.points.push_back({cx[k], sy * level / rows, cz[k]});
  const VEC3 sides[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
  for (int level = 0; level < rows; level++)
    for (int k = 0; k < 4; k++)
    {
      int a = level * 4 + k, b = level * 4 + (k + 1) % 4;
      // The side quad k joins corners k and k + 1 of a level to the same corners one level up; % 4
      // makes side 3 close back to corner 0.
      AddQuad(mesh, a, b, b + 4, a + 4, sides[k]);
    }
  // The bottom cap is on the first level and the top cap on the four points starting at rows * 4.
  AddQuad(mesh, 0, 3, 2, 1, {0, -1, 0});
  int top = rows * 4;
  AddQuad(mesh, top, top + 1, top + 2, top + 3, {0, 1, 0});
  return mesh;
}

int SCENE::AddModel(const MODEL& model)
{
  models.push_back(model);
  // The returned index is the new last position, which other records store to refer to this entry.
  return (int)models.size() - 1;
}

int SCENE::AddMesh(const MESH& mesh)
{
  meshes.push_back(mesh);
  return (int)meshes.size() - 1;
}

int SCENE::AddMaterial(const MATERIAL& material)
{
  materials.push_back(material);
  return (int)materials.size() - 1;
}

int SCENE::AddTexture(const TEXTURE& texture)
{
  textures.push_back(texture);
  return (int)textures.size() - 1;
}

int SCENE::FindModel(const std::string& name) const
{
  for (size_t i = 0; i < models.size(); i++)
    if (models[i].name == name) return (int)i;
  return -1;
}

MATRIX SCENE::World(int model) const
{
  MATRIX m = Identity();
  // Walks up the parent chain and multiplies each ancestor's local matrix on the left, giving root
  // times ... times model. The walk stops at -1 or at any index outside the models, so -1 yields
  // the identity.
  for (int i = model; i >= 0 && i < (int)models.size(); i = models[i].parent)
    m = Multiply(Compose(models[i].translation, models[i].rotation, models[i].scaling), m);
  return m;
}

}  // namespace fbxgen
