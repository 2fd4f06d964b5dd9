// The fuzz input written to a file of this process, for the readers that
// open media files by path; also sets up the platform base factory and
// silences FFmpeg's own log once.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C"
{
#include <libavutil/log.h>
}

#include "Platforms/Windows/XWindowsFactory.h"
#include "base/XString.h"

// The path of the written input, or false when it is too large or cannot be
// written.
inline bool WriteFuzzMediaFile(const uint8_t* data, size_t size, XSTRING& path)
{
  static const std::string file = "/tmp/qormediafuzz-" + std::to_string(getpid());
  if (!xfactory)
  {
    xfactory = new XWINDOWSFACTORY();
    av_log_set_level(AV_LOG_QUIET);
  }
  if (size > (1 << 20)) return false;
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);
  path.Set(file.c_str());
  return true;
}
