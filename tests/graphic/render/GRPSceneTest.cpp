// Scenes: the set-up of the main pass, viewport and default camera, adding
// objects, default programs, camera selection, light upload, look-ups and
// what a frame counts.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "RenderTestTools.h"
#include "TraceRecorder.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"

// Fixture that gives each test a fresh GRPSCENE bound to the fixture's screen, and drops the
// material library singleton afterwards so that textures and materials added by one test are gone
// before the next.
class GRPSceneTest : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    // If the base set-up skipped the test, scene stays null, and gtest does not run the body of a
    // skipped test.
    if (IsSkipped()) return;
    scene = std::make_unique<GRPSCENE>(&screen);
  }
  void TearDown() override
  {
    // The scene goes first, while the material library and the base fixture's state are still in
    // place.
    scene.reset();
    GRPMATERIALLIBRARY::DelInstance();
    RENDERFIXTURE::TearDown();
  }

  // An object with two nodes, one camera, one light and two elements.
  static GRPOBJECT* SmallObject()
  {
    // The first node becomes the object's own node; the second is shared by both quads. The test
    // that adds this object counts these parts: two nodes, one camera, one light and two elements.
    GRPOBJECT* object = new GRPOBJECT();
    object->SetNode(object->CreateNode());
    GRPNODE* node = object->CreateNode();
    object->GetCameras()->Add(new GRPCAMERA());
    object->CreateLight();
    object->AddElement(Quad(0.5f, 0.0f, Program("BAS"), node));
    object->AddElement(Quad(0.25f, 0.0f, Program("BAS"), node));
    return object;
  }

  std::unique_ptr<GRPSCENE> scene;
};

TEST_F(GRPSceneTest, CreateViewportEmptiesTheSceneAndMakesMainPassViewportAndDefaultCamera)
{
  TRACERECORDER trace;
  scene->AddObject(SmallObject());
  ASSERT_EQ(1u, scene->GetObjects()->GetSize());

  // Set-up starts from an empty scene: the object added above, and the light it brought, are gone
  // once it returns.
  ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_ALL));
  EXPECT_EQ(0u, scene->GetObjects()->GetSize());
  EXPECT_EQ(0u, scene->GetLights()->GetSize());

  ASSERT_EQ(1u, scene->GetPasses()->GetSize());
  GRPPASS* main = scene->GetMainPass();
  ASSERT_NE(nullptr, main);
  EXPECT_EQ(main, scene->GetCurrentPass());
  EXPECT_EQ(std::u16string(u"main"), main->GetName()->Get());
  EXPECT_EQ(100, main->GetPriority());
  // The clear flags are compared as the raw value the pass reports.
  EXPECT_EQ(0x4100u, main->GetClearFlags());

  ASSERT_EQ(1u, scene->GetViewports()->GetSize());
  GRPVIEWPORT* viewport = scene->GetViewport();
  EXPECT_EQ(main->GetViewport(), viewport);
  EXPECT_EQ(GRPPROJECTIONTYPE_FRUSTUM, viewport->GetProjection());
  float width = 0, height = 0;
  viewport->GetWindowSize(width, height);
  // The window size comes from the fixture's kWidth and kHeight.
  EXPECT_EQ((float)kWidth, width);
  EXPECT_EQ((float)kHeight, height);
  // Find returns -1 for an absent entry, so this checks that the viewport is registered with the
  // screen, which Destroy undoes further down.
  EXPECT_NE(-1, screen.GetViewports()->Find(viewport));

  ASSERT_EQ(1u, scene->GetCameras()->GetSize());
  GRPCAMERA* camera = scene->GetCamera();
  EXPECT_EQ(main->GetCamera(), camera);
  EXPECT_EQ(std::u16string(u"Default Camera Node"), camera->GetName()->Get());
  // Only x and z of the camera and y of its target are checked.
  EXPECT_FLOAT_EQ(1.0f, camera->GetPosition()->x);
  EXPECT_FLOAT_EQ(1.0f, camera->GetPosition()->z);
  ASSERT_NE(nullptr, camera->GetTarget());
  EXPECT_EQ(std::u16string(u"Default Camera Target"), camera->GetTarget()->GetName()->Get());
  EXPECT_FLOAT_EQ(0.01f, camera->GetTarget()->GetPosition()->y);
  // The recorder was created before set-up, so it captured the camera initialisation trace.
  EXPECT_TRUE(trace.Has(u"GRPSCENE::Camera init"));

  // A destroyed scene leaves no viewport behind in the screen.
  scene->Destroy();
  EXPECT_EQ(0u, screen.GetViewports()->GetSize());
  EXPECT_EQ(nullptr, scene->GetMainPass());
}

TEST_F(GRPSceneTest, AnObjectAddedTwiceIsAddedOnce)
{
  ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_ALL));
  const uint32_t nodes = scene->GetNodes()->GetSize();
  const uint32_t cameras = scene->GetCameras()->GetSize();
  GRPOBJECT* object = SmallObject();
  ASSERT_TRUE(scene->AddObject(object));
  // A second add of the same pointer still reports true but adds nothing; a null object reports
  // false.
  ASSERT_TRUE(scene->AddObject(object));
  EXPECT_FALSE(scene->AddObject(nullptr));
  EXPECT_EQ(1u, scene->GetObjects()->GetSize());
  // Counts are taken relative to what CreateViewport already made, so the test does not depend on
  // how many nodes and cameras the default set-up creates.
  EXPECT_EQ(nodes + 2, scene->GetNodes()->GetSize());
  EXPECT_EQ(cameras + 1, scene->GetCameras()->GetSize());
  EXPECT_EQ(1u, scene->GetLights()->GetSize());
  EXPECT_EQ(2u, scene->GetMainPass()->GetElements()->GetSize());

  // Deleting the object's camera takes it out of the scene.
  GRPCAMERA* camera = object->GetCameras()->Get(0);
  object->GetCameras()->Delete(camera);
  delete camera;
  EXPECT_EQ(cameras, scene->GetCameras()->GetSize());
}

TEST_F(GRPSceneTest, UpdateGivesDefaultProgramsOnlyToElementsWithout)
{
  ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_ALL));
  GRPTEXTURE* texture = new GRPTEXTURE();
  texture->SetName(u"layer");
  // Adding a texture makes a material of the same name, with the texture in layer 0, available to
  // FindMaterial.
  ASSERT_TRUE(GRPMATERIALLIBRARY::GetInstance()->Add(texture));
  GRPMATERIAL* textured = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"layer");
  ASSERT_NE(nullptr, textured);
  ASSERT_NE(nullptr, textured->GetLayer(0));
  GRPMATERIAL* plain = new GRPMATERIAL();
  plain->SetName(u"plain");
  GRPMATERIALLIBRARY::GetInstance()->Add(plain);

  struct CASE
  {
    const char* name;
    bool node;
    GRPMATERIAL* material;
    const char* given;
    const char* expected;
  };
  // Each row gives whether the element has a node, that node's material, the program the element
  // starts with and the key Update must leave. For example, a node with no material and no program
  // ends with DDF.
  const CASE cases[] = {
      {"textured material", true, textured, nullptr, "DOT"},
      {"no node", false, nullptr, nullptr, "DOT"},
      {"node without material", true, nullptr, nullptr, "DDF"},
      {"material without texture", true, plain, nullptr, "DDF"},
      {"own program kept", true, nullptr, "BAS", "BAS"},
  };
  GRPOBJECT* object = new GRPOBJECT();
  std::vector<GRPELEMENT*> elements;
  for (const CASE& test : cases)
  {
    // Nodes come from the scene, so they are already part of it; the no-node row passes null to
    // Quad.
    GRPNODE* node = test.node ? scene->CreateNode() : nullptr;
    if (node && test.material) node->SetMaterial(test.material);
    // A null program leaves the choice to Update; a given one must survive it.
    elements.push_back(Quad(0.5f, 0.0f, test.given ? Program(test.given) : nullptr, node));
    object->AddElement(elements.back());
  }
  ASSERT_TRUE(scene->AddObject(object));
  ASSERT_TRUE(scene->Update());
  // Elements were pushed in row order, so index c pairs each element with its row.
  for (size_t c = 0; c < elements.size(); c++)
  {
    SCOPED_TRACE(cases[c].name);
    ASSERT_NE(nullptr, elements[c]->GetProgram());
    EXPECT_STREQ(cases[c].expected, elements[c]->GetProgram()->GetKey());
  }
  // All five elements reach the main pass, the one without a node included.
  EXPECT_EQ(elements.size(), scene->GetMainPass()->GetElements()->GetSize());
}

TEST_F(GRPSceneTest, SelectCameraFallsBackToTheFirstAndSetsTheCurrentPass)
{
  ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_ALL));
  GRPCAMERA* second = scene->CreateCamera();
  ASSERT_NE(nullptr, second);
  GRPCAMERA* first = scene->GetCameras()->Get(0);

  EXPECT_EQ(second, scene->SelectCamera(1));
  EXPECT_EQ(second, scene->GetMainPass()->GetCamera());
  EXPECT_EQ(1, scene->GetViewport()->GetCameraIndex());
  // Index 7 is past the two cameras: the pass gets camera 0, but the viewport keeps the index it
  // was asked for, unlike SelectCameraByIndex.
  EXPECT_EQ(first, scene->SelectCamera(7));
  EXPECT_EQ(first, scene->GetMainPass()->GetCamera());
  EXPECT_EQ(7, scene->GetViewport()->GetCameraIndex());
  EXPECT_EQ(second, scene->SelectCamera(second));
  // There is only one viewport, so index 3 gives null and index 0 gives it.
  EXPECT_EQ(nullptr, scene->SelectViewport(3));
  EXPECT_EQ(scene->GetViewport(), scene->SelectViewport(0));
}

TEST_F(GRPSceneTest, SelectCameraByIndexRecordsTheCameraItSelected)
{
  ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_ALL));
  GRPCAMERA* second = scene->CreateCamera();
  ASSERT_NE(nullptr, second);
  GRPCAMERA* first = scene->GetCameras()->Get(0);

  EXPECT_EQ(second, scene->SelectCameraByIndex(1));
  EXPECT_EQ(second, scene->GetCamera());
  EXPECT_EQ(1, scene->GetViewport()->GetCameraIndex());
  // Past the cameras: camera 0, for the pass and the viewport alike.
  EXPECT_EQ(first, scene->SelectCameraByIndex(4));
  EXPECT_EQ(first, scene->GetCamera());
  EXPECT_EQ(first, scene->GetMainPass()->GetCamera());
  EXPECT_EQ(scene->GetViewport(), scene->GetMainPass()->GetViewport());
  EXPECT_EQ(0, scene->GetViewport()->GetCameraIndex());
  // A negative index behaves like one past the end: camera 0, and index 0 stored in the viewport.
  EXPECT_EQ(first, scene->SelectCameraByIndex(-1));
  EXPECT_EQ(0, scene->GetViewport()->GetCameraIndex());
}

TEST_F(GRPSceneTest, LightsUpToFourReachTheProgramsAndNoLightsUploadNothing)
{
  ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_ALL));
  // Counters are reset here, so with no lights the upload must succeed without switching programs.
  GLResetCounters();
  EXPECT_TRUE(scene->UploadLights());
  EXPECT_EQ(0, GLGetProgramSwitches());

  // Five lights at x = 1 to 5; only the first four are checked in the buffer.
  for (int c = 0; c < 5; c++)
  {
    GRPLIGHT* light = scene->CreateLight();
    ASSERT_NE(nullptr, light);
    light->SetPosition((float)c + 1.0f, 0.0f, 0.0f);
  }
  // IniLights runs before the upload, and the buffer is read after it.
  ASSERT_TRUE(scene->IniLights());
  ASSERT_TRUE(scene->UploadLights());
  EXPECT_EQ(GL_NO_ERROR, glGetError());
  const float* data = scene->GetLightDataBuffer();
  ASSERT_NE(nullptr, data);
  for (int c = 0; c < 4; c++)
  {
    SCOPED_TRACE(c);
    // Each light takes 16 floats, x first and 1.0 at offset 3; light 2, for example, gives
    // data[32] = 3.0 and data[35] = 1.0.
    EXPECT_FLOAT_EQ((float)c + 1.0f, data[16 * c]);
    EXPECT_FLOAT_EQ(1.0f, data[16 * c + 3]);
  }

  // The lit programs hold light 0.
  GRPSHADERPROGRAM* lit = Program("DDF");
  // -1 is GL's location for a uniform that does not exist.
  ASSERT_NE(-1, lit->lightDataMatrixLoc);
  float uploaded[16] = {};
  glGetUniformfv((GLuint)lit->GetID(), lit->lightDataMatrixLoc, uploaded);
  // The 16 floats read back are compared with the first block of the buffer, which is light 0's.
  for (int c = 0; c < 16; c++) EXPECT_FLOAT_EQ(data[c], uploaded[c]) << c;
}

TEST_F(GRPSceneTest, LookUpsSearchFromTheLastEntryAndChildrenComeDepthFirst)
{
  GRPNODE* root = scene->CreateNode();
  GRPNODE* a = scene->CreateNode();
  GRPNODE* b = scene->CreateNode();
  GRPNODE* a1 = scene->CreateNode();
  root->SetName(u"twin");
  b->SetName(u"twin");
  a->SetParent(root);
  b->SetParent(root);
  a1->SetParent(a);
  // root and b share a name; b was created later and is the one found.
  EXPECT_EQ(b, scene->FindNode(u"twin"));
  EXPECT_EQ(nullptr, scene->FindNode(u"none"));
  EXPECT_EQ(nullptr, scene->FindNode(nullptr));

  XVECTOR<GRPNODE*> children;
  // Depth first: a, then its child a1, then b, three in all.
  EXPECT_EQ(3, scene->GetChildren(&children, root));
  EXPECT_EQ(a, children.Get(0));
  EXPECT_EQ(a1, children.Get(1));
  EXPECT_EQ(b, children.Get(2));
  EXPECT_EQ(0, scene->GetChildren(&children, nullptr));

  // A node deleted elsewhere leaves the scene's list.
  scene->RemoveNode(a1);
  // Four nodes were made; RemoveNode takes a1 out, leaving three. Deleting a1 afterwards changes
  // nothing, and deleting b brings the count to two.
  EXPECT_EQ(3u, scene->GetNodes()->GetSize());
  delete a1;
  delete b;
  EXPECT_EQ(2u, scene->GetNodes()->GetSize());
}

TEST_F(GRPSceneTest, AFrameCountsTheSceneItsPassesAndNodesAndDrawsElements)
{
  ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_ALL));
  scene->GetMainPass()->SetClearColor(GRPCOLOR(0.2f, 0.4f, 0.6f, 1.0f));
  // BeginFrame resets the counters, so the figures below cover this one Render.
  GRPRENDERSTATISTICS::BeginFrame();
  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(1u, GRPRENDERSTATISTICS::scenes);
  EXPECT_EQ(1u, GRPRENDERSTATISTICS::passes);
  EXPECT_EQ(scene->GetNodes()->GetSize(), GRPRENDERSTATISTICS::nodes);
  EXPECT_EQ(scene->GetMainPass(), scene->GetCurrentPass());
  // The centre pixel must match the clear colour to within 1.
  EXPECT_TRUE(Near(Centre(), Rgb(0.2f, 0.4f, 0.6f), 1));

  // Local matrices are counted as they are rebuilt, by nodes of any scene
  // or none; the count starts again every frame.
  GRPNODE node;
  GRPRENDERSTATISTICS::BeginFrame();
  EXPECT_EQ(0u, GRPRENDERSTATISTICS::GetLocalMatrices());
  node.SetPosition(1.0f, 0.0f, 0.0f);
  node.UpdateLocalMatrix();
  // Nothing changed since the first rebuild, so the second call adds nothing and the count stays
  // 1.
  node.UpdateLocalMatrix();
  EXPECT_EQ(1u, GRPRENDERSTATISTICS::GetLocalMatrices());
  // Changing the scale marks the matrix for rebuilding again, giving 2.
  node.SetScale(2.0f);
  node.UpdateLocalMatrix();
  EXPECT_EQ(2u, GRPRENDERSTATISTICS::GetLocalMatrices());
  GRPRENDERSTATISTICS::BeginFrame();
  EXPECT_EQ(0u, GRPRENDERSTATISTICS::GetLocalMatrices());
  // A frame in which a node of the scene moves rebuilds more than one in
  // which nothing moves.
  GRPNODE* moved = scene->CreateNode();
  ASSERT_NE(nullptr, moved);
  // The new node's matrix is built in this frame, so the still frame measured next does not
  // include that first build.
  ASSERT_TRUE(scene->Render());
  GRPRENDERSTATISTICS::BeginFrame();
  ASSERT_TRUE(scene->Render());
  const uint32_t still = GRPRENDERSTATISTICS::GetLocalMatrices();
  GRPRENDERSTATISTICS::BeginFrame();
  moved->SetPosition(0.0f, 1.0f, 0.0f);
  ASSERT_TRUE(scene->Render());
  EXPECT_GT(GRPRENDERSTATISTICS::GetLocalMatrices(), still);
}

TEST_F(GRPSceneTest, ObjectsAddedFromAnotherThreadWhileFramesRenderAllArrive)
{
  ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_ALL));
  constexpr int kObjects = 40;
  // Built here (building touches no GL but keeps the worker short); only
  // the adding happens on the worker, as a loader's completion does.
  std::vector<GRPOBJECT*> objects;
  for (int c = 0; c < kObjects; c++)
  {
    GRPOBJECT* object = new GRPOBJECT();
    GRPNODE* node = object->CreateNode();
    object->SetNode(node);
    object->AddElement(Quad(0.1f, 0.0f, Program("BAS"), node));
    objects.push_back(object);
  }
  // Atomic, so the render loop can read the flag the worker writes without a data race.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (GRPOBJECT* object : objects) scene->AddObject(object);
    done = true;
  });
  int frames = 0;
  // Frames keep rendering until the worker has finished and at least three frames have run, so
  // adding and rendering overlap.
  while (!done || frames < 3)
  {
    ASSERT_TRUE(scene->Render());
    frames++;
  }
  worker.join();
  // One more frame after join, so the counts are read after a frame that ran with every object
  // already added.
  scene->Render();
  EXPECT_EQ((uint32_t)kObjects, scene->GetObjects()->GetSize());
  EXPECT_EQ((uint32_t)kObjects, scene->GetMainPass()->GetElements()->GetSize());
  EXPECT_EQ(GL_NO_ERROR, glGetError());
}
