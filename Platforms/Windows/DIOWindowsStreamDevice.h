// What the device-file streams (USB, serial) share: the connection state
// machine, the worker thread that runs one turn every 10 ms, the device
// descriptor, and one turn of work: read what the device has (waiting at
// most the read time-out), then write the output buffer (waiting at most
// the write time-out). A device that goes away (hang-up, ENODEV, EIO) ends
// the connection: the disconnected event, status 0, the worker paused.
// A wake descriptor cuts the waits short when bytes are written or the
// stream closes.
#pragma once

#include <atomic>

#include "Platforms/host/HostDevice.h"
#include "base/XFSMachine.h"
#include "base/XFactory.h"
#include "base/XThread.h"
#include "dataio/DIOStream.h"

// States of the device workers; event n leads to state n (3 is in the
// table but never raised).
enum DIOWINDOWSDEVICEFSMSTATE
{
  DIOWINDOWSDEVICEFSMSTATE_NONE = 0,
  DIOWINDOWSDEVICEFSMSTATE_CONNECTED = 1,
  DIOWINDOWSDEVICEFSMSTATE_WAITINGTOREADWRITE = 2,
  DIOWINDOWSDEVICEFSMSTATE_SENDINGDATA = 3,
  DIOWINDOWSDEVICEFSMSTATE_DISCONNECTING = 4
};

// Most bytes one turn reads.
#define DIOWINDOWSDEVICE_READBLOCK 10240
// Time-outs of one read and one write, in milliseconds.
#define DIOWINDOWSDEVICE_TIMEOUT 3000

template <class BASE>
class DIOWINDOWSDEVICESTREAM : public BASE, public XFSMACHINE
{
 public:
  DIOWINDOWSDEVICESTREAM(int groupid, const XCHAR* name)
      : XFSMACHINE(DIOWINDOWSDEVICEFSMSTATE_NONE),
        thread(nullptr),
        handle(host::kNoDevice),
        wake(host::kNoDevice),
        readtimeout(DIOWINDOWSDEVICE_TIMEOUT),
        writetimeout(DIOWINDOWSDEVICE_TIMEOUT),
        groupid(groupid),
        threadname(name)
  {
    AddState(DIOWINDOWSDEVICEFSMSTATE_NONE, 1, 1, 4, 4, -1);
    AddState(DIOWINDOWSDEVICEFSMSTATE_CONNECTED, 2, 2, 3, 3, 4, 4, -1);
    AddState(DIOWINDOWSDEVICEFSMSTATE_WAITINGTOREADWRITE, 1, 1, 3, 3, 4, 4, -1);
    AddState(DIOWINDOWSDEVICEFSMSTATE_DISCONNECTING, 1, 1, 2, 2, 3, 3, -1);
    wake = host::WakeOpen();
    CreateWorker();
  }

  ~DIOWINDOWSDEVICESTREAM() override
  {
    DeleteWorker();
    CloseHandle();
    host::WakeClose(wake);
  }

  // The status while the device is open, else 0.
  DIOSTREAMSTATUS GetConnectStatus() override
  {
    if(handle.load() == host::kNoDevice || !this->GetConfig()) return DIOSTREAMSTATUS_DISCONNECTED;
    return (DIOSTREAMSTATUS)this->status.load();
  }

  // Wakes the worker so that the bytes leave at once.
  unsigned int Write(const unsigned char* buffer, unsigned int size) override
  {
    unsigned int written = BASE::Write(buffer, size);
    if(written) host::WakeSignal(wake);
    return written;
  }

  // Ends the worker and closes the device; false when it was no longer
  // connected (the device is closed all the same). The stream can be
  // opened again.
  bool Close() override
  {
    if(!thread) return false;
    bool wasopen = GetConnectStatus() != DIOSTREAMSTATUS_DISCONNECTED;
    host::WakeSignal(wake);
    DeleteWorker();
    SetEvent(0);
    SetCurrentState(DIOWINDOWSDEVICEFSMSTATE_NONE);
    CreateWorker();
    CloseHandle();
    this->SetStatus(DIOSTREAMSTATUS_DISCONNECTED);
    return wasopen;
  }

  int GetHandle() const { return handle.load(); }
  XTHREAD* GetThread() { return thread; }
  int GetReadTimeout() const { return readtimeout; }
  int GetWriteTimeout() const { return writetimeout; }

 protected:
  // Opens the path: the connect event, status 1, empty buffers, the worker
  // running. False without worker, buffers or configuration, or when the
  // device does not open (or Prepare refuses it).
  bool OpenDevice(const char* path)
  {
    if(!thread || !this->inbuffer || !this->outbuffer || !this->GetConfig()) return false;
    CloseHandle();
    int fd = host::DeviceOpen(path);
    if(fd == host::kNoDevice) return false;
    if(!Prepare(fd))
    {
      host::DeviceClose(fd);
      return false;
    }
    handle = fd;
    host::WakeClear(wake);
    SetCurrentState(DIOWINDOWSDEVICEFSMSTATE_NONE);
    SetEvent(DIOWINDOWSDEVICEFSMSTATE_CONNECTED);
    this->SetStatus(DIOSTREAMSTATUS_CONNECTED);
    this->ResetXBuffers();
    this->ResetConnectionStatistics();
    if(!thread->IsStarted()) return thread->Ini(true);
    thread->Run(true);
    return thread->IsRunning();
  }

  // Settings applied to a freshly opened device; false refuses it.
  virtual bool Prepare(int fd) { return true; }

  static void ThreadConnection(void* param)
  {
    DIOWINDOWSDEVICESTREAM* stream = static_cast<DIOWINDOWSDEVICESTREAM*>(param);
    if(stream) stream->Turn();
  }

  void Turn()
  {
    if(GetEvent())
    {
      if(!CheckTransition()) return;
      switch(GetCurrentState())
      {
        case DIOWINDOWSDEVICEFSMSTATE_CONNECTED:
          this->PostStreamEvent(DIOSTREAMXEVENTTYPE_CONNECTED);
          SetEvent(DIOWINDOWSDEVICEFSMSTATE_WAITINGTOREADWRITE);
          break;
        case DIOWINDOWSDEVICEFSMSTATE_DISCONNECTING:
          this->PostStreamEvent(DIOSTREAMXEVENTTYPE_DISCONNECTED);
          if(thread) thread->Run(false);
          this->SetStatus(DIOSTREAMSTATUS_DISCONNECTED);
          break;
        default:
          break;
      }
      return;
    }
    if(GetCurrentState() != DIOWINDOWSDEVICEFSMSTATE_WAITINGTOREADWRITE) return;

    int fd = handle.load();
    host::WakeClear(wake);
    bool pending = !this->outbuffer->IsEmpty() && !this->IsBlockWrite();
    if(!this->IsBlockRead() && this->GetInXBufferRoom())
    {
      uint8_t block[DIOWINDOWSDEVICE_READBLOCK];
      unsigned int room = this->GetInXBufferRoom();
      size_t size = room < sizeof(block) ? room : sizeof(block);
      size_t got = 0;
      // With bytes to send the read only takes what is there already.
      host::DeviceResult result = host::DeviceRead(fd, wake, block, size, pending ? 0 : readtimeout, got);
      if(result == host::DEVICE_GONE || result == host::DEVICE_ERROR)
      {
        SetEvent(DIOWINDOWSDEVICEFSMSTATE_DISCONNECTING);
        return;
      }
      if(got) this->inbuffer->Add(block, (unsigned int)got);
    }

    if(this->IsBlockWrite() || this->outbuffer->IsEmpty()) return;
    // A copy of the front leaves the buffer free for the user's writes
    // while the device takes its time; only what it took is removed.
    uint8_t block[DIOWINDOWSDEVICE_READBLOCK];
    unsigned int size = this->outbuffer->GetSize();
    if(size > sizeof(block)) size = sizeof(block);
    if(!this->outbuffer->Get(block, size, 0)) return;
    size_t put = 0;
    host::DeviceResult result = host::DeviceWrite(fd, -1, block, size, writetimeout, put);
    if(put) this->outbuffer->Extract(nullptr, 0, (unsigned int)put);
    if(result == host::DEVICE_GONE || result == host::DEVICE_ERROR) SetEvent(DIOWINDOWSDEVICEFSMSTATE_DISCONNECTING);
  }

  void CloseHandle()
  {
    int old = handle.exchange(host::kNoDevice);
    if(old != host::kNoDevice) host::DeviceClose(old);
  }

  XTHREAD* thread;
  std::atomic<int> handle;
  int wake;
  int readtimeout;
  int writetimeout;

 private:
  void CreateWorker()
  {
    if(xfactory) thread = xfactory->Create_Thread(groupid, threadname, ThreadConnection, this);
  }
  void DeleteWorker()
  {
    if(!thread) return;
    host::WakeSignal(wake);
    thread->End();
    if(xfactory) xfactory->Delete_Thread(groupid, thread);
    thread = nullptr;
  }

  int groupid;
  const XCHAR* threadname;
};
