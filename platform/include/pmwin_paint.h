/* The window manager: window geometry, activation, frames, painting, system
 * colours. Included by pmwin.h. Positions are relative to the parent, origin
 * at the lower-left corner, y upwards; RECTL is exclusive at right and top. */
#ifndef PMWIN_PAINT_H
#define PMWIN_PAINT_H

#include "os2def.h"

OS2_BEGIN_DECLS

/* ---- Styles and flags ---------------------------------------------------- */

#define WS_CLIPSIBLINGS 0x10000000
#define WS_MINIMIZED 0x01000000

/* Class styles: WM_MOVE goes only to windows of a CS_MOVENOTIFY class. */
#define CS_MOVENOTIFY 0x00000001
#define CS_CLIPCHILDREN 0x20000000

#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_RESTORE 0x1000

/* What WinCreateWindow hands WM_CREATE in mp2 (mp1 is the control data). */
typedef struct _CREATESTRUCT {
  PVOID pPresParams;
  PVOID pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PCSZ pszText;
  PCSZ pszClass;
  HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

/* ---- Geometry, visibility, enabling, activation -------------------------- */

/* WinCreateWindow sends WM_CREATE (mp1 the control data, mp2 the
 * CREATESTRUCT; a non-zero answer refuses the window) and, for a window made
 * with a size, WM_ADJUSTWINDOWPOS (mp1 the SWP; no WM_SIZE follows).
 * WinSetWindowPos sends, to a window of the calling thread (posts to any
 * other): WM_ADJUSTWINDOWPOS (mp1 the SWP, which the window may change;
 * not with SWP_NOADJUST) when moving or sizing, then WM_SIZE (mp1 old cx,cy,
 * mp2 new, as two SHORTs), WM_MOVE (CS_MOVENOTIFY classes only), WM_SHOW
 * (mp1 TRUE/FALSE), and with SWP_ACTIVATE WM_ACTIVATE to the window losing
 * and the one gaining activation (mp1 TRUE/FALSE, mp2 the window). */
OS2_API BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
OS2_API BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
OS2_API BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
/* The topmost visible window under the point (in hwndParent's coordinates):
 * a child of hwndParent, or with fChildren the deepest descendant; the
 * parent itself when no child is there; 0 outside the parent. Hidden
 * windows are passed over; a disabled window is found (it covers what lies
 * behind it; input to it is refused). */
OS2_API HWND APIENTRY WinWindowFromPoint(HWND hwndParent, PPOINTL pptl, BOOL fChildren);
OS2_API BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
/* Sends WM_ENABLE (mp1 TRUE/FALSE) when the state changes. */
OS2_API BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
/* TRUE when the window and all its ancestors have WS_VISIBLE. */
OS2_API BOOL APIENTRY WinIsWindowVisible(HWND hwnd);
OS2_API BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
/* The active window is a top-level window (a child of the desktop); one for
 * the whole running system. Activating brings it to the top; a frame gives
 * the focus to its client unless the focus is already inside it. */
OS2_API HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);
OS2_API BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);

/* ---- Frames --------------------------------------------------------------- */

#define FCF_MINBUTTON 0x00000010
#define FCF_MAXBUTTON 0x00000020
#define FCF_DLGBORDER 0x00000100
#define FCF_BORDER 0x00000200
#define FCF_ICON 0x00004000
#define FCF_CLOSEBUTTON 0x04000000

/* Frame styles (QWL_STYLE of a frame), set from the FCF flags. */
#define FS_ICON 0x00000001
#define FS_SHELLPOSITION 0x00000004
#define FS_DLGBORDER 0x00000080
#define FS_BORDER 0x00000100
#define FS_SIZEBORDER 0x00000800

#define WC_TITLEBAR ((PCSZ) "#9")
#define WC_MENU ((PCSZ) "#4")

#define WM_FORMATFRAME 0x0041
#define WM_MINMAXFRAME 0x0046
#define WM_SETICON 0x0047
#define WM_QUERYICON 0x0048
#define WM_ERASEBACKGROUND 0x004F

/* WM_SYSCOMMAND commands (mp1). SC_CLOSE to a frame posts WM_CLOSE to its
 * client (to the frame when it has none); SC_SYSMENU opens (or closes) its
 * system menu. */
#define SC_MINIMIZE 0x8002
#define SC_CLOSE 0x8004
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008

/* Converts a frame rectangle to its client's (fClient TRUE) or back. */
OS2_API BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);

/* ---- Painting ------------------------------------------------------------- */

/* Invalidating adds to the window's update region (window coordinates);
 * descendants are invalidated too with fIncludeDescendants, or when the
 * window has no WS_CLIPCHILDREN. WM_PAINT is generated for a window with an
 * update region when its queue is otherwise empty. */
OS2_API BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeDescendants);
OS2_API BOOL APIENTRY WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeDescendants);
/* The bounding rectangle of the update region; FALSE when it is empty. */
OS2_API BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
/* Sends WM_PAINT at once to the window and its descendants that need it. */
OS2_API BOOL APIENTRY WinUpdateWindow(HWND hwnd);
typedef LHANDLE HRGN; /* a region of the graphics engine */
OS2_API BOOL APIENTRY WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeDescendants);

/* A presentation space on the window's part of its top-level window's
 * backing surface, clipped to what can be seen of the window (its children
 * cut out with WS_CLIPCHILDREN). WinBeginPaint clips further to the update
 * region, hands its bounding rectangle back in prclPaint and validates the
 * window; hps NULLHANDLE makes a new PS, which WinEndPaint releases. */
OS2_API HPS APIENTRY WinGetPS(HWND hwnd);
OS2_API BOOL APIENTRY WinReleasePS(HPS hps);
OS2_API HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
OS2_API BOOL APIENTRY WinEndPaint(HPS hps);

/* Colours of the Win drawing calls: the PS's colour indices and RGB values
 * as the PS takes them, and the SYSCLR_* indices below. */
/* Fills the rectangle (exclusive at right and top). */
OS2_API BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor);

#define DT_LEFT 0x00000000
#define DT_QUERYEXTENT 0x00000002
#define DT_UNDERSCORE 0x00000010
#define DT_STRIKEOUT 0x00000020
#define DT_TEXTATTRS 0x00000040
#define DT_EXTERNALLEADING 0x00000080
#define DT_CENTER 0x00000100
#define DT_RIGHT 0x00000200
#define DT_TOP 0x00000000
#define DT_VCENTER 0x00000400
#define DT_BOTTOM 0x00000800
#define DT_HALFTONE 0x00001000
#define DT_MNEMONIC 0x00002000
#define DT_WORDBREAK 0x00004000
#define DT_ERASERECT 0x00008000

/* One line of text in the rectangle, placed by the DT_* flags, in the PS's
 * font. cchText -1: up to the NUL. DT_WORDBREAK draws only the whole words
 * that fit and answers how many characters it took (a caller loops for the
 * next line); DT_MNEMONIC draws the character after "~" underlined and not
 * the "~"; DT_TEXTATTRS takes the PS's colours instead of clrFore/clrBack;
 * DT_ERASERECT fills the rectangle with the background first;
 * DT_QUERYEXTENT draws nothing and hands back the text's rectangle.
 * Answers the number of characters of the text consumed. */
OS2_API LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ pchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                                  ULONG flCmd);

#define DB_PATCOPY 0x0000
#define DB_INTERIOR 0x0008
#define DB_AREAATTRS 0x0010
#define DB_STANDARD 0x0100
#define DB_DLGBORDER 0x0200
#define DB_RAISED 0x0400
#define DB_DEPRESSED 0x0800

/* A border cx wide at the sides and cy high at top and bottom, inside the
 * rectangle, in clrFore (DB_RAISED / DB_DEPRESSED: light and dark edges
 * from the system colours); DB_INTERIOR fills the inside with clrBack;
 * DB_AREAATTRS takes the PS's colours. */
OS2_API BOOL APIENTRY WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack,
                                    ULONG flCmd);

/* ---- System colours ------------------------------------------------------- */

#define SYSCLR_SHADOWHILITEBGND (-50L)
#define SYSCLR_SHADOWHILITEFGND (-49L)
#define SYSCLR_SHADOWTEXT (-48L)
#define SYSCLR_ENTRYFIELD (-47L)
#define SYSCLR_MENUDISABLEDTEXT (-46L)
#define SYSCLR_MENUHILITE (-45L)
#define SYSCLR_MENUHILITEBGND (-44L)
#define SYSCLR_PAGEBACKGROUND (-43L)
#define SYSCLR_FIELDBACKGROUND (-42L)
#define SYSCLR_BUTTONLIGHT (-41L)
#define SYSCLR_BUTTONMIDDLE (-40L)
#define SYSCLR_BUTTONDARK (-39L)
#define SYSCLR_BUTTONDEFAULT (-38L)
#define SYSCLR_TITLEBOTTOM (-37L)
#define SYSCLR_SHADOW (-36L)
#define SYSCLR_ICONTEXT (-35L)
#define SYSCLR_DIALOGBACKGROUND (-34L)
#define SYSCLR_HILITEFOREGROUND (-33L)
#define SYSCLR_HILITEBACKGROUND (-32L)
#define SYSCLR_INACTIVETITLETEXTBGND (-31L)
#define SYSCLR_ACTIVETITLETEXTBGND (-30L)
#define SYSCLR_INACTIVETITLETEXT (-29L)
#define SYSCLR_ACTIVETITLETEXT (-28L)
#define SYSCLR_OUTPUTTEXT (-27L)
#define SYSCLR_WINDOWSTATICTEXT (-26L)
#define SYSCLR_SCROLLBAR (-25L)
#define SYSCLR_BACKGROUND (-24L)
#define SYSCLR_ACTIVETITLE (-23L)
#define SYSCLR_INACTIVETITLE (-22L)
#define SYSCLR_MENU (-21L)
#define SYSCLR_WINDOW (-20L)
#define SYSCLR_WINDOWFRAME (-19L)
#define SYSCLR_MENUTEXT (-18L)
#define SYSCLR_WINDOWTEXT (-17L)
#define SYSCLR_TITLETEXT (-16L)
#define SYSCLR_ACTIVEBORDER (-15L)
#define SYSCLR_INACTIVEBORDER (-14L)
#define SYSCLR_APPWORKSPACE (-13L)
#define SYSCLR_HELPBACKGROUND (-12L)
#define SYSCLR_HELPTEXT (-11L)
#define SYSCLR_HELPHILITE (-10L)
#define SYSCLR_CSYSCOLORS 41L

/* The RGB value (0x00RRGGBB) of a system colour; -1 with
 * PMERR_PARAMETER_OUT_OF_RANGE for an index outside SYSCLR_*. */
OS2_API LONG APIENTRY WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);

/* ---- Presentation parameters and the update switch ------------------------ */

/* A window's own colours, which the standard controls take in place of the
 * system colours: RGB values of 4 bytes (0x00RRGGBB). A window without one
 * takes its parent's (up to its top-level window) unless QPF_NOINHERIT. */
#define PP_FOREGROUNDCOLOR 1L
#define PP_FOREGROUNDCOLORINDEX 2L
#define PP_BACKGROUNDCOLOR 3L
#define PP_BACKGROUNDCOLORINDEX 4L

#define QPF_NOINHERIT 0x0001
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004
#define QPF_PURERGBCOLOR 0x0008

/* Sent to the window whose parameter changed and to the descendants that
 * take it from it; mp1 the parameter's id. */
#define WM_PRESPARAMCHANGED 0x001E

/* Sets a parameter of a window of the calling process (cbParam bytes). */
OS2_API BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
/* Looks for id1, then id2 (0: none), on the window and, unless
 * QPF_NOINHERIT, its parents; copies at most cbBuf bytes and answers how
 * many (0: none found). pulId gets the id found. */
OS2_API ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                                         ULONG fs);
OS2_API BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id);

/* Painting of a window of the calling process and its descendants off
 * (FALSE) or on again (TRUE). While it is off nothing is drawn there: no
 * WM_PAINT, presentation spaces clipped to nothing, so the window keeps the
 * picture it had; it keeps its place and takes input. Switched on, the
 * window is invalidated whole. */
OS2_API BOOL APIENTRY WinEnableWindowUpdate(HWND hwnd, BOOL fEnable);

/* Puts a new procedure in place of a window's (of the calling process) and
 * answers the old one, which the new one calls for what it leaves. */
OS2_API PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp);

OS2_END_DECLS

#endif
