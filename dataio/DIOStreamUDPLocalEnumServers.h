// DIOSTREAMUDPLOCALENUMSERVERS: server discovery over UDP broadcast. A
// server broadcasts a 76-byte signal (the CRC-32 of the text, most
// significant byte first, then "QOR Broadcast message ID [XXXXXXXX]" as
// 16-bit little-endian code units and a zero unit) on the agreed port; a
// search listens on that port and lists every sender whose signal carries
// the same identifier.
#pragma once

#include <cstdint>

#include "DIOStreamEnumServers.h"

class XTHREAD;
class DIOSTREAM;
class DIOSTREAMUDPCONFIG;

#define DIOSTREAMUDPLOCALENUMSERVERS_TEXTSIZE 35
#define DIOSTREAMUDPLOCALENUMSERVERS_SIGNALSIZE (4 + 2 * DIOSTREAMUDPLOCALENUMSERVERS_TEXTSIZE + 2)

class DIOSTREAMUDPLOCALENUMSERVERS : public DIOSTREAMENUMSERVERS
{
 public:
  DIOSTREAMUDPLOCALENUMSERVERS();
  ~DIOSTREAMUDPLOCALENUMSERVERS() override;

  using DIOSTREAMENUMSERVERS::Search;
  bool Search() override;
  bool StopSearch(bool wait) override;
  bool IsSearching() override { return searching.load(); }
  bool IsDeviceAvailable(const XCHAR* address) override;
  bool SendSignal() override;

  int GetPort() const { return port; }
  bool SetPort(int value)
  {
    port = value;
    return true;
  }
  DIOSTREAMUDPCONFIG* GetConfig() { return config; }
  DIOSTREAM* GetStream() { return stream; }

  // The signal of an identifier.
  static void BuildSignal(uint32_t id, uint8_t signal[DIOSTREAMUDPLOCALENUMSERVERS_SIGNALSIZE]);
  // Whether a received datagram is the signal of that identifier: exactly
  // the signal's size, the text of the identifier and a matching CRC-32.
  static bool CheckSignal(const uint8_t* data, unsigned int size, uint32_t id);

  static void ThreadListener(void* param);

 private:
  void Listen();

  DIOSTREAMUDPCONFIG* config;
  DIOSTREAM* stream;
  int port;
  XTHREAD* listener;
};
