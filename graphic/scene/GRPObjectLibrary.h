// Process-wide store of shared meshes and reusable element templates
// ("items") by name, and owner of the scene loader. The object builder keeps
// its unit cube here so that every cube shares one mesh; test cases register
// an element as an item and later stamp out new elements that share its
// mesh, program and material.
#pragma once

#include "GRPNamed.h"
#include "GRPSubject.h"
#include "base/XMap.h"
#include "base/XString.h"

class GRPELEMENT;
class GRPMATERIAL;
class GRPMESH;
class GRPSHADERPROGRAM;
class XLOADER;

inline constexpr int GRPOBJECTLIBRARY_SUBJECTTYPE = 32;

// An element template: the mesh, material and program new elements share.
// Nothing it points at is owned.
class GRPOBJECTLIBRARYITEM : public GRPNAMED
{
 public:
  GRPOBJECTLIBRARYITEM() : material(nullptr), mesh(nullptr), program(nullptr) {}
  ~GRPOBJECTLIBRARYITEM() override = default;

  GRPMATERIAL* GetMaterial() { return material; }
  GRPMESH* GetMesh() { return mesh; }
  GRPSHADERPROGRAM* GetProgram() { return program; }
  void Set(GRPMESH* newmesh, GRPMATERIAL* newmaterial, GRPSHADERPROGRAM* newprogram)
  {
    mesh = newmesh;
    material = newmaterial;
    program = newprogram;
  }

  // A new element on a new node (both the caller's) that shares the mesh,
  // with the program and, on its node, the material. The item's mesh must
  // outlive every element made from it.
  GRPELEMENT* CreateElement();

 private:
  GRPMATERIAL* material;
  GRPMESH* mesh;
  GRPSHADERPROGRAM* program;
};

class GRPOBJECTLIBRARY : public GRPSUBJECT, public virtual GRPNAMED
{
 public:
  // Made at first call (no lock; main thread).
  static GRPOBJECTLIBRARY* GetInstance();
  static void DelInstance();
  // Makes the loader a new library owns; the scene-file library installs
  // its own. Without one the library has no loader.
  static void SetLoaderMaker(XLOADER* (*maker)());

  GRPOBJECTLIBRARY();
  // Publishes notice 2, then deletes the meshes, the items and the loader.
  ~GRPOBJECTLIBRARY() override;

  int GetSubjectType() override { return GRPOBJECTLIBRARY_SUBJECTTYPE; }
  void Clean() override;

  XLOADER* GetLoader() { return loader; }
  int FindMeshIndex(const XCHAR* name);
  GRPMESH* FindMesh(const XCHAR* name);
  // A new name adds the mesh (unless it is registered under another name);
  // a known name gets the new mesh in place of the old, which is neither
  // deleted nor returned.
  bool AddMesh(const XCHAR* name, GRPMESH* mesh);
  GRPOBJECTLIBRARYITEM* FindItem(const XCHAR* name);
  // A new item of the name from the element's mesh, program and node
  // material; an item of the same name stays first.
  bool AddItem(const XCHAR* name, GRPELEMENT* element);
  GRPELEMENT* CreateInstance(const XCHAR* name);

  XMAP<XSTRING*, GRPMESH*>* GetMeshes() { return &meshes; }
  XMAP<XSTRING*, GRPOBJECTLIBRARYITEM*>* GetItems() { return &items; }

 private:
  XLOADER* loader;
  XMAP<XSTRING*, GRPMESH*> meshes;
  XMAP<XSTRING*, GRPOBJECTLIBRARYITEM*> items;

  static GRPOBJECTLIBRARY* instance;
  static XLOADER* (*loadermaker)();
};
