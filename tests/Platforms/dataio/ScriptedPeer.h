// A TCP peer on 127.0.0.1 that answers one connection by a script: it reads
// the request up to its empty line, then sends bytes, pauses, and ends the
// connection with an orderly close or a reset. It lets a test reproduce the
// odd answers of real servers byte by byte. Every wait is bounded and the
// object's end stops the script at once.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

class SCRIPTEDPEER
{
 public:
  struct STEP
  {
    enum KIND
    {
      SEND,
      PAUSE,
      RESET
    } kind;
    std::string bytes;
    int milliseconds;
  };

  static STEP Send(const std::string& bytes) { return {STEP::SEND, bytes, 0}; }
  static STEP Pause(int milliseconds) { return {STEP::PAUSE, "", milliseconds}; }
  // Ends the connection with a reset instead of the orderly close that
  // follows the last step.
  static STEP Reset() { return {STEP::RESET, "", 0}; }
  // Sends the bytes one at a time with a pause after each.
  static std::vector<STEP> SendByteByByte(const std::string& bytes, int milliseconds)
  {
    std::vector<STEP> steps;
    for(char byte : bytes)
    {
      steps.push_back(Send(std::string(1, byte)));
      steps.push_back(Pause(milliseconds));
    }
    return steps;
  }

  explicit SCRIPTEDPEER(std::vector<STEP> script) : script(std::move(script))
  {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if(listener < 0 || bind(listener, (sockaddr*)&address, sizeof(address)) != 0 || listen(listener, 4) != 0 ||
       getsockname(listener, (sockaddr*)&address, &length) != 0)
      return;
    port = ntohs(address.sin_port);
    worker = std::thread([this] { Serve(); });
  }
  ~SCRIPTEDPEER()
  {
    stop = true;
    if(worker.joinable()) worker.join();
    if(listener >= 0) close(listener);
  }

  int port = 0;

 private:
  // Waits for the descriptor to become readable in slices, so that the end
  // of the object cuts the wait short; false at the end of the time.
  bool WaitReadable(int fd, int milliseconds)
  {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while(!stop && std::chrono::steady_clock::now() < end)
    {
      pollfd one{fd, POLLIN, 0};
      if(poll(&one, 1, 10) > 0) return true;
    }
    return false;
  }
  void Sleep(int milliseconds)
  {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while(!stop && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  void Serve()
  {
    int peer = WaitReadable(listener, 10000) ? accept(listener, nullptr, nullptr) : -1;
    if(peer < 0) return;
    int one = 1;
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    std::string received;
    char block[1024];
    while(received.find("\r\n\r\n") == std::string::npos && WaitReadable(peer, 5000))
    {
      long got = recv(peer, block, sizeof(block), 0);
      if(got <= 0) break;
      received.append(block, (size_t)got);
    }
    bool reset = false;
    for(const STEP& step : script)
    {
      if(stop) break;
      if(step.kind == STEP::SEND)
        send(peer, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL);
      else if(step.kind == STEP::PAUSE)
        Sleep(step.milliseconds);
      else
        reset = true;
    }
    if(reset)
    {
      linger abort{1, 0};
      setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
    }
    close(peer);
  }

  std::vector<STEP> script;
  int listener = -1;
  std::thread worker;
  std::atomic<bool> stop{false};
};
