/*
 * Runs a console process from start to end: Run finds the program's folder, turns the command
 * words into parameters, calls Ini, repeats Update until the application sets an exit type, and
 * then always calls End. Ini builds the services in a fixed order, and each one feeds the next:
 * the system service sets the byte order of the factory and the buffers, and the data-I/O factory
 * carries the trace's network look-ups. Ini stops at the first failure, so End and EndBaseServices
 * must cope with members that are still null.
 */
#include "ConsoleMain.h"

#include <unistd.h>

#include <new>

#include "Windows/DIOWindowsFactory.h"
#include "Windows/XWindowsFactory.h"
#include "Windows/XWindowsSleep.h"
#include "Windows/XWindowsSystem.h"
#include "base/XApplication.h"
#include "base/XBuffer.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"
#include "base/XLanguage.h"
#include "base/XLog.h"
#include "base/XPathsManager.h"
#include "base/XPublisher.h"
#include "base/XSleep.h"
#include "host/HostText.h"

CONSOLEMAIN::CONSOLEMAIN() : xsystem(nullptr), diofactory(nullptr), application(nullptr)
{
}

CONSOLEMAIN::~CONSOLEMAIN()
{
}

bool CONSOLEMAIN::GetExecutableFolder(XPATH& folder)
{
  folder.Empty();
  char buffer[4096];
  // readlink does not end the text with a zero, so one byte of the buffer is kept back for it; a
  // failure (-1) or an empty answer gives false with the folder left empty.
  ssize_t size = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (size <= 0)
    return false;
  buffer[size] = 0;
  folder = host::FromUTF8(buffer).c_str();
  // Keeps only the folder part of the program path; an empty result means no folder was found.
  folder.SetOnlyDriveAndPath();
  if (folder.IsEmpty())
    return false;
  folder.Slash_Add();
  return true;
}

bool CONSOLEMAIN::CreateParams(int argc, char* argv[])
{
  // With no words after the program name there is nothing to add and the answer is false, which
  // Run ignores; for "demo run 5" two parameters, "run" and "5", are stored.
  if (argc <= 1 || !argv)
    return false;
  for (int c = 1; c < argc; c++)
  {
    // A null word is stored as an empty text, so positions stay in step with argv.
    XSTRING* param = new (std::nothrow) XSTRING(host::FromUTF8(argv[c] ? argv[c] : "").c_str());
    if (!param)
      return false;
    // The vector did not take the text, so it is deleted here; words added before it stay for
    // DeleteExecParams.
    if (!execparams.Add(param))
    {
      delete param;
      return false;
    }
  }
  return true;
}

bool CONSOLEMAIN::Ini(XPATH* folder)
{
  xfactory = new (std::nothrow) XWINDOWSFACTORY();
  if (!xfactory)
    return false;

  xsleep = new (std::nothrow) XWINDOWSSLEEP();
  if (!xsleep)
    return false;

  if (folder && !folder->IsEmpty())
  {
    // The folder becomes the root section before the application starts, so paths it builds on the
    // root resolve beside the program.
    exefolder = *folder;
    XPATHSMANAGER::GetInstance().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, exefolder);
  }

  xsystem = new (std::nothrow) XWINDOWSSYSTEM();
  if (!xsystem)
    return false;
  // The system service reports the machine's byte order to the factory, and the buffer class
  // copies it from the factory, so both agree.
  xfactory->SetHardwareUseLittleEndian(xsystem->HardwareUseLittleEndian());
  XBUFFER::SetHardwareUseLittleEndian(xfactory->HardwareUseLittleEndian());

  xlanguage = new (std::nothrow) XLANGUAGE();
  if (!xlanguage)
    return false;

  diofactory = new (std::nothrow) DIOWINDOWSFACTORY();
  if (!diofactory)
    return false;
  // The factory is made the global instance before the trace gets its network look-ups, which go
  // through it.
  DIOFACTORY::SetInstance(diofactory);
  if (XDEBUGCTRL::GetInstance())
    XDEBUGCTRL::GetInstance()->SetNetLookup(&netlookup);

  application = XAPPLICATION::Create();
  if (!application)
    return false;
  application->SetApplicationHandle(this);

  // The application receives the parameters made by CreateParams, which therefore must run before
  // Ini.
  return application->IniApplication(xsystem, &execparams);
}

bool CONSOLEMAIN::Update()
{
  if (!application)
    return false;
  application->UpdateApplication();
  // Any exit type other than none ends Run's loop.
  return application->GetExitType() == XAPPLICATIONEXITTYPE_NONE;
}

bool CONSOLEMAIN::End()
{
  if (application)
    application->EndApplication();
  // The trace stops using the network look-ups before the data-I/O factory
  // they go through is deleted.
  if (XDEBUGCTRL::GetInstance() && XDEBUGCTRL::GetInstance()->GetNetLookup() == &netlookup)
    XDEBUGCTRL::GetInstance()->SetNetLookup(nullptr);
  // The global instance is cleared only while it still points at this factory, so one set
  // elsewhere is left alone.
  if (diofactory && DIOFACTORY::GetInstance() == diofactory)
    DIOFACTORY::SetInstance(nullptr);
  delete diofactory;
  diofactory = nullptr;
  EndBaseServices(*this, application, xsystem, exefolder);
  return true;
}

void CONSOLEMAIN::EndBaseServices(MAIN& main, XAPPLICATION*& application, XSYSTEM*& xsystem, XPATH& exefolder)
{
  delete application;
  application = nullptr;

  delete xlanguage;
  xlanguage = nullptr;

  delete xsystem;
  xsystem = nullptr;

  XPUBLISHER::DelInstance();
  XPATHSMANAGER::DelInstance();
  XLOG::DelInstance();

  delete xsleep;
  xsleep = nullptr;

  delete xfactory;
  xfactory = nullptr;

  exefolder.Empty();
  main.DeleteExecParams();

  // The report comes last, after every service that may hold files has been deleted.
  xfileopenlist.ReportOpenFiles();
}

int CONSOLEMAIN::Run(int argc, char* argv[])
{
  XPATH folder;
  GetExecutableFolder(folder);
  CreateParams(argc, argv);

  int exitcode = 0;
  // An empty folder is passed as null, so no root path section is added.
  if (Ini(folder.IsEmpty() ? nullptr : &folder))
  {
    while (Update())
    {
    }
  }
  else
    exitcode = 1;

  // End runs even when Ini failed, to take down what was built.
  if (!End())
    exitcode = 1;
  return exitcode;
}
