// DIOSTREAM: the abstract byte stream of every transport. It owns an input
// buffer (bytes received, not yet read) and an output buffer (bytes written,
// not yet sent); the concrete stream's worker moves bytes between them and
// its device or socket, sets the connection status and posts the stream
// events. DIOSTREAMCONFIG describes a stream before it exists; the data-I/O
// factory makes the stream from it.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/XBuffer.h"
#include "base/XEvent.h"
#include "base/XString.h"
#include "base/XSubject.h"

class XTIMER;
class XMUTEX;

enum DIOSTREAMTYPE : int32_t
{
  DIOSTREAMTYPE_UNKNOWN = 0,
  DIOSTREAMTYPE_UART = 1,
  DIOSTREAMTYPE_USB = 2,
  DIOSTREAMTYPE_ICMP = 3,
  DIOSTREAMTYPE_UDP = 4,
  DIOSTREAMTYPE_TCPIP = 5,
  DIOSTREAMTYPE_BLUETOOTH = 6,
  DIOSTREAMTYPE_SPI = 7,
  DIOSTREAMTYPE_I2C = 8
};

enum DIOSTREAMMODE : int32_t
{
  DIOSTREAMMODE_NONE = 0,
  DIOSTREAMMODE_SERVER = 1,
  DIOSTREAMMODE_CLIENT = 3
};

enum DIOSTREAMSTATUS : int32_t
{
  DIOSTREAMSTATUS_DISCONNECTED = 0,
  DIOSTREAMSTATUS_CONNECTED = 1,
  DIOSTREAMSTATUS_GETTINGCONNECTION = 2
};

#define DIOSTREAMXEVENT_FAMILY 0x3000

enum DIOSTREAMXEVENTTYPE : uint32_t
{
  DIOSTREAMXEVENTTYPE_GETTINGCONNECTION = 0x3001,
  DIOSTREAMXEVENTTYPE_CONNECTED = 0x3002,
  DIOSTREAMXEVENTTYPE_DISCONNECTED = 0x3003
};

// Kind of the last failure a concrete stream records.
enum DIOSTREAMERROR : int32_t
{
  DIOSTREAMERROR_NONE = 0,
  DIOSTREAMERROR_UNKNOWN = 1,
  DIOSTREAMERROR_URLNOTVALID = 2,
  DIOSTREAMERROR_ADDRINUSE = 3
};

// Default cap of each stream buffer: a peer that sends faster than the user
// reads cannot grow memory past it.
#define DIOSTREAM_DEFAULTMAXBUFFERSIZE (16u * 1024u * 1024u)

class DIOSTREAMCONFIG : public XSUBJECT
{
 public:
  DIOSTREAMCONFIG();
  ~DIOSTREAMCONFIG() override;

  DIOSTREAMTYPE GetType() const { return type; }
  DIOSTREAMMODE GetMode() const { return mode; }
  // Returns the configuration itself so that calls can be chained.
  DIOSTREAMCONFIG* SetMode(DIOSTREAMMODE newmode)
  {
    mode = newmode;
    return this;
  }
  bool IsServer() const { return mode == DIOSTREAMMODE_SERVER; }

 protected:
  DIOSTREAMTYPE type;
  DIOSTREAMMODE mode;
};

class DIOSTREAM;

class DIOSTREAMXEVENT : public XEVENT
{
 public:
  DIOSTREAMXEVENT(XSUBJECT* subject, uint32_t type, uint32_t family = DIOSTREAMXEVENT_FAMILY)
      : XEVENT(subject, type, family), stream(nullptr)
  {
  }
  ~DIOSTREAMXEVENT() override { stream = nullptr; }

  DIOSTREAM* GetDIOStream() const { return stream; }
  void SetDIOStream(DIOSTREAM* value) { stream = value; }

 private:
  DIOSTREAM* stream;
};

class DIOSTREAM : public XSUBJECT
{
 public:
  DIOSTREAM();
  ~DIOSTREAM() override;

  DIOSTREAM(const DIOSTREAM&) = delete;
  DIOSTREAM& operator=(const DIOSTREAM&) = delete;

  virtual DIOSTREAMCONFIG* GetConfig() = 0;
  virtual bool SetConfig(DIOSTREAMCONFIG* config) = 0;
  virtual DIOSTREAMSTATUS GetConnectStatus() { return (DIOSTREAMSTATUS)status.load(); }
  virtual bool Open() = 0;
  // Takes up to size bytes from the front of the input buffer.
  virtual unsigned int Read(unsigned char* buffer, unsigned int size);
  // Appends the bytes to the output buffer; size on success, else 0.
  virtual unsigned int Write(const unsigned char* buffer, unsigned int size);
  virtual bool WaitToFilledReadingBuffer(int size, int timeout);
  virtual bool Disconnect() { return false; }
  virtual bool Close() = 0;
  virtual XTIMER* GetXTimerConnection() { return timerconnection; }
  virtual XTIMER* GetXTimerNotActivity() { return timernotactivity; }
  virtual unsigned int GetNBytesRead() { return nbytesread.load(); }
  virtual unsigned int GetNBytesWrite() { return nbyteswrite.load(); }

  DIOSTREAMTYPE GetType() const { return type; }
  void SetType(DIOSTREAMTYPE value) { type = value; }
  DIOSTREAMERROR GetLastDIOError() const { return (DIOSTREAMERROR)lasterror.load(); }
  void SetLastDIOError(DIOSTREAMERROR error) { lasterror = error; }

  bool IsConnected() { return GetConnectStatus() == DIOSTREAMSTATUS_CONNECTED; }
  bool IsDisconnected() { return GetConnectStatus() == DIOSTREAMSTATUS_DISCONNECTED; }

  // Seconds; true once status 1 (connected) or 0 (disconnected) is reached.
  // Waiting for the connection gives up at once on status 0.
  bool WaitToConnected(int timeout);
  bool WaitToDisconnected(int timeout);

  // Reads as many bytes as the buffer's size asks for; the buffer is cut to
  // what came. Returns the buffer's new size.
  int Read(XBUFFER& buffer);
  unsigned int Write(XBUFFER& buffer);

  // One line from the input buffer: it ends at LF or CR, and one following
  // LF or CR is taken with it; the end characters are not kept. False while
  // no whole line is buffered (the partial line stays).
  bool ReadStr(XSTRING& line);
  // Retries until a line comes or timeout seconds pass, sleeping 1 ms
  // between tries.
  bool ReadStr(XSTRING& line, int timeout);
  // Into a zeroed 8-bit buffer of at least size bytes; the line is cut to
  // size - 1 bytes.
  bool ReadStr(char* line, unsigned int size);

  // 8-bit text without terminator (wide text keeps each character's low
  // byte); no line end is added.
  bool WriteStr(const char* text);
  bool WriteStr(const XCHAR* text);
  bool WriteStr(XSTRING& text);

  virtual bool ResetXBuffers();
  virtual bool ResetInXBuffer();
  virtual bool ResetOutXBuffer();

  bool IsFlushOutXBuffer();
  bool IsFlushXBuffers();
  // Seconds (-1: no limit); on time-out the unsent (and for the second the
  // unread) bytes are dropped.
  bool WaitToFlushOutXBuffer(int timeout);
  bool WaitToFlushXBuffers(int timeout);

  bool ResetConnectionStatistics();

  XBUFFER* GetInXBuffer() { return inbuffer; }
  XBUFFER* GetOutXBuffer() { return outbuffer; }

  bool IsBlockRead() const { return blockread.load(); }
  void SetBlockRead(bool value) { blockread = value; }
  bool IsBlockWrite() const { return blockwrite.load(); }
  void SetBlockWrite(bool value) { blockwrite = value; }

  // Cap of each buffer in bytes: a Write that would pass it is refused, and
  // the workers stop receiving (TCP) or drop datagrams (UDP, ICMP) while the
  // input buffer is full.
  unsigned int GetMaxBufferSize() const { return maxbuffersize.load(); }
  void SetMaxBufferSize(unsigned int value) { maxbuffersize = value ? value : 1; }
  // Bytes the input buffer may still take before it reaches the cap.
  unsigned int GetInXBufferRoom();

 protected:
  // Posts one stream event (type 0x3001..0x3003) carrying this stream.
  void PostStreamEvent(uint32_t eventtype);
  void SetStatus(DIOSTREAMSTATUS value) { status = value; }
  void AddNBytesRead(unsigned int n) { nbytesread += n; }
  void AddNBytesWrite(unsigned int n) { nbyteswrite += n; }
  void ResetNotActivity();

  XBUFFER* inbuffer;
  XBUFFER* outbuffer;
  DIOSTREAMTYPE type;
  std::atomic<int> status;
  std::atomic<int> lasterror;
  XTIMER* timerconnection;
  XTIMER* timernotactivity;
  XTIMER* timerwait;
  XMUTEX* mutex;
  std::atomic<bool> blockread;
  std::atomic<bool> blockwrite;
  std::atomic<unsigned int> nbytesread;
  std::atomic<unsigned int> nbyteswrite;
  std::atomic<unsigned int> maxbuffersize;

 private:
  enum DIOSTREAMWAIT
  {
    DIOSTREAMWAIT_INPUT,
    DIOSTREAMWAIT_FLUSHOUT,
    DIOSTREAMWAIT_FLUSHBOTH
  };
  bool WaitForBuffers(int timeout, DIOSTREAMWAIT kind, int size);
};
