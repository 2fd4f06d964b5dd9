#include "XFileXML.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "XBuffer.h"
#include "XDebugCtrl.h"
#include "XFactory.h"
#include "XTimer.h"
#include "XTreeDeleter.h"
#include "XUTF8Lines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

bool IsBlank(XCHAR c)
{
  return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

// Position of what at or after start in text, or -1.
int FindText(const XSTRING& text, const XCHAR* what, int start = 0)
{
  if (start < 0 || start > (int)text.GetSize())
    return -1;
  return text.Find(what, false, start);
}

void Sub(const XSTRING& text, int start, int end, XSTRING& out)
{
  out.Empty();
  if (start < 0)
    start = 0;
  if (start < end)
    text.Copy(start, end, out);
}

void AppendPlainPair(std::u16string& out, XSTRING& name, XSTRING& value, XCHAR quote)
{
  out.append(name.Get(), name.GetSize());
  out += u'=';
  out += quote;
  out.append(value.Get(), value.GetSize());
  out += quote;
}

// Appends name="value", or name='value' when the value holds a double quote
// and no single one, so that it reads back.
void AppendPair(std::u16string& out, XSTRING& name, XSTRING& value)
{
  const XCHAR* v = value.Get();
  bool single = false;
  for (uint32_t c = 0; c < value.GetSize() && v[c]; c++)
  {
    if (v[c] == u'\'')
      return AppendPlainPair(out, name, value, u'"');
    if (v[c] == u'"')
      single = true;
  }
  AppendPlainPair(out, name, value, single ? u'\'' : u'"');
}

// Position of what (zero-terminated) in the n characters of text at or after
// start, or -1.
template <class UNIT>
int FindIn(const UNIT* text, int n, const char* what, int start)
{
  int m = (int)std::strlen(what);
  if (start < 0 || !m)
    return -1;
  for (int p = start; p + m <= n; p++)
  {
    int c = 0;
    while (c < m && text[p + c] == (UNIT)what[c])
      c++;
    if (c == m)
      return p;
  }
  return -1;
}

// Whether what (no blanks in it) appears in the n characters of text once
// every blank is taken out of the text.
template <class UNIT>
bool HoldsWithoutBlanks(const UNIT* text, int n, const char* what)
{
  int m = (int)std::strlen(what);
  for (int p = 0; p < n; p++)
  {
    if (IsBlank(text[p]) || text[p] != (UNIT)what[0])
      continue;
    int c = 1;
    for (int q = p + 1; c < m && q < n; q++)
    {
      if (IsBlank(text[q]))
        continue;
      if (text[q] != (UNIT)what[c])
        break;
      c++;
    }
    if (c == m)
      return true;
  }
  return false;
}

// A text of the decoder into one of a pair's two texts.
void SetPairText(XCOMPACTPAIR& pair, int which, const XCHAR* text, uint32_t n)
{
  if (which)
    pair.SetSecond(text, n);
  else
    pair.SetFirst(text, n);
}

// Bytes are only decoded once the whole text was found well-formed UTF-8
// (and every piece is cut at ASCII characters).
void SetPairText(XCOMPACTPAIR& pair, int which, const uint8_t* text, uint32_t n)
{
  if (which)
    pair.SetSecondValidUTF8(text, n);
  else
    pair.SetFirstValidUTF8(text, n);
}
}  // namespace

// ---- XFILEXMLELEMENT --------------------------------------------------------

template <class T>
bool XFILEXMLELEMENT::LIST<T>::Reserve(uint32_t n, XNODEARENA* arena)
{
  if (n <= capacity)
    return true;
  if ((uint64_t)n * sizeof(T*) > UINT32_MAX)
    return false;
  size_t bytes = (size_t)n * sizeof(T*);
  T** grown = (T**)(arena ? arena->Allocate(bytes) : XCOMPACTTEXT::AllocateStorage(bytes));
  if (count)
    std::memcpy(grown, items, (size_t)count * sizeof(T*));
  if (items && !arena)
    XCOMPACTTEXT::FreeStorage(items, (size_t)capacity * sizeof(T*));
  items = grown;
  capacity = n;
  return true;
}

template <class T>
bool XFILEXMLELEMENT::LIST<T>::Add(T* item, XNODEARENA* arena)
{
  // A full list takes twice its room (a long one half again as much).
  if (count == capacity)
  {
    uint64_t wanted = capacity < 4 ? 4 : capacity < 1024 ? 2 * (uint64_t)capacity : capacity + capacity / 2;
    if (wanted > UINT32_MAX / sizeof(T*) || !Reserve((uint32_t)wanted, arena))
      return false;
  }
  items[count++] = item;
  return true;
}

template <class T>
void XFILEXMLELEMENT::LIST<T>::Remove(uint32_t index)
{
  if (index >= count)
    return;
  std::memmove(items + index, items + index + 1, (size_t)(count - index - 1) * sizeof(T*));
  count--;
}

template <class T>
void XFILEXMLELEMENT::LIST<T>::Release(XNODEARENA* arena)
{
  if (items && !arena)
    XCOMPACTTEXT::FreeStorage(items, (size_t)capacity * sizeof(T*));
  items = nullptr;
  count = 0;
  capacity = 0;
}

XFILEXMLELEMENT::XFILEXMLELEMENT() : father(nullptr)
{
  texts.owner = XFILEXMLELEMENTTYPE_NONE;
}

XFILEXMLELEMENT::XFILEXMLELEMENT(const XSTRING& newname, int newtype) : father(nullptr)
{
  texts.owner = newtype;
  texts.SetFirst(newname);
}

XFILEXMLELEMENT::XFILEXMLELEMENT(const XSTRING& newname, const XSTRING& newvalue, int newtype) : father(nullptr)
{
  texts.owner = newtype;
  texts.SetFirst(newname);
  texts.SetSecond(newvalue);
}

XFILEXMLELEMENT::~XFILEXMLELEMENT()
{
  DeleteAllAttributes();
  DeleteAllElements();
}

void XFILEXMLELEMENT::Destroy(XFILEXMLELEMENT* element)
{
  if (!element)
    return;
  if (!element->texts.IsInArena())
  {
    delete element;
    return;
  }
  // One that left its tree holds its arena until now.
  XNODEARENA* arena = XNODEARENA::Of(element);
  bool escaped = element->texts.GetOwnerFlag();
  element->~XFILEXMLELEMENT();
  if (escaped)
    arena->Release();
}

void XFILEXMLELEMENT::Destroy(XFILEXMLATTRIBUTE* attribute)
{
  if (!attribute)
    return;
  if (!attribute->texts.IsInArena())
  {
    delete attribute;
    return;
  }
  attribute->~XFILEXMLATTRIBUTE();
}

XFILEXMLELEMENT* XFILEXMLELEMENT::Make(XNODEARENA* arena)
{
  if (!arena)
    return new XFILEXMLELEMENT();
  XFILEXMLELEMENT* element = new (arena->Allocate(sizeof(XFILEXMLELEMENT))) XFILEXMLELEMENT();
  element->texts.MarkInArena();
  return element;
}

XFILEXMLATTRIBUTE* XFILEXMLELEMENT::MakeAttribute(XNODEARENA* arena)
{
  if (!arena)
    return new XFILEXMLATTRIBUTE();
  return PlaceAttribute(arena->Allocate(sizeof(XFILEXMLATTRIBUTE)));
}

XFILEXMLATTRIBUTE* XFILEXMLELEMENT::PlaceAttribute(void* storage)
{
  XFILEXMLATTRIBUTE* attribute = new (storage) XFILEXMLATTRIBUTE();
  attribute->texts.MarkInArena();
  return attribute;
}

void XFILEXMLELEMENT::Escape(XFILEXMLELEMENT* element)
{
  XNODEARENA* arena = element->Arena();
  if (!arena)
    return;
  arena->Mix();
  if (element->texts.GetOwnerFlag())
    return;
  element->texts.SetOwnerFlag(true);
  arena->AddReference();
}

XFILEXMLATTRIBUTE* XFILEXMLELEMENT::GetAttribute(int index)
{
  if (index < 0 || index >= (int)attributes.count)
    return nullptr;
  return attributes.items[index];
}

XFILEXMLATTRIBUTE* XFILEXMLELEMENT::AddAttribute(const XSTRING& newname, const XSTRING& newvalue)
{
  XNODEARENA* arena = Arena();
  XFILEXMLATTRIBUTE* attribute = MakeAttribute(arena);
  attribute->SetName(newname);
  attribute->SetValue(newvalue);
  if (attributes.Add(attribute, arena))
    return attribute;
  Destroy(attribute);
  return nullptr;
}

bool XFILEXMLELEMENT::DeleteAttribute(int index)
{
  XFILEXMLATTRIBUTE* attribute = GetAttribute(index);
  if (!attribute)
    return false;
  attributes.Remove((uint32_t)index);
  Destroy(attribute);
  return true;
}

bool XFILEXMLELEMENT::DeleteAllAttributes()
{
  if (!attributes.count)
    return false;
  for (uint32_t c = 0; c < attributes.count; c++)
    XFILEXMLELEMENT::Destroy(attributes.items[c]);
  attributes.Release(Arena());
  return true;
}

const XCHAR* XFILEXMLELEMENT::GetValueAttribute(const XSTRING& attributename)
{
  for (uint32_t c = 0; c < attributes.count; c++)
  {
    XFILEXMLATTRIBUTE* attribute = attributes.items[c];
    if (attribute && attribute->texts.FirstIs(attributename))
      return attribute->GetValue().Get();
  }
  return nullptr;
}

bool XFILEXMLELEMENT::GetValueAttribute(const XSTRING& attributename, XSTRING& out)
{
  const XCHAR* found = GetValueAttribute(attributename);
  if (!found)
    return false;
  out.Set(found);
  return true;
}

int XFILEXMLELEMENT::GetIntValueAttribute(const XSTRING& attributename)
{
  XSTRING text;
  if (!GetValueAttribute(attributename, text))
    return 0;
  return text.ConvertToInt(0, nullptr, true);
}

bool XFILEXMLELEMENT::GetBoolValueAttribute(const XSTRING& attributename)
{
  XSTRING text;
  if (!GetValueAttribute(attributename, text))
    return false;
  return text.ConvertToBoolean();
}

float XFILEXMLELEMENT::GetFloatValueAttribute(const XSTRING& attributename)
{
  XSTRING text;
  if (!GetValueAttribute(attributename, text))
    return 0.0f;
  return (float)text.ConvertToDouble(0, nullptr, true);
}

XFILEXMLELEMENT* XFILEXMLELEMENT::GetElement(int index)
{
  if (index < 0 || index >= (int)children.count)
    return nullptr;
  return children.items[index];
}

bool XFILEXMLELEMENT::AddElement(XFILEXMLELEMENT* element)
{
  if (!element)
    return false;
  // Neither this element nor one above it: the tree would hold itself. One
  // above it has children, so a new element without any is not looked for.
  if (element == this)
    return false;
  if (element->GetNElements())
  {
    for (XFILEXMLELEMENT* up = father; up; up = up->father)
    {
      if (up == element)
        return false;
    }
  }
  XNODEARENA* arena = Arena();
  if (!children.Add(element, arena))
    return false;
  // An element of another list leaves it, so that it has one owner; one of
  // this list moves to the end (its first place is the old one).
  if (element->father)
    element->father->ReleaseElement(element);
  element->SetFather(this);
  // The tree and the arenas no longer hold the same nodes.
  Escape(element);
  if (arena)
    arena->Mix();
  return true;
}

// A child made in the element's own arena (when it has one) stays within
// the tree: placing it is no move between trees.
XFILEXMLELEMENT* XFILEXMLELEMENT::AddChild(XFILEXMLELEMENT* element)
{
  if (!children.Add(element, Arena()))
  {
    XFILEXMLELEMENT::Destroy(element);
    return nullptr;
  }
  element->SetFather(this);
  return element;
}

XFILEXMLELEMENT* XFILEXMLELEMENT::AddElement()
{
  return AddChild(Make(Arena()));
}

XFILEXMLELEMENT* XFILEXMLELEMENT::AddElement(const XSTRING& newname)
{
  XFILEXMLELEMENT* element = Make(Arena());
  element->SetType(XFILEXMLELEMENTTYPE_NORMAL);
  element->SetName(newname);
  return AddChild(element);
}

XFILEXMLELEMENT* XFILEXMLELEMENT::AddElement(const XSTRING& newname, const XSTRING& newvalue)
{
  XFILEXMLELEMENT* element = Make(Arena());
  element->SetType(XFILEXMLELEMENTTYPE_NORMAL);
  element->SetName(newname);
  element->SetValue(newvalue);
  return AddChild(element);
}

bool XFILEXMLELEMENT::DeleteElement(int index)
{
  XFILEXMLELEMENT* element = GetElement(index);
  if (!element)
    return false;
  children.Remove((uint32_t)index);
  XFILEXMLELEMENT::Destroy(element);
  return true;
}

bool XFILEXMLELEMENT::ReleaseElement(XFILEXMLELEMENT* element)
{
  for (uint32_t c = 0; c < children.count; c++)
  {
    if (children.items[c] == element)
    {
      children.Remove(c);
      element->SetFather(nullptr);
      return true;
    }
  }
  return false;
}

void XFILEXMLELEMENT::DeleteTrees(XFILEXMLELEMENT** list, uint32_t first, uint32_t last)
{
  XTREEDELETER<XFILEXMLELEMENT> deleter;
  auto next = [](XFILEXMLELEMENT* element, uint32_t& index) -> XFILEXMLELEMENT*
  {
    LIST<XFILEXMLELEMENT>& children = element->children;
    uint32_t n = children.count;
    while (index < n)
    {
      // The elements ahead are asked for early: the walk waits on memory.
      if (index + 4 < n)
        __builtin_prefetch(children.items[index + 4]);
      if (XFILEXMLELEMENT* child = children.items[index++])
        return child;
    }
    return nullptr;
  };
  auto done = [](XFILEXMLELEMENT* element)
  {
    element->children.Release(element->Arena());
    XFILEXMLELEMENT::Destroy(element);
  };
  for (uint32_t index = first; index < last; index++)
  {
    if (index + 4 < last)
      __builtin_prefetch(list[index + 4]);
    if (XFILEXMLELEMENT* top = list[index])
      deleter.Delete(top, next, done);
  }
}

bool XFILEXMLELEMENT::DeleteAllElements()
{
  if (!children.count)
  {
    children.Release(Arena());
    return false;
  }
  // The trees of a large element are deleted by several threads at once,
  // each its own run of children.
  XFILEXMLELEMENT** list = children.items;
  XTREEDELETER<XFILEXMLELEMENT>::Split(children.count, XFILEXML_PARALLELFREE,
                                       [list](uint32_t first, uint32_t last) { DeleteTrees(list, first, last); });
  children.Release(Arena());
  return true;
}

// ---- Decoder ----------------------------------------------------------------

template <class UNIT>
class XFILEXML::DECODER
{
 public:
  DECODER(XFILEXML& owner, bool skipcomments) : xml(owner), skip(skipcomments) {}

  // The byte decoder is fed a whole text with its line ends and reads it as
  // its lines joined, every CR and LF left out (as the line reader cuts
  // them); the 16-bit one is fed lines, or XFILEXML2's whole text, as they
  // stand.
  static constexpr bool kJoinsLines = sizeof(UNIT) == 1;

  // Scans n characters; false when the tree refused an item (too deep).
  //
  // The item being gathered (the text since the last tag, or the tag read
  // so far) is most often a stretch of the text being scanned: it is then
  // read where it stands, from index from on, and copied into pending only
  // when it runs past the end of the text or loses a skipped comment.
  bool Feed(const UNIT* newtext, int n)
  {
    text = newtext;
    from = 0;
    bool status = Scan(n);
    if (!spilled && n > from)
    {
      pending.assign(text + from, text + n);
      spilled = true;
    }
    return status;
  }

  // The text ends inside a tag, a quoted value or a character-data section.
  bool Unfinished() const
  {
    return quote || cdata ||
           (std::find(pending.begin(), pending.end(), (UNIT)'<') != pending.end() && HasText(pending.data(), pending.size()));
  }

 private:
  bool Scan(int n)
  {
    // Whether a search for the end of a comment has met the end of the text.
    bool nocommentend = false;
    for (int c = 0; c < n; c++)
    {
      UNIT ch = text[c];
      if (IsLineEnd(ch))
      {
        LineEnd(c);
        continue;
      }
      if (quote)
      {
        // The quoted run up to and with its closing quote goes in at once
        // (up to a line end, which is left out).
        int end = FindQuote(quote, c, n);
        if (end < n && text[end] == quote)
        {
          quote = 0;
          end++;
        }
        Append(c, end);
        c = end - 1;
        continue;
      }
      if (!IsMarkup(ch))
      {
        // A run of plain characters goes in at once.
        int end = NextMarkup(c + 1, n);
        Append(c, end);
        c = end - 1;
        continue;
      }
      if (ch == u'"' || (ch == u'\'' && OpensValue(c)))
      {
        quote = ch;
        Append(c, c + 1);
        continue;
      }
      if (ch == u'<')
      {
        if (skip && c + 3 < n && text[c + 1] == u'!' && text[c + 2] == u'-' && text[c + 3] == u'-')
        {
          // What is skipped leaves a gap: the item goes on in pending.
          Spill(c);
          // Once a search has run to the end of the text without an end
          // marker no later one can find one: every further opener skips
          // only its "<" without searching again, so the scan stays linear.
          int end = -1;
          if (!nocommentend)
          {
            for (int f = c + 4; f + 2 < n; f++)
            {
              if (text[f] == u'-' && text[f + 1] == u'-' && text[f + 2] == u'>')
              {
                end = f;
                break;
              }
            }
            nocommentend = end < 0;
          }
          // Without an end only the "<" is skipped.
          if (end >= 0)
            c = end + 2;
          continue;
        }
        // (Inside a section already, the section only goes on.)
        if (!cdata && Holds("[CDATA[", 7, openscanned, c))
          cdata = true;
        if (!cdata)
        {
          if (HasText(c) && !Hand(false, c))
            return false;
          Clear(c);
          // A tag of the usual shape that ends in this text is read in one
          // pass, straight into the tree.
          bool refused = false;
          int taken = PlainTag(c, n, refused);
          if (refused)
            return false;
          if (!taken)
            taken = SectionTag(c, n);
          if (taken)
          {
            c += taken - 1;
            // Blanks up to the next "<" make no text: the scan goes on
            // from there.
            int next = c + 1;
            while (next < n && IsBlank(text[next]))
              next++;
            if (next < n && text[next] == '<')
              c = next - 1;
            Clear(c + 1);
            continue;
          }
        }
        Append(c, c + 1);
        continue;
      }
      if (ch == u'>')
      {
        // (Outside a section the tag ends here whatever it holds.)
        if (cdata && Holds("]]", 2, closescanned, c))
          cdata = false;
        Append(c, c + 1);
        if (!cdata)
        {
          if (HasText(c + 1) && !Hand(true, c + 1))
            return false;
          Clear(c + 1);
        }
        continue;
      }
      Append(c, c + 1);  // a single quote that opens no value
    }
    return true;
  }

  // Characters of the names a plain tag may hold: no blank, control
  // character, marker, slash, equals sign or quote.
  static constexpr bool IsNameCharacter(unsigned ch)
  {
    return ch > ' ' && ch != '<' && ch != '>' && ch != '/' && ch != '=' && ch != '"' && ch != '\'';
  }
  static bool IsNameUnit(UNIT ch)
  {
    if constexpr (sizeof(UNIT) == 1)
    {
      // Bytes are judged by a table.
      static constexpr auto kTable = []
      {
        std::array<bool, 256> table{};
        for (unsigned b = 0; b < 256; b++)
          table[b] = IsNameCharacter(b);
        return table;
      }();
      return kTable[ch];
    }
    else
      return IsNameCharacter(ch);
  }

  // The first unit from p on that is no name unit, or n; bytes are looked
  // at sixteen at a time (a name ends without a guess at its length).
  int NameEnd(int p, int n) const
  {
#if defined(__SSE2__)
    if constexpr (sizeof(UNIT) == 1)
    {
      const __m128i space = _mm_set1_epi8(' ');
      for (; p + 16 <= n; p += 16)
      {
        __m128i block = _mm_loadu_si128((const __m128i*)(text + p));
        // Bytes up to the space (as unsigned ones) and the six markers.
        __m128i stops = _mm_cmpeq_epi8(_mm_max_epu8(block, space), space);
        stops = _mm_or_si128(stops, _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('<')),
                                                 _mm_cmpeq_epi8(block, _mm_set1_epi8('>'))));
        stops = _mm_or_si128(stops, _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('/')),
                                                 _mm_cmpeq_epi8(block, _mm_set1_epi8('='))));
        stops = _mm_or_si128(stops, _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')),
                                                 _mm_cmpeq_epi8(block, _mm_set1_epi8('\''))));
        if (unsigned bits = (unsigned)_mm_movemask_epi8(stops))
          return p + __builtin_ctz(bits);
      }
    }
#endif
    while (p < n && IsNameUnit(text[p]))
      p++;
    return p;
  }

  // A CR or LF the joined lines leave out.
  static bool IsLineEnd(UNIT ch) { return kJoinsLines && (ch == '\n' || ch == '\r'); }
  // The blanks a plain tag may hold between its parts (a line end within a
  // tag of joined lines leaves the tag to the general way).
  static bool IsTagBlank(UNIT ch) { return IsBlank(ch) && !IsLineEnd(ch); }

  // The tag that starts with the "<" at text[c], when it has the usual shape
  // and ends before n: "</...>" without quotes or "<", or "<name" followed
  // by ' name="value"' pairs (either quote; blanks around "=" and between
  // pairs) and ">" or "/>". Such a tag is handed to the tree as the scan and
  // the tree's general reading would take it, without going over its text
  // again; the answer is the characters it takes. 0 for any other tag (left
  // to the general way), with refused set when the tree turned the element
  // down (too deep).
  int PlainTag(int c, int n, bool& refused)
  {
    const UNIT* t = text;
    int p = c + 1;
    if (p >= n)
      return 0;
    if (t[p] == '/')
    {
      for (p++; p < n; p++)
      {
        UNIT ch = t[p];
        if (ch == '>')
        {
          xml.CloseElement();
          return p + 1 - c;
        }
        if (ch == '<' || ch == '"' || ch == '\'' || IsLineEnd(ch))
          return 0;
      }
      return 0;
    }
    int name = p;
    p = NameEnd(p, n);
    if (p == name || p >= n || t[name] == '!' || t[name] == '?' || (t[p] != ' ' && t[p] != '>' && t[p] != '/'))
      return 0;
    int nameend = p;
    // The pairs: where each name and value starts and ends.
    struct SPAN
    {
      int name, nameend, value, valueend;
    };
    constexpr int kRoom = 32;
    SPAN spans[kRoom];
    int pairs = 0;
    bool selfclosing = false;
    for (;;)
    {
      while (p < n && IsTagBlank(t[p]))
        p++;
      if (p >= n)
        return 0;
      if (t[p] == '>')
        break;
      if (t[p] == '/')
      {
        if (p + 1 >= n || t[p + 1] != '>')
          return 0;
        selfclosing = true;
        p++;
        break;
      }
      if (pairs == kRoom)
        return 0;
      SPAN& span = spans[pairs];
      span.name = p;
      p = NameEnd(p, n);
      if (p == span.name)
        return 0;
      span.nameend = p;
      while (p < n && IsTagBlank(t[p]))
        p++;
      if (p >= n || t[p] != '=')
        return 0;
      for (p++; p < n && IsTagBlank(t[p]);)
        p++;
      if (p >= n || (t[p] != '"' && t[p] != '\''))
        return 0;
      span.value = p + 1;
      p = FindQuote(t[p], p + 1, n);
      if (p >= n || IsLineEnd(t[p]))
        return 0;
      span.valueend = p++;
      pairs++;
    }
    // p is at the closing ">".
    XFILEXMLELEMENT* element = xml.StartElement(refused);
    if (refused)
      return 0;
    if (element)
    {
      SetPairText(element->texts, 0, t + name, (uint32_t)(nameend - name));
      if (pairs)
      {
        XNODEARENA* arena = element->Arena();
        XFILEXMLELEMENT::LIST<XFILEXMLATTRIBUTE>& list = element->attributes;
        bool room = list.Reserve((uint32_t)pairs, arena);
        // In an arena the tag's attributes are laid side by side, taken at
        // once (a few, well within a segment).
        char* run = arena ? (char*)arena->Allocate((size_t)pairs * sizeof(XFILEXMLATTRIBUTE)) : nullptr;
        for (int s = 0; s < pairs; s++)
        {
          XFILEXMLATTRIBUTE* attribute = run ? XFILEXMLELEMENT::PlaceAttribute(run + s * sizeof(XFILEXMLATTRIBUTE))
                                             : XFILEXMLELEMENT::MakeAttribute(nullptr);
          SetPairText(attribute->texts, 0, t + spans[s].name, (uint32_t)(spans[s].nameend - spans[s].name));
          if (spans[s].valueend > spans[s].value)
            SetPairText(attribute->texts, 1, t + spans[s].value, (uint32_t)(spans[s].valueend - spans[s].value));
          if (!room || !list.Add(attribute, arena))
            XFILEXMLELEMENT::Destroy(attribute);
        }
      }
      xml.PlaceElement(element, selfclosing);
    }
    return p + 1 - c;
  }

  // A character-data section whose item ends at its first ">" (no marker,
  // quote or line end before it), as "<![CDATA[text]]>" most often is:
  // handed to the tree as the general way would hand it, without gathering
  // its item; the answer is the characters it takes, 0 for any other.
  int SectionTag(int c, int n)
  {
    static constexpr char kOpener[] = "<![CDATA[";
    constexpr int kOpenerLength = sizeof(kOpener) - 1;
    if (n - c < kOpenerLength)
      return 0;
    for (int k = 0; k < kOpenerLength; k++)
    {
      if (text[c + k] != (UNIT)kOpener[k])
        return 0;
    }
    int start = c + kOpenerLength;
    int gt = NextMarkup(start, n);
    if (gt >= n || text[gt] != '>')
      return 0;
    // The text ends at the first "]]", or at the ">" without one.
    int end = Find((UNIT)']', start, gt);
    while (end + 1 < gt && text[end + 1] != ']')
      end = Find((UNIT)']', end + 1, gt);
    if (end + 1 >= gt)
      end = gt;
    xml.AddSection(XFILEXMLELEMENTTYPE_CDATA, text + start, end - start);
    return gt + 1 - c;
  }

  // A line end at text[c]: left out of the item, which from then on is
  // gathered in pending (unless nothing of it was read yet).
  void LineEnd(int c)
  {
    if (spilled)
      return;
    if (c == from)
      from = c + 1;
    else
      Spill(c);
  }

  // The item takes in text[c, end) (c is where it ends so far).
  void Append(int c, int end)
  {
    if (spilled)
      pending.insert(pending.end(), text + c, text + end);
  }

  // From here on the item is gathered in pending (the text up to c is its
  // part so far).
  void Spill(int c)
  {
    if (spilled)
      return;
    pending.assign(text + from, text + c);
    spilled = true;
  }

  // The item gathered so far when the text up to end is read.
  const UNIT* Item(int end, size_t& size) const
  {
    if (spilled)
    {
      size = pending.size();
      return pending.data();
    }
    size = (size_t)(end - from);
    return text + from;
  }

  // Whether the item holds what (n characters). The search goes on from
  // where the last one ended, so long sections stay linear.
  bool Holds(const char* what, size_t n, size_t& scanned, int end)
  {
    size_t size = 0;
    const UNIT* item = Item(end, size);
    size_t at = scanned >= n ? scanned - n + 1 : 0;
    scanned = size;
    if (size < n)
      return false;
    for (; at + n <= size; at++)
    {
      if constexpr (sizeof(UNIT) == 1)
      {
        const void* first = std::memchr(item + at, what[0], size - n + 1 - at);
        if (!first)
          return false;
        at = (size_t)((const UNIT*)first - item);
      }
      else if (item[at] != (UNIT)what[0])
        continue;
      size_t c = 1;
      while (c < n && item[at + c] == (UNIT)what[c])
        c++;
      if (c == n)
        return true;
    }
    return false;
  }

  // The characters the scanner stops at; all others are plain text.
  static bool IsMarkup(UNIT ch) { return ch == '<' || ch == '>' || ch == '"' || ch == '\''; }

  // The first markup character or line end in text[c, n), or n; bytes are
  // looked at sixteen at a time.
  int NextMarkup(int c, int n) const
  {
#if defined(__SSE2__)
    if constexpr (sizeof(UNIT) == 1)
    {
      const __m128i lt = _mm_set1_epi8('<');
      const __m128i gt = _mm_set1_epi8('>');
      const __m128i dq = _mm_set1_epi8('"');
      const __m128i sq = _mm_set1_epi8('\'');
      const __m128i lf = _mm_set1_epi8('\n');
      const __m128i cr = _mm_set1_epi8('\r');
      for (; c + 16 <= n; c += 16)
      {
        __m128i block = _mm_loadu_si128((const __m128i*)(text + c));
        __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, lt), _mm_cmpeq_epi8(block, gt)),
                                    _mm_or_si128(_mm_cmpeq_epi8(block, dq), _mm_cmpeq_epi8(block, sq)));
        if constexpr (kJoinsLines)
          hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)));
        if (unsigned bits = (unsigned)_mm_movemask_epi8(hits))
          return c + __builtin_ctz(bits);
      }
    }
#endif
    while (c < n && !IsMarkup(text[c]) && !IsLineEnd(text[c]))
      c++;
    return c;
  }

  // The first quote (the one given) or line end in text[c, n), or n.
  int FindQuote(UNIT quotechar, int c, int n) const
  {
    if constexpr (!kJoinsLines)
      return Find(quotechar, c, n);
    else
    {
#if defined(__SSE2__)
      const __m128i q = _mm_set1_epi8((char)quotechar);
      const __m128i lf = _mm_set1_epi8('\n');
      const __m128i cr = _mm_set1_epi8('\r');
      for (; c + 16 <= n; c += 16)
      {
        __m128i block = _mm_loadu_si128((const __m128i*)(text + c));
        __m128i hits =
            _mm_or_si128(_mm_cmpeq_epi8(block, q), _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)));
        if (unsigned bits = (unsigned)_mm_movemask_epi8(hits))
          return c + __builtin_ctz(bits);
      }
#endif
      while (c < n && text[c] != quotechar && !IsLineEnd(text[c]))
        c++;
      return c;
    }
  }

  // The first what in text[c, n), or n.
  int Find(UNIT what, int c, int n) const
  {
    if constexpr (sizeof(UNIT) == 1)
    {
      const void* at = c < n ? std::memchr(text + c, what, (size_t)(n - c)) : nullptr;
      return at ? (int)((const UNIT*)at - text) : n;
    }
    while (c < n && text[c] != what)
      c++;
    return c;
  }

  // A single quote opens a value only inside a tag right after "=" (blanks
  // between allowed): elsewhere, as in text, it is an apostrophe.
  bool OpensValue(int end) const
  {
    size_t size = 0;
    const UNIT* item = Item(end, size);
    if (!size || item[0] != '<')
      return false;
    for (size_t c = size; c > 0; c--)
    {
      if (!IsBlank(item[c - 1]))
        return item[c - 1] == u'=';
    }
    return false;
  }

  // A new item starts at index start of the text.
  void Clear(int start)
  {
    pending.clear();
    spilled = false;
    from = start;
    openscanned = 0;
    closescanned = 0;
  }

  static bool HasText(const UNIT* item, size_t size)
  {
    for (size_t c = 0; c < size; c++)
    {
      if (item[c] != 0 && !IsBlank(item[c]))
        return true;
    }
    return false;
  }

  bool HasText(int end) const
  {
    size_t size = 0;
    const UNIT* item = Item(end, size);
    return HasText(item, size);
  }

  bool Hand(bool markup, int end)
  {
    size_t size = 0;
    const UNIT* item = Item(end, size);
    return xml.DecodeItem(item, (int)size, markup);
  }

  XFILEXML& xml;
  bool skip;
  // The text being scanned; the item starts at from in it unless spilled.
  const UNIT* text = nullptr;
  int from = 0;
  bool spilled = false;
  std::vector<UNIT> pending;
  // The quote that opened the value being read, 0 outside one.
  UNIT quote = 0;
  bool cdata = false;
  size_t openscanned = 0;
  size_t closescanned = 0;
};

// ---- XFILEXML ---------------------------------------------------------------

XFILEXML::XFILEXML() : root(nullptr), current(nullptr), indentlevel(-1), depth(0), toodeep(false)
{
}

XFILEXML::~XFILEXML()
{
  DeleteAllHeaderAttributes();
  DeleteAllElements();
}

bool XFILEXML::SetRoot(XFILEXMLELEMENT* element)
{
  if (!element)
    return false;
  if (element == root)
    return true;
  // Out of its father's list first, or deleting the old tree would delete
  // the new root with it.
  if (element->GetFather())
    element->GetFather()->ReleaseElement(element);
  // An element of an arena (this document's or another's) outlives the tree
  // it came from.
  XFILEXMLELEMENT::Escape(element);
  DeleteAllElements();
  root = element;
  return true;
}

bool XFILEXML::AddHeaderAttribute(const XSTRING& name, const XSTRING& value)
{
  XFILEXMLATTRIBUTE* attribute = new XFILEXMLATTRIBUTE(name, value);
  return XADDTOLONGLIST(headerattributes, attribute);
}

bool XFILEXML::DeleteAllHeaderAttributes()
{
  if (headerattributes.IsEmpty())
    return false;
  headerattributes.DeleteContents();
  headerattributes.DeleteAll();
  return true;
}

bool XFILEXML::DeleteAllElements()
{
  bool had = root != nullptr;
  // A tree that is all its arena holds goes with the arena, without a walk;
  // any other is deleted node by node (arena nodes keep their memory until
  // the arena goes).
  bool whole = arena && root && !arena->IsMixed() && root->Arena() == arena;
  if (!whole)
    XFILEXMLELEMENT::Destroy(root);
  root = nullptr;
  current = nullptr;
  if (arena)
    arena->Release();
  arena = nullptr;
  return had;
}

XFILEXMLELEMENT* XFILEXML::FindElement(const XSTRING& name)
{
  if (!root)
    return nullptr;
  for (int c = 0; c < root->GetNElements(); c++)
  {
    XFILEXMLELEMENT* element = root->GetElement(c);
    if (element && element->texts.FirstIs(name))
      return element;
  }
  return nullptr;
}

XFILEXMLELEMENT* XFILEXML::SearchElement(const XSTRING& name, int& index, XFILEXMLELEMENT* start)
{
  if (!start)
    start = root;
  if (!start || index < 0)
    return nullptr;
  // Depth first with a list of (element, next child to look at) instead of
  // recursion, so a deep tree built by hand cannot exhaust the stack. Every
  // level starts at the index given.
  std::vector<std::pair<XFILEXMLELEMENT*, int>> pending;
  pending.emplace_back(start, index);
  while (!pending.empty())
  {
    XFILEXMLELEMENT* element = pending.back().first;
    int c = pending.back().second;
    if (c >= element->GetNElements())
    {
      pending.pop_back();
      continue;
    }
    pending.back().second++;
    XFILEXMLELEMENT* child = element->GetElement(c);
    if (!child)
      continue;
    if (child->texts.FirstIs(name))
    {
      index = c;
      return child;
    }
    pending.emplace_back(child, index);
  }
  return nullptr;
}

XFILEXMLELEMENT* XFILEXML::SearchElement(const XSTRING& name, int& index, const XSTRING& fathername)
{
  int fatherindex = 0;
  XFILEXMLELEMENT* father = SearchElement(fathername, fatherindex, (XFILEXMLELEMENT*)nullptr);
  if (!father)
    return nullptr;
  return SearchElement(name, index, father);
}

bool XFILEXML::SearchAttributeValue(XFILEXMLELEMENT* element, const XSTRING& name, XSTRING& value)
{
  if (!element)
    return false;
  return element->GetValueAttribute(name, value);
}

void XFILEXML::ParsePairs(const XSTRING& text, int start, XVECTOR<XFILEXMLATTRIBUTE*>* header,
                          XFILEXMLELEMENT* element)
{
  ParsePairs(text.Get(), (int)text.GetSize(), start, header, element);
}

void XFILEXML::ParsePairs(const XCHAR* text, int size, int start, XVECTOR<XFILEXMLATTRIBUTE*>* header,
                          XFILEXMLELEMENT* element)
{
  ParseUnitPairs(text, size, start, header, element);
}


template <class UNIT>
void XFILEXML::ParseUnitPairs(const UNIT* text, int size, int start, XVECTOR<XFILEXMLATTRIBUTE*>* header,
                              XFILEXMLELEMENT* element)
{
  auto find = [&](UNIT what, int from) -> int
  {
    if (from < 0 || from >= size)
      return -1;
    if constexpr (sizeof(UNIT) == 1)
    {
      const void* at = std::memchr(text + from, what, (size_t)(size - from));
      return at ? (int)((const UNIT*)at - text) : -1;
    }
    for (int c = from; c < size; c++)
    {
      if (text[c] == what)
        return c;
    }
    return -1;
  };
  // The element's pairs, gathered before they go into its list (the
  // storage kept from one element to the next).
  thread_local std::vector<XFILEXMLATTRIBUTE*> found;
  thread_local std::vector<UNIT> name;
  found.clear();
  int position = start;
  for (;;)
  {
    int equal = find('=', position);
    if (equal < 0)
      break;
    // The value is quoted with either quote, closed by the same one.
    int open = -1;
    for (int c = equal + 1; c < size; c++)
    {
      if (text[c] == '"' || text[c] == '\'')
      {
        open = c;
        break;
      }
    }
    if (open < 0)
      break;
    int close = find(text[open], open + 1);
    if (close < 0)
      break;
    // The name is what stands before "=", without blanks: read where it
    // stands unless blanks stand inside it.
    int first = position < 0 ? 0 : position;
    int last = equal;
    while (first < last && IsBlank(text[first]))
      first++;
    while (last > first && IsBlank(text[last - 1]))
      last--;
    const UNIT* namechars = text + first;
    uint32_t namelength = (uint32_t)(last - first);
    for (int c = first; c < last; c++)
    {
      if (!IsBlank(text[c]))
        continue;
      name.clear();
      for (int d = first; d < last; d++)
      {
        if (!IsBlank(text[d]))
          name.push_back(text[d]);
      }
      namechars = name.data();
      namelength = (uint32_t)name.size();
      break;
    }
    XFILEXMLATTRIBUTE* attribute = XFILEXMLELEMENT::MakeAttribute(element ? element->Arena() : nullptr);
    if (namelength)
      SetPairText(attribute->texts, 0, namechars, namelength);
    if (close > open + 1)
      SetPairText(attribute->texts, 1, text + open + 1, (uint32_t)(close - open - 1));
    if (header && element)
    {
      XADDTOLONGLIST(*header, new XFILEXMLATTRIBUTE(attribute->GetName(), attribute->GetValue()));
      found.push_back(attribute);
    }
    else if (header)
      XADDTOLONGLIST(*header, attribute);
    else if (element)
      found.push_back(attribute);
    else
      XFILEXMLELEMENT::Destroy(attribute);
    position = close + 1;
  }
  if (!element || found.empty())
    return;
  // An element without attributes yet takes them in storage of their
  // number; later additions grow as usual.
  XFILEXMLELEMENT::LIST<XFILEXMLATTRIBUTE>& list = element->attributes;
  XNODEARENA* arena = element->Arena();
  bool room = list.Reserve(list.count + (uint32_t)found.size(), arena);
  for (XFILEXMLATTRIBUTE* attribute : found)
  {
    if (!room || !list.Add(attribute, arena))
      XFILEXMLELEMENT::Destroy(attribute);
  }
}

void XFILEXML::AddDeclaration(const XSTRING& text)
{
  int start = FindText(text, u"<?xml");
  if (start < 0)
    return;
  int end = FindText(text, u"?>", start + 5);
  if (end < 0)
    return;
  XSTRING inner;
  Sub(text, start + 5, end, inner);
  ParsePairs(inner, 0, &headerattributes, nullptr);
}

bool XFILEXML::DecodeItem(const XSTRING& text, bool markup)
{
  return DecodeItem(text.Get(), (int)text.GetSize(), markup);
}

bool XFILEXML::DecodeItem(const XCHAR* text, int size, bool markup)
{
  return DecodeUnits(text, size, markup);
}

bool XFILEXML::DecodeItem(const uint8_t* text, int size, bool markup)
{
  return DecodeUnits(text, size, markup);
}

template <class UNIT>
bool XFILEXML::DecodeUnits(const UNIT* t, int n, bool markup)
{
  if (!markup)
  {
    if (current)
      SetPairText(current->texts, 1, t, (uint32_t)n);
    return true;
  }

  // The item is classified as if every blank were taken out of it: s is the
  // place after its first "<" and e the place before its last ">", and the
  // characters around them are the non-blank ones there.
  int lt = -1;
  for (int c = 0; c < n; c++)
  {
    if (t[c] == u'<')
    {
      lt = c;
      break;
    }
  }
  int gt = -1;
  for (int c = n - 1; c >= 0; c--)
  {
    if (t[c] == u'>')
    {
      gt = c;
      break;
    }
  }
  if (lt < 0 || gt < 0 || gt < lt)
    return true;
  // The first three non-blank characters after "<" and the last two before
  // ">" (0 where there are none).
  UNIT after[3] = {0, 0, 0};
  for (int c = lt + 1, k = 0; c < n && k < 3; c++)
  {
    if (!IsBlank(t[c]))
      after[k++] = t[c];
  }
  UNIT before[2] = {0, 0};  // [0] the last, [1] the one before it
  int between = 0;
  for (int c = gt - 1, k = 0; c >= 0 && k < 2; c--)
  {
    if (!IsBlank(t[c]))
    {
      before[k++] = t[c];
      if (c > lt)
        between++;
    }
  }
  if (!between)
    return true;

  UNIT first = after[0];
  if (first == u'!')
  {
    bool comment = after[1] == u'-' && after[2] == u'-' && before[1] == u'-' && before[0] == u'-';
    if (!current || (!comment && !HoldsWithoutBlanks(t, n, "[CDATA[")))
      return true;
    const char* opener = comment ? "<!--" : "[CDATA[";
    const char* closer = comment ? "-->" : "]]";
    int openerlength = comment ? 4 : 7;
    int start = FindIn(t, n, opener, 0);
    if (start < 0)
      return true;
    start += openerlength;
    int end = FindIn(t, n, closer, start);
    if (end < 0)
    {
      end = n - 1;
      while (end >= 0 && t[end] != u'>')
        end--;
    }
    AddSection(comment ? XFILEXMLELEMENTTYPE_COMMENT : XFILEXMLELEMENTTYPE_CDATA, t + start, end - start);
    return true;
  }
  if (first == u'/')
  {
    CloseElement();
    return true;
  }
  if (first == u'?')
  {
    if (before[0] == u'?')
    {
      XCOMPACTPAIR declaration;
      SetPairText(declaration, 0, t, (uint32_t)n);
      AddDeclaration(declaration.First());
    }
    return true;
  }

  bool selfclosing = before[0] == u'/';
  if (root && depth >= XFILEXML_MAXDEPTH)
  {
    toodeep = true;
    return false;
  }

  // The name: after the first "<" up to the first space, without "<" and
  // ">" and blanks at either end. "<a/>" names the element a: the slash
  // closes the tag, whether or not a blank stands before it, so what the
  // writer writes reads back the same.
  int open = lt;
  int space = -1;
  // Marks ("<" or ">") before the space: the last one's place, and whether
  // there is another.
  int mark = -1;
  bool marks = false;
  for (int c = open + 1; c < n; c++)
  {
    if (t[c] == u' ')
    {
      space = c;
      break;
    }
    if (t[c] == u'<' || t[c] == u'>')
    {
      marks = mark >= 0;
      mark = c;
    }
  }
  int end = space < 0 ? n : space;
  // The name is read where it stands when no mark is inside it (one closing
  // it is left out); else it is gathered without them, in storage kept from
  // one element to the next.
  thread_local std::vector<UNIT> gathered;
  const UNIT* name = t;
  size_t from = (size_t)open + 1;
  size_t to = (size_t)end;
  if (mark >= 0 && !marks && mark == end - 1)
    to--;
  else if (mark >= 0)
  {
    gathered.clear();
    for (int c = open + 1; c < end; c++)
    {
      if (t[c] != '<' && t[c] != '>')
        gathered.push_back(t[c]);
    }
    name = gathered.data();
    from = 0;
    to = gathered.size();
  }
  auto trim = [&]()
  {
    while (from < to && IsBlank(name[from]))
      from++;
    while (to > from && IsBlank(name[to - 1]))
      to--;
  };
  trim();
  if (selfclosing && to > from && name[to - 1] == '/')
  {
    to--;
    trim();
  }

  bool refused = false;
  XFILEXMLELEMENT* element = StartElement(refused);
  if (!element)
    return !refused;
  if (to > from)
    SetPairText(element->texts, 0, name + from, (uint32_t)(to - from));
  if (space >= 0)
    ParseUnitPairs(t, n, space, nullptr, element);
  PlaceElement(element, selfclosing);
  return true;
}

template <class UNIT>
void XFILEXML::AddSection(int type, const UNIT* text, int size)
{
  if (!current)
    return;
  XFILEXMLELEMENT* element = XFILEXMLELEMENT::Make(arena);
  element->SetType(type);
  if (size > 0)
    SetPairText(element->texts, 1, text, (uint32_t)size);
  AddDecoded(element);
}

XFILEXMLELEMENT* XFILEXML::StartElement(bool& refused)
{
  refused = false;
  if (root && depth >= XFILEXML_MAXDEPTH)
  {
    toodeep = true;
    refused = true;
    return nullptr;
  }
  // Past the end of the root: nothing more is read.
  if (root && !current)
    return nullptr;
  XFILEXMLELEMENT* element = XFILEXMLELEMENT::Make(arena);
  element->SetType(XFILEXMLELEMENTTYPE_NORMAL);
  return element;
}

void XFILEXML::PlaceElement(XFILEXMLELEMENT* element, bool selfclosing)
{
  if (root)
  {
    AddDecoded(element);
    if (!selfclosing)
    {
      decodedbases.push_back(decoded.size());
      current = element;
      depth++;
    }
  }
  else
  {
    root = element;
    current = element;
    decoded.clear();
    decodedbases.assign(1, 0);
    if (!selfclosing)
      depth++;
  }
}

void XFILEXML::CloseElement()
{
  if (current && current->GetFather())
  {
    PlaceDecoded(false);
    current = current->GetFather();
  }
  if (depth > 0)
    depth--;
}

void XFILEXML::AddDecoded(XFILEXMLELEMENT* element)
{
  element->SetFather(current);
  decoded.push_back(element);
}

void XFILEXML::PlaceDecoded(bool all)
{
  while (current && !decodedbases.empty())
  {
    size_t base = decodedbases.back();
    XFILEXMLELEMENT::LIST<XFILEXMLELEMENT>& list = current->children;
    uint64_t wanted = (uint64_t)list.count + (decoded.size() - base);
    if (wanted <= UINT32_MAX && list.Reserve((uint32_t)wanted, current->Arena()))
    {
      // The list has room for them all: they go in at once.
      if (wanted > list.count)
        std::memcpy(list.items + list.count, decoded.data() + base, (size_t)(wanted - list.count) * sizeof(XFILEXMLELEMENT*));
      list.count = (uint32_t)wanted;
    }
    else
    {
      for (size_t c = base; c < decoded.size(); c++)
        XFILEXMLELEMENT::Destroy(decoded[c]);
    }
    decoded.resize(base);
    decodedbases.pop_back();
    if (!all)
      return;
    current = current->GetFather();
  }
  decoded.clear();
  decodedbases.clear();
}

bool XFILEXML::DecodeOutcome(bool unfinished)
{
  PlaceDecoded(true);
  current = nullptr;
  return !toodeep && root && depth == 0 && !unfinished;
}

void XFILEXML::StartDecoding()
{
  decoded.clear();
  decodedbases.clear();
  DeleteAllElements();
  DeleteAllHeaderAttributes();
  depth = 0;
  toodeep = false;
  // Without an arena the tree is made in the node pool.
  arena = XNODEARENA::Create();
}

bool XFILEXML::DecodeAllLines()
{
  StartDecoding();

  DECODER<XCHAR> decoder(*this, false);
  for (int c = 0; c < GetNLines(); c++)
  {
    XSTRING* line = GetLine(c);
    if (line && !decoder.Feed(line->Get(), (int)line->GetSize()))
      break;
    // A line read is given back at once: the text and the tree never both
    // stand whole in memory.
    if (line)
    {
      lines.Set((uint32_t)c, nullptr);
      delete line;
    }
  }
  DeleteAllLines();
  return DecodeOutcome(decoder.Unfinished());
}

bool XFILEXML::DecodeBytes(int decodeformat, const uint8_t* data, int size)
{
  DeleteAllLines();
  StartDecoding();
  // Well-formed UTF-8 is scanned as it stands, in one pass over the whole
  // text (the decoder leaves the line ends out); a text becomes 16-bit
  // characters only when the tree keeps it.
  XUTF8LINES utf8(data, size, false);
  if (StartUTF8Lines(utf8, decodeformat))
  {
    DECODER<uint8_t> decoder(*this, false);
    decoder.Feed(data, size > 0 ? size : 0);
    return DecodeOutcome(decoder.Unfinished());
  }
  DECODER<XCHAR> decoder(*this, false);
  JOINEDLINES joined(*this, decodeformat, data, size, false);
  const XCHAR* text = nullptr;
  int n = 0;
  while (joined.Next(text, n))
  {
    if (!decoder.Feed(text, n))
      break;
  }
  joined.Finish();
  return DecodeOutcome(decoder.Unfinished());
}

bool XFILEXML::DecodeBuffer(int newformat, XBUFFER& buffer)
{
  SetFormat(newformat);
  if (!buffer.GetSize())
  {
    DeleteAllLines();
    StartDecoding();
    return false;
  }
  return DecodeBytes(newformat, buffer.Get(), (int)buffer.GetSize());
}

bool XFILEXML::ReadAndDecodeAllLines()
{
  if (!IsOpen())
    return false;
  std::vector<uint8_t> data;
  int detected = XFILETXTFORMAT_ASCII;
  if (!ReadFileBytes(data, detected))
    return false;
  return DecodeBytes(detected, data.data(), (int)data.size());
}

bool XFILEXML2::ReadAndDecodeAllLines()
{
  if (!IsOpen())
    return false;
  XTIMER* timer = xfactory ? xfactory->CreateTimer() : nullptr;
  if (timer)
    timer->Reset();

  int marklength = 0;
  int detected = StartReading(marklength);

  std::vector<uint8_t> data;
  int size = file->GetSize() - marklength;
  if (size > 0 && file->SetPosition(marklength))
  {
    data.resize((size_t)size);
    int got = size;
    file->Read(data.data(), &got);
    data.resize(got > 0 ? (size_t)got : 0);
  }
  XSTRING text;
  bool multibyte = false;
  DecodeLine(detected, data.data(), (int)data.size(), text, &multibyte);
  KeepUnmarkedUTF8(detected, multibyte);

  StartDecoding();

  bool status = false;
  if (!text.IsEmpty())
  {
    DECODER<XCHAR> decoder(*this, true);
    decoder.Feed(text.Get(), (int)text.GetSize());
    status = DecodeOutcome(decoder.Unfinished());
  }
  current = nullptr;

  uint64_t elapsed = timer ? timer->GetMeasureMilliSeconds() : 0;
  XTRACE_PRINTCOLOR(0x80, u"XML Decoded in %d", (int)elapsed);
  if (timer)
    xfactory->DeleteTimer(timer);
  return status;
}

bool XFILEXML::EncodeElement(XFILEXMLELEMENT* element, bool indent, int level)
{
  if (!element)
    return true;
  if (level > XFILEXML_MAXDEPTH)
    return false;
  if (indent)
    indentlevel++;
  XSTRING prefix;
  if (indent)
    AddBlanks(prefix, 2 * indentlevel);

  bool status = true;
  switch (element->GetType())
  {
    case XFILEXMLELEMENTTYPE_COMMENT:
    case XFILEXMLELEMENTTYPE_CDATA:
    {
      bool comment = element->GetType() == XFILEXMLELEMENTTYPE_COMMENT;
      XSTRING line(prefix);
      line.Add(comment ? u"<!--" : u"<![CDATA[");
      line.Add(element->GetValue());
      line.Add(comment ? u"-->" : u"]]>");
      status = AddLine(line);
      break;
    }
    case XFILEXMLELEMENTTYPE_NORMAL:
    {
      // The tag is built in one piece: the string itself grows in small
      // steps, which an element of many attributes would feel.
      std::u16string tag(prefix.Get(), prefix.GetSize());
      tag += u'<';
      tag.append(element->GetName().Get(), element->GetName().GetSize());
      for (int c = 0; c < element->GetNAttributes(); c++)
      {
        XFILEXMLATTRIBUTE* attribute = element->GetAttribute(c);
        tag += u' ';
        AppendPair(tag, attribute->GetName(), attribute->GetValue());
      }
      bool selfclosing = !element->GetNElements() && element->GetValue().IsEmpty();
      tag += selfclosing ? u"/>" : u">";
      XSTRING line;
      line.Set(tag.data(), (int)tag.size());
      status = AddLine(line);
      if (status && !element->GetValue().IsEmpty())
      {
        XSTRING valueline;
        if (indent)
          AddBlanks(valueline, 2 * (indentlevel + 1));
        valueline.Add(element->GetValue());
        status = AddLine(valueline);
      }
      for (int c = 0; status && c < element->GetNElements(); c++)
        status = EncodeElement(element->GetElement(c), indent, level + 1);
      if (status && !selfclosing)
      {
        XSTRING closing(prefix);
        closing.Add(u"</");
        closing.Add(element->GetName());
        closing.Add(u">");
        status = AddLine(closing);
      }
      break;
    }
    default: break;
  }
  if (indent)
    indentlevel--;
  return status;
}

bool XFILEXML::EncodeAllLines(bool indent)
{
  DeleteAllLines();

  // A declaration needs a version to be read by other tools.
  bool hasversion = false;
  for (uint32_t c = 0; c < headerattributes.GetSize(); c++)
    hasversion |= headerattributes.Get(c)->GetName().IsEqual(XSTRING(u"version"));
  std::u16string declaration(u"<?xml ");
  if (!hasversion)
    declaration += u"version=\"1.0\" ";
  for (uint32_t c = 0; c < headerattributes.GetSize(); c++)
  {
    XFILEXMLATTRIBUTE* attribute = headerattributes.Get(c);
    AppendPair(declaration, attribute->GetName(), attribute->GetValue());
    declaration += u' ';
  }
  declaration += u"?>";
  XSTRING line;
  line.Set(declaration.data(), (int)declaration.size());
  if (!AddLine(line))
    return false;

  indentlevel = -1;
  bool status = true;
  if (root)
    status = EncodeElement(root, indent, 0);
  indentlevel = -1;
  return status;
}

bool XFILEXML::EncodeAndWriteAllLines(bool indent)
{
  if (!IsOpen())
    return false;
  if (!file->SetPosition(0))
    return false;
  if (!EncodeAllLines(indent))
    return false;
  return WriteAllFile();
}

bool XFILEXML::EncodeAndWriteAllLines(int newformat, int type, bool indent)
{
  SetFormat(newformat);
  SetLineEndType(type);
  return EncodeAndWriteAllLines(indent);
}
