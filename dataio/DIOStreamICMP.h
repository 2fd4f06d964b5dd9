// ICMP transport base: every message sent or received is one datagram with
// its peer's address, in a queue that the user and the platform worker
// share. The platform stream supplies Open, Disconnect, Close and the worker.
#pragma once

#include "DIOIP.h"
#include "DIOStream.h"
#include "DIOStreamDatagram.h"
#include "DIOURL.h"

class DIOSTREAMICMPCONFIG : public DIOSTREAMCONFIG
{
 public:
  DIOSTREAMICMPCONFIG();
  ~DIOSTREAMICMPCONFIG() override;

  DIOIP* GetLocalIP() { return &localip; }
  DIOURL* GetRemoteURL() { return remoteurl; }

 private:
  DIOIP localip;
  DIOURL* remoteurl;
};

class DIOSTREAMICMP : public DIOSTREAMDATAGRAMS<DIOSTREAMICMPDATAGRAM>
{
 public:
  DIOSTREAMICMP();
  ~DIOSTREAMICMP() override;

  DIOSTREAMCONFIG* GetConfig() override { return config; }
  bool SetConfig(DIOSTREAMCONFIG* newconfig) override;

  // Takes count bytes of the first received datagram (the datagram goes);
  // 0 when none is queued or it holds fewer bytes (it then stays).
  unsigned int Read(unsigned char* buffer, unsigned int size) override;
  // Queues one datagram for the remote host and appends its bytes to the
  // output buffer.
  unsigned int Write(const unsigned char* buffer, unsigned int size) override;

  bool ReadDatagram(XSTRING& address, XBUFFER& data);
  bool WriteDatagram(XSTRING& address, const uint8_t* bytes, unsigned int size);
  bool WriteDatagram(XSTRING& address, XBUFFER& data);

  bool AddDatagram(bool tosend, const XCHAR* address, const uint8_t* bytes, unsigned int size);
  bool AddDatagram(bool tosend, XSTRING& address, const uint8_t* bytes, unsigned int size);

 protected:
  DIOSTREAMICMPCONFIG* config;
  DIOURL* url;
};
