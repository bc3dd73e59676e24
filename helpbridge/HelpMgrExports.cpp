// The export definition of the module HELPMGR: entry points by name and
// ordinal (the platform help manager's), the forwarders to the platform's own
// help manager kept as IBMHMGR, and the per-process start and end.
#include "HelpMgrUnit.h"
#include "HelpTableUnit.h"
#include "os2module.h"

// Casts each entry point to the platform's procedure type, so functions with different signatures
// fit one table.
#define ENTRY(fn) AsPFN(fn)

OS2_BEGIN_DECLS

OS2_API extern const char Os2ModuleName[] = "HELPMGR";

// Each row gives an ordinal, an export name, and either a local entry point or a forwarder naming
// the platform's own help manager module and the ordinal there. The row of zeros and nulls ends
// the table.
OS2_MODULE_EXPORTS = {
    {1, "WINCREATEHELPINSTANCE", ENTRY(QHB16CreateHelpInstance), nullptr},
    {2, "WINDESTROYHELPINSTANCE", ENTRY(QHB16DestroyHelpInstance), nullptr},
    {3, "WINQUERYHELPINSTANCE", ENTRY(QHB16QueryHelpInstance), nullptr},
    {4, "WINASSOCIATEHELPINSTANCE", ENTRY(QHB16AssociateHelpInstance), nullptr},
    {5, "WINLOADHELPTABLE", ENTRY(QHB16LoadHelpTable), nullptr},
    {6, "WINCREATEHELPTABLE", ENTRY(QHB16CreateHelpTable), nullptr},
    {28, "IOLOADALLTOC", nullptr, "IBMHMGR.28"},
    {30, "IOFREEALLTOC", nullptr, "IBMHMGR.30"},
    {32, "IOFREEIOINFOLIST", nullptr, "IBMHMGR.32"},
    {37, "HMSETHELPDATABASE", nullptr, "IBMHMGR.37"},
    {46, "MSCSTRICMP", nullptr, "IBMHMGR.46"},
    {47, "MSCSTRNICMP", nullptr, "IBMHMGR.47"},
    {51, "WIN32CREATEHELPINSTANCE", ENTRY(QHB32CreateHelpInstance), nullptr},
    {52, "WIN32DESTROYHELPINSTANCE", ENTRY(QHB32DestroyHelpInstance), nullptr},
    {53, "WIN32QUERYHELPINSTANCE", ENTRY(QHB32QueryHelpInstance), nullptr},
    {54, "WIN32ASSOCIATEHELPINSTANCE", ENTRY(QHB32AssociateHelpInstance), nullptr},
    {55, "WIN32LOADHELPTABLE", ENTRY(QHB32LoadHelpTable), nullptr},
    {56, "WIN32CREATEHELPTABLE", ENTRY(QHB32CreateHelpTable), nullptr},
    {74, "DDFINITIALIZE", ENTRY(DdfInitialize), nullptr},
    {75, "DDFPARA", ENTRY(DdfPara), nullptr},
    {76, "DDFSETFORMAT", ENTRY(DdfSetFormat), nullptr},
    {77, "DDFSETTEXTALIGN", ENTRY(DdfSetTextAlign), nullptr},
    {78, "DDFSETCOLOR", ENTRY(DdfSetColor), nullptr},
    {79, "DDFINFORM", ENTRY(DdfInform), nullptr},
    {80, "DDFSETFONTSTYLE", ENTRY(DdfSetFontStyle), nullptr},
    {81, "DDFHYPERTEXT", ENTRY(DdfHyperText), nullptr},
    {82, "DDFBEGINLIST", ENTRY(DdfBeginList), nullptr},
    {83, "DDFLISTITEM", ENTRY(DdfListItem), nullptr},
    {84, "DDFENDLIST", ENTRY(DdfEndList), nullptr},
    {85, "DDFTEXT", ENTRY(DdfText), nullptr},
    {86, "DDFMETAFILE", ENTRY(DdfMetafile), nullptr},
    {87, "DDFSETFONT", ENTRY(DdfSetFont), nullptr},
    {88, "DDFBITMAP", ENTRY(DdfBitmap), nullptr},
    {89, "SEARCHMINDEX", nullptr, "IBMHMGR.89"},
    {90, "DBMSTRTOK2", nullptr, "IBMHMGR.90"},
    {0, nullptr, nullptr, nullptr},
};

// A flag of 0 is the per-process start; any other value is the end. The statics keep a repeated
// start from logging again, and make the end run only once and only after a start.
OS2_MODULE_INITTERM {
  static bool started = false, ended = false;
  if (flag == 0) {
    // A second start reports success without starting again.
    if (started) return 1;
    started = true;
    // Its result, always 1, is what the start reports.
    return __dll_initialize();
  }
  if (started && !ended) {
    ended = true;
    // Destroys every help instance the process still holds.
    p_dll_terminate();
  }
  return 1;
}

OS2_END_DECLS

// The build-level signature read by the platform's version tools.
[[gnu::used]] static const char BuildLevel[] = "@#Pellora:1.9.1#@Pellora";
