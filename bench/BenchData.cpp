/*
 * Builds benchmark inputs: an XML catalogue, similar items as JSON, and space-separated UTF-8
 * words, each drawn from one word list by a SEQUENCE with its own fixed seed. It also has the
 * ffmpeg command make media files in /tmp. Whole items are appended until the text reaches the
 * size, so results run past it by up to one item plus the closing text.
 */
#include "BenchData.h"

#include <unistd.h>

#include <cstdlib>

namespace benchdata
{

namespace
{

// The list mixes plain ASCII words with words holding two- and three-byte UTF-8 characters, so
// parsers meet multi-byte text in attributes, elements and CDATA.
const char* const kWords[] = {"catalogue", "año",    "señal", "Müller",  "straße", "café",  "naïve", "price",
                              "€uro",      "ζήτα",   "data",  "東京",    "value",  "item",  "north", "south",
                              "blue",      "quartz", "lámpara", "índice", "sync",  "θέμα",  "light", "vector"};
constexpr uint32_t kNWords = sizeof(kWords) / sizeof(kWords[0]);

void AddWords(SEQUENCE& sequence, int count, std::string& out)
{
  for (int c = 0; c < count; c++)
  {
    if (c)
      out += ' ';
    out += kWords[sequence.Below(kNWords)];
  }
}

std::string Real(SEQUENCE& sequence)
{
  uint32_t value = sequence.Below(100000);
  // There are always two decimals: value 12345 gives 123 and 10 + 15, that is "123.25"; the
  // fraction runs from 10 to 99.
  return std::to_string(value / 100) + "." + std::to_string(10 + value % 90);
}

}  // namespace

std::string MakeXML(size_t size)
{
  SEQUENCE sequence(12345);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog name=\"bench\" version=\"3\">\n";
  for (int item = 1; out.size() < size; item++)
  {
    // A comment opens every block of 50 items: items 1, 51 and 101 get blocks 0, 1 and 2.
    if (item % 50 == 1)
      out += "  <!-- block " + std::to_string(item / 50) + " of the catalogue -->\n";
    out += "  <item id=\"" + std::to_string(item) + "\" kind=\"" + kWords[sequence.Below(kNWords)] + "\" price=\"" +
           Real(sequence) + "\" available=\"" + (sequence.Below(2) ? "true" : "false") + "\">\n";
    out += "    <title>";
    AddWords(sequence, 3 + (int)sequence.Below(5), out);
    out += "</title>\n";
    out += "    <author first=\"";
    AddWords(sequence, 1, out);
    out += "\" last=\"";
    AddWords(sequence, 1, out);
    out += "\"/>\n";
    out += "    <tags>";
    for (uint32_t t = 0, n = 1 + sequence.Below(4); t < n; t++)
    {
      out += "<tag>";
      AddWords(sequence, 1, out);
      out += "</tag>";
    }
    out += "</tags>\n";
    out += "    <description><![CDATA[";
    AddWords(sequence, 8 + (int)sequence.Below(12), out);
    out += "]]></description>\n";
    out += "    <stock store=\"north\">" + std::to_string(sequence.Below(500)) + "</stock>\n";
    out += "    <stock store=\"south\">" + std::to_string(sequence.Below(500)) + "</stock>\n";
    out += "  </item>\n";
  }
  out += "</catalog>\n";
  return out;
}

std::string MakeJSON(size_t size)
{
  SEQUENCE sequence(54321);
  std::string out = "{\n  \"name\": \"bench\",\n  \"version\": 3,\n  \"items\": [\n";
  for (int item = 1; out.size() < size; item++)
  {
    // The separator goes before each item after the first, so no comma trails the last; a size
    // below the header's length leaves the array empty.
    if (item > 1)
      out += ",\n";
    out += "    {\n";
    out += "      \"id\": " + std::to_string(item) + ",\n";
    out += "      \"kind\": \"" + std::string(kWords[sequence.Below(kNWords)]) + "\",\n";
    out += "      \"price\": " + Real(sequence) + ",\n";
    out += "      \"available\": " + std::string(sequence.Below(2) ? "true" : "false") + ",\n";
    out += "      \"title\": \"";
    AddWords(sequence, 3 + (int)sequence.Below(5), out);
    out += "\",\n";
    out += "      \"tags\": [";
    for (uint32_t t = 0, n = 1 + sequence.Below(4); t < n; t++)
    {
      out += t ? ", \"" : "\"";
      AddWords(sequence, 1, out);
      out += "\"";
    }
    out += "],\n";
    out += "      \"stock\": {\"north\": " + std::to_string(sequence.Below(500)) +
           ", \"south\": " + std::to_string(sequence.Below(500)) + "},\n";
    out += "      \"note\": null\n";
    out += "    }";
  }
  out += "\n  ]\n}\n";
  return out;
}

std::string MakeUTF8Text(size_t size)
{
  SEQUENCE sequence(777);
  std::string out;
  while (out.size() < size)
  {
    if (!out.empty())
      out += ' ';
    out += kWords[sequence.Below(kNWords)];
  }
  return out;
}

std::string MakeWithFFmpeg(const std::string& stem, const std::string& extension, const std::string& arguments)
{
  // The process id in the name keeps concurrent benchmark processes from writing the same file; -y
  // lets ffmpeg overwrite a file left from before.
  const std::string made = "/tmp/" + stem + "-" + std::to_string(getpid()) + extension;
  const std::string command =
      "ffmpeg -hide_banner -nostdin -loglevel error -y " + arguments + " '" + made + "' >/dev/null 2>&1";
  // The path comes back only when the shell command exits with status 0, so a failed run or a
  // missing ffmpeg gives an empty string.
  return std::system(command.c_str()) == 0 ? made : std::string();
}

}  // namespace benchdata
