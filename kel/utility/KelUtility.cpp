/*
 * Thin helpers over the C library and the platform's process and message calls; GetApplicationDir
 * builds on GetApplicationFilename and CheckSystemError on SysErrorMessage.
 */
#include "KelUtility.h"

#include <cstdio>
#include <cstring>

#include "doscalls.h"

void CopyMem(const void* aSource, void* aDest, uint32_t aCount) {
  if (aCount == 0) return;
  std::memmove(aDest, aSource, aCount);
}

void FillMem(void* Dest, int32_t Size, uint8_t Data) {
  // A negative size would otherwise become a huge count.
  if (Size <= 0) return;
  std::memset(Dest, Data, static_cast<size_t>(Size));
}

void ReleaseListItems(rtl::TList& aList) {
  for (int i = 0; i < aList.Count(); ++i) {
    rtl::TObject* item = aList.Get(i);
    if (item == nullptr) continue;
    delete item;
    // Clearing the slot lets a later release skip an object already destroyed.
    aList.Put(i, nullptr);
  }
}

void ReleaseListAndItems(rtl::TList*& aList) {
  if (aList == nullptr) return;
  ReleaseListItems(*aList);
  delete aList;
  aList = nullptr;
}

rtl::ShortString GetApplicationFilename() {
  PTIB tib = nullptr;
  PPIB pib = nullptr;
  DosGetInfoBlocks(&tib, &pib);
  char buffer[261] = {};
  if (pib != nullptr) DosQueryModuleName(pib->pib_hmte, sizeof buffer, buffer);
  // Forced NUL so a name filling the buffer still ends; without a process block the zeroed buffer
  // gives an empty name.
  buffer[sizeof buffer - 1] = '\0';
  return rtl::ShortString(buffer);
}

rtl::ShortString GetApplicationDir() {
  rtl::ShortString name = GetApplicationFilename();
  size_t n = name.length();
  while (n > 0 && name.at1(n) != '\\' && name.at1(n) != ':') --n;
  return name.view().substr(0, n);
}

rtl::ShortString SysErrorMessage(ULONG Code) {
  char buffer[1024];
  ULONG length = 0;
  APIRET rc = DosGetMessage(nullptr, 0, buffer, sizeof buffer - 1, Code, "OSO001.MSG", &length);
  if (rc == NO_ERROR) {
    if (length > sizeof buffer - 1) length = sizeof buffer - 1;
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) --length;
    return std::string_view(buffer, length);
  }
  char fallback[16];
  // Code 2 gives "SYS0002"; longer numbers keep all digits, so 12345 gives "SYS12345".
  std::snprintf(fallback, sizeof fallback, "SYS%04u", static_cast<unsigned>(Code));
  return rtl::ShortString(fallback);
}

void CheckSystemError(ULONG Code, const rtl::ShortString& Message) {
  if (Code == 0) return;
  // Code 2 with Message "Open" gives "Open: [2] " followed by the platform's text.
  rtl::ShortString text = Message + ": [" + std::to_string(Code) + "] " + SysErrorMessage(Code);
  throw rtl::Exception(text.str());
}
