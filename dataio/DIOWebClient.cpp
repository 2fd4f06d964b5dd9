// DIOWEBCLIENT: request, header and body of an HTTP/1.0 exchange.
#include "DIOWebClient.h"

#include <new>

#include "DIOFactory.h"
#include "DIOStreamTCPIP.h"
#include "base/XFactory.h"
#include "base/XFile.h"
#include "base/XSleep.h"
#include "base/XTimer.h"

namespace
{

// The events registered in the constructor and deregistered in the destructor, kept in one list so
// both stay in step.
const uint32_t kRegisteredEvents[] = {DIOWEBCLIENTXEVENTTYPE_CONNECTED,      DIOWEBCLIENTXEVENTTYPE_HEADERSENT,
                                      DIOWEBCLIENTXEVENTTYPE_POSTDATASENT,   DIOWEBCLIENTXEVENTTYPE_ERROR,
                                      DIOWEBCLIENTXEVENTTYPE_HEADERRECEIVED, DIOWEBCLIENTXEVENTTYPE_DATARECEIVED,
                                      DIOWEBCLIENTXEVENTTYPE_DONE};

void MultipartTexts(XBUFFER& boundary, XFILE* file, XSTRING& head, XSTRING& tail)
{
  XSTRING mark;
  mark.Set(boundary);
  // The delimiter is "--" plus the header's boundary, which Request writes with 24 dashes before
  // the mark, hence 26 here.
  head.Format(u"--------------------------%s\n", mark.Get());
  head.AddFormat(u"Content-Disposition: form-data; name=\"upload\"; filename=\"%s\"\n",
                 file ? file->GetPathName() : u"");
  head.Add(u"Content-Type: application/octet-stream\n");
  head.Add(u"\n");
  // The tail closes the part with the delimiter followed by "--", which ends the multipart body.
  tail.Set(u"\n");
  tail.AddFormat(u"--------------------------%s--\n", mark.Get());
}

}  // namespace

// maxbodysize caps a body kept in memory at 256 MiB; a body written to a file has no such cap.
DIOWEBCLIENT::DIOWEBCLIENT()
    : timer(nullptr),
      config(nullptr),
      stream(nullptr),
      port(80),
      proxyport(0),
      maxbodysize(256u * 1024u * 1024u),
      lastcount(0)
{
  DIOFACTORY* factory = DIOFACTORY::GetInstance();
  if(xfactory && factory)
  {
    // One timer serves both the header read and the body's idle time-out; the stream and
    // configuration exist only when both factories do, and Request refuses to run without them.
    timer = xfactory->CreateTimer();
    config = new(std::nothrow) DIOSTREAMTCPIPCONFIG();
    if(config) stream = factory->CreateStreamIO(config);
  }
  // The error event is registered too, so that observers can follow it.
  for(uint32_t type : kRegisteredEvents) RegisterEvent(type);
}

DIOWEBCLIENT::~DIOWEBCLIENT()
{
  for(uint32_t type : kRegisteredEvents) DeRegisterEvent(type);
  DIOReleaseStream(stream);
  delete config;
  config = nullptr;
  if(xfactory && timer) xfactory->DeleteTimer(timer);
  timer = nullptr;
}

void DIOWEBCLIENT::PostClientEvent(uint32_t type)
{
  DIOWEBCLIENTXEVENT event(this, type);
  // Each event carries the size of the last chunk read, 0 until ReadBody stores one.
  event.SetBytesRead(lastcount);
  PostEvent(&event);
}

bool DIOWEBCLIENT::Get(DIOURL& url, XBUFFER& webpage, const XCHAR* addhead, int timeout, XSTRING* localIP)
{
  // Get passes no post data, boundary or file, and escapes no blanks.
  return Request(METHOD_GET, url, &webpage, nullptr, nullptr, nullptr, nullptr, false, addhead, timeout, localIP);
}

bool DIOWEBCLIENT::Get(const XCHAR* url, XBUFFER& webpage, const XCHAR* addhead, int timeout, XSTRING* localIP)
{
  DIOURL text(url);
  return Get(text, webpage, addhead, timeout, localIP);
}

bool DIOWEBCLIENT::Get(DIOURL& url, XPATH& pathfile, const XCHAR* addhead, int timeout, XSTRING* localIP)
{
  return ToFile(false, url, pathfile, nullptr, addhead, timeout, localIP);
}

bool DIOWEBCLIENT::Get(const XCHAR* url, XPATH& pathfile, const XCHAR* addhead, int timeout, XSTRING* localIP)
{
  DIOURL text(url);
  return Get(text, pathfile, addhead, timeout, localIP);
}

bool DIOWEBCLIENT::Post(DIOURL& url, XBUFFER& webpage, XBUFFER* postdata, const XCHAR* addhead, int timeout,
                        XSTRING* localIP)
{
  // A null postdata turns the call into a GET.
  return Request(postdata ? METHOD_POST : METHOD_GET, url, &webpage, nullptr, postdata, nullptr, nullptr, false,
                 addhead, timeout, localIP);
}

bool DIOWEBCLIENT::Post(const XCHAR* url, XBUFFER& webpage, XBUFFER* postdata, const XCHAR* addhead, int timeout,
                        XSTRING* localIP)
{
  DIOURL text(url);
  return Post(text, webpage, postdata, addhead, timeout, localIP);
}

bool DIOWEBCLIENT::Post(DIOURL& url, XPATH& pathfile, XBUFFER* postdata, const XCHAR* addhead, int timeout,
                        XSTRING* localIP)
{
  return ToFile(true, url, pathfile, postdata, addhead, timeout, localIP);
}

bool DIOWEBCLIENT::Post(const XCHAR* url, XPATH& pathfile, XBUFFER* postdata, const XCHAR* addhead, int timeout,
                        XSTRING* localIP)
{
  DIOURL text(url);
  return Post(text, pathfile, postdata, addhead, timeout, localIP);
}

bool DIOWEBCLIENT::UploadFile(DIOURL& url, XBUFFER& webpage, XBUFFER& boundary, XFILE* file, const XCHAR* addhead,
                              int timeout, XSTRING* localIP)
{
  // A null file turns the upload into a plain GET that sends no body.
  return Request(file ? METHOD_UPLOAD : METHOD_GET, url, &webpage, nullptr, nullptr, &boundary, file, false, addhead,
                 timeout, localIP);
}

bool DIOWEBCLIENT::UploadFile(const XCHAR* url, XBUFFER& webpage, XBUFFER& boundary, XFILE* file,
                              const XCHAR* addhead, int timeout, XSTRING* localIP)
{
  DIOURL text(url);
  return UploadFile(text, webpage, boundary, file, addhead, timeout, localIP);
}

// The body goes into a temporary file beside the path that takes the
// path's name only when the request succeeded, so a failed request leaves
// no partial file there and an earlier file whole.
bool DIOWEBCLIENT::ToFile(bool post, DIOURL& url, XPATH& pathfile, XBUFFER* postdata, const XCHAR* addhead,
                          int timeout, XSTRING* localIP)
{
  if(!xfactory) return false;
  XFILE* file = xfactory->Create_File();
  if(!file) return false;

  XSTRING partial(pathfile);
  // For "page.html" the body first goes to "page.html.part".
  partial.Add(u".part");
  if(!file->Create(partial.Get()))
  {
    xfactory->Delete_File(file);
    return false;
  }
  // A download (post false) asks for blanks in the resource to be escaped; a post without data is
  // sent as a GET.
  bool result = Request(post && postdata ? METHOD_POST : METHOD_GET, url, nullptr, file, postdata, nullptr, nullptr,
                        !post, addhead, timeout, localIP);
  // The file is closed before the rename or erase, which act on paths.
  file->Close();
  if(result)
  {
    // Any earlier file under the name is removed so the name is free for the rename.
    file->Erase(pathfile.Get());
    result = file->Rename(partial.Get(), pathfile.Get());
  }
  if(!result) file->Erase(partial.Get());
  xfactory->Delete_File(file);
  return result;
}

bool DIOWEBCLIENT::Request(METHOD method, DIOURL& url, XBUFFER* webpage, XFILE* bodyfile, XBUFFER* postdata,
                           XBUFFER* boundary, XFILE* uploadfile, bool escapeblanks, const XCHAR* addhead,
                           int timeout, XSTRING* localIP)
{
  if(!xfactory || !DIOFACTORY::GetInstance() || !config || !stream || !timer) return false;
  lastcount = 0;
  // The prefix is added to the caller's url itself, so it stays added after the call.
  if(!url.HasHTTPPrefix()) url.AddHTTPPrefix();

  XSTRING server, login, password;
  DIOURL resource;
  url.GetHTTPServer(server, login, password);
  url.GetHTTPResource(resource);
  // An empty resource becomes "/", because AddSlash on empty text adds one slash.
  if(resource.IsEmpty()) resource.AddSlash();
  if(escapeblanks) resource.ReplaceAll(u" ", u"%20");

  // A server text of "host:port" connects to that port; the Host line keeps
  // the text as it is.
  XSTRING host(server);
  int connectport = port;
  // Example: server "host:8080" connects to port 8080 with host "host"; "host:abc" keeps the port
  // member.
  int colon = server.FindCharacter(u':');
  if(colon != -1)
  {
    XSTRING digits;
    server.Copy(colon + 1, digits);
    server.Copy(0, colon, host);
    if(!digits.IsEmpty() && digits.IsNumeric()) connectport = digits.ConvertToInt();
  }

  config->SetMode(DIOSTREAMMODE_CLIENT);
  // The local address is reset on each request, so one request's localIP does not carry over to
  // the next.
  config->GetLocalIP()->Set((uint8_t)0, 0, 0, 0);
  if(localIP && !localIP->IsEmpty()) config->GetLocalIP()->Set(*localIP);
  if(!config->GetRemoteURL()) return false;
  if(!proxyurl.IsEmpty())
  {
    // With a proxy set, the connection goes to the proxy, while the Host line still names the
    // target server.
    config->GetRemoteURL()->Set(proxyurl);
    config->SetPort(proxyport);
  }
  else
  {
    config->GetRemoteURL()->Set(host);
    config->SetPort(connectport);
  }

  if(!stream->Open()) return false;
  // Open only starts the connection; WaitToConnected bounds the wait by timeout, and the stream is
  // closed on failure.
  if(!stream->WaitToConnected(timeout))
  {
    stream->Close();
    return false;
  }
  PostClientEvent(DIOWEBCLIENTXEVENTTYPE_CONNECTED);

  XSTRING request;
  // An upload is sent as POST as well.
  request.Format(u"%s %s HTTP/1.0\r\n", (method == METHOD_GET) ? u"GET" : u"POST", resource.Get());
  request.AddFormat(u"Host: %s", server.Get());
  if(port != 80) request.AddFormat(u":%d", port);
  request.Add(u"\r\n");
  if(addhead) request.Add(addhead);
  XSTRING head, tail;
  if(method == METHOD_UPLOAD)
  {
    XSTRING mark;
    mark.Set(*boundary);
    request.AddFormat(u"Content-Type: multipart/form-data; boundary=------------------------%s\n", mark.Get());
    MultipartTexts(*boundary, uploadfile, head, tail);
  }
  // Basic authorization is added only when the URL gave both a login and a password; "user:pw" is
  // Base64-encoded.
  if(!login.IsEmpty() && !password.IsEmpty())
  {
    XSTRING credentials(login), base64;
    credentials.Add(u":");
    credentials.Add(password);
    credentials.ConvertToBase64(base64);
    request.AddFormat(u"Authorization: Basic %s\r\n", base64.Get());
  }
  if(method == METHOD_POST) request.AddFormat(u"Content-Length: %d\r\n", (int)(postdata ? postdata->GetSize() : 0));
  if(method == METHOD_UPLOAD)
  {
    uploadfile->ActualizeSize();
    // An upload's length counts the file plus the multipart head and tail texts written around it.
    request.AddFormat(u"Content-Length: %d\r\n", uploadfile->GetSize() + (int)head.GetSize() + (int)tail.GetSize());
  }
  // With "Connection: close" the server ends the body by closing, which ReadBody relies on when
  // there is no length.
  request.Add(u"Connection: close\r\n\r\n");
  stream->WriteStr(request);
  PostClientEvent(DIOWEBCLIENTXEVENTTYPE_HEADERSENT);

  if(method == METHOD_POST)
  {
    if(postdata && postdata->GetSize()) stream->Write(*postdata);
    PostClientEvent(DIOWEBCLIENTXEVENTTYPE_POSTDATASENT);
  }
  else if(method == METHOD_UPLOAD)
  {
    stream->WriteStr(head);
    // The file is sent between the head and tail texts.
    SendUpload(*boundary, uploadfile, timeout);
    stream->WriteStr(tail);
    PostClientEvent(DIOWEBCLIENTXEVENTTYPE_POSTDATASENT);
  }
  // All request bytes are flushed out before the response header is read.
  stream->WaitToFlushOutXBuffer(timeout);

  if(!header.Read(stream, timer, timeout))
  {
    stream->Close();
    return false;
  }
  int status = header.GetResult();
  // A status of 0, or any code of 400 and above, fails with an ERROR event and the connection
  // closed; codes below 400 go on to the body.
  if(status == 0 || status >= 400)
  {
    PostClientEvent(DIOWEBCLIENTXEVENTTYPE_ERROR);
    stream->Close();
    return false;
  }
  PostClientEvent(DIOWEBCLIENTXEVENTTYPE_HEADERRECEIVED);
  // The caller's buffer is emptied only once a good header has come, so a failed request leaves it
  // as it was.
  if(webpage) webpage->Empty();

  bool result = ReadBody(webpage, bodyfile, timeout);
  stream->Close();
  // DONE is posted whether or not the body was read whole.
  PostClientEvent(DIOWEBCLIENTXEVENTTYPE_DONE);
  return result;
}

bool DIOWEBCLIENT::SendUpload(XBUFFER& boundary, XFILE* file, int timeout)
{
  if(!file) return false;
  uint8_t* piece = new(std::nothrow) uint8_t[DIOWEBCLIENT_UPLOADPIECE];
  if(!piece) return false;
  file->SetPosition(0);
  // Sends the file from its start in pieces of DIOWEBCLIENT_UPLOADPIECE bytes, waiting for the out
  // buffer to flush after each piece; a failed or empty read stops early and answers false.
  int total = file->GetSize();
  int sent = 0;
  while(sent < total)
  {
    int size = DIOWEBCLIENT_UPLOADPIECE;
    if(!file->Read(piece, &size) || size <= 0) break;
    stream->Write(piece, (unsigned int)size);
    stream->WaitToFlushOutXBuffer(timeout);
    sent += size;
  }
  delete[] piece;
  return sent == total;
}

bool DIOWEBCLIENT::ReadBody(XBUFFER* webpage, XFILE* bodyfile, int timeout)
{
  uint64_t expected = 0;
  bool haslength = header.GetContentLength(expected);
  // A declared length above maxbodysize refuses an in-memory body before any byte is read.
  if(webpage && haslength && expected > maxbodysize) return false;

  uint8_t* chunk = new(std::nothrow) uint8_t[DIOWEBCLIENT_CHUNKSIZE];
  if(!chunk) return false;

  uint64_t received = 0;
  bool result = true;
  // The timer restarts on every chunk, so timeout bounds the silence between chunks, not the whole
  // download.
  timer->Reset();
  for(;;)
  {
    if(haslength && received >= expected) break;
    unsigned int want = DIOWEBCLIENT_CHUNKSIZE;
    // With a length, a read never asks past it: with 300 bytes left it asks for 300 even when the
    // chunk is larger.
    if(haslength && expected - received < want) want = (unsigned int)(expected - received);
    unsigned int got = stream->Read(chunk, want);
    if(got)
    {
      timer->Reset();
      received += got;
      bool stored = true;
      // A memory body that would pass maxbodysize, or a failed store, ends the read as a failure.
      if(webpage)
        stored = (uint64_t)webpage->GetSize() + got <= maxbodysize && webpage->Add(chunk, got);
      else if(bodyfile)
        stored = bodyfile->Write(chunk, (int)got);
      if(!stored)
      {
        result = false;
        break;
      }
      lastcount = (int)got;
      PostClientEvent(DIOWEBCLIENTXEVENTTYPE_DATARECEIVED);
      continue;
    }
    // A time-out without data fails even when some bytes have already come.
    if(timer->GetMeasureSeconds() > (uint32_t)timeout)
    {
      result = false;
      break;
    }
    if(!stream->IsConnected() && stream->GetInXBuffer()->IsEmpty())
    {
      // The server closed: without a length that ends the body; with one,
      // a body cut short is a failure. A broken connection (a reset) cuts
      // the body in either case.
      if((haslength && received < expected) || stream->GetLastDIOError() != DIOSTREAMERROR_NONE) result = false;
      break;
    }
    // Waits 1 ms before polling again, so an idle connection does not spin.
    if(xsleep) xsleep->MilliSeconds(1);
  }
  delete[] chunk;
  return result;
}
