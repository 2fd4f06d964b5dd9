// DIOPING: echo requests, reply matching and the reply list.
#include "DIOPing.h"

#include <cstring>
#include <new>

#include "DIOFactory.h"
#include "DIOStreamICMP.h"
#include "HashCRC32.h"
#include "base/XFactory.h"
#include "base/XMutex.h"
#include "base/XRand.h"
#include "base/XSleep.h"
#include "base/XTimer.h"

namespace
{

// Writes the value low byte first.
void PutLE16(uint8_t* at, uint16_t value)
{
  at[0] = (uint8_t)(value & 0xFF);
  at[1] = (uint8_t)(value >> 8);
}

void PutLE32(uint8_t* at, uint32_t value)
{
  for(int index = 0; index < 4; index++) at[index] = (uint8_t)(value >> (8 * index));
}

uint32_t GetLE32(const uint8_t* at)
{
  return (uint32_t)at[0] | ((uint32_t)at[1] << 8) | ((uint32_t)at[2] << 16) | ((uint32_t)at[3] << 24);
}

// The CRC-32 serves twice: it makes the ping id, and it ties a reply's data to the request that
// carried it.
uint32_t CRC32(const uint8_t* data, int size)
{
  HASHCRC32 crc;
  crc.Do(data, size);
  return crc.GetResultCRC32();
}

// A scoped lock that does nothing when the mutex is null, so callers need no separate branch for a
// missing mutex.
class LOCK
{
 public:
  explicit LOCK(XMUTEX* mutex) : mutex(mutex)
  {
    if(mutex) mutex->Lock();
  }
  ~LOCK()
  {
    if(mutex) mutex->UnLock();
  }

 private:
  XMUTEX* mutex;
};

}  // namespace

DIOPING::DIOPING() : timer(nullptr), pingid(0), target(nullptr), mutex(nullptr)
{
  if(xfactory)
  {
    timer = xfactory->CreateTimer();
    mutex = xfactory->Create_Mutex();
    // The ping id is the CRC-32 of 128 random bytes; it stays 0 when there is no factory or no
    // random source.
    XRAND* random = xfactory->CreateRand();
    if(random)
    {
      uint8_t bytes[128];
      for(uint8_t& byte : bytes) byte = (uint8_t)random->Max(255);
      xfactory->DeleteRand(random);
      pingid = CRC32(bytes, sizeof(bytes));
    }
  }
  if(DIOFACTORY::GetInstance()) target = DIOFACTORY::GetInstance()->CreateURL();
  // Do posts an event of this type for each reply it records.
  RegisterEvent(DIOPINGXEVENTTYPE_DOREPLY);
}

DIOPING::~DIOPING()
{
  // Replies are deleted under the mutex, so the mutex is destroyed only after them.
  DeRegisterEvent(DIOPINGXEVENTTYPE_DOREPLY);
  DeleteAllReplies();
  DIOReleaseURL(target);
  if(xfactory)
  {
    xfactory->Delete_Mutex(mutex);
    xfactory->DeleteTimer(timer);
  }
  mutex = nullptr;
  timer = nullptr;
}

bool DIOPING::Set(const XCHAR* text, const XCHAR* second)
{
  // Neither Set reports a failure back; this method returns true in every case.
  if(target) target->Set(text);
  if(second) secondaddress.Set(second);
  return true;
}

// Adds 16-bit words with the first byte low and adds an odd last byte by itself; for example bytes
// 01 00 02 00 sum to 3, which gives 0xFFFC.
uint16_t DIOPING::CalculateCheckSum(const uint8_t* data, unsigned int size)
{
  uint32_t sum = 0;
  unsigned int index = 0;
  for(; index + 1 < size; index += 2) sum += (uint32_t)data[index] | ((uint32_t)data[index + 1] << 8);
  if(index < size) sum += data[index];
  // Two folds are needed because the first fold can itself carry into bit 16, and the second adds
  // that carry back.
  sum = (sum >> 16) + (sum & 0xFFFF);
  sum += sum >> 16;
  return (uint16_t)(~sum & 0xFFFF);
}

void DIOPING::BuildRequest(uint8_t* request, uint16_t sequence, uint32_t id, uint32_t sendtime, const uint8_t* data)
{
  // Zeroed first, so the checksum field and the unused bytes 8 to 11 are 0 when the sum is taken.
  memset(request, 0, DIOPING_REQUESTSIZE);
  // Type 8 with code 0 is an ICMP echo request.
  request[0] = 8;
  request[1] = 0;
  PutLE16(request + 4, DIOPING_IDENTIFIER);
  PutLE16(request + 6, sequence);
  PutLE32(request + 12, id);
  PutLE32(request + 16, sendtime);
  memcpy(request + 20, data, DIOPING_DATASIZE);
  // A checksum that comes out as 0 is sent as it is: 0 is a valid sum.
  PutLE16(request + 2, CalculateCheckSum(request, DIOPING_REQUESTSIZE));
}

bool DIOPING::CheckReply(const uint8_t* datagram, unsigned int size, uint32_t id, uint32_t datacrc,
                         DIOPINGREPLYCHECK& check)
{
  if(!datagram || size < DIOPING_REPLYSIZE) return false;
  // The message is taken at byte 20, after a 20-byte header, so request offsets 12, 16 and 20
  // become 32, 36 and 40 here.
  const uint8_t* message = datagram + 20;
  // Type 0 is an echo reply.
  if(message[0] != 0) return false;
  // Each attempt sends fresh random data, so a reply to any other request fails this CRC test.
  if(CRC32(datagram + 40, DIOPING_DATASIZE) != datacrc) return false;
  // Summing a message with its checksum in place gives 0 when the message is intact.
  if(CalculateCheckSum(message, DIOPING_REQUESTSIZE) != 0) return false;
  if(GetLE32(datagram + 32) != id) return false;
  // Byte 8 of the IPv4 header is the time to live.
  check.ttl = datagram[8];
  // The reply carries the send time back from the request, so no record per request is kept
  // locally.
  check.sendtime = GetLE32(datagram + 36);
  return true;
}

bool DIOPING::Do(unsigned int count, unsigned int wait, bool stopatfirst)
{
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  if(!factory || !target || !timer || !xfactory) return false;

  // Each run starts with an empty list, so the HasReplies result at the end covers this run only.
  DeleteAllReplies();
  XSTRING expected;
  // Resolved once per run; an empty result ends the loop at the first send.
  target->ResolveURL(expected);

  DIOSTREAMICMPCONFIG config;
  config.SetMode(DIOSTREAMMODE_CLIENT);
  if(config.GetRemoteURL()) config.GetRemoteURL()->Set(*target);
  DIOSTREAMICMP* stream = static_cast<DIOSTREAMICMP*>(factory->CreateStreamIO(&config));
  if(!stream) return false;
  if(!stream->Open())
  {
    factory->DeleteStreamIO(stream);
    return false;
  }
  // Allows five seconds for the connection.
  if(!stream->WaitToConnected(5))
  {
    stream->Close();
    factory->DeleteStreamIO(stream);
    return false;
  }

  XTIMER* attempttimer = xfactory->CreateTimer();
  unsigned int left = count;
  // Sequence numbers start at 2 and rise by one per attempt; reply numbers come from left instead.
  uint16_t sequence = 2;
  while(left)
  {
    XRAND* random = xfactory->CreateRand();
    if(!random) break;
    uint8_t data[DIOPING_DATASIZE];
    for(uint8_t& byte : data) byte = (uint8_t)random->Max(255);
    xfactory->DeleteRand(random);
    uint8_t request[DIOPING_REQUESTSIZE];
    BuildRequest(request, sequence++, pingid, (uint32_t)timer->GetMicroSecondsTickCounter(), data);
    uint32_t datacrc = CRC32(data, DIOPING_DATASIZE);

    // Both buffers are cleared so nothing left from the last attempt is read or sent again.
    stream->ResetXBuffers();
    // A failed send, or a flush that takes longer than 3 seconds, ends all remaining attempts, not
    // just this one.
    if(expected.IsEmpty() || !stream->WriteDatagram(expected, request, DIOPING_REQUESTSIZE) ||
       !stream->WaitToFlushOutXBuffer(3))
      break;

    // Replies for about a second; each datagram taken leaves the input
    // buffer too, which mirrors the queue, so the wait sees only new ones.
    bool replied = false;
    if(attempttimer) attempttimer->Reset();
    // Without an attempt timer, the loop ends only on a failed wait or on a match.
    while(!attempttimer || attempttimer->GetMeasureMilliSeconds() < 1000)
    {
      XSTRING sender;
      XBUFFER datagram;
      // Each wait asks for a whole 72-byte reply within one second; a miss ends this attempt.
      if(!stream->WaitToFilledReadingBuffer(DIOPING_REPLYSIZE, 1) || !stream->ReadDatagram(sender, datagram)) break;
      stream->GetInXBuffer()->Extract(nullptr, 0, datagram.GetSize());
      DIOPINGREPLYCHECK check;
      // Datagrams from another sender, or that fail the checks, are skipped while the one-second
      // window goes on.
      if(sender.Compare(expected) != 0 || !CheckReply(datagram.Get(), datagram.GetSize(), pingid, datacrc, check))
        continue;
      uint32_t now = (uint32_t)timer->GetMicroSecondsTickCounter();
      // Unsigned subtraction holds across a counter wrap: sendtime 0xFFFFFF00 and now 0x00000100
      // give 512 microseconds, which is 0 ms.
      int elapsed = (int)((uint32_t)(now - check.sendtime) / 1000);
      // The number is left + 1, so with count 4 the first reply is numbered 5 and the last is
      // numbered 2.
      AddReply((uint16_t)(left + 1), sender, DIOPING_DATASIZE, elapsed, check.ttl);
      DIOPINGXEVENT event(this);
      {
        // The last element is read under the lock because AddReply adds to the list under the same
        // lock.
        LOCK lock(mutex);
        event.SetReply(replies.GetLast());
      }
      // Posted outside the lock; the event holds a pointer to the reply in the list.
      PostEvent(&event);
      replied = true;
      break;
    }
    if(!replied)
    {
      // A missed attempt counts down without sleeping; with stopatfirst it ends the whole run.
      left = stopatfirst ? 0 : left - 1;
      continue;
    }
    // With stopatfirst, one good reply ends the run.
    if(stopatfirst) break;
    if(xsleep && wait) xsleep->MilliSeconds((int)wait);
    left--;
  }
  if(attempttimer) xfactory->DeleteTimer(attempttimer);

  stream->Close();
  factory->DeleteStreamIO(stream);
  return HasReplies();
}

bool DIOPING::HasReplies()
{
  LOCK lock(mutex);
  return !replies.IsEmpty();
}

unsigned int DIOPING::CalculateMeanTime()
{
  // AddReply refuses to add anything without a mutex, so with no mutex there is nothing to
  // average.
  if(!mutex) return 0;
  LOCK lock(mutex);
  if(replies.IsEmpty()) return 0;
  uint64_t sum = 0;
  for(uint32_t index = 0; index < replies.GetSize(); index++)
    if(replies.Get(index)) sum += (uint32_t)replies.Get(index)->GetTimeElapsed();
  // Integer mean, rounded down: 10, 11 and 12 ms give 11, while 10 and 11 give 10.
  return (unsigned int)(sum / replies.GetSize());
}

bool DIOPING::DeleteAllReplies()
{
  if(!mutex) return false;
  LOCK lock(mutex);
  if(replies.IsEmpty()) return false;
  replies.DeleteContents();
  replies.DeleteAll();
  return true;
}

bool DIOPING::AddReply(uint16_t number, const XSTRING& ip, int size, int timeelapsed, uint8_t ttl)
{
  if(!mutex) return false;
  // The reply is filled in before locking, so the lock covers only the list add; a failed add
  // frees the reply here.
  DIOPINGREPLY* reply = new(std::nothrow) DIOPINGREPLY();
  if(!reply) return false;
  reply->SetNumber(number);
  reply->GetIP()->Set(ip);
  reply->SetSize(size);
  reply->SetTimeElapsed(timeelapsed);
  reply->SetTTL(ttl);
  LOCK lock(mutex);
  if(!replies.Add(reply))
  {
    delete reply;
    return false;
  }
  return true;
}
