#include "XFileJSON.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "XBuffer.h"

namespace
{

// The value that holds container somewhere below top, or null.
XFILEJSONVALUE* FindHolder(XFILEJSONOBJECT* top, XFILEJSONOBJECT* container)
{
  std::vector<XFILEJSONOBJECT*> pending;
  pending.push_back(top);
  while (!pending.empty())
  {
    XFILEJSONOBJECT* object = pending.back();
    pending.pop_back();
    XVECTOR<XFILEJSONVALUE*>& values = object->GetValues();
    for (uint32_t c = 0; c < values.GetSize(); c++)
    {
      XFILEJSONVALUE* value = values.Get(c);
      if (!value || (value->GetType() != XFILEJSONVALUETYPE_OBJECT && value->GetType() != XFILEJSONVALUETYPE_ARRAY))
        continue;
      XFILEJSONOBJECT* inner = (XFILEJSONOBJECT*)value->GetValuePointer();
      if (inner == container)
        return value;
      if (inner)
        pending.push_back(inner);
    }
  }
  return nullptr;
}

// Whether target is top itself or lies somewhere below it.
bool Contains(XFILEJSONOBJECT* top, XFILEJSONOBJECT* target)
{
  return top == target || FindHolder(top, target) != nullptr;
}

// Adds to owner's values a new value named name that holds container (set
// as an object or an array by set). False for null and for a container that
// is owner or holds it; on failure the caller keeps the container.
template <class CONTAINER>
bool AddNamedContainer(XVECTOR<XFILEJSONVALUE*>& values, XFILEJSONOBJECT* owner, const XSTRING& name,
                       CONTAINER* container, bool (XFILEJSONVALUE::*set)(CONTAINER*))
{
  if (!container || Contains(container, owner))
    return false;
  XFILEJSONVALUE* value = new XFILEJSONVALUE();
  value->SetName(name);
  (value->*set)(container);
  XGROWLONGLIST(values);
  if (!values.Add(value))
  {
    value->TakeContainer();
    delete value;
    return false;
  }
  return true;
}

bool HasNonBlank(const XSTRING& text)
{
  const XCHAR* t = text.Get();
  for (uint32_t c = 0; c < text.GetSize(); c++)
  {
    if (t[c] != u' ' && t[c] != u'\t' && t[c] != u'\r' && t[c] != u'\n')
      return true;
  }
  return false;
}

}  // namespace

// ---- XFILEJSONVALUE ---------------------------------------------------------

XFILEJSONVALUE::XFILEJSONVALUE()
{
  Clean();
}

XFILEJSONVALUE::~XFILEJSONVALUE()
{
  DeleteValue();
}

bool XFILEJSONVALUE::SetName(const XSTRING& newname)
{
  if (&newname != &name)
    name.Set(newname);
  hasname = true;
  return true;
}

void* XFILEJSONVALUE::GetValuePointer()
{
  switch (type)
  {
    case XFILEJSONVALUETYPE_STRING: return data.string;
    case XFILEJSONVALUETYPE_OBJECT:
    case XFILEJSONVALUETYPE_ARRAY: return data.object;
    default: return nullptr;
  }
}

void XFILEJSONVALUE::FreeData()
{
  switch (type)
  {
    case XFILEJSONVALUETYPE_STRING:
      data.string->~XSTRING();
      XNODEPOOL::Free(data.string, sizeof(XSTRING));
      break;
    case XFILEJSONVALUETYPE_OBJECT:
    case XFILEJSONVALUETYPE_ARRAY: delete data.object; break;
    default: break;
  }
  type = XFILEJSONVALUETYPE_UNKNOWN;
  data.object = nullptr;
}

bool XFILEJSONVALUE::Set(int value)
{
  FreeData();
  type = XFILEJSONVALUETYPE_NUMBER;
  data.integer = value;
  return true;
}

bool XFILEJSONVALUE::Set(float value)
{
  FreeData();
  type = XFILEJSONVALUETYPE_NUMBERSPECIAL;
  data.floating = value;
  return true;
}

bool XFILEJSONVALUE::Set(const XCHAR* value)
{
  if (!value)
    return false;
  return Set(XSTRING(value));
}

bool XFILEJSONVALUE::Set(const XSTRING& value)
{
  // The string object comes from the node pool like the value itself.
  XSTRING* copy = new (XNODEPOOL::Allocate(sizeof(XSTRING))) XSTRING(value);
  FreeData();
  type = XFILEJSONVALUETYPE_STRING;
  data.string = copy;
  return true;
}

bool XFILEJSONVALUE::Set(bool value)
{
  FreeData();
  type = XFILEJSONVALUETYPE_BOOLEAN;
  data.boolean = value;
  return true;
}

bool XFILEJSONVALUE::SetObject(XFILEJSONOBJECT* object)
{
  return SetContainer(XFILEJSONVALUETYPE_OBJECT, object);
}

bool XFILEJSONVALUE::SetArray(XFILEJSONARRAY* array)
{
  return SetContainer(XFILEJSONVALUETYPE_ARRAY, array);
}

bool XFILEJSONVALUE::SetContainer(int newtype, XFILEJSONOBJECT* container)
{
  if (!container)
    return false;
  // Setting the container already held must not free it.
  if (type == newtype && data.object == container)
    return true;
  FreeData();
  type = newtype;
  data.object = container;
  return true;
}

bool XFILEJSONVALUE::SetNull()
{
  FreeData();
  type = XFILEJSONVALUETYPE_NULL;
  data.integer = 0;
  return true;
}

bool XFILEJSONVALUE::DeleteValue()
{
  FreeData();
  name.FreeBuffer();
  hasname = false;
  return true;
}

void XFILEJSONVALUE::Clean()
{
  type = XFILEJSONVALUETYPE_UNKNOWN;
  hasname = false;
  name.FreeBuffer();
  data.object = nullptr;
}

XFILEJSONOBJECT* XFILEJSONVALUE::TakeContainer()
{
  if (type != XFILEJSONVALUETYPE_OBJECT && type != XFILEJSONVALUETYPE_ARRAY)
    return nullptr;
  XFILEJSONOBJECT* container = data.object;
  type = XFILEJSONVALUETYPE_UNKNOWN;
  data.object = nullptr;
  return container;
}

// ---- XFILEJSONOBJECT --------------------------------------------------------

XFILEJSONOBJECT::XFILEJSONOBJECT()
{
}

XFILEJSONOBJECT::~XFILEJSONOBJECT()
{
  DeleteAllValues();
}

bool XFILEJSONOBJECT::Add(XFILEJSONVALUE* value)
{
  if (!value)
    return false;
  // A container that holds this object would make the tree hold itself.
  if ((value->GetType() == XFILEJSONVALUETYPE_OBJECT || value->GetType() == XFILEJSONVALUETYPE_ARRAY) &&
      value->GetValuePointer() && Contains((XFILEJSONOBJECT*)value->GetValuePointer(), this))
    return false;
  XGROWLONGLIST(values);
  return values.Add(value);
}

bool XFILEJSONOBJECT::AddObject(const XSTRING& name, XFILEJSONOBJECT* object)
{
  return AddNamedContainer(values, this, name, object, &XFILEJSONVALUE::SetObject);
}

bool XFILEJSONOBJECT::AddArray(const XSTRING& name, XFILEJSONARRAY* array)
{
  return AddNamedContainer(values, this, name, array, &XFILEJSONVALUE::SetArray);
}

bool XFILEJSONOBJECT::DeleteAllValues()
{
  if (values.IsEmpty())
    return false;
  // Nested containers are unhooked from their values and deleted from a
  // list, each after its own values were taken: no recursion however deep.
  std::vector<XFILEJSONOBJECT*> pending;
  auto strip = [&pending](XVECTOR<XFILEJSONVALUE*>& list) {
    for (uint32_t c = 0; c < list.GetSize(); c++)
    {
      XFILEJSONVALUE* value = list.Get(c);
      if (!value)
        continue;
      XFILEJSONOBJECT* container = value->TakeContainer();
      if (container)
        pending.push_back(container);
      delete value;
    }
    list.DeleteAll();
  };
  strip(values);
  while (!pending.empty())
  {
    XFILEJSONOBJECT* container = pending.back();
    pending.pop_back();
    strip(container->values);
    delete container;
  }
  return true;
}

// ---- XFILEJSON --------------------------------------------------------------

XFILEJSON::XFILEJSON() : root(nullptr), encodingindent(0), joined(nullptr), lineindex(0), text(nullptr), textsize(0), position(0)
{
}

XFILEJSON::~XFILEJSON()
{
  DeleteAllLines();
  DeleteRoot();
}

bool XFILEJSON::SetRoot(XFILEJSONOBJECT* object)
{
  if (object == root)
    return object != nullptr;
  // An object of the current tree leaves the value that holds it first, or
  // deleting the old root would delete the new one with it.
  if (object && root)
  {
    XFILEJSONVALUE* holder = FindHolder(root, object);
    if (holder)
      holder->TakeContainer();
  }
  DeleteRoot();
  root = object;
  return true;
}

bool XFILEJSON::DeleteRoot()
{
  if (!root)
    return false;
  delete root;
  root = nullptr;
  return true;
}

int XFILEJSON::CharacterClass(XCHAR c)
{
  switch (c)
  {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ': return CLASS_BLANK;
    case u'{': return CLASS_OPENOBJECT;
    case u'}': return CLASS_CLOSEOBJECT;
    case u'[': return CLASS_OPENARRAY;
    case u']': return CLASS_CLOSEARRAY;
    case u'"': return CLASS_QUOTE;
    case u',': return CLASS_COMMA;
    case u':': return CLASS_COLON;
    case u'\\': return CLASS_BACKSLASH;
    case u'+':
    case u'.':
    case u'E':
    case u'e': return CLASS_NUMBERSPECIAL;
    default: break;
  }
  if (c == u'-' || (c >= u'0' && c <= u'9'))
    return CLASS_NUMBER;
  return CLASS_OTHER;
}

bool XFILEJSON::More()
{
  while (position >= textsize)
  {
    if (joined)
    {
      position = 0;
      if (!joined->Next(text, textsize))
      {
        text = nullptr;
        textsize = 0;
        return false;
      }
      continue;
    }
    // The text of the line passed is given back at once, so the text and
    // the tree never both stand whole in memory.
    if (lineindex >= 0 && lineindex < GetNLines())
    {
      XSTRING* passed = lines.Get((uint32_t)lineindex);
      if (passed)
        passed->FreeBuffer();
    }
    lineindex++;
    if (lineindex >= GetNLines())
    {
      text = nullptr;
      textsize = 0;
      position = 0;
      return false;
    }
    XSTRING* line = lines.Get((uint32_t)lineindex);
    text = line ? line->Get() : nullptr;
    textsize = line ? XSTRING::GetSize(text) : 0;
    position = 0;
  }
  return true;
}

int XFILEJSON::NextToken()
{
  while (More() && CharacterClass(text[position]) == CLASS_BLANK)
    position++;
  if (!More())
    return CLASS_BLANK;
  return CharacterClass(text[position]);
}

bool XFILEJSON::FindClass(int characterclass)
{
  while (More())
  {
    if (CharacterClass(text[position]) == characterclass)
      return true;
    position++;
  }
  return false;
}

void XFILEJSON::AddPiece(int start)
{
  if (position > start)
    piece.append(text + start, (size_t)(position - start));
}

void XFILEJSON::TakePiece(XSTRING& out)
{
  if (piece.empty())
    out.Empty();
  else
    out.Set(piece.data(), (int)piece.size());
}

bool XFILEJSON::ReadString(XSTRING& out)
{
  // The storage of out is kept for the next text read into it.
  if (!More() || text[position] != u'"')
  {
    out.Empty();
    return false;
  }
  position++;
  piece.clear();
  bool escaped = false;
  while (More())
  {
    int start = position;
    bool closed = false;
    while (position < textsize)
    {
      XCHAR c = text[position];
      if (escaped)
        escaped = false;
      else if (c == u'\\')
        escaped = true;
      else if (c == u'"')
      {
        closed = true;
        break;
      }
      position++;
    }
    if (closed && piece.empty())
    {
      // The whole string within one line: no piece to gather.
      if (position > start)
        out.Set(text + start, position - start);
      else
        out.Empty();
      position++;
      return !out.IsEmpty();
    }
    AddPiece(start);
    if (closed)
    {
      position++;  // past the closing quote
      break;
    }
  }
  TakePiece(out);
  return !out.IsEmpty();
}

void XFILEJSON::ReadNumber(XSTRING& out, bool& isfloat)
{
  isfloat = false;
  piece.clear();
  while (More())
  {
    int start = position;
    while (position < textsize)
    {
      int characterclass = CharacterClass(text[position]);
      if (characterclass == CLASS_NUMBERSPECIAL)
        isfloat = true;
      else if (characterclass != CLASS_NUMBER)
        break;
      position++;
    }
    AddPiece(start);
    if (position < textsize)
      break;
  }
  TakePiece(out);
}

void XFILEJSON::ReadWord(XSTRING& out)
{
  piece.clear();
  while (More())
  {
    int start = position;
    while (position < textsize)
    {
      int characterclass = CharacterClass(text[position]);
      if (characterclass != CLASS_NUMBERSPECIAL && characterclass != CLASS_OTHER)
        break;
      position++;
    }
    AddPiece(start);
    if (position < textsize)
      break;
  }
  TakePiece(out);
}

namespace
{
// The common numbers read straight: an optional minus and at most nine
// digits (no overflow, so the same as the scanner's "%d"), and an optional
// minus, digits, a dot and digits (read by strtof, as the scanner's "%f"
// does). Anything else goes through the scanner.
bool PlainInteger(const XSTRING& text, int& value)
{
  const XCHAR* t = text.Get();
  uint32_t n = text.GetSize();
  uint32_t c = (n && t[0] == u'-') ? 1 : 0;
  if (c == n || n - c > 9)
    return false;
  int v = 0;
  for (uint32_t d = c; d < n; d++)
  {
    if (t[d] < u'0' || t[d] > u'9')
      return false;
    v = v * 10 + (t[d] - u'0');
  }
  value = c ? -v : v;
  return true;
}

bool PlainFloat(const XSTRING& text, float& value)
{
  const XCHAR* t = text.Get();
  uint32_t n = text.GetSize();
  char digits[48];
  if (!n || n >= sizeof(digits))
    return false;
  uint32_t c = t[0] == u'-' ? 1 : 0;
  bool dot = false;
  bool digit = false;
  for (uint32_t d = 0; d < n; d++)
  {
    XCHAR ch = t[d];
    if (ch >= u'0' && ch <= u'9')
      digit = true;
    else if (ch == u'.' && !dot && d >= c)
      dot = true;
    else if (!(d == 0 && c))
      return false;
    digits[d] = (char)ch;
  }
  if (!digit)
    return false;
  digits[n] = 0;
  value = std::strtof(digits, nullptr);
  return true;
}
}  // namespace

bool XFILEJSON::DecodeContainer(XFILEJSONOBJECT* container, bool isarray, int depth)
{
  if (depth > XFILEJSON_MAXDEPTH)
    return false;
  // The values are gathered on a stack shared by all levels and go into the
  // container at once, in storage of their number: no list grows in steps,
  // and none keeps room it does not use.
  size_t base = decoded.size();
  bool status = DecodeValues(isarray, depth);
  size_t n = decoded.size() - base;
  if (n)
  {
    XVECTOR<XFILEJSONVALUE*>& values = container->GetValues();
    uint32_t step = values.GetGrowStep();
    if (values.IsEmpty() && n < UINT32_MAX)
      values.SetGrowStep((uint32_t)n);
    for (size_t c = base; c < decoded.size(); c++)
    {
      // A value made here holds a new container, never one above it: it
      // goes in without the check of Add (one the list cannot take is
      // deleted).
      if (!XADDTOLONGLIST(values, decoded[c]))
        status = false;
    }
    values.SetGrowStep(step);
    decoded.resize(base);
  }
  return status;
}

bool XFILEJSON::DecodeValues(bool isarray, int depth)
{
  int closing = isarray ? CLASS_CLOSEARRAY : CLASS_CLOSEOBJECT;

  // An empty object or array.
  if (NextToken() == closing)
  {
    position++;
    return true;
  }

  for (;;)
  {
    XFILEJSONVALUE* value = new XFILEJSONVALUE();
    if (!isarray)
    {
      if (!FindClass(CLASS_QUOTE) || !ReadString(work))
      {
        delete value;
        return false;
      }
      value->SetName(work);
      if (NextToken() != CLASS_COLON)
      {
        delete value;
        return false;
      }
      position++;
    }

    bool keep = true;
    bool nested = true;
    switch (NextToken())
    {
      case CLASS_OPENOBJECT:
      {
        position++;
        XFILEJSONOBJECT* object = new XFILEJSONOBJECT();
        value->SetObject(object);
        nested = DecodeContainer(object, false, depth + 1);
        break;
      }
      case CLASS_OPENARRAY:
      {
        position++;
        XFILEJSONARRAY* array = new XFILEJSONARRAY();
        if (value->GetName())
          array->SetName(*value->GetName());
        value->SetArray(array);
        nested = DecodeContainer(array, true, depth + 1);
        break;
      }
      case CLASS_QUOTE:
      {
        ReadString(work);
        value->Set(work);
        break;
      }
      case CLASS_NUMBER:
      {
        bool isfloat = false;
        ReadNumber(work, isfloat);
        if (isfloat)
        {
          float f = 0.0f;
          if (!PlainFloat(work, f))
            work.UnFormat(u"%f", &f);
          value->Set(f);
        }
        else
        {
          int i = 0;
          if (!PlainInteger(work, i))
            work.UnFormat(u"%d", &i);
          value->Set(i);
        }
        break;
      }
      case CLASS_OTHER:
      {
        XSTRING word;
        ReadWord(word);
        word.ToUpperCase();
        if (word.Compare(u"TRUE") == 0)
          value->Set(true);
        else if (word.Compare(u"FALSE") == 0)
          value->Set(false);
        else
          value->SetNull();
        break;
      }
      default: keep = false; break;
    }

    if (keep)
      decoded.push_back(value);
    else
    {
      delete value;
    }
    if (!nested)
      return false;

    int token = NextToken();
    if (token == closing)
    {
      position++;
      return true;
    }
    if (token != CLASS_COMMA)
      return false;
    position++;
    if (NextToken() == closing)
    {
      position++;
      return true;
    }
  }
}

bool XFILEJSON::DecodeText()
{
  DeleteRoot();
  lineindex = -1;
  text = nullptr;
  textsize = 0;
  position = 0;
  bool status = false;
  if (FindClass(CLASS_OPENOBJECT))
  {
    position++;
    root = new XFILEJSONOBJECT();
    status = DecodeContainer(root, false, 1);
  }
  DeleteAllLines();
  work.Empty();
  piece.clear();
  piece.shrink_to_fit();
  decoded.clear();
  decoded.shrink_to_fit();
  lineindex = 0;
  text = nullptr;
  textsize = 0;
  position = 0;
  return status;
}

bool XFILEJSON::DecodeAllLines()
{
  // The lines are read in place, as one text, and given back as the scanner
  // passes them.
  return DecodeText();
}

bool XFILEJSON::DecodeBytes(int decodeformat, const uint8_t* data, int size)
{
  DeleteAllLines();
  JOINEDLINES source(*this, decodeformat, data, size, true);
  joined = &source;
  bool status = DecodeText();
  joined = nullptr;
  source.Finish();
  return status;
}

bool XFILEJSON::DecodeBuffer(int newformat, XBUFFER& buffer)
{
  SetFormat(newformat);
  if (!buffer.GetSize())
  {
    DeleteAllLines();
    DeleteRoot();
    return false;
  }
  return DecodeBytes(newformat, buffer.Get(), (int)buffer.GetSize());
}

bool XFILEJSON::EncodeContainer(XFILEJSONOBJECT* container, bool isarray, bool indent, int depth)
{
  if (!container || depth > XFILEJSON_MAXDEPTH)
    return false;

  XSTRING line;
  if (indent)
  {
    AddBlanks(line, 2 * encodingindent);
    encodingindent++;
  }
  line.Add(isarray ? u"[" : u"{");
  if (!AddLine(line))
    return false;

  XVECTOR<XFILEJSONVALUE*>& values = container->GetValues();
  for (uint32_t c = 0; c < values.GetSize(); c++)
  {
    XFILEJSONVALUE* value = values.Get(c);
    if (!value)
      continue;
    XSTRING entry;
    XSTRING margin;
    if (indent)
      AddBlanks(margin, 2 * encodingindent);
    if (isarray)
      entry.Add(margin);
    else if (value->GetName())
    {
      entry.Add(margin);
      entry.AddFormat(u"%c%s%c : ", u'"', value->GetName()->Get(), u'"');
    }

    switch (value->GetType())
    {
      case XFILEJSONVALUETYPE_NUMBER: entry.AddFormat(u"%d", value->GetValueInteger()); break;
      case XFILEJSONVALUETYPE_NUMBERSPECIAL:
        // JSON has no infinity or not-a-number (a number too large for a
        // float reads as infinity): those are written as null, the value
        // the reader makes of any such word, so the file stays JSON.
        if (std::isfinite(value->GetValueFloat()))
          entry.AddFormat(u"%f", (double)value->GetValueFloat());
        else
          entry.Add(u"null");
        break;
      case XFILEJSONVALUETYPE_STRING:
      {
        XSTRING* string = (XSTRING*)value->GetValuePointer();
        if (!string)
          return false;
        entry.AddFormat(u"%c%s%c", u'"', string->Get(), u'"');
        break;
      }
      case XFILEJSONVALUETYPE_BOOLEAN: entry.Add(value->GetValueBoolean() ? u"true" : u"false"); break;
      // Written in lower case so that every JSON reader takes it.
      case XFILEJSONVALUETYPE_NULL: entry.Add(u"null"); break;
      case XFILEJSONVALUETYPE_OBJECT:
      case XFILEJSONVALUETYPE_ARRAY:
      {
        if (HasNonBlank(entry) && !AddLine(entry))
          return false;
        bool array = value->GetType() == XFILEJSONVALUETYPE_ARRAY;
        if (!EncodeContainer((XFILEJSONOBJECT*)value->GetValuePointer(), array, indent, depth + 1))
          return false;
        entry.Empty();
        break;
      }
      default: break;
    }

    if (c + 1 < values.GetSize())
    {
      if (entry.IsEmpty())
      {
        entry.Add(margin);
        entry.Add(u",");
        if (!AddLine(entry))
          return false;
        entry.Empty();
      }
      else
        entry.Add(u",");
    }
    if (!entry.IsEmpty() && !AddLine(entry))
      return false;
  }

  line.Empty();
  if (indent)
  {
    encodingindent--;
    AddBlanks(line, 2 * encodingindent);
  }
  line.Add(isarray ? u"]" : u"}");
  return AddLine(line);
}

bool XFILEJSON::EncodeAllLines(bool indent)
{
  if (!root)
    return false;
  encodingindent = 0;
  bool status = EncodeContainer(root, false, indent, 1);
  encodingindent = 0;
  return status;
}

bool XFILEJSON::ReadAndDecodeAllLines()
{
  if (!IsOpen())
    return false;
  std::vector<uint8_t> data;
  int detected = XFILETXTFORMAT_ASCII;
  if (!ReadFileBytes(data, detected))
    return false;
  return DecodeBytes(detected, data.data(), (int)data.size());
}

bool XFILEJSON::EncodeAndWriteAllLines(bool indent)
{
  if (!IsOpen())
    return false;
  if (!file->SetPosition(0))
    return false;
  // The file is the tree alone: lines of an earlier write go first, or a
  // second write would put the document in the file twice.
  DeleteAllLines();
  if (!EncodeAllLines(indent))
    return false;
  return WriteAllFile();
}

bool XFILEJSON::EncodeAndWriteAllLines(int newformat, int type, bool indent)
{
  SetFormat(newformat);
  SetLineEndType(type);
  return EncodeAndWriteAllLines(indent);
}

XFILEJSONVALUE* XFILEJSON::FindValue(const XSTRING& name, XFILEJSONOBJECT* start)
{
  if (!start)
    start = root;
  if (!start)
    return nullptr;
  // Depth first in text order, with a stack of (container, next index).
  std::vector<std::pair<XFILEJSONOBJECT*, uint32_t>> stack;
  stack.emplace_back(start, 0u);
  while (!stack.empty())
  {
    XFILEJSONOBJECT* container = stack.back().first;
    uint32_t index = stack.back().second;
    XVECTOR<XFILEJSONVALUE*>& values = container->GetValues();
    if (index >= values.GetSize())
    {
      stack.pop_back();
      continue;
    }
    stack.back().second++;
    XFILEJSONVALUE* value = values.Get(index);
    if (!value)
      continue;
    if (value->GetType() == XFILEJSONVALUETYPE_OBJECT || value->GetType() == XFILEJSONVALUETYPE_ARRAY)
    {
      XFILEJSONOBJECT* inner = (XFILEJSONOBJECT*)value->GetValuePointer();
      if (inner)
        stack.emplace_back(inner, 0u);
      continue;
    }
    if (value->GetName() && value->GetName()->IsEqual(name))
      return value;
  }
  return nullptr;
}
