// Materials, textures (stored by file name and read again from the graphics
// folder), shader programs (stored by name only) and user data.
#include "KXFBuilders.h"
#include "base/XPath.h"
#include "base/XTimer.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPRenderServices.h"
#include "graphic/scene/GRPUserDataContainer.h"

namespace
{

// Sixteen bytes: red, green, blue and alpha as four floats. ReadColour reads them back in the same
// order.
void WriteColour(KXFWRITER& w, GRPCOLOR* c)
{
  w.F32(c->GetRed());
  w.F32(c->GetGreen());
  w.F32(c->GetBlue());
  w.F32(c->GetAlpha());
}

// Each component is read into its own constant first, so the four reads happen in a fixed order
// that a constructor's argument list would not guarantee.
GRPCOLOR ReadColour(KXFCURSOR& c)
{
  const float r = c.F32(), g = c.F32(), b = c.F32(), a = c.F32();
  return GRPCOLOR(r, g, b, a);
}

}  // namespace

// ---- Material ---------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFMATERIAL_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPMATERIAL* material = static_cast<GRPMATERIAL*>(pointer);
  if (!material) return nullptr;
  XSTRING* name = material->GetName();
  // One byte each for type and size, a four-byte id and the name's two-byte length make 8. Five
  // factors, four colours, two floats and the layer count add 93, for 101. Since the size is
  // stored in one byte, a name may hold at most 77 characters: 101 + 154 = 255.
  const uint64_t size = 101 + 2ull * name->GetSize();
  file->Fits(size, 255, u"the size of a material section");
  XMAP<unsigned int, GRPTEXTURE*>* layers = material->GetLayers();
  // The layer count is written as one byte.
  file->Fits(layers->GetSize(), 255, u"the number of texture layers of a material");
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_MATERIAL, size);
  if (!block) return nullptr;
  GRPMATERIALATTRIBUTES* a = material->GetAttributes();
  const uint32_t id = file->Id(material);
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_MATERIAL);
  w.U8(static_cast<uint32_t>(size));
  w.U32(id);
  w.Str(name);
  w.F32(a->GetFactor1());
  w.F32(a->GetShininess());
  w.F32(a->GetFactor3());
  w.F32(a->GetFactor4());
  w.F32(a->GetSpecularFactor());
  WriteColour(w, a->GetAmbient());
  WriteColour(w, a->GetDiffuse());
  WriteColour(w, a->GetSpecular());
  WriteColour(w, a->GetEmissive());
  w.F32(a->GetDiffuseFactor());
  w.F32(a->GetOpacity());
  // Only the count of layers goes into the section; the layers themselves are recorded as links.
  w.U8(layers->GetSize());
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  for (uint32_t c = 0; c < layers->GetSize(); c++)
  {
    // Each link passes the layer key as its kind and joins the material id to the texture id.
    GRPTEXTURE* texture = layers->GetElement(c);
    // Only a texture of the library is written, so only such a one is named.
    if (texture && library->GetTextures()->values.Find(texture) >= 0)
      file->AddLink(layers->GetKey(c), KXF_SECTION_MATERIAL, id, KXF_SECTION_TEXTURE, file->Id(texture));
  }
  return block;
}

bool KXFMATERIAL_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  if (!CheckType(file, data, position, KXF_SECTION_MATERIAL, u"KXFMATERIAL_BUILDER Unexpected Section! : %d"))
    return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint8_t size = c.U8();
  const uint32_t id = c.U32();
  XSTRING name;
  c.Str(name);
  float factors[5];
  for (float& factor : factors) factor = c.F32();
  const GRPCOLOR ambient = ReadColour(c), diffuse = ReadColour(c), specular = ReadColour(c), emissive = ReadColour(c);
  const float diffusefactor = c.F32(), opacity = c.F32();
  // The layer count is skipped, because the layers come back only through links.
  c.U8();
  uint64_t end;
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_MATERIAL", end)) return false;
  GRPMATERIAL* material = new (std::nothrow) GRPMATERIAL();
  if (!material) return false;
  material->SetTag(id);
  material->SetName(name.Get());
  GRPMATERIALATTRIBUTES* a = material->GetAttributes();
  a->SetFactor1(factors[0]);
  a->SetShininess(factors[1]);
  a->SetFactor3(factors[2]);
  a->SetFactor4(factors[3]);
  a->SetSpecularFactor(factors[4]);
  a->SetAmbient(ambient);
  a->SetDiffuse(diffuse);
  a->SetSpecular(specular);
  a->SetEmissive(emissive);
  a->SetDiffuseFactor(diffusefactor);
  // The value written from GetOpacity is restored here with SetTransparency.
  a->SetTransparency(opacity);
  a->SetChanged(true);
  // The material joins the library before the file's own list. If the library refuses it, the
  // material is freed and position is not moved.
  if (!GRPMATERIALLIBRARY::GetInstance()->Add(material))
  {
    delete material;
    return false;
  }
  file->materials.Add(material);
  position = end;
  return true;
}

// ---- Texture ---------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFTEXTURE_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPTEXTURE* texture = static_cast<GRPTEXTURE*>(pointer);
  if (!texture) return nullptr;
  XSTRING* name = texture->GetName();
  XSTRING empty;
  XSTRING* path = GRPRENDERSERVICES::Get()->GetTextureFileName(texture);
  // A texture with no file name in the render services is written with an empty path. The reader
  // then gets an empty file name and does not look the texture up.
  if (!path) path = &empty;
  // 21 bytes: type, a two-byte size, the id, two string lengths, layer type, cube flag, width and
  // height. A 6-character name and a 12-character path give 21 + 12 + 24 = 57.
  const uint64_t size = 21 + 2ull * name->GetSize() + 2ull * path->GetSize();
  file->Fits(size, 0xFFFF, u"the size of a texture section");
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_TEXTURE, size);
  if (!block) return nullptr;
  const float width = texture->GetWidth(), height = texture->GetHeight();
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_TEXTURE);
  w.U16(static_cast<uint32_t>(size));
  w.U32(file->Id(texture));
  w.Str(name);
  w.U8(texture->GetLayerType());
  w.U8(texture->IsCubeMap() ? 1 : 0);
  w.Str(path);
  // A width or height of zero or below is written as zero. The reader skips both values.
  w.U32(width > 0 ? static_cast<uint32_t>(width) : 0);
  w.U32(height > 0 ? static_cast<uint32_t>(height) : 0);
  return block;
}

bool KXFTEXTURE_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  if (!CheckType(file, data, position, KXF_SECTION_TEXTURE, u"KXFTEXTURE_BUILDER Unexpected Section! : %d"))
    return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint16_t size = c.U16();
  const uint32_t id = c.U32();
  XSTRING name, stored;
  c.Str(name);
  const uint8_t layertype = c.U8(), cube = c.U8();
  c.Str(stored);
  c.U32();
  c.U32();
  uint64_t end;
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_TEXTURE", end)) return false;
  position = end;

  XPATH storedpath(stored.Get());
  XSTRING filename;
  storedpath.GetNamefileExt(filename);
  XPATH path;
  // The folder built by XPATH::Create replaces the stored directory; only the file name and
  // extension are kept.
  path.Create(7, 1, filename.Get());
  XTIMER* timer = file->GetTimer();
  if (timer) timer->Reset();
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  // A texture the library holds under the name already is that file: it is
  // not loaded a second time. The material of the texture's name is written
  // with the materials, before the textures: when it stands in the library,
  // the texture comes alone, else a save and a load would add a second
  // material of that name each time.
  GRPTEXTURE* texture = filename.GetSize() ? library->FindTexture(name.Get()) : nullptr;
  if (!texture && filename.GetSize())
  {
    const bool loaded = library->FindMaterial(name.Get()) ? library->CreateTexture(path.Get(), name.Get())
                                                          : library->Create(path.Get(), name.Get());
    if (loaded) texture = library->FindTexture(name.Get());
  }
  // A texture that cannot be found or loaded is logged and skipped. The read still succeeds, and
  // position has already moved past the section.
  if (!texture)
    file->Log(4, u"Failed reading texture %s", name.Get());
  else
  {
    texture->SetLayerType(layertype);
    texture->SetCubeMap(cube ? 1 : 0);
    texture->SetTag(id);
    file->textures.Add(texture);
  }
  if (timer) file->texturetime += timer->GetMeasureMilliSeconds();
  return true;
}

// ---- Shader program ---------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFSHADER_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPSHADERPROGRAM* program = static_cast<GRPSHADERPROGRAM*>(pointer);
  if (!program) return nullptr;
  XSTRING* name = program->GetName();
  // Nine bytes: type, a two-byte size, the id and the name's two-byte length. Each character adds
  // two bytes.
  const uint64_t size = 9 + 2ull * name->GetSize();
  file->Fits(size, 0xFFFF, u"the size of a shader section");
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_SHADER, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_SHADER);
  w.U16(static_cast<uint32_t>(size));
  w.U32(file->Id(program));
  w.Str(name);
  return block;
}

bool KXFSHADER_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  if (!CheckType(file, data, position, KXF_SECTION_SHADER, u"KXF_SECTION_SHADER Unexpected Section! : %d"))
    return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint16_t size = c.U16();
  const uint32_t id = c.U32();
  XSTRING name;
  c.Str(name);
  uint64_t end;
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_SHADER", end)) return false;
  // Only the name and tag come from the file, and the program goes into the file's programs list.
  GRPSHADERPROGRAM* program = new (std::nothrow) GRPSHADERPROGRAM();
  if (!program) return false;
  program->SetName(name.Get());
  program->SetTag(id);
  if (!file->programs.Add(program))
  {
    delete program;
    return false;
  }
  position = end;
  return true;
}

// ---- User data ---------------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFDATA_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPUSERDATACONTAINER* container = static_cast<GRPUSERDATACONTAINER*>(pointer);
  if (!container) return nullptr;
  XMAP<XSTRING*, XSTRING*>* values = container->GetValues();
  // Nine bytes: type, two-byte size, id and two-byte pair count. Each pair adds two length fields
  // and two bytes per character. One pair with a 3-character key and a 5-character value gives 9 +
  // 4 + 6 + 10 = 29.
  uint64_t size = 9;
  for (uint32_t c = 0; c < values->GetSize(); c++)
    size += 4 + 2ull * values->GetKey(c)->GetSize() + 2ull * values->GetElement(c)->GetSize();
  file->Fits(size, 0xFFFF, u"the size of a user-data section");
  file->Fits(values->GetSize(), 0xFFFF, u"the number of user-data pairs");
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_DATA, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_DATA);
  w.U16(static_cast<uint32_t>(size));
  w.U32(file->Id(container));
  w.U16(values->GetSize());
  for (uint32_t c = 0; c < values->GetSize(); c++)
  {
    w.Str(values->GetKey(c));
    w.Str(values->GetElement(c));
  }
  return block;
}

bool KXFDATA_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  if (!CheckType(file, data, position, KXF_SECTION_DATA, u"KXF_SECTION_DATA Unexpected Section! : %d")) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint16_t size = c.U16();
  const uint32_t id = c.U32();
  const uint16_t count = c.U16();
  GRPUSERDATACONTAINER* container = new (std::nothrow) GRPUSERDATACONTAINER();
  if (!container) return false;
  // The loop stops once the cursor fails, and a pair is set only when both strings were read
  // whole. SectionEnd below then decides whether the section is good.
  for (uint32_t p = 0; p < count && !c.Failed(); p++)
  {
    XSTRING key, value;
    c.Str(key);
    c.Str(value);
    if (!c.Failed()) container->Set(key.Get(), value.Get());
  }
  uint64_t end;
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_DATA", end))
  {
    delete container;
    return false;
  }
  position = end;
  // An empty container is not kept, but the read still succeeds with position past the section.
  if (!count)
  {
    delete container;
    return true;
  }
  container->SetTag(id);
  if (!file->userdata.Add(container))
  {
    delete container;
    return false;
  }
  return true;
}
