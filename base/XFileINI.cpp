/*
 * Keeps an INI file in memory as sections of keys. Open reads the file's lines through XFILETXT
 * and ConvertLinesToSections parses them. Callers then select, read and write sections and keys.
 * Close turns the sections back into lines and writes them only when a length-prefixed fingerprint
 * of the model differs from the one taken at reading. Names are compared with ASCII letters folded
 * to upper case. selectedsection holds the index chosen by the last select, create or
 * first-section call, and is reset to -1 whenever the section list is rebuilt or shrinks.
 */
#include "XFileINI.h"

#include <string>
#include <unordered_map>

namespace
{

// The characters [start, end) of text; empty when the range is.
void Sub(const XSTRING& text, int start, int end, XSTRING& out)
{
  out.Empty();
  if (start < end)
    text.Copy(start, end, out);
}

// Removes the space character (only that) from both ends.
void TrimSpaces(XSTRING& text)
{
  const XCHAR* t = text.Get();
  int n = (int)text.GetSize();
  int start = 0;
  while (start < n && t[start] == u' ')
    start++;
  int end = n;
  while (end > start && t[end - 1] == u' ')
    end--;
  // Returns early when there is nothing to trim, which avoids a copy.
  if (start == 0 && end == n)
    return;
  XSTRING trimmed;
  Sub(text, start, end, trimmed);
  text.Set(trimmed);
}

bool IsLowerASCII(XCHAR c)
{
  return c >= u'a' && c <= u'z';
}

// Names compare with their ASCII letters in upper case; other characters as
// they are.
XCHAR UpperASCII(XCHAR c)
{
  return IsLowerASCII(c) ? (XCHAR)(c - (u'a' - u'A')) : c;
}

void UpperASCII(XSTRING& text)
{
  const XCHAR* t = text.Get();
  int n = (int)text.GetSize();
  XSTRING upper;
  bool changed = false;
  for (int c = 0; c < n; c++)
    changed |= IsLowerASCII(t[c]);
  // A name without lower-case ASCII letters is left untouched, which avoids building a copy.
  if (!changed)
    return;
  for (int c = 0; c < n; c++)
    upper.Add(UpperASCII(t[c]));
  text.Set(upper);
}

bool SameName(const XSTRING& a, const XSTRING& b)
{
  // Folding maps one character to one character, so names of different lengths can never match.
  if (a.GetSize() != b.GetSize())
    return false;
  const XCHAR* x = a.Get();
  const XCHAR* y = b.Get();
  for (uint32_t c = 0; c < a.GetSize(); c++)
  {
    if (UpperASCII(x[c]) != UpperASCII(y[c]))
      return false;
  }
  return true;
}

// A name as the comparisons see it: ASCII letters in upper case.
std::u16string Folded(const XSTRING& name)
{
  std::u16string out(name.Get(), name.GetSize());
  for (char16_t& c : out)
    c = UpperASCII(c);
  return out;
}

// A piece of the change-detection text: its length, then its characters, so
// no two different models give the same text.
void AddPiece(std::u16string& out, const XSTRING& piece)
{
  // A key "a=" with value "b" gives "2:a=1:b", while key "a" with value "=b" gives "1:a2:=b", so
  // the two models differ.
  std::string length = std::to_string(piece.GetSize());
  out.append(length.begin(), length.end());
  out += u':';
  out.append(piece.Get(), piece.GetSize());
}

}  // namespace

// ---- XFILEINISECTION --------------------------------------------------------

XFILEINISECTION::XFILEINISECTION() : selection(0)
{
  keys.SetAllowDuplicates(false);
}

XFILEINISECTION::~XFILEINISECTION()
{
  Clean();
}

XFILEINIKEY* XFILEINISECTION::FindKey(const XSTRING& key)
{
  for (uint32_t c = 0; c < keys.GetSize(); c++)
  {
    XFILEINIKEY* k = keys.Get(c);
    if (k && SameName(k->GetKey(), key))
      return k;
  }
  return nullptr;
}

bool XFILEINISECTION::GetValue(const XSTRING& key, XSTRING& value)
{
  XFILEINIKEY* k = FindKey(key);
  if (!k)
    return false;
  value.Set(k->GetValue());
  return true;
}

bool XFILEINISECTION::SetValue(const XSTRING& key, const XSTRING& value)
{
  XFILEINIKEY* k = FindKey(key);
  if (k)
  {
    // The key is set again even when it is found, so that it takes the caller's letter case, e.g.
    // "port" replacing "PORT".
    k->SetKey(key);
    k->SetValue(value);
    return true;
  }
  k = new XFILEINIKEY();
  k->SetKey(key);
  k->SetValue(value);
  return XADDTOLONGLIST(keys, k);
}

bool XFILEINISECTION::DeleteKey(const XSTRING& key)
{
  XFILEINIKEY* k = FindKey(key);
  if (!k)
    return false;
  // The key is taken out of the list before it is deleted, so the list never holds a freed
  // pointer.
  keys.Delete(k);
  delete k;
  return true;
}

bool XFILEINISECTION::GetNextKey(XSTRING& key, XSTRING& value)
{
  // Once selection passes the last key, enumeration keeps failing until ResetSelection.
  if (selection < 0 || selection >= (int)keys.GetSize())
    return false;
  XFILEINIKEY* k = keys.Get((uint32_t)selection++);
  if (!k)
    return false;
  key.Set(k->GetKey());
  value.Set(k->GetValue());
  return true;
}

void XFILEINISECTION::Clean()
{
  name.Empty();
  selection = 0;
  keys.DeleteContents();
  keys.DeleteAll();
}

// ---- XFILEINI ---------------------------------------------------------------

XFILEINI::XFILEINI()
{
  CleanINI();
}

XFILEINI::XFILEINI(const XPATH& path)
{
  CleanINI();
  Open(path, true);
}

XFILEINI::XFILEINI(XFILE* newfile)
{
  CleanINI();
  if (newfile)
  {
    // Any primary file already held is given back first; the caller's file is then adopted and
    // marked to go with this object.
    DeletePrimaryFile();
    file = newfile;
    eraseprimaryfile = true;
  }
}

XFILEINI::~XFILEINI()
{
  // Close comes first because it writes the sections that DeleteAllSections would discard.
  Close();
  DeleteAllSections();
}

void XFILEINI::CleanINI()
{
  sections.SetAllowDuplicates(false);
  selectedsection = -1;
  havereadtext = false;
}

bool XFILEINI::Open(const XPATH& path, bool readonly)
{
  // The encoding is the file's own, whatever the object held before.
  formatfromopen = true;
  if (!XFILETXT::Open(path, readonly))
    return false;
  return Serialize(true);
}

bool XFILEINI::Create(const XPATH& path, int newformat, int type)
{
  // Dropping the fingerprint makes the next Close write the sections even when they match what an
  // earlier Open read.
  havereadtext = false;
  readtext.Empty();
  return XFILETXT::Create(path, newformat, type);
}

bool XFILEINI::Close()
{
  if (!IsOpen())
    return false;
  // The file is closed even when the write-back failed; the result reports both steps.
  bool written = Serialize(false);
  bool closed = XFILETXT::Close();
  return written && closed;
}

XFILEINISECTION* XFILEINI::FindSection(const XSTRING& section, int* index)
{
  for (uint32_t c = 0; c < sections.GetSize(); c++)
  {
    XFILEINISECTION* s = sections.Get(c);
    if (s && SameName(s->GetName(), section))
    {
      if (index)
        *index = (int)c;
      return s;
    }
  }
  return nullptr;
}

bool XFILEINI::SelectSection(const XSTRING& section)
{
  int index = -1;
  XFILEINISECTION* s = FindSection(section, &index);
  if (!s)
    return false;
  selectedsection = index;
  // Selecting a section restarts its key enumeration.
  s->ResetSelection();
  return true;
}

bool XFILEINI::CreateSection(const XSTRING& section)
{
  // For an existing section, the SelectSection call has already selected it.
  if (SelectSection(section))
    return false;
  XFILEINISECTION* s = new XFILEINISECTION();
  s->SetName(section);
  if (!XADDTOLONGLIST(sections, s))
    return false;
  // A new section is appended, so its index is the last one.
  selectedsection = (int)sections.GetSize() - 1;
  return true;
}

bool XFILEINI::DeleteSection(const XSTRING& section)
{
  XFILEINISECTION* s = FindSection(section);
  if (!s)
    return false;
  sections.Delete(s);
  delete s;
  selectedsection = -1;
  return true;
}

bool XFILEINI::DeleteKey(const XSTRING& section, const XSTRING& key)
{
  if (!SelectSection(section))
    return false;
  // SelectSection has just set selectedsection to a valid index.
  return sections.Get((uint32_t)selectedsection)->DeleteKey(key);
}

bool XFILEINI::ReadValue(const XSTRING& section, const XSTRING& key, XSTRING& value)
{
  value.Empty();
  if (!SelectSection(section))
    return false;
  return sections.Get((uint32_t)selectedsection)->GetValue(key, value);
}

bool XFILEINI::WriteValue(const XSTRING& section, const XSTRING& key, const XSTRING& value)
{
  if (!SelectSection(section) && !CreateSection(section))
    return false;
  return sections.Get((uint32_t)selectedsection)->SetValue(key, value);
}

bool XFILEINI::ReadValue(const XSTRING& key, XSTRING& value)
{
  value.Empty();
  if (sections.IsEmpty())
    return false;
  // The key-only forms act on section 0; with no sections they fail, and writing never creates
  // one.
  selectedsection = 0;
  return sections.Get(0)->GetValue(key, value);
}

bool XFILEINI::WriteValue(const XSTRING& key, const XSTRING& value)
{
  if (sections.IsEmpty())
    return false;
  selectedsection = 0;
  return sections.Get(0)->SetValue(key, value);
}

bool XFILEINI::GetNextKey(XSTRING& key, XSTRING& value)
{
  if (sections.IsEmpty())
    return false;
  // The selection is not reset here, so enumeration continues from where the last call stopped.
  return sections.Get(0)->GetNextKey(key, value);
}

bool XFILEINI::ReadValues(const XSTRING& section, XFILEINIREADVALUE* pairs, int count)
{
  if (!pairs || count <= 0)
    return false;
  if (!SelectSection(section))
    return false;
  XFILEINISECTION* s = sections.Get((uint32_t)selectedsection);
  for (int c = 0; c < count; c++)
  {
    // Entries with a null key or value are skipped; the call still returns true when keys are
    // missing.
    if (pairs[c].key && pairs[c].value)
      s->GetValue(XSTRING(pairs[c].key), *pairs[c].value);
  }
  return true;
}

bool XFILEINI::DeleteAllSections()
{
  selectedsection = -1;
  if (sections.IsEmpty())
    return false;
  sections.DeleteContents();
  sections.DeleteAll();
  return true;
}

bool XFILEINI::ConvertLinesToSections()
{
  DeleteAllSections();

  // The sections and keys made so far by their folded names, so that a long
  // file is read without searching the lists line after line. The lists
  // take new entries without their duplicate check meanwhile: every entry
  // added here is new, and names are kept unique through the indexes.
  struct SECTIONINDEX
  {
    XFILEINISECTION* section;
    std::unordered_map<std::u16string, XFILEINIKEY*> keys;
  };
  std::unordered_map<std::u16string, SECTIONINDEX> index;
  sections.SetAllowDuplicates(true);

  // Returns the index entry for a name, creating and appending the section the first time that
  // folded name appears.
  auto section = [&](const XSTRING& name) -> SECTIONINDEX* {
    std::u16string folded = Folded(name);
    auto found = index.find(folded);
    if (found != index.end())
      return &found->second;
    XFILEINISECTION* made = new XFILEINISECTION();
    made->SetName(name);
    made->GetKeys().SetAllowDuplicates(true);
    if (!XADDTOLONGLIST(sections, made))
      return nullptr;
    SECTIONINDEX& entry = index[folded];
    entry.section = made;
    return &entry;
  };

  XSTRING current;
  for (int l = 0; l < GetNLines(); l++)
  {
    XSTRING* line = GetLine(l);
    // Empty lines carry nothing and are skipped.
    if (!line || line->IsEmpty())
      continue;

    // Any line containing '[' is tried as a header, even after '='; e.g. "x=[y]" opens section
    // "Y".
    int open = line->FindCharacter(u'[');
    if (open >= 0)
    {
      int close = line->FindCharacter(u']', open + 1);
      // An unclosed bracket runs to the end of the line, so "[net" names section "NET".
      if (close < 0)
        close = (int)line->GetSize();
      XSTRING name;
      Sub(*line, open + 1, close, name);
      if (!name.IsEmpty())
      {
        // Folding comes before trimming, so "[ net ]" becomes "NET".
        UpperASCII(name);
        TrimSpaces(name);
        current.Set(name);
        section(current);
        continue;
      }
    }

    // A line such as "[]" has brackets but no name and is ignored rather than read as a key.
    if (open >= 0 && line->FindCharacter(u']') >= 0)
      continue;
    int equal = line->FindCharacter(u'=');
    // A line with no '=' or with '=' first has no key and is skipped; e.g. "=5" is dropped.
    if (equal <= 0)
      continue;
    XSTRING key, value;
    Sub(*line, 0, equal, key);
    Sub(*line, equal + 1, (int)line->GetSize(), value);
    TrimSpaces(key);
    TrimSpaces(value);

    // Keys that come before any header go into a section with an empty name, created at the first
    // such key.
    SECTIONINDEX* target = section(current);
    if (!target)
      continue;
    std::u16string folded = Folded(key);
    auto known = target->keys.find(folded);
    if (known != target->keys.end())
    {
      // The later line's letter case and value stay.
      known->second->SetKey(key);
      known->second->SetValue(value);
      continue;
    }
    XFILEINIKEY* made = new XFILEINIKEY();
    made->SetKey(key);
    made->SetValue(value);
    if (!XADDTOLONGLIST(target->section->GetKeys(), made))
      continue;
    target->keys[folded] = made;
  }

  // The duplicate checks come back once the build is done, for later calls that add entries.
  sections.SetAllowDuplicates(false);
  for (auto& entry : index)
    entry.second.section->GetKeys().SetAllowDuplicates(false);
  selectedsection = -1;
  return true;
}

bool XFILEINI::ConvertSectionsToLines()
{
  for (uint32_t c = 0; c < sections.GetSize(); c++)
  {
    XFILEINISECTION* s = sections.Get(c);
    if (!s)
      continue;
    // The separator line holds a single space, which the reader skips because it has neither a
    // bracket nor an equals sign.
    if (!AddLine(u" "))
      return false;
    XSTRING header;
    header.Format(u"[%s]", s->GetName().Get());
    if (!AddLine(header))
      return false;
    XVECTOR<XFILEINIKEY*>& keys = s->GetKeys();
    for (uint32_t k = 0; k < keys.GetSize(); k++)
    {
      XFILEINIKEY* key = keys.Get(k);
      if (!key)
        continue;
      XSTRING line;
      // Written without spaces around '='; since the reader trims them, "Port = 80" reads back as
      // "Port=80".
      line.Format(u"%s=%s", key->GetKey().Get(), key->GetValue().Get());
      if (!AddLine(line))
        return false;
    }
  }
  return true;
}

void XFILEINI::SectionsText(XSTRING& out)
{
  // Built in one piece: the string itself grows in small steps.
  std::u16string text;
  // The format and line-end codes lead the text, so a change of encoding alone also counts as a
  // change and forces a write.
  std::string codes = std::to_string(format) + "," + std::to_string(lineendtype) + ";";
  text.append(codes.begin(), codes.end());
  for (uint32_t c = 0; c < sections.GetSize(); c++)
  {
    XFILEINISECTION* s = sections.Get(c);
    if (!s)
      continue;
    text += u'[';
    AddPiece(text, s->GetName());
    XVECTOR<XFILEINIKEY*>& keys = s->GetKeys();
    for (uint32_t k = 0; k < keys.GetSize(); k++)
    {
      XFILEINIKEY* key = keys.Get(k);
      if (!key)
        continue;
      AddPiece(text, key->GetKey());
      AddPiece(text, key->GetValue());
    }
  }
  out.Set(text.data(), (int)text.size());
}

bool XFILEINI::Serialize(bool reading)
{
  if (!IsOpen())
    return false;
  // Both directions start from position 0 with no lines held.
  file->SetPosition(0);
  DeleteAllLines();

  if (reading)
  {
    bool status = ReadAllFile();
    if (status)
      ConvertLinesToSections();
    // After parsing, only the sections are kept; the lines are freed.
    DeleteAllLines();
    // The fingerprint is taken even after a failed read, but it is marked valid only on success.
    SectionsText(readtext);
    havereadtext = status;
    return status;
  }

  XSTRING now;
  SectionsText(now);
  // When the sections are unchanged, the file is left untouched.
  if (havereadtext && now.IsEqual(readtext))
    return true;

  bool status;
  if (sections.IsEmpty())
  {
    // Every section was deleted: the file keeps nothing of them.
    status = file->SetSize(0);
  }
  else
  {
    // The sections are turned into lines, and those lines are written out.
    status = ConvertSectionsToLines() && WriteAllFile();
  }
  DeleteAllLines();
  if (status)
  {
    // After a successful write the fingerprint follows the new content, so a repeated
    // Serialize(false) with no changes writes nothing.
    readtext.Set(now);
    havereadtext = true;
  }
  return status;
}
