/*
 * Ini reads the offered languages from an XML file and keeps its path; SetCurrent reopens that
 * same file on every call to load the strings of one offered language, and Translate looks
 * identifiers up in them. Ini must come first, since SetCurrent accepts only codes that Ini found.
 * Both tables hold owned pointers, freed by DeleteAllStrings and the destructor.
 */
#include "XLanguage.h"

#include <new>

#include "XFileXML.h"
#include "XSystem.h"

XLANGUAGE* xlanguage = nullptr;

XLANGUAGE::XLANGUAGE() : currentcode(0)
{
}

XLANGUAGE::~XLANGUAGE()
{
  availables.DeleteContents();
  availables.DeleteAll();
  DeleteAllStrings();
}

bool XLANGUAGE::DeleteAllStrings()
{
  // False only when there was nothing to free; the callers here ignore the result.
  if (strings.IsEmpty())
    return false;
  strings.DeleteContents();
  strings.DeleteAll();
  return true;
}

XFILEXMLELEMENT* XLANGUAGE::FindElement(XFILEXML& xml, const XCHAR* name)
{
  XFILEXMLELEMENT* root = xml.GetRoot();
  if (!root)
    return nullptr;
  XSTRING text(name);
  if (root->GetName().IsEqual(text))
    return root;
  int index = 0;
  // When the root has another name, the document is searched from index 0 for the first element of
  // that name.
  return xml.SearchElement(text, index, (XFILEXMLELEMENT*)nullptr);
}

// "16" gives 16 and "16a" gives 0; signs pass the check anywhere in the text, so "1-2" is left to
// ConvertToInt.
int XLANGUAGE::ReadCode(const XSTRING& text)
{
  if (text.IsEmpty())
    return 0;
  for (uint32_t c = 0; c < text.GetSize(); c++)
  {
    XCHAR character = text.GetCharacter((int)c);
    if (!XSTRING::Character_IsNumber(character) && character != u'-' && character != u'+')
      return 0;
  }
  return text.ConvertToInt();
}

bool XLANGUAGE::Ini(const XCHAR* path)
{
  languagefile = path ? path : u"";

  XFILEXML* xml = new (std::nothrow) XFILEXML();
  if (!xml)
    return false;

  int read = 0;
  // Languages are appended to those of any earlier Ini; an empty path reads nothing and returns
  // false.
  if (!languagefile.IsEmpty() && xml->Open(languagefile, true))
  {
    xml->ReadAndDecodeAllLines();
    XFILEXMLELEMENT* languages = FindElement(*xml, u"languages");
    if (languages)
    {
      for (int c = 0; c < languages->GetNElements(); c++)
      {
        XFILEXMLELEMENT* element = languages->GetElement(c);
        // Every normal child counts, whatever its name; without a code attribute the code stays at
        // -1.
        if (!element || element->GetType() != XFILEXMLELEMENTTYPE_NORMAL)
          continue;
        XLANGUAGEAVAILABLE* available = new (std::nothrow) XLANGUAGEAVAILABLE();
        if (!available)
          break;
        XSTRING value;
        if (element->GetValueAttribute(XSTRING(u"code"), value))
          available->code = ReadCode(value);
        element->GetValueAttribute(XSTRING(u"ID"), available->ID);
        element->GetValueAttribute(XSTRING(u"name"), available->name);
        // A failed Add deletes the entry and stops reading, but keeps the languages already read.
        if (!availables.Add(available))
        {
          delete available;
          break;
        }
        read++;
      }
    }
    xml->Close();
  }

  delete xml;
  return read > 0;
}

bool XLANGUAGE::SetCurrent(uint32_t code)
{
  if (!IsAvailable((int)code))
    return false;

  // The code becomes current before its ID is checked, so a language without an ID stays current
  // while false returns with the old strings kept.
  currentcode = code;
  XSTRING ID;
  if (!GetIDByCode((int)code, ID) || ID.IsEmpty())
    return false;

  // Old strings are dropped only once the code is known to have an ID.
  DeleteAllStrings();

  XFILEXML* xml = new (std::nothrow) XFILEXML();
  if (!xml)
    return false;

  if (xml->Open(languagefile, true))
  {
    xml->ReadAndDecodeAllLines();
    XFILEXMLELEMENT* translations = FindElement(*xml, u"translations");
    if (translations)
    {
      XSTRING translationname(u"translation");
      for (int c = 0; c < translations->GetNElements(); c++)
      {
        XFILEXMLELEMENT* translation = translations->GetElement(c);
        if (!translation || !translation->GetName().IsEqual(translationname))
          continue;

        // The child named after the language ID gives the text; a translation without one, or
        // without a string attribute, is skipped.
        XFILEXMLELEMENT* own = nullptr;
        for (int e = 0; e < translation->GetNElements() && !own; e++)
        {
          XFILEXMLELEMENT* element = translation->GetElement(e);
          if (element && element->GetName().IsEqual(ID))
            own = element;
        }
        if (!own)
          continue;

        XSTRING text;
        if (!own->GetValueAttribute(XSTRING(u"string"), text))
          continue;

        XLANGUAGESTRING* string = new (std::nothrow) XLANGUAGESTRING();
        if (!string)
          break;
        string->text = text;
        translation->GetValueAttribute(XSTRING(u"ID"), string->ID);
        XSTRING fixed;
        // Set only when the attribute reads as a nonzero number: "1" sets it, "yes" does not.
        string->fixed = translation->GetValueAttribute(XSTRING(u"fixed"), fixed) && ReadCode(fixed) != 0;
        if (!strings.Add(string))
        {
          delete string;
          break;
        }
      }
    }
    xml->Close();
  }

  delete xml;
  return !strings.IsEmpty();
}

XLANGUAGEAVAILABLE* XLANGUAGE::GetAvailable(int code)
{
  for (uint32_t c = 0; c < availables.GetSize(); c++)
  {
    XLANGUAGEAVAILABLE* available = availables.Get(c);
    if (available && available->code == code)
      return available;
  }
  return nullptr;
}

bool XLANGUAGE::IsAvailable(int code)
{
  return GetAvailable(code) != nullptr;
}

int XLANGUAGE::GetCodeByIndex(int index)
{
  if (index < 0 || index >= (int)availables.GetSize())
    return XSYSTEM_LANGUAGE_UNKNOWN;
  return availables.Get((uint32_t)index)->code;
}

bool XLANGUAGE::GetIDByCode(int code, XSTRING& ID)
{
  ID.Empty();
  XLANGUAGEAVAILABLE* available = GetAvailable(code);
  if (!available)
    return false;
  ID = available->ID;
  return true;
}

bool XLANGUAGE::GetNameByCode(int code, XSTRING& name)
{
  name.Empty();
  XLANGUAGEAVAILABLE* available = GetAvailable(code);
  if (!available)
    return false;
  name = available->name;
  return true;
}

const XCHAR* XLANGUAGE::Translate(const XCHAR* ID)
{
  if (!ID)
    return nullptr;
  for (uint32_t c = 0; c < strings.GetSize(); c++)
  {
    XLANGUAGESTRING* string = strings.Get(c);
    // Linear search; the first string whose ID matches, letter case ignored, wins.
    if (string && string->ID.Compare(ID, true) == 0)
      return string->text.Get();
  }
  return nullptr;
}

const XCHAR* XLANGUAGE::Translate(const char* ID)
{
  if (!ID)
    return nullptr;
  // The pointer returned points into the string table, not into this temporary.
  XSTRING text(ID);
  return Translate(text.Get());
}
