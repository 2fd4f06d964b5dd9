/*
 * Seeds the host generator from Unix time and draws from it.
 */
#include "XWindowsRand.h"

#include "host/HostTime.h"

bool XWINDOWSRAND::Ini()
{
  host::RandSeed((unsigned int)host::UnixTime());
  return true;
}

int XWINDOWSRAND::Draw()
{
  return host::RandDraw();
}
