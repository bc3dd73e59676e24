/* The help manager's interface: structures, messages and the entry points
 * that applications call (offered by the module HELPMGR). */
#ifndef PMHELP_H
#define PMHELP_H

#include "os2def.h"

OS2_BEGIN_DECLS

/* In-memory help tables use host pointers; in resources (types 18 and 19)
 * the same entries are 8 bytes, packed, with a subtable id in place of the
 * address. */
typedef USHORT HELPSUBTABLE;
typedef HELPSUBTABLE* PHELPSUBTABLE;

typedef struct _HELPTABLE {
  USHORT idAppWindow;
  PHELPSUBTABLE phstHelpSubTable;
  USHORT idExtPanel;
} HELPTABLE, *PHELPTABLE;

typedef struct _HELPINIT {
  ULONG cb;
  ULONG ulReturnCode;
  PSZ pszTutorialName;
  PHELPTABLE phtHelpTable; /* 0, 0xFFFF0000 | resource id, or an address */
  HMODULE hmodHelpTableModule;
  HMODULE hmodAccelActionBarModule;
  ULONG idAccelTable;
  ULONG idActionBar;
  PSZ pszHelpWindowTitle;
  ULONG fShowPanelId;
  PSZ pszHelpLibraryName;
} HELPINIT, *PHELPINIT;

/* A help table designator naming a resource id. */
#define PHELPTABLEFROMID(id) ((PHELPTABLE)(uintptr_t)(0xFFFF0000u | (USHORT)(id)))

/* Help-manager messages */
#define HM_MSG_BASE 0x0220
#define HM_DISMISS_WINDOW 0x0221
#define HM_DISPLAY_HELP 0x0222
#define HM_EXT_HELP 0x0223
#define HM_GENERAL_HELP HM_EXT_HELP
#define HM_SET_ACTIVE_WINDOW 0x0224
#define HM_LOAD_HELP_TABLE 0x0225
#define HM_CREATE_HELP_TABLE 0x0226
#define HM_SET_HELP_WINDOW_TITLE 0x0227
#define HM_SET_SHOW_PANEL_ID 0x0228
#define HM_REPLACE_USING_HELP 0x0229
#define HM_REPLACE_HELP_FOR_HELP HM_REPLACE_USING_HELP
#define HM_HELP_INDEX 0x022A
#define HM_HELP_CONTENTS 0x022B
#define HM_KEYS_HELP 0x022C
#define HM_SET_HELP_LIBRARY_NAME 0x022D
#define HM_HELPSUBITEM_NOT_FOUND 0x022F
#define HM_QUERY_KEYS_HELP 0x0230
#define HM_SET_OBJCOM_WINDOW 0x0238
#define HM_UPDATE_OBJCOM_WINDOW_CHAIN 0x0239
#define HM_QUERY_DDF_DATA 0x023A
#define HM_INVALIDATE_DDF_DATA 0x023B
#define HM_QUERY 0x023C
#define HM_SET_COVERPAGE_SIZE 0x023D

/* HM_DISPLAY_HELP second parameter */
#define HM_RESOURCEID 0
#define HM_PANELNAME 1

/* Entry-point types of the 32-bit help-instance functions (ordinals 51-56). */
typedef HWND(APIENTRY* PFNWINCREATEHELPINSTANCE)(HAB hab, PHELPINIT phinitHMInitStructure);
typedef BOOL(APIENTRY* PFNWINDESTROYHELPINSTANCE)(HWND hwndHelpInstance);
typedef HWND(APIENTRY* PFNWINQUERYHELPINSTANCE)(HWND hwndApp);
typedef BOOL(APIENTRY* PFNWINASSOCIATEHELPINSTANCE)(HWND hwndHelpInstance, HWND hwndApp);
typedef BOOL(APIENTRY* PFNWINLOADHELPTABLE)(HWND hwndHelpInstance, ULONG idHelpTable,
                                            HMODULE Module);
typedef BOOL(APIENTRY* PFNWINCREATEHELPTABLE)(HWND hwndHelpInstance, PHELPTABLE phtHelpTable);

/* 16-bit entry points (ordinals 1-6) cannot be entered on this host: each
 * is a plain function that receives the caller's argument bytes laid out as
 * the 16-bit caller pushes them (first declared argument at the highest
 * address), and returns what the 16-bit function returns in DX:AX. */
typedef ULONG(APIENTRY* PFN16ENTRY)(const BYTE* pArgs);

OS2_END_DECLS

#endif
