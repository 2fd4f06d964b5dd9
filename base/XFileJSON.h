// XFILEJSON: a JSON text read into a tree of named values and written back as
// indented lines. The reader is lenient (text before the first "{" and before
// a member name is skipped, a trailing comma is accepted, words are matched
// ignoring case) and keeps strings as written between their quotes, escapes
// included; the writer writes them back the same way.
//
// Decoding answers false at a nesting deeper than XFILEJSON_MAXDEPTH and on
// truncated or malformed text, keeping the values decoded so far.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "XCompactText.h"
#include "XFileTXT.h"
#include "XNodeArena.h"
#include "XNodePool.h"
#include "XString.h"
#include "XVector.h"

enum XFILEJSONVALUETYPE
{
  XFILEJSONVALUETYPE_UNKNOWN = 0,
  XFILEJSONVALUETYPE_NUMBER = 1,          // 32-bit signed integer
  XFILEJSONVALUETYPE_NUMBERSPECIAL = 2,   // 32-bit float
  XFILEJSONVALUETYPE_STRING = 3,
  XFILEJSONVALUETYPE_OBJECT = 4,
  XFILEJSONVALUETYPE_ARRAY = 5,
  XFILEJSONVALUETYPE_BOOLEAN = 6,
  XFILEJSONVALUETYPE_NULL = 7
};

#define XFILEJSON_MAXDEPTH 256
// A container with this many values or more has them deleted by several
// threads at once.
#define XFILEJSON_PARALLELFREE 4096

class XFILEJSONOBJECT;
class XFILEJSONARRAY;

// A text in 8 bytes (see XCOMPACTTEXT).
using XFILEJSONTEXT = XCOMPACTTEXT;

// Storage of the tree's values, objects and arrays. Made with new they come
// from the node pool; a decoded document's are laid in runs in an arena
// (see XNODEARENA) that each of its live nodes holds a reference to. Delete
// works on either: the node is destroyed, then its block goes back to the
// pool or its reference to the arena, whichever made it.
#define XFILEJSON_NODEOPERATORS(CLASS)                                                       \
  XNODEPOOL_NEWOPERATORS                                                                     \
  static void operator delete(CLASS* node, std::destroying_delete_t, size_t size);          \
  XNODEPOOL_DELETEOPERATORS

class XFILEJSONVALUE
{
 public:
  XFILEJSON_NODEOPERATORS(XFILEJSONVALUE)
  XFILEJSONVALUE();
  virtual ~XFILEJSONVALUE();

  XFILEJSONVALUE(const XFILEJSONVALUE&) = delete;
  XFILEJSONVALUE& operator=(const XFILEJSONVALUE&) = delete;

  int GetType() const { return type; }
  // Null for array elements and values made without a name. The string
  // stays with the value (emptied by DeleteValue) until it is deleted.
  XSTRING* GetName();
  bool SetName(const XSTRING& newname);

  int GetValueInteger() const { return type == XFILEJSONVALUETYPE_NUMBER ? data.integer : 0; }
  float GetValueFloat() const { return type == XFILEJSONVALUETYPE_NUMBERSPECIAL ? data.floating : 0.0f; }
  float GetValueFloating() const { return GetValueFloat(); }
  bool GetValueBoolean() const { return type == XFILEJSONVALUETYPE_BOOLEAN && data.boolean; }
  // The string (an XSTRING that stays with the value until it is deleted),
  // object or array; null for the other types.
  void* GetValuePointer();

  // Each setter frees what the value held before and sets the type.
  bool Set(int value);
  bool Set(float value);
  bool Set(const XCHAR* value);
  bool Set(const XSTRING& value);
  bool Set(bool value);
  bool SetObject(XFILEJSONOBJECT* object);
  bool SetArray(XFILEJSONARRAY* array);
  bool SetNull();

  // Deletes the string, object or array held and the name.
  bool DeleteValue();
  // No type and no name; an object or array held is let go, not deleted.
  void Clean();

  // Hands over the object or array held (the value keeps no type); used to
  // delete deep trees without recursion.
  XFILEJSONOBJECT* TakeContainer();

 private:
  friend class XFILEJSON;
  friend class XFILEJSONOBJECT;

  // Bits of owner: the value lies in an arena; its name's and its string's
  // blocks are the arena's (never freed on their own).
  enum : uint8_t
  {
    OWNER_ARENANODE = 1,
    OWNER_ARENANAME = 2,
    OWNER_ARENASTRING = 4
  };

  // The name and the string are held as compact texts. GetName and
  // GetValuePointer hand out XSTRINGs: the first of them makes both
  // strings from the compact texts, and from then on the strings are what
  // the value holds. They are kept in a table by the value's address, made
  // under its lock, so a tree may be read from several threads at once as
  // before; the value only notes that they were made.
  struct STRINGS
  {
    XSTRING name;
    XSTRING string;
  };
  STRINGS* Strings();
  // The strings, or null when none were made.
  STRINGS* Made() const;
  // The name or the string as characters (scratch holds them when
  // needed); without making the strings.
  const XCHAR* NameText(XSTRING& scratch) const;
  const XCHAR* StringText(XSTRING& scratch) const;
  bool NameIs(const XSTRING& other) const;
  // The reader's setters, from the characters it has read.
  void SetNameText(const XCHAR* chars, uint32_t n);
  void SetStringText(const XCHAR* chars, uint32_t n);
  // The same from bytes of well-formed UTF-8.
  void SetNameText(const uint8_t* bytes, uint32_t n);
  void SetStringText(const uint8_t* bytes, uint32_t n);

  void FreeData();
  // The name or the string given up, a block of the arena left to it.
  void FreeName();
  void FreeString();
  // Whether an arena value holds something beyond its arena (strings made,
  // a text set by hand, an object or array) that must go when it goes.
  bool HoldsBeyondArena() const;
  // An arena value given up without its memory: what it holds beyond the
  // arena is freed; an object or array held is handed back.
  XFILEJSONOBJECT* Dissolve();
  // Holds container as newtype (object or array); false for null.
  bool SetContainer(int newtype, XFILEJSONOBJECT* container);

  uint8_t type;
  bool hasname;
  uint8_t nameform;
  uint8_t namelength;
  uint8_t stringform;
  uint8_t stringlength;
  std::atomic<uint8_t> made;  // the strings were made
  uint8_t owner;              // OWNER_ bits
  XFILEJSONTEXT name;
  union
  {
    int integer;
    float floating;
    bool boolean;
    XFILEJSONTEXT string;
    XFILEJSONOBJECT* object;
  } data;
};

class XFILEJSONOBJECT
{
 public:
  XFILEJSON_NODEOPERATORS(XFILEJSONOBJECT)
  XFILEJSONOBJECT();
  // Deletes every value and everything below (without recursion).
  virtual ~XFILEJSONOBJECT();

  XFILEJSONOBJECT(const XFILEJSONOBJECT&) = delete;
  XFILEJSONOBJECT& operator=(const XFILEJSONOBJECT&) = delete;

  XVECTOR<XFILEJSONVALUE*>& GetValues() { return values; }
  // The object takes the value; false for null, and for a value whose
  // object or array is this object or holds it.
  bool Add(XFILEJSONVALUE* value);
  // A named value of type object or array; false for null and for this
  // object or one that holds it.
  bool AddObject(const XSTRING& name, XFILEJSONOBJECT* object);
  bool AddArray(const XSTRING& name, XFILEJSONARRAY* array);
  bool DeleteAllValues();

  virtual bool IsArray() const { return false; }

 private:
  friend class XFILEJSON;

  // Whether the container lies in an arena (only the decoder makes such).
  virtual bool InArena() const { return false; }
  // Deletes the values of top, an arena container, and everything below:
  // arena nodes are given up without their memory (each arena losing one
  // reference per node at the end), other nodes deleted.
  static void DissolveValues(XFILEJSONOBJECT* top);
  // The same for list[first, last), the references noted in released.
  template <class RELEASED>
  static void DissolveRun(XVECTOR<XFILEJSONVALUE*>& list, uint32_t first, uint32_t last, RELEASED& released);

  // Deletes the values of a container that holds XFILEJSON_PARALLELFREE or
  // more (and everything below them) on several threads; false, doing
  // nothing, for a smaller one or on a thread already doing such work.
  static bool DeleteLargeValues(XFILEJSONOBJECT* container);

  XVECTOR<XFILEJSONVALUE*> values;
};

class XFILEJSONARRAY : public XFILEJSONOBJECT
{
 public:
  XFILEJSONARRAY();
  ~XFILEJSONARRAY() override;

  // The name is held compactly until asked for as a string; from then on
  // the string (which stays with the array) is what the array holds. It is
  // kept, as a value's strings are, in a table by the array's address.
  XSTRING& GetName();
  void SetName(const XSTRING& newname);

  bool IsArray() const override { return true; }

 private:
  friend class XFILEJSON;
  friend class XFILEJSONOBJECT;

  // The name's block is an arena's (never freed on its own).
  static constexpr uint8_t OWNER_ARENANAME = 1;
  // The string made of the name, or null.
  XSTRING* Made() const;
  // Gives the name's text up: its block unless the arena's.
  void ReleaseNameText();
  // Gives the name up: the string made of it, and its block unless the
  // arena's.
  void DropName();

  XFILEJSONTEXT name;
  uint8_t nameform;
  uint8_t namelength;
  uint8_t nameowner;
  std::atomic<uint8_t> made;  // the string was made
};

class XFILEJSON : public XFILETXT
{
 public:
  XFILEJSON();
  ~XFILEJSON() override;

  XFILEJSONOBJECT* GetRoot() { return root; }
  // Takes the object as the root (the old root is deleted first). An object
  // of the current tree leaves it first, so it can become the root.
  bool SetRoot(XFILEJSONOBJECT* object);
  bool DeleteRoot();

  // The lines into the tree (the lines are deleted).
  bool DecodeAllLines();
  // The tree into lines, added after the lines held.
  bool EncodeAllLines(bool indent = true);
  // Reads the whole file and decodes it as ReadAllFile and DecodeAllLines
  // would, without holding it as lines.
  bool ReadAndDecodeAllLines();
  // The bytes in the given format into the tree, as AddBufferLines and
  // DecodeAllLines would make it (the lines held are deleted first), without
  // holding them as lines.
  bool DecodeBuffer(int format, XBUFFER& buffer);
  // Writes the tree as the whole file (the lines held before are dropped).
  bool EncodeAndWriteAllLines(bool indent = true);
  bool EncodeAndWriteAllLines(int format, int lineendtype, bool indent = true);

  // The first value named name (case counts) in a depth-first walk from
  // start (the root when null); objects and arrays are entered, not matched.
  XFILEJSONVALUE* FindValue(const XSTRING& name, XFILEJSONOBJECT* start = nullptr);
  XFILEJSONVALUE* GetValue(const XSTRING& name, XFILEJSONOBJECT* start = nullptr) { return FindValue(name, start); }

 private:
  // Character classes of the scanner.
  enum
  {
    CLASS_BLANK = 0,
    CLASS_OPENOBJECT,
    CLASS_CLOSEOBJECT,
    CLASS_OPENARRAY,
    CLASS_CLOSEARRAY,
    CLASS_QUOTE,
    CLASS_COMMA,
    CLASS_COLON,
    CLASS_BACKSLASH,
    CLASS_NUMBER,
    CLASS_NUMBERSPECIAL,
    CLASS_OTHER
  };
  static int CharacterClass(XCHAR c);
  // The scanner and the decoder of the text, over 16-bit characters or
  // over the bytes of well-formed UTF-8.
  template <class UNIT>
  class SCANNER;
  // The arena versions of the tree's containers.
  class ARENAOBJECT;
  class ARENAARRAY;
  bool DecodeBytes(int decodeformat, const uint8_t* data, int size);
  bool EncodeContainer(XFILEJSONOBJECT* container, bool isarray, bool indent, int depth);

  XFILEJSONOBJECT* root;
  int encodingindent;
};
