// A trace controller for tests: while it lives it is the process trace, and
// it keeps the level and text of every line sent to its one viewer target.
// Lines may come from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/XDebugCtrl.h"

class TRACERECORDER : public XDEBUGCTRL
{
 public:
  TRACERECORDER()
  {
    SetTarget(0, XDEBUGCTRLTYPE_SPECIAL, u"viewer");
    SetInstance();
  }
  ~TRACERECORDER() override { ClearInstance(); }

  void PrintSpecial(XDEBUGCTRLTARGET* target, uint8_t level, const XCHAR* line) override
  {
    std::lock_guard<std::mutex> guard(lock);
    levels.push_back(level);
    lines.push_back(std::u16string(line));
  }

  // True when line `index` exists and ends with the text.
  bool EndsWith(size_t index, const std::u16string& end) const
  {
    return index < lines.size() && lines[index].size() >= end.size() &&
           lines[index].compare(lines[index].size() - end.size(), end.size(), end) == 0;
  }

  // True when some line ends with the text.
  bool Has(const std::u16string& end) const
  {
    for (size_t index = 0; index < lines.size(); index++)
      if (EndsWith(index, end)) return true;
    return false;
  }

  std::vector<uint8_t> levels;
  std::vector<std::u16string> lines;
  std::mutex lock;
};
