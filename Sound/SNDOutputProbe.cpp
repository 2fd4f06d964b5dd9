// Whether the machine has a sound output, and OpenAL Soft's drivers chosen
// accordingly.

#include "SNDOutputProbe.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
std::string Setting(const char* name)
{
  const char* value = getenv(name);
  return value ? value : "";
}

bool Exists(const std::string& path)
{
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

// The path below a folder; empty when the folder is unknown.
std::string Below(const std::string& folder, const char* name)
{
  if (folder.empty()) return "";
  return folder + (folder.back() == '/' ? "" : "/") + name;
}

std::string Trimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A "drivers" setting with a value in the general part of an OpenAL Soft
// configuration file (before any section, or in [general]).
bool SetsDrivers(const std::string& path)
{
  std::ifstream file(path);
  std::string line;
  bool general = true;
  while (std::getline(file, line))
  {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[')
    {
      general = (line == "[general]");
      continue;
    }
    const size_t equals = line.find('=');
    if (general && equals != std::string::npos && Trimmed(line.substr(0, equals)) == "drivers" &&
        !Trimmed(line.substr(equals + 1)).empty())
      return true;
  }
  return false;
}
}  // namespace

SNDOUTPUTPROBE SNDOUTPUTPROBE::FromEnvironment()
{
  SNDOUTPUTPROBE probe;
  probe.home = Setting("HOME");
  probe.runtime = Setting("XDG_RUNTIME_DIR");
  if (probe.runtime.empty()) probe.runtime = "/run/user/" + std::to_string(getuid());
  probe.config = Setting("XDG_CONFIG_HOME");
  if (probe.config.empty()) probe.config = Below(probe.home, ".config");
  probe.pulseserver = Setting("PULSE_SERVER");
  return probe;
}

bool SNDOUTPUTPROBE::HasOutput() const
{
  // Cards: "--- no soundcards ---" when there is none.
  std::ifstream cards(Below(root, "proc/asound/cards"));
  std::string line;
  while (std::getline(cards, line))
  {
    line = Trimmed(line);
    if (!line.empty() && line.compare(0, 3, "---") != 0) return true;
  }
  std::error_code error;
  for (std::filesystem::directory_iterator entry(Below(root, "dev/snd"), error), end; !error && entry != end;
       entry.increment(error))
  {
    const std::string name = entry->path().filename().string();
    if (name.compare(0, 4, "pcmC") == 0 && name.back() == 'p') return true;
  }

  // Sound servers.
  if (!pulseserver.empty()) return true;
  if (Exists(Below(runtime, "pulse/native")) || Exists(Below(runtime, "pipewire-0"))) return true;

  // ALSA set up to play somewhere other than a card.
  return Exists(Below(home, ".asoundrc")) || Exists(Below(root, "etc/asound.conf"));
}

bool SNDOUTPUTPROBE::ConfigChoosesDrivers() const
{
  for (const std::string& path : {Below(root, "etc/openal/alsoft.conf"), Below(root, "etc/xdg/alsoft.conf"),
                                  Below(home, ".alsoftrc"), Below(config, "alsoft.conf")})
    if (!path.empty() && SetsDrivers(path)) return true;
  return false;
}

bool SNDOUTPUTPROBE::ChooseDrivers()
{
  if (getenv("ALSOFT_DRIVERS") || getenv("ALSOFT_CONF")) return false;
  const SNDOUTPUTPROBE probe = FromEnvironment();
  if (probe.HasOutput() || probe.ConfigChoosesDrivers()) return false;
  return setenv("ALSOFT_DRIVERS", SNDOUTPUTPROBE_SILENTDRIVER, 0) == 0;
}
