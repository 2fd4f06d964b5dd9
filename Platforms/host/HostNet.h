// Host network layer for the platform streams: non-blocking IPv4 TCP, UDP
// and ICMP sockets over BSD sockets, name resolution and the adapter list.
// Every call is thread-safe (getaddrinfo, inet_ntop); sends never raise
// SIGPIPE. A socket is a plain descriptor, kNoSocket (-1) when none.
// Plain C++: no framework types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HostSocket.h"

namespace host
{

enum class SocketError
{
  None = 0,
  AddressInUse,
  WouldBlock,
  Other
};

// The kind of failure of the calling thread's last socket call.
SocketError SocketLastError();

// New non-blocking sockets (close-on-exec).
int TCPSocketOpen();
int UDPSocketOpenNonBlocking();

// An ICMP socket: a raw socket where the process may open one, else the
// kernel's unprivileged ping socket (then pingsocket is true). kNoSocket
// when neither is allowed.
int ICMPSocketOpen(bool& pingsocket);
// The kernel's unprivileged ping socket alone (the time to live of each
// reply comes with it); kNoSocket where the system allows none.
int ICMPPingSocketOpen();

// SO_REUSEADDR then SO_KEEPALIVE (TCP).
bool SocketSetReuseAndKeepAlive(int socket);
bool SocketSetBroadcast(int socket);
bool SocketSetNonBlocking(int socket);

// ip null or empty: any address.
bool SocketBind(int socket, const char* ip, uint16_t port);
bool SocketListen(int socket, int backlog);
// A peer of a listening socket, made non-blocking; its dotted address into
// peerip (16 bytes). kNoSocket when none is waiting.
int SocketAccept(int socket, char* peerip);
// Starts a non-blocking connect; true when it connected or is in progress.
bool SocketConnect(int socket, const char* ip, uint16_t port);

// Waits at most timeoutus microseconds. False when the wait itself fails.
bool SocketPoll(int socket, bool forread, bool forwrite, int timeoutus, bool& readable, bool& writable,
                bool& exception);
// The pending error of a connecting socket (SO_ERROR); -1 when it cannot be
// fetched.
int SocketPendingError(int socket);

// Bytes sent, 0 when the socket would block, -1 on an error.
long SocketSend(int socket, const uint8_t* data, size_t size);
// Bytes received, 0 when the peer closed, -2 when nothing is waiting, -1 on
// an error.
long SocketReceive(int socket, uint8_t* buffer, size_t size);

// One datagram; bytes sent or -1.
long SocketSendTo(int socket, const uint8_t* data, size_t size, const char* ip, uint16_t port);
// One datagram with its sender (dotted text into ip, 16 bytes) and port.
// Bytes received (0 for an empty datagram), -2 when nothing is waiting, -1 on
// an error. truncated tells that the datagram was longer than size.
long SocketReceiveFrom(int socket, uint8_t* buffer, size_t size, char* ip, uint16_t& port, bool& truncated);

// One ICMP message received as the IPv4 packet that carries it: on a ping
// socket, which gives the message alone, a 20-byte IPv4 header (time to
// live, protocol 1, sender) is put in front and the echo identifier the
// kernel chose is given back as identifier (the bytes at 4 and 5), with the
// checksum made anew. Return values as SocketReceiveFrom.
long ICMPSocketReceive(int socket, bool pingsocket, const uint8_t identifier[2], uint8_t* buffer, size_t size,
                       char* ip, bool& truncated);

bool SocketShutdown(int socket);

// Dotted IPv4 text of a host name (or of a dotted address); false when it
// does not resolve.
bool ResolveHostIPv4(const char* name, std::string& ip);

struct Adapter
{
  std::string name;
  std::string description;
  uint8_t mac[6] = {0, 0, 0, 0, 0, 0};
  std::string ip;  // first IPv4 address, empty when none
  int kind = 0;    // 0 other, 1 Ethernet, 2 wireless, 3 loopback
};

// Every network interface, in the system's order, with its first IPv4
// address. False when the list cannot be read.
bool EnumerateAdapters(std::vector<Adapter>& adapters, const char* sysfsroot = "/sys/class/net");

}  // namespace host
