// DIOWINDOWSSTREAMICMP: socket set-up, readiness test and message exchange.
#include "DIOWindowsStreamICMP.h"

#include <string>

#include "DIOWindowsNet.h"

// The worker belongs to thread group 12; the socket kind and the echo identifier are set only once
// a socket is opened and a request is sent.
DIOWINDOWSSTREAMICMP::DIOWINDOWSSTREAMICMP()
    : DIOWINDOWSSOCKETSTREAM<DIOSTREAMICMP>(12, u"DIOWINDOWSSTREAMICMP::DIOWINDOWSSTREAMICMP", ThreadConnection),
      pingsocket(false),
      identifier{0, 0}
{
}

DIOWINDOWSSTREAMICMP::~DIOWINDOWSSTREAMICMP()
{
  Close();
}

void DIOWINDOWSSTREAMICMP::ThreadConnection(void* param)
{
  auto* base = static_cast<DIOWINDOWSSOCKETSTREAM<DIOSTREAMICMP>*>(param);
  // The thread receives the base pointer, which is turned back into this class, and DatagramTurn
  // is told whether the configuration is a server.
  if(base) static_cast<DIOWINDOWSSTREAMICMP*>(base)->DatagramTurn(base->GetConfig() && static_cast<DIOSTREAMCONFIG*>(base->GetConfig())->IsServer());
}

void DIOWINDOWSSTREAMICMP::EnterState(int state)
{
  // Only entering the getting-connection state opens a socket; every other state is left to the
  // base.
  if(state != DIOWINDOWSSOCKETFSMSTATE_GETTINGCONNECTION) return;
  remoteaddress.Empty();
  CloseHandle();
  if(!config)
  {
    Fail();
    return;
  }
  // pingsocket is set by the open call and tells later receives which layout to expect.
  int socket = host::ICMPSocketOpen(pingsocket);
  if(socket == host::kNoSocket)
  {
    Fail();
    return;
  }
  handle = socket;
  // A server, or a client with a local IP, binds its socket; an empty local IP binds to any
  // address, with port 0.
  if(config->IsServer() || !config->GetLocalIP()->IsEmpty())
  {
    XSTRING local;
    if(!config->GetLocalIP()->IsEmpty()) config->GetLocalIP()->GetXString(local);
    if(!host::SocketBind(socket, NarrowText(local).c_str(), 0))
    {
      Fail();
      return;
    }
  }
  // A failed resolution leaves remoteaddress empty, because ResolveURL empties it first.
  if(!config->IsServer() && config->GetRemoteURL() && !config->GetRemoteURL()->IsEmpty())
    config->GetRemoteURL()->ResolveURL(remoteaddress);
}

void DIOWINDOWSSTREAMICMP::Exchange()
{
  int socket = GetHandle();
  // The socket is polled for writing only while a datagram waits in the queue.
  bool wantwrite = queue.GetFirst(true) != -1;
  bool readable = false, writable = false, exception = false;
  if(!host::SocketPoll(socket, true, wantwrite, DIOWINDOWSSOCKET_POLLMICROSECONDS, readable, writable, exception))
  {
    Fail();
    return;
  }

  if(readable && !IsBlockRead())
  {
    uint8_t block[DIOWINDOWSSOCKET_BLOCKSIZE];
    // Sixteen bytes hold the longest dotted IPv4 text (15 characters) and its zero.
    char ip[16] = {0};
    bool truncated = false;
    long got = host::ICMPSocketReceive(socket, pingsocket, identifier, block, sizeof(block), ip, truncated);
    // -2 is not a failure: nothing is added and the turn continues to the write.
    if(got < 0 && got != -2)
    {
      Fail();
      return;
    }
    // Empty and truncated messages are dropped; so is anything beyond the
    // caps of the queue and the input buffer.
    if(got > 0 && !truncated && GetInXBufferRoom() >= (unsigned int)got)
    {
      XSTRING sender(ip);
      queue.Lock();
      // The bytes reach the input buffer only when the queue accepts the datagram, so the two stay
      // in step.
      if(AddDatagram(false, sender, block, (unsigned int)got)) inbuffer->Add(block, (unsigned int)got);
      queue.UnLock();
    }
  }

  if(writable && wantwrite && !IsBlockWrite())
  {
    queue.Lock();
    int index = queue.GetFirst(true);
    DIOSTREAMICMPDATAGRAM* datagram = queue.Get(index);
    long sent = 0;
    if(datagram && datagram->GetData())
    {
      // A datagram without its own address goes to the resolved remote address.
      std::string destination = NarrowText(datagram->GetAddress()->IsEmpty() ? remoteaddress : *datagram->GetAddress());
      XBUFFER* data = datagram->GetData();
      unsigned int size = data->GetSize();
      // Bytes 4 and 5 of an ICMP echo message are its identifier, kept so that replies on a ping
      // socket can be matched.
      if(size >= 6)
      {
        identifier[0] = data->Get()[4];
        identifier[1] = data->Get()[5];
      }
      sent = host::SocketSendTo(socket, data->Get(), size, destination.c_str(), 0);
      // A send of 0 bytes leaves the datagram queued for a later turn; a successful send removes
      // its bytes from the output buffer and the datagram from the queue.
      if(sent > 0)
      {
        outbuffer->Extract(nullptr, 0, size);
        queue.Delete(index);
      }
    }
    queue.UnLock();
    // The failure is handled after the queue is unlocked.
    if(sent < 0) Fail();
  }
}
