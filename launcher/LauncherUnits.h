// The launcher's unit initialisations, one table in the order the program
// runs them. Called at the start of main, before any other work: no unit of
// the launch road registers itself through a static object, so nothing runs
// before main and the order does not depend on the link.
#ifndef LAUNCHERUNITS_H
#define LAUNCHERUNITS_H

#include <cstddef>

#include "rtl.h"

extern const rtl::UnitInitialization LauncherUnits[];
extern const size_t LauncherUnitCount;

// Runs the table (once per process).
void InitializeLauncherUnits();

#endif
