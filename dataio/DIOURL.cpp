// DIOURL: splitting, prefix, escaping and slash tidying of URL text.
#include "DIOURL.h"

#include "DIOIP.h"

namespace
{

const XCHAR kPrefix[] = u"http://";
// The length of kPrefix, used to step past it.
const int kPrefixSize = 7;

int HexValue(XCHAR c)
{
  // Any other character answers -1, which keeps DecodeUnsafeCharacters from treating the escape as
  // one.
  if(c >= u'0' && c <= u'9') return c - u'0';
  if(c >= u'a' && c <= u'f') return c - u'a' + 10;
  if(c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

DIOURL::DIOURL() { Clean(); }

DIOURL::DIOURL(const XSTRING& text) : XSTRING() { Set(text); }

DIOURL::DIOURL(const XCHAR* text) : XSTRING(text) { Clean(); }

DIOURL::DIOURL(const char* text) : XSTRING(text) { Clean(); }

DIOURL::DIOURL(const XCHAR* text, int n) : XSTRING(text, n) { Clean(); }

DIOURL::DIOURL(int reserved) : XSTRING(reserved) { Empty(); }

DIOURL::~DIOURL() { Clean(); }

bool DIOURL::ResolveURL(XSTRING& ip)
{
  // A plain DIOURL never resolves; the other two ResolveURL forms call this virtual one, so they
  // resolve only through a subclass.
  ip.Empty();
  return false;
}

bool DIOURL::ResolveURL(DIOIP& ip)
{
  XSTRING text;
  if(!ResolveURL(text)) return false;
  return ip.Set(text);
}

bool DIOURL::ResolveURL()
{
  XSTRING text;
  if(!ResolveURL(text)) return false;
  return Set(text);
}

bool DIOURL::IsLocalAddress()
{
  DIOIP ip;
  // A name that does not resolve is judged as 0.0.0.0.
  if(!ResolveURL(ip)) ip.Set((uint8_t)0, 0, 0, 0);
  return ip.IsLocal();
}

bool DIOURL::GetHTTPServer(XSTRING& server, XSTRING& login, XSTRING& password) const
{
  server.Empty();
  login.Empty();
  password.Empty();
  if(IsEmpty()) return false;

  int prefix = Find(kPrefix, true);
  if(prefix != -1)
  {
    int start = prefix + kPrefixSize;
    int slash = FindCharacter(u'/', start);
    if(slash == -1)
      Copy(start, server);
    else
      Copy(start, slash, server);
  }
  // Without the prefix, or with nothing after it, the server is the text before the first '/'.
  if(server.IsEmpty())
  {
    int slash = FindCharacter(u'/');
    if(slash == -1)
      server.Set(*this);
    else
      Copy(0, slash, server);
  }
  if(server.IsEmpty()) return false;

  int at = server.FindCharacter(u'@');
  if(at != -1)
  {
    XSTRING userinfo;
    server.Copy(0, at, userinfo);
    server.DeleteCharacters(0, at + 1);
    int colon = userinfo.FindCharacter(u':');
    // With an '@' but no ':', the user part is dropped and login and password stay empty.
    if(colon != -1)
    {
      userinfo.Copy(0, colon, login);
      userinfo.Copy(colon + 1, password);
    }
  }
  return true;
}

bool DIOURL::GetHTTPResource(XSTRING& resource) const
{
  resource.Empty();
  if(IsEmpty()) return false;
  int start = Find(kPrefix, true);
  start = (start == -1) ? 0 : start + kPrefixSize;
  int slash = FindCharacter(u'/', start);
  if(slash != -1) Copy(slash, resource);
  return !resource.IsEmpty();
}

bool DIOURL::HasHTTPPrefix() const
{
  // The prefix counts only at the very start.
  return Find(kPrefix, true) == 0;
}

bool DIOURL::AddHTTPPrefix()
{
  if(IsEmpty() || HasHTTPPrefix()) return false;
  XSTRING text(kPrefix);
  text.Add(*this);
  return Set(text);
}

bool DIOURL::IsIPAddress() const
{
  const XCHAR* text = Get();
  for(uint32_t index = 0; text && index < GetSize() && text[index]; index++)
    if(!Character_IsNumber(text[index]) && text[index] != u'.') return false;
  return true;
}

bool DIOURL::AddSlash()
{
  XCHAR last = GetLastCharacter();
  if(last == u'/' || last == u'\\') return false;
  // The added slash follows the kind used most, then every backslash becomes '/', so the text ends
  // in '/' either way: "a\b" gives "a/b/".
  Add(CountCharacter(u'/') > CountCharacter(u'\\') ? u'/' : u'\\');
  ReplaceCharacter(u'\\', u'/');
  return true;
}

bool DIOURL::NormalizeSlashes()
{
  if(IsEmpty()) return false;
  ReplaceCharacter(u'\\', u'/');
  return true;
}

bool DIOURL::DeleteTrailingSlashes()
{
  XCHAR last = GetLastCharacter();
  if(IsEmpty() || (last != u'/' && last != u'\\')) return false;
  DeleteCharacter(u'\\', 1);
  DeleteCharacter(u'/', 1);
  return true;
}

bool DIOURL::IsUnsafeCharacter(XCHAR c)
{
  if((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return false;
  // Letters, digits, '-', '_', '/', '\' and '.' are the only safe characters, so a blank is
  // unsafe.
  return !(c == u'-' || c == u'_' || c == u'/' || c == u'\\' || c == u'.');
}

bool DIOURL::EscapeCharacter(XCHAR c, XSTRING& escaped)
{
  escaped.Empty();
  // 0xE9 gives "%E9"; 0x20AC gives "%20%AC".
  if(c > 0xFF) return escaped.Format(u"%%%02X%%%02X", (int)((c >> 8) & 0xFF), (int)(c & 0xFF));
  return escaped.Format(u"%%%02X", (int)c);
}

bool DIOURL::EncodeCharacters(const XCHAR* text, int size, XSTRING& out)
{
  out.Empty();
  XSTRING escaped;
  for(int index = 0; text && index < size; index++)
  {
    XCHAR c = text[index];
    bool escape = IsUnsafeCharacter(c);
    // '&' is escaped only before a blank: "a&b" keeps it, and "a& b" becomes "a%26%20b".
    if(c == u'&') escape = (index + 1 < size && text[index + 1] == u' ');
    if(!escape)
    {
      out.Add(c);
      continue;
    }
    EscapeCharacter(c, escaped);
    out.Add(escaped);
  }
  return !out.IsEmpty();
}

bool DIOURL::EncodeUnsafeCharacters(const XSTRING& text)
{
  XSTRING out;
  EncodeCharacters(text.Get(), (int)text.GetSize(), out);
  Set(out);
  return !IsEmpty();
}

bool DIOURL::EncodeUnsafeCharacters(const char* text)
{
  XSTRING string(text);
  return EncodeUnsafeCharacters(string);
}

bool DIOURL::EncodeUnsafeCharacters(const XCHAR* text)
{
  XSTRING string(text);
  return EncodeUnsafeCharacters(string);
}

bool DIOURL::EncodeUnsafeCharacters(XBUFFER& bytes)
{
  XSTRING string;
  string.Set(bytes);
  return EncodeUnsafeCharacters(string);
}

bool DIOURL::EncodeUnsafeCharacters()
{
  // The copy is needed because the Set inside the call replaces the text being read.
  XSTRING copy(*this);
  EncodeUnsafeCharacters(copy);
  return true;
}

bool DIOURL::DecodeUnsafeCharacters(XSTRING& text) const
{
  text.Empty();
  const XCHAR* source = Get();
  int size = (int)GetSize();
  for(int index = 0; source && index < size; index++)
  {
    XCHAR c = source[index];
    if(c == u'%' && index + 2 < size)
    {
      int high = HexValue(source[index + 1]);
      int low = HexValue(source[index + 2]);
      if(high >= 0 && low >= 0)
      {
        // Each escape yields one unit below 0x100, so a character escaped as two bytes decodes to
        // two units: "%20%AC" gives 0x20 and 0xAC.
        text.Add((XCHAR)(((high << 4) | low) & 0xFF));
        index += 2;
        continue;
      }
    }
    // A '+' outside an escape becomes a blank: "a+%41" gives "a A".
    text.Add(c == u'+' ? u' ' : c);
  }
  return !text.IsEmpty();
}

bool DIOURL::DecodeUnsafeCharacters()
{
  XSTRING text;
  DecodeUnsafeCharacters(text);
  Set(text);
  return !IsEmpty();
}
