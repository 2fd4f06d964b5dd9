// DIOWEBCLIENT: an HTTP/1.0 client over a TCP stream of the data-I/O layer.
// It sends GET, POST or a multipart upload, reads the response header and
// collects the body until the server closes the connection (or, when the
// response has a Content-Length line, until that many bytes came; fewer
// before the close is a failure). A status that is not from 100 to 599, or
// from 400 on, fails the request. Every
// request runs on the caller's thread and reports its progress as events.
#pragma once

#include <cstdint>

#include "DIOURL.h"
#include "DIOWebHeader.h"
#include "base/XBuffer.h"
#include "base/XEvent.h"
#include "base/XPath.h"
#include "base/XSubject.h"

class XTIMER;
class XFILE;
class DIOSTREAM;
class DIOSTREAMTCPIPCONFIG;

#define DIOWEBCLIENTXEVENT_FAMILY 0x7000

enum DIOWEBCLIENTXEVENTTYPE : uint32_t
{
  DIOWEBCLIENTXEVENTTYPE_CONNECTED = 0x7001,
  DIOWEBCLIENTXEVENTTYPE_HEADERSENT = 0x7002,
  DIOWEBCLIENTXEVENTTYPE_POSTDATASENT = 0x7003,
  DIOWEBCLIENTXEVENTTYPE_ERROR = 0x7004,
  DIOWEBCLIENTXEVENTTYPE_HEADERRECEIVED = 0x7005,
  DIOWEBCLIENTXEVENTTYPE_DATARECEIVED = 0x7006,
  DIOWEBCLIENTXEVENTTYPE_DONE = 0x7007
};

// Size of one body read and of one upload piece.
#define DIOWEBCLIENT_CHUNKSIZE 0x40000
#define DIOWEBCLIENT_UPLOADPIECE 0x100000

class DIOWEBCLIENTXEVENT : public XEVENT
{
 public:
  DIOWEBCLIENTXEVENT(XSUBJECT* subject, uint32_t type) : XEVENT(subject, type, DIOWEBCLIENTXEVENT_FAMILY) {}
  ~DIOWEBCLIENTXEVENT() override {}

  int GetBytesRead() const { return bytesread; }
  void SetBytesRead(int value) { bytesread = value; }

 private:
  int bytesread = 0;
};

class DIOWEBCLIENT : public XSUBJECT
{
 public:
  DIOWEBCLIENT();
  ~DIOWEBCLIENT() override;

  DIOWEBCLIENT(const DIOWEBCLIENT&) = delete;
  DIOWEBCLIENT& operator=(const DIOWEBCLIENT&) = delete;

  // Every request: addhead holds extra header lines (each ending "\r\n"),
  // timeout is in seconds for each wait, localIP a local address to bind
  // to. True when the body was received completely.
  bool Get(DIOURL& url, XBUFFER& webpage, const XCHAR* addhead = nullptr, int timeout = 5, XSTRING* localIP = nullptr);
  bool Get(const XCHAR* url, XBUFFER& webpage, const XCHAR* addhead = nullptr, int timeout = 5,
           XSTRING* localIP = nullptr);
  // The file forms write the answer to a temporary file beside the path
  // (its name and ".part"), which takes the path's name only when the
  // request succeeded: a failed request leaves an earlier file as it was.
  bool Get(DIOURL& url, XPATH& pathfile, const XCHAR* addhead = nullptr, int timeout = 5, XSTRING* localIP = nullptr);
  bool Get(const XCHAR* url, XPATH& pathfile, const XCHAR* addhead = nullptr, int timeout = 5,
           XSTRING* localIP = nullptr);
  bool Post(DIOURL& url, XBUFFER& webpage, XBUFFER* postdata, const XCHAR* addhead = nullptr, int timeout = 5,
            XSTRING* localIP = nullptr);
  bool Post(const XCHAR* url, XBUFFER& webpage, XBUFFER* postdata, const XCHAR* addhead = nullptr, int timeout = 5,
            XSTRING* localIP = nullptr);
  bool Post(DIOURL& url, XPATH& pathfile, XBUFFER* postdata, const XCHAR* addhead = nullptr, int timeout = 5,
            XSTRING* localIP = nullptr);
  bool Post(const XCHAR* url, XPATH& pathfile, XBUFFER* postdata, const XCHAR* addhead = nullptr, int timeout = 5,
            XSTRING* localIP = nullptr);
  bool UploadFile(DIOURL& url, XBUFFER& webpage, XBUFFER& boundary, XFILE* file, const XCHAR* addhead = nullptr,
                  int timeout = 5, XSTRING* localIP = nullptr);
  bool UploadFile(const XCHAR* url, XBUFFER& webpage, XBUFFER& boundary, XFILE* file,
                  const XCHAR* addhead = nullptr, int timeout = 5, XSTRING* localIP = nullptr);

  DIOWEBHEADERSERVER* GetHeader() { return &header; }

  int GetPort() const { return port; }
  void SetPort(int value) { port = value; }
  DIOURL* GetProxyURL() { return &proxyurl; }
  int GetProxyPort() const { return proxyport; }
  void SetProxyPort(int value) { proxyport = value; }

  // Cap of a body gathered into a buffer (bytes); beyond it the request
  // fails.
  unsigned int GetMaxBodySize() const { return maxbodysize; }
  void SetMaxBodySize(unsigned int value) { maxbodysize = value; }

 private:
  enum METHOD
  {
    METHOD_GET,
    METHOD_POST,
    METHOD_UPLOAD
  };

  // One request; the body goes to webpage, or to file when it is given.
  bool Request(METHOD method, DIOURL& url, XBUFFER* webpage, XFILE* bodyfile, XBUFFER* postdata,
               XBUFFER* boundary, XFILE* uploadfile, bool escapeblanks, const XCHAR* addhead, int timeout,
               XSTRING* localIP);
  bool ToFile(bool post, DIOURL& url, XPATH& pathfile, XBUFFER* postdata, const XCHAR* addhead, int timeout,
              XSTRING* localIP);
  // Posts one event; the byte count of the request's last chunk travels
  // with every later event of it.
  void PostClientEvent(uint32_t type);
  bool SendUpload(XBUFFER& boundary, XFILE* file, int timeout);
  bool ReadBody(XBUFFER* webpage, XFILE* bodyfile, int timeout);

  XTIMER* timer;
  DIOSTREAMTCPIPCONFIG* config;
  DIOSTREAM* stream;
  int port;
  DIOURL proxyurl;
  int proxyport;
  DIOWEBHEADERSERVER header;
  unsigned int maxbodysize;
  int lastcount;
};
