// A program with the layer inside, linked as the launcher is, that defines
// every module table: it finds its own resource, entry and name through the
// layer and ends with 0, or with the number of the first check that failed.
#include <cstring>

#include "doscalls.h"
#include "os2module.h"

namespace {

const char kText[] = "own resource";

ULONG APIENTRY Seven() { return 7; }

}  // namespace

extern "C" {
OS2_MODULE_NAME("TABLESOWNER");
OS2_MODULE_RESOURCES = {{RT_STRING, 5, sizeof kText, kText}, {0, 0, 0, nullptr}};
OS2_MODULE_EXPORTS = {{3, "SEVEN", reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&Seven)), nullptr},
                      {0, nullptr, nullptr, nullptr}};
}

int main() {
  PTIB tib = nullptr;
  PPIB pib = nullptr;
  if (DosGetInfoBlocks(&tib, &pib) != NO_ERROR) return 1;
  PVOID text = nullptr;
  if (DosGetResource(0, RT_STRING, 5, &text) != NO_ERROR || std::memcmp(text, kText, sizeof kText) != 0)
    return 2;
  PFN pfn = nullptr;
  if (DosQueryProcAddr(pib->pib_hmte, 0, "SEVEN", &pfn) != NO_ERROR || pfn() != 7) return 3;
  HMODULE byName = 0;
  if (DosQueryModuleHandle("TABLESOWNER", &byName) != NO_ERROR || byName != pib->pib_hmte) return 4;
  return 0;
}
