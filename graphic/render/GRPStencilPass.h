// Writes a clipping mask: the pass draws its elements into the stencil
// buffer only (no colour, no depth) and then leaves the stencil test set to
// pass where the stencil equals 1, without stencil writes, so that the
// passes drawn after it in the same frame are clipped to its shapes.
#pragma once

#include "GRPPass.h"

class GRPSTENCILPASS : public GRPPASS
{
 public:
  explicit GRPSTENCILPASS(const XCHAR* name);

  // The stencil reference of the element: the pass's tag (its low 32 bits)
  // when not 0, else 1.
  void OnElement(GRPELEMENT* element) override;
  // Clears the stencil buffer and sets it up to be written.
  void Begin() override;
  // Equal-to-1 test without stencil writes, in force at once.
  void OnDrawEnd() override;
};
