// Ending signals of the process: SIGTERM (the session or the system ends the
// program), SIGHUP (its terminal went away) and SIGINT (Ctrl-C). The handler
// only records the signal; the main loop asks for it once per pass and ends
// the program the normal way, so every shut-down step and every log line
// still runs.
#pragma once

namespace host
{

// Installs the handler for the three signals; true when all were installed.
bool InstallEndSignals();
// Puts the previous handlers back.
void RemoveEndSignals();
// The number of the ending signal received since the last call, 0 when none.
int TakeEndSignal();

}  // namespace host
