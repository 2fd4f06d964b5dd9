// DIOWINDOWSSTREAMTCPIP: a DIOSTREAM over one TCP connection, as a client
// that connects to the configuration's remote host or as a server that
// accepts one peer on a listening socket that every server stream of the
// configuration shares. The worker thread moves the bytes.
#pragma once

#include "DIOWindowsStreamSocket.h"
#include "dataio/DIOStreamTCPIP.h"

class DIOWINDOWSSTREAMTCPIP : public DIOWINDOWSSOCKETSTREAM<DIOSTREAMTCPIP>
{
 public:
  DIOWINDOWSSTREAMTCPIP();
  ~DIOWINDOWSSTREAMTCPIP() override;

  bool Disconnect() override;
  bool Close() override;

  static void ThreadConnection(void* param);

 protected:
  void EnterState(int state) override;

 private:
  void Turn();
  void ClientConnect();
  void ServerAccept();
  void TestConnection();
  void Exchange();
};
