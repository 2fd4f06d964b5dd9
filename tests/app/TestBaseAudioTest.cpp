// The audio test's frames over a recording sound factory and a timer moved
// on by hand: the effect plays once the timer reads two whole seconds, once
// per gap however long, and the tune is only marked looping.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "Platforms/PlatformFactory.h"
#include "Sound/SNDElement.h"
#include "Sound/SNDFactory.h"
#include "TestBaseAudio.h"
#include "Vantrel.h"
#include "base/XTimer.h"

namespace
{

class RECORDINGFACTORY : public SNDFACTORY
{
 public:
  SNDELEMENT* AddFile(const XCHAR* name, bool stream) override
  {
    XSTRING text(name);
    std::u16string key(text.Get());
    if (missing == key) return nullptr;
    auto& element = elements[key];
    if (!element) element = std::make_unique<SNDELEMENT>();
    return element.get();
  }
  SNDELEMENT* GetFile(const XCHAR* name, bool stream) override
  {
    auto found = elements.find(std::u16string(XSTRING(name).Get()));
    return found == elements.end() ? nullptr : found->second.get();
  }
  SNDINSTANCE* PlaySound(SNDELEMENT* element) override
  {
    played.push_back(element);
    return nullptr;
  }
  void SetMasterVolume(float value) override { volume = value; }
  SNDRESAMPLER* CreateResampler() override { return nullptr; }
  SNDFILE* CreateFile() override { return nullptr; }
  void DeleteFile(SNDFILE*) override {}

  std::map<std::u16string, std::unique_ptr<SNDELEMENT>> elements;
  std::vector<SNDELEMENT*> played;
  std::u16string missing;
  float volume = -1.0f;
};

struct SOUNDINSTANCE
{
  explicit SOUNDINSTANCE(SNDFACTORY* factory) { SNDFACTORY::SetInstance(factory); }
  ~SOUNDINSTANCE() { SNDFACTORY::SetInstance(nullptr); }
};

}  // namespace

TEST(TestBaseAudioTest, EffectEveryTwoWholeSecondsOncePerGap)
{
  PlatformFactory platform;
  RECORDINGFACTORY sound;
  SOUNDINSTANCE installed(&sound);
  VANTREL application;
  TESTBASEAUDIO test(&application);
  ASSERT_NE(test.GetTimer(), nullptr);
  ASSERT_TRUE(test.IniResources());

  SNDELEMENT* tune = sound.GetFile(TESTBASEAUDIO_MUSIC, false);
  ASSERT_NE(tune, nullptr);
  EXPECT_TRUE(tune->IsLoop());
  EXPECT_EQ(test.GetEffect(), sound.GetFile(TESTBASEAUDIO_EFFECT, false));
  EXPECT_FALSE(test.GetEffect()->IsLoop());
  EXPECT_EQ(sound.volume, 1.0f);

  // Whole seconds count: a little under two seconds plays nothing.
  test.GetTimer()->Reset();
  test.GetTimer()->AddMilliSeconds(1900);
  test.Update();
  EXPECT_TRUE(sound.played.empty());
  test.GetTimer()->AddMilliSeconds(100);
  test.Update();
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(sound.played[0], test.GetEffect());

  // The timer restarted with the play; a five-second gap plays once.
  test.Update();
  EXPECT_EQ(sound.played.size(), 1u);
  test.GetTimer()->AddSeconds(5);
  test.Update();
  test.Update();
  EXPECT_EQ(sound.played.size(), 2u);
}

TEST(TestBaseAudioTest, MissingSoundsOrFactoryFailTheStart)
{
  PlatformFactory platform;
  VANTREL application;
  {
    TESTBASEAUDIO test(&application);
    EXPECT_FALSE(test.IniResources());  // no sound factory
  }
  for (const char16_t* missing : {TESTBASEAUDIO_MUSIC, TESTBASEAUDIO_EFFECT})
  {
    RECORDINGFACTORY sound;
    sound.missing = missing;
    SOUNDINSTANCE installed(&sound);
    TESTBASEAUDIO test(&application);
    EXPECT_FALSE(test.IniResources());
  }
  RECORDINGFACTORY sound;
  SOUNDINSTANCE installed(&sound);
  TESTBASEAUDIO orphan(nullptr);
  EXPECT_FALSE(orphan.IniResources());
}
