// A scoped lock on an atomic flag, spun on: for the node pool's and the node
// arena's short critical sections (a few pointer moves), where a mutex's
// sleep and wake would cost more than the wait.
#pragma once

#include <atomic>

class XSPINLOCK
{
 public:
  explicit XSPINLOCK(std::atomic_flag& flag) : flag(flag)
  {
    while (flag.test_and_set(std::memory_order_acquire))
    {
    }
  }
  ~XSPINLOCK() { flag.clear(std::memory_order_release); }
  XSPINLOCK(const XSPINLOCK&) = delete;
  XSPINLOCK& operator=(const XSPINLOCK&) = delete;

 private:
  std::atomic_flag& flag;
};
