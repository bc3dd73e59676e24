// LABELFIX.DLL is loaded through the layer, not named to the host's loader
// in the program's link: a module file the host's loader would die on (a
// damaged one in the installer's folder) is then the platform's error for
// this program, with a line naming the file, before the program runs.
#include "LabelFixImport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "LABELFIX.h"
#include "doscalls.h"

namespace {

using RenameModuleFn = ULONG APIENTRY (*)(PCSZ, ULONG, PCSZ, PCSZ);
RenameModuleFn bound = nullptr;

[[noreturn]] void CannotStart(const std::string& module, APIRET rc) {
  const char* why = rc == ERROR_BAD_EXE_FORMAT    ? "not a valid module"
                    : rc == ERROR_MOD_NOT_FOUND   ? "not found"
                    : rc == ERROR_PROC_NOT_FOUND  ? "it has no RenameModule"
                                                  : "cannot be loaded";
  std::string line = std::string(program_invocation_short_name) + ": " + module + ": " + why + " (error " +
                     std::to_string(rc) + "): the installer cannot start\n";
  ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
  (void)n;
  std::_Exit(127);
}

}  // namespace

void BindLabelFix() {
  PTIB tib = nullptr;
  PPIB pib = nullptr;
  char self[CCHMAXPATH * 2] = {};
  std::string module = "LABELFIX.DLL";
  if (DosGetInfoBlocks(&tib, &pib) == NO_ERROR && pib &&
      DosQueryModuleName(pib->pib_hmte, sizeof self, self) == NO_ERROR) {
    std::string folder = self;
    module = folder.substr(0, folder.find_last_of('\\') + 1) + module;
  }
  char failed[CCHMAXPATH] = {};
  HMODULE h = 0;
  if (APIRET rc = DosLoadModule(failed, sizeof failed, module.c_str(), &h)) CannotStart(module, rc);
  PFN pfn = nullptr;
  if (APIRET rc = DosQueryProcAddr(h, 0, "RenameModule", &pfn)) CannotStart(module, rc);
  bound = reinterpret_cast<RenameModuleFn>(reinterpret_cast<void (*)()>(pfn));
}

OS2_EXTERN_C ULONG APIENTRY RenameModule(PCSZ pszFileName, ULONG ulMode, PCSZ pszOldName, PCSZ pszNewName) {
  return bound(pszFileName, ulMode, pszOldName, pszNewName);
}
