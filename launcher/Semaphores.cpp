#include "Semaphores.h"

#include "doscalls.h"

using rtl::ShortString;

TMutex::TMutex(const ShortString& Name, bool CreateFirst) {
  const ShortString fullName = ShortString("\\SEM32\\") + Name;
  int attempts = 0;
  for (;;) {
    HMTX handle = 0;
    APIRET rc = NO_ERROR;
    if (!CreateFirst) {
      rc = DosOpenMutexSem(fullName.c_str(), &handle);
      if (rc == NO_ERROR) {
        _Handle = handle;
        return;
      }
      if (rc != ERROR_SEM_NOT_FOUND) return;
    }
    rc = DosCreateMutexSem(fullName.c_str(), &handle, 0, FALSE);
    if (rc == NO_ERROR) {
      _Handle = handle;
      return;
    }
    // Another process has it (or created it between the open and the
    // create): open that one, up to 100 times.
    if (rc != ERROR_DUPLICATE_NAME || ++attempts > 100) return;
    if (CreateFirst) {
      rc = DosOpenMutexSem(fullName.c_str(), &handle);
      if (rc == NO_ERROR) {
        _Handle = handle;
        return;
      }
      // Its last user closed it in between: the name is free again.
      if (rc != ERROR_SEM_NOT_FOUND) return;
      continue;
    }
    DosSleep(1);
  }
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
