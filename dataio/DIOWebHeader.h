// HTTP headers: a list of text lines moved over a DIOSTREAM. The response
// header (DIOWEBHEADERSERVER) parses the status line and writes complete
// response headers with a MIME type from the resource's extension; the
// request header (DIOWEBHEADERCLIENT) parses the request line.
#pragma once

#include <cstdint>

#include "base/XString.h"
#include "base/XVector.h"

class DIOSTREAM;
class XTIMER;

// Caps of a header read from a peer: past them the read fails.
#define DIOWEBHEADER_MAXLINES 256
#define DIOWEBHEADER_MAXLINESIZE 8192

class DIOWEBHEADER
{
 public:
  DIOWEBHEADER() {}
  virtual ~DIOWEBHEADER();

  DIOWEBHEADER(const DIOWEBHEADER&) = delete;
  DIOWEBHEADER& operator=(const DIOWEBHEADER&) = delete;

  // Reads lines until the empty line that ends a header; timeout in seconds
  // (0: no limit). A line ends at LF, CR LF or a lone CR; a CR that is the
  // last byte received waits for the next byte or the close. True when the
  // empty line came after at least one line, or when the peer closed the
  // connection in order after at least one line (the bytes left without a
  // line end make the last line). False when the time runs out or the
  // connection breaks (the stream records a transport error) before the
  // empty line, and when the peer sends more lines, or a longer line, than
  // the caps allow.
  bool Read(DIOSTREAM* stream, XTIMER* timer, int timeout);
  // Every line with CR LF, then an empty line; true while the stream stays
  // connected.
  bool Write(DIOSTREAM* stream, int timeout);

  bool AddLine(const XCHAR* line);
  bool AddLine(XSTRING& line);
  XVECTOR<XSTRING*>* GetLines() { return &lines; }

  // The text after the first occurrence of the field (case ignored) and one
  // more character; null when no line holds it.
  const XCHAR* GetFieldValue(const XCHAR* field);
  const XCHAR* GetFieldValue(XSTRING& field) { return GetFieldValue(field.Get()); }

  // The value of the first line whose name, the whole text before its
  // colon, is the given name (case ignored), from its first character after
  // the blanks that follow the colon; null when no line has that name.
  const XCHAR* GetNamedFieldValue(const XCHAR* name);
  // The body length a Content-Length line names: true when the first line
  // of that name holds a plain decimal number (blanks around it allowed),
  // read whole: a number past 64 bits gives the largest value.
  bool GetContentLength(uint64_t& length);

  bool DeleteAllLines();

 protected:
  XVECTOR<XSTRING*> lines;
};

class DIOWEBHEADERSERVER : public DIOWEBHEADER
{
 public:
  DIOWEBHEADERSERVER() {}
  ~DIOWEBHEADERSERVER() override {}

  int GetMajorVersion();
  int GetMinorVersion();
  // The status code; 0 without a readable status line, and when the code is
  // not a number from 100 to 599.
  int GetResult();
  // The text after the status code.
  bool GetResultString(XSTRING& text);

  bool Create(XSTRING* resource, int major, int minor, int status, int contentlength, XSTRING* etag,
              bool unauthorised);

  static bool GetReasonPhrase(int status, XSTRING& text);
  // The Content-Type of a resource name.
  static const XCHAR* GetMIMEType(const XSTRING& resource);

 private:
  bool ParseStatusLine(int& major, int& minor, int& status, XSTRING* rest);
};

class DIOWEBHEADERCLIENT : public DIOWEBHEADER
{
 public:
  DIOWEBHEADERCLIENT() {}
  ~DIOWEBHEADERCLIENT() override {}

  bool GetMethod(XSTRING& method);
  bool GetResource(XSTRING& resource);
  int GetMajorVersion();
  int GetMinorVersion();

 private:
  bool ParseRequestLine(XSTRING& method, XSTRING& resource, int& major, int& minor);
};
