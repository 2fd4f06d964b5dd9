// Behaviour logic of a scene object: the state machines that drive its
// animation stacks. A scene object owns its logic and deletes it through this
// base.
#pragma once

namespace AI
{
class LOGIC
{
 public:
  virtual ~LOGIC() = default;
};
}  // namespace AI
