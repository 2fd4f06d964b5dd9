// The catalogue of scenes the generator can write: one description per
// scene, each a function that builds it. A test that needs a new scene adds
// its function and its entry here and names it in scripts/resources.
#pragma once

#include <string>
#include <vector>

#include "FBXGenScene.h"

namespace fbxgen
{

struct OPTIONS
{
  double megabytes = 40.0;  // size of the "large" scene
};

struct SCENEENTRY
{
  const char* name;
  const char* about;
  SCENE (*build)(const OPTIONS& options);
};

const std::vector<SCENEENTRY>& Scenes();
const SCENEENTRY* FindScene(const std::string& name);

}  // namespace fbxgen
