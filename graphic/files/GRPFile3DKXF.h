// The binary scene format: a file is a tree of sections written depth first,
// each section starting with its type byte (the header and the property list
// excepted) and, in most kinds, a size that counts its own bytes but never
// its children's. Values are little-endian and packed; a string is a 16-bit
// count of UTF-16 units followed by the units; objects are named by 32-bit
// ids that links (KXFPROPERTY) refer to and that the reader resolves after
// the whole file is read.
//
// GRPFILE3DKXF reads and writes such files. Every read goes through one
// bounds-checked cursor: counts, sizes and string lengths are checked against
// the bytes of the file before anything is allocated or copied, and a
// section whose size does not cover its own fields fails the load. A failed
// load takes back everything it added to the target object.
#pragma once

#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "GRPFile3D.h"
#include "base/XMap.h"
#include "base/XString.h"
#include "base/XVector.h"
#include "graphic/scene/GRPNamed.h"

namespace AI
{
class ANIMATION;
}
class GRPANIMATIONCONTROL;
class GRPANIMATIONCURVE;
class GRPANIMATIONLAYER;
class GRPANIMATIONNODE;
class GRPANIMATIONSTACK;
class GRPANIMATIONSTACKMILESTONE;
class GRPCAMERA;
class GRPDEFORMER;
class GRPLIGHT;
class GRPMATERIAL;
class GRPMESH;
class GRPNODE;
class GRPSHADERPROGRAM;
class GRPSKINCLUSTER;
class GRPSKINPOSE;
class GRPSUBDEFORMER;
class GRPTEXTURE;
class GRPUSERDATACONTAINER;
class GRPFILE3DKXF;

enum KXF_SECTION_TYPE : uint8_t
{
  KXF_SECTION_ROOT = 1,
  KXF_SECTION_DICTIONARY = 3,
  KXF_SECTION_PROPERTY = 4,
  KXF_SECTION_HEADER = 6,
  KXF_SECTION_OBJECT = 9,
  KXF_SECTION_ELEMENT = 10,
  KXF_SECTION_MESH = 11,
  KXF_SECTION_MESH_LAYER = 12,
  KXF_SECTION_LOCATOR = 13,
  KXF_SECTION_CAMERA = 14,
  KXF_SECTION_LIGHT = 15,
  KXF_SECTION_DEFORMER = 16,
  KXF_SECTION_SUBDEFORMER = 17,
  KXF_SECTION_SKIN = 18,
  KXF_SECTION_SKINCLUSTER = 19,
  KXF_SECTION_SKINPOSE = 20,
  KXF_SECTION_ANIMATION = 21,
  KXF_SECTION_ANIMATION_STACK = 23,
  KXF_SECTION_ANIMATION_LAYER = 24,
  KXF_SECTION_ANIMATION_CURVE = 25,
  KXF_SECTION_ANIMATION_NODE = 26,
  KXF_SECTION_ANIMATION_EVENT = 29,
  KXF_SECTION_LOGIC = 30,
  KXF_SECTION_LOGIC_CONTROLLER = 31,
  KXF_SECTION_LOGIC_ANIMATION = 32,
  KXF_SECTION_LOGIC_STATE = 33,
  KXF_SECTION_LOGIC_OVERLAY = 34,
  KXF_SECTION_MATERIAL = 41,
  KXF_SECTION_TEXTURE = 42,
  KXF_SECTION_SHADER = 43,
  KXF_SECTION_DATA = 53,
  KXF_SECTION_FONT = 54,
};

// A link between two objects that are not parent and child in the section
// tree: five 32-bit words in the file and in memory.
struct KXFPROPERTY
{
  uint32_t kind;
  uint32_t sourcetype;
  uint32_t sourceid;
  uint32_t targettype;
  uint32_t targetid;
};

// One section being written: its own bytes and its child sections.
class KXFSECTIONBLOCK
{
 public:
  KXFSECTIONBLOCK();
  KXFSECTIONBLOCK(const KXFSECTIONBLOCK&) = delete;
  KXFSECTIONBLOCK& operator=(const KXFSECTIONBLOCK&) = delete;
  // Frees the data, then every child block.
  ~KXFSECTIONBLOCK();

  // A non-zero size allocates that many bytes (replacing the old buffer);
  // 0 frees the buffer. Returns the buffer, null when allocation failed.
  uint8_t* SetSize(uint64_t newsize);
  uint64_t GetSize() const { return size; }
  uint8_t* GetData() { return data; }
  void SetType(KXF_SECTION_TYPE value) { type = value; }
  KXF_SECTION_TYPE GetType() const { return type; }
  XVECTOR<KXFSECTIONBLOCK*>* GetChildren() { return &children; }
  // Appends a child; a null child is ignored (a builder that could not make
  // its block gives null).
  void AddChild(KXFSECTIONBLOCK* child);
  // The block's own size plus every child's total size.
  uint64_t GetTotalSize();
  // Copies every child's bytes, then its children's, in pre-order, to
  // buffer + position. The block's own bytes are not copied.
  bool Serialize(uint8_t* buffer, uint64_t& position);

 private:
  XVECTOR<KXFSECTIONBLOCK*> children;
  uint8_t* data;
  uint64_t size;
  KXF_SECTION_TYPE type;
};

// Little-endian writes into a block's buffer; never past its end.
class KXFWRITER
{
 public:
  KXFWRITER(uint8_t* data, uint64_t size) : data(data), size(size), position(0), overflow(false) {}
  void U8(uint32_t value);
  void U16(uint32_t value);
  void U32(uint32_t value);
  void U64(uint64_t value);
  void I64(int64_t value) { U64(static_cast<uint64_t>(value)); }
  void F32(float value);
  void F64(double value);
  // The string encoding: count, then the units.
  void Str(XSTRING* text);
  // The units alone, without a count.
  void Units(XSTRING* text, uint32_t count);
  uint64_t GetPosition() const { return position; }
  // True when every byte was written and the buffer is exactly full.
  bool IsComplete() const { return !overflow && position == size; }

 private:
  bool Room(uint64_t count);
  uint8_t* data;
  uint64_t size;
  uint64_t position;
  bool overflow;
};

// Little-endian reads from the file in memory, checked against its length:
// a read past the end gives 0 and marks the cursor failed.
class KXFCURSOR
{
 public:
  KXFCURSOR(const uint8_t* data, uint64_t size, uint64_t position)
      : data(data), size(size), position(position), failed(false)
  {
  }
  // True when count more bytes are there; otherwise marks the cursor failed.
  bool Need(uint64_t count);
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  uint64_t U64();
  int64_t I64() { return static_cast<int64_t>(U64()); }
  float F32();
  double F64();
  bool Skip(uint64_t count);
  // The string encoding into text; false (and failed) when it runs past the
  // end of the file.
  bool Str(XSTRING& text);
  // count units without a count field.
  bool Units(XSTRING& text, uint32_t count);
  bool Failed() const { return failed; }
  uint64_t GetPosition() const { return position; }
  void SetPosition(uint64_t value) { position = value; }

 private:
  const uint8_t* data;
  uint64_t size;
  uint64_t position;
  bool failed;
};

// The base of the section builders: one per section type, writing and
// reading that section.
class KXFSECTIONBUILDER
{
 public:
  KXFSECTIONBUILDER() : versionmajor(0), versionminor(0) {}
  KXFSECTIONBUILDER(const KXFSECTIONBUILDER&) = delete;
  KXFSECTIONBUILDER& operator=(const KXFSECTIONBUILDER&) = delete;
  virtual ~KXFSECTIONBUILDER() = default;

  // A new block for the object (its kind depends on the builder), with its
  // children; null when the block could not be made.
  virtual KXFSECTIONBLOCK* CreateBlock(GRPFILE3DKXF* file, void* object) = 0;
  // Reads the section at data + position and its children; advances
  // position. False when the section is not of this type, is cut short or
  // out of range, or cannot be built.
  virtual bool ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent) = 0;

  uint8_t versionmajor;
  uint8_t versionminor;

 protected:
  // A new block of the type with size bytes, or null (size 0 gives a block
  // without data).
  static KXFSECTIONBLOCK* NewBlock(KXF_SECTION_TYPE type, uint64_t size);
  // True when a section of the type starts at position; otherwise logs the
  // message (with the type byte found for a message holding %d) and gives
  // false.
  static bool CheckType(GRPFILE3DKXF* file, const uint8_t* data, uint64_t position, KXF_SECTION_TYPE type,
                        const XCHAR* message);
  // The end of a sized section: start + size, after checking that the size
  // covers the fields read (cursor position). False with a trace otherwise.
  static bool SectionEnd(GRPFILE3DKXF* file, KXFCURSOR& cursor, uint64_t start, uint64_t size,
                         const XCHAR* section, uint64_t& end);
  // Logs that the section ran past the end of the file; gives false.
  static bool CutShort(GRPFILE3DKXF* file, const XCHAR* section, uint64_t start);
};

class KXFMESH_LAYER_BUILDER;

class GRPFILE3DKXF : public GRPFILE3D
{
 public:
  GRPFILE3DKXF();
  ~GRPFILE3DKXF() override;

  GRPOBJECT* Load(const XCHAR* file) override;
  bool Save(const XCHAR* file) override;
  // Reads a whole file already in memory into the target object (which must
  // be set); null, with everything it added taken back, when the bytes are
  // no complete scene file.
  GRPOBJECT* LoadFromMemory(const uint8_t* buffer, uint64_t size);
  void SetScene(GRPSCENE* newscene) override { scene = newscene; }
  void Ini() override;

  bool RegisterBuilders();
  KXFSECTIONBUILDER* CreateBuilder(KXF_SECTION_TYPE type, uint32_t major, uint32_t minor);
  KXFSECTIONBUILDER* GetBuilder(KXF_SECTION_TYPE type);
  void Clear();
  bool ResolveLinks();
  void Log(int level, const XCHAR* format, ...);
  bool WriteString(XSTRING* string, KXFSECTIONBLOCK* block, uint64_t& position);
  bool ReadString(XSTRING& string, const uint8_t* data, uint64_t& position);

  GRPSCENE* GetScene() { return scene; }
  // The objects a save writes: the scene's, or the target object alone when
  // no scene is given.
  XVECTOR<GRPOBJECT*>* GetSavedObjects() { return &savedobjects; }
  void SetTargetObject(GRPOBJECT* value) { object = value; }
  void SetCurrentElement(GRPELEMENT* element) { currentelement = element; }
  uint64_t GetFileSize() const { return filesize; }

  // ---- Writing ----
  // The id of an object within the file being written: 1, 2, 3... in the
  // order objects are first named. Objects are keyed by their complete
  // address, so one object seen through different bases gets one id.
  template <class T>
  uint32_t Id(T* pointer)
  {
    if constexpr (std::is_base_of_v<GRPNAMED, T>)
      return IdOf(pointer ? dynamic_cast<const void*>(static_cast<GRPNAMED*>(pointer)) : nullptr);
    else
      return IdOf(static_cast<const void*>(pointer));
  }
  uint32_t IdOf(const void* pointer);
  // The id of a node that the object being written saves as a locator (its
  // root among them); 0 (the object's root, for a reader) for any other
  // node.
  uint32_t NodeRef(GRPNODE* node);
  void Register(uint32_t id, KXF_SECTION_TYPE type);
  void AddLink(uint32_t kind, uint32_t sourcetype, uint32_t sourceid, uint32_t targettype, uint32_t targetid);
  // Refuses the save: logs why; the save then writes no file.
  void Refuse(const XCHAR* format, ...);
  // True when value fits the field; otherwise refuses the save naming what.
  bool Fits(uint64_t value, uint64_t maximum, const XCHAR* what);
  bool IsRefused() const { return refused; }
  std::vector<std::pair<int64_t, KXF_SECTION_TYPE>>* GetDictionary() { return &dictionary; }
  XVECTOR<KXFPROPERTY*>* GetLinks() { return &links; }

  // ---- Reading ----
  uint32_t headercounts[5];  // fonts, objects, materials, textures, shaders
  // True when a link of the property list names the id as a cluster's limb.
  bool IsLimb(uint32_t id);
  // Marks the file damaged (a section cut short, out of range or
  // inconsistent), logs why and gives false; a damaged file fails the load.
  bool Damaged(const XCHAR* format, ...);
  bool IsDamaged() const { return damaged; }
  // Progress step of the root's reading.
  void Progress();
  // The root node the object section made for the target object (none
  // when the target had one before the load).
  void SetMadeRoot(GRPNODE* root) { maderoot = root; }
  // Takes, from the links, the id of the locator that the object section of
  // the id names its root (0 for a file written without it).
  void SetObjectRoot(uint32_t objectid);
  // The node a locator of the id is read into when it is the object's root:
  // the root this load made, once; null for any other locator, and for a
  // root when the target object had its own or for the root of a later
  // object of the file. Such a root reads as a new node, which the link
  // naming its parent 0 hangs below the target object's root.
  GRPNODE* TakeRoot(uint32_t id);
  // Keeps a stack that no control took (its id was taken in the object's
  // animation); the file deletes it when it is cleared.
  void KeepStack(GRPANIMATIONSTACK* stack) { keptstacks.Add(stack); }

  XVECTOR<GRPNODE*> nodes;
  XVECTOR<GRPCAMERA*> cameras;
  XVECTOR<GRPLIGHT*> lights;
  XVECTOR<GRPELEMENT*> elements;
  XVECTOR<GRPMESH*> meshes;
  XVECTOR<GRPMATERIAL*> materials;
  XVECTOR<GRPTEXTURE*> textures;
  XVECTOR<GRPSHADERPROGRAM*> programs;
  XVECTOR<GRPANIMATIONCONTROL*> animationcontrols;
  XVECTOR<GRPANIMATIONSTACK*> stacks;
  XVECTOR<GRPANIMATIONLAYER*> layers;
  XVECTOR<GRPANIMATIONNODE*> animationnodes;
  XVECTOR<GRPANIMATIONCURVE*> curves;
  XVECTOR<GRPANIMATIONSTACKMILESTONE*> milestones;
  XVECTOR<GRPDEFORMER*> deformers;
  XVECTOR<GRPSUBDEFORMER*> subdeformers;
  XVECTOR<GRPSKINCLUSTER*> skinclusters;
  XVECTOR<GRPSKINPOSE*> skinposes;
  XVECTOR<GRPUSERDATACONTAINER*> userdata;
  XVECTOR<AI::ANIMATION*> logicanimations;

  uint64_t texturetime;
  uint64_t fonttime;
  uint64_t animationtime;
  XTIMER* GetTimer() { return kxftimer; }

  uint32_t versionmajor;
  uint32_t versionminor;

 private:
  struct SNAPSHOT;
  void TakeSnapshot(SNAPSHOT& snapshot);
  // Takes out of the target object and deletes what a failed load added.
  void TakeBack(SNAPSHOT& snapshot);
  void AttachMeshes(std::vector<std::pair<GRPELEMENT*, GRPMESH*>>& pending);
  void DeleteLooseMeshes();

  XVECTOR<KXF_SECTION_TYPE> registeredtypes;
  XMAP<uint8_t, KXFSECTIONBUILDER*> registry;
  KXFSECTIONBLOCK* lastblock;
  std::vector<std::pair<int64_t, KXF_SECTION_TYPE>> dictionary;
  XVECTOR<KXFPROPERTY*> links;
  XTIMER* kxftimer;
  uint64_t filesize;
  XCHAR* stringbuffer;
  uint32_t stringcapacity;

  XVECTOR<GRPOBJECT*> savedobjects;
  std::unordered_map<const void*, uint32_t> ids;
  uint32_t nextid;
  bool refused;
  bool damaged;
  std::unordered_map<const void*, bool> savednodes;
  GRPOBJECT* savednodesof;
  std::unordered_map<uint32_t, bool> limbids;
  bool limbsindexed;
  XVECTOR<GRPANIMATIONSTACK*> keptstacks;
  GRPNODE* maderoot;
  uint32_t objectrootid;
};
