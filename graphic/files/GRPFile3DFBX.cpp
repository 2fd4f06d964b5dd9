// The FBX reader's document layer: the load, its phases, the objects
// dispatch, the model nodes, the set-up of the finished object, progress and
// the release of what a load made.
#include "GRPFile3DFBX.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"
#include "base/XPath.h"
#include "base/XTimer.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationCurve.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationNode.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPRenderServices.h"
#include "graphic/scene/GRPSkin.h"
#include "graphic/scene/XLoader.h"

// The id text of a record as a 64-bit integer ("%lld").
int64_t FBXID(const XSTRING& text)
{
  // Copies at most 31 characters of the id text into an ASCII buffer, each code of 128 or more
  // becoming '?'. It then skips leading blanks and one '+' before ParseInt64 reads up to the
  // copied end, so for " +42" the parsed text is "42" and the result is 42.
  char buffer[32];
  int n = 0;
  const XCHAR* t = text.Get();
  while (t[n] && n < 31)
  {
    buffer[n] = (char)(t[n] < 128 ? t[n] : '?');
    n++;
  }
  buffer[n] = 0;
  const char* p = buffer;
  while (*p == ' ' || *p == '\t') p++;
  if (*p == '+') p++;
  return GRPFILE3DFBX::ParseInt64(p, buffer + n);
}

// Both pools are allocated once with GRPFILE3DFBX_POOLSIZE entries and live until the destructor;
// each load reuses them from index zero after Reset sets the counters back.
GRPFILE3DFBX::GRPFILE3DFBX()
    : nodepool(new FBXNode[GRPFILE3DFBX_POOLSIZE]),
      datapool(new FBXData[GRPFILE3DFBX_POOLSIZE]),
      nodecounter(0),
      datacounter(0),
      currentline(0),
      nlines(0),
      parseblockcalls(0),
      depth(0),
      root(nullptr),
      ignoredindex(0),
      parseerror(false),
      contentbroken(false),
      mode(0),
      timemode(0),
      timeprotocol(0),
      customframerate(0),
      unitscalefactor(1.0f),
      connectionsnode(nullptr),
      objectsnode(nullptr),
      progressphase(0),
      objectsprocessed(0),
      linksprocessed(0),
      nobjects(0),
      savedelements(0),
      savednodes(0),
      savedcameras(0),
      savedlights(0),
      createdcontrol(false),
      loaded(false)
{
  // Duplicates are allowed so that every pointer added to an overflow list is stored.
  nodeoverflow.SetAllowDuplicates(true);
  dataoverflow.SetAllowDuplicates(true);
  ResetIgnoredNames();
  // Reset puts counters, flags and axis defaults in place, so a reader that never loads still has
  // a coherent state.
  Reset();
}

GRPFILE3DFBX::~GRPFILE3DFBX()
{
  // Every load lets go of what it made before it returns: the target may be
  // gone by now and is not touched.
  ignoredNames.DeleteContents();
  ignoredNames.DeleteAll();
  // Each overflow entry is deleted one by one before DeleteAll empties the list, and the pools go
  // with delete[] to match their new[] in the constructor.
  for (uint32_t c = 0; c < nodeoverflow.GetSize(); c++) delete nodeoverflow.GetUnchecked(c);
  nodeoverflow.DeleteAll();
  for (uint32_t c = 0; c < dataoverflow.GetSize(); c++) delete dataoverflow.GetUnchecked(c);
  dataoverflow.DeleteAll();
  delete[] nodepool;
  delete[] datapool;
}

void GRPFILE3DFBX::Reset()
{
  // Counters go back to zero so the next load refills the pools from their first entry; entries
  // beyond a pool live in the overflow lists, whose entries are deleted here one by one.
  nodecounter = 0;
  datacounter = 0;
  for (uint32_t c = 0; c < nodeoverflow.GetSize(); c++) delete nodeoverflow.GetUnchecked(c);
  nodeoverflow.DeleteAll();
  for (uint32_t c = 0; c < dataoverflow.GetSize(); c++) delete dataoverflow.GetUnchecked(c);
  dataoverflow.DeleteAll();
  // Parse state is cleared so a new ParseBlock starts at the first line with no error left over
  // from an earlier load.
  nlines = 0;
  currentline = 0;
  depth = 0;
  parseerror = false;
  contentbroken = false;
  skippedgeometries.clear();
  builtCurves.clear();
  // The tree pointers are nulled because they pointed into the pools just recycled.
  root = nullptr;
  connectionsnode = nullptr;
  objectsnode = nullptr;
  // The default axes are Y up, Z front and X coordinate, all positive, and with them MapPoint
  // returns (x, y, z) unchanged.
  upaxis = 1;
  upsign = 1;
  frontaxis = 2;
  frontsign = 1;
  coordaxis = 0;
  coordsign = 1;
  objectKinds.Clear();
}

void GRPFILE3DFBX::Fail(const XCHAR* message)
{
  // Prints only with verbose bit 0x01 set; the message is a format whose %s receives the file
  // path, as the phase failure texts in Process expect.
  if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, message, path.Get());
}

void GRPFILE3DFBX::MapPoint(double x, double y, double z, float out[3]) const
{
  // Output x takes the coordinate axis, y the up axis and z the front axis, each multiplied by its
  // sign, and an axis outside 0..2 gives 0. With upaxis 2, frontaxis 1 and coordaxis 0, all signs
  // 1, the point (1, 2, 3) becomes (1, 3, 2).
  const double v[3] = {x, y, z};
  auto pick = [&v](int axis) { return (axis >= 0 && axis < 3) ? v[axis] : 0.0; };
  out[0] = (float)(coordsign * pick(coordaxis));
  out[1] = (float)(upsign * pick(upaxis));
  out[2] = (float)(frontsign * pick(frontaxis));
}

void GRPFILE3DFBX::MapPoint(const GRPPOINT& in, float out[3]) const { MapPoint(in.x, in.y, in.z, out); }

// ---- Load ----------------------------------------------------------------------

GRPOBJECT* GRPFILE3DFBX::Load(const XCHAR* file)
{
  // A null name is stored as an empty path; only the file name with its extension is used in the
  // messages.
  path.Set(file ? file : u"");
  XPATH xpath;
  xpath = path.Get();
  XSTRING name;
  xpath.GetNamefileExt(name);

  // Without a factory there is no handle, and the load fails like an unopenable file; a handle
  // that was made is deleted on that path too.
  XFILE* handle = xfactory ? xfactory->Create_File() : nullptr;
  if (!handle || !handle->Open(path.Get(), true))
  {
    XTRACE_PRINTCOLOR(0x84, u"\t\tUnable to open FBX file : %s", name.Get());
    if (handle) xfactory->Delete_File(handle);
    return nullptr;
  }
  if (verbose & 0x40) XTRACE_PRINTCOLOR(0x80, u"Reading FBX File %s", name.Get());

  std::string bytes;
  // The whole file is read into memory at once, and a size of zero or less or a failed Read fails
  // the load.
  const int size = handle->GetSize();
  bool ok = size > 0;
  if (ok)
  {
    bytes.resize((size_t)size);
    ok = handle->Read(reinterpret_cast<uint8_t*>(bytes.data()), size);
  }
  // The handle is closed and deleted on both outcomes before the result is checked, so no path
  // keeps it.
  handle->Close();
  xfactory->Delete_File(handle);
  if (!ok)
  {
    if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"Unable to open File");
    return nullptr;
  }
  // LoadBuffer copies the bytes into text, so this local string may go when Load returns.
  return LoadBuffer(bytes.data(), bytes.size());
}

GRPOBJECT* GRPFILE3DFBX::LoadBuffer(const char* data, size_t size)
{
  // Reset runs first, so pool counters, overflow entries and the tree of any earlier load are
  // dropped even when the checks below reject the buffer.
  Reset();
  if (timer) timer->Reset();

  // object is the target the caller must set beforehand; models, cameras and lights are added to
  // it.
  if (!object)
  {
    if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error, no target object");
    return nullptr;
  }

  // The binary signature is compared over its 18 characters without the terminating zero; a
  // shorter buffer can't hold it and goes on to the text checks.
  static const char binary[] = "Kaydara FBX Binary";
  if (size >= sizeof(binary) - 1 && !memcmp(data, binary, sizeof(binary) - 1))
  {
    XTRACE_PRINTCOLOR(0x84, u"FBX: Error, binary FBX files are not supported: %s", path.Get());
    return nullptr;
  }
  // Any zero byte marks the data as not text and rejects it, which also catches binary data
  // without the signature.
  if (size && memchr(data, 0, size))
  {
    XTRACE_PRINTCOLOR(0x84, u"FBX: Error, %s is not an FBX text file", path.Get());
    return nullptr;
  }

  // The text and its non-empty lines; a trailing carriage return is dropped.
  text.assign(data, size);
  // Each entry of lines is a (begin, end) pair of offsets into text, so text must stay unchanged
  // while lines is used, and both are cleared together on every exit. For "a\r\n\r\nb" the lines
  // are (0,1) and (5,6), because the middle line holds only a carriage return and is dropped.
  lines.clear();
  size_t start = 0;
  // A UTF-8 byte order mark is skipped so that the first line starts at the first real character.
  if (text.size() >= 3 && (uint8_t)text[0] == 0xEF && (uint8_t)text[1] == 0xBB && (uint8_t)text[2] == 0xBF) start = 3;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t last = end;
    while (last > start && text[last - 1] == '\r') last--;
    if (last > start) lines.emplace_back(start, last);
    start = end + 1;
  }
  // The count must fit in the int nlines, so above 0x7FFFFFF0 lines the load stops before anything
  // is created.
  if (lines.size() > 0x7FFFFFF0u)
  {
    XTRACE_PRINTCOLOR(0x84, u"FBX: Error, %s has too many lines", path.Get());
    return nullptr;
  }
  nlines = (int)lines.size();
  currentline = 0;

  // The caller's object as it was: a failed load takes back what it added.
  savedelements = object->GetElements()->GetSize();
  savednodes = object->GetNodes()->GetSize();
  savedcameras = object->GetCameras()->GetSize();
  savedlights = object->GetLights()->GetSize();
  // createdcontrol and loaded start false so ReleaseCreated reacts only to what this load does.
  createdcontrol = false;
  loaded = false;

  // ParseBlock fills root with the top-level records, which the phases then look up with Find and
  // Child.
  root = CreateFBXNode();
  if (!root) return nullptr;

  // Duplicates are allowed, so an id may be added to objectKinds more than once, as the Light
  // branch of ProcessObjects does.
  objectKinds.SetAllowDuplicates(true);
  ResetIgnoredNames();
  // The record names added to ignoredNames depend on loadflags. Without either bit of 0x03
  // geometry is left out, without 0x04 materials, textures and videos are left out, and without
  // 0x08 the animation records are left out. A name that can't be allocated is not added, and one
  // that Add refuses is deleted at once.
  if (!(loadflags & 0x03))
  {
    XSTRING* t = new (std::nothrow) XSTRING(u"Geometry");
    if (t && !ignoredNames.Add(t)) delete t;
  }
  if (!(loadflags & 0x04))
  {
    for (const XCHAR* n : {u"Material", u"Texture", u"Video"})
    {
      XSTRING* t = new (std::nothrow) XSTRING(n);
      if (t && !ignoredNames.Add(t)) delete t;
    }
  }
  if (!(loadflags & 0x08))
  {
    for (const XCHAR* n : {u"AnimationStack", u"AnimationCurveNode", u"AnimationCurve", u"AnimationLayer"})
    {
      XSTRING* t = new (std::nothrow) XSTRING(n);
      if (t && !ignoredNames.Add(t)) delete t;
    }
  }

  // Phase 1 makes UpdateProgress count lines while the text is parsed.
  progressphase = 1;
  ParseBlock(root);
  // End releases through ReleaseCreated(true), which truncates the target back to the saved sizes;
  // text and lines are then emptied because their offsets are of no further use.
  if (parseerror)
  {
    XTRACE_PRINTCOLOR(0x84, u"FBX: Error, %s is cut or malformed", path.Get());
    End();
    text.clear();
    lines.clear();
    return nullptr;
  }

  if (!Process())
  {
    End();
    text.clear();
    lines.clear();
    return nullptr;
  }
  if (!Setup(object))
  {
    XTRACE_PRINTCOLOR(0x84, u"FBX Failed during setup phase");
    End();
    text.clear();
    lines.clear();
    return nullptr;
  }
  // loaded is set before the release; with failed false nothing is cut from the target, and only
  // the objects it doesn't hold are deleted.
  loaded = true;
  // Everything is linked: what the object does not hold is released now.
  ReleaseCreated(false);

  if (verbose & 0x40)
    XTRACE_PRINTCOLOR(0x83, u"******* FBX loaded in %llu    nodes:%d,datas:%d",
                      (unsigned long long)(timer ? timer->GetMeasureMilliSeconds() : 0), (int)nodecounter,
                      (int)datacounter);
  // On success the buffers are also shrunk to give their memory back, while the failure paths
  // above only clear them.
  text.clear();
  text.shrink_to_fit();
  lines.clear();
  lines.shrink_to_fit();
  return object;
}

// ---- Phases --------------------------------------------------------------------

GRPOBJECT* GRPFILE3DFBX::Process()
{
  // When geometry is loaded (either bit of 0x03) and the target has no root node, one named
  // RootObject is made. It is listed in creatednodes so that a failed load deletes it and unsets
  // it from the target.
  if ((loadflags & 0x03) && !object->GetNode())
  {
    GRPNODE* rootnode = object->CreateNode();
    if (!rootnode) return nullptr;
    creatednodes.push_back(rootnode);
    object->SetNode(rootnode);
    rootnode->SetName(u"RootObject");
  }

  struct PHASE
  {
    const XCHAR* announce;
    bool (GRPFILE3DFBX::*run)();
    const XCHAR* failure;
  };
  // The phases run in this order, each relying on the ones before. Properties finds the
  // Connections block and splits its links, Names finds Objects and maps ids to labels, and
  // Objects reads them. The first phase to fail prints its text, whose %s gets the path, and the
  // load stops.
  static const PHASE phases[] = {
      {u"processing Dictionary : Headers", &GRPFILE3DFBX::ProcessHeaders, u"\tFBX: Error loading header data %s!"},
      {u"processing Dictionary : Properties", &GRPFILE3DFBX::ProcessProperties, u"\tFBX: Error loading connections %s!"},
      {u"processing Dictionary : Names", &GRPFILE3DFBX::ProcessNames, u"\tFBX: Error loading model names %s!"},
      {u"processing Dictionary : Objects", &GRPFILE3DFBX::ProcessObjects, u"\tFBX: Error loading data on File %s!"},
  };
  for (const PHASE& phase : phases)
  {
    if (verbose & 0x40) XTRACE_PRINTCOLOR(0x80, phase.announce);
    if (!(this->*phase.run)())
    {
      Fail(phase.failure);
      return nullptr;
    }
  }

  if (verbose & 0x40) XTRACE_PRINTCOLOR(0x80, u"processing Dictionary : Connections");
  // Connections are resolved only after every object has been dispatched, so a link may name an
  // object that appears anywhere in the Objects block.
  if (!ProcessObjectLinks()) return nullptr;
  if (verbose & 0x40) XTRACE_PRINTCOLOR(0x80, u"processing Dictionary : Properties");
  if (!ProcessPropertyLinks()) return nullptr;
  if (verbose & 0x40) XTRACE_PRINTCOLOR(0x80, u"...Connections Finished!");

  // A control is created only when the file has stacks, the target has no control and animation is
  // loaded (bit 0x08); createdcontrol lets a failed load take it off the target again.
  GRPANIMATIONCONTROL* control = object->GetAnimationControl();
  if (!animationStacks.IsEmpty() && !control && (loadflags & 0x08))
  {
    // The object gets the control that holds the file's stack.
    control = new (std::nothrow) GRPANIMATIONCONTROL();
    if (control)
    {
      object->SetAnimationControl(control);
      createdcontrol = true;
    }
  }
  // Only the first non-null stack in key order is offered, under the id animationstackid. The loop
  // breaks after it whether or not AddStack accepted it, and the time mode and protocol are set
  // only when it does.
  if (!animationStacks.IsEmpty() && control)
  {
    for (uint64_t id : animationStacks.Keys())
    {
      GRPANIMATIONSTACK* stack = animationStacks.Get(id);
      if (!stack) continue;
      if (control->AddStack(stack, (unsigned int)animationstackid))
      {
        control->SetTimeMode((int)(uint32_t)timemode);
        control->SetTimeProtocol((int)(uint32_t)timeprotocol);
      }
      break;
    }
  }

  // Pivot matrices are built for every node of the target, including those it held before this
  // load, and only then is each node marked dirty, walking the list from its end.
  XVECTOR<GRPNODE*>* nodes = object->GetNodes();
  for (uint32_t c = 0; c < nodes->GetSize(); c++)
    if (GRPNODE* node = nodes->Get(c)) node->BuildPivotMatrices();
  for (uint32_t c = nodes->GetSize(); c > 0; c--)
    if (GRPNODE* node = nodes->Get(c - 1)) node->SetDirty(true);
  return object;
}

bool GRPFILE3DFBX::ProcessHeaders()
{
  // Both records are required, so a file without FBXHeaderExtension, or without the application
  // name under it, fails the first phase.
  FBXNode* header = nullptr;
  if (!Find(u"FBXHeaderExtension", root, &header)) return false;
  FBXNode* application = nullptr;
  if (!Find(u"Original|ApplicationName", header, &application)) return false;
  // mode is 1 for an exact "Maya", 2 for an exact "3ds Max" and 0 otherwise; Compare returns 0 on
  // equality.
  mode = 0;
  if (!application->data->value.Compare(u"Maya"))
  {
    mode = 1;
    if (verbose & 0x40) XTRACE_PRINTCOLOR(0x80, u"FBX mode: Maya");
  }
  else if (!application->data->value.Compare(u"3ds Max"))
  {
    mode = 2;
    if (verbose & 0x40) XTRACE_PRINTCOLOR(0x80, u"FBX mode: 3DS Max");
  }
  return true;
}

bool GRPFILE3DFBX::ProcessProperties()
{
  // A Child result of root itself means no Connections block was found, and the member is nulled
  // so that nothing later uses it.
  if (!Child(u"Connections", root, &connectionsnode) || connectionsnode == root)
  {
    connectionsnode = nullptr;
    if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error no Connections Node");
    return false;
  }
  if (!connectionsnode->children || !connectionsnode->children->GetSize())
  {
    if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error no Connections on File %s!", path.Get());
    return false;
  }
  for (uint32_t c = 0; c < connectionsnode->children->GetSize(); c++)
  {
    FBXNode* link = connectionsnode->children->GetUnchecked(c);
    if (!link || !link->data) continue;
    const uint64_t source = (uint64_t)FBXID(link->data->value);
    const uint64_t destination = (uint64_t)FBXID(link->data->label);
    const XSTRING& kind = link->data->name;
    // Each link record carries the source id in value and the destination id in label. A kind
    // whose second character is 'O', as in "OO", makes an object link, and any other kind, as in
    // "OP" or a kind shorter than two characters, makes a property link. A property link keeps its
    // property name by pointer into the parsed record, so the name is valid only while the pool
    // nodes are.
    if (kind.GetSize() >= 2 && kind.Get()[1] == u'O')
      objectLinks.emplace_back(source, destination);
    else
    {
      propertyLinks.emplace_back(source, destination);
      propertyLinkNames.push_back(&link->data->type);
    }
  }
  return true;
}

bool GRPFILE3DFBX::ProcessNames()
{
  // The same not-found rule as for Connections applies: a Child result of root counts as missing.
  if (!Child(u"Objects", root, &objectsnode) || objectsnode == root)
  {
    objectsnode = nullptr;
    if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error, No Objects Node in File");
    return false;
  }
  // An Objects block with no children passes here, and ProcessObjects then rejects it.
  if (!objectsnode->children) return true;
  for (uint32_t c = 0; c < objectsnode->children->GetSize(); c++)
  {
    FBXNode* child = objectsnode->children->GetUnchecked(c);
    if (!child || !child->data) continue;
    // Ids map to a pointer to the record's label, not a copy, so objectNames is valid only while
    // the parsed records live.
    objectNames.Add((uint64_t)FBXID(child->data->value), &child->data->label);
  }
  return true;
}

bool GRPFILE3DFBX::ProcessGlobalSettings()
{
  FBXNode* settings = nullptr;
  // GlobalSettings and each axis entry must be present or this returns false. ProcessObjects calls
  // it without checking that result, so the axis defaults from Reset stay in force either way.
  if (!Find(u"GlobalSettings", root, &settings)) return false;
  static const XCHAR* const axes[] = {u"UpAxis", u"UpAxisSign", u"FrontAxis", u"FrontAxisSign", u"CoordAxis", u"CoordAxisSign"};
  for (const XCHAR* name : axes)
  {
    FBXNode* node = nullptr;
    // Read, but the axis members keep their defaults.
    if (!Find(name, settings, &node)) return false;
  }
  FBXNode* node = nullptr;
  // UnitScaleFactor is required as well; the later entries are optional and leave their members as
  // they were when absent.
  if (!Find(u"UnitScaleFactor", settings, &node)) return false;
  unitscalefactor = node->GetFloat();
  Find(u"OriginalUnitScaleFactor", settings, &node);
  if (Find(u"TimeMode", settings, &node)) timemode = node->GetInt64();
  if (Find(u"TimeProtocol", settings, &node)) timeprotocol = node->GetInt64();
  if (Find(u"CustomFrameRate", settings, &node)) customframerate = (int)node->GetUInt();
  // Setup uses this name to look for a camera named "Model::" followed by it.
  if (Find(u"DefaultCamera", settings, &node)) defaultcamera.Set(node->data->value);
  return true;
}

int GRPFILE3DFBX::GetObjectKind(uint64_t id) { return (int)objectKinds.Get(id); }

bool GRPFILE3DFBX::HasObjectLink(uint64_t id)
{
  // Linear scan of the object links by source id; its cost grows with the number of connections.
  for (auto& link : objectLinks)
    if (link.first == id) return true;
  return false;
}

bool GRPFILE3DFBX::ProcessObjects()
{
  ProcessGlobalSettings();
  // Settings are read first so the unit scale and time values are in place before any object is
  // loaded.
  if (!objectsnode || !objectsnode->children || !objectsnode->children->GetSize())
  {
    if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error, No Objects Node in File");
    return false;
  }
  // Phase 2 makes UpdateProgress step by 50/nobjects per object, so with 200 children each step is
  // 0.25.
  progressphase = 2;
  objectsprocessed = 0;
  nobjects = (int)objectsnode->children->GetSize();

  // ok logs progress under bit 0x10. bad logs under bit 0x01 and returns false, so "return
  // bad(...)" ends the whole phase. Both print only the low 32 bits of the id through %u.
  auto ok = [this](const XCHAR* text, uint64_t id) {
    if (verbose & 0x10) XTRACE_PRINTCOLOR(0x81, text, (unsigned int)id);
  };
  auto bad = [this](const XCHAR* text, uint64_t id) {
    if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, text, (unsigned int)id);
    return false;
  };

  for (uint32_t c = 0; c < objectsnode->children->GetSize(); c++)
  {
    FBXNode* node = objectsnode->children->GetUnchecked(c);
    // The count and progress advance before a null or data-less child is skipped, so the phase
    // always reaches its full share.
    objectsprocessed++;
    UpdateProgress();
    if (!node || !node->data) continue;
    // A task that has been ended stops the load between objects.
    if (task && task->IsEnd())
    {
      if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: load of %s stopped", path.Get());
      return false;
    }
    const uint64_t id = (uint64_t)FBXID(node->data->value);
    const XSTRING& name = node->data->name;
    const XSTRING& sub = node->data->subType;
    const XSTRING& label = node->data->label;

    // A failed curve aborts the phase. A failed AnimationCurveNode instead falls through every
    // other branch to the unrecognized-type warning and is only skipped.
    if (!name.Compare(u"AnimationCurve"))
    {
      if (!LoadAnimationCurve(id, node)) return bad(u"FBX: Error loading Animation Curve %u", id);
      objectKinds.Add(id, 17);
      ok(u"Processed AnimationCurve %u", id);
    }
    else if (!name.Compare(u"AnimationCurveNode") && LoadAnimationNode(id, node))
    {
      objectKinds.Add(id, 16);
      ok(u"Processed AnimationCurveNode %u", id);
    }
    else if (!name.Compare(u"Model"))
    {
      // The kind is recorded before LoadModelNode, which reads it back to pick the map that holds
      // the node. A node the target already has under this label is only mapped, neither reloaded
      // nor recorded as created.
      if (!sub.Compare(u"Mesh"))
      {
        objectKinds.Add(id, 3);
        GRPNODE* existing = object->FindNode(label.Get());
        if (existing)
        {
          meshModels.Add(id, existing);
          ok(u"Processed Model %u", id);
          continue;
        }
        // A new node goes into creatednodes before it is loaded, so a failed load still finds it
        // and deletes it.
        GRPNODE* model = new (std::nothrow) GRPNODE();
        if (!model) return bad(u"FBX: Error loading model %u", id);
        creatednodes.push_back(model);
        model->SetName(label.Get());
        meshModels.Add(id, model);
        if (!LoadModelNode(id, node)) return bad(u"FBX: Error loading model %u", id);
        ok(u"Processed Model %u", id);
      }
      else if (!sub.Compare(u"Camera"))
      {
        objectKinds.Add(id, 4);
        GRPCAMERA* existing = object->FindCamera(label.Get());
        if (existing)
        {
          cameras.Add(id, existing);
          ok(u"Processed Camera %u", id);
          continue;
        }
        GRPCAMERA* camera = new (std::nothrow) GRPCAMERA();
        if (!camera) return bad(u"FBX: Error loading Camera node %u", id);
        creatednodes.push_back(camera);
        camera->SetName(label.Get());
        cameras.Add(id, camera);
        if (!LoadModelNode(id, node)) return bad(u"FBX: Error loading Camera node %u", id);
        // With bit 0x10 the camera also joins the target's camera list; otherwise the target holds
        // it only through its node list, where LoadModelProperties put it.
        if (loadflags & 0x10) object->GetCameras()->Add(camera);
        ok(u"Processed Camera %u", id);
      }
      else if (!sub.Compare(u"Light"))
      {
        objectKinds.Add(id, 5);
        GRPLIGHT* existing = object->FindLight(label.Get());
        if (existing)
        {
          lights.Add(id, existing);
          ok(u"Processed Light %u", id);
          continue;
        }
        GRPLIGHT* light = new (std::nothrow) GRPLIGHT();
        if (!light) return false;
        creatednodes.push_back(light);
        light->SetName(label.Get());
        lights.Add(id, light);
        objectKinds.Add(id, 5);
        if (!LoadModelNode(id, node)) return false;
        if (loadflags & 0x10) object->GetLights()->Add(light);
        ok(u"Processed Light %u", id);
      }
      else if (!sub.Compare(u"LimbNode"))
      {
        // Limbs are never matched against existing nodes: each LimbNode record makes a new
        // GRPSKINLIMB, which is recorded as kind 24 before loading.
        GRPSKINLIMB* limb = new (std::nothrow) GRPSKINLIMB();
        if (!limb) return bad(u"FBX: Error loading limb node %u", id);
        creatednodes.push_back(limb);
        limb->SetName(label.Get());
        limbs.Add(id, limb);
        objectKinds.Add(id, 24);
        if (!LoadModelNode(id, node)) return bad(u"FBX: Error loading limb node %u", id);
        ok(u"Processed Limbnode %u", id);
      }
      else if (!sub.Compare(u"Root") || !sub.Compare(u"Null"))
      {
        // Root and Null both become plain locator nodes; kind 26 marks a Root, which is also
        // entered in roots.
        const bool isroot = !sub.Compare(u"Root");
        objectKinds.Add(id, isroot ? 26 : 2);
        GRPNODE* existing = object->FindNode(label.Get());
        if (existing)
        {
          locators.Add(id, existing);
          if (isroot) roots.Add(id, existing);
          ok(u"Processed Locator %u", id);
          continue;
        }
        GRPNODE* locator = new (std::nothrow) GRPNODE();
        if (!locator) return bad(u"FBX: Error loading Null Node %u", id);
        creatednodes.push_back(locator);
        locator->SetName(label.Get());
        locators.Add(id, locator);
        if (isroot) roots.Add(id, locator);
        if (!LoadModelNode(id, node)) return bad(u"FBX: Error loading Null Node %u", id);
        ok(u"Processed Locator %u", id);
      }
    }
    else if (!name.Compare(u"Geometry"))
    {
      // Only Mesh and Shape geometries are loaded; NurbsSurface fails the phase, and any other
      // subtype is passed over without a message.
      if (!sub.Compare(u"Mesh"))
      {
        if (!LoadGeometryNode(id, node)) return bad(u"FBX: Error loading geometry %u", id);
        objectKinds.Add(id, 11);
        ok(u"Processed Mesh Geometry %u", id);
      }
      else if (!sub.Compare(u"Shape"))
      {
        if (!LoadMorpherShapeNode(id, node)) return bad(u"FBX: Error loading geometry morph shape %u", id);
        objectKinds.Add(id, 23);
        ok(u"Processed Morph Geometry %u", id);
      }
      else if (!sub.Compare(u"NurbsSurface"))
        return bad(u"FBX: Error! NurbsSurfaces Not Supported %u", id);
    }
    else if (!name.Compare(u"Material"))
    {
      if (!LoadMaterial(id, node)) return bad(u"FBX: Error loading Material %u", id);
      objectKinds.Set(id, 13);
      ok(u"Processed Material %u", id);
    }
    else if (!name.Compare(u"Texture"))
    {
      if (!LoadTexture(id, node)) return bad(u"FBX: Error loading texture %u", id);
      objectKinds.Add(id, 12);
      ok(u"Processed Texture %u", id);
    }
    else if (!name.Compare(u"Video"))
    {
      // Video records are only classified as kind 18, and nothing is loaded from them here.
      objectKinds.Add(id, 18);
      ok(u"Processed Video %u", id);
    }
    else if (!name.Compare(u"NodeAttribute"))
    {
      // Node attributes get no kind entry; only their loader's result decides success.
      if (!LoadNodeAttribute(id, node)) return bad(u"FBX: Error loading Node Attribute %u", id);
      if (verbose & 0x10) XTRACE_PRINTCOLOR(0x81, u"Processed NodeAttribute %s %u ", sub.Get(), (unsigned int)id);
    }
    else if (!name.Compare(u"AnimationStack"))
    {
      if (!LoadAnimationStackNode(id, node)) return bad(u"FBX: Error loading Animation Stack %u", id);
      objectKinds.Add(id, 15);
      ok(u"Processed AnimationStack %u", id);
    }
    else if (!name.Compare(u"AnimationLayer"))
    {
      if (!LoadAnimationLayerNode(id, node)) return bad(u"FBX: Error loading Animation Layer %u", id);
      objectKinds.Add(id, 14);
      ok(u"Processed AnimationLayer %u", id);
    }
    else if (!name.Compare(u"Deformer"))
    {
      if (!sub.Compare(u"BlendShape"))
      {
        // The deformer loaders' results are not checked. Their kinds are recorded either way, and
        // only contentbroken below can stop the phase.
        LoadDeformer(id, node);
        objectKinds.Add(id, 19);
        ok(u"Processed BlendShape %u", id);
      }
      else if (!sub.Compare(u"BlendShapeChannel"))
      {
        LoadSubdeformer(id, node);
        objectKinds.Add(id, 21);
        ok(u"Processed BlendShapeChannel %u", id);
      }
      else if (!sub.Compare(u"Skin"))
      {
        LoadSkinDeformer(id, node);
        objectKinds.Add(id, 20);
        ok(u"Processed Skin %u", id);
      }
      else if (!sub.Compare(u"Cluster"))
      {
        LoadSkinCluster(id, node);
        objectKinds.Add(id, 22);
        ok(u"Processed Cluster %u", id);
      }
    }
    else if (!name.Compare(u"Pose"))
    {
      LoadSkinPose(id, node);
      objectKinds.Add(id, 25);
      ok(u"Processed Pose %u", id);
    }
    else if (verbose & 0x02)
      XTRACE_PRINTCOLOR(0x82, u"\t\tFBX: x  Warning unrecognized or unsupported type: %lld %s %s %s - Skipping",
                        (long long)id, name.Get(), label.Get(), sub.Get());
    // This is checked after each dispatched object, so a loader that marks the content broken ends
    // the phase right after it. Objects taken over by an existing node leave the iteration with
    // continue before this check.
    if (contentbroken) return false;
  }
  return true;
}

bool GRPFILE3DFBX::IsSkippedGeometry(uint64_t id) const
{
  for (uint64_t skipped : skippedgeometries)
    if (skipped == id) return true;
  return false;
}

// ---- Models --------------------------------------------------------------------

GRPNODE* GRPFILE3DFBX::ModelOfKind(int kind, uint64_t id)
{
  // Maps a kind code to the map holding its node: 1 and 3 to meshes, 2 and 26 to locators, 4 to
  // cameras, 5 to lights and 24 to limbs. Any other kind has no node.
  switch (kind)
  {
    case 1:
    case 3: return meshModels.Get(id);
    case 2:
    case 26: return locators.Get(id);
    case 4: return cameras.Get(id);
    case 5: return lights.Get(id);
    case 24: return limbs.Get(id);
    default: return nullptr;
  }
}

bool GRPFILE3DFBX::LoadModelNode(uint64_t id, FBXNode* node)
{
  // Only model kinds are accepted, so the caller must record the id's kind first. A model kind
  // whose map lacks the id is reported with the memory message and fails.
  const int kind = GetObjectKind(id);
  if (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 5 && kind != 24 && kind != 26) return false;
  GRPNODE* target = ModelOfKind(kind, id);
  if (!target)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPFILE3DFBX::LoadModelNode : Not Enought Memory");
    return false;
  }
  return LoadModelProperties(id, node, target);
}

bool GRPFILE3DFBX::LoadModelProperties(uint64_t id, FBXNode* node, GRPNODE* target)
{
  // Name, geometric matrix and rotation are reset first, so properties the record lacks leave an
  // identity geometric matrix and zero rotation.
  target->SetName(node->data->label.Get());
  target->GetGeometricMatrix()->LoadIdentity();
  target->SetRotation(0, 0, 0);
  node->cursor = 0;

  FBXNode* p = nullptr;
  // The node's transform mode follows the model's inheritance type, as the
  // node defines it: 1 (parent rotation and scale) the full pivot model 2,
  // 2 the mode 1, anything else mode 0.
  unsigned int inherit = 1;
  // Without an InheritType entry, inherit stays 1 and the node gets mode 2.
  if (Find(u"InheritType", node, &p))
  {
    inherit = p->GetUInt();
    if (inherit == 0 || inherit == 2)
      XTRACE_PRINTCOLOR(0x82, u"FBX: Warning! Unsupported Hierarchy mode on node %d, the model could be wrongly rendered. ",
                        (int)id);
  }
  target->SetTransformMode(inherit == 1 ? 2 : (inherit == 2 ? 1 : 0));

  float v[3];
  // Every vector property passes through MapPoint, so it follows the same axis mapping as the
  // file's points; the geometric parts also set their matching presence flag.
  if (Find(u"GeometricTranslation", node, &p))
  {
    MapPoint(p->GetPoint(), v);
    target->SetGeometricTranslation(v[0], v[1], v[2]);
    target->SetGeometricTransform(true);
  }
  if (Find(u"GeometricRotation", node, &p))
  {
    MapPoint(p->GetPoint(), v);
    target->SetGeometricRotation(v[0], v[1], v[2]);
    target->SetGeometricTransform(true);
  }
  if (Find(u"GeometricScaling", node, &p))
  {
    MapPoint(p->GetPoint(), v);
    target->SetGeometricScaling(v[0], v[1], v[2]);
    target->SetGeometricScalingPresent(true);
  }
  if (Find(u"Lcl Translation", node, &p))
  {
    MapPoint(p->GetPoint(), v);
    target->SetPosition(v[0], v[1], v[2]);
  }
  if (Find(u"Lcl Rotation", node, &p))
  {
    MapPoint(p->GetPoint(), v);
    target->SetRotation(v[0], v[1], v[2]);
  }
  if (Find(u"Lcl Scaling", node, &p))
  {
    MapPoint(p->GetPoint(), v);
    target->SetScale(v[0], v[1], v[2]);
  }
  if (Find(u"PreRotation", node, &p))
  {
    MapPoint(p->GetPoint(), v);
    target->SetPreRotation(v[0], v[1], v[2]);
    target->SetPreRotationPresent(true);
  }
  if (Find(u"PostRotation", node, &p))
  {
    MapPoint(p->GetPoint(), v);
    target->SetPostRotation(v[0], v[1], v[2]);
    target->SetPostRotationPresent(true);
  }
  // Visibility is parsed as a trimmed float and defaults to 1.0. Visibility Inheritance is true
  // only for the integer 1 or when the entry is missing.
  if (Find(u"Visibility", node, &p))
  {
    XSTRING value;
    value.Set(p->data->value);
    value.Trim();
    target->SetVisibility(value.ConvertToFloat(0, nullptr, true));
  }
  else
    target->SetVisibility(1.0);
  if (Find(u"Visibility Inheritance", node, &p))
  {
    XSTRING value;
    value.Set(p->data->value);
    value.Trim();
    target->SetVisibilityInheritance(value.ConvertToInt(0, nullptr, true) == 1);
  }
  else
    target->SetVisibilityInheritance(true);

  GRPUSERDATACONTAINER* userdata = target->GetUserData();
  auto add = [userdata](const XCHAR* key, const XSTRING& value) {
    if (!userdata->Set(key, value.Get())) XTRACE_PRINTCOLOR(0x84, u"Unable to add data");
  };
  // A KString user value is stored whole, with numeric value 0. Any other type is used only when
  // it has a comma: the text before the first comma goes into the user data, and the whole trimmed
  // text is converted for SetUserValue. Without a comma the user data gets an empty value.
  if (Find(u"UserValue", node, &p))
  {
    XSTRING value;
    if (!p->data->type.Compare(u"KString"))
    {
      value.Set(p->data->value);
      target->SetUserValue(0.0);
    }
    else
    {
      const int comma = p->data->value.FindCharacter(u',', 0, false);
      if (comma >= 0)
      {
        p->data->value.Copy(0, comma, value);
        XSTRING whole;
        whole.Set(p->data->value);
        whole.Trim();
        target->SetUserValue(whole.ConvertToFloat(0, nullptr, true));
      }
    }
    add(u"UserValue", value);
  }
  // UserMask and Font are stored in the user data as their raw value.
  if (Find(u"UserMask", node, &p, true)) add(u"UserMask", p->data->value);
  if (Find(u"Font", node, &p, true)) add(u"Font", p->data->value);
  // Align keeps only the text before the first comma, so for "2,1" the stored value is "2".
  if (Find(u"Align", node, &p, true))
  {
    XSTRING value;
    const int comma = p->data->value.FindCharacter(u',', 0, false);
    if (comma >= 0)
      p->data->value.Copy(0, comma, value);
    else
      value.Set(p->data->value);
    add(u"Align", value);
  }

  // The tag keeps the low 32 bits of the id. The node joins the target's node list only once, so a
  // failed load can cut it off by list size.
  target->SetTag((int64_t)(uint32_t)id);
  XVECTOR<GRPNODE*>* nodes = object->GetNodes();
  if (nodes->Find(target) < 0) nodes->Add(target);
  return true;
}

int GRPFILE3DFBX::GetChannelCode(const XSTRING& name)
{
  struct CODE
  {
    const XCHAR* name;
    int code;
  };
  // Matching is exact on the whole string with its "d|" prefix. "d|X" gives 1, "d|FieldOfViewX"
  // and "d|FieldOfViewY" both give 16, "d|UserValue" and "d|value" both give 21, and any unlisted
  // name gives 20.
  static const CODE codes[] = {
      {u"d|X", 1},  {u"d|Y", 2},  {u"d|Z", 3},  {u"d|R", 7},  {u"d|G", 8},  {u"d|B", 9},
      {u"d|Visibility", 0},        {u"d|DiffuseFactor", 11},    {u"d|SpecularFactor", 12},
      {u"d|ShininessExponent", 18}, {u"d|Intensity", 14},       {u"d|FieldOfView", 15},
      {u"d|FieldOfViewX", 16},     {u"d|FieldOfViewY", 16},     {u"d|TransparencyFactor", 13},
      {u"d|DeformPercent", 19},    {u"d|UserValue", 21},        {u"d|value", 21},
  };
  for (const CODE& c : codes)
    if (!name.Compare(c.name)) return c.code;
  return 20;
}

int GRPFILE3DFBX::GetCurveType(const XSTRING& name)
{
  struct TYPE
  {
    const XCHAR* name;
    int type;
  };
  // Matching is by exact name: DiffuseColor and Color share 5, UserValue and value share 21, and
  // an unknown property gives 0.
  static const TYPE types[] = {
      {u"Visibility", 4},         {u"Lcl Translation", 1},    {u"Lcl Rotation", 2},     {u"Lcl Scaling", 3},
      {u"DiffuseColor", 5},       {u"Color", 5},              {u"DiffuseFactor", 6},    {u"Intensity", 16},
      {u"EmissiveColor", 8},      {u"AmbientColor", 9},       {u"TransparencyFactor", 12},
      {u"ShininessExponent", 10}, {u"SpecularColor", 7},      {u"SpecularFactor", 11},  {u"FieldOfView", 13},
      {u"FieldOfViewX", 14},      {u"FieldOfViewY", 15},      {u"DeformPercent", 20},   {u"UserValue", 21},
      {u"value", 21},
  };
  for (const TYPE& t : types)
    if (!name.Compare(t.name)) return t.type;
  return 0;
}

bool GRPFILE3DFBX::Setup(GRPOBJECT* target)
{
  // Curves get their segments only when the target has a control. Those in builtCurves already
  // have segments and are skipped, and then the control is prepared over everything it now holds.
  if (GRPANIMATIONCONTROL* control = target->GetAnimationControl())
  {
    for (auto& entry : animationCurves.Entries())
      if (entry.second && !builtCurves.count(entry.second)) entry.second->CreateSegments();
    control->Prepare();
  }

  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  // Every element of the target, also those it held before this load: one
  // that still lacks a program is given one now.
  XVECTOR<GRPELEMENT*>* list = target->GetElements();
  // An element without a program gets "DDF", which is replaced by "DOT" when its node's material
  // has at least one layer. A key the services don't know leaves the earlier choice, and without
  // render services no program is set.
  for (uint32_t c = 0; c < list->GetSize(); c++)
  {
    GRPELEMENT* element = list->Get(c);
    if (!element || !services) continue;
    if (!element->GetProgram())
    {
      GRPSHADERPROGRAM* program = services->GetProgramByKey("DDF");
      if (program) element->SetProgram(program);
      GRPNODE* node = element->GetNode();
      if (node && node->GetMaterial() && node->GetMaterial()->GetLayers()->GetSize())
      {
        program = services->GetProgramByKey("DOT");
        if (program) element->SetProgram(program);
      }
    }
  }

  // Skins and deformers are applied only after every element has its program, and each skin
  // receives its pose copies before Apply.
  for (uint32_t c = 0; c < list->GetSize(); c++)
  {
    GRPELEMENT* element = list->Get(c);
    if (!element) continue;
    if (GRPSKIN* skin = element->GetSkin())
    {
      // Every skin gets its own copies of the bind poses: a skin deletes the
      // poses it holds.
      for (auto& entry : skinPoses.Entries())
      {
        GRPSKINPOSE* pose = entry.second;
        if (!pose) continue;
        // Each copy takes the node id, matrix, node pointer, name and tag. A copy the skin refuses
        // is deleted here, and ReleaseCreated releases every original.
        GRPSKINPOSE* copy = new (std::nothrow) GRPSKINPOSE();
        if (!copy) continue;
        copy->nodeid = pose->nodeid;
        copy->matrix = pose->matrix;
        copy->node = pose->node;
        copy->SetName(pose->GetName()->Get());
        copy->SetTag(pose->GetTag());
        if (!skin->GetPoses()->Add(copy)) delete copy;
      }
      skin->Apply();
    }
    if (GRPDEFORMER* deformer = element->GetDeformer()) deformer->Apply();
  }

  XVECTOR<GRPCAMERA*>* cameralist = target->GetCameras();
  // The active camera is the first whose name equals "Model::" plus the default camera; with no
  // match, or no DefaultCamera entry, index 0 is used.
  if (cameralist->GetSize())
  {
    XSTRING name;
    name.Format(u"Model::%s", defaultcamera.Get());
    int active = 0;
    for (uint32_t c = 0; c < cameralist->GetSize(); c++)
    {
      GRPCAMERA* camera = cameralist->Get(c);
      if (camera && !camera->GetName()->Compare(name))
      {
        active = (int)c;
        break;
      }
    }
    target->SetCameraIndex(active);
  }
  target->CreateTextsFromLocators();
  return true;
}

// ---- Progress ------------------------------------------------------------------

void GRPFILE3DFBX::UpdateProgress()
{
  // Without a task nothing is counted. A total of exactly 1.0 is taken as unset and becomes 100,
  // the scale the phase weights assume.
  if (!task) return;
  if (task->GetTotal() == 1.0f) task->SetTotal(100.0f);
  float step = 0.0f;
  switch (progressphase)
  {
    // Phase 1 spreads 33.2 over the lines, phase 2 spreads 50 over the objects, and phase 3
    // spreads 50 over object and property links together. An empty count gives no step, and any
    // other phase reports nothing.
    case 1: step = nlines ? 33.2f / (float)nlines : 0.0f; break;
    case 2: step = nobjects ? 50.0f / (float)nobjects : 0.0f; break;
    case 3:
    {
      const size_t links = objectLinks.size() + propertyLinks.size();
      step = links ? 50.0f / (float)links : 0.0f;
      break;
    }
    default: return;
  }
  // The three phases weigh 33.2, 50 and 50: the steps stop at the total, so
  // the task never reports more than all of its work.
  const float room = task->GetTotal() - task->GetCurrent();
  // With a total of 100, a current value of 99.9 and a step of 0.25, only the remaining 0.1 is
  // added; a current value already past the total adds 0.
  if (step > room) step = room > 0.0f ? room : 0.0f;
  task->AddProgress(step);
}

// ---- Release -------------------------------------------------------------------

void GRPFILE3DFBX::End()
{
  // This is the failure path: everything this load added is taken back from the target before the
  // created objects are released.
  ReleaseCreated(true);
  loaded = false;
}

void GRPFILE3DFBX::ReleaseCreated(bool failed)
{
  // Every decision below is made against the target's lists as they stand after any truncation.
  GRPOBJECT* target = object;

  // Lists are cut back to the sizes saved before parsing, from the end, so the target's earlier
  // entries keep their order, and whatever was cut is no longer kept below.
  if (failed && target)
  {
    // Take back from the caller's object everything this load added.
    auto truncate = [](auto* list, uint32_t size) {
      while (list->GetSize() > size) list->DeleteIndex(list->GetSize() - 1);
    };
    truncate(target->GetElements(), savedelements);
    truncate(target->GetNodes(), savednodes);
    truncate(target->GetCameras(), savedcameras);
    truncate(target->GetLights(), savedlights);
    // A control this load created is taken off the target. An existing control instead loses any
    // stack this load added, removed from keys and values together at the same index, walking
    // backward so the indices stay valid.
    if (createdcontrol)
    {
      target->SetAnimationControl(nullptr);
      createdcontrol = false;
    }
    else if (GRPANIMATIONCONTROL* control = target->GetAnimationControl())
    {
      // The stack this load gave an existing control goes back out.
      for (auto* entry_ : animationStacks.All())
      {
        XMAP<unsigned int, GRPANIMATIONSTACK*>* stacks = control->GetStacks();
        for (uint32_t c = stacks->GetSize(); c > 0; c--)
          if (stacks->GetElement(c - 1) == entry_)
          {
            stacks->keys.DeleteIndex(c - 1);
            stacks->values.DeleteIndex(c - 1);
          }
      }
    }
  }

  // What the target keeps.
  std::unordered_set<void*> kept;
  // kept is built after truncation, so on failure only the target's earlier entries protect an
  // object from release, and on success everything the target now holds does.
  if (target)
  {
    for (uint32_t c = 0; c < target->GetElements()->GetSize(); c++) kept.insert(target->GetElements()->Get(c));
    for (uint32_t c = 0; c < target->GetNodes()->GetSize(); c++) kept.insert(target->GetNodes()->Get(c));
    for (uint32_t c = 0; c < target->GetCameras()->GetSize(); c++) kept.insert(target->GetCameras()->Get(c));
    for (uint32_t c = 0; c < target->GetLights()->GetSize(); c++) kept.insert(target->GetLights()->Get(c));
  }

  // Elements: the ones the target does not keep go, without their deformers
  // (released below with the others).
  std::unordered_set<void*> ownedbyelements;
  for (GRPELEMENT* element : createdelements)
  {
    // A kept element's deformers, unless it is an instance, are marked so that the deformer pass
    // below does not delete them.
    if (kept.count(element))
    {
      // An instance shares its mesh and owns no deformer.
      if (!element->IsInstance())
        for (uint32_t c = 0; c < element->GetDeformers()->GetSize(); c++)
        ownedbyelements.insert(element->GetDeformers()->Get(c));
      continue;
    }
    // A dropped element has its deformer list emptied and its deformer, skin and node links
    // cleared before deletion; the passes below release or keep those objects.
    element->GetDeformers()->DeleteAll();
    element->SetDeformer(nullptr);
    element->SetSkin(nullptr);
    element->SetNode(nullptr);
    delete element;
  }
  createdelements.clear();
  // The element list and map only pointed at what was just handled, so both are emptied.
  elements.Clear();

  // Deformers: kept when an element the target keeps holds them.
  std::unordered_set<void*> subowned;
  // These are ownership sets: subdeformers held by any loaded deformer, clusters held by any skin
  // and shapes held by any subdeformer. A held object is left out of its own release pass.
  std::unordered_set<void*> clusterowned;
  for (auto* entry_ : deformers.All())
    if (entry_)
      for (uint32_t c = 0; c < entry_->GetSubDeformers()->GetSize(); c++)
        subowned.insert(entry_->GetSubDeformers()->GetElement(c));
  for (auto* entry_ : skins.All())
    if (entry_)
      for (uint32_t c = 0; c < entry_->GetClusters()->GetSize(); c++)
        clusterowned.insert(entry_->GetClusters()->Get(c));
  std::unordered_set<void*> shapeowned;
  for (auto* entry_ : subdeformers.All())
    if (entry_ && entry_->GetShape()) shapeowned.insert(entry_->GetShape());

  std::unordered_set<void*> gone;
  // release deletes each pointer at most once. gone records it, so an object reached through two
  // maps is not deleted twice, and the node pass below skips nodes already freed.
  auto release = [&gone](auto* item) {
    if (!item || gone.count(item)) return;
    gone.insert(item);
    delete item;
  };
  // Deformers and skins go unless a kept element holds them. A released subdeformer adds its shape
  // to shapeowned first, so that shape is skipped in the shape pass.
  for (auto* entry_ : deformers.All())
    if (!ownedbyelements.count(static_cast<GRPDEFORMER*>(entry_))) release(entry_);
  for (auto* entry_ : skins.All())
    if (!ownedbyelements.count(static_cast<GRPDEFORMER*>(entry_))) release(entry_);
  for (auto* entry_ : subdeformers.All())
    if (!subowned.count(entry_))
    {
      if (entry_ && entry_->GetShape()) shapeowned.insert(entry_->GetShape());
      release(entry_);
    }
  for (auto* entry_ : subdeformerShapes.All())
    if (!shapeowned.count(entry_)) release(entry_);
  for (auto* entry_ : skinClusters.All())
    if (!clusterowned.count(entry_)) release(entry_);
  // Every original pose goes, because Setup gave each skin its own copies.
  for (auto* entry_ : skinPoses.All()) release(entry_);
  deformers.Clear();
  skins.Clear();
  subdeformers.Clear();
  subdeformerShapes.Clear();
  skinClusters.Clear();
  skinPoses.Clear();

  // Animation: stacks the target's control holds are kept with their layers,
  // layers with their nodes and curves.
  std::unordered_set<void*> stackkept;
  // A stack stays when the target's control holds it. Layers held by any loaded stack, and nodes
  // or curves held by any loaded layer, are left out of their release passes, and everything else
  // is deleted.
  if (target && target->GetAnimationControl())
  {
    XMAP<unsigned int, GRPANIMATIONSTACK*>* stacks = target->GetAnimationControl()->GetStacks();
    for (uint32_t c = 0; c < stacks->GetSize(); c++) stackkept.insert(stacks->GetElement(c));
  }
  std::unordered_set<void*> layerheld, nodeheld, curveheld;
  for (auto* entry_ : animationStacks.All())
    if (entry_)
      for (uint32_t c = 0; c < entry_->GetLayers()->GetSize(); c++) layerheld.insert(entry_->GetLayers()->Get(c));
  for (auto* entry_ : animationLayers.All())
    if (entry_)
    {
      for (uint32_t c = 0; c < entry_->GetNodes()->GetSize(); c++) nodeheld.insert(entry_->GetNodes()->Get(c));
      for (uint32_t c = 0; c < entry_->GetCurves()->GetSize(); c++) curveheld.insert(entry_->GetCurves()->Get(c));
    }
  for (auto* entry_ : animationStacks.All())
    if (!stackkept.count(entry_)) release(entry_);
  for (auto* entry_ : animationLayers.All())
    if (!layerheld.count(entry_)) release(entry_);
  for (auto* entry_ : animationNodes.All())
    if (!nodeheld.count(entry_)) release(entry_);
  for (auto* entry_ : animationCurves.All())
    if (!curveheld.count(entry_)) release(entry_);
  // The animation maps are cleared together with builtCurves so the next load starts without old
  // pointers.
  animationStacks.Clear();
  animationLayers.Clear();
  animationNodes.Clear();
  animationCurves.Clear();
  builtCurves.clear();

  // Attribute objects only lend their values to the models.
  for (auto* entry_ : cameraAttributes.All()) release(entry_);
  for (auto* entry_ : lightAttributes.All()) release(entry_);
  for (auto* entry_ : limbAttributes.All()) release(entry_);
  cameraAttributes.Clear();
  lightAttributes.Clear();
  limbAttributes.Clear();

  // Nodes: those the target does not keep. Children first let go of their
  // parents so that no node outlives the one it points at unnoticed.
  std::vector<GRPNODE*> dropped;
  // Dropped nodes are those created in this load that the target doesn't hold and that no earlier
  // pass freed.
  for (GRPNODE* node : creatednodes)
    if (!kept.count(node) && !gone.count(node)) dropped.push_back(node);
  // The base GRPATTACHEABLE version of SetParent is called, and for every dropped node before the
  // first delete.
  for (GRPNODE* node : dropped) node->GRPATTACHEABLE::SetParent(nullptr);
  for (GRPNODE* node : dropped) release(node);
  if (failed && target)
  {
    // The root node this load made for the target.
    GRPNODE* rootnode = target->GetNode();
    // If the target's root node was deleted above, the target's pointer to it is cleared; this
    // happens only on the failure path.
    if (rootnode && gone.count(rootnode)) target->SetNode(nullptr);
  }
  creatednodes.clear();

  // The lookup and link tables are only cleared, with no deletes, so the next load starts with
  // them empty.
  meshModels.Clear();
  locators.Clear();
  cameras.Clear();
  lights.Clear();
  limbs.Clear();
  roots.Clear();
  materials.Clear();
  textures.Clear();
  attributeLinks.Clear();
  idLabels.Clear();
  objectNames.Clear();
  objectKinds.Clear();
  objectLinks.clear();
  propertyLinks.clear();
  propertyLinkNames.clear();
}
