// Host terminal: size, key input without echo, plain output. Every call
// takes the descriptors it works on, so a pseudo-terminal can stand in.
#pragma once

#include <cstddef>

namespace host
{

// True when the descriptor is a terminal.
bool IsTerminal(int fd);

// Size of the terminal in character cells.
bool TerminalSize(int fd, int& columns, int& rows);

// Writes all bytes; false when the terminal refuses.
bool TerminalWrite(int fd, const char* text, size_t length);

// Whether a key is waiting on the terminal input (reads nothing).
bool KeyWaiting(int fd);

// Reads one waiting key without echo; 0 when none is waiting.
int ReadKey(int fd);

}  // namespace host
