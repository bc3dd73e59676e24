#include "Semaphores.h"

#include "SharedHeap.h"
#include "doscalls.h"

using rtl::ShortString;

TMutex::TMutex(const ShortString& Name) {
  HMTX handle = 0;
  if (OpenOrCreateMutexSem((ShortString("\\SEM32\\") + Name).c_str(), NameOrder::OpenFirst, &handle) == NO_ERROR)
    _Handle = handle;
}

TMutex::~TMutex() {
  if (_Handle != 0) DosCloseMutexSem(_Handle);
}

void TMutex::Get() {
  // The code is not examined: an owner that died still hands the mutex over.
  if (_Handle != 0) DosRequestMutexSem(_Handle, SEM_INDEFINITE_WAIT);
}

void TMutex::Release() {
  if (_Handle != 0) DosReleaseMutexSem(_Handle);
}
