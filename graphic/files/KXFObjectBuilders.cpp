// The sections of a scene object and its geometry: the object with its
// counts of children, the element, the mesh with its indices and faces, and
// one mesh layer per vertex channel.
#include <cstring>
#include <unordered_set>

#include "KXFBuilders.h"
#include "graphic/render/GRPShader.h"
#include "graphic/scene/AILogic.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPSkin.h"

namespace
{

// Channels in the order their layers are written: 0 to 4, 6, 7, then the
// morph channels 8 to 19 when the mesh has channel 8.
std::vector<uint32_t> WrittenChannels(GRPMESH* mesh)
{
  std::vector<uint32_t> out;
  // Channel 5 is never written; KXF_GetChannel has no description for it. For example, a mesh with
  // position, normal and texture coordinates gives {0, 1, 4}, so three layers.
  for (uint32_t channel : {0u, 1u, 2u, 3u, 4u, 6u, 7u})
    if (mesh->HasChannel(static_cast<GRPVERTEX_CHANNEL>(channel))) out.push_back(channel);
  // Morph channels 8 to 19 are only looked at when the mesh has GRPVERTEX_CHANNEL_MORPH.
  if (mesh->HasChannel(GRPVERTEX_CHANNEL_MORPH))
    for (uint32_t channel = 8; channel <= 19; channel++)
      if (mesh->HasChannel(static_cast<GRPVERTEX_CHANNEL>(channel))) out.push_back(channel);
  return out;
}

// An element counts as saved only with a mesh whose geometry is stored. It decides which elements
// an object writes and the element's mesh-present byte.
bool Saved(GRPELEMENT* element)
{
  return element && element->GetMesh() && !element->GetMesh()->IsGeometryNotStored();
}

}  // namespace

const KXFCHANNEL* KXF_GetChannel(uint32_t channel)
{
  // Each description gives a layer's name, its number of floats, and its offset in floats within a
  // GRPVERTEX record. Morph m takes three floats from 22 + 3m. For example, channel 10 is
  // morphs[2], "morph3", at float 28, byte 112.
  static const XCHAR* const morphnames[12] = {u"morph1", u"morph2", u"morph3", u"morph4",  u"morph5",  u"morph6",
                                              u"morph7", u"morph8", u"morph9", u"morph10", u"morph11", u"morph12"};
  static const KXFCHANNEL fixed[8] = {{u"position", 3, 0},      {u"normal", 3, 3},     {u"binormal", 3, 6},
                                      {u"tangent", 3, 9},       {u"texturecoords", 2, 12}, {nullptr, 0, 0},
                                      {u"boneindex", 4, 14},    {u"boneweights", 4, 18}};
  static KXFCHANNEL morphs[12];
  // A function-local static, so the morph table is filled once, on the first call.
  static const bool filled = [] {
    for (int m = 0; m < 12; m++) morphs[m] = {morphnames[m], 3, static_cast<uint32_t>(22 + 3 * m)};
    return true;
  }();
  (void)filled;
  // Channel 5 and any channel above 19 have no description, and callers skip or reject them.
  if (channel < 8) return fixed[channel].name ? &fixed[channel] : nullptr;
  if (channel <= 19) return &morphs[channel - 8];
  return nullptr;
}

// ---- Object ---------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFOBJECT_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPOBJECT* object = static_cast<GRPOBJECT*>(pointer);
  if (!object) return nullptr;
  // Set before any child is built, since the locator builder reads the object back through
  // file->GetObject() to decide its parent link.
  file->SetTargetObject(object);
  XVECTOR<GRPELEMENT*> saved;
  // Only elements with stored geometry are counted and written; the count below must match the
  // element blocks that follow.
  for (uint32_t c = 0; c < object->GetElements()->GetSize(); c++)
    if (Saved(object->GetElements()->Get(c))) saved.Add(object->GetElements()->Get(c));
  // Locators: the node list with the root node (a root the list does not
  // hold goes first), then the cameras and lights it does not hold (their
  // transform travels in a locator of their name).
  XVECTOR<GRPNODE*> locators;
  GRPNODE* root = object->GetNode();
  if (root && object->GetNodes()->Find(root) < 0) locators.Add(root);
  for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++) locators.Add(object->GetNodes()->Get(c));
  for (uint32_t c = 0; c < object->GetCameras()->GetSize(); c++)
    if (object->GetNodes()->Find(object->GetCameras()->Get(c)) < 0) locators.Add(object->GetCameras()->Get(c));
  for (uint32_t c = 0; c < object->GetLights()->GetSize(); c++)
    if (object->GetNodes()->Find(object->GetLights()->Get(c)) < 0) locators.Add(object->GetLights()->Get(c));
  XVECTOR<GRPNODE*>* nodes = &locators;
  // At most one logic block is written, so its count is 0 or 1.
  const bool logic = object->GetLogic() != nullptr;
  XSTRING* name = object->GetName();
  // Each of these counts is written as a U16, so each must fit in 16 bits.
  file->Fits(name->GetSize(), 0xFFFF, u"the length of an object name");
  file->Fits(saved.GetSize(), 0xFFFF, u"the number of elements of an object");
  file->Fits(nodes->GetSize(), 0xFFFF, u"the number of nodes of an object");
  file->Fits(object->GetCameras()->GetSize(), 0xFFFF, u"the number of cameras of an object");
  file->Fits(object->GetLights()->GetSize(), 0xFFFF, u"the number of lights of an object");

  // 1 type byte, 4 size, 4 id, the name with its 2-byte count, and five U16 counts make 21 fixed
  // bytes. The size covers only these fields; the child blocks follow it.
  const uint64_t size = 21 + 2ull * name->GetSize();
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_OBJECT, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_OBJECT);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(object));
  w.Str(name);
  w.U16(saved.GetSize());
  w.U16(nodes->GetSize());
  w.U16(object->GetCameras()->GetSize());
  w.U16(object->GetLights()->GetSize());
  w.U16(logic ? 1 : 0);

  // The object names its root's locator, so a reader puts it on the root
  // of the object it reads into.
  if (root) file->AddLink(KXF_SECTION_LOCATOR, KXF_SECTION_OBJECT, file->Id(object), KXF_SECTION_LOCATOR, file->Id(root));
  // Children are written as locators, elements, cameras, lights, then logic. ReadBlock reads the
  // kinds in exactly this order.
  for (uint32_t c = 0; c < nodes->GetSize(); c++)
  {
    block->AddChild(file->GetBuilder(KXF_SECTION_LOCATOR)->CreateBlock(file, nodes->Get(c)));
    // Each child's id is recorded with its section type once its block exists.
    file->Register(file->Id(nodes->Get(c)), KXF_SECTION_LOCATOR);
  }
  for (uint32_t c = 0; c < saved.GetSize(); c++)
  {
    block->AddChild(file->GetBuilder(KXF_SECTION_ELEMENT)->CreateBlock(file, saved.Get(c)));
    file->Register(file->Id(saved.Get(c)), KXF_SECTION_ELEMENT);
  }
  for (uint32_t c = 0; c < object->GetCameras()->GetSize(); c++)
  {
    block->AddChild(file->GetBuilder(KXF_SECTION_CAMERA)->CreateBlock(file, object->GetCameras()->Get(c)));
    file->Register(file->Id(object->GetCameras()->Get(c)), KXF_SECTION_CAMERA);
  }
  for (uint32_t c = 0; c < object->GetLights()->GetSize(); c++)
  {
    block->AddChild(file->GetBuilder(KXF_SECTION_LIGHT)->CreateBlock(file, object->GetLights()->Get(c)));
    file->Register(file->Id(object->GetLights()->Get(c)), KXF_SECTION_LIGHT);
  }
  if (logic) block->AddChild(file->GetBuilder(KXF_SECTION_LOGIC)->CreateBlock(file, object->GetLogic()));
  return block;
}

bool KXFOBJECT_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  if (!CheckType(file, data, position, KXF_SECTION_OBJECT, u"KXFOBJECT_BUILDER::ReadBlock Unexpected Section! : %d"))
    return false;
  GRPOBJECT* object = file->GetObject();
  if (!object)
  {
    // With no target object set, the reader makes one and sets it as the file's target.
    object = new (std::nothrow) GRPOBJECT();
    if (!object) return false;
    file->SetTargetObject(object);
  }
  if (!object->GetNode())
  {
    // A root made here is marked as made by this load; the locator that the object's link names is
    // then read onto it through TakeRoot.
    GRPNODE* root = object->CreateNode();
    if (!root) return false;
    object->SetNode(root);
    file->SetMadeRoot(root);
  }
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint32_t size = c.U32();
  const uint32_t id = c.U32();
  XSTRING name;
  c.Str(name);
  const uint32_t nelements = c.U16(), nlocators = c.U16(), ncameras = c.U16(), nlights = c.U16(), nlogic = c.U16();
  uint64_t end;
  // SectionEnd gives the offset just past the object's own fields, where the first child begins.
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_OBJECT", end)) return false;
  // The object's own tag (its SetTag passes a tag on to its elements).
  object->GRPNAMED::SetTag(id);
  object->SetName(name.Get());
  // Passes the object's id to the file before any child section is read.
  file->SetObjectRoot(id);
  position = end;

  // Pairs each child kind with its count from the header and the message logged once it is read.
  struct KIND
  {
    KXF_SECTION_TYPE type;
    uint32_t count;
    const XCHAR* message;
  };
  const KIND kinds[] = {{KXF_SECTION_LOCATOR, nlocators, u"Loaded %d/%d Locators"},
                        {KXF_SECTION_ELEMENT, nelements, u"Loaded %d/%d nelements"},
                        {KXF_SECTION_CAMERA, ncameras, u"Loaded %d/%d cameras"},
                        {KXF_SECTION_LIGHT, nlights, u"Loaded %d/%d lights"},
                        {KXF_SECTION_LOGIC, nlogic, u"Loaded %d/%d logic"}};
  for (const KIND& kind : kinds)
  {
    KXFSECTIONBUILDER* builder = file->GetBuilder(kind.type);
    uint32_t read = 0;
    // Reading of a kind stops at its count, at the first child that fails, or when no builder
    // exists for it. Only the logic builder receives the object as its pointer.
    while (read < kind.count && builder &&
           builder->ReadBlock(file, data, position, kind.type == KXF_SECTION_LOGIC ? object : nullptr))
      read++;
    // Logs how many of each kind were read, for example "Loaded 3/4 cameras" when the fourth
    // failed.
    file->Log(0, kind.message, static_cast<int>(read), static_cast<int>(kind.count));
    // A section cut short or out of range leaves nothing sound to read on.
    if (file->IsDamaged()) return false;
  }
  return true;
}

// ---- Element ----------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFELEMENT_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPELEMENT* element = static_cast<GRPELEMENT*>(pointer);
  if (!element) return nullptr;
  XSTRING* name = element->GetName();
  file->Fits(name->GetSize(), 0xFFFF, u"the length of an element name");
  // 11 bytes of header with the name's count, 2 for the transparency and blending bytes, 16 for
  // the colour, and 11 one-byte fields make 40.
  const uint64_t size = 40 + 2ull * name->GetSize();
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_ELEMENT, size);
  // Unlike the other builders here, an element that cannot get its block logs the failure before
  // returning null.
  if (!block)
  {
    file->Log(4, u"Out of memory!");
    return nullptr;
  }
  GRPMESH* mesh = element->GetMesh();
  const bool meshpresent = Saved(element);
  const GRPCOLOR colour = element->GetColor();
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_ELEMENT);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(element));
  w.Str(name);
  w.U8(element->IsTransparent() ? 1 : 0);
  w.U8(static_cast<uint32_t>(element->GetBlendingMode()));
  w.F32(colour.GetRed());
  w.F32(colour.GetGreen());
  w.F32(colour.GetBlue());
  w.F32(colour.GetAlpha());
  w.U8(static_cast<uint32_t>(element->GetRenderMode()));
  w.U8(static_cast<uint32_t>(element->GetStoredValue()));
  w.U8(element->CastsShadow() ? 1 : 0);
  w.U8(element->GetStoredFlag1() ? 1 : 0);
  w.U8(element->IsReflective() ? 1 : 0);
  w.U8(element->GetStoredFlag2() ? 1 : 0);
  w.U8(static_cast<uint32_t>(element->GetRenderPriority()));
  w.U8(element->IsInstance() ? 1 : 0);
  w.U8(meshpresent ? 1 : 0);
  w.U8(element->GetDeformer() ? 1 : 0);
  // These three bytes tell the reader which child sections follow.
  w.U8(element->GetSkin() ? 1 : 0);

  // An instance writes the mesh-present byte and the mesh link but no mesh block, and ReadBlock
  // reads no mesh for an instance.
  if (meshpresent && !element->IsInstance())
    block->AddChild(file->GetBuilder(KXF_SECTION_MESH)->CreateBlock(file, mesh));
  // The child order is mesh, deformer, skin, the same order ReadBlock reads them in.
  if (element->GetDeformer())
    block->AddChild(file->GetBuilder(KXF_SECTION_DEFORMER)->CreateBlock(file, element->GetDeformer()));
  if (element->GetSkin()) block->AddChild(file->GetBuilder(KXF_SECTION_SKIN)->CreateBlock(file, element->GetSkin()));

  // NodeRef gives 0 for a node that is not saved, so such an element hangs from the root of the
  // object it is read into.
  if (element->GetNode())
    file->AddLink(KXF_SECTION_LOCATOR, KXF_SECTION_LOCATOR, file->NodeRef(element->GetNode()), KXF_SECTION_ELEMENT,
                  file->Id(element));
  if (meshpresent) file->AddLink(KXF_SECTION_ELEMENT, KXF_SECTION_ELEMENT, file->Id(element), KXF_SECTION_MESH, file->Id(mesh));
  GRPSHADERPROGRAM* program = element->GetProgram();
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  // Only a program of the library is written, so only such a program can be
  // named by a link.
  if (program && library && library->GetPrograms()->Find(program) >= 0)
    file->AddLink(KXF_SECTION_ELEMENT, KXF_SECTION_ELEMENT, file->Id(element), KXF_SECTION_SHADER, file->Id(program));
  return block;
}

bool KXFELEMENT_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  if (!CheckType(file, data, position, KXF_SECTION_ELEMENT, u"KXFELEMENT_BUILDER::ReadBlock Unexpected Section"))
    return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint32_t size = c.U32();
  const uint32_t id = c.U32();
  XSTRING name;
  c.Str(name);
  const uint8_t transparent = c.U8(), blendingmode = c.U8();
  const float r = c.F32(), g = c.F32(), b = c.F32(), a = c.F32();
  // third and fourth are the two stored flags written from GetStoredFlag1 and GetStoredFlag2.
  const uint8_t rendermode = c.U8(), renderflags = c.U8(), shadow = c.U8(), third = c.U8(), reflected = c.U8(),
                fourth = c.U8(), priority = c.U8(), instance = c.U8(), meshpresent = c.U8(), deformer = c.U8(),
                skin = c.U8();
  uint64_t end;
  // All fields are checked before the element is made, so a cut-short section allocates nothing.
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_ELEMENT", end)) return false;

  GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
  if (!element) return false;
  element->SetTag(id);
  element->SetName(name.Get());
  element->SetBlending(transparent != 0);
  element->SetBlendingMode(blendingmode);
  // Mode 1 clears the blending flag; the stored flag holds.
  element->SetBlending(transparent != 0);
  element->SetColor(GRPCOLOR(r, g, b, a));
  element->SetRenderMode(rendermode);
  element->SetStoredValue(renderflags);
  element->SetCastsShadow(shadow != 0);
  element->SetStoredFlags(third != 0, fourth != 0);
  element->SetReflective(reflected != 0);
  element->SetRenderPriority(priority);
  element->SetInstance(instance != 0);
  position = end;
  // Set before the children are read, so the mesh, deformer and skin builders can reach the
  // element under construction.
  file->SetCurrentElement(element);

  bool ok = true;
  // The mesh-present byte is used as a count of mesh sections, 0 or 1 as written.
  if (!instance)
    for (uint32_t m = 0; ok && m < meshpresent; m++)
      ok = file->GetBuilder(KXF_SECTION_MESH)->ReadBlock(file, data, position, element);
  if (ok && deformer) ok = file->GetBuilder(KXF_SECTION_DEFORMER)->ReadBlock(file, data, position, element);
  if (ok && skin) ok = file->GetBuilder(KXF_SECTION_SKIN)->ReadBlock(file, data, position, element);
  // The element joins the object only when every child read succeeds. On failure the current
  // element is cleared before it is deleted.
  if (!ok || !file->GetObject() || !file->GetObject()->AddElement(element))
  {
    file->SetCurrentElement(nullptr);
    delete element;
    return false;
  }
  file->elements.Add(element);
  return true;
}

// ---- Mesh -----------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFMESH_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPMESH* mesh = static_cast<GRPMESH*>(pointer);
  if (!mesh) return nullptr;
  XSTRING* name = mesh->GetName();
  // A procedural mesh writes only its header: id, name and this flag.
  const bool procedural = mesh->IsGeometryNotStored();
  const std::vector<uint32_t> channels = WrittenChannels(mesh);
  const uint32_t nindex = mesh->GetNIndex();
  const uint32_t perface = mesh->GetVerticesPerFace();
  // Zero vertices per face gives zero faces. For example, 36 indices at 3 per face give 12 faces.
  const uint32_t nfaces = perface ? (nindex / perface) & 0xFFFF : 0;
  file->Fits(name->GetSize(), 0xFFFF, u"the length of a mesh name");
  file->Fits(nindex, 0xFFFF, u"the number of indices of a mesh");
  file->Fits(mesh->GetNVertex(), 0xFFFF, u"the number of vertices of a mesh");

  // 1 type byte, 4 id bytes, the name with its 2-byte count, and the procedural byte make 8. No
  // size field is written, so the reader finds the end by reading.
  uint64_t size = 8 + 2ull * name->GetSize();
  // For example, 3 channels, 36 indices and 12 faces add 1 + 3 + 4 + 1 + 2 + 72 + 72 = 155 bytes.
  if (!procedural) size += 1 + channels.size() + 4 + 1 + 2 + 2ull * nindex + 6ull * nfaces;
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_MESH, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_MESH);
  w.U32(file->Id(mesh));
  w.Str(name);
  w.U8(procedural ? 1 : 0);
  if (!procedural)
  {
    w.U8(static_cast<uint32_t>(channels.size()));
    for (uint32_t channel : channels) w.U8(channel);
    w.U32(nfaces);
    w.U8(perface);
    w.U16(nindex);
    const uint16_t* indices = mesh->GetIndexData();
    // Without index data, nindex zeros are written, so the size computed above still holds.
    for (uint32_t i = 0; i < nindex; i++) w.U16(indices ? indices[i] : 0);
    for (uint32_t f = 0; f < nfaces; f++)
    {
      GRPFACE* face = mesh->GetFace(f);
      for (uint32_t v = 0; v < 3; v++)
      {
        // Each face is written as three indices whatever the per-face count. Without a face
        // object, the index list at 3f + v is used, then 0.
        const uint32_t index = face ? face->vertexindices[v] : (indices && 3 * f + v < nindex ? indices[3 * f + v] : 0);
        file->Fits(index, 0xFFFF, u"a face's vertex index");
        w.U16(index);
      }
    }
    // One layer builder serves every channel; its channel field is set before each call, so layers
    // follow the order of WrittenChannels.
    KXFMESH_LAYER_BUILDER* layers = static_cast<KXFMESH_LAYER_BUILDER*>(file->GetBuilder(KXF_SECTION_MESH_LAYER));
    for (uint32_t channel : channels)
    {
      layers->channel = static_cast<uint8_t>(channel);
      block->AddChild(layers->CreateBlock(file, mesh));
    }
  }
  mesh->SetBuffersReady(false);
  return block;
}

bool KXFMESH_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  if (!CheckType(file, data, position, KXF_SECTION_MESH, u"KXFMESH_BUILDER Unexpected Section! : %d")) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  // Unlike the other sections, a mesh has no size field after its type byte.
  const uint32_t id = c.U32();
  XSTRING name;
  c.Str(name);
  const uint8_t procedural = c.U8();
  if (c.Failed()) return CutShort(file, u"KXF_SECTION_MESH", start);

  GRPMESH* mesh = new (std::nothrow) GRPMESH();
  if (!mesh) return false;
  mesh->SetTag(id);
  mesh->SetName(name.Get());
  mesh->SetGeometryNotStored(procedural != 0);
  // Listed at once: a mesh no element takes is deleted with the list.
  if (!file->meshes.Add(mesh))
  {
    delete mesh;
    return false;
  }
  // A procedural mesh ends right after its flag, with no channels, indices, faces or layers.
  if (procedural)
  {
    position = c.GetPosition();
    return true;
  }

  const uint8_t nchannels = c.U8();
  std::vector<uint8_t> channels;
  // Stops early once the cursor fails, so a cut-short list ends with no more bytes read.
  for (uint32_t k = 0; k < nchannels && !c.Failed(); k++) channels.push_back(c.U8());
  const uint32_t nfaces = c.U32();
  // The per-face count is skipped; faces are always read as three indices each.
  c.U8();
  const uint16_t nindex = c.U16();
  // Checks that every index is present before anything is allocated for them.
  if (!c.Need(2ull * nindex)) return CutShort(file, u"KXF_SECTION_MESH", start);
  // The channel list is rebuilt from the file's list. Layers read below may add channels not
  // listed in it.
  mesh->GetChannels()->DeleteAll();
  if (!channels.empty()) mesh->GetChannels()->SetGrowStep(static_cast<uint32_t>(channels.size()));
  for (uint8_t channel : channels) mesh->GetChannels()->Add(static_cast<GRPVERTEX_CHANNEL>(channel));
  if (nindex)
  {
    // The array is handed to the mesh through SetIndexData, and this code does not free it.
    uint16_t* indices = new (std::nothrow) uint16_t[nindex];
    if (!indices) return false;
    for (uint32_t i = 0; i < nindex; i++) indices[i] = c.U16();
    mesh->SetIndexData(indices);
    mesh->SetNIndex(nindex);
  }
  if (!c.Need(6ull * nfaces)) return CutShort(file, u"KXF_SECTION_MESH", start);
  // Sized once the file is known to hold every face.
  if (nfaces) mesh->GetFaces()->SetGrowStep(nfaces);
  for (uint32_t f = 0; f < nfaces; f++)
  {
    GRPFACE* face = new (std::nothrow) GRPFACE();
    if (!face) return false;
    for (uint32_t v = 0; v < 3; v++) face->vertexindices[v] = c.U16();
    if (!mesh->GetFaces()->Add(face))
    {
      delete face;
      return false;
    }
  }
  position = c.GetPosition();

  // The mesh field is set only for each call and cleared after, so a layer read outside a mesh
  // fails at its mesh check.
  KXFMESH_LAYER_BUILDER* layers = static_cast<KXFMESH_LAYER_BUILDER*>(file->GetBuilder(KXF_SECTION_MESH_LAYER));
  // One layer is read per listed channel, stopping at the first that fails.
  for (uint32_t k = 0; k < nchannels; k++)
  {
    layers->mesh = mesh;
    const bool read = layers->ReadBlock(file, data, position, nullptr);
    layers->mesh = nullptr;
    if (!read) break;
  }
  if (file->IsDamaged()) return false;

  // Every index must name a vertex the layers made.
  const uint32_t nvertex = mesh->GetNVertex();
  for (uint32_t i = 0; i < mesh->GetNIndex(); i++)
    if (mesh->GetIndexData()[i] >= nvertex)
      return file->Damaged(u"KXFMESH_BUILDER: index %d is at or past the vertex count %d", mesh->GetIndexData()[i], nvertex);
  for (uint32_t f = 0; f < mesh->GetFaces()->GetSize(); f++)
    for (uint32_t v = 0; v < 3; v++)
      if (mesh->GetFace(f)->vertexindices[v] >= nvertex)
        return file->Damaged(u"KXFMESH_BUILDER: face index %d is at or past the vertex count %d",
                             static_cast<int>(mesh->GetFace(f)->vertexindices[v]), nvertex);
  // The count covers the header's channels plus any channel a layer added.
  mesh->SetNChannels(static_cast<uint8_t>(mesh->GetChannels()->GetSize()));
  mesh->SetBuffersReady(false);
  return true;
}

// ---- Mesh layer -------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFMESH_LAYER_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPMESH* layermesh = static_cast<GRPMESH*>(pointer);
  // The channel comes from the field set by the mesh builder before this call.
  const KXFCHANNEL* description = KXF_GetChannel(channel);
  // Returns null for channel 5 or any channel above 19, and for a null mesh.
  if (!layermesh || !description) return nullptr;
  XSTRING name(description->name);
  // A mesh without vertex data writes an empty layer of zero vertices.
  const uint32_t nvertex = layermesh->GetVertexData() ? layermesh->GetNVertex() : 0;
  const uint32_t k = description->components;
  // 14 fixed bytes include the name's 2-byte count. For example, "normal" over 100 vertices gives
  // 14 + 12 + 3·4·100 = 1226.
  const uint64_t size = 14 + 2ull * name.GetSize() + 4ull * k * nvertex;
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_MESH_LAYER, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_MESH_LAYER);
  w.U32(static_cast<uint32_t>(size));
  w.U32(channel);
  w.Str(&name);
  w.U16(nvertex);
  w.U8(k);
  for (uint32_t v = 0; v < nvertex; v++)
  {
    // The vertex record is read as floats at the description's offset. memcpy copies the bytes
    // without reading a float through a byte pointer.
    const uint8_t* record = reinterpret_cast<const uint8_t*>(&layermesh->GetVertexData()[v]);
    for (uint32_t i = 0; i < k; i++)
    {
      float value;
      memcpy(&value, record + 4 * (description->offset + i), 4);
      w.F32(value);
    }
  }
  layermesh->SetBuffersReady(false);
  return block;
}

bool KXFMESH_LAYER_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  if (!CheckType(file, data, position, KXF_SECTION_MESH_LAYER, u"KXFMESH_LAYER_BUILDER Unexpected Section! : %d"))
    return false;
  if (!mesh) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint32_t size = c.U32();
  const uint32_t id = c.U32();
  // The channel field takes the layer's id, so the builder reflects the last layer read.
  channel = static_cast<uint8_t>(id);
  XSTRING name;
  c.Str(name);
  const uint16_t nvertex = c.U16();
  const uint8_t k = c.U8();
  if (c.Failed()) return CutShort(file, u"KXF_SECTION_MESH_LAYER", start);
  // An unknown channel has no description; its values are still read, then dropped.
  const KXFCHANNEL* description = KXF_GetChannel(id);
  // A layer without components holds no values and makes no vertices.
  if (nvertex && k)
  {
    // A layer may carry fewer components than its channel has, but never more.
    if (description && k > description->components)
      return file->Damaged(u"KXFMESH_LAYER_BUILDER: %d components for channel %d, which has %d", static_cast<int>(k),
                           static_cast<int>(id), static_cast<int>(description->components));
    if (!c.Need(4ull * k * nvertex)) return CutShort(file, u"KXF_SECTION_MESH_LAYER", start);
    // The first layer with vertices sizes the vertex array, zero-initialised. A later layer may
    // cover fewer vertices but not more.
    if (!mesh->GetVertexData())
    {
      GRPVERTEX* vertices = new (std::nothrow) GRPVERTEX[nvertex]();
      if (!vertices) return false;
      mesh->SetVertexData(vertices);
      mesh->SetNVertex(nvertex);
    }
    else if (nvertex > mesh->GetNVertex())
      return file->Damaged(u"KXFMESH_LAYER_BUILDER: %d vertices in a mesh of %d", static_cast<int>(nvertex),
                           static_cast<int>(mesh->GetNVertex()));
    for (uint32_t v = 0; v < nvertex; v++)
    {
      uint8_t* record = reinterpret_cast<uint8_t*>(&mesh->GetVertexData()[v]);
      for (uint32_t i = 0; i < k; i++)
      {
        const float value = c.F32();
        if (description) memcpy(record + 4 * (description->offset + i), &value, 4);
      }
    }
    // Each channel is added to the mesh's list only once, even if both the header and a layer name
    // it.
    if (description && !mesh->HasChannel(static_cast<GRPVERTEX_CHANNEL>(id)))
      mesh->GetChannels()->Add(static_cast<GRPVERTEX_CHANNEL>(id));
  }
  uint64_t end;
  // The position moves to start plus size, so bytes past the values are skipped.
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_MESH_LAYER", end)) return false;
  position = end;
  return true;
}
