// Fans the polygons of FBX text into triangles, as a test-side tool.
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FBXTestTools.h"

namespace
{
// Splits on newlines and drops a trailing carriage return from each line, so CRLF input comes back
// from TriangulateFBXText with plain newlines. A final newline yields no empty last line.
std::vector<std::string> SplitLines(const std::string& text)
{
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line))
  {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Only spaces and tabs are stripped. A line holding nothing else becomes empty.
std::string Trim(const std::string& s)
{
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// An array in the text: its name, the line of its header, the line of its
// closing brace and its values as written.
struct ARRAY
{
  std::string name;
  size_t header;
  size_t close;
  std::vector<std::string> values;
  // These three are filled only for arrays inside a LayerElement block: the block's name before
  // its colon, and its MappingInformationType and ReferenceInformationType with the quotes
  // removed. They stay empty for arrays outside a layer.
  std::string mapping;
  std::string reference;
  std::string layer;
};

// Reads the lines from `from` (inclusive) to `to` (exclusive). A leading "a:" is dropped and empty
// items between commas are skipped, so "a: 1,,2" gives two values.
std::vector<std::string> Values(const std::vector<std::string>& lines, size_t from, size_t to)
{
  std::vector<std::string> values;
  for (size_t l = from; l < to; l++)
  {
    std::string t = Trim(lines[l]);
    if (t.rfind("a:", 0) == 0) t = t.substr(2);
    std::string item;
    std::istringstream in(t);
    while (std::getline(in, item, ','))
    {
      item = Trim(item);
      if (!item.empty()) values.push_back(item);
    }
  }
  return values;
}

// Removes every double quote, not only the outer ones, then trims.
std::string Unquote(const std::string& s)
{
  std::string out;
  for (char c : s)
    if (c != '"') out += c;
  return Trim(out);
}
}  // namespace

std::string TriangulateFBXText(const std::string& text)
{
  std::vector<std::string> lines = SplitLines(text);
  std::vector<std::string> out;
  size_t i = 0;
  while (i < lines.size())
  {
    const std::string t = Trim(lines[i]);
    // Only Mesh geometry blocks are rewritten. Every other line, NurbsSurface geometry included,
    // is copied as it stands.
    if (t.rfind("Geometry:", 0) != 0 || t.find("\"Mesh\"") == std::string::npos)
    {
      out.push_back(lines[i]);
      i++;
      continue;
    }
    // The geometry block, by brace count.
    size_t end = i;
    int open = 0;
    for (size_t l = i; l < lines.size(); l++)
    {
      for (char c : lines[l])
      {
        if (c == '{') open++;
        if (c == '}') open--;
      }
      // end is the line where the count first returns to zero. If the braces never balance, end
      // stays at the header line.
      if (open == 0)
      {
        end = l;
        break;
      }
    }
    // Arrays with their layer's codes.
    std::vector<ARRAY> arrays;
    std::string layer, mapping, reference;
    int layerdepth = 0;
    int depth = 0;
    for (size_t l = i; l <= end; l++)
    {
      const std::string s = Trim(lines[l]);
      const size_t star = s.find(": *");
      // An array header is a line with ": *" and an opening brace. Its close is the next line that
      // holds a '}'.
      if (star != std::string::npos && s.find('{') != std::string::npos)
      {
        ARRAY a;
        a.name = s.substr(0, star);
        a.header = l;
        size_t c = l + 1;
        while (c <= end && Trim(lines[c]).find('}') == std::string::npos) c++;
        a.close = c;
        a.values = Values(lines, l + 1, c);
        a.layer = layerdepth ? layer : "";
        arrays.push_back(a);
        // Jumping past the close skips the depth count for the header's '{' and the close's '}'.
        // These cancel, so depth stays right.
        l = c;
        continue;
      }
      if (s.rfind("LayerElement", 0) == 0 && s.find('{') != std::string::npos)
      {
        layer = s.substr(0, s.find(':'));
        // The header's own '{' is counted below, so depth equals layerdepth inside the layer and
        // that depth is seen again at the layer's closing brace.
        layerdepth = depth + 1;
        mapping.clear();
        reference.clear();
      }
      // 23 and 25 are the lengths of the two key prefixes, colon included.
      if (s.rfind("MappingInformationType:", 0) == 0) mapping = Unquote(s.substr(23));
      if (s.rfind("ReferenceInformationType:", 0) == 0) reference = Unquote(s.substr(25));
      for (char c : s)
      {
        if (c == '{') depth++;
        if (c == '}')
        {
          if (depth == layerdepth)
          {
            // Codes are known once the layer is read: give them to its arrays.
            for (ARRAY& a : arrays)
              if (a.layer == layer && a.mapping.empty())
              {
                a.mapping = mapping;
                a.reference = reference;
              }
            layerdepth = 0;
          }
          depth--;
        }
      }
    }

    // The fan: every new corner points at an old polygon vertex.
    std::vector<long long> pvi;
    const ARRAY* polygons = nullptr;
    // With several arrays of this name, the last one is used.
    for (const ARRAY& a : arrays)
      if (a.name == "PolygonVertexIndex") polygons = &a;
    std::vector<size_t> source;
    std::vector<long long> newpvi;
    if (polygons)
    {
      for (const std::string& v : polygons->values) pvi.push_back(std::atoll(v.c_str()));
      size_t start = 0;
      // Worked example: 0,1,2,-4 (a quad whose last corner is stored as ~3) gives source
      // 0,1,2,0,2,3 and newpvi 0,1,-3,0,2,-4. A triangle comes out unchanged, a polygon of fewer
      // than three corners gives no triangle, and values after the last negative are dropped.
      for (size_t k = 0; k < pvi.size(); k++)
      {
        if (pvi[k] >= 0) continue;
        for (size_t c = start + 1; c + 1 <= k; c++)
        {
          source.push_back(start);
          source.push_back(c);
          source.push_back(c + 1);
          // vertex undoes the ~ on a closing index, so every corner can be re-encoded by its place
          // in the new triangle.
          auto vertex = [&pvi](size_t index) { return pvi[index] < 0 ? ~pvi[index] : pvi[index]; };
          newpvi.push_back(vertex(start));
          newpvi.push_back(vertex(c));
          newpvi.push_back(~vertex(c + 1));
        }
        start = k + 1;
      }
    }

    std::map<size_t, ARRAY> replaced;
    for (const ARRAY& a : arrays)
    {
      if (!polygons) break;
      ARRAY r = a;
      if (a.name == "PolygonVertexIndex")
      {
        r.values.clear();
        for (long long v : newpvi) r.values.push_back(std::to_string(v));
      }
      else if (a.mapping == "ByPolygonVertex" && !a.layer.empty())
      {
        const bool indexed = a.reference == "IndexToDirect";
        const bool isindex = a.name.find("Index") != std::string::npos;
        // In an IndexToDirect layer only the array whose name holds "Index" follows the corners,
        // and its direct values stay as they are. In a Direct layer it is the other way round.
        if (indexed != isindex) continue;
        // Values per corner: 18 normals over 6 corners gives a width of 3. An array whose size is
        // not a whole multiple is left as it is.
        const size_t width = pvi.empty() ? 1 : a.values.size() / pvi.size();
        if (!width || a.values.size() != width * pvi.size()) continue;
        r.values.clear();
        for (size_t s : source)
          for (size_t w = 0; w < width; w++) r.values.push_back(a.values[s * width + w]);
      }
      else
        continue;
      replaced[a.header] = r;
    }

    for (size_t l = i; l <= end; l++)
    {
      auto found = replaced.find(l);
      if (found == replaced.end())
      {
        out.push_back(lines[l]);
        continue;
      }
      const ARRAY& r = found->second;
      const std::string indent = lines[l].substr(0, lines[l].find_first_not_of(" \t"));
      // A replaced array is written as a header with its new count, one "a:" row and a closing
      // brace, all at the header's indent. l then jumps to the old close, so the old rows are not
      // copied.
      out.push_back(indent + r.name + ": *" + std::to_string(r.values.size()) + " {");
      std::string row = indent + "\ta: ";
      for (size_t v = 0; v < r.values.size(); v++)
      {
        if (v) row += ",";
        row += r.values[v];
      }
      out.push_back(row);
      out.push_back(indent + "} ");
      l = r.close;
    }
    i = end + 1;
  }
  std::string result;
  for (const std::string& line : out) result += line + "\n";
  return result;
}
