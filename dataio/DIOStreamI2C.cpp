// Bus state table, hardware look-up, the I2C configuration and the I2C
// stream with its transaction queue and worker turn.
#include "DIOStreamI2C.h"

#include <vector>

#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XSystem.h"
#include "base/XThread.h"

void DIOStreamBusStates(XFSMACHINE& machine)
{
  // Each state is followed by pairs of an accepted event and the state it leads to, closed by -1.
  // From NONE, only connect (1) and disconnect (4) are accepted.
  machine.AddState(DIOSTREAMBUSFSMSTATE_NONE, 1, 1, 4, 4, -1);
  machine.AddState(DIOSTREAMBUSFSMSTATE_CONNECTED, 2, 2, 3, 3, 4, 4, -1);
  machine.AddState(DIOSTREAMBUSFSMSTATE_WAITINGTOREAD, 1, 1, 3, 3, 4, 4, -1);
  machine.AddState(DIOSTREAMBUSFSMSTATE_DISCONNECTING, 1, 1, 2, 2, 3, 3, -1);
}

bool DIOStreamHardwareKind(int& kind, int& revision)
{
  kind = 0;
  // These defaults are what the caller holds when false is returned because no system service
  // exists.
  revision = -1;
  XSYSTEM* system = xfactory ? xfactory->CreateSystem() : nullptr;
  if(!system) return false;
  kind = system->GetTypeHardware(&revision);
  // The system object is created only for this query and deleted straight after it.
  xfactory->DeleteSystem(system);
  return true;
}

DIOSTREAMI2CCONFIG::DIOSTREAMI2CCONFIG() : port(0), localaddress(-1), remoteaddress(-1)
{
  type = DIOSTREAMTYPE_I2C;
}

DIOSTREAMI2CCONFIG::~DIOSTREAMI2CCONFIG() {}

bool DIOSTREAMI2CCONFIG::SetLocalDeviceNameByPort()
{
  int kind = 0, revision = -1;
  if(!DIOStreamHardwareKind(kind, revision)) return false;
  if(kind == 1)
    devicename.Format(u"/dev/i2c-%d", port);
  else if(kind == 4)
    devicename.Set(revision == 1 ? u"/dev/i2c-0" : u"/dev/i2c-1");
  return true;
}

DIOSTREAMI2C::DIOSTREAMI2C() : XFSMACHINE(DIOSTREAMBUSFSMSTATE_NONE), config(nullptr), thread(nullptr)
{
  // The stream is its own state machine, and its table must be filled before Open raises the
  // connect event.
  DIOStreamBusStates(*this);
}

DIOSTREAMI2C::~DIOSTREAMI2C()
{
  // The configuration is not owned by the stream, so the pointer is only dropped, never deleted.
  config = nullptr;
}

bool DIOSTREAMI2C::SetConfig(DIOSTREAMCONFIG* newconfig)
{
  if(!newconfig) return false;
  // The caller must pass an I2C configuration: the pointer is cast without a type check and kept,
  // not copied and not owned.
  config = static_cast<DIOSTREAMI2CCONFIG*>(newconfig);
  return true;
}

bool DIOSTREAMI2C::Open()
{
  // The thread is supplied by the platform subclass. Without it, or without both buffers, the bus
  // is not opened.
  if(!config || !thread || !inbuffer || !outbuffer) return false;
  if(!OpenBus()) return false;
  // Forcing NONE first lets a reopened stream accept the connect event again.
  SetCurrentState(DIOSTREAMBUSFSMSTATE_NONE);
  SetEvent(DIOSTREAMBUSFSMSTATE_CONNECTED);
  SetStatus(DIOSTREAMSTATUS_GETTINGCONNECTION);
  ResetXBuffers();
  ResetConnectionStatistics();
  // A thread started before, for example ahead of a Close, is resumed with Run instead of being
  // initialised again.
  if(!thread->IsStarted()) return thread->Ini(true);
  thread->Run(true);
  return thread->IsRunning();
}

bool DIOSTREAMI2C::Close()
{
  if(!thread) return false;
  // The worker is ended before the bus closes, so no transfer runs on a closed device.
  thread->End();
  CloseBus();
  SetStatus(DIOSTREAMSTATUS_DISCONNECTED);
  return true;
}

unsigned int DIOSTREAMI2C::Write(const unsigned char* buffer, unsigned int size)
{
  // The lock covers both the buffer write and the queue push, so SendOne never sees bytes whose
  // transaction length is not queued yet. A write that stores 0 bytes queues nothing.
  std::lock_guard<std::mutex> guard(messageslock);
  unsigned int written = DIOSTREAM::Write(buffer, size);
  if(written) messages.push_back(written);
  return written;
}

bool DIOSTREAMI2C::ResetXBuffers()
{
  std::lock_guard<std::mutex> guard(messageslock);
  // Clearing the lengths together with the buffer keeps the two in step.
  messages.clear();
  return DIOSTREAM::ResetXBuffers();
}

bool DIOSTREAMI2C::ResetOutXBuffer()
{
  std::lock_guard<std::mutex> guard(messageslock);
  messages.clear();
  return DIOSTREAM::ResetOutXBuffer();
}

bool DIOSTREAMI2C::SendOne(bool& sent)
{
  sent = false;
  std::vector<unsigned char> message;
  {
    std::lock_guard<std::mutex> guard(messageslock);
    unsigned int available = outbuffer->GetSize();
    // A buffer emptied behind the queue's back (a flush that timed out)
    // drops the queue; bytes added without Write form one transaction.
    if(!available)
    {
      messages.clear();
      return true;
    }
    // The front length is the next transaction. Example: writes of 3 and then 2 bytes queue 3 and
    // 2, so this call sends 3 bytes and the next call sends 2.
    unsigned int size = messages.empty() ? available : messages.front();
    // The length is capped to the buffered bytes, in case the buffer lost some.
    if(size > available) size = available;
    message.resize(size);
    // A failed copy sends nothing and still answers true with sent false, which ends this turn;
    // the next turn tries again.
    if(!outbuffer->Get(message.data(), size, 0)) return true;
  }

  // The transfer runs outside the lock, so Write is not held up for the bus time. A short transfer
  // leaves the bytes and the length queued and reports a bus failure.
  if(TransferWrite(message.data(), (unsigned int)message.size()) != message.size()) return false;
  {
    std::lock_guard<std::mutex> guard(messageslock);
    // The bytes are removed only after a full transfer, so a failed write keeps them for the next
    // attempt.
    outbuffer->Extract(nullptr, 0, (unsigned int)message.size());
    if(!messages.empty()) messages.pop_front();
  }
  sent = true;

  // The answer read is skipped while reading is blocked. A failed read counts as a bus failure
  // even though the write itself went out.
  if(message.size() == 1 && !IsBlockRead())
  {
    unsigned char answer = 0;
    if(TransferRead(&answer, 1) != 1) return false;
    inbuffer->Add(&answer, 1);
  }
  return true;
}

void DIOSTREAMI2C::Turn()
{
  if(GetEvent())
  {
    // Events that lead to states beyond DISCONNECTING are not handled here.
    if(GetCurrentState() > DIOSTREAMBUSFSMSTATE_DISCONNECTING) return;
    if(!CheckTransition()) return;
    switch(GetCurrentState())
    {
      case DIOSTREAMBUSFSMSTATE_CONNECTED:
        SetStatus(DIOSTREAMSTATUS_CONNECTED);
        PostStreamEvent(DIOSTREAMXEVENTTYPE_CONNECTED);
        // Raising the next event moves the machine to WAITINGTOREAD on the following turn, so data
        // starts to flow one turn after the connect.
        SetEvent(DIOSTREAMBUSFSMSTATE_WAITINGTOREAD);
        break;
      case DIOSTREAMBUSFSMSTATE_DISCONNECTING:
        PostStreamEvent(DIOSTREAMXEVENTTYPE_DISCONNECTED);
        // Run(false) pauses the worker, and Open resumes it with Run(true).
        if(thread) thread->Run(false);
        SetStatus(DIOSTREAMSTATUS_DISCONNECTED);
        break;
      default:
        break;
    }
    return;
  }

  // Transactions move only in WAITINGTOREAD and only while writing is not blocked.
  if(GetCurrentState() != DIOSTREAMBUSFSMSTATE_WAITINGTOREAD || IsBlockWrite()) return;
  // A bounded number of transactions per turn keeps the turn short.
  for(int count = 0; count < 64; count++)
  {
    bool sent = false;
    if(!SendOne(sent))
    {
      XTRACE_PRINTCOLOR(0x84, u"I2C transfer failed on %s", config ? config->GetLocalDeviceName()->Get() : u"");
      SetEvent(DIOSTREAMBUSFSMSTATE_DISCONNECTING);
      return;
    }
    // An empty buffer ends the turn before the limit is reached.
    if(!sent) return;
  }
}
