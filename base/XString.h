// XSTRING: the framework's string of 16-bit XCHAR characters.
//
// A first storage fits the text (a short text is held inside the object);
// growing takes half again as much, and storage is never given back while
// the string lives. The text is always zero-terminated at index size; the size may
// count characters after an embedded zero (see XSTRING(int) and AdjustSize).
//
// Order: strings compare by length first (a shorter string orders first), then
// character by character from the last towards the first. Every map and tree
// keyed by strings uses this order.
//
// 8-bit text (Set/Add/Compare of const char*) is widened byte by byte without
// sign (Latin-1); every 8-bit copy keeps the low byte of each character.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "XBase.h"

template <class T> class XVECTOR;
class XSTRING;
class XBUFFER;

// One target of XSTRING::UnFormat. Built implicitly from a pointer, so
// UnFormat is called as  text.UnFormat(u"%d:%s", &number, &word);
// The accepted pointers and the directives that store through them:
//   int*, unsigned*, long*, long long*, unsigned long*, unsigned long long*
//                               "%d" "%i" "%o" "%u" "%x" "%X" (any width)
//   float*, double*             "%f" "%g" "%G"
//   XCHAR*                      "%c" "%C" (one character)
//   XSTRING*                    "%s" "%S" and scan sets "%[...]"
// A directive whose target is of another kind (or null) consumes the target
// and stores nothing, so the target keeps its old value.
class XSTRING_SCANTARGET
{
 public:
  enum TYPE
  {
    TYPE_NONE = 0,
    TYPE_INT,
    TYPE_UINT,
    TYPE_LONG,
    TYPE_LONGLONG,
    TYPE_ULONG,
    TYPE_ULONGLONG,
    TYPE_FLOAT,
    TYPE_DOUBLE,
    TYPE_XCHAR,
    TYPE_XSTRING
  };

  XSTRING_SCANTARGET() : type(TYPE_NONE), target(nullptr) {}
  XSTRING_SCANTARGET(std::nullptr_t) : type(TYPE_NONE), target(nullptr) {}
  XSTRING_SCANTARGET(int* p) : type(TYPE_INT), target(p) {}
  XSTRING_SCANTARGET(unsigned int* p) : type(TYPE_UINT), target(p) {}
  XSTRING_SCANTARGET(long* p) : type(TYPE_LONG), target(p) {}
  XSTRING_SCANTARGET(long long* p) : type(TYPE_LONGLONG), target(p) {}
  XSTRING_SCANTARGET(unsigned long* p) : type(TYPE_ULONG), target(p) {}
  XSTRING_SCANTARGET(unsigned long long* p) : type(TYPE_ULONGLONG), target(p) {}
  XSTRING_SCANTARGET(float* p) : type(TYPE_FLOAT), target(p) {}
  XSTRING_SCANTARGET(double* p) : type(TYPE_DOUBLE), target(p) {}
  XSTRING_SCANTARGET(XCHAR* p) : type(TYPE_XCHAR), target(p) {}
  XSTRING_SCANTARGET(XSTRING* p) : type(TYPE_XSTRING), target(p) {}

  TYPE type;
  void* target;
};

class XSTRING
{
 public:
  // ---- Storage ----------------------------------------------------------
  XSTRING();
  // n zero characters: empty by IsEmpty, but GetSize() is n.
  explicit XSTRING(int n);
  XSTRING(const char* text);
  XSTRING(const XCHAR* text);
  XSTRING(const XCHAR* text, int n);
  XSTRING(const XSTRING& other);
  XSTRING(const unsigned short* text);
  virtual ~XSTRING();

  // The text; never null (a constant empty text when there is no storage).
  const XCHAR* Get() const;
  uint32_t GetSize() const;
  // Characters before the first zero of a wide text (0 for null).
  static int GetSize(const XCHAR* text);
  bool IsEmpty() const;
  // Frees the storage unless already empty by IsEmpty (then false).
  bool Empty();

  // Sets the size to n characters (new ones zero), keeping storage that
  // holds them. False only when storage cannot be obtained.
  bool ReAllocBuffer(uint32_t n);
  bool FreeBuffer();
  // ReAllocBuffer(n), then every character of the size set to 0.
  bool AllocBuffer(uint32_t n);
  // Resizes to length: cuts, or grows with zeros (at start: the old text
  // moves up and the new room holds '-'), or with fills at the start or end.
  // fill is one character (fill[0]) unless fillIsText, when the whole text is
  // one fill. False when length equals the size.
  bool AdjustSize(int length, bool atStart = false, const XCHAR* fill = nullptr, bool fillIsText = false);
  // Cuts the size at the first zero character; false when the first
  // character is already zero.
  bool AdjustSize();

  // ---- Assignment (null argument: emptied and false) --------------------
  bool Set(const char* text);
  bool Set(const XCHAR* text);
  bool Set(const XCHAR* text, int n);
  bool Set(const XSTRING& other);
  bool Set(const unsigned short* text);
  bool Set(XCHAR character);
  bool Set(const unsigned char* bytes, int n);

  bool operator=(const char* text) { return Set(text); }
  bool operator=(const XCHAR* text) { return Set(text); }
  bool operator=(const XSTRING& other) { return Set(other); }

  // ---- Appending (true when something was appended) ---------------------
  // All but the byte form write at the first zero character, then grow the
  // size by the count added.
  bool Add(const XSTRING& other);
  bool Add(const XCHAR* text);
  bool Add(const char* text);
  bool Add(XCHAR character);
  bool Add(const unsigned char* bytes, int n);

  bool operator+=(const XSTRING& other) { return Add(other); }
  bool operator+=(const XCHAR* text) { return Add(text); }
  bool operator+=(const char* text) { return Add(text); }
  bool operator+=(XCHAR character) { return Add(character); }

  // ---- Characters --------------------------------------------------------
  // Negative index: first character; index at or past the size: last.
  XCHAR GetCharacter(int index) const;
  XCHAR GetFirstCharacter() const;
  XCHAR GetLastCharacter() const;

  static bool Character_IsAlpha(XCHAR c);
  static bool Character_IsUpperCase(XCHAR c);
  static bool Character_IsLowerCase(XCHAR c);
  static bool Character_IsNumber(XCHAR c);
  static bool Character_IsWhiteSpace(XCHAR c);
  static XCHAR Character_ToUpper(XCHAR c);
  static XCHAR Character_ToLower(XCHAR c);

  bool IsPrintableASCII() const;
  bool HaveCharacters() const;
  bool IsNumeric() const;
  bool AreValidCharacters(const XCHAR* set) const;

  bool ToUpperCase();
  bool ToLowerCase();

  // ---- Ordering and equality --------------------------------------------
  // -1, 0 or 1: length first, then from the last character to the first.
  int Compare(const XCHAR* text, bool ignoreCase = false) const;
  int Compare(const XCHAR* text, int length, bool ignoreCase = false) const;
  int Compare(const XSTRING& other, bool ignoreCase = false) const;
  int Compare(const char* text, bool ignoreCase = false) const;
  static int Compare(const XCHAR* text1, const XCHAR* text2, bool ignoreCase = false);

  bool operator==(const XSTRING& other) const { return Compare(other) == 0; }
  bool operator<(const XSTRING& other) const { return Compare(other) == -1; }
  // Same size and same characters of the size (no case folding).
  bool IsEqual(const XSTRING& other) const;

  // ---- Search ------------------------------------------------------------
  int Find(const XCHAR* text, bool ignoreCase = false, int start = 0) const;
  int Find(const XSTRING& text, bool ignoreCase = false, int start = 0) const;
  int FindCharacter(XCHAR character, int start = 0, bool backwards = false) const;
  int FindDifferentCharacter(XCHAR character, int start = 0, bool backwards = false) const;
  int CountCharacter(XCHAR character, int start, bool backwards) const;
  int CountCharacter(XCHAR character) const;

  // ---- Editing -----------------------------------------------------------
  bool DeleteCharacters(int index, int n);
  // context 0: the leading run; 1: the trailing run; 2: every occurrence.
  bool DeleteCharacter(XCHAR character, int context = 2);
  bool DeleteWhiteSpace(int context = 2);
  // mode 0/1: DeleteWhiteSpace(mode); 2: removes all white space.
  bool Trim(int mode = 2);
  bool Fill(XCHAR character);
  bool ReplaceCharacter(XCHAR from, XCHAR to);
  bool Insert(XSTRING text, int index);
  int ReplaceFirst(const XCHAR* find, const XCHAR* replacement);
  int ReplaceFirst(const char* find, const XCHAR* replacement);
  // Replaces every occurrence. When the replacement itself holds the find
  // text the search goes on after each inserted replacement, so it ends.
  // True when something was replaced; false, the string unchanged, when the
  // result would not fit. Runs in one pass over the text.
  bool ReplaceAll(const XCHAR* find, const XCHAR* replacement);
  bool ReplaceAll(const char* find, const XCHAR* replacement);
  bool SwapCharacterPairs();

  // ---- Sub-strings and splitting ----------------------------------------
  int Copy(int start, int end, XSTRING& out) const;
  int Copy(int start, XSTRING& out) const;
  int Copy(const XCHAR* startMark, const XCHAR* endMark, bool ignoreCase, int searchStart, XSTRING& out) const;
  int Copy(int start, const XCHAR* endMark, bool ignoreCase, XSTRING& out) const;
  int Copy(const XCHAR* startMark, int end, bool ignoreCase, int searchStart, XSTRING& out) const;
  // Adds a new XSTRING for every non-empty piece; the caller deletes them.
  bool Split(XCHAR separator, XVECTOR<XSTRING*>& pieces) const;

  // Copies a zero-terminated text (with its terminator) into target, which
  // holds capacity characters; false for null arguments or when it does not
  // fit (target then holds an empty text when capacity > 0).
  static bool CopyText(XCHAR* target, int capacity, const XCHAR* source);
  // Appends source to the zero-terminated text in target (capacity
  // characters); false for null arguments or when the result does not fit
  // (target unchanged).
  static bool AppendText(XCHAR* target, int capacity, const XCHAR* source);

  // ---- Conversions -------------------------------------------------------
  // Masks hold one printf/scanf-style directive (literal text around it is
  // allowed). Length letters are set by the value's type, so "%d", "%ld" and
  // "%lld" all read or print the value passed. A mask whose directive does
  // not fit the value (for example "%s" or two directives) is refused:
  // ConvertFrom* then answers false with the string emptied, ConvertTo* 0.
  bool ConvertFromInt(int value, const XCHAR* mask = nullptr);
  bool ConvertFromDWord(uint32_t value, const XCHAR* mask = nullptr);
  bool ConvertFromQWord(uint64_t value, const XCHAR* mask = nullptr);
  bool ConvertFromFloat(float value, const XCHAR* mask = nullptr);
  // An integer mask ("%lld", "%llX") prints the double's eight bytes as a
  // 64-bit integer.
  bool ConvertFromDouble(double value, const XCHAR* mask = nullptr);
  bool ConvertFromBoolean(bool value, bool upperCase = false);

  // From index start; 0 for an empty string or when nothing can be read.
  // With validate every character must be a digit or "-+" (".eE" too for
  // reals), else 0.
  int ConvertToInt(int start = 0, const XCHAR* mask = nullptr, bool validate = true) const;
  uint32_t ConvertToDWord(int start = 0, const XCHAR* mask = nullptr, bool validate = true) const;
  uint64_t ConvertToQWord(int start = 0, const XCHAR* mask = nullptr, bool validate = true) const;
  float ConvertToFloat(int start = 0, const XCHAR* mask = nullptr, bool validate = true) const;
  double ConvertToDouble(int start = 0, const XCHAR* mask = nullptr, bool validate = true) const;
  bool ConvertToBoolean() const;

  // New arrays (released by the caller with delete[]): the low byte of each
  // character, or each character as a 16-bit word; both zero-terminated.
  bool CreateCharString(char*& out) const;
  bool CreateWordString(unsigned short*& out, bool swap = false) const;
  // 256-byte record: count (at most 255), then the low bytes, rest zero.
  bool ConvertToLengthPrefixed(uint8_t* record) const;
  bool ConvertFromLengthPrefixed(const uint8_t* record);

  bool ConvertFromUTF8(const unsigned char* bytes, int n);
  int GetSizeConvertToUTF8() const;
  // out must hold GetSizeConvertToUTF8() + 1 bytes.
  bool ConvertToUTF8(unsigned char* out, int& outSize) const;

  // ---- Formatter and scanner --------------------------------------------
  // printf-style formatting over XCHAR texts: "%s"/"%S" take const XCHAR*,
  // "%c" an int, "%d %i %o %u %x %X" an int (with "ll" an int64_t, with a
  // single 'l' an int64_t printed as its low 32 bits), "%g" a double, "%f" a
  // double printed at single precision. "%e %E %n %p" print nothing and take
  // no argument. Web mode writes HTML: blanks "&nbsp", line feeds "<br />",
  // characters above 128 "&#N" (outside <...>). A directive longer than 15
  // characters stops the formatting: false, with the text made so far.
  // Format and AddFormat accept only numbers, characters, enums and pointers
  // (an XSTRING is passed as its Get()); anything else fails to compile
  // instead of reaching the argument list.
  bool FormatArg(const XCHAR* format, va_list arg, bool webMode = false);
  template <typename... A>
  bool Format(const XCHAR* format, A... args)
  {
    static_assert((IsFormatArgument<A>() && ...), "Format takes numbers, characters and XCHAR texts; pass an XSTRING as Get(), never a char text");
    return FormatList(format, args...);
  }
  template <typename... A>
  bool AddFormat(const XCHAR* format, A... args)
  {
    static_assert((IsFormatArgument<A>() && ...), "AddFormat takes numbers, characters and XCHAR texts; pass an XSTRING as Get(), never a char text");
    return AddFormatList(format, args...);
  }

  // Reads values from this string by a mask into typed targets (see
  // XSTRING_SCANTARGET). Literal mask characters pass one text character
  // each without comparing it; after a directive the text moves on to the
  // mask's next literal character. "%Ns" reads at most N characters; scan
  // sets "%[a-z]", "%[^,]" (width allowed) read the longest matching run.
  // False when the string or the mask is empty, or when a directive is longer
  // than 15 characters (targets read before it keep their values).
  template <typename... T>
  bool UnFormat(const XCHAR* mask, T... targets)
  {
    XSTRING_SCANTARGET list[] = {XSTRING_SCANTARGET(targets)..., XSTRING_SCANTARGET()};
    return UnFormatTargets(mask, list, (int)sizeof...(T));
  }
  bool UnFormatTargets(const XCHAR* mask, const XSTRING_SCANTARGET* targets, int ntargets);

  // ---- Base64, hexadecimal, number words ---------------------------------
  bool ConvertToBase64(XSTRING& out) const;
  bool ConvertFromBase64(const XSTRING& source);
  static XCHAR ConvertIndexBase64ToXCHAR(int index);
  static uint8_t ConvertXCHARToIndexBase64(XCHAR character);
  bool DecodeHexEscapes();
  bool ConvertToHexString(XSTRING& out, bool upperCase = true) const;
  // Spanish words of value's integer part and/or hundredths ("doce con
  // cincuenta y siete"). False for 0 integer part ("cero"), 0 hundredths or
  // a negative value.
  bool ConvertToSpanishWords(double value, bool withInteger, bool withDecimal, double& integerPart, double& fractionPart);

  // ---- Buffers -----------------------------------------------------------
  // Each byte widened without sign to one character (zeros included); an
  // empty buffer empties the string.
  bool Set(XBUFFER& buffer);
  bool operator=(XBUFFER& buffer) { return Set(buffer); }
  bool Add(XBUFFER& buffer);
  bool ConvertFromUTF8(XBUFFER& buffer);
  // The encoded bytes and a terminating zero; false for an empty string.
  bool ConvertToUTF8(XBUFFER& buffer) const;
  // Each character as a 32-bit value in the buffer's integer order, written
  // from the buffer's current position / read from position 0.
  bool ConvertToXBUFFER(XBUFFER& buffer);
  bool ConvertFromXBUFFER(XBUFFER& buffer);
  // Hexadecimal pairs ("%02X") to bytes and back.
  bool ConvertHexStringToBuffer(XBUFFER& buffer);
  bool ConvertHexStringFromBuffer(XBUFFER& buffer, bool upperCase = true);

 private:
  void Clean();
  // Appends n characters at the first zero character (the Add rule).
  bool AppendAtFirstZero(const XCHAR* text, int n);
  bool SetRaw(const XCHAR* text, uint32_t n);
  template <typename A>
  static constexpr bool IsFormatArgument()
  {
    return std::is_arithmetic_v<A> || std::is_enum_v<A> || IsTextPointer<A>() || std::is_null_pointer_v<A>;
  }
  // The only pointers a directive reads are "%s" texts of 16-bit characters:
  // an 8-bit text or any other pointer would be read past its end.
  template <typename A>
  static constexpr bool IsTextPointer()
  {
    if constexpr(std::is_pointer_v<A>)
    {
      using C = std::remove_cv_t<std::remove_pointer_t<A>>;
      return std::is_same_v<C, XCHAR> || std::is_same_v<C, unsigned short>;
    }
    else
    {
      return false;
    }
  }
  bool FormatList(const XCHAR* format, ...);
  bool AddFormatList(const XCHAR* format, ...);
  static bool NumberWords(uint64_t n, XSTRING& out);

  // Short texts live in the string itself (no allocation of their own):
  // names, words and numbers are most of the strings a document holds.
  static constexpr uint32_t inlineCapacity = 9;
  bool IsInline() const { return text == inlineText; }
  // Storage for at least n characters and the terminator, not cleared.
  XCHAR* NewStorage(uint32_t n, uint32_t& capacity);
  void ReleaseStorage();

  XCHAR* text;
  uint32_t size;
  uint32_t sizeMem;
  // Characters [0, knownNonZero) are known to be non-zero (an append hint).
  uint32_t knownNonZero;
  XCHAR inlineText[inlineCapacity + 1];
};
