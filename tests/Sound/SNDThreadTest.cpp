// Sounds loaded from loader threads while the sound thread feeds a stream
// and the main thread runs its frames.

#include <thread>

#include "Sound/SNDElement.h"
#include "Sound/SNDManager.h"
#include "SoundFixture.h"

// Loads sounds from four threads at once while the main thread runs frames and a streamed song
// plays, then checks that each file name yields one shared element and that the manager's "shared"
// group holds two entries. TearDown deletes the sound manager singleton before the fixture's own
// TearDown closes the factory and clears the paths and publisher.
class SNDThreadTest : public SoundFixture
{
 protected:
  void TearDown() override
  {
    SNDMANAGER::DelInstance();
    SoundFixture::TearDown();
  }
};

TEST_F(SNDThreadTest, LoaderThreadsShareOneElementPerName)
{
  ASSERT_TRUE(MakeSound("song.ogg", "sine=frequency=400:duration=0.8", "-ac 1 -c:a libvorbis"));
  ASSERT_TRUE(MakeSound("one.wav", "sine=frequency=500:duration=0.2", "-ac 1 -c:a pcm_s16le"));
  ASSERT_TRUE(MakeSound("two.wav", "sine=frequency=600:duration=0.2", "-ac 2 -c:a pcm_s16le"));
  SNDELEMENT* song = factory->AddFile(u"song.ogg", true);
  ASSERT_NE(song, nullptr);
  ASSERT_NE(factory->PlaySound(song), nullptr);

  SNDELEMENT* got[4] = {};
  std::thread loaders[4];
  // Even threads ask for one.wav and odd threads for two.wav, so threads 0 and 2 race on one name
  // and threads 1 and 3 on the other.
  for (int t = 0; t < 4; t++)
    loaders[t] = std::thread([&, t] {
      got[t] = factory->AddFile(t % 2 ? u"two.wav" : u"one.wav", false);
      SNDMANAGER::GetInstance()->Add(XSTRING(t % 2 ? u"two.wav" : u"one.wav"), XSTRING(u"shared"));
    });
  // The 200 ms of frames run on the main thread while the loaders are still working, so loading
  // overlaps frame updates and the playing stream.
  RunFrames(200);
  for (auto& loader : loaders) loader.join();

  ASSERT_NE(got[0], nullptr);
  ASSERT_NE(got[1], nullptr);
  EXPECT_EQ(got[0], got[2]);
  EXPECT_EQ(got[1], got[3]);
  // Four loads ran but the count is 2, so a repeated name reused its element instead of adding
  // another.
  EXPECT_EQ(System()->GetElements()->GetSize(), 2u);
  ASSERT_NE(SNDMANAGER::GetInstance()->GetGroup(u"shared"), nullptr);
  EXPECT_EQ(SNDMANAGER::GetInstance()->GetGroup(u"shared")->GetSize(), 2u);
  EXPECT_NE(factory->PlaySound(got[0]), nullptr);

  SNDOPENALSTREAMELEMENT* stream = static_cast<SNDOPENALSTREAMELEMENT*>(song);
  // The 0.8 s song should end and give up its source well within 5000 ms of frames.
  EXPECT_TRUE(RunFramesUntil(5000, [&] { return stream->GetSource() == nullptr; }));
}
