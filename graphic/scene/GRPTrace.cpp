/*
 * Takes a level byte and a format with arguments and discards both; nothing is written.
 */
#include "GRPTrace.h"

void GRPTrace(uint8_t level, const XCHAR* format, ...)
{
  (void)level;
  (void)format;
}
