// An in-process I2C chip (a file of 256 registers with a register pointer)
// behind an I2C stream, and a data-I/O factory that hands out that stream
// for I2C configurations (and counts how often it did). Every write
// transaction is recorded in order.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "Platforms/Windows/DIOWindowsFactory.h"
#include "base/XFactory.h"
#include "base/XThread.h"
#include "dataio/DIOStreamI2C.h"

class FAKEI2CCHIP
{
 public:
  FAKEI2CCHIP() : registers{}, pointer(0) {}

  unsigned int Write(const unsigned char* data, unsigned int count)
  {
    std::lock_guard<std::mutex> guard(lock);
    if(failing) return 0;
    writes.emplace_back(data, data + count);
    if(!count) return 0;
    pointer = data[0];
    if(count > 1) registers[pointer] = data[1];
    return count;
  }
  unsigned int Read(unsigned char* data, unsigned int count)
  {
    std::lock_guard<std::mutex> guard(lock);
    for(unsigned int index = 0; index < count; index++) data[index] = registers[pointer];
    return count;
  }
  uint8_t Register(int index)
  {
    std::lock_guard<std::mutex> guard(lock);
    return registers[index & 0xFF];
  }
  void SetRegister(int index, uint8_t value)
  {
    std::lock_guard<std::mutex> guard(lock);
    registers[index & 0xFF] = value;
  }
  std::vector<std::vector<unsigned char>> Writes()
  {
    std::lock_guard<std::mutex> guard(lock);
    return writes;
  }
  void ClearWrites()
  {
    std::lock_guard<std::mutex> guard(lock);
    writes.clear();
  }
  // The 12-bit off count of a PCA9685 channel.
  int OffCount(int channel) { return Register(8 + 4 * channel) | (Register(9 + 4 * channel) << 8); }
  // While set, every write transaction fails (the chip does not answer).
  std::atomic<bool> failing{false};

 private:
  std::mutex lock;
  uint8_t registers[256];
  uint8_t pointer;
  std::vector<std::vector<unsigned char>> writes;
};

class FAKEI2CSTREAM : public DIOSTREAMI2C
{
 public:
  explicit FAKEI2CSTREAM(FAKEI2CCHIP* chip) : chip(chip)
  {
    if(xfactory) thread = xfactory->Create_Thread(13, u"FAKEI2CSTREAM", Worker, this);
  }
  ~FAKEI2CSTREAM() override
  {
    Close();
    if(thread && xfactory) xfactory->Delete_Thread(13, thread);
    thread = nullptr;
  }
  unsigned int TransferWrite(const unsigned char* data, unsigned int count) override { return chip->Write(data, count); }
  unsigned int TransferRead(unsigned char* data, unsigned int count) override { return chip->Read(data, count); }

 protected:
  bool OpenBus() override { return chip != nullptr; }

 private:
  static void Worker(void* param) { static_cast<FAKEI2CSTREAM*>(param)->Turn(); }
  FAKEI2CCHIP* chip;
};

class FAKEI2CFACTORY : public DIOWINDOWSFACTORY
{
 public:
  explicit FAKEI2CFACTORY(FAKEI2CCHIP* chip) : chip(chip) {}
  DIOSTREAM* CreateStreamIO(DIOSTREAMCONFIG* config) override
  {
    if(!config || config->GetType() != DIOSTREAMTYPE_I2C) return DIOWINDOWSFACTORY::CreateStreamIO(config);
    created++;
    auto* i2c = static_cast<DIOSTREAMI2CCONFIG*>(config);
    lastbus = std::u16string(i2c->GetLocalDeviceName()->Get());
    lastaddress = i2c->GetRemoteAddress();
    DIOSTREAM* stream = new FAKEI2CSTREAM(chip);
    stream->SetType(config->GetType());
    stream->SetConfig(config);
    return stream;
  }

  int created = 0;
  std::u16string lastbus;
  int lastaddress = -1;

 private:
  FAKEI2CCHIP* chip;
};

// Installs the fake factory as the global data-I/O factory while it lives.
class FAKEI2CBUS
{
 public:
  FAKEI2CBUS() : factory(&chip)
  {
    previous = DIOFACTORY::GetInstance();
    DIOFACTORY::SetInstance(&factory);
  }
  ~FAKEI2CBUS() { DIOFACTORY::SetInstance(previous); }

  FAKEI2CCHIP chip;
  FAKEI2CFACTORY factory;

 private:
  DIOFACTORY* previous;
};
