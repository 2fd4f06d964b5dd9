// The sound animation listener on a playing stack driven by hand: plays and
// stops at its window by mode and pass threshold, playlists, bindings.

#include "graphic/scene/GRPAnimationTestTools.h"
#include "GRPAnimationControl.h"
#include "GRPAnimationLayer.h"
#include "GRPAnimationStack.h"
#include "Sound/SNDAnimationListener.h"
#include "SoundRecordingFactory.h"

namespace
{
// One step of play: 2^32 ticks.
const int64_t S = 4294967296LL;
}  // namespace

// A stack of 16 steps that repeats, with the listener over frames 12..22
// (about 4.4 to 8 steps), so that each loop enters and leaves it once.
class SNDAnimationListenerTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    for (const char16_t* name : {u"a.ogg", u"b.ogg", u"c.ogg"}) sounds.Provide(name);
    control = new GRPANIMATIONCONTROL();
    stack = new GRPANIMATIONSTACK();
    control->AddStack(stack, 0);
    stack->SetEndTime(16 * S);
    layer = new GRPANIMATIONLAYER();
    layer->SetMaxTime(16 * S);
    stack->AddLayer(layer);
    stack->SetLoopMode(GRPANIMATIONLAYER_LOOPMODE_REPEAT);

    listener = new SNDANIMATIONLISTENER();
    listener->SetStartFrame(12.0f);
    listener->SetEndFrame(22.0f);
    listener->SetSoundName(u"a.ogg");
    listener->SetLocal(true);
    stack->AddMilestone(listener);
    listener->AddObserver(&observer);
  }
  void TearDown() override { delete control; }

  int Count(int notice) { return (int)std::count(observer.notices.begin(), observer.notices.end(), notice); }
  void Loops(int loops)
  {
    for (int c = 0; c < loops * 16; c++) stack->Update(S);
  }

  ANIMATIONTESTFACTORYSCOPE scope;
  RECORDINGSOUNDFACTORY sounds;
  ANIMATIONTESTOBSERVER observer;
  GRPANIMATIONCONTROL* control = nullptr;
  GRPANIMATIONSTACK* stack = nullptr;
  GRPANIMATIONLAYER* layer = nullptr;
  SNDANIMATIONLISTENER* listener = nullptr;
};

TEST_F(SNDAnimationListenerTest, PlaysOnEveryThirdEntry)
{
  EXPECT_EQ(listener->GetSubjectType(), 44);
  EXPECT_FALSE(listener->IsDisabled());
  listener->SetPasses(3);
  listener->SetVolume(0.5f);
  listener->SetLoop(true);
  ASSERT_TRUE(listener->LoadSound());
  SNDELEMENT* a = sounds.GetFile(u"a.ogg", false);
  EXPECT_TRUE(a->IsLoop());
  control->Play();

  Loops(2);
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_EQ(Count(GRPSUBJECT_EVENT_SOUNDENTER), 0);
  Loops(1);
  EXPECT_EQ(sounds.played, std::vector<SNDELEMENT*>({a}));
  EXPECT_EQ(sounds.playedvolumes, std::vector<float>({0.5f}));
  EXPECT_EQ(Count(GRPSUBJECT_EVENT_SOUNDENTER), 1);
  Loops(3);
  EXPECT_EQ(sounds.played.size(), 2u);
  EXPECT_EQ(Count(GRPSUBJECT_EVENT_SOUNDENTER), 2);
  EXPECT_TRUE(sounds.stopped.empty());
}

TEST_F(SNDAnimationListenerTest, ModesOnEnteringAndLeaving)
{
  ASSERT_TRUE(listener->LoadSound());
  SNDELEMENT* a = sounds.GetFile(u"a.ogg", false);
  control->Play();

  listener->SetMode(SNDANIMATIONLISTENER_MODE_STOP);
  Loops(1);
  EXPECT_EQ(sounds.stopped, std::vector<SNDELEMENT*>({a}));
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_EQ(Count(GRPSUBJECT_EVENT_SOUNDLEAVE), 1);

  // Mode 2 plays nothing on entering and stops on leaving.
  listener->SetMode(SNDANIMATIONLISTENER_MODE_STOPLEAVE);
  Loops(1);
  EXPECT_EQ(sounds.stopped.size(), 2u);
  EXPECT_TRUE(sounds.played.empty());

  // Without local, playing only notifies; stop does not look at it.
  listener->SetMode(SNDANIMATIONLISTENER_MODE_PLAY);
  listener->SetLocal(false);
  Loops(1);
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_EQ(Count(GRPSUBJECT_EVENT_SOUNDENTER), 1);

  // It cannot be switched off.
  listener->SetActive(false);
  EXPECT_FALSE(listener->IsDisabled());
}

TEST_F(SNDAnimationListenerTest, PlaylistPlaysTheSelectedEntry)
{
  listener->SetMode(SNDANIMATIONLISTENER_MODE_PLAYLIST);
  listener->SetVolume(0.75f);
  ASSERT_TRUE(listener->AddSound(0, XSTRING(u"a.ogg")));
  ASSERT_TRUE(listener->AddSound(1, XSTRING(u"b.ogg")));
  ASSERT_TRUE(listener->AddSound(2, XSTRING(u"c.ogg")));
  EXPECT_FALSE(listener->AddSound(2, XSTRING(u"a.ogg")));
  EXPECT_FALSE(listener->AddSound(5, XSTRING(u"b.ogg")));
  EXPECT_FALSE(listener->AddSound(6, XSTRING(u"missing.ogg")));
  ASSERT_TRUE(listener->LoadSound());
  EXPECT_TRUE(listener->SetSelected(2));
  control->Play();
  Loops(1);
  EXPECT_EQ(sounds.played, std::vector<SNDELEMENT*>({sounds.GetFile(u"c.ogg", false)}));
  EXPECT_EQ(sounds.playedvolumes, std::vector<float>({0.75f}));
}

TEST_F(SNDAnimationListenerTest, AnUnknownSoundCannotBeLoaded)
{
  listener->SetSoundName(u"missing.ogg");
  EXPECT_FALSE(listener->LoadSound());
  SNDANIMATIONLISTENER alone;
  alone.SetSoundName(u"a.ogg");
  EXPECT_TRUE(alone.LoadSound());
  alone.Clean();
  alone.SetSoundName(u"b.ogg");
  // Clean forgets the factory as well.
  EXPECT_FALSE(alone.LoadSound());
}
