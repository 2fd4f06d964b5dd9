// Host threads and re-entrant mutexes over POSIX threads.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

namespace host
{

// Best-effort scheduling hint applied by the new thread to itself.
enum class ThreadPriority
{
  Normal,
  Lowest,
  Highest,
  TimeCritical
};

// One operating-system thread. Not copyable; a started thread must be joined
// or detached before the object goes.
class Thread
{
 public:
  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts routine(arg) on a new thread. stackSize 0 keeps the default.
  // Raising the priority needs privileges the process may not have; that
  // failure is ignored.
  bool Start(void (*routine)(void*), void* arg, size_t stackSize = 0, ThreadPriority priority = ThreadPriority::Normal);

  bool IsStarted() const { return started; }

  // Waits for the thread to return.
  bool Join();

  // Lets the thread run on unowned; its resources go when it returns.
  bool Detach();

  // True when called on this very thread.
  bool IsCurrent() const;

 private:
  pthread_t handle{};
  bool started = false;
};

// A mutex that the owning thread may lock again; it must unlock as many times.
class RecursiveMutex
{
 public:
  RecursiveMutex();
  ~RecursiveMutex();
  RecursiveMutex(const RecursiveMutex&) = delete;
  RecursiveMutex& operator=(const RecursiveMutex&) = delete;

  bool IsValid() const { return valid; }
  bool Lock();
  bool TryLock();
  bool Unlock();

 private:
  pthread_mutex_t mutex;
  bool valid = false;
};

}  // namespace host
