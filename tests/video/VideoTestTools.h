// Shared by the video tests: a shell command's output, and clips made by
// Debian's ffmpeg from its own generators (libx264, yuv420p).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The standard output of a shell command (empty when it cannot run).
inline std::string Shell(const std::string& command)
{
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0) out.append(chunk, got);
  pclose(pipe);
  return out;
}

inline std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

inline bool HaveFFmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0; }

// A clip of the lavfi video source at path, with a tone of the given
// channel count (0: no sound) encoded as AAC; extra goes to the encoder.
inline std::string MakeClip(const std::string& path, const std::string& source, double seconds, int channels,
                            const std::string& extra = "")
{
  std::string command = "ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i '" + source + "'";
  if (channels)
    command += " -f lavfi -i 'sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds) + "'";
  command += " -t " + std::to_string(seconds) + " -map 0:v";
  if (channels) command += " -map 1:a -c:a aac -ac " + std::to_string(channels);
  command += " -c:v libx264 -pix_fmt yuv420p -threads 1 " + extra + " '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return path;
}
