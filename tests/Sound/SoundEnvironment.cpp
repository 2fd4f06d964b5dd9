// Points OpenAL Soft at its wave driver for this test process, before any
// device is opened: 16-bit stereo at 44100 Hz into a file of its own, so
// that parallel test processes do not share one.
//
// A copy of the program started with SOUNDSTARTUPCHILD set does neither: it
// only starts and ends the sound system as the program does, leaving the
// choice of driver to it, and ends (SNDOutputProbeTest).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Platforms/PlatformFactory.h"
#include "Platforms/Windows/SNDWindowsFactory.h"
#include "Sound/SNDOpenAL.h"
#include "base/XPublisher.h"

extern const char* const SOUNDSTARTUPCHILD = "QOR_SOUND_STARTUP_CHILD";
// The exit status of that copy when the sound system opened its device.
extern const int SOUNDSTARTUPOPENED = 3;

namespace
{
bool IsStartUpChild() { return getenv(SOUNDSTARTUPCHILD) != nullptr; }

class STARTUPCHILD : public ::testing::Environment
{
 public:
  void SetUp() override
  {
    int status = 4;
    {
      PlatformFactory platform;
      SNDWINDOWSFACTORY* factory = new SNDWINDOWSFACTORY();
      SNDFACTORY::SetInstance(factory);
      factory->Ini();
      if (factory->GetBackEnd() && factory->GetBackEnd()->GetNSources()) status = SOUNDSTARTUPOPENED;
      factory->End();
      SNDFACTORY::SetInstance(nullptr);
      delete factory;
      XPUBLISHER::DelInstance();
    }
    exit(status);
  }
};

struct WAVEDRIVER
{
  WAVEDRIVER()
  {
    if (IsStartUpChild())
    {
      ::testing::AddGlobalTestEnvironment(new STARTUPCHILD());
      return;
    }
    std::string base = "/tmp/qorsoundtest-" + std::to_string(getpid());
    conf = base + ".conf";
    wave = base + ".wav";
    std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
                        << "[wave]\nfile=" << wave << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
  }
  ~WAVEDRIVER()
  {
    if (conf.empty()) return;
    std::remove(conf.c_str());
    std::remove(wave.c_str());
  }
  std::string conf;
  std::string wave;
};

WAVEDRIVER& Driver()
{
  static WAVEDRIVER driver;
  return driver;
}

// Set up before main runs.
const bool installed = (Driver(), true);
}  // namespace

const std::string& WaveCapturePath() { return Driver().wave; }
