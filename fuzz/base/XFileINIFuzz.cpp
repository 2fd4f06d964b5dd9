// INI files: arbitrary bytes read as a file and written back. Once written,
// a file reads and writes back unchanged, and a value written under a plain
// key reads back as it was written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "base/XFileINI.h"

namespace
{
// Opens the file, adds the value and closes it (writing it back).
bool Rewrite(const std::string& path, const XSTRING& key, const XSTRING& value)
{
  XFILEINI ini;
  if (!ini.Open(XPATH(path.c_str()), false))
    return false;
  FUZZ_CHECK(ini.WriteValue(XSTRING(u"FUZZ"), key, value));
  return ini.Close();
}

// Texts a line holds as they are: no section marks, no "=" in a key, no line
// ends or zeros, no spaces at the ends.
bool Plain(const XSTRING& text, bool key)
{
  const XCHAR* t = text.Get();
  uint32_t n = text.GetSize();
  for (uint32_t c = 0; c < n; c++)
  {
    if (!t[c] || t[c] == u'[' || t[c] == u']' || t[c] == u'\r' || t[c] == u'\n' || (key && t[c] == u'='))
      return false;
  }
  return (!key || n) && (!n || (t[0] != u' ' && t[n - 1] != u' '));
}
}  // namespace

FUZZ_USE_PLATFORM()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 16))
    return 0;
  FUZZINPUT input(data, size);
  XSTRING key = ByteText(input.Piece());
  XSTRING value = ByteText(input.Piece());
  if (!Plain(key, true) || !Plain(value, false))
  {
    key.Set(u"KEY");
    value.Set(u"value");
  }
  std::string path = WriteFuzzFile("fuzz.ini", input.Rest());

  if (!Rewrite(path, key, value) || !Rewrite(path, key, value))
    return 0;
  std::string twice = ReadFuzzFile(path);
  FUZZ_CHECK(Rewrite(path, key, value));
  FUZZ_CHECK(ReadFuzzFile(path) == twice);

  XFILEINI ini;
  FUZZ_CHECK(ini.Open(XPATH(path.c_str())));
  XSTRING back;
  FUZZ_CHECK(ini.ReadValue(XSTRING(u"FUZZ"), key, back));
  FUZZ_CHECK(Units(back) == Units(value));
  return 0;
}
