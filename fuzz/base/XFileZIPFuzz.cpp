// Zip archives: arbitrary bytes opened as an archive and every entry
// extracted into a target folder two levels below the fuzz folder. Nothing
// may appear outside the target folder. The first entry extracted is put
// into a new archive and extracted again: the same bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "base/XFileZIP.h"

namespace fs = std::filesystem;

namespace
{
// Exactly the names given, and nothing else, in the folder.
bool HoldsOnly(const fs::path& folder, std::initializer_list<const char*> names)
{
  size_t count = 0;
  for (const auto& item : fs::directory_iterator(folder))
  {
    bool known = false;
    for (const char* name : names)
      known |= item.path().filename() == name;
    if (!known)
    {
      std::fprintf(stderr, "unexpected %s\n", item.path().c_str());
      return false;
    }
    count++;
  }
  return count <= names.size();
}

XSTRING Path(const fs::path& path)
{
  return XSTRING(path.c_str());
}

void CheckRoundTrip(const fs::path& extracted, const fs::path& folder)
{
  std::string bytes = ReadFuzzFile(extracted.string());
  fs::path archive = folder / "again.zip";
  {
    XFILEZIP zip;
    FUZZ_CHECK(zip.Create(Path(archive).Get()));
    FUZZ_CHECK(zip.AddFile(Path(extracted).Get(), u"entry.bin"));
    FUZZ_CHECK(zip.Close());
  }
  XFILEUNZIP unzip;
  FUZZ_CHECK(unzip.Open(Path(archive).Get()));
  FUZZ_CHECK(unzip.DecompressFile(u"entry.bin", Path(folder.string() + "/").Get(), u"again.bin"));
  FUZZ_CHECK(ReadFuzzFile((folder / "again.bin").string()) == bytes);
  unzip.Close();
  fs::remove(archive);
  fs::remove(folder / "again.bin");
}
}  // namespace

FUZZ_USE_PLATFORM()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 20))
    return 0;
  fs::path base = FuzzFolder();
  fs::path target = base / "a" / "b" / "target";
  std::error_code error;
  fs::remove_all(base / "a", error);
  fs::create_directories(target);
  WriteFuzzFile("fuzz.zip", std::string((const char*)data, size));

  XFILEUNZIP unzip;
  if (unzip.Open(Path(base / "fuzz.zip").Get()))
  {
    XSTRING folder = Path(target.string() + "/");
    bool roundtrip = false;
    int count = unzip.GetNFiles();
    for (int c = 0; c < count && c < 64; c++)
    {
      XFILECMPZIP* entry = unzip.GotoFile(c);
      if (!entry)
        break;
      // Large entries are left out: a few hundred bytes can inflate to
      // gigabytes.
      bool small = entry->GetUncompressedSize() <= (1u << 20);
      delete entry;
      if (!small)
        continue;
      std::string name = "out" + std::to_string(c);
      if (!roundtrip && unzip.DecompressFile(c, folder.Get(), XSTRING(name.c_str()).Get()))
      {
        CheckRoundTrip(target / name, base / "a");
        roundtrip = true;
      }
      unzip.DecompressFile(c, folder.Get());
    }
    unzip.Close();
  }
  FUZZ_CHECK(HoldsOnly(base, {"fuzz.zip", "a"}));
  FUZZ_CHECK(HoldsOnly(base / "a", {"b"}));
  FUZZ_CHECK(HoldsOnly(base / "a" / "b", {"target"}));
  return 0;
}
