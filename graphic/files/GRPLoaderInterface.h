// The loading screen in front of the threaded loader. A test creates it for
// its scene with a logo image name and a loading-screen program, shows the
// loading screen (a full-screen plane drawn by the program, which shows the
// logo and the progress it is fed), adds the scene file as a task and starts
// the loader. When the task reports completion the interface takes the
// plane out of the scene, adds the loaded object, selects the object's
// camera and tells its own observers (notice 20). It passes the loader's log
// lines to a console when one is given, and stops the loader on request.
//
// Threads: completion and progress notices arrive on the task's worker
// thread. The worker only changes the scene under the scene's lock and hands
// the removed plane back; the plane (and any GL buffers it has) is deleted on
// the main thread, by RemoveLoadingScreen, End or the destructor.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/XString.h"
#include "graphic/scene/GRPNamed.h"
#include "graphic/scene/GRPObserver.h"
#include "graphic/scene/GRPSubject.h"

class GRPCONSOLE;
class GRPELEMENT;
class GRPLOADER;
class GRPSCENE;
class GRPSCREEN;
class GRPSHADERPROGRAM;

inline constexpr int GRPLOADERINTERFACE_SUBJECTTYPE = 34;

class GRPLOADERINTERFACE : public GRPOBSERVER, public GRPSUBJECT, public virtual GRPNAMED
{
 public:
  GRPLOADERINTERFACE();
  // The extra option value some callers pass is not used.
  GRPLOADERINTERFACE(GRPSCENE* scene, const XCHAR* imagename, GRPSHADERPROGRAM* program, int option = 0);
  // Deletes the plane (main thread); a plane still shown is first taken out
  // of the scene.
  ~GRPLOADERINTERFACE() override;

  bool Notify(int type, GRPSUBJECT* subject) override;
  // A task for the path added to the loader (not started). False without a
  // loader or a task.
  virtual bool AddTask(const XCHAR* path);
  // Builds and shows the loading screen (main thread). False when the logo
  // cannot be loaded; the plane is then not shown.
  virtual bool ShowLoadingScreen();
  // At each render of the scene (main thread): the progress uniform on odd
  // frames when the whole percentage changed, and the console's lines.
  virtual void UpdateLoadingScreen();

  // The same operation under the names some callers use.
  bool Ini() { return ShowLoadingScreen(); }
  bool CreateLoadingScreen() { return ShowLoadingScreen(); }

  // Stops watching, takes the plane out of the scene and deletes it (main
  // thread).
  void RemoveLoadingScreen();
  // The loading screen removed and released (main thread).
  void End();

  int GetSubjectType() override { return GRPLOADERINTERFACE_SUBJECTTYPE; }
  // Every member to its default, the image name excepted.
  void Clean() override;

  void SetScene(GRPSCENE* value);
  void SetScreen(GRPSCREEN* value) { screen = value; }
  void SetImageName(const XCHAR* name) { imagename.Set(name ? name : u""); }
  void SetProgram(GRPSHADERPROGRAM* value) { program = value; }
  void SetConsole(GRPCONSOLE* value);
  GRPLOADER* GetLoader() { return loader; }
  void Stop();

  float GetProgress() const { return progress.load(); }
  GRPELEMENT* GetPlane() { return plane; }
  GRPSCENE* GetScene() { return scene; }
  XSTRING* GetImageName() { return &imagename; }
  GRPSHADERPROGRAM* GetProgram() { return program; }
  // The last percentage written to the trace, shared by every interface.
  static int GetLastWritten() { return lastwritten; }
  static void SetLastWritten(int value) { lastwritten = value; }

 private:
  // Takes the plane out of the scene under its lock; the plane is kept for
  // deletion on the main thread.
  void TakeOutPlane();
  void ReleasePlane();

  std::atomic<float> progress;
  XSTRING imagename;
  GRPLOADER* loader;
  GRPSCENE* scene;
  GRPELEMENT* plane;
  GRPSCREEN* screen;
  GRPSHADERPROGRAM* program;
  GRPCONSOLE* console;
  // The plane is out of the scene and waits for the main thread.
  std::atomic<bool> planeremoved;

  static inline int lastwritten = 0;
};
