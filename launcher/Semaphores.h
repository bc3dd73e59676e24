// Named mutexes of the system: "\SEM32\" + a name, opened when it exists and
// created otherwise.
#ifndef SEMAPHORES_H
#define SEMAPHORES_H

#include "os2def.h"
#include "rtl.h"

class TMutex : public rtl::TObject {
 public:
  // CreateNamed: opens or creates the mutex. Failures are not reported: a
  // mutex that could be neither opened nor created has no handle, and Get
  // and Release then do nothing.
  explicit TMutex(const rtl::ShortString& Name);
  // Destroy: closes the handle.
  ~TMutex() override;

  // Waits without time limit until this thread owns the mutex.
  void Get();
  void Release();

  ULONG _Handle = 0;
};

// Owns a TMutex from here to the end of the scope, on every path out.
class TMutexHolding {
 public:
  explicit TMutexHolding(TMutex& aMutex) : FMutex(aMutex) { FMutex.Get(); }
  ~TMutexHolding() { FMutex.Release(); }
  TMutexHolding(const TMutexHolding&) = delete;
  TMutexHolding& operator=(const TMutexHolding&) = delete;

 private:
  TMutex& FMutex;
};

#endif
