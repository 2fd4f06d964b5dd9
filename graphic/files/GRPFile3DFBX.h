// Reader of FBX scene files in their text form. The file is read in one
// piece and split into lines; the tokenizer turns the lines into a tree of
// FBXNode records (each with one FBXData value record), and the load walks
// that tree in phases: header, connection lists, object names, objects (one
// reader per kind), object and property links, then the set-up of the
// finished object.
//
// Only triangulated meshes are read. Binary FBX files are refused.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "GRPFile3D.h"
#include "base/XString.h"
#include "base/XVector.h"
#include "graphic/scene/GRPColor.h"
#include "graphic/scene/GRPMatrix.h"
#include "graphic/scene/GRPPoint.h"
#include "graphic/scene/GRPVector.h"

class GRPANIMATIONCURVE;
class GRPANIMATIONLAYER;
class GRPANIMATIONNODE;
class GRPANIMATIONSTACK;
class GRPCAMERA;
class GRPDEFORMER;
class GRPELEMENT;
class GRPLIGHT;
class GRPMATERIAL;
class GRPNODE;
class GRPSKIN;
class GRPSKINCLUSTER;
class GRPSKINLIMB;
class GRPSKINPOSE;
class GRPSUBDEFORMER;
class GRPSUBDEFORMERSHAPE;
class GRPTEXTURE;

// Records kept in the reader's pools.
inline constexpr uint32_t GRPFILE3DFBX_POOLSIZE = 12000;

// The value record of one parsed line.
class FBXData
{
 public:
  FBXData() : flag(0), doubles(nullptr), integers(nullptr) {}
  FBXData(const FBXData&) = delete;
  FBXData& operator=(const FBXData&) = delete;
  ~FBXData() { Reset(); }
  // Empties the texts and frees the arrays (a pool record taken again).
  void Reset();

  XSTRING name;
  XSTRING type;
  XSTRING subType;
  XSTRING label;
  XSTRING value;
  uint8_t flag;
  XVECTOR<double>* doubles;
  XVECTOR<int64_t>* integers;
};

class FBXNode
{
 public:
  FBXNode() : cursor(0), data(nullptr), children(nullptr) {}
  FBXNode(const FBXNode&) = delete;
  FBXNode& operator=(const FBXNode&) = delete;
  ~FBXNode() { delete children; }
  void Reset()
  {
    cursor = 0;
    data = nullptr;
    delete children;
    children = nullptr;
  }

  // Scans of the value text; 0 when it does not start with a number.
  unsigned int GetUInt();
  float GetFloat();
  int64_t GetInt64();
  GRPVECTOR GetVector();
  GRPPOINT GetPoint();
  GRPCOLOR GetColor();
  // The first 16 decimals as the matrix's floats in storage order. A node
  // without 16 values gives the identity and false.
  bool GetMatrix(GRPMATRIX& matrix);

  uint32_t cursor;
  FBXData* data;
  XVECTOR<FBXNode*>* children;
};

// Search predicate for FBXNode trees: Test answers 0 for a match.
class FBXNodePredicate
{
 public:
  virtual ~FBXNodePredicate() = default;
  virtual int Test(FBXNode* node) = 0;
};

// Id-keyed map of the reader: a look-up answers the most recent value of a
// key. With unique keys a second add of a key is refused.
template <typename V>
class FBXMAP
{
 public:
  explicit FBXMAP(bool duplicates = true) : allowduplicates(duplicates) {}
  bool Add(uint64_t key, V value)
  {
    auto found = map.find(key);
    if (found != map.end())
    {
      if (!allowduplicates) return false;
      found->second = value;
    }
    else
      map.emplace(key, value);
    order.push_back(key);
    all.push_back(value);
    return true;
  }
  // Replaces the value of an existing key, adds it otherwise.
  void Set(uint64_t key, V value)
  {
    auto found = map.find(key);
    if (found != map.end())
      found->second = value;
    else
    {
      map.emplace(key, value);
      order.push_back(key);
    }
    all.push_back(value);
  }
  bool Has(uint64_t key) const { return map.find(key) != map.end(); }
  V Get(uint64_t key) const
  {
    auto found = map.find(key);
    return found == map.end() ? V{} : found->second;
  }
  void Remove(uint64_t key) { map.erase(key); }
  bool IsEmpty() const { return map.empty(); }
  uint32_t GetSize() const { return (uint32_t)map.size(); }
  void Clear()
  {
    map.clear();
    order.clear();
    all.clear();
  }
  void SetAllowDuplicates(bool allow) { allowduplicates = allow; }
  // Keys in the order first added (a key may repeat; check Has).
  const std::vector<uint64_t>& Keys() const { return order; }
  const std::unordered_map<uint64_t, V>& Entries() const { return map; }
  // Every value ever added, replaced ones included (may repeat).
  const std::vector<V>& All() const { return all; }

 private:
  bool allowduplicates;
  std::unordered_map<uint64_t, V> map;
  std::vector<uint64_t> order;
  std::vector<V> all;
};

class GRPFILE3DFBX : public GRPFILE3D
{
 public:
  GRPFILE3DFBX();
  // Deletes what the last load made and nobody took.
  ~GRPFILE3DFBX() override;

  GRPOBJECT* Load(const XCHAR* file) override;
  void SetObject(GRPOBJECT* newobject) override { object = newobject; }
  void UpdateProgress() override;
  // Takes back from the target everything this load added and deletes what
  // the load created. The target object itself belongs to the caller.
  void End() override;
  virtual void SkipBlock();

  // The load on a text already in memory (the file's bytes); Load reads the
  // file and calls this.
  GRPOBJECT* LoadBuffer(const char* data, size_t size);

  // Tokenizer.
  bool ParseBlock(FBXNode* parent);
  FBXNode* CreateFBXNode();
  FBXData* CreateFBXData();
  void SkipArray();
  XVECTOR<double>* ReadDoubleArray(unsigned int count);
  XVECTOR<int64_t>* ReadIntegerArray(unsigned int count);
  void ResetIgnoredNames();
  bool IsIgnored(const XSTRING& name);

  static double ParseDouble(const char* text, const char* end, const char** stop = nullptr);
  static int64_t ParseInt64(const char* text, const char* end, const char** stop = nullptr);
  static double ParseDecimal(const char* text, const char* end);

  // Look-ups.
  bool FindNode(const XCHAR* text, int length, FBXNode** out);
  bool FindNodeRecursive(const XCHAR* text, int length, FBXNode* start, FBXNode** out, bool ignorecase = false);
  bool FindChild(const XCHAR* text, int length, FBXNode* node, FBXNode** out, bool ignorecase = false);
  bool FindNodeIf(FBXNode* start, FBXNodePredicate* predicate, FBXNode** out);
  // Same searches with a terminated text.
  bool Find(const XCHAR* text, FBXNode* start, FBXNode** out, bool ignorecase = false);
  bool Child(const XCHAR* text, FBXNode* node, FBXNode** out, bool ignorecase = false);
  void DumpNode(FBXNode* node, unsigned int depth);
  static void DeleteNode(FBXNode* node);

  // Phases.
  GRPOBJECT* Process();
  bool ProcessHeaders();
  bool ProcessProperties();
  bool ProcessNames();
  bool ProcessObjects();
  bool ProcessGlobalSettings();
  bool ProcessObjectLinks();
  bool ProcessPropertyLinks();
  int GetObjectKind(uint64_t id);
  bool HasObjectLink(uint64_t id);

  // Per-kind readers.
  bool LoadModelNode(uint64_t id, FBXNode* node);
  bool LoadModelProperties(uint64_t id, FBXNode* node, GRPNODE* target);
  static int GetChannelCode(const XSTRING& name);
  static int GetCurveType(const XSTRING& name);
  bool Setup(GRPOBJECT* target);
  bool LoadGeometryNode(uint64_t id, FBXNode* node);
  bool LoadMorpherShapeNode(uint64_t id, FBXNode* node);
  bool LoadMaterial(uint64_t id, FBXNode* node);
  bool LoadTexture(uint64_t id, FBXNode* node);
  bool LoadNodeAttribute(uint64_t id, FBXNode* node);
  bool LoadNodeAttributeCamera(uint64_t id, FBXNode* node);
  bool LoadNodeAttributeLight(uint64_t id, FBXNode* node);
  // The aim node of a spot light: made in the target, parented to the light.
  bool CreateAimNode(GRPLIGHT* light);
  bool LoadNodeAttributeLimb(uint64_t id, FBXNode* node);
  bool LoadAnimationStackNode(uint64_t id, FBXNode* node);
  bool LoadAnimationLayerNode(uint64_t id, FBXNode* node);
  bool LoadAnimationNode(uint64_t id, FBXNode* node);
  bool LoadAnimationCurve(uint64_t id, FBXNode* node);
  bool LoadDeformer(uint64_t id, FBXNode* node);
  bool LoadSubdeformer(uint64_t id, FBXNode* node);
  bool LoadSkinDeformer(uint64_t id, FBXNode* node);
  bool LoadSkinCluster(uint64_t id, FBXNode* node);
  bool LoadSkinPose(uint64_t id, FBXNode* node);

  // State a test may read.
  int GetMode() const { return mode; }
  FBXNode* GetRoot() { return root; }
  uint64_t GetNodeCount() const { return nodecounter; }
  uint64_t GetDataCount() const { return datacounter; }
  int64_t GetTimeMode() const { return timemode; }
  float GetUnitScaleFactor() const { return unitscalefactor; }
  XSTRING* GetDefaultCamera() { return &defaultcamera; }

  // Maps (id -> object), as the phases fill them.
  FBXMAP<XSTRING*> idLabels{false};
  FBXMAP<XSTRING*> objectNames{false};
  FBXMAP<int64_t> objectKinds;
  std::vector<std::pair<uint64_t, uint64_t>> objectLinks;
  std::vector<std::pair<uint64_t, uint64_t>> propertyLinks;
  std::vector<XSTRING*> propertyLinkNames;
  FBXMAP<GRPELEMENT*> elements;
  FBXMAP<GRPMATERIAL*> materials;
  FBXMAP<GRPTEXTURE*> textures;
  FBXMAP<uint64_t> attributeLinks;
  FBXMAP<GRPCAMERA*> cameras;
  FBXMAP<GRPCAMERA*> cameraAttributes;
  FBXMAP<GRPLIGHT*> lights;
  FBXMAP<GRPLIGHT*> lightAttributes;
  FBXMAP<GRPNODE*> locators;
  FBXMAP<GRPNODE*> meshModels;
  FBXMAP<GRPDEFORMER*> deformers;
  FBXMAP<GRPSUBDEFORMER*> subdeformers;
  FBXMAP<GRPSUBDEFORMERSHAPE*> subdeformerShapes;
  FBXMAP<GRPSKINLIMB*> limbs;
  FBXMAP<GRPSKINCLUSTER*> skinClusters;
  FBXMAP<GRPSKINPOSE*> skinPoses;
  FBXMAP<GRPSKIN*> skins;
  FBXMAP<GRPSKINLIMB*> limbAttributes;
  FBXMAP<GRPNODE*> roots;
  FBXMAP<GRPANIMATIONSTACK*> animationStacks;
  FBXMAP<GRPANIMATIONLAYER*> animationLayers;
  FBXMAP<GRPANIMATIONCURVE*> animationCurves;
  FBXMAP<GRPANIMATIONNODE*> animationNodes;
  // Curves whose segments the connection phase built (for their time
  // window): their keys do not change after, so the set-up phase does not
  // build them a second time.
  std::unordered_set<GRPANIMATIONCURVE*> builtCurves;

 private:
  void Reset();
  // Releases every object this load created that nobody holds.
  void ReleaseCreated(bool failed);
  void Fail(const XCHAR* text);
  void MapPoint(double x, double y, double z, float out[3]) const;
  void MapPoint(const GRPPOINT& in, float out[3]) const;
  GRPNODE* ModelOfKind(int kind, uint64_t id);
  const char* LineStart(int index) const { return text.data() + lines[(size_t)index].first; }
  const char* LineEnd(int index) const { return text.data() + lines[(size_t)index].second; }
  bool NextLine();
  static void SetField(XSTRING& field, const char* begin, const char* end);
  bool TakeRecords(FBXNode*& node, FBXData*& data);
  template <typename T, typename P>
  XVECTOR<T>* ReadArray(unsigned int count, P parse);

  // Pools.
  FBXNode* nodepool;
  FBXData* datapool;
  uint64_t nodecounter;
  uint64_t datacounter;
  XVECTOR<FBXNode*> nodeoverflow;
  XVECTOR<FBXData*> dataoverflow;

  // Tokenizer state: the file's bytes and its non-empty lines as ranges.
  std::string text;
  std::vector<std::pair<size_t, size_t>> lines;
  int currentline;
  int nlines;
  uint64_t parseblockcalls;
  int depth;
  FBXNode* root;
  XVECTOR<XSTRING*> ignoredNames;
  // Index of the last ignored-name match: per reader, so that loads on
  // different threads share nothing.
  uint32_t ignoredindex;
  // Set when the text breaks the grammar in a way that makes the content
  // unreliable (an array shorter than its count).
  bool parseerror;
  // Set by a reader whose object holds data that cannot be right (a matrix
  // with fewer than 16 values): the load fails.
  bool contentbroken;
  // Geometries skipped because the target already has their element.
  std::vector<uint64_t> skippedgeometries;
  bool IsSkippedGeometry(uint64_t id) const;

  // Document settings.
  int mode;
  int upaxis, upsign, frontaxis, frontsign, coordaxis, coordsign;
  int64_t timemode;
  int64_t timeprotocol;
  int customframerate;
  float unitscalefactor;
  XSTRING defaultcamera;
  FBXNode* connectionsnode;
  FBXNode* objectsnode;
  int progressphase;
  int objectsprocessed;
  int linksprocessed;
  int nobjects;

  // What this load created and what it added to the target, for the
  // clean-up of a failed load and for the destructor.
  std::vector<GRPNODE*> creatednodes;
  std::vector<GRPELEMENT*> createdelements;
  uint32_t savedelements, savednodes, savedcameras, savedlights;
  bool createdcontrol;
  bool loaded;
};
