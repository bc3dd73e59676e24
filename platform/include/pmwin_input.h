/* The window manager: mouse and keyboard input, capture, activation, dialog navigation, timers and modal loops. Included by pmwin.h. */
#ifndef PMWIN_INPUT_H
#define PMWIN_INPUT_H

#include "os2def.h"

OS2_BEGIN_DECLS

/* Parts of a message parameter: bytes 3 and 4 of WM_CHAR's mp1 are the
 * repeat count and the scan code. */
#ifndef MPFROMSH2CH
#define MPFROMSH2CH(s, uch1, uch2) ((MPARAM)(uintptr_t)MAKEULONG(s, MAKEUSHORT(uch1, uch2)))
#endif
#ifndef CHAR3FROMMP
#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))
#endif

/* Window styles the dialog manager reads: WS_GROUP starts a group of
 * controls that the arrow keys move through, WS_TABSTOP is a stop of Tab. */
#define WS_GROUP 0x00010000
#define WS_TABSTOP 0x00020000

/* Messages */
#define WM_QUERYDLGCODE 0x003A
#define WM_INITDLG 0x003B
#define WM_MATCHMNEMONIC 0x003D
/* Mouse: mp1 = x, y in the receiving window's coordinates (two SHORTs);
 * mp2 = hit-test result (low SHORT, HT_NORMAL) and KC_SHIFT, KC_CTRL,
 * KC_ALT (high SHORT). */
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_MOUSEFIRST 0x0070
#define WM_MOUSELAST 0x0079
/* Keyboard: mp1 = KC_* flags (low SHORT), repeat count (byte 3), scan code
 * (byte 4); mp2 = character (low SHORT), VK_* code (high SHORT). */
#define WM_CHAR 0x007A

#define HT_NORMAL 0

/* WM_CHAR flags */
#define KC_NONE 0x0000
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100
#define KC_DEADKEY 0x0200
#define KC_COMPOSITE 0x0400
#define KC_INVALIDCOMP 0x0800
#define KC_TOGGLE 0x1000
#define KC_INVALIDCHAR 0x2000

/* Virtual keys */
#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B

/* What a control wants of the dialog manager (the answer to WM_QUERYDLGCODE). */
#define DLGC_ENTRYFIELD 0x0001
#define DLGC_BUTTON 0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC 0x0008
#define DLGC_DEFAULT 0x0010
#define DLGC_PUSHBUTTON 0x0020
#define DLGC_CHECKBOX 0x0040
#define DLGC_SCROLLBAR 0x0080
#define DLGC_MENU 0x0100
#define DLGC_TABONCLICK 0x0200
#define DLGC_MLE 0x0400

/* Dialog item ids and results */
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

/* System values of input */
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3

/* Timers: ids up to TID_USERMAX are the program's. */
#define TID_USERMAX 0x7FFF

/* Input. Mouse input goes to the capture window, else to the enabled,
 * visible window under the pointer (a disabled one, or one inside a
 * disabled or hidden parent, gets none); keys go to the focus window. */
OS2_API BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd);
OS2_API HWND APIENTRY WinQueryCapture(HWND hwndDesktop);
OS2_API BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
/* Moves the pointer, which the window under it sees as WM_MOUSEMOVE. */
OS2_API BOOL APIENTRY WinSetPointerPos(HWND hwndDesktop, LONG x, LONG y);

/* Timers: WM_TIMER (mp1 = the id) is made by the message loop of the
 * window's queue when nothing else waits, in the order the timers fall due;
 * never by another thread. With no window the queue of the calling thread
 * gets it (hwnd 0) and the answer is the id chosen. */
OS2_API ULONG APIENTRY WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
OS2_API BOOL APIENTRY WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

/* Dialogs: the dialog manager's keys (Tab, Shift+Tab, arrows in a group,
 * Enter, Esc, mnemonics) for a dialog window and its controls. */
OS2_API MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
/* Shows the dialog, disables its owner, runs a message loop until
 * WinDismissDlg, then enables the owner again and answers the result
 * (DID_ERROR when the dialog went away or the loop got WM_QUIT). */
OS2_API ULONG APIENTRY WinProcessDlg(HWND hwndDlg);
OS2_API BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult);
/* WinEnumDlgItem codes */
#define EDI_FIRSTTABITEM 0
#define EDI_LASTTABITEM 1
#define EDI_NEXTTABITEM 2
#define EDI_PREVTABITEM 3
#define EDI_FIRSTGROUPITEM 4
#define EDI_LASTGROUPITEM 5
#define EDI_NEXTGROUPITEM 6
#define EDI_PREVGROUPITEM 7
OS2_API HWND APIENTRY WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code);

OS2_END_DECLS

#endif
