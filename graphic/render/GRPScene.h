// What the renderer draws: loaded objects with their nodes, elements,
// cameras and lights, drawn by an ordered list of passes through one or more
// viewports onto a screen. The scene owns its passes, objects, viewports,
// paths and the nodes and cameras it made; it keeps the current camera,
// viewport and pass, uploads the lights to the shader programs, advances
// animation and updates node matrices once per frame before the passes draw.
//
// Objects may be added from a loader thread while the main thread renders:
// the scene mutex (recursive) is held by Render and by the operations that
// change the content.
#pragma once

#include <cstdint>

#include "GRPPass.h"
#include "base/XOrderedList.h"
#include "base/XSubject.h"
#include "base/XVector.h"
#include "graphic/scene/GRPObserver.h"
#include "graphic/scene/GRPSubject.h"
#include "graphic/scene/GRPVector.h"

class GRPCAMERA;
class GRPELEMENT;
class GRPLIGHT;
class GRPMATERIAL;
class GRPNODE;
class GRPOBJECT;
class GRPPATH;
class GRPRENDERER;
class GRPRENDERTARGET;
class GRPSCREEN;
class GRPSHADERPROGRAM;
class GRPVIEWPORT;
class GRPVISUALDEBUGGER;

inline constexpr int GRPSCENE_SUBJECTTYPE = 26;
// At most this many lights reach the shaders.
inline constexpr int GRPSCENE_MAXLIGHTS = 4;

// Flags of CreateViewport.
enum GRPSCENE_SETUP
{
  GRPSCENE_SETUP_MAINPASS = 1,
  GRPSCENE_SETUP_CAMERA = 2,
  GRPSCENE_SETUP_VIEWPORT = 4,
  GRPSCENE_SETUP_ALL = 7
};

using GRPPASSLIST = XORDEREDLIST<GRPPASS*, GRPPASS::COMPARATOR>;

class GRPSCENE : public XSUBJECT, public GRPSUBJECT, public GRPOBSERVER, public virtual GRPNAMED
{
 public:
  GRPSCENE();
  explicit GRPSCENE(GRPSCREEN* screen);
  ~GRPSCENE() override;

  // Main pass, viewport and default camera by the flags; the scene is
  // emptied first.
  virtual bool CreateViewport(int flags);
  // Deletes the objects and everything the scene still lists; the scene has
  // no pass afterwards.
  virtual void Destroy();

  int GetSubjectType() override { return GRPSCENE_SUBJECTTYPE; }
  void Clean() override;
  bool Notify(int type, GRPSUBJECT* subject) override;

  // ---- Passes ----------------------------------------------------------------
  GRPPASS* CreatePass(const XCHAR* name, int priority, bool add);
  bool AddPass(GRPPASS* pass, bool share = false);
  void SetCurrentPass(GRPPASS* pass) { currentpass = pass; }
  GRPPASS* GetCurrentPass() { return currentpass; }
  GRPPASS* GetMainPass() { return mainpass; }
  GRPPASSLIST* GetPasses() { return &passes; }

  // ---- Content ---------------------------------------------------------------
  GRPNODE* CreateNode();
  GRPNODE* CreateNode(float x, float y, float z);
  GRPNODE* CreateNode(const GRPVECTOR& position) { return CreateNode(position.x, position.y, position.z); }
  GRPCAMERA* CreateCamera();
  GRPLIGHT* CreateLight();
  GRPVIEWPORT* CreateViewportObject();
  // A further viewport of the scene (another view drawn by another pass).
  GRPVIEWPORT* NewViewport() { return CreateViewportObject(); }
  GRPRENDERTARGET* CreateRenderTarget(int width, int height);
  bool AddRenderTarget(GRPRENDERTARGET* target);
  bool AddObject(GRPOBJECT* object);
  bool AddNode(GRPNODE* node);
  bool AddCamera(GRPCAMERA* camera);
  bool AddLight(GRPLIGHT* light);
  bool AddElement(GRPELEMENT* element);
  // Straight into the current pass's list, without its mutex.
  bool AddElementToList(GRPELEMENT* element);
  bool AddMaterial(GRPMATERIAL* material);
  bool AddPath(GRPPATH* path);
  bool RemoveElement(GRPELEMENT* element);
  bool RemoveNode(GRPNODE* node);
  // Empties the current pass and adds every element of every object again.
  bool RefillPass();

  GRPCAMERA* SelectCamera(int index);
  GRPCAMERA* SelectCamera(GRPCAMERA* camera);
  // SelectCamera(index), with the viewport recording the camera it shows:
  // an index past the cameras selects, and records, camera 0.
  GRPCAMERA* SelectCameraByIndex(int index);
  GRPVIEWPORT* SelectViewport(int index);
  // Bit 0: the objects' elements visible; bit 1: the debug objects'.
  void SetVisible(int flags = 1);

  GRPNODE* FindNode(const XCHAR* name);
  GRPOBJECT* FindObject(const XCHAR* name);
  GRPELEMENT* FindElement(const XCHAR* name);
  GRPELEMENT* FindElementByName(const XCHAR* name);
  GRPCAMERA* FindCamera(const XCHAR* name);
  GRPLIGHT* FindLight(const XCHAR* name);
  int GetChildren(XVECTOR<GRPNODE*>* children, GRPNODE* node);

  // ---- Frame -------------------------------------------------------------------
  // Once when rendering starts: default programs, lights, node marks.
  bool Update();
  bool Render();
  bool UploadLights();
  bool IniLights();
  bool SetDefaultPrograms();
  // The main pass's elements with its matrices, without any pass state.
  bool DrawElements();

  bool Lock() { return mutex.Lock(); }
  bool UnLock() { return mutex.UnLock(); }

  // ---- Accessors -----------------------------------------------------------------
  GRPCAMERA* GetCamera();
  XVECTOR<GRPCAMERA*>* GetCameras() { return &cameras; }
  XVECTOR<GRPOBJECT*>* GetObjects() { return &objects; }
  GRPSCREEN* GetScreen() { return screen; }
  GRPVIEWPORT* GetViewport();
  XVECTOR<GRPVIEWPORT*>* GetViewports() { return &viewports; }
  XVECTOR<GRPLIGHT*>* GetLights() { return &lights; }
  XVECTOR<GRPNODE*>* GetNodes() { return &nodes; }
  XVECTOR<GRPRENDERTARGET*>* GetRenderTargets() { return &rendertargets; }
  XVECTOR<GRPOBJECT*>* GetDebugObjects() { return &debugobjects; }
  // Made with the scene and deleted with it.
  GRPVISUALDEBUGGER* GetVisualDebugger() { return debugger; }
  XVECTOR<GRPPATH*>* GetPaths() { return &paths; }
  GRPRENDERER* GetRenderer() { return renderer; }
  void SetRenderer(GRPRENDERER* value) { renderer = value; }
  const float* GetLightDataBuffer() const { return lightdata; }
  const float* GetLightColorBuffer() const { return lightcolor; }

 private:
  void Construct(GRPSCREEN* screen);
  void FreeLightBuffers();
  // Light 0's shadow map and light-space matrix for a program that takes them.
  void UploadShadow(GRPSHADERPROGRAM* program, GRPLIGHT* light);
  // A 1 x 1 2D map that reads as lit everywhere: the shadow programs
  // sample unit 5 as a 2D map, so a cube-map shadow is never bound there.
  unsigned int GetLitShadowMap();
  void FreeLitShadowMap();

  unsigned int litshadowmap = 0;

  GRPRENDERER* renderer;
  GRPVISUALDEBUGGER* debugger = nullptr;
  float* lightdata;
  float* lightcolor;
  int32_t currentcamera;
  int32_t currentviewport;
  GRPPASS* mainpass;
  GRPPASS* currentpass;
  GRPSCREEN* screen;
  GRPPASSLIST passes;
  XVECTOR<GRPNODE*> nodes;
  XVECTOR<GRPOBJECT*> debugobjects;
  XVECTOR<GRPOBJECT*> objects;
  XVECTOR<GRPCAMERA*> cameras;
  XVECTOR<GRPLIGHT*> lights;
  XVECTOR<GRPVIEWPORT*> viewports;
  XVECTOR<GRPPATH*> paths;
  XVECTOR<GRPRENDERTARGET*> rendertargets;
  GRPRENDERLOCK mutex;
};
