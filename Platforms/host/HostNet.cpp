// Host network layer over BSD sockets.
#include "HostNet.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <map>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{

namespace
{

// Each thread keeps its own last error, so SocketLastError reports what that thread's latest
// recording call left; successful calls reset it only where they write None.
thread_local SocketError lasterror = SocketError::None;

// Sends never raise SIGPIPE (MSG_NOSIGNAL), and SIGPIPE is ignored once for
// any other path that writes to a closed socket.
void IgnoreSigPipe()
{
  // A function-local static is initialised once even across threads, so the signal disposition
  // changes at most once per process.
  static const bool done = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

void Record(int error)
{
  // Sorts errno into three classes: address in use, would-block (which includes a connect still in
  // progress), and everything else.
  if(error == EADDRINUSE)
    lasterror = SocketError::AddressInUse;
  else if(error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS)
    lasterror = SocketError::WouldBlock;
  else
    lasterror = SocketError::Other;
}

bool MakeAddress(const char* ip, uint16_t port, sockaddr_in& address)
{
  address = sockaddr_in{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // A null or empty ip means any local address; SocketConnect and SocketSendTo refuse that before
  // calling here, so only SocketBind uses it.
  if(!ip || !ip[0])
  {
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    return true;
  }
  // False for text that is not a dotted IPv4 address, such as a host name.
  return inet_pton(AF_INET, ip, &address.sin_addr) == 1;
}

void AddressText(const sockaddr_in& address, char* ip)
{
  if(!ip) return;
  // The buffer must hold INET_ADDRSTRLEN (16) bytes; on failure it becomes an empty string.
  if(!inet_ntop(AF_INET, &address.sin_addr, ip, INET_ADDRSTRLEN)) ip[0] = 0;
}

int OpenSocket(int type, int protocol)
{
  IgnoreSigPipe();
  // Every socket is non-blocking and close-on-exec from the start.
  int fd = socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol);
  if(fd < 0)
  {
    Record(errno);
    return kNoSocket;
  }
  lasterror = SocketError::None;
  return fd;
}

bool SetIntOption(int socket, int level, int option, int value)
{
  if(socket < 0) return false;
  if(setsockopt(socket, level, option, &value, sizeof(value)) != 0)
  {
    Record(errno);
    return false;
  }
  return true;
}

uint16_t InternetChecksum(const uint8_t* data, size_t size)
{
  uint32_t sum = 0;
  size_t index = 0;
  // Adds the data as 16-bit words, first byte as the low half; an odd last byte is added alone.
  for(; index + 1 < size; index += 2) sum += (uint32_t)data[index] | ((uint32_t)data[index + 1] << 8);
  if(index < size) sum += data[index];
  // Folding brings the carries back in: a sum of 0x1FFFE becomes 0xFFFF, whose complement is
  // 0x0000.
  sum = (sum >> 16) + (sum & 0xFFFF);
  sum += sum >> 16;
  return (uint16_t)(~sum & 0xFFFF);
}

std::string ReadSysfsLine(const std::string& path)
{
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if(fd < 0) return std::string();
  char text[256];
  // One read of up to 255 bytes, terminated after what came; trailing newlines, carriage returns
  // and spaces are trimmed, so "1\n" gives "1".
  ssize_t got = read(fd, text, sizeof(text) - 1);
  close(fd);
  if(got <= 0) return std::string();
  text[got] = 0;
  std::string line(text);
  while(!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

bool PathExists(const std::string& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// One datagram with its sender; with control room, the time to live that
// comes as ancillary data. Bytes, -2 when nothing waits, -1 on an error.
long ReceiveMessage(int socket, uint8_t* buffer, size_t size, sockaddr_in& address, uint8_t* control,
                    size_t controlsize, bool& truncated, int* ttl)
{
  iovec part{buffer, size};
  msghdr message{};
  message.msg_name = &address;
  message.msg_namelen = sizeof(address);
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = control ? controlsize : 0;
  ssize_t got;
  do
  {
    // MSG_DONTWAIT keeps this from waiting even on a socket without O_NONBLOCK; EINTR retries.
    got = recvmsg(socket, &message, MSG_DONTWAIT);
  } while(got < 0 && errno == EINTR);
  if(got < 0)
  {
    Record(errno);
    return (lasterror == SocketError::WouldBlock) ? -2 : -1;
  }
  // MSG_TRUNC means the datagram was longer than the buffer and its tail was dropped.
  truncated = (message.msg_flags & MSG_TRUNC) != 0;
  // The time to live is copied only from an IP_TTL item large enough for an int; with none, ttl
  // keeps the caller's value.
  if(control && ttl)
    for(cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item))
      if(item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_TTL && item->cmsg_len >= CMSG_LEN(sizeof(int)))
        memcpy(ttl, CMSG_DATA(item), sizeof(int));
  return (long)got;
}

}  // namespace

SocketError SocketLastError()
{
  return lasterror;
}

int TCPSocketOpen()
{
  return OpenSocket(SOCK_STREAM, IPPROTO_TCP);
}

int UDPSocketOpenNonBlocking()
{
  return OpenSocket(SOCK_DGRAM, IPPROTO_UDP);
}

int ICMPSocketOpen(bool& pingsocket)
{
  pingsocket = false;
  int fd = OpenSocket(SOCK_RAW, IPPROTO_ICMP);
  // When a raw ICMP socket cannot be opened, a datagram ping socket is tried, and pingsocket tells
  // ICMPSocketReceive which reply format to expect.
  if(fd != kNoSocket) return fd;
  fd = ICMPPingSocketOpen();
  if(fd == kNoSocket) return kNoSocket;
  pingsocket = true;
  return fd;
}

int ICMPPingSocketOpen()
{
  int fd = OpenSocket(SOCK_DGRAM, IPPROTO_ICMP);
  if(fd == kNoSocket) return kNoSocket;
  // The time to live of each reply comes as ancillary data.
  SetIntOption(fd, IPPROTO_IP, IP_RECVTTL, 1);
  return fd;
}

bool SocketSetReuseAndKeepAlive(int socket)
{
  // Stops at the first failing option, so keep-alive is not set when reuse fails.
  return SetIntOption(socket, SOL_SOCKET, SO_REUSEADDR, 1) && SetIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
}

bool SocketSetBroadcast(int socket)
{
  return SetIntOption(socket, SOL_SOCKET, SO_BROADCAST, 1);
}

bool SocketSetNonBlocking(int socket)
{
  if(socket < 0) return false;
  int flags = fcntl(socket, F_GETFL, 0);
  if(flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0)
  {
    Record(errno);
    return false;
  }
  return true;
}

bool SocketBind(int socket, const char* ip, uint16_t port)
{
  if(socket < 0) return false;
  sockaddr_in address;
  if(!MakeAddress(ip, port, address))
  {
    lasterror = SocketError::Other;
    return false;
  }
  if(bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
  {
    Record(errno);
    return false;
  }
  return true;
}

bool SocketListen(int socket, int backlog)
{
  if(socket < 0) return false;
  if(listen(socket, backlog) != 0)
  {
    Record(errno);
    return false;
  }
  return true;
}

int SocketAccept(int socket, char* peerip)
{
  if(peerip) peerip[0] = 0;
  if(socket < 0) return kNoSocket;
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  int fd;
  do
  {
    fd = accept4(socket, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
  } while(fd < 0 && errno == EINTR);
  if(fd < 0)
  {
    Record(errno);
    return kNoSocket;
  }
  lasterror = SocketError::None;
  // The peer text is written only on success; on failure it stays the empty string set above.
  AddressText(address, peerip);
  return fd;
}

bool SocketConnect(int socket, const char* ip, uint16_t port)
{
  if(socket < 0) return false;
  sockaddr_in address;
  // An empty address is refused here, whereas SocketBind takes it as any address.
  if(!ip || !ip[0] || !MakeAddress(ip, port, address))
  {
    lasterror = SocketError::Other;
    return false;
  }
  int result;
  do
  {
    result = connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  } while(result < 0 && errno == EINTR);
  if(result == 0)
  {
    lasterror = SocketError::None;
    return true;
  }
  Record(errno);
  // A non-blocking connect usually gives EINPROGRESS; that counts as success with SocketLastError
  // set to WouldBlock, and the outcome shows later as writability in SocketPoll and through
  // SocketPendingError.
  return lasterror == SocketError::WouldBlock;
}

bool SocketPoll(int socket, bool forread, bool forwrite, int timeoutus, bool& readable, bool& writable,
                bool& exception)
{
  readable = writable = exception = false;
  if(socket < 0) return false;
  pollfd waiting{};
  waiting.fd = socket;
  waiting.events = (short)((forread ? POLLIN : 0) | (forwrite ? POLLOUT : 0));
  // Microseconds split into seconds and nanoseconds: 1500000 becomes 1 s and 500000000 ns.
  timespec limit{timeoutus / 1000000, (long)(timeoutus % 1000000) * 1000};
  int ready;
  do
  {
    ready = ppoll(&waiting, 1, &limit, nullptr);
  } while(ready < 0 && errno == EINTR);
  if(ready < 0)
  {
    Record(errno);
    return false;
  }
  // A time-out returns true with all three results false.
  if(ready == 0) return true;
  if(waiting.revents & POLLNVAL) return false;
  // A hang-up counts as readable when reading was asked, so the next receive sees the end of the
  // stream.
  readable = (waiting.revents & (POLLIN | POLLHUP)) && forread;
  writable = (waiting.revents & POLLOUT) != 0;
  exception = (waiting.revents & POLLERR) != 0;
  // A hang-up with no reading asked for is an exception of its own.
  if((waiting.revents & POLLHUP) && !forread) exception = true;
  return true;
}

int SocketPendingError(int socket)
{
  if(socket < 0) return -1;
  int error = 0;
  socklen_t length = sizeof(error);
  // Reading SO_ERROR also clears it; 0 means no pending error, -1 that the query failed.
  if(getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return -1;
  return error;
}

long SocketSend(int socket, const uint8_t* data, size_t size)
{
  if(socket < 0 || !data) return -1;
  // A zero-byte send returns 0 without touching the socket.
  if(!size) return 0;
  ssize_t sent;
  do
  {
    sent = send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while(sent < 0 && errno == EINTR);
  if(sent < 0)
  {
    Record(errno);
    // A full send buffer returns 0, like nothing sent; SocketLastError then gives WouldBlock.
    return (lasterror == SocketError::WouldBlock) ? 0 : -1;
  }
  return (long)sent;
}

long SocketReceive(int socket, uint8_t* buffer, size_t size)
{
  // Zero size is refused; 0 back means the peer closed the stream, -2 nothing waiting, -1 an
  // error.
  if(socket < 0 || !buffer || !size) return -1;
  ssize_t got;
  do
  {
    got = recv(socket, buffer, size, MSG_DONTWAIT);
  } while(got < 0 && errno == EINTR);
  if(got < 0)
  {
    Record(errno);
    return (lasterror == SocketError::WouldBlock) ? -2 : -1;
  }
  return (long)got;
}

long SocketSendTo(int socket, const uint8_t* data, size_t size, const char* ip, uint16_t port)
{
  if(socket < 0 || !data || !size) return -1;
  sockaddr_in address;
  if(!ip || !ip[0] || !MakeAddress(ip, port, address))
  {
    lasterror = SocketError::Other;
    return -1;
  }
  ssize_t sent;
  do
  {
    sent = sendto(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address),
                  sizeof(address));
  } while(sent < 0 && errno == EINTR);
  if(sent < 0)
  {
    Record(errno);
    // A full send buffer gives -1 here as well, with SocketLastError set to WouldBlock.
    return -1;
  }
  return (long)sent;
}

long SocketReceiveFrom(int socket, uint8_t* buffer, size_t size, char* ip, uint16_t& port, bool& truncated)
{
  truncated = false;
  port = 0;
  if(ip) ip[0] = 0;
  if(socket < 0 || !buffer || !size) return -1;
  sockaddr_in address{};
  long got = ReceiveMessage(socket, buffer, size, address, nullptr, 0, truncated, nullptr);
  if(got < 0) return got;
  AddressText(address, ip);
  // The sender's port is converted from network order.
  port = ntohs(address.sin_port);
  return got;
}

long ICMPSocketReceive(int socket, bool pingsocket, const uint8_t identifier[2], uint8_t* buffer, size_t size,
                       char* ip, bool& truncated)
{
  truncated = false;
  if(ip) ip[0] = 0;
  if(socket < 0 || !buffer || !size) return -1;
  if(!pingsocket)
  {
    uint16_t port = 0;
    // A raw socket already delivers the IPv4 header before the ICMP message, so the datagram is
    // passed on as received.
    return SocketReceiveFrom(socket, buffer, size, ip, port, truncated);
  }

  // The ping socket gives the ICMP message alone: it goes after a 20-byte
  // IPv4 header made here.
  const size_t header = 20;
  // The buffer needs room for the header and at least one byte of message.
  if(size <= header) return -1;
  sockaddr_in address{};
  alignas(cmsghdr) uint8_t control[64];
  int ttl = 0;
  long got = ReceiveMessage(socket, buffer + header, size - header, address, control, sizeof(control), truncated, &ttl);
  if(got < 0) return got;
  AddressText(address, ip);

  size_t total = header + (size_t)got;
  memset(buffer, 0, header);
  // 0x45 is version 4 with a five-word header; total length goes big-endian into bytes 2 and 3,
  // the time to live into byte 8, the protocol into byte 9 and the sender into bytes 12 to 15. A
  // 64-byte reply gives total 84, stored as 0x00 and 0x54.
  buffer[0] = 0x45;
  buffer[2] = (uint8_t)(total >> 8);
  buffer[3] = (uint8_t)total;
  buffer[8] = (uint8_t)ttl;
  buffer[9] = IPPROTO_ICMP;
  memcpy(buffer + 12, &address.sin_addr, 4);

  // The kernel put its own identifier in the echo; the caller's goes back
  // and the checksum is made anew over the message.
  if(got >= 8 && identifier)
  {
    uint8_t* icmp = buffer + header;
    icmp[4] = identifier[0];
    icmp[5] = identifier[1];
    icmp[2] = icmp[3] = 0;
    // The checksum field is zeroed before summing, and the result is stored low byte first, the
    // order InternetChecksum sums in, which matches the usual network-order result.
    uint16_t checksum = InternetChecksum(icmp, (size_t)got);
    icmp[2] = (uint8_t)(checksum & 0xFF);
    icmp[3] = (uint8_t)(checksum >> 8);
  }
  return (long)total;
}

bool SocketShutdown(int socket)
{
  if(socket < 0) return false;
  return shutdown(socket, SHUT_RDWR) == 0;
}

bool ResolveHostIPv4(const char* name, std::string& ip)
{
  ip.clear();
  if(!name || !name[0]) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Asking for stream sockets keeps one entry per address rather than one per socket type.
  if(getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
  char text[INET_ADDRSTRLEN] = {0};
  for(addrinfo* item = found; item; item = item->ai_next)
  {
    if(item->ai_family != AF_INET || !item->ai_addr) continue;
    AddressText(*reinterpret_cast<sockaddr_in*>(item->ai_addr), text);
    // The first IPv4 entry that converts to text wins.
    if(text[0]) break;
  }
  freeaddrinfo(found);
  ip = text;
  return !ip.empty();
}

bool EnumerateAdapters(std::vector<Adapter>& adapters, const char* sysfsroot)
{
  adapters.clear();
  ifaddrs* list = nullptr;
  if(getifaddrs(&list) != 0) return false;

  // getifaddrs lists an interface once per address family; the map sends later entries to the
  // adapter made at the first, keeping first-seen order.
  std::map<std::string, size_t> byname;
  for(ifaddrs* item = list; item; item = item->ifa_next)
  {
    if(!item->ifa_name) continue;
    std::string name(item->ifa_name);
    auto found = byname.find(name);
    if(found == byname.end())
    {
      Adapter adapter;
      adapter.name = name;
      adapter.description = name;
      // A given sysfsroot replaces /sys/class/net as the folder of interface entries.
      std::string folder = std::string(sysfsroot ? sysfsroot : "/sys/class/net") + "/" + name;
      std::string kind = ReadSysfsLine(folder + "/type");
      // Kind 3 for the loopback flag or sysfs type "772", 2 when the folder has wireless or
      // phy80211, 1 for type "1"; any other adapter keeps its default kind.
      if(item->ifa_flags & IFF_LOOPBACK || kind == "772")
        adapter.kind = 3;
      else if(PathExists(folder + "/wireless") || PathExists(folder + "/phy80211"))
        adapter.kind = 2;
      else if(kind == "1")
        adapter.kind = 1;
      // The map holds an index, not a pointer, because push_back may move the elements.
      found = byname.emplace(name, adapters.size()).first;
      adapters.push_back(adapter);
    }
    Adapter& adapter = adapters[found->second];
    if(!item->ifa_addr) continue;
    // Only the first IPv4 address of an adapter is kept.
    if(item->ifa_addr->sa_family == AF_INET && adapter.ip.empty())
    {
      char text[INET_ADDRSTRLEN] = {0};
      AddressText(*reinterpret_cast<sockaddr_in*>(item->ifa_addr), text);
      adapter.ip = text;
    }
    else if(item->ifa_addr->sa_family == AF_PACKET)
    {
      const sockaddr_ll* link = reinterpret_cast<const sockaddr_ll*>(item->ifa_addr);
      // The hardware address is copied only when it is six bytes long.
      if(link->sll_halen == 6) memcpy(adapter.mac, link->sll_addr, 6);
    }
  }
  freeifaddrs(list);
  return true;
}

}  // namespace host
