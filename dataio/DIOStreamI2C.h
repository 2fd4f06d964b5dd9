// The I2C bus stream: the configuration names the bus (by number or device
// path) and the chip's address on it; the stream carries register traffic
// over its byte buffers. Each Write is one bus write transaction; a write of
// a single byte sets the chip's register pointer and is followed by a
// one-byte read, whose answer lands in the input buffer. A platform subclass
// supplies the worker thread and the two bus transfers.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "DIOStream.h"
#include "base/XFSMachine.h"
#include "base/XString.h"

class XTHREAD;

// States of the bus streams' machine; event n leads to state n (3 is in the
// table but never raised).
enum DIOSTREAMBUSFSMSTATE
{
  DIOSTREAMBUSFSMSTATE_NONE = 0,
  DIOSTREAMBUSFSMSTATE_CONNECTED = 1,
  DIOSTREAMBUSFSMSTATE_WAITINGTOREAD = 2,
  DIOSTREAMBUSFSMSTATE_SENDINGDATA = 3,
  DIOSTREAMBUSFSMSTATE_DISCONNECTING = 4
};

// Fills the bus state table of a stream's machine.
void DIOStreamBusStates(XFSMACHINE& machine);

// Asks the system service for the hardware kind; false without one.
bool DIOStreamHardwareKind(int& kind, int& revision);

class DIOSTREAMI2CCONFIG : public DIOSTREAMCONFIG
{
 public:
  DIOSTREAMI2CCONFIG();
  ~DIOSTREAMI2CCONFIG() override;

  int GetPort() const { return port; }
  void SetPort(int value) { port = value; }
  XSTRING* GetLocalDeviceName() { return &devicename; }
  int GetLocalAddress() const { return localaddress; }
  void SetLocalAddress(int value) { localaddress = value; }
  int GetRemoteAddress() const { return remoteaddress; }
  void SetRemoteAddress(int value) { remoteaddress = value; }

  // The bus device path of the port on this kind of hardware: kind 1
  // "/dev/i2c-<port>", kind 4 "/dev/i2c-0" on revision 1 else "/dev/i2c-1";
  // other kinds leave the name as it is. False without a system service.
  bool SetLocalDeviceNameByPort();

 private:
  int port;
  XSTRING devicename;
  int localaddress;
  int remoteaddress;
};

class DIOSTREAMI2C : public DIOSTREAM, public XFSMACHINE
{
 public:
  DIOSTREAMI2C();
  ~DIOSTREAMI2C() override;

  DIOSTREAMCONFIG* GetConfig() override { return config; }
  bool SetConfig(DIOSTREAMCONFIG* newconfig) override;
  // Opens the bus (OpenBus), raises the connect event and starts the worker.
  bool Open() override;
  // Keeps each write as one bus transaction.
  unsigned int Write(const unsigned char* buffer, unsigned int size) override;
  bool Disconnect() override { return false; }
  // Ends the worker and closes the bus; the stream can be opened again.
  bool Close() override;

  // The two bus transfers: a write transaction of count bytes, and a read
  // of count bytes from the chip; the bytes moved, 0 in the base.
  virtual unsigned int TransferWrite(const unsigned char* data, unsigned int count) { return 0; }
  virtual unsigned int TransferRead(unsigned char* data, unsigned int count) { return 0; }

  bool ResetXBuffers() override;
  bool ResetOutXBuffer() override;

  XTHREAD* GetThread() { return thread; }

 protected:
  // The platform's device: opened at Open, closed at Close.
  virtual bool OpenBus() { return false; }
  virtual void CloseBus() {}

  // One worker turn: a pending event, else the queued transactions.
  void Turn();

  DIOSTREAMI2CCONFIG* config;
  XTHREAD* thread;

 private:
  // Sends the oldest whole transaction; false when the bus failed.
  bool SendOne(bool& sent);

  std::mutex messageslock;
  std::deque<unsigned int> messages;
};
