/*
 * Implements the dialog's answer to a press, the toast's timed removal, the video widget's calls
 * to the shared player, and the 3D-model clone. The dialog and the toast both leave through the
 * manager's deletion queue rather than deleting themselves at once.
 */
#include "UIWidgetDialog.h"

#include <new>

#include "UIManager.h"
#include "base/XFactory.h"
#include "base/XTimer.h"
#include "video/VIDEOPlayer.h"

// --- UIWIDGETDIALOG ---------------------------------------------------------

bool UIWIDGETDIALOG::HandleInternalEvent(XEVENT* event)
{
  UIEVENT* uievent = dynamic_cast<UIEVENT*>(event);
  // Non-UI events and other subtypes pass on unchanged.
  if (!uievent || uievent->GetSubType() != UIEVENT_SUBTYPE_PRESS) return true;
  UIWIDGET* pressed = uievent->GetWidget();
  if (!pressed) return true;

  uint32_t subtype = 0;
  if (pressed->GetName()->Compare(u"OK") == 0)
    subtype = UIEVENT_SUBTYPE_DIALOGOK;
  else if (pressed->GetName()->Compare(u"CANCEL") == 0)
    subtype = UIEVENT_SUBTYPE_DIALOGCANCEL;
  // A press of any other child is no answer of the dialog.
  if (!subtype) return true;

  // Only queued, so this dialog stays valid while the answer below is built and sent.
  if (manager) manager->QueueDelete(this);
  UIEVENT answer(this, UIEVENT_TYPE);
  answer.SetSubType(subtype);
  answer.SetWidget(this);
  // Without a parent the answer is lost, but the dialog is still queued for deletion.
  if (parent) parent->HandleEvent(&answer);
  return true;
}

// --- UIWIDGETTOAST ----------------------------------------------------------

UIWIDGETTOAST::UIWIDGETTOAST(const XCHAR* name, UIMANAGER* manager)
    : UIWIDGETFORM(name, manager), timer(nullptr), duration(0), started(false)
{
  // Without a factory the timer stays null and OnInteraction never expires the toast.
  if (xfactory) timer = xfactory->CreateTimer();
}

UIWIDGETTOAST::UIWIDGETTOAST(UIWIDGETTOAST* other)
    : UIWIDGETFORM(other), timer(nullptr), duration(other->duration), started(other->started)
{
  if (xfactory) timer = xfactory->CreateTimer();
}

UIWIDGETTOAST::~UIWIDGETTOAST()
{
  if (timer && xfactory) xfactory->DeleteTimer(timer);
  timer = nullptr;
}

UIWIDGET* UIWIDGETTOAST::Clone() { return new (std::nothrow) UIWIDGETTOAST(this); }

bool UIWIDGETTOAST::OnInteraction(int depth)
{
  if (!duration || !timer) return true;
  // The clock starts at the first interaction update, not at construction.
  if (!started)
  {
    started = true;
    timer->Reset();
  }
  // Strictly greater: with a duration of 2000 the toast is queued at the first update that
  // measures 2001 ms or more.
  if (timer->GetMeasureMilliSeconds() > duration && manager) manager->QueueDelete(this);
  return true;
}

// --- UIWIDGETVIDEO ----------------------------------------------------------

bool UIWIDGETVIDEO::Play()
{
  VIDEOPLAYER* player = VIDEOPLAYER::GetInstance();
  return player && player->Play(file);
}

void UIWIDGETVIDEO::Stop()
{
  VIDEOPLAYER* player = VIDEOPLAYER::GetInstance();
  if (player) player->Stop();
}

// --- UIWIDGET3DMODEL --------------------------------------------------------

UIWIDGET* UIWIDGET3DMODEL::Clone() { return new (std::nothrow) UIWIDGET3DMODEL(this); }
