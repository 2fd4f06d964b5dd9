// SNDFILEOGG: a sound file that reads a whole Ogg Vorbis file into memory
// (its raw data) and decodes it at once with stb_vorbis into interleaved
// signed 16-bit PCM, mono or stereo, at the file's own rate. It keeps no
// decoder, so it has no streaming of its own: a load with the stream flag
// decodes the whole file too. Any failure is traced "File Load Failed".
#pragma once

#include <cstddef>
#include <cstdint>

#include "Sound/SNDFile.h"

class SNDFILEOGG : public SNDFILE
{
 public:
  SNDFILEOGG() {}
  ~SNDFILEOGG() override;

  using SNDFILE::Load;
  bool Load(const XCHAR* path, const XCHAR* name, bool stream) override;
  bool Load(const XSTRING& path, const XCHAR* name, bool stream) override { return Load(path.Get(), name, stream); }

  // Decodes Ogg Vorbis bytes held in memory, as Load does with a file's.
  bool Load(const uint8_t* data, size_t size, const XCHAR* name);

  XBUFFER* GetRawData() { return rawdata; }

 private:
  // Decodes the raw data into the PCM buffer and the format members.
  bool Decode();
  // Drops what an earlier load left.
  void Clear();
};
