// VANTREL: the test-bench application. It finds the resources folder, sets
// the trace targets, reads the window configuration, opens the window, the
// renderer, the input devices and the log, then runs the one test case the
// first command-line parameter names (32 when none is given) every frame,
// and logs why the program ended.
#pragma once

#include <cstdint>

#include "GRPApplication.h"

class TESTBASE;

#define VANTREL_APPLICATIONNAME u"Vantrel Demo"
#define VANTREL_VERSIONMAJOR 0
#define VANTREL_VERSIONMINOR 2
#define VANTREL_VERSIONBUILD 0
#define VANTREL_DEFAULTTEST 32
#define VANTREL_CONFIGFILE "./resources/shaderloader/config.txt"
// Trace target 0 is the local viewer; targets 1 to 4 are collectors on the
// host this environment setting names, at ports 10223 to 10226, and unset
// when it names none.
#define VANTREL_TRACEHOSTSETTING "VANTREL_TRACE_HOST"
#define VANTREL_TRACEVIEWERINDEX 0
#define VANTREL_TRACEVIEWER u"127.0.0.1:10225"
#define VANTREL_TRACECOLLECTORPORT 10222

// What the window configuration file gives.
struct VANTRELWINDOWCONFIG
{
  bool fullscreen = true;
  int32_t width = 800;
  int32_t height = 600;
  int32_t runtimelimit = 0;
};

class VANTREL : public GRPAPPLICATION
{
 public:
  VANTREL();
  ~VANTREL() override;

  void HandleEvent(XEVENT* event) override;
  bool Ini() override;
  bool FirstUpdate() override;
  bool Update() override;
  bool End() override;

  int32_t GetRunTimeLimit() const { return runtimelimit; }
  TESTBASE* GetTest() const { return test; }
  int32_t GetTestIndex() const { return testindex; }

  // The test case of an index of the test table, owned by the caller; null
  // for an index without a test.
  static TESTBASE* CreateTest(uint32_t index, GRPAPPLICATION* owner);

  // Reads "width height fullscreen limit"; the values count only when all
  // four numbers are there. False (config left full screen, 800 x 600, 0)
  // for a missing file or fewer numbers.
  static bool ReadWindowConfig(const char* path, VANTRELWINDOWCONFIG& config);

  // The test index the first parameter gives: -1 without parameters, 0 for
  // a text with characters other than digits, '-' and '+'.
  static int32_t TestIndexOfParams(XVECTOR<XSTRING*>* params);

  // Aims the trace's targets: the viewer, and the collectors when a host
  // is named. Always true.
  static bool SetTraceTargets();

 private:

  int32_t runtimelimit;
  TESTBASE* test;
  int32_t testindex;
};
