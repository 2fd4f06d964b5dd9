// Base of every decoder: it owns a frame reader that feeds it packets.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/XString.h"

class MEDIAFRAMEREADER;
class XBUFFER;
struct MEDIAPACKET;

class MEDIACODEC
{
 public:
  MEDIACODEC() : framereader(nullptr), playing(0) {}
  virtual ~MEDIACODEC()
  {
    framereader = nullptr;
    playing = 0;
  }

  MEDIACODEC(const MEDIACODEC&) = delete;
  MEDIACODEC& operator=(const MEDIACODEC&) = delete;

  virtual MEDIAFRAMEREADER* GetFrameReader() { return framereader; }
  virtual bool Open(const XSTRING& path) { return Open(path.Get()); }
  virtual bool Open(const XCHAR* path) { return true; }
  virtual bool Play() { return true; }
  virtual bool Stop() { return true; }
  virtual void Update() {}
  // Decodes one packet, appending what it gives to the output.
  virtual bool Decode(XBUFFER* output, MEDIAPACKET* packet) { return true; }
  virtual bool IsPlaying() { return playing != 0; }

 protected:
  MEDIAFRAMEREADER* framereader;
  // Read by a decoding thread while the main thread may clear it.
  std::atomic<uint8_t> playing;
};

// Base of the decoded media files: holds the codec that decodes it.
class MEDIAFILE
{
 public:
  MEDIAFILE() : codec(nullptr) {}
  virtual ~MEDIAFILE() { codec = nullptr; }

  MEDIAFILE(const MEDIAFILE&) = delete;
  MEDIAFILE& operator=(const MEDIAFILE&) = delete;

  MEDIACODEC* GetCodec() { return codec; }

 protected:
  MEDIACODEC* codec;
};
