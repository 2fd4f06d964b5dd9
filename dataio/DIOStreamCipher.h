// DIOSTREAMCIPHER: a stream that enciphers what is written to it and
// deciphers what it reads, over an inner stream of any transport made from
// the caller's configuration. Each enciphered block travels as a frame:
//   magic 0xAAE00055 (4), cipher type (1), pad count (1), enciphered size n
//   (4), CRC-32 of the ten bytes before (4), then the n enciphered bytes;
// every field most significant byte first. A worker thread of its own
// frames the written bytes and delivers the frames that arrive.
//
// The frame carries no init vector, so every frame is enciphered from the
// cipher's one init vector: the stream takes the XOR cipher and AES in ECB
// or CBC mode, and refuses AES in CFB or CTR mode, whose keystream would be
// the same for every frame.
#pragma once

#include <cstdint>

#include "DIOStream.h"

class CIPHER;
class HASHCRC32;
class XMUTEX;
class XTHREAD;

#define DIOSTREAMCIPHER_MAGIC 0xAAE00055u
#define DIOSTREAMCIPHER_HEADERSIZE 14
// Most plain bytes one frame carries.
#define DIOSTREAMCIPHER_MAXPLAINFRAME 0x100000u

enum DIOSTREAMCIPHERFRAME
{
  DIOSTREAMCIPHERFRAME_WAIT = 0,     // no whole frame yet (or no room for it)
  DIOSTREAMCIPHERFRAME_TAKEN = 1,    // one frame delivered
  DIOSTREAMCIPHERFRAME_DROPPED = 2   // bad bytes or a bad frame dropped
};

class DIOSTREAMCIPHER : public DIOSTREAM
{
 public:
  DIOSTREAMCIPHER(DIOSTREAMCONFIG* config, CIPHER* cipher);
  ~DIOSTREAMCIPHER() override;

  DIOSTREAMCONFIG* GetConfig() override { return config; }
  bool SetConfig(DIOSTREAMCONFIG* newconfig) override
  {
    config = newconfig;
    return true;
  }
  DIOSTREAMSTATUS GetConnectStatus() override;
  // False too for a cipher the stream refuses.
  bool Open() override;
  bool Disconnect() override;
  bool Close() override;
  unsigned int Read(unsigned char* buffer, unsigned int size) override;
  unsigned int Write(const unsigned char* buffer, unsigned int size) override;

  DIOSTREAM* GetInnerStream() { return inner; }

  static bool IsCipherUsable(CIPHER* cipher);
  // One frame of the plain bytes; false when the cipher fails or pads by
  // more than 255 bytes.
  static bool BuildFrame(CIPHER* cipher, const uint8_t* plain, unsigned int size, XBUFFER& frame);
  // Takes at most one frame from the front of input and appends its plain
  // bytes to output (which may take room bytes). Bytes that start no valid
  // frame are dropped up to the next magic; frames with sizes over maxframe,
  // a pad count over their size or a failing decipher are dropped whole.
  static DIOSTREAMCIPHERFRAME ReadFrame(XBUFFER& input, CIPHER* cipher, XBUFFER& output, unsigned int maxframe,
                                        unsigned int room);

  static void ThreadWorker(void* param);

 private:
  void Turn();

  DIOSTREAMCONFIG* config;
  CIPHER* cipher;
  HASHCRC32* checksum;
  DIOSTREAM* inner;
  XMUTEX* readmutex;
  XMUTEX* writemutex;
  XTHREAD* worker;
};
