// The abstract text console: shows lines of text and reads single keys.
// The platform supplies the real console through XFACTORY::CreateConsole;
// the renderer's on-screen console derives from it too. On top of the twelve
// operations every console class may replace, the base gives formatted
// printing, an indented message line, a hexadecimal dump, a version banner
// and a key wait with count-down, all printing through Print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "XBase.h"

class XBUFFER;
class XSTRING;

// Dumps stop after the line that passes this many bytes.
#define XCONSOLE_MAXDATABLOCKSHOWN 0x2800

class XCONSOLE
{
 public:
  XCONSOLE() {}
  virtual ~XCONSOLE() {}

  virtual bool GetSize(int& width, int& height)
  {
    width = 0;
    height = 0;
    return false;
  }
  virtual bool SetSize(int width, int height) { return false; }
  virtual bool Maximize() { return false; }
  virtual bool Minimize() { return false; }
  virtual bool Hide() { return false; }
  virtual bool IsShow() { return false; }
  virtual bool Show() { return false; }
  // Every console class prints for itself; the base has nowhere to print
  // and answers false.
  virtual bool Print(const XCHAR* text) { return false; }
  virtual bool Clear() { return false; }
  // Whether a key is waiting.
  virtual bool KBHit() { return false; }
  // The waiting key's code, 0 when none.
  virtual int GetChar() { return 0; }

  // Formats with XSTRING's formatter and prints the text. False for a null
  // format, else true. Takes what XSTRING::Format takes.
  template <typename... A>
  bool Printf(const XCHAR* format, A... args)
  {
    static_assert((IsFormatArgument<A>() && ...), "Printf takes numbers, characters and XCHAR texts; pass an XSTRING as Get()");
    return PrintfList(format, args...);
  }

  // out = indent blanks, "> " when marked, the text, and "\n" when asked.
  bool FormatMessage(const XCHAR* text, int indent, bool mark, bool lineend, XSTRING& out);
  // Prints that line; Print's answer.
  bool PrintMessage(const XCHAR* text, int indent, bool mark, bool lineend);

  // Hex dump, one Print per line of bytesperline bytes and one Print of "\n"
  // after each: indent blanks, the offset ("%04X" and three blanks) when
  // asked, each byte as "%02X ", three blanks per byte missing from a short
  // last line, then, when asked, a blank and the bytes as characters (those
  // below 0x20, above 0x80, '%' and '\' as '.'). Stops after the line that
  // passes 10240 bytes. False for no data pointer with a size or for 0 bytes
  // per line.
  bool PrintDataBlock(const uint8_t* data, size_t size, int indent = 1, int bytesperline = 16,
                      bool showoffset = true, bool showcharacters = true);
  bool PrintDataBlock(XBUFFER& data, int indent = 1, int bytesperline = 16, bool showoffset = true,
                      bool showcharacters = true);

  // The version banner: "NAME MAJOR.MINOR.BUILD (TAGS) Copyright (C) YEARS".
  // The tags are "Beta" for major 0 and "Debug" in a debug build, joined by
  // "+"; without tags there are no parentheses. YEARS is the first year, or
  // "first-current" when the current year (read from a factory date-time)
  // is later. False when the current year cannot be read.
  bool FormatVersion(const XCHAR* name, int major, int minor, int build, int firstyear, XSTRING& out);
  // Prints the banner through Printf; whether it could be built.
  bool PrintVersion(const XCHAR* name, int major, int minor, int build, int firstyear);

  // Waits for a key, printing a count-down line every 100 ms: the text is a
  // format whose one integer argument is the seconds left. Seconds 0 waits
  // without limit. True when a key ended the wait (the waiting keys are
  // consumed), false when the time ran out or there is no factory timer.
  bool WaitKey(const XCHAR* text, int indent, bool mark, int seconds);

 protected:
  bool PrintfList(const XCHAR* format, ...);

 private:
  template <typename A>
  static constexpr bool IsFormatArgument()
  {
    return std::is_arithmetic_v<A> || std::is_enum_v<A> || std::is_pointer_v<A> || std::is_null_pointer_v<A>;
  }
};
