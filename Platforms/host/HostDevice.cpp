/*
 * Wraps Linux device descriptors for serial, I2C, SPI and USB enumeration. DeviceRead and
 * DeviceWrite first wait in WaitFor on the device and an optional wake descriptor from WakeOpen,
 * so another thread can cut a wait short with WakeSignal. Errors that mean the device vanished map
 * to DEVICE_GONE through Gone. Serial ports are set raw with termios, and SPI and I2C go through
 * their ioctls. USBListSysfs builds entries from a sysfs USB device folder given as root, reading
 * each attribute file as text.
 */
#include "HostDevice.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/spi/spidev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace host
{

int DeviceOpen(const char* path)
{
  if(!path || !*path) return kNoDevice;
  // The descriptor is non-blocking, so reads and writes never stall. Waiting is left to WaitFor.
  // O_NOCTTY keeps a serial port from becoming the controlling terminal.
  int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  return fd < 0 ? kNoDevice : fd;
}

bool DeviceClose(int fd)
{
  if(fd < 0) return false;
  return close(fd) == 0;
}

int WakeOpen()
{
  // An eventfd counter starting at 0: it is readable while the counter is above 0.
  int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd < 0 ? kNoDevice : fd;
}

void WakeSignal(int wake)
{
  if(wake < 0) return;
  uint64_t one = 1;
  // Adds 1 to the counter, which makes a pending or later WaitFor return.
  ssize_t ignored = write(wake, &one, sizeof(one));
  (void)ignored;
}

void WakeClear(int wake)
{
  if(wake < 0) return;
  uint64_t value = 0;
  // An eventfd read hands back the counter and zeroes it, so one read clears any number of
  // WakeSignal calls. At 0 the non-blocking read fails, and the failure is ignored.
  ssize_t ignored = read(wake, &value, sizeof(value));
  (void)ignored;
}

void WakeClose(int wake)
{
  if(wake >= 0) close(wake);
}

namespace
{

bool Gone(int error)
{
  return error == ENODEV || error == EIO || error == ENXIO || error == EPIPE || error == ECONNRESET ||
         error == ESHUTDOWN;
}

// Waits for the events on fd; DEVICE_OK when ready, else why not.
DeviceResult WaitFor(int fd, int wake, short events, int timeoutms)
{
  pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
  // A negative wake leaves the second slot out of the poll.
  nfds_t count = wake >= 0 ? 2 : 1;
  int result;
  do
    result = poll(fds, count, timeoutms < 0 ? -1 : timeoutms);
  while(result < 0 && errno == EINTR);
  if(result < 0) return DEVICE_ERROR;
  // The device slot is checked in order: invalid descriptor, wanted event, hang-up or error.
  // Anything else, including a wake with no device event, counts as DEVICE_TIMEOUT. The wake
  // counter is not cleared here, so later waits also return at once until WakeClear.
  if(fds[0].revents & POLLNVAL) return DEVICE_ERROR;
  if(fds[0].revents & events) return DEVICE_OK;
  if(fds[0].revents & (POLLHUP | POLLERR)) return DEVICE_GONE;
  return DEVICE_TIMEOUT;
}

}  // namespace

DeviceResult DeviceRead(int fd, int wake, uint8_t* buffer, size_t size, int timeoutms, size_t& got)
{
  got = 0;
  if(fd < 0 || !buffer || !size) return DEVICE_ERROR;
  DeviceResult ready = WaitFor(fd, wake, POLLIN, timeoutms);
  if(ready != DEVICE_OK) return ready;
  ssize_t result;
  do
    result = read(fd, buffer, size);
  while(result < 0 && errno == EINTR);
  if(result > 0)
  {
    got = (size_t)result;
    return DEVICE_OK;
  }
  // Readable with nothing to read: the other end has closed.
  if(result == 0) return DEVICE_GONE;
  // Readable yet EAGAIN reports DEVICE_OK with got 0, so the caller simply tries again.
  if(errno == EAGAIN || errno == EWOULDBLOCK) return DEVICE_OK;
  return Gone(errno) ? DEVICE_GONE : DEVICE_ERROR;
}

DeviceResult DeviceWrite(int fd, int wake, const uint8_t* buffer, size_t size, int timeoutms, size_t& put)
{
  put = 0;
  if(fd < 0 || !buffer || !size) return DEVICE_ERROR;
  DeviceResult ready = WaitFor(fd, wake, POLLOUT, timeoutms);
  if(ready != DEVICE_OK) return ready;
  // A socket whose peer has gone must report it, not raise SIGPIPE.
  ssize_t result;
  do
    result = send(fd, buffer, size, MSG_NOSIGNAL);
  while(result < 0 && errno == EINTR);
  // ENOTSOCK means a plain device or pipe, which is written with write instead.
  if(result < 0 && errno == ENOTSOCK)
  {
    do
      result = write(fd, buffer, size);
    while(result < 0 && errno == EINTR);
  }
  // A partial write is DEVICE_OK with put below size; the caller sends the rest.
  if(result >= 0)
  {
    put = (size_t)result;
    return DEVICE_OK;
  }
  if(errno == EAGAIN || errno == EWOULDBLOCK) return DEVICE_OK;
  return Gone(errno) ? DEVICE_GONE : DEVICE_ERROR;
}

namespace
{

speed_t SpeedOf(int baudrate)
{
  struct RATE
  {
    int baud;
    speed_t speed;
  };
  static const RATE rates[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                               {150, B150},       {200, B200},       {300, B300},       {600, B600},
                               {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                               {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                               {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
                               {576000, B576000}, {921600, B921600}, {1000000, B1000000}};
  for(const RATE& rate : rates)
    if(rate.baud == baudrate) return rate.speed;
  // 0 marks an unlisted rate. For example, 14400 is not in the table, so SerialConfigure refuses
  // it.
  return (speed_t)0;
}

}  // namespace

bool SerialConfigure(int fd, int baudrate, int databits, int parity, int stopbits, int flow)
{
  if(fd < 0) return false;
  termios settings{};
  if(tcgetattr(fd, &settings) != 0) return false;
  speed_t speed = SpeedOf(baudrate);
  if(!speed) return false;
  // Every change is made on the local copy and applied only by the final tcsetattr, so a refused
  // argument leaves the port as it was.
  cfmakeraw(&settings);
  cfsetispeed(&settings, speed);
  cfsetospeed(&settings, speed);
  settings.c_cflag &= ~(tcflag_t)CSIZE;
  switch(databits)
  {
    case 5: settings.c_cflag |= CS5; break;
    case 6: settings.c_cflag |= CS6; break;
    case 7: settings.c_cflag |= CS7; break;
    case 8: settings.c_cflag |= CS8; break;
    default: return false;
  }
  settings.c_cflag |= CREAD | CLOCAL;
  settings.c_cflag &= ~(tcflag_t)(PARENB | PARODD | CMSPAR);
  // Parity 0 none, 1 odd, 2 even, 3 mark (CMSPAR with PARODD), 4 space (CMSPAR alone).
  switch(parity)
  {
    case 0: break;
    case 1: settings.c_cflag |= PARENB | PARODD; break;
    case 2: settings.c_cflag |= PARENB; break;
    case 3: settings.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: settings.c_cflag |= PARENB | CMSPAR; break;
    default: return false;
  }
  if(stopbits < 0 || stopbits > 2) return false;
  // 0 gives one stop bit, while 1 and 2 both set CSTOPB.
  if(stopbits)
    settings.c_cflag |= CSTOPB;
  else
    settings.c_cflag &= ~(tcflag_t)CSTOPB;
  settings.c_cflag &= ~(tcflag_t)CRTSCTS;
  settings.c_iflag &= ~(tcflag_t)(IXON | IXOFF | IXANY);
  // Flow 0 none, 1 XON/XOFF in both directions, 2 RTS/CTS hardware handshake.
  switch(flow)
  {
    case 0: break;
    case 1: settings.c_iflag |= IXON | IXOFF; break;
    case 2: settings.c_cflag |= CRTSCTS; break;
    default: return false;
  }
  // Reads return at once with what has arrived, and waiting is left to WaitFor.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

bool SerialGetLine(int fd, int line, bool& level)
{
  level = false;
  int bits = 0;
  if(fd < 0 || ioctl(fd, TIOCMGET, &bits) != 0) return false;
  int mask = 0;
  switch(line)
  {
    case SERIAL_CTS: mask = TIOCM_CTS; break;
    case SERIAL_DSR: mask = TIOCM_DSR; break;
    case SERIAL_RING: mask = TIOCM_RNG; break;
    // RLSD is read from the carrier-detect bit.
    case SERIAL_RLSD: mask = TIOCM_CAR; break;
    case SERIAL_RTS: mask = TIOCM_RTS; break;
    case SERIAL_DTR: mask = TIOCM_DTR; break;
    default: return false;
  }
  level = (bits & mask) != 0;
  return true;
}

bool SerialSetLine(int fd, int line, bool level)
{
  // Only the RTS and DTR outputs can be driven; any other line gives mask 0 and false.
  int mask = line == SERIAL_RTS ? TIOCM_RTS : (line == SERIAL_DTR ? TIOCM_DTR : 0);
  if(fd < 0 || !mask) return false;
  // TIOCMBIS sets the bits in mask and TIOCMBIC clears them.
  return ioctl(fd, level ? TIOCMBIS : TIOCMBIC, &mask) == 0;
}

bool SerialFlush(int fd)
{
  return fd >= 0 && tcflush(fd, TCIOFLUSH) == 0;
}

bool I2CSetAddress(int fd, int address)
{
  // Only 7-bit addresses, 0 to 0x7F, are accepted.
  if(fd < 0 || address < 0 || address > 0x7F) return false;
  return ioctl(fd, I2C_SLAVE, (long)address) == 0;
}

long I2CWrite(int fd, const uint8_t* data, size_t size)
{
  if(fd < 0 || !data) return -1;
  ssize_t result;
  do
    result = write(fd, data, size);
  while(result < 0 && errno == EINTR);
  // The byte count or -1; a short transfer is returned as it is, with no retry.
  return (long)result;
}

long I2CRead(int fd, uint8_t* data, size_t size)
{
  if(fd < 0 || !data) return -1;
  ssize_t result;
  do
    result = read(fd, data, size);
  while(result < 0 && errno == EINTR);
  return (long)result;
}

int SPIOpen(const char* path, uint8_t mode, uint8_t bitsperword)
{
  int fd = DeviceOpen(path);
  if(fd < 0) return kNoDevice;
  // Bits 0 and 1 are the SPI clock mode, bit 2 sets chip-select active high and bit 3 sends the
  // least significant bit first. Example: mode 5 is clock mode 1 with chip-select high.
  uint8_t spimode = (uint8_t)((mode & 3) | ((mode & 4) ? SPI_CS_HIGH : 0) | ((mode & 8) ? SPI_LSB_FIRST : 0));
  uint8_t bits = bitsperword ? bitsperword : 8;
  if(ioctl(fd, SPI_IOC_WR_MODE, &spimode) != 0 || ioctl(fd, SPI_IOC_WR_BITS_PER_WORD, &bits) != 0)
  {
    // The descriptor is closed on a failed setting, so the caller gets either a fully set-up
    // device or kNoDevice.
    close(fd);
    return kNoDevice;
  }
  return fd;
}

bool SPITransfer(int fd, const uint8_t* sent, uint8_t* received, size_t size, uint8_t bitsperword)
{
  // The kernel's length field is 32 bits, so larger sizes are refused. One length serves both
  // directions, so both buffers need size bytes.
  if(fd < 0 || !sent || !received || !size || size > 0xFFFFFFFFu) return false;
  spi_ioc_transfer transfer{};
  transfer.tx_buf = (unsigned long)sent;
  transfer.rx_buf = (unsigned long)received;
  transfer.len = (uint32_t)size;
  transfer.bits_per_word = bitsperword ? bitsperword : 8;
  int result;
  do
    result = ioctl(fd, SPI_IOC_MESSAGE(1), &transfer);
  while(result < 0 && errno == EINTR);
  return result >= 0;
}

namespace
{

std::string ReadAttribute(const std::filesystem::path& folder, const char* name)
{
  std::ifstream file(folder / name);
  std::string value;
  if(!file) return value;
  // Only the first line is kept; trailing CR, LF and blanks are trimmed, and a missing file gives
  // an empty text.
  std::getline(file, value);
  while(!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ')) value.pop_back();
  return value;
}

unsigned Number(const std::string& text, int base)
{
  if(text.empty()) return 0;
  char* end = nullptr;
  unsigned long value = strtoul(text.c_str(), &end, base);
  // The whole text must parse, else 0. For example, "046d" in base 16 gives 1133, while "12x"
  // gives 0.
  return (end && *end == 0 && value <= 0xFFFFFFFFul) ? (unsigned)value : 0;
}

int Signed(const std::string& text)
{
  if(text.empty()) return -1;
  char* end = nullptr;
  long value = strtol(text.c_str(), &end, 10);
  // -1 for an empty, non-numeric, negative or million-plus value.
  return (end && *end == 0 && value >= 0 && value < 1000000) ? (int)value : -1;
}

std::string FindHidraw(const std::filesystem::path& folder)
{
  std::error_code error;
  std::filesystem::recursive_directory_iterator walk(folder, std::filesystem::directory_options::none, error);
  std::filesystem::recursive_directory_iterator end;
  // At most 256 entries are visited, and folders deeper than 3 levels are not entered, so a large
  // tree cannot stall the listing.
  for(int steps = 0; !error && walk != end && steps < 256; walk.increment(error), steps++)
  {
    if(walk.depth() > 3)
    {
      walk.disable_recursion_pending();
      continue;
    }
    std::string name = walk->path().filename().string();
    // The name must be longer than "hidraw" and sit in a folder named hidraw, so the folder itself
    // never matches.
    if(name.rfind("hidraw", 0) == 0 && name.size() > 6 && walk->path().parent_path().filename() == "hidraw")
      return name;
  }
  return std::string();
}

}  // namespace

bool USBListSysfs(const char* root, std::vector<USBEntry>& entries)
{
  entries.clear();
  if(!root) return false;
  std::error_code error;
  std::filesystem::path base(root);
  std::filesystem::directory_iterator walk(base, error);
  if(error) return false;
  std::vector<std::string> names;
  for(std::filesystem::directory_iterator end; walk != end; walk.increment(error))
  {
    // An iteration error stops the walk, yet the names found so far are still listed and true is
    // returned.
    if(error) break;
    std::string name = walk->path().filename().string();
    // Root hubs ("usb1" and so on) and entries not starting with a digit are left out.
    if(name.rfind("usb", 0) == 0) continue;
    if(name.empty() || name[0] < '0' || name[0] > '9') continue;
    names.push_back(name);
  }
  // The sort is by text, so "1-10" comes before "1-2".
  std::sort(names.begin(), names.end());

  for(const std::string& name : names)
  {
    USBEntry entry;
    entry.name = name;
    size_t colon = name.find(':');
    entry.isinterface = colon != std::string::npos;
    // An interface "1-1.4:1.0" takes its device attributes from "1-1.4", so ninterfaces and the
    // ids describe the whole device.
    std::string devicename = entry.isinterface ? name.substr(0, colon) : name;
    std::filesystem::path device = base / devicename;
    std::filesystem::path folder = base / name;

    entry.vendor = Number(ReadAttribute(device, "idVendor"), 16);
    entry.product = Number(ReadAttribute(device, "idProduct"), 16);
    entry.busnum = Signed(ReadAttribute(device, "busnum"));
    entry.devnum = Signed(ReadAttribute(device, "devnum"));
    entry.serial = ReadAttribute(device, "serial");
    entry.product_text = ReadAttribute(device, "product");
    entry.manufacturer = ReadAttribute(device, "manufacturer");
    entry.ninterfaces = Number(ReadAttribute(device, "bNumInterfaces"), 10);
    if(entry.isinterface)
    {
      entry.deviceclass = Number(ReadAttribute(folder, "bInterfaceClass"), 16);
      entry.interfacenumber = Number(ReadAttribute(folder, "bInterfaceNumber"), 16);
      entry.hidraw = FindHidraw(folder);
    }
    else
      entry.deviceclass = Number(ReadAttribute(folder, "bDeviceClass"), 16);

    // "B-P1.P2...Pn": the device sits on port Pn of the hub "B-P1...Pn-1",
    // or of the root hub "usbB" when the chain has one port.
    size_t dash = devicename.find('-');
    size_t dot = devicename.rfind('.');
    // Example: "1-1.4" has dash 1 and dot 3, so cut is 3, port 4 and hub "1-1". "1-2" has no dot,
    // so cut is the dash, port 2 and hub "usb1".
    size_t cut = (dot != std::string::npos && dash != std::string::npos && dot > dash) ? dot : dash;
    if(cut != std::string::npos)
    {
      entry.port = Signed(devicename.substr(cut + 1));
      std::string hub = (cut == dash) ? "usb" + devicename.substr(0, dash) : devicename.substr(0, cut);
      // hubdevnum is -1 when the hub folder or its devnum is missing.
      entry.hubdevnum = Signed(ReadAttribute(base / hub, "devnum"));
    }
    entries.push_back(entry);
  }
  return true;
}

}  // namespace host
