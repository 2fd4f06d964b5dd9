/*
 * Console operations become terminal writes on standard output and key queries on standard input,
 * through the host layer. Window changes are escape requests written to the terminal, so a true
 * result reports that the text was written, not that the window changed.
 */
#include "XWindowsConsole.h"

#include <cstdio>
#include <string>

#include "host/HostConsole.h"
#include "host/HostText.h"

namespace
{
const int OUTPUT = 1;
const int INPUT = 0;

bool Send(const std::string& text)
{
  return host::TerminalWrite(OUTPUT, text.c_str(), text.size());
}

// Window requests understood by xterm-like terminals.
std::string ResizeRequest(int columns, int rows)
{
  // The request carries rows before columns, so ResizeRequest(80, 24) writes 24 and then 80.
  char text[48];
  snprintf(text, sizeof(text), "\x1b[8;%d;%dt", rows, columns);
  return text;
}
}  // namespace

bool XWINDOWSCONSOLE::GetSize(int& width, int& height)
{
  // Both are zeroed first, so a failed query leaves 0 by 0.
  width = height = 0;
  return host::TerminalSize(OUTPUT, width, height);
}

bool XWINDOWSCONSOLE::SetSize(int width, int height)
{
  if (width <= 0 || height <= 0)
    return false;
  return Send(ResizeRequest(width, height));
}

bool XWINDOWSCONSOLE::Maximize()
{
  return Send(ResizeRequest(150, 60) + "\x1b[9;1t");
}

bool XWINDOWSCONSOLE::Minimize()
{
  return Send(ResizeRequest(120, 50) + "\x1b[2t");
}

bool XWINDOWSCONSOLE::Hide()
{
  return Send("\x1b[2t");
}

bool XWINDOWSCONSOLE::IsShow()
{
  return host::IsTerminal(OUTPUT);
}

bool XWINDOWSCONSOLE::Show()
{
  return Send("\x1b[1t");
}

bool XWINDOWSCONSOLE::Print(const XCHAR* text)
{
  if (!text || !*text)
    return false;
  return Send(host::ToUTF8(text));
}

bool XWINDOWSCONSOLE::Clear()
{
  if (!IsShow())
    return false;
  return Send("\x1b[2J\x1b[H");
}

bool XWINDOWSCONSOLE::KBHit()
{
  return host::KeyWaiting(INPUT);
}

int XWINDOWSCONSOLE::GetChar()
{
  // Returns 0 without reading when no key is waiting.
  if (!host::KeyWaiting(INPUT))
    return 0;
  return host::ReadKey(INPUT);
}
