// What is played, as the OpenAL wave driver captures it: the tone of an Ogg
// file, a looping sound past its length, stop, and the master volume.

#include "Sound/SNDElement.h"
#include "SoundFixture.h"

namespace
{
// The frames of the capture whose level is above silence: first and last.
std::pair<size_t, size_t> SoundingSpan(const WAVECAPTURE& wave)
{
  size_t first = wave.Frames(), last = 0;
  for (size_t f = 0; f < wave.Frames(); f++)
    if (std::fabs(wave.Mono(f)) > 0.002f)
    {
      if (first == wave.Frames()) first = f;
      last = f;
    }
  return {first, last};
}
}  // namespace

class SNDCaptureTest : public SoundFixture
{
 protected:
  // A mono WAV sound made, loaded, set looping and started.
  SNDELEMENT* PlayLooping(const std::string& name, const std::string& source)
  {
    if (!MakeSound(name, source, "-ac 1 -c:a pcm_s16le")) return nullptr;
    XSTRING text;
    text.Set(name.c_str());
    SNDELEMENT* element = factory->AddFile(text, false);
    if (!element) return nullptr;
    element->SetLoop(true);
    return factory->PlaySound(element) ? element : nullptr;
  }
};

TEST_F(SNDCaptureTest, OggToneIsHeardAtItsFrequency)
{
  ASSERT_TRUE(MakeSound("tone.ogg", "sine=frequency=440:duration=1", "-ac 1 -c:a libvorbis"));
  SNDELEMENT* element = factory->AddFile(u"tone.ogg", false);
  ASSERT_NE(element, nullptr);
  EXPECT_NEAR(element->GetDuration(), 1.0, 0.05);
  ASSERT_NE(factory->PlaySound(element), nullptr);
  RunFrames(700);

  WAVECAPTURE wave = Capture();
  ASSERT_EQ(wave.rate, 44100);
  auto [first, last] = SoundingSpan(wave);
  ASSERT_LT(first, last);
  ASSERT_GT(last - first, (size_t)(0.4 * wave.rate));
  EXPECT_GT(RMS(wave, first, last - first), 0.01);
  const double frequency = DominantFrequency(wave, first + 2000, 8820, 100, 2000);
  EXPECT_NEAR(frequency, 440.0, 440.0 * 0.02);
}

TEST_F(SNDCaptureTest, LoopingSoundsPastItsLengthUntilStopped)
{
  SNDELEMENT* element = PlayLooping("short.wav", "sine=frequency=600:duration=0.25");
  ASSERT_NE(element, nullptr);
  RunFrames(800);
  EXPECT_TRUE(factory->IsAnyPlaying());
  factory->StopSound(element);
  RunFrames(400);
  EXPECT_FALSE(factory->IsAnyPlaying());

  WAVECAPTURE wave = Capture();
  auto [first, last] = SoundingSpan(wave);
  ASSERT_LT(first, last);
  // Well past the 0.25 s of the file...
  EXPECT_GT(last - first, (size_t)(0.6 * wave.rate));
  // ...and silent after the stop.
  EXPECT_GT(wave.Frames() - last, (size_t)(0.25 * wave.rate));
}

TEST_F(SNDCaptureTest, MasterVolumeScalesTheLevel)
{
  ASSERT_NE(PlayLooping("hum.wav", "sine=frequency=300:duration=0.5"), nullptr);
  RunFrames(500);
  factory->SetMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(factory->GetMasterVolume(), 0.5f);
  RunFrames(500);

  WAVECAPTURE wave = Capture();
  auto [first, last] = SoundingSpan(wave);
  ASSERT_GT(last - first, (size_t)(0.8 * wave.rate));
  // Whole 100 ms windows of the first and of the last part of the sound.
  const size_t window = wave.rate / 10;
  const double loud = RMS(wave, first + window, 2 * window);
  const double soft = RMS(wave, last - 3 * window, 2 * window);
  ASSERT_GT(loud, 0.01);
  EXPECT_NEAR(soft / loud, 0.5, 0.05);
}
