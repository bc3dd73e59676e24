#include "LauncherUnits.h"

#include "DebugUnit.h"
#include "StringUtilsUnit.h"

// The debug output loader first (PMPRINTF, for the log lines of everything
// after it), then the hex digit table the command-line reader needs. The
// launcher's own units have nothing to initialise.
const rtl::UnitInitialization LauncherUnits[] = {
    {"DebugUnit", InitDebugUnit},
    {"StringUtilsUnit", InitHexDigitMap},
};
const size_t LauncherUnitCount = sizeof LauncherUnits / sizeof LauncherUnits[0];

void InitializeLauncherUnits() { rtl::InitializeUnits(LauncherUnits, LauncherUnitCount); }
