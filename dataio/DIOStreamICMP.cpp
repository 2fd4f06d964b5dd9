// ICMP configuration and the datagram queue operations of the ICMP stream.
#include "DIOStreamICMP.h"

#include <cstring>

#include "DIOFactory.h"

DIOSTREAMICMPCONFIG::DIOSTREAMICMPCONFIG() : remoteurl(nullptr)
{
  type = DIOSTREAMTYPE_ICMP;
  // Without a factory instance the URL stays null, and GetRemoteURL then gives null.
  if(DIOFACTORY::GetInstance()) remoteurl = DIOFACTORY::GetInstance()->CreateURL();
}

DIOSTREAMICMPCONFIG::~DIOSTREAMICMPCONFIG()
{
  DIOReleaseURL(remoteurl);
}

DIOSTREAMICMP::DIOSTREAMICMP() : config(nullptr), url(nullptr)
{
  if(DIOFACTORY::GetInstance()) url = DIOFACTORY::GetInstance()->CreateURL();
}

DIOSTREAMICMP::~DIOSTREAMICMP()
{
  // The queued datagrams are deleted together with the stream.
  queue.DeleteAll();
  DIOReleaseURL(url);
}

bool DIOSTREAMICMP::SetConfig(DIOSTREAMCONFIG* newconfig)
{
  if(!newconfig) return false;
  config = static_cast<DIOSTREAMICMPCONFIG*>(newconfig);
  return true;
}

unsigned int DIOSTREAMICMP::Read(unsigned char* buffer, unsigned int size)
{
  if(!buffer || !size) return 0;
  // The false argument picks the received side of the queue. Example: a 10-byte datagram read with
  // size 4 yields 4 bytes, and the remaining 6 go with the datagram.
  bool taken = queue.TakeFirst(false, [&](DIOSTREAMICMPDATAGRAM* datagram) {
    XBUFFER* data = datagram->GetData();
    if(!data || data->GetSize() < size) return false;
    memcpy(buffer, data->Get(), size);
    return true;
  });
  if(!taken) return 0;
  AddNBytesRead(size);
  ResetNotActivity();
  // The input buffer mirrors the received datagrams.
  if(inbuffer) inbuffer->Extract(nullptr, 0, size);
  return size;
}

unsigned int DIOSTREAMICMP::Write(const unsigned char* buffer, unsigned int size)
{
  // The empty address sends the datagram to the remote host. Write updates the byte counters,
  // which WriteDatagram does not.
  if(!queue.AddToSend(u"", buffer, size, outbuffer, GetMaxBufferSize(), [](DIOSTREAMICMPDATAGRAM*) {})) return 0;
  AddNBytesWrite(size);
  ResetNotActivity();
  return size;
}

bool DIOSTREAMICMP::ReadDatagram(XSTRING& address, XBUFFER& data)
{
  unsigned int size = 0;
  bool taken = queue.TakeFirst(false, [&](DIOSTREAMICMPDATAGRAM* datagram) {
    address.Set(*datagram->GetAddress());
    data.Empty();
    XBUFFER* bytes = datagram->GetData();
    // A datagram without data reads as an empty buffer and adds zero to the read counter.
    size = bytes ? bytes->GetSize() : 0;
    if(size) data.Add(bytes->Get(), size);
    return true;
  });
  if(!taken) return false;
  AddNBytesRead(size);
  ResetNotActivity();
  return true;
}

bool DIOSTREAMICMP::WriteDatagram(XSTRING& address, const uint8_t* bytes, unsigned int size)
{
  // An empty address is refused here, whereas Write queues its datagrams under an empty address.
  if(address.IsEmpty()) return false;
  return queue.AddToSend(address.Get(), bytes, size, outbuffer, GetMaxBufferSize(), [](DIOSTREAMICMPDATAGRAM*) {});
}

bool DIOSTREAMICMP::WriteDatagram(XSTRING& address, XBUFFER& data)
{
  return WriteDatagram(address, data.Get(), data.GetSize());
}

bool DIOSTREAMICMP::AddDatagram(bool tosend, const XCHAR* address, const uint8_t* bytes, unsigned int size)
{
  // tosend picks the queue side, and the call answers true only when the queue returns a new
  // datagram.
  if(!address || !bytes) return false;
  return queue.Add(tosend, address, bytes, size) != nullptr;
}

bool DIOSTREAMICMP::AddDatagram(bool tosend, XSTRING& address, const uint8_t* bytes, unsigned int size)
{
  return AddDatagram(tosend, address.Get(), bytes, size);
}

bool DIOSTREAMICMP::ResetXBuffers()
{
  // The datagrams are dropped only when the base reset succeeds, so a failed reset leaves the
  // buffers and the queue in step.
  if(!DIOSTREAM::ResetXBuffers()) return false;
  DeleteAllDatagrams();
  return true;
}

bool DIOSTREAMICMP::ResetInXBuffer()
{
  if(!DIOSTREAM::ResetInXBuffer()) return false;
  // Only the input side's datagrams are dropped here; outgoing datagrams stay queued.
  queue.DeleteByAddress(true);
  return true;
}

bool DIOSTREAMICMP::ResetOutXBuffer()
{
  if(!DIOSTREAM::ResetOutXBuffer()) return false;
  // Only the output side's datagrams are dropped here; received datagrams stay queued.
  queue.DeleteByAddress(false);
  return true;
}
