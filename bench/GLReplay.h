// Records the OpenGL calls that reach the driver while a frame is drawn, and
// plays them back as plain GL calls: the same calls with the same arguments
// in the same order, without the code that decided them. The frame drawn
// through the framework and its replay so put the framework's own processor
// cost beside the driver's.
//
// The calls of OpenGL 1.1 are caught at link time (the bench is linked with
// --wrap for each, see bench/CMakeLists.txt: GLREPLAY_WRAPPED lists them);
// the later ones through GLEW's function pointers, switched only while a
// frame is recorded.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class GLREPLAY
{
 public:
  // Starts recording the calls of this thread's GL context.
  void Begin();
  // Stops; false when a call was made that a replay cannot repeat (an
  // upload from client memory, a read-back, a name made or deleted): the
  // first such call is named by Refused().
  bool End();
  const std::string& Refused() const { return refused; }

  // Makes every recorded call again.
  void Play() const;
  size_t GetCallCount() const { return calls.size(); }
  size_t GetDrawCount() const { return draws; }

  // Used by the recording wrappers.
  void Add(std::function<void()> call) { calls.push_back(std::move(call)); }
  void Refuse(const char* name)
  {
    if (refused.empty()) refused = name;
  }
  void CountDraw() { draws++; }

 private:
  std::vector<std::function<void()>> calls;
  std::string refused;
  size_t draws = 0;
};
