// Render passes: the order of the passes and of the elements in a pass, the
// state bits, the hooks of the draw loop and the pass manager, shown by the
// colours read back. The scenes here have no camera or viewport, so the
// passes draw with identity matrices and the quads lie in clip space.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "RenderTestTools.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPScene.h"
#include "graphic/scene/GRPObject.h"

namespace
{
// Counts the hooks of the draw loop.
class COUNTINGPASS : public GRPPASS
{
 public:
  COUNTINGPASS() : GRPPASS(u"counting") {}
  void OnIteration() override { iterations++; }
  void Begin() override
  {
    begins++;
    GRPPASS::Begin();
  }
  void End() override { ends++; }
  void OnDrawEnd() override { drawends++; }
  bool OnAdded() override
  {
    added++;
    return true;
  }
  int iterations = 0, begins = 0, ends = 0, drawends = 0, added = 0;
};
}  // namespace

class GRPPassTest : public RENDERFIXTURE
{
 protected:
  void TearDown() override
  {
    scene.reset();
    RENDERFIXTURE::TearDown();
  }

  // A flat-coloured quad of the diffuse program, on a node of the scene.
  GRPELEMENT* ColourQuad(float half, const GRPCOLOR& colour)
  {
    GRPELEMENT* element = Quad(half, 0.0f, Program("SDF"), scene->CreateNode());
    element->SetColor(colour);
    object->AddElement(element);
    return element;
  }

  // The scene owns the object and so the elements; passes made here draw
  // without depth test.
  void MakeScene()
  {
    scene = std::make_unique<GRPSCENE>(&screen);
    object = new GRPOBJECT();
    object->SetNode(scene->CreateNode());
    scene->GetObjects()->Add(object);
  }

  GRPPASS* NoDepthPass(const XCHAR* name, int priority)
  {
    GRPPASS* pass = scene->CreatePass(name, priority, true);
    pass->SetDepthTest(false);
    return pass;
  }

  std::unique_ptr<GRPSCENE> scene;
  GRPOBJECT* object = nullptr;
};

TEST_F(GRPPassTest, PassesDrawByAscendingPriorityAndALaterPassBeforeItsEquals)
{
  MakeScene();
  // Added A, B (both 100), then C (50): drawn C, B, A, so A's small quad is
  // on top of B's, and B's on top of C's big one.
  NoDepthPass(u"A", 100)->AddElement(ColourQuad(0.25f, GRPCOLOR::RED));
  NoDepthPass(u"B", 100)->AddElement(ColourQuad(0.5f, GRPCOLOR::GREEN));
  NoDepthPass(u"C", 50)->AddElement(ColourQuad(0.75f, GRPCOLOR::BLUE));
  GRPRENDERSTATISTICS::BeginFrame();
  ASSERT_TRUE(scene->Render());

  EXPECT_TRUE(Near(Centre(), Rgb(1, 0, 0), 1));
  EXPECT_TRUE(Near(Pixel(22, 16), Rgb(0, 1, 0), 1));
  EXPECT_TRUE(Near(Pixel(26, 16), Rgb(0, 0, 1), 1));
  EXPECT_TRUE(Near(Pixel(31, 31), Rgb(0, 0, 0), 1));

  std::vector<std::u16string> order;
  for (GRPPASS* pass : *scene->GetPasses()) order.push_back(pass->GetName()->Get());
  EXPECT_EQ((std::vector<std::u16string>{u"C", u"B", u"A"}), order);
  EXPECT_EQ(3u, GRPRENDERSTATISTICS::passes);
  EXPECT_EQ(3u, GRPRENDERSTATISTICS::elements);
  EXPECT_EQ(3u, GRPRENDERSTATISTICS::drawcalls);
}

TEST_F(GRPPassTest, StateBitsApplyOnlyWhatTheyNameAndColoursShowIt)
{
  struct CASE
  {
    const char* name;
    uint32_t extra;
    std::function<void(GRPPASS*)> configure;
    GLPIXEL left;
    GLPIXEL right;
  };
  const GLPIXEL red = Rgb(1, 0, 0), green = Rgb(0, 1, 0), yellow = Rgb(1, 1, 0);
  const std::vector<CASE> cases = {
      {"default word draws", 0, [](GRPPASS*) {}, red, red},
      // Blending left on by what came before stays on: the default word
      // does not name it.
      {"default word keeps blending", 0, [](GRPPASS*) { GLSetBlending(true, GRPBLENDINGMODE_ADDITIVE); }, yellow,
       yellow},
      {"colour write off", 0x20, [](GRPPASS* p) { p->SetColorMask(false); }, green, green},
      {"additive blending", 0x80, [](GRPPASS* p) { p->SetBlending(true, GRPBLENDINGMODE_ADDITIVE); }, yellow, yellow},
      {"blending bit off", 0x80,
       [](GRPPASS* p) {
         GLSetBlending(true, GRPBLENDINGMODE_ADDITIVE);
         p->SetBlending(false, GRPBLENDINGMODE_ADDITIVE);
       },
       red, red},
      {"front faces culled", 0x40, [](GRPPASS* p) { p->SetCulling(true, 2); }, green, green},
      {"back faces culled", 0x40, [](GRPPASS* p) { p->SetCulling(true, 1); }, red, red},
      {"scissor left half", 0x100, [](GRPPASS* p) { p->SetScissor(true, 0, 0, kWidth / 2, kHeight); }, red, green},
      {"depth function greater", 0x08, [](GRPPASS* p) { p->SetDepthFunction(GL_GREATER); }, green, green},
      {"stencil equal 1 fails", 0x200 | 0x1000,
       [](GRPPASS* p) {
         p->SetStencilTest(true);
         p->SetStencilFunction(GL_EQUAL, 1);
       },
       green, green},
      // Without 0x200 neither the test nor the function is applied.
      {"stencil bits without the test bit", 0x1000 | 0x400 | 0x800,
       [](GRPPASS* p) {
         p->SetStencilTest(true);
         p->SetStencilFunction(GL_EQUAL, 1);
       },
       red, red},
  };

  for (const CASE& test : cases)
  {
    SCOPED_TRACE(test.name);
    ResetGLState();
    ClearTo(0.0f, 1.0f, 0.0f, 1.0f);
    MakeScene();
    GRPPASS* pass = scene->CreatePass(u"state", 100, true);
    pass->AddFlags(test.extra);
    test.configure(pass);
    pass->AddElement(ColourQuad(1.0f, GRPCOLOR::RED));
    scene->Render();
    EXPECT_TRUE(Near(Pixel(4, 16), test.left, 1));
    EXPECT_TRUE(Near(Pixel(28, 16), test.right, 1));
    scene.reset();
  }
}

TEST_F(GRPPassTest, StencilOperationsReachOpenGLOnlyWithTheTestBit)
{
  MakeScene();
  GRPPASS* pass = scene->CreatePass(u"stencil", 100, true);
  pass->SetStencilFailOp(GL_REPLACE);
  pass->SetStencilMask(0x0F);
  pass->AddFlags(0x400 | 0x800);
  pass->ApplyState();
  GLint value = 0;
  glGetIntegerv(GL_STENCIL_FAIL, &value);
  EXPECT_EQ(GL_KEEP, value);
  glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
  EXPECT_EQ(255, value);

  pass->AddFlags(0x200);
  pass->ApplyState();
  glGetIntegerv(GL_STENCIL_FAIL, &value);
  EXPECT_EQ(GL_REPLACE, value);
  glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
  EXPECT_EQ(0x0F, value);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(GRPPassTest, ElementsDrawInComparatorOrder)
{
  struct CASE
  {
    const char* name;
    // First and second element added: program key and render priority.
    const char* firstkey;
    int firstpriority;
    const char* secondkey;
    int secondpriority;
    GLPIXEL top;
  };
  const CASE cases[] = {
      // Equal keys keep insertion order: the second draws last.
      {"ties keep insertion order", "RED", 100, "RED", 100, Rgb(1, 0.3f, 0.3f)},
      {"higher priority added later draws first", "GRN", 100, "RED", 200, Rgb(0.3f, 1, 0.3f)},
      // Priority decides before the program: "GRN" goes first though its
      // library row comes after "RED".
      {"priority before program", "RED", 100, "GRN", 200, Rgb(1, 0.3f, 0.3f)},
      // Smaller library index first: "RED" (row 2) before "GRN" (row 3),
      // whichever came first.
      {"program index, red added first", "RED", 100, "GRN", 100, Rgb(0.3f, 1, 0.3f)},
      {"program index, green added first", "GRN", 100, "RED", 100, Rgb(0.3f, 1, 0.3f)},
  };
  for (const CASE& test : cases)
  {
    SCOPED_TRACE(test.name);
    MakeScene();
    GRPPASS* pass = NoDepthPass(u"order", 100);
    GRPELEMENT* first = Quad(1.0f, 0.0f, Program(test.firstkey), scene->CreateNode());
    GRPELEMENT* second = Quad(1.0f, 0.0f, Program(test.secondkey), scene->CreateNode());
    first->SetRenderPriority(test.firstpriority);
    second->SetRenderPriority(test.secondpriority);
    object->AddElement(first);
    object->AddElement(second);
    pass->AddElement(first);
    pass->AddElement(second);
    scene->Render();
    if (!strcmp(test.firstkey, test.secondkey))
      EXPECT_EQ(second, pass->GetElements()->Get(1));
    else
      EXPECT_TRUE(Near(Centre(), test.top, 1));
    scene.reset();
  }
}

TEST_F(GRPPassTest, ChangedPriorityReinsertsTheElementThroughTheScene)
{
  MakeScene();
  scene->GetObjects()->Delete(object);
  GRPPASS* pass = NoDepthPass(u"main", 100);
  scene->SetCurrentPass(pass);
  GRPELEMENT* red = ColourQuad(1.0f, GRPCOLOR::RED);
  GRPELEMENT* green = ColourQuad(1.0f, GRPCOLOR::GREEN);
  ASSERT_TRUE(scene->AddObject(object));
  scene->Render();
  EXPECT_TRUE(Near(Centre(), Rgb(0, 1, 0), 1));

  green->SetRenderPriority(200);
  EXPECT_EQ(green, pass->GetElements()->Get(0));
  scene->Render();
  EXPECT_TRUE(Near(Centre(), Rgb(1, 0, 0), 1));

  // Deleting an element takes it out of every pass, a sharing one included.
  scene->SetCurrentPass(pass);
  GRPPASS* sharing = scene->CreatePass(u"sharing", 200, false);
  ASSERT_TRUE(scene->AddPass(sharing, true));
  EXPECT_EQ(pass->GetElements(), sharing->GetElements());
  GRPPASS* other = NoDepthPass(u"other", 300);
  other->AddElement(red);
  object->GetElements()->Delete(red);
  delete red;
  EXPECT_EQ(1u, pass->GetElements()->GetSize());
  EXPECT_EQ(0u, other->GetElements()->GetSize());
}

TEST_F(GRPPassTest, IterationsRepeatTheHooksAndDisabledOrListlessPassesDrawNothing)
{
  MakeScene();
  COUNTINGPASS* pass = new COUNTINGPASS();
  ASSERT_TRUE(scene->AddPass(pass));
  EXPECT_EQ(1, pass->added);
  pass->SetIterations(3);
  pass->AddElement(ColourQuad(1.0f, GRPCOLOR::RED));
  pass->AddElement(ColourQuad(0.5f, GRPCOLOR::GREEN));
  GRPRENDERSTATISTICS::BeginFrame();
  scene->Render();
  EXPECT_EQ(3, pass->iterations);
  EXPECT_EQ(3, pass->begins);
  EXPECT_EQ(3, pass->ends);
  EXPECT_EQ(1, pass->drawends);
  EXPECT_EQ(6u, GRPRENDERSTATISTICS::elements);
  EXPECT_EQ(6u, GRPRENDERSTATISTICS::drawcalls);

  ClearTo(0, 0, 1, 1);
  pass->SetEnabled(false);
  EXPECT_TRUE(pass->Draw());
  EXPECT_EQ(3, pass->iterations);

  pass->SetEnabled(true);
  pass->SetElements(nullptr);
  EXPECT_EQ(nullptr, pass->GetElements());
  EXPECT_TRUE(pass->Draw());
  EXPECT_FALSE(pass->AddElement(object->GetElements()->Get(0)));
  EXPECT_EQ(3, pass->iterations);
  EXPECT_TRUE(Near(Centre(), Rgb(0, 0, 1), 0));
}

TEST_F(GRPPassTest, ClearUsesThePassColourAndStateAndAZeroMaskNeverClears)
{
  MakeScene();
  GRPPASS* pass = scene->CreatePass(u"clear", 100, true);
  ClearTo(0, 0, 1, 1);
  scene->Render();
  EXPECT_TRUE(Near(Centre(), Rgb(0, 0, 1), 0));

  pass->SetClearFlags(GL_COLOR_BUFFER_BIT);
  pass->SetClearColor(GRPCOLOR(0.2f, 0.4f, 0.6f, 1.0f));
  scene->Render();
  EXPECT_TRUE(Near(Centre(), Rgb(0.2f, 0.4f, 0.6f), 1));

  // The state goes first: with colour writes off the clear leaves the frame.
  ClearTo(0, 0, 1, 1);
  pass->AddFlags(0x20);
  pass->SetColorMask(false);
  scene->Render();
  EXPECT_TRUE(Near(Centre(), Rgb(0, 0, 1), 0));
}

TEST_F(GRPPassTest, PassManagerMakesNamedPassesThatTheSceneDeletes)
{
  GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance();
  ASSERT_NE(nullptr, manager);
  EXPECT_EQ(manager, GRPPASSMANAGER::GetInstance());
  MakeScene();
  GRPPASS* pass = scene->CreatePass(u"made", 42, false);
  ASSERT_NE(nullptr, pass);
  EXPECT_EQ(42, pass->GetPriority());
  EXPECT_EQ(0u, scene->GetPasses()->GetSize());
  EXPECT_EQ(scene.get(), pass->GetScene());
  EXPECT_NE(-1, manager->GetPasses()->Find(pass));
  EXPECT_EQ(0x26u, pass->GetFlags());
  EXPECT_TRUE(scene->AddPass(pass));
  scene.reset();
  GRPPASSMANAGER::DelInstance();
}

TEST_F(GRPPassTest, SharedElementsDrawInBothPassesAndStayWithTheirOwner)
{
  MakeScene();
  GRPPASS* owner = NoDepthPass(u"owner", 100);
  GRPPASS* view = NoDepthPass(u"view", 101);
  GRPELEMENT* quad = ColourQuad(0.5f, GRPCOLOR::GREEN);
  owner->AddElement(quad);

  ASSERT_TRUE(view->ShareElements(owner));
  EXPECT_EQ(owner->GetElements(), view->GetElements());
  EXPECT_TRUE(view->IsBorrowingElements());
  // An element added to the owner later is drawn by the view too.
  GRPELEMENT* second = ColourQuad(0.25f, GRPCOLOR::RED);
  owner->AddElement(second);
  EXPECT_EQ(2u, view->GetElements()->GetSize());
  ClearTo(0, 0, 0, 1);
  GRPRENDERSTATISTICS::BeginFrame();
  ASSERT_TRUE(scene->Render());
  EXPECT_EQ(4u, GRPRENDERSTATISTICS::drawcalls);

  // Nothing to share: the view keeps what it had.
  GRPPASS* empty = NoDepthPass(u"empty", 102);
  empty->SetElements(nullptr);
  EXPECT_FALSE(view->ShareElements(empty));
  EXPECT_FALSE(view->ShareElements(nullptr));
  EXPECT_FALSE(view->ShareElements(view));
  EXPECT_EQ(owner->GetElements(), view->GetElements());

  // The view lets go of the list without deleting it.
  view->ReleaseElements();
  EXPECT_EQ(nullptr, view->GetElements());
  ASSERT_NE(nullptr, owner->GetElements());
  EXPECT_EQ(2u, owner->GetElements()->GetSize());
}

TEST_F(GRPPassTest, ElementsLeavingOrJoiningBetweenFramesDrawAsListed)
{
  // A walk reads ahead through the places the walk before met; after those
  // elements went (deleted) or more came, a frame draws the list as it
  // stands, past the places it had noted.
  MakeScene();
  GRPPASS* pass = NoDepthPass(u"walk", 100);
  auto fill = [&](int count, const GRPCOLOR& colour) {
    std::vector<GRPELEMENT*> made;
    for (int c = 0; c < count; c++)
    {
      made.push_back(ColourQuad(1.0f, colour));
      pass->AddElement(made.back());
    }
    return made;
  };
  auto frame = [&](uint32_t draws, const GLPIXEL& centre) {
    ClearTo(0, 0, 0, 1);
    GRPRENDERSTATISTICS::BeginFrame();
    ASSERT_TRUE(scene->Render());
    EXPECT_EQ(draws, GRPRENDERSTATISTICS::drawcalls);
    EXPECT_TRUE(Near(Centre(), centre, 1));
  };

  std::vector<GRPELEMENT*> reds = fill(300, GRPCOLOR::RED);
  frame(300, Rgb(1, 0, 0));
  for (GRPELEMENT* red : reds)
  {
    pass->RemoveElement(red);
    object->GetElements()->Delete(red);
    delete red;
  }
  fill(1, GRPCOLOR::GREEN);
  frame(1, Rgb(0, 1, 0));
  fill(400, GRPCOLOR::BLUE);
  frame(401, Rgb(0, 0, 1));
}
