// The test-bench application: window configuration, test index, test table,
// the screen test's colour and the frame's refusal to run after an exit
// type is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <map>
#include <string>

#include "TestBase.h"
#include "TestBaseAudio.h"
#include "TestBaseBlending.h"
#include "TestBaseCubeMap.h"
#include "TestBaseDIOFunctions.h"
#include "TestBaseRenderer.h"
#include "TestBaseLEDSync.h"
#include "TestBaseMultiRender.h"
#include "TestBasePasses.h"
#include "TestBaseReflection.h"
#include "TestBaseScreen.h"
#include "TestBaseAnimationMilestone.h"
#include "TestBaseFaceRig.h"
#include "TestBaseMergeAnimationLayers.h"
#include "TestBaseObjMerging.h"
#include "TestBaseTextAnimation.h"
#include "TestBaseShadows.h"
#include "Vantrel.h"
#include "Platforms/Windows/XWindowsDebugCtrl.h"
#include "base/XPathsManager.h"
#include "graphic/scene/GRPColor.h"

namespace
{

// Writes text to a file of that name in gtest's temporary folder and returns its path; if the file
// cannot be opened, nothing is written but the path is still returned, so the reader under test
// meets a missing file.
std::string WriteFile(const char* name, const char* text)
{
  std::string path = std::string(testing::TempDir()) + name;
  FILE* file = fopen(path.c_str(), "wt");
  if (file)
  {
    fputs(text, file);
    fclose(file);
  }
  return path;
}

// Host names as a fixed table: "localhost" is the viewer's address,
// "collector" another address (on the loopback network, so that the test
// needs no route off this machine).
class FIXEDLOOKUP : public XDEBUGCTRLNETLOOKUP
{
 public:
  // Resolves only the loopback names listed above; any other host returns false and leaves ip
  // unchanged.
  bool ResolveURL(const XCHAR* host, XSTRING& ip) override
  {
    const std::u16string name(host);
    if (name == u"localhost" || name == u"127.0.0.1")
      ip.Set(u"127.0.0.1");
    else if (name == u"collector")
      ip.Set(u"127.0.0.2");
    else
      return false;
    return true;
  }
  // Neither of this machine's own addresses can be found through this lookup.
  bool GetLocalIP(uint32_t& ip) override { return false; }
  bool GetPublicIP(uint32_t& ip) override { return false; }
};

// The process trace, counting the datagrams each address and port would
// receive instead of sending them.
class COUNTINGTRACE : public XWINDOWSDEBUGCTRL
{
 public:
  // Installs the fixed lookup as this trace's resolver; the test then expects the new trace to be
  // the one XDEBUGCTRL::GetInstance returns.
  COUNTINGTRACE() { SetNetLookup(&lookup); }
  // Counts one datagram under the key "ip:port" for each target with an open network side; null
  // targets and targets without one are skipped, and nothing is sent.
  void PrintNet(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line) override
  {
    if (target && target->IsNetOpen()) packets[std::string(target->GetIP()) + ":" + std::to_string(target->GetPort())]++;
  }
  // Sums the counts of every key, so keys that operator[] inserts with zero add nothing.
  int Total() const
  {
    int total = 0;
    for (const auto& [aim, count] : packets) total += count;
    return total;
  }
  FIXEDLOOKUP lookup;
  std::map<std::string, int> packets;
};

}  // namespace

TEST(VantrelTest, ATraceLineReachesTheViewerOnce)
{
  struct CASE
  {
    const char* host;  // null: unset
    int total;         // datagrams one line makes
    const char* collector;  // one of the collectors' aims, or null
  };
  const CASE cases[] = {
      {nullptr, 1, nullptr},
      {"", 1, nullptr},
      {"collector", 5, "127.0.0.2:10225"},
      // This machine named on purpose: its collectors keep their own ports.
      {"localhost", 4, "127.0.0.1:10226"},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.host ? c.host : "(unset)");
    if (c.host)
      setenv(VANTREL_TRACEHOSTSETTING, c.host, 1);
    else
      unsetenv(VANTREL_TRACEHOSTSETTING);
    COUNTINGTRACE trace;
    // A new trace is built for each case and SetTraceTargets is read against it; if it is not the
    // registered instance, the whole test stops here.
    ASSERT_EQ(XDEBUGCTRL::GetInstance(), &trace);
    EXPECT_TRUE(VANTREL::SetTraceTargets());
    trace.Print(0x81, u"one line");
    EXPECT_EQ(trace.packets["127.0.0.1:10225"], 1);
    EXPECT_EQ(trace.Total(), c.total);
    if (c.collector) EXPECT_EQ(trace.packets[c.collector], 1);
    // Detaches the lookup before the trace, and the lookup member with it, is destroyed at the end
    // of the iteration.
    trace.SetNetLookup(nullptr);
  }
  // Leaves the setting unset for the tests that follow.
  unsetenv(VANTREL_TRACEHOSTSETTING);
}

// Four numbers, split by spaces or newlines, are read as width, height, fullscreen flag and
// runtime limit, with any non-zero flag counting as fullscreen (7 gives true). Three numbers, a
// word, an empty file or no file return false and leave the defaults: 800 by 600, fullscreen, no
// limit.
TEST(VantrelTest, WindowConfigurationTakesFourNumbersOrNone)
{
  struct CASE
  {
    const char* text;  // null: no file
    bool read;
    VANTRELWINDOWCONFIG expected;
  };
  const CASE cases[] = {
      {"1280 720 0 300", true, {false, 1280, 720, 300}},
      {"640 480 1 5\n", true, {true, 640, 480, 5}},
      {"320\n240\n7\n0", true, {true, 320, 240, 0}},
      {"1280 720 0", false, {true, 800, 600, 0}},
      {"wide 720 0 1", false, {true, 800, 600, 0}},
      {"", false, {true, 800, 600, 0}},
      {nullptr, false, {true, 800, 600, 0}},
  };
  int index = 0;
  for (const CASE& c : cases)
  {
    // Only written files take an index, so each text gets a file of its own; the null case points
    // at a name that is never written.
    std::string path = c.text ? WriteFile(("vantrelconfig" + std::to_string(index++)).c_str(), c.text)
                              : std::string(testing::TempDir()) + "vantrel-no-such-config.txt";
    VANTRELWINDOWCONFIG config;
    // The sentinel shows that a failed read still writes the defaults instead of leaving the field
    // as it was.
    config.width = 1;  // overwritten either way
    EXPECT_EQ(VANTREL::ReadWindowConfig(path.c_str(), config), c.read) << (c.text ? c.text : "(none)");
    EXPECT_EQ(config.fullscreen, c.expected.fullscreen) << (c.text ? c.text : "(none)");
    EXPECT_EQ(config.width, c.expected.width);
    EXPECT_EQ(config.height, c.expected.height);
    EXPECT_EQ(config.runtimelimit, c.expected.runtimelimit);
  }
}

// The index is the first parameter read as a signed number: none or a null list gives -1, text
// that is not a number ("abc", "") gives 0, a leading plus is accepted and later parameters are
// ignored.
TEST(VantrelTest, TestIndexComesFromTheFirstParameter)
{
  struct CASE
  {
    std::vector<const XCHAR*> params;
    int32_t index;
  };
  const CASE cases[] = {
      {{}, -1}, {{u"26"}, 26}, {{u"-1"}, -1}, {{u"abc"}, 0}, {{u""}, 0}, {{u"7", u"9"}, 7}, {{u"+5"}, 5},
  };
  for (const CASE& c : cases)
  {
    XVECTOR<XSTRING*> params;
    // The vector holds raw pointers only; these owners keep the strings alive until the call below
    // has used them.
    std::vector<std::unique_ptr<XSTRING>> owned;
    for (const XCHAR* text : c.params)
    {
      owned.push_back(std::make_unique<XSTRING>(text));
      params.Add(owned.back().get());
    }
    EXPECT_EQ(VANTREL::TestIndexOfParams(&params), c.index);
  }
  EXPECT_EQ(VANTREL::TestIndexOfParams(nullptr), -1);
}

// Each listed index maps to one test class, checked by dynamic_cast; indexes between them, such as
// 4 or 18, and one far past the table give a null test.
TEST(VantrelTest, TestTableGivesItsTestsAndNoTestForTheGaps)
{
  VANTREL application;
  std::unique_ptr<TESTBASE> screen(VANTREL::CreateTest(26, &application));
  EXPECT_NE(dynamic_cast<TESTBASESCREEN*>(screen.get()), nullptr);
  std::unique_ptr<TESTBASE> audio(VANTREL::CreateTest(8, &application));
  EXPECT_NE(dynamic_cast<TESTBASEAUDIO*>(audio.get()), nullptr);
  std::unique_ptr<TESTBASE> dio(VANTREL::CreateTest(11, &application));
  EXPECT_NE(dynamic_cast<TESTBASEDIOFUNCTIONS*>(dio.get()), nullptr);
  std::unique_ptr<TESTBASE> renderer(VANTREL::CreateTest(22, &application));
  EXPECT_NE(dynamic_cast<TESTBASERENDERER*>(renderer.get()), nullptr);
  std::unique_ptr<TESTBASE> leds(VANTREL::CreateTest(12, &application));
  EXPECT_NE(dynamic_cast<TESTBASELEDSYNC*>(leds.get()), nullptr);
  std::unique_ptr<TESTBASE> merge(VANTREL::CreateTest(2, &application));
  EXPECT_NE(dynamic_cast<TESTBASEMERGEANIMATIONLAYERS*>(merge.get()), nullptr);
  std::unique_ptr<TESTBASE> milestone(VANTREL::CreateTest(5, &application));
  EXPECT_NE(dynamic_cast<TESTBASEANIMATIONMILESTONE*>(milestone.get()), nullptr);
  std::unique_ptr<TESTBASE> merging(VANTREL::CreateTest(7, &application));
  EXPECT_NE(dynamic_cast<TESTBASEOBJMERGING*>(merging.get()), nullptr);
  std::unique_ptr<TESTBASE> facerig(VANTREL::CreateTest(13, &application));
  EXPECT_NE(dynamic_cast<TESTBASEFACERIG*>(facerig.get()), nullptr);
  std::unique_ptr<TESTBASE> counters(VANTREL::CreateTest(27, &application));
  EXPECT_NE(dynamic_cast<TESTBASETEXTANIMATION*>(counters.get()), nullptr);
  // The render-pass and cube-map tests.
  const struct
  {
    uint32_t index;
    // Each row pairs an index with a capture-free lambda, which converts to this plain function
    // pointer, so one loop can check a different class per index.
    bool (*is)(TESTBASE*);
  } passes[] = {{14, [](TESTBASE* t) { return dynamic_cast<TESTBASEMULTIRENDER*>(t) != nullptr; }},
                {15, [](TESTBASE* t) { return dynamic_cast<TESTBASEBLENDING*>(t) != nullptr; }},
                {17, [](TESTBASE* t) { return dynamic_cast<TESTBASESHADOWS*>(t) != nullptr; }},
                {20, [](TESTBASE* t) { return dynamic_cast<TESTBASECUBEMAP*>(t) != nullptr; }},
                {21, [](TESTBASE* t) { return dynamic_cast<TESTBASEPASSES*>(t) != nullptr; }},
                {23, [](TESTBASE* t) { return dynamic_cast<TESTBASEREFLECTION*>(t) != nullptr; }},
                {31, [](TESTBASE* t) { return dynamic_cast<TESTBASEENVIRONMENTMAPPING*>(t) != nullptr; }}};
  for (const auto& entry : passes)
  {
    std::unique_ptr<TESTBASE> test(VANTREL::CreateTest(entry.index, &application));
    EXPECT_TRUE(entry.is(test.get())) << entry.index;
  }
  for (uint32_t index : {4u, 18u, 30u, 33u, 0xFFFFFFFEu})
    EXPECT_EQ(VANTREL::CreateTest(index, &application), nullptr) << index;
}

TEST(VantrelTest, ScreenColourAfterSixteenFrames)
{
  // The expected components equal sin(1.6) for red and cos(1.6) for green and blue, within the
  // 1e-4 tolerance; green and blue below zero show the colour is not clamped, while alpha stays
  // exactly 1.
  GRPCOLOR colour = TESTBASESCREEN::ColorAt(1.6);
  EXPECT_NEAR(colour.GetRed(), 0.9996, 1e-4);
  EXPECT_NEAR(colour.GetGreen(), -0.0292, 1e-4);
  EXPECT_NEAR(colour.GetBlue(), -0.0292, 1e-4);
  EXPECT_EQ(colour.GetAlpha(), 1.0f);
}

TEST(VantrelTest, FrameDoesNothingOnceAnExitTypeIsSet)
{
  VANTREL application;
  // With no renderer started, ending it still reports success.
  EXPECT_TRUE(application.EndRenderer());  // nothing to end
  application.SetExitType(XAPPLICATIONEXITTYPE_BYUSER);
  application.SetExitType(XAPPLICATIONEXITTYPE_BYSO);  // the first type stays
  EXPECT_EQ(application.GetExitType(), XAPPLICATIONEXITTYPE_BYUSER);
  // Once an exit type is set, a frame reports false.
  EXPECT_FALSE(application.Update());
}

TEST(VantrelTest, ResourceFoldersStayUnderTheResourcesRoot)
{
  XPATHSMANAGER& paths = XPATHSMANAGER::GetInstance();
  paths.AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, u"/data/resources");
  VANTREL application;
  TESTBASE test(&application);
  // A second location replaces the first under the root instead of nesting in it: the root ends as
  // /data/resources/screen/, not .../blending/screen/, and graphics, fonts and sounds each sit one
  // level below it with a trailing slash.
  EXPECT_TRUE(test.SetResourceLocation(u"blending"));
  EXPECT_TRUE(test.SetResourceLocation(u"screen"));

  XPATH root, graphics, fonts, sounds;
  paths.GetPathOfSection(XPATHSMANAGERSECTIONTYPE_ROOT, root);
  paths.GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, graphics);
  paths.GetPathOfSection(XPATHSMANAGERSECTIONTYPE_FONTS, fonts);
  paths.GetPathOfSection(XPATHSMANAGERSECTIONTYPE_SOUNDS, sounds);
  EXPECT_EQ(std::u16string(root.Get()), u"/data/resources/screen/");
  EXPECT_EQ(std::u16string(graphics.Get()), u"/data/resources/screen/graphics/");
  EXPECT_EQ(std::u16string(fonts.Get()), u"/data/resources/screen/fonts/");
  EXPECT_EQ(std::u16string(sounds.Get()), u"/data/resources/screen/sounds/");
  // Drops the path singleton so later tests do not start from this root.
  XPATHSMANAGER::DelInstance();
}

TEST(VantrelTest, DataIOServerIsTheLocalHostUnlessSet)
{
  struct CASE
  {
    const char* server;  // null: unset
    const char* port;
    const char16_t* address;
    int expected;
  };
  const CASE cases[] = {
      {nullptr, nullptr, u"127.0.0.1", 4000},
      {"", "", u"127.0.0.1", 4000},
      {"192.168.1.20", "5000", u"192.168.1.20", 5000},
      {nullptr, "65535", u"127.0.0.1", 65535},
      {nullptr, "0", u"127.0.0.1", 4000},
      {nullptr, "65536", u"127.0.0.1", 4000},
      {nullptr, "99999999999999999999", u"127.0.0.1", 4000},
      {nullptr, "-1", u"127.0.0.1", 4000},
      {nullptr, "12a", u"127.0.0.1", 4000},
  };
  for (const CASE& c : cases)
  {
    if (c.server)
      setenv(TESTBASEDIOFUNCTIONS_SERVERSETTING, c.server, 1);
    else
      unsetenv(TESTBASEDIOFUNCTIONS_SERVERSETTING);
    if (c.port)
      setenv(TESTBASEDIOFUNCTIONS_PORTSETTING, c.port, 1);
    else
      unsetenv(TESTBASEDIOFUNCTIONS_PORTSETTING);
    XSTRING address;
    int port = 0;
    TESTBASEDIOFUNCTIONS::ReadServerSettings(address, port);
    EXPECT_EQ(address.Compare(c.address), 0) << (c.server ? c.server : "(unset)");
    EXPECT_EQ(port, c.expected) << (c.port ? c.port : "(unset)");
  }
  // Clears both settings so later tests read the defaults.
  unsetenv(TESTBASEDIOFUNCTIONS_SERVERSETTING);
  unsetenv(TESTBASEDIOFUNCTIONS_PORTSETTING);
}
