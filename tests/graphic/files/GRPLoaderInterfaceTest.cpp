// The loading screen in front of the threaded loader: the plane, the clear
// colour taken from the logo's first pixel, the progress uniform written on
// odd frames when the whole percentage changes, completion (the plane out of
// the scene, the object in, its camera selected) and the failures.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platforms/TempFolder.h"
#include "Platforms/Windows/GRPWindowsFactory.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "TraceRecorder.h"
#include "base/XPathsManager.h"
#include "graphic/files/GRPLoader.h"
#include "graphic/files/GRPLoaderInterface.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPRenderStatistics.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/RenderTestTools.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPObjectLibrary.h"

namespace
{
// A 2 x 2 uncompressed true-colour TGA of one colour.
void WriteTGA(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
  // Opened in binary mode so the pixel bytes are written exactly as given, with no newline
  // translation on Windows.
  std::ofstream out(path, std::ios::binary);
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
  out.write(reinterpret_cast<const char*>(header), sizeof(header));
  // Four pixels fill the 2 x 2 image, each stored blue, green, red, so a call with r 255, g 0, b 0
  // writes the bytes 0, 0, 255 four times.
  for (int c = 0; c < 4; c++)
  {
    const uint8_t pixel[3] = {b, g, r};
    out.write(reinterpret_cast<const char*>(pixel), 3);
  }
}

// Keeps every notice the interface forwards, in order and with its subject, so a test can check
// both which notices passed and who sent them.
class RECORDER : public GRPOBSERVER
{
 public:
  bool Notify(int type, GRPSUBJECT* subject) override
  {
    notices.push_back({type, subject});
    return true;
  }
  std::vector<std::pair<int, GRPSUBJECT*>> notices;
};
}  // namespace

class GRPLoaderInterfaceTest : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    // The global factories are saved and only replaced when absent; otherwise owned stays null, so
    // TearDown's delete does nothing and the saved pointer comes back.
    saved = xfactory;
    if (!xfactory) xfactory = owned = new XWINDOWSFACTORY();
    // Image files become bitmaps through the graphics factory, as in the
    // program, so the logo loads.
    savedgraphics = grpfactory;
    if (!grpfactory) grpfactory = ownedgraphics = new GRPWINDOWSFACTORY();
    trace = std::make_unique<TRACERECORDER>();
    // The AddTask test expects the object library's loader to be a GRPLOADER after this call.
    GRPLOADER::Install();
    XPATHSMANAGER& paths = XPATHSMANAGER::GetInstance();
    // Paths resolve under the temporary folder, with graphics in its graphics subfolder, which is
    // why the logos are written to folder / "graphics".
    paths.AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, XSTRING(folder.path.c_str()).Get());
    paths.AddPathSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, u"graphics");
    std::filesystem::create_directories(folder / "graphics");
    scene = std::make_unique<GRPSCENE>(&screen);
    ASSERT_TRUE(scene->CreateViewport(GRPSCENE_SETUP_MAINPASS));
    // Starting on frame 1 with the last written percentage back at 0 keeps one test's progress
    // writes from depending on static state left by another.
    GRPRENDERSTATISTICS::totalframes = 1;
    GRPLOADERINTERFACE::SetLastWritten(0);
  }
  void TearDown() override
  {
    if (IsSkipped()) return;
    // The interface was made with the raw scene pointer, so it goes first; the singletons are
    // dropped so each test builds its libraries afresh.
    interface.reset();
    scene.reset();
    GRPOBJECTLIBRARY::DelInstance();
    GRPOBJECTBUILDER::DelInstance();
    GRPMATERIALLIBRARY::DelInstance();
    trace.reset();
    delete ownedgraphics;
    grpfactory = savedgraphics;
    delete owned;
    xfactory = saved;
    RENDERFIXTURE::TearDown();
  }

  void Make(const XCHAR* logo, const char* program = "LDB")
  {
    interface = std::make_unique<GRPLOADERINTERFACE>(scene.get(), logo, Program(program), 1);
  }

  bool InScene(GRPELEMENT* element)
  {
    // A null element counts as absent, as does one the main pass's element list does not find
    // (-1).
    return element && scene->GetMainPass()->GetElements()->Find(element) != -1;
  }

  size_t Traced(const std::u16string& line)
  {
    size_t n = 0;
    // EndsWith gives 0 or 1 per line, so the sum counts the recorded lines ending with the text.
    for (size_t c = 0; c < trace->lines.size(); c++) n += trace->EndsWith(c, line);
    return n;
  }

  XFACTORY* saved = nullptr;
  XFACTORY* owned = nullptr;
  GRPFACTORY* savedgraphics = nullptr;
  GRPFACTORY* ownedgraphics = nullptr;
  std::unique_ptr<TRACERECORDER> trace;
  TempFolder folder;
  std::unique_ptr<GRPSCENE> scene;
  std::unique_ptr<GRPLOADERINTERFACE> interface;
};

TEST_F(GRPLoaderInterfaceTest, TheLogosFirstPixelGivesTheClearColourAndThePlaneIsShown)
{
  if (IsSkipped()) GTEST_SKIP();
  struct
  {
    uint8_t r, g, b;
  } cases[] = {{255, 0, 0}, {128, 64, 0}};
  // The second colour has fractional channels: 128 and 64 must come back as 128 / 255 ≈ 0.502 and
  // 64 / 255 ≈ 0.251.
  for (auto& c : cases)
  {
    WriteTGA(folder / ("graphics/logo" + std::to_string(c.r) + ".tga"), c.r, c.g, c.b);
    // Each case gets its own file name, and Make replaces the previous case's interface.
    Make(XSTRING(("logo" + std::to_string(c.r) + ".tga").c_str()).Get());
    ASSERT_TRUE(interface->ShowLoadingScreen());
    GRPELEMENT* plane = interface->GetPlane();
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(InScene(plane));
    EXPECT_EQ(std::u16string(plane->GetName()->Get()), u"LoaderScreenPlane");
    ASSERT_NE(plane->GetNode(), nullptr);
    EXPECT_EQ(std::u16string(plane->GetNode()->GetName()->Get()), u"LoaderScreenPlaneNode");
    GRPCOLOR colour = scene->GetCurrentPass()->GetClearColor();
    GRPCOLOR* clear = &colour;
    EXPECT_NEAR(clear->GetRed(), c.r / 255.0f, 1e-5);
    EXPECT_NEAR(clear->GetGreen(), c.g / 255.0f, 1e-5);
    EXPECT_NEAR(clear->GetBlue(), c.b / 255.0f, 1e-5);
    EXPECT_NEAR(clear->GetAlpha(), 1.0f, 1e-5);
    interface->End();
    EXPECT_FALSE(InScene(plane));
    EXPECT_EQ(interface->GetPlane(), nullptr);
  }
}

TEST_F(GRPLoaderInterfaceTest, AMissingLogoShowsNothing)
{
  if (IsSkipped()) GTEST_SKIP();
  Make(u"absent.tga");
  EXPECT_FALSE(interface->ShowLoadingScreen());
  // Exactly one error line is expected, so a second attempt to load the missing logo would also
  // fail the test.
  EXPECT_EQ(Traced(u"Error loading Texture data"), 1u);
  EXPECT_EQ(interface->GetPlane(), nullptr);
  EXPECT_EQ(scene->GetMainPass()->GetElements()->GetSize(), 0u);
}

TEST_F(GRPLoaderInterfaceTest, ProgressIsWrittenOnOddFramesWhenTheWholePercentageChanges)
{
  if (IsSkipped()) GTEST_SKIP();
  WriteTGA(folder / "graphics/logo.tga", 10, 20, 30);
  Make(u"logo.tga");
  ASSERT_TRUE(interface->ShowLoadingScreen());
  GRPLOADERTASK task(u"scene.fbx");
  task.SetTotal(100.0f);
  struct
  {
    float current;
    uint32_t frame;
    const char16_t* line;  // the line written, or null
  } steps[] = {{33.0f, 1, u"Progress: 0"}, {66.0f, 2, nullptr}, {66.0f, 3, u"Progress: 33"},
               {12.7f, 5, u"Progress: 66"}, {12.9f, 7, nullptr}, {100.0f, 9, u"Progress: 12"}};
  // Each written line carries the whole percentage stored before it, and the new one replaces it:
  // frame 1 writes 0 and stores 33, frame 2 is even so nothing, frame 3 writes 33 and stores 66,
  // frame 5 writes 66 and stores 12, frame 7 finds 12.9 still 12 and writes nothing, frame 9
  // writes 12 and stores 100, as the last check confirms.
  for (auto& s : steps)
  {
    trace->lines.clear();
    task.SetCurrent(s.current);
    interface->Notify(GRPLOADER_NOTICE_PROGRESS, &task);
    // The notice alone updates the progress value at once; any line waits for the step event
    // below.
    EXPECT_FLOAT_EQ(interface->GetProgress(), s.current);
    GRPRENDERSTATISTICS::totalframes = s.frame;
    // The step event is what writes, using the frame count set just above.
    scene->Publish(GRPSUBJECT_EVENT_STEP);
    size_t written = 0;
    // Counting any line holding the prefix catches extra writes that the exact match below would
    // miss.
    for (auto& l : trace->lines) written += l.find(u"Progress: ") != std::u16string::npos;
    if (s.line)
    {
      EXPECT_EQ(written, 1u) << s.current;
      EXPECT_EQ(Traced(s.line), 1u) << s.current;
    }
    else
      EXPECT_EQ(written, 0u) << s.current;
  }
  EXPECT_EQ(GRPLOADERINTERFACE::GetLastWritten(), 100);
}

TEST_F(GRPLoaderInterfaceTest, CompletionSwapsThePlaneForTheObjectAndItsCamera)
{
  if (IsSkipped()) GTEST_SKIP();
  WriteTGA(folder / "graphics/logo.tga", 10, 20, 30);
  Make(u"logo.tga");
  RECORDER recorder;
  interface->AddObserver(&recorder);
  ASSERT_TRUE(interface->ShowLoadingScreen());
  GRPELEMENT* plane = interface->GetPlane();
  ASSERT_TRUE(InScene(plane));

  // The object carries one camera selected as index 0, which completion is expected to make the
  // scene's camera.
  GRPOBJECT* object = new GRPOBJECT();
  object->SetNode(object->CreateNode());
  GRPCAMERA* camera = new GRPCAMERA();
  object->GetCameras()->Add(camera);
  object->SetCameraIndex(0);
  GRPLOADERTASK task(u"scene.fbx");
  task.SetObject(object);

  // A failure is passed on and leaves the loading screen.
  interface->Notify(GRPLOADER_NOTICE_FAILED, &task);
  ASSERT_EQ(recorder.notices.size(), 1u);
  EXPECT_EQ(recorder.notices[0].first, GRPLOADER_NOTICE_FAILED);
  EXPECT_EQ(recorder.notices[0].second, &task);
  EXPECT_TRUE(InScene(plane));

  // Completion is forwarded with the interface itself as subject, not the task, unlike the failure
  // above.
  interface->Notify(GRPLOADER_NOTICE_COMPLETE, &task);
  EXPECT_FLOAT_EQ(interface->GetProgress(), 100.0f);
  EXPECT_FALSE(InScene(plane));
  EXPECT_NE(scene->GetObjects()->Find(object), -1);
  EXPECT_EQ(scene->GetCamera(), camera);
  ASSERT_EQ(recorder.notices.size(), 2u);
  EXPECT_EQ(recorder.notices[1].first, GRPLOADER_NOTICE_COMPLETE);
  EXPECT_EQ(recorder.notices[1].second, static_cast<GRPSUBJECT*>(interface.get()));
  // Later notices no longer reach it.
  interface->Notify(GRPLOADER_NOTICE_COMPLETE, &task);
  EXPECT_EQ(recorder.notices.size(), 2u);
  interface->End();
  EXPECT_EQ(interface->GetPlane(), nullptr);
  // The recorder lives on the stack, so it is detached before the test returns.
  interface->RemoveObserver(&recorder);
}

TEST_F(GRPLoaderInterfaceTest, AddTaskNeedsTheLibrarysLoader)
{
  if (IsSkipped()) GTEST_SKIP();
  Make(u"logo.tga");
  EXPECT_TRUE(interface->AddTask(u"scene.fbx"));
  // The task lands in the object library's loader, which the cast shows to be a GRPLOADER.
  GRPLOADER* loader = dynamic_cast<GRPLOADER*>(GRPOBJECTLIBRARY::GetInstance()->GetLoader());
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(loader->GetTasks()->GetSize(), 1u);

  // Deleting the library and clearing its loader maker leaves the next library with no loader, so
  // AddTask has nowhere to go.
  interface.reset();
  GRPOBJECTLIBRARY::DelInstance();
  GRPOBJECTLIBRARY::SetLoaderMaker(nullptr);
  Make(u"logo.tga");
  EXPECT_FALSE(interface->AddTask(u"scene.fbx"));
  EXPECT_EQ(Traced(u"Unable to add task, loader is not defined"), 1u);
}
