// The sound manager: groups of sounds loaded once, exact look-ups, and play
// and stop by group and file name.

#include "Sound/SNDManager.h"
#include "TraceRecorder.h"
#include "SoundRecordingFactory.h"

// The recording factory knows only door.ogg and step.ogg. TearDown deletes the singleton manager
// so each test starts with no groups.
class SNDManagerTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    factory.Provide(u"door.ogg");
    factory.Provide(u"step.ogg");
  }
  void TearDown() override { SNDMANAGER::DelInstance(); }

  // Shortens the XSTRING arguments of the manager's calls.
  static XSTRING S(const XCHAR* text) { return XSTRING(text); }

  RECORDINGSOUNDFACTORY factory;
};

TEST_F(SNDManagerTest, AFileIsLoadedOncePerGroupAndSharedAcrossGroups)
{
  SNDMANAGER* manager = SNDMANAGER::GetInstance();
  EXPECT_EQ(SNDMANAGER::GetInstance(), manager);
  EXPECT_EQ(manager->GetSubjectType(), 43);
  // Four adds cause two loads: the repeat in "house" adds nothing, and "garden" reuses the element
  // already loaded for door.ogg.
  manager->Add(S(u"door.ogg"), S(u"house"));
  manager->Add(S(u"door.ogg"), S(u"house"));
  manager->Add(S(u"door.ogg"), S(u"garden"));
  manager->Add(S(u"step.ogg"), S(u"house"));
  EXPECT_EQ(factory.loads, 2);
  EXPECT_EQ(manager->GetNGroups(), 2u);
  ASSERT_NE(manager->GetGroup(u"house"), nullptr);
  EXPECT_EQ(manager->GetGroup(u"house")->GetSize(), 2u);
  SNDELEMENT* door = manager->Find(S(u"door.ogg"), S(u"house"));
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(manager->Find(S(u"door.ogg"), S(u"garden")), door);
  // Look-ups match file and group names exactly, including case, and a file is found only in a
  // group it was added to.
  EXPECT_EQ(manager->Find(S(u"DOOR.ogg"), S(u"house")), nullptr);
  EXPECT_EQ(manager->Find(S(u"door.ogg"), S(u"House")), nullptr);
  EXPECT_EQ(manager->Find(S(u"step.ogg"), S(u"garden")), nullptr);
}

TEST_F(SNDManagerTest, UnknownSoundsAreTraced)
{
  TRACERECORDER trace;
  SNDMANAGER* manager = SNDMANAGER::GetInstance();
  // The failed add is traced with both names, yet it still creates the group, left empty; the test
  // reads the group's size directly.
  manager->Add(S(u"bell.ogg"), S(u"house"));
  EXPECT_TRUE(trace.Has(u"SNDMANAGER::Add(bell.ogg,house) : unable to add sound"));
  EXPECT_EQ(manager->GetGroup(u"house")->GetSize(), 0u);

  trace.lines.clear();
  // Play and Stop of an unknown sound each trace two lines: a message, then "group::file". Neither
  // reaches the factory.
  manager->Play(S(u"bell.ogg"), S(u"house"), 0.5f);
  ASSERT_EQ(trace.lines.size(), 2u);
  EXPECT_TRUE(trace.EndsWith(0, u"SNDANIMATIONMANAGER::Play sonido desconocido"));
  EXPECT_TRUE(trace.EndsWith(1, u"house::bell.ogg"));
  trace.lines.clear();
  manager->Stop(S(u"bell.ogg"), S(u"shed"));
  ASSERT_EQ(trace.lines.size(), 2u);
  EXPECT_TRUE(trace.EndsWith(0, u"SNDMANAGER::Stop sonido desconocido"));
  EXPECT_TRUE(trace.EndsWith(1, u"shed::bell.ogg"));
  EXPECT_TRUE(factory.played.empty());
  EXPECT_TRUE(factory.stopped.empty());
}

TEST_F(SNDManagerTest, PlayKeepsTheVolumeAndStopReachesTheFactory)
{
  SNDMANAGER* manager = SNDMANAGER::GetInstance();
  manager->Add(S(u"step.ogg"), S(u"house"));
  // Play stores the volume on the element itself before handing the element to the factory.
  manager->Play(S(u"step.ogg"), S(u"house"), 0.25f);
  SNDELEMENT* step = manager->Find(S(u"step.ogg"), S(u"house"));
  ASSERT_EQ(factory.played, std::vector<SNDELEMENT*>({step}));
  EXPECT_FLOAT_EQ(step->GetVolume(), 0.25f);
  manager->Stop(S(u"step.ogg"), S(u"house"));
  EXPECT_EQ(factory.stopped, std::vector<SNDELEMENT*>({step}));

  // A new manager after the old one was deleted.
  SNDMANAGER::DelInstance();
  // GetInstance after DelInstance builds a fresh manager with no groups from the old one.
  EXPECT_EQ(SNDMANAGER::GetInstance()->GetNGroups(), 0u);
}
