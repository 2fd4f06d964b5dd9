// Host UDP sockets over BSD sockets (IPv4 only). A socket is a plain
// descriptor; -1 always means "no socket" (0 is a valid descriptor).
// Plain C++: no framework types, so every platform class can sit on top.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host
{

// Value of a closed or missing socket.
constexpr int kNoSocket = -1;

// New IPv4 datagram socket (close-on-exec); kNoSocket on failure.
int UDPSocketOpen();

// Closes the socket; false for kNoSocket or when the system refuses.
bool SocketClose(int socket);

// Fixes the peer of every later send: ip is dotted IPv4 text ("127.0.0.1").
// False for a bad socket, an empty or malformed address or a refused connect.
bool UDPSocketConnect(int socket, const char* ip, uint16_t port);

// Binds to a local dotted address and port (port 0: the system picks one).
bool UDPSocketBind(int socket, const char* ip, uint16_t port);

// The local port the socket is bound to; 0 when unknown.
uint16_t SocketLocalPort(int socket);

// Sends one datagram to the connected peer; true only when every byte went.
bool UDPSocketSend(int socket, const uint8_t* data, size_t size);

// Waits at most timeoutms for one datagram and copies up to size bytes of it
// into buffer. Returns the datagram's byte count (cut to size), 0 when nothing
// came in time, -1 on an error.
int UDPSocketReceive(int socket, uint8_t* buffer, size_t size, int timeoutms);

}  // namespace host
