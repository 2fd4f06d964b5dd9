// Whether this machine has anywhere to send sound: a sound card, a sound
// server or an ALSA set-up of the user's own. Without any of them, OpenAL
// Soft's ALSA driver finds nothing to open and ALSA prints a page of errors
// on standard error before OpenAL gives up (the other drivers that would be
// tried next, sndio and PortAudio, go through ALSA too). So the sound system
// then plays to OpenAL Soft's null output (SNDOUTPUTPROBE::ChooseDrivers):
// everything runs as with a card, silently and without a word. Wherever
// sound can be heard, OpenAL Soft keeps its own driver order.
#pragma once

#include <string>

class SNDOUTPUTPROBE
{
 public:
  // The places of this machine, from the environment: the file-system root
  // "/", $HOME, $XDG_RUNTIME_DIR (or /run/user/<uid>), $XDG_CONFIG_HOME (or
  // $HOME/.config) and $PULSE_SERVER.
  static SNDOUTPUTPROBE FromEnvironment();

  // A card (/proc/asound/cards lists one, or /dev/snd holds a playback
  // node), a PulseAudio or PipeWire server (a named server or its socket in
  // the runtime folder), or an ALSA configuration file of the user's or the
  // system's.
  bool HasOutput() const;
  // An OpenAL Soft configuration file that chooses the drivers itself.
  bool ConfigChoosesDrivers() const;

  // Before the first device is opened: unless the user chose the drivers
  // (ALSOFT_DRIVERS, ALSOFT_CONF or a "drivers" setting in a configuration
  // file), chooses OpenAL Soft's null output when the machine has no
  // output. True when it did.
  static bool ChooseDrivers();

  std::string root = "/";
  std::string home;
  std::string runtime;
  std::string config;
  std::string pulseserver;
};

// OpenAL Soft's driver for a machine that has no sound output.
#define SNDOUTPUTPROBE_SILENTDRIVER "null"
