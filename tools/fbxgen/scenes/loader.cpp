// Scenes of the threaded loader test (24): the two animation-only files that
// key 2 loads after "base.FBX" (the renderer test's scene) into one object.
// They name the models of that scene.
#include "FBXGenScenes.h"

namespace fbxgen
{

namespace
{

// An animation-only file: the named null and one curve node on it.
SCENE AnimationOnly(const std::string& model, const std::string& property, const std::string& word,
                    const std::vector<std::vector<float>>& values)
{
  SCENE scene;
  int target = scene.AddModel(Model(model, MODELKIND_NULL, -1));
  AddTake(scene, 2.0, "BaseLayer",
          Curves(CURVETARGET_MODEL, target, property, word, {"X", "Y", "Z"}, {0.0, 1.0, 2.0}, values));
  return scene;
}

SCENE BuildBaseWave(const OPTIONS&)
{
  return AnimationOnly("Torus01", "Lcl Rotation", "R", {{90, 60, 90}, {0, 45, 0}, {0, 0, 0}});
}

SCENE BuildBaseJump(const OPTIONS&)
{
  return AnimationOnly("Box01", "Lcl Translation", "T", {{-3, -3, -3}, {0, 3, 0}, {0, 0, 0}});
}

const SCENEREGISTRAR registrar({
    {"base_wave", "threaded loader test: an animation-only file turning Torus01 of base.FBX", BuildBaseWave},
    {"base_jump", "threaded loader test: an animation-only file lifting Box01 of base.FBX", BuildBaseJump},
});

}  // namespace

}  // namespace fbxgen
