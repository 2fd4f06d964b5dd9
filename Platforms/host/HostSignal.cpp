/*
 * Records the last of SIGTERM, SIGHUP or SIGINT in a flag that the handler sets and TakeEndSignal
 * reads and clears. InstallEndSignals saves each previous handler so that RemoveEndSignals
 * restores only the ones it replaced; a repeated install skips signals already in place.
 */
#include "HostSignal.h"

#include <signal.h>

namespace host
{

namespace
{

volatile sig_atomic_t pendingsignal = 0;
const int endsignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction previous[3];
bool installed[3] = {false, false, false};

void OnEndSignal(int number)
{
  pendingsignal = number;
}

}  // namespace

bool InstallEndSignals()
{
  bool ok = true;
  for (int c = 0; c < 3; c++)
  {
    if (installed[c]) continue;
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets slow system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    installed[c] = (sigaction(endsignals[c], &action, &previous[c]) == 0);
    ok = ok && installed[c];
  }
  return ok;
}

void RemoveEndSignals()
{
  for (int c = 0; c < 3; c++)
  {
    if (!installed[c]) continue;
    sigaction(endsignals[c], &previous[c], nullptr);
    installed[c] = false;
  }
}

int TakeEndSignal()
{
  int number = pendingsignal;
  pendingsignal = 0;
  return number;
}

}  // namespace host
