/*
 * Builds the shared console helpers on Print, KBHit and GetChar alone, so any console class that
 * overrides those three gets formatted printing, indented lines, hex dumps, a version banner and a
 * timed key wait. Each helper builds a whole line in an XSTRING first and prints it in one call.
 * The banner and the wait borrow a date-time or a timer from the global factory and give it back
 * before they return.
 */
#include "XConsole.h"

#include <cstdarg>

#include "XBuffer.h"
#include "XDateTime.h"
#include "XFactory.h"
#include "XSleep.h"
#include "XString.h"
#include "XTimer.h"

namespace
{
// A count of zero or below adds no blanks.
void AddBlanks(XSTRING& out, int count)
{
  for (int c = 0; c < count; c++)
    out.Add(u' ');
}
}  // namespace

// The variadic form behind Printf hands its argument list to XSTRING::FormatArg. Print's answer is
// dropped, so true only says that a format was given.
bool XCONSOLE::PrintfList(const XCHAR* format, ...)
{
  if (!format)
    return false;
  XSTRING text;
  va_list arg;
  va_start(arg, format);
  text.FormatArg(format, arg);
  va_end(arg);
  Print(text.Get());
  return true;
}

bool XCONSOLE::FormatMessage(const XCHAR* text, int indent, bool mark, bool lineend, XSTRING& out)
{
  out.Empty();
  AddBlanks(out, indent);
  if (mark)
    out.Add(u"> ");
  if (text)
    out.Add(text);
  if (lineend)
    out.Add(u'\n');
  return true;
}

bool XCONSOLE::PrintMessage(const XCHAR* text, int indent, bool mark, bool lineend)
{
  XSTRING line;
  FormatMessage(text, indent, mark, lineend, line);
  return Print(line.Get());
}

bool XCONSOLE::PrintDataBlock(const uint8_t* data, size_t size, int indent, int bytesperline, bool showoffset,
                              bool showcharacters)
{
  if ((!data && size) || bytesperline <= 0)
    return false;

  // shown counts the bytes already printed and is also each line's offset; count is this line's
  // width, which is the full bytesperline except on a short last line.
  size_t shown = 0;
  while (shown < size)
  {
    size_t count = size - shown;
    if (count > (size_t)bytesperline)
      count = (size_t)bytesperline;

    XSTRING line;
    AddBlanks(line, indent);
    if (showoffset)
      line.AddFormat(u"%04X   ", (int)shown);
    for (size_t c = 0; c < count; c++)
      line.AddFormat(u"%02X ", (int)data[shown + c]);
    // Three blanks per missing byte keep a short last line's character column under that of full
    // lines; for example, 5 bytes at 16 per line get 33 blanks.
    for (size_t c = count; c < (size_t)bytesperline; c++)
      line.Add(u"   ");
    if (showcharacters)
    {
      line.Add(u' ');
      for (size_t c = 0; c < count; c++)
      {
        uint8_t byte = data[shown + c];
        bool hidden = byte < 0x20 || byte > 0x80 || byte == '%' || byte == '\\';
        line.Add(hidden ? u'.' : (XCHAR)byte);
      }
    }
    Print(line.Get());
    Print(u"\n");

    shown += count;
    // The check runs after a line is printed. At 16 per line, reaching 10240 does not pass the
    // limit, so the dump ends after the line that reaches 10256.
    if (shown > XCONSOLE_MAXDATABLOCKSHOWN)
      break;
  }
  return true;
}

bool XCONSOLE::PrintDataBlock(XBUFFER& data, int indent, int bytesperline, bool showoffset, bool showcharacters)
{
  return PrintDataBlock(data.Get(), data.GetSize(), indent, bytesperline, showoffset, showcharacters);
}

bool XCONSOLE::FormatVersion(const XCHAR* name, int major, int minor, int build, int firstyear, XSTRING& out)
{
  out.Empty();
  if (!xfactory)
    return false;
  XDATETIME* now = xfactory->CreateDateTime();
  if (!now)
    return false;
  // The date-time goes back to the factory before the read's answer is checked, so it is freed on
  // both paths.
  bool read = now->Read();
  int year = now->GetYear();
  xfactory->DeleteDateTime(now);
  if (!read)
    return false;

  if (name && *name)
  {
    out.Add(name);
    out.Add(u' ');
  }
  out.AddFormat(u"%d.%d.%d", major, minor, build);

  XSTRING tags;
  if (!major)
    tags.Add(u"Beta");
#ifndef NDEBUG
  if (!tags.IsEmpty())
    tags.Add(u'+');
  tags.Add(u"Debug");
#endif
  if (!tags.IsEmpty())
    out.AddFormat(u" (%s)", tags.Get());

  out.Add(u" Copyright (C) ");
  // A first year of 0, or one that is not before the current year, prints the current year alone.
  if (firstyear && firstyear < year)
    out.AddFormat(u"%d-%d", firstyear, year);
  else
    out.AddFormat(u"%d", year);
  return true;
}

bool XCONSOLE::PrintVersion(const XCHAR* name, int major, int minor, int build, int firstyear)
{
  XSTRING text;
  if (!FormatVersion(name, major, minor, build, firstyear, text))
    return false;
  Printf(u"%s", text.Get());
  return true;
}

bool XCONSOLE::WaitKey(const XCHAR* text, int indent, bool mark, int seconds)
{
  if (!xfactory)
    return false;
  XTIMER* timer = xfactory->CreateTimer();
  if (!timer)
    return false;
  timer->Reset();

  // The mask ends in 28 blanks and a carriage return, so each count-down line overwrites the one
  // before and covers what a longer earlier number left behind.
  XSTRING mask(text ? text : u"");
  AddBlanks(mask, 28);
  mask.Add(u'\r');

  bool pressed = true;
  while (!KBHit())
  {
    XSTRING line;
    // With seconds 0 the shown value drops below zero as time passes, since only the check below
    // treats 0 as no limit.
    line.Format(mask.Get(), seconds - (int)timer->GetMeasureSeconds());
    if (xsleep)
      xsleep->MilliSeconds(100);
    PrintMessage(line.Get(), indent, mark, false);
    // Time runs out only once the elapsed whole seconds exceed the limit, so a 5-second wait ends
    // during its sixth second, checked about every 100 ms.
    if (seconds && (int)timer->GetMeasureSeconds() > seconds)
    {
      pressed = false;
      break;
    }
  }

  // Drains every waiting key, so the key that ended the wait and any typed during it do not reach
  // the next reader.
  while (KBHit())
    GetChar();

  // 78 blanks and a carriage return wipe the count-down line.
  XSTRING clear;
  AddBlanks(clear, 78);
  clear.Add(u'\r');
  Print(clear.Get());

  xfactory->DeleteTimer(timer);
  return pressed;
}
