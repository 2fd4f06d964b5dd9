// One drawable instance of a mesh: it ties a GRPMESH to the node that places
// it (whose material colours it), carries its own shader program, its
// deformers (morph targets and a skin), its bounding box, three cached
// matrices and its draw settings. Passes keep elements ordered by
// GRPELEMENT::COMPARATOR and draw each once per frame with one glDrawElements.
//
// Several elements may share a mesh: the element that made or was given it
// owns it; the others are instances that listen to the owner and take a
// private copy of the arrays when the owner goes away.
#pragma once

#include <cstdint>

#include "GRPAABB.h"
#include "GRPAttacheable.h"
#include "GRPBlockStore.h"
#include "GRPColor.h"
#include "GRPDrawable.h"
#include "GRPMatrix.h"
#include "GRPPrefetch.h"
#include "base/XOrderedList.h"
#include "base/XVector.h"

class GRPDEFORMER;
class GRPMESH;
class GRPNODE;
class GRPPASS;
class GRPSHADERPROGRAM;
class GRPSKIN;

inline constexpr int GRPELEMENT_SUBJECTTYPE = 8;

class GRPELEMENT : public GRPATTACHEABLE, public GRPDRAWABLE, public virtual GRPNAMED
{
 public:
  // Objects of this class lie side by side in its block store.
  GRPBLOCKSTORE_OPERATORS

  // Order of the passes' element lists: highest render priority first, then
  // elements sharing a vertex buffer, program, material texture together.
  // Compare (candidate, listed) answers 1 to place the candidate before the
  // listed element and -1 to go on; never 0.
  class COMPARATOR : public XCOMPARATOR<GRPELEMENT>
  {
   public:
    int Compare(GRPELEMENT* a, GRPELEMENT* b) override;
  };

  GRPELEMENT();
  // Publishes notice 2 (instances copy the mesh now); an owner deletes its
  // deformers and mesh; then leaves every subject and its parent.
  ~GRPELEMENT() override;

  int GetSubjectType() override { return GRPELEMENT_SUBJECTTYPE; }
  void Clean() override;
  // Notice 2 from an element: the owner of the shared mesh is going away,
  // take a private copy. Notice 6 from an element: stop notifying it. True.
  bool Notify(int type, GRPSUBJECT* subject) override;

  GRPSHADERPROGRAM* GetProgram() override { return program; }
  // Publishes notice 9 when the program changes.
  void SetProgram(GRPSHADERPROGRAM* newprogram) override;

  // ---- Mesh -----------------------------------------------------------------
  GRPMESH* GetMesh() { return mesh; }
  // Deletes an owned mesh first; the instance flag stays. True.
  bool SetMesh(GRPMESH* newmesh);
  // Becomes an instance of the other element's mesh and listens to it.
  bool ReferenceMesh(GRPELEMENT* other);
  // Becomes an instance of the mesh, which someone else keeps alive.
  bool ReferenceMesh(GRPMESH* shared);
  bool IsInstance() const { return instance; }
  // Marks the mesh as shared (not owned) or owned; a scene file sets it
  // before the mesh is given.
  void SetInstance(bool value) { instance = value; }
  // An instance takes a private copy of the vertex and index arrays.
  bool MakeMeshUnique();
  bool SetFaceBuffers();
  uint32_t GetNFaces();
  unsigned int GetVertexBufferName();
  bool IsUploaded();

  // ---- Node and looks -------------------------------------------------------
  GRPNODE* GetNode() { return node; }
  void SetNode(GRPNODE* newnode);
  void SetVisible(bool visible) { visibility = visible ? 1.0f : 0.0f; }
  // A node that is visible itself, and the element's visibility above 0.5.
  bool IsVisible();
  float GetVisibility() const { return visibility; }
  void SetColor(GRPCOLOR newcolour) { colour = newcolour; }
  GRPCOLOR GetColor() const { return colour; }
  void SetRenderMode(int mode) { rendermode = mode; }
  int GetRenderMode() const { return rendermode; }
  // Stores the priority and publishes notice 9.
  void SetRenderPriority(int priority);
  int GetRenderPriority() const { return renderpriority; }
  void SetBlending(bool on) { blending = on; }
  bool GetBlending() const { return blending; }
  // Mode 1 also clears the blending flag.
  void SetBlendingMode(int mode);
  int GetBlendingMode() const { return blendingmode; }
  // Blending on, or the node's material less than opaque.
  bool IsTransparent();
  void SetReflective(bool on) { reflective = on; }
  bool IsReflective() const { return reflective; }
  // The same flag under the name the reflection pass and its callers use.
  void SetMirror(bool on) { reflective = on; }
  bool IsMirror() const { return reflective; }
  void SetCastsShadow(bool on) { castsshadow = on; }
  bool CastsShadow() const { return castsshadow; }
  bool IsShadowCaster() const { return castsshadow; }
  void SetStoredFlags(bool first, bool second)
  {
    storedflag1 = first;
    storedflag2 = second;
  }
  bool GetStoredFlag1() const { return storedflag1; }
  bool GetStoredFlag2() const { return storedflag2; }
  int32_t GetStoredValue() const { return storedvalue; }
  void SetStoredValue(int32_t value) { storedvalue = value; }
  void SetTextureFrame(float time) { frametime = time; }
  float GetTextureFrame() const { return frametime; }
  GRPBB* GetBoundingBox() { return &boundingbox; }
  // The box of the mesh vertices (unless the box is marked fixed).
  void UpdateBoundingBox();

  GRPMATRIX* GetModelMatrix() { return &modelmatrix; }
  GRPMATRIX* GetModelViewMatrix() { return &modelviewmatrix; }
  GRPMATRIX* GetModelViewProjectionMatrix() { return &modelviewprojectionmatrix; }

  // ---- Deformers -------------------------------------------------------------
  void SetDeformer(GRPDEFORMER* deformer);
  void SetSkin(GRPSKIN* newskin);
  GRPDEFORMER* GetDeformer() { return morphdeformer; }
  GRPSKIN* GetSkin() { return skin; }
  XVECTOR<GRPDEFORMER*>* GetDeformers() { return &deformers; }

  // ---- Geometry edits --------------------------------------------------------
  // Appends the other element's vertices and indices (an instance source is
  // baked through its node first). False, arrays unchanged, when memory runs
  // out or the result would not fit 16-bit indices.
  bool Merge(GRPELEMENT* other);
  // The same merge for an element the caller is about to drop: when this
  // element has no geometry yet, the other's arrays are moved here instead
  // of copied, and the other is left without them.
  bool MergeTaking(GRPELEMENT* other);
  bool ApplyTransform(bool translationonly);
  // Bakes the node's local x geometric matrix into the vertices and resets
  // the node.
  bool ApplyNodeTransform();
  // Adds the node's position to every vertex and resets position and scale.
  bool ApplyNodeTranslation();

  // ---- Drawing ----------------------------------------------------------------
  virtual bool Draw(GRPPASS* pass);
  // The element's own program, already current; matrices already updated.
  virtual bool Draw(GRPMATRIX* view, GRPMATRIX* viewprojection, GRPMATRIX* projection);
  // Draws with the given matrices: the element's own program (made current)
  // when passprogram is null, else the pass's program (already current).
  bool DrawWith(GRPMATRIX* view, GRPMATRIX* viewprojection, GRPMATRIX* projection, GRPSHADERPROGRAM* passprogram);
  virtual bool IsDrawable() { return true; }
  virtual void UpdateMatrices(GRPMATRIX* view, GRPMATRIX* viewprojection, GRPMATRIX* projection);
  virtual void SetUniforms(GRPMATRIX* view, GRPMATRIX* viewprojection, GRPMATRIX* projection,
                           GRPSHADERPROGRAM* useprogram);
  void SetMaterialUniforms(GRPSHADERPROGRAM* useprogram);
  void SetDeformerUniforms();
  void DrawMesh(int mode);
  bool UploadMesh();

  // Prefetches (GRPPrefetch.h) what UpdateMatrices reads and writes of the
  // element at that address, and what a draw with the element's own
  // program reads. Nothing of the element is read: it may have gone.
  GRPPREFETCH_OFFSETS_BEGIN
  static void PrefetchForUpdate(const void* element)
  {
    const char* at = static_cast<const char*>(element);
    GRPPrefetchSpan(at, at + 1);
    GRPPrefetchSpan(at + offsetof(GRPELEMENT, mesh), at + offsetof(GRPELEMENT, renderpriority));
  }
  static void PrefetchForDraw(const void* element) { PrefetchForUpdate(element); }
  GRPPREFETCH_OFFSETS_END

 protected:
  // Publishes notice 2 once; a derived element whose own parts must be gone
  // before its instances copy calls it from its own destructor.
  void PublishDeletion();
  void SetAttributePointers(GRPSHADERPROGRAM* current, unsigned int vertexbuffer);

  // What a frame reads or writes of every element comes first, together:
  // a draw reads the links, settings and the product of the three matrices
  // in the first four cache lines of the element.
  GRPMESH* mesh;
  GRPNODE* node;
  GRPSHADERPROGRAM* program;
  float visibility;
  int32_t rendermode;
  float frametime;
  GRPMATRIX modelviewprojectionmatrix;
  XVECTOR<GRPDEFORMER*> deformers;
  GRPMATRIX modelmatrix;
  GRPMATRIX modelviewmatrix;

  int32_t renderpriority;
  GRPBB boundingbox;
  bool blending;
  int32_t blendingmode;
  bool reflective;
  bool castsshadow;
  bool storedflag1;
  bool storedflag2;
  bool instance;
  GRPDEFORMER* morphdeformer;
  GRPSKIN* skin;
  int32_t storedvalue;
  GRPCOLOR colour;
  bool deletionpublished;
};

// The ordered element list the passes keep.
using GRPELEMENTLIST = XORDEREDLIST<GRPELEMENT*, GRPELEMENT::COMPARATOR>;
