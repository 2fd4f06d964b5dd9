// The node sections of an object: the locator (a node's transform state and
// its user data), the camera and the light.
#include "KXFBuilders.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPSkin.h"
#include "graphic/scene/GRPUserDataContainer.h"

// Maps a link target to the section type that names it. Cameras and lights are themselves nodes,
// since TakePlace stores them in the node list. So their tests, like the deformer, material and
// texture tests, must come before the GRPNODE fallback, or a camera would be reported as a
// locator. A null target and any type not listed give 0.
uint32_t KXF_TargetType(GRPNAMED* target)
{
  if (!target) return 0;
  if (dynamic_cast<GRPDEFORMER*>(target)) return KXF_SECTION_DEFORMER;
  if (dynamic_cast<GRPSUBDEFORMER*>(target)) return KXF_SECTION_SUBDEFORMER;
  if (dynamic_cast<GRPMATERIAL*>(target)) return KXF_SECTION_MATERIAL;
  if (dynamic_cast<GRPTEXTURE*>(target)) return KXF_SECTION_TEXTURE;
  if (dynamic_cast<GRPLIGHT*>(target)) return KXF_SECTION_LIGHT;
  if (dynamic_cast<GRPCAMERA*>(target)) return KXF_SECTION_CAMERA;
  if (dynamic_cast<GRPNODE*>(target)) return KXF_SECTION_LOCATOR;
  return 0;
}

namespace
{

// Writes x, y, z and w as four 32-bit floats, 16 bytes in all. This is the order ReadVector reads
// them back.
void WriteVector(KXFWRITER& w, GRPVECTOR* v)
{
  w.F32(v->x);
  w.F32(v->y);
  w.F32(v->z);
  w.F32(v->w);
}

// Holds a vector read from the file until every field of the section has been read and checked, so
// a section cut short builds nothing.
struct VECTOR4
{
  float x, y, z, w;
};

VECTOR4 ReadVector(KXFCURSOR& c)
{
  VECTOR4 v;
  v.x = c.F32();
  v.y = c.F32();
  v.z = c.F32();
  v.w = c.F32();
  return v;
}

// Assigns all four components, w included, straight to the fields rather than through a setter.
void Store(GRPVECTOR* target, const VECTOR4& v)
{
  target->x = v.x;
  target->y = v.y;
  target->z = v.z;
  target->w = v.w;
}

// The node of that name this load made (a node of an earlier load, or of
// another file, is never touched), and its index in the object's list.
GRPNODE* MadeNode(GRPFILE3DKXF* file, XSTRING* name, int& index)
{
  // Reset first, so a null return always leaves -1.
  index = -1;
  GRPOBJECT* object = file->GetObject();
  // Without an object, or with an empty name, no node is ever paired.
  if (!object || !name->GetSize()) return nullptr;
  // Walks the nodes made by this load from the last one back, so the latest node of that name
  // wins.
  for (uint32_t c = file->nodes.GetSize(); c-- > 0;)
  {
    GRPNODE* node = file->nodes.Get(c);
    // A nonzero Compare result means the names differ.
    if (node->GetName()->Compare(*name)) continue;
    // The object's root stays its root.
    if (dynamic_cast<GRPCAMERA*>(node) || node == object->GetNode()) continue;
    // Only a node still in the object's node list counts, and its index is the slot TakePlace
    // overwrites.
    index = object->GetNodes()->Find(node);
    if (index >= 0) return node;
  }
  return nullptr;
}

// The camera or light takes the place of the node its transform came from.
void TakePlace(GRPFILE3DKXF* file, GRPNODE* replacement)
{
  int index;
  GRPNODE* node = MadeNode(file, replacement->GetName(), index);
  if (!node) return;
  // Calls the GRPNODE version of CopyFrom, so only the base node state (the locator's transform
  // and user data) is copied onto the replacement.
  replacement->GRPNODE::CopyFrom(node);
  // The replacement goes into the same slot, so the order of the object's node list stays as read.
  // MadeNode returned a node, so index is at least 0 here.
  file->GetObject()->GetNodes()->Set(static_cast<uint32_t>(index), replacement);
  // Drops the node from the load's own list so that a later MadeNode lookup cannot return the
  // deleted pointer.
  const int listed = file->nodes.Find(node);
  if (listed >= 0) file->nodes.DeleteIndex(static_cast<uint32_t>(listed));
  delete node;
}

}  // namespace

// ---- Locator ---------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFLOCATOR_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPNODE* node = static_cast<GRPNODE*>(pointer);
  if (!node) return nullptr;
  XSTRING* name = node->GetName();
  // The name's length must fit in 16 bits, since Str writes a two-byte count before the UTF-16
  // units.
  file->Fits(name->GetSize(), 0xFFFF, u"the length of a node name");
  // 231 fixed bytes of fields plus the 2-byte name count make 233. For example, the name "Arm" (3
  // units) gives 239 bytes.
  const uint64_t size = 233 + 2ull * name->GetSize();
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_LOCATOR, size);
  if (!block) return nullptr;
  // The same id is used for the section header and for every link this locator adds.
  const uint32_t id = file->Id(node);
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_LOCATOR);
  w.U32(static_cast<uint32_t>(size));
  w.U32(id);
  w.Str(name);
  w.U8(static_cast<uint32_t>(node->GetTransformMode()));
  w.F64(node->GetUserValue());
  // The ten presence flags are written in this order; ReadBlock reads them into flags[0] to
  // flags[9] and depends on it.
  w.U8(node->HasGeometricTransform());
  w.U8(node->IsGeometricTranslationPresent());
  w.U8(node->IsGeometricScalingPresent());
  w.U8(node->IsGeometricRotationPresent());
  w.U8(node->IsRotationOffsetPresent());
  w.U8(node->IsRotationPivotPresent());
  w.U8(node->IsScalingOffsetPresent());
  w.U8(node->IsScalingPivotPresent());
  w.U8(node->IsPreRotationPresent());
  w.U8(node->IsPostRotationPresent());
  w.F64(node->GetVisibility());
  w.U8(node->GetVisibilityInheritance());
  // ReadBlock restores this byte through SetMadeByOwner.
  w.U8(node->IsMadeByOwner());
  WriteVector(w, node->GetRotationOffset());
  WriteVector(w, node->GetRotationPivot());
  WriteVector(w, node->GetScalingOffset());
  WriteVector(w, node->GetScalingPivot());
  WriteVector(w, node->GetPreRotation());
  WriteVector(w, node->GetPostRotation());
  w.U8(static_cast<uint32_t>(node->GetInheritType()));
  WriteVector(w, node->GetPosition());
  WriteVector(w, node->GetRotation());
  WriteVector(w, node->GetScale());
  WriteVector(w, node->GetGeometricTranslation());
  WriteVector(w, node->GetGeometricRotation());
  WriteVector(w, node->GetGeometricScaling());

  // A parent the object does not save is named by id 0, the root of the
  // object the file is read into. The saved root without parent is named
  // that root's child the same way: read into an object that has a root of
  // its own (or as the second object of a file), it and every node below it
  // then follow that root; read as the root of the object, the reader sees
  // a node named as its own parent and ignores the link. Any other node
  // without parent keeps none when its object's root is saved too, so the
  // reader does not hang it below that root (a parentless camera is not
  // moved by a scaled root).
  GRPNODE* parent = node->GetParent();
  const uint32_t parentid = file->NodeRef(parent);
  GRPOBJECT* object = file->GetObject();
  // When parentid is 0, the link still names a locator as its target type. Otherwise a parent that
  // is not saved would give KXF_TargetType's type for an object outside the file.
  if (parent || !object || !object->GetNode() || node == object->GetNode())
    file->AddLink(KXF_SECTION_LOCATOR, KXF_SECTION_LOCATOR, id,
                  parentid ? KXF_TargetType(parent) : uint32_t(KXF_SECTION_LOCATOR), parentid);
  // Only a material of the library is written, so only such a one is named.
  GRPMATERIAL* material = node->GetMaterial();
  if (material && GRPMATERIALLIBRARY::GetInstance()->GetMaterials()->values.Find(material) >= 0)
    file->AddLink(KXF_SECTION_ELEMENT, KXF_SECTION_LOCATOR, id, KXF_SECTION_MATERIAL, file->Id(material));
  // The data child is written even when the user data is empty, because ReadBlock always reads a
  // data section after a locator. Only the link depends on the data having content.
  block->AddChild(file->GetBuilder(KXF_SECTION_DATA)->CreateBlock(file, node->GetUserData()));
  if (node->GetUserData()->GetSize())
    file->AddLink(KXF_SECTION_LOCATOR, KXF_SECTION_LOCATOR, id, KXF_SECTION_DATA, file->Id(node->GetUserData()));
  return block;
}

bool KXFLOCATOR_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  // Checks the type byte at position. The cursor below starts just past it.
  if (!CheckType(file, data, position, KXF_SECTION_LOCATOR, u"KXFLOCATOR_BUILDER::ReadBlock Unexpected section!"))
    return false;
  GRPOBJECT* object = file->GetObject();
  if (!object) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  // The size covers the locator's own fields and is used by SectionEnd to find where the data
  // child begins.
  const uint32_t size = c.U32();
  const uint32_t id = c.U32();
  XSTRING name;
  c.Str(name);
  const uint8_t mode = c.U8();
  const double uservalue = c.F64();
  uint8_t flags[10];
  for (uint8_t& flag : flags) flag = c.U8();
  const double visibility = c.F64();
  // The second byte is the made-by-owner flag, written by CreateBlock from IsMadeByOwner.
  const uint8_t inheritance = c.U8(), following = c.U8();
  VECTOR4 vectors[6];
  for (VECTOR4& v : vectors) v = ReadVector(c);
  const uint8_t inherittype = c.U8();
  VECTOR4 transform[6];
  for (VECTOR4& v : transform) v = ReadVector(c);
  uint64_t end;
  // Every field is read and the section's end checked before any node is made or changed, so a
  // failure here leaves the object as it was.
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_LOCATOR", end)) return false;

  // The locator of the object's root goes onto the root this load made;
  // any other becomes a new node of the object. A cluster's limb comes back
  // as a limb node, so the skin can bind it.
  GRPNODE* node = file->TakeRoot(id);
  if (!node)
  {
    // The limb check uses the file id, so limbs must be known to the file before their locators
    // are read.
    node = file->IsLimb(id) ? new (std::nothrow) GRPSKINLIMB() : new (std::nothrow) GRPNODE();
    if (!node) return false;
    // The node is listed in the object before its fields are set. If the list refuses it, it is
    // freed here and nothing else holds it.
    if (!object->GetNodes()->Add(node))
    {
      delete node;
      return false;
    }
  }
  node->SetMadeByOwner(true);
  // Records the node as made by this load; MadeNode later finds it by name when a camera or light
  // of that name takes its place.
  file->nodes.Add(node);
  node->SetName(name.Get());
  node->SetTransformMode(mode);
  node->SetUserValue(uservalue);
  node->SetGeometricTransform(flags[0] != 0);
  node->SetGeometricTranslationPresent(flags[1] != 0);
  node->SetGeometricScalingPresent(flags[2] != 0);
  node->SetGeometricRotationPresent(flags[3] != 0);
  node->SetRotationOffsetPresent(flags[4] != 0);
  node->SetRotationPivotPresent(flags[5] != 0);
  node->SetScalingOffsetPresent(flags[6] != 0);
  node->SetScalingPivotPresent(flags[7] != 0);
  node->SetPreRotationPresent(flags[8] != 0);
  node->SetPostRotationPresent(flags[9] != 0);
  node->SetVisibility(visibility);
  node->SetVisibilityInheritance(inheritance != 0);
  // This overrides the true set above with the value the file holds.
  node->SetMadeByOwner(following != 0);
  Store(node->GetRotationOffset(), vectors[0]);
  Store(node->GetRotationPivot(), vectors[1]);
  Store(node->GetScalingOffset(), vectors[2]);
  Store(node->GetScalingPivot(), vectors[3]);
  Store(node->GetPreRotation(), vectors[4]);
  Store(node->GetPostRotation(), vectors[5]);
  node->SetInheritType(inherittype);
  // Only x, y and z of the six transform vectors reach the node; their w, read from the file, is
  // dropped.
  node->SetPosition(transform[0].x, transform[0].y, transform[0].z);
  node->SetRotation(transform[1].x, transform[1].y, transform[1].z);
  node->SetScale(transform[2].x, transform[2].y, transform[2].z);
  node->SetGeometricTranslation(transform[3].x, transform[3].y, transform[3].z);
  node->SetGeometricRotation(transform[4].x, transform[4].y, transform[4].z);
  node->SetGeometricScaling(transform[5].x, transform[5].y, transform[5].z);
  // The setters may have changed the presence flags; the file's hold.
  node->SetGeometricTransform(flags[0] != 0);
  node->SetGeometricTranslationPresent(flags[1] != 0);
  node->SetGeometricScalingPresent(flags[2] != 0);
  node->SetGeometricRotationPresent(flags[3] != 0);
  // Marks all three parts changed so the pivot and local matrices below are built from the values
  // just set.
  node->SetPositionChanged(true);
  node->SetRotationChanged(true);
  node->SetScaleChanged(true);
  node->BuildPivotMatrices();
  node->UpdateLocalMatrix();
  // Keeps the section's file id on the node.
  node->SetTag(id);
  // The data section follows right after the locator's own fields, and its result becomes the
  // locator's result.
  position = end;
  return file->GetBuilder(KXF_SECTION_DATA)->ReadBlock(file, data, position, nullptr);
}

// ---- Camera ------------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFCAMERA_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPCAMERA* camera = static_cast<GRPCAMERA*>(pointer);
  if (!camera) return nullptr;
  XSTRING* name = camera->GetName();
  file->Fits(name->GetSize(), 0xFFFF, u"the length of a camera name");
  // A camera whose target flag is set but whose target is null writes no target name.
  XSTRING* targetname = (camera->HasTarget() && camera->GetTarget()) ? camera->GetTarget()->GetName() : nullptr;
  const uint32_t t = targetname ? targetname->GetSize() : 0;
  // The target name is preceded by a single byte count (written below), so it is limited to 255
  // units.
  file->Fits(t, 255, u"the length of a camera's target name");
  // The fixed fields take 110 bytes with the name's 2-byte count. For example, name "Cam" and
  // target "Box" give 110 + 6 + 6 = 122.
  const uint64_t size = 110 + 2ull * name->GetSize() + 2ull * t;
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_CAMERA, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_CAMERA);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(camera));
  w.Str(name);
  w.U8(camera->HasTarget() ? 1 : 0);
  WriteVector(w, camera->GetPosition());
  WriteVector(w, camera->GetUpVector());
  WriteVector(w, camera->GetForward());
  w.F32(camera->GetAspectWidth());
  w.F32(camera->GetAspectHeight());
  w.F32(camera->GetNearPlane());
  w.F32(camera->GetFarPlane());
  w.F32(camera->GetSecondWidth());
  w.F32(camera->GetSecondHeight());
  w.F32(camera->GetFov());
  w.F32(camera->GetSecondAngle());
  w.F32(camera->GetFocalLength());
  // The three further values are read back into lens[5] to lens[7].
  for (int f = 0; f < 3; f++) w.F32(camera->GetFurther(f));
  w.U8(camera->GetFocalLengthFlag());
  w.U8(t);
  // Units writes the raw code units without a count of its own; the byte written just before is
  // the count.
  if (t) w.Units(targetname, t);
  return block;
}

bool KXFCAMERA_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  if (!CheckType(file, data, position, KXF_SECTION_CAMERA, u"KXFCAMERA_BUILDER::ReadBlock Unexpected Section! : %d"))
    return false;
  GRPOBJECT* object = file->GetObject();
  if (!object) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  // The size field is skipped. The end of this section is where the cursor stops, not start plus
  // size.
  c.U32();
  const uint32_t id = c.U32();
  XSTRING name;
  c.Str(name);
  const uint8_t hastarget = c.U8();
  const VECTOR4 place = ReadVector(c), up = ReadVector(c), forward = ReadVector(c);
  const float aspectwidth = c.F32(), aspectheight = c.F32(), nearplane = c.F32(), farplane = c.F32();
  // These are, in order: second width and height, field of view, second angle, focal length and
  // the three further values.
  float lens[8];
  for (float& value : lens) value = c.F32();
  const uint8_t focalflag = c.U8();
  const uint8_t t = c.U8();
  XSTRING targetname;
  c.Units(targetname, t);
  // Everything is read before the camera is made, so a cut-short section allocates nothing.
  if (c.Failed()) return CutShort(file, u"KXF_SECTION_CAMERA", start);
  position = c.GetPosition();

  GRPCAMERA* camera = new (std::nothrow) GRPCAMERA();
  if (!camera) return false;
  camera->SetTag(id);
  camera->SetName(name.Get());
  camera->SetHasTarget(hastarget);
  camera->SetPosition(place.x, place.y, place.z);
  // The up vector is stored with its w, while position and forward pass only x, y and z through
  // their setters.
  Store(camera->GetUpVector(), up);
  camera->SetForward(forward.x, forward.y, forward.z);
  camera->SetAspect(aspectwidth, aspectheight);
  camera->SetPlanes(nearplane, farplane);
  camera->SetSecondSize(lens[0], lens[1]);
  camera->SetFov(lens[2]);
  camera->SetSecondAngle(lens[3]);
  camera->SetFocalLength(lens[4]);
  for (int f = 0; f < 3; f++) camera->SetFurther(f, lens[5 + f]);
  camera->SetFocalLengthFlag(focalflag != 0);
  // Runs after the camera's own fields are set, so the locator of its name hands over its
  // transform and its slot in the node list.
  TakePlace(file, camera);
  // The target is found by name among the object's nodes. The object reader reads every locator
  // before any camera, so the target must be one of them.
  if (hastarget && t)
    if (GRPNODE* target = object->FindNode(targetname.Get())) camera->SetTarget(target);
  camera->SetChanged(true);
  camera->UpdateLocalMatrix();
  camera->BuildLookAtMatrix();
  if (!object->GetCameras()->Add(camera))
  {
    delete camera;
    return false;
  }
  file->cameras.Add(camera);
  // Listing the camera among the load's nodes lets MadeNode skip it, so a later camera or light of
  // the same name cannot take its place.
  file->nodes.Add(camera);
  return true;
}

// ---- Light ---------------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFLIGHT_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPLIGHT* light = static_cast<GRPLIGHT*>(pointer);
  if (!light) return nullptr;
  XSTRING* name = light->GetName();
  file->Fits(name->GetSize(), 0xFFFF, u"the length of a light name");
  // 105 fixed bytes include the name's 2-byte count. For example, the name "Sun" gives 111 bytes.
  const uint64_t size = 105 + 2ull * name->GetSize();
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_LIGHT, size);
  if (!block) return nullptr;
  // Writes red, green, blue and alpha, the order ReadBlock fills each row of colours.
  auto colour = [](KXFWRITER& w, GRPCOLOR* c) {
    w.F32(c->GetRed());
    w.F32(c->GetGreen());
    w.F32(c->GetBlue());
    w.F32(c->GetAlpha());
  };
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_LIGHT);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(light));
  w.Str(name);
  w.U8(light->GetDecay());
  w.U8(static_cast<uint32_t>(light->GetType()));
  w.F32(light->GetIntensity());
  w.F32(light->GetMultiplier());
  w.F32(light->GetConstantAttenuation());
  w.F32(light->GetLinearAttenuation());
  w.F32(light->GetQuadraticAttenuation());
  w.F32(light->GetCubicAttenuation());
  colour(w, light->GetDiffuse());
  colour(w, light->GetAmbient());
  colour(w, light->GetSpecular());
  // The cone values come back through SetInnerAngle and SetOuterAngle, as tail[0] and tail[1].
  w.F32(light->GetInnerCone());
  w.F32(light->GetOuterCone());
  w.F32(light->GetScaleFactor());
  w.F32(light->GetShadowMapFactor());
  w.F32(light->GetShadowBias());
  return block;
}

bool KXFLIGHT_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  if (!CheckType(file, data, position, KXF_SECTION_LIGHT, u"KXFLIGHT_BUILDER::ReadBlock  Unexpected Section! : %d"))
    return false;
  GRPOBJECT* object = file->GetObject();
  if (!object) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  // As with the camera, the size field is skipped and the section ends where the cursor stops.
  c.U32();
  const uint32_t id = c.U32();
  XSTRING name;
  c.Str(name);
  const uint8_t decay = c.U8(), type = c.U8();
  // Holds intensity, multiplier, and the constant, linear, quadratic and cubic attenuation, in the
  // order written.
  float values[6];
  for (float& value : values) value = c.F32();
  float colours[3][4];
  for (auto& colour : colours)
    for (float& channel : colour) channel = c.F32();
  float tail[5];
  for (float& value : tail) value = c.F32();
  if (c.Failed()) return CutShort(file, u"KXF_SECTION_LIGHT", start);
  // The factor sizes the light's shadow map: a value that is not a finite,
  // positive and bounded scale would ask for a map of any size. The light's
  // setter refuses the same values, so no light saves a factor that fails
  // here.
  if (!GRPLIGHT::IsShadowMapFactorValid(tail[3]))
    return file->Damaged(u"KXF: KXF_SECTION_LIGHT at %lld: shadow map factor %f out of range",
                         static_cast<long long>(start), static_cast<double>(tail[3]));
  // Position moves on only after the check above, so a rejected factor leaves it at the section's
  // start.
  position = c.GetPosition();

  GRPLIGHT* light = new (std::nothrow) GRPLIGHT();
  if (!light) return false;
  light->SetTag(id);
  light->SetName(name.Get());
  light->SetDecay(decay);
  light->SetType(type);
  light->SetIntensity(values[0]);
  light->SetMultiplier(values[1]);
  // The attenuation terms go in as written: constant, linear, quadratic, cubic.
  light->SetAttenuation(values[2], values[3], values[4], values[5]);
  *light->GetDiffuse() = GRPCOLOR(colours[0][0], colours[0][1], colours[0][2], colours[0][3]);
  *light->GetAmbient() = GRPCOLOR(colours[1][0], colours[1][1], colours[1][2], colours[1][3]);
  *light->GetSpecular() = GRPCOLOR(colours[2][0], colours[2][1], colours[2][2], colours[2][3]);
  light->SetInnerAngle(tail[0]);
  light->SetOuterAngle(tail[1]);
  light->SetScaleFactor(tail[2]);
  light->SetShadowMapFactor(tail[3]);
  light->SetShadowBias(tail[4]);
  TakePlace(file, light);
  if (!object->GetLights()->Add(light))
  {
    delete light;
    return false;
  }
  file->lights.Add(light);
  file->nodes.Add(light);
  // Runs after TakePlace has copied the locator's transform and the light is listed.
  light->BuildLightData();
  return true;
}
