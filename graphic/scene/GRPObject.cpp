/*
 * Implements a model that owns its elements, cameras and lights, and passes program, material,
 * render mode, visibility and tag changes on to each element. The object observes every element it
 * adds, so a detach notice from an element drops that element from the list. MergeElements bakes
 * node translations and joins all meshes into one mesh with 16-bit indices. That mesh sits on the
 * first element's node, and observers from outside are carried over to it. LinkAnimations resolves
 * animation targets by name across nodes, library materials, lights and cameras, and locator nodes
 * that carry user data become text elements through the render services.
 */
#include "GRPObject.h"

#include <cstring>
#include <new>
#include <unordered_set>

#include "AILogic.h"
#include "GRPAnimationControl.h"
#include "GRPAnimationLayer.h"
#include "GRPAnimationNode.h"
#include "GRPAnimationStack.h"
#include "GRPCamera.h"
#include "GRPElement.h"
#include "GRPLight.h"
#include "GRPMaterial.h"
#include "GRPMaterialLibrary.h"
#include "GRPMesh.h"
#include "GRPNode.h"
#include "GRPRenderServices.h"
#include "base/XDebugCtrl.h"
#include "base/XTimer.h"

// ---- Number masks -------------------------------------------------------------

bool GRPOBJECT_IsNumberMask(const XCHAR* mask)
{
  // A null mask is not a number mask, but a mask with no directive at all is accepted.
  if (!mask) return false;
  int directives = 0;
  for (const XCHAR* c = mask; *c; c++)
  {
    if (*c != u'%') continue;
    // Steps onto the character after '%'. "%%" is a literal percent and does not count as a
    // directive.
    c++;
    if (*c == u'%') continue;
    while (*c == u'-' || *c == u'+' || *c == u' ' || *c == u'#' || *c == u'0') c++;
    while (*c >= u'0' && *c <= u'9') c++;
    // Example: "%-8.2f m" skips the '-' flag, the width 8 and the ".2" precision, and lands on
    // 'f'.
    if (*c == u'.')
    {
      c++;
      while (*c >= u'0' && *c <= u'9') c++;
    }
    // Any other conversion letter rejects the mask. So does a lone trailing '%', which leaves c on
    // the terminator.
    if (*c != u'f' && *c != u'e' && *c != u'g') return false;
    // Only one directive is allowed, so "%.1f / %.1f" fails here.
    if (++directives > 1) return false;
  }
  return true;
}

// ---- Life cycle -----------------------------------------------------------------

GRPOBJECT::GRPOBJECT()
    : logic(nullptr),
      animationcontrol(nullptr),
      rootnode(nullptr),
      activecamera(0),
      program(nullptr),
      material(nullptr),
      boundingbox(-1.0f, -1.0f, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0)
{
  // Nulls the pointers and resets the subject base before the control is made, so this call cannot
  // wipe the control.
  GRPOBJECT::Clean();
  // UpdateBoundingBox computes only x and y, so the depth it reports comes from this z range.
  boundingbox.min.z = 0.0f;
  boundingbox.max.z = 0.0f;
  // A failed allocation leaves the control null, and LinkAnimations and PlayAll then do nothing.
  animationcontrol = new (std::nothrow) GRPANIMATIONCONTROL();
}

namespace
{
// Deletes each distinct pointer of the list once and frees the list.
template <typename T>
void DeleteDistinct(XVECTOR<T*>& list)
{
  std::unordered_set<T*> deleted;
  for (uint32_t c = 0; c < list.GetSize(); c++)
  {
    T* object = list.GetUnchecked(c);
    // insert().second is false for a pointer already seen, so an object listed twice is deleted
    // only once.
    if (object && deleted.insert(object).second) delete object;
  }
  // Only the list's storage is dropped here, because its pointers are already deleted.
  list.DeleteAll();
}
}  // namespace

GRPOBJECT::~GRPOBJECT()
{
  // Taken out of the list first, so that notices the elements publish while
  // they go find no stale entries.
  XVECTOR<GRPELEMENT*> owned = elements;
  elements.DeleteAll();
  DeleteDistinct(owned);
  DeleteDistinct(cameras);
  DeleteDistinct(lights);
  // Nodes and text elements are only removed from their lists, not deleted.
  nodes.DeleteAll();
  textelements.DeleteAll();
  delete animationcontrol;
  delete logic;
  // Nulls the pointers that were just deleted and resets the subject part.
  GRPOBJECT::Clean();
}

// Nulls the pointers without deleting anything and sets the active camera back to index 0.
void GRPOBJECT::Clean()
{
  GRPSUBJECT::Clean();
  logic = nullptr;
  animationcontrol = nullptr;
  rootnode = nullptr;
  activecamera = 0;
  program = nullptr;
  material = nullptr;
}

void GRPOBJECT::SetAnimationControl(GRPANIMATIONCONTROL* control)
{
  // Setting the current control again must not delete it, or the object would keep a dangling
  // pointer.
  if (control == animationcontrol) return;
  delete animationcontrol;
  // The object now owns the new control and deletes it in the destructor or on the next set.
  animationcontrol = control;
}

bool GRPOBJECT::Notify(int type, GRPSUBJECT* subject)
{
  // Only detach notices from element subjects matter. Every other notice is answered with true.
  if (type != GRPSUBJECT_EVENT_DETACHED || !subject || subject->GetSubjectType() != GRPELEMENT_SUBJECTTYPE) return true;
  GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(subject);
  const int index = elements.Find(element);
  if (index < 0) return true;
  // Removes a single entry, the first match, because AddElement does not reject duplicates.
  elements.DeleteIndex(static_cast<uint32_t>(index));
  // Unsubscribes, so the element no longer notifies this object.
  element->RemoveObserver(this);
  return true;
}

bool GRPOBJECT::Draw(GRPMATRIX* view, GRPSCENE* scene)
{
  // Gets the current pass's matrices from the render services. Only viewprojection and projection
  // are passed on to the elements.
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  GRPMATRIX* passview = nullptr;
  GRPMATRIX* viewprojection = nullptr;
  GRPMATRIX* projection = nullptr;
  GRPSHADERPROGRAM* passprogram = nullptr;
  services->GetPassState(services->GetCurrentPass(scene), &passview, &viewprojection, &projection, &passprogram);
  // An element is drawn only when its program's GL name matches the program bound now. Elements of
  // other programs are skipped, not counted as failures.
  const int current = services->GetCurrentProgramGLName();
  for (uint32_t c = 0; c < elements.GetSize(); c++)
  {
    GRPELEMENT* element = elements.GetUnchecked(c);
    if (!element) continue;
    if (static_cast<int>(services->GetProgramGLName(element->GetProgram())) != current) continue;
    // The first failing element ends the call, and later elements stay undrawn.
    if (!element->Draw(view, viewprojection, projection)) return false;
  }
  return true;
}

void GRPOBJECT::SetTag(int64_t value)
{
  for (uint32_t c = 0; c < elements.GetSize(); c++)
  {
    if (GRPELEMENT* element = elements.GetUnchecked(c)) element->SetTag(value);
  }
}

GRPCAMERA* GRPOBJECT::GetActiveCamera()
{
  // A negative index means no active camera. Any other index goes straight to cameras.Get.
  if (activecamera < 0) return nullptr;
  return cameras.Get(static_cast<uint32_t>(activecamera));
}

// ---- Lists --------------------------------------------------------------------------

bool GRPOBJECT::AddElement(GRPELEMENT* element)
{
  // Null is refused before subscribing, so this method never adds a null entry.
  if (!element) return false;
  // Subscribing first lets a later detach notice remove the element through Notify.
  element->AddObserver(this);
  return elements.Add(element);
}

bool GRPOBJECT::AddTextElement(GRPTEXTELEMENT* text)
{
  // No null check and no subscription, so notices never remove text elements.
  return textelements.Add(text);
}

GRPNODE* GRPOBJECT::CreateNode()
{
  GRPNODE* node = new (std::nothrow) GRPNODE();
  if (!node) return nullptr;
  // If the list cannot grow, the node is deleted, so a returned node is always in the list.
  if (!nodes.Add(node))
  {
    delete node;
    return nullptr;
  }
  node->SetMadeByOwner(true);
  node->BuildPivotMatrices();
  return node;
}

GRPLIGHT* GRPOBJECT::CreateLight()
{
  GRPLIGHT* light = new (std::nothrow) GRPLIGHT();
  if (!light) return nullptr;
  // A light that is returned is in lights and is deleted together with the object.
  if (!lights.Add(light))
  {
    delete light;
    return nullptr;
  }
  return light;
}

void GRPOBJECT::SetProgram(GRPSHADERPROGRAM* newprogram)
{
  program = newprogram;
  // A null program is stored but not passed on, so the elements keep the program they had.
  if (!newprogram) return;
  for (uint32_t c = 0; c < elements.GetSize(); c++)
  {
    if (GRPELEMENT* element = elements.GetUnchecked(c)) element->SetProgram(newprogram);
  }
}

void GRPOBJECT::SetMaterial(GRPMATERIAL* newmaterial)
{
  material = newmaterial;
  // The root node comes first, then each element's node. Elements without a node are skipped.
  if (rootnode) rootnode->SetMaterial(newmaterial);
  for (uint32_t c = 0; c < elements.GetSize(); c++)
  {
    GRPELEMENT* element = elements.GetUnchecked(c);
    if (element && element->GetNode()) element->GetNode()->SetMaterial(newmaterial);
  }
}

void GRPOBJECT::SetRenderMode(int mode)
{
  for (uint32_t c = 0; c < elements.GetSize(); c++)
  {
    if (GRPELEMENT* element = elements.GetUnchecked(c)) element->SetRenderMode(mode);
  }
}

void GRPOBJECT::SetVisible(bool visible)
{
  for (uint32_t c = 0; c < elements.GetSize(); c++)
  {
    if (GRPELEMENT* element = elements.GetUnchecked(c)) element->SetVisible(visible);
  }
}

namespace
{
bool IsNamed(GRPNAMED* object, const XCHAR* name)
{
  // A null object or null name never matches. Otherwise the names match when Compare returns zero.
  return object && name && object->GetName()->Compare(name, false) == 0;
}

template <typename T>
T* FindLast(XVECTOR<T*>& list, const XCHAR* name)
{
  // Counts down from the size to 1 and reads c - 1, so the unsigned index never wraps. With
  // duplicate names, the entry added last wins.
  for (uint32_t c = list.GetSize(); c > 0; c--)
  {
    T* object = list.GetUnchecked(c - 1);
    if (IsNamed(object, name)) return object;
  }
  return nullptr;
}
}  // namespace

GRPNODE* GRPOBJECT::FindNode(const XCHAR* name)
{
  return FindLast(nodes, name);
}

GRPELEMENT* GRPOBJECT::FindElement(const XCHAR* name)
{
  return FindLast(elements, name);
}

GRPLIGHT* GRPOBJECT::FindLight(const XCHAR* name)
{
  return FindLast(lights, name);
}

GRPCAMERA* GRPOBJECT::FindCamera(const XCHAR* name)
{
  return FindLast(cameras, name);
}

GRPTEXTELEMENT* GRPOBJECT::FindTextElement(const XCHAR* name)
{
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  for (uint32_t c = textelements.GetSize(); c > 0; c--)
  {
    GRPTEXTELEMENT* text = textelements.GetUnchecked(c - 1);
    // Matches on the name of the text's element part, which CreateTextFromLocator sets to the
    // locator node's name.
    if (IsNamed(services->GetTextElementPart(text), name)) return text;
  }
  return nullptr;
}

GRPELEMENT* GRPOBJECT::FindFirstElement(const XCHAR* name)
{
  // Uses the same name test as FindElement, but the earliest entry wins.
  for (uint32_t c = 0; c < elements.GetSize(); c++)
  {
    GRPELEMENT* element = elements.GetUnchecked(c);
    if (IsNamed(element, name)) return element;
  }
  return nullptr;
}

GRPELEMENT* GRPOBJECT::FindElementByNodeName(const XCHAR* name)
{
  for (uint32_t c = elements.GetSize(); c > 0; c--)
  {
    GRPELEMENT* element = elements.GetUnchecked(c - 1);
    // Matches the element's node name rather than the element's own name. Elements without a node
    // never match.
    if (element && IsNamed(element->GetNode(), name)) return element;
  }
  return nullptr;
}

// ---- Merging --------------------------------------------------------------------------

bool GRPOBJECT::MergeElements()
{
  // Merging needs at least one element and a non-null first one. The first element supplies the
  // kept node, program and material.
  const uint32_t n = elements.GetSize();
  if (n == 0) return false;
  GRPELEMENT* first = elements.GetUnchecked(0);
  if (!first) return false;

  GRPMATERIAL* keptmaterial = nullptr;
  GRPMATERIALATTRIBUTES keptattributes;
  // The material and a copy of its attributes are taken now, before the old elements and nodes are
  // gone.
  if (first->GetNode())
  {
    keptmaterial = first->GetNode()->GetMaterial();
    keptattributes = *first->GetNode()->GetMaterialAttributes();
  }

  // Bakes each node translation into its mesh. A null element or a failed bake returns false
  // before any element is removed.
  for (uint32_t c = n; c > 0; c--)
  {
    GRPELEMENT* element = elements.GetUnchecked(c - 1);
    if (!element || !element->ApplyNodeTranslation()) return false;
  }
  GRPSHADERPROGRAM* keptprogram = first->GetProgram();

  // Observers carry over to the merged element unless they are this object or one of the elements
  // being merged, since those are about to be deleted.
  std::unordered_set<GRPELEMENT*> own;
  for (uint32_t c = 0; c < n; c++) own.insert(elements.GetUnchecked(c));
  XVECTOR<GRPOBSERVER*> outside;
  for (uint32_t c = 0; c < n; c++)
  {
    XVECTOR<GRPOBSERVER*>* observers = elements.GetUnchecked(c)->GetObservers();
    for (uint32_t o = 0; o < observers->GetSize(); o++)
    {
      GRPOBSERVER* observer = observers->GetUnchecked(o);
      GRPELEMENT* asElement = dynamic_cast<GRPELEMENT*>(observer);
      if (observer && observer != this && !(asElement && own.count(asElement))) outside.Add(observer);
    }
  }

  // Totals are summed in 64 bits, so they cannot overflow before the range check.
  uint64_t nvertex = 0;
  uint64_t nindex = 0;
  for (uint32_t c = 0; c < n; c++)
  {
    GRPMESH* mesh = elements.GetUnchecked(c)->GetMesh();
    if (!mesh) continue;
    nvertex += mesh->GetNVertex();
    nindex += mesh->GetNIndex();
  }
  // Without any vertex or index data the merge fails, and the elements stay, with their
  // translations already baked.
  if (!nvertex || !nindex) return false;
  // Indices are 16-bit, so the merged vertex count may not exceed GRPMESH_MAXVERTICES.
  if (nvertex > GRPMESH_MAXVERTICES)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPOBJECT::MergeElements : %d vertices do not fit 16-bit indices",
                      static_cast<int>(nvertex));
    return false;
  }
  GRPVERTEX* vertices = new (std::nothrow) GRPVERTEX[nvertex];
  uint16_t* indices = new (std::nothrow) uint16_t[nindex];
  if (!vertices || !indices)
  {
    delete[] vertices;
    delete[] indices;
    return false;
  }
  uint32_t vertexat = 0;
  uint32_t indexat = 0;
  // Copies the meshes back to back and shifts each index by the vertices already written. Example:
  // if the first mesh has 4 vertices, index 2 of the second mesh becomes 6.
  for (uint32_t c = 0; c < n; c++)
  {
    GRPMESH* mesh = elements.GetUnchecked(c)->GetMesh();
    if (!mesh) continue;
    if (mesh->GetVertexData())
      std::memcpy(vertices + vertexat, mesh->GetVertexData(), mesh->GetNVertex() * sizeof(GRPVERTEX));
    const uint16_t* from = mesh->GetIndexData();
    for (uint32_t i = 0; from && i < mesh->GetNIndex(); i++)
      indices[indexat + i] = static_cast<uint16_t>(from[i] + vertexat);
    // The offsets advance by each mesh's counts even when its vertex or index data is null, so
    // later indices stay in step.
    vertexat += mesh->GetNVertex();
    indexat += mesh->GetNIndex();
  }

  // The old elements go, and with them the nodes of all but the first. A
  // node shared by several elements is deleted once, the kept one never.
  GRPNODE* keptnode = first->GetNode();
  std::unordered_set<GRPNODE*> oldnodes;
  XVECTOR<GRPELEMENT*> old = elements;
  // The list is emptied before deleting, so detach notices from the dying elements find nothing to
  // remove.
  elements.DeleteAll();
  for (uint32_t c = 0; c < n; c++)
  {
    GRPNODE* node = old.GetUnchecked(c)->GetNode();
    if (!node) continue;
    static_cast<GRPATTACHEABLE*>(node)->Detach();
    if (node != keptnode) oldnodes.insert(node);
  }
  DeleteDistinct(old);
  for (GRPNODE* node : oldnodes)
  {
    // A node may be listed in nodes several times, so every entry is removed before the node is
    // deleted.
    while (nodes.Delete(node))
    {
    }
    delete node;
  }

  // At this point the old elements are already deleted, so a failure here leaves the object with
  // no elements.
  GRPELEMENT* merged = new (std::nothrow) GRPELEMENT();
  GRPMESH* mesh = new (std::nothrow) GRPMESH();
  if (!merged || !mesh || !keptnode)
  {
    delete merged;
    delete mesh;
    delete[] vertices;
    delete[] indices;
    return false;
  }
  merged->SetMesh(mesh);
  merged->SetNode(keptnode);
  // Hangs the kept node under the root node when there is one.
  if (rootnode) keptnode->SetParent(rootnode);
  mesh->SetVertexData(vertices);
  mesh->SetNVertex(static_cast<uint32_t>(nvertex));
  mesh->SetIndexData(indices);
  mesh->SetNIndex(static_cast<uint32_t>(nindex));
  mesh->SetIndexCounter(static_cast<int32_t>(nindex));
  mesh->SetBuffersReady(false);

  merged->SetProgram(keptprogram);
  // AddElement subscribes the object to the merged element. SetMaterial then puts the kept
  // material on the root node and the kept node.
  AddElement(merged);
  SetMaterial(keptmaterial);
  if (rootnode) rootnode->SetMaterialAttributes(&keptattributes);
  // Outside observers are attached again and sent a reorder notice.
  for (uint32_t c = 0; c < outside.GetSize(); c++) merged->AddObserver(outside.GetUnchecked(c));
  merged->Publish(GRPSUBJECT_EVENT_REORDER);
  return true;
}

// ---- Animation ---------------------------------------------------------------------------

bool GRPOBJECT::LinkAnimations()
{
  // Without a control there is nothing to link, and that counts as success.
  if (!animationcontrol) return true;
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  // The library stays locked for the whole walk so its material map cannot change while it is
  // read. Every path past here reaches UnLock.
  library->Lock();
  XMAP<XSTRING*, GRPMATERIAL*>* materials = library->GetMaterials();
  const uint32_t nmaterials = materials->GetSize();
  const uint32_t nlights = lights.GetSize();
  const uint32_t nnodes = nodes.GetSize();
  const uint32_t ncameras = cameras.GetSize();

  XMAP<unsigned int, GRPANIMATIONSTACK*>* stacks = animationcontrol->GetStacks();
  for (uint32_t i = 0; i < stacks->GetSize(); i++)
  {
    GRPANIMATIONSTACK* stack = stacks->GetElement(i);
    if (!stack) continue;
    XTRACE_PRINTCOLOR(0x83, u"Linking stack --------------------- %d %s", static_cast<int>(i), stack->GetName()->Get());
    XVECTOR<GRPANIMATIONLAYER*>* layers = stack->GetLayers();
    for (uint32_t l = 0; l < layers->GetSize(); l++)
    {
      GRPANIMATIONLAYER* layer = layers->GetUnchecked(l);
      if (!layer) continue;
      XVECTOR<GRPANIMATIONNODE*>* animationnodes = layer->GetNodes();
      for (uint32_t a = 0; a < animationnodes->GetSize(); a++)
      {
        GRPANIMATIONNODE* animationnode = animationnodes->GetUnchecked(a);
        // Animation nodes are left as they are if they already have a target, have target ID 0 or
        // carry no curves.
        if (!animationnode || animationnode->GetTarget()) continue;
        if (animationnode->GetTargetID() == 0 || animationnode->GetCurves()->GetSize() == 0) continue;
        const XCHAR* name = animationnode->GetTargetName()->Get();

        // Searches nodes, then library materials, then lights, then cameras, and stops at the
        // first match. So a node hides a material of the same name.
        GRPINTERFACEANIMABLE* target = nullptr;
        for (uint32_t c = 0; !target && c < nnodes; c++)
        {
          GRPNODE* node = nodes.GetUnchecked(c);
          if (!IsNamed(node, name)) continue;
          target = node;
          // A node driven by a visibility curve is flagged as visibility-animated.
          if (animationnode->GetCurveType() == GRPNODE_PROPERTY_VISIBILITY) node->SetVisibilityAnimated(true);
        }
        for (uint32_t c = 0; !target && c < nmaterials; c++)
        {
          GRPMATERIAL* candidate = materials->GetElement(c);
          if (IsNamed(candidate, name)) target = candidate;
        }
        for (uint32_t c = 0; !target && c < nlights; c++)
        {
          GRPLIGHT* light = lights.GetUnchecked(c);
          if (IsNamed(light, name)) target = light;
        }
        for (uint32_t c = 0; !target && c < ncameras; c++)
        {
          GRPCAMERA* camera = cameras.GetUnchecked(c);
          if (IsNamed(camera, name)) target = camera;
        }
        // An unresolved name is only traced. The walk goes on and the method still returns true.
        if (target) animationnode->SetTarget(target);
        else XTRACE_PRINTCOLOR(0x84, u"Animation target not found!  %s", name);
      }
    }
  }
  library->UnLock();
  return true;
}

void GRPOBJECT::PlayAll()
{
  if (!animationcontrol) return;
  XMAP<unsigned int, GRPANIMATIONSTACK*>* stacks = animationcontrol->GetStacks();
  for (uint32_t i = 0; i < stacks->GetSize(); i++)
  {
    GRPANIMATIONSTACK* stack = stacks->GetElement(i);
    if (!stack) continue;
    XVECTOR<GRPANIMATIONLAYER*>* layers = stack->GetLayers();
    for (uint32_t l = 0; l < layers->GetSize(); l++)
    {
      GRPANIMATIONLAYER* layer = layers->GetUnchecked(l);
      if (!layer) continue;
      // Each layer is made active with loop mode 1, and each stack is rewound before it plays.
      layer->SetActive(true);
      layer->SetLoopMode(1);
    }
    stack->Rewind();
    stack->Play();
  }
  // Then the control is put in play-all mode and started, and its timer, if it has one, is reset.
  animationcontrol->SetPlayAll(1);
  animationcontrol->Play();
  if (animationcontrol->GetTimer()) animationcontrol->GetTimer()->Reset();
}

// ---- Locator texts ------------------------------------------------------------------------

GRPTEXTELEMENT* GRPOBJECT::CreateTextFromLocator(GRPNODE* node)
{
  // Without a node, a fresh one is made in the node list, and its user data is read like any
  // locator's.
  if (!node) node = CreateNode();
  if (!node) return nullptr;
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();

  XSTRING font;
  services->GetDefaultFontName(&font);
  // Alignment is 2 unless the user data holds an Align value.
  int align = 2;
  XSTRING value;
  XSTRING mask;
  bool hasmask = false;
  GRPUSERDATACONTAINER* userdata = node->GetUserData();

  // The Font value is a base name with ".ttf" appended. Example: "Arial" becomes "Arial.ttf".
  if (XSTRING* text = userdata->Get(u"Font"))
  {
    font.Set(*text);
    font.Add(u".ttf");
  }
  if (XSTRING* text = userdata->Get(u"UserValue")) value.Set(*text);
  if (XSTRING* text = userdata->Get(u"UserMask"))
  {
    // An empty UserMask makes no text, and the method returns null.
    if (text->IsEmpty()) return nullptr;
    hasmask = true;
    mask.Set(*text);
    // The mask formats the node's animated value: anything but one number
    // directive would read arguments that are not there.
    if (!GRPOBJECT_IsNumberMask(mask.Get()))
    {
      XTRACE_PRINTCOLOR(0x84, u"GRPOBJECT::CreateTextFromLocator: Invalid UserMask %s, using %s", mask.Get(),
                        GRPOBJECT_DEFAULTMASK);
      mask.Set(GRPOBJECT_DEFAULTMASK);
    }
  }
  if (XSTRING* text = userdata->Get(u"Align")) align = text->ConvertToInt();
  GRPMATERIAL* textmaterial = nullptr;
  if (XSTRING* text = userdata->Get(u"Material"))
  {
    textmaterial = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(*text);
  }

  if (!services->HasFont(font.Get()))
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPOBJECT::CreateTextFromLocator: Unknown Font Name : %s", font.Get());
    return nullptr;
  }

  // A mask is passed only when UserMask was present, otherwise null.
  GRPTEXTELEMENT* text = services->CreateTextElement(node, font.Get(), align, value.Get(), hasmask ? mask.Get() : nullptr);
  GRPELEMENT* part = services->GetTextElementPart(text);
  // Both the text element and its drawable part are needed.
  if (!text || !part) return nullptr;
  // The part takes the node's name, which FindTextElement and CreateTextsFromLocators later match
  // on.
  part->SetName(node->GetName()->Get());
  part->SetNode(node);
  if (textmaterial) node->SetMaterial(textmaterial);
  // The text's animable is added to the node's forward list.
  if (GRPINTERFACEANIMABLE* animable = services->GetTextElementAnimable(text)) node->GetForwardList()->Add(animable);
  // Registered twice: the text element for lookup, and its part as a drawn element that the object
  // observes.
  AddTextElement(text);
  AddElement(part);
  return text;
}

bool GRPOBJECT::CreateTextsFromLocators()
{
  for (uint32_t c = 0; c < nodes.GetSize(); c++)
  {
    GRPNODE* node = nodes.GetUnchecked(c);
    // Only nodes with user data count as locators. A node that already has a text element of its
    // name is skipped, so a second call makes no duplicates.
    if (!node || node->GetUserData()->GetSize() == 0) continue;
    if (FindTextElement(node->GetName()->Get())) continue;
    // The first failure stops the walk, and texts made before it stay.
    if (!CreateTextFromLocator(node)) return false;
  }
  return true;
}

// ---- Bounding box ---------------------------------------------------------------------------

GRPOBJECT* GRPOBJECT::UpdateBoundingBox()
{
  // A fixed box, or an object with no elements, leaves the box as it is.
  if (boundingbox.IsFixed() || elements.IsEmpty()) return this;
  bool counted = false;
  for (uint32_t c = 0; c < elements.GetSize(); c++)
  {
    GRPELEMENT* element = elements.GetUnchecked(c);
    // Elements without a mesh are ignored.
    if (!element || !element->GetMesh()) continue;
    element->UpdateBoundingBox();
    GRPBB* box = element->GetBoundingBox();
    float minx = box->min.x;
    float miny = box->min.y;
    float maxx = box->max.x;
    float maxy = box->max.y;
    // Applies the node's scale and then its position to the x and y extents. Rotation and parent
    // nodes are not applied. Example: x from -1 to 1 with scale 2 and position 5 gives 3 to 7.
    if (GRPNODE* node = element->GetNode())
    {
      const GRPVECTOR* s = node->GetScale();
      const GRPVECTOR* p = node->GetPosition();
      minx = minx * s->x + p->x;
      maxx = maxx * s->x + p->x;
      miny = miny * s->y + p->y;
      maxy = maxy * s->y + p->y;
    }
    // The first box that counts seeds the union, and each later one widens it.
    if (!counted)
    {
      boundingbox.min.x = minx;
      boundingbox.min.y = miny;
      boundingbox.max.x = maxx;
      boundingbox.max.y = maxy;
      counted = true;
      continue;
    }
    if (minx < boundingbox.min.x) boundingbox.min.x = minx;
    if (miny < boundingbox.min.y) boundingbox.min.y = miny;
    if (maxx > boundingbox.max.x) boundingbox.max.x = maxx;
    if (maxy > boundingbox.max.y) boundingbox.max.y = maxy;
  }
  if (counted)
  {
    boundingbox.width = boundingbox.max.x - boundingbox.min.x;
    boundingbox.height = boundingbox.max.y - boundingbox.min.y;
    // Depth comes from the z range, which this method never changes.
    boundingbox.depth = boundingbox.max.z - boundingbox.min.z;
  }
  else
  {
    // With no meshed element the sizes are zero, while min and max keep their earlier values.
    boundingbox.width = 0.0f;
    boundingbox.height = 0.0f;
    boundingbox.depth = 0.0f;
  }
  return this;
}
