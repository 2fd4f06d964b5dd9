/*
 * Holds one scene's content and draws it. Nodes, objects, cameras, lights, paths, viewports,
 * render targets and passes are kept in vectors, and the scene observes its nodes, cameras and
 * elements so that their deletion notices remove them from those lists. CreateViewport builds the
 * main pass, a viewport and a default camera, and Update gives elements default programs and marks
 * everything changed. Each Render recomputes every node's local matrices, then every world matrix,
 * and draws the listed passes in order, with currentpass following the pass being drawn. Destroy
 * deletes the content in a fixed order, and a scoped lock on the scene is held wherever the node
 * list changes and for the whole of Render.
 */
#include "GRPScene.h"

#include <cstring>
#include <new>

#include "GRPOpenGL.h"
#include "GRPRenderServicesGL.h"
#include "GRPRenderStatistics.h"
#include "GRPRenderTarget.h"
#include "GRPScreen.h"
#include "GRPShader.h"
#include "GRPTexture.h"
#include "GRPViewport.h"
#include "GRPVisualDebugger.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XTimer.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPPath.h"
#include "graphic/scene/GRPRenderServices.h"

namespace
{
// Event types a scene registers as their subject; nothing posts them.
const unsigned int sceneevents[] = {0x2008, 0x2009, 0x200A, 0x200B, 0x200C, 0x200D, 0x200F};

using SCENELOCK = GRPSCOPEDLOCK<GRPSCENE>;

// Takes each entry off the end of the vector and deletes it; a deletion
// that takes other entries out through its notices is no harm.
template <typename T>
void DeleteListed(XVECTOR<T*>& vector)
{
  while (vector.GetSize())
  {
    T* item = vector.GetLast();
    // The entry leaves the vector before its item is deleted, so the item's own deletion notices
    // cannot find it in the list.
    vector.DeleteIndex(vector.GetSize() - 1);
    delete item;
  }
}

// Drops the entry whose subject part is the subject. Works while the
// subject is being destroyed, when a dynamic cast no longer would.
template <typename T>
bool DropSubject(XVECTOR<T*>& vector, GRPSUBJECT* subject)
{
  for (uint32_t c = 0; c < vector.GetSize(); c++)
  {
    // The upcast adjusts the address to the subject part of a type with several bases, so it
    // matches the pointer the notice carries without needing run-time type information.
    if (static_cast<GRPSUBJECT*>(vector.GetUnchecked(c)) == subject) return vector.DeleteIndex(c);
  }
  return false;
}

template <typename T>
T* FindNamed(XVECTOR<T*>& vector, const XCHAR* name, XSTRING* (*nameof)(T*))
{
  if (!name) return nullptr;
  // The search runs from the end, so the most recently added item with a name wins. A null item,
  // or an item with no name, is skipped, and a zero result from Compare counts as a match.
  for (int c = (int)vector.GetSize() - 1; c >= 0; c--)
  {
    T* item = vector.GetUnchecked((uint32_t)c);
    XSTRING* itemname = item ? nameof(item) : nullptr;
    if (itemname && !itemname->Compare(name)) return item;
  }
  return nullptr;
}
}  // namespace

// ---- Life cycle --------------------------------------------------------------

GRPSCENE::GRPSCENE()
{
  Construct(nullptr);
}

GRPSCENE::GRPSCENE(GRPSCREEN* screen)
{
  Construct(screen);
}

void GRPSCENE::Construct(GRPSCREEN* value)
{
  // Clean does not touch renderer, so it is set here before Clean runs.
  renderer = nullptr;
  GRPSCENE::Clean();
  screen = value;
  for (unsigned int type : sceneevents) RegisterEvent(type);
  // The node list refuses duplicates, so CreateNode and AddNode cannot list the same node twice.
  nodes.SetAllowDuplicates(false);
  // With nothrow, a failed allocation leaves the debugger null.
  debugger = new (std::nothrow) GRPVISUALDEBUGGER(this);
}

GRPSCENE::~GRPSCENE()
{
  for (unsigned int type : sceneevents) DeRegisterEvent(type);
  // Destroy deletes the content but keeps the light buffers, so they are freed separately.
  Destroy();
  FreeLightBuffers();
  delete debugger;
  debugger = nullptr;
  GRPSCENE::Clean();
}

void GRPSCENE::Clean()
{
  currentcamera = 0;
  currentviewport = 0;
  mainpass = nullptr;
  currentpass = nullptr;
  screen = nullptr;
  // Clean only resets pointers. In the destructor the light buffers are freed before it runs, and
  // in the constructor they have not been made yet.
  lightdata = nullptr;
  lightcolor = nullptr;
}

void GRPSCENE::FreeLightBuffers()
{
  delete[] lightdata;
  delete[] lightcolor;
  lightdata = nullptr;
  lightcolor = nullptr;
}

// ---- Set-up ------------------------------------------------------------------

bool GRPSCENE::CreateViewport(int flags)
{
  XTRACE_PRINTCOLOR(0x81, u"GRPSCENE::CreateViewport");
  // Every call starts from an empty scene: Destroy first removes all objects, nodes, cameras,
  // viewports and passes.
  Destroy();

  if (flags & GRPSCENE_SETUP_MAINPASS)
  {
    // The main pass gets priority 100 and is listed, because add is true.
    mainpass = CreatePass(u"main", 100, true);
    if (!mainpass) return false;
    mainpass->SetClearFlags(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    currentpass = mainpass;
  }
  else if (passes.GetSize())
  {
    currentpass = passes.Get(0);
  }

  if (flags & GRPSCENE_SETUP_VIEWPORT)
  {
    GRPVIEWPORT* viewport = new (std::nothrow) GRPVIEWPORT();
    if (!viewport) return false;
    viewport->SetProjection(GRPPROJECTIONTYPE_FRUSTUM);
    viewport->SetPosition(0.0f, 0.0f);
    // Without a screen, the viewport is still listed and given to the main pass.
    if (screen) screen->AddViewport(viewport);
    viewport->UpdateProjection();
    viewports.Add(viewport);
    if (mainpass) mainpass->SetViewport(viewport);
  }
  else if (viewports.GetSize() && mainpass)
  {
    mainpass->SetViewport(viewports.Get(0));
  }

  // A missing shader library makes the set-up fail after the pass and the viewport have already
  // been made.
  if (!GRPSHADERLIBRARY::GetInstance()) return false;

  if ((flags & GRPSCENE_SETUP_CAMERA) && !cameras.GetSize())
  {
    GRPCAMERA* camera = CreateCamera();
    if (!camera) return false;
    // The camera at (1, 1, 1) looks at a node placed at (0.01, 0.01, 0.01). If that node cannot be
    // made, the camera gets no target and the set-up goes on.
    GRPNODE* target = CreateNode(0.01f, 0.01f, 0.01f);
    if (target)
    {
      target->SetName(u"Default Camera Target");
      camera->SetTarget(target);
    }
    camera->SetPosition(1.0f, 1.0f, 1.0f);
    camera->SetName(u"Default Camera Node");
    camera->BuildLookAtMatrix();
    if (mainpass) mainpass->SetCamera(camera);
    // SelectCamera(0) copies the camera's field of view into the current viewport and gives both
    // to the current pass.
    SelectCamera(0);
    XTRACE_PRINTCOLOR(0x80, u"GRPSCENE::Camera init");
  }
  return true;
}

// ---- Passes --------------------------------------------------------------------

GRPPASS* GRPSCENE::CreatePass(const XCHAR* name, int priority, bool add)
{
  GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance();
  if (!manager) return nullptr;
  GRPPASS* pass = manager->CreatePass(name, 101);
  if (!pass) return nullptr;
  pass->SetPriority(priority);
  // With add false, the pass is made and tied to the scene but is not in the list that Render
  // draws.
  if (add) passes.Add(pass);
  pass->SetScene(this);
  return pass;
}

bool GRPSCENE::AddPass(GRPPASS* pass, bool share)
{
  if (!pass) return false;
  const bool inserted = passes.Add(pass);
  if (inserted)
  {
    pass->SetScene(this);
    // With share set, the new pass takes the element list of the current pass.
    if (share && currentpass) pass->SetElements(currentpass->GetElements());
  }
  // The pass is told of the addition even when the list refused it as a duplicate. The return
  // value reports only whether it was inserted.
  pass->Notify(GRPSUBJECT_EVENT_ADDED, this);
  return inserted;
}

// ---- Content ---------------------------------------------------------------------

GRPNODE* GRPSCENE::CreateNode()
{
  SCENELOCK lock(this);
  GRPNODE* node = new (std::nothrow) GRPNODE();
  if (!node) return nullptr;
  if (!nodes.Add(node))
  {
    delete node;
    return nullptr;
  }
  // The scene observes the new node, so the node's deletion notice removes it from the list.
  node->AddObserver(this);
  node->SetMadeByOwner(true);
  node->BuildPivotMatrices();
  return node;
}

GRPNODE* GRPSCENE::CreateNode(float x, float y, float z)
{
  GRPNODE* node = CreateNode();
  if (!node) return nullptr;
  // The pivot matrices are built again because the position changed after CreateNode built them.
  node->SetPosition(x, y, z);
  node->BuildPivotMatrices();
  return node;
}

GRPCAMERA* GRPSCENE::CreateCamera()
{
  GRPCAMERA* camera = new (std::nothrow) GRPCAMERA();
  if (!camera) return nullptr;
  camera->GetViewMatrix()->LoadIdentity();
  camera->BuildLookAtMatrix();
  // If AddCamera refuses the camera, it is deleted here rather than left unowned.
  if (!AddCamera(camera))
  {
    delete camera;
    return nullptr;
  }
  return camera;
}

GRPLIGHT* GRPSCENE::CreateLight()
{
  GRPLIGHT* light = new (std::nothrow) GRPLIGHT();
  if (!light) return nullptr;
  light->BuildLightData();
  // A light made here goes into the light list and the node list but not the camera list, whatever
  // its type, unlike AddLight.
  lights.Add(light);
  AddNode(light);
  return light;
}

GRPVIEWPORT* GRPSCENE::CreateViewportObject()
{
  GRPVIEWPORT* viewport = new (std::nothrow) GRPVIEWPORT();
  if (!viewport) return nullptr;
  if (!viewports.Add(viewport))
  {
    delete viewport;
    return nullptr;
  }
  return viewport;
}

GRPRENDERTARGET* GRPSCENE::CreateRenderTarget(int width, int height)
{
  GRPRENDERTARGET* target = new (std::nothrow) GRPRENDERTARGET(width, height);
  if (!target) return nullptr;
  if (!AddRenderTarget(target))
  {
    delete target;
    return nullptr;
  }
  return target;
}

bool GRPSCENE::AddRenderTarget(GRPRENDERTARGET* target)
{
  return target && rendertargets.Add(target);
}

bool GRPSCENE::AddObject(GRPOBJECT* object)
{
  if (!object) return false;
  SCENELOCK lock(this);
  // An object that declines the addition notice is left out, yet the call still returns true.
  if (!object->Notify(GRPSUBJECT_EVENT_ADDED, static_cast<GRPSUBJECT*>(this))) return true;

  bool listed = false;
  // An object already in the list still gets its missing elements into the current pass below.
  for (int c = (int)objects.GetSize() - 1; c >= 0 && !listed; c--) listed = objects.GetUnchecked((uint32_t)c) == object;
  if (!listed)
  {
    objects.Add(object);
    // The cameras, lights and nodes of an object are registered only on its first addition.
    for (uint32_t c = 0; c < object->GetCameras()->GetSize(); c++) AddCamera(object->GetCameras()->Get(c));
    for (uint32_t c = 0; c < object->GetLights()->GetSize(); c++) AddLight(object->GetLights()->Get(c));
    for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++) AddNode(object->GetNodes()->Get(c));
  }

  if (currentpass && currentpass->GetElements())
  {
    for (uint32_t c = 0; c < object->GetElements()->GetSize(); c++)
    {
      GRPELEMENT* element = object->GetElements()->Get(c);
      // Elements already in the current pass are skipped, so adding an object twice does not draw
      // it twice. The scene observes each new element to hear of its deletion.
      if (!element || currentpass->GetElements()->Find(element) != -1) continue;
      element->AddObserver(this);
      currentpass->AddElement(element);
    }
  }

  // The object's active camera becomes current; an index out of range selects camera 0.
  SelectCamera(object->GetActiveCamera());
  IniLights();
  return true;
}

bool GRPSCENE::AddNode(GRPNODE* node)
{
  if (!node) return false;
  SCENELOCK lock(this);
  // A node already in the list is refused and is not marked dirty again.
  if (nodes.Find(node) != -1) return false;
  node->SetDirty(true);
  node->AddObserver(this);
  return nodes.Add(node);
}

bool GRPSCENE::AddCamera(GRPCAMERA* camera)
{
  if (!camera || !cameras.Add(camera)) return false;
  camera->AddObserver(this);
  return true;
}

bool GRPSCENE::AddLight(GRPLIGHT* light)
{
  if (!light || !lights.Add(light)) return false;
  // A light of type 2 is also listed as a camera, and AddCamera makes the scene observe it.
  if (light->GetType() == 2) AddCamera(light);
  return true;
}

bool GRPSCENE::AddElement(GRPELEMENT* element)
{
  // Elements go to the main pass rather than the current one, and the call fails while there is no
  // main pass.
  return mainpass ? mainpass->AddElement(element) : false;
}

bool GRPSCENE::AddElementToList(GRPELEMENT* element)
{
  if (!element || !currentpass || !currentpass->GetElements()) return false;
  // The element goes straight into the current pass's list, without going through the pass's
  // AddElement.
  return currentpass->GetElements()->Add(element);
}

bool GRPSCENE::AddMaterial(GRPMATERIAL* material)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  return library && library->Add(material);
}

bool GRPSCENE::AddPath(GRPPATH* path)
{
  return path && paths.Add(path);
}

bool GRPSCENE::RemoveElement(GRPELEMENT* element)
{
  SCENELOCK lock(this);
  bool removed = false;
  // Every pass is asked, so an element shared by several passes leaves all of them. The result is
  // true if any pass held it.
  for (GRPPASS* pass : passes) removed |= pass->RemoveElement(element);
  return removed;
}

bool GRPSCENE::RemoveNode(GRPNODE* node)
{
  SCENELOCK lock(this);
  // The scene does not stop observing the node here.
  return nodes.Delete(node);
}

bool GRPSCENE::RefillPass()
{
  // Observers hear of the reorder before the list is rebuilt.
  Publish(GRPSUBJECT_EVENT_REORDER);
  if (!currentpass || !currentpass->GetElements()) return false;
  currentpass->Lock();
  // The list is emptied under the pass lock, then refilled in object order through the pass's
  // AddElement.
  currentpass->GetElements()->DeleteAll();
  currentpass->UnLock();
  for (uint32_t o = 0; o < objects.GetSize(); o++)
  {
    XVECTOR<GRPELEMENT*>* list = objects.Get(o)->GetElements();
    for (uint32_t c = 0; c < list->GetSize(); c++) currentpass->AddElement(list->Get(c));
  }
  return true;
}

bool GRPSCENE::Notify(int type, GRPSUBJECT* subject)
{
  if (type == GRPSUBJECT_EVENT_DELETED)
  {
    // Elements are listed only in passes, not in the scene's own lists, so their deletion notice
    // is handed to every pass.
    if (subject->GetSubjectType() == GRPELEMENT_SUBJECTTYPE)
    {
      for (GRPPASS* pass : passes) pass->Notify(GRPSUBJECT_EVENT_DELETED, subject);
      return true;
    }
    // A light is a camera and a node, and its notices come as each of its
    // parts goes, so every list drops the subject by identity.
    DropSubject(cameras, subject);
    DropSubject(lights, subject);
    SCENELOCK lock(this);
    DropSubject(nodes, subject);
    return true;
  }
  if (type == GRPSUBJECT_EVENT_REORDER)
  {
    // A reorder notice is forwarded to each pass; every other notice type is ignored.
    for (GRPPASS* pass : passes) pass->Notify(GRPSUBJECT_EVENT_REORDER, subject);
  }
  return true;
}

// ---- Cameras and viewports --------------------------------------------------------

GRPCAMERA* GRPSCENE::GetCamera()
{
  return cameras.Get((uint32_t)currentcamera);
}

GRPVIEWPORT* GRPSCENE::GetViewport()
{
  return viewports.Get((uint32_t)currentviewport);
}

GRPCAMERA* GRPSCENE::SelectCamera(int index)
{
  // An index out of range selects camera 0. The viewport still records the index as it was passed,
  // which SelectCameraByIndex then overwrites with the one actually selected.
  currentcamera = (index >= 0 && (uint32_t)index < cameras.GetSize()) ? index : 0;
  GRPCAMERA* camera = cameras.Get((uint32_t)currentcamera);
  if (!camera) return nullptr;
  // The field of view is derived from the camera's focal length, copied into the current viewport,
  // and the viewport's projection is rebuilt.
  camera->SetFovFromFocalLength();
  GRPVIEWPORT* viewport = GetViewport();
  if (viewport)
  {
    viewport->SetFieldOfView(camera->GetFov());
    viewport->UpdateProjection();
    viewport->SetCameraIndex(index);
  }
  if (currentpass)
  {
    // The current pass receives the viewport even when it is null.
    currentpass->SetViewport(viewport);
    currentpass->SetCamera(camera);
  }
  return camera;
}

GRPCAMERA* GRPSCENE::SelectCamera(GRPCAMERA* camera)
{
  const int index = camera ? cameras.Find(camera) : -1;
  // A camera that is not in the list leaves the selection unchanged; the current camera is
  // returned either way.
  if (index != -1) SelectCamera(index);
  return GetCamera();
}

GRPCAMERA* GRPSCENE::SelectCameraByIndex(int index)
{
  GRPCAMERA* camera = SelectCamera(index);
  GRPVIEWPORT* viewport = GetViewport();
  if (camera && viewport) viewport->SetCameraIndex(currentcamera);
  return camera;
}

GRPVIEWPORT* GRPSCENE::SelectViewport(int index)
{
  const bool inside = index >= 0 && (uint32_t)index < viewports.GetSize();
  currentviewport = inside ? index : 0;
  // An index out of range resets the current viewport to 0 but returns null, so the caller sees
  // the failure.
  return inside ? viewports.Get((uint32_t)index) : nullptr;
}

void GRPSCENE::SetVisible(int flags)
{
  auto show = [](XVECTOR<GRPOBJECT*>& list, bool visible) {
    for (uint32_t o = 0; o < list.GetSize(); o++)
    {
      XVECTOR<GRPELEMENT*>* elements = list.Get(o)->GetElements();
      for (uint32_t c = 0; c < elements->GetSize(); c++) elements->Get(c)->SetVisible(visible);
    }
  };
  // Flag 1 shows the scene's objects and flag 2 the debug objects; a clear flag hides them.
  show(objects, (flags & 1) != 0);
  show(debugobjects, (flags & 2) != 0);
}

// ---- Look-ups ------------------------------------------------------------------------

GRPNODE* GRPSCENE::FindNode(const XCHAR* name)
{
  return FindNamed<GRPNODE>(nodes, name, [](GRPNODE* node) { return node->GetName(); });
}

GRPOBJECT* GRPSCENE::FindObject(const XCHAR* name)
{
  // Objects are found by the name of their node.
  return FindNamed<GRPOBJECT>(objects, name, [](GRPOBJECT* object) -> XSTRING* {
    return object->GetNode() ? object->GetNode()->GetName() : nullptr;
  });
}

GRPELEMENT* GRPSCENE::FindElement(const XCHAR* name)
{
  for (int o = (int)objects.GetSize() - 1; o >= 0; o--)
  {
    // Here elements are found by their node's name; FindElementByName uses their own name instead.
    // In both, later objects are searched first.
    GRPELEMENT* element = FindNamed<GRPELEMENT>(*objects.Get((uint32_t)o)->GetElements(), name,
                                                [](GRPELEMENT* item) -> XSTRING* {
                                                  return item->GetNode() ? item->GetNode()->GetName() : nullptr;
                                                });
    if (element) return element;
  }
  return nullptr;
}

GRPELEMENT* GRPSCENE::FindElementByName(const XCHAR* name)
{
  for (int o = (int)objects.GetSize() - 1; o >= 0; o--)
  {
    GRPELEMENT* element = FindNamed<GRPELEMENT>(*objects.Get((uint32_t)o)->GetElements(), name,
                                                [](GRPELEMENT* item) { return item->GetName(); });
    if (element) return element;
  }
  return nullptr;
}

GRPCAMERA* GRPSCENE::FindCamera(const XCHAR* name)
{
  return FindNamed<GRPCAMERA>(cameras, name, [](GRPCAMERA* camera) { return camera->GetName(); });
}

GRPLIGHT* GRPSCENE::FindLight(const XCHAR* name)
{
  return FindNamed<GRPLIGHT>(lights, name, [](GRPLIGHT* light) { return light->GetName(); });
}

int GRPSCENE::GetChildren(XVECTOR<GRPNODE*>* children, GRPNODE* node)
{
  if (!node || !children) return 0;
  // Results go into the caller's vector, which may already hold entries, and the count returned is
  // that vector's whole size.
  children->SetAllowDuplicates(false);
  for (uint32_t c = 0; c < nodes.GetSize(); c++)
  {
    GRPNODE* child = nodes.GetUnchecked(c);
    // The node itself is skipped even when it is its own parent.
    if (child == node || child->GetParent() != node) continue;
    // A node already listed was reached before: a cycle in the parent links.
    if (!children->Add(child)) continue;
    GetChildren(children, child);
  }
  return (int)children->GetSize();
}

// ---- Frame ------------------------------------------------------------------------------

bool GRPSCENE::SetDefaultPrograms()
{
  // currentpass is reset to the main pass even when the call then fails.
  currentpass = mainpass;
  if (!mainpass || !mainpass->GetElements()) return false;
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  if (!library) return false;
  GRPSHADERPROGRAM* dot = library->GetProgramByKey("DOT");
  GRPSHADERPROGRAM* ddf = library->GetProgramByKey("DDF");
  // Setting a program re-sorts the element in the list; the walk goes over
  // a copy so that it sees every element once.
  XVECTOR<GRPELEMENT*> elements;
  mainpass->Lock();
  for (GRPELEMENT* element : *mainpass->GetElements()) elements.Add(element);
  mainpass->UnLock();
  for (uint32_t c = 0; c < elements.GetSize(); c++)
  {
    GRPELEMENT* element = elements.GetUnchecked(c);
    // An element that already has a program keeps it.
    if (element->GetProgram()) continue;
    GRPSHADERPROGRAM* program = dot;
    if (GRPNODE* node = element->GetNode())
    {
      GRPMATERIAL* material = node->GetMaterial();
      // An element whose node has no material, or a material without layer 0, gets DDF. One whose
      // material has that layer, or that has no node at all, gets DOT.
      if (!material || !material->GetLayer(0)) program = ddf;
    }
    element->SetProgram(program);
  }
  return true;
}

bool GRPSCENE::Update()
{
  SetDefaultPrograms();
  // Every node is marked dirty and every camera's position, rotation and scale flagged as changed,
  // so the next matrix updates include them all.
  for (uint32_t c = 0; c < nodes.GetSize(); c++) nodes.GetUnchecked(c)->SetDirty(true);
  IniLights();
  for (uint32_t c = 0; c < cameras.GetSize(); c++)
  {
    GRPCAMERA* camera = cameras.GetUnchecked(c);
    camera->SetPositionChanged(true);
    camera->SetRotationChanged(true);
    camera->SetScaleChanged(true);
  }
  Publish(GRPSUBJECT_EVENT_NODESCHANGED);
  return true;
}

bool GRPSCENE::IniLights()
{
  // With no lights, no buffers are made and any existing ones are kept.
  if (!lights.GetSize()) return true;
  FreeLightBuffers();
  // Each buffer holds GRPSCENE_MAXLIGHTS matrices of 16 floats, one per light, laid out as a
  // uniform array of 4 x 4 matrices.
  lightdata = new (std::nothrow) float[GRPSCENE_MAXLIGHTS * 16];
  lightcolor = new (std::nothrow) float[GRPSCENE_MAXLIGHTS * 16];
  if (!lightdata || !lightcolor)
  {
    FreeLightBuffers();
    return false;
  }
  memset(lightdata, 0, sizeof(float) * GRPSCENE_MAXLIGHTS * 16);
  memset(lightcolor, 0, sizeof(float) * GRPSCENE_MAXLIGHTS * 16);
  // Every light's data is rebuilt, including lights past GRPSCENE_MAXLIGHTS, which UploadLights
  // never sends.
  for (uint32_t c = 0; c < lights.GetSize(); c++) lights.GetUnchecked(c)->BuildLightData();
  return true;
}

bool GRPSCENE::UploadLights()
{
  // The count is capped at GRPSCENE_MAXLIGHTS, so lights past the cap are left out of the upload.
  const int count = lights.GetSize() < (uint32_t)GRPSCENE_MAXLIGHTS ? (int)lights.GetSize() : GRPSCENE_MAXLIGHTS;
  if (!count) return true;
  if (!lightdata || !lightcolor)
  {
    // Buffers that are missing are made here on demand.
    if (!IniLights()) return false;
  }

  // Lights are moved into eye space with the current pass's view matrix; without a pass, a null
  // view is passed.
  GRPMATRIX* view = currentpass ? currentpass->GetViewMatrix() : nullptr;
  memset(lightdata, 0, sizeof(float) * GRPSCENE_MAXLIGHTS * 16);
  for (int c = 0; c < count; c++)
  {
    GRPLIGHT* light = lights.GetUnchecked((uint32_t)c);
    light->UpdateEyeSpace(view);
    memcpy(lightdata + 16 * c, light->GetLightDataMatrix()->m, sizeof(float) * 16);
  }
  memset(lightcolor, 0, sizeof(float) * GRPSCENE_MAXLIGHTS * 16);
  for (int c = 0; c < count; c++)
    memcpy(lightcolor + 16 * c, lights.GetUnchecked((uint32_t)c)->GetLightColorMatrix()->m, sizeof(float) * 16);

  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  if (!library) return true;
  XVECTOR<GRPSHADERPROGRAM*>* programs = library->GetPrograms();
  // Programs are visited from last to first, so the program left bound afterwards is the
  // lowest-indexed one that received a light or shadow uniform.
  for (int p = (int)programs->GetSize() - 1; p >= 0; p--)
  {
    GRPSHADERPROGRAM* program = programs->GetUnchecked((uint32_t)p);
    // The locations are known once the program is built.
    const int name = program->GetID();
    if (name <= 0) continue;
    if (program->lightDataMatrixLoc != -1)
    {
      GRPSHADER::UseProgram(name);
      glUniformMatrix4fv(program->lightDataMatrixLoc, count, GL_FALSE, lightdata);
      if (program->lightColorMatrixLoc != -1)
        glUniformMatrix4fv(program->lightColorMatrixLoc, count, GL_FALSE, lightcolor);
    }
    // Shadows come from the first light only.
    UploadShadow(program, lights.GetUnchecked(0));
  }
  return true;
}

void GRPSCENE::UploadShadow(GRPSHADERPROGRAM* program, GRPLIGHT* light)
{
  GRPTEXTURE* shadow = light ? light->GetDepthTexture() : nullptr;
  if (program->lightSpaceMatrixLoc == -1 || !shadow) return;
  const int name = program->GetID();
  GRPSHADER::UseProgram(name);
  glUniformMatrix4fv(program->lightSpaceMatrixLoc, 1, GL_FALSE, light->GetLightSpaceMatrix()->m);
  // Unit 5 remains the active texture unit after this call.
  GLSetActiveTexture(5);
  // Unit 5 is a 2D sampler in every shadow program. A cube map there is the
  // wrong kind of texture: the lit map takes its place, and the surfaces
  // show no cast shadow rather than whatever unit 5 held.
  if (shadow->IsCubeMap())
  {
    glBindTexture(GL_TEXTURE_2D, GetLitShadowMap());
    // The size given is 1 x 1, the size of the lit map.
    if (program->textureSize5Loc != -1) glUniform2f(program->textureSize5Loc, 1.0f, 1.0f);
  }
  else
  {
    glBindTexture(GL_TEXTURE_2D, shadow->GetUploadedHandle());
    if (program->textureSize5Loc != -1)
      glUniform2f(program->textureSize5Loc, shadow->GetWidth(), shadow->GetHeight());
  }
  // The bias location is looked up by name on every call, unlike the cached locations above.
  const GLint bias = glGetUniformLocation((GLuint)name, "bias");
  if (bias != -1) glUniform1f(bias, light->GetShadowBias());
}

unsigned int GRPSCENE::GetLitShadowMap()
{
  // The map is made once per scene and kept until Destroy frees it.
  if (litshadowmap) return litshadowmap;
  // A depth beyond any fragment's: every comparison with it reads as lit,
  // whatever the light-space matrix of the light makes of the fragment.
  const float far[4] = {1.0e30f, 1.0e30f, 1.0e30f, 1.0f};
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // With nearest filtering and repeat wrapping, every sample of the 1 x 1 texture returns the same
  // texel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // A float format keeps the large depth as it is instead of clamping it to 1.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, far);
  litshadowmap = name;
  return litshadowmap;
}

void GRPSCENE::FreeLitShadowMap()
{
  if (litshadowmap) glDeleteTextures(1, &litshadowmap);
  litshadowmap = 0;
}

bool GRPSCENE::Render()
{
  SCENELOCK lock(this);
  GRPRENDERSTATISTICS::scenes++;
  // Observers get the step notice before any node matrix is recomputed.
  Publish(GRPSUBJECT_EVENT_STEP);

  GLSetDepthTest(false);
  GLSetDepthMask(false);
  GLSetDepthFunc(GL_LESS);
  GLSetCulling(true, 1);
  GLSetColorMask(false, true, true, true, true);
  // Program 0 unbinds any current program.
  GRPSHADER::UseProgram(0);

  GRPRENDERSTATISTICS::nodes += nodes.GetSize();

  for (uint32_t c = 0; c < objects.GetSize(); c++)
  {
    // Animations advance before the matrix walks, so this frame's matrices include them.
    if (GRPANIMATIONCONTROL* control = objects.GetUnchecked(c)->GetAnimationControl()) control->Update();
  }
  // Each walk prefetches the flags and parent link of the node it visits a
  // few places later.
  constexpr int ahead = 8;
  // Every local matrix is rebuilt in one walk before the world-matrix walk starts. With 20 nodes,
  // updating node 19 prefetches node 11, so nodes 19 to 12 are never prefetched.
  for (int c = (int)nodes.GetSize() - 1; c >= 0; c--)
  {
    if (c >= ahead) GRPNODE::PrefetchState(nodes.GetUnchecked((uint32_t)(c - ahead)));
    nodes.GetUnchecked((uint32_t)c)->UpdateLocalMatrix();
  }
  for (int c = (int)nodes.GetSize() - 1; c >= 0; c--)
  {
    if (c >= ahead) GRPNODE::PrefetchState(nodes.GetUnchecked((uint32_t)(c - ahead)));
    nodes.GetUnchecked((uint32_t)c)->UpdateWorldMatrix();
  }

  for (GRPPASS* pass : passes)
  {
    // currentpass follows the pass being drawn, so UploadLights uses that pass's view. After the
    // loop, currentpass returns to the main pass.
    currentpass = pass;
    pass->Draw();
    GRPRENDERSTATISTICS::passes++;
  }
  currentpass = mainpass;
  return true;
}

bool GRPSCENE::DrawElements()
{
  if (!mainpass || !mainpass->GetElements()) return false;
  GRPELEMENTLIST* list = mainpass->GetElements();
  GRPRENDERSTATISTICS::elements += list->GetSize();
  GRPMATRIX* view = mainpass->GetViewMatrix();
  GRPMATRIX* viewprojection = mainpass->GetViewProjectionMatrix();
  GRPMATRIX* projection = mainpass->GetProjectionMatrix();
  // Every element's matrices are updated before the first element is drawn.
  for (GRPELEMENT* element : *list) element->UpdateMatrices(view, viewprojection, projection);
  for (GRPELEMENT* element : *list) element->Draw(view, viewprojection, projection);
  return true;
}

void GRPSCENE::Destroy()
{
  // A timer from the factory measures each teardown step; without one, every step reports 0 ms.
  XTIMER* timer = xfactory ? xfactory->CreateTimer() : nullptr;
  auto step = [timer](const XCHAR* text) {
    const long long elapsed = timer ? (long long)timer->GetMeasureMilliSeconds() : 0;
    XTRACE_PRINTCOLOR(0x80, text, elapsed);
    if (timer) timer->Reset();
  };

  // Observers hear of the deletion before anything is freed.
  Publish(GRPSUBJECT_EVENT_DELETED);
  // The next draw binds its vertex buffer and program again.
  GRPRENDERSERVICES::Get()->SetBoundVertexBuffer(GRPRENDERSERVICESGL_NOBUFFER);
  GRPSHADER::ResetCurrentProgram();

  // Objects go first, then nodes, cameras and paths, each list taken off its end one deletion at a
  // time.
  DeleteListed(objects);
  step(u"Destroying Scene Objects: %lld");

  DeleteListed(nodes);
  step(u"Destroying nodes Objects: %lld");

  DeleteListed(cameras);
  step(u"Destroying cameras Objects: %lld");

  debugobjects.DeleteAll();
  step(u"Destroying Debuggers Objects: %lld");

  // A light that was also listed as a node was deleted with the nodes above, and its deletion
  // notice has already taken it off this list.
  lights.DeleteAll();
  step(u"Destroying lights Objects: %lld");

  DeleteListed(paths);
  step(u"Destroying paths Objects: %lld");

  // The screen keeps the viewports it resizes; they leave it before they go.
  for (uint32_t c = 0; c < viewports.GetSize(); c++)
  {
    if (screen) screen->RemoveViewport(viewports.GetUnchecked(c));
  }
  viewports.DeleteContents();
  currentviewport = 0;
  step(u"Destroying Viewports Objects: %lld");

  // Passes are deleted after the content they draw. The lit shadow map goes with them, so the next
  // UploadShadow that needs it makes a new one.
  for (GRPPASS* pass : passes) delete pass;
  passes.DeleteAll();
  FreeLitShadowMap();
  mainpass = nullptr;
  currentpass = nullptr;
  currentcamera = 0;
  step(u"Destroying Passes Objects: %lld");

  if (timer)
  {
    if (xfactory) xfactory->DeleteTimer(timer);
    else delete timer;
  }
}
