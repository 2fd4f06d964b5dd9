// XSTRING storage, assignment, appending, characters, order, search, editing
// and sub-strings.
#include "XString.h"

#include <cstring>
#include <new>

#include "XNodePool.h"
#include "XVector.h"

namespace
{
// Get returns this when no storage is held, so callers receive a zero-terminated text without
// checking for null.
const XCHAR emptyText[1] = {0};

// Largest size a string may take; keeps every capacity computation in range.
const uint32_t maxStringSize = 0x3FFFFFC0u;

// Bytes of the storage for a capacity (and the terminator).
size_t StorageBytes(uint32_t capacity)
{
  // The extra slot is the terminator. The sum is taken in size_t, so capacity + 1 cannot wrap. For
  // example, capacity 11 gives 12 characters, which is 24 bytes at two bytes per XCHAR.
  return ((size_t)capacity + 1) * sizeof(XCHAR);
}

// How many times the text one pass of ReplaceAll would make the repeated
// replacement may reach before it gives up.
const uint64_t replaceGrowthLimit = 8;

// Tab, line feed, carriage return and space. Character_IsWhiteSpace accepts zero as well, but
// Trim(2) removes only these four.
bool IsSpaceOrControl(XCHAR c)
{
  return c == 9 || c == 10 || c == 13 || c == 32;
}
}  // namespace

XSTRING::XSTRING()
{
  Clean();
}

// Makes n zero characters. A zero or negative n leaves no storage, the same as the default
// constructor.
XSTRING::XSTRING(int n)
{
  Clean();
  if(n > 0) ReAllocBuffer((uint32_t)n);
}

XSTRING::XSTRING(const char* text)
{
  Clean();
  Set(text);
}

XSTRING::XSTRING(const XCHAR* text)
{
  Clean();
  Set(text);
}

XSTRING::XSTRING(const XCHAR* text, int n)
{
  Clean();
  Set(text, n);
}

XSTRING::XSTRING(const XSTRING& other)
{
  Clean();
  Set(other);
}

XSTRING::XSTRING(const unsigned short* text)
{
  Clean();
  Set(text);
}

XSTRING::~XSTRING()
{
  FreeBuffer();
  Clean();
}

// Each constructor calls this before any Set, because every Set path reads text and sizeMem to
// decide whether storage is already held. It releases nothing, so elsewhere it is called only
// after FreeBuffer.
void XSTRING::Clean()
{
  text = nullptr;
  size = 0;
  sizeMem = 0;
  knownNonZero = 0;
}

// ---- Storage --------------------------------------------------------------

const XCHAR* XSTRING::Get() const
{
  return text ? text : emptyText;
}

uint32_t XSTRING::GetSize() const
{
  return text ? size : 0;
}

int XSTRING::GetSize(const XCHAR* t)
{
  if(!t) return 0;
  int n = 0;
  while(t[n]) n++;
  return n;
}

bool XSTRING::IsEmpty() const
{
  // XSTRING(5) is empty by this test while GetSize() is 5, because its first character is zero.
  return !text || !size || !text[0];
}

bool XSTRING::Empty()
{
  // A string of zero characters, such as XSTRING(3), counts as empty here, so it keeps its storage
  // and size and the call returns false.
  if(IsEmpty()) return false;
  FreeBuffer();
  return true;
}

XCHAR* XSTRING::NewStorage(uint32_t n, uint32_t& capacity)
{
  // The inline store is handed out with capacity 9 whatever n asked for. Requests from a string
  // without storage arrive as n | 3, so only sizes up to 7 end up here.
  if(n <= inlineCapacity)
  {
    capacity = inlineCapacity;
    return inlineText;
  }
  capacity = n;
  // Short texts take their storage from the node pool: a document's names
  // and values are made and freed by the hundred thousand, and the pool
  // serves them without the heap's per-block work or its lock. The
  // capacity fills the pool's block (its size a multiple of 8).
  if(XNODEPOOL::HoldsStorage(StorageBytes(capacity)))
  {
    // The byte count is rounded up to a multiple of 8, and the slack becomes extra capacity. For
    // example, n 12 needs 26 bytes, which rounds to 32, so the capacity becomes 15.
    size_t bytes = (StorageBytes(capacity) + 7) & ~(size_t)7;
    capacity = (uint32_t)(bytes / sizeof(XCHAR)) - 1;
    return (XCHAR*)XNODEPOOL::AllocateOrNull(bytes);
  }
  // A failed allocation, here or from the pool, returns null. Each caller then returns false and
  // leaves the string unchanged.
  return new(std::nothrow) XCHAR[capacity + 1];
}

void XSTRING::ReleaseStorage()
{
  // Inline storage belongs to the object, so nothing is released. For other storage the
  // pool-or-heap choice is made again from sizeMem, so sizeMem must stay the capacity that
  // NewStorage reported for this storage.
  if(IsInline()) return;
  if(XNODEPOOL::HoldsStorage(StorageBytes(sizeMem)))
    XNODEPOOL::Free(text, StorageBytes(sizeMem));
  else
    delete[] text;
}

bool XSTRING::ReAllocBuffer(uint32_t n)
{
  // A size of zero releases the storage entirely; it does not keep a zero-length allocation.
  if(!n)
  {
    FreeBuffer();
    return true;
  }
  // An oversized request fails before anything is touched, so text, size and capacity stay as they
  // were.
  if(n > maxStringSize) return false;

  if(!text)
  {
    // A first storage fits the size: most strings are set once and never
    // grow.
    uint32_t capacity;
    // n | 3 rounds up to one below a multiple of 4: 5 becomes 7 and 8 becomes 11. So sizes 8 and 9
    // leave the inline store.
    XCHAR* mem = NewStorage(n | 3, capacity);
    if(!mem) return false;
    // The whole storage is cleared, terminator included. This sets up the rule the shrinking
    // branch relies on: everything from size to capacity is zero.
    memset(mem, 0, (capacity + 1) * sizeof(XCHAR));
    text = mem;
    sizeMem = capacity;
  }
  else if(n <= sizeMem)
  {
    // Everything from the size to the capacity is zero already: only what
    // a shorter size leaves behind is cleared.
    if(n < size) memset(text + n, 0, (size - n) * sizeof(XCHAR));
    // Characters past the new size are gone, so the append hint may not point beyond it.
    if(knownNonZero > n) knownNonZero = n;
  }
  else
  {
    // Growing takes half again as much, so that a string built by appending
    // is copied a bounded number of times per character.
    uint64_t wanted = (uint64_t)sizeMem + sizeMem / 2;
    // Example: capacity 11 growing to size 12 wants 16. NewStorage is asked for 16 | 7 = 23, which
    // is 48 bytes, already a multiple of 8.
    if(wanted < n) wanted = n;
    if(wanted > maxStringSize) wanted = maxStringSize;
    uint32_t capacity;
    XCHAR* mem = NewStorage((uint32_t)wanted | 7, capacity);
    if(!mem) return false;
    // Here n exceeds sizeMem, which is at least size, so the whole old text is kept.
    uint32_t keep = size < n ? size : n;
    if(keep) memcpy(mem, text, keep * sizeof(XCHAR));
    // Clears from the copied text through the terminator, so the zero-tail rule holds in the new
    // storage too.
    memset(mem + keep, 0, (capacity + 1 - keep) * sizeof(XCHAR));
    // The old storage is released only after the copy, because memcpy reads from it.
    ReleaseStorage();
    text = mem;
    sizeMem = capacity;
  }

  // All three branches end here: the size is n, and the text is zero at index n.
  size = n;
  return true;
}

bool XSTRING::FreeBuffer()
{
  // False when there was no storage. A string holding only zero characters still has storage and
  // is freed.
  if(!text) return false;
  ReleaseStorage();
  text = nullptr;
  size = 0;
  sizeMem = 0;
  knownNonZero = 0;
  return true;
}

bool XSTRING::AllocBuffer(uint32_t n)
{
  if(!ReAllocBuffer(n)) return false;
  Fill(0);
  return true;
}

bool XSTRING::AdjustSize(int length, bool atStart, const XCHAR* fill, bool fillIsText)
{
  uint32_t oldSize = GetSize();
  if(length < 0) return false;
  if((uint32_t)length == oldSize) return false;

  // Shrinking cuts characters off the end, through DeleteCharacters, which also zeroes what is
  // left behind.
  if((uint32_t)length < oldSize) return DeleteCharacters(length, (int)(oldSize - length));

  uint32_t diff = (uint32_t)length - oldSize;

  // With no fill the new room is zeros. At the start, the old text moves up and the front is set
  // to '-'. For example, "ab" adjusted to 4 at the start gives "--ab". The hint is reset because
  // characters changed places.
  if(!fill || !fill[0])
  {
    if(!ReAllocBuffer((uint32_t)length)) return false;
    if(atStart)
    {
      knownNonZero = 0;
      memmove(text + diff, text, oldSize * sizeof(XCHAR));
      for(uint32_t c = 0; c < diff; c++) text[c] = u'-';
    }
    return true;
  }

  // With fillIsText every new position receives the whole fill text, so the result has diff ×
  // fillSize new characters. For example, "ab" adjusted to 4 with fill "xy" gives "abxyxy", size
  // 6.
  uint32_t fillSize = fillIsText ? (uint32_t)GetSize(fill) : 1;
  uint64_t newSize = (uint64_t)diff * fillSize + oldSize;
  if(newSize > maxStringSize) return false;

  // The result is built in a separate string, so this text and the fill are read unchanged while
  // it is written.
  XSTRING result;
  if(!result.ReAllocBuffer((uint32_t)newSize)) return false;
  XCHAR* out = result.text;
  if(!atStart)
  {
    if(oldSize) memcpy(out, text, oldSize * sizeof(XCHAR));
    out += oldSize;
  }
  for(uint32_t c = 0; c < diff; c++)
  {
    memcpy(out, fill, fillSize * sizeof(XCHAR));
    out += fillSize;
  }
  if(atStart && oldSize) memcpy(out, text, oldSize * sizeof(XCHAR));

  return Set(result);
}

bool XSTRING::AdjustSize()
{
  // A text whose first character is zero is left as it is, and the call returns false.
  if(!text || !size || !text[0]) return false;
  uint32_t n = 0;
  while(n < size && text[n]) n++;
  // For example, "ab" followed by two zeros, size 4, gives n 2. The call below then only cuts,
  // through DeleteCharacters, so its fill is never used.
  if(n == size) return false;
  return AdjustSize((int)n, false, u" ", false);
}

// ---- Assignment -----------------------------------------------------------

bool XSTRING::SetRaw(const XCHAR* source, uint32_t n)
{
  // Setting zero characters frees the storage, like FreeBuffer.
  if(!n)
  {
    FreeBuffer();
    return true;
  }
  // The source may lie inside this string's own storage.
  if(text && source >= text && source <= text + sizeMem)
  {
    // The copy has its own storage, so the recursive call takes the path below and never comes
    // back here.
    XSTRING copy;
    if(!copy.SetRaw(source, n)) return false;
    return SetRaw(copy.text, copy.size);
  }
  if(n > maxStringSize) return false;
  // The new text may hold zeros anywhere, so earlier append checks no longer apply.
  knownNonZero = 0;
  if(!text || n > sizeMem)
  {
    // New storage: the text copied once, only the rest cleared.
    uint32_t capacity;
    // A string without storage gets the n | 3 rounding. One that outgrows its storage gets exactly
    // n, without ReAllocBuffer's half-again growth.
    XCHAR* mem = NewStorage(text ? n : (n | 3), capacity);
    if(!mem) return false;
    memcpy(mem, source, n * sizeof(XCHAR));
    memset(mem + n, 0, (capacity + 1 - n) * sizeof(XCHAR));
    // The old storage is released only after the copy. The source lies outside it, as checked
    // above.
    if(text) ReleaseStorage();
    text = mem;
    sizeMem = capacity;
    size = n;
    return true;
  }
  // The text fits the current storage. ReAllocBuffer zeroes whatever a longer previous text left
  // past n, and the copy then overwrites the first n characters.
  if(!ReAllocBuffer(n)) return false;
  memcpy(text, source, n * sizeof(XCHAR));
  return true;
}

bool XSTRING::Set(const char* t)
{
  // A null text empties the string and returns false. An empty text empties it and returns true.
  if(!t)
  {
    FreeBuffer();
    return false;
  }
  size_t n = strlen(t);
  if(n > maxStringSize) return false;
  if(!n)
  {
    FreeBuffer();
    return true;
  }
  if(!ReAllocBuffer((uint32_t)n)) return false;
  knownNonZero = 0;
  // Each byte widens without sign extension, so the byte 0xE9 becomes the character 0x00E9.
  for(size_t c = 0; c < n; c++) text[c] = (XCHAR)(unsigned char)t[c];
  return true;
}

bool XSTRING::Set(const XCHAR* t)
{
  if(!t)
  {
    FreeBuffer();
    return false;
  }
  return SetRaw(t, (uint32_t)GetSize(t));
}

bool XSTRING::Set(const XCHAR* t, int n)
{
  if(!t || n < 0)
  {
    FreeBuffer();
    return false;
  }
  return SetRaw(t, (uint32_t)n);
}

bool XSTRING::Set(const XSTRING& other)
{
  // Assigning a string to itself changes nothing and counts as success.
  if(&other == this) return true;
  return SetRaw(other.Get(), other.GetSize());
}

bool XSTRING::Set(const unsigned short* t)
{
  if(!t)
  {
    FreeBuffer();
    return false;
  }
  uint32_t n = 0;
  while(t[n]) n++;
  if(!n)
  {
    FreeBuffer();
    return true;
  }
  // The 16-bit words are widened into a separate string before SetRaw. If t pointed into this
  // string's storage, resizing this string first would free or overwrite it.
  XSTRING copy;
  if(!copy.ReAllocBuffer(n)) return false;
  for(uint32_t c = 0; c < n; c++) copy.text[c] = (XCHAR)t[c];
  return SetRaw(copy.text, n);
}

bool XSTRING::Set(XCHAR character)
{
  // A zero character empties the string, matching the empty-text cases of the other Set overloads.
  if(!character)
  {
    FreeBuffer();
    return true;
  }
  return SetRaw(&character, 1);
}

bool XSTRING::Set(const unsigned char* bytes, int n)
{
  if(!bytes || n < 0)
  {
    FreeBuffer();
    return false;
  }
  if(!n)
  {
    FreeBuffer();
    return true;
  }
  if(!ReAllocBuffer((uint32_t)n)) return false;
  knownNonZero = 0;
  // Zero bytes are copied as zero characters and count in the size, unlike Set(const char*), which
  // stops at the first zero.
  for(int c = 0; c < n; c++) text[c] = (XCHAR)bytes[c];
  return true;
}

// ---- Appending ------------------------------------------------------------

bool XSTRING::AppendAtFirstZero(const XCHAR* source, int n)
{
  // Nothing to add returns false with the string unchanged.
  if(n <= 0) return false;
  uint32_t oldSize = GetSize();
  // The sum is taken in 64 bits so that two large sizes cannot wrap past the limit check.
  if((uint64_t)oldSize + (uint32_t)n > maxStringSize) return false;

  // ReAllocBuffer may move or free the storage that source points into, so the source is copied
  // out first.
  if(text && source >= text && source <= text + sizeMem)
  {
    XSTRING copy;
    if(!copy.SetRaw(source, (uint32_t)n)) return false;
    return AppendAtFirstZero(copy.text, n);
  }

  // The size grows by n even though writing starts at the first zero. For example, XSTRING(3)
  // after Add(u"ab") holds "ab" and three zeros, size 5.
  if(!ReAllocBuffer(oldSize + (uint32_t)n)) return false;
  // Everything from oldSize on is zero now, so the first zero is at most
  // there. The characters before knownNonZero were checked by earlier
  // appends, so a string built by many appends is not searched again.
  uint32_t at = knownNonZero;
  while(at < oldSize && text[at]) at++;
  memcpy(text + at, source, (size_t)n * sizeof(XCHAR));
  uint32_t added = 0;
  while(added < (uint32_t)n && source[added]) added++;
  // The hint stops at the first zero of the source. Appending "ab" to "xy" sets it to 4, so the
  // next append starts its search there.
  knownNonZero = at + added;
  return true;
}

bool XSTRING::Add(const XSTRING& other)
{
  // A source that is empty by IsEmpty adds nothing, even if its size counts zero characters.
  if(other.IsEmpty()) return false;
  // other.size is passed, not the length before the first zero, so characters after an embedded
  // zero are appended too. Adding a string to itself goes through the copy in AppendAtFirstZero.
  return AppendAtFirstZero(other.text, (int)other.size);
}

bool XSTRING::Add(const XCHAR* t)
{
  if(!t || !t[0]) return false;
  return AppendAtFirstZero(t, GetSize(t));
}

bool XSTRING::Add(const char* t)
{
  if(!t || !t[0]) return false;
  XSTRING wide(t);
  return AppendAtFirstZero(wide.text, (int)wide.size);
}

bool XSTRING::Add(XCHAR character)
{
  if(!character) return false;
  return AppendAtFirstZero(&character, 1);
}

bool XSTRING::Add(const unsigned char* bytes, int n)
{
  if(!bytes || n <= 0) return false;
  uint32_t oldSize = GetSize();
  if((uint64_t)oldSize + (uint32_t)n > maxStringSize) return false;
  // Unlike the other Add forms, the bytes go after the old size, not at the first zero. The
  // grow-only call of AdjustSize adds zero characters, and the loop below overwrites them.
  if(!AdjustSize((int)(oldSize + n))) return false;
  for(int c = 0; c < n; c++) text[oldSize + c] = (XCHAR)bytes[c];
  return true;
}

// ---- Characters -----------------------------------------------------------

XCHAR XSTRING::GetCharacter(int index) const
{
  if(!text || !size) return 0;
  if(index < 0) return text[0];
  if((uint32_t)index >= size) return text[size - 1];
  return text[index];
}

XCHAR XSTRING::GetFirstCharacter() const
{
  if(!text || !size) return 0;
  return text[0];
}

XCHAR XSTRING::GetLastCharacter() const
{
  if(!text || !size) return 0;
  // This returns the character before the first zero. For "ab" followed by two zeros it gives 'b',
  // while GetCharacter(size - 1) gives 0.
  uint32_t n = 0;
  while(n < size && text[n]) n++;
  return n ? text[n - 1] : 0;
}

bool XSTRING::Character_IsAlpha(XCHAR c)
{
  return Character_IsUpperCase(c) || Character_IsLowerCase(c);
}

bool XSTRING::Character_IsUpperCase(XCHAR c)
{
  return c >= u'A' && c <= u'Z';
}

bool XSTRING::Character_IsLowerCase(XCHAR c)
{
  return c >= u'a' && c <= u'z';
}

bool XSTRING::Character_IsNumber(XCHAR c)
{
  return c >= u'0' && c <= u'9';
}

bool XSTRING::Character_IsWhiteSpace(XCHAR c)
{
  // Zero counts as white space, so zero padding within the size is blank to HaveCharacters.
  return c == 0 || IsSpaceOrControl(c);
}

XCHAR XSTRING::Character_ToUpper(XCHAR c)
{
  // Only the ASCII letters a to z change; every other character is returned as it was.
  return Character_IsLowerCase(c) ? (XCHAR)(c - u'a' + u'A') : c;
}

XCHAR XSTRING::Character_ToLower(XCHAR c)
{
  return Character_IsUpperCase(c) ? (XCHAR)(c - u'A' + u'a') : c;
}

bool XSTRING::IsPrintableASCII() const
{
  for(uint32_t c = 0; c < GetSize(); c++)
  {
    // The accepted range is 32 through 127 inclusive. A zero character within the size makes the
    // answer false.
    if(text[c] < 32 || text[c] > 127) return false;
  }
  return true;
}

bool XSTRING::HaveCharacters() const
{
  for(uint32_t c = 0; c < GetSize() && text[c]; c++)
  {
    if(!Character_IsWhiteSpace(text[c])) return true;
  }
  return false;
}

bool XSTRING::IsNumeric() const
{
  if(IsEmpty()) return false;
  // Only the characters before the first zero are checked, so a sign makes "-5" non-numeric.
  for(uint32_t c = 0; c < size && text[c]; c++)
  {
    if(!Character_IsNumber(text[c])) return false;
  }
  return true;
}

bool XSTRING::AreValidCharacters(const XCHAR* set) const
{
  // An empty string passes, since the loop never runs. The terminator is not part of the set, so a
  // zero character within the size fails.
  if(!set) return false;
  int nset = GetSize(set);
  for(uint32_t c = 0; c < GetSize(); c++)
  {
    bool found = false;
    for(int s = 0; s < nset; s++)
    {
      if(set[s] == text[c])
      {
        found = true;
        break;
      }
    }
    if(!found) return false;
  }
  return true;
}

bool XSTRING::ToUpperCase()
{
  if(!GetSize()) return false;
  // Every character of the size is converted, including those after an embedded zero.
  for(uint32_t c = 0; c < size; c++) text[c] = Character_ToUpper(text[c]);
  return true;
}

bool XSTRING::ToLowerCase()
{
  if(!GetSize()) return false;
  for(uint32_t c = 0; c < size; c++) text[c] = Character_ToLower(text[c]);
  return true;
}

// ---- Ordering and equality ------------------------------------------------

int XSTRING::Compare(const XCHAR* t, int length, bool ignoreCase) const
{
  // A null text or negative length compares as length 0, so any non-empty string orders after it.
  if(!t || length < 0) length = 0;
  uint32_t n = GetSize();
  uint32_t m = (uint32_t)length;
  // Length decides first: "zz" against "abc" gives -1, meaning this string orders first.
  if(n > m) return 1;
  if(n < m) return -1;
  if(!n) return 0;

  // Characters are compared from the last one back. "ab" against "ba" compares 'b' with 'a' first
  // and answers 1.
  for(uint32_t i = n; i-- > 0;)
  {
    XCHAR a = text[i];
    XCHAR b = t[i];
    // Case is folded only when the other text's character is a letter; both characters are then
    // upper-cased.
    if(ignoreCase && Character_IsAlpha(b))
    {
      a = Character_ToUpper(a);
      b = Character_ToUpper(b);
    }
    if(a == b) continue;
    return b < a ? 1 : -1;
  }
  return 0;
}

int XSTRING::Compare(const XCHAR* t, bool ignoreCase) const
{
  return Compare(t, GetSize(t), ignoreCase);
}

int XSTRING::Compare(const XSTRING& other, bool ignoreCase) const
{
  return Compare(other.Get(), (int)other.GetSize(), ignoreCase);
}

int XSTRING::Compare(const char* t, bool ignoreCase) const
{
  XSTRING wide(t);
  return Compare(wide, ignoreCase);
}

// A null first text builds an empty string, so it compares as length 0.
int XSTRING::Compare(const XCHAR* text1, const XCHAR* text2, bool ignoreCase)
{
  XSTRING first(text1);
  return first.Compare(text2, ignoreCase);
}

bool XSTRING::IsEqual(const XSTRING& other) const
{
  if(GetSize() != other.GetSize()) return false;
  if(!size) return true;
  // All characters of the size are compared, including any after an embedded zero.
  return !memcmp(text, other.text, size * sizeof(XCHAR));
}

// ---- Search ---------------------------------------------------------------

int XSTRING::Find(const XCHAR* t, bool ignoreCase, int start) const
{
  int n = (int)GetSize();
  int m = GetSize(t);
  if(!n || !m || m > n) return -1;
  // The start is not clamped. For "abc", searching "bc" from 2 leaves no room and gives -1.
  if(start < 0 || start > n - m) return -1;

  // Each position is tried in turn, so the cost is up to n × m comparisons.
  for(int p = start; p <= n - m; p++)
  {
    int c = 0;
    for(; c < m; c++)
    {
      XCHAR a = text[p + c];
      XCHAR b = t[c];
      if(ignoreCase && Character_IsAlpha(b))
      {
        a = Character_ToUpper(a);
        b = Character_ToUpper(b);
      }
      if(a != b) break;
    }
    if(c == m) return p;
  }
  return -1;
}

int XSTRING::Find(const XSTRING& t, bool ignoreCase, int start) const
{
  return Find(t.Get(), ignoreCase, start);
}

int XSTRING::FindCharacter(XCHAR character, int start, bool backwards) const
{
  int n = (int)GetSize();
  // The start must lie in [0, size) in both directions, or the answer is -1.
  if(start < 0 || start >= n) return -1;
  if(!backwards)
  {
    for(int c = start; c < n; c++)
      if(text[c] == character) return c;
  }
  else
  {
    // Backwards, the start counts from the end. For "abca" and 'a', start 0 finds index 3, and
    // start 1 begins at index 2 and finds index 0.
    for(int c = n - 1 - start; c >= 0; c--)
      if(text[c] == character) return c;
  }
  return -1;
}

int XSTRING::FindDifferentCharacter(XCHAR character, int start, bool backwards) const
{
  int n = (int)GetSize();
  if(start < 0 || start >= n) return -1;
  if(!backwards)
  {
    for(int c = start; c < n; c++)
      if(text[c] != character) return c;
  }
  else
  {
    for(int c = n - 1 - start; c >= 0; c--)
      if(text[c] != character) return c;
  }
  return -1;
}

int XSTRING::CountCharacter(XCHAR character, int start, bool backwards) const
{
  int n = (int)GetSize();
  // An out-of-range start counts nothing. Backwards, counting runs from index n - 1 - start down
  // to 0.
  if(start < 0 || start >= n) return 0;
  int count = 0;
  if(!backwards)
  {
    for(int c = start; c < n; c++)
      if(text[c] == character) count++;
  }
  else
  {
    for(int c = n - 1 - start; c >= 0; c--)
      if(text[c] == character) count++;
  }
  return count;
}

int XSTRING::CountCharacter(XCHAR character) const
{
  int count = 0;
  for(uint32_t c = 0; c < GetSize(); c++)
    if(text[c] == character) count++;
  return count;
}

// ---- Editing --------------------------------------------------------------

bool XSTRING::DeleteCharacters(int index, int n)
{
  // Deleting zero characters succeeds even on an empty string.
  if(!n) return true;
  uint32_t s = GetSize();
  if(!s || index < 0 || n < 0 || (uint32_t)index >= s) return false;
  // The count is cut to what lies after index. For "abcde", index 3 with n 10 deletes 2 characters
  // and leaves "abc".
  if((uint32_t)n > s - (uint32_t)index) n = (int)(s - (uint32_t)index);
  knownNonZero = 0;
  memmove(text + index, text + index + n, (s - index - n) * sizeof(XCHAR));
  // Shrinking through ReAllocBuffer zeroes the vacated tail, so the terminator and zero-tail rule
  // hold. Storage is kept unless the size drops to 0.
  return ReAllocBuffer(s - (uint32_t)n);
}

bool XSTRING::DeleteCharacter(XCHAR character, int context)
{
  uint32_t s = GetSize();
  if(!s) return false;

  switch(context)
  {
    case 0:
    {
      uint32_t count = 0;
      while(count < s && text[count] == character) count++;
      if(count) DeleteCharacters(0, (int)count);
      break;
    }
    case 1:
    {
      // This is the last index holding another character. When every character matches it is -1,
      // and ReAllocBuffer(0) frees the storage. For example, "abxx" with 'x' keeps size 2.
      int last = FindDifferentCharacter(character, 0, true);
      ReAllocBuffer((uint32_t)(last + 1));
      break;
    }
    case 2:
    {
      // Kept characters are moved down in order in one pass, and the shortened size zeroes the
      // leftovers.
      uint32_t kept = 0;
      knownNonZero = 0;
      for(uint32_t c = 0; c < s; c++)
      {
        if(text[c] != character) text[kept++] = text[c];
      }
      if(kept != s) ReAllocBuffer(kept);
      break;
    }
    default:
      break;
  }
  return true;
}

bool XSTRING::DeleteWhiteSpace(int context)
{
  if(!GetSize()) return false;
  // The four kinds are removed one after another, each by its own DeleteCharacter call with the
  // same context.
  static const XCHAR kinds[4] = {9, 10, 13, 32};
  for(XCHAR kind : kinds)
  {
    DeleteCharacter(kind, context);
    if(!GetSize()) break;
  }
  return true;
}

bool XSTRING::Trim(int mode)
{
  if(mode == 0 || mode == 1) return DeleteWhiteSpace(mode);
  // Modes other than 0, 1 and 2 change nothing and still return true.
  if(mode != 2) return true;

  uint32_t s = GetSize();
  uint32_t kept = 0;
  knownNonZero = 0;
  for(uint32_t c = 0; c < s; c++)
  {
    // The same in-place compaction as DeleteCharacter's context 2, but over all four kinds in a
    // single pass.
    if(!IsSpaceOrControl(text[c])) text[kept++] = text[c];
  }
  if(kept != s) ReAllocBuffer(kept);
  return true;
}

bool XSTRING::Fill(XCHAR character)
{
  if(!GetSize()) return false;
  knownNonZero = 0;
  for(uint32_t c = 0; c < size; c++) text[c] = character;
  return true;
}

bool XSTRING::ReplaceCharacter(XCHAR from, XCHAR to)
{
  bool replaced = false;
  // Every character of the size is examined, so zeros past the first zero can also be replaced.
  knownNonZero = 0;
  for(uint32_t c = 0; c < GetSize(); c++)
  {
    if(text[c] == from)
    {
      text[c] = to;
      replaced = true;
    }
  }
  return replaced;
}

// t arrives as a copy, so a string may insert itself.
bool XSTRING::Insert(XSTRING t, int index)
{
  uint32_t s = GetSize();
  if(index < 0) index = 0;
  if((uint32_t)index > s)
  {
    // An index past the size appends at the first zero through Add, and reports true whether or
    // not Add appended anything.
    Add(t);
    return true;
  }
  uint32_t m = t.GetSize();
  // Inserting an empty text changes nothing.
  if(!m) return true;
  if((uint64_t)s + m > maxStringSize) return false;

  XSTRING result;
  if(!result.ReAllocBuffer(s + m)) return false;
  if(index) memcpy(result.text, text, index * sizeof(XCHAR));
  memcpy(result.text + index, t.text, m * sizeof(XCHAR));
  if(s > (uint32_t)index) memcpy(result.text + index + m, text + index, (s - index) * sizeof(XCHAR));
  return Set(result);
}

int XSTRING::ReplaceFirst(const XCHAR* find, const XCHAR* replacement)
{
  int at = Find(find, false, 0);
  if(at < 0) return -1;
  // Both texts may point into this string's storage: copy them first.
  XSTRING repl(replacement);
  DeleteCharacters(at, GetSize(find));
  // Example: "a-b-c" with find "-" and replacement "+" becomes "a+b-c", and 1 is returned.
  Insert(repl, at);
  return at;
}

int XSTRING::ReplaceFirst(const char* find, const XCHAR* replacement)
{
  XSTRING wide(find);
  return ReplaceFirst(wide.Get(), replacement);
}

namespace
{
// Growable run of characters for ReplaceAll: an output text, or the stack of
// characters still to be read.
class XCHARRUN
{
 public:
  // The run owns chars and frees it with itself.
  ~XCHARRUN() { delete[] chars; }

  bool Push(XCHAR c)
  {
    if(count == capacity && !Grow()) return false;
    chars[count++] = c;
    return true;
  }

  // ReplaceAll reads chars and changes count directly: it pops pending by decrementing count and
  // removes a match from out by lowering count.
  XCHAR* chars = nullptr;
  uint32_t count = 0;

 private:
  bool Grow()
  {
    // The first growth makes room for 64 characters, and each later one doubles. Once the capacity
    // reaches maxStringSize, growing fails and so does Push.
    uint64_t wanted = capacity ? (uint64_t)capacity * 2 : 64;
    if(wanted > maxStringSize) wanted = maxStringSize;
    if(wanted <= capacity) return false;
    XCHAR* grown = new(std::nothrow) XCHAR[wanted];
    if(!grown) return false;
    if(count) memcpy(grown, chars, count * sizeof(XCHAR));
    delete[] chars;
    chars = grown;
    capacity = (uint32_t)wanted;
    return true;
  }

  uint32_t capacity = 0;
};
}  // namespace

bool XSTRING::ReplaceAll(const XCHAR* find, const XCHAR* replacement)
{
  // Both texts may point into this string's storage: work on copies.
  XSTRING findCopy(find);
  find = findCopy.Get();
  uint32_t nfind = (uint32_t)GetSize(find);
  // An empty find text returns false and leaves the string unchanged.
  if(!nfind) return false;
  XSTRING repl(replacement);
  const XCHAR* r = repl.Get();
  uint32_t nrepl = (uint32_t)GetSize(r);

  // The result is the same as replacing the first occurrence and searching
  // again from the start, done in one pass: the text is read character by
  // character into out, which never holds a whole occurrence, so the first
  // occurrence is the one that ends with the character just read. Its
  // replacement is read again (it may form a new occurrence with the
  // characters before it). When the replacement holds the find text that
  // would never end, so then the replacement goes straight to out and the
  // search goes on after it.
  bool rescan = repl.Find(find, false, 0) < 0;

  XCHARRUN out;
  // Pushed in reverse, so popping yields the replacement in its order. Example: "aab" with find
  // "ab" and replacement "b": the match "ab" leaves "a" in out and "b" in pending. Popping "b"
  // forms "ab" again, and the result is "b", as repeated ReplaceFirst would give.
  XCHARRUN pending;  // characters to read before the rest of the text, last first
  uint32_t s = GetSize();
  uint32_t next = 0;
  uint32_t barrier = 0;  // an occurrence must start at or after this index of out
  bool replaced = false;
  // A replacement that keeps making new occurrences would run without end:
  // the text may grow to a few times what one pass over the original could
  // make of it, past that the call fails with the string unchanged.
  uint64_t onepass = (uint64_t)s + (uint64_t)(s / nfind) * (nrepl > nfind ? nrepl - nfind : 0);
  // Example: s 10, nfind 2, nrepl 5 gives onepass 10 + 5 × 3 = 25, limit 208 and maxrounds 2288.
  uint64_t limit = replaceGrowthLimit * onepass + replaceGrowthLimit;
  // Replacements that keep the length can still go round; their number is
  // held to what reordering the whole text could take.
  uint64_t rounds = 0;
  uint64_t maxrounds = limit * ((uint64_t)s + 1);

  while(pending.count || next < s)
  {
    XCHAR c = pending.count ? pending.chars[--pending.count] : text[next++];
    if(!out.Push(c)) return false;
    // A cheap check first: the match must start at or after barrier and end with the character
    // just read.
    if(out.count < barrier + nfind || out.chars[out.count - 1] != find[nfind - 1]) continue;
    if(memcmp(out.chars + out.count - nfind, find, nfind * sizeof(XCHAR))) continue;

    replaced = true;
    if(++rounds > maxrounds) return false;
    // The occurrence is dropped from out before its replacement is read back or written.
    out.count -= nfind;
    if(rescan)
    {
      // This is the size the text would have if nothing else matched. Passing either bound fails
      // before the string is touched.
      uint64_t grown = (uint64_t)out.count + pending.count + nrepl + (s - next);
      if(grown > maxStringSize || grown > limit) return false;
      for(uint32_t i = nrepl; i-- > 0;)
        if(!pending.Push(r[i])) return false;
    }
    else
    {
      for(uint32_t i = 0; i < nrepl; i++)
        if(!out.Push(r[i])) return false;
      // The inserted replacement is never searched. For example, "xax" with find "a" and
      // replacement "aa" becomes "xaax".
      barrier = out.count;
    }
  }

  // All work happened in out, so every earlier failure leaves this string as it was.
  if(replaced && !SetRaw(out.chars, out.count)) return false;
  return replaced;
}

bool XSTRING::ReplaceAll(const char* find, const XCHAR* replacement)
{
  XSTRING wide(find);
  return ReplaceAll(wide.Get(), replacement);
}

bool XSTRING::SwapCharacterPairs()
{
  uint32_t s = GetSize();
  if(!s) return false;
  knownNonZero = 0;
  // An odd last character stays in place: "abc" becomes "bac".
  for(uint32_t c = 0; c + 1 < s; c += 2)
  {
    XCHAR t = text[c];
    text[c] = text[c + 1];
    text[c + 1] = t;
  }
  return true;
}

// ---- Sub-strings ----------------------------------------------------------

int XSTRING::Copy(int start, int end, XSTRING& out) const
{
  // An empty or reversed range gives -1 and leaves out untouched.
  if(start >= end) return -1;
  int s = (int)GetSize();
  if(start < 0) start = 0;
  if(end > s) end = s;
  if(start >= end)
    out.FreeBuffer();
  else
    out.SetRaw(text + start, (uint32_t)(end - start));
  // The answer is this string's size. For example, "hello" with Copy(1, 3) puts "el" in out and
  // returns 5.
  return s;
}

int XSTRING::Copy(int start, XSTRING& out) const
{
  return Copy(start, (int)GetSize(), out);
}

int XSTRING::Copy(const XCHAR* startMark, const XCHAR* endMark, bool ignoreCase, int searchStart, XSTRING& out) const
{
  // out frees its storage before reading, so the search runs on a copy of this string and of the
  // marks.
  if(&out == this)
  {
    // The marks may point into this string's storage, which out frees.
    XSTRING self(*this), start(startMark), end(endMark);
    return self.Copy(startMark ? start.Get() : nullptr, endMark ? end.Get() : nullptr, ignoreCase, searchStart, out);
  }
  // out is emptied first, so every failed search leaves it empty.
  out.FreeBuffer();
  int s = (int)GetSize();
  int begin = 0;
  int end = s;
  int endMarkSize = 0;

  if(startMark)
  {
    int at = Find(startMark, ignoreCase, searchStart);
    if(at < 0) return -1;
    begin = at + GetSize(startMark);
  }
  if(endMark)
  {
    // The end mark is searched from just after the start mark. If it is missing, the copy runs to
    // the end of the string.
    int at = Find(endMark, ignoreCase, begin);
    end = at < 0 ? s : at;
    endMarkSize = GetSize(endMark);
  }
  if(end > begin) out.SetRaw(text + begin, (uint32_t)(end - begin));

  // This is the index just past the end mark, cut to the size. For example, "[ab]cd" with "[" and
  // "]" yields "ab" and returns 4. If the end mark is missing, the answer is the size.
  int result = end + endMarkSize;
  return result > s ? s : result;
}

int XSTRING::Copy(int start, const XCHAR* endMark, bool ignoreCase, XSTRING& out) const
{
  if(&out == this)
  {
    XSTRING self(*this), end(endMark);
    return self.Copy(start, endMark ? end.Get() : nullptr, ignoreCase, out);
  }
  out.FreeBuffer();
  int s = (int)GetSize();
  int end = s;
  int endMarkSize = 0;
  if(endMark)
  {
    // A negative start makes Find fail, so the end becomes the size, and the start is clamped to 0
    // afterwards.
    int at = Find(endMark, ignoreCase, start);
    end = at < 0 ? s : at;
    endMarkSize = GetSize(endMark);
  }
  if(start < 0) start = 0;
  if(start >= end) return -1;
  out.SetRaw(text + start, (uint32_t)(end - start));
  int result = end + endMarkSize;
  return result > s ? s : result;
}

int XSTRING::Copy(const XCHAR* startMark, int end, bool ignoreCase, int searchStart, XSTRING& out) const
{
  if(&out == this)
  {
    XSTRING self(*this), start(startMark);
    return self.Copy(startMark ? start.Get() : nullptr, end, ignoreCase, searchStart, out);
  }
  out.FreeBuffer();
  int s = (int)GetSize();
  int begin = 0;
  if(startMark)
  {
    int at = Find(startMark, ignoreCase, searchStart);
    if(at < 0) return -1;
    begin = at + GetSize(startMark);
  }
  // A start mark ending at or past end gives -1 with out empty.
  if(begin >= end) return -1;
  int stop = end > s ? s : end;
  if(stop > begin) out.SetRaw(text + begin, (uint32_t)(stop - begin));
  // The end that was asked for is returned, clamped to the size.
  return end > s ? s : end;
}

bool XSTRING::Split(XCHAR separator, XVECTOR<XSTRING*>& pieces) const
{
  int s = (int)GetSize();
  int b = 0;
  while(b < s)
  {
    int n = FindCharacter(separator, b, false);
    if(n < 0) n = s;
    // Adjacent separators give empty pieces, which are skipped: "a,,b" yields "a" and "b".
    if(n > b)
    {
      XSTRING* piece = new(std::nothrow) XSTRING(text + b, n - b);
      if(!piece) return false;
      // On failure the pieces added so far stay in the vector, still owned by the caller.
      if(!pieces.Add(piece))
      {
        delete piece;
        return false;
      }
    }
    b = n + 1;
  }
  return true;
}

// ---- Raw text helpers -----------------------------------------------------

bool XSTRING::CopyText(XCHAR* target, int capacity, const XCHAR* source)
{
  if(!target || !source || capacity <= 0) return false;
  int n = GetSize(source);
  // The terminator needs its own slot. With capacity 4, "abcd" fails and target becomes empty.
  if(n >= capacity)
  {
    target[0] = 0;
    return false;
  }
  // memmove allows source and target to overlap.
  memmove(target, source, (size_t)(n + 1) * sizeof(XCHAR));
  return true;
}

bool XSTRING::AppendText(XCHAR* target, int capacity, const XCHAR* source)
{
  if(!target || !source || capacity <= 0) return false;
  int have = 0;
  while(have < capacity && target[have]) have++;
  // No terminator within capacity means target is not a text that fits, so nothing is written.
  if(have == capacity) return false;
  int n = GetSize(source);
  // Old text, new text and terminator must all fit. With capacity 6, "ab" plus "cde" uses 2 + 3 +
  // 1 = 6 characters and succeeds.
  if(have + n >= capacity) return false;
  memmove(target + have, source, (size_t)(n + 1) * sizeof(XCHAR));
  return true;
}
