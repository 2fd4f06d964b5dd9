/*
 * Helpers built on the virtual queries: endianness, operating-system mask tests, free-memory
 * percentage and a string form of MakeCommand.
 */
#include "XSystem.h"

#include "XString.h"

bool XSYSTEM::HardwareUseLittleEndian()
{
  switch (GetTypeHardware())
  {
    case 1:
    case 2:
    case 4:
    case 5:
    case 7: return true;
    default: return false;
  }
}

bool XSYSTEM::IsSO(int mask)
{
  return ((mask & 0xFFFF) & GetSO()) != 0;
}

int XSYSTEM::GetFreeMemoryPercent()
{
  uint32_t total = 0, free = 0;
  if (!GetMemoryInfo(total, free) || !total)
    return 0;
  // Widened to 64 bits so free times 100 cannot overflow.
  return (int)((uint64_t)free * 100 / total);
}

bool XSYSTEM::MakeCommand(XSTRING& command, int* returncode)
{
  return MakeCommand(command.Get(), returncode);
}
