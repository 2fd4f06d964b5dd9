/*
 * Runs GRPELEMENT without OpenGL: FAKERENDERSERVICES hands out programs and textures with chosen
 * ids, and TRACERECORDER captures trace messages. MakeMesh gives vertices distinct x values and
 * wraps its indices, so merged and copied data can be checked by value. The tests cover how
 * elements are compared and listed, how instances share a mesh and get copies when the owner goes,
 * the notices an element sends, merging with its index shift and 16-bit limit, baking node
 * transforms into vertices, and visibility, transparency and bounding boxes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FakeRenderServices.h"
#include "TraceRecorder.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"

namespace
{
// A mesh of n vertices at x = base + i and indices 0 .. count - 1 (mod n).
GRPMESH* MakeMesh(uint32_t n, uint32_t count, float base = 0.0f)
{
  GRPMESH* mesh = new GRPMESH();
  // The arrays are value-initialised, so every field not set below is zero. Each normal is (0, 1,
  // 0), which the transform test rotates.
  GRPVERTEX* vertices = new GRPVERTEX[n]();
  uint16_t* indices = new uint16_t[count]();
  for (uint32_t i = 0; i < n; i++)
  {
    vertices[i].position[0] = base + static_cast<float>(i);
    vertices[i].normal[1] = 1.0f;
  }
  // Indices wrap: n = 4 and count = 6 give 0, 1, 2, 3, 0, 1.
  for (uint32_t i = 0; i < count; i++) indices[i] = static_cast<uint16_t>(i % n);
  mesh->SetVertexData(vertices);
  mesh->SetNVertex(n);
  mesh->SetIndexData(indices);
  mesh->SetNIndex(count);
  return mesh;
}

struct NOTICES : public GRPOBSERVER
{
  // Records each notice's type in arrival order and always accepts it.
  bool Notify(int type, GRPSUBJECT*) override
  {
    seen.push_back(type);
    return true;
  }
  std::vector<int> seen;
};
}  // namespace

class GRPElementTest : public ::testing::Test
{
 protected:
  FAKERENDERSERVICES services;
};

TEST_F(GRPElementTest, ComparatorFollowsItsRulesInOrder)
{
  GRPNODE na;
  GRPNODE nb;
  GRPMATERIAL plain;
  GRPMATERIAL textured;
  GRPMATERIAL othertexture;
  FAKETEXTURE* low = services.MakeTexture(u"low", u"", 5);
  FAKETEXTURE* high = services.MakeTexture(u"high", u"", 9);
  FAKETEXTURE* pending = services.MakeTexture(u"pending", u"");
  // p1 and p2 get program ids 1 and 2, and low and high get texture names 5 and 9. pending gets no
  // name, which the "texture not uploaded" case relies on.
  FAKEPROGRAM* p1 = services.AddProgram("P1", 1);
  FAKEPROGRAM* p2 = services.AddProgram("P2", 2);

  // Each rule decides only when all earlier ones tie. The buffer cases give a and b programs that
  // the program rule would order the other way, so the expected result proves buffers are compared
  // first. In "buffer needs both uploaded", b's buffer is 0, so the comparison falls through to
  // programs, where p2 against p1 gives -1.
  struct CASE
  {
    const char* what;
    int pa, pb;                    // render priorities
    unsigned int va, vb;           // vertex buffers (0: not uploaded)
    FAKEPROGRAM* qa;               // programs
    FAKEPROGRAM* qb;
    bool nodea, nodeb;
    GRPMATERIAL* ma;
    GRPMATERIAL* mb;
    FAKETEXTURE* ta;               // layer 0 of ma / mb
    FAKETEXTURE* tb;
    int expected;
  } cases[] = {
      {"higher priority first", 200, 100, 0, 0, nullptr, nullptr, true, true, nullptr, nullptr, nullptr, nullptr, 1},
      {"lower priority after", 50, 100, 0, 0, nullptr, nullptr, true, true, nullptr, nullptr, nullptr, nullptr, -1},
      {"greater buffer first", 100, 100, 7, 3, p2, p1, true, true, nullptr, nullptr, nullptr, nullptr, 1},
      {"smaller buffer after", 100, 100, 3, 7, p1, p2, true, true, nullptr, nullptr, nullptr, nullptr, -1},
      {"buffer needs both uploaded", 100, 100, 7, 0, p2, p1, true, true, nullptr, nullptr, nullptr, nullptr, -1},
      {"lower program id first", 100, 100, 0, 0, p1, p2, true, true, nullptr, nullptr, nullptr, nullptr, 1},
      {"higher program id after", 100, 100, 0, 0, p2, p1, true, true, nullptr, nullptr, nullptr, nullptr, -1},
      {"listed without node", 100, 100, 0, 0, nullptr, nullptr, true, false, nullptr, nullptr, nullptr, nullptr, -1},
      {"candidate without node", 100, 100, 0, 0, nullptr, nullptr, false, true, nullptr, nullptr, nullptr, nullptr, -1},
      {"material before none", 100, 100, 0, 0, nullptr, nullptr, true, true, &plain, nullptr, nullptr, nullptr, 1},
      {"none before material", 100, 100, 0, 0, nullptr, nullptr, true, true, nullptr, &plain, nullptr, nullptr, -1},
      {"texture before none", 100, 100, 0, 0, nullptr, nullptr, true, true, &textured, &plain, low, nullptr, 1},
      {"none before texture", 100, 100, 0, 0, nullptr, nullptr, true, true, &plain, &textured, nullptr, low, -1},
      {"texture not uploaded", 100, 100, 0, 0, nullptr, nullptr, true, true, &textured, &othertexture, pending, low, -1},
      {"smaller texture name first", 100, 100, 0, 0, nullptr, nullptr, true, true, &textured, &othertexture, low, high, 1},
      {"greater texture name after", 100, 100, 0, 0, nullptr, nullptr, true, true, &textured, &othertexture, high, low, -1},
      {"same texture goes on", 100, 100, 0, 0, nullptr, nullptr, true, true, &textured, &othertexture, low, low, -1},
  };
  // Compare returns 1 when a goes first and -1 otherwise, ties included. The same texture, and an
  // element compared with itself, both give -1.
  GRPELEMENT::COMPARATOR comparator;
  for (const CASE& c : cases)
  {
    GRPELEMENT a;
    GRPELEMENT b;
    a.SetRenderPriority(c.pa);
    b.SetRenderPriority(c.pb);
    a.SetMesh(MakeMesh(3, 3));
    b.SetMesh(MakeMesh(3, 3));
    a.GetMesh()->SetVertexBufferName(c.va);
    b.GetMesh()->SetVertexBufferName(c.vb);
    a.GetMesh()->SetBuffersReady(c.va != 0);
    b.GetMesh()->SetBuffersReady(c.vb != 0);
    if (c.qa) a.SetProgram(c.qa->Get());
    if (c.qb) b.SetProgram(c.qb->Get());
    // Layers left from the previous case are cleared, and both nodes are reset to no material
    // before this case's own, which may be null.
    textured.GetLayers()->DeleteAll();
    othertexture.GetLayers()->DeleteAll();
    if (c.ta) c.ma->AddLayer(0, c.ta->Get());
    if (c.tb) c.mb->AddLayer(0, c.tb->Get());
    na.SetMaterial(nullptr);
    nb.SetMaterial(nullptr);
    na.SetMaterial(c.ma);
    nb.SetMaterial(c.mb);
    if (c.nodea) a.SetNode(&na);
    if (c.nodeb) b.SetNode(&nb);
    EXPECT_EQ(c.expected, comparator.Compare(&a, &b)) << c.what;
    EXPECT_EQ(-1, comparator.Compare(&a, &a)) << c.what;
  }
  textured.GetLayers()->DeleteAll();
  othertexture.GetLayers()->DeleteAll();
  // The textures are deleted by name once no material layer holds them.
  for (FAKETEXTURE* t : {low, high, pending}) services.DeleteTexture(t->Get());
}

TEST_F(GRPElementTest, OrderedListRunsFromHighestPriority)
{
  GRPELEMENT elements[4];
  const int priorities[4] = {100, 300, 100, 200};
  // Add keeps the list sorted, so priorities 100, 300, 100, 200 come out as 300, 200, then the two
  // 100s.
  GRPELEMENTLIST list;
  for (int c = 0; c < 4; c++)
  {
    elements[c].SetRenderPriority(priorities[c]);
    ASSERT_TRUE(list.Add(&elements[c]));
  }
  std::vector<GRPELEMENT*> order;
  for (XLISTDATA<GRPELEMENT*>* node = list.GetFirstNode(); node; node = node->next) order.push_back(node->element);
  ASSERT_EQ(4u, order.size());
  EXPECT_EQ(&elements[1], order[0]);
  EXPECT_EQ(&elements[3], order[1]);
  // Equal keys keep their insertion order: the later one is appended.
  EXPECT_EQ(&elements[0], order[2]);
  EXPECT_EQ(&elements[2], order[3]);
}

TEST_F(GRPElementTest, InstancesShareAndSurviveTheirOwner)
{
  GRPELEMENT* owner = new GRPELEMENT();
  // The owner's mesh has vertices at x = 5..8, indices 0, 1, 2, 3, 0, 1 and one face.
  owner->SetMesh(MakeMesh(4, 6, 5.0f));
  owner->GetMesh()->GetFaces()->Add(new GRPFACE());
  GRPELEMENT first;
  GRPELEMENT second;
  ASSERT_TRUE(first.ReferenceMesh(owner));
  ASSERT_TRUE(second.ReferenceMesh(owner));
  EXPECT_TRUE(first.IsInstance());
  EXPECT_EQ(owner->GetMesh(), first.GetMesh());
  EXPECT_EQ(owner->GetMesh(), second.GetMesh());
  // An element cannot reference its own mesh.
  EXPECT_FALSE(first.ReferenceMesh(&first));

  GRPMESH* shared = owner->GetMesh();
  // Deleting the owner gives each instance a separate copy of the vertex and index data, checked
  // by value (vertex 3 at 8, index 5 equal to 1). Faces are not copied, and neither element stays
  // an instance.
  delete owner;
  for (GRPELEMENT* instance : {&first, &second})
  {
    ASSERT_NE(nullptr, instance->GetMesh());
    EXPECT_NE(shared, instance->GetMesh());
    EXPECT_FALSE(instance->IsInstance());
    ASSERT_EQ(4u, instance->GetMesh()->GetNVertex());
    ASSERT_EQ(6u, instance->GetMesh()->GetNIndex());
    EXPECT_FLOAT_EQ(8.0f, instance->GetMesh()->GetVertexData()[3].position[0]);
    EXPECT_EQ(1u, instance->GetMesh()->GetIndexData()[5]);
    EXPECT_EQ(0u, instance->GetMesh()->GetFaces()->GetSize());
  }
  EXPECT_NE(first.GetMesh(), second.GetMesh());
}

TEST_F(GRPElementTest, NoticesOfProgramPriorityAndDeletion)
{
  NOTICES watcher;
  GRPELEMENT* element = new GRPELEMENT();
  element->AddObserver(&watcher);
  FAKEPROGRAM* program = services.AddProgram("P", 5);
  // Setting the same program twice still sends two notices of one type, and the priority change
  // sends another. Deletion may add more, hence at least three.
  element->SetProgram(program->Get());
  element->SetProgram(program->Get());
  element->SetRenderPriority(3);
  delete element;
  ASSERT_GE(watcher.seen.size(), 3u);
  EXPECT_EQ(9, watcher.seen[0]);
  EXPECT_EQ(9, watcher.seen[1]);
  EXPECT_EQ(2, watcher.seen[2]);
}

TEST_F(GRPElementTest, MergeAppendsVerticesAndShiftsIndices)
{
  GRPELEMENT a;
  GRPELEMENT b;
  // a has x 0..2 and b has x 10..12. b's indices 0..2 shift by a's three vertices to 3..5, so the
  // merged list runs 0 to 5 and vertex 4 is b's vertex 1, at x 11.
  a.SetMesh(MakeMesh(3, 3));
  b.SetMesh(MakeMesh(3, 3, 10.0f));
  a.GetMesh()->SetBuffersReady(true);
  ASSERT_TRUE(a.Merge(&b));
  ASSERT_EQ(6u, a.GetMesh()->GetNVertex());
  ASSERT_EQ(6u, a.GetMesh()->GetNIndex());
  for (uint16_t i = 0; i < 6; i++) EXPECT_EQ(i, a.GetMesh()->GetIndexData()[i]);
  EXPECT_FLOAT_EQ(11.0f, a.GetMesh()->GetVertexData()[4].position[0]);
  // Merging clears the buffers-ready flag set above, so the grown mesh is uploaded again. It
  // leaves b's mesh unchanged.
  EXPECT_FALSE(a.GetMesh()->AreBuffersReady());
  EXPECT_EQ(6, a.GetMesh()->GetIndexCounter());
  EXPECT_EQ(3u, b.GetMesh()->GetNVertex());
}

TEST_F(GRPElementTest, MergeRefusesWhatSixteenBitIndicesCannotHold)
{
  TRACERECORDER trace;
  GRPELEMENT a;
  GRPELEMENT b;
  // 60000 + 5537 = 65537 vertices would need index 65536, one past 16 bits, so the merge is
  // refused and a keeps its 60000 vertices.
  a.SetMesh(MakeMesh(60000, 3));
  b.SetMesh(MakeMesh(5537, 3));
  EXPECT_FALSE(a.Merge(&b));
  EXPECT_EQ(60000u, a.GetMesh()->GetNVertex());
  EXPECT_TRUE(trace.Has(u"vertices do not fit 16-bit indices"));
  // 65536 vertices fit: the last one is index 65535.
  b.SetMesh(MakeMesh(5536, 5536));
  // b's last index, 5535, shifted by 60000, gives 65535.
  EXPECT_TRUE(a.Merge(&b));
  EXPECT_EQ(65535u, a.GetMesh()->GetIndexData()[a.GetMesh()->GetNIndex() - 1]);
}

TEST_F(GRPElementTest, MergeOfAnInstanceBakesItsNode)
{
  GRPELEMENT owner;
  owner.SetMesh(MakeMesh(3, 3));
  GRPNODE node;
  node.SetPosition(0.0f, 5.0f, 0.0f);
  GRPELEMENT instance;
  instance.SetNode(&node);
  // The instance has no mesh of its own. Merging it copies the owner's vertices into target slots
  // 3 to 5, with the instance node's 5 in y applied.
  instance.ReferenceMesh(&owner);
  GRPELEMENT target;
  target.SetMesh(MakeMesh(3, 3));
  ASSERT_TRUE(target.Merge(&instance));
  EXPECT_FLOAT_EQ(5.0f, target.GetMesh()->GetVertexData()[3].position[1]);
  // The owner's own vertices are untouched.
  EXPECT_FLOAT_EQ(0.0f, owner.GetMesh()->GetVertexData()[0].position[1]);
}

TEST_F(GRPElementTest, BakingTheNodeMovesTheVertices)
{
  GRPNODE node;
  node.SetPosition(1.0f, 2.0f, 3.0f);
  node.SetRotation(0.0f, 0.0f, 90.0f);
  node.SetScale(2.0f);
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MakeMesh(2, 3));
  // Vertex 1 at (1, 0, 0) with normal (0, 1, 0).
  ASSERT_TRUE(element.ApplyNodeTransform());
  const GRPVERTEX& v = element.GetMesh()->GetVertexData()[1];
  EXPECT_NEAR(1.0f, v.position[0], 1e-5);
  EXPECT_NEAR(4.0f, v.position[1], 1e-5);
  EXPECT_NEAR(3.0f, v.position[2], 1e-5);
  EXPECT_NEAR(-1.0f, v.normal[0], 1e-5);
  EXPECT_NEAR(0.0f, v.normal[1], 1e-5);
  EXPECT_FLOAT_EQ(0.0f, node.GetPosition()->x);
  EXPECT_FLOAT_EQ(0.0f, node.GetRotation()->z);
  EXPECT_FLOAT_EQ(1.0f, node.GetScale()->x);

  GRPNODE moved;
  moved.SetPosition(0.0f, 0.0f, -4.0f);
  GRPELEMENT other;
  other.SetMesh(MakeMesh(2, 3));
  // ApplyTransform fails without a node. With one, it bakes the node's z of -4 and resets the node
  // the same way.
  EXPECT_FALSE(other.ApplyTransform(true));
  other.SetNode(&moved);
  ASSERT_TRUE(other.ApplyTransform(true));
  EXPECT_FLOAT_EQ(-4.0f, other.GetMesh()->GetVertexData()[1].position[2]);
  EXPECT_FLOAT_EQ(0.0f, moved.GetPosition()->z);
}

TEST_F(GRPElementTest, VisibilityTransparencyAndBox)
{
  GRPELEMENT element;
  // An element counts as visible only with a node, and with both its own flag and the node's set.
  EXPECT_FALSE(element.IsVisible());
  GRPNODE node;
  element.SetNode(&node);
  EXPECT_TRUE(element.IsVisible());
  element.SetVisible(false);
  EXPECT_FALSE(element.IsVisible());
  element.SetVisible(true);
  node.SetVisible(false);
  EXPECT_FALSE(element.IsVisible());
  node.SetVisible(true);

  // Blending makes the element transparent, except with blending mode 1. A node material with
  // transparency 0.5 makes it transparent again.
  EXPECT_FALSE(element.IsTransparent());
  element.SetBlending(true);
  EXPECT_TRUE(element.IsTransparent());
  element.SetBlendingMode(1);
  EXPECT_FALSE(element.IsTransparent());
  GRPMATERIAL glass;
  glass.GetAttributes()->SetTransparency(0.5f);
  node.SetMaterial(&glass);
  EXPECT_TRUE(element.IsTransparent());

  element.SetMesh(MakeMesh(4, 6, -2.0f));
  element.GetMesh()->GetVertexData()[2].position[2] = 7.0f;
  // Vertices at x -2..1 and z 0, with one raised to 7, give width 3 and depth 7.
  element.UpdateBoundingBox();
  GRPBB* box = element.GetBoundingBox();
  EXPECT_FLOAT_EQ(-2.0f, box->min.x);
  EXPECT_FLOAT_EQ(1.0f, box->max.x);
  EXPECT_FLOAT_EQ(7.0f, box->max.z);
  EXPECT_FLOAT_EQ(3.0f, box->width);
  EXPECT_FLOAT_EQ(7.0f, box->depth);
  // A fixed box ignores later updates, so moving a vertex to -50 leaves min.x at -2.
  box->SetFixed(true);
  element.GetMesh()->GetVertexData()[0].position[0] = -50.0f;
  element.UpdateBoundingBox();
  EXPECT_FLOAT_EQ(-2.0f, box->min.x);
}
