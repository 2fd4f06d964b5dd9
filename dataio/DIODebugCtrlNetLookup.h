// DIODEBUGCTRLNETLOOKUP: the trace controller's network look-ups done through
// the global data-I/O factory. The platform start-up installs one on the
// trace once the data-I/O factory exists:
//
//   XDEBUGCTRL::GetInstance()->SetNetLookup(&lookup);
//
// and removes it (SetNetLookup(nullptr)) before the factory goes.
#pragma once

#include "base/XDebugCtrl.h"

class DIODEBUGCTRLNETLOOKUP : public XDEBUGCTRLNETLOOKUP
{
 public:
  // A URL object from the factory resolves the host; false without a
  // factory, a URL object or an answer.
  bool ResolveURL(const XCHAR* host, XSTRING& ip) override;
  // The first active Ethernet or wireless adapter of the factory's local IP
  // enumerator.
  bool GetLocalIP(uint32_t& ip) override;
  // The public-address web scraper with a 5-second time-out. The look-up
  // asks outside hosts, so it runs only once enabled; until then it answers
  // false and the trace keeps its public address at 0.
  bool GetPublicIP(uint32_t& ip) override;

  bool IsPublicIPLookupEnabled() const { return publiciplookup; }
  void SetPublicIPLookupEnabled(bool enabled) { publiciplookup = enabled; }

 private:
  bool publiciplookup = false;
};
