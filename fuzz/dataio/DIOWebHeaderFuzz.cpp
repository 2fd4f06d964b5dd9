// Feeds arbitrary bytes to the HTTP header reader as the input of a closed
// stream, then reads the status line, a field and the request line.
#include <cstddef>
#include <cstdint>

#include "base/XTimer.h"
#include "dataio/DIOStream.h"
#include "dataio/DIOWebHeader.h"

namespace
{

class INPUTSTREAM : public DIOSTREAM
{
 public:
  INPUTSTREAM() { SetStatus(DIOSTREAMSTATUS_DISCONNECTED); }
  DIOSTREAMCONFIG* GetConfig() override { return nullptr; }
  bool SetConfig(DIOSTREAMCONFIG*) override { return false; }
  bool Open() override { return false; }
  bool Close() override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if(size > (1 << 16)) return 0;
  INPUTSTREAM stream;
  if(size) stream.GetInXBuffer()->Add(data, (unsigned int)size);
  XTIMER timer;
  DIOWEBHEADERSERVER header;
  if(header.Read(&stream, &timer, 0))
  {
    header.GetResult();
    XSTRING text;
    header.GetResultString(text);
    header.GetFieldValue(u"Content-Length");
    header.GetFieldValue(u"Location");
  }
  DIOWEBHEADERCLIENT request;
  XSTRING line;
  line.Set(data, (int)(size > 512 ? 512 : size));
  request.AddLine(line);
  XSTRING method, resource;
  request.GetMethod(method);
  request.GetResource(resource);
  request.GetMajorVersion();
  return 0;
}
