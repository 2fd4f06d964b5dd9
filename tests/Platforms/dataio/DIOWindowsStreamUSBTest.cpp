// USB devices from a fake sysfs tree, the USB and serial streams over a
// pseudo-terminal, and the device waits of the host layer over a socket
// pair: bytes both ways, time-outs and hang-ups.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeDevices.h"
#include "NetFixture.h"
#include "Platforms/TempFolder.h"
#include "Platforms/Windows/DIOWindowsStreamUSB.h"
#include "Platforms/Windows/DIOWindowsStreamUSBLocalEnumDevices.h"
#include "Platforms/host/HostDevice.h"
#include "dataio/DIOStreamI2C.h"
#include "dataio/DIOStreamSPI.h"
#include "dataio/DIOStreamUART.h"
#include "dataio/DIOStreamUSB.h"

namespace
{


std::string Narrow(const XSTRING& text)
{
  std::string out;
  // Keeps only the low byte of each character, which is enough here because every text compared in
  // these tests is ASCII.
  for(uint32_t i = 0; i < text.GetSize(); i++) out += (char)text.Get()[i];
  return out;
}

std::string InText(DIOSTREAM& stream)
{
  // Copies the bytes already in the stream's input buffer. Nothing is taken out of the buffer, so
  // a later read still sees them.
  XBUFFER* buffer = stream.GetInXBuffer();
  return std::string((const char*)buffer->Get(), buffer->GetSize());
}

}  // namespace

// Adds nothing to NetFixture. The tests use its factories, which exist only while a test runs, and
// its bounded WaitFor.
class DIOWindowsUSB : public NetFixture
{
};

TEST_F(DIOWindowsUSB, EnumeratorReadsTheSysfsTree)
{
  TempFolder tree;
  std::string sys = tree / "sys", dev = tree / "dev";
  // The root hub is not among the expected records. Its devnum 1 is the Hub_# that the table
  // expects for ports on it (1-1, 1-3, 1-4), while hub 1-1's devnum 2 gives Hub_#0002 for 1-1.2.
  WriteAttributes(sys + "/usb1", {{"devnum", "1"}, {"busnum", "1"}, {"bDeviceClass", "09"}});
  // A hub on port 1 of the root hub.
  WriteAttributes(sys + "/1-1", {{"idVendor", "05e3"}, {"idProduct", "0608"}, {"bDeviceClass", "09"},
                                 {"bNumInterfaces", " 1"}, {"busnum", "1"}, {"devnum", "2"}, {"product", "USB2.0 Hub"}});
  // The hub's single interface gets no record of its own. It is folded into 1-1, which keeps class
  // 9.
  WriteAttributes(sys + "/1-1:1.0", {{"bInterfaceClass", "09"}, {"bInterfaceNumber", "00"}});
  // A composite device on port 2 of that hub: a HID interface with a
  // hidraw node and a mass-storage interface.
  WriteAttributes(sys + "/1-1.2", {{"idVendor", "1234"}, {"idProduct", "abcd"}, {"bDeviceClass", "00"},
                                   {"bNumInterfaces", " 2"}, {"busnum", "1"}, {"devnum", "5"},
                                   {"serial", "SN42"}, {"product", "Test Pad"}});
  WriteAttributes(sys + "/1-1.2:1.0", {{"bInterfaceClass", "03"}, {"bInterfaceNumber", "00"}});
  // The expected resource of 1-1.2:1.0 is the name of this last folder taken under the dev root
  // (dev + "/hidraw3"). The mass-storage interface has no such folder and keeps the device node.
  WriteAttributes(sys + "/1-1.2:1.0/0003:1234:ABCD.0001/hidraw/hidraw3", {{"dev", "243:3"}});
  WriteAttributes(sys + "/1-1.2:1.1", {{"bInterfaceClass", "08"}, {"bInterfaceNumber", "01"}});
  // A one-interface device: it takes its interface's class and hidraw node.
  WriteAttributes(sys + "/1-3", {{"idVendor", "046d"}, {"idProduct", "c077"}, {"bDeviceClass", "00"},
                                 {"bNumInterfaces", " 1"}, {"busnum", "1"}, {"devnum", "3"}, {"manufacturer", "Logi"}});
  WriteAttributes(sys + "/1-3:1.0", {{"bInterfaceClass", "03"}, {"bInterfaceNumber", "00"}});
  WriteAttributes(sys + "/1-3:1.0/0003:046D:C077.0002/hidraw/hidraw0", {{"dev", "243:0"}});
  // Two HID interfaces of one device: one location, one class, one record.
  WriteAttributes(sys + "/1-4", {{"idVendor", "4444"}, {"idProduct", "0001"}, {"bDeviceClass", "00"},
                                 {"bNumInterfaces", " 2"}, {"busnum", "1"}, {"devnum", "7"}});
  WriteAttributes(sys + "/1-4:1.0", {{"bInterfaceClass", "03"}, {"bInterfaceNumber", "00"}});
  // Only 1-4:1.1 appears in the expected list. 1-4:1.0 has no record of its own.
  WriteAttributes(sys + "/1-4:1.1", {{"bInterfaceClass", "03"}, {"bInterfaceNumber", "01"}});

  DIOSTREAMENUMDEVICES* made = DIOFACTORY::GetInstance()->CreateStreamEnumDevices(DIOSTREAMENUMTYPE_USB_LOCAL);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), DIOSTREAMENUMTYPE_USB_LOCAL);
  // The factory returns the base type, and SetRoots is reached only through this cast.
  auto* usb = static_cast<DIOWINDOWSSTREAMUSBLOCALENUMDEVICES*>(made);
  // Points the search at the temporary sys and dev folders, so the result depends only on the tree
  // written above.
  usb->SetRoots(sys.c_str(), dev.c_str());
  ASSERT_TRUE(usb->Search());

  // Serial falls back to the device name when there is no serial attribute (1-1, 1-3, 1-4).
  // Description is the product, else the manufacturer, else empty.
  struct WANT
  {
    std::string name, location;
    unsigned vendor, product, deviceclass;
    std::string serial, resource, parent, description;
  };
  // Example: 1-1.2 has busnum 1 and devnum 5, which gives dev + "/bus/usb/001/005". Its interface
  // records copy its vendor, product and serial, and name it as their parent.
  const std::vector<WANT> wanted = {
      {"1-1", "Port_#0001.Hub_#0001", 0x05e3, 0x0608, 9, "1-1", dev + "/bus/usb/001/002", "", "USB2.0 Hub"},
      {"1-1.2", "Port_#0002.Hub_#0002", 0x1234, 0xabcd, 0, "SN42", dev + "/bus/usb/001/005", "", "Test Pad"},
      {"1-1.2:1.0", "Port_#0002.Hub_#0002", 0x1234, 0xabcd, 3, "SN42", dev + "/hidraw3", "1-1.2", "Test Pad"},
      {"1-1.2:1.1", "Port_#0002.Hub_#0002", 0x1234, 0xabcd, 8, "SN42", dev + "/bus/usb/001/005", "1-1.2", "Test Pad"},
      {"1-3", "Port_#0003.Hub_#0001", 0x046d, 0xc077, 3, "1-3", dev + "/hidraw0", "", "Logi"},
      {"1-4", "Port_#0004.Hub_#0001", 0x4444, 0x0001, 0, "1-4", dev + "/bus/usb/001/007", "", ""},
      {"1-4:1.1", "Port_#0004.Hub_#0001", 0x4444, 0x0001, 3, "1-4", dev + "/bus/usb/001/007", "1-4", ""},
  };
  XVECTOR<DIOSTREAMDEVICE*>* devices = usb->GetDevices();
  // The size is checked first, so the indexed loop below cannot run past the list.
  ASSERT_EQ(devices->GetSize(), wanted.size());
  for(size_t index = 0; index < wanted.size(); index++)
  {
    auto* device = static_cast<DIOSTREAMDEVICEUSB*>(devices->Get((uint32_t)index));
    const WANT& want = wanted[index];
    EXPECT_EQ(Narrow(*device->GetName()), want.name);
    EXPECT_EQ(device->GetType(), DIOSTREAMDEVICETYPE_USB);
    EXPECT_EQ(Narrow(*device->GetLocation()), want.location) << want.name;
    EXPECT_EQ(device->GetVendorID(), want.vendor) << want.name;
    EXPECT_EQ(device->GetProductID(), want.product) << want.name;
    EXPECT_EQ(device->GetClass(), want.deviceclass) << want.name;
    EXPECT_EQ(Narrow(*device->GetSerial()), want.serial) << want.name;
    EXPECT_EQ(Narrow(*device->GetResource()), want.resource) << want.name;
    EXPECT_EQ(Narrow(*device->GetParentID()), want.parent) << want.name;
    EXPECT_EQ(Narrow(*device->GetDescription()), want.description) << want.name;
  }

  // The configuration's device is found by vendor, product and class, or by
  // location and class.
  DIOSTREAMUSBCONFIG config;
  // The fields are vendor, product and class. Only 1-1.2:1.0 matches: the device record 1-1.2 has
  // class 0 and 1-1.2:1.1 has class 8. The upper-case ABCD still matches the lower-case attribute.
  ASSERT_TRUE(config.SetFromString(u"0x1234,0xABCD,3"));
  DIOSTREAMDEVICEUSB* found = usb->FindDevice(&config);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(Narrow(*found->GetName()), "1-1.2:1.0");
  // No record with vendor 0x1234 and product 0xABCD has class 2, so the search finds nothing.
  config.SetClass(2);
  EXPECT_EQ(usb->FindDevice(&config), nullptr);
  DIOSTREAMUSBCONFIG placed;
  // Location plus class. 1-4:1.1 also has class 3, but its location is Port_#0004, so only 1-3
  // fits.
  ASSERT_TRUE(placed.SetFromString(u"Port_#0003.Hub_#0001,3"));
  found = usb->FindDevice(&placed);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(Narrow(*found->GetName()), "1-3");

  // A missing tree lists nothing.
  usb->SetRoots((tree / "none").c_str(), dev.c_str());
  // A failed search also empties the list: the seven earlier records are not kept.
  EXPECT_FALSE(usb->Search());
  EXPECT_EQ(usb->GetDevices()->GetSize(), 0u);
  EXPECT_TRUE(DIOFACTORY::GetInstance()->DeleteStreamEnumDevices(made));
}

TEST_F(DIOWindowsUSB, StreamMovesBytesBothWaysAndReportsAHangUp)
{
  PTY pty;
  ASSERT_FALSE(pty.path.empty());
  DIOSTREAMUSBCONFIG config;
  config.GetDevicePath()->Set(pty.path.c_str());
  DIOSTREAM* stream = DIOFACTORY::GetInstance()->CreateStreamIO(&config);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->GetType(), DIOSTREAMTYPE_USB);
  auto* usb = static_cast<DIOWINDOWSSTREAMUSB*>(stream);
  // Default time-outs in milliseconds. The hang-up and close checks below are measured against
  // these 3000 ms.
  EXPECT_EQ(usb->GetReadTimeout(), 3000);
  EXPECT_EQ(usb->GetWriteTimeout(), 3000);
  EXPECT_FALSE(usb->IsOpen());
  // Subscribed before Open, so the connected event cannot be posted before anyone listens.
  EVENTRECORDER events(stream, {DIOSTREAMXEVENTTYPE_CONNECTED, DIOSTREAMXEVENTTYPE_DISCONNECTED});

  ASSERT_TRUE(stream->Open());
  EXPECT_TRUE(usb->IsOpen());
  ASSERT_TRUE(stream->WaitToConnected(5));
  ASSERT_TRUE(WaitFor([&] { return events.Has(DIOSTREAMXEVENTTYPE_CONNECTED); }));

  ASSERT_TRUE(stream->WriteStr("ping\n"));
  // Waits for five bytes, the length of "ping\n", for at most the default 5000 ms.
  EXPECT_EQ(pty.Receive(5), "ping\n");
  pty.Send("pong\n");
  XSTRING line;
  ASSERT_TRUE(stream->ReadStr(line, 5));
  // The line comes back without its newline.
  EXPECT_EQ(Narrow(line), "pong");

  // The far end goes away: status 0 and the disconnected event, well
  // before the read time-out could pass twice.
  auto start = std::chrono::steady_clock::now();
  // Closes both the master and the held slave descriptor, so the stream's side sees the line go
  // away.
  pty.HangUp();
  // The 7000 ms bound leaves room past the 6 s limit below. A detection that only waits out two
  // read time-outs then fails on the time check rather than here.
  ASSERT_TRUE(WaitFor([&] { return stream->IsDisconnected(); }, 7000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  ASSERT_TRUE(WaitFor([&] { return events.Has(DIOSTREAMXEVENTTYPE_DISCONNECTED); }));
  EXPECT_FALSE(usb->IsOpen());
  // Close answers false because the stream was already disconnected, yet the handle is reset to
  // kNoDevice.
  EXPECT_FALSE(stream->Close()) << "it was no longer connected";
  EXPECT_EQ(usb->GetHandle(), host::kNoDevice) << "the device is closed all the same";
  EXPECT_TRUE(DIOFACTORY::GetInstance()->DeleteStreamIO(stream));

  // A path that does not open is refused.
  DIOSTREAMUSBCONFIG missing;
  missing.GetDevicePath()->Set(u"/nonexistent/hidraw9");
  // Built directly rather than by the factory: SetConfig alone is enough to try an open.
  DIOWINDOWSSTREAMUSB nothing;
  nothing.SetConfig(&missing);
  EXPECT_FALSE(nothing.Open());
  EXPECT_EQ(nothing.GetConnectStatus(), DIOSTREAMSTATUS_DISCONNECTED);
}

TEST_F(DIOWindowsUSB, CloseCutsAWaitingReadShort)
{
  PTY pty;
  DIOSTREAMUSBCONFIG config;
  config.GetDevicePath()->Set(pty.path.c_str());
  DIOWINDOWSSTREAMUSB stream;
  stream.SetConfig(&config);
  ASSERT_TRUE(stream.Open());
  ASSERT_TRUE(stream.WaitToConnected(5));
  // Let the worker settle into its 3 s read wait, then close.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(stream.Close());
  // 1500 ms is half of the 3000 ms read time-out. A close that waited out the worker's read would
  // take longer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  // And it opens again.
  ASSERT_TRUE(stream.Open());
  ASSERT_TRUE(stream.WaitToConnected(5));
  pty.Send("again");
  // The count asked for is five, the length of "again".
  ASSERT_TRUE(stream.WaitToFilledReadingBuffer(5, 5));
  EXPECT_EQ(InText(stream), "again");
}

TEST_F(DIOWindowsUSB, DeviceWaitsOverASocketPair)
{
  int pair[2];
  // The descriptors are non-blocking, so any wait below comes from the time-out given to
  // DeviceRead or DeviceWrite, not from the socket.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
  uint8_t block[16];
  size_t moved = 0;
  // The second argument is -1 here; later calls pass the wake descriptor in that place. moved is
  // set by each call to the byte count of that call.
  EXPECT_EQ(host::DeviceWrite(pair[0], -1, (const uint8_t*)"abc", 3, 3000, moved), host::DEVICE_OK);
  EXPECT_EQ(moved, 3u);
  EXPECT_EQ(host::DeviceRead(pair[1], -1, block, sizeof(block), 3000, moved), host::DEVICE_OK);
  EXPECT_EQ(std::string((char*)block, moved), "abc");
  EXPECT_EQ(host::DeviceWrite(pair[1], -1, (const uint8_t*)"xy", 2, 3000, moved), host::DEVICE_OK);
  EXPECT_EQ(host::DeviceRead(pair[0], -1, block, sizeof(block), 3000, moved), host::DEVICE_OK);
  EXPECT_EQ(std::string((char*)block, moved), "xy");

  // Nothing to read: a time-out, or the wake descriptor ends the wait.
  EXPECT_EQ(host::DeviceRead(pair[1], -1, block, sizeof(block), 30, moved), host::DEVICE_TIMEOUT);
  int wake = host::WakeOpen();
  // Signalled before the read starts, so the 3000 ms wait ends at once. That wake is reported as
  // DEVICE_TIMEOUT, not as data.
  host::WakeSignal(wake);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(host::DeviceRead(pair[1], wake, block, sizeof(block), 3000, moved), host::DEVICE_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  host::WakeClose(wake);

  // The peer hangs up: reading and writing report it.
  close(pair[0]);
  // With the peer closed, both reading and writing report DEVICE_GONE rather than a time-out.
  EXPECT_EQ(host::DeviceRead(pair[1], -1, block, sizeof(block), 3000, moved), host::DEVICE_GONE);
  EXPECT_EQ(host::DeviceWrite(pair[1], -1, (const uint8_t*)"z", 1, 3000, moved), host::DEVICE_GONE);
  close(pair[1]);
  // A descriptor of -1 gives DEVICE_ERROR, which is kept apart from DEVICE_GONE.
  EXPECT_EQ(host::DeviceRead(-1, -1, block, sizeof(block), 10, moved), host::DEVICE_ERROR);
}

TEST_F(DIOWindowsUSB, SerialStreamOnlyWhenDeviceStreamsAreEnabled)
{
  DIOWINDOWSFACTORY factory;
  DIOSTREAMUARTCONFIG uart;
  DIOSTREAMI2CCONFIG i2c;
  DIOSTREAMSPICONFIG spi;
  // With device streams off, the factory refuses all three configuration kinds: UART, I2C and SPI.
  factory.SetDeviceStreams(false);
  for(DIOSTREAMCONFIG* config : {(DIOSTREAMCONFIG*)&uart, (DIOSTREAMCONFIG*)&i2c, (DIOSTREAMCONFIG*)&spi})
    EXPECT_EQ(factory.CreateStreamIO(config), nullptr) << config->GetType();

  PTY pty;
  // (A pseudo-terminal keeps no parity bits, so the line here has none.)
  std::string text = pty.path + ",115200,8,N,2,NONE";
  XSTRING form(text.c_str());
  // SetFromString takes the XSTRING's characters, hence the conversion from the std::string.
  ASSERT_TRUE(uart.SetFromString(form.Get()));
  factory.SetDeviceStreams(true);
  DIOSTREAM* stream = factory.CreateStreamIO(&uart);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->GetType(), DIOSTREAMTYPE_UART);
  ASSERT_TRUE(stream->Open());
  ASSERT_TRUE(stream->WaitToConnected(5));

  termios settings{};
  // Terminal settings belong to the device, so reading them through the held slave descriptor
  // shows what the stream's open set.
  ASSERT_EQ(tcgetattr(pty.holder, &settings), 0);
  EXPECT_EQ(cfgetospeed(&settings), (speed_t)B115200);
  EXPECT_EQ(settings.c_cflag & CSIZE, (tcflag_t)CS8);
  EXPECT_TRUE(settings.c_cflag & CSTOPB);
  // Canonical mode is off: bytes arrive as they come, not line by line.
  EXPECT_FALSE(settings.c_lflag & ICANON);

  ASSERT_TRUE(stream->WriteStr("AT\r"));
  EXPECT_EQ(pty.Receive(3), "AT\r");
  pty.Send("OK\r\n");
  XSTRING line;
  ASSERT_TRUE(stream->ReadStr(line, 5));
  // Both the \r and the \n of "OK\r\n" are expected to be dropped.
  EXPECT_EQ(Narrow(line), "OK");
  pty.HangUp();
  ASSERT_TRUE(WaitFor([&] { return stream->IsDisconnected(); }, 7000));
  EXPECT_TRUE(factory.DeleteStreamIO(stream));

  // A baud rate the line does not have refuses the open.
  PTY other;
  DIOSTREAMUARTCONFIG odd;
  odd.GetDeviceName()->Set(other.path.c_str());
  // 12345 is not one of the termios speed constants, so Open must fail.
  odd.SetBaudRate(12345);
  DIOWINDOWSSTREAMUART refused;
  refused.SetConfig(&odd);
  EXPECT_FALSE(refused.Open());
}
