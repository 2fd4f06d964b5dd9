// A planar mirror in three iterations, drawn first: the mirror surfaces mark
// their pixels in the stencil buffer (iteration 0), the depth buffer is
// cleared (iteration 1), and the other elements are drawn mirrored through
// the plane y = 0 where the stencil holds 1 (iteration 2). Every iteration
// draws with the camera's view multiplied by the mirror matrix (1, -1, 1).
// The pass keeps two lists of its own, filled from the scene's current
// pass, and lends one or the other to the draw loop in each iteration.
#pragma once

#include "GRPPass.h"

class GRPREFLECTIONPASS : public GRPPASS
{
 public:
  explicit GRPREFLECTIONPASS(const XCHAR* name);
  // Deletes both lists, never their elements.
  ~GRPREFLECTIONPASS() override;

  void Clean() override {}
  // Deletion and re-sorting notices reach both lists, not only the one
  // lent to the draw loop at the moment.
  bool Notify(int type, GRPSUBJECT* subject) override;
  void OnIteration() override;
  // The state and the list of the iteration, then the base Begin.
  void Begin() override;
  // Puts the stencil test, the stencil write mask and back-face culling
  // back once the mirror is drawn, so that the passes that follow are
  // neither clipped to the mirror nor culled the wrong way.
  void OnDrawEnd() override;
  bool Draw() override;

  // Mirrors of the scene's current pass into the mirror list, every other
  // element into the reflected list.
  void CollectElements();

  GRPELEMENTLIST* GetMirrors() { return mirrors; }
  GRPELEMENTLIST* GetReflected() { return reflected; }

 protected:
  GRPELEMENTLIST* mirrors = nullptr;
  GRPELEMENTLIST* reflected = nullptr;
};
