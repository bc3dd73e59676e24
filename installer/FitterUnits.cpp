/*
 * Lists every module of the installer with the routine that initialises it, in the order they must
 * run: the class library first, then the utility and control units, then the folder chooser's
 * unit, and the wizard's unit last. InitializeFitterUnits hands the table to the runtime, which
 * runs it; entries with nullptr have no routine of their own. main calls it after registering the
 * two forms and before the application object is made.
 */
#include "FitterUnits.h"

#include "ChooseFolderFormUnit.h"
#include "CustomFileControls.h"
#include "CustomHeaderControl.h"
#include "CustomListBox.h"
#include "CustomMemo.h"
#include "DebugUnit.h"
#include "FontAndPointerHelpers.h"
#include "KelLanguageUnit.h"
#include "KelMessageForm.h"
#include "MainFormUnit.h"
#include "MessageDialogs.h"
#include "MultiColumnListBox.h"
#include "StringUtilsUnit.h"
#include "SystemIconUnit.h"
#include "coolbar2.h"
#include "spcc/StdCtrls.h"

// Each routine named here is the unit's own initialisation (the one its
// registrar names, where it has one); naming it also links the unit.
const rtl::UnitInitialization FitterUnits[] = {
    {"SPCC", spcc::RegisterStdControls},
    {"KelUtility", nullptr},
    {"CustomMemo", RegisterCustomMemo},
    {"SystemIconUnit", RegisterSystemIcon},
    {"coolbar2", RegisterCoolBar2},
    {"CustomHeaderControl", RegisterCustomHeaderControl},
    {"CharArrayHelpers", nullptr},
    {"DebugUnit", InitDebugUnit},
    {"StringUtilsUnit", InitHexDigitMap},
    {"MultiColumnListBox", InitMultiColumnListBox},
    {"QuotingHelpers", nullptr},
    {"KelLanguageUnit", InitKelLanguageUnit},
    {"KelMessageForm", InitKelMessageForm},
    {"FontAndPointerHelpers", InitFontAndPointerHelpers},
    {"MessageDialogs", InitMessageDialogs},
    {"CustomListBox", RegisterCustomListBox},
    {"FileUtilsUnit", nullptr},
    {"BitmapMaskHelpers", nullptr},
    {"CustomFileControls", RegisterCustomFileControls},
    {"ChooseFolderFormUnit", InitChooseFolderFormUnit},
    {"MainFormUnit", InitMainFormUnit},
};
// Derived from the array's size, so an entry added to the table needs no other change.
const size_t FitterUnitCount = sizeof FitterUnits / sizeof FitterUnits[0];

void InitializeFitterUnits() { rtl::InitializeUnits(FitterUnits, FitterUnitCount); }
