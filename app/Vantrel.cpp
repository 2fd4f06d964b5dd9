/*
 * Runs the test bench on top of GRPAPPLICATION. Create makes the one VANTREL. Ini reads the test
 * index from the parameters, and FirstUpdate turns that index into a test case and starts
 * rendering. Update drives that test before the base update each frame. End frees the test, logs
 * the exit reason and closes the renderer, the screen and the sound manager. The test is owned
 * here from FirstUpdate until End or the destructor frees it.
 */
#include "Vantrel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "TestBase.h"
#include "TestBaseAnimationMilestone.h"
#include "TestBaseAudio.h"
#include "TestBaseBlending.h"
#include "TestBaseCubeMap.h"
#include "TestBaseConsole.h"
#include "TestBaseDIOFunctions.h"
#include "TestBaseFaceRig.h"
#include "TestBaseFontTTF.h"
#include "TestBaseInput.h"
#include "TestBaseKXF.h"
#include "TestBaseLoader.h"
#include "TestBaseLEDSync.h"
#include "TestBaseMergeAnimationLayers.h"
#include "TestBaseObjMerging.h"
#include "TestBaseMultiRender.h"
#include "TestBaseObjectBuilder.h"
#include "TestBasePasses.h"
#include "TestBaseReflection.h"
#include "TestBaseRenderObject.h"
#include "TestBaseRenderer.h"
#include "TestBaseScreen.h"
#include "TestBaseShaderLoader.h"
#include "TestBaseShadows.h"
#include "TestBaseSpline.h"
#include "TestBaseTextAnimation.h"
#include "TestBaseUI.h"
#include "TestBaseVideo.h"
#include "TestLayers.h"
#include "XMLSceneSounds.h"
#include "base/XDebugCtrl.h"
#include "graphic/files/GRPLoader.h"
#include "base/XLog.h"
#include "base/XPathsManager.h"
#include "graphic/scene/GRPXEvent.h"
#include "Sound/SNDManager.h"

#include "graphic/render/GRPRenderer.h"

XAPPLICATION* XAPPLICATION::Create()
{
  // Nothrow allocation, so a failed allocation gives the platform main null instead of an
  // exception.
  return new (std::nothrow) VANTREL();
}

VANTREL::VANTREL() : GRPAPPLICATION(), runtimelimit(0), test(nullptr), testindex(-1)
{
}

VANTREL::~VANTREL()
{
  // Covers runs where End never ran, for instance when EndApplication skips End because LastUpdate
  // failed; End clears the pointer, so a test is not freed twice.
  delete test;
  test = nullptr;
}

// Every call builds a new test bound to owner, and the test is not kept here.
TESTBASE* VANTREL::CreateTest(uint32_t index, GRPAPPLICATION* owner)
{
  switch (index)
  {
    case 0:
      return new (std::nothrow) TESTBASERENDEROBJECT(owner);
    case 1:
      return new (std::nothrow) TESTBASEFONTTTF(owner);
    case 2:
      return new (std::nothrow) TESTBASEMERGEANIMATIONLAYERS(owner);
    case 3:
      return new (std::nothrow) TESTBASESPLINE(owner);
    case 5:
      return new (std::nothrow) TESTBASEANIMATIONMILESTONE(owner);
    case 6:
      return new (std::nothrow) TESTBASECONSOLE(owner);
    case 7:
      return new (std::nothrow) TESTBASEOBJMERGING(owner);
    case 8:
      return new (std::nothrow) TESTBASEAUDIO(owner);
    case 9:
      return new (std::nothrow) TESTBASEUI(owner);
    case 10:
      return new (std::nothrow) TESTBASEKXF(owner);
    case 11:
      return new (std::nothrow) TESTBASEDIOFUNCTIONS(owner);
    case 12:
      return new (std::nothrow) TESTBASELEDSYNC(owner);
    case 13:
      return new (std::nothrow) TESTBASEFACERIG(owner);
    case 14:
      return new (std::nothrow) TESTBASEMULTIRENDER(owner);
    case 15:
      return new (std::nothrow) TESTBASEBLENDING(owner);
    case 16:
      return new (std::nothrow) TESTBASEPHY(owner);
    case 17:
      return new (std::nothrow) TESTBASESHADOWS(owner);
    case 19:
      return new (std::nothrow) TESTBASEVIDEO(owner);
    case 20:
      return new (std::nothrow) TESTBASECUBEMAP(owner);
    case 21:
      return new (std::nothrow) TESTBASEPASSES(owner);
    case 22:
      return new (std::nothrow) TESTBASERENDERER(owner);
    case 23:
      return new (std::nothrow) TESTBASEREFLECTION(owner);
    case 24:
      return new (std::nothrow) TESTBASELOADER(owner);
    case 25:
      return new (std::nothrow) TESTBASEOBJECTBUILDER(owner);
    case 26:
      return new (std::nothrow) TESTBASESCREEN(owner);
    case 27:
      return new (std::nothrow) TESTBASETEXTANIMATION(owner);
    case 28:
      return new (std::nothrow) TESTLAYERS(owner);
    case 29:
      return new (std::nothrow) TESTBASEINPUT(owner);
    case 31:
      return new (std::nothrow) TESTBASEENVIRONMENTMAPPING(owner);
    case 32:
      return new (std::nothrow) TESTBASESHADERLOADER(owner);
    default:
      // 4, 18, 30 and every number above 32 are numbers without a test: the
      // table has no test case for them.
      return nullptr;
  }
}

bool VANTREL::ReadWindowConfig(const char* path, VANTRELWINDOWCONFIG& config)
{
  // Resetting first means any failure path leaves the defaults, and Ini ignores the answer, so a
  // missing or short file opens full screen at 800 x 600 with limit 0. Example: a file holding
  // "1024 768 0 60" gives a 1024 x 768 window, not full screen, limit 60, while "1024 768" reads 2
  // numbers and keeps the defaults.
  config = VANTRELWINDOWCONFIG();
  FILE* file = path ? fopen(path, "rt") : nullptr;
  if (!file) return false;
  int width = 0, height = 0, fullscreen = 0, limit = 0;
  int read = fscanf(file, "%d %d %d %d", &width, &height, &fullscreen, &limit);
  fclose(file);
  if (read != 4) return false;
  config.width = width;
  config.height = height;
  config.fullscreen = (fullscreen != 0);
  config.runtimelimit = limit;
  return true;
}

int32_t VANTREL::TestIndexOfParams(XVECTOR<XSTRING*>* params)
{
  // -1 is the mark FirstUpdate replaces with VANTREL_DEFAULTTEST.
  if (!params || !params->GetSize()) return -1;
  XSTRING* first = params->Get(0);
  if (!first) return -1;
  return (int32_t)first->ConvertToDWord();
}

bool VANTREL::SetTraceTargets()
{
  XDEBUGCTRL* trace = XDEBUGCTRL::GetInstance();
  // Without a trace instance there is nothing to aim; the answer stays true.
  if (!trace) return true;
  trace->SetTarget(VANTREL_TRACEVIEWERINDEX, XDEBUGCTRLTYPE_NET, VANTREL_TRACEVIEWER);

  // The collectors exist only where a host is named on purpose: on this
  // machine the one on the viewer's port would hand the viewer every line a
  // second time.
  const char* named = getenv(VANTREL_TRACEHOSTSETTING);
  XDEBUGCTRLTARGET* viewer = trace->GetTarget(VANTREL_TRACEVIEWERINDEX);
  // Every collector slot is set on each call: cleared when no host is named, aimed at the host
  // otherwise.
  for (int c = 1; c < XDEBUGCTRL_MAXNTARGETS; c++)
  {
    if (!named || !*named)
    {
      trace->SetTarget(c, XDEBUGCTRLTYPE_NONE, u"");
      continue;
    }
    trace->SetAllowRemoteTargets(true);
    XSTRING host;
    host = named;
    XSTRING aim;
    // Collector c gets port 10222 + c, so collector 1 is on 10223 and collector 3 is on 10225, the
    // viewer's port.
    aim.Format(u"%s:%d", host.Get(), VANTREL_TRACECOLLECTORPORT + c);
    trace->SetTarget(c, XDEBUGCTRLTYPE_NET, aim.Get());
    // A named host that is this machine still never doubles the viewer.
    XDEBUGCTRLTARGET* collector = trace->GetTarget(c);
    if (viewer && collector && collector->GetIP()[0] && collector->GetPort() == viewer->GetPort() &&
        !strcmp(collector->GetIP(), viewer->GetIP()))
      trace->SetTarget(c, XDEBUGCTRLTYPE_NONE, u"");
  }
  return true;
}

bool VANTREL::Ini()
{
  // Nothing is set up without the system service handed in by IniApplication.
  if (!GetSystem()) return false;
  // The object library, made at its first use, owns a scene loader.
  GRPLOADER::Install();
  // XML scenes tie their sounds to animation stacks through the sound
  // manager and the sound factory of this program.
  static XMLSCENESOUNDS xmlscenesounds;
  // The binder is a function-local static, so the pointer given to the scene loader stays valid
  // for the rest of the program.
  GRPFILE3DXML::SetSoundBinder(&xmlscenesounds);
  GetApplicationName()->Set(VANTREL_APPLICATIONNAME);

  if (!XPATHSMANAGER::GetInstance().ReAdjustRootPathDefault(GetApplicationName()->Get(), u"resources"))
    return false;

  // The targets are aimed before the application name and version are handed to the trace.
  SetTraceTargets();
  XDEBUGCTRL* trace = XDEBUGCTRL::GetInstance();
  if (trace)
  {
    trace->SetApplicationName(*GetApplicationName());
    trace->SetApplicationVersion(VANTREL_VERSIONMAJOR, VANTREL_VERSIONMINOR, VANTREL_VERSIONBUILD);
  }

  VANTRELWINDOWCONFIG config;
  // The answer is ignored on purpose, and the defaults stand in for a bad file.
  ReadWindowConfig(VANTREL_CONFIGFILE, config);
  // Size and full screen are set before IniScreen opens the screen.
  SetWindowSize(config.width, config.height);
  runtimelimit = config.runtimelimit;
  SetFullScreen(config.fullscreen);

  // Screen, renderer and input are opened in that order. The first failure ends Ini, and the log
  // is not yet open to record it.
  if (!IniScreen(nullptr, nullptr)) return false;
  if (!IniRenderer()) return false;
  if (!IniInputManager()) return false;

  // Only stored here; the test itself is built in FirstUpdate, once a screen and a main scene
  // exist.
  testindex = TestIndexOfParams(GetExecParams());

  XPATH logpath;
  logpath.Create(XPATHSMANAGERSECTIONTYPE_ROOT, 2, u"vantrel", u".log");
  XTRACE_PRINTCOLOR(0x82, u"Log path: %s", logpath.Get());
  XLOG& log = XLOG::GetInstance();
  // A log that cannot start fails the whole start-up.
  if (!log.Ini(logpath, *GetApplicationName(), true)) return false;
  log.SetLimit(XLOGLIMIT_SIZE, 0x1000000, 10);
  log.SetBackup(true, 10, true);
  log.AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"Initializing application ...");
  return true;
}

bool VANTREL::FirstUpdate()
{
  // A screen and a main scene must both exist before any test is built.
  if (!GetScreen()) return false;
  if (!GetMainScene()) return false;
  if (testindex == -1) testindex = VANTREL_DEFAULTTEST;

  // The cast turns any negative index other than -1 into a large number. Example: -5 becomes
  // 4294967291, which reaches the default case, gives null and makes FirstUpdate fail.
  test = CreateTest((uint32_t)testindex, this);
  if (!test) return false;
  // On failure the test stays in the member, so End or the destructor still frees it.
  if (!test->IniResources()) return false;

  renderer->Update();
  renderer->SetClearMask(GRPAPPLICATION_CLEARMASK);
  SetEvent(1);
  XTRACE_PRINTCOLOR(0x80, u"Render Started");
  return true;
}

bool VANTREL::Update()
{
  if (test)
  {
    // Input is handled before the test's update, so the update sees this frame's input. The base
    // update's answer is what the frame returns.
    test->ManageInput();
    test->Update();
  }
  return GRPAPPLICATION::Update();
}

bool VANTREL::End()
{
  if (test)
  {
    // Resources are released while the test still exists, and only then is it deleted.
    test->EndResources();
    delete test;
    test = nullptr;
  }

  struct REASON
  {
    uint32_t level;
    const XCHAR* text;
  };
  // The rows follow XAPPLICATIONEXITTYPE: 0 is none, 1 is an error, 2 is completed, 3 is by the
  // user and 4 is a system shutdown.
  static const REASON reasons[] = {{XLOGLEVEL_ERROR, u"No information closing."},
                                   {XLOGLEVEL_ERROR, u"Application closed by a serious error."},
                                   {XLOGLEVEL_INFO, u"Completed application."},
                                   {XLOGLEVEL_INFO, u"Application closed by user."},
                                   {XLOGLEVEL_WARNING, u"Application closed by S.O. shutdown."}};
  XLOG& log = XLOG::GetInstance();
  uint32_t exittype = GetExitType();
  // An exit type outside the table writes no reason.
  if (exittype < sizeof(reasons) / sizeof(reasons[0]))
    log.AddEntry(reasons[exittype].level, u"Generic", false, reasons[exittype].text);

  // The renderer ends before the screen.
  EndRenderer();
  EndScreen();

  log.AddEntry(XLOGLEVEL_INFO, u"Generic", false, u"Closing the application ...");
  // The sound manager goes last, after the closing entry is written.
  SNDMANAGER::DelInstance();
  return true;
}

void VANTREL::HandleEvent(XEVENT* event)
{
  if (!event || event->GetEventType() != GRPXEVENT_TYPE_SCREEN_CHANGESIZE) return;
  // The cast relies on the type check above; every other event is ignored.
  GRPXEVENT* screenevent = static_cast<GRPXEVENT*>(event);
  XTRACE_PRINTCOLOR(0x82, u"Change screen EVENT Width: %d, Height: %d", screenevent->GetWidth(),
                    screenevent->GetHeight());
}
