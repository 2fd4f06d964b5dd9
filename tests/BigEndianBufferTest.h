// Fixture for tests of byte layouts: runs each test with the byte order a
// little-endian start-up sets, so buffers hold integers big-endian, and
// restores the process-wide flag afterwards. Bytes gives what a buffer holds
// as a vector to compare with the expected layout.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "base/XBuffer.h"

inline std::vector<unsigned char> Bytes(XBUFFER& b)
{
  return std::vector<unsigned char>(b.Get(), b.Get() + b.GetSize());
}

class BIGENDIANBUFFERTEST : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    saved = XBUFFER::HardwareUseLittleEndian();
    XBUFFER::SetHardwareUseLittleEndian(true);
  }
  void TearDown() override { XBUFFER::SetHardwareUseLittleEndian(saved); }

 private:
  bool saved = false;
};
