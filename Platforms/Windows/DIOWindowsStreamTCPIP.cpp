// DIOWINDOWSSTREAMTCPIP: connect, accept, connection test and data exchange.
#include "DIOWindowsStreamTCPIP.h"

#include <new>
#include <string>

#include "DIOWindowsNet.h"
#include "base/XMutex.h"
#include "dataio/DIOStreamEnumServers.h"


// Group 8 and ThreadConnection go to the base, which creates the stopped worker thread with this
// object as its parameter.
DIOWINDOWSSTREAMTCPIP::DIOWINDOWSSTREAMTCPIP()
    : DIOWINDOWSSOCKETSTREAM<DIOSTREAMTCPIP>(8, u"DIOWINDOWSSTREAMTCPIP::DIOWINDOWSSTREAMTCPIP", ThreadConnection)
{
}

DIOWINDOWSSTREAMTCPIP::~DIOWINDOWSSTREAMTCPIP()
{
  // The worker ends before the members it uses go; the socket is closed too,
  // so that a stream deleted without Close leaks no descriptor.
  Close();
}

// Unlike the datagram streams, only a connected stream waits for the worker; one still connecting
// or already down returns true at once and is left to Close.
bool DIOWINDOWSSTREAMTCPIP::Disconnect()
{
  if(GetConnectStatus() != DIOSTREAMSTATUS_CONNECTED) return true;
  return DisconnectWorker();
}

// Order matters: the disconnect wait needs the running worker, and RestartWorker ends it before
// the shared listener and the handle are closed under it. Close returns false only when no worker
// exists.
bool DIOWINDOWSSTREAMTCPIP::Close()
{
  if(!thread) return false;
  Disconnect();
  RestartWorker();

  // Each server open counted itself in EnterState; the close that takes the counter below 1 closes
  // the shared listener and clears it, so the next server open makes a new one. Example: counter
  // 2, the first Close leaves 1 and the listener open, the second reaches 0 and closes it.
  if(config && config->IsServer() && config->GetHandleServer() != host::kNoSocket)
  {
    XMUTEX* mutex = config->GetXMutexMultiServer();
    if(mutex) mutex->Lock();
    config->SetCounterMultiServer(config->GetCounterMultiServer() - 1);
    if(config->GetCounterMultiServer() < 1)
    {
      host::SocketClose(config->GetHandleServer());
      config->SetHandleServer(host::kNoSocket);
      config->SetCounterMultiServer(0);
    }
    if(mutex) mutex->UnLock();
  }
  CloseHandle();
  SetStatus(DIOSTREAMSTATUS_DISCONNECTED);
  return true;
}

void DIOWINDOWSSTREAMTCPIP::ThreadConnection(void* param)
{
  // The thread parameter is the this the base template passed as its own type, so it is cast back
  // to that type before the downcast to this class.
  auto* base = static_cast<DIOWINDOWSSOCKETSTREAM<DIOSTREAMTCPIP>*>(param);
  if(base) static_cast<DIOWINDOWSSTREAMTCPIP*>(base)->Turn();
}

void DIOWINDOWSSTREAMTCPIP::EnterState(int state)
{
  // Runs on each entry to the connecting state: adds 3 s to the server enumerator's timer, the one
  // ServerAccept compares with 3 s, and a server counts one more user of the shared listener.
  if(state != DIOWINDOWSSOCKETFSMSTATE_GETTINGCONNECTION) return;
  if(enumservers && enumservers->GetXTimer()) enumservers->GetXTimer()->AddSeconds(3);
  if(config && config->IsServer())
  {
    XMUTEX* mutex = config->GetXMutexMultiServer();
    if(mutex) mutex->Lock();
    config->SetCounterMultiServer(config->GetCounterMultiServer() + 1);
    if(mutex) mutex->UnLock();
  }
}

void DIOWINDOWSSTREAMTCPIP::Turn()
{
  if(ApplyPendingEvent()) return;
  switch(GetCurrentState())
  {
    // Without a handle the stream still has to connect or accept; once it has one, later turns
    // poll it until it shows connected or fails.
    case DIOWINDOWSSOCKETFSMSTATE_GETTINGCONNECTION:
      if(GetHandle() == host::kNoSocket)
      {
        if(config && config->IsServer())
          ServerAccept();
        else
          ClientConnect();
      }
      else
        TestConnection();
      break;
    case DIOWINDOWSSOCKETFSMSTATE_WAITINGTOREAD:
      if(GetHandle() == host::kNoSocket)
        Fail();
      else
        Exchange();
      break;
    default:
      break;
  }
}

// Starts the connect and returns; TestConnection reads the outcome on later turns. A failed
// connect ends the stream here only for address in use; any other error goes on to the test.
void DIOWINDOWSSTREAMTCPIP::ClientConnect()
{
  if(!config || !config->GetRemoteURL() || config->GetRemoteURL()->IsEmpty())
  {
    Fail();
    return;
  }
  int socket = host::TCPSocketOpen();
  if(socket == host::kNoSocket)
  {
    SetLastDIOError(DIOSTREAMERROR_UNKNOWN);
    Fail();
    return;
  }
  handle = socket;

  XSTRING local;
  if(!config->GetLocalIP()->IsEmpty() && config->GetLocalIP()->GetXString(local))
  {
    if(!host::SocketBind(socket, NarrowText(local).c_str(), 0))
    {
      SetLastDIOError(DIOSTREAMERROR_UNKNOWN);
      Fail();
      return;
    }
  }

  XSTRING remote;
  if(!config->GetRemoteURL()->ResolveURL(remote) || remote.IsEmpty())
  {
    SetLastDIOError(DIOSTREAMERROR_URLNOTVALID);
    Fail();
    return;
  }
  if(!host::SocketSetReuseAndKeepAlive(socket))
  {
    SetLastDIOError(DIOSTREAMERROR_UNKNOWN);
    Fail();
    return;
  }
  if(!host::SocketConnect(socket, NarrowText(remote).c_str(), (uint16_t)config->GetPort()) &&
     host::SocketLastError() == host::SocketError::AddressInUse)
  {
    SetLastDIOError(DIOSTREAMERROR_ADDRINUSE);
    Fail();
    return;
  }
  PostStreamEvent(DIOSTREAMXEVENTTYPE_GETTINGCONNECTION);
}

// Makes the shared listener on first use, then takes at most one pending peer per turn; with none
// ready it returns and tries again next turn. Without the configuration's lock nothing is done.
void DIOWINDOWSSTREAMTCPIP::ServerAccept()
{
  XMUTEX* mutex = config->GetXMutexMultiServer();
  if(!mutex) return;
  mutex->Lock();
  if(config->GetHandleServer() == host::kNoSocket)
  {
    int listener = host::TCPSocketOpen();
    XSTRING local;
    if(!config->GetLocalIP()->IsEmpty()) config->GetLocalIP()->GetXString(local);
    bool ok = listener != host::kNoSocket && host::SocketSetReuseAndKeepAlive(listener);
    // A bind error tells address in use apart from other faults; the listener is closed and the
    // lock released before failing.
    if(ok && !host::SocketBind(listener, NarrowText(local).c_str(), (uint16_t)config->GetPort()))
    {
      SetLastDIOError(host::SocketLastError() == host::SocketError::AddressInUse ? DIOSTREAMERROR_ADDRINUSE
                                                                                 : DIOSTREAMERROR_UNKNOWN);
      host::SocketClose(listener);
      mutex->UnLock();
      Fail();
      return;
    }
    if(!ok || !host::SocketListen(listener, 1024))
    {
      SetLastDIOError(DIOSTREAMERROR_UNKNOWN);
      host::SocketClose(listener);
      mutex->UnLock();
      Fail();
      return;
    }
    config->SetHandleServer(listener);
  }
  int listener = config->GetHandleServer();

  // Another server stream may accept from the same socket: the accept runs
  // under the configuration's lock.
  if(enumservers && enumservers->GetXTimer() && enumservers->GetXTimer()->GetMeasureSeconds() >= 3)
  {
    enumservers->SendSignal();
    enumservers->GetXTimer()->Reset();
  }

  bool readable = false, writable = false, exception = false;
  int peer = host::kNoSocket;
  char peerip[16] = {0};
  if(host::SocketPoll(listener, true, false, DIOWINDOWSSOCKET_POLLMICROSECONDS, readable, writable, exception) &&
     readable)
    peer = host::SocketAccept(listener, peerip);
  mutex->UnLock();

  // No peer is normal while nobody connects; only an address-in-use error ends the stream.
  if(peer == host::kNoSocket)
  {
    if(host::SocketLastError() == host::SocketError::AddressInUse)
    {
      SetLastDIOError(DIOSTREAMERROR_ADDRINUSE);
      Fail();
    }
    return;
  }
  handle = peer;
  if(!host::SocketSetReuseAndKeepAlive(peer))
  {
    SetLastDIOError(DIOSTREAMERROR_UNKNOWN);
    Fail();
    return;
  }
  clientip.Set(peerip);
}

// Server and client alike count as connected once the socket is readable or writable, a client
// only after its pending error reads 0. Neither ready nor in error keeps the connecting status and
// polls again next turn.
void DIOWINDOWSSTREAMTCPIP::TestConnection()
{
  bool readable = false, writable = false, exception = false;
  if(!host::SocketPoll(GetHandle(), true, true, DIOWINDOWSSOCKET_POLLMICROSECONDS, readable, writable, exception))
  {
    Fail();
    return;
  }
  if(readable || writable)
  {
    if(!(config && config->IsServer()))
    {
      // A refused connect shows as writable with a pending error.
      int error = host::SocketPendingError(GetHandle());
      if(error != 0)
      {
        Fail();
        return;
      }
    }
    SetEvent(DIOWINDOWSSOCKETFSMSTATE_CONNECTED);
    SetStatus(DIOSTREAMSTATUS_CONNECTED);
    return;
  }
  if(exception)
    Fail();
  else
    SetStatus(DIOSTREAMSTATUS_GETTINGCONNECTION);
}

// One turn moves at most 10240 bytes each way; reading is asked for only when the in buffer has
// room, writing only when the out buffer holds bytes.
void DIOWINDOWSSTREAMTCPIP::Exchange()
{
  int socket = GetHandle();
  bool wantread = !IsBlockRead() && GetInXBufferRoom() > 0;
  bool wantwrite = !IsBlockWrite() && outbuffer && !outbuffer->IsEmpty();
  bool readable = false, writable = false, exception = false;
  if(!host::SocketPoll(socket, wantread, wantwrite, DIOWINDOWSSOCKET_POLLMICROSECONDS, readable, writable, exception))
  {
    Fail();
    return;
  }

  if(readable)
  {
    // Example: 30000 bytes of room read at most 10240; 500 bytes of room read at most 500.
    unsigned int room = GetInXBufferRoom();
    if(room > DIOWINDOWSSOCKET_BLOCKSIZE) room = DIOWINDOWSSOCKET_BLOCKSIZE;
    uint8_t block[DIOWINDOWSSOCKET_BLOCKSIZE];
    long got = host::SocketReceive(socket, block, room);
    if(got == -1 || got == 0)
    {
      // A receive error (a reset) breaks the connection; 0 is the peer's
      // orderly close. Readers of framed data tell the two apart.
      if(got == -1) SetLastDIOError(DIOSTREAMERROR_UNKNOWN);
      Fail();
      return;
    }
    if(got > 0) inbuffer->Add(block, (unsigned int)got);
  }

  if(writable && outbuffer)
  {
    // The out buffer stays blocked from before its front bytes are sent until the sent count is
    // extracted; a partial send leaves the rest for later turns.
    outbuffer->SetBlocked(true);
    unsigned int size = outbuffer->GetSize();
    if(size > DIOWINDOWSSOCKET_BLOCKSIZE) size = DIOWINDOWSSOCKET_BLOCKSIZE;
    long sent = size ? host::SocketSend(socket, outbuffer->Get(), size) : 0;
    if(sent > 0) outbuffer->Extract(nullptr, 0, (unsigned int)sent);
    outbuffer->SetBlocked(false);
    if(sent < 0)
    {
      SetLastDIOError(DIOSTREAMERROR_UNKNOWN);
      Fail();
    }
  }
  else if(exception && !readable)
    Fail();
}
