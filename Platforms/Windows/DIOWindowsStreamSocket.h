// What the socket streams (TCP, UDP, ICMP) share: the connection state
// machine, the worker thread that runs one turn every 10 ms, the socket
// handle, and Open, the bounded disconnect wait and the worker's end.
#pragma once

#include <atomic>

#include "Platforms/host/HostNet.h"
#include "base/XFSMachine.h"
#include "base/XFactory.h"
#include "base/XSleep.h"
#include "base/XThread.h"
#include "base/XTimer.h"
#include "dataio/DIOStream.h"

// States of the socket workers; event n leads to state n.
enum DIOWINDOWSSOCKETFSMSTATE
{
  DIOWINDOWSSOCKETFSMSTATE_NONE = 0,
  DIOWINDOWSSOCKETFSMSTATE_GETTINGCONNECTION = 1,
  DIOWINDOWSSOCKETFSMSTATE_CONNECTED = 2,
  DIOWINDOWSSOCKETFSMSTATE_WAITINGTOREAD = 3,
  DIOWINDOWSSOCKETFSMSTATE_SENDINGDATA = 4,
  DIOWINDOWSSOCKETFSMSTATE_DISCONNECTING = 5
};

// Longest wait of a disconnect: the worker answers within a turn or two.
#define DIOWINDOWSSOCKET_DISCONNECTWAITSECONDS 5
// Most bytes one turn moves in each direction.
#define DIOWINDOWSSOCKET_BLOCKSIZE 10240
// The select time-out of every socket wait, in microseconds.
#define DIOWINDOWSSOCKET_POLLMICROSECONDS 100

template <class BASE>
class DIOWINDOWSSOCKETSTREAM : public BASE, public XFSMACHINE
{
 public:
  DIOWINDOWSSOCKETSTREAM(int groupid, const XCHAR* name, XTHREADFUNCTION function)
      : XFSMACHINE(DIOWINDOWSSOCKETFSMSTATE_NONE),
        thread(nullptr),
        handle(host::kNoSocket),
        groupid(groupid),
        threadname(name),
        threadfunction(function)
  {
    AddState(DIOWINDOWSSOCKETFSMSTATE_NONE, 1, 1, 2, 2, 5, 5, -1);
    AddState(DIOWINDOWSSOCKETFSMSTATE_GETTINGCONNECTION, 2, 2, 3, 3, 4, 4, 5, 5, -1);
    AddState(DIOWINDOWSSOCKETFSMSTATE_CONNECTED, 1, 1, 3, 3, 4, 4, 5, 5, -1);
    AddState(DIOWINDOWSSOCKETFSMSTATE_WAITINGTOREAD, 1, 1, 2, 2, 4, 4, 5, 5, -1);
    AddState(DIOWINDOWSSOCKETFSMSTATE_DISCONNECTING, 1, 1, 2, 2, 3, 3, 4, 4, -1);
    CreateWorker();
  }

  ~DIOWINDOWSSOCKETSTREAM() override { DeleteWorker(); }

  int GetHandle() const { return handle.load(); }
  XTHREAD* GetThread() { return thread; }

  bool Open() override { return OpenWorker(); }

  // The datagram streams (UDP, ICMP): a disconnect while connected or
  // connecting; a close ends the worker and the socket. TCP has its own.
  bool Disconnect() override
  {
    DIOSTREAMSTATUS current = this->GetConnectStatus();
    if(current != DIOSTREAMSTATUS_CONNECTED && current != DIOSTREAMSTATUS_GETTINGCONNECTION) return true;
    return DisconnectWorker();
  }
  bool Close() override
  {
    if(!thread) return false;
    RestartWorker();
    CloseHandle();
    this->SetStatus(DIOSTREAMSTATUS_DISCONNECTED);
    return true;
  }

 protected:
  // One worker turn of a datagram stream: a pending event, else the
  // readiness test (a server is ready when readable or writable, a client
  // when writable) or the exchange.
  void DatagramTurn(bool server)
  {
    if(ApplyPendingEvent()) return;
    int socket = GetHandle();
    switch(GetCurrentState())
    {
      case DIOWINDOWSSOCKETFSMSTATE_GETTINGCONNECTION:
      {
        bool readable = false, writable = false, exception = false;
        if(!host::SocketPoll(socket, true, true, DIOWINDOWSSOCKET_POLLMICROSECONDS, readable, writable, exception))
        {
          Fail();
          break;
        }
        if(server ? (readable || writable) : writable)
        {
          SetEvent(DIOWINDOWSSOCKETFSMSTATE_CONNECTED);
          this->SetStatus(DIOSTREAMSTATUS_CONNECTED);
        }
        else if(exception)
          Fail();
        else
          this->SetStatus(DIOSTREAMSTATUS_GETTINGCONNECTION);
        break;
      }
      case DIOWINDOWSSOCKETFSMSTATE_WAITINGTOREAD:
        if(socket == host::kNoSocket)
          Fail();
        else
          Exchange();
        break;
      default:
        break;
    }
  }

  virtual void Exchange() {}

  // Raises the connect event, status 2, clears the last error, empties the
  // buffers, restarts the statistics and lets the worker run.
  bool OpenWorker()
  {
    if(!thread || !this->inbuffer || !this->outbuffer) return false;
    SetEvent(DIOWINDOWSSOCKETFSMSTATE_GETTINGCONNECTION);
    this->SetStatus(DIOSTREAMSTATUS_GETTINGCONNECTION);
    this->SetLastDIOError(DIOSTREAMERROR_NONE);
    this->ResetXBuffers();
    this->ResetConnectionStatistics();
    if(!thread->IsStarted()) return thread->Ini(true);
    thread->Run(true);
    return thread->IsRunning();
  }

  // Raises the disconnect event until the worker reports status 0; ends
  // early when the worker does not run, and after a few seconds at most.
  bool DisconnectWorker()
  {
    XTIMER* timer = xfactory ? xfactory->CreateTimer() : nullptr;
    if(timer) timer->Reset();
    while(this->GetConnectStatus() != DIOSTREAMSTATUS_DISCONNECTED)
    {
      if(!thread || !thread->IsRunning()) break;
      if(timer && timer->GetMeasureSeconds() >= DIOWINDOWSSOCKET_DISCONNECTWAITSECONDS) break;
      SetEvent(DIOWINDOWSSOCKETFSMSTATE_DISCONNECTING);
      if(xsleep)
        xsleep->MilliSeconds(10);
      else
        thread->Wait(10);
    }
    if(xfactory && timer) xfactory->DeleteTimer(timer);
    return true;
  }

  // Ends the worker and makes a fresh stopped one, so that the stream can be
  // opened again; the machine starts over.
  void RestartWorker()
  {
    DeleteWorker();
    SetEvent(0);
    SetCurrentState(DIOWINDOWSSOCKETFSMSTATE_NONE);
    CreateWorker();
  }

  // Applies one pending event; false when none was pending. Entering
  // state 2 posts the connected event and moves on to state 3; entering
  // state 5 posts the disconnected event, pauses the worker and sets
  // status 0. Other entries go to EnterState.
  bool ApplyPendingEvent()
  {
    if(!GetEvent()) return false;
    if(!CheckTransition()) return true;
    switch(GetCurrentState())
    {
      case DIOWINDOWSSOCKETFSMSTATE_CONNECTED:
        this->PostStreamEvent(DIOSTREAMXEVENTTYPE_CONNECTED);
        SetEvent(DIOWINDOWSSOCKETFSMSTATE_WAITINGTOREAD);
        break;
      case DIOWINDOWSSOCKETFSMSTATE_DISCONNECTING:
        this->PostStreamEvent(DIOSTREAMXEVENTTYPE_DISCONNECTED);
        if(thread) thread->Run(false);
        this->SetStatus(DIOSTREAMSTATUS_DISCONNECTED);
        break;
      default:
        EnterState(GetCurrentState());
        break;
    }
    return true;
  }

  virtual void EnterState(int state) {}

  void Fail() { SetEvent(DIOWINDOWSSOCKETFSMSTATE_DISCONNECTING); }

  void CloseHandle()
  {
    int old = handle.exchange(host::kNoSocket);
    if(old != host::kNoSocket)
    {
      host::SocketShutdown(old);
      host::SocketClose(old);
    }
  }

  XTHREAD* thread;
  std::atomic<int> handle;

 private:
  void CreateWorker()
  {
    if(xfactory) thread = xfactory->Create_Thread(groupid, threadname, threadfunction, this);
  }
  void DeleteWorker()
  {
    if(!thread) return;
    thread->End();
    if(xfactory) xfactory->Delete_Thread(groupid, thread);
    thread = nullptr;
  }

  int groupid;
  const XCHAR* threadname;
  XTHREADFUNCTION threadfunction;
};
