// Points OpenAL Soft at its wave driver for this test process, before any
// device is opened: 16-bit stereo at 44100 Hz into a file of its own, so
// that parallel test processes do not share one.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
struct WAVEDRIVER
{
  WAVEDRIVER()
  {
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
