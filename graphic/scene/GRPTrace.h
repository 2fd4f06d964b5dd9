// Trace line of the scene library: one line at a level byte (0x84 for
// errors) through the program's debug trace.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "base/XBase.h"

void GRPTrace(uint8_t level, const XCHAR* format, ...);
