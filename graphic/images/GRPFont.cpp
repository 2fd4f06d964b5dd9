/*
 * Loads a font file into one outline shape per glyph index and turns a character's shape into a
 * mesh element, while GRPFONTMANAGER keeps loaded fonts under a name. GRPFONT::Load must succeed
 * first: it creates the GRPFILETTF, fills glyphshapes in glyph order, and reads the space advance
 * and line height. GetGlyphShape maps a character to its glyph index and finds its shape.
 * CreateGlyph subdivides that shape, builds faces, walls and a stroke ribbon from it, and merges
 * them into one element carrying the glyph's metrics. SplitAtWidth breaks text where the summed
 * advances pass a width, and the manager's Load holds its recursive mutex while it adds a font.
 */
#include "GRPFont.h"

#include <new>

#include "GRPFileTTF.h"
#include "GRPMappingProjection.h"
#include "GRPObjectBuilder.h"
#include "GRPObjectBuilderAlgorithm.h"
#include "GRPShape.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "base/XDebugCtrl.h"

// ---- GRPFONTATTRIBUTES -------------------------------------------------------

void GRPFONTATTRIBUTES::Clean()
{
  // Quality is the subdivision level given to SubdivideShape, and extrude serves CreateGlyph both
  // as the back face's z offset and as the wall depth.
  quality = 4;
  strokedepth = 0.0f;
  strokeleftwidth = 0.0f;
  strokerightwidth = 0.0f;
  strokejoin = 3;
  strokespare = 0;
  front = true;
  back = false;
  extrude = -0.5f;
  strokelift = 0.0f;
  flag = 0;
  words[0] = words[1] = words[2] = 0;
  flag2 = 0;
  unifynormals = false;
  reversenormals = false;
}

// ---- GRPFONT ------------------------------------------------------------------

GRPFONT::GRPFONT() : file(nullptr), status(GRPFONTSTATUS_OK), spaceadvance(0.0f), lineheight(0.0f)
{
  // Glyph indices are unique by construction; skipping the duplicate search
  // keeps loading a font of thousands of glyphs linear.
  glyphshapes.SetAllowDuplicates(true);
}

GRPFONT::~GRPFONT()
{
  glyphshapes.DeleteElementContents();
  glyphshapes.DeleteAll();
  glyphcache.DeleteElementContents();
  glyphcache.DeleteAll();
  delete file;
  file = nullptr;
}

bool GRPFONT::Load(XPATH& fontpath, const XCHAR* name, GRPFONTATTRIBUTES* fontattributes)
{
  (void)name;
  // A font object loads once: a second Load fails and leaves the loaded file as it is.
  if (file) return false;
  file = new (std::nothrow) GRPFILETTF();
  if (!file)
  {
    status = GRPFONTSTATUS_NOMEMORY;
    return false;
  }
  // On failure file goes back to null, so GetGlyphShape then reports GRPFONTSTATUS_NOGLYPH.
  if (!file->Load(fontpath.Get()))
  {
    delete file;
    file = nullptr;
    status = GRPFONTSTATUS_LOADFAILED;
    return false;
  }

  path.Set(fontpath);
  if (fontattributes) attributes = *fontattributes;

  int nglyphs = file->GetNGlyphs();
  // A grow step of the glyph count lets both arrays grow once while nglyphs entries are added.
  glyphshapes.keys.SetGrowStep((uint32_t)(nglyphs > 0 ? nglyphs : 1));
  glyphshapes.values.SetGrowStep((uint32_t)(nglyphs > 0 ? nglyphs : 1));
  for (int g = 0; g < nglyphs; g++)
  {
    GRPSHAPE* shape = file->CreateShape((uint16_t)g);
    // Glyphs without a shape get no entry, so later keys shift down: if glyph 5 has none, key 6
    // sits at position 5.
    if (shape && !glyphshapes.Add((XCHAR)g, shape)) delete shape;
  }

  float ascent = 0.0f, descent = 0.0f, linegap = 0.0f;
  // With ascent 0.8, descent -0.2 and line gap 0.1, lineheight is 0.8 + 0.2 - 0.1 = 0.9.
  file->GetMetrics(0x20, &spaceadvance, nullptr, &ascent, &descent, &linegap);
  lineheight = ascent - descent - linegap;
  return true;
}

GRPSHAPE* GRPFONT::GetGlyphShape(XCHAR character)
{
  if (!file)
  {
    status = GRPFONTSTATUS_NOGLYPH;
    return nullptr;
  }
  XCHAR glyph = (XCHAR)file->GetGlyphIndex(character);
  // Shapes are added in glyph order, so the position usually is the key.
  int index = -1;
  // This is the fast path taken while no glyph before this one was left out; otherwise Find
  // searches the keys.
  if (glyph < glyphshapes.GetSize() && glyphshapes.keys.GetUnchecked(glyph) == glyph)
    index = glyph;
  else
    index = glyphshapes.Find(glyph);
  if (index < 0)
  {
    status = GRPFONTSTATUS_NOGLYPH;
    return nullptr;
  }
  status = GRPFONTSTATUS_OK;
  return glyphshapes.values.GetUnchecked((uint32_t)index);
}

GRPELEMENT* GRPFONT::CreateGlyph(XCHAR character)
{
  GRPSHAPE* shape = GetGlyphShape(character);
  if (!shape) return nullptr;

  float advance = 0.0f, bearing = 0.0f, ascent = 0.0f, descent = 0.0f;
  // An outline-less glyph such as a space becomes an empty element whose fixed box carries only
  // the advance.
  if (shape->IsEmpty())
  {
    GRPELEMENT* blank = GRPOBJECTBUILDERALGORITHM::NewElement();
    if (!blank) return nullptr;
    file->GetMetrics(character, &advance, nullptr, nullptr, nullptr, nullptr);
    blank->GetBoundingBox()->SetFixed(true);
    blank->GetBoundingBox()->SetAdvanceWidth(advance);
    return blank;
  }

  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  if (!builder) return nullptr;
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR triangulation(builder);
  GRPOBJECTBUILDERALGORITHMEXTRUDE extrusion(builder);
  GRPOBJECTBUILDERALGORITHMSTROKE stroke(builder);

  GRPSHAPE* flat = builder->SubdivideShape(shape, attributes.quality);
  if (!flat) return nullptr;
  // ApplySeams works on a clone, which is deleted straight after, so flat stays unseamed for the
  // walls and the ribbon, while joined feeds only the faces.
  GRPSHAPE* copy = flat->Clone();
  GRPSHAPE* joined = copy ? builder->ApplySeams(copy) : nullptr;
  delete copy;
  if (!joined)
  {
    delete flat;
    return nullptr;
  }

  GRPELEMENT* element = GRPOBJECTBUILDERALGORITHM::NewElement();
  GRPELEMENT* front = nullptr;
  GRPELEMENT* back = nullptr;
  GRPELEMENT* sides = nullptr;
  GRPELEMENT* ribbon = nullptr;
  bool ok = element != nullptr;

  if (ok && !joined->IsEmpty())
  {
    if (attributes.front)
    {
      triangulation.facenormal = GRPVECTOR(0.0f, 0.0f, 1.0f);
      triangulation.zoffset = 0.0f;
      front = builder->CreateElementFromShape(joined, &triangulation);
      ok = front != nullptr;
    }
    if (ok && attributes.back)
    {
      triangulation.facenormal = GRPVECTOR(0.0f, 0.0f, -1.0f);
      // The back face lies at z = extrude and faces -z, closing the walls that the extrusion
      // builds from z = 0.
      triangulation.zoffset = attributes.extrude;
      back = builder->CreateElementFromShape(joined, &triangulation);
      ok = back != nullptr;
    }
  }
  if (ok && !flat->IsEmpty())
  {
    if (attributes.extrude != 0.0f)
    {
      extrusion.depth = attributes.extrude;
      extrusion.segments = 1;
      extrusion.unifynormals = attributes.unifynormals;
      extrusion.reversenormals = attributes.reversenormals;
      // Walls that cannot be made are only left out.
      sides = builder->CreateElementFromShape(flat, &extrusion);
    }
    if (attributes.strokeleftwidth != 0.0f || attributes.strokerightwidth != 0.0f)
    {
      stroke.SetClosed(1);
      stroke.SetLeftWidth(attributes.strokeleftwidth);
      stroke.SetRightWidth(attributes.strokerightwidth);
      stroke.SetDepth(attributes.strokedepth);
      stroke.SetJoinKind(attributes.strokejoin);
      stroke.SetSpare(attributes.strokespare);
      stroke.SetLift(attributes.strokelift);
      // The miter limit is the ribbon's full width: widths 0.05 and 0.03 give 0.08.
      stroke.SetMiterLimit(attributes.strokeleftwidth + attributes.strokerightwidth);
      ribbon = builder->CreateElementFromShape(flat, &stroke);
      ok = ribbon != nullptr;
    }
  }

  if (ok)
  {
    // Parts are merged front, back, sides, ribbon, and null parts are skipped; one failed merge
    // drops the whole glyph.
    for (GRPELEMENT* part : {front, back, sides, ribbon})
    {
      if (part && !element->Merge(part))
      {
        XTRACE_PRINTCOLOR(0x84, u"GRPFONT::CreateGlyph : glyph [%c] too large for one element", character);
        ok = false;
        break;
      }
    }
  }

  if (ok)
  {
    element->SetRenderMode(4);
    GRPMAPPINGPROJECTIONCUBIC projection;
    projection.Project(element);

    file->GetMetrics(character, &advance, &bearing, &ascent, &descent, nullptr);
    element->UpdateBoundingBox();
    GRPBB* box = element->GetBoundingBox();
    // Zero margins on x and y leave the box with only the glyph's own extent and font metrics.
    for (int axis = 0; axis < 2; axis++)
    {
      box->SetMarginBefore(axis, 0.0f);
      box->SetMarginAfter(axis, 0.0f);
    }
    box->SetLeftSideBearing(bearing);
    box->SetAdvanceWidth(advance);
    box->SetAscent(ascent);
    box->SetDescent(descent);
    box->SetKerning(0.0f);

    XSTRING name;
    name.Format(u"Glyph [%c]", character);
    element->SetName(name.Get());
    if (element->GetMesh()) element->GetMesh()->SetGeometryNotStored(true);
  }

  // The intermediate shapes and parts are deleted on every path; only the merged element outlives
  // the call, and only on success.
  delete joined;
  delete flat;
  delete front;
  delete back;
  delete sides;
  delete ribbon;
  if (!ok)
  {
    delete element;
    return nullptr;
  }
  return element;
}

// Example with width 10 and advances of 6: for "abc", "a" sums 6 and "b" sums 12 > 10, so first
// gets "ab" and rest gets "c". The overflowing character stays in first.
bool GRPFONT::SplitAtWidth(float width, XSTRING& text, XSTRING& first, XSTRING& rest)
{
  const int n = (int)text.GetSize();
  int i = 0;
  float sum = 0.0f;
  while (i < n)
  {
    XCHAR c = text.GetCharacter(i);
    // Code 8 is passed over without adding to first or to the width.
    if (c == 8)
    {
      i++;
      continue;
    }
    if (c == 10)
    {
      // Stepping back makes rest start at the newline itself: for "ab\ncd", first is "ab" and rest
      // is "\ncd".
      i--;
      break;
    }
    float advance = 0.0f;
    if (file) file->GetMetrics(c, &advance, nullptr, nullptr, nullptr, nullptr);
    // The kerning against the next character counts toward the width of this one.
    float kerning = (file && i + 1 < n) ? file->GetKerning(c, text.GetCharacter(i + 1)) : 0.0f;
    first.Add(c);
    sum += advance + kerning;
    if (sum > width) break;
    i++;
  }
  // When nothing follows the break, rest is left unchanged.
  if (i + 1 < n) text.Copy(i + 1, rest);
  return true;
}

// ---- GRPFONTMANAGER ---------------------------------------------------------

GRPFONTMANAGER::GRPFONTMANAGER()
{
  Clean();
}

GRPFONTMANAGER::~GRPFONTMANAGER()
{
  fonts.DeleteKeyContents();
  fonts.DeleteElementContents();
  fonts.DeleteAll();
  Clean();
}

void GRPFONTMANAGER::Clean()
{
  // The default font name is only set here.
  defaultfontname = u"arial.ttf";
  lasterror = 0;
}

bool GRPFONTMANAGER::Load(const XCHAR* path, const XCHAR* name, GRPFONTATTRIBUTES* attributes)
{
  if (!path) return false;
  std::lock_guard<std::recursive_mutex> guard(lock);
  // A name already present counts as loaded: true is returned and the new path is not read.
  if (name)
  {
    for (uint32_t f = 0; f < fonts.GetSize(); f++)
    {
      XSTRING* key = fonts.keys.GetUnchecked(f);
      if (key && !key->Compare(name)) return true;
    }
  }

  GRPFONT* font = new (std::nothrow) GRPFONT();
  if (!font)
  {
    // lasterror is 1 for failed allocations or insertion, the font's status when its load fails,
    // and 2 when Get finds no name.
    lasterror = 1;
    return false;
  }
  // The key is the name when one is given, else the path.
  const XCHAR* keytext = name ? name : path;
  GRPFONTATTRIBUTES defaults;
  XPATH fontpath;
  fontpath.Set(path);
  if (!font->Load(fontpath, keytext, attributes ? attributes : &defaults))
  {
    lasterror = font->GetStatus();
    delete font;
    return false;
  }

  XSTRING* key = new (std::nothrow) XSTRING();
  if (!key || !key->Set(keytext))
  {
    delete key;
    lasterror = 1;
    delete font;
    return false;
  }

  XTRACE_PRINTCOLOR(0x81, u"[%d] Font loaded: %s", (int)fonts.GetSize(), key->Get());
  // The font's name is set from the key's text, so it matches the manager's key.
  font->SetName(key->Get());
  if (!fonts.Add(key, font))
  {
    delete key;
    delete font;
    lasterror = 1;
    return false;
  }
  return true;
}

GRPFONT* GRPFONTMANAGER::Get(const XCHAR* name)
{
  for (uint32_t f = 0; name && f < fonts.GetSize(); f++)
  {
    XSTRING* key = fonts.keys.GetUnchecked(f);
    if (key && !key->Compare(name)) return fonts.values.GetUnchecked(f);
  }
  lasterror = 2;
  return nullptr;
}
