// SPI configuration and the SPI stream: open and close with the chip
// select, the software master that clocks words through the pins, and the
// worker turn.
#include "DIOStreamSPI.h"

#include <cstring>
#include <new>

#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XThread.h"
#include "base/XTimer.h"

DIOSTREAMSPICONFIG::DIOSTREAMSPICONFIG()
    : port(0), chipselect(0), pinmode(false), pins{{0, -1}, {0, -1}, {0, -1}, {0, -1}}, nbitsword(8), delay(0),
      onlywrite(false)
{
  // Words default to 8 bits, the delay to 0, and the stream both reads and writes.
  type = DIOSTREAMTYPE_SPI;
}

DIOSTREAMSPICONFIG::~DIOSTREAMSPICONFIG() {}

void DIOSTREAMSPICONFIG::GetPins(int& clock, int& datain, int& dataout, int& chipselectpin) const
{
  // The pin slots are in the fixed order clock, data in, data out, chip select, and SetPins uses
  // the same order.
  clock = pins[0].number;
  datain = pins[1].number;
  dataout = pins[2].number;
  chipselectpin = pins[3].number;
}

void DIOSTREAMSPICONFIG::SetPins(int clock, int datain, int dataout, int chipselectpin)
{
  pins[0].number = clock;
  pins[1].number = datain;
  pins[2].number = dataout;
  pins[3].number = chipselectpin;
}

bool DIOSTREAMSPICONFIG::SetLocalDeviceNameByPort()
{
  int kind = 0, revision = -1;
  if(!DIOStreamHardwareKind(kind, revision)) return false;
  if(kind == 1)
    devicename.Format(u"/dev/spi%d", port);
  else if(kind == 4)
    devicename.Format(u"/dev/spidev%d.%d", port, chipselect);
  // Other hardware kinds leave the device name unchanged but still answer true.
  return true;
}

DIOSTREAMSPI::DIOSTREAMSPI()
    : XFSMACHINE(DIOSTREAMBUSFSMSTATE_NONE),
      config(nullptr),
      timer(nullptr),
      gpio(nullptr),
      transferbuffer(nullptr),
      thread(nullptr),
      pinclock(-1),
      pindatain(-1),
      pindataout(-1),
      pinchipselect(-1),
      spimode(0),
      nbitsword(8),
      delay(0),
      chipselectactivehigh(false),
      lsbfirst(false)
{
  DIOStreamBusStates(*this);
  if(xfactory)
  {
    timer = xfactory->CreateTimer();
    // The worker calls ThreadSPI with this stream, which runs one Turn per call.
    thread = xfactory->Create_Thread(14, u"DIOSTREAMSPI::DIOSTREAMSPI", ThreadSPI, this);
    if(thread) thread->SetPriority(XTHREADPRIORITY_HIGH);
  }
}

DIOSTREAMSPI::~DIOSTREAMSPI()
{
  if(thread)
  {
    // The worker is ended before the transfer buffer and the timer it uses are freed.
    thread->End();
    if(xfactory) xfactory->Delete_Thread(14, thread);
    thread = nullptr;
  }
  delete[] transferbuffer;
  transferbuffer = nullptr;
  if(xfactory && timer) xfactory->DeleteTimer(timer);
  timer = nullptr;
  config = nullptr;
}

bool DIOSTREAMSPI::SetConfig(DIOSTREAMCONFIG* newconfig)
{
  if(!newconfig) return false;
  config = static_cast<DIOSTREAMSPICONFIG*>(newconfig);
  return true;
}

bool DIOSTREAMSPI::Open()
{
  if(!config || !timer || !thread || !inbuffer || !outbuffer) return false;

  if(config->IsDirectAccess())
  {
    // In direct access, chip select, data out and clock become outputs and data in becomes an
    // input, each only when its pin number is not negative.
    config->GetPins(pinclock, pindatain, pindataout, pinchipselect);
    if(gpio)
    {
      if(pinchipselect >= 0) gpio->SetMode(pinchipselect, false);
      if(pindataout >= 0) gpio->SetMode(pindataout, false);
      if(pinclock >= 0) gpio->SetMode(pinclock, false);
      if(pindatain >= 0) gpio->SetMode(pindatain, true);
    }
  }

  // The transfer buffer is allocated once and reused until Close frees it; nothrow turns an
  // allocation failure into a false return.
  if(!transferbuffer) transferbuffer = new(std::nothrow) unsigned char[DIOSTREAMSPI_TRANSFERSIZE];
  if(!transferbuffer) return false;
  spimode = config->GetMode();
  nbitsword = config->GetNBitsWord();
  delay = config->GetDelay();
  // The mode bits are decoded once here, so each word transfer reads plain flags.
  chipselectactivehigh = (spimode & DIOSTREAMSPI_MODE_CSHIGH) != 0;
  lsbfirst = (spimode & DIOSTREAMSPI_MODE_LSBFIRST) != 0;

  if(config->IsDirectAccess() && gpio)
  {
    // The clock idles high when (mode & 3) is 2 or 3 and low otherwise. Chip select is driven to
    // its active level for the whole open session.
    if(pinclock >= 0) gpio->Set(pinclock, (spimode & 3) >= 2);
    if(pinchipselect >= 0) gpio->Set(pinchipselect, chipselectactivehigh);
  }

  SetCurrentState(DIOSTREAMBUSFSMSTATE_NONE);
  SetEvent(DIOSTREAMBUSFSMSTATE_CONNECTED);
  // The status is set to connected at once; the worker still posts the connected event on its
  // first turn.
  SetStatus(DIOSTREAMSTATUS_CONNECTED);
  ResetXBuffers();
  ResetConnectionStatistics();
  // A thread started before is resumed with Run instead of being initialised again.
  if(!thread->IsStarted()) return thread->Ini(true);
  thread->Run(true);
  return thread->IsRunning();
}

bool DIOSTREAMSPI::Close()
{
  // Chip select is driven back to its inactive level first. A stream without a thread still
  // releases it but answers false.
  if(config && config->IsDirectAccess() && gpio && pinchipselect >= 0) gpio->Set(pinchipselect, !chipselectactivehigh);
  if(!thread) return false;
  thread->End();
  delete[] transferbuffer;
  transferbuffer = nullptr;
  SetStatus(DIOSTREAMSTATUS_DISCONNECTED);
  return true;
}

bool DIOSTREAMSPI::TransferWord(uint32_t sent, uint32_t& received)
{
  received = 0;
  if(!config || !config->IsDirectAccess() || !gpio) return false;
  // A setting of 0 bits means 8, and more than 16 is capped at 16, which keeps the shift in range.
  // Example: 12 bits MSB-first starts at mask 0x800 and walks down to 0x001.
  int bits = nbitsword ? nbitsword : 8;
  if(bits > 16) bits = 16;
  uint32_t mask = lsbfirst ? 1u : (1u << (bits - 1));
  // The low two mode bits pick the clock order. Mode 0 sets data, samples, then pulses the clock.
  // Modes 1 and 2 raise the clock before the data and drop it after. Mode 3 drops the clock before
  // the data and raises it after.
  int clockmode = spimode & 3;
  for(int bit = 0; bit < bits; bit++)
  {
    bool level = (sent & mask) != 0;
    switch(clockmode)
    {
      case 0:
        gpio->Set(pindataout, level);
        // The data-in pin is optional; without it the received word stays 0.
        if(pindatain >= 0 && gpio->Get(pindatain)) received |= mask;
        Delay(delay);
        gpio->Set(pinclock, true);
        gpio->Set(pinclock, false);
        break;
      case 1:
      case 2:
        gpio->Set(pinclock, true);
        gpio->Set(pindataout, level);
        if(pindatain >= 0 && gpio->Get(pindatain)) received |= mask;
        Delay(delay);
        gpio->Set(pinclock, false);
        break;
      default:
        gpio->Set(pinclock, false);
        gpio->Set(pindataout, level);
        if(pindatain >= 0 && gpio->Get(pindatain)) received |= mask;
        Delay(delay);
        gpio->Set(pinclock, true);
        break;
    }
    mask = lsbfirst ? (mask << 1) : (mask >> 1);
  }
  return true;
}

bool DIOSTREAMSPI::TransferBuffer(unsigned char* received, const unsigned char* sent, unsigned int count)
{
  if(!config || !timer || !gpio || !received || !sent) return false;
  // Clock, data out and chip select are required, while data in may be absent.
  if(pinclock < 0 || pindataout < 0 || pinchipselect < 0) return false;
  // Words over 8 bits take two bytes, high byte first, and an odd count is refused. Example: bytes
  // 0x12 0x34 go out as word 0x1234, and an answer of 0xABCD is stored as 0xAB 0xCD.
  bool wide = nbitsword > 8;
  if(wide && (count % 2)) return false;
  unsigned int step = wide ? 2 : 1;
  // The condition index + step <= count stops before a partial word.
  for(unsigned int index = 0; index + step <= count; index += step)
  {
    uint32_t word = wide ? (((uint32_t)sent[index] << 8) | sent[index + 1]) : sent[index];
    uint32_t answer = 0;
    if(!TransferWord(word, answer)) return false;
    if(wide)
    {
      received[index] = (unsigned char)(answer >> 8);
      received[index + 1] = (unsigned char)(answer & 0xFF);
    }
    else
      received[index] = (unsigned char)answer;
  }
  return true;
}

void DIOSTREAMSPI::ThreadSPI(void* param)
{
  DIOSTREAMSPI* stream = static_cast<DIOSTREAMSPI*>(param);
  if(stream) stream->Turn();
}

void DIOSTREAMSPI::Turn()
{
  if(GetEvent())
  {
    if(GetCurrentState() > DIOSTREAMBUSFSMSTATE_DISCONNECTING) return;
    if(!CheckTransition()) return;
    switch(GetCurrentState())
    {
      case DIOSTREAMBUSFSMSTATE_CONNECTED:
        PostStreamEvent(DIOSTREAMXEVENTTYPE_CONNECTED);
        SetEvent(DIOSTREAMBUSFSMSTATE_WAITINGTOREAD);
        break;
      case DIOSTREAMBUSFSMSTATE_DISCONNECTING:
        PostStreamEvent(DIOSTREAMXEVENTTYPE_DISCONNECTED);
        if(thread) thread->Run(false);
        SetStatus(DIOSTREAMSTATUS_DISCONNECTED);
        break;
      default:
        break;
    }
    return;
  }

  // Transfers need WAITINGTOREAD and a transfer buffer. Close frees the buffer, so a late turn
  // does nothing.
  if(GetCurrentState() != DIOSTREAMBUSFSMSTATE_WAITINGTOREAD || !transferbuffer) return;
  // The output bytes are copied into this stack array and extracted only after the transfer
  // succeeds.
  unsigned char sent[DIOSTREAMSPI_TRANSFERSIZE];
  while(!outbuffer->IsEmpty() && !IsBlockWrite())
  {
    unsigned int count = outbuffer->GetSize();
    // Each pass moves at most one transfer's worth of bytes, and the loop repeats until the buffer
    // is empty or writing is blocked.
    if(count > DIOSTREAMSPI_TRANSFERSIZE) count = DIOSTREAMSPI_TRANSFERSIZE;
    // Whole words only: an odd byte of a 16-bit stream waits for its pair.
    if(nbitsword > 8) count &= ~1u;
    // A single odd byte in 16-bit mode gives a count of 0 and ends the turn until its pair
    // arrives.
    if(!count || !outbuffer->Get(sent, count, 0)) return;
    // The receive area is cleared, so bytes that are not clocked in read as 0.
    memset(transferbuffer, 0, DIOSTREAMSPI_TRANSFERSIZE);
    if(!TransferBuffer(transferbuffer, sent, count))
    {
      // The bytes stay unsent; the stream reports the failure and
      // disconnects instead of retrying the same transfer for ever.
      XTRACE_PRINTCOLOR(0x84, u"SPI transfer failed on %s", config ? config->GetLocalDeviceName()->Get() : u"");
      SetEvent(DIOSTREAMBUSFSMSTATE_DISCONNECTING);
      return;
    }
    // In write-only mode the clocked-in bytes are discarded; otherwise each sent byte adds one
    // received byte.
    if(!config->IsOnlyWrite()) inbuffer->Add(transferbuffer, count);
    // The sent bytes leave the output buffer only after a successful transfer.
    outbuffer->Extract(nullptr, 0, count);
  }
}
