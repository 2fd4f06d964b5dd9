// Feeds arbitrary bytes to the HTTP header reader as the input of a stream
// closed in order and of one broken by a reset, then reads the status line,
// the fields, the body length and the request line.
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
  XTIMER timer;
  for(bool reset : {false, true})
  {
    INPUTSTREAM stream;
    if(size) stream.GetInXBuffer()->Add(data, (unsigned int)size);
    if(reset) stream.SetLastDIOError(DIOSTREAMERROR_UNKNOWN);
    DIOWEBHEADERSERVER header;
    if(!header.Read(&stream, &timer, 0)) continue;
    header.GetResult();
    XSTRING text;
    header.GetResultString(text);
    header.GetFieldValue(u"Content-Length");
    header.GetFieldValue(u"Location");
    header.GetNamedFieldValue(u"Location");
    uint64_t length = 0;
    header.GetContentLength(length);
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
