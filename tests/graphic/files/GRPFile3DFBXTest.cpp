// The FBX text reader on small scenes written by the test: the tokenizer's
// grammar, what each kind of object becomes, and the refusals.
#include <cmath>
#include <random>

#include "FBXTestTools.h"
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
  for (const CASE& c : cases)
  {
    const std::string t = c.text;
    EXPECT_NEAR(c.value, GRPFILE3DFBX::ParseDouble(t.data(), t.data() + t.size()), std::fabs(c.value) * 1e-12) << c.text;
  }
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
  for (const CASE& c : cases)
  {
    GRPFILE3D front;
    GRPOBJECT* target = new GRPOBJECT();
    front.SetObject(target);
    EXPECT_EQ(nullptr, front.Load(U16(folder / c.path).c_str()));
    EXPECT_EQ(c.fbx, dynamic_cast<GRPFILE3DFBX*>(front.GetReader()) != nullptr) << c.path;
    delete target;
  }

  GRPFILE3D front;
  ASSERT_NE(nullptr, Load(Write("a.fbx", SmallScene())));
  EXPECT_EQ(nullptr, front.Load(u"scene.3ds"));
  EXPECT_EQ(nullptr, front.GetObject());
  EXPECT_EQ(nullptr, front.GetReader());
  EXPECT_TRUE(Traced("GRPFILE3D::Load : Error, unknown format!"));
}

TEST_F(FBXTEST, TokenizerBuildsTheTreeOfTheLines)
{
  GRPFILE3D front;
  GRPOBJECT* object = front.Load(U16(Write("scene.fbx", SmallScene())).c_str());
  ASSERT_NE(nullptr, object);
  objects.push_back(object);
  GRPFILE3DFBX* reader = dynamic_cast<GRPFILE3DFBX*>(front.GetReader());
  ASSERT_NE(nullptr, reader);

  FBXNode* node = nullptr;
  // Block line: id, label and class.
  ASSERT_TRUE(reader->Find(u"Model", reader->GetRoot(), &node));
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
  ASSERT_TRUE(reader->Child(u"Connections", reader->GetRoot(), &connections));
  FBXNode* last = connections->children->GetLast();
  EXPECT_EQ(u"OP", std::u16string(last->data->name.Get()));
  EXPECT_EQ(u"703", std::u16string(last->data->value.Get()));
  EXPECT_EQ(u"702", std::u16string(last->data->label.Get()));
  EXPECT_EQ(u"d|X", std::u16string(last->data->type.Get()));
  // An array over two lines.
  ASSERT_TRUE(reader->Find(u"Vertices", reader->GetRoot(), &node));
  ASSERT_NE(nullptr, node->data->doubles);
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
  EXPECT_EQ(0u, second->vertexindices[0]);
  EXPECT_EQ(2u, second->vertexindices[1]);
  EXPECT_EQ(3u, second->vertexindices[2]);
  EXPECT_FLOAT_EQ(1.0f, second->texturecoordinates[1]->x);
  EXPECT_FLOAT_EQ(1.0f, second->texturecoordinates[1]->y);
  EXPECT_FLOAT_EQ(1.0f, second->normals[2]->z);
  EXPECT_TRUE(element->GetMesh()->HasChannel(GRPVERTEX_CHANNEL_TEXTURECOORDINATES));

  // Material on the mesh node.
  ASSERT_NE(nullptr, quad->GetMaterial());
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
  EXPECT_EQ((double)0.1f, first->weights.Get(1));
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
         t.replace(t.find("Vertices: *12"), 13, "Vertices: *40");
         return t;
       }(),
       "holds fewer values than its count"},
      {"short-matrix", [] {
         std::string t = SmallScene();
         const size_t at = t.find("TransformLink: *16");
         t.replace(t.find("a: 1,0,0,0,0,1,0,0,0,0,1,0,0,2,0,1", at), 34, "a: 1,0,0");
         t.replace(at, 18, "TransformLink: *3");
         return t;
       }(),
       "fewer than 16 values"},
      {"binary", std::string("Kaydara FBX Binary  \0\x1a\0", 23) + "rest", "binary FBX files are not supported"},
      {"nurbs", [] {
         std::string t = SmallScene();
         t.replace(t.find("\"Geometry::Quad\", \"Mesh\""), 24, "\"Geometry::Quad\", \"NurbsSurface\"");
         return t;
       }(),
       "NurbsSurfaces Not Supported"},
  };
  for (const CASE& c : cases)
  {
    trace->lines.clear();
    GRPOBJECT* mine = new GRPOBJECT();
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
  text.replace(text.find("PolygonVertexIndex: *6"), 22, "PolygonVertexIndex: *" + std::to_string(triangles * 3));

  EXPECT_EQ(nullptr, Load(Write("large.fbx", text)));
  EXPECT_TRUE(Traced("more than the 21845 a mesh holds"));
}

TEST_F(FBXTEST, CutAndFlippedFilesFailCleanly)
{
  const std::string text = SmallScene();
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
  EXPECT_TRUE(Traced("Duplicated Object Found"));
}
