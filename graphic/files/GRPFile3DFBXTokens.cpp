// The FBX reader's lines, tokens and tree: line grammar, record pools,
// array and number parsing, skipped blocks and name searches.
#include <cstring>
#include <new>

#include "GRPFile3DFBX.h"
#include "base/XDebugCtrl.h"
#include "graphic/scene/GRPMaterialLibrary.h"

namespace
{
const char* SkipBlanks(const char* p, const char* end)
{
  while (p < end && (*p == ' ' || *p == '\t')) p++;
  return p;
}

const char* FindChar(const char* p, const char* end, char c)
{
  if (p >= end) return nullptr;
  const void* found = memchr(p, c, (size_t)(end - p));
  return static_cast<const char*>(found);
}

bool Contains(const char* p, const char* end, char c) { return FindChar(p, end, c) != nullptr; }
}  // namespace

// ---- Records -------------------------------------------------------------------

void FBXData::Reset()
{
  name.Empty();
  type.Empty();
  subType.Empty();
  label.Empty();
  value.Empty();
  flag = 0;
  // Frees both number arrays and nulls them so that a pooled record reused by CreateFBXData starts
  // with no values left over from an earlier parse.
  delete doubles;
  doubles = nullptr;
  delete integers;
  integers = nullptr;
}

unsigned int FBXNode::GetUInt()
{
  // A node without a data record reads as 0, as do GetFloat and GetInt64.
  if (!data) return 0;
  return (unsigned int)data->value.ConvertToDWord(0, nullptr, false);
}

float FBXNode::GetFloat()
{
  if (!data) return 0.0f;
  return data->value.ConvertToFloat(0, nullptr, false);
}

int64_t FBXNode::GetInt64()
{
  if (!data) return 0;
  // The value is copied into a narrow buffer of at most 31 characters; any character at or above
  // 128 becomes '?', which stops the digit scan, so "12é3" yields 12.
  char buffer[32];
  int n = 0;
  const XCHAR* t = data->value.Get();
  while (t[n] && n < 31)
  {
    buffer[n] = (char)(t[n] < 128 ? t[n] : '?');
    n++;
  }
  buffer[n] = 0;
  const char* p = SkipBlanks(buffer, buffer + n);
  return GRPFILE3DFBX::ParseInt64(p, buffer + n);
}

static void ScanThree(FBXData* data, float out[3])
{
  // Components are zeroed first so that a node without data gives (0,0,0) to GetVector, GetPoint
  // and GetColor.
  out[0] = out[1] = out[2] = 0.0f;
  if (!data) return;
  data->value.UnFormat(u"%f,%f,%f", &out[0], &out[1], &out[2]);
}

GRPVECTOR FBXNode::GetVector()
{
  float v[3];
  ScanThree(data, v);
  return GRPVECTOR(v[0], v[1], v[2]);
}

GRPPOINT FBXNode::GetPoint()
{
  float v[3];
  ScanThree(data, v);
  return GRPPOINT(v[0], v[1], v[2]);
}

GRPCOLOR FBXNode::GetColor()
{
  float v[3];
  ScanThree(data, v);
  return GRPCOLOR(v[0], v[1], v[2], 1.0f);
}

bool FBXNode::GetMatrix(GRPMATRIX& matrix)
{
  // Fewer than 16 stored doubles, or none, leaves an identity matrix and returns false.
  if (!data || !data->doubles || data->doubles->GetSize() < 16)
  {
    matrix = GRPMATRIX(1);
    return false;
  }
  // The first 16 doubles go into m[0..15] in stored order; any values past 16 are ignored.
  for (int c = 0; c < 16; c++) matrix.m[c] = (float)data->doubles->GetUnchecked((uint32_t)c);
  return true;
}

FBXNode* GRPFILE3DFBX::CreateFBXNode()
{
  FBXNode* node;
  // The first GRPFILE3DFBX_POOLSIZE nodes come from the fixed pool and are Reset for reuse; later
  // ones are heap allocated and tracked in nodeoverflow. The counter keeps rising past the pool
  // size, so it counts every node handed out.
  if (nodecounter < GRPFILE3DFBX_POOLSIZE)
  {
    node = &nodepool[nodecounter];
    node->Reset();
  }
  else
  {
    node = new (std::nothrow) FBXNode();
    if (!node) return nullptr;
    if (!nodeoverflow.Add(node))
    {
      delete node;
      return nullptr;
    }
  }
  nodecounter++;
  return node;
}

FBXData* GRPFILE3DFBX::CreateFBXData()
{
  FBXData* data;
  if (datacounter < GRPFILE3DFBX_POOLSIZE)
  {
    data = &datapool[datacounter];
    data->Reset();
  }
  else
  {
    // The trace fires only once, on the first record past the pool, because datacounter increases
    // after each allocation.
    if (datacounter == GRPFILE3DFBX_POOLSIZE)
      XTRACE_PRINTCOLOR(0x84, u"----- GRPFILE3DFBX::CreateFBXData: ERROR! maximun memory overpassed! Performance slowdown");
    data = new (std::nothrow) FBXData();
    if (!data) return nullptr;
    if (!dataoverflow.Add(data))
    {
      delete data;
      return nullptr;
    }
  }
  datacounter++;
  return data;
}

bool GRPFILE3DFBX::TakeRecords(FBXNode*& node, FBXData*& data)
{
  node = CreateFBXNode();
  data = CreateFBXData();
  // If only one of the two allocations succeeds, false is returned but the counter of the one that
  // succeeded has already advanced.
  if (!node || !data) return false;
  node->data = data;
  return true;
}

void GRPFILE3DFBX::DeleteNode(FBXNode* node)
{
  if (!node) return;
  if (node->children)
  {
    // Children are freed before the node's own data and the node itself, so the whole subtree goes
    // depth first.
    for (uint32_t c = 0; c < node->children->GetSize(); c++) DeleteNode(node->children->GetUnchecked(c));
  }
  delete node->data;
  node->data = nullptr;
  delete node;
}

// ---- Ignored names -------------------------------------------------------------

void GRPFILE3DFBX::ResetIgnoredNames()
{
  // Entries are deleted and then the list emptied, so the names are rebuilt from the fixed table
  // on each reset; a failed allocation just leaves that name out.
  ignoredNames.DeleteContents();
  ignoredNames.DeleteAll();
  static const XCHAR* const fixed[] = {u"Documents", u"Definitions", u"LayerElementVisibility",
                                       u"LayerElementMaterial", u"Takes", u"Edges", u"Layer"};
  for (const XCHAR* name : fixed)
  {
    XSTRING* text = new (std::nothrow) XSTRING();
    if (!text) continue;
    text->Set(name);
    if (!ignoredNames.Add(text)) delete text;
  }
  ignoredindex = 0;
}

bool GRPFILE3DFBX::IsIgnored(const XSTRING& name)
{
  const uint32_t n = ignoredNames.GetSize();
  if (!n) return false;
  // The search starts at the last hit and wraps around, so a run of lines with the same ignored
  // name matches on the first comparison. Compare returning 0 means equal.
  if (ignoredindex >= n) ignoredindex = 0;
  for (uint32_t k = 0; k < n; k++)
  {
    const uint32_t c = (ignoredindex + k) % n;
    XSTRING* entry = ignoredNames.GetUnchecked(c);
    if (entry && !entry->Compare(name, true))
    {
      ignoredindex = c;
      return true;
    }
  }
  return false;
}

// ---- Numbers -------------------------------------------------------------------

double GRPFILE3DFBX::ParseDouble(const char* p, const char* end, const char** stop)
{
  // Blanks are skipped here, so callers need not skip them; a sign, integer digits, a fraction and
  // an exponent are read in that order, and *stop marks the first unread character.
  p = SkipBlanks(p, end);
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+'))
  {
    negative = *p == '-';
    p++;
  }
  double value = 0.0;
  while (p < end && *p >= '0' && *p <= '9') value = value * 10.0 + (*p++ - '0');
  if (p < end && *p == '.')
  {
    p++;
    double scale = 0.1;
    while (p < end && *p >= '0' && *p <= '9')
    {
      value += (*p++ - '0') * scale;
      scale *= 0.1;
    }
  }
  if (p < end && (*p == 'e' || *p == 'E'))
  {
    const char* q = p + 1;
    bool negexp = false;
    if (q < end && (*q == '-' || *q == '+'))
    {
      negexp = *q == '-';
      q++;
    }
    // An 'e' not followed by digits is not consumed: for "1.5e" the result is 1.5 and *stop points
    // at the 'e'.
    if (q < end && *q >= '0' && *q <= '9')
    {
      int exponent = 0;
      while (q < end && *q >= '0' && *q <= '9')
      {
        // Digits beyond four are still consumed but stop growing the exponent, which is then
        // clamped to 308.
        if (exponent < 1000) exponent = exponent * 10 + (*q - '0');
        q++;
      }
      if (exponent > 308) exponent = 308;
      // The power is built in steps of 1e50, then 1e8, then 10; for exponent 123: two 1e50 steps
      // leave 23, two 1e8 steps leave 7, then seven steps of 10.
      double power = 1.0;
      while (exponent >= 50)
      {
        power *= 1e50;
        exponent -= 50;
      }
      while (exponent > 7)
      {
        power *= 1e8;
        exponent -= 8;
      }
      while (exponent > 0)
      {
        power *= 10.0;
        exponent--;
      }
      value = negexp ? value / power : value * power;
      p = q;
    }
  }
  if (stop) *stop = p;
  return negative ? -value : value;
}

int64_t GRPFILE3DFBX::ParseInt64(const char* p, const char* end, const char** stop)
{
  // Unlike ParseDouble, no blanks are skipped and only '-' is accepted as a sign; a leading '+'
  // stops the parse with *stop at p.
  bool negative = false;
  if (p < end && *p == '-')
  {
    negative = true;
    p++;
  }
  // Accumulated unsigned so that an overlong number wraps instead of
  // overflowing a signed value.
  uint64_t value = 0;
  while (p < end && *p >= '0' && *p <= '9') value = value * 10u + (uint64_t)(*p++ - '0');
  if (stop) *stop = p;
  return negative ? (int64_t)(0 - value) : (int64_t)value;
}

double GRPFILE3DFBX::ParseDecimal(const char* p, const char* end)
{
  // Reads only an optional '-', integer digits and a fraction; no blanks, '+' or exponent are
  // accepted.
  bool negative = false;
  if (p < end && *p == '-')
  {
    negative = true;
    p++;
  }
  double value = 0.0;
  while (p < end && *p >= '0' && *p <= '9') value = value * 10.0 + (*p++ - '0');
  if (p < end && *p == '.')
  {
    p++;
    double scale = 0.1;
    while (p < end && *p >= '0' && *p <= '9')
    {
      value += (*p++ - '0') * scale;
      scale *= 0.1;
    }
  }
  return negative ? -value : value;
}

// ---- Lines ---------------------------------------------------------------------

bool GRPFILE3DFBX::NextLine()
{
  // Once past the last line, currentline stays clamped at nlines, so repeated calls keep returning
  // false instead of running further.
  currentline++;
  if (currentline >= nlines)
  {
    currentline = nlines;
    return false;
  }
  return true;
}

void GRPFILE3DFBX::SetField(XSTRING& field, const char* begin, const char* end)
{
  // A null or empty range empties the field; otherwise the bytes are converted as UTF-8 using
  // their exact length.
  if (!begin || !end || end <= begin)
  {
    field.Empty();
    return;
  }
  field.ConvertFromUTF8(reinterpret_cast<const unsigned char*>(begin), (int)(end - begin));
}

void GRPFILE3DFBX::SkipArray()
{
  // Advances to the line holding the closing brace, never past the last line.
  while (NextLine())
  {
    UpdateProgress();
    // The current line is not checked; the search starts on the next one, and stops at the first
    // line holding a '}', whatever its nesting.
    if (Contains(LineStart(currentline), LineEnd(currentline), '}')) return;
  }
}

void GRPFILE3DFBX::SkipBlock()
{
  // Iterative form of the nested skip: a deep nesting cannot exhaust the
  // stack.
  int open = 1;
  while (NextLine())
  {
    const char* s = LineStart(currentline);
    const char* e = LineEnd(currentline);
    const bool opens = Contains(s, e, '{');
    const bool closes = Contains(s, e, '}');
    if (opens && !closes)
      open++;
    else if (closes && !opens)
    {
      if (--open == 0) return;
    }
  }
}

template <typename T, typename P>
XVECTOR<T>* GRPFILE3DFBX::ReadArray(unsigned int count, P parse)
{
  XVECTOR<T>* vector = new (std::nothrow) XVECTOR<T>();
  if (!vector) return nullptr;
  vector->SetAllowDuplicates(true);
  // A count larger than the rest of the text can hold is not trusted for the
  // reservation: every value needs at least one character and a comma.
  const size_t after = currentline >= 0 && currentline < nlines ? lines[(size_t)currentline].second : 0;
  const size_t remaining = (after < text.size() ? text.size() - after : 0) / 2 + 1;
  vector->SetGrowStep(count ? (uint32_t)(count < remaining ? count : remaining) : 1);

  if (!NextLine())
  {
    parseerror = true;
    return vector;
  }
  UpdateProgress();
  const char* p = LineStart(currentline);
  const char* e = LineEnd(currentline);
  // The first line starts after "a:" and its blank.
  const char* colon = FindChar(p, e, ':');
  // The prefix up to the colon is dropped only when no comma comes before the colon, so a first
  // line that starts directly with values keeps them.
  if (colon && !FindChar(p, colon, ',')) p = colon + 1;

  while (vector->GetSize() < count)
  {
    p = SkipBlanks(p, e);
    if (p >= e)
    {
      if (!NextLine())
      {
        parseerror = true;
        break;
      }
      UpdateProgress();
      p = LineStart(currentline);
      e = LineEnd(currentline);
      continue;
    }
    // Stepping back one line lets the caller read this brace line again, so it closes the block
    // there.
    if (*p == '}')
    {
      // The array closed before its count was reached.
      parseerror = true;
      currentline--;
      break;
    }
    const char* stop = p;
    T value = parse(p, e, &stop);
    // A parser that consumed nothing marks the data as broken; a comma is then searched for after
    // the value, so anything between a value and its comma is ignored.
    if (stop == p)
    {
      // Not a number: the data is broken.
      parseerror = true;
      break;
    }
    if (!vector->Add(value)) break;
    const char* comma = FindChar(stop, e, ',');
    p = comma ? comma + 1 : e;
  }

  // On an error the partly filled vector is still returned; callers check parseerror and own the
  // vector.
  if (parseerror) return vector;
  // Steps to the closing brace (values past the count are not read); the
  // caller's next line is the one after it.
  if (!Contains(LineStart(currentline), LineEnd(currentline), '}')) SkipArray();
  return vector;
}

XVECTOR<double>* GRPFILE3DFBX::ReadDoubleArray(unsigned int count)
{
  return ReadArray<double>(count, [](const char* p, const char* e, const char** stop) { return ParseDouble(p, e, stop); });
}

XVECTOR<int64_t>* GRPFILE3DFBX::ReadIntegerArray(unsigned int count)
{
  return ReadArray<int64_t>(count, [](const char* p, const char* e, const char** stop) {
    // ParseInt64 does not skip blanks itself, so the lambda does; ParseDouble already skips them.
    const char* q = SkipBlanks(p, e);
    int64_t v = ParseInt64(q, e, stop);
    return v;
  });
}

// ---- Grammar -------------------------------------------------------------------

bool GRPFILE3DFBX::ParseBlock(FBXNode* parent)
{
  parseblockcalls++;
  if (!parent) return false;

  if (parent->data)
  {
    // The value converted to a number is mapped to this record's label, so ids met later can be
    // resolved to names.
    const uint64_t id = parent->data->value.ConvertToQWord(0, nullptr, true);
    idLabels.Add(id, &parent->data->label);
    if (IsIgnored(parent->data->name))
    {
      // For an ignored block named Material, an existing library material with the same label is
      // registered under the block's id before the block is skipped.
      if (!parent->data->name.Compare(u"Material"))
      {
        GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
        GRPMATERIAL* material = library ? library->FindMaterial(parent->data->label) : nullptr;
        if (material)
        {
          materials.Set(id, material);
          objectKinds.Set(id, 13);
        }
      }
      SkipBlock();
      // Returning false tells the caller not to add this node to its children; its pool records
      // stay consumed.
      return false;
    }
  }

  if (!parent->children)
  {
    parent->children = new (std::nothrow) XVECTOR<FBXNode*>();
    if (!parent->children) return false;
    parent->children->SetAllowDuplicates(true);
    parent->children->SetGrowStep(10);
  }
  // A parent without data, such as the root, gets an empty record so the code below can always
  // reach parent->data.
  if (!parent->data)
  {
    parent->data = CreateFBXData();
    if (!parent->data) return false;
  }

  // Nesting is bounded so that a hostile file cannot exhaust the stack.
  if (depth > 256)
  {
    parseerror = true;
    SkipBlock();
    return false;
  }

  while (true)
  {
    // Running out of lines ends the block as if it had closed; a line whose first non-blank
    // character is '}' closes it, and lines starting with ';' are skipped.
    if (!NextLine()) return true;
    const char* line = LineStart(currentline);
    const char* end = LineEnd(currentline);
    const char* first = SkipBlanks(line, end);
    if (first >= end) continue;
    if (*first == '}') return true;
    if (*first == ';') continue;

    const char* s = first;
    const char* colon = FindChar(s, end, ':');
    // Without a colon the name range is empty; the '*' and '{' are only looked for after the colon
    // when there is one.
    const char* nameend = colon ? colon : s;

    const char* star = colon ? FindChar(colon, end, '*') : nullptr;
    const char* brace = colon ? FindChar(colon, end, '{') : FindChar(s, end, '{');

    if (star)
    {
      // An array header such as "Vertices: *24 {" takes its name from before the colon and its
      // count from between '*' and the next blank; a header with no blank after the count is
      // skipped.
      const char* blank = FindChar(star, end, ' ');
      if (!blank) continue;
      FBXNode* node;
      FBXData* data;
      if (!TakeRecords(node, data)) return false;
      SetField(data->name, s, nameend);
      SetField(data->value, star + 1, blank);
      const int64_t declared = ParseInt64(star + 1, blank);
      // A count that is zero, negative or not below 0x7FFFFFFF becomes 0, so the array reads no
      // values and just steps to its closing brace.
      const unsigned int count = declared > 0 && declared < 0x7FFFFFFF ? (unsigned int)declared : 0;
      if (!parent->children->Add(node)) return false;

      // Bits 0x03 of loadflags enable the rules with condition 1 and bit 0x100 enables those with
      // condition 2.
      const bool geometry = (loadflags & 0x03) != 0;
      const bool deformers = (loadflags & 0x100) != 0;
      struct ARRAYRULE
      {
        const XCHAR* name;
        int kind;  // 1 decimal, 2 integer, 0 none
        int condition;  // 0 always, 1 geometry, 2 deformers, 3 never
      };
      static const ARRAYRULE rules[] = {
          {u"KeyValueFloat", 1, 0}, {u"KeyTime", 2, 0},       {u"Normals", 1, 1},       {u"KeyAttrFlags", 2, 0},
          {u"KeyAttrDataFloat", 2, 0}, {u"KeyAttrRefCount", 2, 0}, {u"Vertices", 1, 1},  {u"NormalsW", 1, 1},
          {u"UV", 1, 1},            {u"PolygonVertexIndex", 2, 1}, {u"Binormals", 1, 1}, {u"Tangents", 1, 1},
          {u"Edges", 0, 3},         {u"UVIndex", 2, 1},       {u"Matrix", 1, 0},        {u"Weights", 1, 2},
          {u"Indexes", 2, 1},       {u"Transform", 1, 2},     {u"TransformLink", 1, 2},
      };
      const ARRAYRULE* rule = nullptr;
      for (const ARRAYRULE& r : rules)
      {
        if (!data->name.Compare(r.name))
        {
          rule = &r;
          break;
        }
      }
      if (!rule)
      {
        // An unknown array name skips the whole braced block, while a known array that is not
        // wanted goes through SkipArray below; either way the node stays in the tree with its name
        // and count.
        SkipBlock();
        continue;
      }
      bool read = false;
      switch (rule->condition)
      {
        case 0: read = true; break;
        case 1: read = geometry; break;
        case 2: read = deformers; break;
        default: read = false; break;
      }
      if (!read)
      {
        SkipArray();
        continue;
      }
      // Kind 1 reads doubles and every other kind reads integers; kind 0 never gets here because
      // its only rule has condition 3.
      if (rule->kind == 1)
      {
        data->doubles = ReadDoubleArray(count);
        if (!data->doubles) return false;
      }
      else
      {
        data->integers = ReadIntegerArray(count);
        if (!data->integers) return false;
      }
      // An array with a broken or short value list aborts the whole parse here, not just this
      // array.
      if (parseerror)
      {
        XTRACE_PRINTCOLOR(0x84, u"FBX: Error, array %s on line %d holds fewer values than its count %u", data->name.Get(),
                          currentline, count);
        return false;
      }
      continue;
    }

    if (!brace)
    {
      if (!colon) continue;
      FBXNode* node;
      FBXData* data;
      const ptrdiff_t c = colon - s;
      if (c == 1 && *s == 'P')
      {
        if (!TakeRecords(node, data)) return false;
        const char* q[10];
        int nq = 0;
        // Up to ten quote positions after the colon are collected; each pair gives one field in
        // turn: name, type, subType, label, value.
        for (const char* p = colon; p < end && nq < 10; p++)
          if (*p == '"') q[nq++] = p;
        if (nq >= 2) SetField(data->name, q[0] + 1, q[1]);
        if (nq >= 4) SetField(data->type, q[2] + 1, q[3]);
        if (nq >= 6) SetField(data->subType, q[4] + 1, q[5]);
        if (nq >= 8) SetField(data->label, q[6] + 1, q[7]);
        // For 'P: "Lcl Translation", "Lcl Translation", "", "A",1,2,3' there are eight quotes, so
        // the value is taken from the comma after the label, giving "1,2,3"; a quoted value needs
        // nine or ten quotes.
        if (nq >= 9)
          SetField(data->value, q[8] + 1, nq >= 10 ? q[9] : end);
        else if (nq >= 7)
        {
          const char* comma = FindChar(q[6], end, ',');
          if (comma) SetField(data->value, comma + 1, end);
        }
        if (!parent->children->Add(node)) return false;
      }
      else if (c == 1 && *s == 'C')
      {
        if (!TakeRecords(node, data)) return false;
        const char* b = FindChar(s, end, ' ');
        const char* k1 = b ? FindChar(b, end, ',') : nullptr;
        const char* k2 = k1 ? FindChar(k1 + 1, end, ',') : nullptr;
        const char* k3 = k2 ? FindChar(k2 + 1, end, ',') : nullptr;
        const char* k4 = k3 ? FindChar(k3 + 1, end, ',') : nullptr;
        // For 'C: "OO",123,456' the name skips the blank and opening quote and drops the closing
        // quote, giving "OO", value "123" and label "456".
        if (b && k1 && b + 2 < k1 - 1) SetField(data->name, b + 2, k1 - 1);
        if (k1 && k2) SetField(data->value, k1 + 1, k2);
        if (k2)
        {
          if (!k3)
            SetField(data->label, k2 + 1, end);
          else
          {
            SetField(data->label, k2 + 1, k3);
            const char* e = k4 ? k4 : end;
            // With a fourth field, as in 'C: "OP",1,2, "Prop"', the type starts three characters
            // past the third comma (comma, blank, quote) and drops the last character, giving
            // "Prop".
            if (k3 + 3 < e - 1) SetField(data->type, k3 + 3, e - 1);
          }
        }
        if (!parent->children->Add(node)) return false;
      }
      else
      {
        if (!TakeRecords(node, data)) return false;
        SetField(data->name, s, nameend);
        // The value starts two characters past the colon, skipping the colon and one blank, and
        // runs to the line end.
        if (colon + 2 <= end) SetField(data->value, colon + 2, end);
        if (!parent->children->Add(node)) return false;
      }
      continue;
    }

    // A block opening.
    FBXNode* node;
    FBXData* data;
    if (!TakeRecords(node, data)) return false;
    SetField(data->name, s, nameend);
    const char* blank = FindChar(s, end, ' ');
    // For 'Model: "Model::Box", "Mesh" {' the value is "Model::Box" and the label "Mesh"; without
    // a quote after the blank, 'Model: 123, "Model::Box", "Mesh" {' gives value "123", label
    // "Model::Box" and subType "Mesh".
    if (blank && blank + 1 < end && blank[1] == '"')
    {
      const char* q1 = blank + 1;
      const char* q2 = FindChar(q1 + 1, end, '"');
      if (q2)
      {
        SetField(data->value, q1 + 1, q2);
        const char* q3 = FindChar(q2 + 1, end, '"');
        const char* q4 = q3 ? FindChar(q3 + 1, end, '"') : nullptr;
        if (q3 && q4) SetField(data->label, q3 + 1, q4);
      }
    }
    else if (blank)
    {
      const char* comma = FindChar(blank, end, ',');
      if (comma)
      {
        SetField(data->value, blank + 1, comma);
        const char* q1 = FindChar(comma, end, '"');
        const char* q2 = q1 ? FindChar(q1 + 1, end, '"') : nullptr;
        if (q1 && q2)
        {
          SetField(data->label, q1 + 1, q2);
          const char* q3 = FindChar(q2 + 1, end, '"');
          const char* q4 = q3 ? FindChar(q3 + 1, end, '"') : nullptr;
          if (q3 && q4) SetField(data->subType, q3 + 1, q4);
        }
      }
    }
    depth++;
    const bool kept = ParseBlock(node);
    depth--;
    if (parseerror) return false;
    // A child block is added only if its parse returned true, so ignored blocks are left out of
    // the tree.
    if (kept && !parent->children->Add(node)) return false;
  }
}

// ---- Searches ------------------------------------------------------------------

static bool NameEquals(FBXNode* node, const XCHAR* text, int length, bool ignorecase)
{
  // Compare returns 0 on a match, so the node's name must equal the first length characters given.
  return node && node->data && !node->data->name.Compare(text, length, ignorecase);
}

bool GRPFILE3DFBX::FindNode(const XCHAR* text, int length, FBXNode** out)
{
  if (out) *out = nullptr;
  return FindNodeRecursive(text, length, root, out, false);
}

bool GRPFILE3DFBX::FindNodeRecursive(const XCHAR* text, int length, FBXNode* start, FBXNode** out, bool ignorecase)
{
  if (!start || !out) return false;
  // The start node itself is tested first; children are then searched depth first, beginning at
  // its cursor and wrapping around.
  if (NameEquals(start, text, length, ignorecase))
  {
    *out = start;
    return true;
  }
  if (!start->children) return false;
  const uint32_t n = start->children->GetSize();
  if (start->cursor > n) start->cursor = 0;
  for (uint32_t k = 0; k < n; k++)
  {
    const uint32_t c = (start->cursor + k) % n;
    if (FindNodeRecursive(text, length, start->children->GetUnchecked(c), out, ignorecase))
    {
      // Leaving the cursor just after the found child makes a repeated search from this node begin
      // with the next sibling, so repeated calls can step through several matches; a cursor equal
      // to the count still works because of the modulo.
      start->cursor = c + 1;
      return true;
    }
  }
  return false;
}

bool GRPFILE3DFBX::FindChild(const XCHAR* text, int length, FBXNode* node, FBXNode** out, bool ignorecase)
{
  if (!node || !out) return false;
  if (NameEquals(node, text, length, ignorecase))
  {
    *out = node;
    return true;
  }
  if (!node->children) return false;
  const uint32_t n = node->children->GetSize();
  if (node->cursor > n) node->cursor = 0;
  for (uint32_t k = 0; k < n; k++)
  {
    const uint32_t c = (node->cursor + k) % n;
    FBXNode* child = node->children->GetUnchecked(c);
    // Only direct children are compared, not grandchildren, using the same rotating cursor as
    // FindNodeRecursive.
    if (NameEquals(child, text, length, ignorecase))
    {
      *out = child;
      node->cursor = c + 1;
      return true;
    }
  }
  return false;
}

bool GRPFILE3DFBX::FindNodeIf(FBXNode* start, FBXNodePredicate* predicate, FBXNode** out)
{
  if (!start || !predicate || !out) return false;
  // A Test result of 0 counts as a match; a node without data is not tested, but its children are
  // still searched.
  if (start->data && predicate->Test(start) == 0)
  {
    *out = start;
    return true;
  }
  if (!start->children) return false;
  // Children are visited from last to first, so with several matches the deepest hit in the last
  // branch is found first.
  for (uint32_t c = start->children->GetSize(); c > 0; c--)
    if (FindNodeIf(start->children->GetUnchecked(c - 1), predicate, out)) return true;
  return false;
}

static int TextLength(const XCHAR* text)
{
  // A null text counts as length 0.
  int n = 0;
  while (text && text[n]) n++;
  return n;
}

bool GRPFILE3DFBX::Find(const XCHAR* name, FBXNode* start, FBXNode** out, bool ignorecase)
{
  // The output is cleared before searching, so a failed search leaves it null; Child does the
  // same.
  if (out) *out = nullptr;
  return FindNodeRecursive(name, TextLength(name), start, out, ignorecase);
}

bool GRPFILE3DFBX::Child(const XCHAR* name, FBXNode* node, FBXNode** out, bool ignorecase)
{
  if (out) *out = nullptr;
  return FindChild(name, TextLength(name), node, out, ignorecase);
}

void GRPFILE3DFBX::DumpNode(FBXNode* node, unsigned int level)
{
  if (!node) return;
  XSTRING indent;
  // Each level indents by two spaces.
  for (unsigned int c = 0; c < level; c++) indent.Add(u"  ");
  if (node->data)
  {
    XSTRING line;
    line.Set(indent);
    line.Add(node->data->name);
    line.Add(u" Type:");
    line.Add(node->data->type);
    line.Add(u" Label:");
    line.Add(node->data->label);
    line.Add(u" Value:");
    line.Add(node->data->value);
    XTRACE_PRINTCOLOR(0x80, u"%s", line.Get());
    XSTRING numbers;
    // Integers are printed cast to unsigned, so negative indices show as large numbers; an empty
    // line is printed when a node has no integers or no doubles.
    if (node->data->integers)
      for (uint32_t c = 0; c < node->data->integers->GetSize(); c++)
        numbers.AddFormat(u"%u,", (unsigned int)node->data->integers->GetUnchecked(c));
    XTRACE_PRINTCOLOR(0x80, u"%s", numbers.Get());
    numbers.Empty();
    if (node->data->doubles)
      for (uint32_t c = 0; c < node->data->doubles->GetSize(); c++)
        numbers.AddFormat(u"%f,", node->data->doubles->GetUnchecked(c));
    XTRACE_PRINTCOLOR(0x80, u"%s", numbers.Get());
  }
  if (node->children)
  {
    XTRACE_PRINTCOLOR(0x80, u"%s{", indent.Get());
    for (uint32_t c = 0; c < node->children->GetSize(); c++) DumpNode(node->children->GetUnchecked(c), level + 1);
    XTRACE_PRINTCOLOR(0x80, u"%s}", indent.Get());
  }
}
