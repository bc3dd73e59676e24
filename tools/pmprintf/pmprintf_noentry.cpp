// A PMPRINTF without PmPrintfString: one unrelated entry only.
#include "os2module.h"

extern "C" {

OS2_API ULONG PmPrintfVersion() { return 1; }

OS2_MODULE_EXPORTS = {
    {2, "PmPrintfVersion", reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&PmPrintfVersion)),
     nullptr},
    {0, nullptr, nullptr, nullptr},
};

}  // extern "C"
