// Flip-book playback of bitmap sequences on a timer the test moves by hand.
#include <gtest/gtest.h>

#include <vector>

#include "ImageTestTools.h"
#include "base/XFactory.h"
#include "base/XTimer.h"
#include "graphic/images/GRPBitmapSequence.h"

namespace
{

// Microseconds read by every FAKETIMER. The test moves this one shared clock, so all timers see
// the same time.
uint64_t fakenow = 0;

class FAKETIMER : public XTIMER
{
 public:
  uint64_t GetMicroSecondsTickCounter() override { return fakenow; }
};

class TIMERFACTORY : public XFACTORY
{
 public:
  // Installed as the global factory, this makes every timer a sequence creates read fakenow.
  XTIMER* CreateTimer() override { return new FAKETIMER(); }
  bool DeleteTimer(XTIMER* timer) override
  {
    delete timer;
    return true;
  }
};

class GRPBITMAPSEQUENCETEST : public ::testing::Test
{
 protected:
  // The global factory is swapped for the fake one and restored in TearDown, so later tests get
  // the original back. fakenow restarts at 0 for each test.
  void SetUp() override
  {
    saved = xfactory;
    xfactory = &timers;
    fakenow = 0;
  }
  void TearDown() override { xfactory = saved; }

  // A sequence of n frames; frame i's bitmap is i + 1 pixels wide.
  GRPBITMAPSEQUENCE* Make(int n)
  {
    GRPBITMAPSEQUENCE* sequence = new GRPBITMAPSEQUENCE();
    // Frame c gets a bitmap c + 1 pixels wide, which is how IndexOf recovers a frame's index; a
    // null frame gives -1.
    for (int c = 0; c < n; c++)
      EXPECT_TRUE(sequence->AddFrame(bitmaps.CreateBitmap(c + 1, 1, 8)));
    return sequence;
  }
  static int IndexOf(GRPBITMAPFRAME* frame) { return frame ? frame->GetBitmap()->GetWidth() - 1 : -1; }
  // Advance turns milliseconds into the timer's microseconds.
  static void Advance(uint64_t milliseconds) { fakenow += milliseconds * 1000; }

  TIMERFACTORY timers;
  XFACTORY* saved = nullptr;
  GRPFACTORY bitmaps;
};

}  // namespace

TEST_F(GRPBITMAPSEQUENCETEST, PlaysPassesForwardsAndBackwards)
{
  std::unique_ptr<GRPBITMAPSEQUENCE> sequence(Make(3));
  // The default rate is 12 frames per second, so one frame lasts 1000 / 12 = 83.333 ms.
  EXPECT_EQ(sequence->GetFramesPerSecond(), 12);
  EXPECT_NEAR(sequence->GetFrameDuration(), 83.333f, 0.001f);
  EXPECT_EQ(IndexOf(sequence->Play(2)), 0);
  // Play on a sequence that is already playing returns null.
  EXPECT_EQ(sequence->Play(2), nullptr);

  std::vector<int> shown;
  for (int step = 0; step < 8; step++)
  {
    // 83 ms is just under 83.333, so no frame change; one more millisecond passes the boundary.
    // Six changes come in eight steps, two passes of three frames, and the last two steps return
    // null once the passes end.
    Advance(83);
    EXPECT_EQ(sequence->Update(), nullptr);
    Advance(1);
    GRPBITMAPFRAME* frame = sequence->Update();
    if (frame)
      shown.push_back(IndexOf(frame));
    if (step == 5)
    {
      EXPECT_TRUE(sequence->IsEnded());
      EXPECT_EQ(sequence->GetCurrentLoop(), 2);
    }
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2, 0}));

  // Backwards, one pass per second: four frames of exactly 250 ms.
  std::unique_ptr<GRPBITMAPSEQUENCE> back(Make(4));
  // The third flag starts on the last frame, index 3. With the second flag set, the rate equals
  // the frame count: 4 here, 24 below.
  EXPECT_EQ(IndexOf(back->Play(1, true, true)), 3);
  EXPECT_EQ(back->GetFramesPerSecond(), 4);
  shown.clear();
  for (int step = 0; step < 6; step++)
  {
    Advance(250);
    GRPBITMAPFRAME* frame = back->Update();
    if (frame)
      shown.push_back(IndexOf(frame));
  }
  // Frames step 3 to 2 to 1 to 0. The wrap back to 3 comes when the single pass ends, and the last
  // two steps give null.
  EXPECT_EQ(shown, (std::vector<int>{2, 1, 0, 3}));
  EXPECT_TRUE(back->IsEnded());
}

TEST_F(GRPBITMAPSEQUENCETEST, OneFrameNeverEndsAPass)
{
  std::unique_ptr<GRPBITMAPSEQUENCE> sequence(Make(1));
  sequence->Play(1);
  for (int step = 0; step < 5; step++)
  {
    Advance(100);
    // A single frame never finishes a pass: after 500 ms and a loop count of 1, Update still
    // returns frame 0 and the sequence is still playing.
    EXPECT_EQ(IndexOf(sequence->Update()), 0);
  }
  EXPECT_TRUE(sequence->IsPlaying());

  std::unique_ptr<GRPBITMAPSEQUENCE> many(Make(24));
  many->Play(0, true);
  EXPECT_EQ(many->GetFramesPerSecond(), 24);
  // 1000 / 24 = 41.667 ms a frame.
  EXPECT_NEAR(many->GetFrameDuration(), 41.667f, 0.001f);
}

TEST_F(GRPBITMAPSEQUENCETEST, StatesAndFrames)
{
  std::unique_ptr<GRPBITMAPSEQUENCE> empty(new GRPBITMAPSEQUENCE());
  // With no frames, every control call reports failure or returns null.
  EXPECT_FALSE(empty->Stop());
  EXPECT_FALSE(empty->Pause());
  EXPECT_FALSE(empty->DeleteAllFrames());
  EXPECT_FALSE(empty->SetFramesOffset(1, 2));
  EXPECT_EQ(empty->Play(), nullptr);
  EXPECT_EQ(empty->Update(), nullptr);

  std::unique_ptr<GRPBITMAPSEQUENCE> sequence(Make(3));
  // A sequence that was never played can neither be stopped nor ended.
  EXPECT_FALSE(sequence->Stop());
  EXPECT_FALSE(sequence->End());
  EXPECT_EQ(sequence->GetFrame(3), nullptr);
  EXPECT_EQ(IndexOf(sequence->GetFrame(2)), 2);
  // The offset is set on the sequence and checked through frame 1.
  EXPECT_TRUE(sequence->SetFramesOffset(4, -5));
  EXPECT_EQ(sequence->GetFrame(1)->GetOffsetX(), 4);
  EXPECT_EQ(sequence->GetFrame(1)->GetOffsetY(), -5);

  sequence->Play();
  // 100 ms is past one 83.333 ms frame, so the pause happens on frame 1 and holds that index.
  Advance(100);
  sequence->Update();
  EXPECT_TRUE(sequence->Pause());
  EXPECT_EQ(sequence->GetStatus(), GRPBITMAPSEQUENCE_STATUS_PAUSED);
  EXPECT_EQ(sequence->GetCurrentFrameIndex(), 1);
  Advance(100);
  // While paused, time passes without a frame change, and a second Pause fails. Stop rewinds to
  // frame 0.
  EXPECT_EQ(sequence->Update(), nullptr);
  EXPECT_FALSE(sequence->Pause());
  EXPECT_TRUE(sequence->Stop());
  EXPECT_EQ(sequence->GetCurrentFrameIndex(), 0);
  sequence->Play();
  EXPECT_TRUE(sequence->End());
  EXPECT_TRUE(sequence->IsEnded());

  // A frame rate of 0 never advances.
  sequence->SetFramesPerSecond(0);
  sequence->Play();
  Advance(1000000);
  EXPECT_EQ(sequence->Update(), nullptr);

  EXPECT_TRUE(sequence->DeleteAllFrames());
  EXPECT_EQ(sequence->GetNFrames(), 0);
}

TEST_F(GRPBITMAPSEQUENCETEST, WithoutATimerNothingPlays)
{
  // With no global factory, no timer can be created: the rate reads 0, it cannot be set, and
  // nothing ever advances.
  xfactory = nullptr;
  std::unique_ptr<GRPBITMAPSEQUENCE> sequence(Make(2));
  EXPECT_EQ(sequence->GetFramesPerSecond(), 0);
  EXPECT_FALSE(sequence->SetFramesPerSecond(10));
  sequence->Play();
  Advance(1000);
  EXPECT_EQ(sequence->Update(), nullptr);
}
