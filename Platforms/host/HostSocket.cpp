// Host UDP sockets over BSD sockets.
#include "HostSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host
{

namespace
{

bool MakeAddress(const char* ip, uint16_t port, sockaddr_in& address)
{
  // Null or empty text is refused before inet_pton runs, so neither bind nor connect can take the
  // any address here; malformed text fails because inet_pton does not return 1.
  if(!ip || !ip[0]) return false;
  address = sockaddr_in{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  return inet_pton(AF_INET, ip, &address.sin_addr) == 1;
}

}  // namespace

int UDPSocketOpen()
{
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  return (fd < 0) ? kNoSocket : fd;
}

bool SocketClose(int socket)
{
  if(socket < 0) return false;
  return close(socket) == 0;
}

bool UDPSocketConnect(int socket, const char* ip, uint16_t port)
{
  if(socket < 0) return false;
  sockaddr_in address;
  if(!MakeAddress(ip, port, address)) return false;
  return connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

bool UDPSocketBind(int socket, const char* ip, uint16_t port)
{
  if(socket < 0) return false;
  sockaddr_in address;
  if(!MakeAddress(ip, port, address)) return false;
  return bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

uint16_t SocketLocalPort(int socket)
{
  // Port 0 is the failure value, and it is also what an unbound socket reports.
  if(socket < 0) return 0;
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  if(getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

bool UDPSocketSend(int socket, const uint8_t* data, size_t size)
{
  if(socket < 0 || !data || !size) return false;
  ssize_t sent;
  do
  {
    // MSG_NOSIGNAL keeps a send from raising SIGPIPE, and an EINTR interruption retries the same
    // datagram.
    sent = send(socket, data, size, MSG_NOSIGNAL);
  } while(sent < 0 && errno == EINTR);
  // Any count other than size, including -1, gives false.
  return sent == static_cast<ssize_t>(size);
}

int UDPSocketReceive(int socket, uint8_t* buffer, size_t size, int timeoutms)
{
  if(socket < 0 || !buffer || !size) return -1;
  pollfd waiting{};
  waiting.fd = socket;
  waiting.events = POLLIN;
  int ready;
  do
  {
    // A negative timeout checks once without waiting, unlike poll's own meaning for -1, which is
    // to block.
    ready = poll(&waiting, 1, timeoutms < 0 ? 0 : timeoutms);
  } while(ready < 0 && errno == EINTR);
  if(ready < 0) return -1;
  if(ready == 0) return 0;
  // MSG_DONTWAIT guards against readiness that no longer holds when recv runs; that case returns
  // 0, like a timeout.
  ssize_t got = recv(socket, buffer, size, MSG_DONTWAIT);
  if(got < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
  // A datagram longer than size comes back cut to size with the rest dropped, and an empty
  // datagram also returns 0.
  return static_cast<int>(got);
}

}  // namespace host
