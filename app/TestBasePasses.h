// TESTBASEPASSES (test 21): "TestPasses.FBX" drawn through a stencil pass
// holding "Model::Teapot001" (the main pass then draws only inside the
// teapot's outline) and a background pass showing "qor_logo.jpg" wherever
// nothing else is drawn. Keys 1 to 5 select the scene cameras 0 to 4; an
// index past the scene's cameras selects camera 0.
#pragma once

#include "TestBase.h"
#include "base/XObserver.h"

// Button ids of the keys 1 to 5.
inline constexpr int TESTBASEPASSES_BUTTON_1 = 40;

#define TESTBASEPASSES_SCENE u"TestPasses.FBX"
#define TESTBASEPASSES_TEAPOT u"Model::Teapot001"
#define TESTBASEPASSES_LOGO u"qor_logo.jpg"

class TESTBASEPASSES : public TESTBASE, public XOBSERVER
{
 public:
  explicit TESTBASEPASSES(GRPAPPLICATION* owner) : TESTBASE(owner) {}

  // Notice 27 (a pass applied its state) from a pass named "pass2" traces
  // "PassEvent"; always true.
  bool Notify(int type, GRPSUBJECT* subject) override;
  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override;
  // Events of the framework's own subjects: none is acted on.
  void HandleEvent(XEVENT* event) override {}
};
