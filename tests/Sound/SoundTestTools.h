// Shared helpers of the sound and media tests: fixture files made with the
// ffmpeg command at test time, their reference PCM from the same command,
// and the reading and measuring of the OpenAL wave driver's capture.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platforms/TempFolder.h"

// Runs a shell command quietly; true when it ended with status 0.
inline bool RunQuiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline bool HaveFFmpeg()
{
  static const bool found = RunQuiet("command -v ffmpeg");
  return found;
}

// Makes a file with ffmpeg from a lavfi source description and the output
// options: MakeMedia(folder/"a.ogg", "sine=frequency=440:duration=1", "-ac 1 -c:a libvorbis").
inline bool MakeMedia(const std::string& path, const std::string& source, const std::string& options)
{
  return RunQuiet("ffmpeg -hide_banner -nostdin -y -f lavfi -i '" + source + "' " + options + " '" + path + "'");
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
  std::string text = TempFolder::ReadText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The file decoded by the ffmpeg command to signed 16-bit little-endian
// samples, keeping its channels and rate.
inline std::vector<uint8_t> ReferencePCM(const std::string& path)
{
  std::string out = path + ".ref.s16";
  if (!RunQuiet("ffmpeg -hide_banner -nostdin -y -i '" + path + "' -f s16le '" + out + "'")) return {};
  return ReadBytes(out);
}

// A WAV file as interleaved samples scaled to -1..1.
struct WAVECAPTURE
{
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;

  size_t Frames() const { return channels ? samples.size() / channels : 0; }
  // Mono mix of frame i.
  float Mono(size_t frame) const
  {
    float sum = 0;
    for (int c = 0; c < channels; c++) sum += samples[frame * channels + c];
    return sum / channels;
  }
};

inline uint32_t LE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
inline uint16_t LE16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

// Reads 16-bit, 32-bit float or 8-bit WAV data; the data chunk runs to the
// end of the file when its size was never written.
inline WAVECAPTURE ReadWave(const std::string& path)
{
  WAVECAPTURE wave;
  std::vector<uint8_t> bytes = ReadBytes(path);
  if (bytes.size() < 12) return wave;
  int format = 0, bits = 0;
  size_t at = 12;
  while (at + 8 <= bytes.size())
  {
    uint32_t size = LE32(&bytes[at + 4]);
    const uint8_t* body = &bytes[at + 8];
    if (!std::memcmp(&bytes[at], "fmt ", 4) && at + 8 + 16 <= bytes.size())
    {
      format = LE16(body);
      wave.channels = LE16(body + 2);
      wave.rate = (int)LE32(body + 4);
      bits = LE16(body + 14);
      if (format == 0xFFFE && size >= 40) format = LE16(body + 24);
    }
    else if (!std::memcmp(&bytes[at], "data", 4))
    {
      size_t end = bytes.size();
      if (size && at + 8 + size <= bytes.size()) end = at + 8 + size;
      for (size_t p = at + 8; p + bits / 8 <= end; p += bits / 8)
      {
        if (format == 3 && bits == 32)
        {
          float v;
          uint32_t u = LE32(&bytes[p]);
          std::memcpy(&v, &u, 4);
          wave.samples.push_back(v);
        }
        else if (bits == 16)
          wave.samples.push_back((int16_t)LE16(&bytes[p]) / 32768.0f);
        else if (bits == 8)
          wave.samples.push_back((bytes[p] - 128) / 128.0f);
        else
          break;
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return wave;
}

// Root mean square of the mono mix over frames [first, first + count).
inline double RMS(const WAVECAPTURE& wave, size_t first, size_t count)
{
  double sum = 0;
  size_t n = 0;
  for (size_t f = first; f < first + count && f < wave.Frames(); f++, n++) sum += (double)wave.Mono(f) * wave.Mono(f);
  return n ? std::sqrt(sum / n) : 0.0;
}

// The frequency with the most energy between low and high Hz (1 Hz steps)
// over frames [first, first + count), by a direct Fourier sum.
inline double DominantFrequency(const WAVECAPTURE& wave, size_t first, size_t count, int low, int high)
{
  double best = 0, bestpower = -1;
  for (int f = low; f <= high; f++)
  {
    double w = 2.0 * M_PI * f / wave.rate, re = 0, im = 0;
    for (size_t i = 0; i < count && first + i < wave.Frames(); i++)
    {
      double v = wave.Mono(first + i);
      re += v * std::cos(w * i);
      im += v * std::sin(w * i);
    }
    double power = re * re + im * im;
    if (power > bestpower)
    {
      bestpower = power;
      best = f;
    }
  }
  return best;
}

// Frames whose mono mix is above silence (1/100 of full scale).
inline size_t LoudFrames(const WAVECAPTURE& wave)
{
  size_t loud = 0;
  for (size_t f = 0; f < wave.Frames(); f++)
    if (std::fabs(wave.Mono(f)) > 0.01f) loud++;
  return loud;
}

// Root mean square of consecutive windows of the given length in frames.
inline std::vector<double> WindowLevels(const WAVECAPTURE& wave, size_t window)
{
  std::vector<double> levels;
  for (size_t f = 0; f + window <= wave.Frames(); f += window) levels.push_back(RMS(wave, f, window));
  return levels;
}
