// DIOSTREAMUDPACKNOWLEDGE: acknowledged writes and the receiver's answers.
#include "DIOStreamUDPAcknowledge.h"

#include "DIOFactory.h"
#include "HashCRC32.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XSleep.h"
#include "base/XThread.h"
#include "base/XTimer.h"

namespace
{

uint32_t CRC32(const uint8_t* data, unsigned int size)
{
  HASHCRC32 crc;
  if(size) crc.Do(data, (int)size);
  return crc.GetResultCRC32();
}

}  // namespace

// The timeout is in seconds, both for the flush and for the answer. The inner stream is built on
// the same configuration, so the datagram mode set by Open reaches it. Without it the URL is
// released, and Open then always fails.
DIOSTREAMUDPACKNOWLEDGE::DIOSTREAMUDPACKNOWLEDGE(DIOSTREAMUDPCONFIG* udpconfig)
    : timeout(5), remoteport(0), inner(nullptr), receiver(nullptr)
{
  config = udpconfig;
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  if(factory && udpconfig) inner = factory->CreateStreamIO(udpconfig);
  if(!inner) DIOReleaseURL(url);
}

DIOSTREAMUDPACKNOWLEDGE::~DIOSTREAMUDPACKNOWLEDGE()
{
  // Close skips EndReceiver when the inner stream or configuration is missing, so the receiver is
  // ended here too.
  Close();
  EndReceiver();
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  if(inner && factory) factory->DeleteStreamIO(inner);
  inner = nullptr;
}

bool DIOSTREAMUDPACKNOWLEDGE::SetConfig(DIOSTREAMCONFIG* newconfig)
{
  // Not checked for null: with a null configuration, Open, Disconnect and Close return false.
  config = static_cast<DIOSTREAMUDPCONFIG*>(newconfig);
  return true;
}

DIOSTREAMSTATUS DIOSTREAMUDPACKNOWLEDGE::GetConnectStatus()
{
  return inner ? inner->GetConnectStatus() : DIOSTREAMSTATUS_DISCONNECTED;
}

bool DIOSTREAMUDPACKNOWLEDGE::Open()
{
  if(!inner || !url || !config) return false;
  remoteaddress.Empty();
  DIOURL* remote = config->GetRemoteURL();
  // Without a remote URL the address stays empty, and every Write returns 0, so such a stream can
  // only receive.
  if(remote && !remote->IsEmpty())
  {
    // The platform URL resolves: the configuration's one is of that kind.
    if(!remote->ResolveURL(remoteaddress)) remoteaddress.Empty();
  }
  // Truncated to 16 bits: a configured port above 65535 wraps.
  remoteport = (uint16_t)config->GetPort();
  // Both roles take whole datagrams with their senders: the receiver to
  // answer each, the sender to accept only the remote peer's answer.
  config->SetIsUsingDatagrams(true);
  if(!inner->Open()) return false;
  // Only a server gets the receiver, and only once while one exists. Datagrams are read from the
  // inner stream; none is acknowledged until it runs.
  if(config->IsServer() && xfactory && !receiver)
  {
    receiver = xfactory->Create_Thread(7, u"DIOSTREAMUDPACKNOWLEDGE::Open", ThreadReceiver, this);
    if(receiver) receiver->Ini(true);
  }
  return true;
}

bool DIOSTREAMUDPACKNOWLEDGE::ReadAcknowledge(const uint8_t* data, unsigned int size, const XSTRING& from,
                                              uint16_t fromport, const XSTRING& expected, uint16_t expectedport,
                                              uint32_t& crc)
{
  crc = 0;
  // An answer is exactly DIOSTREAMUDPACKNOWLEDGE_SIZE bytes from the expected address and port.
  // The CRC is little-endian: bytes 78 56 34 12 give 0x12345678, as Receive builds it.
  if(!data || size != DIOSTREAMUDPACKNOWLEDGE_SIZE) return false;
  if(expected.IsEmpty() || from.Compare(expected) != 0 || fromport != expectedport) return false;
  crc = (uint32_t)data[0] | ((uint32_t)data[1] << 8) | ((uint32_t)data[2] << 16) | ((uint32_t)data[3] << 24);
  return true;
}

unsigned int DIOSTREAMUDPACKNOWLEDGE::Write(const unsigned char* buffer, unsigned int size)
{
  if(!inner || !size || !buffer || remoteaddress.IsEmpty()) return 0;
  DIOSTREAMUDP* udp = static_cast<DIOSTREAMUDP*>(inner);

  // Answers left from earlier writes are not this one's.
  udp->DeleteAllDatagrams();
  udp->ResetInXBuffer();

  unsigned int result = udp->WriteDatagram(remoteaddress, remoteport, buffer, size) ? size : 0;
  XTRACE_PRINTCOLOR(0x81, u"Write UDP %s:%d : %s", remoteaddress.Get(), (int)remoteport,
                    (result == size) ? u"Ok" : u"Error!");
  // Data that does not leave within the timeout counts as a failed write, and no answer is waited
  // for.
  if(result && !inner->WaitToFlushOutXBuffer(timeout))
  {
    XTRACE_PRINTCOLOR(0x81, u"Write buffer not send!!!");
    result = 0;
  }
  if(result)
  {
    // Only a 4-byte datagram from the remote address and port answers;
    // anything else is dropped while the wait lasts.
    XTIMER* timer = xfactory ? xfactory->CreateTimer() : nullptr;
    if(timer) timer->Reset();
    bool answered = false;
    uint32_t received = 0;
    // Polls every 10 ms until the timeout. Without a timer the loop never runs and the write
    // fails. Datagrams that don't match are taken and lost.
    while(!answered && timer && timer->GetMeasureSeconds() < (uint32_t)timeout)
    {
      XSTRING from;
      uint16_t fromport = 0;
      XBUFFER data;
      if(!udp->ReadDatagram(from, fromport, data))
      {
        if(xsleep) xsleep->MilliSeconds(10);
        continue;
      }
      answered = ReadAcknowledge(data.Get(), data.GetSize(), from, fromport, remoteaddress, remoteport, received);
    }
    if(timer) xfactory->DeleteTimer(timer);
    if(!answered)
    {
      XTRACE_PRINTCOLOR(0x81, u"Write received NOT read");
      result = 0;
    }
    else
    {
      // The answer must carry the CRC of exactly the bytes sent; a match alone is not enough.
      uint32_t computed = CRC32(buffer, size);
      if(received != computed)
      {
        XTRACE_PRINTCOLOR(0x81, u"Write received bad CRC!! %08X <> %08X", received, computed);
        result = 0;
      }
    }
  }
  // Any failure reopens the inner socket, waiting up to 5 seconds for it to connect; 0 is returned
  // even when the reopen fails.
  if(!result)
  {
    // A fresh socket for the next write.
    inner->Close();
    if(inner->Open()) inner->WaitToConnected(5);
  }
  return result;
}

bool DIOSTREAMUDPACKNOWLEDGE::WriteDatagram(XSTRING& address, uint16_t port, const uint8_t* bytes, unsigned int size)
{
  // The address and port are swapped only for this call and restored afterwards. Zero bytes give
  // false.
  XSTRING savedaddress(remoteaddress);
  uint16_t savedport = remoteport;
  remoteaddress.Set(address);
  remoteport = port;
  bool result = Write(bytes, size) == size && size;
  remoteaddress.Set(savedaddress);
  remoteport = savedport;
  return result;
}

bool DIOSTREAMUDPACKNOWLEDGE::WriteDatagram(XSTRING& address, uint16_t port, XBUFFER& data)
{
  return WriteDatagram(address, port, data.Get(), data.GetSize());
}

bool DIOSTREAMUDPACKNOWLEDGE::EndReceiver()
{
  // False when no receiver runs; the thread is ended before it is deleted.
  if(!receiver) return false;
  receiver->End();
  if(xfactory) xfactory->Delete_Thread(7, receiver);
  receiver = nullptr;
  return true;
}

bool DIOSTREAMUDPACKNOWLEDGE::Disconnect()
{
  if(!inner || !config) return false;
  EndReceiver();
  return inner->Disconnect();
}

bool DIOSTREAMUDPACKNOWLEDGE::Close()
{
  if(!inner || !config) return false;
  EndReceiver();
  return inner->Close();
}

void DIOSTREAMUDPACKNOWLEDGE::ThreadReceiver(void* param)
{
  // The parameter is the stream passed to Create_Thread in Open.
  DIOSTREAMUDPACKNOWLEDGE* stream = static_cast<DIOSTREAMUDPACKNOWLEDGE*>(param);
  if(stream) stream->Receive();
}

void DIOSTREAMUDPACKNOWLEDGE::Receive()
{
  if(!inner) return;
  DIOSTREAMUDP* udp = static_cast<DIOSTREAMUDP*>(inner);
  XSTRING from;
  uint16_t fromport = 0;
  XBUFFER data;
  // Each call handles at most one received datagram; an empty one is taken but not answered.
  if(!udp->ReadDatagram(from, fromport, data) || data.IsEmpty()) return;

  uint32_t crc = CRC32(data.Get(), data.GetSize());
  // Little-endian, the order ReadAcknowledge decodes.
  uint8_t answer[DIOSTREAMUDPACKNOWLEDGE_SIZE] = {(uint8_t)crc, (uint8_t)(crc >> 8), (uint8_t)(crc >> 16),
                                                  (uint8_t)(crc >> 24)};
  if(!udp->WriteDatagram(from, fromport, answer, DIOSTREAMUDPACKNOWLEDGE_SIZE)) return;
  // The payload goes to this stream's own received queue only after the answer has left. Its
  // ReadDatagram therefore returns only acknowledged datagrams; one whose answer fails is dropped.
  if(inner->WaitToFlushOutXBuffer(timeout)) AddDatagram(false, from, fromport, data.Get(), data.GetSize());
}
