// A small console application that walks the whole life cycle and traces
// each step to standard error. The first parameter chooses what happens:
//   run [N]     N frames (3 by default), then the run completes
//   failini     Ini fails (start-up fails, the end still runs)
//   failfirst   FirstUpdate fails
//   faillast    LastUpdate fails (End is skipped)
//   leaveopen   a file is left open for the open-file report
// The root moves to a "resources" folder beside the program or three levels
// above it when there is one. The log "qorconsole.log" in the root gets one
// line per step; the lines of the last two steps wait in memory and reach
// the file only when the log is taken down at shut-down.
#include <new>

#include "base/XApplication.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"
#include "base/XLog.h"
#include "base/XPath.h"
#include "base/XPathsManager.h"

namespace
{

class CONSOLEDEMO : public XAPPLICATION
{
 public:
  bool Ini() override
  {
    GetApplicationName()->Set(u"Vantrel Console");
    XDEBUGCTRL* trace = XDEBUGCTRL::GetInstance();
    if (trace)
    {
      trace->SetApplicationName(*GetApplicationName());
      trace->SetApplicationVersion(0, 1, 0);
      trace->SetTarget(0, XDEBUGCTRLTYPE_SPECIAL, u"Vantrel Console");
    }

    XVECTOR<XSTRING*>* params = GetExecParams();
    if (params && params->GetSize() > 0)
      mode.Set(*params->Get(0));
    if (params && params->GetSize() > 1)
      frames = params->Get(1)->ConvertToInt();
    if (mode.IsEmpty())
      mode.Set(u"run");

    XTRACE_PRINTCOLOR(0, u"Ini: mode %s", mode.Get());

    bool resources = XPATHSMANAGER::GetInstance().ReAdjustRootPathDefault(GetApplicationName()->Get(), u"resources");
    XPATH root;
    XPATHSMANAGER::GetInstance().GetPathOfSection(XPATHSMANAGERSECTIONTYPE_ROOT, root);
    XTRACE_PRINTCOLOR(0, u"Root%s: %s", resources ? u" (resources)" : u"", root.Get());

    XPATH logpath;
    logpath.Create(XPATHSMANAGERSECTIONTYPE_ROOT, 2, u"qorconsole", u".log");
    XLOG& log = XLOG::GetInstance();
    if (log.Ini(logpath, *GetApplicationName(), false))
    {
      log.SetLimit(XLOGLIMIT_SIZE, 0x1000000, 10);
      log.SetBackup(true, 10, true);
    }
    log.AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"Ini: mode %s", mode.Get());

    if (mode.Compare(u"failini") == 0)
    {
      log.AddEntry(XLOGLEVEL_ERROR, u"Generic", false, u"Ini failed");
      return false;
    }

    if (mode.Compare(u"leaveopen") == 0)
    {
      XPATH path;
      path.Create(XPATHSMANAGERSECTIONTYPE_ROOT, 1, u"qorconsole_open.txt");
      leftopen = xfactory->Create_File();
      if (!leftopen || !leftopen->Create(path))
        return false;
    }
    return true;
  }

  bool FirstUpdate() override
  {
    XTRACE_PRINTCOLOR(0, u"FirstUpdate");
    XLOG::GetInstance().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"FirstUpdate");
    return mode.Compare(u"failfirst") != 0;
  }

  bool Update() override
  {
    count++;
    XTRACE_PRINTCOLOR(0, u"Update %d", count);
    XLOG::GetInstance().AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"Update %d", count);
    if (count >= frames)
      SetExitType(XAPPLICATIONEXITTYPE_APPEND);
    return true;
  }

  bool LastUpdate() override
  {
    XTRACE_PRINTCOLOR(0, u"LastUpdate: exit type %d", (int)GetExitType());
    XLOG::GetInstance().AddEntry(XLOGLEVEL_INFO, u"Generic", true, u"LastUpdate: exit type %d", (int)GetExitType());
    return mode.Compare(u"faillast") != 0;
  }

  bool End() override
  {
    XTRACE_PRINTCOLOR(0, u"End");
    XLOG::GetInstance().AddEntry(XLOGLEVEL_INFO, u"Generic", true, u"End");
    return true;
  }

 private:
  XSTRING mode;
  int frames = 3;
  int count = 0;
  // Deliberately never given back: the open-file report frees it.
  XFILE* leftopen = nullptr;
};

}  // namespace

XAPPLICATION* XAPPLICATION::Create()
{
  return new (std::nothrow) CONSOLEDEMO();
}
