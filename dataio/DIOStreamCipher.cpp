// DIOSTREAMCIPHER: framing, the frame reader with its resynchronisation,
// and the worker.
#include "DIOStreamCipher.h"

#include <cstring>
#include <new>

#include "Cipher.h"
#include "DIOFactory.h"
#include "HashCRC32.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XMutex.h"
#include "base/XThread.h"

namespace
{

// Most frames one worker turn delivers.
const int kFramesPerTurn = 64;

void PutBE32(uint8_t* at, uint32_t value)
{
  // Writes the most significant byte first: 0xAAE00055 becomes AA E0 00 55.
  at[0] = (uint8_t)(value >> 24);
  at[1] = (uint8_t)(value >> 16);
  at[2] = (uint8_t)(value >> 8);
  at[3] = (uint8_t)value;
}

uint32_t GetBE32(const uint8_t* at)
{
  return ((uint32_t)at[0] << 24) | ((uint32_t)at[1] << 16) | ((uint32_t)at[2] << 8) | at[3];
}

uint32_t HeaderCRC(const uint8_t* header)
{
  HASHCRC32 crc;
  // The CRC covers bytes 0 to 9 (magic, type, pad count and size), so the CRC field itself at
  // bytes 10 to 13 is excluded.
  crc.Do(header, 10);
  return crc.GetResultCRC32();
}

class LOCK
{
 public:
  explicit LOCK(XMUTEX* mutex) : mutex(mutex)
  {
    // A null mutex makes the lock do nothing, so Read and Write still run, without locking, when
    // mutex creation failed.
    if(mutex) mutex->Lock();
  }
  ~LOCK()
  {
    if(mutex) mutex->UnLock();
  }

 private:
  XMUTEX* mutex;
};

// Drops the bytes before the next magic after the first byte; with no
// magic in sight, all but the last three bytes, which may start one.
void Resynchronise(XBUFFER& input)
{
  unsigned int size = input.GetSize();
  // Allocates at least one byte so an empty buffer does not lead to a zero-length new.
  uint8_t* bytes = new(std::nothrow) uint8_t[size ? size : 1];
  if(!bytes || !input.Get(bytes, size, 0))
  {
    delete[] bytes;
    // When the bytes cannot be copied, one byte is still dropped so the reader keeps moving
    // forward.
    input.Extract(nullptr, 0, 1);
    return;
  }
  // With 10 bytes and a magic at index 6, 6 bytes are dropped. With no magic, 7 are dropped,
  // keeping 3 bytes that could start a magic.
  unsigned int drop = (size > 3) ? size - 3 : 0;
  // The search starts at index 1 so the magic at index 0, which belongs to the rejected header, is
  // not found again.
  for(unsigned int index = 1; index + 4 <= size; index++)
  {
    if(GetBE32(bytes + index) == DIOSTREAMCIPHER_MAGIC)
    {
      drop = index;
      break;
    }
  }
  delete[] bytes;
  // Dropping at least one byte guarantees progress: with 3 bytes or fewer, drop would be 0 and
  // becomes 1.
  if(!drop) drop = 1;
  input.Extract(nullptr, 0, drop);
}

}  // namespace

DIOSTREAMCIPHER::DIOSTREAMCIPHER(DIOSTREAMCONFIG* streamconfig, CIPHER* streamcipher)
    : config(streamconfig),
      cipher(streamcipher),
      checksum(nullptr),
      inner(nullptr),
      readmutex(nullptr),
      writemutex(nullptr),
      worker(nullptr)
{
  checksum = new(std::nothrow) HASHCRC32();
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  // The inner stream is made only when the checksum object, the factory and a configuration all
  // exist; otherwise Open returns false.
  if(checksum && factory && config) inner = factory->CreateStreamIO(config);
  if(xfactory)
  {
    readmutex = xfactory->Create_Mutex();
    writemutex = xfactory->Create_Mutex();
    if(inner && readmutex && writemutex)
    {
      // The worker starts only after the inner stream and both mutexes exist, so Turn can rely on
      // them.
      worker = xfactory->Create_Thread(15, u"DIOSTREAMCIPHER::DIOSTREAMCIPHER", ThreadWorker, this);
      if(worker) worker->Ini(true);
    }
  }
}

DIOSTREAMCIPHER::~DIOSTREAMCIPHER()
{
  if(worker)
  {
    // The worker is ended first so that Turn no longer touches the mutexes or the inner stream
    // while they are deleted below.
    worker->End();
    if(xfactory) xfactory->Delete_Thread(15, worker);
    worker = nullptr;
  }
  if(xfactory)
  {
    xfactory->Delete_Mutex(readmutex);
    xfactory->Delete_Mutex(writemutex);
  }
  readmutex = writemutex = nullptr;
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  if(inner)
  {
    inner->Close();
    if(factory) factory->DeleteStreamIO(inner);
  }
  inner = nullptr;
  delete checksum;
  checksum = nullptr;
}

DIOSTREAMSTATUS DIOSTREAMCIPHER::GetConnectStatus()
{
  return inner ? inner->GetConnectStatus() : DIOSTREAMSTATUS_DISCONNECTED;
}

bool DIOSTREAMCIPHER::IsCipherUsable(CIPHER* candidate)
{
  if(!candidate) return false;
  if(candidate->GetType() != CIPHERTYPE_AES) return true;
  CIPHERCHAININGMODE mode = candidate->GetChainingMode();
  return mode != CIPHERCHAININGMODE_CFB && mode != CIPHERCHAININGMODE_CTR;
}

bool DIOSTREAMCIPHER::Open()
{
  if(!inner) return false;
  if(!IsCipherUsable(cipher))
  {
    XTRACE_PRINTCOLOR(0x84, u"Enciphered stream: the cipher mode would repeat its keystream in every frame");
    return false;
  }
  return inner->Open();
}

bool DIOSTREAMCIPHER::Disconnect()
{
  return inner ? inner->Disconnect() : false;
}

bool DIOSTREAMCIPHER::Close()
{
  return inner ? inner->Close() : false;
}

unsigned int DIOSTREAMCIPHER::Read(unsigned char* buffer, unsigned int size)
{
  // The read mutex is shared with Turn's delivery loop, so the input buffer is never read while a
  // frame is being appended to it.
  LOCK lock(readmutex);
  return DIOSTREAM::Read(buffer, size);
}

unsigned int DIOSTREAMCIPHER::Write(const unsigned char* buffer, unsigned int size)
{
  LOCK lock(writemutex);
  return DIOSTREAM::Write(buffer, size);
}

bool DIOSTREAMCIPHER::BuildFrame(CIPHER* framecipher, const uint8_t* plain, unsigned int size, XBUFFER& frame)
{
  frame.Empty();
  if(!framecipher || !plain || !size) return false;
  // The enciphered size must be at least the plain size, and the padding must fit in one byte. For
  // example, 20 plain bytes under a 16-byte block cipher give n = 32 and a pad of 12.
  if(!framecipher->Cipher(plain, (int)size)) return false;
  int n = 0;
  const unsigned char* result = framecipher->GetResult(&n);
  if(!result || n <= 0 || (unsigned int)n < size || (unsigned int)n - size > 255) return false;

  uint8_t header[DIOSTREAMCIPHER_HEADERSIZE];
  PutBE32(header, DIOSTREAMCIPHER_MAGIC);
  header[4] = (uint8_t)framecipher->GetType();
  header[5] = (uint8_t)((unsigned int)n - size);
  PutBE32(header + 6, (uint32_t)n);
  PutBE32(header + 10, HeaderCRC(header));
  return frame.Add(header, DIOSTREAMCIPHER_HEADERSIZE) && frame.Add(result, (unsigned int)n);
}

DIOSTREAMCIPHERFRAME DIOSTREAMCIPHER::ReadFrame(XBUFFER& input, CIPHER* framecipher, XBUFFER& output,
                                                unsigned int maxframe, unsigned int room)
{
  unsigned int available = input.GetSize();
  // Waits until the buffer holds more than one header's bytes.
  if(available <= DIOSTREAMCIPHER_HEADERSIZE) return DIOSTREAMCIPHERFRAME_WAIT;
  uint8_t header[DIOSTREAMCIPHER_HEADERSIZE];
  if(!input.Get(header, DIOSTREAMCIPHER_HEADERSIZE, 0)) return DIOSTREAMCIPHERFRAME_WAIT;

  uint32_t magic = GetBE32(header);
  uint8_t pad = header[5];
  uint32_t n = GetBE32(header + 6);
  uint32_t check = GetBE32(header + 10);
  if(magic != DIOSTREAMCIPHER_MAGIC || check != HeaderCRC(header))
  {
    Resynchronise(input);
    return DIOSTREAMCIPHERFRAME_DROPPED;
  }
  // Computed in 64 bits so that 14 + n cannot wrap when n is near 2^32.
  uint64_t whole = (uint64_t)DIOSTREAMCIPHER_HEADERSIZE + n;
  if(!n || pad > n || n > maxframe)
  {
    // A sound header naming an impossible frame: the header goes, and the
    // bytes after it are searched for the next magic.
    input.Extract(nullptr, 0, DIOSTREAMCIPHER_HEADERSIZE);
    return DIOSTREAMCIPHERFRAME_DROPPED;
  }
  if(whole > available) return DIOSTREAMCIPHERFRAME_WAIT;
  // The frame stays in the input until the reader has freed room for its plain bytes.
  if(n - pad > room) return DIOSTREAMCIPHERFRAME_WAIT;

  uint8_t* body = new(std::nothrow) uint8_t[n];
  // If allocation fails, the frame is left in place and tried again on a later turn.
  if(!body) return DIOSTREAMCIPHERFRAME_WAIT;
  // The header and body are removed before deciphering, so a frame that fails to decipher is
  // dropped whole.
  input.Extract(nullptr, 0, DIOSTREAMCIPHER_HEADERSIZE);
  input.Extract(body, 0, n);
  DIOSTREAMCIPHERFRAME outcome = DIOSTREAMCIPHERFRAME_DROPPED;
  if(framecipher && framecipher->Uncipher(body, (int)n))
  {
    int size = 0;
    const unsigned char* result = framecipher->GetResult(&size);
    if(result && size >= (int)pad && (unsigned int)size - pad <= room)
    {
      // The pad is trimmed: 32 deciphered bytes with a pad of 12 append 20. A frame with no plain
      // bytes still counts as taken.
      if(size - pad == 0 || output.Add(result, (unsigned int)(size - pad))) outcome = DIOSTREAMCIPHERFRAME_TAKEN;
    }
  }
  delete[] body;
  return outcome;
}

void DIOSTREAMCIPHER::ThreadWorker(void* param)
{
  DIOSTREAMCIPHER* stream = static_cast<DIOSTREAMCIPHER*>(param);
  if(stream) stream->Turn();
}

void DIOSTREAMCIPHER::Turn()
{
  if(!inner || !cipher || !inbuffer || !outbuffer) return;
  XBUFFER* innerinput = inner->GetInXBuffer();

  if(innerinput)
  {
    LOCK lock(readmutex);
    // Delivers at most 64 frames per turn, counting dropped ones, so Read is not held off for
    // long. The loop stops as soon as the worker stops running.
    for(int frames = 0; frames < kFramesPerTurn && worker && worker->IsRunning(); frames++)
    {
      DIOSTREAMCIPHERFRAME outcome = ReadFrame(*innerinput, cipher, *inbuffer, GetMaxBufferSize(), GetInXBufferRoom());
      if(outcome == DIOSTREAMCIPHERFRAME_WAIT) break;
    }
  }

  // With a refused cipher, written bytes stay in the output buffer and are never framed.
  if(!IsCipherUsable(cipher) || outbuffer->IsEmpty()) return;
  LOCK lock(writemutex);
  unsigned int size = outbuffer->GetSize();
  // One frame carries at most 0x100000 plain bytes; anything beyond that waits for later turns.
  if(size > DIOSTREAMCIPHER_MAXPLAINFRAME) size = DIOSTREAMCIPHER_MAXPLAINFRAME;
  uint8_t* plain = new(std::nothrow) uint8_t[size];
  if(!plain || !outbuffer->Get(plain, size, 0))
  {
    delete[] plain;
    return;
  }
  XBUFFER frame;
  // The plain bytes leave the output buffer only after a failed build or after the inner stream
  // takes the whole frame. A short write leaves them to be framed again on the next turn.
  if(!BuildFrame(cipher, plain, size, frame))
  {
    // Nothing goes out for bytes that cannot be enciphered; they are not
    // tried again for ever either.
    XTRACE_PRINTCOLOR(0x84, u"Enciphered stream: %d bytes could not be enciphered and were not sent", (int)size);
    outbuffer->Extract(nullptr, 0, size);
  }
  else if(inner->Write(frame) == frame.GetSize())
    outbuffer->Extract(nullptr, 0, size);
  delete[] plain;
}
