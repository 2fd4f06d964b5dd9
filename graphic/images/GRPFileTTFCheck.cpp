#include "GRPFileTTFCheck.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "GRPFileTTFStb.h"

namespace
{
// Work limits of the outline walk: a composite glyph is expanded by the
// parser once per reference, so deep or wide reference trees multiply.
constexpr int kMaxCompositeDepth = 32;
constexpr uint64_t kMaxGlyphVertices = 1u << 20;
constexpr uint64_t kMaxFontCalls = 1u << 23;
// Charstring tokens read for one glyph and for the whole font.
constexpr uint64_t kMaxGlyphSteps = 1u << 20;
constexpr uint64_t kMaxFontSteps = 1u << 26;

// Bytes of a simple glyph point's x and y deltas by its flag: one (bit 1 or
// 2, the sign in bit 4 or 5), none (bit 4 or 5 alone: the same coordinate)
// or a 16-bit word.
struct DELTABYTES
{
  uint8_t bytes[256];
  constexpr DELTABYTES() : bytes()
  {
    for (int f = 0; f < 256; f++)
      bytes[f] = (uint8_t)(((f & 2) ? 1 : (f & 16) ? 0 : 2) + ((f & 4) ? 1 : (f & 32) ? 0 : 2));
  }
};
constexpr DELTABYTES kDeltaBytes;
}  // namespace

GRPFILETTFCHECK::GRPFILETTFCHECK(const uint8_t* data, uint32_t size, uint32_t fontstart)
    : hasos2(false), data(data), size(size), fontstart(fontstart)
{
}

int GRPFILETTFCHECK::GetFontOffset(const uint8_t* data, uint32_t size)
{
  if (!data || size < 12 || size > MAXSIZE) return -1;
  if (!memcmp(data, "ttcf", 4) && size < 16) return -1;
  int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || (uint32_t)offset >= size || size - (uint32_t)offset < 12) return -1;
  return offset;
}

uint32_t GRPFILETTFCHECK::FindTable(const char* tag) const
{
  uint32_t ntables = U16(fontstart + 4);
  for (uint32_t t = 0; t < ntables; t++)
  {
    uint32_t record = fontstart + 12 + 16 * t;
    if (!memcmp(data + record, tag, 4)) return U32(record + 8);
  }
  return 0;
}

bool GRPFILETTFCHECK::CheckFont()
{
  if (size > MAXSIZE || !In(fontstart, 12)) return false;
  uint32_t ntables = U16(fontstart + 4);
  if (!In((uint64_t)fontstart + 12, 16ull * ntables)) return false;
  // Every table lies within the bytes: a truncated file fails here even
  // when the parser would never read its last tables.
  for (uint32_t t = 0; t < ntables; t++)
  {
    uint32_t record = fontstart + 12 + 16 * t;
    if (!In(U32(record + 8), U32(record + 12))) return false;
  }

  uint32_t cmap = FindTable("cmap");
  uint32_t head = FindTable("head");
  uint32_t hhea = FindTable("hhea");
  uint32_t hmtx = FindTable("hmtx");
  uint32_t glyf = FindTable("glyf");
  uint32_t loca = FindTable("loca");
  uint32_t maxp = FindTable("maxp");
  if (!cmap || !head || !hhea || !hmtx) return false;
  if (!In(head, 52) || !In(hhea, 36) || !In(hmtx, 0)) return false;

  uint32_t nglyphs = 0xffff;
  if (maxp)
  {
    if (!In(maxp, 6)) return false;
    nglyphs = U16(maxp + 4);
  }
  if (glyf)
  {
    if (!loca || !In(glyf, 0) || !In(loca, 0)) return false;
  }
  else
  {
    uint32_t cff = FindTable("CFF ");
    if (!cff || !CheckCFF(cff, nglyphs)) return false;
  }

  // Encoding records, read while choosing the character map.
  if (!In(cmap, 4)) return false;
  uint32_t nrecords = U16(cmap + 2);
  return In((uint64_t)cmap + 4, 8ull * nrecords);
}

bool GRPFILETTFCHECK::CheckCFF(uint32_t cff, uint32_t nglyphs)
{
  // The parser reads the CFF table through a buffer it believes to be
  // 512 MB long: here the same walk runs over the bytes really there, and
  // every offset is checked before the walk follows it.
  if (!In(cff, 4)) return false;
  const uint32_t n = size - cff;
  stbtt__buf b;
  b.data = (unsigned char*)data + cff;
  b.size = (int)n;
  b.cursor = 0;

  auto index = [&](stbtt__buf* buffer, stbtt__buf* out) -> bool {
    uint64_t start = (uint64_t)buffer->cursor;
    if (start + 2 > n) return false;
    uint32_t count = U16(cff + (uint32_t)start);
    if (count)
    {
      if (start + 3 > n) return false;
      uint32_t offsize = data[cff + start + 2];
      if (offsize < 1 || offsize > 4) return false;
      uint64_t offsets = start + 3;
      uint64_t end = offsets + (uint64_t)(count + 1) * offsize;
      if (end > n) return false;
      uint64_t last = 0;
      for (uint32_t k = 0; k < offsize; k++) last = last << 8 | data[cff + offsets + (uint64_t)count * offsize + k];
      if (last < 1 || end + last - 1 > n) return false;
    }
    *out = GRPFILETTFSTB_GetIndex(buffer);
    return true;
  };

  auto privatedict = [&](stbtt__buf dictionary) -> bool {
    uint32_t location[2] = {0, 0};
    GRPFILETTFSTB_DictGetInts(&dictionary, 18, 2, location);
    if (!location[1] || !location[0]) return true;
    if ((uint64_t)location[1] + location[0] > n) return false;
    stbtt__buf pdict = GRPFILETTFSTB_Range(&b, (int)location[1], (int)location[0]);
    uint32_t subrs = 0;
    GRPFILETTFSTB_DictGetInts(&pdict, 19, 1, &subrs);
    if (!subrs) return true;
    if ((uint64_t)location[1] + subrs >= n) return false;
    stbtt__buf walk = b;
    walk.cursor = (int)(location[1] + subrs);
    stbtt__buf found;
    return index(&walk, &found);
  };

  uint32_t header = data[cff + 2];
  if (header > n) return false;
  b.cursor = (int)header;
  stbtt__buf names, topindex, strings, gsubrs;
  if (!index(&b, &names) || !index(&b, &topindex)) return false;
  if (topindex.size < 3 || U16((uint32_t)(topindex.data - data)) == 0) return false;
  stbtt__buf topdict = GRPFILETTFSTB_IndexGet(topindex, 0);
  if (!index(&b, &strings) || !index(&b, &gsubrs)) return false;

  uint32_t charstrings = 0, cstype = 2, fdarray = 0, fdselect = 0;
  GRPFILETTFSTB_DictGetInts(&topdict, 17, 1, &charstrings);
  GRPFILETTFSTB_DictGetInts(&topdict, 0x100 | 6, 1, &cstype);
  GRPFILETTFSTB_DictGetInts(&topdict, 0x100 | 36, 1, &fdarray);
  GRPFILETTFSTB_DictGetInts(&topdict, 0x100 | 37, 1, &fdselect);
  if (!privatedict(topdict)) return false;
  // The parser refuses these itself, before reading further.
  if (cstype != 2 || charstrings == 0) return true;

  if (fdarray)
  {
    if (!fdselect) return true;
    if (fdarray >= n || fdselect >= n) return false;
    b.cursor = (int)fdarray;
    stbtt__buf fontdicts;
    if (!index(&b, &fontdicts)) return false;
    uint32_t count = fontdicts.size >= 2 ? U16((uint32_t)(fontdicts.data - data)) : 0;
    for (uint32_t i = 0; i < count; i++)
      if (!privatedict(GRPFILETTFSTB_IndexGet(fontdicts, (int)i))) return false;

    uint64_t left = n - fdselect;
    uint32_t format = data[cff + fdselect];
    if (format == 0 && 1ull + nglyphs > left) return false;
    if (format == 3)
    {
      if (left < 5) return false;
      uint32_t ranges = U16(cff + fdselect + 1);
      if (5ull + 3ull * ranges > left) return false;
    }
  }

  if (charstrings >= n) return false;
  b.cursor = (int)charstrings;
  stbtt__buf glyphs;
  return index(&b, &glyphs);
}

bool GRPFILETTFCHECK::CheckParsed(const stbtt_fontinfo* info)
{
  if (!info || info->numGlyphs < 1) return false;
  const uint32_t nglyphs = (uint32_t)info->numGlyphs;

  // Horizontal metrics: the last long record serves every later glyph.
  uint32_t nlong = U16((uint32_t)info->hhea + 34);
  if (!nlong) return false;
  uint64_t need = 4ull * std::min(nlong, nglyphs) + (nglyphs > nlong ? 2ull * (nglyphs - nlong) : 0);
  if (!In((uint32_t)info->hmtx, need)) return false;

  if (!CheckCMAP((uint32_t)info->index_map)) return false;
  if (info->gpos)
  {
    if (!CheckGPOS((uint32_t)info->gpos)) return false;
  }
  else if (info->kern)
  {
    if (!CheckKern((uint32_t)info->kern)) return false;
  }

  uint32_t os2 = FindTable("OS/2");
  hasos2 = os2 && In(os2, 74);

  if (!info->cff.size) return CheckGlyphs(info);

  // CFF subroutines may call each other up to ten deep, each many times:
  // a hostile font could keep the parser busy for ever. The walk is
  // counted first, per glyph and for the whole font.
  uint64_t total = 0;
  for (uint32_t g = 0; g < nglyphs; g++)
  {
    uint64_t steps = GRPFILETTFSTB_CharstringSteps(info, (int)g, kMaxGlyphSteps);
    if (steps > kMaxGlyphSteps) return false;
    total += steps;
    if (total > kMaxFontSteps) return false;
  }
  return true;
}

bool GRPFILETTFCHECK::CheckCMAP(uint32_t map)
{
  if (!In(map, 2)) return false;
  switch (U16(map))
  {
    case 0:
    {
      if (!In(map, 4)) return false;
      uint32_t bytes = U16(map + 2);
      return bytes <= 6 || In(map, bytes);
    }
    case 6:
    {
      if (!In(map, 10)) return false;
      return In((uint64_t)map + 10, 2ull * U16(map + 8));
    }
    case 4:
    {
      if (!In(map, 14)) return false;
      const uint64_t segments = U16(map + 6) >> 1;
      uint64_t range = U16(map + 8) >> 1;
      const uint32_t selector = U16(map + 10);
      const uint64_t shift = U16(map + 12) >> 1;
      const uint64_t ends = (uint64_t)map + 14;
      // The binary search reads one word at ends + 2 * shift, then words
      // that step forward by halving ranges: bound every branch taken.
      if (!In(ends + 2 * shift, 2)) return false;
      uint64_t reach = 2 * shift;
      for (uint32_t k = 0; k < selector && range; k++)
      {
        range >>= 1;
        reach += 2 * range;
      }
      if (!In(ends - 2 + reach, 2)) return false;
      const uint64_t lastitem = std::min<uint64_t>(0xffff, reach / 2);
      const uint64_t starts = ends + 2 * segments + 2;
      const uint64_t offsets = ends + 6 * segments + 2;
      if (!In(offsets + 2 * lastitem, 2) || !In(starts + 2 * lastitem, 2) || !In(ends + 2 * lastitem, 2) ||
          !In(ends + 4 * segments + 2 + 2 * lastitem, 2))
        return false;
      for (uint64_t item = 0; item <= lastitem; item++)
      {
        uint32_t first = U16((uint32_t)(starts + 2 * item));
        uint32_t last = U16((uint32_t)(ends + 2 * item));
        if (first > last) continue;
        uint32_t offset = U16((uint32_t)(offsets + 2 * item));
        if (offset && !In(offsets + 2 * item + offset + 2ull * (last - first), 2)) return false;
      }
      return true;
    }
    case 12:
    case 13:
    {
      if (!In(map, 16)) return false;
      uint32_t groups = U32(map + 12);
      if (groups > 0x7fffffff) return true;  // the search does not start
      return In((uint64_t)map + 16, 12ull * groups);
    }
    default:
      // Other formats map nothing.
      return true;
  }
}

bool GRPFILETTFCHECK::CheckKern(uint32_t kern)
{
  if (!In(kern, 4)) return false;
  if (U16(kern + 2) < 1) return true;
  if (!In(kern, 12)) return false;
  if (U16(kern + 8) != 1) return true;
  return In((uint64_t)kern + 18, 6ull * U16(kern + 10));
}

bool GRPFILETTFCHECK::CheckCoverage(uint32_t coverage, uint32_t* maxindex)
{
  // maxindex: one past the largest coverage index a glyph can get.
  *maxindex = 0;
  if (!In(coverage, 2)) return false;
  uint32_t format = U16(coverage);
  if (format != 1 && format != 2) return true;
  if (!In(coverage, 4)) return false;
  uint32_t count = U16(coverage + 2);
  if (format == 1)
  {
    if (!In((uint64_t)coverage + 4, 2ull * count)) return false;
    *maxindex = count;
    return true;
  }
  if (!In((uint64_t)coverage + 4, 6ull * count)) return false;
  for (uint32_t r = 0; r < count; r++)
  {
    uint32_t record = coverage + 4 + 6 * r;
    uint32_t first = U16(record), last = U16(record + 2), index = U16(record + 4);
    if (first <= last) *maxindex = std::max(*maxindex, index + (last - first) + 1);
  }
  return true;
}

bool GRPFILETTFCHECK::CheckClassDef(uint32_t classdef)
{
  if (!In(classdef, 2)) return false;
  switch (U16(classdef))
  {
    case 1:
      if (!In(classdef, 6)) return false;
      return In((uint64_t)classdef + 6, 2ull * U16(classdef + 4));
    case 2:
      if (!In(classdef, 4)) return false;
      return In((uint64_t)classdef + 4, 6ull * U16(classdef + 2));
    default:
      return true;
  }
}

bool GRPFILETTFCHECK::CheckGPOS(uint32_t gpos)
{
  if (!In(gpos, 4)) return false;
  if (U16(gpos) != 1 || U16(gpos + 2) != 0) return true;
  if (!In(gpos, 10)) return false;
  uint32_t list = gpos + U16(gpos + 8);
  if (!In(list, 2)) return false;
  uint32_t nlookups = U16(list);
  if (!In((uint64_t)list + 2, 2ull * nlookups)) return false;
  for (uint32_t l = 0; l < nlookups; l++)
  {
    uint32_t lookup = list + U16(list + 2 + 2 * l);
    if (!In(lookup, 6)) return false;
    if (U16(lookup) != 2) continue;
    uint32_t nsubtables = U16(lookup + 4);
    if (!In((uint64_t)lookup + 6, 2ull * nsubtables)) return false;
    for (uint32_t s = 0; s < nsubtables; s++)
    {
      uint32_t table = lookup + U16(lookup + 6 + 2 * s);
      if (!In(table, 4)) return false;
      uint32_t covered = 0;
      if (!CheckCoverage(table + U16(table + 2), &covered)) return false;
      if (!covered) continue;
      uint32_t format = U16(table);
      if (format != 1 && format != 2) continue;
      if (!In(table, 8)) return false;
      if (U16(table + 4) != 4 || U16(table + 6) != 0) continue;
      if (format == 1)
      {
        if (!In(table, 10)) return false;
        uint32_t nsets = U16(table + 8);
        // The set offset and the count it points at are read before the
        // coverage index is compared with the set count.
        if (!In((uint64_t)table + 10, 2ull * covered)) return false;
        for (uint32_t c = 0; c < covered; c++)
        {
          uint32_t set = table + U16(table + 10 + 2 * c);
          if (!In(set, 2)) return false;
          if (c < nsets && !In((uint64_t)set + 2, 4ull * U16(set))) return false;
        }
      }
      else
      {
        if (!In(table, 16)) return false;
        if (!CheckClassDef(table + U16(table + 8)) || !CheckClassDef(table + U16(table + 10))) return false;
        if (!In((uint64_t)table + 16, 2ull * U16(table + 12) * U16(table + 14))) return false;
      }
    }
  }
  return true;
}

bool GRPFILETTFCHECK::CheckGlyphs(const stbtt_fontinfo* info)
{
  const uint32_t nglyphs = (uint32_t)info->numGlyphs;
  const int format = info->indexToLocFormat;
  // Other location formats give every glyph an empty outline.
  if (format != 0 && format != 1) return true;
  const uint32_t loca = (uint32_t)info->loca;
  const uint64_t glyf = (uint32_t)info->glyf;
  if (!In(loca, (uint64_t)(nglyphs + 1) * (format ? 4 : 2))) return false;

  std::vector<uint64_t> vertices(nglyphs, 0);
  std::vector<std::vector<uint32_t>> components(nglyphs);
  std::vector<uint8_t> composite(nglyphs, 0);
  std::vector<uint8_t> skip(nglyphs, 0);

  for (uint32_t g = 0; g < nglyphs; g++)
  {
    uint64_t o1 = format ? U32(loca + 4 * g) : 2ull * U16(loca + 2 * g);
    uint64_t o2 = format ? U32(loca + 4 * g + 4) : 2ull * U16(loca + 2 * g + 2);
    if (o1 == o2) continue;
    const uint64_t start = glyf + o1, end = glyf + o2;
    if (o1 > o2 || end > size || end - start < 2) return false;
    auto inside = [&](uint64_t at, uint64_t length) { return at <= end && length <= end - at; };
    const int32_t ncontours = S16((uint32_t)start);
    if (ncontours == 0) continue;
    if (!inside(start, 10)) return false;

    if (ncontours > 0)
    {
      const uint64_t endpoints = start + 10;
      if (!inside(endpoints, 2ull * ncontours + 2)) return false;
      uint32_t previous = 0;
      for (int32_t k = 0; k < ncontours; k++)
      {
        uint32_t e = U16((uint32_t)(endpoints + 2 * k));
        if (k && e < previous) return false;
        previous = e;
      }
      const uint32_t npoints = previous + 1;
      uint64_t at = endpoints + 2ull * ncontours;
      at += 2 + U16((uint32_t)at);
      if (at > end) return false;
      // The flags come in runs (a flag, then a repeat count when bit 3 is
      // set; a run past the last point ends there), and each point's flag
      // gives the bytes of its x and y deltas.
      uint64_t deltas = 0;
      uint8_t flag = 0;
      for (uint32_t i = 0; i < npoints;)
      {
        if (!inside(at, 1)) return false;
        flag = data[at++];
        uint32_t run = 1;
        if (flag & 8)
        {
          if (!inside(at, 1)) return false;
          run += data[at++];
        }
        if (run > npoints - i) run = npoints - i;
        i += run;
        deltas += (uint64_t)run * kDeltaBytes.bytes[flag];
      }
      at += deltas;
      if (at > end) return false;
      // A contour starting at the last point off the curve makes the
      // parser look one point past its array.
      if (!(flag & 1))
      {
        if (npoints == 1) return false;
        for (int32_t k = 0; k + 1 < ncontours; k++)
          if (U16((uint32_t)(endpoints + 2 * k)) + 1 == npoints - 1) return false;
      }
      vertices[g] = npoints + 2ull * ncontours;
      continue;
    }

    composite[g] = 1;
    uint64_t at = start + 10;
    for (;;)
    {
      if (!inside(at, 4)) return false;
      uint32_t f = U16((uint32_t)at), index = U16((uint32_t)at + 2);
      at += 4;
      if (!(f & 2))
      {
        // Placement by matching points: the parser cannot draw it.
        skip[g] = 1;
        break;
      }
      at += (f & 1) ? 4 : 2;
      if (f & 8)
        at += 2;
      else if (f & 0x40)
        at += 4;
      else if (f & 0x80)
        at += 8;
      if (at > end) return false;
      components[g].push_back(index);
      if (!(f & 0x20)) break;
    }
  }

  // Composites expand recursively: refuse cycles, deep chains and
  // expansions too large to build; a composite built on a glyph the parser
  // cannot draw cannot be drawn either.
  std::vector<uint8_t> state(nglyphs, 0);
  std::vector<uint64_t> calls(nglyphs, 1);
  std::function<bool(uint32_t, int)> visit = [&](uint32_t g, int depth) -> bool {
    if (state[g] == 2) return true;
    if (state[g] == 1 || depth > kMaxCompositeDepth) return false;
    state[g] = 1;
    for (uint32_t c : components[g])
    {
      if (c >= nglyphs)
      {
        calls[g]++;
        continue;
      }
      if (!visit(c, depth + 1)) return false;
      vertices[g] += vertices[c];
      calls[g] += calls[c];
      if (skip[c]) skip[g] = 1;
      if (vertices[g] > kMaxGlyphVertices || calls[g] > kMaxFontCalls) return false;
    }
    state[g] = 2;
    return true;
  };
  uint64_t total = 0;
  for (uint32_t g = 0; g < nglyphs; g++)
  {
    if (!composite[g]) continue;
    if (!visit(g, 0)) return false;
    total += calls[g];
    if (total > kMaxFontCalls) return false;
  }
  for (uint32_t g = 0; g < nglyphs; g++)
    if (skip[g]) skipped.Add((int)g);
  return true;
}
