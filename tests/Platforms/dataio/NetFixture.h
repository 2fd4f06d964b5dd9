// The platform factories a data-I/O test needs: the base factory, the sleep
// service and the data-I/O factory, each made only when none is set and
// removed again with the fixture. Also a recorder of stream events and a
// bounded wait for a condition.
#pragma once

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Platforms/PlatformFactory.h"
#include "Platforms/Windows/DIOWindowsFactory.h"
#include "Platforms/Windows/XWindowsSleep.h"
#include "base/XEvent.h"
#include "base/XObserver.h"
#include "base/XSleep.h"
#include "base/XSubject.h"
#include "dataio/DIOFactory.h"

class NetFixture : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    if(!xsleep)
    {
      xsleep = new XWINDOWSSLEEP();
      ownsleep = true;
    }
    if(!DIOFACTORY::GetInstance())
    {
      diofactory = new DIOWINDOWSFACTORY();
      DIOFACTORY::SetInstance(diofactory);
    }
  }
  void TearDown() override
  {
    if(diofactory)
    {
      DIOFACTORY::SetInstance(nullptr);
      delete diofactory;
      diofactory = nullptr;
    }
    if(ownsleep)
    {
      delete xsleep;
      xsleep = nullptr;
    }
  }

  // Polls the condition every 5 ms for at most the given milliseconds.
  static bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000)
  {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while(std::chrono::steady_clock::now() < end)
    {
      if(condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  }

  // A free loopback port of the kind (SOCK_STREAM or SOCK_DGRAM): bound by
  // a socket that is closed again.
  static int FreePort(int kind)
  {
    int fd = socket(AF_INET, kind, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr*)&address, sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, (sockaddr*)&address, &length);
    close(fd);
    return ntohs(address.sin_port);
  }

  PlatformFactory platform;
  DIOWINDOWSFACTORY* diofactory = nullptr;
  bool ownsleep = false;
};

// Keeps the types of the events posted by one subject, in order.
class EVENTRECORDER : public XOBSERVER
{
 public:
  EVENTRECORDER(XSUBJECT* subject, std::vector<unsigned int> types) : subject(subject), types(types)
  {
    for(unsigned int type : types) SubscribeEvent(type, subject);
  }
  ~EVENTRECORDER() override
  {
    for(unsigned int type : types) UnSubscribeEvent(type, subject);
  }
  void HandleEvent(XEVENT* event) override
  {
    std::lock_guard<std::mutex> guard(lock);
    seen.push_back(event->GetEventType());
  }
  std::vector<unsigned int> Seen()
  {
    std::lock_guard<std::mutex> guard(lock);
    return seen;
  }
  bool Has(unsigned int type)
  {
    for(unsigned int one : Seen())
      if(one == type) return true;
    return false;
  }

 private:
  XSUBJECT* subject;
  std::vector<unsigned int> types;
  std::mutex lock;
  std::vector<unsigned int> seen;
};
