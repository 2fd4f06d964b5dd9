// Reader of Wavefront OBJ scene files and their MTL material libraries.
//
// Every object of the file, opened by a comment line that names it
// ("# object NAME"), becomes one element with a mesh of its own on a node of
// its own; faces are triangles whose corners carry a position, a texture
// coordinate and a normal. Lines that need an element before the first
// object line get one made at that moment. An "mtllib" line reads an MTL file
// into the material library and "usemtl" gives the current element's node a
// material from there. Every element ends up with the program "STX".
//
// Indices count from the start of the file (the usual Wavefront form); a
// negative index counts back from the end of the current object's list. An
// index outside the current object's list skips its face. Relative names of
// material libraries and images are looked for in the OBJ file's folder.
//
// The reader makes no GL call, so it may run on a loader thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GRPFile3D.h"
#include "base/XString.h"
#include "graphic/scene/GRPPoint.h"

class XFILETXT;
class GRPMATERIAL;

// The kind of a line, decided by its first token (compared exactly).
enum GRPFILE3DWAVEFRONTFILESECTION
{
  GRPFILE3DWAVEFRONTFILESECTION_NONE = 0,
  GRPFILE3DWAVEFRONTFILESECTION_COMMENT = 1,
  GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_VERTEX = 2,
  GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NORMAL = 3,
  GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_TEXTCOORD = 4,
  GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_FACE = 5,
  GRPFILE3DWAVEFRONTFILESECTION_GROUP_NAME = 6,
  GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_NAME = 7,
  GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_MATERIAL = 9,
  GRPFILE3DWAVEFRONTFILESECTION_ELEMENT_MATERIAL_LIBRARY = 10,
  GRPFILE3DWAVEFRONTFILESECTION_SMOOTHING_GROUP = 11,
};

// Verbosity bit of the OBJ reader: echo every line it acts on.
inline constexpr int GRPFILE3DOBJ_VERBOSE_LINES = 0x10;

class GRPFILE3DOBJ : public GRPFILE3D
{
 public:
  GRPFILE3DOBJ() = default;
  ~GRPFILE3DOBJ() override = default;

  // The target object (a new one when none was given), filled; null when
  // the file cannot be read.
  GRPOBJECT* Load(const XCHAR* file) override;
  // The same load over bytes in memory; relative names are looked for in the
  // folder of the given path (which need not exist).
  GRPOBJECT* LoadBuffer(const char* data, size_t size, const XCHAR* file);

  // Reads the material library the name designates (relative names in the
  // OBJ file's folder). False when it cannot be read.
  bool LoadMaterialLibrary(const XCHAR* name, const XCHAR* objpath);
  // The same over bytes in memory.
  bool LoadMaterialLibraryBuffer(const char* data, size_t size, const XCHAR* objpath);

  // The kind of a line; token receives its first token.
  static GRPFILE3DWAVEFRONTFILESECTION GetSection(const XSTRING& line, XSTRING& token);

 private:
  GRPOBJECT* LoadLines(XFILETXT& file, const XCHAR* objpath);
  bool ReadMaterialLines(XFILETXT& file, const XCHAR* objpath);
  // The current element, made (with its node) when there is none yet.
  GRPELEMENT* NeedElement(const XCHAR* name);
  void CloseElement();
  bool AddFace(const XSTRING& line, int linenumber);
  // A name in the OBJ file's folder (absolute names as they are); the first
  // candidate that exists, or empty.
  bool FindRelative(const XSTRING& name, const XCHAR* objpath, XSTRING& found);

  std::vector<GRPPOINT> positions;
  std::vector<GRPPOINT> normals;
  std::vector<GRPPOINT> texturecoordinates;
  // Points of the objects before the current one.
  uint32_t totalpositions = 0;
  uint32_t totalnormals = 0;
  uint32_t totaltexturecoordinates = 0;
  // The current element reached the 16-bit index limit.
  bool overflow = false;
  // The line being read, and for every line the face lines from it to the
  // next object line.
  int readingline = 0;
  std::vector<uint32_t> facesahead;
  XSTRING defaultname;
};
