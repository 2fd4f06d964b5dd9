// The small form widgets: the dialog's answers to presses of its children,
// the toast's lifetime on the scripted clock (a toast made by the creator
// helper as the UI test makes one), the 3D-model widget's file, and the
// video widget playing a clip made by ffmpeg through the shared video
// player over a real renderer.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "UITestTools.h"
#include "ui/UIWidgetButton.h"
#include "ui/UIWidgetCreatorHelper.h"
#include "ui/UIWidgetDialog.h"
#include "ui/UIWidgetImage.h"
#include "video/VIDEOPlayer.h"
#include "video/VideoPlayerFixture.h"

class UIWidgetDialogTest : public UIROOTFIXTURE
{
 protected:
  bool InTree(UIWIDGET* widget) { return root->GetChildren()->Find(widget) >= 0; }
};

TEST_F(UIWidgetDialogTest, ADialogAnswersOnlyForItsOKAndCANCELChildren)
{
  struct CASE
  {
    const char16_t* name;
    std::vector<uint32_t> answers;  // the dialog's own events at the manager
    bool closes;
  };
  const CASE cases[] = {
      {u"OK", {UIEVENT_SUBTYPE_DIALOGOK}, true},
      {u"CANCEL", {UIEVENT_SUBTYPE_DIALOGCANCEL}, true},
      {u"ok", {}, false},  // the names are compared exactly
      {u"Other", {}, false},
  };
  for (const CASE& c : cases)
  {
    UIWIDGETDIALOG* dialog = new UIWIDGETDIALOG(u"dialog", manager);
    EXPECT_EQ(dialog->GetTypeCode(), UIWIDGET_TYPE_FORM);
    dialog->SetPosition(100, 100);
    dialog->SetSize(300, 200);
    ASSERT_TRUE(root->AddChild(dialog));
    UIWIDGETBUTTON* button = new UIWIDGETBUTTON(c.name, manager);
    button->SetPosition(100, 100);
    button->SetSize(100, 50);
    ASSERT_TRUE(dialog->AddChild(button));
    MoveTo(250, 225);
    Frame();

    recorder.events.clear();
    Hold(true);
    Frame();
    std::vector<uint32_t> answers;
    for (const UIRECORDED& e : recorder.events)
      if (e.widget == dialog) answers.push_back(e.subtype);
    EXPECT_EQ(answers, c.answers);
    // The press itself goes on up to the manager either way.
    ASSERT_EQ(recorder.Of(UIEVENT_SUBTYPE_PRESS).size(), 1u);
    EXPECT_EQ(recorder.Of(UIEVENT_SUBTYPE_PRESS)[0].widget, button);
    EXPECT_EQ(dialog->IsQueuedForDelete(), c.closes);
    Hold(false);
    Frame();
    EXPECT_EQ(InTree(dialog), !c.closes);
    if (!c.closes) delete dialog;
  }
  // Clone gives a plain form.
  UIWIDGETDIALOG dialog(u"dialog", manager);
  std::unique_ptr<UIWIDGET> copy(dialog.Clone());
  EXPECT_EQ(dynamic_cast<UIWIDGETDIALOG*>(copy.get()), nullptr);
}

TEST_F(UIWidgetDialogTest, AToastLivesItsDurationFromItsFirstInteractionUpdate)
{
  UIWIDGETCREATORHELPER creator(manager);
  UIWIDGETTOAST* toast = creator.CreateToast(u"Toast Test", u"toast.png");
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->GetTypeCode(), UIWIDGET_TYPE_FORM);
  EXPECT_EQ(toast->GetDuration(), 0u);
  ASSERT_EQ(toast->GetChildren()->GetSize(), 2u);
  UIWIDGETIMAGE* picture = dynamic_cast<UIWIDGETIMAGE*>(toast->GetChild(0));
  UIWIDGETTEXT* text = dynamic_cast<UIWIDGETTEXT*>(toast->GetChild(1));
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(picture->GetFileName()->Compare(u"toast.png"), 0);
  EXPECT_EQ(picture->GetFillParentWidth() + picture->GetFillParentHeight(), 2);
  EXPECT_FALSE(picture->IsPressable());
  EXPECT_EQ(text->GetText()->Compare(u"Toast Test"), 0);
  EXPECT_EQ(text->GetName()->Compare(u"Toast Test"), 0);
  EXPECT_EQ(text->GetHorizontalAnchor(), 3);
  EXPECT_EQ(text->GetVerticalAnchor(), 3);
  EXPECT_FALSE(text->IsPressable());

  // Shown as the UI test shows it: 1024 x 256 at (960 - w / 2, h / 2 + 360),
  // for 5000 ms.
  toast->SetSize(1024, 256);
  toast->SetPosition(960 - 1024 / 2, 256 / 2 + 360);
  toast->SetDuration(5000);
  ASSERT_TRUE(root->AddChild(toast));
  EXPECT_FALSE(toast->IsStarted());
  manager->Update();
  EXPECT_TRUE(toast->IsStarted());
  clock.Advance(5000);
  manager->Update();
  manager->Update();
  EXPECT_TRUE(InTree(toast));
  EXPECT_FALSE(toast->IsQueuedForDelete());
  clock.Advance(1);
  manager->Update();
  EXPECT_TRUE(toast->IsQueuedForDelete());
  manager->Update();
  EXPECT_FALSE(InTree(toast));

  // No duration, or never active: it never goes.
  UIWIDGETTOAST* forever = creator.CreateToast(u"forever", u"toast.png");
  UIWIDGETTOAST* hidden = creator.CreateToast(u"hidden", u"toast.png");
  hidden->SetDuration(10);
  hidden->SetActive(false);
  ASSERT_TRUE(root->AddChild(forever));
  ASSERT_TRUE(root->AddChild(hidden));
  for (int n = 0; n < 3; n++)
  {
    manager->Update();
    clock.Advance(100000);
  }
  EXPECT_TRUE(InTree(forever));
  EXPECT_FALSE(forever->IsStarted());
  EXPECT_TRUE(InTree(hidden));
  EXPECT_FALSE(hidden->IsStarted());

  // A copy keeps the duration and whether it started, with a timer of its
  // own.
  hidden->SetActive(true);
  manager->Update();
  std::unique_ptr<UIWIDGET> copy(hidden->Clone());
  UIWIDGETTOAST* clone = dynamic_cast<UIWIDGETTOAST*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetDuration(), 10u);
  EXPECT_TRUE(clone->IsStarted());
}

TEST_F(UIWidgetDialogTest, AModelWidgetKeepsItsFileInCopies)
{
  UIWIDGET3DMODEL model(u"model", manager);
  EXPECT_EQ(model.GetTypeCode(), UIWIDGET_TYPE_3DMODEL);
  EXPECT_TRUE(model.GetFileName()->IsEmpty());
  model.SetFileName(u"teapot.fbx");
  std::unique_ptr<UIWIDGET> copy(model.Clone());
  UIWIDGET3DMODEL* clone = dynamic_cast<UIWIDGET3DMODEL*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetTypeCode(), UIWIDGET_TYPE_3DMODEL);
  EXPECT_EQ(clone->GetFileName()->Compare(u"teapot.fbx"), 0);
}

namespace
{
// The shared video player over a renderer with a second scene, as the video
// test runs it; the player goes before the renderer.
class UIWidgetVideoTest : public VIDEORENDERFIXTURE
{
 protected:
  void TearDown() override
  {
    if (!IsSkipped()) VIDEOPLAYER::DelInstance();
    VIDEORENDERFIXTURE::TearDown();
  }
};
}  // namespace

TEST_F(UIWidgetVideoTest, AVideoWidgetStartsAndStopsTheSharedPlayer)
{
  const std::string clip = MakeClip(folder / "clip.mp4", "testsrc=size=64x48:rate=25", 1.0, 2);
  UIWIDGETVIDEO video(u"video", nullptr);
  EXPECT_EQ(video.GetTypeCode(), UIWIDGET_TYPE_VIDEO);
  video.SetFile(U16(clip).c_str());
  EXPECT_EQ(video.GetFile()->Compare(U16(clip).c_str()), 0);
  // A player that was never set up plays nothing.
  EXPECT_FALSE(video.Play());

  VIDEOPLAYER* player = VIDEOPLAYER::GetInstance();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->Ini(&screen, renderer.get(), nullptr));
  UIWIDGETVIDEO missing(u"missing", nullptr);
  missing.SetFile(U16(folder / "missing.mp4").c_str());
  EXPECT_FALSE(missing.Play());
  EXPECT_FALSE(player->IsPlaying());

  ASSERT_TRUE(video.Play());
  EXPECT_TRUE(player->IsPlaying());
  ASSERT_NE(player->GetCodec(), nullptr);
  for (int frame = 0; frame < 5; frame++)
  {
    player->Update();
    BindFixtureFramebuffer();
    renderer->Render();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Any widget stops the one player.
  missing.Stop();
  EXPECT_TRUE(player->IsStopped());
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->GetCodec(), nullptr);
  ASSERT_TRUE(video.Play());
  EXPECT_FALSE(player->IsStopped());
  video.Stop();
  EXPECT_EQ(player->GetCodec(), nullptr);

  // A copy is a plain form that keeps the type code.
  std::unique_ptr<UIWIDGET> copy(video.Clone());
  EXPECT_EQ(dynamic_cast<UIWIDGETVIDEO*>(copy.get()), nullptr);
  EXPECT_EQ(copy->GetTypeCode(), UIWIDGET_TYPE_VIDEO);
}
