/*
 * Draws one render pass. The pass holds a list of elements, either owned or borrowed from
 * elsewhere, and sets OpenGL state from its flags. In each iteration it builds view, projection
 * and view-projection matrices from its own or the scene's camera and viewport, then walks the
 * elements. Draw takes the pass lock and calls DrawIterations, which either binds one shared
 * program or lets each element bind its own; in the second case one walk updates every element's
 * matrices and a second walk draws them between Begin and End. Each walk records the entries it
 * met, so the next walk can prefetch ahead; the manager creates passes and records them without
 * owning them.
 */
#include "GRPPass.h"

#include <new>

#include "GRPOpenGL.h"
#include "GRPRenderStatistics.h"
#include "GRPScene.h"
#include "GRPScreen.h"
#include "GRPShader.h"
#include "GRPViewport.h"
#include "base/XDebugCtrl.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPPrefetch.h"

using PASSLOCK = GRPSCOPEDLOCK<GRPPASS>;

namespace
{
// How many places ahead the walks prefetch: a matrix update takes tens of
// nanoseconds, about the wait for memory, a draw microseconds.
constexpr uint32_t kUpdateAhead = 8;
constexpr uint32_t kDrawAhead = 2;
}  // namespace

// ---- Pass order ----------------------------------------------------------

int GRPPASS::COMPARATOR::Compare(GRPPASS* a, GRPPASS* b)
{
  // Returns -1 when a has the higher priority and 1 otherwise, never 0, so for equal priorities
  // the result depends only on the order of the arguments.
  return a->priority > b->priority ? -1 : 1;
}

// ---- Life cycle ------------------------------------------------------------

GRPPASS::GRPPASS(const XCHAR* name) : elements(nullptr), borrowed(false)
{
  // The qualified call runs this class's Clean, not an override. Clean nulls the list pointer, so
  // it has to run before CreateElementList.
  GRPPASS::Clean();
  CreateElementList();
  SetName(name);
  XTRACE_PRINTCOLOR(0x85, u"------------------------------------ Created Pass : %s %x", this->name.Get(),
                    (unsigned int)(uintptr_t)this);
}

GRPPASS::~GRPPASS()
{
  // The list is released first, and deleted only when owned, because Clean afterwards just forgets
  // the pointer.
  ReleaseElements();
  GRPPASS::Clean();
}

void GRPPASS::Clean()
{
  viewprojection.LoadIdentity();
  auxiliary.LoadIdentity();
  viewmatrix = nullptr;
  projectionmatrix = nullptr;
  extraviewtransform.LoadIdentity();
  applyextraviewtransform = false;
  iterations = 1;
  currentiteration = 0;
  priority = 100;
  singleprogram = false;
  uploadlights = true;
  enabled = true;
  // By default ApplyState sets only depth test, depth write and colour write; texturing, culling,
  // blending, scissor and stencil are left as earlier passes set them until their bits are added.
  stateflags = GRPPASS_STATE_DEFAULT;
  scene = nullptr;
  camera = nullptr;
  owncameracreated = false;
  viewport = nullptr;
  ownviewportcreated = false;
  program = nullptr;
  clearcolor.Set(0.0f, 0.0f, 0.0f, 1.0f);
  clearmask = 0;
  scissor = false;
  stenciltest = false;
  stencilfailop = GL_KEEP;
  stencildepthfailop = GL_KEEP;
  stencilpassop = GL_KEEP;
  stencilfunction = GL_ALWAYS;
  stencilreference = 1;
  stencilmask = 255;
  texturing = true;
  depthtest = true;
  depthwrite = true;
  depthfunction = GL_LESS;
  cleardepth = 1.0f;
  colorwrite = true;
  culling = true;
  cullmode = 1;
  blending = false;
  scissorrect = GRPRECTBASE<int>(0, 0, 0, 0);
  // The list pointer is forgotten, never freed: the constructor calls this
  // before the list exists and the destructor after releasing it.
  elements = nullptr;
  borrowed = false;
  passtype = GRPPASS_TYPE_PLAIN;
}

// ---- Element list ----------------------------------------------------------

bool GRPPASS::CreateElementList()
{
  PASSLOCK lock(this);
  // A list that already exists, owned or borrowed, is kept and counts as success.
  if (elements) return true;
  elements = new (std::nothrow) GRPELEMENTLIST();
  borrowed = false;
  return elements != nullptr;
}

void GRPPASS::SetElements(GRPELEMENTLIST* list)
{
  PASSLOCK lock(this);
  ReleaseElements();
  elements = list;
  borrowed = list != nullptr;
}

void GRPPASS::AdoptElements(GRPELEMENTLIST* list)
{
  PASSLOCK lock(this);
  ReleaseElements();
  elements = list;
  borrowed = false;
}

bool GRPPASS::ShareElements(GRPPASS* other)
{
  // Sharing with itself, or with a pass that has no list, is refused before SetElements would
  // release the current list. The shared list stays owned by the other pass and is deleted with
  // it.
  GRPELEMENTLIST* list = (other && other != this) ? other->GetElements() : nullptr;
  if (!list) return false;
  SetElements(list);
  return true;
}

void GRPPASS::ReleaseElements()
{
  PASSLOCK lock(this);
  // Only an owned list is deleted; a borrowed list is left to whoever lent it.
  if (!borrowed) delete elements;
  elements = nullptr;
  borrowed = false;
}

bool GRPPASS::AddElement(GRPELEMENT* element)
{
  PASSLOCK lock(this);
  if (!elements || !element) return false;
  elements->Add(element);
  return true;
}

bool GRPPASS::RemoveElement(GRPELEMENT* element)
{
  PASSLOCK lock(this);
  if (!elements) return false;
  // Only the first occurrence is removed; a missing element returns false and leaves the list
  // unchanged.
  const int index = elements->Find(element);
  if (index < 0) return false;
  return elements->DeleteIndex((uint32_t)index);
}

bool GRPPASS::Notify(int type, GRPSUBJECT* subject)
{
  switch (type)
  {
    case GRPSUBJECT_EVENT_DELETED:
    {
      // Found by identity: the element may be half destroyed already.
      PASSLOCK lock(this);
      if (!elements) break;
      // The loop breaks right after the removal, since the removal changes the list being
      // iterated.
      for (GRPELEMENT* element : *elements)
      {
        if (static_cast<GRPSUBJECT*>(element) != subject) continue;
        RemoveElement(element);
        break;
      }
      break;
    }
    case GRPSUBJECT_EVENT_ADDED:
      OnAdded();
      break;
    case GRPSUBJECT_EVENT_REORDER:
      if (GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(subject))
      {
        PASSLOCK lock(this);
        // Removing and adding back lets the list's Add place the element again; an element that is
        // not in the list is not added.
        if (RemoveElement(element)) AddElement(element);
      }
      break;
    default:
      break;
  }
  return true;
}

// ---- State ------------------------------------------------------------------

void GRPPASS::ApplyState()
{
  const uint32_t bits = stateflags;
  if (bits & GRPPASS_STATE_TEXTURE2D) GLSetTexture2D(texturing);
  if (bits & GRPPASS_STATE_DEPTHTEST) GLSetDepthTest(depthtest);
  if (bits & GRPPASS_STATE_DEPTHWRITE) GLSetDepthMask(depthwrite);
  if (bits & GRPPASS_STATE_DEPTHFUNCTION) GLSetDepthFunc(depthfunction);
  if (bits & GRPPASS_STATE_CLEARDEPTH) GLSetClearDepth(cleardepth);
  if (bits & GRPPASS_STATE_COLORWRITE) GLSetColorMask(colorwrite, true, true, true, true);
  if (bits & GRPPASS_STATE_CULLING) GLSetCulling(culling, cullmode);
  if (bits & GRPPASS_STATE_BLENDING) GLSetBlending(blending, blendmode);
  if (bits & GRPPASS_STATE_SCISSOR)
    GLSetScissor(scissor, scissorrect.x1, scissorrect.y1, scissorrect.x2, scissorrect.y2);
  // The stencil operation, mask and function bits take effect only when the stencil test bit is
  // also set.
  if (bits & GRPPASS_STATE_STENCILTEST)
  {
    GLSetStencilTest(stenciltest);
    if (bits & GRPPASS_STATE_STENCILOP) GLSetStencilOp(GL_FRONT, stencilfailop, stencildepthfailop, stencilpassop);
    if (bits & GRPPASS_STATE_STENCILMASK) GLSetStencilMask(stencilmask);
    if (bits & GRPPASS_STATE_STENCILFUNCTION) GLSetStencilFunc(stencilfunction, stencilreference);
  }
}

void GRPPASS::Clear()
{
  GLSetClearColor(clearcolor.GetRed(), clearcolor.GetGreen(), clearcolor.GetBlue(), clearcolor.GetAlpha());
  GLClear(clearmask);
}

void GRPPASS::Begin()
{
  // Each pass sends its uniforms and vertex arrays afresh: whatever ran
  // between two passes may have changed them behind the cache.
  GLForgetDrawState();
  ApplyState();
  // A zero clear mask skips the whole clear, including setting the clear colour.
  if (clearmask) Clear();
  Publish(GRPSUBJECT_EVENT_PASSAPPLIED);
}

// ---- Own camera and viewport -------------------------------------------------

bool GRPPASS::CreateCamera(bool targeted)
{
  if (!scene) return false;
  GRPCAMERA* own = scene->CreateCamera();
  if (!own) return false;
  camera = own;
  // With targeted true the camera keeps the target it had after creation; otherwise its target is
  // cleared. It is then placed at (0, 0, 100) and its target state is refreshed.
  own->SetTarget(targeted ? own->GetTarget() : nullptr);
  own->SetPosition(0.0f, 0.0f, 100.0f);
  own->UpdateTarget();
  // The camera and viewport both come from the scene; these flags only record that the pass made
  // them.
  owncameracreated = true;
  return true;
}

bool GRPPASS::CreateViewport(bool orthographic)
{
  if (!scene) return false;
  GRPVIEWPORT* own = scene->CreateViewportObject();
  if (!own) return false;
  viewport = own;
  own->SetSize(1.0f, 1.0f);
  if (GRPSCREEN* screen = scene->GetScreen())
    own->SetWindowSize((float)screen->GetWidth(), (float)screen->GetHeight());
  own->SetProjection(orthographic ? GRPPROJECTIONTYPE_ORTHO : GRPPROJECTIONTYPE_FRUSTUM);
  ownviewportcreated = true;
  return true;
}

// ---- Drawing -----------------------------------------------------------------

bool GRPPASS::Draw()
{
  // The list is checked again under the lock, because it may be released between this unlocked
  // check and the lock.
  if (!enabled || !elements) return true;
  {
    PASSLOCK lock(this);
    // The count is read once under the lock and bounds every walk of every iteration.
    if (elements) DrawIterations(elements->GetSize());
  }
  // OnDrawEnd runs after the lock is dropped; a pass that is disabled or has no list skips it.
  OnDrawEnd();
  return true;
}

void GRPPASS::DrawIterations(uint32_t count)
{
  for (int iteration = 0; iteration < iterations; iteration++)
  {
    currentiteration = iteration;
    OnIteration();

    // An own viewport and camera take precedence over the scene's; if neither exists, the matrices
    // below fall back.
    GRPVIEWPORT* activeviewport = viewport ? viewport : (scene ? scene->GetViewport() : nullptr);
    if (activeviewport)
    {
      activeviewport->Apply();
      activeviewport->UpdateProjection();
    }

    GRPCAMERA* activecamera = camera ? camera : (scene ? scene->GetCamera() : nullptr);
    if (activecamera)
    {
      activecamera->BuildLookAtMatrix();
      viewmatrix = activecamera->GetViewMatrix();
      if (applyextraviewtransform) viewmatrix->GetMultiplication(viewmatrix, &extraviewtransform);
    }
    else viewmatrix = nullptr;

    projectionmatrix = activeviewport ? activeviewport->GetProjectionMatrix() : nullptr;
    // viewprojection is projection times view. With only one of the two it is a copy of that one,
    // and with neither it is the identity.
    if (viewmatrix && projectionmatrix) viewprojection.GetMultiplication(projectionmatrix, viewmatrix);
    else if (viewmatrix) viewprojection = *viewmatrix;
    else if (projectionmatrix) viewprojection = *projectionmatrix;
    else viewprojection.LoadIdentity();

    Publish(GRPSUBJECT_EVENT_STEP);
    // Adds the bound once per iteration: 3 iterations over 10 elements add 30, even when a walk
    // stops early.
    GRPRENDERSTATISTICS::elements += count;
    if (uploadlights && scene) scene->UploadLights();

    if (singleprogram) DrawSingleProgram(count);
    else DrawOwnPrograms(count);
  }
}

template <typename VISIT>
void GRPPASS::WalkElements(uint32_t count, uint32_t ahead, int reads, VISIT visit)
{
  // The next entry is taken before the visit, so an element that leaves the
  // list while it is drawn (a deletion notice) does not cut the walk.
  XLISTDATA<GRPELEMENT*>* entry = elements ? elements->GetFirstNode() : nullptr;
  // The number of places recorded by the previous walk limits the prefetch. With ahead 2 and 10
  // places recorded, visit 0 prefetches place 2 and visit 7 place 9, while visits 8 and 9 prefetch
  // nothing.
  const uint32_t noted = stepcount;
  uint32_t index = 0;
  for (; entry && index < count; index++)
  {
    // In DrawOwnPrograms, the draw walk prefetches from the steps the update walk has just
    // recorded over the same list.
    if (index + ahead < noted) PrefetchStep(steps[index + ahead], reads);
    XLISTDATA<GRPELEMENT*>* next = entry->next;
    GRPELEMENT* element = entry->element;
    // Every place is recorded, even one with a null element, so place numbers stay aligned with
    // the list.
    NoteStep(index, entry, element);
    if (element) visit(element);
    entry = next;
  }
  // Capped at the capacity, because places past a failed growth were never recorded.
  stepcount = index < stepcapacity ? index : stepcapacity;
}

void GRPPASS::NoteStep(uint32_t index, const void* entry, GRPELEMENT* element)
{
  if (index >= stepcapacity)
  {
    // The first growth gives 128 places. From index 64 on, the new capacity is twice the index, so
    // reaching index 128 with 128 places gives 256.
    const uint32_t capacity = index < 64 ? 128 : index * 2;
    WALKSTEP* grown = new (std::nothrow) WALKSTEP[capacity];
    if (!grown) return;
    // The places before index were noted by this walk, any beyond by the
    // walk before; all are kept.
    for (uint32_t c = 0; c < stepcapacity; c++) grown[c] = steps[c];
    steps.reset(grown);
    stepcapacity = capacity;
  }
  WALKSTEP& step = steps[index];
  step.entry = entry;
  step.element = element;
  step.node = element ? element->GetNode() : nullptr;
  step.mesh = element ? element->GetMesh() : nullptr;
}

void GRPPASS::PrefetchStep(const WALKSTEP& step, int reads)
{
  // Pulls in the start of the list entry itself, which the walk reads for next and element.
  GRPPrefetchSpan(step.entry, static_cast<const char*>(step.entry) + 1);
  if (!step.element) return;
  if (reads & WALKREAD_UPDATE)
  {
    GRPELEMENT::PrefetchForUpdate(step.element);
    if (step.node) GRPNODE::PrefetchMatrices(step.node);
  }
  if (reads & WALKREAD_DRAW)
  {
    GRPELEMENT::PrefetchForDraw(step.element);
    if (step.mesh) GRPMESH::PrefetchForDraw(step.mesh);
  }
  if (step.node) GRPNODE::PrefetchState(step.node);
}

void GRPPASS::DrawSingleProgram(uint32_t count)
{
  // One program is bound for the whole walk, and no separate walk updates matrices here; each
  // element's Draw receives the pass itself.
  Begin();
  GRPSHADER::UseProgram(program);
  WalkElements(count, kDrawAhead, WALKREAD_UPDATE | WALKREAD_DRAW, [this](GRPELEMENT* element) {
    OnElement(element);
    element->Draw(this);
  });
  End();
}

void GRPPASS::DrawOwnPrograms(uint32_t count)
{
  // All matrices are updated before Begin applies state and clears, so the draw walk only binds
  // and draws.
  WalkElements(count, kUpdateAhead, WALKREAD_UPDATE, [this](GRPELEMENT* element) {
    element->UpdateMatrices(viewmatrix, &viewprojection, projectionmatrix);
  });
  Begin();
  WalkElements(count, kDrawAhead, WALKREAD_DRAW, [this](GRPELEMENT* element) {
    GRPSHADER::UseProgram(element->GetProgram());
    OnElement(element);
    element->Draw(viewmatrix, &viewprojection, projectionmatrix);
  });
  End();
}

// ---- Pass manager --------------------------------------------------------------

GRPPASSMANAGER* GRPPASSMANAGER::instance = nullptr;

GRPPASSMANAGER* GRPPASSMANAGER::GetInstance()
{
  // Created on the first call. If allocation fails the result is null, and each later call tries
  // again.
  if (!instance) instance = new (std::nothrow) GRPPASSMANAGER();
  return instance;
}

void GRPPASSMANAGER::DelInstance()
{
  // Deletes only the manager; the recorded passes stay alive, because their scenes delete them.
  delete instance;
  instance = nullptr;
}

GRPPASS* GRPPASSMANAGER::CreatePass(const XCHAR* name, int priority)
{
  GRPPASS* pass = new (std::nothrow) GRPPASS(name);
  if (!pass) return nullptr;
  // Replaces the default priority of 100 that Clean set.
  pass->SetPriority(priority);
  passes.Add(pass);
  return pass;
}
