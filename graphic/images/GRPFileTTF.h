// TrueType and OpenType font files. The font is parsed by stb_truetype; this
// class loads the bytes, checks that every table the parser will walk lies
// inside them, copies each glyph's outline as the parser gives it (TrueType
// and CFF alike) into the font's vertex blocks, turns outlines into shapes
// of spline contours and answers metric questions. Every coordinate and metric
// is divided by one fixed scale (GRPFILETTF_SCALE), whatever the font's
// units per em.
#pragma once

#include <cstdint>
#include <vector>

#include <stb/stb_truetype.h>

#include "base/XMap.h"
#include "graphic/scene/GRPSpline.h"
#include "base/XString.h"
#include "base/XVector.h"

class GRPANCHORPOINT;
class GRPFILETTFSTBSCRATCH;
class GRPSHAPE;
class GRPSPLINE;
class XBUFFER;

// Font units per scene unit.
#define GRPFILETTF_SCALE 6853.0f

// Vertex kinds of a glyph outline.
enum GRPFILETTFVERTEXTYPE
{
  GRPFILETTFVERTEXTYPE_MOVE = 1,
  GRPFILETTFVERTEXTYPE_LINE = 2,
  GRPFILETTFVERTEXTYPE_CURVE = 3,
  GRPFILETTFVERTEXTYPE_CUBIC = 4,
};

// One outline vertex as the parser gives it, in font units. The two bytes
// follow the coordinates, so that a vertex takes 28 bytes rather than 32.
class GRPFILETTFGLYPHVERTEX
{
 public:
  // End point, first control point, second control point.
  float x = 0.0f;
  float y = 0.0f;
  float cx = 0.0f;
  float cy = 0.0f;
  float cx1 = 0.0f;
  float cy1 = 0.0f;
  uint8_t type = 0;
  uint8_t padding = 0;
};

// The outline of one glyph: its vertices in the parser's order.
class GRPFILETTFGLYPH
{
 public:
  GRPFILETTFGLYPH();
  GRPFILETTFGLYPH(const GRPFILETTFGLYPH&) = delete;
  GRPFILETTFGLYPH& operator=(const GRPFILETTFGLYPH&) = delete;
  // Deletes every vertex.
  ~GRPFILETTFGLYPH();

  int32_t index;
  // Reserved; nothing reads them.
  float reserved[6];
  // Those the font loads point into its vertex blocks; others added here
  // are made with new, and the glyph deletes them.
  XVECTOR<GRPFILETTFGLYPHVERTEX*> vertices;

 private:
  void DeleteVertices();
  // Points the outline at the `count` vertices made in `storage`.
  bool UseVertices(GRPFILETTFGLYPHVERTEX* storage, uint32_t count);
  GRPFILETTFGLYPHVERTEX* block;
  uint32_t blocksize;

  friend class GRPFILETTF;
  // A font makes all its glyphs in one block.
  GRPPLACEABLE(GRPFILETTFGLYPH)
};

class GRPFILETTF
{
 public:
  GRPFILETTF();
  GRPFILETTF(const GRPFILETTF&) = delete;
  GRPFILETTF& operator=(const GRPFILETTF&) = delete;
  // Deletes the glyphs, the shapes and the font bytes.
  virtual ~GRPFILETTF();

  // Reads the whole file and converts every glyph. False, with a trace, when
  // the file cannot be read, is not a font the parser can walk safely, or a
  // glyph cannot be stored. An object is loaded once.
  bool Load(const XCHAR* path);
  bool Load(XSTRING& path);
  // The same over bytes in memory (copied).
  bool Load(const uint8_t* data, uint32_t size);

  // A new shape (the caller's) of the glyph's outline in scene units; null
  // for an unknown glyph or when memory runs out. Fonts with CFF outlines
  // get every contour reversed, so outer contours run clockwise as in
  // TrueType outlines.
  GRPSHAPE* CreateShape(uint16_t glyph);

  // The font's glyph for the code point, 0 when it has none (or when the
  // font's map names a glyph it does not have).
  int GetGlyphIndex(int codepoint);
  // Advance width and left side bearing of the code point's glyph, and the
  // font's ascent, descent and line gap from its horizontal header, each in
  // scene units. Null pointers are not written. True once loaded.
  bool GetMetrics(int codepoint, float* advancewidth, float* leftsidebearing, float* ascent, float* descent,
                  float* linegap);
  // The font's ascent, descent (negative) and line gap from its horizontal
  // header in scene units; null pointers are not written. True once loaded.
  bool GetVerticalMetrics(float* ascent, float* descent, float* linegap)
  {
    return GetMetrics(0, nullptr, nullptr, ascent, descent, linegap);
  }
  // Typographic ascent, descent and line gap of the OS/2 table in scene
  // units; 0 when the font has no OS/2 table. True once loaded.
  bool GetTypoMetrics(float* ascent, float* descent, float* linegap);
  // Kerning advance between the two code points in scene units (0 when the
  // font has no kerning).
  float GetKerning(int codepoint1, int codepoint2);

  bool IsLoaded() const { return loaded; }
  int GetNGlyphs() const { return loaded ? fontinfo.numGlyphs : 0; }
  // The font stores its outlines in CFF form.
  bool IsCFF() const { return loaded && fontinfo.cff.size != 0; }
  // The loaded glyphs and their shapes, by glyph index. They and what they
  // hold (vertices, contours, anchors) live in the font's blocks: a glyph or
  // shape taken out of its map is read and deleted while the font lives.
  XMAP<int, GRPFILETTFGLYPH*>* GetGlyphs() { return &glyphs; }
  XMAP<int, GRPSHAPE*>* GetShapes() { return &shapes; }
  GRPFILETTFGLYPH* GetGlyph(int index);
  stbtt_fontinfo* GetFontInfo() { return &fontinfo; }

 private:
  // Everything after the bytes are in the buffer.
  bool Parse();
  bool ReadGlyphs();
  bool ReadOutlines(int nglyphs, GRPFILETTFSTBSCRATCH* scratch);
  void Clean();
  // Room for `count` outline vertices in the font's stores; null when
  // memory runs out.
  GRPFILETTFGLYPHVERTEX* TakeVertices(uint32_t count);
  // Where the load's shapes are made: their anchors, contours and the
  // shapes themselves in the font's blocks (the next free place and the
  // room left of each).
  struct SHAPESTORE
  {
    GRPANCHORPOINT* anchors;
    uint32_t anchorroom;
    GRPSPLINE* splines;
    uint32_t splineroom;
    GRPSHAPE* shapes;
    uint32_t shaperoom;
    // The most anchors each contour can make, in the order the contours
    // are made, while they follow the outlines as loaded.
    const uint32_t* contouranchors;
    uint32_t contoursleft;
  };
  GRPSHAPE* BuildShape(uint16_t glyph, SHAPESTORE* store);

  stbtt_fontinfo fontinfo;
  XBUFFER* buffer;
  XMAP<int, GRPFILETTFGLYPH*> glyphs;
  XMAP<int, GRPSHAPE*> shapes;
  // Glyphs whose outline the parser cannot give (composite glyphs placed by
  // point matching): they load with an empty outline.
  XVECTOR<int> skippedglyphs;
  // What the load's glyphs and shapes are made in (freed after them):
  // blocks of outline vertices, one block of the glyphs, and one block each
  // of the shapes, their contours and their anchors.
  XVECTOR<GRPFILETTFGLYPHVERTEX*> vertexstores;
  GRPFILETTFGLYPHVERTEX* vertexnext;
  uint32_t vertexroom;
  GRPFILETTFGLYPH* glyphstore;
  // While loading: the most anchors each contour of the outlines can make
  // (in glyph and vertex order), and their sum.
  std::vector<uint32_t> contouranchors;
  uint64_t anchorcount;
  GRPANCHORPOINT* anchorstore;
  GRPSPLINE* splinestore;
  GRPSHAPE* shapestore;
  bool hasos2;
  bool loaded;
};
