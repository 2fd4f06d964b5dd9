// DIOSTREAM: buffers, waits, line reading and the stream events.
#include "DIOStream.h"

#include <new>

#include "base/XFactory.h"
#include "base/XMutex.h"
#include "base/XSleep.h"
#include "base/XTimer.h"

namespace
{

// Sleeps only when the global sleeper exists; otherwise the wait loops poll without pausing.
void SleepMilliSeconds(int n)
{
  if(xsleep) xsleep->MilliSeconds(n);
}

}  // namespace

DIOSTREAMCONFIG::DIOSTREAMCONFIG() : type(DIOSTREAMTYPE_UNKNOWN), mode(DIOSTREAMMODE_NONE) {}

DIOSTREAMCONFIG::~DIOSTREAMCONFIG() {}

DIOSTREAM::DIOSTREAM()
    : inbuffer(nullptr),
      outbuffer(nullptr),
      type(DIOSTREAMTYPE_UNKNOWN),
      status(DIOSTREAMSTATUS_GETTINGCONNECTION),
      lasterror(DIOSTREAMERROR_NONE),
      timerconnection(nullptr),
      timernotactivity(nullptr),
      timerwait(nullptr),
      mutex(nullptr),
      blockread(false),
      blockwrite(false),
      nbytesread(0),
      nbyteswrite(0),
      maxbuffersize(DIOSTREAM_DEFAULTMAXBUFFERSIZE)
{
  // The buffers are allocated without throwing, and every method checks them for null before use.
  inbuffer = new(std::nothrow) XBUFFER(true);
  outbuffer = new(std::nothrow) XBUFFER(true);
  if(xfactory)
  {
    mutex = xfactory->Create_Mutex();
    timerconnection = xfactory->CreateTimer();
    timernotactivity = xfactory->CreateTimer();
    timerwait = xfactory->CreateTimer();
  }
  RegisterEvent(DIOSTREAMXEVENTTYPE_GETTINGCONNECTION);
  RegisterEvent(DIOSTREAMXEVENTTYPE_CONNECTED);
  RegisterEvent(DIOSTREAMXEVENTTYPE_DISCONNECTED);
}

DIOSTREAM::~DIOSTREAM()
{
  DeRegisterEvent(DIOSTREAMXEVENTTYPE_GETTINGCONNECTION);
  DeRegisterEvent(DIOSTREAMXEVENTTYPE_CONNECTED);
  DeRegisterEvent(DIOSTREAMXEVENTTYPE_DISCONNECTED);

  delete inbuffer;
  delete outbuffer;
  inbuffer = nullptr;
  outbuffer = nullptr;
  if(xfactory)
  {
    xfactory->DeleteTimer(timerconnection);
    xfactory->DeleteTimer(timernotactivity);
    // WaitForBuffers holds this mutex while it uses timerwait, so a wait that is running finishes
    // before the timer is deleted.
    if(mutex) mutex->Lock();
    xfactory->DeleteTimer(timerwait);
    timerwait = nullptr;
    if(mutex) mutex->UnLock();
    // The mutex is deleted last, after its final use just above.
    xfactory->Delete_Mutex(mutex);
  }
  timerconnection = nullptr;
  timernotactivity = nullptr;
  mutex = nullptr;
}

void DIOSTREAM::ResetNotActivity()
{
  if(timernotactivity) timernotactivity->Reset();
}

unsigned int DIOSTREAM::Read(unsigned char* buffer, unsigned int size)
{
  if(!inbuffer || !buffer || !size) return 0;
  // Extract removes the bytes from the front of the input buffer and may take fewer than size.
  unsigned int taken = inbuffer->Extract(buffer, 0, size);
  if(taken)
  {
    // The counter adds what was actually taken.
    AddNBytesRead(taken);
    ResetNotActivity();
  }
  return taken;
}

unsigned int DIOSTREAM::Write(const unsigned char* buffer, unsigned int size)
{
  if(!outbuffer || !buffer || !size) return 0;
  // The sum is taken in 64 bits so a huge size cannot wrap past the cap; with a 16 MiB cap and 16
  // MiB minus 10 buffered, 11 bytes are refused but 10 are taken.
  if((uint64_t)outbuffer->GetSize() + size > GetMaxBufferSize()) return 0;
  if(!outbuffer->Add(buffer, size)) return 0;
  AddNBytesWrite(size);
  ResetNotActivity();
  return size;
}

unsigned int DIOSTREAM::GetInXBufferRoom()
{
  if(!inbuffer) return 0;
  unsigned int used = inbuffer->GetSize();
  unsigned int cap = GetMaxBufferSize();
  // Gives zero once the buffer is at or over the cap, so the unsigned subtraction never wraps.
  return (used >= cap) ? 0 : cap - used;
}

bool DIOSTREAM::WaitToConnected(int timeout)
{
  if(!timerconnection) return false;
  timerconnection->Reset();
  for(;;)
  {
    if(IsConnected()) return true;
    // A disconnected status ends the wait at once instead of waiting out the timeout.
    if(GetConnectStatus() == DIOSTREAMSTATUS_DISCONNECTED) return false;
    // With timeout 0 the wait fails after a single check.
    if((int64_t)timerconnection->GetMeasureSeconds() >= timeout) return false;
    SleepMilliSeconds(10);
  }
}

bool DIOSTREAM::WaitToDisconnected(int timeout)
{
  if(!timerconnection) return false;
  timerconnection->Reset();
  for(;;)
  {
    if(IsDisconnected()) return true;
    if((int64_t)timerconnection->GetMeasureSeconds() >= timeout) return false;
    SleepMilliSeconds(10);
  }
}

// One wait loop for the buffer waits: input of size bytes (-1: any byte), or
// the output buffer (and with both, the input buffer too) empty. On a flush
// time-out the buffers waited for are emptied.
bool DIOSTREAM::WaitForBuffers(int timeout, DIOSTREAMWAIT kind, int size)
{
  if(!timerwait) return false;
  // The mutex is held for the whole wait, so buffer waits on one stream run one at a time, and the
  // destructor cannot delete timerwait during a wait.
  if(mutex) mutex->Lock();
  timerwait->Reset();
  bool result = false;
  for(;;)
  {
    bool met;
    if(kind == DIOSTREAMWAIT_INPUT)
    {
      unsigned int have = inbuffer ? inbuffer->GetSize() : 0;
      // Size 72 with 40 bytes buffered keeps waiting; size -1 is met by any byte.
      met = (size == -1) ? (have > 0) : ((int64_t)have >= size);
    }
    else
    {
      // Flush waits are met when the output buffer, and for FLUSHBOTH the input buffer too, is
      // empty or absent.
      met = (!outbuffer || outbuffer->IsEmpty()) && (kind != DIOSTREAMWAIT_FLUSHBOTH || !inbuffer || inbuffer->IsEmpty());
    }
    if(met)
    {
      result = true;
      break;
    }
    // A timeout of -1 never expires; any other value is compared in whole seconds.
    if(timeout != -1 && timerwait->GetMeasureSeconds() >= (uint32_t)timeout)
    {
      // Input waits drop nothing on time-out; flush waits drop exactly the buffers they waited on.
      if(kind != DIOSTREAMWAIT_INPUT && outbuffer) outbuffer->Empty();
      if(kind == DIOSTREAMWAIT_FLUSHBOTH && inbuffer) inbuffer->Empty();
      break;
    }
    SleepMilliSeconds(10);
  }
  if(mutex) mutex->UnLock();
  return result;
}

bool DIOSTREAM::WaitToFilledReadingBuffer(int size, int timeout)
{
  return WaitForBuffers(timeout, DIOSTREAMWAIT_INPUT, size);
}

bool DIOSTREAM::WaitToFlushOutXBuffer(int timeout)
{
  // With no output buffer this fails at once instead of waiting.
  if(!outbuffer) return false;
  return WaitForBuffers(timeout, DIOSTREAMWAIT_FLUSHOUT, 0);
}

bool DIOSTREAM::WaitToFlushXBuffers(int timeout)
{
  if(!outbuffer && !inbuffer) return false;
  return WaitForBuffers(timeout, DIOSTREAMWAIT_FLUSHBOTH, 0);
}

int DIOSTREAM::Read(XBUFFER& buffer)
{
  if(!inbuffer || inbuffer->IsEmpty()) return 0;
  unsigned int want = buffer.GetSize();
  if(!want) return 0;
  unsigned int got = Read(buffer.Get(), want);
  if(!got)
    buffer.Empty();
  else if(got < want)
    buffer.Resize(got);
  return (int)buffer.GetSize();
}

unsigned int DIOSTREAM::Write(XBUFFER& buffer)
{
  return Write(buffer.Get(), buffer.GetSize());
}

bool DIOSTREAM::ReadStr(XSTRING& line)
{
  if(!inbuffer) return false;
  unsigned int length = 0;
  inbuffer->SetBlocked(true);
  unsigned int size = inbuffer->GetSize();
  const unsigned char* data = inbuffer->Get();
  for(unsigned int index = 0; data && index < size; index++)
  {
    if(data[index] == 0x0A || data[index] == 0x0D)
    {
      length = index + 1;
      // Any two end characters in a row are taken as one line end, CR LF as well as LF LF;
      // "ok\r\nnext" gives length 4 and leaves "next".
      if(index + 1 < size && (data[index + 1] == 0x0A || data[index + 1] == 0x0D)) length++;
      break;
    }
  }
  inbuffer->SetBlocked(false);
  if(!length) return false;

  // One extra zeroed byte ends the text when it is read as a C string.
  unsigned char* bytes = new(std::nothrow) unsigned char[length + 1]();
  if(!bytes) return false;
  if(Read(bytes, length) != length)
  {
    delete[] bytes;
    return false;
  }
  for(unsigned int index = 0; index < length; index++)
    if(bytes[index] == 0x0A || bytes[index] == 0x0D) bytes[index] = 0;
  line.Empty();
  line.Set((const char*)bytes);
  delete[] bytes;
  return true;
}

bool DIOSTREAM::ReadStr(XSTRING& line, int timeout)
{
  if(!timerwait) return ReadStr(line);
  timerwait->Reset();
  for(;;)
  {
    if(ReadStr(line)) return true;
    // The timeout is compared as unsigned, so a negative timeout never expires.
    if(timerwait->GetMeasureSeconds() >= (uint32_t)timeout) return false;
    SleepMilliSeconds(1);
  }
}

bool DIOSTREAM::ReadStr(char* line, unsigned int size)
{
  if(!line || !size) return false;
  XSTRING text;
  bool result = ReadStr(text);
  unsigned int n = text.GetSize();
  // Cut to size - 1 so the terminator fits: size 4 and the line "hello" give "hel".
  if(n > size - 1) n = size - 1;
  // Only the low byte of each character is kept.
  for(unsigned int index = 0; index < n; index++) line[index] = (char)(text.Get()[index] & 0xFF);
  line[n] = 0;
  return result;
}

bool DIOSTREAM::WriteStr(const char* text)
{
  if(!text) return false;
  unsigned int length = 0;
  while(text[length]) length++;
  // Empty text writes nothing and returns false, because Write gives 0 for size 0.
  return Write((const unsigned char*)text, length) != 0;
}

bool DIOSTREAM::WriteStr(const XCHAR* text)
{
  XSTRING string(text);
  return WriteStr(string);
}

bool DIOSTREAM::WriteStr(XSTRING& text)
{
  char* bytes = nullptr;
  if(!text.CreateCharString(bytes) || !bytes) return false;
  bool result = WriteStr(bytes);
  delete[] bytes;
  return result;
}

bool DIOSTREAM::ResetXBuffers()
{
  if(!inbuffer && !outbuffer) return false;
  if(inbuffer) inbuffer->Empty();
  if(outbuffer) outbuffer->Empty();
  return true;
}

bool DIOSTREAM::ResetInXBuffer()
{
  if(!inbuffer) return false;
  inbuffer->Empty();
  return true;
}

bool DIOSTREAM::ResetOutXBuffer()
{
  if(!outbuffer) return false;
  outbuffer->Empty();
  return true;
}

bool DIOSTREAM::IsFlushOutXBuffer()
{
  return outbuffer && outbuffer->IsEmpty();
}

bool DIOSTREAM::IsFlushXBuffers()
{
  if(!inbuffer && !outbuffer) return false;
  return (!inbuffer || inbuffer->IsEmpty()) && (!outbuffer || outbuffer->IsEmpty());
}

bool DIOSTREAM::ResetConnectionStatistics()
{
  nbytesread = 0;
  nbyteswrite = 0;
  // Resetting the connection timer restarts the measure of connection time along with the byte
  // counts.
  if(timerconnection) timerconnection->Reset();
  ResetNotActivity();
  return true;
}

// The event carries this stream both as its subject and as its stream.
void DIOSTREAM::PostStreamEvent(uint32_t eventtype)
{
  DIOSTREAMXEVENT event(this, eventtype, DIOSTREAMXEVENT_FAMILY);
  event.SetDIOStream(this);
  PostEvent(&event);
}
