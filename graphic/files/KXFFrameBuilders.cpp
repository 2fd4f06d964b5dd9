// The sections that frame a binary scene file: the root (the top-level
// order), the header with the file mark and the counts, the dictionary of
// ids, the property list of links, and the fonts.
#include <cstring>

#include "KXFBuilders.h"
#include "base/XPath.h"
#include "base/XTimer.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPObject.h"

namespace
{

// Returns null when the object builder has no instance. The header then counts zero fonts, the
// root writes no font sections, and the font reader refuses a null manager as its parent.
GRPFONTMANAGER* FontManager()
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  return builder ? builder->GetFontManager() : nullptr;
}

// Reads count sections of one type; false at the first that fails.
bool ReadSections(GRPFILE3DKXF* file, KXF_SECTION_TYPE type, uint32_t count, const uint8_t* data,
                  uint64_t& position, void* parent)
{
  // The builder is looked up once. A missing builder fails only when count is above zero, so zero
  // sections of a type succeed without it. Each ReadBlock moves position past its own section, so
  // the sections must lie back to back.
  KXFSECTIONBUILDER* builder = file->GetBuilder(type);
  for (uint32_t c = 0; c < count; c++)
    if (!builder || !builder->ReadBlock(file, data, position, parent)) return false;
  return true;
}

}  // namespace

// ---- Root ---------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFROOT_BUILDER::CreateBlock(GRPFILE3DKXF* file, void*)
{
  // The root carries no bytes of its own. ReadBlock below expects its children in this order:
  // header, dictionary, property list, shaders, fonts, objects, materials, textures, animations.
  KXFSECTIONBLOCK* root = NewBlock(KXF_SECTION_ROOT, 0);
  if (!root) return nullptr;
  // The header comes first because its counts tell the reader how many sections of each kind
  // follow. Those counts are taken from the same sources the loops below walk, so they match the
  // children added.
  root->AddChild(file->GetBuilder(KXF_SECTION_HEADER)->CreateBlock(file, nullptr));

  GRPSHADERLIBRARY* shaders = GRPSHADERLIBRARY::GetInstance();
  if (shaders)
  {
    XVECTOR<GRPSHADERPROGRAM*>* programs = shaders->GetPrograms();
    for (uint32_t c = 0; c < programs->GetSize(); c++)
    {
      root->AddChild(file->GetBuilder(KXF_SECTION_SHADER)->CreateBlock(file, programs->Get(c)));
      file->Register(file->Id(programs->Get(c)), KXF_SECTION_SHADER);
    }
  }

  if (GRPFONTMANAGER* fonts = FontManager())
  {
    // The lock is held across the walk so the size and the elements come from one state of the
    // list. The header counts the fonts without this lock.
    fonts->Lock();
    for (uint32_t c = 0; c < fonts->GetFonts()->GetSize(); c++)
    {
      GRPFONT* font = fonts->GetFonts()->GetElement(c);
      root->AddChild(file->GetBuilder(KXF_SECTION_FONT)->CreateBlock(file, font));
      file->Register(file->Id(font), KXF_SECTION_FONT);
    }
    fonts->UnLock();
  }

  // The same object list is walked twice, here for object sections and at the end for animation
  // sections. So the file holds one animation section per object, and ReadBlock relies on this by
  // reading headercounts[1] of each.
  XVECTOR<GRPOBJECT*>* objects = file->GetSavedObjects();
  for (uint32_t c = 0; c < objects->GetSize(); c++)
  {
    root->AddChild(file->GetBuilder(KXF_SECTION_OBJECT)->CreateBlock(file, objects->Get(c)));
    file->Register(file->Id(objects->Get(c)), KXF_SECTION_OBJECT);
  }

  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  // One lock covers both the material and texture walks, and materials are written before
  // textures. The texture reader depends on that order when it asks whether a material of the
  // texture's name is already in the library.
  library->Lock();
  for (uint32_t c = 0; c < library->GetMaterials()->GetSize(); c++)
  {
    GRPMATERIAL* material = library->GetMaterials()->GetElement(c);
    root->AddChild(file->GetBuilder(KXF_SECTION_MATERIAL)->CreateBlock(file, material));
    file->Register(file->Id(material), KXF_SECTION_MATERIAL);
  }
  for (uint32_t c = 0; c < library->GetTextures()->GetSize(); c++)
  {
    GRPTEXTURE* texture = library->GetTextures()->GetElement(c);
    root->AddChild(file->GetBuilder(KXF_SECTION_TEXTURE)->CreateBlock(file, texture));
    file->Register(file->Id(texture), KXF_SECTION_TEXTURE);
  }
  library->UnLock();

  for (uint32_t c = 0; c < objects->GetSize(); c++)
  {
    GRPOBJECT* object = objects->Get(c);
    // Set before each animation block so the file names the object whose control is written next.
    file->SetTargetObject(object);
    GRPANIMATIONCONTROL* control = object->GetAnimationControl();
    if (control)
      root->AddChild(file->GetBuilder(KXF_SECTION_ANIMATION)->CreateBlock(file, control));
    else
    {
      // Every object has an animation section; one without a control
      // writes an empty one.
      GRPANIMATIONCONTROL empty;
      root->AddChild(file->GetBuilder(KXF_SECTION_ANIMATION)->CreateBlock(file, &empty));
    }
  }

  // The dictionary and property list are built last, after every Register call and every other
  // section builder has run. Even so, they are placed right after the header to match the read
  // order.
  KXFSECTIONBLOCK* dictionary = file->GetBuilder(KXF_SECTION_DICTIONARY)->CreateBlock(file, nullptr);
  KXFSECTIONBLOCK* properties = file->GetBuilder(KXF_SECTION_PROPERTY)->CreateBlock(file, nullptr);
  // Inserting at 1 and then 2 puts them after the header at index 0: header, shader, font becomes
  // header, dictionary, properties, shader, font. The size check makes sure index 1 is a valid
  // place to insert.
  if (!dictionary || !properties || root->GetChildren()->GetSize() < 1 ||
      !root->GetChildren()->Insert(1, dictionary) || !root->GetChildren()->Insert(2, properties))
  {
    // On failure the whole tree is discarded and the save is refused with this message.
    file->Refuse(u"KXF::Save : out of memory for the dictionary");
    delete root;
    return nullptr;
  }
  return root;
}

bool KXFROOT_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  // Header, dictionary and property list are read before any counted section. The header fills
  // headercounts, whose five slots hold fonts, objects, materials, textures and shaders in the
  // order the header writes them.
  if (!file->GetBuilder(KXF_SECTION_HEADER)->ReadBlock(file, data, position, nullptr)) return false;
  if (!file->GetBuilder(KXF_SECTION_DICTIONARY)->ReadBlock(file, data, position, nullptr)) return false;
  if (!file->GetBuilder(KXF_SECTION_PROPERTY)->ReadBlock(file, data, position, nullptr)) return false;
  const uint32_t fonts = file->headercounts[0], objects = file->headercounts[1], materials = file->headercounts[2],
                 textures = file->headercounts[3], shaders = file->headercounts[4];
  // Shaders are read first although their count is stored last. The order here follows the
  // sections in the file, not the counts in the header.
  if (!ReadSections(file, KXF_SECTION_SHADER, shaders, data, position, nullptr)) return false;
  file->Progress();
  // Fonts get the font manager as parent. When it is null and the file counts at least one font,
  // the font reader fails and so does the load.
  if (!ReadSections(file, KXF_SECTION_FONT, fonts, data, position, FontManager())) return false;
  file->Progress();
  if (!ReadSections(file, KXF_SECTION_OBJECT, objects, data, position, nullptr)) return false;
  file->Progress();
  if (!ReadSections(file, KXF_SECTION_MATERIAL, materials, data, position, nullptr)) return false;
  file->Progress();
  if (!ReadSections(file, KXF_SECTION_TEXTURE, textures, data, position, nullptr)) return false;
  file->Progress();
  // The animation sections are counted by objects, one per object, as the writer adds them.
  if (!ReadSections(file, KXF_SECTION_ANIMATION, objects, data, position, nullptr)) return false;
  file->Progress();
  return true;
}

// ---- Header -------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFHEADER_BUILDER::CreateBlock(GRPFILE3DKXF* file, void*)
{
  // Fonts stay at zero when there is no font manager, as in the root, which then writes no font
  // sections.
  uint64_t fonts = 0;
  if (GRPFONTMANAGER* manager = FontManager()) fonts = manager->GetFonts()->GetSize();
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  const uint64_t objects = file->GetSavedObjects()->GetSize();
  const uint64_t materials = library->GetMaterials()->GetSize();
  const uint64_t textures = library->GetTextures()->GetSize();
  const uint64_t shaders = GRPSHADERLIBRARY::GetInstance() ? GRPSHADERLIBRARY::GetInstance()->GetPrograms()->GetSize() : 0;
  // Each count is written as one byte below, hence the limit of 255.
  file->Fits(fonts, 255, u"the number of fonts");
  file->Fits(objects, 255, u"the number of objects");
  file->Fits(materials, 255, u"the number of materials");
  file->Fits(textures, 255, u"the number of textures");
  file->Fits(shaders, 255, u"the number of shader programs");

  // Eleven bytes: the three-letter mark, two version bytes, one fixed byte and the five counts.
  // Unlike the other sections, the header has no type or size field.
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_HEADER, 11);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8('K');
  w.U8('X');
  w.U8('F');
  w.U8(versionmajor);
  w.U8(versionminor);
  // The reader skips this byte without checking it.
  w.U8(5);
  w.U8(static_cast<uint32_t>(fonts));
  w.U8(static_cast<uint32_t>(objects));
  w.U8(static_cast<uint32_t>(materials));
  w.U8(static_cast<uint32_t>(textures));
  w.U8(static_cast<uint32_t>(shaders));
  return block;
}

bool KXFHEADER_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  KXFCURSOR c(data, file->GetFileSize(), position);
  // All eleven bytes are checked to lie within the file before any is read, so every single-byte
  // read below has its byte.
  if (!c.Need(11))
  {
    file->Log(4, u"File mark failed reading file: %s ", file->GetFile()->Get());
    return false;
  }
  const uint8_t mark[3] = {c.U8(), c.U8(), c.U8()};
  const uint8_t major = c.U8(), minor = c.U8();
  // The version is read before the mark is checked but stored only once the mark matches. A
  // rejected file leaves versionmajor and versionminor as they were.
  if (mark[0] != 'K' || mark[1] != 'X' || mark[2] != 'F')
  {
    file->Log(4, u"File mark failed reading file: %s ", file->GetFile()->Get());
    return false;
  }
  versionmajor = major;
  versionminor = minor;
  c.U8();
  // Each slot of headercounts takes the next byte, in the writer's order: fonts, objects,
  // materials, textures, shaders.
  for (uint32_t& count : file->headercounts) count = c.U8();
  file->Log(0, u"Header:   Fonts %d  Objects %d Materials %d Textures %d Shaders %d",
            static_cast<int>(file->headercounts[0]), static_cast<int>(file->headercounts[1]),
            static_cast<int>(file->headercounts[2]), static_cast<int>(file->headercounts[3]),
            static_cast<int>(file->headercounts[4]));
  // The header has a fixed length, so position moves by eleven rather than by a size read from the
  // file.
  position += 11;
  return true;
}

// ---- Dictionary ----------------------------------------------------------------------

KXFSECTIONBLOCK* KXFDICTIONARY_BUILDER::CreateBlock(GRPFILE3DKXF* file, void*)
{
  auto* entries = file->GetDictionary();
  const uint64_t n = entries->size();
  // One type byte, a four-byte size and a four-byte count make nine; each entry adds an eight-byte
  // id and a four-byte type. With three entries the section is 9 + 36 = 45 bytes.
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_DICTIONARY, 9 + 12 * n);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_DICTIONARY);
  w.U32(static_cast<uint32_t>(9 + 12 * n));
  w.U32(static_cast<uint32_t>(n));
  for (auto& [id, type] : *entries)
  {
    w.I64(id);
    w.U32(type);
  }
  return block;
}

bool KXFDICTIONARY_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  if (!CheckType(file, data, position, KXF_SECTION_DICTIONARY, u"KXF_SECTION_DICTIONARY::ReadBlock Unexpected Section! : %d"))
    return false;
  // The cursor starts after the type byte checked by CheckType. The stored size is skipped, and
  // the end is taken from the cursor instead.
  KXFCURSOR c(data, file->GetFileSize(), position + 1);
  c.U32();
  const uint32_t count = c.U32();
  // The 12ull keeps the product in 64 bits, so a large count read from the file cannot wrap and
  // slip past the check.
  if (!c.Need(12ull * count)) return CutShort(file, u"KXF_SECTION_DICTIONARY", position);
  auto* entries = file->GetDictionary();
  // Entries from before are dropped; the dictionary then holds just what this file lists.
  entries->clear();
  entries->reserve(count);
  for (uint32_t e = 0; e < count; e++)
  {
    const int64_t id = c.I64();
    const uint32_t type = c.U32();
    entries->emplace_back(id, static_cast<KXF_SECTION_TYPE>(type));
  }
  position = c.GetPosition();
  return true;
}

// ---- Property list ---------------------------------------------------------------------

KXFSECTIONBLOCK* KXFPROPERTY_BUILDER::CreateBlock(GRPFILE3DKXF* file, void*)
{
  XVECTOR<KXFPROPERTY*>* links = file->GetLinks();
  const uint64_t n = links->GetSize();
  // The property list has neither a type byte nor a size field: a four-byte count, then five
  // four-byte fields per link. Two links make 4 + 40 = 44 bytes.
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_PROPERTY, 4 + 20 * n);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U32(static_cast<uint32_t>(n));
  for (uint32_t l = 0; l < n; l++)
  {
    KXFPROPERTY* link = links->Get(l);
    w.U32(link->kind);
    w.U32(link->sourcetype);
    w.U32(link->sourceid);
    w.U32(link->targettype);
    w.U32(link->targetid);
  }
  return block;
}

bool KXFPROPERTY_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void*)
{
  const uint64_t start = position;
  // With no type byte, the reader starts at the count itself and checks only that the file holds
  // all the links.
  KXFCURSOR c(data, file->GetFileSize(), position);
  const uint32_t count = c.U32();
  // Failed catches a file too short for the count itself, and the 64-bit product keeps the size
  // check from wrapping.
  if (c.Failed() || !c.Need(20ull * count)) return CutShort(file, u"KXF_SECTION_PROPERTY", start);
  XVECTOR<KXFPROPERTY*>* links = file->GetLinks();
  // Links from an earlier read are removed before the new ones are added.
  links->DeleteContents();
  links->DeleteAll();
  // Sized once the file is known to hold every link.
  if (count) links->SetGrowStep(count);
  uint32_t read = 0;
  for (uint32_t l = 0; l < count; l++)
  {
    KXFPROPERTY* link = new (std::nothrow) KXFPROPERTY();
    // A failed allocation or Add stops the load, and the links added so far stay in the list.
    if (!link) return false;
    link->kind = c.U32();
    link->sourcetype = c.U32();
    link->sourceid = c.U32();
    link->targettype = c.U32();
    link->targetid = c.U32();
    if (!links->Add(link))
    {
      delete link;
      return false;
    }
    read++;
  }
  // The next section starts where the cursor stopped, 4 + 20 × count bytes after start.
  position = c.GetPosition();
  file->Log(0, u"Loaded %d/%d Properties", static_cast<int>(read), static_cast<int>(count));
  file->Log(0, u"Position %lld %lld", static_cast<long long>(start), static_cast<long long>(position));
  return true;
}

// ---- Font ------------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFFONT_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* object)
{
  GRPFONT* font = static_cast<GRPFONT*>(object);
  if (!font) return nullptr;
  XSTRING* name = font->GetName();
  XSTRING* path = font->GetPath();
  file->Fits(name->GetSize(), 0xFFFF, u"the length of a font name");
  file->Fits(path->GetSize(), 0xFFFF, u"the length of a font path");
  // Nine bytes of type, size and id, a two-byte length before each string, and 30 bytes of
  // attributes make 43; each character takes two bytes. A 5-character name and a 10-character path
  // give 43 + 10 + 20 = 73.
  const uint64_t size = 43 + 2ull * name->GetSize() + 2ull * path->GetSize();
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_FONT, size);
  if (!block) return nullptr;
  GRPFONTATTRIBUTES* a = font->GetAttributes();
  // Copies the float's bits unchanged into an integer, so the stroke values are written as raw
  // four-byte patterns. The reader turns them back the same way with fromsbits.
  auto bits = [](float value) {
    uint32_t out;
    memcpy(&out, &value, 4);
    return out;
  };
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_FONT);
  w.U32(static_cast<uint32_t>(size));
  w.U32(file->Id(font));
  w.Str(name);
  w.Str(path);
  w.U8(static_cast<uint32_t>(a->quality));
  w.U32(bits(a->strokedepth));
  w.U32(bits(a->strokeleftwidth));
  w.U32(bits(a->strokerightwidth));
  w.U8(static_cast<uint32_t>(a->strokejoin));
  w.U8(static_cast<uint32_t>(a->strokespare));
  w.U8(a->front ? 1 : 0);
  w.U8(a->back ? 1 : 0);
  w.F32(a->extrude);
  w.U32(bits(a->strokelift));
  w.U8(a->flag);
  w.U8(static_cast<uint32_t>(a->words[0]));
  w.U8(a->flag2);
  w.U8(a->unifynormals ? 1 : 0);
  w.U8(a->reversenormals ? 1 : 0);
  return block;
}

bool KXFFONT_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  GRPFONTMANAGER* manager = static_cast<GRPFONTMANAGER*>(parent);
  if (!manager) return false;
  if (!CheckType(file, data, position, KXF_SECTION_FONT, u"KXFFONT_BUILDER::ReadBlock Unexpected Section")) return false;
  const uint64_t start = position;
  KXFCURSOR c(data, file->GetFileSize(), start + 1);
  const uint32_t size = c.U32();
  // The stored id is skipped; the font is handed to the manager by name.
  c.U32();
  XSTRING name, stored;
  c.Str(name);
  c.Str(stored);
  GRPFONTATTRIBUTES a;
  auto fromsbits = [](uint32_t bits) {
    float out;
    memcpy(&out, &bits, 4);
    return out;
  };
  a.quality = c.U8();
  a.strokedepth = fromsbits(c.U32());
  a.strokeleftwidth = fromsbits(c.U32());
  a.strokerightwidth = fromsbits(c.U32());
  a.strokejoin = c.U8();
  a.strokespare = c.U8();
  a.front = c.U8() != 0;
  a.back = c.U8() != 0;
  a.extrude = c.F32();
  a.strokelift = fromsbits(c.U32());
  a.flag = c.U8();
  a.words[0] = c.U8();
  a.flag2 = c.U8();
  a.unifynormals = c.U8() != 0;
  a.reversenormals = c.U8() != 0;
  uint64_t end;
  // The whole section is read first and only then checked against its stored size. Position then
  // moves to the end that SectionEnd gives.
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_FONT", end)) return false;
  position = end;

  // Only the file name and extension of the stored path are kept. The font is looked for under the
  // folder XPATH::Create builds, not where it was saved from.
  XPATH storedpath(stored.Get());
  XSTRING filename;
  storedpath.GetNamefileExt(filename);
  XPATH fontpath;
  fontpath.Create(6, 1, filename.Get());
  // The timer is reset just before the load, so fonttime sums only the time spent in
  // manager->Load.
  XTIMER* timer = file->GetTimer();
  if (timer) timer->Reset();
  if (!manager->Load(fontpath.Get(), name.Get(), &a))
  {
    file->Log(4, u"Error loading Font: %s", stored.Get());
    return false;
  }
  if (timer) file->fonttime += timer->GetMeasureMilliSeconds();
  return true;
}
