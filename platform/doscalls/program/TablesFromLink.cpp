// The running program's module tables when the layer is inside the program:
// its link resolves them, so a program linked without the dynamic loader has
// them too. A table the program does not define stays a null weak reference.
#include "../dosinternal.h"

extern "C" {
extern const OS2EXPORT Os2ModuleExports[] __attribute__((weak));
extern const OS2RESOURCE Os2ModuleResources[] __attribute__((weak));
ULONG Os2ModuleInitTerm(HMODULE hmod, ULONG flag) __attribute__((weak));
extern const char Os2ModuleName[] __attribute__((weak));
}

namespace os2layer::dos {

ModuleTables ProgramTables() {
  ModuleTables t;
  t.exports = Os2ModuleExports;
  t.resources = Os2ModuleResources;
  t.initTerm = Os2ModuleInitTerm;
  t.name = Os2ModuleName;
  return t;
}

}  // namespace os2layer::dos
