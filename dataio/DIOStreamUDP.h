// UDP transport base: the configuration and the stream that keeps received
// and outgoing datagrams in a queue. Without datagram mode the stream is a
// byte stream to one remote peer (or to everybody, by broadcast); with it
// every datagram is kept separately with its peer's address and port. The
// platform stream supplies Open, Disconnect, Close and the worker.
#pragma once

#include <cstdint>

#include "DIOIP.h"
#include "DIOStream.h"
#include "DIOStreamDatagram.h"
#include "DIOURL.h"

class DIOSTREAMUDPCONFIG : public DIOSTREAMCONFIG
{
 public:
  DIOSTREAMUDPCONFIG();
  ~DIOSTREAMUDPCONFIG() override;

  DIOIP* GetLocalIP() { return &localip; }
  // Made on first use when it is missing and a data-I/O factory exists.
  DIOURL* GetRemoteURL();
  int GetPort() const { return port; }
  bool SetPort(int value)
  {
    port = value;
    return true;
  }
  bool IsUsingDatagrams() const { return usedatagrams; }
  void SetIsUsingDatagrams(bool value) { usedatagrams = value; }
  bool IsBroadcastModeActive() const { return broadcast; }
  void SetBroadcastModeActive(bool value) { broadcast = value; }
  // Where broadcast mode sends: 255.255.255.255 by default; a local
  // broadcast address (127.255.255.255) keeps the traffic on the machine.
  XSTRING* GetBroadcastAddress() { return &broadcastaddress; }

 private:
  DIOIP localip;
  DIOURL* remoteurl;
  int port;
  bool usedatagrams;
  bool broadcast;
  XSTRING broadcastaddress;
};

class DIOSTREAMUDP : public DIOSTREAMDATAGRAMS<DIOSTREAMUDPDATAGRAM>
{
 public:
  DIOSTREAMUDP();
  ~DIOSTREAMUDP() override;

  DIOSTREAMCONFIG* GetConfig() override { return config; }
  bool SetConfig(DIOSTREAMCONFIG* newconfig) override;

  bool AddDatagram(bool tosend, const XCHAR* address, uint16_t port, const uint8_t* bytes, unsigned int size);
  bool AddDatagram(bool tosend, XSTRING& address, uint16_t port, const uint8_t* bytes, unsigned int size);

  // Takes the first received datagram: its sender and bytes.
  bool ReadDatagram(XSTRING& address, uint16_t& port, XBUFFER& data);
  // Queues a datagram to send and appends its bytes to the output buffer.
  bool WriteDatagram(XSTRING& address, uint16_t port, const uint8_t* bytes, unsigned int size);
  bool WriteDatagram(XSTRING& address, uint16_t port, XBUFFER& data);

  DIOURL* GetURL() { return url; }

 protected:
  DIOSTREAMUDPCONFIG* config;
  DIOURL* url;
};
