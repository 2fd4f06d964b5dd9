// DIOSTREAMENUMSERVERS: the search base.
#include "DIOStreamEnumServers.h"

#include "base/XFactory.h"
#include "base/XTimer.h"

DIOSTREAMENUMSERVERS::DIOSTREAMENUMSERVERS() : xtimer(nullptr), searchtimeout(0), id(0), searching(false)
{
  SetType(DIOSTREAMENUMTYPE_SERVERS);
  if(xfactory) xtimer = xfactory->CreateTimer();
}

DIOSTREAMENUMSERVERS::~DIOSTREAMENUMSERVERS()
{
  if(xfactory && xtimer) xfactory->DeleteTimer(xtimer);
  xtimer = nullptr;
}

bool DIOSTREAMENUMSERVERS::Search(int timeout)
{
  // A search that is already running keeps its own time-out. The new value is stored only when no
  // search runs, and then the virtual Search starts the subclass's search.
  if(IsSearching()) return false;
  searchtimeout = timeout;
  return Search();
}
