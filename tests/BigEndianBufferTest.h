// Fixture for tests of byte layouts: runs each test with the byte order a
// little-endian start-up sets, so buffers hold integers big-endian, and
// restores the process-wide flag afterwards.
#pragma once

#include <gtest/gtest.h>

#include "base/XBuffer.h"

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
