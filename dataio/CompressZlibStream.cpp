#include "CompressZlibStream.h"

#include <zlib.h>

#include "base/XBuffer.h"

namespace
{
// The version text the init calls are given; zlib checks only its first
// digit against its own.
const char* const zlibversion = "1.2.3";
}

bool COMPRESSZLIBDEFLATE(int windowbits, const unsigned char* source, int size, XBUFFER* target)
{
  if (!source || size <= 0 || !target)
    return false;
  target->Empty();
  if (!target->Resize((unsigned int)size))
    return false;

  z_stream stream = {};
  int status = windowbits == 15 ? deflateInit_(&stream, Z_DEFAULT_COMPRESSION, zlibversion, (int)sizeof(z_stream))
                                : deflateInit2_(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowbits, 8,
                                                Z_DEFAULT_STRATEGY, zlibversion, (int)sizeof(z_stream));
  if (status != Z_OK)
    return false;
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = (uInt)size;
  stream.next_out = target->Get();
  stream.avail_out = (uInt)size;
  // One finishing call; zlib needs more only when the room ran out, and then
  // the stream does not fit anyway.
  status = deflate(&stream, Z_FINISH);
  unsigned long length = stream.total_out;
  deflateEnd(&stream);
  if (status != Z_STREAM_END)
  {
    // A stream cut off by the room is no stream: leave nothing of it.
    target->Empty();
    return false;
  }
  return target->Resize((unsigned int)length);
}

bool COMPRESSZLIBINFLATE(int windowbits, const unsigned char* source, int size, XBUFFER* target)
{
  if (!source || size <= 0 || !target)
    return false;
  z_stream stream = {};
  int status = windowbits == 15 ? inflateInit_(&stream, zlibversion, (int)sizeof(z_stream))
                                : inflateInit2_(&stream, windowbits, zlibversion, (int)sizeof(z_stream));
  if (status != Z_OK)
    return false;
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = (uInt)size;
  stream.next_out = target->Get();
  stream.avail_out = target->GetSize();

  bool done = false;
  for (;;)
  {
    uInt inbefore = stream.avail_in, outbefore = stream.avail_out;
    status = inflate(&stream, windowbits == 15 ? Z_FINISH : Z_NO_FLUSH);
    if (status == Z_STREAM_END)
    {
      if (!stream.avail_in)
      {
        done = true;
        break;
      }
      // More bytes: only a further gzip member may follow.
      if (windowbits == 15 || inflateReset(&stream) != Z_OK)
        break;
      continue;
    }
    // Errors, a missing dictionary, truncated input (Z_BUF_ERROR) and a full
    // target all end the run; so does a turn that moved nothing.
    if (status != Z_OK || (stream.avail_in == inbefore && stream.avail_out == outbefore))
      break;
  }
  // total_out restarts with each gzip member: count what the target holds.
  unsigned long length = (unsigned long)(stream.next_out - target->Get());
  inflateEnd(&stream);
  if (!done)
    return false;
  return target->SetSize((unsigned int)length);
}
