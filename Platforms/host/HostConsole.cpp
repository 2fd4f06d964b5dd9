/*
 * Works on terminals given by descriptor. Writes are retried until every byte is out. KeyWaiting
 * and ReadKey switch the terminal to non-canonical, no-echo input only for one call through a
 * RawInput object, whose destructor puts the saved settings back.
 */
#include "host/HostConsole.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace host
{

bool IsTerminal(int fd)
{
  return fd >= 0 && isatty(fd) == 1;
}

bool TerminalSize(int fd, int& columns, int& rows)
{
  columns = rows = 0;
  winsize ws;
  if (!IsTerminal(fd) || ioctl(fd, TIOCGWINSZ, &ws) != 0)
    return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

bool TerminalWrite(int fd, const char* text, size_t length)
{
  if (!IsTerminal(fd) || !text)
    return false;
  size_t done = 0;
  while (done < length)
  {
    // A partial write moves done forward and the rest is sent again; an interrupted call is
    // retried.
    ssize_t w = write(fd, text + done, length - done);
    if (w < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    done += (size_t)w;
  }
  return true;
}

namespace
{
// Switches a terminal to key-at-a-time input without echo for the lifetime of
// the object, and restores its settings after.
class RawInput
{
 public:
  explicit RawInput(int f) : fd(f)
  {
    if (tcgetattr(fd, &saved) != 0)
      return;
    termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    // With VMIN and VTIME at 0, a read returns at once with what is waiting, or with nothing.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ok = tcsetattr(fd, TCSANOW, &raw) == 0;
  }
  ~RawInput()
  {
    // The settings are restored only when the switch worked, so a terminal that refused it is left
    // untouched.
    if (ok)
      tcsetattr(fd, TCSANOW, &saved);
  }
  bool ok = false;

 private:
  int fd;
  termios saved;
};
}  // namespace

bool KeyWaiting(int fd)
{
  if (!IsTerminal(fd))
    return false;
  RawInput raw(fd);
  if (!raw.ok)
    return false;
  pollfd p = {fd, POLLIN, 0};
  // A timeout of 0 makes poll only look, never wait.
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

int ReadKey(int fd)
{
  if (!IsTerminal(fd))
    return 0;
  RawInput raw(fd);
  if (!raw.ok)
    return 0;
  unsigned char c;
  ssize_t r;
  do
  {
    r = read(fd, &c, 1);
  } while (r < 0 && errno == EINTR);
  // A key byte of 0 is indistinguishable from no key.
  return r == 1 ? (int)c : 0;
}

}  // namespace host
