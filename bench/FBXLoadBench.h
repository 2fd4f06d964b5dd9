// The scene both FBX loaders read in the load benchmark and the peak-memory
// cases: the generator's "large" scene, written once per process into the
// temporary folder.
#pragma once

#include <cstddef>
#include <string>

class GRPOBJECT;
namespace benchmark
{
class State;
}

namespace fbxbench
{

// Path of the scene file (written at the first call).
const std::string& LargeScene();
size_t LargeSceneSize();
// Loads the file through the 3D file front end with every content kind.
GRPOBJECT* LoadOurs(const std::string& path);
// Deletes a loaded object with its nodes and empties the material library.
void FreeOurs(GRPOBJECT* object);
// Reads the scene file at `from` through the front end and saves it as a
// binary scene file at `to`; false when either step fails.
bool SaveAsKXF(const std::string& from, const std::string& to);

// The timed loops of a load benchmark: each iteration loads the file (ours
// through the front end, or Assimp's importer without post-processing) and
// frees it untimed. A refused file stops the benchmark with `refused`.
void TimeOurs(benchmark::State& state, const std::string& path, const char* refused);
void TimeAssimp(benchmark::State& state, const std::string& path);

}  // namespace fbxbench
