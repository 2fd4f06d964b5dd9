// DIOWEBSCRAPERPUBLICIP: the public IPv4 address of the machine, from the
// item "PUBLICIP" of the description "ws_publicip.xml" and its value "IP".
// DIOPUBLICIP is the cached answer.
#pragma once

#include "DIOIP.h"
#include "DIOWebScraper.h"

class DIOPUBLICIP : public DIOWEBSCRAPERCACHERESULT
{
 public:
  DIOPUBLICIP() {}
  ~DIOPUBLICIP() override {}
  DIOIP* Get() { return &ip; }

 private:
  DIOIP ip;
};

class DIOWEBSCRAPERPUBLICIP : public DIOWEBSCRAPER
{
 public:
  DIOWEBSCRAPERPUBLICIP() {}
  ~DIOWEBSCRAPERPUBLICIP() override {}

  // True when an address was found (out then holds it).
  bool Get(DIOIP& out, int timeout = 5, XSTRING* localIP = nullptr, bool usecache = true);

 private:
  DIOIP ip;
};
