// The installer's module initialisations, one table in the order the
// program runs them: the class library's, the utility and control library
// units, the folder chooser's unit, last the wizard's unit. Link order and
// the order of static initialisers play no part.
#ifndef FITTERUNITS_H
#define FITTERUNITS_H

#include <cstddef>

#include "rtl.h"

extern const rtl::UnitInitialization FitterUnits[];
extern const size_t FitterUnitCount;

// Runs the table (once per process).
void InitializeFitterUnits();

#endif
