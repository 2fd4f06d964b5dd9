// XFILEXML: a text file read into a tree of elements with attributes,
// values, comments and character-data sections, and written back as
// indented lines. A small forgiving reader: it follows "<", ">" and the
// double quote through the text, neither validating nor decoding entities nor
// matching closing names. XFILEXML2 reads the whole file as one text and
// skips comments.
//
// Decoding stops with false at a nesting deeper than XFILEXML_MAXDEPTH, and
// answers false (keeping what it placed) for a text with no element or one
// that ends inside a tag or with elements still open.
#pragma once

#include <string>
#include <vector>

#include "XCompactText.h"
#include "XFileTXT.h"
#include "XNodeArena.h"
#include "XNodePool.h"
#include "XString.h"
#include "XVector.h"

enum XFILEXMLELEMENTTYPE
{
  XFILEXMLELEMENTTYPE_NONE = 0,
  XFILEXMLELEMENTTYPE_COMMENT = 2,
  XFILEXMLELEMENTTYPE_CDATA = 3,
  XFILEXMLELEMENTTYPE_NORMAL = 4
};

#define XFILEXML_MAXDEPTH 256
// An element with this many children or more has its trees deleted by
// several threads at once.
#define XFILEXML_PARALLELFREE 4096

// A decoded document's elements and attributes, with their texts and lists,
// are made in runs from an arena the document owns (see XNODEARENA) and
// freed with it at once; an element or attribute made by a caller comes
// from the node pool. Both kinds mix freely in a tree and are deleted the
// same way.

// A name and a value, held compactly until a caller asks for them as
// strings (see XCOMPACTPAIR).
class XFILEXMLATTRIBUTE
{
 public:
  XNODEPOOL_OPERATORS
  XFILEXMLATTRIBUTE() {}
  explicit XFILEXMLATTRIBUTE(const XSTRING& newname) { texts.SetFirst(newname); }
  XFILEXMLATTRIBUTE(const XSTRING& newname, const XSTRING& newvalue)
  {
    texts.SetFirst(newname);
    texts.SetSecond(newvalue);
  }
  virtual ~XFILEXMLATTRIBUTE() {}

  XSTRING& GetName() { return texts.First(); }
  void SetName(const XSTRING& newname) { texts.SetFirst(newname); }
  XSTRING& GetValue() { return texts.Second(); }
  void SetValue(const XSTRING& newvalue) { texts.SetSecond(newvalue); }

 private:
  friend class XFILEXML;
  friend class XFILEXMLELEMENT;

  XCOMPACTPAIR texts;
};

class XFILEXMLELEMENT
{
 public:
  XNODEPOOL_OPERATORS
  XFILEXMLELEMENT();
  XFILEXMLELEMENT(const XSTRING& name, int type);
  XFILEXMLELEMENT(const XSTRING& name, const XSTRING& value, int type);
  // Deletes the attributes and the whole subtree (without recursion, so a
  // deep tree cannot exhaust the stack).
  virtual ~XFILEXMLELEMENT();

  XFILEXMLELEMENT(const XFILEXMLELEMENT&) = delete;
  XFILEXMLELEMENT& operator=(const XFILEXMLELEMENT&) = delete;

  // The name and the value are held compactly until asked for as strings.
  XSTRING& GetName() { return texts.First(); }
  void SetName(const XSTRING& newname) { texts.SetFirst(newname); }
  XSTRING& GetValue() { return texts.Second(); }
  void SetValue(const XSTRING& newvalue) { texts.SetSecond(newvalue); }
  int GetType() const { return texts.owner; }
  void SetType(int newtype) { texts.owner = newtype; }
  XFILEXMLELEMENT* GetFather() { return father; }
  void SetFather(XFILEXMLELEMENT* newfather) { father = newfather; }

  int GetNAttributes() const { return (int)attributes.count; }
  XFILEXMLATTRIBUTE* GetAttribute(int index);
  XFILEXMLATTRIBUTE* AddAttribute(const XSTRING& name, const XSTRING& value);
  bool DeleteAttribute(int index);
  bool DeleteAllAttributes();

  // The first attribute of that name (case counts).
  const XCHAR* GetValueAttribute(const XSTRING& name);
  // False, with value untouched, when absent.
  bool GetValueAttribute(const XSTRING& name, XSTRING& value);
  // Validated conversions; 0 or false when absent.
  int GetIntValueAttribute(const XSTRING& name);
  bool GetBoolValueAttribute(const XSTRING& name);
  float GetFloatValueAttribute(const XSTRING& name);

  int GetNElements() const { return (int)children.count; }
  XFILEXMLELEMENT* GetElement(int index);
  // A child of type 0 without a name.
  XFILEXMLELEMENT* AddElement();
  XFILEXMLELEMENT* AddElement(const XSTRING& name);
  XFILEXMLELEMENT* AddElement(const XSTRING& name, const XSTRING& value);
  // Takes a made element as the last child. An element that has a father
  // leaves it first; this element or one above it is refused.
  bool AddElement(XFILEXMLELEMENT* element);
  bool DeleteElement(int index);
  bool DeleteAllElements();

 private:
  friend class XFILEXML;

  // A list of node pointers in storage of its own (16 bytes, where a vector
  // takes twice as many).
  template <class T>
  struct LIST
  {
    T** items = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    // Room for at least n items; false when it cannot be had. The storage
    // of an arena element's list comes from its arena (and is never freed).
    bool Reserve(uint32_t n, XNODEARENA* arena);
    bool Add(T* item, XNODEARENA* arena);
    void Remove(uint32_t index);
    void Release(XNODEARENA* arena);
  };

  // The arena the element was made in, or null.
  XNODEARENA* Arena() const { return texts.IsInArena() ? XNODEARENA::Of(this) : nullptr; }
  // An empty element or attribute, made in arena when one is given.
  static XFILEXMLELEMENT* Make(XNODEARENA* arena);
  static XFILEXMLATTRIBUTE* MakeAttribute(XNODEARENA* arena);
  // An empty attribute made in storage of an arena.
  static XFILEXMLATTRIBUTE* PlaceAttribute(void* storage);
  // Deletes an element or attribute of the tree however it was made: one
  // made in an arena (never of a derived class) leaves its memory to the
  // arena, one made with new is deleted.
  static void Destroy(XFILEXMLELEMENT* element);
  static void Destroy(XFILEXMLATTRIBUTE* attribute);
  // An arena element about to live outside the tree it was made for: its
  // arena stays until the element is deleted, and its document frees the
  // tree node by node.
  static void Escape(XFILEXMLELEMENT* element);

  // Takes a newly made element as the last child (deleted when it cannot).
  XFILEXMLELEMENT* AddChild(XFILEXMLELEMENT* element);
  // Takes a child out of the list without deleting it; it has no father
  // afterwards.
  bool ReleaseElement(XFILEXMLELEMENT* element);
  // Deletes list[first, last) and everything below them.
  static void DeleteTrees(XFILEXMLELEMENT** list, uint32_t first, uint32_t last);

  XCOMPACTPAIR texts;  // the name, the value, (owner) the type and (owner flag) escaped
  XFILEXMLELEMENT* father;
  LIST<XFILEXMLATTRIBUTE> attributes;
  LIST<XFILEXMLELEMENT> children;
};

class XFILEXML : public XFILETXT
{
 public:
  XFILEXML();
  ~XFILEXML() override;

  // The lines into the tree (the lines are deleted).
  virtual bool DecodeAllLines();
  // The tree into lines (replacing the lines held).
  virtual bool EncodeAllLines(bool indent = true);
  // Reads the whole file and decodes it as ReadAllFile and DecodeAllLines
  // would, without holding it as lines.
  virtual bool ReadAndDecodeAllLines();
  // The bytes in the given format into the tree, as AddBufferLines and
  // DecodeAllLines would make it (the lines held are deleted first), without
  // holding them as lines.
  bool DecodeBuffer(int format, XBUFFER& buffer);

  XFILEXMLELEMENT* GetRoot() { return root; }
  // Takes the element as the root (the old tree is deleted); false for null.
  // An element that has a father leaves it first, so one of the old tree
  // can become the root.
  bool SetRoot(XFILEXMLELEMENT* element);
  // The pairs of the "<?xml" declaration; the file owns them.
  XVECTOR<XFILEXMLATTRIBUTE*>& GetHeaderAttributes() { return headerattributes; }
  bool AddHeaderAttribute(const XSTRING& name, const XSTRING& value);
  bool DeleteAllHeaderAttributes();
  bool DeleteHeaderAttributes() { return DeleteAllHeaderAttributes(); }
  bool DeleteAllElements();

  // The first direct child of the root with that name (case counts).
  XFILEXMLELEMENT* FindElement(const XSTRING& name);
  XFILEXMLELEMENT* FindRootChild(const XSTRING& name) { return FindElement(name); }
  // Depth first from start (the root when null): the children from index on,
  // each searched the same way before its next sibling. A match stores its
  // index among its siblings.
  XFILEXMLELEMENT* SearchElement(const XSTRING& name, int& index, XFILEXMLELEMENT* start = nullptr);
  // The same below the first element named fathername.
  XFILEXMLELEMENT* SearchElement(const XSTRING& name, int& index, const XSTRING& fathername);
  bool SearchAttributeValue(XFILEXMLELEMENT* element, const XSTRING& name, XSTRING& value);

  bool EncodeAndWriteAllLines(bool indent = true);
  bool EncodeAndWriteAllLines(int format, int lineendtype, bool indent = true);

 protected:
  // The scanner shared by both readers, over 16-bit characters or over the
  // bytes of well-formed UTF-8 (every character it stops at is ASCII, so
  // both read the same items).
  template <class UNIT>
  class DECODER;
  // Hands a finished text to the tree; false when the nesting gets too deep.
  bool DecodeItem(const XSTRING& text, bool markup);
  bool DecodeItem(const XCHAR* text, int size, bool markup);
  // The same from bytes of well-formed UTF-8.
  bool DecodeItem(const uint8_t* text, int size, bool markup);
  void AddDeclaration(const XSTRING& text);
  static void ParsePairs(const XSTRING& text, int start, XVECTOR<XFILEXMLATTRIBUTE*>* header, XFILEXMLELEMENT* element);
  static void ParsePairs(const XCHAR* text, int size, int start, XVECTOR<XFILEXMLATTRIBUTE*>* header,
                         XFILEXMLELEMENT* element);
  bool EncodeElement(XFILEXMLELEMENT* element, bool indent, int depth);
  // Decodes size bytes read from a file or buffer in decodeformat.
  bool DecodeBytes(int decodeformat, const uint8_t* data, int size);
  // Empties the tree and the declaration before a decode.
  void StartDecoding();
  // Answer of a finished decode: something was read, nothing left open.
  bool DecodeOutcome(bool withintag);

  XVECTOR<XFILEXMLATTRIBUTE*> headerattributes;
  XFILEXMLELEMENT* root;
  XFILEXMLELEMENT* current;
  int indentlevel;
  int depth;        // elements open at the decoder's position
  bool toodeep;     // the decode stopped at the nesting limit

 private:
  template <class UNIT>
  bool DecodeUnits(const UNIT* text, int size, bool markup);
  template <class UNIT>
  static void ParseUnitPairs(const UNIT* text, int size, int start, XVECTOR<XFILEXMLATTRIBUTE*>* header,
                             XFILEXMLELEMENT* element);
  // A comment or character-data section of the given text below current
  // (none without one).
  template <class UNIT>
  void AddSection(int type, const UNIT* text, int size);
  // A new element for the decoder's next tag: null when the tree takes no
  // more (refused set too when the nesting is too deep).
  XFILEXMLELEMENT* StartElement(bool& refused);
  // The element, named and with its pairs, goes below current (and becomes
  // current unless the tag closed itself).
  void PlaceElement(XFILEXMLELEMENT* element, bool selfclosing);
  // A closing tag: current moves up to its father.
  void CloseElement();
  // A new element made by the decoder below current.
  void AddDecoded(XFILEXMLELEMENT* element);
  // The children decoded for current go into its list (current moves up to
  // its father next); all gives every open element its children.
  void PlaceDecoded(bool all);

  // Children decoded for the open elements, not yet in their lists: the
  // children of current from the last base on, those of its father from the
  // base before, and so on. Each list is then made at once in storage of its
  // size.
  std::vector<XFILEXMLELEMENT*> decoded;
  std::vector<size_t> decodedbases;
  // Where the last decode made the tree (null when it could not be made).
  XNODEARENA* arena = nullptr;
};

class XFILEXML2 : public XFILEXML
{
 public:
  XFILEXML2() {}
  ~XFILEXML2() override {}

  // The whole file after its mark as one text, comments skipped; the time
  // taken is traced.
  bool ReadAndDecodeAllLines() override;
};
