// Graphics event that travels through the base library's publisher: the
// screen's new client size (0x2004) and the viewport's window size (0x2011).
#pragma once

#include <cstdint>

#include "base/XEvent.h"

enum GRPXEVENT_TYPE
{
  GRPXEVENT_TYPE_SCREEN_CHANGESIZE = 0x2004,
  GRPXEVENT_TYPE_VIEWPORT_CHANGESIZE = 0x2011,
};

class GRPXEVENT : public XEVENT
{
 public:
  GRPXEVENT(XSUBJECT* subject, unsigned int type) : XEVENT(subject, type) { Clean(); }
  ~GRPXEVENT() override = default;

  // Puts the event's own fields back to their construction values; the
  // subject and type stay.
  void Clean()
  {
    for (uint32_t& field : reserved) field = 0;
    reservedflag = true;
    for (uint32_t& field : reservedafter) field = 0;
    width = 0;
    height = 0;
  }

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  void SetWidth(int value) { width = value; }
  void SetHeight(int value) { height = value; }
  // The two integers of a size event.
  void SetSize(int newwidth, int newheight)
  {
    width = newwidth;
    height = newheight;
  }

  // Reserved fields; no publisher sets them.
  uint32_t reserved[5];
  bool reservedflag;
  uint32_t reservedafter[2];

 private:
  int width;
  int height;
};
