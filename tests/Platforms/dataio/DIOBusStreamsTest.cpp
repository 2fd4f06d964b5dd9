// The SPI master through recorded pins, the I2C stream's transactions and
// the PCA9685 controller against an in-process register-file chip.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "FakeI2CBus.h"
#include "NetFixture.h"
#include "Platforms/TempFolder.h"
#include "Platforms/Windows/DIOWindowsStreamBus.h"
#include "TraceRecorder.h"
#include "dataio/DIODevice.h"
#include "dataio/DIOStreamSPI.h"

namespace
{

enum
{
  CLOCK = 1,
  DATAIN = 2,
  DATAOUT = 3,
  CHIPSELECT = 4
};

// Pins that remember their levels; the chip answers on data-in with what
// data-out carries (an echo), and every data-out level at a rising clock
// edge is recorded.
class RECORDINGGPIO : public DIOGPIO
{
 public:
  bool SetMode(int pin, bool input) override
  {
    std::lock_guard<std::mutex> guard(lock);
    modes.push_back({pin, input});
    return true;
  }
  bool Get(int pin) override
  {
    std::lock_guard<std::mutex> guard(lock);
    return pin == DATAIN ? (invert ? !levels[DATAOUT] : levels[DATAOUT]) : levels[pin];
  }
  bool Set(int pin, bool level) override
  {
    std::lock_guard<std::mutex> guard(lock);
    if(pin == CLOCK && level && !levels[CLOCK]) sampled.push_back(levels[DATAOUT] ? 1 : 0);
    if(pin == CLOCK && level != levels[CLOCK]) edges++;
    levels[pin] = level;
    if(pin == CHIPSELECT) selects.push_back(level);
    return true;
  }
  std::vector<int> Sampled()
  {
    std::lock_guard<std::mutex> guard(lock);
    return sampled;
  }

  std::mutex lock;
  bool levels[8] = {};
  bool invert = false;
  int edges = 0;
  std::vector<int> sampled;
  std::vector<bool> selects;
  std::vector<std::pair<int, bool>> modes;
};

struct SPISETUP
{
  DIOSTREAMSPICONFIG config;
  RECORDINGGPIO gpio;
  DIOWINDOWSSTREAMSPI stream;

  explicit SPISETUP(uint8_t mode, uint8_t bits = 8)
  {
    config.SetDirectAccess(true);
    config.SetPins(CLOCK, DATAIN, DATAOUT, CHIPSELECT);
    config.SetSPIMode(mode);
    config.SetNBitsWord(bits);
    stream.SetConfig(&config);
    stream.SetGPIO(&gpio);
  }
};

std::vector<uint8_t> Bytes(XBUFFER* buffer)
{
  return std::vector<uint8_t>(buffer->Get(), buffer->Get() + buffer->GetSize());
}

}  // namespace

class DIOBusStreams : public NetFixture
{
};

TEST_F(DIOBusStreams, SPIMasterClocksBitsInTheOrderOfTheMode)
{
  struct CASE
  {
    uint8_t mode;
    std::vector<int> bits;
  };
  // 0xA5 = 1010 0101: the same sequence from either end.
  const CASE cases[] = {{0, {1, 0, 1, 0, 0, 1, 0, 1}}, {DIOSTREAMSPI_MODE_LSBFIRST, {1, 0, 1, 0, 0, 1, 0, 1}}};
  for(const CASE& c : cases)
  {
    SPISETUP setup(c.mode);
    ASSERT_TRUE(setup.stream.Open());
    setup.gpio.sampled.clear();
    setup.gpio.edges = 0;
    uint8_t out[1] = {0xA5}, in[1] = {0};
    ASSERT_TRUE(setup.stream.TransferBuffer(in, out, 1));
    EXPECT_EQ(setup.gpio.sampled, c.bits) << (int)c.mode;
    EXPECT_EQ(setup.gpio.edges, 16) << "one clock pulse per bit";
    EXPECT_EQ(in[0], 0xA5) << "the echo comes back";
    setup.stream.Close();
  }

  // 0x35 is not symmetric: most significant first 0,0,1,1,0,1,0,1; least
  // significant first the reverse. The answer is put together the same way.
  SPISETUP msb(0), lsb(DIOSTREAMSPI_MODE_LSBFIRST);
  for(SPISETUP* setup : {&msb, &lsb})
  {
    ASSERT_TRUE(setup->stream.Open());
    setup->gpio.sampled.clear();
    uint8_t out[1] = {0x35}, in[1] = {0};
    ASSERT_TRUE(setup->stream.TransferBuffer(in, out, 1));
    EXPECT_EQ(in[0], 0x35);
    setup->stream.Close();
  }
  EXPECT_EQ(msb.gpio.sampled, (std::vector<int>{0, 0, 1, 1, 0, 1, 0, 1}));
  EXPECT_EQ(lsb.gpio.sampled, (std::vector<int>{1, 0, 1, 0, 1, 1, 0, 0}));

  // Received bits are kept as they arrive, not as they were sent.
  SPISETUP inverted(0);
  inverted.gpio.invert = true;
  ASSERT_TRUE(inverted.stream.Open());
  uint8_t out[1] = {0xA5}, in[1] = {0};
  ASSERT_TRUE(inverted.stream.TransferBuffer(in, out, 1));
  EXPECT_EQ(in[0], 0x5A);
}

TEST_F(DIOBusStreams, SPIWordsChipSelectAndWorker)
{
  // 16-bit words: 0x12 0x34 leave as 0x1234, most significant bit first.
  SPISETUP wide(0, 16);
  ASSERT_TRUE(wide.stream.Open());
  wide.gpio.sampled.clear();
  uint8_t out[2] = {0x12, 0x34}, in[2] = {0, 0};
  ASSERT_TRUE(wide.stream.TransferBuffer(in, out, 2));
  EXPECT_EQ(wide.gpio.sampled, (std::vector<int>{0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0}));
  EXPECT_EQ(in[0], 0x12);
  EXPECT_EQ(in[1], 0x34);
  EXPECT_FALSE(wide.stream.TransferBuffer(in, out, 1)) << "half a word";

  // Chip select active high: high while open, low after; clock mode 2
  // idles high; the pin directions are set at Open.
  SPISETUP high(DIOSTREAMSPI_MODE_CSHIGH | 2);
  ASSERT_TRUE(high.stream.Open());
  EXPECT_TRUE(high.gpio.levels[CHIPSELECT]);
  EXPECT_TRUE(high.gpio.levels[CLOCK]);
  EXPECT_EQ(high.gpio.modes, (std::vector<std::pair<int, bool>>{{CHIPSELECT, false}, {DATAOUT, false}, {CLOCK, false}, {DATAIN, true}}));
  high.stream.Close();
  EXPECT_FALSE(high.gpio.levels[CHIPSELECT]);
  SPISETUP low(0);
  ASSERT_TRUE(low.stream.Open());
  EXPECT_FALSE(low.gpio.levels[CHIPSELECT]);
  low.stream.Close();
  EXPECT_TRUE(low.gpio.levels[CHIPSELECT]);

  // The worker exchanges what is written; the answer lands in the input
  // buffer, unless the configuration is write only.
  SPISETUP worker(0);
  ASSERT_TRUE(worker.stream.Open());
  EXPECT_TRUE(worker.stream.IsConnected());
  const uint8_t bytes[3] = {0xA5, 0x00, 0xFF};
  EXPECT_EQ(worker.stream.Write(bytes, 3), 3u);
  ASSERT_TRUE(worker.stream.WaitToFilledReadingBuffer(3, 5));
  EXPECT_EQ(Bytes(worker.stream.GetInXBuffer()), (std::vector<uint8_t>{0xA5, 0x00, 0xFF}));

  SPISETUP writeonly(0);
  writeonly.config.SetOnlyWrite(true);
  ASSERT_TRUE(writeonly.stream.Open());
  writeonly.stream.Write(bytes, 3);
  ASSERT_TRUE(writeonly.stream.WaitToFlushOutXBuffer(5));
  EXPECT_TRUE(writeonly.stream.GetInXBuffer()->IsEmpty());
}

TEST_F(DIOBusStreams, FailingSPITransferDisconnectsAndReports)
{
  TRACERECORDER trace;
  // No pin service: every transfer fails.
  DIOSTREAMSPICONFIG config;
  config.SetDirectAccess(true);
  config.SetPins(CLOCK, DATAIN, DATAOUT, CHIPSELECT);
  DIOWINDOWSSTREAMSPI stream;
  stream.SetConfig(&config);
  ASSERT_TRUE(stream.Open());
  const uint8_t bytes[2] = {1, 2};
  stream.Write(bytes, 2);
  ASSERT_TRUE(WaitFor([&] { return stream.IsDisconnected(); }));
  EXPECT_EQ(stream.GetOutXBuffer()->GetSize(), 2u) << "the unsent bytes stay";
  EXPECT_TRUE(trace.Has(u"SPI transfer failed on "));
}

TEST_F(DIOBusStreams, SPIDeviceNamesFollowTheHardwareKind)
{
  // Outside pin mode the stream needs its spidev file: a missing one or a
  // file that is no SPI device refuses the open.
  TempFolder folder;
  TempFolder::WriteText(folder / "plain", "x");
  for(std::string path : {std::string("/nonexistent/spidev0.0"), folder / "plain"})
  {
    DIOSTREAMSPICONFIG file;
    file.GetLocalDeviceName()->Set(path.c_str());
    DIOWINDOWSSTREAMSPI stream;
    stream.SetConfig(&file);
    EXPECT_FALSE(stream.Open()) << path;
    EXPECT_FALSE(stream.IsConnected());
  }

  // The platform system reports kind 1.
  DIOSTREAMI2CCONFIG i2c;
  i2c.SetPort(1);
  ASSERT_TRUE(i2c.SetLocalDeviceNameByPort());
  EXPECT_EQ(std::u16string(i2c.GetLocalDeviceName()->Get()), u"/dev/i2c-1");
  DIOSTREAMSPICONFIG spi;
  spi.SetPort(1);
  ASSERT_TRUE(spi.SetLocalDeviceNameByPort());
  EXPECT_EQ(std::u16string(spi.GetLocalDeviceName()->Get()), u"/dev/spi1");
}

TEST_F(DIOBusStreams, PCA9685WritesTheRegistersOfTheController)
{
  FAKEI2CBUS bus;
  DIOI2CPWMCONTROLERPCA9685 controller;
  // Nothing reaches the bus before initialisation.
  EXPECT_FALSE(controller.SetPWM(2, 0, 1200));
  EXPECT_FALSE(controller.SetPWMFrequency(60));
  EXPECT_EQ(bus.factory.created, 0);
  EXPECT_TRUE(bus.chip.Writes().empty());

  bus.chip.SetRegister(0, 0x55);
  ASSERT_TRUE(controller.Ini(u"/dev/i2c-1", 0x40, 5));
  EXPECT_EQ(bus.factory.lastbus, u"/dev/i2c-1");
  EXPECT_EQ(bus.factory.lastaddress, 0x40);
  using W = std::vector<std::vector<unsigned char>>;
  EXPECT_EQ(bus.chip.Writes(), (W{{0x00, 0x00}})) << "initialisation clears MODE1";

  bus.chip.ClearWrites();
  ASSERT_TRUE(controller.SetPWM(2, 0, 1200));
  EXPECT_EQ(bus.chip.Writes(), (W{{14, 0x00}, {15, 0x00}, {16, 0xB0}, {17, 0x04}}));

  // The prescaler: MODE1 read, asleep without restart, PRE_SCALE, MODE1
  // back, then restart.
  bus.chip.SetRegister(0, 0xA1);
  bus.chip.ClearWrites();
  ASSERT_TRUE(controller.SetPWMFrequency(60));
  EXPECT_EQ(bus.chip.Writes(), (W{{0x00}, {0x00, 0x31}, {0xFE, 101}, {0x00, 0xA1}, {0x00, 0xA1}}));
  EXPECT_EQ(bus.chip.Register(0xFE), 101);

  // Refused values never reach the bus; counts are held to 12 bits.
  bus.chip.ClearWrites();
  EXPECT_FALSE(controller.SetPWMFrequency(0));
  EXPECT_FALSE(controller.SetPWMFrequency(-10));
  EXPECT_FALSE(controller.SetPWM(16, 0, 10));
  EXPECT_FALSE(controller.SetPWM(-1, 0, 10));
  EXPECT_TRUE(bus.chip.Writes().empty());
  ASSERT_TRUE(controller.SetPWM(0, -5, 152400));
  EXPECT_EQ(bus.chip.OffCount(0), 4095);
  EXPECT_EQ(bus.chip.Register(6) | (bus.chip.Register(7) << 8), 0);

  uint8_t value = 0;
  ASSERT_TRUE(controller.ReadRegister(0xFE, value));
  EXPECT_EQ(value, 101);

  // A write without waiting is still one transaction of its own.
  bus.chip.ClearWrites();
  ASSERT_TRUE(controller.SetPWM(1, 0x123, 0x456, false));
  ASSERT_TRUE(controller.GetStream()->WaitToFlushOutXBuffer(5));
  EXPECT_EQ(bus.chip.Writes(), (W{{10, 0x23}, {11, 0x01}, {12, 0x56}, {13, 0x04}}));

  controller.End();
  EXPECT_FALSE(controller.IsInitialized());
  EXPECT_FALSE(controller.SetPWM(0, 0, 1));
}

TEST_F(DIOBusStreams, PlatformWithoutBusStreamsLeavesTheControllerIdle)
{
  DIOWINDOWSFACTORY factory;
  factory.SetDeviceStreams(false);
  DIOFACTORY* previous = DIOFACTORY::GetInstance();
  DIOFACTORY::SetInstance(&factory);
  DIOI2CPWMCONTROLERPCA9685 controller;
  EXPECT_FALSE(controller.Ini(u"/dev/i2c-1", 0x40, 10));
  EXPECT_FALSE(controller.SetPWM(0, 0, 100));
  EXPECT_FALSE(controller.SetPWMFrequency(60));
  DIOFACTORY::SetInstance(previous);
}

TEST_F(DIOBusStreams, I2CFailureDisconnectsAndReports)
{
  TRACERECORDER trace;
  FAKEI2CBUS bus;
  DIOI2CPWMCONTROLERPCA9685 controller;
  ASSERT_TRUE(controller.Ini(u"/dev/i2c-1", 0x40, 1));
  DIOSTREAM* stream = controller.GetStream();
  EVENTRECORDER events(stream, {DIOSTREAMXEVENTTYPE_DISCONNECTED});
  bus.chip.failing = true;
  EXPECT_FALSE(controller.SetPWM(0, 0, 100));
  ASSERT_TRUE(WaitFor([&] { return stream->IsDisconnected(); }));
  ASSERT_TRUE(WaitFor([&] { return events.Has(DIOSTREAMXEVENTTYPE_DISCONNECTED); }));
  EXPECT_TRUE(trace.Has(u"I2C transfer failed on /dev/i2c-1"));

  // The platform's own I2C stream: a bus that does not exist refuses the
  // open at once.
  DIOWINDOWSFACTORY factory;
  factory.SetDeviceStreams(true);
  DIOFACTORY* previous = DIOFACTORY::GetInstance();
  DIOFACTORY::SetInstance(&factory);
  DIOI2CPWMCONTROLERPCA9685 nobus;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(nobus.Ini(u"/nonexistent/i2c-9", 0x40, 10));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_NE(nobus.GetStream(), nullptr);
  EXPECT_EQ(nobus.GetStream()->GetType(), DIOSTREAMTYPE_I2C);
  DIOFACTORY::SetInstance(previous);
}
