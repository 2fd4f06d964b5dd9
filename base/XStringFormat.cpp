// XSTRING formatter and scanner, base64, hexadecimal and Spanish number words.
#include "XString.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// A directive is collected in 16 characters with its terminator.
const int maxDirective = 15;

// 64 digits plus the terminator; digit i stands for the 6-bit value i, e.g. 26 is 'a'.
const XCHAR base64Alphabet[65] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Whether character c belongs to the scan set text[0..n) ('^' first negates,
// "a-z" is a range, a '-' first or last is itself).
bool InScanSet(XCHAR c, const XCHAR* set, int n)
{
  bool negate = false;
  if(n > 0 && set[0] == u'^')
  {
    negate = true;
    set++;
    n--;
  }
  bool found = false;
  for(int i = 0; i < n && !found; i++)
  {
    // A range needs a character after its '-': with "a-z" (n 3) index 0 is a range, while in "a-"
    // (n 2) both characters are plain.
    if(i + 2 < n && set[i + 1] == u'-')
    {
      if(c >= set[i] && c <= set[i + 2]) found = true;
      i += 2;
    }
    else if(c == set[i])
    {
      found = true;
    }
  }
  // The '^' flips the answer: for set "^0-9", '5' is found, so the result is false.
  return found != negate;
}
}  // namespace

// ---- Formatter ------------------------------------------------------------

namespace
{
// The text a format makes: characters gathered in an area on the stack,
// moved to the heap only when a line outgrows it, so that a format line
// costs no allocation and no per-character growth of its own.
class FORMATTED
{
 public:
  void Add(const XCHAR* t, size_t n)
  {
    // Once spilled, every later piece goes to the heap as well, so the text keeps its order.
    if(!spilled && used + n <= sizeof(area) / sizeof(XCHAR))
    {
      memcpy(area + used, t, n * sizeof(XCHAR));
      used += n;
      return;
    }
    // Spill copies the stack area into the heap before the first heap append.
    Spill();
    heap.append(t, n);
  }
  void Add(XCHAR c) { Add(&c, 1); }
  void AddNarrow(const char* t, size_t n)
  {
    // Converted in chunks of 64, so text of any length passes through this fixed array; each byte
    // is read as unsigned, so 0xE9 becomes character 0xE9.
    XCHAR wide[64];
    while(n)
    {
      size_t m = n < 64 ? n : 64;
      for(size_t c = 0; c < m; c++) wide[c] = (XCHAR)(unsigned char)t[c];
      Add(wide, m);
      t += m;
      n -= m;
    }
  }
  // A piece of the old kind, appended as XSTRING::Add appends it.
  void Add(const XSTRING& piece)
  {
    if(!piece.IsEmpty()) Add(piece.Get(), piece.GetSize());
  }
  // In the stack area the text has no terminator, so readers must take its length from Size().
  const XCHAR* Text() const { return spilled ? heap.data() : area; }
  size_t Size() const { return spilled ? heap.size() : used; }

 private:
  void Spill()
  {
    if(spilled) return;
    heap.assign(area, used);
    spilled = true;
  }

  XCHAR area[256];
  size_t used = 0;
  bool spilled = false;
  std::u16string heap;
};

// Prints an integer by a directive of the shape "%" ["-" | "0"]* [width]
// ["l" | "ll"] letter, letter one of d i u x X, as the C library prints it;
// false (nothing printed) for any other shape, which takes the general way.
bool PrintIntegerDirect(const XCHAR* directive, int n, uint64_t bits, bool wide, FORMATTED& out)
{
  int c = 1;
  bool left = false;
  bool zeros = false;
  for(; c < n - 1 && (directive[c] == u'-' || directive[c] == u'0'); c++)
  {
    if(directive[c] == u'-')
      left = true;
    else
      zeros = true;
  }
  int width = 0;
  for(; c < n - 1 && directive[c] >= u'0' && directive[c] <= u'9'; c++)
  {
    width = width * 10 + (directive[c] - u'0');
    // Widths above 64 take the general way; 64 of padding plus up to 20 digits and a sign stay
    // within line.
    if(width > 64) return false;
  }
  while(c < n - 1 && directive[c] == u'l') c++;
  // Any other character before the letter (precision, '+', 'h') means the directive is not of the
  // direct shape.
  if(c != n - 1) return false;
  XCHAR letter = directive[n - 1];
  // Octal has no direct printing.
  if(letter == u'o') return false;

  char digits[24];
  int count = 0;
  bool negative = false;
  uint64_t magnitude;
  if(letter == u'd' || letter == u'i')
  {
    // Without "ll" the low 32 bits are read as a signed int: bits 0xFFFFFFFF print as -1.
    int64_t value = wide ? (int64_t)bits : (int64_t)(int32_t)(uint32_t)bits;
    negative = value < 0;
    // The negation is done in unsigned arithmetic, so INT64_MIN gives magnitude 0x8000000000000000
    // without overflow.
    magnitude = negative ? (uint64_t)0 - (uint64_t)value : (uint64_t)value;
  }
  else
  {
    magnitude = wide ? bits : (uint64_t)(uint32_t)bits;
  }
  if(letter == u'x' || letter == u'X')
  {
    const char* hex = letter == u'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    // A do-while, so zero still yields the digit "0"; digits are gathered lowest first and copied
    // out in reverse.
    do
    {
      digits[count++] = hex[magnitude & 15];
      magnitude >>= 4;
    } while(magnitude);
  }
  else
  {
    do
    {
      digits[count++] = (char)('0' + magnitude % 10);
      magnitude /= 10;
    } while(magnitude);
  }

  int length = count + (negative ? 1 : 0);
  // For -42: "%5d" gives "  -42", "%05d" gives "-0042" (zeros go after the sign), and "%-05d"
  // gives "-42  ", since '-' wins over '0'.
  int pad = width > length ? width - length : 0;
  char line[96];
  int at = 0;
  if(!left && !zeros)
    while(pad > 0) line[at++] = ' ', pad--;
  if(negative) line[at++] = '-';
  if(!left)
    while(pad > 0) line[at++] = '0', pad--;
  while(count) line[at++] = digits[--count];
  while(pad > 0) line[at++] = ' ', pad--;
  out.AddNarrow(line, (size_t)at);
  return true;
}

// Prints a finite real by "%g" (six significant digits) or "%f" / "%.Nf"
// as the C library does in its default locale; false for other directives
// and for infinities and NaNs, which take the general way.
bool PrintRealDirect(const XCHAR* directive, int n, double value, FORMATTED& out)
{
  if(!std::isfinite(value)) return false;
  char line[128];
  std::to_chars_result done;
  if(n == 2 && directive[1] == u'g')
  {
    done = std::to_chars(line, line + sizeof(line), value, std::chars_format::general, 6);
  }
  else if(directive[n - 1] == u'f')
  {
    int precision = 6;
    if(n > 2)
    {
      // Only ".N" with one or two digits is taken: "%5f" and "%.123f" fall back.
      if(directive[1] != u'.' || n > 5) return false;
      precision = 0;
      for(int c = 2; c < n - 1; c++)
      {
        if(directive[c] < u'0' || directive[c] > u'9') return false;
        precision = precision * 10 + (directive[c] - u'0');
      }
      if(precision > 20) return false;
    }
    if(std::fabs(value) >= 1e30) return false;
    done = std::to_chars(line, line + sizeof(line), value, std::chars_format::fixed, precision);
  }
  else
  {
    return false;
  }
  // A to_chars failure, such as no room in line, also falls back.
  if(done.ec != std::errc()) return false;
  out.AddNarrow(line, (size_t)(done.ptr - line));
  return true;
}
}  // namespace

bool XSTRING::FormatArg(const XCHAR* format, va_list arg, bool webMode)
{
  if(!format)
  {
    // A null format frees the string and answers false.
    FreeBuffer();
    return false;
  }

  // Built apart and set at the end: an argument may be this string's text.
  FORMATTED result;
  XSTRING piece;
  bool inTag = false;
  const XCHAR* f = format;
  auto finish = [&](bool status)
  {
    // The text gathered so far is stored on every return, including the false ones.
    SetRaw(result.Text(), (uint32_t)result.Size());
    return status;
  };

  while(*f)
  {
    // A run of characters that need nothing done goes in at once.
    const XCHAR* run = f;
    while(*f && *f != u'%' && *f != u'\n' && *f != u' ' && *f != u'<' && *f != u'>' && (!webMode || *f <= 128)) f++;
    // A run of plain characters is appended in one call, and the loop then looks at the character
    // that stopped it.
    if(f != run)
    {
      result.Add(run, (size_t)(f - run));
      continue;
    }

    XCHAR c = *f++;
    switch(c)
    {
      case u'\n':
        // In web mode a line break becomes "<br />" outside a tag; inside a tag it is kept as it
        // is.
        if(webMode && !inTag)
          result.Add(u"<br />", 6);
        else
          result.Add(c);
        break;
      case u' ':
        if(webMode && !inTag)
          result.Add(u"&nbsp", 5);
        else
          result.Add(c);
        break;
      case u'<':
        // Tags are not counted: a second '<' leaves inTag true, and the first '>' ends it.
        inTag = true;
        result.Add(c);
        break;
      case u'>':
        inTag = false;
        result.Add(c);
        break;
      case u'%':
      {
        XCHAR directive[maxDirective + 1] = {u'%', 0};
        int n = 1;
        bool ended = false;
        bool plain = true;  // every character of the directive is ASCII
        while(!ended)
        {
          XCHAR d = *f;
          // A format that ends inside a directive drops the partial directive and still answers
          // true.
          if(!d) return finish(true);  // the format ends inside a directive
          // A directive that reaches maxDirective characters stops the whole format with false,
          // keeping the text so far.
          if(n >= maxDirective) return finish(false);
          f++;
          directive[n++] = d;
          directive[n] = 0;
          plain = plain && d < 0x80;

          // Flags, digits, '.', 'l' and 'h' fall to default and stay in the directive while
          // collecting goes on.
          switch(d)
          {
            case u'%':
              result.Add(u'%');
              ended = true;
              break;
            case u'c':
            case u'C':
            {
              // The character comes as an int and only its low 16 bits are used; a zero character
              // adds nothing.
              XCHAR character = (XCHAR)(va_arg(arg, int) & 0xFFFF);
              if(character) result.Add(character);
              ended = true;
              break;
            }
            case u's':
            case u'S':
            {
              const XCHAR* argument = va_arg(arg, const XCHAR*);
              ended = true;
              // A bare "%s" appends the argument directly; a null argument adds nothing.
              if(n <= 2)
              {
                if(argument) result.Add(argument, (size_t)GetSize(argument));
                break;
              }
              piece.Set(argument);

              // The width is every directive character except '%' and 's', compared after
              // upper-casing: "%-10s" gives "-10".
              XSTRING width;
              for(int i = 0; i < n; i++)
              {
                XCHAR w = Character_ToUpper(directive[i]);
                if(w != u'%' && w != u'S') width.Add(w);
              }
              // Only a width made of digits and signs pads: "%.5s" holds '.', so the text goes in
              // unpadded.
              if(!width.IsEmpty() && width.AreValidCharacters(u"0123456789-+"))
              {
                long long w = width.ConvertToInt(0, nullptr, true);
                long long absw = w < 0 ? -w : w;
                // Padding only ever lengthens: text at or above the width is added whole. The sign
                // of the width reaches AdjustSize as w > 0.
                if((long long)piece.GetSize() < absw)
                {
                  if(webMode)
                    piece.AdjustSize((int)absw, w > 0, u"&nbsp", true);
                  else
                    piece.AdjustSize((int)absw, w > 0, u" ", false);
                }
              }
              result.Add(piece);
              break;
            }
            case u'd':
            case u'i':
            case u'o':
            case u'u':
            case u'x':
            case u'X':
            {
              // Every 'l' in the directive counts, wherever it stands.
              int nl = 0;
              for(int i = 0; i < n; i++)
                if(directive[i] == u'l') nl++;
              // With two 'l' a 64-bit value; with one the low 32 bits of a
              // 64-bit argument; else an int.
              uint64_t bits = nl ? (uint64_t)va_arg(arg, int64_t) : (uint64_t)(uint32_t)va_arg(arg, int);
              ended = true;
              // The direct path is tried only for an all-ASCII directive; otherwise
              // ConvertFromQWord or ConvertFromInt parses the directive again through the C
              // library.
              if(plain && PrintIntegerDirect(directive, n, bits, nl >= 2, result)) break;
              if(nl >= 2)
                piece.ConvertFromQWord(bits, directive);
              else
                piece.ConvertFromInt((int)(uint32_t)bits, directive);
              result.Add(piece);
              break;
            }
            case u'g':
            case u'G':
            {
              // 'g' and 'G' read a double argument.
              double value = va_arg(arg, double);
              ended = true;
              if(plain && PrintRealDirect(directive, n, value, result)) break;
              piece.ConvertFromDouble(value, directive);
              result.Add(piece);
              break;
            }
            case u'f':
            {
              // The value is narrowed to float before printing: 0.1 with "%.10f" prints
              // 0.1000000015.
              float value = (float)va_arg(arg, double);
              ended = true;
              if(plain && PrintRealDirect(directive, n, (double)value, result)) break;
              piece.ConvertFromFloat(value, directive);
              result.Add(piece);
              break;
            }
            // These end the directive without reading an argument or printing anything.
            case u'e':
            case u'E':
            case u'n':
            case u'p':
              ended = true;
              break;
            default:
              break;
          }
        }
        break;
      }
      default:
      {
        // Only a character above 128 in web mode comes here: outside a tag
        // it becomes a character reference.
        if(inTag)
        {
          result.Add(c);
          break;
        }
        char number[16];
        // A character reference in decimal: 0xE9 gives "&#233".
        int length = snprintf(number, sizeof(number), "&#%d", (int)c);
        result.AddNarrow(number, (size_t)length);
        break;
      }
    }
  }
  return finish(true);
}

bool XSTRING::FormatList(const XCHAR* format, ...)
{
  va_list arg;
  va_start(arg, format);
  // Always the plain mode: no HTML entities or line-break tags.
  bool result = FormatArg(format, arg, false);
  va_end(arg);
  return result;
}

bool XSTRING::AddFormatList(const XCHAR* format, ...)
{
  XSTRING formatted;
  va_list arg;
  va_start(arg, format);
  bool result = formatted.FormatArg(format, arg, false);
  va_end(arg);
  // The formatted text is appended even when FormatArg answers false.
  Add(formatted);
  return result;
}

// ---- Scanner --------------------------------------------------------------

namespace
{
// Widths beyond any text the scanner reads are all the same: a width stops
// growing here instead of overflowing.
const int maxScanWidth = 0x3FFFFFFF;

int AddDigit(int width, XCHAR digit)
{
  // Saturates: once the width reaches maxScanWidth / 10, each further digit leaves it at
  // maxScanWidth.
  if(width >= maxScanWidth / 10) return maxScanWidth;
  return width * 10 + (digit - u'0');
}

// The width of a "%s" directive: the n characters between '%' and the
// letter as a number with an optional sign, taken without it; 0 when they
// hold anything else.
int DirectiveWidth(const XCHAR* digits, int n)
{
  int c = 0;
  // The sign is skipped: "-10" gives 10, "+" alone gives 0 and "5.2" gives 0.
  if(c < n && (digits[c] == u'-' || digits[c] == u'+')) c++;
  if(c == n) return 0;
  int width = 0;
  for(; c < n; c++)
  {
    if(digits[c] < u'0' || digits[c] > u'9') return 0;
    width = AddDigit(width, digits[c]);
  }
  return width;
}
}  // namespace

bool XSTRING::UnFormatTargets(const XCHAR* mask, const XSTRING_SCANTARGET* targets, int ntargets)
{
  // An empty string or an empty or null mask answers false and stores nothing.
  if(IsEmpty() || !mask || !mask[0]) return false;

  // A text target may be this string itself: scan a copy so that storing
  // into it cannot change the text being read.
  for(int i = 0; i < ntargets; i++)
  {
    if(targets[i].type == XSTRING_SCANTARGET::TYPE_XSTRING && targets[i].target == this)
    {
      XSTRING source(*this);
      // The copy is a different object, so the nested call finds no target equal to it and scans
      // straight away.
      return source.UnFormatTargets(mask, targets, ntargets);
    }
  }

  // t walks the text, m walks the mask and next picks the following target.
  const int s = (int)size;
  int t = 0;
  int m = 0;
  int next = 0;
  const XSTRING_SCANTARGET none;

  // Targets are handed out in mask order; past the last one, take returns none.
  auto take = [&]() -> const XSTRING_SCANTARGET& {
    if(next < ntargets) return targets[next++];
    return none;
  };
  // Positions outside the text read as 0.
  auto at = [&](int i) -> XCHAR { return (i >= 0 && i < s) ? text[i] : 0; };

  while(mask[m])
  {
    if(mask[m] != u'%')
    {
      m++;
      // A literal in the mask moves the text on by one position without checking that the
      // characters match.
      if(t < s) t++;
      continue;
    }

    XCHAR directive[maxDirective + 1] = {u'%', 0};
    int n = 1;
    m++;
    bool ended = false;
    // A scan set belongs to its own directive: a ']' of a later one does not
    // close it.
    bool scanSet = false;
    // Index in the directive of the first character of an open scan set:
    // inside the brackets every character belongs to the set, so a letter
    // there does not end the directive as a conversion of its own.
    int setStart = -1;

    while(!ended && mask[m])
    {
      // An over-long directive answers false; targets stored before it keep their values.
      if(n >= maxDirective) return false;
      XCHAR d = mask[m++];
      directive[n++] = d;
      directive[n] = 0;

      // Inside an open set, characters are only collected, and only the closing ']' reaches the
      // switch.
      if(setStart >= 0)
      {
        int at = n - 1;
        // In "%[]a]" the ']' right after '[' is a member of the set, and the last one closes it.
        bool first = at == setStart || (at == setStart + 1 && directive[setStart] == u'^');
        // A ']' first in the set (after an optional '^') is one of its
        // characters; any other ']' closes it.
        if(d != u']' || first) continue;
      }
      else if(d == u'[')
      {
        setStart = n;
      }

      switch(d)
      {
        case u'd':
        case u'i':
        case u'o':
        case u'u':
        case u'x':
        case u'X':
        {
          // Numeric reads start at t and do not move it; the skip after the directive does. For
          // "%d,%d" on "12,34", t goes to the ',', the literal steps past it and the second read
          // starts at "34".
          const XSTRING_SCANTARGET& target = take();
          ended = true;
          // A null target uses up the directive without storing anything.
          if(!target.target) break;
          switch(target.type)
          {
            case XSTRING_SCANTARGET::TYPE_INT:
              *(int*)target.target = ConvertToInt(t, directive, false);
              break;
            case XSTRING_SCANTARGET::TYPE_UINT:
              *(unsigned int*)target.target = ConvertToDWord(t, directive, false);
              break;
            case XSTRING_SCANTARGET::TYPE_LONG:
              *(long*)target.target = (long)ConvertToQWord(t, directive, false);
              break;
            case XSTRING_SCANTARGET::TYPE_LONGLONG:
              *(long long*)target.target = (long long)ConvertToQWord(t, directive, false);
              break;
            case XSTRING_SCANTARGET::TYPE_ULONG:
              *(unsigned long*)target.target = (unsigned long)ConvertToQWord(t, directive, false);
              break;
            case XSTRING_SCANTARGET::TYPE_ULONGLONG:
              *(unsigned long long*)target.target = (unsigned long long)ConvertToQWord(t, directive, false);
              break;
            default:
              break;
          }
          break;
        }
        case u'f':
        case u'g':
        case u'G':
        {
          const XSTRING_SCANTARGET& target = take();
          ended = true;
          if(!target.target) break;
          // 'f' is read in float precision and then widened, so a double target still holds the
          // float's rounding.
          double value = d == u'f' ? (double)ConvertToFloat(t, directive, false) : ConvertToDouble(t, directive, false);
          if(target.type == XSTRING_SCANTARGET::TYPE_DOUBLE)
            *(double*)target.target = value;
          else if(target.type == XSTRING_SCANTARGET::TYPE_FLOAT)
            *(float*)target.target = (float)value;
          break;
        }
        case u'c':
        case u'C':
        {
          const XSTRING_SCANTARGET& target = take();
          ended = true;
          // Stores the character at t (0 past the end) and moves on by one.
          if(target.target && target.type == XSTRING_SCANTARGET::TYPE_XCHAR) *(XCHAR*)target.target = at(t);
          if(t < s) t++;
          break;
        }
        case u's':
        case u'S':
        {
          const XSTRING_SCANTARGET& target = take();
          ended = true;
          // The text ends at the mask's next character, a space or a zero: "%s,%s" on "ab,cd"
          // takes "ab".
          XCHAR stop = mask[m];
          int count = 0;
          while(t + count < s)
          {
            XCHAR c = text[t + count];
            if(!c || c == stop || c == u' ') break;
            count++;
          }
          if(n > 2)
          {
            // A width caps the length: "%3s" on "abcdef" takes "abc".
            int maximum = DirectiveWidth(directive + 1, n - 2);
            if(maximum > 0 && maximum < count) count = maximum;
          }
          if(target.target && target.type == XSTRING_SCANTARGET::TYPE_XSTRING)
            ((XSTRING*)target.target)->Set(text + t, count);
          // The text moves on even when nothing is stored.
          t += count;
          break;
        }
        case u'[':
          scanSet = true;
          break;
        case u']':
        {
          // A ']' outside a set is an ordinary directive character.
          if(!scanSet) break;
          const XSTRING_SCANTARGET& target = take();
          ended = true;

          int open = 1;
          while(open < n && directive[open] != u'[') open++;
          int width = 0;
          // The characters before '[' that Character_IsNumber accepts form the width: "%2[0-9]"
          // takes at most two characters.
          for(int i = 1; i < open; i++)
          {
            if(Character_IsNumber(directive[i]))
              width = AddDigit(width, directive[i]);
          }
          const XCHAR* set = directive + open + 1;
          // The set lies between '[' and the closing ']': for "%[a-z]" (n 6, open 1) it is "a-z",
          // 3 characters.
          int nset = n - open - 2;
          if(nset < 0) nset = 0;

          int count = 0;
          while(t + count < s && (!width || count < width))
          {
            XCHAR c = text[t + count];
            if(!c || !InScanSet(c, set, nset)) break;
            count++;
          }
          // An empty match leaves the target untouched.
          if(count && target.target && target.type == XSTRING_SCANTARGET::TYPE_XSTRING)
            ((XSTRING*)target.target)->Set(text + t, count);
          t += count;
          // An 's' right after the set, as in "%[a-z]s", is part of the directive and is skipped.
          if(mask[m] == u's' || mask[m] == u'S') m++;
          break;
        }
        case u'%':
        case u'e':
        case u'E':
        case u'n':
        case u'p':
          ended = true;
          break;
        default:
          break;
      }
    }

    // After each directive the text skips ahead to the mask's next literal, or to a zero or the
    // end when the mask is finished; before another '%', a single space is skipped.
    if(mask[m] != u'%')
    {
      while(t < s && text[t] != mask[m]) t++;
    }
    else if(at(t) == u' ')
    {
      t++;
    }
  }
  // Answers true once scanning starts, even if nothing matched.
  return true;
}

// ---- Base64 ---------------------------------------------------------------

XCHAR XSTRING::ConvertIndexBase64ToXCHAR(int index)
{
  // An index outside 0..63 gives 0.
  if(index < 0 || index > 63) return 0;
  return base64Alphabet[index];
}

uint8_t XSTRING::ConvertXCHARToIndexBase64(XCHAR character)
{
  // A character outside the alphabet, '=' included, gives 0, the same as 'A'.
  for(uint8_t i = 0; i < 64; i++)
    if(base64Alphabet[i] == character) return i;
  return 0;
}

bool XSTRING::ConvertToBase64(XSTRING& out) const
{
  uint32_t n = GetSize();
  XSTRING result;
  if(n)
  {
    // Four digits for every three characters, rounded up: 5 characters give 8 digits.
    uint32_t outSize = 4 * ((n + 2) / 3);
    if(!result.ReAllocBuffer(outSize)) return false;
    uint32_t o = 0;
    for(uint32_t i = 0; i < n; i += 3)
    {
      // Only the low byte of each character is encoded.
      uint32_t v = (uint32_t)(text[i] & 0xFF) << 16;
      if(i + 1 < n) v |= (uint32_t)(text[i + 1] & 0xFF) << 8;
      if(i + 2 < n) v |= (uint32_t)(text[i + 2] & 0xFF);
      result.text[o++] = base64Alphabet[(v >> 18) & 63];
      result.text[o++] = base64Alphabet[(v >> 12) & 63];
      result.text[o++] = base64Alphabet[(v >> 6) & 63];
      result.text[o++] = base64Alphabet[v & 63];
    }
    // The last digits, made from zero bits, become '=': 5 characters give one '=' and 4 give two.
    uint32_t pad = (3 - n % 3) % 3;
    for(uint32_t p = 0; p < pad; p++) result.text[outSize - 1 - p] = u'=';
  }
  out.Set(result);
  return true;
}

bool XSTRING::ConvertFromBase64(const XSTRING& source)
{
  // Copied first because source may be this string, which FreeBuffer then empties.
  XSTRING copy(source);
  FreeBuffer();
  if(copy.IsEmpty()) return false;

  int n = (int)copy.GetSize();
  auto index = [&](int i) -> uint32_t { return i < n ? ConvertXCHARToIndexBase64(copy.text[i]) : 0; };

  // Decoded into one work string and set at once: appending one character
  // at a time would search the growing text for its end again and again.
  XSTRING result;
  // Three slots per group of four, plus one spare group: 8 digits give 9 slots.
  if(!result.ReAllocBuffer((uint32_t)(n / 4 + 1) * 3)) return false;
  uint32_t count = 0;
  for(int i = 0; i < n; i += 4)
  {
    uint32_t v = (index(i) << 18) | (index(i + 1) << 12) | (index(i + 2) << 6) | index(i + 3);
    const XCHAR bytes[3] = {(XCHAR)((v >> 16) & 0xFF), (XCHAR)((v >> 8) & 0xFF), (XCHAR)(v & 0xFF)};
    // Bytes of value 0, such as those that '=' padding yields, are not stored.
    for(XCHAR b : bytes)
      if(b) result.text[count++] = b;
  }
  return SetRaw(result.text, count);
}

// ---- Hexadecimal ----------------------------------------------------------

bool XSTRING::DecodeHexEscapes()
{
  if(IsEmpty()) return false;

  int n = (int)size;
  XSTRING result;
  // Each escape shrinks the text, so the result never needs more than n characters.
  if(!result.ReAllocBuffer((uint32_t)n)) return false;
  uint32_t count = 0;
  for(int i = 0; i < n; i++)
  {
    if(text[i] == u'\\' && i + 1 < n && text[i + 1] == u'x')
    {
      // Up to two digits follow "\x", fewer at the end: "ab\x4" takes only "4".
      int digits = n - (i + 2);
      if(digits > 2) digits = 2;
      int value = 0;
      if(digits > 0)
      {
        XSTRING hex(text + i + 2, digits);
        hex.UnFormat(u"%02X", &value);
      }
      if(value & 0xFF) result.text[count++] = (XCHAR)(value & 0xFF);
      // Skips the 'x' and the digits; the loop's i++ steps past the backslash.
      i += 1 + digits;
      continue;
    }
    if(text[i]) result.text[count++] = text[i];
  }
  // When nothing is left, the answer is false and the string is unchanged.
  if(!count) return false;
  return SetRaw(result.text, count);
}

bool XSTRING::ConvertToHexString(XSTRING& out, bool upperCase) const
{
  // Each character as "%02X" (or "%02x") would print it: at least two
  // digits, four for characters above 255.
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  uint32_t n = GetSize();
  XSTRING result;
  // Four digits per character is the most any character needs.
  if(n && !result.ReAllocBuffer(n * 4)) return false;
  uint32_t count = 0;
  for(uint32_t i = 0; i < n; i++)
  {
    XCHAR c = text[i];
    // 0x41 gives "41", 0x1E9 gives "1E9", and 0x20AC gives "20AC".
    int width = c > 0xFFF ? 4 : (c > 0xFF ? 3 : 2);
    for(int d = width - 1; d >= 0; d--) result.text[count++] = (XCHAR)digits[(c >> (4 * d)) & 0xF];
  }
  out.SetRaw(result.Get(), count);
  return true;
}

// ---- Spanish number words -------------------------------------------------

bool XSTRING::NumberWords(uint64_t n, XSTRING& out)
{
  static const char* const units[16] = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete",
                                        "ocho", "nueve", "diez", "once", "doce", "trece", "catorce", "quince"};
  static const char* const tens[10] = {"", "", "veinte", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta",
                                       "ochenta", "noventa"};
  const uint64_t million = 1000000ULL;
  // A billion here is 10^12, a million millions.
  const uint64_t billion = 1000000000000ULL;

  if(n < 16) return out.Add(units[n]);
  // 16 to 19 join "dieci" and a unit: 17 gives "diecisiete".
  if(n < 20)
  {
    out.Add("dieci");
    return NumberWords(n - 10, out);
  }
  if(n == 20) return out.Add("veinte");
  // 21 to 29 join "veinti" and a unit: 22 gives "veintidos".
  if(n < 30)
  {
    out.Add("veinti");
    return NumberWords(n - 20, out);
  }
  // 31 gives "treinta y uno"; round tens take no "y".
  if(n < 100)
  {
    out.Add(tens[n / 10]);
    if(n % 10)
    {
      out.Add(" y ");
      NumberWords(n % 10, out);
    }
    return true;
  }
  if(n == 100) return out.Add("cien");
  if(n < 200)
  {
    out.Add("ciento ");
    return NumberWords(n - 100, out);
  }
  if(n < 1000)
  {
    // Round hundreds: 500, 700 and 900 have their own words, and the others join a unit with
    // "cientos": 300 gives "trescientos".
    if(n % 100 == 0)
    {
      if(n == 500) return out.Add("quinientos");
      if(n == 700) return out.Add("setecientos");
      if(n == 900) return out.Add("novecientos");
      NumberWords(n / 100, out);
      return out.Add("cientos");
    }
    // 250 gives "doscientos cincuenta", the round hundred followed by the rest.
    NumberWords((n / 100) * 100, out);
    out.Add(" ");
    return NumberWords(n % 100, out);
  }
  if(n == 1000) return out.Add("mil");
  if(n < 2000)
  {
    out.Add("mil ");
    return NumberWords(n % 1000, out);
  }
  // 2500 gives "dos mil quinientos".
  if(n < million)
  {
    NumberWords(n / 1000, out);
    out.Add(" mil");
    if(n % 1000)
    {
      out.Add(" ");
      NumberWords(n % 1000, out);
    }
    return true;
  }
  if(n == million) return out.Add("un millon");
  if(n < 2 * million)
  {
    out.Add("un millon ");
    return NumberWords(n % million, out);
  }
  if(n < billion)
  {
    NumberWords(n / million, out);
    out.Add(" millones");
    if(n % million)
    {
      out.Add(" ");
      NumberWords(n % million, out);
    }
    return true;
  }
  if(n == billion) return out.Add("un billon");
  if(n < 2 * billion)
  {
    out.Add("un billon ");
    return NumberWords(n % billion, out);
  }
  NumberWords(n / billion, out);
  out.Add(" billones");
  if(n % billion)
  {
    out.Add(" ");
    NumberWords(n % billion, out);
  }
  return true;
}

bool XSTRING::ConvertToSpanishWords(double value, bool withInteger, bool withDecimal, double& integerPart, double& fractionPart)
{
  // The string and both parts are cleared first, so a refusal leaves them empty and zero.
  FreeBuffer();
  integerPart = 0;
  fractionPart = 0;
  // Negative values have no words; values from 2^64 on do not fit the count.
  if(!(value >= 0) || value >= 18446744073709551616.0) return false;

  fractionPart = std::modf(value, &integerPart);

  if(withInteger)
  {
    uint64_t whole = (uint64_t)integerPart;
    // A zero integer part writes "cero" and answers false without adding the decimals.
    if(!whole)
    {
      Set(u"cero");
      return false;
    }
    NumberWords(whole, *this);
  }

  if(withDecimal)
  {
    double scaled = fractionPart * 100.0;
    double whole = std::floor(scaled);
    uint64_t hundredths = (uint64_t)whole;
    // Hundredths are truncated unless the remainder reaches 0.9: 0.29 scales to 28.999..., which
    // becomes 29.
    if(scaled - whole >= (double)0.9f) hundredths++;
    // No hundredths answers false; any integer words stay in place.
    if(!hundredths) return false;
    if(withInteger) Add(u" con ");
    NumberWords(hundredths, *this);
  }
  return true;
}
