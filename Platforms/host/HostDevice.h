// Host device files: character devices (USB device nodes, hidraw, serial
// ports, pseudo-terminals, I2C buses) opened by path, read and written with
// time-outs through poll, serial line settings through termios, the I2C
// chip address through i2c-dev, and the USB tree of sysfs.
// Plain C++: no framework types. A descriptor of -1 means "none".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host
{

constexpr int kNoDevice = -1;

// Outcome of a device wait, read or write.
enum DeviceResult
{
  DEVICE_OK = 0,       // bytes moved (possibly 0 when the device had none)
  DEVICE_TIMEOUT = 1,  // nothing within the time-out, or woken
  DEVICE_GONE = 2,     // the device went away or the peer hung up
  DEVICE_ERROR = 3     // any other failure
};

// Opens for reading and writing, non-blocking, no controlling terminal,
// close-on-exec; kNoDevice on failure.
int DeviceOpen(const char* path);
bool DeviceClose(int fd);

// A wake-up descriptor that interrupts the waits below (eventfd).
int WakeOpen();
void WakeSignal(int wake);
void WakeClear(int wake);
void WakeClose(int wake);

// Waits at most timeoutms (and until the wake descriptor, when not -1, is
// signalled) for the device to be readable, then reads up to size bytes.
DeviceResult DeviceRead(int fd, int wake, uint8_t* buffer, size_t size, int timeoutms, size_t& got);
// Waits at most timeoutms for room, then writes up to size bytes.
DeviceResult DeviceWrite(int fd, int wake, const uint8_t* buffer, size_t size, int timeoutms, size_t& put);

// Serial line settings: raw bytes, the baud rate, 5 to 8 data bits, parity
// 0 none 1 odd 2 even 3 mark 4 space, stop bits 0 one 1 one and a half
// (taken as two) 2 two, flow 0 none 1 XON/XOFF 2 RTS/CTS. False when the
// descriptor is not a terminal or a value is not supported.
bool SerialConfigure(int fd, int baudrate, int databits, int parity, int stopbits, int flow);
// Modem lines; false when the device has none.
bool SerialGetLine(int fd, int line, bool& level);
bool SerialSetLine(int fd, int line, bool level);
bool SerialFlush(int fd);
// Line ids for the two calls above.
enum SerialLine
{
  SERIAL_CTS = 1,
  SERIAL_DSR = 2,
  SERIAL_RING = 3,
  SERIAL_RLSD = 4,
  SERIAL_RTS = 5,
  SERIAL_DTR = 6
};

// Points the i2c-dev descriptor at the chip address (7 bits).
bool I2CSetAddress(int fd, int address);
// One write or read transaction on an i2c-dev descriptor (blocking; the
// bus driver bounds it). The bytes moved, -1 on failure.
long I2CWrite(int fd, const uint8_t* data, size_t size);
long I2CRead(int fd, uint8_t* data, size_t size);

// Opens an spidev file and sets its mode byte (clock mode, chip select
// polarity, bit order) and word size; kNoDevice when the file is no SPI
// device or refuses the settings.
int SPIOpen(const char* path, uint8_t mode, uint8_t bitsperword);
// One full-duplex transfer of size bytes; false on failure.
bool SPITransfer(int fd, const uint8_t* sent, uint8_t* received, size_t size, uint8_t bitsperword);

// One USB device or interface folder of the sysfs tree.
struct USBEntry
{
  std::string name;          // folder name: "1-1.2" or "1-1.2:1.0"
  bool isinterface = false;  // the name holds ':'
  unsigned vendor = 0, product = 0;
  unsigned deviceclass = 0;     // bDeviceClass, or bInterfaceClass of an interface
  unsigned interfacenumber = 0;
  unsigned ninterfaces = 0;
  int busnum = -1, devnum = -1;
  int port = -1;            // last port of the chain
  int hubdevnum = -1;       // device number of the hub the device is on
  std::string serial, product_text, manufacturer;
  std::string hidraw;       // "hidrawN" under an interface, else empty
};

// Lists the folders of a sysfs USB devices folder (usually
// /sys/bus/usb/devices), root hubs ("usbN") excluded, in name order.
bool USBListSysfs(const char* root, std::vector<USBEntry>& entries);

}  // namespace host
