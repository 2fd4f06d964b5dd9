// DIOWINDOWSSTREAMUDP: socket set-up, readiness test and datagram exchange.
#include "DIOWindowsStreamUDP.h"

#include <string>

#include "DIOWindowsNet.h"

DIOWINDOWSSTREAMUDP::DIOWINDOWSSTREAMUDP()
    : DIOWINDOWSSOCKETSTREAM<DIOSTREAMUDP>(7, u"DIOWINDOWSSTREAMUDP::DIOWINDOWSSTREAMUDP", ThreadConnection)
{
  // Starting disconnected, the datagram Disconnect returns true until Open.
  SetStatus(DIOSTREAMSTATUS_DISCONNECTED);
}

DIOWINDOWSSTREAMUDP::~DIOWINDOWSSTREAMUDP()
{
  Close();
}

void DIOWINDOWSSTREAMUDP::ThreadConnection(void* param)
{
  auto* base = static_cast<DIOWINDOWSSOCKETSTREAM<DIOSTREAMUDP>*>(param);
  // The server flag is read from the configuration on every turn; no configuration means client.
  if(base) static_cast<DIOWINDOWSSTREAMUDP*>(base)->DatagramTurn(base->GetConfig() && static_cast<DIOSTREAMCONFIG*>(base->GetConfig())->IsServer());
}

void DIOWINDOWSSTREAMUDP::EnterState(int state)
{
  // Each open builds a fresh socket: a server binds to the configuration's port on the local IP,
  // if any; a broadcasting client enables broadcast; any other client resolves its remote URL
  // once, here, into remoteaddress, which later sends use.
  if(state != DIOWINDOWSSOCKETFSMSTATE_GETTINGCONNECTION) return;
  remoteaddress.Empty();
  if(!config)
  {
    Fail();
    return;
  }
  // A socket left from an earlier open goes: the configuration may have
  // changed (the discovery object switches between announcing and
  // listening on one stream).
  CloseHandle();
  int socket = host::UDPSocketOpenNonBlocking();
  if(socket == host::kNoSocket)
  {
    Fail();
    return;
  }
  handle = socket;
  if(config->IsServer())
  {
    XSTRING local;
    if(!config->GetLocalIP()->IsEmpty()) config->GetLocalIP()->GetXString(local);
    // Its result is not checked; only a bind failure ends the open.
    host::SocketSetReuseAndKeepAlive(socket);
    if(!host::SocketBind(socket, NarrowText(local).c_str(), (uint16_t)config->GetPort()))
    {
      Fail();
      return;
    }
  }
  else if(config->IsBroadcastModeActive())
    host::SocketSetBroadcast(socket);
  else if(config->GetRemoteURL() && !config->GetRemoteURL()->IsEmpty())
    config->GetRemoteURL()->ResolveURL(remoteaddress);
}

void DIOWINDOWSSTREAMUDP::Exchange()
{
  int socket = GetHandle();
  bool datagrams = config && config->IsUsingDatagrams();
  // Writing is asked for when something waits: in datagram mode a queued datagram, else bytes in
  // the out buffer. Reading is asked for whenever it is not blocked.
  bool wantwrite = !IsBlockWrite() && (datagrams ? queue.GetFirst(true) != -1 : (outbuffer && !outbuffer->IsEmpty()));
  bool readable = false, writable = false, exception = false;
  if(!host::SocketPoll(socket, !IsBlockRead(), wantwrite, DIOWINDOWSSOCKET_POLLMICROSECONDS, readable, writable,
                       exception))
  {
    Fail();
    return;
  }
  if(readable) Receive(socket);
  if(writable && wantwrite)
  {
    if(datagrams)
      SendDatagram(socket);
    else
      SendBytes(socket);
  }
}

// Reads one datagram of up to 10240 bytes with its sender. A result of -2 returns quietly; any
// other negative result ends the stream.
void DIOWINDOWSSTREAMUDP::Receive(int socket)
{
  uint8_t block[DIOWINDOWSSOCKET_BLOCKSIZE];
  char ip[16] = {0};
  uint16_t port = 0;
  bool truncated = false;
  long got = host::SocketReceiveFrom(socket, block, sizeof(block), ip, port, truncated);
  if(got == -2) return;
  if(got < 0)
  {
    Fail();
    return;
  }
  // Empty datagrams carry nothing and truncated ones are incomplete: both
  // are dropped without ending the stream.
  if(got == 0 || truncated) return;

  if(config && config->IsUsingDatagrams())
  {
    XSTRING sender(ip);
    AddDatagram(false, sender, port, block, (unsigned int)got);
  }
  else if(GetInXBufferRoom() >= (unsigned int)got)
    inbuffer->Add(block, (unsigned int)got);
}

// Sends the first queued datagram under the queue's lock. The destination is the broadcast address
// in broadcast mode, else the datagram's own address, else the resolved remote; a datagram port of
// 0 means the configuration's port.
void DIOWINDOWSSTREAMUDP::SendDatagram(int socket)
{
  queue.Lock();
  int index = queue.GetFirst(true);
  DIOSTREAMUDPDATAGRAM* datagram = queue.Get(index);
  if(!datagram || !datagram->GetData())
  {
    queue.UnLock();
    return;
  }
  std::string destination;
  if(config->IsBroadcastModeActive())
    destination = NarrowText(*config->GetBroadcastAddress());
  else if(!datagram->GetAddress()->IsEmpty())
    destination = NarrowText(*datagram->GetAddress());
  else
    destination = NarrowText(remoteaddress);
  uint16_t port = datagram->GetPort() ? datagram->GetPort() : (uint16_t)config->GetPort();
  unsigned int size = datagram->GetData()->GetSize();
  long sent = host::SocketSendTo(socket, datagram->GetData()->Get(), size, destination.c_str(), port);
  // Only a positive send removes the datagram and its size from the out buffer; a zero send leaves
  // both for the next turn.
  if(sent > 0)
  {
    outbuffer->Extract(nullptr, 0, size);
    queue.Delete(index);
  }
  queue.UnLock();
  if(sent < 0) Fail();
}

// Sends up to 10240 bytes of the out buffer as one datagram to the broadcast address or the
// resolved remote, always on the configuration's port.
void DIOWINDOWSSTREAMUDP::SendBytes(int socket)
{
  std::string destination = NarrowText(config->IsBroadcastModeActive() ? *config->GetBroadcastAddress() : remoteaddress);
  outbuffer->SetBlocked(true);
  unsigned int size = outbuffer->GetSize();
  if(size > DIOWINDOWSSOCKET_BLOCKSIZE) size = DIOWINDOWSSOCKET_BLOCKSIZE;
  long sent = size ? host::SocketSendTo(socket, outbuffer->Get(), size, destination.c_str(), (uint16_t)config->GetPort()) : 0;
  if(sent > 0) outbuffer->Extract(nullptr, 0, size);
  outbuffer->SetBlocked(false);
  if(sent < 0) Fail();
}
