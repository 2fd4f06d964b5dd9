/*
 * Implements the triangle faces and the mesh that expands them into interleaved vertex and 16-bit
 * index arrays. A face owns its corner points, and the mesh holds its own faces, taken from other
 * lists by deep copy. SetFaces, BuildFromArrays and UpdateTextureCoordinates all rebuild the
 * arrays through SetFaceBuffers, which gives every face corner its own vertex record and
 * sequential index. New arrays replace the old ones only after both allocations succeed. LoadModel
 * and UpdateTextureCoordinates clear buffersready, and FreeData releases faces, arrays and GL
 * buffer names together.
 */
#include "GRPMesh.h"

#include <GL/glew.h>

#include <cstring>
#include <new>

#include "base/XDebugCtrl.h"

GRPBLOCKSTORE_DEFINE(GRPMESH, 256)

// ---- GRPFACE -----------------------------------------------------------------

GRPFACE::GRPFACE()
{
  for (int c = 0; c < 3; c++)
  {
    // Every slot starts null so that FreePoints, run by the destructor, deletes only points the
    // face was actually given.
    vertices[c] = nullptr;
    texturecoordinates[c] = nullptr;
    normals[c] = nullptr;
    binormals[c] = nullptr;
    tangents[c] = nullptr;
  }
  Clean();
}

namespace
{
GRPPOINT* CopyPoint(const GRPPOINT* point)
{
  return point ? new GRPPOINT(point) : nullptr;
}
}  // namespace

GRPFACE::GRPFACE(const GRPFACE* other) : GRPFACE()
{
  if (!other) return;
  for (int c = 0; c < 3; c++)
  {
    // Vertices go through AddVertex, so a null source corner is skipped and later corners move
    // down a slot.
    if (other->vertices[c]) AddVertex(CopyPoint(other->vertices[c]));
    texturecoordinates[c] = CopyPoint(other->texturecoordinates[c]);
    normals[c] = CopyPoint(other->normals[c]);
    binormals[c] = CopyPoint(other->binormals[c]);
    tangents[c] = CopyPoint(other->tangents[c]);
  }
  // The count AddVertex kept is then overwritten by the source's count, capped at 3.
  nvertices = other->nvertices < 3 ? other->nvertices : 3;
  normal = other->normal;
  for (int c = 0; c < 3; c++) vertexindices[c] = other->vertexindices[c];
}

GRPFACE::~GRPFACE()
{
  FreePoints();
}

void GRPFACE::FreePoints()
{
  for (int c = 0; c < 3; c++)
  {
    delete vertices[c];
    delete texturecoordinates[c];
    delete normals[c];
    delete binormals[c];
    delete tangents[c];
    vertices[c] = nullptr;
    texturecoordinates[c] = nullptr;
    normals[c] = nullptr;
    binormals[c] = nullptr;
    tangents[c] = nullptr;
  }
}

void GRPFACE::Clean()
{
  normal = GRPVECTOR(0.0f, 0.0f, 0.0f);
  nvertices = 0;
  vertexindices[0] = 0;
  vertexindices[1] = 1;
  vertexindices[2] = 2;
}

bool GRPFACE::AddVertex(GRPPOINT* point)
{
  // A fourth corner would write past the triangle.
  if (nvertices >= 3) return false;
  vertices[nvertices++] = point;
  return true;
}

void GRPFACE::CalculateNormal()
{
  if (!vertices[0] || !vertices[1] || !vertices[2]) return;
  // Example: corners (0,0,0), (1,0,0) and (0,1,0) give a = (1,0,0), b = (0,1,0) and the normal
  // (0,0,1).
  const GRPVECTOR a(vertices[1]->x - vertices[0]->x, vertices[1]->y - vertices[0]->y, vertices[1]->z - vertices[0]->z);
  const GRPVECTOR b(vertices[2]->x - vertices[0]->x, vertices[2]->y - vertices[0]->y, vertices[2]->z - vertices[0]->z);
  normal.CrossProduct(a, b);
  normal.Normalize();
}

// ---- GRPMESH -----------------------------------------------------------------

namespace
{
// x, y and z of a face point into a vertex field; nothing without a point.
void PointToField(const GRPPOINT* point, float* field)
{
  if (!point) return;
  field[0] = point->x;
  field[1] = point->y;
  field[2] = point->z;
}
}  // namespace

void GRPMESH_DeleteBuffer(unsigned int name)
{
  if (!name || !glDeleteBuffers) return;
  GLuint buffer = name;
  glDeleteBuffers(1, &buffer);
}

GRPMESH::GRPMESH()
{
  Clean();
}

GRPMESH::~GRPMESH()
{
  FreeData();
}

void GRPMESH::Clean()
{
  verticesperface = 3;
  nvertex = 0;
  // The pointers are dropped, not freed; Clean runs only from the constructor, before the mesh
  // holds anything.
  vertexdata = nullptr;
  indexdata = nullptr;
  nindex = 0;
  indexcounter = 0;
  vertexbuffer = 0;
  indexbuffer = 0;
  buffersready = false;
  geometrynotstored = true;
  nchannels = 0;
}

void GRPMESH::SetVertexData(GRPVERTEX* data)
{
  // The guard keeps a second call with the held array from freeing it and then storing a dangling
  // pointer.
  if (vertexdata != data) delete[] vertexdata;
  vertexdata = data;
}

void GRPMESH::SetIndexData(uint16_t* data)
{
  if (indexdata != data) delete[] indexdata;
  indexdata = data;
}

void GRPMESH::MoveArraysTo(GRPMESH* other)
{
  // Moving to itself would leave this mesh with null arrays and zero counts.
  if (!other || other == this) return;
  other->SetVertexData(vertexdata);
  other->SetIndexData(indexdata);
  other->nvertex = nvertex;
  other->nindex = nindex;
  vertexdata = nullptr;
  indexdata = nullptr;
  nvertex = 0;
  nindex = 0;
}

void GRPMESH::AddChannel(GRPVERTEX_CHANNEL channel)
{
  channels.Add(channel);
  // The count is cut to 8 bits, so a 256th channel would make it read 0.
  nchannels = static_cast<uint8_t>(channels.GetSize());
}

bool GRPMESH::AllocateArrays(uint32_t vertices, uint32_t indices)
{
  // Both arrays are value-initialised, so every field a loader does not write stays 0.
  GRPVERTEX* newvertices = new (std::nothrow) GRPVERTEX[vertices]();
  uint16_t* newindices = new (std::nothrow) uint16_t[indices]();
  if (!newvertices || !newindices)
  {
    delete[] newvertices;
    delete[] newindices;
    return false;
  }
  // Old arrays are freed only once both new ones exist, so a failure leaves the mesh as it was.
  delete[] vertexdata;
  delete[] indexdata;
  vertexdata = newvertices;
  indexdata = newindices;
  nvertex = vertices;
  nindex = indices;
  return true;
}

bool GRPMESH::LoadModel(uint32_t n, const float* positions, const float* normals, const float* texturecoordinates)
{
  // n = 65536 is still accepted: the largest index, 65535, fits in 16 bits.
  if (n > GRPMESH_MAXVERTICES)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPELEMENT::LoadModel : %d vertices do not fit 16-bit indices", n);
    return false;
  }
  if (!AllocateArrays(n, n))
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPELEMENT::LoadModel Not enought memory");
    return false;
  }
  for (uint32_t i = 0; i < n; i++)
  {
    GRPVERTEX& v = vertexdata[i];
    if (positions) std::memcpy(v.position, positions + 3 * i, 3 * sizeof(float));
    if (normals) std::memcpy(v.normal, normals + 3 * i, 3 * sizeof(float));
    if (texturecoordinates) std::memcpy(v.texturecoordinate, texturecoordinates + 2 * i, 2 * sizeof(float));
    indexdata[i] = static_cast<uint16_t>(i);
  }
  buffersready = false;
  return true;
}

bool GRPMESH::SetFaceBuffers()
{
  const uint32_t nfaces = faces.GetSize();
  if (nfaces == 0) return false;
  // GRPMESH_MAXFACES is 21845, which gives 65535 corner vertices with indices 0 to 65534.
  if (nfaces > GRPMESH_MAXFACES)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPELEMENT::SetFaceBuffers : %d faces do not fit 16-bit indices", nfaces);
    return false;
  }
  if (!AllocateArrays(3 * nfaces, 3 * nfaces))
  {
    XTRACE_PRINTCOLOR(0x82, u"GRPELEMENT::SetFaceBuffers : Critical error, not enough memory!");
    return false;
  }

  uint32_t i = 0;
  for (uint32_t f = 0; f < nfaces; f++)
  {
    GRPFACE* face = faces.GetUnchecked(f);
    for (int k = 0; k < 3; k++, i++)
    {
      GRPVERTEX& v = vertexdata[i];
      indexdata[i] = static_cast<uint16_t>(i);
      // A null face still takes its three records and indices, left at zero, so the arrays keep 3
      // entries per face.
      if (!face) continue;
      PointToField(face->vertices[k], v.position);
      PointToField(face->normals[k], v.normal);
      PointToField(face->binormals[k], v.binormal);
      PointToField(face->tangents[k], v.tangent);
      // Only x and y of a texture-coordinate point are used.
      if (const GRPPOINT* p = face->texturecoordinates[k])
      {
        v.texturecoordinate[0] = p->x;
        v.texturecoordinate[1] = p->y;
      }
    }
  }
  indexcounter = static_cast<int32_t>(3 * nfaces);
  return true;
}

bool GRPMESH::SetFaces(XVECTOR<GRPFACE*>* list)
{
  faces.DeleteContents();
  faces.DeleteAll();
  if (list)
  {
    // The walk runs from the end, so the copies are stored in reverse order; null entries are
    // skipped.
    for (uint32_t c = list->GetSize(); c > 0; c--)
    {
      GRPFACE* face = list->Get(c - 1);
      if (!face) continue;
      GRPFACE* copy = new (std::nothrow) GRPFACE(face);
      // On a failed allocation, the copies made so far stay and the arrays are not rebuilt.
      if (!copy) return false;
      if (!faces.Add(copy))
      {
        delete copy;
        return false;
      }
    }
  }
  // The result is ignored: an empty list returns true and keeps the old vertex and index arrays.
  SetFaceBuffers();
  return true;
}

bool GRPMESH::BuildFromArrays(XVECTOR<float>* positions, XVECTOR<int>* indices, XVECTOR<float>* normals)
{
  if (!positions || !normals) return false;

  // Only whole triples count: 10 floats give 3 positions and the last float is ignored.
  const uint32_t npositions = positions->GetSize() / 3;
  const uint32_t nnormals = normals->GetSize() / 3;
  auto point = [](XVECTOR<float>* list, uint32_t index) {
    return new GRPPOINT(list->Get(3 * index), list->Get(3 * index + 1), list->Get(3 * index + 2),
                        static_cast<int>(index));
  };

  if (indices)
  {
    // An incomplete last triple is ignored: 7 indices make 2 faces.
    for (uint32_t c = 0; c + 2 < indices->GetSize(); c += 3)
    {
      GRPFACE* face = new GRPFACE();
      for (int k = 0; k < 3; k++)
      {
        const int index = indices->Get(c + k);
        // An index outside the lists names no point: the corner stays at 0.
        const bool inpositions = index >= 0 && static_cast<uint32_t>(index) < npositions;
        const bool innormals = index >= 0 && static_cast<uint32_t>(index) < nnormals;
        face->AddVertex(inpositions ? point(positions, static_cast<uint32_t>(index)) : new GRPPOINT());
        face->normals[k] = innormals ? point(normals, static_cast<uint32_t>(index)) : new GRPPOINT();
        face->texturecoordinates[k] = new GRPPOINT();
        face->vertexindices[k] = static_cast<uint32_t>(face->vertices[k]->tag);
      }
      // New faces are added after any faces already held; the list is not cleared first.
      faces.Add(face);
    }
  }
  SetFaceBuffers();
  return true;
}

bool GRPMESH::UpdateTextureCoordinates()
{
  SetFaceBuffers();
  if (vertexdata)
  {
    for (uint32_t f = 0; f < faces.GetSize(); f++)
    {
      GRPFACE* face = faces.GetUnchecked(f);
      if (!face) continue;
      for (int k = 0; k < 3; k++)
      {
        // The index names a source vertex, and it is used directly as a record position in the
        // per-corner arrays: corner indices {5, 6, 7} write into records 5, 6 and 7.
        const uint32_t target = face->vertexindices[k];
        const GRPPOINT* uv = face->texturecoordinates[k];
        // A source index may name a vertex the arrays do not hold.
        if (!uv || target >= nvertex) continue;
        vertexdata[target].texturecoordinate[0] = uv->x;
        vertexdata[target].texturecoordinate[1] = uv->y;
      }
    }
  }
  // The arrays have changed, so the GPU copies must be refilled.
  buffersready = false;
  return true;
}

void GRPMESH::AverageFaceNormals()
{
  if (!vertexdata) return;
  for (uint32_t i = 0; i < nvertex; i++)
  {
    float sum[3] = {0.0f, 0.0f, 0.0f};
    uint32_t count = 0;
    for (uint32_t f = 0; f < faces.GetSize(); f++)
    {
      GRPFACE* face = faces.GetUnchecked(f);
      if (!face) continue;
      // A face counts once for vertex i, even if i appears at more than one corner.
      if (face->vertexindices[0] == i || face->vertexindices[1] == i || face->vertexindices[2] == i)
      {
        sum[0] += face->normal.x;
        sum[1] += face->normal.y;
        sum[2] += face->normal.z;
        count++;
      }
    }
    if (!count) continue;
    // The old normal is added in but not counted, and the result is not normalised. Example: old
    // (0,0,1) with face normals (0,0,1) and (1,0,0) gives (1,0,2) / 2 = (0.5, 0, 1).
    for (int a = 0; a < 3; a++) vertexdata[i].normal[a] = (vertexdata[i].normal[a] + sum[a]) / static_cast<float>(count);
  }
}

void GRPMESH::FreeData()
{
  faces.DeleteContents();
  faces.DeleteAll();
  channels.DeleteAll();
  nchannels = 0;
  delete[] vertexdata;
  delete[] indexdata;
  vertexdata = nullptr;
  indexdata = nullptr;
  nvertex = 0;
  nindex = 0;
  // Names are zeroed afterwards, so a second FreeData, for example from the destructor, deletes no
  // buffer twice.
  GRPMESH_DeleteBuffer(vertexbuffer);
  GRPMESH_DeleteBuffer(indexbuffer);
  vertexbuffer = 0;
  indexbuffer = 0;
  buffersready = false;
}
