// XLANGUAGE: the user-interface translations of an application. A language
// file (XML) offers a list of languages and, per string identifier, one
// translation for each of them; the tables hold the offered languages and
// the strings of the language chosen. Language codes are those of
// XSYSTEM::GetLanguage (65: no known language).
//
// The file:
//   <...>
//     <languages>
//       <any code="16" ID="EN" name="English"/> ...
//     </languages>
//     <translations>
//       <translation ID="HELLO" fixed="0"> <EN string="Hello"/> ... </translation>
//     </translations>
//   </...>
// Element and attribute names are matched as written.
//
// Not locked: used on the main thread.
#pragma once

#include <cstdint>

#include "XPath.h"
#include "XString.h"
#include "XVector.h"

class XFILEXML;
class XFILEXMLELEMENT;

class XLANGUAGEAVAILABLE
{
 public:
  XLANGUAGEAVAILABLE() : code(-1) {}
  int32_t code;
  XSTRING ID;
  XSTRING name;
};

class XLANGUAGESTRING
{
 public:
  XLANGUAGESTRING() : fixed(false) {}
  bool fixed;
  XSTRING ID;
  XSTRING text;
};

class XLANGUAGE
{
 public:
  XLANGUAGE();
  virtual ~XLANGUAGE();

  // Makes the code current and reads its strings from the file. False, the
  // previous strings kept, when the file does not offer the code; false too
  // when no string could be read for it.
  virtual bool SetCurrent(uint32_t code);

  // Stores the file and appends the languages it offers; true when at least
  // one was read.
  bool Ini(const XCHAR* path);
  bool Ini(const XPATH& path) { return Ini(path.Get()); }

  uint32_t GetLanguage() const { return currentcode; }
  bool IsAvailable(int code);
  int GetNAvailable() const { return (int)availables.GetSize(); }
  // 65 (no known language) for an index beyond the list.
  int GetCodeByIndex(int index);
  bool GetIDByCode(int code, XSTRING& ID);
  bool GetNameByCode(int code, XSTRING& name);
  int GetNStrings() const { return (int)strings.GetSize(); }

  // The translation of the identifier in the current language (letter case
  // of the identifier ignored), valid until the next SetCurrent; null when
  // there is none.
  const XCHAR* Translate(const XCHAR* ID);
  const XCHAR* Translate(const char* ID);

 private:
  XLANGUAGEAVAILABLE* GetAvailable(int code);
  // The element of that name: the root itself or the first found below it.
  static XFILEXMLELEMENT* FindElement(XFILEXML& xml, const XCHAR* name);
  // Only digits and signs make a number; anything else reads as 0.
  static int ReadCode(const XSTRING& text);
  bool DeleteAllStrings();

  XPATH languagefile;
  uint32_t currentcode;
  XVECTOR<XLANGUAGEAVAILABLE*> availables;
  XVECTOR<XLANGUAGESTRING*> strings;
};

// The process's language table: made empty by the platform main at start-up
// and deleted at shut-down; null outside that span.
extern XLANGUAGE* xlanguage;
