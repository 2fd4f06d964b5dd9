/*
 * Picks a scene-file reader by the extension text in the path, copies the front end's target
 * object, scene, task, flags, verbosity and stack id into it, and returns whatever that reader's
 * Load returns. The reader stays owned by the front end until the next Load or destruction. When
 * no target object was set, Load makes one and deletes it again if the reader fails.
 */
#include "GRPFile3D.h"

#include <new>

#include "GRPFile3DFBX.h"
#include "GRPFile3DKXF.h"
#include "GRPFile3DOBJ.h"
#include "GRPFile3DXML.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XPath.h"
#include "base/XTimer.h"
#include "graphic/scene/GRPObject.h"

GRPFILE3D::GRPFILE3D()
    : reader(nullptr),
      object(nullptr),
      scene(nullptr),
      currentelement(nullptr),
      timer(nullptr),
      task(nullptr),
      loadflags(GRPFILE3D_LOADFLAG_ALL),
      animationstackid(0),
      verbose(1)
{
  // The timer exists only when a platform factory is installed, which is why the destructor checks
  // both before giving it back.
  if (xfactory) timer = xfactory->CreateTimer();
}

GRPFILE3D::~GRPFILE3D()
{
  if (timer && xfactory) xfactory->DeleteTimer(timer);
  timer = nullptr;
  delete reader;
  reader = nullptr;
}

bool GRPFILE3D::SetFile(const XCHAR* text)
{
  if (!text)
  {
    path.Set(u"");
    return false;
  }
  return path.Set(text);
}

bool GRPFILE3D::SetFileName(const XCHAR* text)
{
  if (!text)
  {
    filename.Set(u"");
    return false;
  }
  return filename.Set(text);
}

GRPOBJECT* GRPFILE3D::Load(const XCHAR* file)
{
  // A null file becomes an empty path, which matches no extension, so the call ends at the
  // unknown-format branch.
  path.Set(file ? file : u"");

  delete reader;
  reader = nullptr;

  // The first extension text found anywhere in the path wins, in this order.
  enum { NONE, OBJ, FBX, XML, KXF } kind = NONE;
  // A path such as "a.obj.fbx" is read as OBJ, because ".obj" is tested first.
  if (path.Find(u".obj", true, 0) != -1)
    kind = OBJ;
  else if (path.Find(u".fbx", true, 0) != -1)
    kind = FBX;
  else if (path.Find(u".xml", true, 0) != -1)
    kind = XML;
  else if (path.Find(u".kxf", true, 0) != -1)
    kind = KXF;

  if (kind == NONE)
  {
    XTRACE_PRINTCOLOR(0x80, u"GRPFILE3D::Load : Error, unknown format!");
    return nullptr;
  }
  if (kind == FBX)
    reader = new (std::nothrow) GRPFILE3DFBX();
  else if (kind == OBJ)
    reader = new (std::nothrow) GRPFILE3DOBJ();
  else if (kind == XML)
    reader = new (std::nothrow) GRPFILE3DXML();
  else
    reader = new (std::nothrow) GRPFILE3DKXF();
  // A failed allocation returns before any object is made, so nothing needs undoing.
  if (!reader) return nullptr;
  // Only the binary scene reader is given Ini before use, as the seed writer and its fuzz target
  // also do.
  if (kind == KXF) reader->Ini();

  // The front end remembers whether it made the object, so that a failed
  // load deletes only what this call created.
  bool created = false;
  if (!object)
  {
    object = new (std::nothrow) GRPOBJECT();
    if (!object) return nullptr;
    created = true;
  }

  // Every setting is copied just before the reader's Load, so changes made to the front end after
  // this call do not reach the reader.
  reader->SetFile(path.Get());
  XPATH xpath;
  xpath = path.Get();
  XSTRING name;
  xpath.GetNamefileExt(name);
  filename.Set(name);
  reader->SetFileName(filename.Get());
  reader->SetObject(object);
  reader->SetScene(scene);
  reader->SetTask(task);
  reader->SetLoadFlags(loadflags);
  reader->SetVerbose(verbose);
  reader->SetAnimationStackId(animationstackid);

  GRPOBJECT* result = reader->Load(path.Get());

  if (verbose & GRPFILE3D_VERBOSE_SUMMARY) XTRACE_PRINTCOLOR(0x83, u"Loading Complete");

  // A caller's own object is kept either way; resetting the pointer lets a later Load on the same
  // front end create a fresh object.
  if (!result && created)
  {
    // The reader took back everything it added; the object itself was made
    // here, so it goes here.
    delete object;
    object = nullptr;
  }
  return result;
}
