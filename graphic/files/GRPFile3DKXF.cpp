/*
 * Reads and writes the KXF section tree. On the write side, a tree of KXFSECTIONBLOCKs built by
 * the root builder holds the bytes; Save flattens it into one buffer, writes it to a ".part" file
 * and renames that file over the target. On the read side, Load reads the whole file into memory,
 * and LoadFromMemory snapshots the target object, runs the root builder over the bytes and
 * resolves links, or takes back everything added when the read fails. KXFWRITER and KXFCURSOR do
 * all little-endian encoding and decoding against a fixed length, with sticky failure flags.
 * Builders share this object's ids, dictionary, links and type lists, so Clear and then Ini must
 * run before a load to recreate the builder registry.
 */
#include "GRPFile3DKXF.h"

#include <cstdarg>
#include <cstring>
#include <new>
#include <unordered_set>

#include "KXFBuilders.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"
#include "base/XTimer.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/scene/AILogic.h"
#include "graphic/scene/AIState.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationCurve.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationNode.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPAnimationStackMilestone.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPSkin.h"
#include "graphic/scene/GRPUserDataContainer.h"
#include "graphic/scene/XLoader.h"

// ---- KXFSECTIONBLOCK ------------------------------------------------------------

KXFSECTIONBLOCK::KXFSECTIONBLOCK() : data(nullptr), size(0), type(KXF_SECTION_ROOT) {}

KXFSECTIONBLOCK::~KXFSECTIONBLOCK()
{
  delete[] data;
  data = nullptr;
  size = 0;
  // DeleteContents frees the child blocks, each of which frees its own subtree the same way;
  // DeleteAll then empties the list.
  children.DeleteContents();
  children.DeleteAll();
}

uint8_t* KXFSECTIONBLOCK::SetSize(uint64_t newsize)
{
  // The old buffer goes first even when the new allocation then fails, so a failure leaves data
  // null and size 0, and GetTotalSize counts such a block as 0 bytes.
  delete[] data;
  data = nullptr;
  size = 0;
  if (!newsize) return nullptr;
  data = new (std::nothrow) uint8_t[newsize];
  if (data) size = newsize;
  return data;
}

void KXFSECTIONBLOCK::AddChild(KXFSECTIONBLOCK* child)
{
  // A child the list cannot take is deleted here, so the caller must not use the pointer after
  // this call, whether or not it was added.
  if (child && !children.Add(child)) delete child;
}

uint64_t KXFSECTIONBLOCK::GetTotalSize()
{
  uint64_t total = size;
  // Recursive sum: a root of size 0 with children of 10 and 4 bytes, the first having a child of
  // 6, gives 0 + (10 + 6) + 4 = 20.
  for (uint32_t c = 0; c < children.GetSize(); c++) total += children.Get(c)->GetTotalSize();
  return total;
}

bool KXFSECTIONBLOCK::Serialize(uint8_t* buffer, uint64_t& position)
{
  // The buffer must hold GetTotalSize() bytes from position. Because a block's own bytes are
  // skipped, Save's check that position equals the total only passes when the root block has no
  // bytes of its own.
  for (uint32_t c = 0; c < children.GetSize(); c++)
  {
    KXFSECTIONBLOCK* child = children.Get(c);
    // A child without data adds nothing and is not copied, but its children are still visited.
    if (child->size) memcpy(buffer + position, child->data, child->size);
    position += child->size;
    if (!child->Serialize(buffer, position)) return false;
  }
  return true;
}

// ---- KXFWRITER ------------------------------------------------------------------

bool KXFWRITER::Room(uint64_t count)
{
  // Once a write has not fitted, overflow stays set and every later write is dropped, so
  // IsComplete stays false. Writes never move position past size, so size - position cannot wrap.
  // Example: size 5, position 4, a U16 needs 2 and 1 < 2 marks overflow.
  if (overflow || !data || size - position < count)
  {
    overflow = true;
    return false;
  }
  return true;
}

void KXFWRITER::U8(uint32_t value)
{
  if (Room(1)) data[position++] = static_cast<uint8_t>(value);
}

void KXFWRITER::U16(uint32_t value)
{
  if (!Room(2)) return;
  // Low byte first: 0x1234 is written as 0x34, 0x12.
  data[position++] = static_cast<uint8_t>(value);
  data[position++] = static_cast<uint8_t>(value >> 8);
}

void KXFWRITER::U32(uint32_t value)
{
  if (!Room(4)) return;
  // Example: 0x11223344 is written as 44 33 22 11.
  for (int b = 0; b < 4; b++) data[position++] = static_cast<uint8_t>(value >> (8 * b));
}

void KXFWRITER::U64(uint64_t value)
{
  if (!Room(8)) return;
  for (int b = 0; b < 8; b++) data[position++] = static_cast<uint8_t>(value >> (8 * b));
}

void KXFWRITER::F32(float value)
{
  uint32_t bits;
  // memcpy moves the IEEE bit pattern into an integer without breaking aliasing rules; the file
  // holds the float as that 32-bit word.
  memcpy(&bits, &value, 4);
  U32(bits);
}

void KXFWRITER::F64(double value)
{
  uint64_t bits;
  memcpy(&bits, &value, 8);
  U64(bits);
}

void KXFWRITER::Str(XSTRING* text)
{
  // A null text writes a count of 0 and no units.
  const uint32_t count = text ? text->GetSize() : 0;
  U16(count);
  Units(text, count);
}

void KXFWRITER::Units(XSTRING* text, uint32_t count)
{
  // text must not be null when count is above 0; the units are written as 16-bit little-endian
  // words.
  for (uint32_t c = 0; c < count; c++) U16(text->Get()[c]);
}

// ---- KXFCURSOR ------------------------------------------------------------------

bool KXFCURSOR::Need(uint64_t count)
{
  // The position > size test keeps size - position from wrapping after SetPosition moved the
  // cursor past the end. The failed flag is sticky, so one bad read fails every later one.
  if (failed || position > size || size - position < count)
  {
    failed = true;
    return false;
  }
  return true;
}

uint8_t KXFCURSOR::U8()
{
  // A failed read gives 0, which is also a valid value, so callers test Failed() rather than the
  // result.
  if (!Need(1)) return 0;
  return data[position++];
}

uint16_t KXFCURSOR::U16()
{
  if (!Need(2)) return 0;
  // Example: bytes 0x34, 0x12 give 0x1234.
  const uint16_t value = static_cast<uint16_t>(data[position] | (data[position + 1] << 8));
  position += 2;
  return value;
}

uint32_t KXFCURSOR::U32()
{
  if (!Need(4)) return 0;
  uint32_t value = 0;
  for (int b = 0; b < 4; b++) value |= static_cast<uint32_t>(data[position + b]) << (8 * b);
  position += 4;
  return value;
}

uint64_t KXFCURSOR::U64()
{
  if (!Need(8)) return 0;
  uint64_t value = 0;
  for (int b = 0; b < 8; b++) value |= static_cast<uint64_t>(data[position + b]) << (8 * b);
  position += 8;
  return value;
}

float KXFCURSOR::F32()
{
  const uint32_t bits = U32();
  float value;
  memcpy(&value, &bits, 4);
  return value;
}

double KXFCURSOR::F64()
{
  const uint64_t bits = U64();
  double value;
  memcpy(&value, &bits, 8);
  return value;
}

bool KXFCURSOR::Skip(uint64_t count)
{
  // On failure the position stays where it was.
  if (!Need(count)) return false;
  position += count;
  return true;
}

bool KXFCURSOR::Str(XSTRING& text)
{
  const uint32_t count = U16();
  // Stops before Units, so the 0 that a failed count read gives is never taken for an empty
  // string.
  if (failed) return false;
  return Units(text, count);
}

bool KXFCURSOR::Units(XSTRING& text, uint32_t count)
{
  // The byte count is computed in 64 bits, so even a count near 2^32 cannot wrap; all units must
  // be in the file before anything is built.
  if (!Need(uint64_t(count) * 2)) return false;
  // An empty text still passes the bounds check above first, which then needs 0 bytes.
  if (!count)
  {
    text.Set(u"");
    return true;
  }
  std::u16string units(count, u'\0');
  for (uint32_t c = 0; c < count; c++) units[c] = static_cast<XCHAR>(data[position + 2 * c] | (data[position + 2 * c + 1] << 8));
  position += uint64_t(count) * 2;
  // A zero unit ends the text, as the framework's strings do.
  text.Set(units.c_str());
  return true;
}

// ---- KXFSECTIONBUILDER ----------------------------------------------------------

KXFSECTIONBLOCK* KXFSECTIONBUILDER::NewBlock(KXF_SECTION_TYPE type, uint64_t size)
{
  // A size of 0 gives a block with no data; a block whose buffer cannot be allocated is deleted
  // and null is returned.
  KXFSECTIONBLOCK* block = new (std::nothrow) KXFSECTIONBLOCK();
  if (!block) return nullptr;
  block->SetType(type);
  if (size && !block->SetSize(size))
  {
    delete block;
    return nullptr;
  }
  return block;
}

bool KXFSECTIONBUILDER::CheckType(GRPFILE3DKXF* file, const uint8_t* data, uint64_t position, KXF_SECTION_TYPE type,
                                  const XCHAR* message)
{
  // A position at or past the end of the file marks the file damaged, while a wrong type byte
  // below only logs and returns false without setting the damaged flag.
  if (position >= file->GetFileSize())
    return file->Damaged(u"KXF: the file ends at %lld where a section of type %d should start",
                         static_cast<long long>(position), static_cast<int>(type));
  // The type is the first byte of the section.
  const uint8_t found = data[position];
  if (found == type) return true;
  file->Log(4, message, static_cast<int>(found));
  return false;
}

bool KXFSECTIONBUILDER::SectionEnd(GRPFILE3DKXF* file, KXFCURSOR& cursor, uint64_t start, uint64_t size,
                                   const XCHAR* section, uint64_t& end)
{
  // A cursor that failed while the section's fields were read is reported as cut short, not as a
  // size mismatch.
  if (cursor.Failed()) return CutShort(file, section, start);
  // The declared size must reach at least to where the fields ended. Example: start 100, size 12,
  // fields read up to 120: end 112 < 120 marks the file damaged. end is not checked against the
  // file length here.
  end = start + size;
  if (end < cursor.GetPosition())
    return file->Damaged(u"KXF: %s at %lld: its size %lld does not cover its fields", section,
                         static_cast<long long>(start), static_cast<long long>(size));
  return true;
}

bool KXFSECTIONBUILDER::CutShort(GRPFILE3DKXF* file, const XCHAR* section, uint64_t start)
{
  // Always false, since Damaged returns false, so builders can write return CutShort(...).
  return file->Damaged(u"KXF: %s at %lld runs past the end of the file or out of range", section,
                       static_cast<long long>(start));
}

// ---- GRPFILE3DKXF: set-up -----------------------------------------------------

GRPFILE3DKXF::GRPFILE3DKXF()
    : texturetime(0),
      fonttime(0),
      animationtime(0),
      versionmajor(0),
      versionminor(1),
      lastblock(nullptr),
      kxftimer(nullptr),
      filesize(0),
      stringbuffer(nullptr),
      stringcapacity(0),
      nextid(1),
      refused(false),
      damaged(false),
      savednodesof(nullptr),
      limbsindexed(false),
      maderoot(nullptr),
      objectrootid(0)
{
  // The five header counts start at zero. A timer exists only when a factory exists; GetTimer
  // gives null otherwise.
  for (uint32_t& count : headercounts) count = 0;
  if (xfactory) kxftimer = xfactory->CreateTimer();
}

GRPFILE3DKXF::~GRPFILE3DKXF()
{
  // Clear needs the registry and lists before the string buffer and timer go.
  Clear();
  delete[] stringbuffer;
  stringbuffer = nullptr;
  if (kxftimer && xfactory) xfactory->DeleteTimer(kxftimer);
  kxftimer = nullptr;
}

void GRPFILE3DKXF::Ini()
{
  // Version 0.1 is what CreateBuilder is asked for when the builders are made again below.
  versionmajor = 0;
  versionminor = 1;
  // These lists are only emptied: the objects they named are not deleted here.
  materials.DeleteAll();
  textures.DeleteAll();
  animationcontrols.DeleteAll();
  stacks.DeleteAll();
  layers.DeleteAll();
  animationnodes.DeleteAll();
  curves.DeleteAll();
  milestones.DeleteAll();
  // Each builder is deleted before the registry empties, and RegisterBuilders then makes a fresh
  // set.
  for (uint32_t c = 0; c < registry.GetSize(); c++) delete registry.GetElement(c);
  registry.DeleteAll();
  RegisterBuilders();
  // Only the second header count (objects) is reset here.
  headercounts[1] = 0;
}

void GRPFILE3DKXF::Clear()
{
  // After this the registry is empty and GetBuilder gives null until Ini runs again, which is why
  // Load and TakeBack call Ini right after Clear.
  for (uint32_t c = 0; c < registry.GetSize(); c++) delete registry.GetElement(c);
  registry.DeleteAll();
  registeredtypes.DeleteAll();
  nodes.DeleteAll();
  cameras.DeleteAll();
  lights.DeleteAll();
  elements.DeleteAll();
  meshes.DeleteAll();
  materials.DeleteAll();
  textures.DeleteAll();
  animationcontrols.DeleteAll();
  stacks.DeleteAll();
  layers.DeleteAll();
  animationnodes.DeleteAll();
  curves.DeleteAll();
  milestones.DeleteAll();
  deformers.DeleteAll();
  subdeformers.DeleteAll();
  skinclusters.DeleteAll();
  skinposes.DeleteAll();
  // Programs, links and user data own their entries and delete them; the other lists only forget
  // theirs.
  programs.DeleteContents();
  programs.DeleteAll();
  links.DeleteContents();
  links.DeleteAll();
  userdata.DeleteContents();
  userdata.DeleteAll();
  logicanimations.DeleteAll();
  // A kept stack that a control took later is the control's.
  for (uint32_t c = 0; c < keptstacks.GetSize(); c++)
    if (!keptstacks.Get(c)->GetControl()) delete keptstacks.Get(c);
  keptstacks.DeleteAll();
  // The root made by the last load is forgotten, not deleted: it belongs to the target object.
  maderoot = nullptr;
  objectrootid = 0;
  delete lastblock;
  lastblock = nullptr;
  // The read-side limb index is dropped, so IsLimb builds it again from the next property list.
  dictionary.clear();
  limbids.clear();
  limbsindexed = false;
  damaged = false;
}

bool GRPFILE3DKXF::RegisterBuilders()
{
  // Every section type has one entry, and the builders are made in this order.
  static const KXF_SECTION_TYPE order[] = {
      KXF_SECTION_DATA, KXF_SECTION_ROOT, KXF_SECTION_DICTIONARY, KXF_SECTION_PROPERTY, KXF_SECTION_HEADER,
      KXF_SECTION_FONT, KXF_SECTION_OBJECT, KXF_SECTION_ELEMENT, KXF_SECTION_CAMERA, KXF_SECTION_LIGHT,
      KXF_SECTION_LOCATOR, KXF_SECTION_MESH, KXF_SECTION_MESH_LAYER, KXF_SECTION_MATERIAL, KXF_SECTION_TEXTURE,
      KXF_SECTION_SHADER, KXF_SECTION_ANIMATION, KXF_SECTION_ANIMATION_STACK, KXF_SECTION_ANIMATION_LAYER,
      KXF_SECTION_ANIMATION_NODE, KXF_SECTION_ANIMATION_CURVE, KXF_SECTION_ANIMATION_EVENT, KXF_SECTION_LOGIC,
      KXF_SECTION_LOGIC_CONTROLLER, KXF_SECTION_LOGIC_STATE, KXF_SECTION_LOGIC_ANIMATION, KXF_SECTION_LOGIC_OVERLAY,
      KXF_SECTION_DEFORMER, KXF_SECTION_SUBDEFORMER, KXF_SECTION_SKIN, KXF_SECTION_SKINPOSE,
      KXF_SECTION_SKINCLUSTER};
  // registeredtypes is rebuilt on every call and lists each type, even one whose builder could not
  // be made.
  registeredtypes.DeleteAll();
  for (KXF_SECTION_TYPE type : order)
  {
    registeredtypes.Add(type);
    KXFSECTIONBUILDER* builder = CreateBuilder(type, versionmajor, versionminor);
    // A builder the registry cannot take is deleted. The result is true even when some builders
    // are missing; GetBuilder then gives null for that type.
    if (builder && !registry.Add(type, builder)) delete builder;
  }
  return true;
}

KXFSECTIONBUILDER* GRPFILE3DKXF::CreateBuilder(KXF_SECTION_TYPE type, uint32_t major, uint32_t minor)
{
  // Every enumerator has a case, so the log below is reached only for a value outside the enum. A
  // failed nothrow allocation gives null without a log.
  switch (type)
  {
    case KXF_SECTION_ROOT: return new (std::nothrow) KXFROOT_BUILDER();
    case KXF_SECTION_DICTIONARY: return new (std::nothrow) KXFDICTIONARY_BUILDER();
    case KXF_SECTION_PROPERTY: return new (std::nothrow) KXFPROPERTY_BUILDER();
    case KXF_SECTION_HEADER: return new (std::nothrow) KXFHEADER_BUILDER();
    case KXF_SECTION_OBJECT: return new (std::nothrow) KXFOBJECT_BUILDER();
    case KXF_SECTION_ELEMENT: return new (std::nothrow) KXFELEMENT_BUILDER();
    case KXF_SECTION_MESH: return new (std::nothrow) KXFMESH_BUILDER();
    case KXF_SECTION_MESH_LAYER: return new (std::nothrow) KXFMESH_LAYER_BUILDER();
    case KXF_SECTION_LOCATOR: return new (std::nothrow) KXFLOCATOR_BUILDER();
    case KXF_SECTION_CAMERA: return new (std::nothrow) KXFCAMERA_BUILDER();
    case KXF_SECTION_LIGHT: return new (std::nothrow) KXFLIGHT_BUILDER();
    case KXF_SECTION_DEFORMER: return new (std::nothrow) KXFDEFORMER_BUILDER();
    case KXF_SECTION_SUBDEFORMER: return new (std::nothrow) KXFSUBDEFORMER_BUILDER();
    case KXF_SECTION_SKIN: return new (std::nothrow) KXFSKIN_BUILDER();
    case KXF_SECTION_SKINCLUSTER: return new (std::nothrow) KXFSKINCLUSTER_BUILDER();
    case KXF_SECTION_SKINPOSE: return new (std::nothrow) KXFSKINPOSE_BUILDER();
    case KXF_SECTION_ANIMATION: return new (std::nothrow) KXFANIMATION_BUILDER();
    case KXF_SECTION_ANIMATION_STACK: return new (std::nothrow) KXFANIMATION_STACK_BUILDER();
    case KXF_SECTION_ANIMATION_LAYER: return new (std::nothrow) KXFANIMATION_LAYER_BUILDER();
    case KXF_SECTION_ANIMATION_CURVE: return new (std::nothrow) KXFANIMATION_CURVE_BUILDER();
    case KXF_SECTION_ANIMATION_NODE: return new (std::nothrow) KXFANIMATION_NODE_BUILDER();
    case KXF_SECTION_ANIMATION_EVENT: return new (std::nothrow) KXFANIMATION_EVENT_BUILDER();
    case KXF_SECTION_LOGIC: return new (std::nothrow) KXFLOGIC_BUILDER();
    case KXF_SECTION_LOGIC_CONTROLLER: return new (std::nothrow) KXFLOGIC_CONTROLLER_BUILDER();
    case KXF_SECTION_LOGIC_ANIMATION: return new (std::nothrow) KXFLOGIC_ANIMATION_BUILDER();
    case KXF_SECTION_LOGIC_STATE: return new (std::nothrow) KXFLOGIC_STATE_BUILDER();
    case KXF_SECTION_LOGIC_OVERLAY: return new (std::nothrow) KXFLOGIC_OVERLAY_BUILDER();
    case KXF_SECTION_MATERIAL: return new (std::nothrow) KXFMATERIAL_BUILDER();
    case KXF_SECTION_TEXTURE: return new (std::nothrow) KXFTEXTURE_BUILDER();
    case KXF_SECTION_SHADER: return new (std::nothrow) KXFSHADER_BUILDER();
    case KXF_SECTION_DATA: return new (std::nothrow) KXFDATA_BUILDER();
    case KXF_SECTION_FONT: return new (std::nothrow) KXFFONT_BUILDER();
  }
  // major and minor appear only in this message; the builders are made the same for every version.
  Log(4, u"Unknown section type. Requested %d %d:%d Current %d:%d", static_cast<int>(type), static_cast<int>(major),
      static_cast<int>(minor), static_cast<int>(versionmajor), static_cast<int>(versionminor));
  return nullptr;
}

KXFSECTIONBUILDER* GRPFILE3DKXF::GetBuilder(KXF_SECTION_TYPE type)
{
  // Null for a type without a registered builder.
  return registry.Get(type);
}

void GRPFILE3DKXF::Log(int level, const XCHAR* format, ...)
{
  if (!format) return;
  XSTRING line;
  va_list arg;
  va_start(arg, format);
  line.FormatArg(format, arg);
  va_end(arg);
  // Lines go to the task's log when a task is set, otherwise to the debug trace.
  if (task)
    task->Log(static_cast<uint8_t>(level), line.Get());
  else
    XTRACE_PRINTCOLOR(level | 0x80, u"%s", line.Get());
}

bool GRPFILE3DKXF::WriteString(XSTRING* string, KXFSECTIONBLOCK* block, uint64_t& position)
{
  // A position past the block's end fails before a writer is made, leaving position unchanged.
  if (!block || !block->GetData() || position > block->GetSize()) return false;
  KXFWRITER writer(block->GetData() + position, block->GetSize() - position);
  writer.Str(string);
  position += writer.GetPosition();
  // Success means exactly 2 + 2n bytes were written: "abc" takes 8. position advances by what was
  // written even when the string did not fit.
  return writer.GetPosition() == 2 + 2 * uint64_t(string ? string->GetSize() : 0);
}

bool GRPFILE3DKXF::ReadString(XSTRING& string, const uint8_t* data, uint64_t& position)
{
  // Bounds come from filesize, so data must be the buffer of the file being loaded.
  KXFCURSOR cursor(data, filesize, position);
  const uint32_t count = cursor.U16();
  // Both the count and all its units must lie within the file before any buffer is allocated.
  if (cursor.Failed() || !cursor.Need(uint64_t(count) * 2)) return false;
  // The buffer only grows, with room for the terminator. Example: with capacity 10, a 4-unit
  // string reuses it, and a 20-unit string replaces it with 21 units.
  if (count > stringcapacity || !stringbuffer)
  {
    XCHAR* bigger = new (std::nothrow) XCHAR[count + 1];
    if (!bigger) return false;
    delete[] stringbuffer;
    stringbuffer = bigger;
    stringcapacity = count;
  }
  const uint64_t start = cursor.GetPosition();
  for (uint32_t c = 0; c < count; c++)
    stringbuffer[c] = static_cast<XCHAR>(data[start + 2 * c] | (data[start + 2 * c + 1] << 8));
  // Set reads up to this zero, so an embedded zero unit also ends the text.
  stringbuffer[count] = 0;
  string.Set(stringbuffer);
  // position moves only on success; every failure above leaves it at the count field.
  position = start + uint64_t(count) * 2;
  return true;
}

// ---- Writing helpers --------------------------------------------------------------

uint32_t GRPFILE3DKXF::IdOf(const void* pointer)
{
  // Null is always 0; other pointers keep the first id handed out. Example: after Save resets
  // nextid, A, B, A give 1, 2, 1.
  if (!pointer) return 0;
  auto found = ids.find(pointer);
  if (found != ids.end()) return found->second;
  const uint32_t id = nextid++;
  ids.emplace(pointer, id);
  return id;
}

void GRPFILE3DKXF::Register(uint32_t id, KXF_SECTION_TYPE type)
{
  // The id goes through int32_t, so ids above 0x7FFFFFFF are stored sign-extended: 0x80000000
  // becomes -2147483648.
  dictionary.emplace_back(static_cast<int64_t>(static_cast<int32_t>(id)), type);
}

void GRPFILE3DKXF::AddLink(uint32_t kind, uint32_t sourcetype, uint32_t sourceid, uint32_t targettype,
                           uint32_t targetid)
{
  KXFPROPERTY* link = new (std::nothrow) KXFPROPERTY{kind, sourcetype, sourceid, targettype, targetid};
  // When the link cannot be made or stored, the save is refused rather than writing a file with a
  // missing link.
  if (!link || !links.Add(link))
  {
    delete link;
    Refuse(u"KXF::Save : out of memory for a link");
  }
}

void GRPFILE3DKXF::Refuse(const XCHAR* format, ...)
{
  XSTRING line;
  va_list arg;
  va_start(arg, format);
  line.FormatArg(format, arg);
  va_end(arg);
  // Only the first reason is logged; later refusals just keep the flag set until Save resets it.
  if (!refused) Log(4, u"%s", line.Get());
  refused = true;
}

bool GRPFILE3DKXF::Fits(uint64_t value, uint64_t maximum, const XCHAR* what)
{
  if (value <= maximum) return true;
  Refuse(u"KXF::Save : %s is %lld, more than the %lld the file can hold", what, static_cast<long long>(value),
         static_cast<long long>(maximum));
  return false;
}

uint32_t GRPFILE3DKXF::NodeRef(GRPNODE* node)
{
  if (!node || !object) return 0;
  // The set of saved nodes is rebuilt whenever the target object changes; Save sets savednodesof
  // to null, so every save starts with a fresh set.
  if (savednodesof != object)
  {
    savednodes.clear();
    for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++)
      savednodes[dynamic_cast<const void*>(static_cast<GRPNAMED*>(object->GetNodes()->Get(c)))] = true;
    for (uint32_t c = 0; c < object->GetCameras()->GetSize(); c++)
      savednodes[dynamic_cast<const void*>(static_cast<GRPNAMED*>(object->GetCameras()->Get(c)))] = true;
    for (uint32_t c = 0; c < object->GetLights()->GetSize(); c++)
      savednodes[dynamic_cast<const void*>(static_cast<GRPNAMED*>(object->GetLights()->Get(c)))] = true;
    if (object->GetNode()) savednodes[dynamic_cast<const void*>(static_cast<GRPNAMED*>(object->GetNode()))] = true;
    savednodesof = object;
  }
  // A node of the object may get a new id here through Id, like any first-named object.
  return savednodes.count(dynamic_cast<const void*>(static_cast<GRPNAMED*>(node))) ? Id(node) : 0;
}

// ---- Reading helpers --------------------------------------------------------------

bool GRPFILE3DKXF::IsLimb(uint32_t id)
{
  // The index is built once, from whatever links hold at the first call, and kept until Clear, so
  // it must be called only after the property list has been read.
  if (!limbsindexed)
  {
    for (uint32_t c = 0; c < links.GetSize(); c++)
    {
      KXFPROPERTY* link = links.Get(c);
      if (link->sourcetype == KXF_SECTION_SKINCLUSTER && link->targettype == KXF_SECTION_LOCATOR && link->targetid)
        limbids[link->targetid] = true;
    }
    limbsindexed = true;
  }
  return limbids.count(id) != 0;
}

void GRPFILE3DKXF::SetObjectRoot(uint32_t objectid)
{
  objectrootid = 0;
  // The first link from this object section to a locator wins; with none, objectrootid stays 0 and
  // TakeRoot gives null.
  for (uint32_t c = 0; c < links.GetSize() && !objectrootid; c++)
  {
    KXFPROPERTY* link = links.Get(c);
    if (link->sourcetype == KXF_SECTION_OBJECT && link->sourceid == objectid && link->targettype == KXF_SECTION_LOCATOR)
      objectrootid = link->targetid;
  }
}

GRPNODE* GRPFILE3DKXF::TakeRoot(uint32_t id)
{
  // The locator must be the object's root by link, the load must have made the root, the target's
  // root must still be that node, and the locator must not be a cluster limb.
  if (!id || id != objectrootid || !maderoot || !object || object->GetNode() != maderoot || IsLimb(id)) return nullptr;
  // One locator takes it: the root of a later object section is a node.
  GRPNODE* root = maderoot;
  // Clearing maderoot means a second locator with the same id gets null.
  maderoot = nullptr;
  return root;
}

bool GRPFILE3DKXF::Damaged(const XCHAR* format, ...)
{
  XSTRING line;
  va_list arg;
  va_start(arg, format);
  line.FormatArg(format, arg);
  va_end(arg);
  Log(4, u"%s", line.Get());
  damaged = true;
  // Always false, so a builder can return file->Damaged(...) directly.
  return false;
}

void GRPFILE3DKXF::Progress()
{
  if (!task) return;
  // Each call adds a fixed step of 16 before the percentage is updated.
  task->AddProgress(16.0f);
  task->UpdatePercent();
}

// ---- Load ---------------------------------------------------------------------------

struct GRPFILE3DKXF::SNAPSHOT
{
  // What the target object held before the load, by address; anything TakeBack finds that is not
  // in these sets was added by the load.
  std::unordered_set<void*> elements;
  std::unordered_set<void*> nodes;
  std::unordered_set<void*> cameras;
  std::unordered_set<void*> lights;
  std::unordered_set<void*> stacks;
  GRPNODE* root = nullptr;
  AI::LOGIC* logic = nullptr;
  GRPOBJECT* object = nullptr;
};

void GRPFILE3DKXF::TakeSnapshot(SNAPSHOT& snapshot)
{
  snapshot.object = object;
  // With no target object only the null pointer is kept, so TakeBack later deletes an object the
  // load made.
  if (!object) return;
  for (uint32_t c = 0; c < object->GetElements()->GetSize(); c++) snapshot.elements.insert(object->GetElements()->Get(c));
  for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++) snapshot.nodes.insert(object->GetNodes()->Get(c));
  for (uint32_t c = 0; c < object->GetCameras()->GetSize(); c++) snapshot.cameras.insert(object->GetCameras()->Get(c));
  for (uint32_t c = 0; c < object->GetLights()->GetSize(); c++) snapshot.lights.insert(object->GetLights()->Get(c));
  if (GRPANIMATIONCONTROL* control = object->GetAnimationControl())
    for (uint32_t c = 0; c < control->GetStacks()->GetSize(); c++) snapshot.stacks.insert(control->GetStacks()->GetElement(c));
  snapshot.root = object->GetNode();
  snapshot.logic = object->GetLogic();
}

void GRPFILE3DKXF::TakeBack(SNAPSHOT& snapshot)
{
  GRPOBJECT* target = object;
  std::unordered_set<void*> gone;
  if (target)
  {
    // Elements first: they let go of their nodes and own their meshes and
    // deformers.
    XVECTOR<GRPELEMENT*>* list = target->GetElements();
    // The loop walks backwards so that DeleteIndex does not shift entries not yet visited.
    for (uint32_t c = list->GetSize(); c-- > 0;)
    {
      GRPELEMENT* element = list->Get(c);
      if (snapshot.elements.count(element)) continue;
      list->DeleteIndex(c);
      // gone keeps a pointer listed twice from being deleted twice.
      if (!gone.insert(element).second) continue;
      // The element lets go of its node first, so deleting the element does not reach a node
      // deleted later.
      element->SetNode(nullptr);
      delete element;
    }
    std::vector<GRPNODE*> doomed;
    // One lambda serves the camera, light and node vectors; each new item is removed from its
    // vector and, if not yet seen, queued as a node to delete.
    auto take = [&](auto* vector, std::unordered_set<void*>& before) {
      for (uint32_t c = vector->GetSize(); c-- > 0;)
      {
        auto* item = vector->Get(c);
        if (before.count(item)) continue;
        vector->DeleteIndex(c);
        if (gone.insert(item).second) doomed.push_back(item);
      }
    };
    take(target->GetCameras(), snapshot.cameras);
    take(target->GetLights(), snapshot.lights);
    take(target->GetNodes(), snapshot.nodes);
    // A camera took the place of a node that was there before the load.
    for (uint32_t c = target->GetNodes()->GetSize(); c-- > 0;)
      if (gone.count(target->GetNodes()->Get(c))) target->GetNodes()->DeleteIndex(c);
    // Every doomed node is detached before any is deleted, so no detach touches a freed parent.
    for (GRPNODE* node : doomed) node->GRPATTACHEABLE::SetParent(nullptr);
    for (GRPNODE* node : doomed) delete node;
    // The root from before the load comes back, whatever the load set.
    target->SetNode(snapshot.root);

    if (target->GetLogic() != snapshot.logic)
    {
      // A logic the load put in place of the earlier one is deleted.
      delete target->GetLogic();
      target->SetLogic(nullptr);
    }
    if (GRPANIMATIONCONTROL* control = target->GetAnimationControl())
    {
      XMAP<unsigned int, GRPANIMATIONSTACK*>* map = control->GetStacks();
      for (uint32_t c = map->GetSize(); c-- > 0;)
      {
        GRPANIMATIONSTACK* stack = map->GetElement(c);
        if (snapshot.stacks.count(stack)) continue;
        // Keys and values are removed at the same index so the map's pairs stay aligned.
        map->keys.DeleteIndex(c);
        map->values.DeleteIndex(c);
        delete stack;
      }
    }
  }
  // Meshes no element took, and nodes the lists still name, are this load's.
  elements.DeleteAll();
  DeleteLooseMeshes();
  // A node the file's list holds that is neither already deleted nor present before the load is
  // this load's, so it is deleted once here.
  for (uint32_t c = 0; c < nodes.GetSize(); c++)
  {
    GRPNODE* node = nodes.Get(c);
    if (!gone.count(node) && !snapshot.nodes.count(node) && gone.insert(node).second) delete node;
  }
  nodes.DeleteAll();
  cameras.DeleteAll();
  lights.DeleteAll();
  elements.DeleteAll();
  // An object the load made itself goes too.
  if (!snapshot.object && object)
  {
    delete object;
    object = nullptr;
  }
  // Clear and Ini leave the file ready for another load.
  Clear();
  Ini();
}

void GRPFILE3DKXF::DeleteLooseMeshes()
{
  // With the file's elements emptied by TakeBack, only meshes held by the target object's
  // remaining elements are kept.
  std::unordered_set<void*> held;
  if (object)
    for (uint32_t c = 0; c < object->GetElements()->GetSize(); c++) held.insert(object->GetElements()->Get(c)->GetMesh());
  for (uint32_t c = 0; c < elements.GetSize(); c++) held.insert(elements.Get(c)->GetMesh());
  std::unordered_set<void*> deleted;
  for (uint32_t c = 0; c < meshes.GetSize(); c++)
  {
    GRPMESH* mesh = meshes.Get(c);
    // deleted keeps a mesh listed twice from being deleted twice.
    if (!held.count(mesh) && deleted.insert(mesh).second) delete mesh;
  }
  meshes.DeleteAll();
}

GRPOBJECT* GRPFILE3DKXF::Load(const XCHAR* file)
{
  Clear();
  Ini();
  XTRACE_PRINTCOLOR(0x80, u"XQWORD %d XDWORD %d", 8, 4);
  // Without a factory there is no timer and no file, so nothing is read.
  if (!xfactory) return nullptr;
  XTIMER* loadtimer = xfactory->CreateTimer();
  if (!loadtimer) return nullptr;
  loadtimer->Reset();
  texturetime = fonttime = animationtime = 0;

  XSTRING pathtext(file ? file : u"");
  XFILE* handle = xfactory->Create_File();
  if (!handle || !handle->Open(pathtext.Get(), true))
  {
    Log(4, u"Unable to open file for reading : %s", pathtext.Get());
    if (handle) xfactory->Delete_File(handle);
    xfactory->DeleteTimer(loadtimer);
    return nullptr;
  }
  // A size of 0 or less reads nothing and passes an empty buffer, which the root builder then
  // reports as cut short.
  const int size = handle->GetSize();
  uint8_t* buffer = size > 0 ? new (std::nothrow) uint8_t[size] : nullptr;
  if (size > 0 && !buffer)
  {
    Log(4, u"Unable to locate memory for file : %s : %lld", pathtext.Get(), static_cast<long long>(size));
    handle->Close();
    xfactory->Delete_File(handle);
    xfactory->DeleteTimer(loadtimer);
    return nullptr;
  }
  if (size > 0 && !handle->Read(buffer, size))
  {
    Log(4, u"Unable to read file : %s : %lld", pathtext.Get(), static_cast<long long>(size));
    delete[] buffer;
    handle->Close();
    xfactory->Delete_File(handle);
    xfactory->DeleteTimer(loadtimer);
    return nullptr;
  }
  handle->Close();
  xfactory->Delete_File(handle);

  GRPOBJECT* result = LoadFromMemory(buffer, size > 0 ? static_cast<uint64_t>(size) : 0);
  delete[] buffer;

  if (result)
  {
    const uint64_t elapsed = loadtimer->GetMeasureMilliSeconds();
    // Reading time is the total less the texture, font and animation parts, never below 0.
    // Example: 500 ms total with 120 ms of parts logs 380.
    const uint64_t parts = texturetime + fonttime + animationtime;
    Log(3, u" texture time: %lld", static_cast<long long>(texturetime));
    Log(3, u" font time: %lld", static_cast<long long>(fonttime));
    Log(3, u" animation time: %lld", static_cast<long long>(animationtime));
    Log(3, u" reading time: %lld", static_cast<long long>(elapsed > parts ? elapsed - parts : 0));
    Log(3, u"--------------------------------   KXF::Load : %lld", static_cast<long long>(elapsed));
  }
  xfactory->DeleteTimer(loadtimer);
  return result;
}

GRPOBJECT* GRPFILE3DKXF::LoadFromMemory(const uint8_t* buffer, uint64_t size)
{
  SNAPSHOT snapshot;
  // The snapshot must be taken before any builder touches the target object.
  TakeSnapshot(snapshot);
  maderoot = nullptr;
  objectrootid = 0;
  filesize = size;
  uint64_t position = 0;
  KXFSECTIONBUILDER* root = GetBuilder(KXF_SECTION_ROOT);
  // A null buffer is replaced by a valid empty one; with filesize 0 every bounds check fails at
  // position 0.
  const bool read = root && root->ReadBlock(this, buffer ? buffer : reinterpret_cast<const uint8_t*>(""), position, nullptr);
  // A read that succeeded but left no target object also counts as failed.
  if (!read || !object)
  {
    Log(4, u"KXF::Load : %s is no complete scene file; nothing of it is kept", path.Get());
    TakeBack(snapshot);
    return nullptr;
  }
  // Links are resolved only once the whole tree has been read, because a link may name an object
  // from a later section.
  ResolveLinks();
  return object;
}

// ---- Save ---------------------------------------------------------------------------

bool GRPFILE3DKXF::Save(const XCHAR* file)
{
  if (!xfactory || !file) return false;
  XSTRING target(file);
  XSTRING temporary(file);
  // Everything is written to the ".part" file first; the target is replaced only after the whole
  // file has been written.
  temporary.Add(u".part");

  // A fresh numbering and fresh lists for every save.
  ids.clear();
  nextid = 1;
  savednodesof = nullptr;
  refused = false;
  dictionary.clear();
  links.DeleteContents();
  links.DeleteAll();
  delete lastblock;
  lastblock = nullptr;
  savedobjects.DeleteAll();
  // With a scene, every object of the scene is saved; otherwise only the target object is, and
  // with neither nothing is listed.
  if (scene)
  {
    for (uint32_t c = 0; c < scene->GetObjects()->GetSize(); c++) savedobjects.Add(scene->GetObjects()->Get(c));
  }
  else if (object)
    savedobjects.Add(object);
  // abandon puts the target object back to what it was at the start of the save.
  GRPOBJECT* previous = object;

  XFILE* handle = xfactory->Create_File();
  if (!handle || !handle->Create(temporary.Get()))
  {
    Log(4, u"Unable to create file for writing : %s", target.Get());
    if (handle) xfactory->Delete_File(handle);
    return false;
  }
  // Each failure path closes the handle, erases the partial file and frees the handle.
  auto abandon = [&]() {
    handle->Close();
    handle->Erase(temporary.Get());
    xfactory->Delete_File(handle);
    object = previous;
    return false;
  };

  KXFSECTIONBUILDER* root = GetBuilder(KXF_SECTION_ROOT);
  lastblock = root ? root->CreateBlock(this, nullptr) : nullptr;
  if (!lastblock)
  {
    Log(4, u"Failed to fill data");
    return abandon();
  }
  // A refusal recorded while building the tree stops the save even though a block tree exists.
  if (refused) return abandon();
  const uint64_t total = lastblock->GetTotalSize();
  uint8_t* buffer = total ? new (std::nothrow) uint8_t[total] : nullptr;
  if (total && !buffer)
  {
    Log(4, u"Failed to locate memory: %d", static_cast<int>(total));
    return abandon();
  }
  uint64_t position = 0;
  // position must end exactly at the total, or the tree did not copy what it claimed to hold.
  if (!lastblock->Serialize(buffer, position) || position != total)
  {
    Log(4, u"Failed to create dictionary");
    delete[] buffer;
    return abandon();
  }
  // Write takes an int, so a total above 0x7FFFFFFF is not written and the save is abandoned.
  if (total > 0x7FFFFFFF || !handle->Write(buffer, static_cast<int>(total)))
  {
    Log(4, u"Unable to create file for writing : %s", target.Get());
    delete[] buffer;
    return abandon();
  }
  delete[] buffer;
  handle->Close();
  // The finished file takes the place of an earlier one.
  if (handle->Exist(target.Get())) handle->Erase(target.Get());
  // A failed rename erases the ".part" file, and the result is false.
  const bool renamed = handle->Rename(temporary.Get(), target.Get());
  if (!renamed)
  {
    Log(4, u"Unable to create file for writing : %s", target.Get());
    handle->Erase(temporary.Get());
  }
  xfactory->Delete_File(handle);
  return renamed;
}
