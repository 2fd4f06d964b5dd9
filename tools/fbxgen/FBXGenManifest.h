// What a generated scene means, as JSON, for the tests that read the FBX
// file with an independent loader: the node tree with rest-pose world
// matrices, the geometry, materials, cameras, lights, skins with their bind
// matrices, blend shapes and every animation curve.
#pragma once

#include <string>

#include "FBXGenScene.h"

namespace fbxgen
{

class FBXGENMANIFEST
{
 public:
  static std::string Write(const SCENE& scene);
};

}  // namespace fbxgen
