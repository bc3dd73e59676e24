/* The shell (PMSHAPI): program start. */
#ifndef PMSHAPI_H
#define PMSHAPI_H

#include "os2def.h"
#include "pmwin.h"

OS2_BEGIN_DECLS

typedef ULONG PROGCATEGORY;
#define PROG_DEFAULT 0
#define PROG_FULLSCREEN 1
#define PROG_WINDOWABLEVIO 2
#define PROG_PM 3

#define SHE_VISIBLE 0x00
#define SHE_INVISIBLE 0x01

typedef struct _PROGTYPE {
  PROGCATEGORY progc;
  ULONG fbVisible;
} PROGTYPE, *PPROGTYPE;

typedef struct _PROGDETAILS {
  ULONG Length; /* 72 on the platform */
  PROGTYPE progt;
  PSZ pszTitle;
  PSZ pszExecutable;
  PSZ pszParameters;
  PSZ pszStartupDir;
  PSZ pszIcon;
  PSZ pszEnvironment;
  SWP swpInitial;
} PROGDETAILS, *PPROGDETAILS;

#define SAF_INSTALLEDCMDLINE 0x0001
#define SAF_STARTCHILDAPP 0x0002
#define SAF_MAXIMIZED 0x0004
#define SAF_MINIMIZED 0x0008
#define SAF_BACKGROUND 0x0010

/* Finds the executable along PATH (platform form, through the drive map,
 * ignoring case), starts it without a shell and without waiting, passing
 * the argument string as one argument, unchanged. With a notify window,
 * WM_APPTERMINATENOTIFY is posted to it when the program ends. An LX or NE
 * file is recognised and refused; a missing file fails. Returns 0 on
 * failure (WinGetLastError tells why). */
OS2_API HAPP APIENTRY WinStartApp(HWND hwndNotify, PPROGDETAILS pDetails, PCSZ pszParams,
                                  PVOID Reserved, ULONG fbOptions);

OS2_END_DECLS

#endif
