/*
 * Implements the scene-graph transform node. Setters and animated values store position, rotation
 * and scale and raise per-part change flags plus the dirty flag; UpdateLocalMatrix turns them into
 * the local matrix, in the way the transform mode selects, and clears dirty. BuildPivotMatrices
 * precomputes the geometric matrix, the pre/post-rotation matrices of mode 1 and the offset and
 * pivot products of mode 2, which UpdateLocalMatrix reuses, so it must run again whenever those
 * terms change. UpdateWorldMatrix walks up to the top parent first and then recomposes world
 * matrices on the way back down. A matrix stack owns heap copies of local matrices, and a static
 * registry owns the nodes made by CreateNode.
 */
#include "GRPNode.h"

#include <new>

#include "GRPMaterial.h"
#include "base/XDebugCtrl.h"

// Defines the block store that the GRPBLOCKSTORE_OPERATORS in the class draw node memory from.
GRPBLOCKSTORE_DEFINE(GRPNODE, 64)

std::atomic<int> GRPNODE::livecount{0};
std::atomic<uint64_t> GRPNODE::updatecount{0};
// Created on first use by GetRegistry.
XVECTOR<GRPNODE*>* GRPNODE::registry = nullptr;

GRPNODE::GRPNODE()
{
  // Qualified call runs this class's Clean, which also runs the base Clean.
  GRPNODE::Clean();
  GRPNAMED::name.Set(u"unnassigned");
  // The same kind value that GetSubjectType returns.
  type = 18;
  livecount++;
}

GRPNODE::~GRPNODE()
{
  // Published before any member is freed. Notify shows how a child handles this notice: it drops
  // its parent link.
  Publish(GRPSUBJECT_EVENT_DELETED);

  // Matrices still on the stack were handed to it by PushMatrix.
  while (matrixstack.GetSize())
  {
    GRPMATRIX* matrix = matrixstack.Pop();
    delete matrix;
  }
  livecount--;
}

void GRPNODE::Clean()
{
  GRPATTACHEABLE::Clean();

  tag = 0;
  transformmode = GRPNODE_TRANSFORMMODE_RSRT;
  uservalue = 0.0;

  hasgeometrictransform = false;
  geometrictranslationpresent = false;
  geometricscalingpresent = false;
  geometricrotationpresent = false;
  prerotationpresent = false;
  postrotationpresent = false;
  rotationoffsetpresent = false;
  rotationpivotpresent = false;
  scalingoffsetpresent = false;
  scalingpivotpresent = false;
  inherittype = 0;
  visibilityinheritance = true;
  madebyowner = false;
  visibilityanimated = false;

  // All flags start raised, so the first UpdateLocalMatrix builds every term rather than reusing
  // one.
  dirty = true;
  changed = true;
  positionchanged = true;
  rotationchanged = true;
  scalechanged = true;

  visibility = 1.0;
  lastvisibility = 1.0;
  material = nullptr;

  position.Set(0.0f, 0.0f, 0.0f);
  rotation.Set(0.0f, 0.0f, 0.0f);
  scale.Set(1.0f, 1.0f, 1.0f);
  rotationcache.Set(0.0f, 0.0f, 0.0f);

  rotationoffset.Set(0.0f, 0.0f, 0.0f);
  rotationpivot.Set(0.0f, 0.0f, 0.0f);
  scalingoffset.Set(0.0f, 0.0f, 0.0f);
  scalingpivot.Set(0.0f, 0.0f, 0.0f);
  prerotation.Set(0.0f, 0.0f, 0.0f);
  postrotation.Set(0.0f, 0.0f, 0.0f);
  geometrictranslation.Set(0.0f, 0.0f, 0.0f);
  geometricrotation.Set(0.0f, 0.0f, 0.0f);
  geometricscaling.Set(1.0f, 1.0f, 1.0f);

  // Every matrix member of the node. Modes 0 and 1 reuse terms whose parts did not change, so each
  // term must start as the identity.
  GRPMATRIX* identities[] = {&localmatrix,          &worldmatrix,          &geometricmatrix,      &translationmatrix,
                             &rotationxmatrix,      &rotationymatrix,      &rotationzmatrix,      &rotationproduct,
                             &scalematrix,          &prerotationmatrix,    &postrotationmatrix,   &rotationoffsetmatrix,
                             &rotationpivotmatrix,  &rotationpivotinverse, &scalingoffsetmatrix,  &scalingpivotmatrix,
                             &scalingpivotinverse,  &fbxprerotation,       &fbxpostrotation,      &productA,
                             &productApre,          &productBpost,         &productB,             &rotationmatrix};
  for (GRPMATRIX* matrix : identities) matrix->LoadIdentity();
}

bool GRPNODE::Notify(int type, GRPSUBJECT* subject)
{
  // A parent that goes away would leave a dangling link behind; the node
  // stands alone from then on.
  if (type == GRPSUBJECT_EVENT_DELETED && parent && subject == static_cast<GRPSUBJECT*>(parent))
  {
    parent = nullptr;
    detached = true;
  }
  // True for every notice, handled or not.
  return true;
}

void GRPNODE::SetPosition(float x, float y, float z)
{
  position.Set(x, y, z);
  positionchanged = true;
  dirty = true;
}

void GRPNODE::SetRotation(float x, float y, float z)
{
  rotation.Set(x, y, z);
  rotationchanged = true;
  dirty = true;
}

void GRPNODE::SetScale(float x, float y, float z)
{
  scale.Set(x, y, z);
  scalechanged = true;
  dirty = true;
}

// Only the vector and its present flag change; nothing is marked dirty, and the matrix is built
// later by BuildPivotMatrices.
void GRPNODE::SetPreRotation(float x, float y, float z)
{
  prerotation.Set(x, y, z);
  prerotationpresent = true;
}

void GRPNODE::SetPostRotation(float x, float y, float z)
{
  postrotation.Set(x, y, z);
  postrotationpresent = true;
}

void GRPNODE::SetGeometricTranslation(float x, float y, float z)
{
  geometrictranslation.Set(x, y, z);
  geometrictranslationpresent = true;
}

void GRPNODE::SetGeometricRotation(float x, float y, float z)
{
  geometricrotation.Set(x, y, z);
  geometricrotationpresent = true;
}

void GRPNODE::SetGeometricScaling(float x, float y, float z)
{
  geometricscaling.Set(x, y, z);
  geometricscalingpresent = true;
}

namespace
{

// Channels 1, 2 and 3 of an animated vector property are its x, y and z.
bool SetVectorChannel(GRPVECTOR& vector, int channel, float value)
{
  // Any other channel, 0 included, leaves the vector untouched and reports false.
  switch (channel)
  {
    case 1: vector.x = value; return true;
    case 2: vector.y = value; return true;
    case 3: vector.z = value; return true;
    default: return false;
  }
}

// Material and user values also drive the animables the node forwards to.
void ForwardAnimatedValue(XVECTOR<GRPINTERFACEANIMABLE*>& targets, int property, int channel, double value,
                          double basevalue)
{
  // Null entries are skipped; each target gets the same property, channel and values.
  for (uint32_t c = 0; c < targets.GetSize(); c++)
  {
    GRPINTERFACEANIMABLE* target = targets.Get(c);
    if (target) target->SetAnimatedValue(property, channel, value, basevalue);
  }
}

}  // namespace

bool GRPNODE::SetAnimatedValue(int property, int channel, double value, double basevalue)
{
  // Vector channels are stored as float; visibility and the user value keep the full double.
  const float v = static_cast<float>(value);
  switch (property)
  {
    case GRPNODE_PROPERTY_TRANSLATION:
      if (!SetVectorChannel(position, channel, v)) return false;
      positionchanged = true;
      dirty = true;
      return true;

    case GRPNODE_PROPERTY_ROTATION:
      if (!SetVectorChannel(rotation, channel, v)) return false;
      rotationchanged = true;
      dirty = true;
      return true;

    case GRPNODE_PROPERTY_SCALING:
      // The flags are raised before the value check. A key of 0 therefore stores nothing yet
      // returns true and marks the node dirty, while a positive value on channel 4 returns false
      // with the flags already set.
      scalechanged = true;
      dirty = true;
      // A scale at or near zero would collapse the node; such keys are dropped.
      if (value > 0.0001f && !SetVectorChannel(scale, channel, v)) return false;
      return true;

    case GRPNODE_PROPERTY_VISIBILITY:
      // Not clamped; IsVisible only compares it with 0.5.
      visibility = value;
      dirty = true;
      return true;

    case GRPNODE_PROPERTY_DIFFUSEFACTOR:
      // The channel plays no part for the node itself, and the node is not made dirty.
      materialattributes.SetDiffuseFactor(v);
      ForwardAnimatedValue(forwardlist, property, channel, value, basevalue);
      return true;

    case GRPNODE_PROPERTY_USERVALUE:
      uservalue = value;
      ForwardAnimatedValue(forwardlist, property, channel, value, basevalue);
      return true;

    default:
      return false;
  }
}

bool GRPNODE::CheckLink(GRPNODE* node)
{
  // Example: if node B hangs below node A, then A->CheckLink(B) is true and B->CheckLink(A) is
  // false.
  if (!IsInParentChain(node)) return true;

  const XSTRING* nodename = node->GetName();
  XTRACE_PRINTCOLOR(0x84, u"Error: recursive linking detected on node: %x %s",
           static_cast<unsigned int>(reinterpret_cast<uintptr_t>(node)),
           nodename->IsEmpty() ? u" unknown " : nodename->Get());
  return false;
}

bool GRPNODE::SetParent(GRPNODE* newparent)
{
  if (!newparent || !newparent->CanHaveChildren()) return false;

  // A node cannot hang below itself or below one of its own descendants;
  // such a link changes nothing and the link check reports it.
  if (!newparent->IsInParentChain(this))
  {
    GRPATTACHEABLE::SetParent(newparent);
    newparent->dirty = true;
  }
  // After a successful link, this repeats the chain test with the same result, so it returns true;
  // a refused link returns false and prints the trace.
  return newparent->CheckLink(this);
}

GRPMATRIX* GRPNODE::GetWorldMatrix()
{
  // A node without a parent never fills worldmatrix; its local matrix serves as its world matrix.
  return parent ? &worldmatrix : &localmatrix;
}

GRPVECTOR GRPNODE::GetWorldPosition()
{
  // The origin through the world matrix gives the node's world translation.
  return GetWorldMatrix()->TransformPoint(0.0f, 0.0f, 0.0f);
}

GRPVECTOR GRPNODE::TransformPoint(const GRPVECTOR& point)
{
  return GetWorldMatrix()->TransformPoint(point.x, point.y, point.z);
}

bool GRPNODE::IsVisible()
{
  // Example: visibility 0.6 with an inheriting parent at 0.4 gives false. A node at 0.5 or below
  // answers false without asking its parent.
  const bool visible = visibility > 0.5;
  if (visible && parent && visibilityinheritance) return parent->IsVisible();
  return visible;
}

void GRPNODE::SetMaterial(GRPMATERIAL* newmaterial)
{
  material = newmaterial;
  // A null material leaves the attributes that were last copied in place.
  if (!material) return;
  materialattributes = *material->GetAttributes();
  materialattributes.SetChanged(true);
}

void GRPNODE::SetMaterialAttributes(const GRPMATERIALATTRIBUTES* attributes)
{
  if (!attributes) return;
  materialattributes = *attributes;
  materialattributes.SetChanged(true);
}

void GRPNODE::CopyFrom(GRPNODE* node)
{
  // Offsets, pivots and their present flags, the parent, the name and the material are not copied.
  if (!node || node == this) return;

  SetPosition(node->position.x, node->position.y, node->position.z);
  SetRotation(node->rotation.x, node->rotation.y, node->rotation.z);
  SetScale(node->scale.x, node->scale.y, node->scale.z);

  prerotation = node->prerotation;
  postrotation = node->postrotation;
  prerotationpresent = node->prerotationpresent;
  postrotationpresent = node->postrotationpresent;

  geometrictranslationpresent = node->geometrictranslationpresent;
  geometricrotationpresent = node->geometricrotationpresent;
  geometricscalingpresent = node->geometricscalingpresent;
  hasgeometrictransform = node->hasgeometrictransform;
  geometrictranslation = node->geometrictranslation;
  geometricrotation = node->geometricrotation;
  geometricscaling = node->geometricscaling;
  geometricmatrix = node->geometricmatrix;

  visibility = node->visibility;
  transformmode = node->transformmode;

  // Rebuilds with the copied mode but with this node's own offsets and pivots.
  BuildPivotMatrices();
}

void GRPNODE::BuildPivotMatrices()
{
  // Other modes leave only this identity, with no geometric term.
  geometricmatrix.LoadIdentity();

  if (transformmode == GRPNODE_TRANSFORMMODE_GEOMETRIC)
  {
    hasgeometrictransform = false;
    // Each present term is multiplied on the right, so the result is translation x rotation x
    // scaling; for example, only scaling (2,2,2) present gives a plain scale matrix.
    if (geometrictranslationpresent)
    {
      geometricmatrix.BuildTranslation(geometrictranslation);
      hasgeometrictransform = true;
    }
    if (geometricrotationpresent)
    {
      GRPMATRIX term;
      term.BuildRotation(geometricrotation);
      geometricmatrix.GetMultiplication(&geometricmatrix, &term);
      hasgeometrictransform = true;
    }
    if (geometricscalingpresent)
    {
      GRPMATRIX term;
      term.BuildScale(geometricscaling);
      geometricmatrix.GetMultiplication(&geometricmatrix, &term);
      hasgeometrictransform = true;
    }
    // Built only in this mode; the mode 0/1 branch of UpdateLocalMatrix reads these two.
    if (prerotationpresent) prerotationmatrix.BuildRotation(prerotation);
    if (postrotationpresent) postrotationmatrix.BuildRotation(postrotation);
  }
  else if (transformmode == GRPNODE_TRANSFORMMODE_PIVOTS)
  {
    // Present flags are not consulted here. A zero offset or pivot yields an identity term, so
    // leaving them unset changes nothing.
    rotationoffsetmatrix.BuildTranslation(rotationoffset);
    rotationpivotmatrix.BuildTranslation(rotationpivot);
    fbxprerotation.BuildRotation(prerotation);
    fbxpostrotation.BuildRotation(postrotation);
    // Copied first, then inverted in place, so the pivot matrix keeps its own value.
    rotationpivotinverse = rotationpivotmatrix;
    rotationpivotinverse.Inverse();
    scalingoffsetmatrix.BuildTranslation(scalingoffset);
    scalingpivotmatrix.BuildTranslation(scalingpivot);
    scalingpivotinverse = scalingpivotmatrix;
    scalingpivotinverse.Inverse();

    // A = Roff x Rp, A' = A x Rpre.
    productA.GetMultiplication(&rotationoffsetmatrix, &rotationpivotmatrix);
    productApre.GetMultiplication(&productA, &fbxprerotation);
    // B = Rp^-1 x Soff x Sp, B' = Rpost x B.
    productB.GetMultiplication(&rotationpivotinverse, &scalingoffsetmatrix);
    productB.GetMultiplication(&productB, &scalingpivotmatrix);
    productBpost.GetMultiplication(&fbxpostrotation, &productB);
  }
}

void GRPNODE::UpdateLocalMatrix()
{
  if (dirty)
  {
    // Counts rebuilds only; a clean call still refreshes lastvisibility below.
    updatecount++;

    // Every term is rebuilt on each dirty update, but productA, productB and their primed forms
    // come from the last BuildPivotMatrices call.
    if (transformmode == GRPNODE_TRANSFORMMODE_PIVOTS)
    {
      translationmatrix.BuildTranslation(position);
      rotationxmatrix.BuildRotationX(rotation.x);
      rotationymatrix.BuildRotationY(rotation.y);
      rotationzmatrix.BuildRotationZ(rotation.z);
      scalematrix.BuildScale(scale);

      rotationproduct.GetMultiplication(&rotationzmatrix, &rotationymatrix);
      rotationproduct.GetMultiplication(&rotationproduct, &rotationxmatrix);
      rotationmatrix.GetMultiplication(&rotationproduct, postrotationpresent ? &productBpost : &productB);

      // T x (A' or A) x (Rz x Ry x Rx) x (B' or B) x S x Sp^-1.
      localmatrix.GetMultiplication(&translationmatrix, prerotationpresent ? &productApre : &productA);
      localmatrix.GetMultiplication(&localmatrix, &rotationmatrix);
      localmatrix.GetMultiplication(&localmatrix, &scalematrix);
      localmatrix.GetMultiplication(&localmatrix, &scalingpivotinverse);
    }
    else
    {
      // Mode 1 rebuilds every axis whenever rotation is flagged, and clears all three flags only
      // at the end.
      const bool everyaxis = (transformmode == GRPNODE_TRANSFORMMODE_GEOMETRIC);

      if (scalechanged)
      {
        scalematrix.BuildScale(scale);
        if (!everyaxis) scalechanged = false;
      }
      if (positionchanged)
      {
        translationmatrix.BuildTranslation(position);
        if (!everyaxis) positionchanged = false;
      }
      if (rotationchanged)
      {
        // In mode 0 only the axes that differ from the cached rotation are rebuilt. Example: going
        // from (0,0,0) to (0,90,0) rebuilds only the Y matrix.
        if (everyaxis || rotation.x != rotationcache.x) rotationxmatrix.BuildRotationX(rotation.x);
        if (everyaxis || rotation.y != rotationcache.y) rotationymatrix.BuildRotationY(rotation.y);
        if (everyaxis || rotation.z != rotationcache.z) rotationzmatrix.BuildRotationZ(rotation.z);
        rotationcache.Set(&rotation);

        rotationproduct.GetMultiplication(&rotationzmatrix, &rotationymatrix);
        rotationproduct.GetMultiplication(&rotationproduct, &rotationxmatrix);

        // [Pre x] Rz x Ry x Rx [x Post].
        if (prerotationpresent)
        {
          rotationmatrix.GetMultiplication(&prerotationmatrix, &rotationproduct);
        }
        else
        {
          rotationmatrix = rotationproduct;
        }
        if (postrotationpresent) rotationmatrix.GetMultiplication(&rotationmatrix, &postrotationmatrix);
        if (!everyaxis) rotationchanged = false;
      }
      if (everyaxis)
      {
        positionchanged = false;
        rotationchanged = false;
        scalechanged = false;
      }

      localmatrix.GetMultiplication(&translationmatrix, &rotationmatrix);
      localmatrix.GetMultiplication(&localmatrix, &scalematrix);
    }

    // Read by UpdateWorldMatrix; it stays true until SetChanged(false).
    changed = true;
    dirty = false;
  }
  lastvisibility = visibility;
}

void GRPNODE::UpdateWorldMatrix()
{
  bool recompose = false;
  UpdateWorldMatrix(recompose);
}

void GRPNODE::UpdateWorldMatrix(bool& recompose)
{
  // A node without a parent returns at once, leaving recompose as it was.
  if (!parent) return;
  parent->UpdateWorldMatrix(recompose);
  // Once set, recompose stays true on the way down. Example: in the chain R, A, B where A is
  // changed and B is not, A recomposes first and then B.
  if (changed) recompose = true;
  if (recompose) worldmatrix.GetMultiplication(parent->GetWorldMatrix(), &localmatrix);
}

bool GRPNODE::PushMatrix()
{
  // Nothrow allocation, so running out of memory returns false instead of throwing. A failed push
  // frees the copy and leaves the node untouched.
  GRPMATRIX* copy = new (std::nothrow) GRPMATRIX(localmatrix);
  if (!copy) return false;
  if (!matrixstack.Push(copy))
  {
    delete copy;
    return false;
  }
  position.Set(0.0f, 0.0f, 0.0f);
  rotation.Set(0.0f, 0.0f, 0.0f);
  scale.Set(1.0f, 1.0f, 1.0f);
  localmatrix.LoadIdentity();

  // Modes 0 and 1 rebuild only the terms whose values change and reuse the
  // others, so the kept terms must match the reset values too; otherwise the
  // next rebuild would apply the pushed translation, rotation or scale again.
  // No flag is set: the local matrix stays the identity until a change.
  translationmatrix.LoadIdentity();
  scalematrix.LoadIdentity();
  rotationxmatrix.LoadIdentity();
  rotationymatrix.LoadIdentity();
  rotationzmatrix.LoadIdentity();
  rotationproduct.LoadIdentity();
  rotationcache.Set(0.0f, 0.0f, 0.0f);
  if (transformmode != GRPNODE_TRANSFORMMODE_PIVOTS)
  {
    // [Pre x] Rz x Ry x Rx [x Post] at rotation 0.
    if (prerotationpresent)
    {
      rotationmatrix = prerotationmatrix;
    }
    else
    {
      rotationmatrix.LoadIdentity();
    }
    if (postrotationpresent) rotationmatrix.GetMultiplication(&rotationmatrix, &postrotationmatrix);
  }
  return true;
}

GRPMATRIX GRPNODE::PopMatrix()
{
  GRPMATRIX* top = matrixstack.Pop();
  // Nothing was pushed, so the identity comes back, as the header states.
  if (!top) return GRPMATRIX(1);
  // The result is copied out before the stacked copy is freed; the node's own local matrix is not
  // restored.
  GRPMATRIX result(*top);
  delete top;
  return result;
}

GRPMATRIX GRPNODE::GetStackedMatrix()
{
  return *matrixstack.GetComposition() * localmatrix;
}

XVECTOR<GRPNODE*>* GRPNODE::GetRegistry()
{
  if (!registry)
  {
    registry = new XVECTOR<GRPNODE*>();
    // Duplicates refused, so adding the same node twice fails.
    registry->SetAllowDuplicates(false);
  }
  return registry;
}

GRPNODE* GRPNODE::CreateNode()
{
  GRPNODE* node = new (std::nothrow) GRPNODE();
  if (!node) return nullptr;
  // A node that cannot be registered is freed at once, so the caller never holds an unregistered
  // one.
  if (!GetRegistry()->Add(node))
  {
    delete node;
    return nullptr;
  }
  return node;
}

bool GRPNODE::DeleteNode(GRPNODE* node)
{
  XVECTOR<GRPNODE*>* nodes = GetRegistry();
  // Null pointers and nodes not found in the registry are left alone, and the call still returns
  // true.
  if (!node || nodes->Find(node) < 0) return true;
  // Removed from the registry before deletion, so the registry holds no freed pointer while the
  // destructor publishes its notice.
  nodes->Delete(node);
  delete node;
  return true;
}

void GRPNODE::DeleteAllNodes()
{
  XVECTOR<GRPNODE*>* nodes = GetRegistry();
  nodes->DeleteContents();
  nodes->DeleteAll();
}
