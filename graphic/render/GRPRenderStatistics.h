// The process-wide frame counters: what the renderer, scenes, passes, the
// state cache, the program cache and the element draws did in the last
// frame, and the frame rate over windows of five seconds, reported as one
// trace line per window. Written and read on the main thread only.
#pragma once

#include <cstdint>

class XTIMER;

class GRPRENDERSTATISTICS
{
 public:
  // Zeroes the per-frame counters and counts the frame.
  static void BeginFrame();
  // After each frame: every 5 whole seconds, the frame time, frame rate and
  // its average, and the report line.
  static void Update();
  static void SetOutput(bool on) { report = on; }
  // Gives the report timer back to the factory.
  static void End();

  static constexpr int HISTORY = 9;

  static inline bool report = true;
  static inline XTIMER* timer = nullptr;
  static inline uint32_t framesinwindow = 0;
  static inline uint32_t totalframes = 0;
  static inline double frametime = 0.0;
  static inline uint32_t framespersecond = 0;
  static inline uint32_t history[HISTORY] = {};
  static inline int historysize = 0;
  static inline double averagefps = 0.0;

  // Per frame.
  static inline uint32_t elements = 0;       // E
  static inline uint32_t nodes = 0;          // N
  static inline uint32_t triangles = 0;      // F
  static inline uint32_t bufferbinds = 0;    // B
  static inline uint32_t textures = 0;       // T, nothing counts it
  static inline uint32_t materials = 0;      // M, nothing counts it
  static inline uint32_t drawcalls = 0;      // Dc
  static inline uint32_t passes = 0;         // P
  static inline uint32_t scenes = 0;         // S (last)
  // Local-matrix rebuilds counted by every node since start, when the frame
  // began: the frame's count is the difference (not reported).
  static inline uint64_t localmatricesbefore = 0;
  static uint32_t GetLocalMatrices();
  // Live nodes when the frame began: N also counts the nodes made and
  // deleted during the frame.
  static inline int livenodes = 0;
  static uint32_t GetNodes();
  // S (first) and R come from the state cache's own counters.
  static uint32_t GetProgramSwitches();
  static uint32_t GetStateChanges();
};
