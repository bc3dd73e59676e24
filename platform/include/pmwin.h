/* The window manager (PMWIN): anchor blocks, queues, classes, windows,
 * messages within and between processes, focus, hooks, message boxes,
 * system values. Window handles are unique in the running system, never
 * reused, and start at 0x80000000. */
#ifndef PMWIN_H
#define PMWIN_H

#include "os2def.h"

OS2_BEGIN_DECLS

typedef MRESULT(EXPENTRY* PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

typedef struct _QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
} QMSG, *PQMSG;

/* Special window handles */
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

#define HMQ_CURRENT ((HMQ)1)

/* WinQueryWindow */
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

/* Window words */
#define QWL_USER 0
#define QWS_ID (-1)
#define QWL_STYLE (-2)
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)

/* Frame ids */
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

/* Predefined classes: their class names are "#" + number. */
#define WC_FRAME ((PCSZ)"#1")
#define WC_BUTTON ((PCSZ)"#3")
#define WC_ENTRYFIELD ((PCSZ)"#6")
#define WC_STATIC ((PCSZ)"#5")
#define WC_LISTBOX ((PCSZ)"#7")

/* Window styles */
#define WS_VISIBLE 0x80000000
#define WS_DISABLED 0x40000000
#define WS_CLIPCHILDREN 0x20000000

/* Frame creation flags (WinCreateStdWindow) */
#define FCF_TITLEBAR 0x00000001
#define FCF_SYSMENU 0x00000002
#define FCF_MENU 0x00000004
#define FCF_SIZEBORDER 0x00000008
#define FCF_MINMAX 0x00000030
#define FCF_SHELLPOSITION 0x00000400
#define FCF_TASKLIST 0x00000800
#define FCF_STANDARD 0x0000CC3F

/* SWP flags */
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_ACTIVATE 0x0080

typedef struct _SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;

/* Messages */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
/* A help request (the F1 key, a help push button): left to WinDefWindowProc
 * it climbs owners, else parents, to the frame, which raises the help hooks
 * of its queue. The platform's form: mp1 the command, mp2 CMDSRC_* and
 * whether the pointer made it (the hook's arguments then come from the
 * focus window). The layer's own form names them: mp1 low 16 bits topic id
 * (control or menu item), high 16 bits subtopic id (0xFFFF none); mp2 the
 * help mode (HLPM_*). */
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_CONTROL 0x0030
/* Posted to the notify window of WinStartApp when the program ends:
 * mp1 = the HAPP, mp2 = the exit code. */
#define WM_APPTERMINATENOTIFY 0x002E
#define WM_SETHELPINFO 0x0200
#define WM_USER 0x1000

/* Help modes passed to the help hook */
#define HLPM_FRAME 0xFFFF
#define HLPM_WINDOW 0xFFFE
#define HLPM_MENU 0xFFFD

/* Hooks */
#define HK_SENDMSG 0
#define HK_INPUT 1
#define HK_MSGFILTER 2
#define HK_HELP 5
/* Hooks of a queue, by type; each type's hooks are called newest first.
 * The help hook: a TRUE answer ends the chain. */
typedef BOOL(EXPENTRY* PFNHELPHOOK)(HAB hab, ULONG usMode, ULONG idTopic, ULONG idSubTopic,
                                    PRECTL prcPosition);
/* The input hook: called for each message WinGetMsg or WinPeekMsg takes from
 * the queue (fs: PM_REMOVE or PM_NOREMOVE); TRUE swallows the message. */
typedef BOOL(EXPENTRY* PFNINPUTHOOK)(HAB hab, PQMSG pQmsg, ULONG fs);
/* The message filter hook: called inside modal loops (msgf: which loop);
 * TRUE swallows the message. */
typedef BOOL(EXPENTRY* PFNMSGFILTERHOOK)(HAB hab, PQMSG pQmsg, ULONG msgf);
#define MSGF_DIALOGBOX 1
/* The send hook: called before a message is sent from this queue's thread. */
typedef struct _SMHSTRUCT {
  MPARAM mp2;
  MPARAM mp1;
  ULONG msg;
  HWND hwnd;
  ULONG model;
} SMHSTRUCT, *PSMHSTRUCT;
typedef VOID(EXPENTRY* PFNSENDMSGHOOK)(HAB hab, PSMHSTRUCT psmh, BOOL fInterTask);

/* Message boxes */
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_NOICON 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_WARNING 0x0020
#define MB_ICONEXCLAMATION 0x0020
#define MB_INFORMATION 0x0030
#define MB_ICONASTERISK 0x0030
#define MB_ERROR 0x0040
#define MB_ICONHAND 0x0040
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xffff

/* System values */
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXBORDER 26
#define SV_CYBORDER 27
#define SV_CXDLGFRAME 28
#define SV_CYDLGFRAME 29
#define SV_CYTITLEBAR 30
#define SV_CXMINMAXBUTTON 33
#define SV_CYMINMAXBUTTON 34

/* Errors from WinGetLastError (severity in the high word, code in the low). */
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_INVALID_PARAMETER 0x1208
#define PMERR_INVALID_HAB 0x1010
#define PMERR_NOT_IN_A_PM_SESSION 0x1011
#define PMERR_MSG_QUEUE_ALREADY_EXISTS 0x1012
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_INVALID_WINDOW 0x1206
#define PMERR_HOOK_NOT_SET 0x1207
#define PMERR_DOS_ERROR 0x1200
#define PMERR_NO_MSG_QUEUE 0x1218
#define PMERR_START_APP_FAILED 0x1601
#define PMERR_INVALID_PROGRAM 0x1602

/* Anchor blocks and queues */
OS2_API HAB APIENTRY WinInitialize(ULONG flOptions);
OS2_API BOOL APIENTRY WinTerminate(HAB hab);
OS2_API HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
OS2_API BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
OS2_API BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                                ULONG msgFilterLast);
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000
OS2_API BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                                 ULONG msgFilterLast, ULONG fl);
OS2_API MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
OS2_API ERRORID APIENTRY WinGetLastError(HAB hab);

/* Classes and windows */
#define CS_SIZEREDRAW 0x00000004
OS2_API BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc,
                                       ULONG flStyle, ULONG cbWindowData);
OS2_API HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName,
                                      ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy,
                                      HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                                      PVOID pCtlData, PVOID pPresParams);
/* A frame (class "#1") and, when pszClientClass is given, its client with
 * id FID_CLIENT. */
OS2_API HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                         PCSZ pszClientClass, PCSZ pszTitle, ULONG styleClient,
                                         HMODULE hmod, ULONG idResources, PHWND phwndClient);
OS2_API BOOL APIENTRY WinDestroyWindow(HWND hwnd);
OS2_API MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
OS2_API BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);

/* Messages: posts and sends work within and between processes. A post to a
 * window that is gone returns FALSE. A send to another process waits for
 * the answer and meanwhile handles sends to its own queue. */
OS2_API BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
OS2_API MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
OS2_API BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);

/* Window words (in the owning process) and window data (system-wide) */
OS2_API ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
OS2_API BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
OS2_API USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
OS2_API BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
OS2_API PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
OS2_API BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
OS2_API LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
OS2_API LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);
OS2_API BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
OS2_API HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
OS2_API HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
/* Owners may form any graph, rings included, as on the platform. */
OS2_API BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner);
OS2_API LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);
OS2_API HWND APIENTRY WinQueryDesktopWindow(HAB hab, HDC hdc);
OS2_API HWND APIENTRY WinQueryObjectWindow(HWND hwndDesktop);
OS2_API HAB APIENTRY WinQueryAnchorBlock(HWND hwnd);
OS2_API BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid);
OS2_API BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx,
                                      LONG cy, ULONG fl);

/* Focus: one focus window in the whole running system. */
OS2_API HWND APIENTRY WinQueryFocus(HWND hwndDesktop);
OS2_API BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);

/* Hooks (HK_SENDMSG, HK_INPUT, HK_MSGFILTER, HK_HELP) of a queue of the
 * calling process (HMQ_CURRENT: the calling thread's). */
OS2_API BOOL APIENTRY WinSetHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
OS2_API BOOL APIENTRY WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);

/* No screen: the box is recorded in the trace and answered from the scripted
 * answers of the running system (see the layer's README), else with the
 * default button. */
OS2_API ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText,
                                     PCSZ pszCaption, ULONG idWindow, ULONG flStyle);

OS2_API LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);

OS2_END_DECLS

/* The rest of the window manager, one header per area. */
#include "pmwin_paint.h"
#include "pmwin_input.h"
#include "pmwin_controls.h"
#include "pmwin_pointer.h"

#endif
