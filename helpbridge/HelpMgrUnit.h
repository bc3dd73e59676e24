// The help-manager entry points of HELPMGR: creation, destruction, query and
// association of help instances (32-bit and 16-bit), the accepted DDF
// entries, and the library's per-process start and end.
#ifndef HELPMGRUNIT_H
#define HELPMGRUNIT_H

#include "HelpInstanceUnit.h"

constexpr const char* HelpManagerVersion = "V1.9.1";

HWND APIENTRY QHB32CreateHelpInstance(HAB hab, PHELPINIT init);
BOOL APIENTRY QHB32DestroyHelpInstance(HWND hwndHelpInstance);
HWND APIENTRY QHB32QueryHelpInstance(HWND hwndApp);
BOOL APIENTRY QHB32AssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);

// 16-bit entries: the caller's argument bytes, last argument first.
ULONG APIENTRY QHB16CreateHelpInstance(const BYTE* args);
ULONG APIENTRY QHB16DestroyHelpInstance(const BYTE* args);
ULONG APIENTRY QHB16QueryHelpInstance(const BYTE* args);
ULONG APIENTRY QHB16AssociateHelpInstance(const BYTE* args);
ULONG APIENTRY QHB16LoadHelpTable(const BYTE* args);
ULONG APIENTRY QHB16CreateHelpTable(const BYTE* args);

// Offsets of the 16-bit HELPINIT.
namespace HelpInit16 {
constexpr size_t cb = 0, ulReturnCode = 2, pszTutorialName = 6, phtHelpTable = 10,
                 hmodHelpTableModule = 14, hmodAccelActionBarModule = 16, idAccelTable = 18,
                 idActionBar = 20, pszHelpWindowTitle = 22, usShowPanelId = 26,
                 pszHelpLibraryName = 28, Size = 32;
}

ULONG APIENTRY DdfInitialize();
ULONG APIENTRY DdfPara();
ULONG APIENTRY DdfSetFormat();
ULONG APIENTRY DdfSetTextAlign();
ULONG APIENTRY DdfSetColor();
ULONG APIENTRY DdfInform();
ULONG APIENTRY DdfSetFontStyle();
ULONG APIENTRY DdfHyperText();
ULONG APIENTRY DdfBeginList();
ULONG APIENTRY DdfListItem();
ULONG APIENTRY DdfEndList();
ULONG APIENTRY DdfText();
ULONG APIENTRY DdfMetafile();
ULONG APIENTRY DdfSetFont();
ULONG APIENTRY DdfBitmap();

void DestroyInstance(HelpInstance* instance);
void CloseAllInstances();
void GetExeName(char* buffer, ULONG size);

// Per-process start and end of the library.
ULONG __dll_initialize();
void p_dll_terminate();

#endif
