// DIOSTREAMENUMSERVERS: the abstract search for servers on the local
// network. A server announces itself with SendSignal; a client runs Search
// and reads the servers found as DIOSTREAMDEVICEIP records. Both sides use
// the same identifier.
#pragma once

#include <atomic>
#include <cstdint>

#include "DIOStreamEnumDevices.h"

class XTIMER;

class DIOSTREAMENUMSERVERS : public DIOSTREAMENUMDEVICES
{
 public:
  DIOSTREAMENUMSERVERS();
  ~DIOSTREAMENUMSERVERS() override;

  bool Search() override
  {
    searching = false;
    return false;
  }
  bool StopSearch(bool wait) override { return false; }
  bool IsSearching() override { return searching.load(); }
  bool IsDeviceAvailable(const XCHAR* resource) override { return false; }
  virtual bool SendSignal() { return false; }

  // Stores the time-out (seconds; 0 stops at the first server) and starts
  // the search; false while one runs.
  bool Search(int timeout);

  XTIMER* GetXTimer() { return xtimer; }
  uint32_t GetID() const { return id; }
  bool SetID(uint32_t value)
  {
    id = value;
    return true;
  }
  int GetSearchTimeout() const { return searchtimeout; }

 protected:
  XTIMER* xtimer;
  int searchtimeout;
  uint32_t id;
  std::atomic<bool> searching;
};
