// Serial ports: the configuration with its one-line text form
// ("COM3,115200,8,N,1,NONE"), the stream base a platform serial stream
// implements, and the base of the serial-port enumerator.
#pragma once

#include <cstdint>

#include "DIOStream.h"
#include "DIOStreamEnumDevices.h"
#include "base/XString.h"

class XTIMER;

enum DIOSTREAMUARTPARITY : int32_t
{
  DIOSTREAMUARTPARITY_NONE = 0,
  DIOSTREAMUARTPARITY_ODD = 1,
  DIOSTREAMUARTPARITY_EVEN = 2,
  DIOSTREAMUARTPARITY_MARK = 3,
  DIOSTREAMUARTPARITY_SPACE = 4
};

enum DIOSTREAMUARTSTOPBITS : int32_t
{
  DIOSTREAMUARTSTOPBITS_ONE = 0,
  DIOSTREAMUARTSTOPBITS_ONEANDAHALF = 1,
  DIOSTREAMUARTSTOPBITS_TWO = 2
};

// One numbering in both directions of the text form: 1 is software flow
// control ("XON/XOFF", also read as "SOFT"), 2 hardware ("RTS/CTS", "HARD").
enum DIOSTREAMUARTFLOWCONTROL : int32_t
{
  DIOSTREAMUARTFLOWCONTROL_NONE = 0,
  DIOSTREAMUARTFLOWCONTROL_SOFT = 1,
  DIOSTREAMUARTFLOWCONTROL_HARD = 2
};

// Longest text field of the text form, in characters.
#define DIOSTREAMUARTCONFIG_MAXFIELD 256

class DIOSTREAMUARTCONFIG : public DIOSTREAMCONFIG
{
 public:
  DIOSTREAMUARTCONFIG();
  ~DIOSTREAMUARTCONFIG() override;

  int GetPort() const { return port; }
  DIOSTREAMUARTCONFIG* SetPort(int value)
  {
    port = value;
    return this;
  }
  // Used instead of the port number when not empty.
  XSTRING* GetDeviceName() { return &devicename; }
  int GetBaudRate() const { return baudrate; }
  DIOSTREAMUARTCONFIG* SetBaudRate(int value)
  {
    baudrate = value;
    return this;
  }
  int GetDataBits() const { return databits; }
  DIOSTREAMUARTCONFIG* SetDataBits(int value)
  {
    databits = value;
    return this;
  }
  DIOSTREAMUARTPARITY GetParity() const { return parity; }
  DIOSTREAMUARTCONFIG* SetParity(DIOSTREAMUARTPARITY value)
  {
    parity = value;
    return this;
  }
  DIOSTREAMUARTSTOPBITS GetStopBits() const { return stopbits; }
  DIOSTREAMUARTCONFIG* SetStopBits(DIOSTREAMUARTSTOPBITS value)
  {
    stopbits = value;
    return this;
  }
  DIOSTREAMUARTFLOWCONTROL GetFlowControl() const { return flowcontrol; }
  DIOSTREAMUARTCONFIG* SetFlowControl(DIOSTREAMUARTFLOWCONTROL value)
  {
    flowcontrol = value;
    return this;
  }

  // "port-or-name,baud,databits,parity,stopbits,flow"; false at the first
  // invalid field (the text is then partly written).
  bool GetToString(XSTRING* text);
  // Reads that form; false at the first invalid field (fields read before
  // it stay set).
  bool SetFromString(const XCHAR* text);

 private:
  int port;
  XSTRING devicename;
  int baudrate;
  int databits;
  DIOSTREAMUARTPARITY parity;
  DIOSTREAMUARTSTOPBITS stopbits;
  DIOSTREAMUARTFLOWCONTROL flowcontrol;
};

// The serial stream base; the platform stream opens the port, applies the
// line settings and moves the bytes.
class DIOSTREAMUART : public DIOSTREAM
{
 public:
  DIOSTREAMUART();
  ~DIOSTREAMUART() override;

  DIOSTREAMCONFIG* GetConfig() override { return config; }
  bool SetConfig(DIOSTREAMCONFIG* newconfig) override;
  DIOSTREAMSTATUS GetConnectStatus() override = 0;
  bool Open() override = 0;
  bool Disconnect() override { return false; }
  bool Close() override = 0;

  // Applies the configuration's line settings to the open port.
  virtual bool Config() = 0;
  // Reads or writes the port directly, past the buffers; the byte count.
  virtual unsigned int ReadDirect(unsigned char* buffer, unsigned int size) = 0;
  virtual unsigned int WriteDirect(const unsigned char* buffer, unsigned int size) = 0;
  // Levels of the modem input lines.
  virtual bool GetCTS() { return false; }
  virtual bool GetDSR() { return false; }
  virtual bool GetRing() { return false; }
  virtual bool GetRLSD() { return false; }
  // Drives the modem output lines.
  virtual bool SetRTS(bool on) { return false; }
  virtual bool SetDTR(bool on) { return false; }
  // Drops what the port holds unread and unsent.
  virtual bool CleanBuffers() { return false; }

  XTIMER* GetTimer() { return timer; }

 protected:
  DIOSTREAMUARTCONFIG* config;
  XTIMER* timer;
};

// The serial ports of this machine; the platform enumerator fills the list.
class DIOSTREAMUARTLOCALENUMDEVICES : public DIOSTREAMENUMDEVICES
{
 public:
  DIOSTREAMUARTLOCALENUMDEVICES();
  ~DIOSTREAMUARTLOCALENUMDEVICES() override;

  bool IsSearching() override { return searching; }

 protected:
  bool searching;
};
