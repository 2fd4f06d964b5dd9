/*
 * Keeps one catalogue of XML scene entries, filled by registrar objects during static
 * initialisation and kept sorted by name, and finds entries by exact name. It also escapes text
 * for XML attribute values.
 */
#include "FBXGenXMLScene.h"

#include <algorithm>

namespace fbxgen
{

namespace
{
std::vector<XMLSCENEENTRY>& Catalogue()
{
  // A function-local static, so a registrar in another file's static initialiser finds the list
  // built whatever the order of initialisation.
  static std::vector<XMLSCENEENTRY> entries;
  return entries;
}
}  // namespace

XMLSCENEREGISTRAR::XMLSCENEREGISTRAR(std::initializer_list<XMLSCENEENTRY> entries)
{
  std::vector<XMLSCENEENTRY>& all = Catalogue();
  all.insert(all.end(), entries.begin(), entries.end());
  // Re-sorted after each insertion, so the list is ordered by name whichever file registers first;
  // duplicate names are all kept.
  std::sort(all.begin(), all.end(), [](const XMLSCENEENTRY& a, const XMLSCENEENTRY& b) {
    return std::string(a.name) < std::string(b.name);
  });
}

const std::vector<XMLSCENEENTRY>& XMLScenes() { return Catalogue(); }

const XMLSCENEENTRY* FindXMLScene(const std::string& name)
{
  // Linear search; the returned pointer points into the vector, so it stays valid only while no
  // later registration makes the vector grow.
  for (const XMLSCENEENTRY& entry : Catalogue())
    if (name == entry.name) return &entry;
  return nullptr;
}

// Each character is copied except the five specials; for example, "a<b" becomes "a&lt;b".
std::string XMLEscape(const std::string& text)
{
  std::string out;
  for (char c : text)
    switch (c)
    {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  return out;
}

}  // namespace fbxgen
