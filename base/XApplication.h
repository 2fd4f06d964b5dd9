// The application base. The platform main creates the application through
// XAPPLICATION::Create, starts it with IniApplication, runs UpdateApplication
// once per pass of its loop until an exit type is set, and ends it with
// EndApplication. Every application implements the five steps Ini,
// FirstUpdate, Update, LastUpdate and End (all true in the base).
#pragma once

#include <cstdint>

#include "XObserver.h"
#include "XString.h"
#include "XVector.h"

class MAIN;
class XSYSTEM;
class XTIMER;

// Why the program ends. The first non-zero type set stays.
enum XAPPLICATIONEXITTYPE
{
  XAPPLICATIONEXITTYPE_NONE = 0,      // running
  XAPPLICATIONEXITTYPE_APPERROR = 1,  // closed by a serious error
  XAPPLICATIONEXITTYPE_APPEND = 2,    // completed
  XAPPLICATIONEXITTYPE_BYUSER = 3,    // closed by the user
  XAPPLICATIONEXITTYPE_BYSO = 4       // system shutdown or log-off
};

class XAPPLICATION : public XOBSERVER
{
 public:
  XAPPLICATION();
  ~XAPPLICATION() override;

  // The application factory: the one function a program gives its platform
  // main. Defined by the program, not by the framework; null when the
  // application cannot be made.
  static XAPPLICATION* Create();

  void HandleEvent(XEVENT* event) override {}
  virtual bool Ini() { return true; }
  virtual bool FirstUpdate() { return true; }
  virtual bool Update() { return true; }
  virtual bool LastUpdate() { return true; }
  virtual bool End() { return true; }

  // Once, after the application is made: false without a factory or a
  // system service, or when no timer can be had. Runs Ini and, only when
  // that succeeded, FirstUpdate; answers the last step run.
  bool IniApplication(XSYSTEM* system, XVECTOR<XSTRING*>* execparams);
  // One frame: Update's answer. Only the exit type ends the loop.
  bool UpdateApplication();
  // Once, at shut-down: LastUpdate and, only when that succeeded, End;
  // then every event registration is cleared and the timer given back,
  // whatever the steps answered. Answers End's result (false when
  // LastUpdate failed).
  bool EndApplication();

  // Stores the type only while none is stored: the first one stays.
  void SetExitType(XAPPLICATIONEXITTYPE type);
  XAPPLICATIONEXITTYPE GetExitType() const { return (XAPPLICATIONEXITTYPE)exittype; }

  void SetMain(MAIN* main) { this->main = main; }
  void SetApplicationHandle(MAIN* main) { SetMain(main); }
  MAIN* GetMain() const { return main; }

  // The name the application writes into (the window title, the log).
  XSTRING* GetApplicationName() { return &applicationname; }
  XVECTOR<XSTRING*>* GetExecParams() const { return execparams; }
  XSYSTEM* GetSystem() const { return xsystem; }
  XTIMER* GetTimer() const { return timer; }

 private:
  void Clean();

  XVECTOR<XSTRING*>* execparams;
  XSYSTEM* xsystem;
  MAIN* main;
  XTIMER* timer;
  uint32_t exittype;
  XSTRING applicationname;
};
