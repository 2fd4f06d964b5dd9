// A sound test: a platform base factory, a temporary resources root whose
// "sounds" folder holds the fixture files, and the platform sound factory
// over OpenAL Soft's wave driver, which writes what is played to a file
// (SoundEnvironment.cpp points the driver at it for this process).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Platforms/PlatformFactory.h"
#include "Platforms/TempFolder.h"
#include "Platforms/Windows/SNDWindowsFactory.h"
#include "Sound/SNDFactory.h"
#include "Sound/SNDOpenAL.h"
#include "SoundTestTools.h"
#include "base/XPathsManager.h"
#include "base/XPublisher.h"

// Where the wave driver of this test process writes.
const std::string& WaveCapturePath();

class SoundFixture : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    if (!HaveFFmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    std::filesystem::create_directories(folder / "sounds");
    XSTRING root;
    root.Set((folder.path + "/").c_str());
    XPATHSMANAGER::GetInstance().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, root);
    XPATHSMANAGER::GetInstance().AddPathSection(XPATHSMANAGERSECTIONTYPE_SOUNDS, u"sounds");
    OpenFactory();
  }

  void TearDown() override
  {
    CloseFactory();
    XPATHSMANAGER::DelInstance();
    XPUBLISHER::DelInstance();
  }

  void OpenFactory()
  {
    factory = new SNDWINDOWSFACTORY();
    SNDFACTORY::SetInstance(factory);
    factory->Ini();
  }

  // Deactivates and deletes the factory, which closes the audio device and
  // so completes the capture file.
  void CloseFactory()
  {
    if (!factory) return;
    factory->End();
    delete factory;
    factory = nullptr;
    SNDFACTORY::SetInstance(nullptr);
  }

  WAVECAPTURE Capture()
  {
    CloseFactory();
    return ReadWave(WaveCapturePath());
  }

  SNDOPENAL* System() { return factory->GetBackEnd(); }

  // A sound file in the sounds folder, made by ffmpeg from a lavfi source.
  bool MakeSound(const std::string& name, const std::string& source, const std::string& options)
  {
    return MakeMedia(folder / ("sounds/" + name), source, options);
  }

  // Runs frames of about 10 ms for the given time.
  void RunFrames(int milliseconds)
  {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
      if (factory && factory->IsActive()) factory->UpdateFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Runs frames until the condition holds or the time is up.
  template <typename CONDITION>
  bool RunFramesUntil(int milliseconds, CONDITION condition)
  {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
      if (factory && factory->IsActive()) factory->UpdateFrame();
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
  }

  PlatformFactory platform;
  TempFolder folder;
  SNDWINDOWSFACTORY* factory = nullptr;
};
