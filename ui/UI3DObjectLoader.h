// Loads a 3D model file for the widget toolkit (reader chosen by the file's
// extension) and gives its elements default shader programs.
#pragma once

#include "base/XBase.h"

class GRPOBJECT;

class UI3DOBJECTLOADER
{
 public:
  UI3DOBJECTLOADER() {}
  virtual ~UI3DOBJECTLOADER() {}

  // A new object read from the file (the caller owns it, and frees it with
  // Delete), or null.
  GRPOBJECT* Load(const XCHAR* filename);
  // Deletes a loaded object together with the nodes it lists, which a scene
  // would own had the object been added to one; each node once.
  static void Delete(GRPOBJECT* object);
};
