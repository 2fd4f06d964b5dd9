// DIOWEBSCRAPER: fetches small pieces of information from web pages or web
// services, driven by an XML description: items list sources (a URL and the
// format of its answer, JSON or HTML), and each source says where every
// value lies in the answer. DIOWEBSCRAPERCACHE keeps finished results by
// identifier.
#pragma once

#include "DIOURL.h"
#include "base/XBuffer.h"
#include "base/XFileXML.h"
#include "base/XMap.h"
#include "base/XString.h"

class XMUTEX;
class DIOWEBCLIENT;

class DIOWEBSCRAPERCACHERESULT
{
 public:
  DIOWEBSCRAPERCACHERESULT() {}
  virtual ~DIOWEBSCRAPERCACHERESULT() {}
  virtual bool CopyFrom(DIOWEBSCRAPERCACHERESULT* result) { return false; }
  virtual bool CopyTo(DIOWEBSCRAPERCACHERESULT* result) { return false; }
};

class DIOWEBSCRAPERCACHE
{
 public:
  DIOWEBSCRAPERCACHE();
  virtual ~DIOWEBSCRAPERCACHE();

  DIOWEBSCRAPERCACHE(const DIOWEBSCRAPERCACHE&) = delete;
  DIOWEBSCRAPERCACHE& operator=(const DIOWEBSCRAPERCACHE&) = delete;

  // Stores the result under a copy of the identifier, which then owns it;
  // false (the result stays the caller's) when the identifier is cached.
  bool AddResult(const XSTRING& id, DIOWEBSCRAPERCACHERESULT* result);
  DIOWEBSCRAPERCACHERESULT* GetResult(const XSTRING& id);
  bool DeleteAllResults();

 private:
  XMAP<XSTRING*, DIOWEBSCRAPERCACHERESULT*> results;
  XMUTEX* mutex;
};

class DIOWEBSCRAPER
{
 public:
  DIOWEBSCRAPER();
  virtual ~DIOWEBSCRAPER();

  DIOWEBSCRAPER(const DIOWEBSCRAPER&) = delete;
  DIOWEBSCRAPER& operator=(const DIOWEBSCRAPER&) = delete;

  // Loads "webscraper.xml" from the resources root, else the named file
  // there.
  bool Load(const XCHAR* namefile);
  bool Load(const XSTRING& namefile) { return Load(namefile.Get()); }

  // Tries the item's sources in order; true at the first that yields its
  // required values.
  bool Do(const XCHAR* nameID, int timeout = 5, XSTRING* localIP = nullptr);
  bool Do(const XSTRING& nameID, int timeout = 5, XSTRING* localIP = nullptr) { return Do(nameID.Get(), timeout, localIP); }

  virtual bool ChangeURL(const XCHAR* maskurl, DIOURL& url);

  bool AddValue(const XCHAR* name, const XCHAR* value);
  bool AddValue(const XSTRING& name, const XSTRING& value) { return AddValue(name.Get(), value.Get()); }
  // The first value of that name, hex escapes decoded in place; null when
  // absent.
  const XCHAR* GetValue(const XCHAR* name);
  const XCHAR* GetValue(const XSTRING& name) { return GetValue(name.Get()); }
  bool DeleteAllValues();

  // The text between the first start marker (from the buffer's start or its
  // read position) and the first end marker after it, blanks trimmed.
  static bool ExtractString(const XSTRING& start, const XSTRING& end, XBUFFER* buffer, bool usebufferposition,
                            XSTRING& output);
  static bool ExtractString(const XCHAR* start, const XCHAR* end, XBUFFER* buffer, bool usebufferposition,
                            XSTRING& output);

  DIOWEBCLIENT* GetWebClient() { return webclient; }
  DIOWEBSCRAPERCACHE* GetCache() { return &cache; }
  XMUTEX* GetMutex() { return mutex; }

 protected:
  bool ReadJSONValues(XFILEXMLELEMENT* source, XBUFFER& answer);
  bool ReadHTMLValues(XFILEXMLELEMENT* source, XBUFFER& answer);

  XMUTEX* mutex;
  DIOWEBCLIENT* webclient;
  DIOWEBSCRAPERCACHE cache;
  XFILEXML xml;
  XMAP<XSTRING*, XSTRING*> values;
};
