// An object's animation: the control, its stacks, their layers (curves
// first, then the nodes that animate targets with them) and the stacks'
// milestones.
#include <algorithm>

#include "KXFBuilders.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationCurve.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationNode.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPAnimationStackMilestone.h"
#include "graphic/scene/GRPInterfaceAnimable.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

namespace
{

// Only milestones of the event subject type become event sections; the stack's CreateBlock counts
// them the same way, so its stored count matches its children.
bool IsEvent(GRPANIMATIONSTACKMILESTONE* milestone)
{
  return milestone && milestone->GetSubjectType() == GRPANIMATIONSTACKMILESTONE_SUBJECTTYPE;
}

// Reads count children of one type; false at the first that fails.
bool ReadChildren(GRPFILE3DKXF* file, KXF_SECTION_TYPE type, uint32_t count, const uint8_t* data, uint64_t& position,
                  void* parent)
{
  // The builder is looked up once; a missing one fails at the first child, while a count of zero
  // succeeds without one.
  KXFSECTIONBUILDER* builder = file->GetBuilder(type);
  for (uint32_t c = 0; c < count; c++)
    if (!builder || !builder->ReadBlock(file, data, position, parent)) return false;
  return true;
}

// One key array of a curve: its 16-bit count, then count values of width
// bytes each. The vector is sized to the count once the file is known to
// hold that many values; false when it does not.
template <typename T, typename READ>
bool ReadArray(KXFCURSOR& c, uint32_t width, XVECTOR<T>* vector, READ read)
{
  const uint32_t count = c.U16();
  // The product is taken in 64 bits: 65535 values of 8 bytes need 524280 bytes left, and a
  // shortfall fails before anything is reserved.
  if (c.Failed() || !c.Need(uint64_t(width) * count)) return false;
  // A grow step of the whole count lets the vector take every value in one reservation.
  if (count) vector->SetGrowStep(count);
  for (uint32_t k = 0; k < count; k++) vector->Add(read());
  return true;
}

}  // namespace

// ---- Control ------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFANIMATION_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPANIMATIONCONTROL* control = static_cast<GRPANIMATIONCONTROL*>(pointer);
  if (!control) return nullptr;
  XMAP<unsigned int, GRPANIMATIONSTACK*>* stacks = control->GetStacks();
  file->Fits(stacks->GetSize(), 0xFFFF, u"the number of animation stacks");
  // 18 bytes: type 1, size 4, id 4, speed 4, three single-byte fields 3, and the 16-bit stack
  // count 2.
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_ANIMATION, 18);
  if (!block) return nullptr;
  // The id is taken once and used both in the header and in the link below.
  const uint32_t id = file->Id(control);
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_ANIMATION);
  w.U32(18);
  w.U32(id);
  w.F32(control->GetSpeed());
  w.U8(control->GetPlayAll());
  w.U8(static_cast<uint32_t>(control->GetTimeMode()));
  w.U8(static_cast<uint32_t>(control->GetTimeProtocol()));
  w.U16(stacks->GetSize());
  // One child block per stack, so the count written above equals the children that follow.
  for (uint32_t c = 0; c < stacks->GetSize(); c++)
    block->AddChild(file->GetBuilder(KXF_SECTION_ANIMATION_STACK)->CreateBlock(file, stacks->GetElement(c)));
  // Records the control's id against the id of the file's object.
  file->AddLink(KXF_SECTION_ANIMATION, KXF_SECTION_OBJECT, file->Id(file->GetObject()), KXF_SECTION_ANIMATION, id);
  return block;
}

bool KXFANIMATION_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  GRPOBJECT* object = file->GetObject();
  GRPANIMATIONCONTROL* control = object ? object->GetAnimationControl() : nullptr;
  // Logged before the type check, so a wrong section is logged as well.
  if (object) file->Log(0, u"loading animation control %s", object->GetName()->Get());
  if (!CheckType(file, data, position, KXF_SECTION_ANIMATION,
                 u"KXFANIMATION_BUILDER::ReadBlock  Unexpected Section! : %d"))
    return false;
  // A missing control fails only after the section's type is confirmed.
  if (!control) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  // The size and id are stepped over: this section is always taken as its fixed 18 bytes.
  c.U32();
  c.U32();
  const float speed = c.F32();
  const uint8_t playall = c.U8(), timemode = c.U8(), timeprotocol = c.U8();
  const uint16_t nstacks = c.U16();
  // A file too short for the header fails through CutShort before the control is changed.
  if (c.Failed()) return CutShort(file, u"KXF_SECTION_ANIMATION", start);
  control->SetSpeed(speed);
  control->SetPlayAll(playall);
  control->SetTimeMode(timemode);
  control->SetTimeProtocol(timeprotocol);
  file->animationcontrols.Add(control);
  // The stacks start 18 bytes past the start, whatever the stored size says.
  position = start + 18;
  return ReadChildren(file, KXF_SECTION_ANIMATION_STACK, nstacks, data, position, control);
}

// ---- Stack ----------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFANIMATION_STACK_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPANIMATIONSTACK* stack = static_cast<GRPANIMATIONSTACK*>(pointer);
  if (!stack) return nullptr;
  XSTRING* name = stack->GetName();
  XVECTOR<GRPANIMATIONSTACKMILESTONE*>* milestones = stack->GetMilestones();
  // Only event milestones are counted, matching what the last loop writes.
  uint32_t nevents = 0;
  for (uint32_t c = 0; c < milestones->GetSize(); c++)
    if (IsEvent(milestones->Get(c))) nevents++;
  file->Fits(name->GetSize(), 0xFFFF, u"the length of a stack name");
  file->Fits(nevents, 0xFFFF, u"the number of milestones of a stack");
  file->Fits(stack->GetLayers()->GetSize(), 0xFFFF, u"the number of layers of a stack");
  // The fixed fields take 63 bytes and the name 2 plus 2 per character: a 4-character name gives
  // 65 + 8 = 73.
  const uint64_t size = 65 + 2ull * name->GetSize();
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_ANIMATION_STACK, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_ANIMATION_STACK);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(stack));
  w.Str(name);
  w.U32(stack->GetID());
  // Local stop, local start, end and start, in the order ReadBlock reads them back.
  w.I64(stack->GetLocalStop());
  w.I64(stack->GetLocalStart());
  w.I64(stack->GetEndTime());
  w.I64(stack->GetStartTime());
  w.U8(stack->IsActive() ? 1 : 0);
  w.F32(stack->GetSpeed());
  w.F32(stack->GetAcceleration());
  w.F32(stack->GetDeceleration());
  w.U8(static_cast<uint32_t>(stack->GetLoopMode()));
  w.U16(nevents);
  w.U16(stack->GetLayers()->GetSize());
  // Layers first, then events, the order ReadBlock reads the children in.
  for (uint32_t c = 0; c < stack->GetLayers()->GetSize(); c++)
    block->AddChild(file->GetBuilder(KXF_SECTION_ANIMATION_LAYER)->CreateBlock(file, stack->GetLayers()->Get(c)));
  for (uint32_t c = 0; c < milestones->GetSize(); c++)
    if (IsEvent(milestones->Get(c)))
      block->AddChild(file->GetBuilder(KXF_SECTION_ANIMATION_EVENT)->CreateBlock(file, milestones->Get(c)));
  return block;
}

bool KXFANIMATION_STACK_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  if (!CheckType(file, data, position, KXF_SECTION_ANIMATION_STACK,
                 u"KXFANIMATION_STACK_BUILDER::ReadBlock  Unexpected Section! : %d"))
    return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  // The stored size, not the fields read, decides where the children start.
  const uint32_t size = c.U32();
  const uint32_t id = c.U32();
  XSTRING name;
  c.Str(name);
  const uint32_t stackid = c.U32();
  const int64_t localstop = c.I64(), localstart = c.I64(), endtime = c.I64(), starttime = c.I64();
  const uint8_t active = c.U8();
  const float speed = c.F32(), acceleration = c.F32(), deceleration = c.F32();
  const uint8_t loopmode = c.U8();
  const uint16_t nevents = c.U16(), nlayers = c.U16();
  uint64_t end;
  // SectionEnd fills end from the start and the stored size; when it fails no stack is made.
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_ANIMATION_STACK", end)) return false;

  GRPANIMATIONSTACK* stack = new (std::nothrow) GRPANIMATIONSTACK();
  if (!stack) return false;
  stack->SetTag(id);
  stack->SetName(name.Get());
  stack->SetID(stackid);
  stack->SetLocalStop(localstop);
  stack->SetLocalStart(localstart);
  stack->SetEndTime(endtime);
  stack->SetStartTime(starttime);
  stack->SetSpeed(speed);
  stack->SetAcceleration(acceleration);
  stack->SetDeceleration(deceleration);
  stack->SetLoopMode(loopmode);
  // The children are read from end onwards.
  position = end;

  GRPOBJECT* object = file->GetObject();
  GRPANIMATIONCONTROL* control = object ? object->GetAnimationControl() : nullptr;
  // The stack enters the file's list whether or not the control takes it.
  file->stacks.Add(stack);
  if (!control || !control->AddStack(stack, stackid))
  {
    // Every object section is read into one object, so two saved objects
    // that each animate with one stack id (two files loaded at stack 0) meet
    // in one control: the later stack stays the file's, read whole, and the
    // load goes on.
    file->KeepStack(stack);
    file->Log(2, u"KXFANIMATION_STACK_BUILDER: stack %d is taken in the object's animation; the file keeps %s",
              static_cast<int>(stackid), stack->GetName()->Get());
  }
  // The stack is the control's (or the file's) now: a failure below leaves
  // it there, and a failed load takes it out again.
  if (!ReadChildren(file, KXF_SECTION_ANIMATION_LAYER, nlayers, data, position, stack)) return false;
  if (!ReadChildren(file, KXF_SECTION_ANIMATION_EVENT, nevents, data, position, stack)) return false;
  // Activation comes last, once the layers and milestones are in the stack.
  stack->SetActiveFlag(active ? 1 : 0);
  stack->SetActive(active != 0);
  return true;
}

// ---- Layer -------------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFANIMATION_LAYER_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPANIMATIONLAYER* layer = static_cast<GRPANIMATIONLAYER*>(pointer);
  if (!layer) return nullptr;
  XSTRING* name = layer->GetName();
  file->Fits(name->GetSize(), 0xFFFF, u"the length of a layer name");
  file->Fits(layer->GetNodes()->GetSize(), 0xFFFF, u"the number of animation nodes of a layer");
  file->Fits(layer->GetCurves()->GetSize(), 0xFFFF, u"the number of curves of a layer");
  // 33 fixed bytes plus 2 per name character: a 5-character name gives 43.
  const uint64_t size = 33 + 2ull * name->GetSize();
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_ANIMATION_LAYER, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_ANIMATION_LAYER);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(layer));
  w.Str(name);
  w.I64(layer->GetMaxTime());
  w.I64(layer->GetMinTime());
  // The status is written, but ReadBlock steps over it.
  w.U8(static_cast<uint32_t>(layer->GetStatus()));
  w.U8(static_cast<uint32_t>(layer->GetLoopMode()));
  w.U16(layer->GetNodes()->GetSize());
  w.U16(layer->GetCurves()->GetSize());
  // Curves are written before nodes, so the curve indices the nodes hold refer to curves already
  // read.
  for (uint32_t c = 0; c < layer->GetCurves()->GetSize(); c++)
    block->AddChild(file->GetBuilder(KXF_SECTION_ANIMATION_CURVE)->CreateBlock(file, layer->GetCurves()->Get(c)));
  for (uint32_t c = 0; c < layer->GetNodes()->GetSize(); c++)
    block->AddChild(file->GetBuilder(KXF_SECTION_ANIMATION_NODE)->CreateBlock(file, layer->GetNodes()->Get(c)));
  return block;
}

bool KXFANIMATION_LAYER_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  GRPANIMATIONSTACK* stack = static_cast<GRPANIMATIONSTACK*>(parent);
  if (!CheckType(file, data, position, KXF_SECTION_ANIMATION_LAYER,
                 u"KXFANIMATION_LAYER_BUILDER::ReadBlock  Unexpected Section! : %d"))
    return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  // The size is stepped over: the children begin where this header ends, not at start plus size.
  c.U32();
  const uint32_t id = c.U32();
  XSTRING name;
  c.Str(name);
  const int64_t maxtime = c.I64(), mintime = c.I64();
  // The status byte is stepped over; the layer starts inactive below.
  c.U8();
  const uint8_t loopmode = c.U8();
  const uint16_t nnodes = c.U16(), ncurves = c.U16();
  if (c.Failed()) return CutShort(file, u"KXF_SECTION_ANIMATION_LAYER", start);
  // A missing stack is checked only after the header has been read.
  if (!stack) return false;
  GRPANIMATIONLAYER* layer = new (std::nothrow) GRPANIMATIONLAYER();
  if (!layer) return false;
  layer->SetTag(id);
  layer->SetName(name.Get());
  layer->SetMaxTime(maxtime);
  layer->SetMinTime(mintime);
  layer->SetLoopMode(loopmode);
  layer->SetActive(false);
  // A layer the stack refuses is deleted and the load fails.
  if (!stack->AddLayer(layer))
  {
    delete layer;
    return false;
  }
  file->layers.Add(layer);
  position = c.GetPosition();
  // The layer's lists take the counts the header gives, as far as the bytes
  // left can hold sections (a curve section takes at least 22 bytes, a node
  // section 16).
  const uint64_t left = file->GetFileSize() - position;
  // With 1000 curves announced and 220 bytes left the step is min(1000, 220 / 22 + 1) = 11; an
  // honest count of 3 stays 3.
  if (ncurves) layer->GetCurves()->SetGrowStep(static_cast<uint32_t>(std::min<uint64_t>(ncurves, left / 22 + 1)));
  if (nnodes) layer->GetNodes()->SetGrowStep(static_cast<uint32_t>(std::min<uint64_t>(nnodes, left / 16 + 1)));
  // Curves are read before nodes, as they were written.
  if (!ReadChildren(file, KXF_SECTION_ANIMATION_CURVE, ncurves, data, position, layer)) return false;
  return ReadChildren(file, KXF_SECTION_ANIMATION_NODE, nnodes, data, position, layer);
}

// ---- Curve ------------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFANIMATION_CURVE_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPANIMATIONCURVE* curve = static_cast<GRPANIMATIONCURVE*>(pointer);
  if (!curve) return nullptr;
  XSTRING* name = curve->GetName();
  const uint32_t t = curve->GetKeyTimes()->GetSize(), v = curve->GetKeyValues()->GetSize(),
                 f = curve->GetAttributeFlags()->GetSize(), d = curve->GetAttributeData()->GetSize(),
                 r = curve->GetAttributeRefCount()->GetSize();
  file->Fits(name->GetSize(), 0xFFFF, u"the length of a curve name");
  // Each of the five arrays stores its count in 16 bits.
  for (uint32_t count : {t, v, f, d, r}) file->Fits(count, 0xFFFF, u"the number of keys of a curve");
  // A 4-character name with 3 times and 3 values and no other keys gives 22 + 8 + 8 × 6 = 78
  // bytes.
  const uint64_t size = 22 + 2ull * name->GetSize() + 8ull * (uint64_t(t) + v + f + d) + 4ull * r;
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_ANIMATION_CURVE, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_ANIMATION_CURVE);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(curve));
  w.Str(name);
  w.U8(curve->IsEnabled() ? 1 : 0);
  w.U16(t);
  for (uint32_t k = 0; k < t; k++) w.I64(curve->GetKeyTimes()->Get(k));
  w.U16(v);
  for (uint32_t k = 0; k < v; k++) w.F64(curve->GetKeyValues()->Get(k));
  w.U16(f);
  for (uint32_t k = 0; k < f; k++) w.U64(curve->GetAttributeFlags()->Get(k));
  w.U16(d);
  for (uint32_t k = 0; k < d; k++) w.I64(curve->GetAttributeData()->Get(k));
  w.U16(r);
  for (uint32_t k = 0; k < r; k++) w.U32(curve->GetAttributeRefCount()->Get(k));
  return block;
}

bool KXFANIMATION_CURVE_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  GRPANIMATIONLAYER* layer = static_cast<GRPANIMATIONLAYER*>(parent);
  if (!CheckType(file, data, position, KXF_SECTION_ANIMATION_CURVE,
                 u"KXF_SECTION_ANIMATION_CURVE::ReadBlock  Unexpected Section! : %d"))
    return false;
  if (!layer) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  // The stored size decides where this section ends.
  const uint32_t size = c.U32();
  const uint32_t id = c.U32();
  XSTRING name;
  c.Str(name);
  const uint8_t active = c.U8();
  // The curve is made before its arrays, which are read straight into it.
  GRPANIMATIONCURVE* curve = new (std::nothrow) GRPANIMATIONCURVE();
  if (!curve)
  {
    file->Log(4, u"Not enought memory!");
    return false;
  }
  // Each array is checked against the bytes left before it is sized to its
  // count and filled: a count the file cannot hold reserves nothing.
  bool ok = !c.Failed();
  ok = ok && ReadArray(c, 8, curve->GetKeyTimes(), [&c] { return c.I64(); });
  ok = ok && ReadArray(c, 8, curve->GetKeyValues(), [&c] { return c.F64(); });
  ok = ok && ReadArray(c, 8, curve->GetAttributeFlags(), [&c] { return c.U64(); });
  ok = ok && ReadArray(c, 8, curve->GetAttributeData(), [&c] { return c.I64(); });
  ok = ok && ReadArray(c, 4, curve->GetAttributeRefCount(), [&c] { return c.U32(); });
  uint64_t end;
  if (!ok || !SectionEnd(file, c, start, size, u"KXF_SECTION_ANIMATION_CURVE", end))
  {
    delete curve;
    // A header or array that runs short goes through CutShort; a failed SectionEnd returns false
    // directly; both delete the curve.
    return ok ? false : CutShort(file, u"KXF_SECTION_ANIMATION_CURVE", start);
  }
  curve->SetTag(id);
  curve->SetName(name.Get());
  curve->SetEnabled(active != 0);
  // Segments are built once every key array is in place.
  curve->CreateSegments();
  // AddCurve's outcome is judged by the list growing; an unchanged size means the curve was
  // refused, and it is deleted.
  const uint32_t before = layer->GetCurves()->GetSize();
  layer->AddCurve(curve);
  if (layer->GetCurves()->GetSize() == before)
  {
    delete curve;
    return false;
  }
  // Only a curve the layer took enters the file's list, and only then does the position move on.
  file->curves.Add(curve);
  position = end;
  return true;
}

// ---- Node --------------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFANIMATION_NODE_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPANIMATIONNODE* node = static_cast<GRPANIMATIONNODE*>(pointer);
  if (!node) return nullptr;
  XSTRING* name = node->GetName();
  XSTRING* targetname = node->GetTargetName();
  XMAP<unsigned int, GRPANIMATIONCURVE*>* entries = node->GetCurves();
  file->Fits(name->GetSize(), 0xFFFF, u"the length of an animation node name");
  file->Fits(targetname->GetSize(), 0xFFFF, u"the length of an animation target name");
  file->Fits(entries->GetSize(), 0xFFFF, u"the number of curves of an animation node");
  // 16 fixed bytes, 2 per character of each name and 6 per entry (a 32-bit axis and a 16-bit
  // index): names of 3 and 4 characters with 2 entries give 16 + 6 + 8 + 12 = 42.
  const uint64_t size = 16 + 2ull * name->GetSize() + 2ull * targetname->GetSize() + 6ull * entries->GetSize();
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_ANIMATION_NODE, size);
  if (!block) return nullptr;
  const uint32_t id = file->Id(node);
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_ANIMATION_NODE);
  w.U32(static_cast<uint32_t>(size));
  w.U32(id);
  w.Str(name);
  w.Str(targetname);
  w.U8(static_cast<uint32_t>(node->GetCurveType()));
  w.U16(entries->GetSize());
  GRPANIMATIONLAYER* layer = node->GetLayer();
  for (uint32_t e = 0; e < entries->GetSize(); e++)
  {
    w.U32(entries->GetKey(e));
    // The index is the curve's place in the layer's list; no layer, a curve not found (-1) or an
    // index of 0xFFFF or more is written as 0xFFFF.
    const int index = layer ? layer->GetCurves()->Find(entries->GetElement(e)) : -1;
    w.U16(index >= 0 && index < 0xFFFF ? static_cast<uint32_t>(index) : 0xFFFF);
  }

  // The target as the file names it: a node the object saves, a material of
  // the library, or another animated object; none gives type 13, id 0.
  GRPINTERFACEANIMABLE* target = node->GetTarget();
  // Without a target the type is locator and the id stays 0.
  uint32_t type = target ? KXF_TargetType(target) : KXF_SECTION_LOCATOR;
  uint32_t targetid = 0;
  if (target)
  {
    if (type == KXF_SECTION_LOCATOR || type == KXF_SECTION_CAMERA || type == KXF_SECTION_LIGHT)
      targetid = file->NodeRef(dynamic_cast<GRPNODE*>(target));
    else if (type == KXF_SECTION_MATERIAL)
      targetid = GRPMATERIALLIBRARY::GetInstance()->GetMaterials()->values.Find(dynamic_cast<GRPMATERIAL*>(target)) >= 0
                     ? file->Id(target)
                     : 0;
    else if (type)
      targetid = file->Id(target);
    // A target whose type comes back 0 keeps id 0 and is written as a locator.
    if (!type) type = KXF_SECTION_LOCATOR;
  }
  file->AddLink(KXF_SECTION_ANIMATION_NODE, KXF_SECTION_ANIMATION_NODE, id, type, targetid);
  return block;
}

bool KXFANIMATION_NODE_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  GRPANIMATIONLAYER* layer = static_cast<GRPANIMATIONLAYER*>(parent);
  if (!CheckType(file, data, position, KXF_SECTION_ANIMATION_NODE,
                 u"KXF_SECTION_ANIMATION_NODE::ReadBlock  Unexpected Section! : %d"))
    return false;
  if (!layer) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint32_t size = c.U32();
  const uint32_t id = c.U32();
  XSTRING name, targetname;
  c.Str(name);
  c.Str(targetname);
  const uint8_t curvetype = c.U8();
  const uint16_t nentries = c.U16();
  // All entries are checked against the bytes left, 6 each, before any is read.
  if (c.Failed() || !c.Need(6ull * nentries)) return CutShort(file, u"KXF_SECTION_ANIMATION_NODE", start);
  // The entries are held apart until the node exists and the layer takes it, so a section that
  // fails after them adds nothing.
  std::vector<std::pair<uint32_t, uint32_t>> entries;
  for (uint32_t e = 0; e < nentries; e++)
  {
    // The axis is read in its own statement because the order in which emplace_back's arguments
    // are evaluated is unspecified, and the axis comes before the index.
    const uint32_t axis = c.U32();
    entries.emplace_back(axis, c.U16());
  }
  uint64_t end;
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_ANIMATION_NODE", end)) return false;
  GRPANIMATIONNODE* node = new (std::nothrow) GRPANIMATIONNODE();
  if (!node)
  {
    file->Log(4, u"Not enought memory!");
    return false;
  }
  node->SetTag(id);
  node->SetName(name.Get());
  node->SetTargetName(targetname.Get());
  node->SetCurveType(curvetype);
  const uint32_t before = layer->GetNodes()->GetSize();
  layer->AddNode(node);
  // As with curves, an unchanged node count means the layer refused the node.
  if (layer->GetNodes()->GetSize() == before)
  {
    delete node;
    return false;
  }
  file->animationnodes.Add(node);
  // The curve is the layer's already: the node only names it, so the
  // layer's curve list stays as the file wrote it.
  for (auto& [axis, index] : entries)
    if (GRPANIMATIONCURVE* curve = layer->GetCurves()->Get(index)) node->GetCurves()->Add(axis, curve);
  // The position moves on only once the node is in the layer.
  position = end;
  return true;
}

// ---- Event -------------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFANIMATION_EVENT_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPANIMATIONSTACKMILESTONE* milestone = static_cast<GRPANIMATIONSTACKMILESTONE*>(pointer);
  if (!milestone) return nullptr;
  // 28 bytes: type 1, size 4, id 4, three single bytes 3, passes 4 and three floats 12.
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_ANIMATION_EVENT, 28);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_ANIMATION_EVENT);
  w.U32(28);
  w.U32(file->Id(milestone));
  // The subject type and the disabled flag are written, but ReadBlock steps over both.
  w.U8(static_cast<uint32_t>(milestone->GetSubjectType()));
  w.U8(static_cast<uint32_t>(milestone->GetType()));
  w.U8(milestone->IsDisabled() ? 1 : 0);
  w.U32(static_cast<uint32_t>(milestone->GetPasses()));
  w.F32(milestone->GetStartFrame());
  w.F32(milestone->GetEndFrame());
  w.F32(milestone->GetValue());
  return block;
}

bool KXFANIMATION_EVENT_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  GRPANIMATIONSTACK* stack = static_cast<GRPANIMATIONSTACK*>(parent);
  if (!CheckType(file, data, position, KXF_SECTION_ANIMATION_EVENT,
                 u"KXF_SECTION_ANIMATION_EVENT::ReadBlock  Unexpected Section! : %d"))
    return false;
  if (!stack) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint32_t size = c.U32();
  const uint32_t id = c.U32();
  // The first and third bytes after the id are stepped over; the milestone takes only its type,
  // passes, frames and value.
  c.U8();
  const uint8_t type = c.U8();
  c.U8();
  const uint32_t passes = c.U32();
  const float startframe = c.F32(), endframe = c.F32(), value = c.F32();
  uint64_t end;
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_ANIMATION_EVENT", end)) return false;
  GRPANIMATIONSTACKMILESTONE* milestone = new (std::nothrow) GRPANIMATIONSTACKMILESTONE();
  if (!milestone)
  {
    file->Log(4, u"Not enought memory!");
    return false;
  }
  milestone->SetTag(id);
  milestone->SetType(type);
  milestone->SetPasses(static_cast<int>(passes));
  milestone->SetStartFrame(startframe);
  milestone->SetValue(value);
  milestone->SetEndFrame(endframe);
  // The milestone starts inactive.
  milestone->SetActive(false);
  position = end;
  // A milestone the stack refuses is deleted and the load fails.
  if (!stack->AddMilestone(milestone))
  {
    delete milestone;
    return false;
  }
  // Only a milestone the stack took enters the file's list.
  file->milestones.Add(milestone);
  return true;
}
