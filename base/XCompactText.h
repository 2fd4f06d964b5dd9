// XCOMPACTTEXT: a text in 8 bytes, for the nodes of the file trees (XML
// elements and attributes, JSON values): up to 8 characters of 8 bits or 4
// of 16 bits in place, a longer text in a block of the node pool (its length,
// then its characters). 8 bits whenever every character fits, so the names
// and texts of most documents take a byte per character; a longer text of
// wider characters is packed one to three bytes a character (each 16-bit
// unit on its own, as UTF-8 packs a code point) when that takes less room
// than 16 bits each. How the text is held (and, in place, its length) is
// kept by its owner in two bytes.
//
// XCOMPACTPAIR: two such texts (a name and a value) and, once a caller asks
// for them as XSTRINGs, the two strings made of them: from then on the
// strings are what the pair holds. The strings are made under an atomic
// exchange, so a tree may be read from several threads at once. A pair in a
// node made by an XNODEARENA may be marked as such: its texts then come
// from that arena, which also keeps its strings, and the pair frees nothing
// itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "XBase.h"
#include "XString.h"

class XNODEARENA;

union XCOMPACTTEXT
{
  enum FORM : uint8_t
  {
    FORM_NONE = 0,
    FORM_INLINE8,
    FORM_INLINE16,
    FORM_BLOCK8,
    FORM_BLOCK16,
    FORM_BLOCKPACKED  // 16-bit characters packed as UTF-8 packs code points
  };

  uint8_t bytes[8];
  char16_t chars[4];
  void* block;

  // Holds n characters in slot (which holds nothing); a block comes from
  // arena when one is given (and is then never freed by Free).
  static void Store(XCOMPACTTEXT& slot, uint8_t& form, uint8_t& length, const XCHAR* chars, uint32_t n,
                    XNODEARENA* arena = nullptr);
  // The same from n bytes of well-formed UTF-8 (a character beyond U+FFFF
  // as its surrogate pair).
  static void StoreUTF8(XCOMPACTTEXT& slot, uint8_t& form, uint8_t& length, const uint8_t* bytes, uint32_t n,
                        XNODEARENA* arena = nullptr);
  // The same as StoreUTF8 for bytes known to be well-formed UTF-8 (a text
  // cut at ASCII characters from a validated whole), found in one pass.
  static void StoreValidUTF8(XCOMPACTTEXT& slot, uint8_t& form, uint8_t& length, const uint8_t* bytes, uint32_t n,
                             XNODEARENA* arena = nullptr);
  // The n bytes (when n is at most 8) in the low bytes of word, zeros above
  // them; true when n is at most 8 and no byte is above 0x7F (so they go in
  // place as they are).
  static bool ShortASCII(const uint8_t* bytes, uint32_t n, uint64_t& word)
  {
    word = 0;
    if (n > kInlineBytes)
      return false;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Two loads that may overlap (a byte read twice lands on itself).
    if (n >= 4)
    {
      uint32_t first, last;
      std::memcpy(&first, bytes, sizeof(first));
      std::memcpy(&last, bytes + n - 4, sizeof(last));
      word = first | ((uint64_t)last << (8 * (n - 4)));
    }
    else if (n)
      word = bytes[0] | ((uint64_t)bytes[n >> 1] << (8 * (n >> 1))) | ((uint64_t)bytes[n - 1] << (8 * (n - 1)));
#else
    std::memcpy(&word, bytes, n);
#endif
    return !(word & 0x8080808080808080ull);
  }
  static constexpr uint32_t kInlineBytes = 8;

  // Frees the block held; the slot then holds nothing.
  static void Free(XCOMPACTTEXT& slot, uint8_t& form, uint8_t& length);
  // The text's characters: 16-bit ones where they are (n set), or null with
  // the 8-bit ones in bytes (not for a packed text).
  static const char16_t* Chars(const XCOMPACTTEXT& slot, uint8_t form, uint8_t length, const uint8_t*& bytes,
                               uint32_t& n);
  // The text into out.
  static void ToString(const XCOMPACTTEXT& slot, uint8_t form, uint8_t length, XSTRING& out);
  // Same size and characters as other (as XSTRING::IsEqual).
  static bool Is(const XCOMPACTTEXT& slot, uint8_t form, uint8_t length, const XSTRING& other);

  // Storage of a text or a list: from the node pool when it serves texts
  // and lists of that size (XNODEPOOL::HoldsStorage), else from the heap.
  // Throws std::bad_alloc as new does.
  static void* AllocateStorage(size_t bytes);
  // Gives back storage of AllocateStorage with the same size.
  static void FreeStorage(void* block, size_t bytes);
};

class XCOMPACTPAIR
{
 public:
  XCOMPACTPAIR() : owner(0), forms{}, lengths{}, strings(nullptr)
  {
    texts[0].block = nullptr;
    texts[1].block = nullptr;
  }
  ~XCOMPACTPAIR();

  // A copy holds the same texts (and owner bits), not yet as strings.
  XCOMPACTPAIR(const XCOMPACTPAIR& other);
  XCOMPACTPAIR& operator=(const XCOMPACTPAIR& other);

  // The strings (made at the first call); they stay with the pair.
  XSTRING& First() { return Strings()->first; }
  XSTRING& Second() { return Strings()->second; }

  void SetFirst(const XCHAR* chars, uint32_t n) { Set(0, chars, n); }
  void SetSecond(const XCHAR* chars, uint32_t n) { Set(1, chars, n); }
  void SetFirst(const XSTRING& text);
  void SetSecond(const XSTRING& text);
  // From well-formed UTF-8.
  void SetFirstUTF8(const uint8_t* bytes, uint32_t n) { SetUTF8(0, bytes, n); }
  void SetSecondUTF8(const uint8_t* bytes, uint32_t n) { SetUTF8(1, bytes, n); }
  // From UTF-8 known to be well-formed (see XCOMPACTTEXT::StoreValidUTF8).
  void SetFirstValidUTF8(const uint8_t* bytes, uint32_t n) { SetValidUTF8(0, bytes, n); }
  void SetSecondValidUTF8(const uint8_t* bytes, uint32_t n) { SetValidUTF8(1, bytes, n); }

  // Whether the first text equals other, without making the strings.
  bool FirstIs(const XSTRING& other) const;

  // Marks a pair that holds nothing yet, inside a node made by an arena, as
  // the arena's (see above).
  void MarkInArena() { lengths[0] |= kFlagBit; }
  bool IsInArena() const { return (lengths[0] & kFlagBit) != 0; }
  // A flag the owner keeps here.
  bool GetOwnerFlag() const { return (lengths[1] & kFlagBit) != 0; }
  void SetOwnerFlag(bool on) { lengths[1] = (uint8_t)((lengths[1] & ~kFlagBit) | (on ? kFlagBit : 0)); }

  // 32 bits the owner keeps here, where they cost no room of their own.
  int32_t owner;

 private:
  struct STRINGS
  {
    XSTRING first;
    XSTRING second;
  };
  STRINGS* Strings();
  static void DestroyStrings(void* strings);
  // The top bit of each length is a flag (an inline text is never longer
  // than 8).
  static constexpr uint8_t kFlagBit = 0x80;
  uint8_t Length(int which) const { return (uint8_t)(lengths[which] & ~kFlagBit); }
  // Frees text which (an arena's pair only forgets it).
  void Drop(int which);
  // One of the texts into out, without making the strings.
  void Text(int which, XSTRING& out) const;
  void Set(int which, const XCHAR* chars, uint32_t n);
  void SetUTF8(int which, const uint8_t* bytes, uint32_t n, bool valid = false);
  // A short ASCII text (most names and many values) replacing one held in
  // place, before the strings are made, goes in without a call.
  void SetValidUTF8(int which, const uint8_t* bytes, uint32_t n)
  {
    uint64_t word;
    if (forms[which] < XCOMPACTTEXT::FORM_BLOCK8 && XCOMPACTTEXT::ShortASCII(bytes, n, word) &&
        !strings.load(std::memory_order_acquire))
    {
      std::memcpy(texts[which].bytes, &word, sizeof(word));
      forms[which] = n ? XCOMPACTTEXT::FORM_INLINE8 : XCOMPACTTEXT::FORM_NONE;
      lengths[which] = (uint8_t)(n | (lengths[which] & kFlagBit));
      return;
    }
    SetUTF8(which, bytes, n, true);
  }

  uint8_t forms[2];
  uint8_t lengths[2];
  XCOMPACTTEXT texts[2];
  std::atomic<STRINGS*> strings;
};
