// Fonts drawn as 3D geometry. A GRPFONT loads a TrueType or OpenType file,
// keeps one shape per glyph and builds, per character, a glyph element: the
// triangulated front (and optional back) faces of the outline, the extruded
// side walls and an optional stroke, with box-projected texture coordinates
// and the glyph metrics in its bounding box. The font manager registers
// loaded fonts by name; the object builder singleton owns it.
#pragma once

#include <mutex>

#include <cstdint>

#include "graphic/scene/GRPNamed.h"
#include "base/XMap.h"
#include "base/XPath.h"
#include "base/XString.h"

class GRPELEMENT;
class GRPFILETTF;
class GRPSHAPE;

// Settings of glyph building.
class GRPFONTATTRIBUTES
{
 public:
  GRPFONTATTRIBUTES() { Clean(); }
  GRPFONTATTRIBUTES(const GRPFONTATTRIBUTES& other) { *this = other; }
  virtual ~GRPFONTATTRIBUTES() = default;
  GRPFONTATTRIBUTES& operator=(const GRPFONTATTRIBUTES& other) = default;

  void Clean();

  // Straight segments per curved outline segment.
  int32_t quality;
  // Stroke settings: built when either width is not 0.
  float strokedepth;
  float strokeleftwidth;
  float strokerightwidth;
  int32_t strokejoin;
  int32_t strokespare;
  // Front faces at z = 0, back faces at z = extrude.
  bool front;
  bool back;
  // Side-wall depth along z; 0 builds no walls.
  float extrude;
  // z added to the stroke's left edge.
  float strokelift;
  // Free for callers; glyph building does not read them.
  uint8_t flag;
  int32_t words[3];
  uint8_t flag2;
  // Smooth side normals, and their flip.
  bool unifynormals;
  bool reversenormals;
};

// Status codes of a font.
enum GRPFONTSTATUS
{
  GRPFONTSTATUS_OK = 0,
  GRPFONTSTATUS_NOMEMORY = 1,
  GRPFONTSTATUS_LOADFAILED = 2,
  GRPFONTSTATUS_NOGLYPH = 3,
};

class GRPFONT : public GRPNAMED
{
 public:
  GRPFONT();
  GRPFONT(const GRPFONT&) = delete;
  GRPFONT& operator=(const GRPFONT&) = delete;
  // Deletes the glyph shapes, the cached glyph elements and the font file.
  ~GRPFONT() override;

  // Loads the file and makes a shape of every glyph. The name is not used
  // by the load. False with status 1 (no memory) or 2 (not loaded).
  bool Load(XPATH& path, const XCHAR* name, GRPFONTATTRIBUTES* attributes);

  // The shape of the character's glyph (the font's); null with status 3
  // when the font has no shape for it.
  GRPSHAPE* GetGlyphShape(XCHAR character);
  // A new glyph element (the caller's: text containers keep it in the glyph
  // cache, which the font then owns); null on failure.
  GRPELEMENT* CreateGlyph(XCHAR character);
  // Moves characters of text into first until their advances and kernings
  // pass width (the crossing character stays in first); rest gets the
  // characters after the stop. A line feed stops before itself and begins
  // the rest; backspaces are skipped. When everything fits, rest is left
  // as it was. True.
  bool SplitAtWidth(float width, XSTRING& text, XSTRING& first, XSTRING& rest);

  GRPFILETTF* GetFileTTF() { return file; }
  XMAP<XCHAR, GRPELEMENT*>* GetGlyphCache() { return &glyphcache; }
  XMAP<XCHAR, GRPSHAPE*>* GetGlyphShapes() { return &glyphshapes; }
  GRPFONTATTRIBUTES* GetAttributes() { return &attributes; }
  XSTRING* GetPath() { return &path; }
  float GetSpaceAdvance() const { return spaceadvance; }
  // Ascent - descent - line gap.
  float GetLineHeight() const { return lineheight; }
  int GetStatus() const { return status; }

 private:
  XSTRING path;
  GRPFILETTF* file;
  int32_t status;
  // Glyph index to shape.
  XMAP<XCHAR, GRPSHAPE*> glyphshapes;
  // Character to glyph element.
  XMAP<XCHAR, GRPELEMENT*> glyphcache;
  GRPFONTATTRIBUTES attributes;
  float spaceadvance;
  float lineheight;
};

// The registry of loaded fonts, owned by the object builder.
class GRPFONTMANAGER
{
 public:
  GRPFONTMANAGER();
  GRPFONTMANAGER(const GRPFONTMANAGER&) = delete;
  GRPFONTMANAGER& operator=(const GRPFONTMANAGER&) = delete;
  // Deletes every key and font.
  virtual ~GRPFONTMANAGER();

  // Loads the font and registers it under the name (the path when no name
  // is given). A name already registered (case-sensitive) returns true
  // without loading anything. Null attributes mean the defaults. False with
  // last error 1 (no memory) or the failed font's status.
  bool Load(const XCHAR* path, const XCHAR* name = nullptr, GRPFONTATTRIBUTES* attributes = nullptr);
  // The font registered under exactly this name; null with last error 2.
  GRPFONT* Get(const XCHAR* name);

  XMAP<XSTRING*, GRPFONT*>* GetFonts() { return &fonts; }
  // Loads take the lock, as loader threads load fonts too; a caller that
  // walks the fonts while loads may run takes it as well.
  void Lock() { lock.lock(); }
  void UnLock() { lock.unlock(); }
  void Clean();
  int GetLastError() const { return lasterror; }

  XSTRING GetDefaultFontName() const { return defaultfontname; }

  XSTRING defaultfontname;
  // 0 none, 1 out of memory, 2 no font of the name, else a font's status.
  int32_t lasterror;

 private:
  XMAP<XSTRING*, GRPFONT*> fonts;
  std::recursive_mutex lock;
};
