// Trace instance for the scene tests: keeps every line and level it gets.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/XDebugCtrl.h"

class SCENETRACE : public XDEBUGCTRL
{
 public:
  SCENETRACE()
  {
    SetTarget(0, XDEBUGCTRLTYPE_SPECIAL, u"viewer");
    SetInstance();
  }
  ~SCENETRACE() override { ClearInstance(); }
  // Loader tasks trace from their own threads.
  void PrintSpecial(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line) override
  {
    std::lock_guard<std::mutex> guard(lock);
    levels.push_back(level);
    lines.push_back(std::u16string(line));
  }
  // True when one line ends with the text.
  bool Has(const std::u16string& end) const
  {
    for (const std::u16string& line : lines)
    {
      if (line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) return true;
    }
    return false;
  }
  std::vector<uint8_t> levels;
  std::vector<std::u16string> lines;
  std::mutex lock;
};
