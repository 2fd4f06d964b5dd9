// Geometry that elements draw: an array of fixed-size interleaved vertex
// records, an array of 16-bit indices, the triangles they were built from,
// the vertex channels present and the names of the two GL buffers that hold
// the arrays on the GPU. The element that draws the mesh creates and fills
// the buffers; the mesh only deletes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GRPBlockStore.h"
#include "GRPNamed.h"
#include "GRPPoint.h"
#include "GRPPrefetch.h"
#include "GRPVector.h"
#include "base/XVector.h"

// One vertex as the GPU reads it: 58 floats, 232 bytes, uploaded as one
// interleaved array. Every field keeps its place whether it is used or not.
struct GRPVERTEX
{
  float position[3];         // attribute 0
  float normal[3];           // attribute 1 (normalised)
  float binormal[3];         // attribute 2 (normalised)
  float tangent[3];          // attribute 3 (normalised)
  float texturecoordinate[2];  // attribute 4
  float boneindices[4];      // attribute 6, indices stored as floats
  float boneweights[4];      // attribute 7
  float morph[12][3];        // attribute 8 + k: position of morph target k
};

static_assert(sizeof(GRPVERTEX) == 232, "the vertex record is 232 bytes");
static_assert(offsetof(GRPVERTEX, position) == 0);
static_assert(offsetof(GRPVERTEX, normal) == 12);
static_assert(offsetof(GRPVERTEX, binormal) == 24);
static_assert(offsetof(GRPVERTEX, tangent) == 36);
static_assert(offsetof(GRPVERTEX, texturecoordinate) == 48);
static_assert(offsetof(GRPVERTEX, boneindices) == 56);
static_assert(offsetof(GRPVERTEX, boneweights) == 72);
static_assert(offsetof(GRPVERTEX, morph) == 88);

inline constexpr unsigned int GRPVERTEX_SIZE = sizeof(GRPVERTEX);
inline constexpr int GRPVERTEX_MAXMORPHS = 12;

// Indices are 16 bits: a mesh holds at most this many vertices.
inline constexpr uint32_t GRPMESH_MAXVERTICES = 65536;
// One vertex per face corner: at most this many faces fit the indices.
inline constexpr uint32_t GRPMESH_MAXFACES = 65536 / 3;

// Kinds of vertex data a mesh carries; 8 + k is morph target k.
enum GRPVERTEX_CHANNEL : int32_t
{
  GRPVERTEX_CHANNEL_POSITION = 0,
  GRPVERTEX_CHANNEL_NORMAL = 1,
  GRPVERTEX_CHANNEL_BINORMAL = 2,
  GRPVERTEX_CHANNEL_TANGENT = 3,
  GRPVERTEX_CHANNEL_TEXTURECOORDINATES = 4,
  GRPVERTEX_CHANNEL_BONEINDICES = 6,
  GRPVERTEX_CHANNEL_BONEWEIGHTS = 7,
  GRPVERTEX_CHANNEL_MORPH = 8,
};

// One triangle as the loaders describe it. The face owns every point it
// holds. A vertex point's tag is the corner's source vertex index.
class GRPFACE
{
 public:
  GRPFACE();
  // Deep copy: new points for every point the other face holds.
  explicit GRPFACE(const GRPFACE* other);
  GRPFACE(const GRPFACE&) = delete;
  GRPFACE& operator=(const GRPFACE&) = delete;
  virtual ~GRPFACE();

  void Clean();
  // Stores the point in the next vertex slot (the face takes it). False,
  // without taking it, once three are stored.
  bool AddVertex(GRPPOINT* point);
  // normal = normalise ((v1 - v0) x (v2 - v0)); nothing without three
  // corners.
  void CalculateNormal();

  GRPPOINT* vertices[3];
  GRPPOINT* texturecoordinates[3];
  GRPPOINT* normals[3];
  GRPPOINT* binormals[3];
  GRPPOINT* tangents[3];
  GRPVECTOR normal;
  uint32_t nvertices;
  uint32_t vertexindices[3];

 private:
  void FreePoints();
};

class GRPMESH : public virtual GRPNAMED
{
 public:
  // Objects of this class lie side by side in its block store.
  GRPBLOCKSTORE_OPERATORS

  GRPMESH();
  GRPMESH(const GRPMESH&) = delete;
  GRPMESH& operator=(const GRPMESH&) = delete;
  ~GRPMESH() override;

  uint32_t GetNVertex() const { return nvertex; }
  uint32_t GetNVertexData() const { return nvertex; }
  void SetNVertex(uint32_t count) { nvertex = count; }
  GRPVERTEX* GetVertexData() { return vertexdata; }
  // The mesh takes the array (made with array new). A different array held
  // before is freed.
  void SetVertexData(GRPVERTEX* data);
  uint16_t* GetIndexData() { return indexdata; }
  void SetIndexData(uint16_t* data);
  // Hands the vertex and index arrays with their counts to the other mesh
  // (which frees what it held) and keeps none.
  void MoveArraysTo(GRPMESH* other);
  uint32_t GetNIndex() const { return nindex; }
  void SetNIndex(uint32_t count) { nindex = count; }
  uint32_t GetVerticesPerFace() const { return verticesperface; }
  void SetVerticesPerFace(uint32_t count) { verticesperface = count; }
  uint32_t GetNFaces() const { return verticesperface ? nindex / verticesperface : 0; }
  XVECTOR<GRPFACE*>* GetFaces() { return &faces; }
  GRPFACE* GetFace(uint32_t index) { return faces.Get(index); }
  int32_t GetIndexCounter() const { return indexcounter; }
  void SetIndexCounter(int32_t value) { indexcounter = value; }
  bool AreBuffersReady() const { return buffersready; }
  // Prefetches (GRPPrefetch.h) the counts and buffer names a draw reads of
  // the mesh at that address. Nothing of the mesh is read: it may have gone.
  GRPPREFETCH_OFFSETS_BEGIN
  static void PrefetchForDraw(const void* mesh)
  {
    const char* at = static_cast<const char*>(mesh);
    GRPPrefetchSpan(at + offsetof(GRPMESH, nvertex), at + offsetof(GRPMESH, buffersready) + sizeof(bool));
  }
  GRPPREFETCH_OFFSETS_END
  void SetBuffersReady(bool ready) { buffersready = ready; }
  bool IsGeometryNotStored() const { return geometrynotstored; }
  void SetGeometryNotStored(bool value) { geometrynotstored = value; }
  uint8_t GetNChannels() const { return nchannels; }
  void SetNChannels(uint8_t count) { nchannels = count; }
  XVECTOR<GRPVERTEX_CHANNEL>* GetChannels() { return &channels; }
  bool HasChannel(GRPVERTEX_CHANNEL channel) { return channels.Find(channel) >= 0; }
  // Adds the code and refreshes the channel count.
  void AddChannel(GRPVERTEX_CHANNEL channel);

  unsigned int GetVertexBufferName() const { return vertexbuffer; }
  void SetVertexBufferName(unsigned int name) { vertexbuffer = name; }
  unsigned int GetIndexBufferName() const { return indexbuffer; }
  void SetIndexBufferName(unsigned int name) { indexbuffer = name; }

  // n vertices from positions (3 floats each), normals (3) and texture
  // coordinates (2); index i = i. False, with a trace, when memory runs out
  // or n does not fit 16-bit indices.
  bool LoadModel(uint32_t n, const float* positions, const float* normals, const float* texturecoordinates);
  // One vertex per face corner. False for no faces, for more faces than
  // 16-bit indices can number, and when memory runs out; the old arrays then
  // stay.
  bool SetFaceBuffers();
  // Replaces the faces by copies of the given ones (in reverse order).
  bool SetFaces(XVECTOR<GRPFACE*>* list);
  // Faces from flat position, index (three per face) and normal lists.
  bool BuildFromArrays(XVECTOR<float>* positions, XVECTOR<int>* indices, XVECTOR<float>* normals);
  bool UpdateTextureCoordinates();
  void AverageFaceNormals();
  // Deletes the faces, frees both arrays and deletes the GPU buffers.
  void FreeData();

 private:
  void Clean();
  bool AllocateArrays(uint32_t vertices, uint32_t indices);

  // What a draw reads comes first, in one cache line.
  uint32_t nvertex;
  uint32_t nindex;
  unsigned int vertexbuffer;
  unsigned int indexbuffer;
  bool buffersready;
  bool geometrynotstored;
  uint8_t nchannels;
  uint32_t verticesperface;
  GRPVERTEX* vertexdata;
  uint16_t* indexdata;
  XVECTOR<GRPFACE*> faces;
  int32_t indexcounter;
  XVECTOR<GRPVERTEX_CHANNEL> channels;
};

// Deletes GL buffer names (0 is skipped). Nothing is called when no GL
// context has loaded its entry points.
void GRPMESH_DeleteBuffer(unsigned int name);
