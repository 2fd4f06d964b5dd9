// DIOPING: ICMP echo. It resolves a target, opens an ICMP stream through the
// data-I/O factory, sends echo requests of its own 52-byte layout, matches
// the replies and records each as a DIOPINGREPLY, announced by a
// DIOPINGXEVENT (type 0x6001).
#pragma once

#include <cstdint>

#include "DIOURL.h"
#include "base/XBuffer.h"
#include "base/XEvent.h"
#include "base/XString.h"
#include "base/XSubject.h"
#include "base/XVector.h"

class XTIMER;
class XMUTEX;

#define DIOPINGXEVENT_FAMILY 0x6000
#define DIOPINGXEVENTTYPE_DOREPLY 0x6001

// Sizes of the echo request and of a reply as received (IPv4 header first).
#define DIOPING_REQUESTSIZE 52
#define DIOPING_REPLYSIZE 72
#define DIOPING_DATASIZE 32
#define DIOPING_IDENTIFIER 0xCAFE

class DIOPINGREPLY
{
 public:
  DIOPINGREPLY() : number(0), size(0), timeelapsed(0), ttl(0) {}
  virtual ~DIOPINGREPLY() {}

  uint16_t GetNumber() const { return number; }
  void SetNumber(uint16_t value) { number = value; }
  XSTRING* GetIP() { return &ip; }
  int GetSize() const { return size; }
  void SetSize(int value) { size = value; }
  int GetTimeElapsed() const { return timeelapsed; }
  void SetTimeElapsed(int value) { timeelapsed = value; }
  uint8_t GetTTL() const { return ttl; }
  void SetTTL(uint8_t value) { ttl = value; }

 private:
  uint16_t number;
  XSTRING ip;
  int size;
  int timeelapsed;
  uint8_t ttl;
};

class DIOPINGXEVENT : public XEVENT
{
 public:
  DIOPINGXEVENT(XSUBJECT* subject, uint32_t type = DIOPINGXEVENTTYPE_DOREPLY)
      : XEVENT(subject, type, DIOPINGXEVENT_FAMILY), reply(nullptr)
  {
  }
  ~DIOPINGXEVENT() override {}

  DIOPINGREPLY* GetReply() const { return reply; }
  void SetReply(DIOPINGREPLY* value) { reply = value; }

 private:
  DIOPINGREPLY* reply;
};

// What a received datagram says when it is a matching echo reply.
struct DIOPINGREPLYCHECK
{
  uint8_t ttl = 0;
  uint32_t sendtime = 0;
};

class DIOPING : public XSUBJECT
{
 public:
  DIOPING();
  ~DIOPING() override;

  DIOPING(const DIOPING&) = delete;
  DIOPING& operator=(const DIOPING&) = delete;

  bool Set(const XCHAR* target, const XCHAR* secondaddress = nullptr);
  bool Set(XSTRING& target, const XCHAR* secondaddress = nullptr) { return Set(target.Get(), secondaddress); }

  // Up to count echo attempts, wait milliseconds after each good reply;
  // true when at least one reply was recorded.
  virtual bool Do(unsigned int count = 4, unsigned int wait = 1000, bool stopatfirst = false);

  XVECTOR<DIOPINGREPLY*>* GetReplies() { return &replies; }
  bool HasReplies();
  unsigned int CalculateMeanTime();
  bool DeleteAllReplies();
  bool AddReply(uint16_t number, const XSTRING& ip, int size, int timeelapsed, uint8_t ttl);

  uint32_t GetPingID() const { return pingid; }

  // RFC 1071 checksum of little-endian 16-bit words.
  static uint16_t CalculateCheckSum(const uint8_t* data, unsigned int size);

  // The 52-byte echo request: identifier 0xCAFE, the sequence number, the
  // ping id, the send time and 32 data bytes; checksum filled in.
  static void BuildRequest(uint8_t* request, uint16_t sequence, uint32_t pingid, uint32_t sendtime,
                           const uint8_t* data);
  // Whether the datagram (IPv4 header, then the message) is the echo reply
  // to a request of this ping id whose data had the CRC-32 datacrc.
  static bool CheckReply(const uint8_t* datagram, unsigned int size, uint32_t pingid, uint32_t datacrc,
                         DIOPINGREPLYCHECK& check);

 private:
  XTIMER* timer;
  uint32_t pingid;
  DIOURL* target;
  XSTRING secondaddress;
  XVECTOR<DIOPINGREPLY*> replies;
  XMUTEX* mutex;
};
