// DIOURL: a URL held as its own text (an XSTRING), with the splitting of an
// HTTP URL into server, credentials and resource, the "http://" prefix,
// escaping of unsafe characters and slash tidying. Name resolution belongs
// to the platform: DIOFACTORY::CreateURL hands out a subclass that overrides
// ResolveURL(XSTRING&); a plain DIOURL cannot resolve.
#pragma once

#include "base/XBuffer.h"
#include "base/XString.h"

class DIOIP;

class DIOURL : public XSTRING
{
 public:
  DIOURL();
  DIOURL(const XSTRING& text);
  DIOURL(const XCHAR* text);
  DIOURL(const char* text);
  DIOURL(const XCHAR* text, int n);
  explicit DIOURL(int reserved);
  ~DIOURL() override;

  using XSTRING::operator=;

  // Puts the dotted IPv4 text of the host into ip and answers true, or
  // empties ip and answers false when the name does not resolve. The base
  // cannot resolve.
  virtual bool ResolveURL(XSTRING& ip);
  bool ResolveURL(DIOIP& ip);
  // Replaces the URL's own text with the dotted address.
  bool ResolveURL();
  bool IsLocalAddress();

  // server: the text between "http://" and the next "/" (or before the
  // first "/" without the prefix), less a "login:password@" part, which
  // fills login and password. The server may still hold ":port".
  bool GetHTTPServer(XSTRING& server, XSTRING& login, XSTRING& password) const;
  // The text from the first "/" after the prefix, "/" included.
  bool GetHTTPResource(XSTRING& resource) const;
  bool HasHTTPPrefix() const;
  bool AddHTTPPrefix();
  // Digits and dots only (an empty text too).
  bool IsIPAddress() const;

  bool AddSlash();
  bool NormalizeSlashes();
  bool DeleteTrailingSlashes();

  static bool IsUnsafeCharacter(XCHAR c);
  // "%XX"; a character above 0xFF gives two escapes, high byte first.
  static bool EscapeCharacter(XCHAR c, XSTRING& escaped);

  // The URL becomes the escaped form of the text.
  bool EncodeUnsafeCharacters(const XSTRING& text);
  bool EncodeUnsafeCharacters(const char* text);
  bool EncodeUnsafeCharacters(const XCHAR* text);
  bool EncodeUnsafeCharacters(XBUFFER& bytes);
  // The URL's own text escaped in place.
  bool EncodeUnsafeCharacters();

  // text becomes the unescaped form of the URL: "%XX" gives the byte, "+"
  // a blank. A "%" without two hexadecimal digits after it is copied.
  bool DecodeUnsafeCharacters(XSTRING& text) const;
  // The URL's own text unescaped in place.
  bool DecodeUnsafeCharacters();

 private:
  void Clean() {}
  static bool EncodeCharacters(const XCHAR* text, int size, XSTRING& out);
};
