// DIOWINDOWSSTREAMICMP: a DIOSTREAMICMP over an ICMP socket: a raw socket
// where the process may open one, else the kernel's ping socket, which gives
// the same layout of received messages (IPv4 header, then the message).
#pragma once

#include "DIOWindowsStreamSocket.h"
#include "dataio/DIOStreamICMP.h"

class DIOWINDOWSSTREAMICMP : public DIOWINDOWSSOCKETSTREAM<DIOSTREAMICMP>
{
 public:
  DIOWINDOWSSTREAMICMP();
  ~DIOWINDOWSSTREAMICMP() override;

  static void ThreadConnection(void* param);

 protected:
  void EnterState(int state) override;
  void Exchange() override;

 private:

  XSTRING remoteaddress;
  bool pingsocket;
  // The identifier of the last echo request sent, given back to replies on
  // a ping socket.
  uint8_t identifier[2];
};
