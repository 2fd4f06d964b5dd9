/*
 * Tests GRPOBJECT and GRPOBJECTLIBRARY against fake render services and a trace recorder. The
 * cases cover merging elements into one mesh and its failures, ownership of elements and name
 * look-ups, linking animation nodes to their targets, number-mask checks, text elements built from
 * locator user data, bounding boxes, library meshes, items and instances, and the user-data
 * container. The fixture gives each test fresh services and a trace, and deletes the material
 * library singleton in TearDown so materials made by name don't leak into later tests. Tests free
 * the object's nodes with GetNodes() before returning.
 */
#include <gtest/gtest.h>

#include "FakeRenderServices.h"
#include "TraceRecorder.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationCurve.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationNode.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPObjectLibrary.h"

namespace
{
// Builds a heap mesh with n value-initialized vertices whose x equals the vertex index, plus an
// index array copied from the list. For example, MakeMesh(3, {0, 1, 2}) gives vertex x values 0, 1
// and 2.
GRPMESH* MakeMesh(uint32_t n, std::initializer_list<uint16_t> indices)
{
  GRPMESH* mesh = new GRPMESH();
  GRPVERTEX* vertices = new GRPVERTEX[n]();
  for (uint32_t i = 0; i < n; i++) vertices[i].position[0] = static_cast<float>(i);
  uint16_t* list = new uint16_t[indices.size()];
  uint32_t c = 0;
  for (uint16_t index : indices) list[c++] = index;
  mesh->SetVertexData(vertices);
  mesh->SetNVertex(n);
  mesh->SetIndexData(list);
  mesh->SetNIndex(static_cast<uint32_t>(indices.size()));
  return mesh;
}

struct WATCHER : public GRPOBSERVER
{
  // Logs every notification type and counts deletion events coming from element subjects; it
  // always returns true.
  bool Notify(int type, GRPSUBJECT* subject) override
  {
    notices.push_back(type);
    if (type == GRPSUBJECT_EVENT_DELETED && subject->GetSubjectType() == GRPELEMENT_SUBJECTTYPE) elementdeletions++;
    return true;
  }
  std::vector<int> notices;
  int elementdeletions = 0;
};
}  // namespace

class GRPObjectTest : public ::testing::Test
{
 protected:
  // The material library is a singleton, so it is deleted after each test.
  void TearDown() override { GRPMATERIALLIBRARY::DelInstance(); }
  // An element on a new node of the object.
  GRPELEMENT* AddElement(GRPOBJECT& object, const XCHAR* name, GRPMESH* mesh, float x = 0.0f)
  {
    // The element gets a node made by the object and placed at x, is linked to the given mesh, and
    // is then added to the object.
    GRPELEMENT* element = new GRPELEMENT();
    element->SetName(name);
    GRPNODE* node = object.CreateNode();
    node->SetPosition(x, 0.0f, 0.0f);
    element->SetNode(node);
    element->SetMesh(mesh);
    object.AddElement(element);
    return element;
  }
  FAKERENDERSERVICES services;
  TRACERECORDER trace;
};

TEST_F(GRPObjectTest, MergeMakesOneElementOfAll)
{
  GRPOBJECT object;
  GRPNODE root;
  object.SetNode(&root);
  GRPMATERIAL material;
  FAKEPROGRAM* program = services.AddProgram("PRG", 4);
  // The first mesh has vertices at x 0 to 2 and is placed at 10; the second has x 0 to 3 and is
  // placed at 20.
  GRPELEMENT* first = AddElement(object, u"a", MakeMesh(3, {0, 1, 2}), 10.0f);
  AddElement(object, u"b", MakeMesh(4, {0, 1, 2, 3}), 20.0f);
  first->GetNode()->SetMaterial(&material);
  first->GetNode()->GetMaterialAttributes()->SetDiffuseFactor(0.25f);
  first->SetProgram(program->Get());
  WATCHER watcher;
  first->AddObserver(&watcher);
  GRPNODE* keptnode = first->GetNode();

  ASSERT_TRUE(object.MergeElements());
  ASSERT_EQ(1u, object.GetElements()->GetSize());
  GRPELEMENT* merged = object.GetElements()->Get(0);
  GRPMESH* mesh = merged->GetMesh();
  // 3 + 4 vertices and 3 + 4 indices. The second mesh's indices are shifted by the first's 3
  // vertices, giving 0 to 6. Vertex 2 becomes 2 + 10 = 12, and vertex 6, the second mesh's vertex
  // 3, becomes 3 + 20 = 23.
  ASSERT_EQ(7u, mesh->GetNVertex());
  ASSERT_EQ(7u, mesh->GetNIndex());
  for (uint16_t i = 0; i < 7; i++) EXPECT_EQ(i, mesh->GetIndexData()[i]);
  // Each element's position is baked into its vertices.
  EXPECT_FLOAT_EQ(12.0f, mesh->GetVertexData()[2].position[0]);
  EXPECT_FLOAT_EQ(23.0f, mesh->GetVertexData()[6].position[0]);
  EXPECT_FALSE(mesh->AreBuffersReady());

  // The merged element keeps the first element's node, still under root, as the object's only
  // node. The program and material carry over, and root also receives the material and the diffuse
  // factor of 0.25.
  EXPECT_EQ(keptnode, merged->GetNode());
  EXPECT_EQ(&root, keptnode->GetParent());
  EXPECT_EQ(1u, object.GetNodes()->GetSize());
  EXPECT_EQ(program->Get(), merged->GetProgram());
  EXPECT_EQ(&material, keptnode->GetMaterial());
  EXPECT_EQ(&material, root.GetMaterial());
  EXPECT_FLOAT_EQ(0.25f, root.GetMaterialAttributes()->GetDiffuseFactor());
  // The outside observer of the old elements watches the new one.
  ASSERT_GE(watcher.notices.size(), 2u);
  EXPECT_EQ(2, watcher.notices[0]);
  EXPECT_EQ(9, watcher.notices.back());
  // The observer is removed and the kept node is detached and deleted by hand before the remaining
  // nodes are freed.
  merged->RemoveObserver(&watcher);
  static_cast<GRPATTACHEABLE*>(keptnode)->Detach();
  delete keptnode;
  object.GetNodes()->DeleteAll();
}

TEST_F(GRPObjectTest, MergeFailuresLeaveTheElements)
{
  GRPOBJECT empty;
  // An object with no elements refuses to merge.
  EXPECT_FALSE(empty.MergeElements());
  EXPECT_EQ(0u, empty.GetElements()->GetSize());

  GRPOBJECT object;
  // 40000 + 30000 = 70000 vertices exceed what 16-bit indices can address, so the merge is refused
  // with a trace and both elements stay.
  AddElement(object, u"a", MakeMesh(40000, {0}));
  AddElement(object, u"b", MakeMesh(30000, {0}));
  EXPECT_FALSE(object.MergeElements());
  EXPECT_TRUE(trace.Has(u"vertices do not fit 16-bit indices"));
  EXPECT_EQ(2u, object.GetElements()->GetSize());
  object.GetNodes()->DeleteContents();
}

TEST_F(GRPObjectTest, OwnershipAndLookUps)
{
  WATCHER watcher;
  {
    GRPOBJECT object;
    GRPELEMENT* twice = new GRPELEMENT();
    twice->SetName(u"same");
    twice->AddObserver(&watcher);
    // The same element is added twice, then another element with the same name. FindElement
    // returns the later match and FindFirstElement the earlier, and names are compared
    // case-sensitively.
    object.AddElement(twice);
    object.AddElement(twice);
    GRPELEMENT* other = new GRPELEMENT();
    other->SetName(u"same");
    object.AddElement(other);
    EXPECT_EQ(other, object.FindElement(u"same"));
    EXPECT_EQ(twice, object.FindFirstElement(u"same"));
    EXPECT_EQ(nullptr, object.FindElement(u"Same"));

    GRPNODE* n1 = object.CreateNode();
    GRPNODE* n2 = object.CreateNode();
    n1->SetName(u"twin");
    n2->SetName(u"twin");
    // Nodes from CreateNode report IsMadeByOwner. With two nodes named twin, FindNode returns the
    // later one.
    EXPECT_TRUE(n1->IsMadeByOwner());
    EXPECT_EQ(n2, object.FindNode(u"twin"));
    other->SetNode(n1);
    EXPECT_EQ(other, object.FindElementByNodeName(u"twin"));

    // CreateLight names its light "Default Light Name".
    GRPLIGHT* light = object.CreateLight();
    EXPECT_EQ(light, object.FindLight(u"Default Light Name"));
    GRPCAMERA* camera = new GRPCAMERA();
    object.GetCameras()->Add(camera);
    EXPECT_EQ(0, object.GetCameraIndex());
    // The index is stored as given; only the look-up checks the range.
    struct { int index; GRPCAMERA* active; } cameras[] = {{0, camera}, {3, nullptr}, {-1, nullptr}, {1, nullptr}};
    // With one camera, indices 3, -1 and 1 are kept as set but give no active camera.
    for (auto& row : cameras)
    {
      object.SetCameraIndex(row.index);
      EXPECT_EQ(row.index, object.GetCameraIndex());
      EXPECT_EQ(row.active, object.GetActiveCamera()) << row.index;
    }

    FAKEPROGRAM* program = services.AddProgram("OBJ", 9);
    twice->SetProgram(program->Get());
    // A null object program leaves the element's own program, while a real one reaches the other
    // element.
    object.SetProgram(nullptr);
    EXPECT_EQ(nullptr, object.GetProgram());
    EXPECT_EQ(program->Get(), twice->GetProgram());
    object.SetProgram(program->Get());
    EXPECT_EQ(program->Get(), other->GetProgram());

    // The tag reaches the elements while the object's own tag stays 0. Hiding the object sets
    // element visibility to 0.
    object.SetTag(77);
    EXPECT_EQ(77, other->GetTag());
    EXPECT_EQ(0, object.GetTag());
    object.SetVisible(false);
    EXPECT_FLOAT_EQ(0.0f, other->GetVisibility());

    object.GetNodes()->DeleteContents();
  }
  // The element listed twice went once (a second delete would also be
  // caught by the address sanitizer).
  EXPECT_EQ(1, watcher.elementdeletions);
}

TEST_F(GRPObjectTest, LinkAnimationsByNameInSearchOrder)
{
  GRPOBJECT object;
  // A node and a light share the name "shared"; "lamp" is a second light and "paint" a library
  // material.
  GRPNODE* node = object.CreateNode();
  node->SetName(u"shared");
  GRPLIGHT* light = object.CreateLight();
  light->SetName(u"shared");
  GRPLIGHT* lamp = object.CreateLight();
  lamp->SetName(u"lamp");
  GRPMATERIAL* material = GRPMATERIALLIBRARY::GetInstance()->CreateMaterial(u"paint");

  GRPANIMATIONSTACK* stack = new GRPANIMATIONSTACK();
  stack->SetName(u"walk");
  object.GetAnimationControl()->AddStack(stack, 0);
  GRPANIMATIONLAYER* layer = new GRPANIMATIONLAYER();
  stack->AddLayer(layer);
  // Each row gives the target name, curve type, target id, and whether the animation node gets a
  // curve.
  const struct
  {
    const XCHAR* name;
    int curvetype;
    int64_t id;
    bool curve;
  } wanted[] = {{u"shared", 4, 1, true}, {u"paint", 5, 2, true}, {u"lamp", 16, 3, true},
                {u"nowhere", 1, 4, true}, {u"lamp", 16, 0, true},  {u"lamp", 16, 5, false}};
  std::vector<GRPANIMATIONNODE*> animationnodes;
  for (const auto& w : wanted)
  {
    GRPANIMATIONNODE* animationnode = new GRPANIMATIONNODE();
    animationnode->SetTargetName(w.name);
    animationnode->SetCurveType(w.curvetype);
    animationnode->SetTargetID(w.id);
    if (w.curve)
    {
      GRPANIMATIONCURVE* curve = new GRPANIMATIONCURVE();
      layer->GetCurves()->Add(curve);
      animationnode->GetCurves()->Add(0, curve);
    }
    layer->GetNodes()->Add(animationnode);
    animationnodes.push_back(animationnode);
  }

  // "shared" resolves to the node rather than the same-named light, and linking it marks the
  // node's visibility as animated. An unknown name, a lamp row with id 0, and a lamp row without a
  // curve stay unlinked.
  EXPECT_TRUE(object.LinkAnimations());
  EXPECT_EQ(static_cast<GRPINTERFACEANIMABLE*>(node), animationnodes[0]->GetTarget());
  EXPECT_TRUE(node->IsVisibilityAnimated());
  EXPECT_EQ(static_cast<GRPINTERFACEANIMABLE*>(material), animationnodes[1]->GetTarget());
  EXPECT_EQ(static_cast<GRPINTERFACEANIMABLE*>(lamp), animationnodes[2]->GetTarget());
  EXPECT_EQ(nullptr, animationnodes[3]->GetTarget());
  EXPECT_EQ(nullptr, animationnodes[4]->GetTarget());
  EXPECT_EQ(nullptr, animationnodes[5]->GetTarget());
  EXPECT_TRUE(trace.Has(u"Linking stack --------------------- 0 walk"));
  EXPECT_TRUE(trace.Has(u"Animation target not found!  nowhere"));

  // PlayAll sets the control's play-all flag and the layer's loop mode to 1.
  object.PlayAll();
  EXPECT_EQ(1, object.GetAnimationControl()->GetPlayAll());
  EXPECT_EQ(1, layer->GetLoopMode());
  object.GetNodes()->DeleteContents();
}

TEST(GRPObjectMaskTest, NumberMasks)
{
  // Accepted: text with one float conversion (f, e or g) carrying flags, width or precision, with
  // %% escapes, or with no conversion at all. Rejected: %s, %d, %n, two floats, a lone %, a %x
  // after a float, and an l length modifier.
  const struct
  {
    const XCHAR* mask;
    bool safe;
  } cases[] = {
      {u"%.02f", true},     {u"Speed %5.1f km/h", true}, {u"100%% %g", true}, {u"%-+ #08.3e", true},
      {u"plain", true},     {u"%s", false},              {u"%d", false},      {u"%f %f", false},
      {u"%n", false},       {u"%", false},               {u"%.f%%%x", false}, {u"%5.2lf", false},
  };
  for (size_t c = 0; c < sizeof(cases) / sizeof(cases[0]); c++)
    EXPECT_EQ(cases[c].safe, GRPOBJECT_IsNumberMask(cases[c].mask)) << c;
}

TEST_F(GRPObjectTest, TextsFromLocators)
{
  // askedfonts records each file name requested; fonts lists the names the fake knows.
  services.fonts = {u"default.ttf", u"mono.ttf", u"mono.ttf.ttf"};
  GRPMATERIAL* gold = GRPMATERIALLIBRARY::GetInstance()->CreateMaterial(u"gold");
  GRPOBJECT object;
  GRPNODE* locator = object.CreateNode();
  locator->SetName(u"score");
  GRPUSERDATACONTAINER* data = locator->GetUserData();
  data->Set(u"Font", u"mono");
  data->Set(u"UserValue", u"%s%s%n");
  data->Set(u"UserMask", u"%s points");
  data->Set(u"Align", u"1x");
  data->Set(u"Material", u"gold");

  // The font name gets ".ttf" appended. The value is stored as given, and the unsafe %s mask is
  // replaced by GRPOBJECT_DEFAULTMASK with a trace. "1x" yields alignment 0. The text takes the
  // locator's name and node, and the named material is set on the locator.
  GRPTEXTELEMENT* text = object.CreateTextFromLocator(locator);
  ASSERT_NE(nullptr, text);
  FAKETEXTELEMENT* fake = FAKERENDERSERVICES::Text(text);
  EXPECT_EQ(0, fake->font.Compare(u"mono.ttf"));
  // The value is data; an unsafe mask falls back with a trace.
  EXPECT_EQ(0, fake->value.Compare(u"%s%s%n"));
  EXPECT_EQ(0, fake->mask.Compare(GRPOBJECT_DEFAULTMASK));
  EXPECT_TRUE(trace.Has(u"Invalid UserMask %s points, using %.02f"));
  EXPECT_EQ(0, fake->align);
  EXPECT_EQ(0, fake->GetName()->Compare(u"score"));
  EXPECT_EQ(locator, fake->GetNode());
  EXPECT_EQ(gold, locator->GetMaterial());
  EXPECT_EQ(text, object.FindTextElement(u"score"));
  EXPECT_EQ(static_cast<GRPELEMENT*>(fake), object.GetElements()->GetLast());
  // The locator forwards its user value to the text.
  locator->SetAnimatedValue(GRPNODE_PROPERTY_USERVALUE, 0, 42.0, 0.0);
  EXPECT_DOUBLE_EQ(42.0, fake->lastvalue);
  // Already made: nothing new.
  EXPECT_TRUE(object.CreateTextsFromLocators());
  EXPECT_EQ(1u, object.GetTextElements()->GetSize());

  // Defaults: the default font, alignment 2, no mask.
  GRPNODE* plain = object.CreateNode();
  plain->SetName(u"plain");
  plain->GetUserData()->Set(u"UserValue", u"hello");
  EXPECT_TRUE(object.CreateTextsFromLocators());
  FAKETEXTELEMENT* second = FAKERENDERSERVICES::Text(object.FindTextElement(u"plain"));
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(2, second->align);
  EXPECT_FALSE(second->hasmask);
  EXPECT_EQ(0, second->font.Compare(u"default.ttf"));

  // ".ttf" is appended even to a name that has it.
  GRPNODE* suffixed = object.CreateNode();
  suffixed->GetUserData()->Set(u"Font", u"mono.ttf");
  EXPECT_NE(nullptr, object.CreateTextFromLocator(suffixed));
  EXPECT_EQ(u"mono.ttf.ttf", services.askedfonts.back());

  // An empty UserMask makes creation fail with null.
  GRPNODE* emptymask = object.CreateNode();
  emptymask->GetUserData()->Set(u"UserMask", u"");
  EXPECT_EQ(nullptr, object.CreateTextFromLocator(emptymask));

  GRPNODE* unknown = object.CreateNode();
  unknown->SetName(u"unknown");
  unknown->GetUserData()->Set(u"Font", u"nofont");
  // An unknown font is traced with the name it tried, after the suffix was appended. Batch
  // creation then returns false, since failing locators remain among the nodes.
  EXPECT_EQ(nullptr, object.CreateTextFromLocator(unknown));
  EXPECT_TRUE(trace.Has(u"GRPOBJECT::CreateTextFromLocator: Unknown Font Name : nofont.ttf"));
  EXPECT_FALSE(object.CreateTextsFromLocators());
  object.GetNodes()->DeleteContents();
}

TEST_F(GRPObjectTest, BoundingBoxOverElements)
{
  GRPOBJECT object;
  // Element a sits at x 10 with scale 2, so its x values 0, 1 and 2 become 10, 12 and 14, and
  // vertex 1's y of 3 becomes 6. Element b's x values 0 and 1 become -5 and -4. Hence min x -5,
  // max x 14, width 19 and height 6.
  GRPELEMENT* a = AddElement(object, u"a", MakeMesh(3, {0, 1, 2}), 10.0f);
  AddElement(object, u"b", MakeMesh(2, {0, 1}), -5.0f);
  a->GetNode()->SetScale(2.0f);
  a->GetMesh()->GetVertexData()[1].position[1] = 3.0f;
  object.UpdateBoundingBox();
  GRPBB* box = object.GetBoundingBox();
  EXPECT_FLOAT_EQ(-5.0f, box->min.x);
  EXPECT_FLOAT_EQ(14.0f, box->max.x);
  EXPECT_FLOAT_EQ(6.0f, box->max.y);
  EXPECT_FLOAT_EQ(19.0f, box->width);
  EXPECT_FLOAT_EQ(6.0f, box->height);
  object.GetNodes()->DeleteContents();
}

TEST(GRPObjectLibraryTest, MeshesItemsAndInstances)
{
  FAKERENDERSERVICES services;
  // GetInstance returns the same library each time.
  GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
  EXPECT_EQ(library, GRPOBJECTLIBRARY::GetInstance());
  EXPECT_EQ(32, library->GetSubjectType());
  GRPMESH* cube = new GRPMESH();
  GRPMESH* other = new GRPMESH();
  // Mesh names are case-sensitive. The same mesh under a second name is refused, and the same name
  // with another mesh replaces the entry, keeping the count at 1. That is why cube is deleted
  // here.
  EXPECT_TRUE(library->AddMesh(u"GRPOBJECTBUILDER::cube", cube));
  EXPECT_EQ(cube, library->FindMesh(u"GRPOBJECTBUILDER::cube"));
  EXPECT_EQ(nullptr, library->FindMesh(u"grpobjectbuilder::cube"));
  EXPECT_FALSE(library->AddMesh(u"second name", cube));
  EXPECT_EQ(1u, library->GetMeshes()->GetSize());
  EXPECT_TRUE(library->AddMesh(u"GRPOBJECTBUILDER::cube", other));
  EXPECT_EQ(1u, library->GetMeshes()->GetSize());
  EXPECT_EQ(other, library->FindMesh(u"GRPOBJECTBUILDER::cube"));
  delete cube;

  GRPELEMENT templateelement;
  GRPNODE node;
  GRPMATERIAL material;
  node.SetMaterial(&material);
  templateelement.SetNode(&node);
  templateelement.SetMesh(new GRPMESH());
  FAKEPROGRAM* program = services.AddProgram("ITM", 3);
  templateelement.SetProgram(program->Get());
  // Adding the name again returns true but keeps the first item, and an unknown name yields no
  // instance.
  EXPECT_TRUE(library->AddItem(u"crate", &templateelement));
  GRPOBJECTLIBRARYITEM* first = library->FindItem(u"crate");
  EXPECT_TRUE(library->AddItem(u"crate", &templateelement));
  EXPECT_EQ(first, library->FindItem(u"crate"));
  EXPECT_EQ(nullptr, library->CreateInstance(u"barrel"));

  // Instances are distinct elements marked as instances. They share the template's mesh and carry
  // its program and node material.
  GRPELEMENT* one = library->CreateInstance(u"crate");
  GRPELEMENT* two = library->CreateInstance(u"crate");
  ASSERT_NE(nullptr, one);
  ASSERT_NE(one, two);
  EXPECT_EQ(templateelement.GetMesh(), one->GetMesh());
  EXPECT_EQ(one->GetMesh(), two->GetMesh());
  EXPECT_TRUE(one->IsInstance());
  EXPECT_EQ(program->Get(), two->GetProgram());
  EXPECT_EQ(&material, two->GetNode()->GetMaterial());
  for (GRPELEMENT* element : {one, two})
  {
    // Each instance has its own node, deleted along with it.
    GRPNODE* own = element->GetNode();
    delete element;
    delete own;
  }
  GRPOBJECTLIBRARY::DelInstance();
}

TEST(GRPUserDataTest, SetReplacesAndGetFindsExactly)
{
  GRPUSERDATACONTAINER data;
  EXPECT_EQ(nullptr, data.Get(u"Align"));
  // Set replaces the value of an existing key, and keys are case-sensitive. CopyFrom replaces all
  // earlier entries of the target.
  data.Set(u"Align", u"1");
  data.Set(u"Align", u"2");
  EXPECT_EQ(1u, data.GetSize());
  EXPECT_EQ(0, data.Get(u"Align")->Compare(u"2"));
  EXPECT_EQ(nullptr, data.Get(u"align"));
  GRPUSERDATACONTAINER copy;
  copy.Set(u"old", u"x");
  copy.CopyFrom(&data);
  EXPECT_EQ(1u, copy.GetSize());
  EXPECT_EQ(nullptr, copy.Get(u"old"));
}
