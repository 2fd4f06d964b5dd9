// TCP transport base: the configuration (local address, remote host, port,
// and the listening socket that server streams of one configuration share)
// and the stream base. The platform stream supplies Open, Disconnect, Close
// and the worker.
#pragma once

#include <atomic>
#include <cstdint>

#include "DIOIP.h"
#include "DIOStream.h"
#include "DIOURL.h"

class XMUTEX;
class DIOSTREAMENUMSERVERS;

class DIOSTREAMTCPIPCONFIG : public DIOSTREAMCONFIG
{
 public:
  DIOSTREAMTCPIPCONFIG();
  ~DIOSTREAMTCPIPCONFIG() override;

  DIOIP* GetLocalIP() { return &localip; }
  DIOURL* GetRemoteURL() { return remoteurl; }
  int GetPort() const { return port; }
  bool SetPort(int value)
  {
    port = value;
    return true;
  }

  XMUTEX* GetXMutexMultiServer() { return mutexmultiserver; }
  int GetCounterMultiServer() const { return countermultiserver; }
  void SetCounterMultiServer(int value) { countermultiserver = value; }
  int GetHandleServer() const { return handleserver; }
  void SetHandleServer(int value) { handleserver = value; }

  // "host:port"; false for null or without a remote URL.
  bool GetToString(XSTRING* text);
  // "host:port/resource" (port and resource optional).
  bool SetFromString(const XCHAR* text);

 private:
  DIOIP localip;
  DIOURL* remoteurl;
  int port;
  XMUTEX* mutexmultiserver;
  // Written by server workers under the mutex; read from any thread.
  std::atomic<int> countermultiserver;
  std::atomic<int> handleserver;
};

class DIOSTREAMTCPIP : public DIOSTREAM
{
 public:
  DIOSTREAMTCPIP();
  ~DIOSTREAMTCPIP() override;

  DIOSTREAMCONFIG* GetConfig() override { return config; }
  bool SetConfig(DIOSTREAMCONFIG* newconfig) override;

  // The address of the peer a server stream accepted.
  DIOIP* GetClientIP() { return &clientip; }
  DIOSTREAMENUMSERVERS* GetEnumServers() { return enumservers; }
  bool SetEnumServers(DIOSTREAMENUMSERVERS* value)
  {
    enumservers = value;
    return true;
  }

 protected:
  DIOSTREAMTCPIPCONFIG* config;
  DIOIP clientip;
  DIOSTREAMENUMSERVERS* enumservers;
};
