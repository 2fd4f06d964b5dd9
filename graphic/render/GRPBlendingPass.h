// The pass of transparent elements: drawn after the opaque ones with
// blending on and depth writes off, so that transparent surfaces are tested
// against the opaque depth without hiding each other. It takes its elements
// out of the scene's current pass: an element is drawn by one pass only.
#pragma once

#include "GRPPass.h"

class GRPBLENDINGPASS : public GRPPASS
{
 public:
  // The mode is one of the blend modes of GLSetBlendMode (5: alpha blend).
  // Callers may pass a further number (the test cases give 1); the pass
  // keeps nothing of it.
  GRPBLENDINGPASS(const XCHAR* name, int mode, int further = 1);

  void Clean() override {}
  void Begin() override;
  // Blending off and depth writes on at once, for the passes that follow.
  void End() override;
  // Collects the transparent elements; those whose material has no texture
  // layer draw with the flat diffuse program.
  bool OnAdded() override;

  // Moves every transparent element of the scene's current pass into this
  // pass; the element count of this pass afterwards.
  int CollectTransparentElements();
};
