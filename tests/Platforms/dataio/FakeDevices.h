// Stand-ins for devices in the data-I/O tests: a pseudo-terminal pair for a
// serial or USB device file, and the attribute files of a fake sysfs tree.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "Platforms/TempFolder.h"

// A pseudo-terminal pair: the test holds the master side, a stream opens
// the slave by its path. The slave is put in raw mode (no echo, no line
// editing), as a device would be.
class PTY
{
 public:
  PTY()
  {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if(master < 0 || grantpt(master) || unlockpt(master)) return;
    path = ptsname(master);
    holder = open(path.c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    tcgetattr(holder, &settings);
    cfmakeraw(&settings);
    tcsetattr(holder, TCSANOW, &settings);
  }
  ~PTY()
  {
    HangUp();
  }
  void HangUp()
  {
    if(holder >= 0) close(holder);
    if(master >= 0) close(master);
    holder = master = -1;
  }
  void Send(const std::string& text) { ASSERT_EQ(write(master, text.data(), text.size()), (ssize_t)text.size()); }
  // What arrives within the time.
  std::string Receive(size_t wanted, int milliseconds = 5000)
  {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while(got.size() < wanted && std::chrono::steady_clock::now() < end)
    {
      pollfd one{master, POLLIN, 0};
      if(poll(&one, 1, 50) <= 0) continue;
      char block[256];
      ssize_t n = read(master, block, sizeof(block));
      if(n <= 0) break;
      got.append(block, (size_t)n);
    }
    return got;
  }

  int master = -1;
  int holder = -1;
  std::string path;
};

// Writes each attribute as a one-line file in the folder (made if missing).
inline void WriteAttributes(const std::string& folder, std::initializer_list<std::pair<const char*, const char*>> values)
{
  std::filesystem::create_directories(folder);
  for(const auto& value : values) TempFolder::WriteText(folder + "/" + value.first, std::string(value.second) + "\n");
}
