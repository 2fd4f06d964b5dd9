/*
 * Binds program variables to keys of an INI file. Each listed value records a type, a section, a
 * key and the address of its variable, and Load and Save convert between variable and text through
 * ValueToText and TextToValue. Ini lets a derived class list its values in IniValues, then loads
 * and saves the file, so keys missing from the file get written with the variables' current
 * values. Load and Save both go through OpenFile and always close the INI object, because the INI
 * object's Close is what writes its sections back.
 */
#include "XFileConfig.h"

#include <new>

#include "XFileINI.h"
#include "XPathsManager.h"

namespace
{
// The text a variable is written as; false for an unknown type.
bool ValueToText(XFILECONFIGVALUE* value, XSTRING& text)
{
  text.Empty();
  void* address = value->GetValue();
  switch (value->GetType())
  {
    case XFILECONFIGVALUETYPE_INT: return text.Format(u"%d", *(int*)address);
    // Written as four upper-case hex digits, e.g. 0x00A5 becomes "00A5".
    case XFILECONFIGVALUETYPE_MASK: return text.Format(u"%04X", (int)*(uint16_t*)address);
    case XFILECONFIGVALUETYPE_FLOAT: return text.Format(u"%f", (double)*(float*)address);
    case XFILECONFIGVALUETYPE_STRING: text = *(XSTRING*)address; return true;
    case XFILECONFIGVALUETYPE_BOOLEAN: text = *(bool*)address ? u"yes" : u"no"; return true;
    default: return false;
  }
}

// Sets a variable from its text in the file.
void TextToValue(const XSTRING& text, XFILECONFIGVALUE* value)
{
  void* address = value->GetValue();
  switch (value->GetType())
  {
    case XFILECONFIGVALUETYPE_INT:
      *(int*)address = text.ConvertToInt();
      break;
    case XFILECONFIGVALUETYPE_MASK:
    {
      // Read into an unsigned int and then narrowed to the 16-bit variable.
      unsigned int mask = 0;
      XSTRING copy(text);
      copy.UnFormat(u"%04X", &mask);
      *(uint16_t*)address = (uint16_t)mask;
      break;
    }
    case XFILECONFIGVALUETYPE_FLOAT:
      *(float*)address = text.ConvertToFloat();
      break;
    case XFILECONFIGVALUETYPE_STRING:
    {
      XSTRING* target = (XSTRING*)address;
      target->Set(text);
      // Tabs and line ends are stripped so that a string written back cannot split its key line.
      target->DeleteCharacter(u'\t');
      target->DeleteCharacter(u'\n');
      target->DeleteCharacter(u'\r');
      target->DeleteCharacter(u' ', 1);
      break;
    }
    case XFILECONFIGVALUETYPE_BOOLEAN:
      *(bool*)address = text.ConvertToBoolean();
      break;
    default:
      break;
  }
}
}  // namespace

XFILECONFIG::XFILECONFIG(const XCHAR* name) : fileini(nullptr)
{
  // Without a name, fileini stays null, so every later OpenFile fails.
  if (!name || !*name)
    return;
  namefile = name;

  // The path is the root section's path, a slash when that path is not empty, then the name and
  // ".ini"; e.g. "app" gives ".../app.ini".
  XPATHSMANAGER::GetInstance().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_ROOT, xpathfile);
  if (!xpathfile.IsEmpty())
    xpathfile.Slash_Add();
  xpathfile += name;
  xpathfile += XFILECONFIG_EXTENSION;

  // A failed allocation leaves fileini null, which OpenFile rejects.
  fileini = new (std::nothrow) XFILEINI();
}

XFILECONFIG::~XFILECONFIG()
{
  delete fileini;
  fileini = nullptr;
  // The value objects are deleted, but the variables they point to are not.
  values.DeleteContents();
  values.DeleteAll();
}

bool XFILECONFIG::Ini()
{
  // The values are listed even when there is no file, so the list is usable either way.
  IniValues();
  if (namefile.IsEmpty() || xpathfile.IsEmpty())
    return false;
  bool loaded = Load(xpathfile);
  // Save runs even when Load failed, so a newly created empty file still receives every key with
  // its variable's current value.
  bool saved = Save(xpathfile);
  return loaded && saved;
}

bool XFILECONFIG::OpenFile(const XPATH& path)
{
  if (!fileini || path.IsEmpty())
    return false;
  if (!fileini->Open(path, false))
  {
    // Only a missing file is made: one that exists but failed to open keeps
    // its content.
    XFILE* file = fileini->GetPrimaryFile();
    if (!file || file->Exist(path.Get()))
      return false;
    // The result of Create is not checked here; the IsOpen test below decides.
    fileini->Create(path, XFILETXTFORMAT_ASCII, XFILETXTTYPELF_0D0A);
  }
  if (!fileini->IsOpen())
    return false;
  // A file whose line ends could not be determined, such as an empty one, is written with CR LF.
  if (fileini->GetLineEndType() == XFILETXTTYPELF_UNKNOWN)
    fileini->SetLineEndType(XFILETXTTYPELF_0D0A);
  return true;
}

bool XFILECONFIG::Load(const XPATH& path)
{
  if (values.IsEmpty() || !OpenFile(path))
    return false;

  for (uint32_t c = 0; c < values.GetSize(); c++)
  {
    XFILECONFIGVALUE* value = values.Get(c);
    if (!value || !value->GetValue())
    {
      // The file is closed all the same, so the next open finds it free.
      fileini->Close();
      return false;
    }
    XSTRING text;
    // A key absent from the file skips TextToValue, so its variable keeps its value.
    if (fileini->ReadValue(*value->GetSection(), *value->GetKey(), text))
      TextToValue(text, value);
  }
  return fileini->Close();
}

bool XFILECONFIG::Save(const XPATH& path)
{
  if (values.IsEmpty() || !OpenFile(path))
    return false;

  // Rebuilding from nothing drops every key that is not listed; Close then writes only if the
  // result differs from what was read.
  fileini->DeleteAllSections();
  for (uint32_t c = 0; c < values.GetSize(); c++)
  {
    XFILECONFIGVALUE* value = values.Get(c);
    XSTRING text;
    if (!value || !value->GetValue() || !ValueToText(value, text) ||
        !fileini->WriteValue(*value->GetSection(), *value->GetKey(), text))
    {
      fileini->Close();
      return false;
    }
  }
  return fileini->Close();
}

bool XFILECONFIG::AddValue(uint32_t type, const XCHAR* section, const XCHAR* key, void* address)
{
  XFILECONFIGVALUE* value = new (std::nothrow) XFILECONFIGVALUE();
  if (!value)
    return false;
  value->SetType(type);
  value->GetSection()->Set(section);
  value->GetKey()->Set(key);
  value->SetValue(address);
  // A value the list refused is deleted here, so it does not leak.
  if (!values.Add(value))
  {
    delete value;
    return false;
  }
  return true;
}

bool XFILECONFIG::DeleteAllValues()
{
  // Returns false when the list is already empty.
  if (values.IsEmpty())
    return false;
  values.DeleteContents();
  values.DeleteAll();
  return true;
}
