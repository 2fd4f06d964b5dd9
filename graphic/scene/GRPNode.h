// Transform node of the scene graph: position, rotation in degrees and scale,
// the pivot, offset and pre/post-rotation terms of the FBX transform model,
// a geometric transform for the geometry only, visibility, material values
// and user data. It computes a local matrix and, through its parents, a world
// matrix (parent world x local).
#pragma once

#include <atomic>
#include <cstdint>

#include "GRPAttacheable.h"
#include "GRPBlockStore.h"
#include "GRPInterfaceAnimable.h"
#include "GRPMaterialAttributes.h"
#include "GRPMatrix.h"
#include "GRPPrefetch.h"
#include "GRPUserDataContainer.h"
#include "GRPVector.h"
#include "base/XVector.h"

class GRPMATERIAL;

// Transform modes: how the local matrix is put together.
enum GRPNODE_TRANSFORMMODE
{
  GRPNODE_TRANSFORMMODE_RSRT = 0,      // T x [Pre x] Rz x Ry x Rx [x Post] x S, changed terms only
  GRPNODE_TRANSFORMMODE_GEOMETRIC = 1, // as mode 0; also keeps the geometric matrix
  GRPNODE_TRANSFORMMODE_PIVOTS = 2,    // the full chain with offsets and pivots
};

// Properties of SetAnimatedValue.
enum GRPNODE_PROPERTY
{
  GRPNODE_PROPERTY_TRANSLATION = 1,   // "Lcl Translation"
  GRPNODE_PROPERTY_ROTATION = 2,      // "Lcl Rotation"
  GRPNODE_PROPERTY_SCALING = 3,       // "Lcl Scaling"
  GRPNODE_PROPERTY_VISIBILITY = 4,    // "Visibility"
  GRPNODE_PROPERTY_DIFFUSEFACTOR = 6, // "DiffuseFactor"
  GRPNODE_PROPERTY_USERVALUE = 21,
};

class GRPNODE : public GRPINTERFACEANIMABLE, public GRPATTACHEABLE, public virtual GRPNAMED
{
 public:
  // Objects of this class lie side by side in its block store.
  GRPBLOCKSTORE_OPERATORS

  GRPNODE();
  // Publishes notice 2, then frees its members. The material is not deleted.
  ~GRPNODE() override;

  // Channels are 1 x, 2 y, 3 z. See GRPNODE_PROPERTY.
  bool SetAnimatedValue(int property, int channel, double value, double basevalue) override;
  virtual bool CanHaveChildren() { return true; }
  // False, with a trace line, when node is this node or one of the nodes
  // this node hangs below: linking it here would make a cycle.
  virtual bool CheckLink(GRPNODE* node);

  int GetSubjectType() override { return 18; }
  void Clean() override;
  // Nodes take no action on notices, except that a node forgets a parent
  // that is going away (notice 2 from the parent).
  bool Notify(int type, GRPSUBJECT* subject) override;

  // Position, rotation (degrees) and scale; each setter marks its part
  // changed and the node dirty.
  void SetPosition(float x, float y, float z);
  void SetRotation(float x, float y, float z);
  void SetScale(float x, float y, float z);
  void SetScale(float uniform) { SetScale(uniform, uniform, uniform); }
  GRPVECTOR* GetPosition() { return &position; }
  GRPVECTOR* GetRotation() { return &rotation; }
  GRPVECTOR* GetScale() { return &scale; }

  // FBX terms, used by BuildPivotMatrices. Pre- and post-rotation setters
  // also mark the term present.
  void SetRotationOffset(float x, float y, float z) { rotationoffset.Set(x, y, z); }
  void SetRotationPivot(float x, float y, float z) { rotationpivot.Set(x, y, z); }
  void SetScalingOffset(float x, float y, float z) { scalingoffset.Set(x, y, z); }
  void SetScalingPivot(float x, float y, float z) { scalingpivot.Set(x, y, z); }
  void SetPreRotation(float x, float y, float z);
  void SetPostRotation(float x, float y, float z);
  void SetPreRotationPresent(bool present) { prerotationpresent = present; }
  void SetPostRotationPresent(bool present) { postrotationpresent = present; }
  bool IsPreRotationPresent() const { return prerotationpresent; }
  bool IsPostRotationPresent() const { return postrotationpresent; }
  GRPVECTOR* GetRotationOffset() { return &rotationoffset; }
  GRPVECTOR* GetRotationPivot() { return &rotationpivot; }
  GRPVECTOR* GetScalingOffset() { return &scalingoffset; }
  GRPVECTOR* GetScalingPivot() { return &scalingpivot; }
  GRPVECTOR* GetPreRotation() { return &prerotation; }
  GRPVECTOR* GetPostRotation() { return &postrotation; }

  // Geometric transform: stored and marked present; nothing is made dirty.
  // BuildPivotMatrices uses them.
  void SetGeometricTranslation(float x, float y, float z);
  void SetGeometricRotation(float x, float y, float z);
  void SetGeometricScaling(float x, float y, float z);
  GRPVECTOR* GetGeometricTranslation() { return &geometrictranslation; }
  GRPVECTOR* GetGeometricRotation() { return &geometricrotation; }
  GRPVECTOR* GetGeometricScaling() { return &geometricscaling; }
  bool HasGeometricTransform() const { return hasgeometrictransform; }
  void SetGeometricTransform(bool present) { hasgeometrictransform = present; }
  bool IsGeometricScalingPresent() const { return geometricscalingpresent; }
  bool IsGeometricTranslationPresent() const { return geometrictranslationpresent; }
  void SetGeometricTranslationPresent(bool present) { geometrictranslationpresent = present; }
  bool IsGeometricRotationPresent() const { return geometricrotationpresent; }
  void SetGeometricRotationPresent(bool present) { geometricrotationpresent = present; }
  // Which pivot terms a scene file gave (kept and written back as read).
  bool IsRotationOffsetPresent() const { return rotationoffsetpresent; }
  void SetRotationOffsetPresent(bool present) { rotationoffsetpresent = present; }
  bool IsRotationPivotPresent() const { return rotationpivotpresent; }
  void SetRotationPivotPresent(bool present) { rotationpivotpresent = present; }
  bool IsScalingOffsetPresent() const { return scalingoffsetpresent; }
  void SetScalingOffsetPresent(bool present) { scalingoffsetpresent = present; }
  bool IsScalingPivotPresent() const { return scalingpivotpresent; }
  void SetScalingPivotPresent(bool present) { scalingpivotpresent = present; }
  // The inherit type a scene file gave ("InheritType"), kept as read.
  int GetInheritType() const { return inherittype; }
  void SetInheritType(int value) { inherittype = value; }
  void SetGeometricScalingPresent(bool present) { geometricscalingpresent = present; }

  int GetTransformMode() const { return transformmode; }
  void SetTransformMode(int mode) { transformmode = mode; }

  GRPMATRIX* GetLocalMatrix() { return &localmatrix; }
  // The world matrix when the node has a parent, else the local matrix.
  GRPMATRIX* GetWorldMatrix();
  GRPMATRIX* GetGeometricMatrix() { return &geometricmatrix; }
  // The rotation part of the local matrix as the last update built it.
  GRPMATRIX* GetRotationMatrix() { return &rotationmatrix; }

  GRPVECTOR GetWorldPosition();
  GRPVECTOR TransformPoint(const GRPVECTOR& point);

  // Rebuilds the local matrix when dirty (see the modes).
  void UpdateLocalMatrix();
  // Recomposes world = parent world x local, parents first.
  void UpdateWorldMatrix();
  // Geometric matrix and the FBX products of mode 2.
  void BuildPivotMatrices();

  // Links this node below parent. False for a null parent, one that takes no
  // children, and a link that would make a cycle (this node itself or one
  // below it); those change no link.
  bool SetParent(GRPNODE* parent);

  // Visible when the visibility is above 0.5; a visible node with a parent
  // and visibility inheritance answers its parent's visibility.
  bool IsVisible();
  void SetVisible(bool visible) { visibility = visible ? 1.0 : 0.0; }
  double GetVisibility() const { return visibility; }
  void SetVisibility(double value) { visibility = value; }
  double GetLastVisibility() const { return lastvisibility; }
  bool GetVisibilityInheritance() const { return visibilityinheritance; }
  void SetVisibilityInheritance(bool inherit) { visibilityinheritance = inherit; }

  double GetUserValue() const { return uservalue; }
  void SetUserValue(double value) { uservalue = value; }

  GRPMATERIAL* GetMaterial() { return material; }
  // Stores the material (not owned); a non-null one also has its attributes
  // copied into the node's own, marked changed.
  void SetMaterial(GRPMATERIAL* newmaterial);
  GRPMATERIALATTRIBUTES* GetMaterialAttributes() { return &materialattributes; }
  void SetMaterialAttributes(const GRPMATERIALATTRIBUTES* attributes);

  GRPUSERDATACONTAINER* GetUserData() { return &userdata; }
  // Receivers of the diffuse-factor and user-value channels besides the node.
  XVECTOR<GRPINTERFACEANIMABLE*>* GetForwardList() { return &forwardlist; }

  // Copies the transform values through the setters (so the copy is dirty),
  // then builds the pivot matrices.
  void CopyFrom(GRPNODE* node);

  // Prefetches (GRPPrefetch.h) the node's parent link, flags, visibility
  // and material (what the scene's update walks and a draw read), and its
  // local and world matrices. Nothing of the node is read: it may have gone.
  GRPPREFETCH_OFFSETS_BEGIN
  static void PrefetchState(const void* node)
  {
    const char* at = static_cast<const char*>(node);
    GRPPrefetchSpan(at + offsetof(GRPNODE, parent), at + offsetof(GRPNODE, materialattributes) +
                                                        offsetof(GRPMATERIALATTRIBUTES, changed) + sizeof(bool));
  }
  static void PrefetchMatrices(const void* node)
  {
    const char* at = static_cast<const char*>(node);
    GRPPrefetchSpan(at + offsetof(GRPNODE, localmatrix), at + offsetof(GRPNODE, worldmatrix) + sizeof(GRPMATRIX));
  }
  GRPPREFETCH_OFFSETS_END

  // Pushes a copy of the local matrix and resets the node's transform to the
  // identity without marking anything; the terms kept for partial rebuilds
  // are reset with it. False when memory runs out.
  bool PushMatrix();
  // Takes the top matrix off the stack and returns it; the identity when
  // nothing was pushed.
  GRPMATRIX PopMatrix();
  // Composition of the stack x local matrix.
  GRPMATRIX GetStackedMatrix();
  GRPMATRIXSTACK* GetMatrixStack() { return &matrixstack; }

  bool IsDirty() const { return dirty; }
  void SetDirty(bool value) { dirty = value; }
  bool IsChanged() const { return changed; }
  void SetChanged(bool value) { changed = value; }
  void SetPositionChanged(bool value) { positionchanged = value; }
  void SetRotationChanged(bool value) { rotationchanged = value; }
  void SetScaleChanged(bool value) { scalechanged = value; }
  bool IsMadeByOwner() const { return madebyowner; }
  void SetMadeByOwner(bool value) { madebyowner = value; }
  bool IsVisibilityAnimated() const { return visibilityanimated; }
  void SetVisibilityAnimated(bool value) { visibilityanimated = value; }

  // Registry of nodes, one per process (main thread only).
  static XVECTOR<GRPNODE*>* GetRegistry();
  static GRPNODE* CreateNode();
  // Deletes a registered node; a node not in the registry is left alone.
  // True in both cases.
  static bool DeleteNode(GRPNODE* node);
  static void DeleteAllNodes();

  // Live nodes, and local-matrix rebuilds since start. Loader threads make
  // and update nodes while the main thread draws, so both are atomic.
  static int GetLiveCount() { return livecount.load(); }
  static uint64_t GetUpdateCount() { return updatecount.load(); }

 protected:
  void UpdateWorldMatrix(bool& recompose);

  // What a frame reads or writes of every node comes first, together, after
  // the parent link: the flags of the update, the visibility, the material
  // and its attributes (which start with their changed flag), which a draw
  // reads in two neighbouring cache lines of the node; then the local and
  // world matrices, which the matrix updates read (the world matrix only
  // for a node with a parent).
  bool dirty;
  bool changed;
  bool positionchanged;
  bool rotationchanged;
  bool scalechanged;
  bool visibilityinheritance;
  bool hasgeometrictransform;
  double visibility;
  double lastvisibility;
  GRPMATERIAL* material;
  GRPMATERIALATTRIBUTES materialattributes;
  GRPMATRIX localmatrix;
  GRPMATRIX worldmatrix;

  int transformmode;
  double uservalue;

  bool geometrictranslationpresent;
  bool geometricscalingpresent;
  bool geometricrotationpresent;
  bool prerotationpresent;
  bool postrotationpresent;
  bool rotationoffsetpresent;
  bool rotationpivotpresent;
  bool scalingoffsetpresent;
  bool scalingpivotpresent;
  int inherittype;
  bool madebyowner;
  bool visibilityanimated;

  GRPMATRIXSTACK matrixstack;

  GRPVECTOR position;
  GRPVECTOR rotation;
  GRPVECTOR scale;
  GRPVECTOR rotationcache;

  GRPVECTOR rotationoffset;
  GRPVECTOR rotationpivot;
  GRPVECTOR scalingoffset;
  GRPVECTOR scalingpivot;
  GRPVECTOR prerotation;
  GRPVECTOR postrotation;

  GRPVECTOR geometrictranslation;
  GRPVECTOR geometricrotation;
  GRPVECTOR geometricscaling;

  GRPMATRIX geometricmatrix;

  // Terms kept between updates so that only changed ones are rebuilt.
  GRPMATRIX translationmatrix;
  GRPMATRIX rotationxmatrix;
  GRPMATRIX rotationymatrix;
  GRPMATRIX rotationzmatrix;
  GRPMATRIX rotationproduct;
  GRPMATRIX scalematrix;
  GRPMATRIX prerotationmatrix;
  GRPMATRIX postrotationmatrix;
  GRPMATRIX rotationoffsetmatrix;
  GRPMATRIX rotationpivotmatrix;
  GRPMATRIX rotationpivotinverse;
  GRPMATRIX scalingoffsetmatrix;
  GRPMATRIX scalingpivotmatrix;
  GRPMATRIX scalingpivotinverse;
  GRPMATRIX fbxprerotation;
  GRPMATRIX fbxpostrotation;
  GRPMATRIX productA;
  GRPMATRIX productApre;
  GRPMATRIX productBpost;
  GRPMATRIX productB;

  GRPMATRIX rotationmatrix;

  XVECTOR<GRPINTERFACEANIMABLE*> forwardlist;
  GRPUSERDATACONTAINER userdata;

  static std::atomic<int> livecount;
  static std::atomic<uint64_t> updatecount;
  static XVECTOR<GRPNODE*>* registry;
};
