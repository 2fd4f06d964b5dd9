// XML files: arbitrary bytes through both readers, the line form (bytes split
// into lines, then decoded) and the whole-text form (read from a file). A
// tree of plain texts written without indentation reads back to a tree
// that writes the same lines. The bytes decoded straight, from a buffer
// and from a file, make the same tree as through lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/XFileXML.h"

namespace
{

// Texts the writer puts down as they are and the reader takes back as they
// were: no markers, quotes or zeros, and for names no blanks either.
bool PlainText(const XSTRING& text, bool name)
{
  const XCHAR* t = text.Get();
  for (uint32_t c = 0; c < text.GetSize(); c++)
  {
    XCHAR ch = t[c];
    if (!ch || ch == u'<' || ch == u'>' || ch == u'"' || ch == u'\'' || ch == u'&' || ch == u'=')
      return false;
    if (name && (ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'/' || ch == u'!' || ch == u'?'))
      return false;
    if (c && t[c - 1] == u'-' && ch == u'-')
      return false;
    if (c && t[c - 1] == u']' && ch == u']')
      return false;
  }
  return !name || text.GetSize();
}

// A value that is all blanks is not read as text; an empty one is no text.
bool PlainValue(const XSTRING& value)
{
  if (!PlainText(value, false))
    return false;
  const XCHAR* t = value.Get();
  bool blanksonly = value.GetSize() > 0;
  for (uint32_t c = 0; c < value.GetSize(); c++)
    blanksonly &= t[c] == u' ' || t[c] == u'\t' || t[c] == u'\r' || t[c] == u'\n';
  return !blanksonly && (value.IsEmpty() || (t[0] != u'-' && t[value.GetSize() - 1] != u'-' &&
                                             t[value.GetSize() - 1] != u']'));
}

bool PlainTree(XFILEXML& xml)
{
  for (uint32_t c = 0; c < xml.GetHeaderAttributes().GetSize(); c++)
  {
    XFILEXMLATTRIBUTE* attribute = xml.GetHeaderAttributes().Get(c);
    if (!PlainText(attribute->GetName(), true) || !PlainText(attribute->GetValue(), false) ||
        attribute->GetValue().GetSize() != (uint32_t)XSTRING::GetSize(attribute->GetValue().Get()))
      return false;
  }
  std::vector<XFILEXMLELEMENT*> pending;
  if (xml.GetRoot())
    pending.push_back(xml.GetRoot());
  while (!pending.empty())
  {
    XFILEXMLELEMENT* element = pending.back();
    pending.pop_back();
    bool normal = element->GetType() == XFILEXMLELEMENTTYPE_NORMAL;
    if ((normal && !PlainText(element->GetName(), true)) || !PlainValue(element->GetValue()))
      return false;
    for (int c = 0; c < element->GetNAttributes(); c++)
    {
      if (!PlainText(element->GetAttribute(c)->GetName(), true) ||
          !PlainText(element->GetAttribute(c)->GetValue(), false))
        return false;
    }
    for (int c = 0; c < element->GetNElements(); c++)
      pending.push_back(element->GetElement(c));
  }
  return true;
}


// Writes the tree, reads the lines back and writes again: the same lines.
void CheckRoundTrip(XFILEXML& xml)
{
  if (!PlainTree(xml) || !xml.EncodeAllLines(false))
    return;
  CheckWrittenReadsBack<XFILEXML>(xml, false);
}

}  // namespace

FUZZ_USE_PLATFORM()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1 << 18))
    return 0;
  std::string bytes((const char*)data, size);

  XFILEXML xml;
  XBUFFER buffer;
  if (size && buffer.Add(data, (unsigned)size) && xml.AddBufferLines(XFILETXTFORMAT_UTF8, buffer) &&
      xml.DecodeAllLines())
    CheckRoundTrip(xml);

  CheckSameAsLines<XFILEXML>(data + (size ? 1 : 0), size ? size - 1 : 0, size ? data[0] % 6 : 2);

  XFILEXML2 whole;
  std::string path = WriteFuzzFile("whole.xml", bytes);
  if (whole.Open(XPATH(path.c_str())))
  {
    bool decoded = whole.ReadAndDecodeAllLines();
    whole.Close();
    if (decoded)
      CheckRoundTrip(whole);
  }
  return 0;
}
