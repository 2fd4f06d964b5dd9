// DIOSTREAMUDPACKNOWLEDGE: UDP with a delivery check. Every datagram a
// sender writes must be answered by the receiver with the CRC-32 of its
// bytes (4 bytes, least significant first); the write succeeds only when
// that answer comes in time from the remote address and port and matches.
// The receiver's thread answers each datagram and then keeps it for
// ReadDatagram. The network work goes through an inner UDP stream made from
// the caller's configuration, which both roles run in datagram mode.
#pragma once

#include <cstdint>

#include "DIOStreamUDP.h"

class XTHREAD;

#define DIOSTREAMUDPACKNOWLEDGE_SIZE 4

class DIOSTREAMUDPACKNOWLEDGE : public DIOSTREAMUDP
{
 public:
  explicit DIOSTREAMUDPACKNOWLEDGE(DIOSTREAMUDPCONFIG* config);
  ~DIOSTREAMUDPACKNOWLEDGE() override;

  DIOSTREAMCONFIG* GetConfig() override { return config; }
  bool SetConfig(DIOSTREAMCONFIG* newconfig) override;
  DIOSTREAMSTATUS GetConnectStatus() override;
  bool Open() override;
  // One acknowledged datagram to the remote address and port; size or 0.
  unsigned int Write(const unsigned char* buffer, unsigned int size) override;
  bool Disconnect() override;
  bool Close() override;

  // Write to another peer; the remote address and port stay as they were.
  bool WriteDatagram(XSTRING& address, uint16_t port, const uint8_t* bytes, unsigned int size);
  bool WriteDatagram(XSTRING& address, uint16_t port, XBUFFER& data);

  int GetTimeout() const { return timeout; }
  void SetTimeout(int seconds) { timeout = seconds; }
  DIOSTREAM* GetInnerStream() { return inner; }

  // The CRC-32 an acknowledgement carries, when the datagram is one: exactly
  // four bytes from the expected address and port.
  static bool ReadAcknowledge(const uint8_t* data, unsigned int size, const XSTRING& from, uint16_t fromport,
                              const XSTRING& expected, uint16_t expectedport, uint32_t& crc);

  static void ThreadReceiver(void* param);

 private:
  bool EndReceiver();
  void Receive();

  int timeout;
  XSTRING remoteaddress;
  uint16_t remoteport;
  DIOSTREAM* inner;
  XTHREAD* receiver;
};
