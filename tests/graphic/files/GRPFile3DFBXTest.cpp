// The FBX text reader on small scenes written by the test: the tokenizer's
// grammar, what each kind of object becomes, and the refusals.
#include <cmath>
#include <cstdlib>
#include <random>

#include "FBXTestTools.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationCurve.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationNode.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPSkin.h"

namespace
{
// A scene file of the given objects and connection lines.
std::string Scene(const std::string& objects, const std::string& connections, const std::string& unitscale = "1")
{
  // The preamble comes from ScenePreamble with Blender as the creator and the unit scale passed
  // through as text. The objects and connection lines go unchanged inside their two blocks.
  return ScenePreamble("Blender", unitscale) + "Objects:  {\n" + objects + "}\nConnections:  {\n" + connections + "}\n";
}

// A model line block with no properties.
std::string Model(const std::string& id, const std::string& name, const std::string& kind)
{
  // The name gets the "Model::" prefix, the form in which NodeNamed and FindLight are later asked
  // for it.
  return "\tModel: " + id + ", \"Model::" + name + "\", \"" + kind + "\" {\n\t}\n";
}

// A linear search over the object's nodes. Compare returns zero on a match, and the first node of
// that name wins.
GRPNODE* NodeNamed(GRPOBJECT* object, const char16_t* name)
{
  for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++)
    if (!object->GetNodes()->Get(c)->GetName()->Compare(name)) return object->GetNodes()->Get(c);
  return nullptr;
}
}  // namespace

TEST(GRPFILE3DFBXNUMBERS, ParsesAsTheGrammarSays)
{
  struct CASE
  {
    const char* text;
    double value;
  } cases[] = {{"1e400", 1e308}, {"-0.5e-1", -0.05}, {"  12.25", 12.25}, {"3", 3.0}, {"-7.5E+2", -750.0}, {"x", 0.0}};
  // The tolerance is relative to the expected value, so "x" must give exactly 0.0. "1e400" is
  // expected to come out near 1e308 rather than overflow, and leading spaces are skipped.
  for (const CASE& c : cases)
  {
    const std::string t = c.text;
    EXPECT_NEAR(c.value, GRPFILE3DFBX::ParseDouble(t.data(), t.data() + t.size()), std::fabs(c.value) * 1e-12) << c.text;
  }
  // ParseInt64 takes no leading plus, so "+5" gives 0. The negative value lies beyond 32 bits,
  // which checks the full 64-bit range.
  const std::string plus = "+5", minus = "-2035615390896", big = "99999999999999999999999";
  EXPECT_EQ(0, GRPFILE3DFBX::ParseInt64(plus.data(), plus.data() + plus.size()));
  EXPECT_EQ(-2035615390896LL, GRPFILE3DFBX::ParseInt64(minus.data(), minus.data() + minus.size()));
  // An overlong number wraps without undefined behaviour.
  GRPFILE3DFBX::ParseInt64(big.data(), big.data() + big.size());
}

TEST_F(FBXTEST, FrontEndChoosesTheReaderByTheTextInThePath)
{
  struct CASE
  {
    std::string path;
    bool fbx;
  } cases[] = {{"Model.FBX", true},      {"model.fbx", true},         {"MODEL.Fbx", true},
               {"my.objects/scene.fbx", false}, {"scene.xml.fbx", true}, {"scene.fbx.kxf", true}};
  // No file is written at these paths, so each Load returns null and only the reader the front end
  // picked is checked. The cases show that a dot in a folder name changes the choice, and that
  // ".fbx" need not end the name.
  for (const CASE& c : cases)
  {
    GRPFILE3D front;
    GRPOBJECT* target = new GRPOBJECT();
    front.SetObject(target);
    EXPECT_EQ(nullptr, front.Load(U16(folder / c.path).c_str()));
    EXPECT_EQ(c.fbx, dynamic_cast<GRPFILE3DFBX*>(front.GetReader()) != nullptr) << c.path;
    // The test frees its own target after each failed load.
    delete target;
  }

  GRPFILE3D front;
  ASSERT_NE(nullptr, Load(Write("a.fbx", SmallScene())));
  // A fresh front end given an unknown extension keeps no object and no reader, and reports the
  // failure in the trace.
  EXPECT_EQ(nullptr, front.Load(u"scene.3ds"));
  EXPECT_EQ(nullptr, front.GetObject());
  EXPECT_EQ(nullptr, front.GetReader());
  EXPECT_TRUE(Traced("GRPFILE3D::Load : Error, unknown format!"));
}

TEST_F(FBXTEST, TokenizerBuildsTheTreeOfTheLines)
{
  // The front end is kept in scope so that its reader, and the tree the reader built, can be
  // inspected after the load.
  GRPFILE3D front;
  GRPOBJECT* object = front.Load(U16(Write("scene.fbx", SmallScene())).c_str());
  ASSERT_NE(nullptr, object);
  // The loaded object joins the fixture's list of loaded objects.
  objects.push_back(object);
  GRPFILE3DFBX* reader = dynamic_cast<GRPFILE3DFBX*>(front.GetReader());
  ASSERT_NE(nullptr, reader);

  FBXNode* node = nullptr;
  // Block line: id, label and class.
  ASSERT_TRUE(reader->Find(u"Model", reader->GetRoot(), &node));
  // For a block line, value holds the id, label the quoted name and subType the class.
  EXPECT_EQ(u"200", std::u16string(node->data->value.Get()));
  EXPECT_EQ(u"Model::Holder", std::u16string(node->data->label.Get()));
  EXPECT_EQ(u"Null", std::u16string(node->data->subType.Get()));
  // Property line with numbers after the fourth text, and with a fifth text.
  ASSERT_TRUE(reader->Find(u"Lcl Translation", node, &node));
  EXPECT_EQ(u"Lcl Translation", std::u16string(node->data->type.Get()));
  EXPECT_EQ(u"A", std::u16string(node->data->label.Get()));
  EXPECT_EQ(u"10,0,0", std::u16string(node->data->value.Get()));
  ASSERT_TRUE(reader->Find(u"Original|ApplicationName", reader->GetRoot(), &node));
  EXPECT_EQ(u"Maya", std::u16string(node->data->value.Get()));
  // Connection lines, object and property kinds.
  FBXNode* connections = nullptr;
  // Child, not Find, fetches the top-level Connections block.
  ASSERT_TRUE(reader->Child(u"Connections", reader->GetRoot(), &connections));
  FBXNode* last = connections->children->GetLast();
  // For a connection line, name holds its kind, value the child id, label the parent id and type
  // the property it targets.
  EXPECT_EQ(u"OP", std::u16string(last->data->name.Get()));
  EXPECT_EQ(u"703", std::u16string(last->data->value.Get()));
  EXPECT_EQ(u"702", std::u16string(last->data->label.Get()));
  EXPECT_EQ(u"d|X", std::u16string(last->data->type.Get()));
  // An array over two lines.
  ASSERT_TRUE(reader->Find(u"Vertices", reader->GetRoot(), &node));
  ASSERT_NE(nullptr, node->data->doubles);
  // The values of both lines are joined into one array, so the count spans the line break.
  ASSERT_EQ(12u, node->data->doubles->GetSize());
  EXPECT_EQ(1.0, node->data->doubles->Get(6));
  // Skipped blocks leave no node; case is kept by searches, ignored by the
  // skip list.
  EXPECT_FALSE(reader->Find(u"Definitions", reader->GetRoot(), &node));
  EXPECT_FALSE(reader->Find(u"LayerElementMaterial", reader->GetRoot(), &node));
  XSTRING lower(u"definitions");
  EXPECT_TRUE(reader->IsIgnored(lower));
  EXPECT_EQ(1, reader->GetMode());
}

TEST_F(FBXTEST, SceneBecomesNodesElementsMaterialsAttributesAnimationAndDeformers)
{
  GRPOBJECT* object = Load(Write("scene.fbx", SmallScene()));
  ASSERT_NE(nullptr, object);

  // Names keep their prefix; the mesh model hangs below the null.
  GRPNODE* holder = NodeNamed(object, u"Model::Holder");
  GRPNODE* quad = NodeNamed(object, u"Model::Quad");
  ASSERT_NE(nullptr, holder);
  ASSERT_NE(nullptr, quad);
  // Only the holder hangs directly from the object's root node.
  EXPECT_EQ(holder, quad->GetParent());
  EXPECT_EQ(object->GetNode(), holder->GetParent());
  ASSERT_NE(nullptr, holder->GetUserData()->Get(u"UserValue"));
  EXPECT_EQ(u"Hello", std::u16string(holder->GetUserData()->Get(u"UserValue")->Get()));
  // InheritType 1: the full pivot model.
  EXPECT_EQ(2, quad->GetTransformMode());

  // World transform: holder (10,0,0) x quad (T 0,2,0, Rz 90, S 2). Without
  // deformers, since applying a skin resets its node.
  GRPOBJECT* plain = Load(Write("plain.fbx", SmallScene()), 0xFD);
  ASSERT_NE(nullptr, plain);
  UpdateMatrices(plain);
  // Worked through: (1,0,0) scaled by 2 is (2,0,0), turned 90 degrees about z is (0,2,0), moved by
  // (0,2,0) is (0,4,0), and the holder's (10,0,0) gives (10,4,0).
  GRPVECTOR corner = NodeNamed(plain, u"Model::Quad")->TransformPoint(GRPVECTOR(1, 0, 0));
  EXPECT_NEAR(10.0f, corner.x, 1e-4);
  EXPECT_NEAR(4.0f, corner.y, 1e-4);
  EXPECT_NEAR(0.0f, corner.z, 1e-4);

  // One element with two triangles, corners kept in file order.
  ASSERT_EQ(1u, object->GetElements()->GetSize());
  GRPELEMENT* element = object->GetElements()->Get(0);
  EXPECT_EQ(quad, element->GetNode());
  EXPECT_EQ(u"Model::Quad", std::u16string(element->GetName()->Get()));
  ASSERT_NE(nullptr, element->GetMesh());
  ASSERT_EQ(2u, element->GetMesh()->GetFaces()->GetSize());
  GRPFACE* second = element->GetMesh()->GetFaces()->Get(1);
  // The second face's corners are the file's vertices 0, 2 and 3. Its texture coordinates and
  // normals are read per corner, in that same order.
  EXPECT_EQ(0u, second->vertexindices[0]);
  EXPECT_EQ(2u, second->vertexindices[1]);
  EXPECT_EQ(3u, second->vertexindices[2]);
  EXPECT_FLOAT_EQ(1.0f, second->texturecoordinates[1]->x);
  EXPECT_FLOAT_EQ(1.0f, second->texturecoordinates[1]->y);
  EXPECT_FLOAT_EQ(1.0f, second->normals[2]->z);
  EXPECT_TRUE(element->GetMesh()->HasChannel(GRPVERTEX_CHANNEL_TEXTURECOORDINATES));

  // Material on the mesh node.
  ASSERT_NE(nullptr, quad->GetMaterial());
  // The tolerances allow for the float conversion of the file's values.
  EXPECT_NEAR(0.8f, quad->GetMaterial()->GetAttributes()->GetDiffuse()->GetRed(), 1e-6);
  EXPECT_NEAR(0.5f, quad->GetMaterial()->GetAttributes()->GetOpacity(), 1e-6);

  // Camera and light with their attributes; the default camera is active.
  ASSERT_EQ(1u, object->GetCameras()->GetSize());
  GRPCAMERA* camera = object->GetCameras()->Get(0);
  EXPECT_EQ(u"Model::Eye", std::u16string(camera->GetName()->Get()));
  EXPECT_FLOAT_EQ(40.0f, camera->GetFov());
  EXPECT_FLOAT_EQ(35.0f, camera->GetFocalLength());
  EXPECT_EQ(camera, object->GetActiveCamera());
  ASSERT_EQ(1u, object->GetLights()->GetSize());
  GRPLIGHT* light = object->GetLights()->Get(0);
  EXPECT_FLOAT_EQ(50.0f, light->GetIntensity());
  EXPECT_FLOAT_EQ(0.5f, light->GetDiffuse()->GetGreen());

  // Animation: one stack named after the file, a layer, a translation node
  // on the holder with its x curve.
  GRPANIMATIONCONTROL* control = object->GetAnimationControl();
  ASSERT_NE(nullptr, control);
  GRPANIMATIONSTACK* stack = control->GetStack(0);
  ASSERT_NE(nullptr, stack);
  EXPECT_EQ(u"scene", std::u16string(stack->GetName()->Get()));
  EXPECT_EQ(46186158000LL, stack->GetEndTime());
  EXPECT_EQ(6, control->GetTimeMode());
  ASSERT_EQ(1u, stack->GetLayers()->GetSize());
  GRPANIMATIONLAYER* layer = stack->GetLayer(0);
  ASSERT_EQ(1u, layer->GetNodes()->GetSize());
  GRPANIMATIONNODE* node = layer->GetNodes()->Get(0);
  EXPECT_EQ(1, node->GetCurveType());
  EXPECT_EQ(static_cast<GRPINTERFACEANIMABLE*>(holder), node->GetTarget());
  GRPANIMATIONCURVE* curve = node->GetCurves()->Get(1);
  ASSERT_NE(nullptr, curve);
  ASSERT_EQ(2u, curve->GetKeyValues()->GetSize());
  EXPECT_EQ(20.0, curve->GetKeyValues()->Get(1));
  EXPECT_EQ(255790911, curve->GetAttributeData()->Get(2));

  // Skin with two clusters (zero weights dropped, float precision), poses
  // copied into it; the blend shape with its channel and shape.
  GRPSKIN* skin = element->GetSkin();
  ASSERT_NE(nullptr, skin);
  ASSERT_EQ(2u, skin->GetClusters()->GetSize());
  GRPSKINCLUSTER* first = skin->GetClusters()->Get(0);
  EXPECT_EQ(3u, first->indices.GetSize());
  ASSERT_EQ(2u, first->weights.GetSize());
  // Comparing with (double)0.1f checks that the weight passed through float before being stored as
  // a double.
  EXPECT_EQ((double)0.1f, first->weights.Get(1));
  // m[13] takes the fourteenth value of the TransformLink row, which is 2 in the row that the
  // short-matrix case below finds and cuts.
  EXPECT_FLOAT_EQ(2.0f, first->transformlink.m[13]);
  ASSERT_EQ(1u, first->limbs.GetSize());
  EXPECT_EQ(u"Model::Bone1", std::u16string(first->limbs.Get(0)->GetName()->Get()));
  EXPECT_EQ(2u, skin->GetPoses()->GetSize());
  GRPDEFORMER* morph = element->GetDeformer();
  ASSERT_NE(nullptr, morph);
  ASSERT_EQ(1u, morph->GetSubDeformers()->GetSize());
  GRPSUBDEFORMER* channel = morph->GetSubDeformers()->GetElement(0);
  ASSERT_NE(nullptr, channel->GetShape());
  EXPECT_EQ(2u, channel->GetShape()->positions.GetSize());
}

TEST_F(FBXTEST, FilesThatBreakTheRulesFailWithATraceAndLeaveTheCallersObject)
{
  struct CASE
  {
    std::string name;
    std::string text;
    std::string traced;
  } cases[] = {
      {"quad", SmallScene("Maya", "0,1,2,-4,0,1,-3"), "non-triangle faces! (100 Geometry::Quad)"},
      {"later-quad", SmallScene("Maya", "0,1,-3,0,1,2,-4"), "non-triangle faces! (100 Geometry::Quad)"},
      {"range", SmallScene("Maya", "0,1,-3,0,2,-10"), "vertex index out of range"},
      {"short-array", [] {
         std::string t = SmallScene();
         // 13 is the length of "Vertices: *12". The count grows while the twelve values stay, so
         // the array holds fewer values than it claims.
         t.replace(t.find("Vertices: *12"), 13, "Vertices: *40");
         return t;
       }(),
       "holds fewer values than its count"},
      // A count far beyond what the file can hold: nothing is reserved for
      // it, and the load fails as for any short array.
      {"lying-count", [] {
         std::string t = SmallScene();
         t.replace(t.find("Vertices: *12"), 13, "Vertices: *2000000000");
         return t;
       }(),
       "holds fewer values than its count 2000000000"},
      {"short-matrix", [] {
         std::string t = SmallScene();
         const size_t at = t.find("TransformLink: *16");
         // The 34-character row of sixteen values is cut to three, and the header count is made to
         // match. The array is then whole but too short for a matrix.
         t.replace(t.find("a: 1,0,0,0,0,1,0,0,0,0,1,0,0,2,0,1", at), 34, "a: 1,0,0");
         t.replace(at, 18, "TransformLink: *3");
         return t;
       }(),
       "fewer than 16 values"},
      {"binary", std::string("Kaydara FBX Binary  \0\x1a\0", 23) + "rest", "binary FBX files are not supported"},
      {"nurbs", [] {
         std::string t = SmallScene();
         // 24 is the length of the quoted geometry name and class being swapped for the
         // NurbsSurface class.
         t.replace(t.find("\"Geometry::Quad\", \"Mesh\""), 24, "\"Geometry::Quad\", \"NurbsSurface\"");
         return t;
       }(),
       "NurbsSurfaces Not Supported"},
  };
  // In the range case, the closing -10 decodes as vertex 9, past the four vertices that twelve
  // values give. Quad and later-quad name the same geometry whichever of its polygons breaks the
  // rule. The binary text is built with an explicit length of 23, so its zero bytes stay in the
  // string.
  for (const CASE& c : cases)
  {
    trace->lines.clear();
    GRPOBJECT* mine = new GRPOBJECT();
    // The node named Mine must survive every failed load and be the only node left afterwards.
    GRPNODE* kept = mine->CreateNode();
    kept->SetName(u"Mine");
    EXPECT_EQ(nullptr, Load(Write(c.name + ".fbx", c.text), 0x1FD, mine)) << c.name;
    EXPECT_TRUE(Traced(c.traced)) << c.name;
    // The caller's object is whole: what it had, nothing more.
    EXPECT_EQ(1u, mine->GetNodes()->GetSize()) << c.name;
    EXPECT_EQ(0u, mine->GetElements()->GetSize()) << c.name;
    EXPECT_EQ(0u, mine->GetCameras()->GetSize()) << c.name;
    EXPECT_TRUE(!mine->GetAnimationControl() || mine->GetAnimationControl()->GetStacks()->IsEmpty()) << c.name;
    DeleteLoadedObject(mine);
  }
}

TEST_F(FBXTEST, MeshesPastTheSixteenBitIndicesAreRefused)
{
  // One triangle more than the mesh limit, each made of the corners 0, 1 and 2.
  const uint32_t triangles = GRPMESH_MAXFACES + 1;
  std::string polygons;
  for (uint32_t t = 0; t < triangles; t++) polygons += (t ? "," : "") + std::string("0,1,-3");
  std::string text = SmallScene("Maya", polygons);
  // Direct per-corner normals and indexed texture coordinates to match.
  const size_t n = text.find("Normals: *18");
  const size_t close = text.find("}", n);
  std::string normals = "Normals: *" + std::to_string(triangles * 9) + " {\na: ";
  for (uint32_t c = 0; c < triangles * 3; c++) normals += (c ? "," : "") + std::string("0,0,1");
  text.replace(n, close - n, normals + "\n");
  const size_t u = text.find("UVIndex: *6");
  const size_t uclose = text.find("}", u);
  std::string uvindex = "UVIndex: *" + std::to_string(triangles * 3) + " {\na: ";
  for (uint32_t c = 0; c < triangles; c++) uvindex += (c ? "," : "") + std::string("0,1,2");
  text.replace(u, uclose - u, uvindex + "\n");
  // 22 is the length of "PolygonVertexIndex: *6". Only the count changes, since the polygon list
  // was already passed to SmallScene.
  text.replace(text.find("PolygonVertexIndex: *6"), 22, "PolygonVertexIndex: *" + std::to_string(triangles * 3));

  EXPECT_EQ(nullptr, Load(Write("large.fbx", text)));
  // 21845 faces of three corners make 65535 corner indices, the largest sixteen-bit value.
  EXPECT_TRUE(Traced("more than the 21845 a mesh holds"));
}

TEST_F(FBXTEST, CutAndFlippedFilesFailCleanly)
{
  const std::string text = SmallScene();
  // The fixed seed gives the same 60 broken files on every run. The rounds take turns: a cut at a
  // random length (possibly empty), removal of 1 to 200 characters, or eight single-bit flips.
  std::mt19937 random(22);
  for (int round = 0; round < 60; round++)
  {
    std::string broken = text;
    switch (round % 3)
    {
      case 0: broken.resize(random() % text.size()); break;
      case 1: broken.erase(random() % text.size(), 1 + random() % 200); break;
      default:
        for (int f = 0; f < 8; f++) broken[random() % broken.size()] ^= (char)(1 << (random() % 8));
        break;
    }
    GRPOBJECT* mine = new GRPOBJECT();
    GRPOBJECT* result = Load(Write("broken.fbx", broken), 0x1FD, mine, 0);
    // Either outcome passes. The test checks that no other object comes back and that the load
    // returns at all.
    EXPECT_TRUE(result == nullptr || result == mine);
    DeleteLoadedObject(mine);
  }
}

TEST_F(FBXTEST, SecondLoadIntoTheSameObjectReusesItsNodes)
{
  GRPOBJECT* object = Load(Write("scene.fbx", SmallScene()));
  ASSERT_NE(nullptr, object);
  const uint32_t nodes = object->GetNodes()->GetSize();
  std::string text = SmallScene();
  ASSERT_EQ(object, Load(Write("again.fbx", text), 0x1FD, object));
  // Same names, same nodes (bones are never shared, so two new ones); the
  // geometry already has its element.
  EXPECT_EQ(nodes + 2, object->GetNodes()->GetSize());
  EXPECT_EQ(1u, object->GetElements()->GetSize());
  // The trace names the model the geometry hangs on, by id and name.
  EXPECT_TRUE(Traced("Duplicated Object Found:201 Model::Quad"));
}

TEST_F(FBXTEST, LightAttributesKeepDecayScaleConeAndTheSpotLightsAimNode)
{
  // Builds a NodeAttribute block of class Light holding the given Properties70 lines.
  auto attribute = [](const std::string& id, const std::string& properties) {
    return "\tNodeAttribute: " + id + ", \"NodeAttribute::L\", \"Light\" {\n\t\tProperties70:  {\n" + properties +
           "\t\t}\n\t\tTypeFlags: \"Light\"\n\t}\n";
  };
  const std::string objects =
      Model("10", "Spot", "Light") +
      attribute("11",
                "\t\t\tP: \"DecayType\", \"enum\", \"\", \"\",2\n"
                "\t\t\tP: \"LightType\", \"enum\", \"\", \"\",2\n"
                "\t\t\tP: \"InnerAngle\", \"Number\", \"\", \"A\",20\n"
                "\t\t\tP: \"OuterAngle\", \"Number\", \"\", \"A\",30\n") +
      Model("12", "Bulb", "Light") + attribute("13", "\t\t\tP: \"DecayType\", \"enum\", \"\", \"\",1\n") +
      Model("14", "Odd", "Light") + attribute("15", "\t\t\tP: \"DecayType\", \"enum\", \"\", \"\",7\n");
  // Each attribute is linked to its model, and each model to the root, id 0.
  const std::string links =
      "\tC: \"OO\",10,0\n\tC: \"OO\",11,10\n\tC: \"OO\",12,0\n\tC: \"OO\",13,12\n\tC: \"OO\",14,0\n\tC: \"OO\",15,14\n";
  // With a unit scale of 2.5, every light's scale factor is expected to be 1 / 2.5 = 0.4.
  GRPOBJECT* object = Load(Write("lights.fbx", Scene(objects, links, "2.5")));
  // The trace is printed only when the load failed, and before the assertion stops the test, so a
  // failure shows why.
  for (auto& line : trace->lines)
    if (!object) ADD_FAILURE() << U8(XSTRING(line.c_str()));
  ASSERT_NE(nullptr, object);

  // Decay codes: 1 -> 4, 2 -> 8, others as given; the distance scale is
  // 1 / the file's unit scale.
  struct CASE
  {
    const char16_t* name;
    unsigned int decay;
    int type;
  } cases[] = {{u"Model::Spot", 8, 2}, {u"Model::Bulb", 4, 0}, {u"Model::Odd", 7, 0}};
  for (const CASE& c : cases)
  {
    GRPLIGHT* light = object->FindLight(c.name);
    ASSERT_NE(nullptr, light) << U8(XSTRING(c.name));
    EXPECT_EQ(c.decay, light->GetDecay()) << U8(XSTRING(c.name));
    EXPECT_EQ(c.type, light->GetType()) << U8(XSTRING(c.name));
    EXPECT_FLOAT_EQ(0.4f, light->GetScaleFactor()) << U8(XSTRING(c.name));
    // Only the light of type 2, the spot, gets an aim node.
    EXPECT_EQ(c.type == 2, light->GetUpNode() != nullptr) << U8(XSTRING(c.name));
  }

  // The spot light keeps its cone, and aims along a node of the object one
  // unit up (the file's up axis is y) in its own space.
  GRPLIGHT* spot = object->FindLight(u"Model::Spot");
  EXPECT_FLOAT_EQ(20.0f, spot->GetInnerCone());
  EXPECT_FLOAT_EQ(30.0f, spot->GetOuterCone());
  GRPNODE* aim = spot->GetUpNode();
  ASSERT_NE(nullptr, aim);
  EXPECT_EQ(static_cast<GRPNODE*>(spot), aim->GetParent());
  EXPECT_GE(object->GetNodes()->Find(aim), 0);
  EXPECT_FLOAT_EQ(0.0f, aim->GetPosition()->x);
  EXPECT_FLOAT_EQ(1.0f, aim->GetPosition()->y);
  EXPECT_FLOAT_EQ(0.0f, aim->GetPosition()->z);

  // A failed load takes its aim node back out of the caller's object.
  GRPOBJECT* mine = new GRPOBJECT();
  // The NurbsSurface geometry makes this load fail, and the aim node the lights would have added
  // must not remain in the caller's object.
  const std::string broken = Scene(objects + "\tGeometry: 99, \"Geometry::G\", \"NurbsSurface\" {\n\t}\n", links);
  EXPECT_EQ(nullptr, Load(Write("broken.fbx", broken), 0x1FD, mine));
  EXPECT_EQ(0u, mine->GetNodes()->GetSize());
  DeleteLoadedObject(mine);
}

TEST_F(FBXTEST, ObjectLinksKeepAParentedNodeAndRefuseASelfLink)
{
  // Two models of one name share a node: the first hangs below the holder,
  // the second is linked to the scene root afterwards.
  const std::string objects =
      Model("30", "Holder", "Null") + Model("20", "Twin", "Null") + Model("21", "Twin", "Null") + Model("40", "Selfish", "Null");
  // "40,40" links model 40 to itself after it was linked to the root.
  const std::string links = "\tC: \"OO\",30,0\n\tC: \"OO\",20,30\n\tC: \"OO\",21,0\n\tC: \"OO\",40,0\n\tC: \"OO\",40,40\n";
  GRPOBJECT* object = Load(Write("links.fbx", Scene(objects, links)));
  ASSERT_NE(nullptr, object);
  GRPNODE* holder = NodeNamed(object, u"Model::Holder");
  GRPNODE* twin = NodeNamed(object, u"Model::Twin");
  GRPNODE* selfish = NodeNamed(object, u"Model::Selfish");
  ASSERT_NE(nullptr, holder);
  ASSERT_NE(nullptr, twin);
  ASSERT_NE(nullptr, selfish);
  EXPECT_EQ(holder, twin->GetParent());
  EXPECT_EQ(object->GetNode(), holder->GetParent());

  // The self link changes nothing and is reported by the link check.
  EXPECT_EQ(object->GetNode(), selfish->GetParent());
  EXPECT_TRUE(Traced("Error: recursive linking detected on node: "));
  EXPECT_TRUE(Traced(" Model::Selfish"));
}

TEST_F(FBXTEST, NormalsByVertexFollowTheMappingNames)
{
  // Four vertices with normals of their own; the second triangle is 0, 2, 3.
  const float normals[4][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
  struct CASE
  {
    const char* mapping;
    int corners[3];  // normal index of each corner of the second triangle
  } cases[] = {{"ByVertice", {0, 2, 3}}, {"ByVertex", {0, 0, 0}}};
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.mapping);
    std::string text = SmallScene();
    const size_t layer = text.find("LayerElementNormal");
    const size_t mapping = text.find("\"ByPolygonVertex\"", layer);
    // 17 is the length of "\"ByPolygonVertex\"" with its quotes. The twelve normals that replace
    // the array give one per vertex.
    text.replace(mapping, 17, std::string("\"") + c.mapping + "\"");
    const size_t array = text.find("Normals: *18", layer);
    const size_t end = text.find("}", array);
    text.replace(array, end - array, "Normals: *12 {\na: 0,0,1,1,0,0,0,1,0,0,0,-1\n");
    GRPOBJECT* object = Load(Write(std::string(c.mapping) + ".fbx", text), 0xFD);
    ASSERT_NE(nullptr, object);
    ASSERT_EQ(1u, object->GetElements()->GetSize());
    // Per the cases, ByVertice looks each corner's normal up by its vertex index, while ByVertex
    // gives all three corners of this face the first normal.
    GRPFACE* face = object->GetElements()->Get(0)->GetMesh()->GetFaces()->Get(1);
    for (int k = 0; k < 3; k++)
    {
      EXPECT_FLOAT_EQ(normals[c.corners[k]][0], face->normals[k]->x) << k;
      EXPECT_FLOAT_EQ(normals[c.corners[k]][1], face->normals[k]->y) << k;
      EXPECT_FLOAT_EQ(normals[c.corners[k]][2], face->normals[k]->z) << k;
    }
  }
}

TEST_F(FBXTEST, SetupGivesProgramsToEveryElementOfTheTarget)
{
  // The shader library is loaded before the scene, and the earlier element is added first. After
  // the load, both it and the file's element are in the target.
  GRPSHADERLIBRARY::GetInstance()->Load();
  GRPOBJECT* mine = new GRPOBJECT();
  GRPELEMENT* earlier = new GRPELEMENT();
  earlier->SetName(u"Earlier");
  mine->AddElement(earlier);
  ASSERT_EQ(mine, Load(Write("scene.fbx", SmallScene()), 0x1FD, mine));
  ASSERT_EQ(2u, mine->GetElements()->GetSize());
  // The element the object held before the load has no material: "DDF".
  ASSERT_NE(nullptr, earlier->GetProgram());
  EXPECT_STREQ("DDF", earlier->GetProgram()->GetKey());
  DeleteLoadedObject(mine);
}

TEST_F(FBXTEST, ImagesMadeByImageMagickLoadAsTheMaterialsTextureLayers)
{
  // A 2 x 2 TGA and a 3 x 2 truecolour PNG in the library's folder; the
  // file names them by paths of another machine.
  const std::string tga = folder / "bricks.tga";
  const std::string png = folder / "bumps.png";
  ASSERT_EQ(0, std::system(("convert -size 2x2 xc:'#804020' -compress none '" + tga + "'").c_str()));
  // The PNG24: prefix makes ImageMagick write truecolour. A single-colour image would otherwise be
  // written as a palette PNG.
  ASSERT_EQ(0, std::system(("convert -size 3x2 xc:'#10C0F0' 'PNG24:" + png + "'").c_str()));
  XPATH location;
  location = U16(folder.path).c_str();
  // The library searches this folder. The textures' paths below belong to other machines, so only
  // their file names can match.
  GRPMATERIALLIBRARY::GetInstance()->SetResourceLocation(location);

  std::string text = SmallScene();
  // The textures are inserted before the first Deformer line, which places them inside the Objects
  // block.
  text.replace(text.find("\tDeformer: 500"), 0,
               "\tTexture: 800, \"Texture::Bricks\", \"\" {\n"
               "\t\tFileName: \"C:\\Art\\bricks.tga\"\n"
               "\t}\n"
               "\tTexture: 801, \"Texture::Bumps\", \"\" {\n"
               "\t\tFileName: \"/home/artist/bumps.png\"\n"
               "\t}\n");
  // The links go before the last "}\n", inside the closing Connections block. They attach both
  // textures to object 400 by property: DiffuseColor and Bump.
  text.replace(text.rfind("}\n"), 0, "\tC: \"OP\",800,400, \"DiffuseColor\"\n\tC: \"OP\",801,400, \"Bump\"\n");
  GRPOBJECT* object = Load(Write("textured.fbx", text));
  for (auto& line : trace->lines)
    if (!object) ADD_FAILURE() << U8(XSTRING(line.c_str()));
  ASSERT_NE(nullptr, object);

  GRPMATERIAL* material = NodeNamed(object, u"Model::Quad")->GetMaterial();
  ASSERT_NE(nullptr, material);
  struct CASE
  {
    unsigned int layer;
    int width, height;
    GRPBUFFERCOLORRGBA8 colour;
  } cases[] = {{0, 2, 2, {0x80, 0x40, 0x20, 255}}, {9, 3, 2, {0x10, 0xC0, 0xF0, 255}}};
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.layer);
    // Per the cases, DiffuseColor lands on layer 0 and Bump on layer 9, and each bitmap keeps its
    // image's size and single colour.
    GRPTEXTURE* texture = material->GetLayer(c.layer);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(c.layer, texture->GetLayerType());
    GRPBITMAP* bitmap = texture->GetBitmap();
    ASSERT_NE(nullptr, bitmap);
    ASSERT_EQ(c.width, bitmap->GetWidth());
    ASSERT_EQ(c.height, bitmap->GetHeight());
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++)
      {
        const GRPBUFFERCOLORRGBA8 pixel = *bitmap->GetPixel(x, y);
        EXPECT_EQ(c.colour.r, pixel.r);
        EXPECT_EQ(c.colour.g, pixel.g);
        EXPECT_EQ(c.colour.b, pixel.b);
      }
  }
}
