// Text forms of the serial and USB configurations, the Bluetooth channel
// look-up, and the PCA9685 prescale.
#include <gtest/gtest.h>

#include <string>

#include "dataio/DIODevice.h"
#include "dataio/DIOStreamBluetooth.h"
#include "dataio/DIOStreamUART.h"
#include "dataio/DIOStreamUSB.h"

namespace
{

// Builds the string from the buffer and its size, without relying on a terminator.
std::u16string Text(const XSTRING& text)
{
  return std::u16string(text.Get(), text.GetSize());
}

}  // namespace

// The text form is device, baud, data bits, parity letter, stop bits and flow control. Stop bits
// and flow control that are never set come back as one and NONE.
TEST(DIOStreamUARTConfig, TextFormRoundTrips)
{
  DIOSTREAMUARTCONFIG config;
  config.GetDeviceName()->Set(u"COM3");
  config.SetBaudRate(115200)->SetDataBits(8)->SetParity(DIOSTREAMUARTPARITY_NONE);
  XSTRING text;
  ASSERT_TRUE(config.GetToString(&text));
  // Stop bits and flow control were never set, yet they appear as 1 and NONE.
  EXPECT_EQ(Text(text), u"COM3,115200,8,N,1,NONE");

  DIOSTREAMUARTCONFIG back;
  ASSERT_TRUE(back.SetFromString(text.Get()));
  EXPECT_EQ(Text(*back.GetDeviceName()), u"COM3");
  EXPECT_EQ(back.GetBaudRate(), 115200);
  EXPECT_EQ(back.GetDataBits(), 8);
  EXPECT_EQ(back.GetParity(), DIOSTREAMUARTPARITY_NONE);
  EXPECT_EQ(back.GetStopBits(), DIOSTREAMUARTSTOPBITS_ONE);
  EXPECT_EQ(back.GetFlowControl(), DIOSTREAMUARTFLOWCONTROL_NONE);

  // Every value of every field goes out and comes back as itself, flow
  // control included (one numbering both ways).
  const char16_t* forms[] = {u"2,9600,7,E,2,XON/XOFF", u"/dev/ttyUSB0,57600,5,O,1.5,RTS/CTS",
                             u"7,300,6,M,1,NONE", u"ttyS1,1200,8,S,2,NONE"};
  for(const char16_t* form : forms)
  {
    DIOSTREAMUARTCONFIG one;
    // The failure message narrows the char16_t text to char so gtest can print it.
    ASSERT_TRUE(one.SetFromString(form)) << std::string(form, form + std::u16string(form).size());
    XSTRING out;
    ASSERT_TRUE(one.GetToString(&out));
    EXPECT_EQ(Text(out), std::u16string(form));
  }

  DIOSTREAMUARTCONFIG numbered;
  numbered.GetDeviceName()->Set(u"keep");
  // A number in the first field sets the port and leaves the device name alone. SOFT and HARD are
  // read as the two flow-control kinds.
  ASSERT_TRUE(numbered.SetFromString(u"2,9600,8,N,1,SOFT"));
  EXPECT_EQ(numbered.GetPort(), 2);
  EXPECT_EQ(Text(*numbered.GetDeviceName()), u"keep");
  EXPECT_EQ(numbered.GetFlowControl(), DIOSTREAMUARTFLOWCONTROL_SOFT);
  ASSERT_TRUE(numbered.SetFromString(u"2,9600,8,N,1,HARD"));
  EXPECT_EQ(numbered.GetFlowControl(), DIOSTREAMUARTFLOWCONTROL_HARD);
  // Lowercase "none" is accepted here, while lowercase "hard" is refused in the next test.
  ASSERT_TRUE(numbered.SetFromString(u"2,9600,8,N,1,none"));
  EXPECT_EQ(numbered.GetFlowControl(), DIOSTREAMUARTFLOWCONTROL_NONE);
}

TEST(DIOStreamUARTConfig, RefusesInvalidFields)
{
  struct CASE
  {
    int port, baud, bits, parity, stop, flow;
  };
  // Refused values: port 0, baud 0, data bits 9 or 4, parity 5, stop bits 3 and flow control 3.
  // The round-trip forms above accept data bits 5 to 8.
  const CASE bad[] = {{0, 9600, 8, 0, 0, 0}, {1, 0, 8, 0, 0, 0}, {1, 9600, 9, 0, 0, 0}, {1, 9600, 4, 0, 0, 0},
                      {1, 9600, 8, 5, 0, 0}, {1, 9600, 8, 0, 3, 0}, {1, 9600, 8, 0, 0, 3}};
  for(const CASE& c : bad)
  {
    DIOSTREAMUARTCONFIG config;
    config.SetPort(c.port)->SetBaudRate(c.baud)->SetDataBits(c.bits);
    config.SetParity((DIOSTREAMUARTPARITY)c.parity)->SetStopBits((DIOSTREAMUARTSTOPBITS)c.stop);
    config.SetFlowControl((DIOSTREAMUARTFLOWCONTROL)c.flow);
    XSTRING text;
    EXPECT_FALSE(config.GetToString(&text)) << c.port << " " << c.baud << " " << c.bits << " " << c.parity;
  }
  DIOSTREAMUARTCONFIG config;
  EXPECT_FALSE(config.GetToString(nullptr));
  EXPECT_FALSE(config.SetFromString(nullptr));

  // Also refused: lowercase parity, "1.0" stop bits, lowercase "hard", port 0, a missing field,
  // empty text, an empty device and a negative baud.
  const char16_t* texts[] = {u"COM1,0,8,N,1,NONE",   u"COM1,9600,9,N,1,NONE", u"COM1,9600,8,n,1,NONE",
                             u"COM1,9600,8,N,1.0,NONE", u"COM1,9600,8,N,1,hard", u"0,9600,8,N,1,NONE",
                             u"COM1,9600,8,N,1",      u"",                     u",9600,8,N,1,NONE",
                             u"COM1,-5,8,N,1,NONE"};
  for(const char16_t* text : texts)
  {
    DIOSTREAMUARTCONFIG one;
    EXPECT_FALSE(one.SetFromString(text)) << std::string(text, text + std::u16string(text).size());
  }
}

TEST(DIOStreamUSBConfig, TextFormRoundTripsAndRefuses)
{
  DIOSTREAMUSBCONFIG config;
  // Vendor and product are written as 0x plus four uppercase hex digits, and the class in decimal.
  config.SetVendorID(0x1234)->SetProductID(0xABCD)->SetClass(3);
  XSTRING text;
  ASSERT_TRUE(config.GetToString(&text));
  EXPECT_EQ(Text(text), u"0x1234,0xABCD,3");
  DIOSTREAMUSBCONFIG back;
  ASSERT_TRUE(back.SetFromString(text.Get()));
  EXPECT_EQ(back.GetVendorID(), 0x1234u);
  EXPECT_EQ(back.GetProductID(), 0xABCDu);
  EXPECT_EQ(back.GetClass(), 3u);

  DIOSTREAMUSBCONFIG noclass;
  noclass.SetVendorID(0x1234)->SetProductID(0xABCD);
  // Without a class the text form fails. Once a location is set it replaces vendor and product,
  // even when the vendor is 0.
  EXPECT_FALSE(noclass.GetToString(&text));
  noclass.GetLocation()->Set(u"Port_#0002.Hub_#0001");
  noclass.SetClass(3)->SetVendorID(0);
  ASSERT_TRUE(noclass.GetToString(&text));
  EXPECT_EQ(Text(text), u"Port_#0002.Hub_#0001,3");

  DIOSTREAMUSBCONFIG located;
  ASSERT_TRUE(located.SetFromString(u"Port_#0004.Hub_#0002,255"));
  EXPECT_EQ(Text(*located.GetLocation()), u"Port_#0004.Hub_#0002");
  EXPECT_EQ(located.GetClass(), 255u);
  // The location prefixes are matched regardless of case.
  ASSERT_TRUE(located.SetFromString(u"port_#0001.HUB_#0003,8"));
  EXPECT_EQ(located.GetClass(), 8u);

  // "Port_" without "Hub_" is read as vendor and product: a zero refuses,
  // and the zero is stored all the same.
  DIOSTREAMUSBCONFIG half;
  // "Port_#0001" without "Hub_" is parsed as vendor and product. The vendor becomes 0 and the call
  // fails, yet the 0 is kept.
  half.SetVendorID(7)->SetProductID(7);
  EXPECT_FALSE(half.SetFromString(u"Port_#0001,3"));
  EXPECT_EQ(half.GetVendorID(), 0u);
  EXPECT_FALSE(half.SetFromString(u"0x0000,0x1234,3"));
  EXPECT_FALSE(half.SetFromString(nullptr));
  EXPECT_FALSE(half.GetToString(nullptr));
}

TEST(DIOStreamBluetooth, ChannelLookUpTakesTheFirstNonZeroChannelOfTheClass)
{
  // Builds a service whose protocol slot i gets id 0x0100 + i and the given channel.
  auto service = [](uint32_t id, std::initializer_list<uint16_t> channels) {
    auto* one = new DIOSTREAMDEVICEBLUETOOTHSDPSERVICE();
    one->SetID(id);
    int index = 0;
    for(uint16_t channel : channels)
    {
      one->SetProtocol(index, 0x0100 + index, channel);
      index++;
    }
    return one;
  };
  DIOSTREAMDEVICEBLUETOOTH device;
  EXPECT_FALSE(device.DeleteAllServices());
  // With no services, every channel look-up gives -1.
  EXPECT_EQ(device.GetChannelSerialPort(), -1);
  EXPECT_FALSE(device.AddService(nullptr));
  device.AddService(service(0x1105, {0, 9}));
  device.AddService(service(0x1101, {0, 0}));
  device.AddService(service(0x1101, {0, 5}));
  device.AddService(service(0x11101, {7}));
  // The first 0x1101 service has only zero channels and is skipped, so the second one's channel 5
  // is used. Obex push takes channel 9 from the 0x1105 service.
  EXPECT_EQ(device.GetChannelSerialPort(), 5);
  EXPECT_EQ(device.GetChannelObexPush(), 9);
  EXPECT_EQ(device.GetChannelDialUpNetworking(), -1);
  EXPECT_EQ(device.GetChannelHumanInterfaceDevice(), -1);
  EXPECT_TRUE(device.DebugPrintInfo(nullptr));
  EXPECT_TRUE(device.DeleteAllServices());
  EXPECT_EQ(device.GetChannelSerialPort(), -1);

  // The protocol count never passes the sixteen slots.
  DIOSTREAMDEVICEBLUETOOTHSDPSERVICE big;
  // SetNProtocols holds the count between 0 and the sixteen slots.
  big.SetNProtocols(1000);
  EXPECT_EQ(big.GetNProtocols(), DIOSTREAMDEVICEBLUETOOTHSDPSERVICE_MAXPROTOCOLS);
  big.SetNProtocols(-3);
  EXPECT_EQ(big.GetNProtocols(), 0);
  // Index 16 is refused. Writing index 15 raises the count to 16.
  EXPECT_FALSE(big.SetProtocol(16, 1, 1));
  EXPECT_TRUE(big.SetProtocol(15, 1, 4));
  EXPECT_EQ(big.GetNProtocols(), 16);

  DIOSTREAMBLUETOOTHCONFIG config;
  EXPECT_EQ(config.GetType(), DIOSTREAMTYPE_BLUETOOTH);
  config.SetProperty(2, 44);
  EXPECT_EQ(config.GetProperty(2), 44);
  // A property never set, or a negative index, reads as 0.
  EXPECT_EQ(config.GetProperty(3), 0);
  EXPECT_EQ(config.GetProperty(-1), 0);
}

TEST(DIOPCA9685, PrescaleIsRoundedAndHeldToTheChipRange)
{
  struct CASE
  {
    float frequency;
    int prescale;
  };
  // round(25 MHz / 4096 / f - 1), held to 3..255 where it would wrap in a
  // byte (below about 24 Hz) or pass the chip's minimum.
  const CASE cases[] = {{60, 101}, {1526, 3}, {24, 253}, {50, 121}, {1, 255}, {10, 255}, {5000, 3}, {1000, 5}};
  // At 60 Hz, 25e6/4096 = 6103.5 and 6103.5/60 - 1 = 100.725, which rounds to 101. At 1526 Hz the
  // value is 3.0. At 5000 Hz it is about 0.22, held up to 3. At 10 Hz it is about 609, held down
  // to 255.
  for(const CASE& c : cases)
  {
    uint8_t prescale = 0;
    ASSERT_TRUE(DIOI2CPWMCONTROLERPCA9685::ComputePrescale(c.frequency, prescale)) << c.frequency;
    EXPECT_EQ(prescale, c.prescale) << c.frequency;
  }
  float estimate = 0;
  uint8_t prescale = 0;
  // The estimate is the prescale before rounding: 100.725 at 60 Hz.
  DIOI2CPWMCONTROLERPCA9685::ComputePrescale(60, prescale, &estimate);
  EXPECT_NEAR(estimate, 100.725f, 0.001f);
  // Zero, negative, NaN and infinite frequencies are refused.
  for(float bad : {0.0f, -60.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    EXPECT_FALSE(DIOI2CPWMCONTROLERPCA9685::ComputePrescale(bad, prescale)) << bad;
}
