// An object's behaviour logic: the logic, its controllers (with their
// commands inline), their states with the animation entries, and their
// overlays.
#include "KXFBuilders.h"
#include "graphic/scene/AILogic.h"
#include "graphic/scene/AIState.h"
#include "graphic/scene/GRPObject.h"

namespace
{

// Writes only the values. The caller writes the count ahead of the list, as the reader expects.
void WriteList(KXFWRITER& w, XVECTOR<unsigned int>* list)
{
  for (uint32_t c = 0; c < list->GetSize(); c++) w.U32(list->Get(c));
}

// Fails without adding anything when fewer than 4 × count bytes remain. The grow step is set to
// count so the list grows once for all values.
bool ReadList(KXFCURSOR& c, uint32_t count, XVECTOR<unsigned int>* list)
{
  if (!c.Need(4ull * count)) return false;
  if (count) list->SetGrowStep(count);
  for (uint32_t k = 0; k < count; k++) list->Add(c.U32());
  return true;
}

}  // namespace

// ---- Logic ---------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFLOGIC_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  AI::LOGIC* logic = static_cast<AI::LOGIC*>(pointer);
  if (!logic) return nullptr;
  XSTRING* name = logic->GetName();
  file->Fits(name->GetSize(), 0xFFFF, u"the length of a logic name");
  // The controller count is written as one byte, hence 255.
  file->Fits(logic->GetControllers()->GetSize(), 255, u"the number of controllers of a logic");
  // Twelve bytes: type, four-byte size, four-byte id, the name's two-byte length and the one-byte
  // controller count. A 6-character name gives 12 + 12 = 24.
  const uint64_t size = 12 + 2ull * name->GetSize();
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_LOGIC, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_LOGIC);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(logic));
  w.Str(name);
  w.U8(logic->GetControllers()->GetSize());
  for (uint32_t c = 0; c < logic->GetControllers()->GetSize(); c++)
    block->AddChild(file->GetBuilder(KXF_SECTION_LOGIC_CONTROLLER)->CreateBlock(file, logic->GetControllers()->Get(c)));
  return block;
}

bool KXFLOGIC_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  GRPOBJECT* object = static_cast<GRPOBJECT*>(parent);
  if (!object) return false;
  if (!CheckType(file, data, position, KXF_SECTION_LOGIC, u"KXF_SECTION_LOGIC Unexpected Section! : %d")) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint32_t size = c.U32();
  c.U32();
  XSTRING name;
  c.Str(name);
  const uint8_t ncontrollers = c.U8();
  uint64_t end;
  // The section is checked against its stored size before the object is touched, so a bad section
  // leaves the object's logic as it was.
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_LOGIC", end)) return false;
  AI::LOGIC* logic = new (std::nothrow) AI::LOGIC();
  if (!logic) return false;
  // An existing logic is replaced: it is freed and the object's pointer is cleared before the new
  // logic is set.
  if (object->GetLogic())
  {
    delete object->GetLogic();
    object->SetLogic(nullptr);
  }
  logic->SetName(name.Get());
  object->SetLogic(logic);
  // Position moves past this section before the controllers are read, because the first controller
  // starts where this section ends.
  position = end;
  KXFSECTIONBUILDER* builder = file->GetBuilder(KXF_SECTION_LOGIC_CONTROLLER);
  // A failing controller stops the load, but the new logic stays on the object with the
  // controllers read so far.
  for (uint32_t k = 0; k < ncontrollers; k++)
    if (!builder->ReadBlock(file, data, position, logic)) return false;
  return true;
}

// ---- Controller ------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFLOGIC_CONTROLLER_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  AI::CONTROLLER* controller = static_cast<AI::CONTROLLER*>(pointer);
  if (!controller) return nullptr;
  XSTRING* name = controller->GetName();
  XMAP<unsigned int, AI::COMMAND*>* commands = controller->GetCommands();
  uint64_t pairs = 0;
  // Counts the overlay-status pairs across all commands, since each pair takes eight bytes inside
  // this section.
  for (uint32_t c = 0; c < commands->GetSize(); c++) pairs += commands->GetElement(c)->GetOverlayStatuses()->GetSize();
  file->Fits(name->GetSize(), 0xFFFF, u"the length of a controller name");
  // 27 bytes: 11 for type, size, id and the name's length, plus the default state and three
  // counts. Each command adds 16 bytes (key, kind, target state, pair count) and each pair adds 8.
  // Two commands with three pairs in all and a 4-character name give 27 + 8 + 32 + 24 = 91.
  const uint64_t size = 27 + 2ull * name->GetSize() + 16ull * commands->GetSize() + 8 * pairs;
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_LOGIC_CONTROLLER, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_LOGIC_CONTROLLER);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(controller));
  w.Str(name);
  w.U32(controller->GetDefaultState());
  w.U32(controller->GetStates()->GetSize());
  w.U32(controller->GetOverlays()->GetSize());
  w.U32(commands->GetSize());
  for (uint32_t c = 0; c < commands->GetSize(); c++)
  {
    AI::COMMAND* command = commands->GetElement(c);
    XMAP<unsigned int, unsigned int>* statuses = command->GetOverlayStatuses();
    // The map key is written as the command's id. The reader uses it both to build the command and
    // as its key.
    w.U32(commands->GetKey(c));
    w.U32(static_cast<uint32_t>(command->GetKind()));
    w.U32(command->GetTargetState());
    w.U32(statuses->GetSize());
    for (uint32_t p = 0; p < statuses->GetSize(); p++)
    {
      w.U32(statuses->GetKey(p));
      w.U32(statuses->GetElement(p));
    }
  }
  // States come first and then overlays, as children, in the order ReadBlock reads them after the
  // commands.
  for (uint32_t c = 0; c < controller->GetStates()->GetSize(); c++)
    block->AddChild(file->GetBuilder(KXF_SECTION_LOGIC_STATE)->CreateBlock(file, controller->GetStates()->GetElement(c)));
  for (uint32_t c = 0; c < controller->GetOverlays()->GetSize(); c++)
    block->AddChild(
        file->GetBuilder(KXF_SECTION_LOGIC_OVERLAY)->CreateBlock(file, controller->GetOverlays()->GetElement(c)));
  return block;
}

bool KXFLOGIC_CONTROLLER_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  AI::LOGIC* logic = static_cast<AI::LOGIC*>(parent);
  if (!logic) return false;
  if (!CheckType(file, data, position, KXF_SECTION_LOGIC_CONTROLLER,
                 u"KXF_SECTION_LOGIC_CONTROLLER Unexpected Section! : %d"))
    return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint32_t size = c.U32();
  c.U32();
  XSTRING name;
  c.Str(name);
  const uint32_t defaultstate = c.U32(), nstates = c.U32(), noverlays = c.U32(), ncommands = c.U32();
  // This check covers only the fixed 16 bytes of each command. Each command's pairs are checked
  // below, once their count is known.
  if (c.Failed() || !c.Need(16ull * ncommands)) return CutShort(file, u"KXF_SECTION_LOGIC_CONTROLLER", start);
  AI::CONTROLLER* controller = new (std::nothrow) AI::CONTROLLER();
  if (!controller) return false;
  controller->SetName(name.Get());
  for (uint32_t k = 0; k < ncommands; k++)
  {
    const uint32_t id = c.U32(), kind = c.U32(), target = c.U32(), npairs = c.U32();
    if (!c.Need(8ull * npairs))
    {
      delete controller;
      return CutShort(file, u"KXF_SECTION_LOGIC_CONTROLLER", start);
    }
    AI::COMMAND* command = new (std::nothrow) AI::COMMAND(static_cast<int>(kind), id, target, nullptr);
    if (!command)
    {
      delete controller;
      return false;
    }
    for (uint32_t p = 0; p < npairs; p++)
    {
      // The overlay is read into its own variable first because the order in which Add's two
      // arguments are evaluated is not fixed. This keeps the overlay before its status in the
      // stream.
      const uint32_t overlay = c.U32();
      command->GetOverlayStatuses()->Add(overlay, c.U32());
    }
    // A command the map refuses is dropped, and reading goes on with the next one.
    if (!controller->GetCommands()->Add(id, command)) delete command;
  }
  uint64_t end;
  // SectionEnd runs after the commands because they lie inside this section's stored size. States
  // and overlays are separate sections that follow it.
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_LOGIC_CONTROLLER", end))
  {
    delete controller;
    return false;
  }
  position = end;
  KXFSECTIONBUILDER* states = file->GetBuilder(KXF_SECTION_LOGIC_STATE);
  KXFSECTIONBUILDER* overlays = file->GetBuilder(KXF_SECTION_LOGIC_OVERLAY);
  bool ok = true;
  // The first failing state stops both loops, and ok then carries the failure into the cleanup
  // below.
  for (uint32_t k = 0; ok && k < nstates; k++) ok = states->ReadBlock(file, data, position, controller);
  for (uint32_t k = 0; ok && k < noverlays; k++) ok = overlays->ReadBlock(file, data, position, controller);
  // A controller joins the logic only after all its states and overlays are read, so a failure
  // never leaves a half-read controller in the logic.
  if (!ok || !logic->AddController(controller))
  {
    // The entries of its states go with it.
    for (uint32_t s = 0; s < controller->GetStates()->GetSize(); s++)
    {
      XVECTOR<AI::ANIMATION*>* entries = controller->GetStates()->GetElement(s)->GetAnimations();
      for (uint32_t e = 0; e < entries->GetSize(); e++)
      {
        // The animation reader adds each entry to logicanimations. Here they are found by pointer
        // and removed before the controller is deleted.
        const int index = file->logicanimations.Find(entries->Get(e));
        if (index >= 0) file->logicanimations.DeleteIndex(static_cast<uint32_t>(index));
      }
    }
    delete controller;
    return false;
  }
  controller->SetOwner(file->GetObject());
  // The default state is set last, once the states it may name are in the controller.
  controller->SetDefaultState(defaultstate);
  return true;
}

// ---- State ------------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFLOGIC_STATE_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  AI::STATE* state = static_cast<AI::STATE*>(pointer);
  if (!state) return nullptr;
  XSTRING* name = state->GetName();
  file->Fits(name->GetSize(), 0xFFFF, u"the length of a state name");
  const uint32_t ntransitions = state->GetTransitions()->GetSize();
  // 23 bytes: the 11 of type, size, id and name length, plus the state id, the entry count and the
  // transition count. Each transition adds four bytes, so a 5-character name with 2 transitions
  // gives 23 + 10 + 8 = 41.
  const uint64_t size = 23 + 2ull * name->GetSize() + 4ull * ntransitions;
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_LOGIC_STATE, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_LOGIC_STATE);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(state));
  w.Str(name);
  w.U32(state->GetID());
  w.U32(state->GetAnimations()->GetSize());
  w.U32(ntransitions);
  WriteList(w, state->GetTransitions());
  for (uint32_t c = 0; c < state->GetAnimations()->GetSize(); c++)
    block->AddChild(file->GetBuilder(KXF_SECTION_LOGIC_ANIMATION)->CreateBlock(file, state->GetAnimations()->Get(c)));
  return block;
}

bool KXFLOGIC_STATE_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  AI::CONTROLLER* controller = static_cast<AI::CONTROLLER*>(parent);
  if (!controller) return false;
  if (!CheckType(file, data, position, KXF_SECTION_LOGIC_STATE, u"KXF_SECTION_LOGIC_STATE Unexpected Section! : %d"))
    return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint32_t size = c.U32();
  c.U32();
  XSTRING name;
  c.Str(name);
  const uint32_t id = c.U32(), nentries = c.U32(), ntransitions = c.U32();
  // Only the transitions lie inside this section. The entries are counted here but read as
  // sections of their own.
  if (c.Failed() || !c.Need(4ull * ntransitions)) return CutShort(file, u"KXF_SECTION_LOGIC_STATE", start);
  AI::STATE* state = new (std::nothrow) AI::STATE(id, name.Get());
  if (!state) return false;
  ReadList(c, ntransitions, state->GetTransitions());
  uint64_t end;
  // AddState is keyed by the id read from the file. If it refuses the state, or the size check
  // fails, the state is freed and the load stops.
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_LOGIC_STATE", end) || !controller->AddState(id, state))
  {
    delete state;
    return false;
  }
  position = end;
  KXFSECTIONBUILDER* builder = file->GetBuilder(KXF_SECTION_LOGIC_ANIMATION);
  // Entries are read after position has moved past the state, with the state as their parent. A
  // failing entry leaves the state in the controller.
  for (uint32_t k = 0; k < nentries; k++)
    if (!builder->ReadBlock(file, data, position, state)) return false;
  return true;
}

// ---- Animation entry ---------------------------------------------------------------------

KXFSECTIONBLOCK* KXFLOGIC_ANIMATION_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  AI::ANIMATION* entry = static_cast<AI::ANIMATION*>(pointer);
  if (!entry) return nullptr;
  XSTRING* name = entry->GetName();
  file->Fits(name->GetSize(), 0xFFFF, u"the length of an animation entry name");
  // 39 bytes: the 11 of type, size, id and name length, plus seven four-byte fields. A 4-character
  // name gives 47.
  const uint64_t size = 39 + 2ull * name->GetSize();
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_LOGIC_ANIMATION, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_LOGIC_ANIMATION);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(entry));
  w.Str(name);
  w.U32(entry->GetStackID());
  w.U32(static_cast<uint32_t>(entry->GetLoops()));
  w.U32(static_cast<uint32_t>(entry->GetMilestone()));
  w.U32(static_cast<uint32_t>(entry->GetSpare()));
  w.U32(static_cast<uint32_t>(entry->GetOnStart()));
  w.U32(static_cast<uint32_t>(entry->GetOnEnd()));
  w.U32(static_cast<uint32_t>(entry->GetAccept()));
  // Attached entries are not written into the section. Each one is recorded through AddLink, from
  // this entry's stack id to the attached entry's stack id.
  for (uint32_t c = 0; c < entry->GetAttached()->GetSize(); c++)
    file->AddLink(KXF_SECTION_LOGIC_ANIMATION, KXF_SECTION_LOGIC_ANIMATION, entry->GetStackID(),
                  KXF_SECTION_LOGIC_ANIMATION, entry->GetAttached()->Get(c)->GetStackID());
  return block;
}

bool KXFLOGIC_ANIMATION_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  AI::STATE* state = static_cast<AI::STATE*>(parent);
  if (!state) return false;
  if (!CheckType(file, data, position, KXF_SECTION_LOGIC_ANIMATION,
                 u"KXF_SECTION_LOGIC_ANIMATION Unexpected Section! : %d"))
    return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint32_t size = c.U32();
  c.U32();
  XSTRING name;
  c.Str(name);
  // Seven fields in the writer's order: stack id, loops, milestone, spare, on-start, on-end,
  // accept.
  uint32_t fields[7];
  for (uint32_t& field : fields) field = c.U32();
  uint64_t end;
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_LOGIC_ANIMATION", end)) return false;
  position = end;
  // The constructor takes stack id, loops and milestone, and the setters below then set every
  // remaining field.
  AI::ANIMATION* entry =
      new (std::nothrow) AI::ANIMATION(fields[0], static_cast<int>(fields[1]), static_cast<int>(fields[2]));
  if (!entry) return false;
  entry->GetName()->Set(name);
  entry->SetLoops(static_cast<int>(fields[1]));
  entry->SetMilestone(static_cast<int>(fields[2]));
  entry->SetSpare(static_cast<int>(fields[3]));
  entry->SetOnStart(static_cast<int>(fields[4]));
  entry->SetOnEnd(static_cast<int>(fields[5]));
  entry->SetAccept(static_cast<int>(fields[6]));
  if (!state->AddAnimation(entry))
  {
    delete entry;
    return false;
  }
  // Every entry that joins a state is kept in logicanimations. The controller reader takes these
  // entries out again if it drops the controller.
  file->logicanimations.Add(entry);
  return true;
}

// ---- Overlay --------------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFLOGIC_OVERLAY_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  AI::OVERLAY* overlay = static_cast<AI::OVERLAY*>(pointer);
  if (!overlay) return nullptr;
  XSTRING* name = overlay->GetName();
  const uint32_t r = overlay->GetRequirements()->GetSize(), t = overlay->GetTransitions()->GetSize(),
                 j = overlay->GetRejections()->GetSize(), a = overlay->GetAttachments()->GetSize();
  file->Fits(name->GetSize(), 0xFFFF, u"the length of an overlay name");
  // 32 bytes: the 11 of type, size, id and name length, plus the overlay id, the status byte and
  // four counts. Lists add four bytes per value and attachments add eight per pair. The 64-bit
  // sums stop large counts from wrapping.
  const uint64_t size = 32 + 2ull * name->GetSize() + 4ull * (uint64_t(r) + t + j) + 8ull * a;
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_LOGIC_OVERLAY, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_LOGIC_OVERLAY);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(overlay));
  w.Str(name);
  w.U32(overlay->GetID());
  w.U8(static_cast<uint32_t>(overlay->GetStatus()));
  w.U32(r);
  w.U32(t);
  w.U32(j);
  w.U32(a);
  WriteList(w, overlay->GetRequirements());
  WriteList(w, overlay->GetTransitions());
  WriteList(w, overlay->GetRejections());
  for (uint32_t k = 0; k < a; k++)
  {
    w.U32(overlay->GetAttachments()->GetKey(k));
    w.U32(overlay->GetAttachments()->GetElement(k));
  }
  return block;
}

bool KXFLOGIC_OVERLAY_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  AI::CONTROLLER* controller = static_cast<AI::CONTROLLER*>(parent);
  if (!CheckType(file, data, position, KXF_SECTION_LOGIC_OVERLAY,
                 u"KXF_SECTION_LOGIC_OVERLAY Unexpected Section! : %d"))
    return false;
  if (!controller) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint32_t size = c.U32();
  // Unlike the other logic readers, this one keeps the id field and makes it the overlay's tag.
  const uint32_t id = c.U32();
  XSTRING name;
  c.Str(name);
  const uint32_t overlayid = c.U32();
  const uint8_t status = c.U8();
  const uint32_t r = c.U32(), t = c.U32(), j = c.U32(), a = c.U32();
  // The 64-bit sum keeps counts read from the file from wrapping the size check, which covers all
  // three lists and the pairs at once.
  if (c.Failed() || !c.Need(4ull * (uint64_t(r) + t + j) + 8ull * a))
    return CutShort(file, u"KXF_SECTION_LOGIC_OVERLAY", start);
  AI::OVERLAY* overlay = new (std::nothrow) AI::OVERLAY(overlayid, name.Get());
  if (!overlay) return false;
  overlay->SetTag(id);
  overlay->SetStatus(status);
  ReadList(c, r, overlay->GetRequirements());
  ReadList(c, t, overlay->GetTransitions());
  ReadList(c, j, overlay->GetRejections());
  for (uint32_t k = 0; k < a; k++)
  {
    // As with the command pairs, the key is read on its own so that it comes before its value
    // whatever order Add's arguments are evaluated in.
    const uint32_t attached = c.U32();
    overlay->GetAttachments()->Add(attached, c.U32());
  }
  uint64_t end;
  // AddOverlay is keyed by the overlay id. When it or the size check fails, the overlay is freed
  // and position stays at start.
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_LOGIC_OVERLAY", end) || !controller->AddOverlay(overlayid, overlay))
  {
    delete overlay;
    return false;
  }
  position = end;
  return true;
}
