/* The window manager: mouse pointers: system pointers, pointer images, the pointer shown. Included by pmwin.h. */
#ifndef PMWIN_POINTER_H
#define PMWIN_POINTER_H

#include "os2def.h"
#include "pmgpi.h"

OS2_BEGIN_DECLS

/* System pointers and icons (WinQuerySysPointer), each 32 x 32. */
#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_SIZE 4
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9
#define SPTR_APPICON 10
#define SPTR_ICONINFORMATION 11
#define SPTR_ICONQUESTION 12
#define SPTR_ICONERROR 13
#define SPTR_ICONWARNING 14
#define SPTR_ILLEGAL 18
#define SPTR_FILE 19
#define SPTR_FOLDER 20
#define SPTR_MULTFILE 21
#define SPTR_PROGRAM 22
#define SPTR_NOTEICON SPTR_ICONINFORMATION
#define SPTR_QUESICON SPTR_ICONQUESTION
#define SPTR_HANDICON SPTR_ICONERROR
#define SPTR_BANGICON SPTR_ICONWARNING

/* WinDrawPointer */
#define DP_NORMAL 0x0000
#define DP_HALFTONED 0x0001
#define DP_INVERTED 0x0002

#ifndef PMERR_RESOURCE_NOT_FOUND
#define PMERR_RESOURCE_NOT_FOUND 0x100A
#endif
#define PMERR_INVALID_HPTR 0x101B

/* hbmPointer: 1 bit per pel, cx x 2cy: the AND mask in the top half, the
 * XOR mask below it. AND 1 lets the screen through (XOR 1 inverts it);
 * AND 0 shows the colour bitmap or, without one, black (XOR 0) or white. */
typedef struct _POINTERINFO {
  ULONG fPointer; /* TRUE: a pointer, FALSE: an icon */
  LONG xHotspot;
  LONG yHotspot;
  HBITMAP hbmPointer;
  HBITMAP hbmColor;
  HBITMAP hbmMiniPointer;
  HBITMAP hbmMiniColor;
} POINTERINFO, *PPOINTERINFO;

/* System pointers belong to the system: never destroyed; fCopy gives a
 * pointer of the caller's (to destroy) with the same images. */
OS2_API HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG lId, BOOL fCopy);
OS2_API BOOL APIENTRY WinQueryPointerInfo(HPOINTER hptr, PPOINTERINFO pPointerInfo);
/* Draws the pointer with its lower-left corner at (x, y) of the PS. */
OS2_API BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs);
/* The pointer shown (NULLHANDLE hides it); WinQueryPointer answers it,
 * the arrow before any was set. */
OS2_API BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
OS2_API HPOINTER APIENTRY WinQueryPointer(HWND hwndDesktop);
/* Pointers over the caller's bitmaps, which stay the caller's. */
OS2_API HPOINTER APIENTRY WinCreatePointerIndirect(HWND hwndDesktop, PPOINTERINFO pptri);
OS2_API HPOINTER APIENTRY WinCreatePointer(HWND hwndDesktop, HBITMAP hbmPointer, BOOL fPointer, LONG xHotspot,
                                           LONG yHotspot);
/* From the module's RT_POINTER resource (the platform's pointer and icon
 * formats, the 32 x 32 image of an array); its bitmaps go with the pointer. */
OS2_API HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
OS2_API BOOL APIENTRY WinDestroyPointer(HPOINTER hptr);

OS2_END_DECLS

#endif
