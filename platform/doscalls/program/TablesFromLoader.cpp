// The running program's module tables as the shared layer library finds
// them: the program exports them (os2_program_exports) and the dynamic
// loader looks them up in the program's own symbols.
#include <dlfcn.h>

#include "../dosinternal.h"

namespace os2layer::dos {

ModuleTables ProgramTables() { return TablesOfLoadedObject(::dlopen(nullptr, RTLD_NOW)); }

}  // namespace os2layer::dos
