#include "host/HostThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <new>

namespace host
{

namespace
{
struct StartBlock
{
  void (*routine)(void*);
  void* arg;
  ThreadPriority priority;
  const Thread* owner;
};

// The Thread object a thread was started by; only ever compared, so a
// worker may outlive its object.
thread_local const Thread* currentThread = nullptr;

void ApplyPriority(ThreadPriority priority)
{
  int nice = 0;
  switch (priority)
  {
    case ThreadPriority::Lowest: nice = 19; break;
    case ThreadPriority::Highest: nice = -5; break;
    case ThreadPriority::TimeCritical: nice = -15; break;
    default: return;
  }
  // On Linux the nice value of a thread is set through its thread id.
  pid_t tid = (pid_t)syscall(SYS_gettid);
  setpriority(PRIO_PROCESS, (id_t)tid, nice);
}

void* Trampoline(void* p)
{
  StartBlock block = *(StartBlock*)p;
  delete (StartBlock*)p;
  currentThread = block.owner;
  ApplyPriority(block.priority);
  block.routine(block.arg);
  return nullptr;
}
}  // namespace

Thread::~Thread()
{
  // An owner that forgot to join must not leave a joinable thread behind.
  if (started)
    pthread_detach(handle);
}

bool Thread::Start(void (*routine)(void*), void* arg, size_t stackSize, ThreadPriority priority)
{
  if (started || !routine)
    return false;
  StartBlock* block = new (std::nothrow) StartBlock{routine, arg, priority, this};
  if (!block)
    return false;

  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0)
  {
    delete block;
    return false;
  }
  if (stackSize)
  {
    if (stackSize < (size_t)PTHREAD_STACK_MIN)
      stackSize = PTHREAD_STACK_MIN;
    pthread_attr_setstacksize(&attr, stackSize);
  }
  // Marked before the thread exists: a thread that ends its own object
  // (and so reads this flag in the destructor) must find it set.
  started = true;
  int rc = pthread_create(&handle, &attr, Trampoline, block);
  pthread_attr_destroy(&attr);
  if (rc != 0)
  {
    started = false;
    delete block;
    return false;
  }
  return true;
}

bool Thread::Join()
{
  if (!started || IsCurrent())
    return false;
  started = false;
  return pthread_join(handle, nullptr) == 0;
}

bool Thread::Detach()
{
  if (!started)
    return false;
  started = false;
  return pthread_detach(handle) == 0;
}

bool Thread::IsCurrent() const
{
  // Asked on the new thread itself, the owner may still be inside Start:
  // the answer must not read what Start writes.
  return currentThread == this;
}

RecursiveMutex::RecursiveMutex()
{
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0)
    return;
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  valid = pthread_mutex_init(&mutex, &attr) == 0;
  pthread_mutexattr_destroy(&attr);
}

RecursiveMutex::~RecursiveMutex()
{
  if (valid)
    pthread_mutex_destroy(&mutex);
}

bool RecursiveMutex::Lock()
{
  return valid && pthread_mutex_lock(&mutex) == 0;
}

bool RecursiveMutex::TryLock()
{
  return valid && pthread_mutex_trylock(&mutex) == 0;
}

bool RecursiveMutex::Unlock()
{
  return valid && pthread_mutex_unlock(&mutex) == 0;
}

}  // namespace host
