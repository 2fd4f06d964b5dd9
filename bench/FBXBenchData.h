// The FBX scene the benchmarks load, and the two loads, shared by the timed
// pairs and the peak-memory cases.
#pragma once

#include <cstddef>
#include <string>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

class GRPOBJECT;

namespace fbxbench
{
constexpr size_t kSceneSize = 40 * 1024 * 1024;
// A generated scene of about that many bytes of FBX text.
std::string MakeScene(size_t bytes);
// The framework's load from the bytes (null when it failed) and its release.
GRPOBJECT* LoadOurs(const std::string& text);
void Release(GRPOBJECT* object);
const aiScene* LoadReference(Assimp::Importer& importer, const std::string& text);
}  // namespace fbxbench
