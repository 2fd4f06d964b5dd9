// DIOWEBSCRAPER and its result cache.
#include "DIOWebScraper.h"

#include <new>

#include "DIOFactory.h"
#include "DIOSync.h"
#include "DIOWebClient.h"
#include "base/XFactory.h"
#include "base/XFileJSON.h"
#include "base/XMutex.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"

namespace
{

// An attribute's text, empty when absent.
XSTRING Attribute(XFILEXMLELEMENT* element, const XCHAR* name)
{
  XSTRING value;
  if(element) element->GetValueAttribute(XSTRING(name), value);
  return value;
}

// A value element counts as required when its priority attribute is present and reads as a nonzero
// integer. For example, priority="1" makes a missing value fail its source, while priority="0" or
// no priority does not.
bool IsRequired(XFILEXMLELEMENT* value)
{
  XSTRING priority = Attribute(value, u"priority");
  return !priority.IsEmpty() && priority.ConvertToInt(0, nullptr, false) != 0;
}

}  // namespace

// The mutex stays null when no factory exists, and every lock below is built from it as it is.
// Keys and results grow ten slots at a time.
DIOWEBSCRAPERCACHE::DIOWEBSCRAPERCACHE() : mutex(nullptr)
{
  if(xfactory) mutex = xfactory->Create_Mutex();
  results.keys.SetGrowStep(10);
  results.values.SetGrowStep(10);
}

DIOWEBSCRAPERCACHE::~DIOWEBSCRAPERCACHE()
{
  DeleteAllResults();
  if(xfactory && mutex) xfactory->Delete_Mutex(mutex);
  mutex = nullptr;
}

// Ids are unique. On a duplicate id the call returns false and the result is not stored, so the
// caller still owns it. On success the cache owns both the key copy and the result, and
// DeleteAllResults deletes them.
bool DIOWEBSCRAPERCACHE::AddResult(const XSTRING& id, DIOWEBSCRAPERCACHERESULT* result)
{
  if(!result) return false;
  DIOMUTEXLOCK lock(mutex);
  for(uint32_t index = 0; index < results.GetSize(); index++)
  {
    XSTRING* key = results.GetKey(index);
    if(key && key->Compare(id) == 0) return false;
  }
  XSTRING* key = new(std::nothrow) XSTRING(id);
  if(!key) return false;
  if(!results.Add(key, result))
  {
    delete key;
    return false;
  }
  return true;
}

// The pointer stays owned by the cache and lives until DeleteAllResults. The lock covers only the
// lookup.
DIOWEBSCRAPERCACHERESULT* DIOWEBSCRAPERCACHE::GetResult(const XSTRING& id)
{
  DIOMUTEXLOCK lock(mutex);
  for(uint32_t index = 0; index < results.GetSize(); index++)
  {
    XSTRING* key = results.GetKey(index);
    if(key && key->Compare(id) == 0) return results.GetElement(index);
  }
  return nullptr;
}

// Returns false when nothing was stored. Otherwise it deletes every key and every result before
// emptying the list.
bool DIOWEBSCRAPERCACHE::DeleteAllResults()
{
  DIOMUTEXLOCK lock(mutex);
  if(results.IsEmpty()) return false;
  results.DeleteKeyContents();
  results.DeleteElementContents();
  results.DeleteAll();
  return true;
}

// The web client exists only when the data-I/O factory has an instance. Without it, Do skips every
// source.
DIOWEBSCRAPER::DIOWEBSCRAPER() : mutex(nullptr), webclient(nullptr)
{
  if(xfactory) mutex = xfactory->Create_Mutex();
  if(DIOFACTORY::GetInstance()) webclient = new(std::nothrow) DIOWEBCLIENT();
}

DIOWEBSCRAPER::~DIOWEBSCRAPER()
{
  DeleteAllValues();
  cache.DeleteAllResults();
  xml.Close();
  delete webclient;
  webclient = nullptr;
  if(xfactory && mutex) xfactory->Delete_Mutex(mutex);
  mutex = nullptr;
}

// webscraper.xml in the paths manager's folder is tried first, and namefile only when that fails.
// The decoded tree is kept after Close for Do to walk.
bool DIOWEBSCRAPER::Load(const XCHAR* namefile)
{
  XPATH folder;
  XPATHSMANAGER::GetInstance().GetPathOfSection(5, folder, true);
  if(!folder.IsEmpty()) folder.Slash_Add();

  XPATH path(folder);
  path.Add(u"webscraper.xml");
  if(!xml.Open(path, true))
  {
    if(!namefile) return false;
    path.Set(folder);
    path.Add(namefile);
    if(!xml.Open(path, true)) return false;
  }
  xml.ReadAndDecodeAllLines();
  xml.Close();
  return true;
}

// The mask is taken unchanged as the URL. False when the URL comes out empty.
bool DIOWEBSCRAPER::ChangeURL(const XCHAR* maskurl, DIOURL& url)
{
  url.Set(maskurl);
  return !url.IsEmpty();
}

// The first root child whose name attribute equals nameID is the item. Its children are sources,
// tried in order. Values are cleared once, before the first source, so values a failed source
// gathered are still there when the next one runs.
bool DIOWEBSCRAPER::Do(const XCHAR* nameID, int timeout, XSTRING* localIP)
{
  XFILEXMLELEMENT* root = xml.GetRoot();
  if(!root || !nameID) return false;

  XFILEXMLELEMENT* item = nullptr;
  for(int index = 0; index < root->GetNElements() && !item; index++)
  {
    XFILEXMLELEMENT* element = root->GetElement(index);
    if(element && Attribute(element, u"name").Compare(nameID) == 0) item = element;
  }
  if(!item) return false;

  DeleteAllValues();
  for(int index = 0; index < item->GetNElements(); index++)
  {
    XFILEXMLELEMENT* source = item->GetElement(index);
    if(!source) continue;
    DIOURL url;
    // An empty url attribute ends the whole call with false, unlike a failed or empty download,
    // which only moves on to the next source.
    if(!ChangeURL(Attribute(source, u"url").Get(), url)) return false;

    XBUFFER answer;
    if(!webclient || !webclient->Get(url, answer, u"User-Agent: Mozilla 5.0\r\n", timeout, localIP) ||
       answer.IsEmpty())
      continue;

    XSTRING format = Attribute(source, u"format");
    bool successful = false;
    if(format.Compare(u"JSON", true) == 0)
      successful = ReadJSONValues(source, answer);
    else if(format.Compare(u"HTML", true) == 0)
      successful = ReadHTMLValues(source, answer);
    // Success needs the reader to report success and at least one value to exist. A format other
    // than JSON or HTML leaves successful false.
    if(successful && !values.IsEmpty()) return true;
  }
  return false;
}

// Each child names a JSON value through namevalue. Integers and special numbers are formatted as
// text and strings are copied. Other types are skipped without failing. A missing required value
// marks failure, but the loop still gathers the rest.
bool DIOWEBSCRAPER::ReadJSONValues(XFILEXMLELEMENT* source, XBUFFER& answer)
{
  XFILEJSON* json = new(std::nothrow) XFILEJSON();
  if(!json) return false;
  json->AddBufferLines(1, answer);
  json->DecodeAllLines();
  bool successful = true;
  for(int index = 0; index < source->GetNElements(); index++)
  {
    XFILEXMLELEMENT* value = source->GetElement(index);
    if(!value) continue;
    XSTRING name = Attribute(value, u"name");
    XFILEJSONVALUE* found = json->FindValue(Attribute(value, u"namevalue"));
    if(!found)
    {
      if(IsRequired(value)) successful = false;
      continue;
    }
    XSTRING text;
    switch(found->GetType())
    {
      case XFILEJSONVALUETYPE_NUMBER: text.Format(u"%d", found->GetValueInteger()); break;
      case XFILEJSONVALUETYPE_NUMBERSPECIAL: text.Format(u"%f", (double)found->GetValueFloat()); break;
      case XFILEJSONVALUETYPE_STRING:
      {
        XSTRING* string = (XSTRING*)found->GetValuePointer();
        if(string) text.Set(*string);
        break;
      }
      default: continue;
    }
    AddValue(name, text);
  }
  delete json;
  return successful;
}

// Names and markers may hold hex escapes, which are decoded before searching. The first value
// stored under a name wins, and later ones with the same name are dropped.
bool DIOWEBSCRAPER::ReadHTMLValues(XFILEXMLELEMENT* source, XBUFFER& answer)
{
  bool successful = true;
  for(int index = 0; index < source->GetNElements(); index++)
  {
    XFILEXMLELEMENT* value = source->GetElement(index);
    if(!value) continue;
    XSTRING name = Attribute(value, u"name");
    XSTRING start = Attribute(value, u"start");
    XSTRING end = Attribute(value, u"end");
    name.DecodeHexEscapes();
    start.DecodeHexEscapes();
    end.DecodeHexEscapes();
    XSTRING text;
    if(ExtractString(start, end, &answer, false, text))
    {
      bool present = false;
      for(uint32_t position = 0; position < values.GetSize() && !present; position++)
      {
        XSTRING* key = values.GetKey(position);
        present = key && key->Compare(name) == 0;
      }
      if(!present) AddValue(name, text);
    }
    else if(IsRequired(value))
      successful = false;
  }
  return successful;
}

// On any allocation or insert failure both copies are freed. On success the list owns them.
bool DIOWEBSCRAPER::AddValue(const XCHAR* name, const XCHAR* value)
{
  XSTRING* key = new(std::nothrow) XSTRING(name);
  XSTRING* text = new(std::nothrow) XSTRING(value);
  if(!key || !text || !values.Add(key, text))
  {
    delete key;
    delete text;
    return false;
  }
  return true;
}

// The stored text is decoded in place on every call, so it changes at the first read. The pointer
// lives until DeleteAllValues.
const XCHAR* DIOWEBSCRAPER::GetValue(const XCHAR* name)
{
  if(!name) return nullptr;
  for(uint32_t index = 0; index < values.GetSize(); index++)
  {
    XSTRING* key = values.GetKey(index);
    if(!key || key->Compare(name) != 0) continue;
    XSTRING* value = values.GetElement(index);
    if(!value) return nullptr;
    value->DecodeHexEscapes();
    return value->Get();
  }
  return nullptr;
}

bool DIOWEBSCRAPER::DeleteAllValues()
{
  if(values.IsEmpty()) return false;
  values.DeleteKeyContents();
  values.DeleteElementContents();
  values.DeleteAll();
  return true;
}

// The search starts at 0, or at the buffer's position when asked. It takes the text from the end
// of the first start marker up to the next end marker. For "<b> 42 </b>" with "<b>" and "</b>",
// first is 0, after is 3 and last is 7, which gives " 42 " before the blank removal. Markers that
// touch give nothing and fail.
bool DIOWEBSCRAPER::ExtractString(const XSTRING& start, const XSTRING& end, XBUFFER* buffer,
                                  bool usebufferposition, XSTRING& output)
{
  output.Empty();
  if(!buffer || start.IsEmpty() || end.IsEmpty()) return false;
  XSTRING text;
  text.Set(*buffer);
  int from = usebufferposition ? (int)buffer->GetPosition() : 0;
  int first = text.Find(start, false, from);
  if(first == -1) return false;
  int after = first + (int)start.GetSize();
  int last = text.Find(end, false, after);
  if(last == -1 || last <= after) return false;
  text.Copy(after, last, output);
  output.DeleteCharacter(u' ', 0);
  output.DeleteCharacter(u' ', 1);
  return !output.IsEmpty();
}

// Wraps the raw strings and forwards them to the XSTRING form.
bool DIOWEBSCRAPER::ExtractString(const XCHAR* start, const XCHAR* end, XBUFFER* buffer, bool usebufferposition,
                                  XSTRING& output)
{
  return ExtractString(XSTRING(start), XSTRING(end), buffer, usebufferposition, output);
}
