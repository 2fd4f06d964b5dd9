// TCP configuration with its text form, and the TCP stream base.
#include "DIOStreamTCPIP.h"

#include "DIOFactory.h"
#include "base/XFactory.h"

// The stream only keeps this configuration and never deletes it. The URL and the mutex exist only
// when their factories do, so either may stay null. Handle -1 and counter 0 mean no server stream
// has used the configuration yet.
DIOSTREAMTCPIPCONFIG::DIOSTREAMTCPIPCONFIG()
    : remoteurl(nullptr), port(0), mutexmultiserver(nullptr), countermultiserver(0), handleserver(-1)
{
  type = DIOSTREAMTYPE_TCPIP;
  if(DIOFACTORY::GetInstance()) remoteurl = DIOFACTORY::GetInstance()->CreateURL();
  if(xfactory) mutexmultiserver = xfactory->Create_Mutex();
}

DIOSTREAMTCPIPCONFIG::~DIOSTREAMTCPIPCONFIG()
{
  DIOReleaseURL(remoteurl);
  if(mutexmultiserver && xfactory) xfactory->Delete_Mutex(mutexmultiserver);
  mutexmultiserver = nullptr;
}

bool DIOSTREAMTCPIPCONFIG::GetToString(XSTRING* text)
{
  if(!text || !remoteurl) return false;
  text->Empty();
  return text->Format(u"%s:%d", remoteurl->Get(), port);
}

bool DIOSTREAMTCPIPCONFIG::SetFromString(const XCHAR* text)
{
  if(!text) return false;
  XSTRING string(text);
  XSTRING host;
  XSTRING resource;
  int number = 0;
  string.UnFormat(u"%s:%d/%s", &host, &number, &resource);
  if(remoteurl)
  {
    remoteurl->Set(host);
    if(!resource.IsEmpty())
    {
      remoteurl->AddSlash();
      remoteurl->Add(resource);
    }
  }
  // The port is written and true is returned even when there is no URL to take the host.
  port = number;
  return true;
}

DIOSTREAMTCPIP::DIOSTREAMTCPIP() : config(nullptr), enumservers(nullptr) {}

DIOSTREAMTCPIP::~DIOSTREAMTCPIP() {}

bool DIOSTREAMTCPIP::SetConfig(DIOSTREAMCONFIG* newconfig)
{
  if(!newconfig) return false;
  // No type check: the caller must pass a TCP configuration, which stays the caller's to delete.
  config = static_cast<DIOSTREAMTCPIPCONFIG*>(newconfig);
  return true;
}
