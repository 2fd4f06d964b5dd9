// TESTBASEKXF (test 10): loads an animated XML scene description from the
// folder "KXF" and shows it with a blending pass for its transparent parts.
// F1 saves the whole scene into the binary scene file "KXF_Output.KXF" of the
// graphics folder; F4 empties the scene and loads that file back in its
// place, so the binary writer and reader are run against each other. Key 1
// starts animation stack 0; the other keys are sent as commands to the
// scene's behaviour logic; the base's keys move the camera.
#pragma once

#include <cstdint>

#include "TestBase.h"
#include "base/XPath.h"

class GRPFILE3DKXF;
class GRPLOADERINTERFACE;
class GRPOBJECT;
class GRPSCENE;

enum TESTBASEKXF_BUTTON
{
  TESTBASEKXF_BUTTON_1 = 40,
  TESTBASEKXF_BUTTON_F4 = 94
};

// The loading states a threaded loader's notices set.
enum TESTBASEKXF_STATE
{
  TESTBASEKXF_STATE_LOADING = 1,
  TESTBASEKXF_STATE_LOADED = 2,
  TESTBASEKXF_STATE_FAILED = 4
};

class TESTBASEKXF : public TESTBASE
{
 public:
  explicit TESTBASEKXF(GRPAPPLICATION* owner);
  ~TESTBASEKXF() override;

  // A loader task's failure (its object is deleted) or a loader's
  // completion sets the loading state; this test starts no loader.
  bool Notify(int type, GRPSUBJECT* subject) override;
  // Loads the scene file of path into the main scene, with a blending pass.
  bool IniResources() override;
  // Deletes the saver; the object stays the scene's.
  bool EndResources() override;
  bool ManageInput() override;
  // Runs the loaded object's behaviour logic.
  bool Update() override;

  // Writes the main scene to the graphics folder's "KXF_Output.KXF".
  bool Save();
  // Empties the main scene and loads "KXF_Output.KXF" into it; true even
  // when that load fails (the scene then stays empty).
  bool Load();

  GRPOBJECT* GetObject() const { return object; }
  const XPATH& GetPath() const { return path; }

 private:
  // graphics section + "KXF_Output.KXF".
  static XPATH OutputPath();

  GRPFILE3DKXF* saver;
  GRPLOADERINTERFACE* loader;
  GRPOBJECT* object;
  GRPSCENE* scene;
  uint32_t spare;
  XPATH path;
};
