// The choice of OpenAL Soft's driver: a machine with a card, a sound server
// or an ALSA set-up keeps OpenAL Soft's own order; one without plays to the
// null output, and starting the sound system there writes nothing to
// standard error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platforms/TempFolder.h"
#include "Sound/SNDOutputProbe.h"
#include "SoundTestTools.h"

extern char** environ;

// Set for a copy of this test program that only starts the sound system
// (SoundEnvironment.cpp).
extern const char* const SOUNDSTARTUPCHILD;
extern const int SOUNDSTARTUPOPENED;

TEST(SNDOutputProbeTest, OutputComesFromACardAServerOrAnALSASetUp)
{
  struct CASE
  {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // path below the fake root, text
    const char* pulseserver;
    bool output;
    bool drivers;  // an OpenAL Soft configuration chooses the drivers
  };
  const CASE cases[] = {
      {"nothing", {}, "", false, false},
      {"no cards listed", {{"proc/asound/cards", "--- no soundcards ---\n"}}, "", false, false},
      {"a card listed", {{"proc/asound/cards", " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"}}, "", true, false},
      {"a playback node", {{"dev/snd/pcmC0D0p", ""}}, "", true, false},
      {"only a capture node", {{"dev/snd/pcmC0D0c", ""}, {"dev/snd/controlC0", ""}}, "", false, false},
      {"PulseAudio's socket", {{"run/pulse/native", ""}}, "", true, false},
      {"PipeWire's socket", {{"run/pipewire-0", ""}}, "", true, false},
      {"a named server", {}, "tcp:sound.example", true, false},
      {"the user's ALSA set-up", {{"home/.asoundrc", "pcm.!default bluealsa\n"}}, "", true, false},
      {"the system's ALSA set-up", {{"etc/asound.conf", "pcm.!default bluealsa\n"}}, "", true, false},
      {"Debian's OpenAL file", {{"etc/openal/alsoft.conf", "[general]\n#drivers =\n[decoder]\nhq-mode = false\n"}}, "", false, false},
      {"drivers chosen", {{"home/.alsoftrc", "[general]\ndrivers = wave\n[wave]\nfile = /tmp/a.wav\n"}}, "", false, true},
      {"drivers of another section", {{"home/.config/alsoft.conf", "[wave]\ndrivers = wave\n"}}, "", false, false},
      {"drivers before any section", {{"etc/xdg/alsoft.conf", "drivers=pulse\n"}}, "", false, true},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    for (const auto& [path, text] : c.files)
    {
      std::filesystem::create_directories(std::filesystem::path(folder / path).parent_path());
      TempFolder::WriteText(folder / path, text);
    }
    SNDOUTPUTPROBE probe;
    probe.root = folder.path;
    probe.home = folder / "home";
    probe.runtime = folder / "run";
    probe.config = folder / "home/.config";
    probe.pulseserver = c.pulseserver;
    EXPECT_EQ(probe.HasOutput(), c.output);
    EXPECT_EQ(probe.ConfigChoosesDrivers(), c.drivers);
  }
}

TEST(SNDOutputProbeTest, StartingWithoutOutputWritesNoErrors)
{
  if (SNDOUTPUTPROBE::FromEnvironment().HasOutput()) GTEST_SKIP() << "this machine has a sound output";

  // A copy of this program that starts and ends the sound system, as the
  // program does, with the drivers left to the sound system and empty home
  // and runtime folders. It ends with SOUNDSTARTUPOPENED when the sound
  // system opened its device.
  TempFolder folder;
  const std::string errors = folder / "stderr.txt";
  std::vector<std::string> settings = {std::string(SOUNDSTARTUPCHILD) + "=1", "HOME=" + folder.path,
                                       "XDG_RUNTIME_DIR=" + folder.path, "XDG_CONFIG_HOME=" + folder.path};
  for (char** entry = environ; *entry; entry++)
  {
    const std::string setting(*entry);
    const std::string name = setting.substr(0, setting.find('='));
    if (name != "ALSOFT_DRIVERS" && name != "ALSOFT_CONF" && name != "HOME" && name != "XDG_RUNTIME_DIR" &&
        name != "XDG_CONFIG_HOME" && name != "PULSE_SERVER")
      settings.push_back(setting);
  }
  std::vector<char*> environment;
  for (std::string& setting : settings) environment.push_back(setting.data());
  environment.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char program[] = "/proc/self/exe";
  char* arguments[] = {program, nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program, &actions, nullptr, arguments, environment.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string written = TempFolder::ReadText(errors);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == SOUNDSTARTUPOPENED) << status << written;
  EXPECT_EQ(written, "");
}
