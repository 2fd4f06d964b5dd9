// UDP configuration and the datagram queue operations of the UDP stream.
#include "DIOStreamUDP.h"

#include "DIOFactory.h"

DIOSTREAMUDPCONFIG::DIOSTREAMUDPCONFIG() : remoteurl(nullptr), port(0), usedatagrams(false), broadcast(false)
{
  type = DIOSTREAMTYPE_UDP;
  // Broadcast mode sends to every host on the network unless the address is changed.
  broadcastaddress.Set(u"255.255.255.255");
  if(DIOFACTORY::GetInstance()) remoteurl = DIOFACTORY::GetInstance()->CreateURL();
}

DIOSTREAMUDPCONFIG::~DIOSTREAMUDPCONFIG()
{
  DIOReleaseURL(remoteurl);
}

DIOURL* DIOSTREAMUDPCONFIG::GetRemoteURL()
{
  // Returns null when neither the constructor nor this call could get a factory.
  if(!remoteurl && DIOFACTORY::GetInstance()) remoteurl = DIOFACTORY::GetInstance()->CreateURL();
  return remoteurl;
}

DIOSTREAMUDP::DIOSTREAMUDP() : config(nullptr), url(nullptr)
{
  // Stays null without a factory.
  if(DIOFACTORY::GetInstance()) url = DIOFACTORY::GetInstance()->CreateURL();
}

DIOSTREAMUDP::~DIOSTREAMUDP()
{
  // Queued datagrams of both directions are freed before the URL.
  queue.DeleteAll();
  DIOReleaseURL(url);
}

bool DIOSTREAMUDP::SetConfig(DIOSTREAMCONFIG* newconfig)
{
  if(!newconfig) return false;
  config = static_cast<DIOSTREAMUDPCONFIG*>(newconfig);
  return true;
}

bool DIOSTREAMUDP::AddDatagram(bool tosend, const XCHAR* address, uint16_t port, const uint8_t* bytes, unsigned int size)
{
  // The lambda stamps the port on the new queue entry; a null entry from Add means nothing was
  // queued and gives false.
  if(!address || !bytes) return false;
  return queue.Add(tosend, address, bytes, size, [port](DIOSTREAMUDPDATAGRAM* datagram) { datagram->SetPort(port); }) !=
         nullptr;
}

bool DIOSTREAMUDP::AddDatagram(bool tosend, XSTRING& address, uint16_t port, const uint8_t* bytes, unsigned int size)
{
  return AddDatagram(tosend, address.Get(), port, bytes, size);
}

bool DIOSTREAMUDP::ReadDatagram(XSTRING& address, uint16_t& port, XBUFFER& data)
{
  unsigned int size = 0;
  // The false argument selects a received datagram, the same flag AddDatagram takes as tosend.
  // Data is emptied first, so earlier content of the caller's buffer is lost; size stays 0 for a
  // datagram without bytes.
  bool taken = queue.TakeFirst(false, [&](DIOSTREAMUDPDATAGRAM* datagram) {
    address.Set(*datagram->GetAddress());
    port = datagram->GetPort();
    data.Empty();
    XBUFFER* bytes = datagram->GetData();
    size = bytes ? bytes->GetSize() : 0;
    if(size) data.Add(bytes->Get(), size);
    return true;
  });
  if(!taken) return false;
  // Byte count and activity timer change only when a datagram was taken.
  AddNBytesRead(size);
  ResetNotActivity();
  return true;
}

bool DIOSTREAMUDP::WriteDatagram(XSTRING& address, uint16_t port, const uint8_t* bytes, unsigned int size)
{
  // Zero bytes, an empty address or no output buffer is refused before anything is queued.
  if(address.IsEmpty() || !bytes || !size || !outbuffer) return false;
  // Without datagram mode the worker sends the output buffer as a byte
  // stream and never takes queued datagrams, so none is queued: a copy kept
  // until the next Open would only fill the queue.
  if(config && !config->IsUsingDatagrams())
    return (uint64_t)outbuffer->GetSize() + size <= GetMaxBufferSize() && outbuffer->Add(bytes, size);
  // The queue keeps the datagram and its bytes go into the output buffer under the same size
  // limit.
  return queue.AddToSend(address.Get(), bytes, size, outbuffer, GetMaxBufferSize(),
                         [port](DIOSTREAMUDPDATAGRAM* datagram) { datagram->SetPort(port); });
}

bool DIOSTREAMUDP::WriteDatagram(XSTRING& address, uint16_t port, XBUFFER& data)
{
  return WriteDatagram(address, port, data.Get(), data.GetSize());
}

bool DIOSTREAMUDP::ResetXBuffers()
{
  // When the base reset fails, the queue is left as it was.
  if(!DIOSTREAM::ResetXBuffers()) return false;
  DeleteAllDatagrams();
  return true;
}

bool DIOSTREAMUDP::ResetInXBuffer()
{
  if(!DIOSTREAM::ResetInXBuffer()) return false;
  // The base clears the buffer first; the queue then drops its entries selected by true, as
  // ResetOutXBuffer does with false.
  queue.DeleteByAddress(true);
  return true;
}

bool DIOSTREAMUDP::ResetOutXBuffer()
{
  if(!DIOSTREAM::ResetOutXBuffer()) return false;
  queue.DeleteByAddress(false);
  return true;
}
