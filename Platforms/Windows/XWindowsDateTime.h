// Date-time over the host's local clock, file times and time zone. Setting
// the system clock is refused.
#pragma once

#include "base/XDateTime.h"

class XWINDOWSDATETIME : public XDATETIME
{
 public:
  // Cleared, then the local time now.
  XWINDOWSDATETIME();
  ~XWINDOWSDATETIME() override {}

  XWINDOWSDATETIME& operator=(const XDATETIME& other)
  {
    XDATETIME::operator=(other);
    return *this;
  }

  bool Read() override;
  // Refused: the bench never sets the machine's clock.
  bool Write() override;
  bool GetFileDateTime(const XCHAR* path) override;
  bool GetFileDateTime(const XCHAR* path, void* reserved, unsigned int* dosdatetime) override;
  float GetDifferenceGMT() override;
  bool IsDayLigthSavingTime(int* bias = nullptr) override;
};
