// DIOSTREAMUDPLOCALENUMSERVERS: the discovery signal, its check and the
// listener.
#include "DIOStreamUDPLocalEnumServers.h"

#include <cstring>
#include <new>

#include "DIOFactory.h"
#include "DIOStreamUDP.h"
#include "HashCRC32.h"
#include "base/XFactory.h"
#include "base/XSleep.h"
#include "base/XThread.h"
#include "base/XTimer.h"

namespace
{

// Formats the identifier as eight uppercase hexadecimal digits, so the text is always 35
// characters long, the length BuildSignal and CheckSignal read.
void SignalText(uint32_t id, XSTRING& text)
{
  text.Format(u"QOR Broadcast message ID [%08X]", id);
}

}  // namespace

DIOSTREAMUDPLOCALENUMSERVERS::DIOSTREAMUDPLOCALENUMSERVERS()
    : config(nullptr), stream(nullptr), port(0), listener(nullptr)
{
  SetType(DIOSTREAMENUMTYPE_UDP_LOCALSERVERS);
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  if(factory)
  {
    // The configuration and stream are owned here and are shared by the listener thread and
    // SendSignal, and each of them rewrites the configuration before opening.
    config = new(std::nothrow) DIOSTREAMUDPCONFIG();
    if(config) stream = factory->CreateStreamIO(config);
  }
  if(xfactory)
  {
    // The thread is only prepared here; Search starts it with Run(true), and Listen runs on it.
    listener = xfactory->Create_Thread(7, u"DIOSTREAMUDPLOCALENUMSERVERS::DIOSTREAMUDPLOCALENUMSERVERS",
                                       ThreadListener, this);
    if(listener) listener->Ini(false);
  }
}

DIOSTREAMUDPLOCALENUMSERVERS::~DIOSTREAMUDPLOCALENUMSERVERS()
{
  // Clearing the flag first lets a running Listen loop leave, and the thread is ended before the
  // stream it reads is closed and released.
  searching = false;
  if(listener)
  {
    listener->End();
    if(xfactory) xfactory->Delete_Thread(7, listener);
    listener = nullptr;
  }
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  if(stream)
  {
    stream->Close();
    if(factory) factory->DeleteStreamIO(stream);
  }
  stream = nullptr;
  delete config;
  config = nullptr;
}

void DIOSTREAMUDPLOCALENUMSERVERS::BuildSignal(uint32_t id, uint8_t signal[DIOSTREAMUDPLOCALENUMSERVERS_SIGNALSIZE])
{
  XSTRING text;
  SignalText(id, text);
  // The zeroing leaves the last two bytes 0, the terminating unit that CheckSignal also compares.
  memset(signal, 0, DIOSTREAMUDPLOCALENUMSERVERS_SIGNALSIZE);
  for(int index = 0; index < DIOSTREAMUDPLOCALENUMSERVERS_TEXTSIZE; index++)
  {
    XCHAR c = text.Get()[index];
    // Each code unit goes low byte first, so 'Q' (0x51) gives 0x51 then 0x00 at offsets 4 and 5.
    signal[4 + 2 * index] = (uint8_t)(c & 0xFF);
    signal[5 + 2 * index] = (uint8_t)(c >> 8);
  }
  HASHCRC32 crc;
  // The CRC covers only the 70 text bytes, not the terminator.
  crc.Do(signal + 4, 2 * DIOSTREAMUDPLOCALENUMSERVERS_TEXTSIZE);
  uint32_t value = crc.GetResultCRC32();
  // Most significant byte first: a CRC of 0x11223344 gives the bytes 0x11, 0x22, 0x33, 0x44.
  signal[0] = (uint8_t)(value >> 24);
  signal[1] = (uint8_t)(value >> 16);
  signal[2] = (uint8_t)(value >> 8);
  signal[3] = (uint8_t)value;
}

bool DIOSTREAMUDPLOCALENUMSERVERS::CheckSignal(const uint8_t* data, unsigned int size, uint32_t id)
{
  if(!data || size != DIOSTREAMUDPLOCALENUMSERVERS_SIGNALSIZE) return false;
  uint8_t expected[DIOSTREAMUDPLOCALENUMSERVERS_SIGNALSIZE];
  BuildSignal(id, expected);
  // The text and its terminator must be the expected ones, and the CRC
  // that came must be that of the text that came.
  if(memcmp(data + 4, expected + 4, DIOSTREAMUDPLOCALENUMSERVERS_SIGNALSIZE - 4) != 0) return false;
  HASHCRC32 crc;
  crc.Do(data + 4, 2 * DIOSTREAMUDPLOCALENUMSERVERS_TEXTSIZE);
  uint32_t value = crc.GetResultCRC32();
  // The received CRC is rebuilt in the same byte order BuildSignal writes it.
  uint32_t received = ((uint32_t)data[0] << 24) | ((uint32_t)data[1] << 16) | ((uint32_t)data[2] << 8) | data[3];
  return value == received;
}

bool DIOSTREAMUDPLOCALENUMSERVERS::Search()
{
  if(!listener || IsSearching()) return false;
  // Earlier results are dropped, and the flag is set before the thread runs so that Listen's loop
  // condition holds from its first pass.
  DeleteAllDevices();
  searching = true;
  return listener->Run(true);
}

bool DIOSTREAMUDPLOCALENUMSERVERS::StopSearch(bool wait)
{
  if(!listener || !IsSearching()) return false;
  searching = false;
  listener->Run(false);
  listener->Wait(10);
  return true;
}

bool DIOSTREAMUDPLOCALENUMSERVERS::IsDeviceAvailable(const XCHAR* address)
{
  if(!address) return false;
  // Devices are matched by their dotted IP text, which lets Listen list each sender once.
  for(uint32_t index = 0; index < devices.GetSize(); index++)
  {
    DIOSTREAMDEVICE* device = devices.Get(index);
    if(!device || device->GetType() != DIOSTREAMDEVICETYPE_IP) continue;
    XSTRING text;
    static_cast<DIOSTREAMDEVICEIP*>(device)->GetIP()->GetXString(text);
    if(text.Compare(address) == 0) return true;
  }
  return false;
}

bool DIOSTREAMUDPLOCALENUMSERVERS::SendSignal()
{
  if(!stream || !config) return false;
  // The stream is opened as a broadcasting client on the port a search listens on, and it is
  // closed again after the single write.
  config->SetMode(DIOSTREAMMODE_CLIENT);
  config->SetBroadcastModeActive(true);
  config->SetIsUsingDatagrams(false);
  config->SetPort(port);
  if(!stream->Open()) return true;
  uint8_t signal[DIOSTREAMUDPLOCALENUMSERVERS_SIGNALSIZE];
  BuildSignal(id, signal);
  stream->Write(signal, sizeof(signal));
  stream->WaitToFlushXBuffers(5);
  stream->Close();
  return true;
}

void DIOSTREAMUDPLOCALENUMSERVERS::ThreadListener(void* param)
{
  DIOSTREAMUDPLOCALENUMSERVERS* search = static_cast<DIOSTREAMUDPLOCALENUMSERVERS*>(param);
  if(search) search->Listen();
}

void DIOSTREAMUDPLOCALENUMSERVERS::Listen()
{
  if(!stream || !config) return;
  searching = true;
  config->SetMode(DIOSTREAMMODE_SERVER);
  config->SetBroadcastModeActive(true);
  config->SetIsUsingDatagrams(true);
  config->SetPort(port);
  // The timer is reset so that the search time-out counts from the start of listening.
  if(xtimer) xtimer->Reset();

  DIOSTREAMUDP* udp = static_cast<DIOSTREAMUDP*>(stream);
  if(stream->Open())
  {
    // The loop sleeps between polls and ends with the search, its time-out
    // or an end asked of the thread.
    while(IsSearching() && listener && listener->IsRunning())
    {
      // A searchtimeout of 0 means no time limit; in that case the loop ends at the first device
      // found instead.
      if(searchtimeout && xtimer && xtimer->GetMeasureSeconds() >= (uint32_t)searchtimeout) break;
      XSTRING sender;
      uint16_t senderport = 0;
      XBUFFER data;
      if(!udp->ReadDatagram(sender, senderport, data))
      {
        // With nothing waiting, a 10 ms sleep keeps the poll from spinning.
        if(xsleep) xsleep->MilliSeconds(10);
        continue;
      }
      // Datagrams that are not this identifier's signal, and senders already listed, are skipped.
      if(!CheckSignal(data.Get(), data.GetSize(), id) || IsDeviceAvailable(sender.Get())) continue;
      DIOSTREAMDEVICEIP* device = new(std::nothrow) DIOSTREAMDEVICEIP();
      if(!device) continue;
      device->GetIP()->Set(sender);
      // The index is the device's position in the list at the moment it is added.
      device->SetIndex((int)devices.GetSize());
      AddDevice(device);
      if(!searchtimeout) break;
    }
    stream->WaitToFlushXBuffers(5);
    stream->Close();
  }
  // The thread's run state is cleared when the loop ended by itself, through the time-out or the
  // first device found, as StopSearch does.
  if(listener && listener->GetStatus() == XTHREADSTATUS_RUN) listener->Run(false);
  searching = false;
}
