/* The desktop (PMWP): desktop objects and shutdown. */
#ifndef PMWP_H
#define PMWP_H

#include "os2def.h"
#include "pmshapi.h"
#include "pmwin.h"

OS2_BEGIN_DECLS

typedef LHANDLE HOBJECT;

/* WinCreateObject: what happens when an object with the setup string's
 * OBJECTID exists already. */
#define CO_FAILIFEXISTS 0
#define CO_REPLACEIFEXISTS 1
#define CO_UPDATEIFEXISTS 2

/* Desktop errors (WinGetLastError gives them with SEVERITY_ERROR in the
 * high word). */
#define WPERR_INVALID_OBJECT 0x1709       /* not an object, or one that cannot go */
#define WPERR_NOT_WORKPLACE_CLASS 0x170F  /* no such class */
#define WPERR_INI_FILE_WRITE 0x1711       /* the desktop's file cannot be read or written */
#define WPERR_INVALID_FOLDER 0x1712       /* the location is no folder of the desktop */
#define WPERR_OBJECT_NOT_FOUND 0x1714     /* no object with this id (also a shadow's original) */
#define WPERR_ALREADY_EXISTS 0x1718       /* CO_FAILIFEXISTS and the id is taken */
#define WPERR_INVALID_FLAGS 0x1719

/* Classes: WPFolder, WPProgram, WPShadow. Setup string: "KEY=value;..."
 * (keys without regard to case): OBJECTID=<id> names the object;
 * WPProgram takes EXENAME, PARAMETERS, STARTUPDIR, PROGTYPE, ASSOCFILTER,
 * ASSOCTYPE; WPShadow needs SHADOWID=<id of the original>. The location is
 * the object id of a folder ("<WP_DESKTOP>", "<WP_TOOLS>" ...). Answers the
 * object's handle, 0 on failure (WinGetLastError tells why). */
OS2_API HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString,
                                         PCSZ pszLocation, ULONG ulFlags);
/* The handle of the object with this object id; 0 when there is none. */
OS2_API HOBJECT APIENTRY WinQueryObject(PCSZ pszObjectID);
/* Destroys an object, a folder with everything in it, and every shadow of
 * what goes. The desktop itself cannot be destroyed. */
OS2_API BOOL APIENTRY WinDestroyObject(HOBJECT hObject);

/* Tells the running system's programs to close (WM_QUIT to the queue of
 * every top-level window of the other processes), waits a bounded time for
 * them to go, and answers TRUE. The host is never shut down. */
OS2_API BOOL APIENTRY WinShutdownSystem(HAB hab, HMQ hmq);

OS2_END_DECLS

#endif
