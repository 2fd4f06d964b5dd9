// DIOWINDOWSSTREAMUDP: a DIOSTREAMUDP over one UDP socket, as a client that
// sends to one remote host (or broadcasts) or as a server bound to a local
// port; as a byte stream or, in datagram mode, datagram by datagram with
// each peer's address and port.
#pragma once

#include "DIOWindowsStreamSocket.h"
#include "dataio/DIOStreamUDP.h"

class DIOWINDOWSSTREAMUDP : public DIOWINDOWSSOCKETSTREAM<DIOSTREAMUDP>
{
 public:
  DIOWINDOWSSTREAMUDP();
  ~DIOWINDOWSSTREAMUDP() override;

  static void ThreadConnection(void* param);

 protected:
  void EnterState(int state) override;
  void Exchange() override;

 private:
  void Receive(int socket);
  void SendDatagram(int socket);
  void SendBytes(int socket);

  XSTRING remoteaddress;
};
