// Feeds arbitrary datagrams to the readers of the UDP protocols: the server
// discovery signal check and the acknowledgement reader.
#include <cstddef>
#include <cstdint>

#include "dataio/DIOStreamUDPAcknowledge.h"
#include "dataio/DIOStreamUDPLocalEnumServers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if(size > 4096) return 0;
  DIOSTREAMUDPLOCALENUMSERVERS::CheckSignal(data, (unsigned int)size, 0x12345678);
  DIOSTREAMUDPLOCALENUMSERVERS::CheckSignal(data, (unsigned int)size, 0);
  uint32_t crc = 0;
  XSTRING from(u"127.0.0.1");
  DIOSTREAMUDPACKNOWLEDGE::ReadAcknowledge(data, (unsigned int)size, from, 4000, from, 4000, crc);
  return 0;
}
