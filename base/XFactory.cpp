/*
 * Defines the process-wide factory pointer and the base create and delete operations. The base
 * creates nothing and refuses every delete, so a platform factory overrides only what it supports.
 * The global sleep pointer also starts null here.
 */
#include "XFactory.h"

XFACTORY* xfactory = nullptr;

// Little-endian is assumed until start-up code calls SetHardwareUseLittleEndian.
XFACTORY::XFACTORY() : hardwareuselittleendian(true)
{
}

XFACTORY::~XFACTORY()
{
}

XTIMER* XFACTORY::CreateTimer() { return nullptr; }
bool XFACTORY::DeleteTimer(XTIMER*) { return false; }

XDATETIME* XFACTORY::CreateDateTime() { return nullptr; }
bool XFACTORY::DeleteDateTime(XDATETIME*) { return false; }

XRAND* XFACTORY::CreateRand() { return nullptr; }
bool XFACTORY::DeleteRand(XRAND*) { return false; }

XFILE* XFACTORY::Create_File() { return nullptr; }
bool XFACTORY::Delete_File(XFILE*) { return false; }

XDIR* XFACTORY::Create_Dir() { return nullptr; }
bool XFACTORY::Delete_Dir(XDIR*) { return false; }

XSYSTEM* XFACTORY::CreateSystem() { return nullptr; }
bool XFACTORY::DeleteSystem(XSYSTEM*) { return false; }

XCONSOLE* XFACTORY::CreateConsole() { return nullptr; }
bool XFACTORY::DeleteConsole(XCONSOLE*) { return false; }

XMUTEX* XFACTORY::Create_Mutex() { return nullptr; }
bool XFACTORY::Delete_Mutex(XMUTEX*) { return false; }

XTHREAD* XFACTORY::Create_Thread(int, const XCHAR*, XTHREADFUNCTION, void*) { return nullptr; }
bool XFACTORY::Delete_Thread(int, XTHREAD*) { return false; }

#include "XSleep.h"

XSLEEP* xsleep = nullptr;
