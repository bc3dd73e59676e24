// Memory copy and fill, releasing lists of objects, the running program's own
// path, and turning a failed platform call into an exception.
#ifndef KELUTILITY_H
#define KELUTILITY_H

#include <cstdint>

#include "os2def.h"
#include "rtl.h"

// Copies aCount bytes; overlapping ranges are copied as through a temporary.
void CopyMem(const void* aSource, void* aDest, uint32_t aCount);
// Sets Size bytes at Dest to Data; a Size of 0 or below does nothing.
void FillMem(void* Dest, int32_t Size, uint8_t Data);
// Destroys every object in the list and clears its slot; nil slots are
// skipped; the list keeps its count.
void ReleaseListItems(rtl::TList& aList);
// ReleaseListItems, then destroys the list and sets the variable to nil.
void ReleaseListAndItems(rtl::TList*& aList);

// Full path of the running program's executable, cut to 255 characters.
rtl::ShortString GetApplicationFilename();
// The folder part of GetApplicationFilename, with its last "\" (or ":").
rtl::ShortString GetApplicationDir();

// The platform's text for an error number (its message file, without the
// line end), or "SYS" + the number of at least four digits.
rtl::ShortString SysErrorMessage(ULONG Code);
// Raises rtl::Exception "Message: [Code] text" when Code is not 0.
void CheckSystemError(ULONG Code, const rtl::ShortString& Message);

#endif
