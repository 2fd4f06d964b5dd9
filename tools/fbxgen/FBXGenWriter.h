// Writes a scene description as an FBX 7.4 text file, laid out as an
// exporter lays it out: header, global settings, documents, definitions,
// objects, connections and takes, tab-indented, one property per line,
// arrays with their count and their values over continuation lines.
#pragma once

#include <string>

#include "FBXGenScene.h"

namespace fbxgen
{

class FBXGENWRITER
{
 public:
  // The FBX text of scene; filename is the document's own name ("Base.FBX").
  static std::string Write(const SCENE& scene, const std::string& filename);
  // A checker image as an uncompressed 24-bit TGA file.
  static std::string WriteTexture(const TEXTURE& texture);
  // The number text written for a value: the shortest that reads back equal.
  static std::string Number(double value);
  static std::string Number(float value);
};

}  // namespace fbxgen
