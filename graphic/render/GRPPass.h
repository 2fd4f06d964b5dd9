// A render pass: one ordered draw of a set of elements with one OpenGL state
// set, one camera and one viewport. A scene keeps its passes ordered by
// priority and draws each once per frame. Derived passes (shadows,
// reflection, blending, skybox, ...) override the hooks.
//
// The pass manager makes plain passes by name and priority; the scene that
// holds a pass deletes it.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <memory>

#include "GRPRenderLock.h"
#include "base/XOrderedList.h"
#include "base/XVector.h"
#include "graphic/images/GRPRect.h"
#include "graphic/scene/GRPColor.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMatrix.h"
#include "graphic/scene/GRPObserver.h"
#include "graphic/scene/GRPSubject.h"

class GRPCAMERA;
class GRPMESH;
class GRPNODE;
class GRPSCENE;
class GRPSHADERPROGRAM;
class GRPVIEWPORT;

inline constexpr int GRPPASS_SUBJECTTYPE = 31;

// Which states ApplyState sets, in the order it sets them.
enum GRPPASS_STATE : uint32_t
{
  GRPPASS_STATE_TEXTURE2D = 0x0001,
  GRPPASS_STATE_DEPTHTEST = 0x0002,
  GRPPASS_STATE_DEPTHWRITE = 0x0004,
  GRPPASS_STATE_DEPTHFUNCTION = 0x0008,
  GRPPASS_STATE_CLEARDEPTH = 0x0010,
  GRPPASS_STATE_COLORWRITE = 0x0020,
  GRPPASS_STATE_CULLING = 0x0040,
  GRPPASS_STATE_BLENDING = 0x0080,
  GRPPASS_STATE_SCISSOR = 0x0100,
  GRPPASS_STATE_STENCILTEST = 0x0200,
  GRPPASS_STATE_STENCILOP = 0x0400,
  GRPPASS_STATE_STENCILMASK = 0x0800,
  GRPPASS_STATE_STENCILFUNCTION = 0x1000,
  GRPPASS_STATE_DEFAULT = GRPPASS_STATE_DEPTHTEST | GRPPASS_STATE_DEPTHWRITE | GRPPASS_STATE_COLORWRITE
};

// Kind codes the derived passes set; nothing in the drawing reads them.
enum GRPPASS_TYPE
{
  GRPPASS_TYPE_PLAIN = 0,
  GRPPASS_TYPE_BLENDING = 1,
  GRPPASS_TYPE_REFLECTION = 2,
  GRPPASS_TYPE_STENCIL = 3,
  GRPPASS_TYPE_SHADOW = 4,
  GRPPASS_TYPE_POINTSHADOW = 5,
  GRPPASS_TYPE_BACKGROUND = 6,
  GRPPASS_TYPE_ENVIRONMENTMAP = 9
};

class GRPPASS : public GRPSUBJECT, public GRPOBSERVER, public virtual GRPNAMED
{
 public:
  // Order of a scene's pass list: ascending priority; a pass added later
  // goes before the passes of equal priority.
  class COMPARATOR : public XCOMPARATOR<GRPPASS>
  {
   public:
    int Compare(GRPPASS* a, GRPPASS* b) override;
  };

  explicit GRPPASS(const XCHAR* name);
  ~GRPPASS() override;

  int GetSubjectType() override { return GRPPASS_SUBJECTTYPE; }
  void Clean() override;
  bool Notify(int type, GRPSUBJECT* subject) override;

  // Hooks of the draw loop.
  virtual void OnIteration() {}
  virtual void OnElement(GRPELEMENT* element) {}
  // Applies the state, clears when the clear mask is set, publishes 27.
  virtual void Begin();
  virtual void End() {}
  virtual void OnDrawEnd() {}

  // Under the mutex; false when the pass has no element list.
  virtual bool AddElement(GRPELEMENT* element);
  virtual bool RemoveElement(GRPELEMENT* element);
  // Runs when a scene adds the pass (notice 7).
  virtual bool OnAdded() { return true; }
  virtual bool Draw();
  virtual bool Execute() { return Draw(); }
  // An own camera or viewport, made by and belonging to the scene.
  virtual bool CreateCamera(bool targeted);
  virtual bool CreateViewport(bool orthographic);

  void ApplyState();
  void Clear();

  GRPELEMENTLIST* GetElements() { return elements; }
  // Draws a list owned elsewhere (null: no list at all).
  void SetElements(GRPELEMENTLIST* list);
  // Draws the list given, which the pass owns from now on (null: no list).
  void AdoptElements(GRPELEMENTLIST* list);
  // Draws the element list of another pass (the two draw the same elements);
  // false, and nothing changed, without a pass or a list to share.
  bool ShareElements(GRPPASS* other);
  void ReleaseElements();
  bool CreateElementList();
  bool IsBorrowingElements() const { return borrowed; }

  void SetBlending(bool on, int mode)
  {
    blending = on;
    blendmode = mode;
  }
  void SetDepthFunction(GLenum function) { depthfunction = function; }
  void SetDepthTest(bool on) { depthtest = on; }
  void SetDepthWrite(bool on) { depthwrite = on; }
  void SetClearDepth(float depth) { cleardepth = depth; }
  void SetTexturing(bool on) { texturing = on; }
  void SetCulling(bool on, int mode)
  {
    culling = on;
    cullmode = mode;
  }
  void SetStencilTest(bool on) { stenciltest = on; }
  void SetColorMask(bool on) { colorwrite = on; }
  void SetStencilFailOp(GLenum op) { stencilfailop = op; }
  void SetStencilDepthFailOp(GLenum op) { stencildepthfailop = op; }
  void SetStencilPassOp(GLenum op) { stencilpassop = op; }
  void SetStencilFunction(GLenum function, int reference)
  {
    stencilfunction = function;
    stencilreference = reference;
  }
  void SetStencilReference(int reference) { stencilreference = reference; }
  void SetStencilMask(unsigned int mask) { stencilmask = mask; }
  void SetScissor(bool on, int x1, int y1, int x2, int y2)
  {
    scissor = on;
    scissorrect = GRPRECTBASE<int>(x1, y1, x2, y2);
  }
  void SetClearColor(GRPCOLOR colour) { clearcolor = colour; }
  GRPCOLOR GetClearColor() const { return clearcolor; }
  void SetClearFlags(uint32_t mask) { clearmask = mask; }
  uint32_t GetClearFlags() const { return clearmask; }
  void SetSingleProgram(bool on) { singleprogram = on; }
  bool IsSingleProgram() const { return singleprogram; }
  void SetProgram(GRPSHADERPROGRAM* value) { program = value; }
  GRPSHADERPROGRAM* GetProgram() { return program; }
  void SetPriority(int value) { priority = value; }
  int GetPriority() const { return priority; }
  void SetScene(GRPSCENE* value) { scene = value; }
  GRPSCENE* GetScene() { return scene; }
  void SetCamera(GRPCAMERA* value) { camera = value; }
  GRPCAMERA* GetCamera() { return camera; }
  void SetViewport(GRPVIEWPORT* value) { viewport = value; }
  GRPVIEWPORT* GetViewport() { return viewport; }
  uint32_t AddFlags(uint32_t bits) { return stateflags |= bits; }
  void SetFlags(uint32_t bits) { stateflags = bits; }
  uint32_t GetFlags() const { return stateflags; }
  void SetIterations(int value) { iterations = value; }
  int GetIterations() const { return iterations; }
  int GetCurrentIteration() const { return currentiteration; }
  void SetUploadLights(bool on) { uploadlights = on; }
  bool GetUploadLights() const { return uploadlights; }
  void SetEnabled(bool on) { enabled = on; }
  bool IsEnabled() const { return enabled; }
  void SetExtraViewTransform(const GRPMATRIX& matrix, bool apply)
  {
    extraviewtransform = matrix;
    applyextraviewtransform = apply;
  }
  int GetPassType() const { return passtype; }
  bool HasOwnCamera() const { return owncameracreated; }
  bool HasOwnViewport() const { return ownviewportcreated; }

  // The matrices of the iteration being drawn.
  GRPMATRIX* GetViewMatrix() { return viewmatrix; }
  GRPMATRIX* GetProjectionMatrix() { return projectionmatrix; }
  GRPMATRIX* GetViewProjectionMatrix() { return &viewprojection; }
  GRPMATRIX* GetAuxiliaryMatrix() { return &auxiliary; }

  bool Lock() { return mutex.Lock(); }
  bool UnLock() { return mutex.UnLock(); }

 protected:
  void DrawIterations(uint32_t count);
  // Each element walk visits at most `count` entries, and stops early at
  // the end of the list.
  //
  // A walk notes, at each place of the list, the entry, element, node and
  // mesh it met (the steps); while it visits place i it prefetches what the
  // visit of place i + ahead will read, named by the steps noted by the walk
  // before (UPDATE: the matrices' inputs and outputs; DRAW: the draw's
  // settings, the node's visibility and material, the mesh's buffers). A
  // step left over from a list that changed since names stale addresses,
  // which a prefetch never reads.
  enum WALKREAD
  {
    WALKREAD_UPDATE = 1,
    WALKREAD_DRAW = 2,
  };
  template <typename VISIT>
  void WalkElements(uint32_t count, uint32_t ahead, int reads, VISIT visit);
  void DrawSingleProgram(uint32_t count);
  void DrawOwnPrograms(uint32_t count);

  GRPMATRIX viewprojection;
  GRPMATRIX auxiliary;
  GRPMATRIX* viewmatrix;
  GRPMATRIX* projectionmatrix;
  GRPMATRIX extraviewtransform;
  bool applyextraviewtransform;
  int32_t iterations;
  int32_t currentiteration;
  int32_t priority;
  bool singleprogram;
  bool uploadlights;
  bool enabled;
  uint32_t stateflags;
  GRPSCENE* scene;
  GRPCAMERA* camera;
  bool owncameracreated;
  GRPVIEWPORT* viewport;
  bool ownviewportcreated;
  GRPSHADERPROGRAM* program;
  GRPCOLOR clearcolor;
  uint32_t clearmask;
  bool scissor;
  bool stenciltest;
  GLenum stencilfailop;
  GLenum stencildepthfailop;
  GLenum stencilpassop;
  GLenum stencilfunction;
  int32_t stencilreference;
  uint32_t stencilmask;
  bool texturing;
  bool depthtest;
  bool depthwrite;
  GLenum depthfunction;
  float cleardepth;
  bool colorwrite;
  bool culling;
  int32_t cullmode;
  bool blending;
  int32_t blendmode = 0;
  GRPRECTBASE<int> scissorrect;
  GRPELEMENTLIST* elements;
  bool borrowed;
  int32_t passtype;
  GRPRENDERLOCK mutex;

 private:
  struct WALKSTEP
  {
    const void* entry;
    const void* element;
    const void* node;
    const void* mesh;
  };
  // Notes the step of place index, growing the steps as needed (a step that
  // finds no memory is not noted: the walk goes on without it).
  void NoteStep(uint32_t index, const void* entry, GRPELEMENT* element);
  static void PrefetchStep(const WALKSTEP& step, int reads);

  std::unique_ptr<WALKSTEP[]> steps;
  uint32_t stepcapacity = 0;
  uint32_t stepcount = 0;
};

// Makes plain passes and remembers every pass it made (without owning them:
// their scene deletes them).
class GRPPASSMANAGER : public GRPOBSERVER
{
 public:
  static GRPPASSMANAGER* GetInstance();
  static void DelInstance();

  // A new pass of that name and priority; null when out of memory.
  GRPPASS* CreatePass(const XCHAR* name, int priority);
  bool Notify(int type, GRPSUBJECT* subject) override { return true; }
  XVECTOR<GRPPASS*>* GetPasses() { return &passes; }

 private:
  GRPPASSMANAGER() { passes.SetAllowDuplicates(true); }
  ~GRPPASSMANAGER() override = default;

  static GRPPASSMANAGER* instance;
  XVECTOR<GRPPASS*> passes;
};
