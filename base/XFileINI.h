// XFILEINI: an INI file as an ordered list of named sections, each an ordered
// list of key and value texts. Open parses the file into that model; Close
// writes the model back when it changed, in the encoding and with the line
// ends the file was read with.
//
// Section names read from a file are kept in upper case (ASCII letters); a
// key keeps the letter case it was last given. Section and key names compare
// ignoring ASCII case. Every name argument takes an XSTRING or a wide text.
#pragma once

#include "XFileTXT.h"
#include "XString.h"
#include "XVector.h"

class XFILEINIKEY
{
 public:
  XFILEINIKEY() {}
  virtual ~XFILEINIKEY() {}

  XSTRING& GetKey() { return key; }
  void SetKey(const XSTRING& newkey) { key.Set(newkey); }
  XSTRING& GetValue() { return value; }
  void SetValue(const XSTRING& newvalue) { value.Set(newvalue); }

 private:
  XSTRING key;
  XSTRING value;
};

class XFILEINISECTION
{
 public:
  XFILEINISECTION();
  virtual ~XFILEINISECTION();

  XSTRING& GetName() { return name; }
  void SetName(const XSTRING& newname) { name.Set(newname); }

  XFILEINIKEY* FindKey(const XSTRING& key);
  // False when the key is absent (the output is left as it was).
  bool GetValue(const XSTRING& key, XSTRING& value);
  // Changes the key's value and letter case, or appends a new key.
  bool SetValue(const XSTRING& key, const XSTRING& value);
  bool DeleteKey(const XSTRING& key);
  // The key at the enumeration index, which then moves on; false past the
  // last key.
  bool GetNextKey(XSTRING& key, XSTRING& value);
  void ResetSelection() { selection = 0; }
  XVECTOR<XFILEINIKEY*>& GetKeys() { return keys; }

  // Empties the name, resets the enumeration and deletes every key.
  void Clean();

 private:
  XSTRING name;
  XVECTOR<XFILEINIKEY*> keys;
  int selection;
};

// One request of XFILEINI::ReadValues: the key to look up and the string
// that receives its value.
struct XFILEINIREADVALUE
{
  const XCHAR* key;
  XSTRING* value;
};

class XFILEINI : public XFILETXT
{
 public:
  XFILEINI();
  // Opens the path read-only.
  explicit XFILEINI(const XPATH& path);
  // The file becomes the primary file; it goes back to the factory with this
  // object.
  explicit XFILEINI(XFILE* file);
  // Closes (writing back what changed), then deletes every section.
  ~XFILEINI() override;

  // Opens the file and reads it into sections; the file's encoding and line
  // ends are kept for the write-back.
  bool Open(const XPATH& path, bool readonly = true) override;
  // Creates (or empties) the file; the sections held are written on Close.
  bool Create(const XPATH& path, int format = XFILETXTFORMAT_ASCII, int lineendtype = XFILETXTTYPELF_0D0A) override;
  // Writes the sections back when they differ from what was read, then
  // closes the file. True only when both succeed.
  bool Close() override;

  bool SelectSection(const XSTRING& section);
  // False (with the existing section selected) when it exists.
  bool CreateSection(const XSTRING& section);
  bool DeleteSection(const XSTRING& section);
  bool DeleteKey(const XSTRING& section, const XSTRING& key);

  // Empties value first; false when the section or the key is absent.
  bool ReadValue(const XSTRING& section, const XSTRING& key, XSTRING& value);
  // Creates the section when absent, then sets the key.
  bool WriteValue(const XSTRING& section, const XSTRING& key, const XSTRING& value);
  // On the first section (which becomes current); writing creates no section.
  bool ReadValue(const XSTRING& key, XSTRING& value);
  bool WriteValue(const XSTRING& key, const XSTRING& value);
  // Enumerates the keys of the first section.
  bool GetNextKey(XSTRING& key, XSTRING& value);
  // Fills the value of every listed key present in the section; the others
  // keep their values. False for count 0 or an absent section.
  bool ReadValues(const XSTRING& section, XFILEINIREADVALUE* pairs, int count);

  // False when there were none.
  bool DeleteAllSections();

  // Reading: the file into sections. Writing: the sections into the file,
  // unless they are what was read; false when the write fails.
  bool Serialize(bool reading);

 private:
  void CleanINI();
  XFILEINISECTION* FindSection(const XSTRING& section, int* index = nullptr);
  bool ConvertLinesToSections();
  bool ConvertSectionsToLines();
  // The text the sections write, joined, to tell whether they changed.
  void SectionsText(XSTRING& out);

  XVECTOR<XFILEINISECTION*> sections;
  int selectedsection;

  // What the sections were when the file was read; the write-back is skipped
  // while they are unchanged.
  XSTRING readtext;
  bool havereadtext;
};
