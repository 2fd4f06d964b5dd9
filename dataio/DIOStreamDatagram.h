// Datagrams of the datagram streams (UDP, ICMP) and the queue they share
// with their platform workers. A datagram is either waiting to go out (to
// send) or received; its address is the peer's dotted text (empty on one to
// send: the configuration's remote host).
#pragma once

#include <cstdint>
#include <new>

#include "base/XBuffer.h"
#include "base/XFactory.h"
#include "base/XMutex.h"
#include "base/XString.h"
#include "base/XVector.h"
#include "DIOStream.h"

// Default cap on the datagrams a queue holds: received datagrams beyond it
// are dropped, so no peer can grow memory without bound.
#define DIOSTREAMDATAGRAM_DEFAULTMAXQUEUE 1024u

class DIOSTREAMICMPDATAGRAM
{
 public:
  DIOSTREAMICMPDATAGRAM() : tosend(false) { data = new(std::nothrow) XBUFFER(true); }
  virtual ~DIOSTREAMICMPDATAGRAM() { delete data; }

  DIOSTREAMICMPDATAGRAM(const DIOSTREAMICMPDATAGRAM&) = delete;
  DIOSTREAMICMPDATAGRAM& operator=(const DIOSTREAMICMPDATAGRAM&) = delete;

  bool IsToSend() const { return tosend; }
  void SetIsToSend(bool value) { tosend = value; }
  XSTRING* GetAddress() { return &address; }
  bool SetAddress(const XCHAR* text)
  {
    if(!text) return false;
    return address.Set(text) || !text[0];
  }
  XBUFFER* GetData() { return data; }
  bool SetData(const uint8_t* bytes, unsigned int size)
  {
    if(!data) return false;
    data->Empty();
    if(!size) return true;
    return bytes && data->Add(bytes, size);
  }

 private:
  bool tosend;
  XSTRING address;
  XBUFFER* data;
};

class DIOSTREAMUDPDATAGRAM : public DIOSTREAMICMPDATAGRAM
{
 public:
  DIOSTREAMUDPDATAGRAM() : port(0) {}
  ~DIOSTREAMUDPDATAGRAM() override {}

  uint16_t GetPort() const { return port; }
  void SetPort(uint16_t value) { port = value; }

 private:
  uint16_t port;
};

// The queue of one stream, in arrival or submission order, owning its
// datagrams. Every operation takes the queue's mutex for its whole work.
template <class DATAGRAM>
class DIOSTREAMDATAGRAMQUEUE
{
 public:
  DIOSTREAMDATAGRAMQUEUE() : mutex(nullptr), maxsize(DIOSTREAMDATAGRAM_DEFAULTMAXQUEUE)
  {
    if(xfactory) mutex = xfactory->Create_Mutex();
  }
  ~DIOSTREAMDATAGRAMQUEUE()
  {
    DeleteAll();
    if(xfactory && mutex) xfactory->Delete_Mutex(mutex);
  }

  DIOSTREAMDATAGRAMQUEUE(const DIOSTREAMDATAGRAMQUEUE&) = delete;
  DIOSTREAMDATAGRAMQUEUE& operator=(const DIOSTREAMDATAGRAMQUEUE&) = delete;

  XMUTEX* GetMutex() { return mutex; }
  void Lock()
  {
    if(mutex) mutex->Lock();
  }
  void UnLock()
  {
    if(mutex) mutex->UnLock();
  }

  unsigned int GetMaxSize() const { return maxsize; }
  void SetMaxSize(unsigned int value) { maxsize = value ? value : 1; }

  // A new datagram with a copy of the bytes; false for null address or
  // bytes, when it cannot be made or when the queue is full.
  DATAGRAM* Add(bool tosend, const XCHAR* address, const uint8_t* bytes, unsigned int size)
  {
    return Add(tosend, address, bytes, size, [](DATAGRAM*) {});
  }

  // The same, with setup run on the datagram before it joins the queue.
  template <class SETUP>
  DATAGRAM* Add(bool tosend, const XCHAR* address, const uint8_t* bytes, unsigned int size, SETUP setup)
  {
    if(!address || (!bytes && size)) return nullptr;
    DATAGRAM* datagram = new(std::nothrow) DATAGRAM();
    if(!datagram) return nullptr;
    datagram->SetIsToSend(tosend);
    if(!datagram->SetAddress(address) || !datagram->SetData(bytes, size))
    {
      delete datagram;
      return nullptr;
    }
    setup(datagram);
    Lock();
    bool added = datagrams.GetSize() < maxsize && datagrams.Add(datagram);
    UnLock();
    if(!added)
    {
      delete datagram;
      return nullptr;
    }
    return datagram;
  }

  // A datagram to send whose bytes are also appended to the output buffer,
  // both under the queue lock so a worker never sees one without the other;
  // false when the output buffer would pass cap bytes or either step fails.
  template <class SETUP>
  bool AddToSend(const XCHAR* address, const uint8_t* bytes, unsigned int size, XBUFFER* outbuffer, unsigned int cap,
                 SETUP setup)
  {
    if(!bytes || !size || !outbuffer) return false;
    if((uint64_t)outbuffer->GetSize() + size > cap) return false;
    Lock();
    DATAGRAM* datagram = Add(true, address, bytes, size, setup);
    if(datagram && !outbuffer->Add(bytes, size))
    {
      Delete((int)datagrams.GetSize() - 1);
      datagram = nullptr;
    }
    UnLock();
    return datagram != nullptr;
  }

  int GetFirst(bool tosend)
  {
    Lock();
    int found = -1;
    for(uint32_t index = 0; index < datagrams.GetSize(); index++)
    {
      DATAGRAM* datagram = datagrams.Get(index);
      if(datagram && datagram->IsToSend() == tosend)
      {
        found = (int)index;
        break;
      }
    }
    UnLock();
    return found;
  }

  DATAGRAM* Get(int index)
  {
    Lock();
    DATAGRAM* datagram = (index < 0) ? nullptr : datagrams.Get((uint32_t)index);
    UnLock();
    return datagram;
  }

  bool Delete(int index)
  {
    Lock();
    DATAGRAM* datagram = (index < 0) ? nullptr : datagrams.Get((uint32_t)index);
    if(datagram)
    {
      datagrams.DeleteIndex((uint32_t)index);
      delete datagram;
    }
    UnLock();
    return datagram != nullptr;
  }

  bool DeleteAll()
  {
    Lock();
    bool any = !datagrams.IsEmpty();
    datagrams.DeleteContents();
    datagrams.DeleteAll();
    UnLock();
    return any;
  }

  // Deletes every datagram whose address is empty (withaddress false) or
  // not empty (withaddress true).
  void DeleteByAddress(bool withaddress)
  {
    Lock();
    for(uint32_t index = datagrams.GetSize(); index > 0; index--)
    {
      DATAGRAM* datagram = datagrams.Get(index - 1);
      if(datagram && datagram->GetAddress()->IsEmpty() != withaddress)
      {
        datagrams.DeleteIndex(index - 1);
        delete datagram;
      }
    }
    UnLock();
  }

  // Takes the first datagram whose to-send flag matches: its address (and
  // through the callback anything else) is copied out before it is deleted.
  template <class TAKE>
  bool TakeFirst(bool tosend, TAKE take)
  {
    Lock();
    bool taken = false;
    for(uint32_t index = 0; index < datagrams.GetSize(); index++)
    {
      DATAGRAM* datagram = datagrams.Get(index);
      if(!datagram || datagram->IsToSend() != tosend) continue;
      taken = take(datagram);
      if(taken)
      {
        datagrams.DeleteIndex(index);
        delete datagram;
      }
      break;
    }
    UnLock();
    return taken;
  }

  uint32_t GetSize()
  {
    Lock();
    uint32_t size = datagrams.GetSize();
    UnLock();
    return size;
  }

 private:
  XMUTEX* mutex;
  XVECTOR<DATAGRAM*> datagrams;
  unsigned int maxsize;
};

// The part the datagram streams share: their queue, its operations, and
// buffer resets that also drop the queued datagrams of that side.
template <class DATAGRAM>
class DIOSTREAMDATAGRAMS : public DIOSTREAM
{
 public:
  int GetFirstDatagram(bool tosend) { return queue.GetFirst(tosend); }
  DATAGRAM* GetDatagram(int index) { return queue.Get(index); }
  bool DeleteDatagram(int index) { return queue.Delete(index); }
  bool DeleteAllDatagrams() { return queue.DeleteAll(); }
  DIOSTREAMDATAGRAMQUEUE<DATAGRAM>* GetDatagramQueue() { return &queue; }

  // Both buffers and the whole queue.
  bool ResetXBuffers() override
  {
    if(!DIOSTREAM::ResetXBuffers()) return false;
    DeleteAllDatagrams();
    return true;
  }
  // The input buffer and the datagrams with an address (received ones).
  bool ResetInXBuffer() override
  {
    if(!DIOSTREAM::ResetInXBuffer()) return false;
    queue.DeleteByAddress(true);
    return true;
  }
  // The output buffer and the datagrams without an address.
  bool ResetOutXBuffer() override
  {
    if(!DIOSTREAM::ResetOutXBuffer()) return false;
    queue.DeleteByAddress(false);
    return true;
  }

 protected:
  // Takes the first received datagram: sender, port (when the datagram has
  // one and port is given) and bytes; the read counter adds them.
  bool TakeReceived(XSTRING& address, uint16_t* port, XBUFFER& data)
  {
    unsigned int size = 0;
    bool taken = queue.TakeFirst(false, [&](DATAGRAM* datagram) {
      address.Set(*datagram->GetAddress());
      if constexpr(requires { datagram->GetPort(); })
      {
        if(port) *port = datagram->GetPort();
      }
      data.Empty();
      XBUFFER* bytes = datagram->GetData();
      size = bytes ? bytes->GetSize() : 0;
      if(size) data.Add(bytes->Get(), size);
      return true;
    });
    if(!taken) return false;
    AddNBytesRead(size);
    ResetNotActivity();
    return true;
  }

  DIOSTREAMDATAGRAMQUEUE<DATAGRAM> queue;
};
