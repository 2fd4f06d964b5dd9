// Helpers of the font tests: the Debian fonts they read, a fixture with the
// builder (and so the font manager), and the triangles of a glyph element.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ShapeTestTools.h"
#include "graphic/images/GRPFileTTF.h"
#include "graphic/images/GRPFont.h"

// Where Debian installs the test fonts (fonts-dejavu-core,
// fonts-liberation2, fonts-lmodern).
#define FONT_DEJAVU "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#define FONT_LIBERATION "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
#define FONT_LIBERATION_SERIF "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"
#define FONT_LMODERN "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf"

inline std::u16string U16(const std::string& text)
{
  return std::u16string(text.begin(), text.end());
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One triangle of a mesh's vertex records.
struct TRIANGLE3D
{
  float p[3][3];
  // z of (p1 - p0) x (p2 - p0), halved: the signed area seen from +z.
  float SignedAreaZ() const
  {
    return 0.5f * ((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]));
  }
  bool AllAtZ(float z) const { return p[0][2] == z && p[1][2] == z && p[2][2] == z; }
};

inline std::vector<TRIANGLE3D> TrianglesOf(GRPELEMENT* element)
{
  std::vector<TRIANGLE3D> out;
  GRPMESH* mesh = element->GetMesh();
  if (!mesh || !mesh->GetVertexData() || !mesh->GetIndexData()) return out;
  const GRPVERTEX* v = mesh->GetVertexData();
  const uint16_t* index = mesh->GetIndexData();
  for (uint32_t i = 0; i + 2 < mesh->GetNIndex(); i += 3)
  {
    TRIANGLE3D t;
    for (int c = 0; c < 3; c++)
      for (int a = 0; a < 3; a++) t.p[c][a] = v[index[i + c]].position[a];
    out.push_back(t);
  }
  return out;
}

class FONTTEST : public BUILDERTEST
{
 protected:
  void SetUp() override
  {
    BUILDERTEST::SetUp();
    for (const char* path : {FONT_DEJAVU, FONT_LIBERATION, FONT_LMODERN})
      if (!std::ifstream(path).good()) GTEST_SKIP() << "missing test font " << path;
    fonts = builder->GetFontManager();
    ASSERT_NE(nullptr, fonts);
  }

  // The font under the name, loaded with the attributes when not yet there.
  GRPFONT* Font(const char* path, const char* name, GRPFONTATTRIBUTES* attributes = nullptr)
  {
    std::u16string p = U16(path), n = U16(name);
    if (!fonts->Load(p.c_str(), n.c_str(), attributes)) return nullptr;
    return fonts->Get(n.c_str());
  }

  GRPFONTMANAGER* fonts = nullptr;
};
