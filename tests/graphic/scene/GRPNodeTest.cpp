/*
 * Tests GRPNODE's default state and how each transform mode composes translation, rotation, scale,
 * pre and post rotation, pivots and offsets into the local matrix. They also cover world matrices
 * through parent chains, refusal of cyclic parent links with a traced error, visibility
 * inheritance, animated property writes and forwarding, the matrix stack, copying, the static
 * registry and counters, and a parent destroyed before its child. Expected matrices are products
 * of reference terms built with GRPMATRIX's own builders, compared element by element within a
 * tolerance. Tests usually set values, call BuildPivotMatrices where the mode needs it, then
 * UpdateLocalMatrix, and only then read matrices.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "GRPMaterial.h"
#include "GRPNode.h"
#include "TraceRecorder.h"

namespace
{
// Checks each of the 16 elements on its own, so a failure names the label and the element index; a
// tolerance of 0 demands exact equality.
void ExpectMatrixNear(const GRPMATRIX& actual, const GRPMATRIX& expected, float tolerance, const std::string& what)
{
  for (int c = 0; c < 16; c++) EXPECT_NEAR(actual.m[c], expected.m[c], tolerance) << what << " element " << c;
}

// Each helper wraps one GRPMATRIX builder so expectations read as T * R * S products. Inverse
// takes its argument by value and inverts that copy, leaving the caller's matrix untouched.
GRPMATRIX Translation(float x, float y, float z)
{
  GRPMATRIX m;
  m.BuildTranslation(x, y, z);
  return m;
}
GRPMATRIX Scale(float x, float y, float z)
{
  GRPMATRIX m;
  m.BuildScale(x, y, z);
  return m;
}
GRPMATRIX Rotation(float x, float y, float z)
{
  GRPMATRIX m;
  m.BuildRotation(GRPVECTOR(x, y, z));
  return m;
}
GRPMATRIX Inverse(GRPMATRIX m)
{
  m.Inverse();
  return m;
}

// Records every forwarded animated write: a call count plus the last property, value and base
// value. The channel is ignored, and the call always reports success.
class COUNTINGANIMABLE : public GRPINTERFACEANIMABLE
{
 public:
  bool SetAnimatedValue(int property, int channel, double value, double basevalue) override
  {
    calls++;
    lastproperty = property;
    lastvalue = value;
    lastbase = basevalue;
    return true;
  }
  int calls = 0;
  int lastproperty = 0;
  double lastvalue = 0;
  double lastbase = 0;
};
}  // namespace

TEST(GRPNODE, NewNode)
{
  // A new node starts dirty, so its first UpdateLocalMatrix really rebuilds. Both matrices start
  // as the identity, scale is (1, 1, 1), there is no parent, and inherited visibility is on.
  GRPNODE node;
  EXPECT_EQ(node.GetName()->Compare(u"unnassigned"), 0);
  ExpectMatrixNear(*node.GetLocalMatrix(), GRPMATRIX::IDENTITY, 0, "local");
  ExpectMatrixNear(*node.GetWorldMatrix(), GRPMATRIX::IDENTITY, 0, "world");
  EXPECT_TRUE(node.IsVisible());
  EXPECT_EQ(node.GetPosition()->GetLength(), 0);
  EXPECT_EQ(node.GetScale()->x, 1);
  EXPECT_EQ(node.GetScale()->z, 1);
  EXPECT_TRUE(node.IsDirty());
  EXPECT_EQ(node.GetParent(), nullptr);
  EXPECT_EQ(node.GetTag(), 0);
  EXPECT_TRUE(node.GetVisibilityInheritance());
}

TEST(GRPNODE, LocalMatrixAndUpdateCount)
{
  GRPNODE node;
  node.SetPosition(1, 2, 3);
  node.UpdateLocalMatrix();
  // The translation occupies elements 12, 13 and 14 of the 16-element array.
  EXPECT_EQ(node.GetLocalMatrix()->m[12], 1);
  EXPECT_EQ(node.GetLocalMatrix()->m[13], 2);
  EXPECT_EQ(node.GetLocalMatrix()->m[14], 3);
  EXPECT_FALSE(node.IsDirty());

  // The node is clean now, so a second update must neither bump the static update count nor alter
  // the matrix; only real rebuilds are counted.
  const uint64_t count = GRPNODE::GetUpdateCount();
  const GRPMATRIX before = *node.GetLocalMatrix();
  node.UpdateLocalMatrix();
  EXPECT_EQ(GRPNODE::GetUpdateCount(), count);
  ExpectMatrixNear(*node.GetLocalMatrix(), before, 0, "unchanged");

  // A 90 degree turn about x maps (0, 1, 0) onto (0, 0, 1), up to float error.
  GRPNODE turned;
  turned.SetRotation(90, 0, 0);
  turned.UpdateLocalMatrix();
  GRPVECTOR p = turned.GetLocalMatrix()->TransformPoint(0, 1, 0);
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, 0, 1e-6);
  EXPECT_NEAR(p.z, 1, 1e-6);
}

TEST(GRPNODE, EveryTransformModeComposesItsTerms)
{
  // setup configures a fresh node; local and rotation are the expected results of GetLocalMatrix
  // and GetRotationMatrix after one UpdateLocalMatrix.
  struct CASE
  {
    const char* name;
    std::function<void(GRPNODE&)> setup;
    GRPMATRIX local;
    GRPMATRIX rotation;
  };
  // Reference terms use the same numbers that common, pivots and the pre and post setters pass, so
  // each case's expectation is a plain product of them.
  const GRPMATRIX T = Translation(1, -2, 3), S = Scale(2, 0.5f, 1.5f), R = Rotation(10, 20, 30);
  const GRPMATRIX Pre = Rotation(-15, 5, 40), Post = Rotation(25, -35, 10);
  const GRPMATRIX Roff = Translation(0.5f, 0, -1), Rp = Translation(-2, 1, 0.25f);
  const GRPMATRIX Soff = Translation(0, 3, 0), Sp = Translation(1, 1, -1);

  auto common = [](GRPNODE& n) {
    n.SetPosition(1, -2, 3);
    n.SetRotation(10, 20, 30);
    n.SetScale(2, 0.5f, 1.5f);
  };
  // Mode 2 is selected before the rotation and scaling offsets and pivots are set;
  // BuildPivotMatrices is left to each case.
  auto pivots = [&](GRPNODE& n) {
    common(n);
    n.SetTransformMode(2);
    n.SetRotationOffset(0.5f, 0, -1);
    n.SetRotationPivot(-2, 1, 0.25f);
    n.SetScalingOffset(0, 3, 0);
    n.SetScalingPivot(1, 1, -1);
  };
  const CASE cases[] = {
    {"mode 0", common, T * R * S, R},
    {"mode 0 with pre and post built in mode 1",
     [&](GRPNODE& n) {
       common(n);
       n.SetPreRotation(-15, 5, 40);
       n.SetPostRotation(25, -35, 10);
       // Pre and post rotation are built by BuildPivotMatrices while in mode 1; switching back to
       // mode 0 afterwards still gives T * Pre * R * Post * S.
       n.SetTransformMode(1);
       n.BuildPivotMatrices();
       n.SetTransformMode(0);
     },
     T * Pre * R * Post * S, Pre * R * Post},
    {"mode 1 with pre and post",
     [&](GRPNODE& n) {
       common(n);
       // Here the mode comes before the pre and post values; BuildPivotMatrices runs last in both
       // mode 1 cases.
       n.SetTransformMode(1);
       n.SetPreRotation(-15, 5, 40);
       n.SetPostRotation(25, -35, 10);
       n.BuildPivotMatrices();
     },
     T * Pre * R * Post * S, Pre * R * Post},
    {"mode 2 without pre and post",
     [&](GRPNODE& n) {
       // Mode 2 expects T * Roff * Rp * R * Rp⁻¹ * Soff * Sp * S * Sp⁻¹. The rotation matrix is
       // expected to be the tail from R through Sp, and with pre and post present it starts at R *
       // Post, without Pre.
       pivots(n);
       n.BuildPivotMatrices();
     },
     T * Roff * Rp * R * Inverse(Rp) * Soff * Sp * S * Inverse(Sp), R * Inverse(Rp) * Soff * Sp},
    {"mode 2 with pre and post",
     [&](GRPNODE& n) {
       pivots(n);
       n.SetPreRotation(-15, 5, 40);
       n.SetPostRotation(25, -35, 10);
       n.BuildPivotMatrices();
     },
     T * Roff * Rp * Pre * R * Post * Inverse(Rp) * Soff * Sp * S * Inverse(Sp),
     R * Post * Inverse(Rp) * Soff * Sp},
  };
  // Each case gets its own node; 1e-5 absorbs float error accumulated over products of up to
  // eleven matrices.
  for (const CASE& c : cases)
  {
    GRPNODE node;
    c.setup(node);
    node.UpdateLocalMatrix();
    ExpectMatrixNear(*node.GetLocalMatrix(), c.local, 1e-5f, c.name);
    ExpectMatrixNear(*node.GetRotationMatrix(), c.rotation, 1e-5f, std::string(c.name) + " rotation");
  }
}

TEST(GRPNODE, IncrementalRebuildsMatchAFreshNode)
{
  // Mode 0 rebuilds only the changed terms and axes; after a series of
  // changes it must agree with a node built from scratch.
  for (int mode : {0, 1, 2})
  {
    // The node reaches its final state through partial rebuilds: rotation y alone changes to 55,
    // animated scaling channel 3 sets z to 4, and animated translation channel 1 sets x to -5. The
    // fresh node is set straight to position (-5, 2, 3), rotation (10, 55, 30) and scale (1, 1,
    // 4).
    GRPNODE node;
    node.SetTransformMode(mode);
    node.BuildPivotMatrices();
    node.SetPosition(1, 2, 3);
    node.SetRotation(10, 20, 30);
    node.UpdateLocalMatrix();
    node.SetRotation(10, 55, 30);  // only y changes
    node.UpdateLocalMatrix();
    node.SetAnimatedValue(GRPNODE_PROPERTY_SCALING, 3, 4.0, 0);
    node.UpdateLocalMatrix();
    node.SetAnimatedValue(GRPNODE_PROPERTY_TRANSLATION, 1, -5.0, 0);
    node.UpdateLocalMatrix();

    GRPNODE fresh;
    fresh.SetTransformMode(mode);
    fresh.BuildPivotMatrices();
    fresh.SetPosition(-5, 2, 3);
    fresh.SetRotation(10, 55, 30);
    fresh.SetScale(1, 1, 4);
    fresh.UpdateLocalMatrix();
    ExpectMatrixNear(*node.GetLocalMatrix(), *fresh.GetLocalMatrix(), 1e-6f, "mode " + std::to_string(mode));
  }
}

TEST(GRPNODE, GeometricMatrixInMode1)
{
  // In mode 1, BuildPivotMatrices composes the geometric values as T * R * S into the geometric
  // matrix. A node with none set reports no geometric transform and keeps the identity.
  GRPNODE node;
  node.SetTransformMode(1);
  node.SetGeometricTranslation(1, 2, 3);
  node.SetGeometricRotation(0, 90, 0);
  node.SetGeometricScaling(2, 2, 2);
  node.BuildPivotMatrices();
  EXPECT_TRUE(node.HasGeometricTransform());
  ExpectMatrixNear(*node.GetGeometricMatrix(), Translation(1, 2, 3) * Rotation(0, 90, 0) * Scale(2, 2, 2), 1e-6f,
                   "geometric");

  GRPNODE plain;
  plain.SetTransformMode(1);
  plain.BuildPivotMatrices();
  EXPECT_FALSE(plain.HasGeometricTransform());
  ExpectMatrixNear(*plain.GetGeometricMatrix(), GRPMATRIX::IDENTITY, 0, "none present");

  // Outside mode 1 the geometric matrix stays the identity.
  node.SetTransformMode(0);
  node.BuildPivotMatrices();
  ExpectMatrixNear(*node.GetGeometricMatrix(), GRPMATRIX::IDENTITY, 0, "mode 0");
}

TEST(GRPNODE, WorldMatricesThroughParents)
{
  // Chain root <- middle <- leaf. The root is moved and turned about z, the middle uses mode 2
  // with a rotation pivot at (1, 0, 0), and the leaf is scaled by 3.
  GRPNODE root, middle, leaf;
  root.SetPosition(10, 0, 0);
  root.SetRotation(0, 0, 90);
  middle.SetTransformMode(2);
  middle.SetRotationPivot(1, 0, 0);
  middle.BuildPivotMatrices();
  middle.SetPosition(0, 5, 0);
  middle.SetRotation(0, 30, 0);
  leaf.SetScale(3);
  leaf.SetPosition(1, 1, 1);
  ASSERT_TRUE(middle.SetParent(&root));
  ASSERT_TRUE(leaf.SetParent(&middle));

  // Local matrices are rebuilt first. A single UpdateWorldMatrix on the leaf is then expected to
  // refresh the middle as well, giving world = root local * middle local * leaf local.
  for (GRPNODE* n : {&root, &middle, &leaf}) n->UpdateLocalMatrix();
  leaf.UpdateWorldMatrix();
  const GRPMATRIX expectedmiddle = *root.GetLocalMatrix() * *middle.GetLocalMatrix();
  ExpectMatrixNear(*middle.GetWorldMatrix(), expectedmiddle, 1e-5f, "middle");
  ExpectMatrixNear(*leaf.GetWorldMatrix(), expectedmiddle * *leaf.GetLocalMatrix(), 1e-5f, "leaf");
  // A root's world matrix is its local matrix.
  EXPECT_EQ(root.GetWorldMatrix(), root.GetLocalMatrix());

  // Moving the root recomposes the leaf at its next world update.
  root.SetPosition(-4, 2, 0);
  // Only the root's local matrix is rebuilt; the leaf's world update alone must pick up the new
  // root position.
  root.UpdateLocalMatrix();
  leaf.UpdateWorldMatrix();
  ExpectMatrixNear(*leaf.GetWorldMatrix(), *root.GetLocalMatrix() * *middle.GetLocalMatrix() * *leaf.GetLocalMatrix(),
                   1e-5f, "after moving the root");
  // GetWorldPosition is the world matrix applied to the origin, and the node's TransformPoint
  // applies the world matrix.
  GRPVECTOR origin = leaf.GetWorldPosition();
  GRPVECTOR expected = leaf.GetWorldMatrix()->TransformPoint(0, 0, 0);
  EXPECT_FLOAT_EQ(origin.x, expected.x);
  GRPVECTOR p = leaf.TransformPoint(GRPVECTOR(1, 0, 0));
  GRPVECTOR q = leaf.GetWorldMatrix()->TransformPoint(1, 0, 0);
  EXPECT_FLOAT_EQ(p.y, q.y);
}

TEST(GRPNODE, LinksThatWouldMakeACycleAreRefused)
{
  // trace collects the text and level of each trace line written while it exists.
  TRACERECORDER trace;
  GRPNODE a, b, c;
  a.SetName(u"a");
  // A null parent is refused without writing any trace.
  EXPECT_FALSE(a.SetParent(nullptr));
  EXPECT_TRUE(trace.lines.empty());

  // Self link.
  EXPECT_FALSE(a.SetParent(&a));
  EXPECT_EQ(a.GetParent(), nullptr);
  // The message carries the node's address, cast to unsigned int and printed with %x, followed by
  // the node name.
  XSTRING expected;
  expected.Format(u"Error: recursive linking detected on node: %x a",
                  static_cast<unsigned int>(reinterpret_cast<uintptr_t>(&a)));
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_TRUE(trace.Has(expected.Get()));
  EXPECT_EQ(trace.levels[0], 0x84);
  // A node whose name is emptied is reported with " unknown " in place of a name.
  GRPNODE nameless;
  nameless.GetName()->Empty();
  nameless.SetParent(&nameless);
  EXPECT_TRUE(trace.Has(u" unknown "));
  trace.lines.clear();

  // a <- b <- c, then closing the loop at any point fails and changes nothing.
  ASSERT_TRUE(b.SetParent(&a));
  ASSERT_TRUE(c.SetParent(&b));
  a.SetDirty(false);
  // Each of these three links would close a loop. Each is refused with exactly one trace line, and
  // parents and attachment counts stay as before.
  EXPECT_FALSE(a.SetParent(&c));
  EXPECT_FALSE(a.SetParent(&b));
  EXPECT_FALSE(b.SetParent(&c));
  EXPECT_EQ(trace.lines.size(), 3u);
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_EQ(b.GetParent(), &a);
  EXPECT_EQ(c.GetParent(), &b);
  EXPECT_EQ(b.GetAttachmentCount(), 1);
  EXPECT_EQ(c.GetAttachmentCount(), 0);

  // The attachable form refuses the same links silently.
  static_cast<GRPATTACHEABLE&>(a).SetParent(&c);
  EXPECT_EQ(a.GetParent(), nullptr);

  // Walks up the chain end.
  c.UpdateWorldMatrix();
  EXPECT_TRUE(c.IsVisible());

  // Moving a subtree elsewhere is fine.
  GRPNODE d;
  // Re-parenting b under d detaches it from a, leaving a with no attachments. a under c is then no
  // cycle, because c's chain now ends at d.
  EXPECT_TRUE(b.SetParent(&d));
  EXPECT_EQ(a.GetAttachmentCount(), 0);
  EXPECT_TRUE(a.SetParent(&c));
}

TEST(GRPNODE, VisibilityInheritance)
{
  GRPNODE parent, child;
  child.SetParent(&parent);
  // With inheritance on, a hidden parent hides the child; with it off, the child's own flag
  // decides.
  parent.SetVisible(false);
  EXPECT_FALSE(child.IsVisible());
  child.SetVisibilityInheritance(false);
  EXPECT_TRUE(child.IsVisible());
  parent.SetVisible(true);
  child.SetVisibilityInheritance(true);
  EXPECT_TRUE(child.IsVisible());

  // An animated visibility of 0.3 hides the node and 0.6 shows it; the next UpdateLocalMatrix
  // reports 0.6 as the last visibility.
  EXPECT_TRUE(child.SetAnimatedValue(GRPNODE_PROPERTY_VISIBILITY, 1, 0.3, 0));
  EXPECT_FALSE(child.IsVisible());
  EXPECT_TRUE(child.SetAnimatedValue(GRPNODE_PROPERTY_VISIBILITY, 1, 0.6, 0));
  EXPECT_TRUE(child.IsVisible());
  child.UpdateLocalMatrix();
  EXPECT_DOUBLE_EQ(child.GetLastVisibility(), 0.6);
}

TEST(GRPNODE, AnimatedValues)
{
  GRPNODE node;
  struct CASE
  {
    // Each row gives the property, channel and value written, the expected return, the vector
    // expected afterwards and the getter used to read that vector.
    int property, channel;
    double value;
    bool result;
    float x, y, z;  // the vector the property writes (after the call)
    GRPVECTOR* (GRPNODE::*vector)();
  };
  // Rows run in order on one node, so expectations accumulate; for example, the second row expects
  // (4, 5, 0) because the first wrote x = 4. Channels 1 to 3 write x to z. Position channel 4 and
  // rotation channel 0 fail without writing. A scale value of 0.00005 returns true but leaves the
  // scale unchanged even on channel 9, while 2.0 on channel 9 fails.
  const CASE cases[] = {
    {1, 1, 4, true, 4, 0, 0, &GRPNODE::GetPosition},     {1, 2, 5, true, 4, 5, 0, &GRPNODE::GetPosition},
    {1, 3, 6, true, 4, 5, 6, &GRPNODE::GetPosition},     {1, 4, 7, false, 4, 5, 6, &GRPNODE::GetPosition},
    {2, 3, 45, true, 0, 0, 45, &GRPNODE::GetRotation},   {2, 0, 9, false, 0, 0, 45, &GRPNODE::GetRotation},
    {3, 2, 2.5, true, 1, 2.5f, 1, &GRPNODE::GetScale},   {3, 1, 0.00005, true, 1, 2.5f, 1, &GRPNODE::GetScale},
    {3, 9, 0.00005, true, 1, 2.5f, 1, &GRPNODE::GetScale}, {3, 9, 2.0, false, 1, 2.5f, 1, &GRPNODE::GetScale},
  };
  for (const CASE& c : cases)
  {
    // Dirty is cleared before each write, so a successful write must set it again.
    node.SetDirty(false);
    EXPECT_EQ(node.SetAnimatedValue(c.property, c.channel, c.value, 0), c.result) << c.property << "/" << c.channel;
    GRPVECTOR* v = (node.*c.vector)();
    EXPECT_FLOAT_EQ(v->x, c.x);
    EXPECT_FLOAT_EQ(v->y, c.y);
    EXPECT_FLOAT_EQ(v->z, c.z);
    if (c.result) { EXPECT_TRUE(node.IsDirty()); }
  }

  COUNTINGANIMABLE forward;
  // Accepted writes reach each forwarder with the value and base value. The diffuse factor
  // property also lands in the material attributes, and the user value in GetUserValue. The
  // rejected property 5 write does not reach the forwarder.
  node.GetForwardList()->Add(&forward);
  EXPECT_TRUE(node.SetAnimatedValue(GRPNODE_PROPERTY_DIFFUSEFACTOR, 1, 0.25, 7));
  EXPECT_FLOAT_EQ(node.GetMaterialAttributes()->GetDiffuseFactor(), 0.25f);
  EXPECT_EQ(forward.calls, 1);
  EXPECT_EQ(forward.lastbase, 7);
  EXPECT_TRUE(node.SetAnimatedValue(GRPNODE_PROPERTY_USERVALUE, 1, 42, 3));
  EXPECT_DOUBLE_EQ(node.GetUserValue(), 42);
  EXPECT_EQ(forward.calls, 2);
  EXPECT_EQ(forward.lastproperty, 21);
  EXPECT_FALSE(node.SetAnimatedValue(5, 1, 1, 0));
  EXPECT_EQ(forward.calls, 2);
}

TEST(GRPNODE, MatrixStack)
{
  GRPNODE node;
  node.SetPosition(1, 2, 3);
  node.UpdateLocalMatrix();
  const GRPMATRIX first = *node.GetLocalMatrix();
  // PushMatrix keeps the current local matrix on the stack and resets the node to identity,
  // position 0 and a clean state.
  ASSERT_TRUE(node.PushMatrix());
  ExpectMatrixNear(*node.GetLocalMatrix(), GRPMATRIX::IDENTITY, 0, "reset");
  EXPECT_EQ(node.GetPosition()->x, 0);
  EXPECT_FALSE(node.IsDirty());

  node.SetRotation(0, 0, 90);
  node.UpdateLocalMatrix();
  // The stacked matrix is the pushed matrix times the current local matrix.
  ExpectMatrixNear(node.GetStackedMatrix(), first * *node.GetLocalMatrix(), 1e-6f, "stacked");

  GRPMATRIX popped = node.PopMatrix();
  ExpectMatrixNear(popped, first, 0, "popped");
  // Popping an empty stack yields the identity.
  ExpectMatrixNear(node.PopMatrix(), GRPMATRIX::IDENTITY, 0, "empty stack");

  // Matrices left on the stack go with the node.
  node.PushMatrix();
  node.PushMatrix();
}

TEST(GRPNODE, PushedTransformIsNotAppliedAgain)
{
  // After a push the node stands at position 0, rotation 0 and scale 1. The
  // next rebuild, whichever terms it refreshes, must give the local matrix of
  // those values, not mix in terms of the transform already on the stack.
  for (int mode : {0, 1, 2})
  {
    // A pre-rotation of 20 about z, built with the pivot matrices, is shared by node and fresh, so
    // the comparison covers modes whose rotation term includes it.
    auto setup = [mode](GRPNODE& n) {
      n.SetTransformMode(mode);
      n.SetPreRotation(0, 0, 20);
      n.BuildPivotMatrices();
    };
    GRPNODE node;
    setup(node);
    node.SetPosition(1, 2, 3);
    node.SetRotation(30, 0, 90);
    node.SetScale(2);
    node.UpdateLocalMatrix();
    const GRPMATRIX pushed = *node.GetLocalMatrix();
    ASSERT_TRUE(node.PushMatrix());

    node.SetPosition(5, 0, 0);  // only the translation changes
    node.UpdateLocalMatrix();
    GRPNODE fresh;
    setup(fresh);
    fresh.SetPosition(5, 0, 0);
    fresh.UpdateLocalMatrix();
    const std::string name = "mode " + std::to_string(mode);
    ExpectMatrixNear(*node.GetLocalMatrix(), *fresh.GetLocalMatrix(), 1e-6f, name);
    // The stack still holds the earlier transform, so stacked = pushed * the fresh local matrix.
    ExpectMatrixNear(node.GetStackedMatrix(), pushed * *fresh.GetLocalMatrix(), 1e-5f, name + " stacked");

    // A rotation of one axis later on rebuilds from the reset angles too.
    node.SetRotation(0, 0, 90);
    node.UpdateLocalMatrix();
    fresh.SetRotation(0, 0, 90);
    fresh.UpdateLocalMatrix();
    ExpectMatrixNear(*node.GetLocalMatrix(), *fresh.GetLocalMatrix(), 1e-6f, name + " rotated");
    ExpectMatrixNear(*node.GetRotationMatrix(), *fresh.GetRotationMatrix(), 1e-6f, name + " rotation");
  }
}

TEST(GRPNODE, MaterialsCopyAndRegistry)
{
  GRPMATERIAL material;
  // A transparency of 0.5 set on the material reads back as an opacity of 0.5 through the node's
  // attributes, and SetMaterial marks them changed.
  material.GetAttributes()->SetTransparency(0.5f);
  GRPNODE node;
  node.SetMaterial(&material);
  EXPECT_EQ(node.GetMaterial(), &material);
  EXPECT_FLOAT_EQ(node.GetMaterialAttributes()->GetOpacity(), 0.5f);
  EXPECT_TRUE(node.GetMaterialAttributes()->IsChanged());
  node.SetMaterial(nullptr);
  EXPECT_EQ(node.GetMaterial(), nullptr);

  GRPNODE source;
  source.SetPosition(1, 2, 3);
  source.SetScale(2);
  source.SetPreRotation(10, 0, 0);
  source.SetTransformMode(1);
  source.SetVisible(false);
  GRPNODE copy;
  // Dirty is cleared first, so the check shows that CopyFrom marks the copy dirty. It also takes
  // position, scale, pre-rotation, mode and visibility.
  copy.SetDirty(false);
  copy.CopyFrom(&source);
  EXPECT_TRUE(copy.IsDirty());
  EXPECT_EQ(copy.GetPosition()->z, 3);
  EXPECT_EQ(copy.GetScale()->y, 2);
  EXPECT_TRUE(copy.IsPreRotationPresent());
  EXPECT_EQ(copy.GetTransformMode(), 1);
  EXPECT_FALSE(copy.IsVisible());

  GRPNODE outsider;
  // The live count is read after outsider exists, so only CreateNode should move it. DeleteNode
  // reports true for an unregistered node and leaves it alone, and DeleteAllNodes empties the
  // registry and restores the count.
  const int live = GRPNODE::GetLiveCount();
  GRPNODE* registered = GRPNODE::CreateNode();
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(GRPNODE::GetLiveCount(), live + 1);
  EXPECT_GE(GRPNODE::GetRegistry()->Find(registered), 0);
  EXPECT_TRUE(GRPNODE::DeleteNode(&outsider));  // not registered: left alone
  EXPECT_TRUE(GRPNODE::DeleteNode(registered));
  EXPECT_EQ(GRPNODE::GetLiveCount(), live);
  GRPNODE::CreateNode();
  GRPNODE::CreateNode();
  GRPNODE::DeleteAllNodes();
  EXPECT_EQ(GRPNODE::GetRegistry()->GetSize(), 0u);
  EXPECT_EQ(GRPNODE::GetLiveCount(), live);
}

TEST(GRPNODE, CountsHoldWhenLoaderThreadsBuildNodes)
{
  // Scene files load on worker threads, which make and update nodes while
  // the main thread updates its own: the live and update counts stay exact.
  const int live = GRPNODE::GetLiveCount();
  const uint64_t updates = GRPNODE::GetUpdateCount();
  // Four threads each build, update and destroy 2000 nodes. Every new node is dirty, so each
  // update counts once: 8000 updates in all, and the live count ends where it began.
  const int perthread = 2000;
  std::vector<std::thread> threads;
  for (int n = 0; n < 4; n++)
  {
    threads.emplace_back([perthread] {
      for (int c = 0; c < perthread; c++)
      {
        GRPNODE node;
        node.SetPosition(1, 2, 3);
        node.UpdateLocalMatrix();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(GRPNODE::GetLiveCount(), live);
  EXPECT_EQ(GRPNODE::GetUpdateCount(), updates + 4u * perthread);
}

TEST(GRPNODE, ChildOutlivesItsParent)
{
  GRPNODE child;
  GRPNODE* parent = new GRPNODE();
  parent->SetPosition(5, 0, 0);
  ASSERT_TRUE(child.SetParent(parent));
  // Deleting the parent must clear the child's link, after which the child's world matrix is its
  // own local matrix object.
  delete parent;
  // The child no longer points at the departed parent.
  EXPECT_EQ(child.GetParent(), nullptr);
  child.UpdateLocalMatrix();
  child.UpdateWorldMatrix();
  EXPECT_TRUE(child.IsVisible());
  EXPECT_EQ(child.GetWorldMatrix(), child.GetLocalMatrix());
}
