/*
 * Runs the platform main in three stages that share the created services and the quit state. Ini
 * creates each service, registers it as the process-wide instance where one exists, and creates
 * the application last. Update turns end signals and window quit messages into quit codes before
 * each frame. End takes everything down, always clearing a registered instance before deleting the
 * object behind it. Only after that does End act on the shutdown kind stored from the last quit
 * code.
 */
#include "XWindowsMain.h"


#include <new>

#include "Console/ConsoleMain.h"
#include "DIOWindowsFactory.h"
#include "GRPWindowsFactory.h"
#include "GRPWindowsScreen.h"
#include "INPWindowsFactory.h"
#include "SNDWindowsFactory.h"
#include "VIDEOWindowsFactory.h"
#include "XWindowsFactory.h"
#include "XWindowsSleep.h"
#include "XWindowsSystem.h"
#include "base/XApplication.h"
#include "base/XBuffer.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XLanguage.h"
#include "base/XPathsManager.h"
#include "base/XSleep.h"
#include "dataio/DIODebugCtrlNetLookup.h"
#include "dataio/DIOFactory.h"
#include "graphic/images/GRPFactory.h"
#include "host/HostGLX.h"
#include "host/HostSignal.h"
#include "host/HostX11.h"
#include "input/INPFactory.h"
#include "input/INPManager.h"
#include "Sound/SNDFactory.h"

WINDOWSMAIN::WINDOWSMAIN()
    : xsystem(nullptr),
      application(nullptr),
      quitexittype(0),
      quitshutdownkind(0),
      inpfactory(nullptr),
      netlookup(nullptr)
{
}

WINDOWSMAIN::~WINDOWSMAIN()
{
}

bool WINDOWSMAIN::QueryScreenWindow(GRPSCREEN* screen, INPWINDOWSSCREENWINDOW* out)
{
  if (!screen || !out) return false;
  GRPWINDOWSSCREEN* windowsscreen = static_cast<GRPWINDOWSSCREEN*>(screen);
  out->display = host::X11Display();
  out->window = windowsscreen->GetWindow();
  // False when either the display connection or the window handle is missing, so input devices
  // never get a half-filled answer.
  return out->display && out->window;
}

bool WINDOWSMAIN::CreateParams(XSTRING& commandline)
{
  int size = commandline.GetSize();
  if (size <= 0) return false;
  const XCHAR* text = commandline.Get();
  int start = 0;
  // The loop runs one step past the end so the last stretch is closed as if a blank followed.
  // Example for "a  b" (size 4): the blank at 1 closes "a" and sets start to 2; the blank at 2
  // closes an empty parameter because c equals start; c = 4 closes "b".
  for (int c = 0; c <= size; c++)
  {
    if (c < size && text[c] != u' ') continue;
    XSTRING* param = new (std::nothrow) XSTRING();
    if (!param) return false;
    if (c > start) commandline.Copy(start, c, *param);
    // After a failure here or at the allocation, the parameters added before stay in execparams.
    if (!execparams.Add(param))
    {
      delete param;
      return false;
    }
    start = c + 1;
  }
  return true;
}

bool WINDOWSMAIN::Ini(XPATH* folder)
{
  // Sockets need no library start-up here; only the ending signals are set.
  host::InstallEndSignals();

  xfactory = new (std::nothrow) XWINDOWSFACTORY();
  if (!xfactory) return false;

  xsleep = new (std::nothrow) XWINDOWSSLEEP();
  if (!xsleep) return false;

  if (folder && !folder->IsEmpty())
  {
    exefolder = *folder;
    XPATHSMANAGER::GetInstance().AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, exefolder);
  }

  xsystem = new (std::nothrow) XWINDOWSSYSTEM();
  if (!xsystem) return false;
  // The system's byte order goes to the factory first and then from the factory to XBUFFER, so
  // xsystem must exist before either copy.
  xfactory->SetHardwareUseLittleEndian(xsystem->HardwareUseLittleEndian());
  XBUFFER::SetHardwareUseLittleEndian(xfactory->HardwareUseLittleEndian());

  xlanguage = new (std::nothrow) XLANGUAGE();
  if (!xlanguage) return false;

  grpfactory = new (std::nothrow) GRPWINDOWSFACTORY();
  if (!grpfactory) return false;

  DIOFACTORY* diofactory = new (std::nothrow) DIOWINDOWSFACTORY();
  if (!diofactory) return false;
  DIOFACTORY::SetInstance(diofactory);
  // Network trace targets resolve their hosts through the data-I/O layer.
  netlookup = new (std::nothrow) DIODEBUGCTRLNETLOOKUP();
  // A failed lookup allocation is not fatal: Ini goes on without a lookup, and End deletes
  // whatever pointer is held.
  if (netlookup && XDEBUGCTRL::GetInstance()) XDEBUGCTRL::GetInstance()->SetNetLookup(netlookup);

  SNDFACTORY* sndfactory = new (std::nothrow) SNDWINDOWSFACTORY();
  if (!sndfactory) return false;
  SNDFACTORY::SetInstance(sndfactory);
  sndfactory->Ini();

  // Video players make their factories through the platform's maker.
  VIDEOFACTORY::SetPlatformMaker(VIDEOWINDOWSFACTORY::Create);

  inpfactory = new (std::nothrow) INPWINDOWSFACTORY();
  if (!inpfactory) return false;
  INPFACTORY::SetInstance(inpfactory);
  // Input devices get a screen's display and window through QueryScreenWindow.
  INPWINDOWSFACTORY::SetScreenQuery(QueryScreenWindow);

  application = XAPPLICATION::Create();
  if (!application) return false;
  application->SetApplicationHandle(this);

  // execparams must already hold the parameters from CreateParams, because the application takes
  // them here.
  return application->IniApplication(xsystem, &execparams);
}

void WINDOWSMAIN::TakeQuitCode(int code)
{
  // Example: code 0x00030004 gives exit type 4 and shutdown kind 3.
  quitexittype = code & WINDOWSMAIN_QUITCODE_EXITTYPEMASK;
  quitshutdownkind = (int32_t)(((uint32_t)code >> WINDOWSMAIN_QUITCODE_SHUTDOWNSHIFT) & 0xFFFF);
  if (application) application->SetExitType((XAPPLICATIONEXITTYPE)quitexittype);
}

bool WINDOWSMAIN::Update()
{
  if (!application) return false;

  // An ending signal is the session-end quit.
  int signalnumber = host::TakeEndSignal();
  // The signal's code carries no bits above 15, so the shutdown kind becomes 0 and End's
  // SystemShutDown returns at once.
  if (signalnumber)
  {
    XTRACE_PRINTCOLOR(0x82, u"Signal %d: ending the program", signalnumber);
    TakeQuitCode(XAPPLICATIONEXITTYPE_BYSO);
  }

  host::X11Message message;
  while (host::X11PeekMessage(message))
  {
    // When several quit messages wait, the last one's values stay in the quit fields.
    if (message.kind == host::X11MESSAGE_QUIT) TakeQuitCode(message.code);
    host::X11DispatchMessage(message);
  }

  application->UpdateApplication();
  return application->GetExitType() == XAPPLICATIONEXITTYPE_NONE;
}

bool WINDOWSMAIN::End()
{
  // The query and the instance are cleared before the delete, so no caller reaches the freed
  // factory through them.
  INPWINDOWSFACTORY::SetScreenQuery(nullptr);
  INPFACTORY::SetInstance(nullptr);
  delete inpfactory;
  inpfactory = nullptr;

  INPMANAGER::DelInstance();

  SNDFACTORY* sndfactory = SNDFACTORY::GetInstance();
  // The sound factory is only ended here; it is deleted after the application's end.
  if (sndfactory) sndfactory->End();

  // The shared video player (when something made it) goes while the
  // renderer that draws its plane is still there.
  VIDEOPLAYER::DelInstance();

  // The application's end still draws (it clears the screen): a window
  // destroyed after the last frame must not be drawn into.
  host::X11CheckWindowGone(host::GLXCurrentDrawable());
  if (application) application->EndApplication();

  delete grpfactory;
  grpfactory = nullptr;
  // The display connection goes with the graphics: closing it takes down the
  // driver's screen and joins the driver's threads, so none is left running
  // while the process ends.
  host::X11CloseDisplay();

  SNDFACTORY::SetInstance(nullptr);
  delete sndfactory;
  VIDEOFACTORY::SetPlatformMaker(nullptr);

  // The lookup is unhooked from the debug control before it is deleted.
  if (XDEBUGCTRL::GetInstance()) XDEBUGCTRL::GetInstance()->SetNetLookup(nullptr);
  delete netlookup;
  netlookup = nullptr;
  DIOFACTORY* diofactory = DIOFACTORY::GetInstance();
  DIOFACTORY::SetInstance(nullptr);
  delete diofactory;

  // The remaining base services are ended here, with the application, the system and the folder
  // handed over.
  CONSOLEMAIN::EndBaseServices(*this, application, xsystem, exefolder);

  host::RemoveEndSignals();

  // Only the session-end quit acts on the shutdown kind, which comes from the last quit code
  // taken.
  if (quitexittype == XAPPLICATIONEXITTYPE_BYSO) SystemShutDown(quitshutdownkind);
  return true;
}

bool WINDOWSMAIN::SystemShutDown(int kind)
{
  // Kind 0 asks for nothing, so it returns without a trace.
  if (kind == 0) return false;
  XTRACE_PRINTCOLOR(0x84, u"System shutdown of kind %d requested: refused", kind);
  return false;
}
