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

  // A new object read from the file (the caller owns it), or null.
  GRPOBJECT* Load(const XCHAR* filename);
};
