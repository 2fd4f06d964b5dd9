// Process-wide registry of named materials and textures. Tests load their
// images through it, one material per file; scene readers register the
// materials they build and look textures up in it. The library owns every
// material and registered texture and deletes them with itself.
//
// Scene readers use it from loader threads while the main thread draws, so
// every operation holds the library's lock. Callers that walk the material
// map themselves hold it through Lock / UnLock.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/XMap.h"
#include "base/XPath.h"
#include "base/XString.h"
#include "base/XVector.h"

class GRPMATERIAL;
class GRPTEXTURE;

// Results of GRPMATERIALLIBRARY::Load.
enum GRPMATERIALLIBRARY_LOAD
{
  GRPMATERIALLIBRARY_LOAD_FAILED = 0,
  GRPMATERIALLIBRARY_LOAD_LOADED = 1,
  GRPMATERIALLIBRARY_LOAD_PRESENT = 2,
};

class GRPMATERIALLIBRARY
{
 public:
  // Made at first use (main thread).
  static GRPMATERIALLIBRARY* GetInstance();
  // Deletes the instance and every material and texture it holds.
  static void DelInstance();

  GRPMATERIALLIBRARY();
  GRPMATERIALLIBRARY(const GRPMATERIALLIBRARY&) = delete;
  GRPMATERIALLIBRARY& operator=(const GRPMATERIALLIBRARY&) = delete;
  virtual ~GRPMATERIALLIBRARY();

  bool SetResourceLocation(XPATH location);
  XPATH* GetResourceLocation() { return &resourcelocation; }

  // Registers the material under its own name; false when the map refuses.
  bool Add(GRPMATERIAL* material);
  // Registers the texture and a new material of its name holding it.
  bool Add(GRPTEXTURE* texture);
  GRPMATERIAL* CreateMaterial(const XCHAR* name);
  // 0 failed, 1 loaded, 2 already present. A path with "%" is a numbered
  // pattern loaded from first up to end.
  int Load(const XCHAR* path, const XCHAR* name, int first = 0, int end = -1);
  bool Create(const XCHAR* path, const XCHAR* name);
  // Loads the image file as a texture of the name and registers it, with no
  // material of its own (for a material that already stands in the
  // library); false when the file cannot be loaded.
  bool CreateTexture(const XCHAR* path, const XCHAR* name);
  bool LoadCubeMap(XVECTOR<XSTRING*>* paths, const XCHAR* name);

  GRPMATERIAL* FindMaterial(const XSTRING& name);
  GRPMATERIAL* FindMaterial(const XCHAR* name);
  GRPTEXTURE* FindTexture(const XCHAR* name);
  // The first material of the name, selected; null with a trace when none.
  GRPMATERIAL* Select(const XCHAR* name);
  // Takes the material out of the map without deleting it.
  bool RemoveMaterial(const XCHAR* name);

  XMAP<XSTRING*, GRPMATERIAL*>* GetMaterials() { return &materials; }
  XMAP<XSTRING*, GRPTEXTURE*>* GetTextures() { return &textures; }
  void Lock() { lock.lock(); }
  void UnLock() { lock.unlock(); }

 private:
  // The texture of the file under the name (the file's failure traced), or
  // null.
  static GRPTEXTURE* LoadNamedTexture(const XCHAR* path, const XCHAR* name);
  bool RegisterTexture(GRPTEXTURE* texture);
  bool LoadSequence(const XCHAR* pattern, int first, int end);

  XPATH resourcelocation;
  XMAP<XSTRING*, GRPMATERIAL*> materials;
  XMAP<XSTRING*, GRPTEXTURE*> textures;
  // Textures of sequence materials: not found by name, but owned here too.
  XVECTOR<GRPTEXTURE*> sequencetextures;
  std::recursive_mutex lock;

  static GRPMATERIALLIBRARY* instance;
};
