/*
 * Keeps the named materials and textures for the whole process, loads image files, numbered
 * sequences and cube maps into textures, and wraps each one in a one-layer material. Public
 * operations take the recursive lock, so on one thread Load can relock it through Create or
 * FindMaterial. Image files are read before the lock is taken. Each material key is the material's
 * own name string and is freed with the material.
 */
#include "GRPMaterialLibrary.h"

#include <new>

#include "GRPMaterial.h"
#include "GRPNamedMap.h"
#include "GRPRenderServices.h"
#include "base/XDebugCtrl.h"

GRPMATERIALLIBRARY* GRPMATERIALLIBRARY::instance = nullptr;

GRPMATERIALLIBRARY* GRPMATERIALLIBRARY::GetInstance()
{
  if (!instance) instance = new GRPMATERIALLIBRARY();
  return instance;
}

void GRPMATERIALLIBRARY::DelInstance()
{
  // The destructor frees every material and texture. The pointer is reset so a later GetInstance
  // builds an empty library.
  delete instance;
  instance = nullptr;
}

GRPMATERIALLIBRARY::GRPMATERIALLIBRARY()
{
}

GRPMATERIALLIBRARY::~GRPMATERIALLIBRARY()
{
  // The lock is held so that no loader thread adds entries while the maps are emptied.
  std::lock_guard<std::recursive_mutex> guard(lock);
  // The keys are the objects' own name strings: they go with the objects.
  materials.DeleteElementContents();
  materials.DeleteAll();
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  // Registered textures and sequence textures sit in separate containers, so each is released
  // through the render services in its own pass.
  for (uint32_t c = 0; c < textures.GetSize(); c++) services->DeleteTexture(textures.GetElement(c));
  textures.DeleteAll();
  for (uint32_t c = 0; c < sequencetextures.GetSize(); c++) services->DeleteTexture(sequencetextures.Get(c));
  sequencetextures.DeleteAll();
}

bool GRPMATERIALLIBRARY::SetResourceLocation(XPATH location)
{
  std::lock_guard<std::recursive_mutex> guard(lock);
  resourcelocation.Set(location);
  return true;
}

bool GRPMATERIALLIBRARY::Add(GRPMATERIAL* material)
{
  if (!material) return false;
  std::lock_guard<std::recursive_mutex> guard(lock);
  // Ownership passes to the library only when the map accepts the material, since the destructor
  // deletes the map's contents.
  return materials.Add(material->GetName(), material);
}

bool GRPMATERIALLIBRARY::RegisterTexture(GRPTEXTURE* texture)
{
  // This takes no lock of its own; every caller already holds it. A texture the render services
  // give no name for is refused.
  XSTRING* name = GRPRENDERSERVICES::Get()->GetTextureName(texture);
  return name && textures.Add(name, texture);
}

bool GRPMATERIALLIBRARY::Add(GRPTEXTURE* texture)
{
  if (!texture) return false;
  // The material is made before the lock is taken. The texture stays registered even when the
  // material is refused, so the library then owns the texture alone.
  GRPMATERIAL* material = new (std::nothrow) GRPMATERIAL();
  if (!material) return false;
  XSTRING* name = GRPRENDERSERVICES::Get()->GetTextureName(texture);
  material->SetName(name ? name->Get() : u"");

  std::lock_guard<std::recursive_mutex> guard(lock);
  RegisterTexture(texture);
  material->AddLayer(texture);
  if (!materials.Add(material->GetName(), material))
  {
    delete material;
    return false;
  }
  return true;
}

GRPMATERIAL* GRPMATERIALLIBRARY::CreateMaterial(const XCHAR* name)
{
  // Add takes the lock itself. When the map refuses the material, it is deleted and null is
  // returned.
  GRPMATERIAL* material = new (std::nothrow) GRPMATERIAL();
  if (!material) return nullptr;
  material->SetName(name);
  if (!Add(material))
  {
    delete material;
    return nullptr;
  }
  return material;
}

int GRPMATERIALLIBRARY::Load(const XCHAR* path, const XCHAR* name, int first, int end)
{
  if (!path) return GRPMATERIALLIBRARY_LOAD_FAILED;
  XSTRING pathtext(path);
  // Without a name the path itself is the lookup name, so Load with "a.png" and no name checks for
  // a material named "a.png".
  const XCHAR* effective = name ? name : path;

  std::lock_guard<std::recursive_mutex> guard(lock);
  // Any "%" sends the path to the sequence loader, which skips the presence check and registers
  // the material under the pattern.
  if (pathtext.Find(u"%") >= 0)
  {
    if (!LoadSequence(path, first, end)) return GRPMATERIALLIBRARY_LOAD_FAILED;
    XTRACE_PRINTCOLOR(0x81, u"Sprite loaded: %s", path);
    return GRPMATERIALLIBRARY_LOAD_LOADED;
  }

  if (FindMaterial(effective)) return GRPMATERIALLIBRARY_LOAD_PRESENT;

  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  // A texture already loaded from the same file is reused rather than read again. The result is
  // then PRESENT even though a new material was added.
  for (uint32_t c = 0; c < textures.GetSize(); c++)
  {
    GRPTEXTURE* texture = textures.GetElement(c);
    XSTRING* file = services->GetTextureFileName(texture);
    if (!file || file->Compare(path, false) != 0) continue;
    // The file is loaded already: a second material shares its texture.
    GRPMATERIAL* material = new (std::nothrow) GRPMATERIAL();
    if (!material) return GRPMATERIALLIBRARY_LOAD_FAILED;
    material->SetName(name ? name : u"");
    material->AddLayer(texture);
    if (!materials.Add(material->GetName(), material))
    {
      delete material;
      return GRPMATERIALLIBRARY_LOAD_FAILED;
    }
    return GRPMATERIALLIBRARY_LOAD_PRESENT;
  }

  // Create relocks the recursive mutex that this thread already holds.
  if (!Create(path, effective)) return GRPMATERIALLIBRARY_LOAD_FAILED;
  XTRACE_PRINTCOLOR(0x81, u"Texture created: %s", path);
  return GRPMATERIALLIBRARY_LOAD_LOADED;
}

bool GRPMATERIALLIBRARY::LoadSequence(const XCHAR* pattern, int first, int end)
{
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  GRPTEXTURE* texture = services->LoadSequenceTexture(pattern, first, end);
  // This runs with the lock held by Load. The texture enters sequencetextures only after the
  // material is accepted, so on any failure both are released here.
  GRPMATERIAL* material = texture ? new (std::nothrow) GRPMATERIAL() : nullptr;
  if (material)
  {
    material->SetName(pattern);
    material->AddLayer(texture);
    if (materials.Add(material->GetName(), material))
    {
      sequencetextures.Add(texture);
      return true;
    }
  }
  XTRACE_PRINTCOLOR(0x81, u"Error loading File Bitmap Sequence %s", pattern);
  delete material;
  services->DeleteTexture(texture);
  return false;
}

GRPTEXTURE* GRPMATERIALLIBRARY::LoadNamedTexture(const XCHAR* path, const XCHAR* name)
{
  if (!path) return nullptr;
  // A null name is passed on as an empty string.
  GRPTEXTURE* texture = GRPRENDERSERVICES::Get()->LoadTexture(path, name ? name : u"");
  if (!texture) XTRACE_PRINTCOLOR(0x84, u"GRPMATERIALLIBRARY::Create : Unable to open file %s", path);
  return texture;
}

bool GRPMATERIALLIBRARY::Create(const XCHAR* path, const XCHAR* name)
{
  // The file is read before the lock is taken, so loading does not hold up other threads.
  GRPTEXTURE* texture = LoadNamedTexture(path, name);
  if (!texture) return false;
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  GRPMATERIAL* material = new (std::nothrow) GRPMATERIAL();
  if (!material)
  {
    services->DeleteTexture(texture);
    return false;
  }
  material->SetName(name ? name : u"");

  std::lock_guard<std::recursive_mutex> guard(lock);
  // Once registered, the texture belongs to the library, so a refused material is deleted but its
  // texture is not.
  RegisterTexture(texture);
  material->AddLayer(0, texture);
  if (!materials.Add(material->GetName(), material))
  {
    delete material;
    return false;
  }
  return true;
}

bool GRPMATERIALLIBRARY::CreateTexture(const XCHAR* path, const XCHAR* name)
{
  GRPTEXTURE* texture = LoadNamedTexture(path, name);
  if (!texture) return false;
  std::lock_guard<std::recursive_mutex> guard(lock);
  // Nothing else refers to the texture when registration fails, so it is deleted here.
  if (!RegisterTexture(texture))
  {
    GRPRENDERSERVICES::Get()->DeleteTexture(texture);
    return false;
  }
  return true;
}

bool GRPMATERIALLIBRARY::LoadCubeMap(XVECTOR<XSTRING*>* paths, const XCHAR* name)
{
  if (!paths) return false;
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  GRPTEXTURE* texture = services->LoadCubeMapTexture(paths, name ? name : u"");
  GRPMATERIAL* material = texture ? new (std::nothrow) GRPMATERIAL() : nullptr;

  std::lock_guard<std::recursive_mutex> guard(lock);
  if (material)
  {
    material->SetName(name ? name : u"");
    material->AddLayer(texture);
    if (RegisterTexture(texture))
    {
      if (materials.Add(material->GetName(), material))
      {
        XTRACE_PRINTCOLOR(0x81, u"Sequence loaded: %s", name ? name : u"");
        return true;
      }
      // The material was refused after the texture was registered. The entry just appended, taken
      // to be the last, is removed from both arrays, so the texture can be deleted below without
      // leaving an entry behind.
      const uint32_t last = textures.GetSize() - 1;
      textures.keys.DeleteIndex(last);
      textures.values.DeleteIndex(last);
    }
  }
  XTRACE_PRINTCOLOR(0x81, u"Error loading File Bitmap Sequence %s", name ? name : u"");
  delete material;
  services->DeleteTexture(texture);
  return false;
}

GRPMATERIAL* GRPMATERIALLIBRARY::FindMaterial(const XSTRING& name)
{
  return FindMaterial(name.Get());
}

GRPMATERIAL* GRPMATERIALLIBRARY::FindMaterial(const XCHAR* name)
{
  std::lock_guard<std::recursive_mutex> guard(lock);
  return GRPNAMEDMAP_Find(materials, name);
}

GRPTEXTURE* GRPMATERIALLIBRARY::FindTexture(const XCHAR* name)
{
  std::lock_guard<std::recursive_mutex> guard(lock);
  return GRPNAMEDMAP_Find(textures, name);
}

GRPMATERIAL* GRPMATERIALLIBRARY::Select(const XCHAR* name)
{
  // FindMaterial locks for the lookup only; Select on the material runs after the lock is
  // released.
  GRPMATERIAL* material = FindMaterial(name);
  if (!material)
  {
    XTRACE_PRINTCOLOR(0x83, u"Material Not found : %s", name ? name : u"");
    return nullptr;
  }
  material->Select();
  return material;
}

bool GRPMATERIALLIBRARY::RemoveMaterial(const XCHAR* name)
{
  std::lock_guard<std::recursive_mutex> guard(lock);
  const int index = GRPNAMEDMAP_FindIndex(materials, name);
  if (index < 0) return false;
  // Keys and values are parallel arrays, so both lose the same index. The material is not deleted,
  // and its name, which was the removed key, stays valid; the caller now owns the material.
  materials.keys.DeleteIndex(static_cast<uint32_t>(index));
  materials.values.DeleteIndex(static_cast<uint32_t>(index));
  return true;
}
