#include "INPWindowsFactory.h"

#include <new>

#include "INPWindowsDeviceKeyboard.h"
#include "INPWindowsDeviceMouse.h"
#include "base/XString.h"

namespace
{
// The query is shared by every device and stays null until SetScreenQuery runs. Until then
// QueryScreenWindow fails, and the host link reports that the screen has no window.
INPWINDOWSSCREENQUERY screenquery = nullptr;
}

INPDEVICE* INPWINDOWSFACTORY::CreateDevice(const XCHAR* name, GRPSCREEN* screen)
{
  if (!name) return nullptr;
  if (XSTRING::Compare(name, u"keyboard") == 0) return new (std::nothrow) INPWINDOWSDEVICEKEYBOARD(screen);
  if (XSTRING::Compare(name, u"mouse") == 0) return new (std::nothrow) INPWINDOWSDEVICEMOUSE(screen);
  return nullptr;
}

void INPWINDOWSFACTORY::SetScreenQuery(INPWINDOWSSCREENQUERY query) { screenquery = query; }

bool INPWINDOWSFACTORY::QueryScreenWindow(GRPSCREEN* screen, INPWINDOWSSCREENWINDOW* out)
{
  if (!screen || !out || !screenquery) return false;
  *out = INPWINDOWSSCREENWINDOW();
  // The out value is reset first, so a query that sets nothing gives window 0 and a false result.
  return screenquery(screen, out) && out->window != 0;
}
