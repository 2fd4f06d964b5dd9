// The UI test's start-up and its UI event handler, without a window: the
// board is built from the four fonts in a resources folder the test makes,
// then events are handed to the handler as the manager would publish them:
// the delete switch's flags set and clear delete mode, and a press on a
// widget named exactly "BUTTON" (which the board itself never has) shows a
// toast for five seconds in the middle of the board.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GRPApplication.h"
#include "Platforms/PlatformFactory.h"
#include "TestBaseUI.h"
#include "base/XPathsManager.h"
#include "graphic/render/GRPRenderer.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPScreen.h"
#include "input/INPManager.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetButton.h"
#include "ui/UIWidgetDialog.h"
#include "ui/UITestTools.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPObject.h"

namespace
{
// An application with a 1280 x 720 window, a main scene and a renderer.
class OWNER : public GRPAPPLICATION
{
 public:
  OWNER()
  {
    windowscreen.SetWidth(1280);
    windowscreen.SetHeight(720);
    screen = &windowscreen;
    mainscene = new GRPSCENE(&windowscreen);
    renderer = new GRPRENDERER(&windowscreen, nullptr, false);
  }
  ~OWNER() override
  {
    delete renderer;
    delete mainscene;
    renderer = nullptr;
    mainscene = nullptr;
    screen = nullptr;
  }
  GRPSCREEN windowscreen;
};

class TestBaseUITest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    // A folder of each case's own: ctest runs the cases side by side.
    root = std::filesystem::path(::testing::TempDir()) /
           (std::string("vantrel_ui_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root / "UI" / "fonts");
    const char* const styles[4][2] = {
        {"Regular", "GOTHIC.TTF"}, {"Bold", "GOTHICB.TTF"}, {"Italic", "GOTHICI.TTF"}, {"BoldItalic", "GOTHICBI.TTF"}};
    for (const auto& style : styles)
    {
      const std::string source = std::string("/usr/share/fonts/truetype/liberation2/LiberationSans-") + style[0] + ".ttf";
      if (!std::filesystem::exists(source)) GTEST_SKIP() << "missing test font " << source;
      std::filesystem::copy_file(source, root / "UI" / "fonts" / style[1],
                                 std::filesystem::copy_options::overwrite_existing);
    }
    const std::string folder = root.string();
    XPATHSMANAGER::GetInstance().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT,
                                                 std::u16string(folder.begin(), folder.end()).c_str());
    owner = std::make_unique<OWNER>();
  }
  void TearDown() override
  {
    test.reset();
    owner.reset();
    INPMANAGER::DelInstance();
    XPATHSMANAGER::DelInstance();
    std::filesystem::remove_all(root);
  }

  // Hands the handler a UI event as the manager publishes it.
  void Send(UIWIDGET* widget, uint32_t subtype)
  {
    UIEVENT event(test->GetManager(), UIEVENT_TYPE);
    event.SetSubType(subtype);
    event.SetWidget(widget);
    test->HandleEvent(&event);
  }

  PlatformFactory platform;
  std::filesystem::path root;
  std::unique_ptr<OWNER> owner;
  std::unique_ptr<TESTBASEUI> test;
};
}  // namespace

TEST_F(TestBaseUITest, APressOnAWidgetNamedButtonShowsAToastAndTheDeleteSwitchSetsTheMode)
{
  if (IsSkipped()) return;
  test = std::make_unique<TESTBASEUI>(owner.get());
  ASSERT_TRUE(test->IniResources());
  UIWIDGET* board = test->GetManager()->GetRoot();
  ASSERT_NE(board, nullptr);
  // Background, chip group, 36 number cells, the delete switch, 13 cells.
  EXPECT_EQ(board->GetChildren()->GetSize(), 52u);
  const uint32_t before = board->GetChildren()->GetSize();

  UIWIDGETBUTTON named(u"BUTTON", test->GetManager());
  UIWIDGETBUTTON lower(u"button", test->GetManager());
  // Only a press on the exact name makes a toast.
  Send(&lower, UIEVENT_SUBTYPE_PRESS);
  Send(&named, UIEVENT_SUBTYPE_TOGGLE);
  EXPECT_EQ(board->GetChildren()->GetSize(), before);
  Send(&named, UIEVENT_SUBTYPE_PRESS);
  ASSERT_EQ(board->GetChildren()->GetSize(), before + 1);
  UIWIDGETTOAST* toast = dynamic_cast<UIWIDGETTOAST*>(board->GetChildren()->Get(before));
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->GetX(), 448);
  EXPECT_EQ(toast->GetY(), 488);
  EXPECT_EQ(toast->GetWidth(), 1024u);
  EXPECT_EQ(toast->GetHeight(), 256u);
  EXPECT_EQ(toast->GetDuration(), 5000u);

  // The delete switch: a press start switches delete mode on, the toggled
  // flag alone (the press that lets the switch go) off again.
  UIWIDGET* deleteswitch = nullptr;
  for (uint32_t c = 0; c < before; c++)
  {
    UIWIDGETCONTAINER* child = UIWIDGETCONTAINER::AsContainer(board->GetChildren()->Get(c));
    if (child && child->GetX() == 520 && child->GetY() == 284) deleteswitch = child;
  }
  ASSERT_NE(deleteswitch, nullptr);
  struct STEP
  {
    uint32_t flags;
    bool mode;
  };
  const STEP steps[] = {{UIWIDGET_FLAG_PRESSSTART | UIWIDGET_FLAG_PRESSED, true},
                        {UIWIDGET_FLAG_PRESSED, true},
                        {UIWIDGET_FLAG_TOGGLED, false},
                        {UIWIDGET_FLAG_PRESSSTART | UIWIDGET_FLAG_TOGGLED, true}};
  for (const STEP& step : steps)
  {
    deleteswitch->SetFlags(step.flags);
    Send(deleteswitch, UIEVENT_SUBTYPE_FLAGS);
    EXPECT_EQ(test->IsDeleteMode(), step.mode) << std::hex << step.flags;
  }
}

TEST_F(TestBaseUITest, AMissingBoldFontStopsTheStartBeforeTheManagerExists)
{
  if (IsSkipped()) return;
  std::filesystem::remove(root / "UI" / "fonts" / "GOTHICB.TTF");
  test = std::make_unique<TESTBASEUI>(owner.get());
  EXPECT_FALSE(test->IniResources());
  EXPECT_EQ(test->GetManager(), nullptr);
}

TEST_F(TestBaseUITest, F1ShowsBothObjectGroupsOfTheUISceneAndF2OnlyItsSceneObjects)
{
  if (IsSkipped()) return;
  // The input manager owns the keyboard from here on.
  FAKEPOINTER* keys = new FAKEPOINTER(INPDEVICE_TYPE_KEYBOARD, {91, 92});
  ASSERT_TRUE(INPMANAGER::GetInstance()->AddDevice(keys));
  test = std::make_unique<TESTBASEUI>(owner.get());
  ASSERT_TRUE(test->IniResources());
  GRPSCENE* ui = test->GetUIScene();
  ASSERT_NE(ui, nullptr);
  GRPOBJECT object;
  GRPOBJECT debug;
  GRPELEMENT* objectelement = new GRPELEMENT();
  GRPELEMENT* debugelement = new GRPELEMENT();
  ASSERT_TRUE(object.AddElement(objectelement));
  ASSERT_TRUE(debug.AddElement(debugelement));
  ui->GetObjects()->Add(&object);
  ui->GetDebugObjects()->Add(&debug);
  objectelement->SetVisible(false);
  debugelement->SetVisible(false);

  struct STEP
  {
    int key;  // 0: no key down in this frame
    bool object;
    bool debug;
  };
  const STEP steps[] = {{91, true, true}, {0, true, true}, {92, true, false}, {0, true, false}, {91, true, true}};
  for (const STEP& step : steps)
  {
    keys->Hold(91, step.key == 91);
    keys->Hold(92, step.key == 92);
    EXPECT_TRUE(test->Update());
    EXPECT_EQ(objectelement->GetVisibility(), step.object ? 1.0f : 0.0f) << "key " << step.key;
    EXPECT_EQ(debugelement->GetVisibility(), step.debug ? 1.0f : 0.0f) << "key " << step.key;
  }
  ui->GetObjects()->Delete(&object);
  ui->GetDebugObjects()->Delete(&debug);
}
