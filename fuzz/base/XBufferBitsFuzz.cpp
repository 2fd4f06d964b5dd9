// The bit reader: arbitrary bytes read by a program of reads the input
// chooses (bits, Exp-Golomb codes, peeks, skips, seeks) past whose end only
// zero bits come; Exp-Golomb codes read are written with the writer and
// read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/XBufferBits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 16))
    return 0;
  FUZZINPUT input(data, size);
  std::string program = input.Piece();
  std::string bytes = input.Rest();
  XBUFFER buffer;
  if (!bytes.empty())
    buffer.Add((const unsigned char*)bytes.data(), (unsigned)bytes.size());

  std::vector<unsigned> codes;
  std::vector<int> signedcodes;
  {
    XBUFFERBITS bits(&buffer);
    for (size_t c = 0; c + 1 < program.size() && !bits.IsPastEnd(); c += 2)
    {
      int n = (uint8_t)program[c + 1] % 33;
      switch ((uint8_t)program[c] % 9)
      {
        case 0: bits.GetBit(); break;
        case 1: bits.GetBits(n); break;
        case 2: bits.PeekBit(); break;
        case 3: bits.PeekBits(n); break;
        case 4: bits.SkipBits(n); break;
        // A code of 32 zeros or more is beyond what the reader counts: it
        // reads as the largest code and does not come back as written.
        case 5:
        {
          unsigned code = bits.GetUE();
          if (code != 0xFFFFFFFFu)
            codes.push_back(code);
          break;
        }
        case 6:
        {
          int code = bits.GetSE();
          if (code != (int)0x80000000u)
            signedcodes.push_back(code);
          break;
        }
        case 7: bits.Seek((uint8_t)program[c + 1] % (bytes.size() + 2), n % 9); break;
        default: bits.IsByteAligned(); bits.IsEnd(); break;
      }
    }
  }

  // Codes written and read again; the writer replaces bits in place, so the
  // buffer is made big enough first (a code takes at most 65 bits).
  XBUFFER written;
  written.Resize((unsigned)(9 * (codes.size() + signedcodes.size()) + 1));
  written.Fill(0);
  {
    XBUFFERBITS writer(&written);
    for (unsigned code : codes)
      writer.SetUE(code);
    for (int code : signedcodes)
      writer.SetSE(code);
  }
  XBUFFERBITS reader(&written);
  for (unsigned code : codes)
    FUZZ_CHECK(reader.GetUE() == code);
  for (int code : signedcodes)
    FUZZ_CHECK(reader.GetSE() == code);
  return 0;
}
