// The 3D file front end and the base of every scene-file reader. A caller
// makes a plain GRPFILE3D, gives it the target object, scene, task, load
// flags, verbosity and stack id, and calls Load with a path: the front end
// picks a reader by the extension text found anywhere in the path (".obj",
// ".fbx", ".xml", ".kxf", in that order, case ignored), hands it the same
// settings and returns what the reader's Load returns.
//
// No reader makes a GL call: meshes and textures are only prepared in
// memory, and their GPU objects are made at first draw on the main thread.
#pragma once

#include <cstdint>

#include "base/XString.h"

class GRPELEMENT;
class GRPOBJECT;
class GRPSCENE;
class XLOADERTASK;
class XTIMER;

// Kinds of content a reader builds.
enum GRPFILE3D_LOADFLAG : uint32_t
{
  GRPFILE3D_LOADFLAG_GEOMETRY = 0x01,
  GRPFILE3D_LOADFLAG_GEOMETRYONLY = 0x02,
  GRPFILE3D_LOADFLAG_MATERIALS = 0x04,
  GRPFILE3D_LOADFLAG_ANIMATION = 0x08,
  GRPFILE3D_LOADFLAG_LOCATORS = 0x10,
  GRPFILE3D_LOADFLAG_DEFORMERS = 0x100,
  GRPFILE3D_LOADFLAG_ALL = 0x1FD,
};

// Verbosity bits every reader shares.
inline constexpr int GRPFILE3D_VERBOSE_ERRORS = 0x01;
inline constexpr int GRPFILE3D_VERBOSE_SUMMARY = 0x40;

class GRPFILE3D
{
 public:
  GRPFILE3D();
  GRPFILE3D(const GRPFILE3D&) = delete;
  GRPFILE3D& operator=(const GRPFILE3D&) = delete;
  // Gives the timer back to the factory and deletes the reader. The loaded
  // object is never touched.
  virtual ~GRPFILE3D();

  virtual void SetTask(XLOADERTASK* newtask) { task = newtask; }
  virtual void SetVerbose(int value) { verbose = value; }
  virtual void SetLoadFlags(int flags) { loadflags = flags; }
  virtual bool SetFile(const XCHAR* text);
  virtual XSTRING* GetFile() { return &path; }
  virtual bool SetFileName(const XCHAR* text);
  virtual void SetAnimationStackId(int id) { animationstackid = id; }
  // The dispatching load; every reader overrides it with its own.
  virtual GRPOBJECT* Load(const XCHAR* file);
  // Writes nothing; the binary scene writer overrides it.
  virtual bool Save(const XCHAR* file) { return true; }
  virtual void SetObject(GRPOBJECT* newobject) { object = newobject; }
  virtual void SetScene(GRPSCENE* newscene) { scene = newscene; }
  virtual void UpdateProgress() {}
  virtual void End() {}
  virtual void Ini() {}

  GRPOBJECT* GetObject() { return object; }
  GRPSCENE* GetScene() { return scene; }
  XLOADERTASK* GetTask() { return task; }
  int GetLoadFlags() const { return loadflags; }
  int GetVerbose() const { return verbose; }
  int GetAnimationStackId() const { return animationstackid; }
  XSTRING* GetFileName() { return &filename; }
  // The reader the last Load made (owned), or null.
  GRPFILE3D* GetReader() { return reader; }

 protected:
  GRPFILE3D* reader;
  GRPOBJECT* object;
  GRPSCENE* scene;
  GRPELEMENT* currentelement;
  XTIMER* timer;
  XLOADERTASK* task;
  int loadflags;
  int animationstackid;
  int verbose;
  XSTRING path;
  XSTRING filename;
};
