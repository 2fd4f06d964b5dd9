// XUTF8LINES: the lines of 8-bit text (the ASCII or UTF-8 code of XFILETXT)
// that is well-formed UTF-8 throughout, handed out where they stand, one
// after another, without their ends (empty ones skipped); with uptozero
// each only up to its first zero byte. Each line's bytes decode to the
// characters XFILETXT's reader gives for that line, so a scanner that stops
// only at ASCII bytes reads the same items from them as from the text.
#pragma once

#include <cstdint>

class XUTF8LINES
{
 public:
  XUTF8LINES(const uint8_t* data, int size, bool uptozero);

  // False (the bytes are to be read as 16-bit text) for other codes and for
  // bytes that are no such text. Otherwise gives the type of the first line
  // end (0 without one) and whether a byte above 0x7F stands in the text
  // (which makes unmarked 8-bit text UTF-8).
  bool Start(int decodeformat, int& lineendtype, bool& high);
  // The next line; false at the end.
  bool Next(const uint8_t*& line, int& n);

 private:
  const uint8_t* data;
  int size;
  int offset;
  bool uptozero;
};
