// HTTP header lines: reading, writing, the status and request lines, the
// response writer with its MIME and reason tables.
#include "DIOWebHeader.h"

#include <new>

#include "DIOStream.h"
#include "base/XSleep.h"
#include "base/XTimer.h"

namespace
{

struct MIMEENTRY
{
  const XCHAR* extension;
  const XCHAR* type;
};

const MIMEENTRY kMIMETypes[] = {
    {u".htm", u"text/html"},        {u".exe", u"application/octet-stream"}, {u".gif", u"image/gif"},
    {u".jpg", u"image/jpeg"},       {u".jpeg", u"image/jpeg"},              {u".wav", u"audio/x-wav"},
    {u".mp3", u"audio/mp3"},        {u".gz", u"application/x-gzip"},        {u".mpg", u"video/mpeg"},
    {u".pdf", u"application/pdf"},  {u".avi", u"video/x-msvideof"},         {u".css", u"text/css"},
    {u".json", u"application/json"}};

struct REASONENTRY
{
  int status;
  const XCHAR* text;
};

const REASONENTRY kReasons[] = {{100, u"Continue"},
                                {101, u"Switching Protocols"},
                                {200, u"OK"},
                                {201, u"Created"},
                                {202, u"Accepted"},
                                {203, u"Non-Authoritative Information"},
                                {204, u"No Content"},
                                {205, u"Reset Content"},
                                {206, u"Partial Content"},
                                {300, u"Multiple Choices"},
                                {301, u"Moved Permanently"},
                                {302, u"Found"},
                                {303, u"See Other"},
                                {304, u"Not Modified"},
                                {305, u"Use Proxy"},
                                {306, u"(Unused)"},
                                {307, u"Temporary Redirect"},
                                {400, u"Bad Request"},
                                {401, u"Unauthorized"},
                                {402, u"Payment Required"},
                                {403, u"Forbidden"},
                                {404, u"Not Found"},
                                {405, u"Method Not Allowed"},
                                {406, u"Not Acceptable"},
                                {407, u"Proxy Authentication Required"},
                                {408, u"Request Timeout"},
                                {409, u"Conflict"},
                                {410, u"Gone"},
                                {411, u"Length Required"},
                                {412, u"Precondition Failed"},
                                {413, u"Request Entity Too Large"},
                                {414, u"Request-URI Too Long"},
                                {415, u"Unsupported Media Type"},
                                {416, u"Requested Range Not Satisfiable"},
                                {417, u"Expectation Failed"},
                                {500, u"Internal Server Error"},
                                {501, u"Not Implemented"},
                                {502, u"Bad Gateway"},
                                {503, u"Service Unavailable"},
                                {504, u"Gateway Timeout"},
                                {505, u"HTTP Version Not Supported"}};

// The outcome of taking one header line from a stream's input.
enum HEADERLINE
{
  HEADERLINE_NONE,     // no whole line yet
  HEADERLINE_TAKEN,    // a line was taken
  HEADERLINE_REFUSED   // a line longer than the cap, or no memory for it
};

// Takes one line from the front of the stream's input. A line ends at LF,
// at CR LF, or at a CR followed by another byte; a CR that is the last byte
// buffered may still be followed by its LF, so it ends the line only once
// the peer has closed. After the close the bytes left without an end make
// the last line.
HEADERLINE TakeLine(DIOSTREAM* stream, bool closed, XSTRING& line)
{
  XBUFFER* input = stream->GetInXBuffer();
  if(!input) return HEADERLINE_NONE;
  unsigned int length = 0;
  unsigned int taken = 0;
  input->SetBlocked(true);
  unsigned int size = input->GetSize();
  const unsigned char* data = input->Get();
  for(unsigned int index = 0; data && index < size; index++)
  {
    if(data[index] == 0x0A)
      taken = index + 1;
    else if(data[index] == 0x0D)
    {
      if(index + 1 < size)
        taken = index + ((data[index + 1] == 0x0A) ? 2 : 1);
      else if(closed)
        taken = index + 1;
    }
    else
      continue;
    length = index;
    break;
  }
  if(!taken && closed) length = taken = size;
  input->SetBlocked(false);

  if(!taken) return (size > DIOWEBHEADER_MAXLINESIZE) ? HEADERLINE_REFUSED : HEADERLINE_NONE;
  if(length > DIOWEBHEADER_MAXLINESIZE) return HEADERLINE_REFUSED;
  unsigned char* bytes = new(std::nothrow) unsigned char[taken];
  if(!bytes) return HEADERLINE_REFUSED;
  bool whole = stream->Read(bytes, taken) == taken;
  if(whole) line.Set(bytes, (int)length);
  delete[] bytes;
  return whole ? HEADERLINE_TAKEN : HEADERLINE_REFUSED;
}

// Reads the decimal digits at the start of the text into value; past 64
// bits the value stays at the largest one. Returns the number of digits.
int ReadDecimal(const XCHAR* text, uint64_t& value)
{
  value = 0;
  int digits = 0;
  for(; text && text[digits] >= u'0' && text[digits] <= u'9'; digits++)
  {
    uint64_t digit = (uint64_t)(text[digits] - u'0');
    value = (value > (UINT64_MAX - digit) / 10) ? UINT64_MAX : value * 10 + digit;
  }
  return digits;
}

}  // namespace

DIOWEBHEADER::~DIOWEBHEADER()
{
  DeleteAllLines();
}

bool DIOWEBHEADER::Read(DIOSTREAM* stream, XTIMER* timer, int timeout)
{
  if(!stream || !timer) return false;
  DeleteAllLines();
  timer->Reset();
  XSTRING line;
  for(;;)
  {
    // The worker has put every byte it received into the input before it
    // reports the connection gone, so the status is taken first.
    bool closed = !stream->IsConnected();
    HEADERLINE taken = TakeLine(stream, closed, line);
    if(taken == HEADERLINE_TAKEN)
    {
      if(line.IsEmpty()) break;
      if(lines.GetSize() >= DIOWEBHEADER_MAXLINES || !AddLine(line))
      {
        DeleteAllLines();
        return false;
      }
      continue;
    }
    // A broken connection or the end of the time leaves the header
    // incomplete; an orderly close ends it with the lines that came.
    bool incomplete = (taken == HEADERLINE_REFUSED) ||
                      (closed && stream->GetLastDIOError() != DIOSTREAMERROR_NONE) ||
                      (!closed && timeout && timer->GetMeasureSeconds() > (uint32_t)timeout);
    if(incomplete)
    {
      DeleteAllLines();
      return false;
    }
    if(closed) break;
    if(xsleep) xsleep->MilliSeconds(1);
  }
  return !lines.IsEmpty();
}

bool DIOWEBHEADER::Write(DIOSTREAM* stream, int timeout)
{
  if(!stream) return false;
  for(uint32_t index = 0; index < lines.GetSize(); index++)
  {
    XSTRING* line = lines.Get(index);
    if(!line) continue;
    stream->WriteStr(*line);
    stream->WriteStr("\r\n");
  }
  stream->WriteStr("\r\n");
  stream->WaitToFlushOutXBuffer(timeout);
  return stream->IsConnected();
}

bool DIOWEBHEADER::AddLine(const XCHAR* line)
{
  XSTRING* copy = new(std::nothrow) XSTRING(line);
  if(!copy) return false;
  if(!lines.Add(copy))
  {
    delete copy;
    return false;
  }
  return true;
}

bool DIOWEBHEADER::AddLine(XSTRING& line)
{
  return AddLine(line.Get());
}

const XCHAR* DIOWEBHEADER::GetFieldValue(const XCHAR* field)
{
  if(!field || !field[0]) return nullptr;
  int length = XSTRING::GetSize(field);
  for(uint32_t index = 0; index < lines.GetSize(); index++)
  {
    XSTRING* line = lines.Get(index);
    if(!line) continue;
    int found = line->Find(field, true);
    if(found == -1) continue;
    // The character after the field (the colon) is skipped; a line that ends
    // right at the field gives its empty end.
    int value = found + length + 1;
    if(value > (int)line->GetSize()) value = (int)line->GetSize();
    return line->Get() + value;
  }
  return nullptr;
}

const XCHAR* DIOWEBHEADER::GetNamedFieldValue(const XCHAR* name)
{
  if(!name || !name[0]) return nullptr;
  int length = XSTRING::GetSize(name);
  for(uint32_t index = 0; index < lines.GetSize(); index++)
  {
    XSTRING* line = lines.Get(index);
    if(!line || (int)line->GetSize() <= length || line->Get()[length] != u':') continue;
    XSTRING field;
    line->Copy(0, length, field);
    if(field.Compare(name, true) != 0) continue;
    const XCHAR* value = line->Get() + length + 1;
    while(*value == u' ' || *value == u'\t') value++;
    return value;
  }
  return nullptr;
}

bool DIOWEBHEADER::GetContentLength(uint64_t& length)
{
  length = 0;
  const XCHAR* value = GetNamedFieldValue(u"Content-Length");
  if(!value) return false;
  int digits = ReadDecimal(value, length);
  const XCHAR* after = value + digits;
  while(*after == u' ' || *after == u'\t') after++;
  if(digits && !*after) return true;
  length = 0;
  return false;
}

bool DIOWEBHEADER::DeleteAllLines()
{
  if(lines.IsEmpty()) return false;
  lines.DeleteContents();
  lines.DeleteAll();
  return true;
}

bool DIOWEBHEADERSERVER::ParseStatusLine(int& major, int& minor, int& status, XSTRING* rest)
{
  major = minor = status = 0;
  XSTRING* line = lines.Get(0);
  if(!line || line->IsEmpty()) return false;
  XSTRING text;
  line->UnFormat(u"HTTP/%d.%d %d %s", &major, &minor, &status, &text);
  // The code is the word after the first blank, only digits, from 100 to
  // 599; anything else (a sign, a number that would wrap) is no status.
  if(status)
  {
    int first = line->FindCharacter(u' ');
    uint64_t code = 0;
    int digits = (first == -1) ? 0 : ReadDecimal(line->Get() + first + 1, code);
    XCHAR after = digits ? line->Get()[first + 1 + digits] : u'x';
    status = (digits && (after == 0 || after == u' ') && code >= 100 && code <= 599) ? (int)code : 0;
  }
  if(rest)
  {
    // The whole rest of the line after the code, blanks inside included.
    rest->Empty();
    int first = line->FindCharacter(u' ');
    int second = (first == -1) ? -1 : line->FindCharacter(u' ', first + 1);
    if(second != -1) line->Copy(second + 1, *rest);
  }
  return true;
}

int DIOWEBHEADERSERVER::GetMajorVersion()
{
  int major, minor, status;
  ParseStatusLine(major, minor, status, nullptr);
  return major;
}

int DIOWEBHEADERSERVER::GetMinorVersion()
{
  int major, minor, status;
  ParseStatusLine(major, minor, status, nullptr);
  return minor;
}

int DIOWEBHEADERSERVER::GetResult()
{
  int major, minor, status;
  ParseStatusLine(major, minor, status, nullptr);
  return status;
}

bool DIOWEBHEADERSERVER::GetResultString(XSTRING& text)
{
  int major, minor, status;
  if(!ParseStatusLine(major, minor, status, &text)) return false;
  return !text.IsEmpty();
}

bool DIOWEBHEADERSERVER::GetReasonPhrase(int status, XSTRING& text)
{
  text.Empty();
  for(const REASONENTRY& entry : kReasons)
    if(entry.status == status) return text.Set(entry.text);
  return false;
}

const XCHAR* DIOWEBHEADERSERVER::GetMIMEType(const XSTRING& resource)
{
  for(const MIMEENTRY& entry : kMIMETypes)
    if(resource.Find(entry.extension, true) != -1) return entry.type;
  return (resource.FindCharacter(u'.') != -1) ? u"application/octet-stream" : u"text/html";
}

bool DIOWEBHEADERSERVER::Create(XSTRING* resource, int major, int minor, int status, int contentlength,
                                XSTRING* etag, bool unauthorised)
{
  XSTRING line;
  line.Format(u"HTTP/%d.%d %d ", major, minor, status);
  XSTRING reason;
  if(unauthorised)
    line.Add(u"Unauthorised");
  else if(GetReasonPhrase(status, reason))
    line.Add(reason);
  AddLine(line);
  if(unauthorised) AddLine(u"WWW-Authenticate: Basic");
  line.Format(u"Server: %s", u"QOR Web Server v1.5");
  AddLine(line);
  if(status != 404 && resource)
  {
    line.Set(u"Content-Type: ");
    line.Add(GetMIMEType(*resource));
    AddLine(line);
    if(contentlength != -1)
    {
      line.Format(u"Content-Length: %d", contentlength);
      AddLine(line);
    }
  }
  if(etag && !etag->IsEmpty())
  {
    line.Format(u"ETag: \"%s\"", etag->Get());
    AddLine(line);
    AddLine(u"Cache-Control: no-cache");
    AddLine(u"Pragma: cache");
  }
  else
    AddLine(u"Pragma: no-cache");
  AddLine(u"Accept-Ranges: bytes");
  return true;
}

bool DIOWEBHEADERCLIENT::ParseRequestLine(XSTRING& method, XSTRING& resource, int& major, int& minor)
{
  method.Empty();
  resource.Empty();
  major = minor = 0;
  XSTRING* line = lines.Get(0);
  if(!line) return false;
  if(line->Find(u"HTTP/", true) == -1) return true;
  line->UnFormat(u"%s %s HTTP/%d.%d", &method, &resource, &major, &minor);
  return true;
}

bool DIOWEBHEADERCLIENT::GetMethod(XSTRING& method)
{
  XSTRING resource;
  int major, minor;
  return ParseRequestLine(method, resource, major, minor) && !method.IsEmpty();
}

bool DIOWEBHEADERCLIENT::GetResource(XSTRING& resource)
{
  XSTRING method;
  int major, minor;
  return ParseRequestLine(method, resource, major, minor) && !resource.IsEmpty();
}

int DIOWEBHEADERCLIENT::GetMajorVersion()
{
  XSTRING method, resource;
  int major, minor;
  ParseRequestLine(method, resource, major, minor);
  return major;
}

int DIOWEBHEADERCLIENT::GetMinorVersion()
{
  XSTRING method, resource;
  int major, minor;
  ParseRequestLine(method, resource, major, minor);
  return minor;
}
