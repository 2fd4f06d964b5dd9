/*
 * Holds the application's state through its life. Clean clears the pointers and the exit type in
 * both the constructor and the destructor. IniApplication stores the system and the parameters,
 * gets a timer and runs Ini then FirstUpdate. EndApplication runs the closing steps, then clears
 * event registrations and returns the timer.
 */
#include "XApplication.h"

#include "XFactory.h"
#include "XPublisher.h"
#include "XTimer.h"

XAPPLICATION::XAPPLICATION()
{
  Clean();
}

XAPPLICATION::~XAPPLICATION()
{
  // The timer went back in EndApplication; nothing here is owned.
  Clean();
}

void XAPPLICATION::Clean()
{
  execparams = nullptr;
  xsystem = nullptr;
  main = nullptr;
  timer = nullptr;
  exittype = XAPPLICATIONEXITTYPE_NONE;
}

bool XAPPLICATION::IniApplication(XSYSTEM* system, XVECTOR<XSTRING*>* params)
{
  if (!xfactory || !system)
    return false;

  xsystem = system;
  execparams = params;

  timer = xfactory->CreateTimer();
  if (!timer)
    return false;
  // The timer is reset before Ini, so it counts from start-up.
  timer->Reset();

  if (!Ini())
    return false;

  return FirstUpdate();
}

bool XAPPLICATION::UpdateApplication()
{
  return Update();
}

bool XAPPLICATION::EndApplication()
{
  bool status = LastUpdate();
  if (status)
    status = End();

  XPUBLISHER::GetInstance().DeRegisterAllEvents();

  if (timer)
  {
    // Without a factory the timer is only forgotten, not deleted.
    if (xfactory)
      xfactory->DeleteTimer(timer);
    timer = nullptr;
  }

  return status;
}

void XAPPLICATION::SetExitType(XAPPLICATIONEXITTYPE type)
{
  if (exittype != XAPPLICATIONEXITTYPE_NONE)
    return;
  exittype = (uint32_t)type;
}
