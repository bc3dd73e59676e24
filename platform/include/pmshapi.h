/* The shell (PMSHAPI): program start and the profiles. */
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

/* Sessions: the control program's program start. Here it is served by the
 * shell's program start (as WinStartApp, traced as DosStartSession): the
 * program is found along PATH, started without a shell and not waited for;
 * PgmInputs is its argument string, unchanged; Environment a block as
 * PROGDETAILS has it. There are no screen groups: FgBg, SessionType,
 * PgmControl and the position fields are accepted and change nothing, and a
 * related session gets no termination queue. An LX, LE, NE or DOS program
 * cannot run here: ERROR_BAD_EXE_FORMAT; a missing one ERROR_FILE_NOT_FOUND
 * (also for PgmName NULL, which would ask for the command processor). */
#define SSF_RELATED_INDEPENDENT 0
#define SSF_RELATED_CHILD 1
#define SSF_FGBG_FORE 0
#define SSF_FGBG_BACK 1
#define SSF_TRACEOPT_NONE 0
#define SSF_INHERTOPT_SHELL 0
#define SSF_INHERTOPT_PARENT 1
#define SSF_TYPE_DEFAULT 0
#define SSF_TYPE_FULLSCREEN 1
#define SSF_TYPE_WINDOWABLEVIO 2
#define SSF_TYPE_PM 3
#define SSF_CONTROL_VISIBLE 0x0000
#define SSF_CONTROL_INVISIBLE 0x0001
#define SSF_CONTROL_MAXIMIZE 0x0002
#define SSF_CONTROL_MINIMIZE 0x0004

typedef struct _STARTDATA {
  USHORT Length;
  USHORT Related;
  USHORT FgBg;
  USHORT TraceOpt;
  PSZ PgmTitle;
  PSZ PgmName;
  PBYTE PgmInputs;
  PBYTE TermQ;
  PBYTE Environment;
  USHORT InheritOpt;
  USHORT SessionType;
  PSZ IconFile;
  ULONG PgmHandle;
  USHORT PgmControl;
  USHORT InitXPos;
  USHORT InitYPos;
  USHORT InitXSize;
  USHORT InitYSize;
  USHORT Reserved;
  PSZ ObjectBuffer;
  ULONG ObjectBuffLen;
} STARTDATA, *PSTARTDATA;

/* *pidSession and *ppid (each may be NULL) get the process id. */
OS2_API APIRET APIENTRY DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid);

/* Errors carry a severity in the high word (WinGetLastError). */
#ifndef SEVERITY_ERROR
#define SEVERITY_NOERROR 0x0000
#define SEVERITY_WARNING 0x0004
#define SEVERITY_ERROR 0x0008
#define SEVERITY_SEVERE 0x000C
#define SEVERITY_UNRECOVERABLE 0x0010
#define MAKEERRORID(sev, code) ((ERRORID)MAKEULONG(code, sev))
#define ERRORIDERROR(errid) (LOUSHORT(errid))
#define ERRORIDSEV(errid) (HIUSHORT(errid))
#endif

/* Profiles: the user profile is the file named by the environment variable
 * USER_INI (a platform path; <boot>:\OS2\OS2.INI without it), the system
 * profile the one named by SYSTEM_INI (<boot>:\OS2\OS2SYS.INI). Names of
 * applications and keys count case. HINI_PROFILE reads both (the user
 * profile's entries first) and cannot be written. */
typedef LHANDLE HINI;
typedef HINI* PHINI;
#define HINI_PROFILE ((HINI)0)
#define HINI_USERPROFILE ((HINI)-1)
#define HINI_SYSTEMPROFILE ((HINI)-2)
#define HINI_USER HINI_USERPROFILE
#define HINI_SYSTEM HINI_SYSTEMPROFILE

/* Profile errors (the layer's numbers; WinGetLastError gives them with
 * SEVERITY_ERROR). */
#define PMERR_INVALID_INI_FILE_HANDLE 0x1115
#define PMERR_NOT_IN_IDX 0x1304           /* no such application or key */
#define PMERR_INI_FILE_CORRUPT 0x1305     /* the file is not a whole profile */
#define PMERR_INI_WRITE_FAIL 0x1306       /* the new profile could not be written */

/* With pszApp NULL: the application names, each ending in NUL, then one
 * more NUL; with pszKey NULL: the key names of the application, likewise. */
OS2_API BOOL APIENTRY PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen);
/* Copies at most *pulBuffLen bytes; *pulBuffLen becomes the number copied. */
OS2_API BOOL APIENTRY PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer,
                                          PULONG pulBuffLen);
/* pData NULL deletes the key, pszKey NULL the whole application. */
OS2_API BOOL APIENTRY PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData,
                                          ULONG cchDataLen);
/* The value up to its first NUL (or pszDefault when there is none), cut to
 * the buffer and ended with NUL; the answer counts the NUL (0: nothing). */
OS2_API ULONG APIENTRY PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault,
                                             PVOID pBuffer, ULONG cchBufferMax);
/* The text with its NUL; pszData NULL deletes the key. */
OS2_API BOOL APIENTRY PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData);

OS2_END_DECLS

#endif
