/* The window manager: the standard control classes: their messages, styles and notifications. Included by pmwin.h.
 *
 * Every control tells its owner what happened with WM_CONTROL (sent; mp1 =
 * MPFROM2SHORT(id, notification code), mp2 = the control's window unless
 * noted); a push button posts WM_COMMAND. Control classes keep the low
 * 16 bits of their style for themselves. */
#ifndef PMWIN_CONTROLS_H
#define PMWIN_CONTROLS_H

#include "os2def.h"

OS2_BEGIN_DECLS

/* Predefined classes not named in pmwin.h ("#" + number). */
#define WC_COMBOBOX ((PCSZ)"#2")
#define WC_SCROLLBAR ((PCSZ)"#8")
#define WC_MLE ((PCSZ)"#10")

/* ---- Window text and control data --------------------------------------
 * WinSetWindowText and WinQueryWindowText(Length) reach a window of the
 * calling process as these messages, so that a control keeps its own text;
 * WinDefWindowProc keeps the text other processes see. */
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B

#define WPM_TEXT 0x0001
#define WPM_CTLDATA 0x0002
#define WPM_PRESPARAMS 0x0004
#define WPM_CCHTEXT 0x0008
#define WPM_CBCTLDATA 0x0010
#define WPM_CBPRESPARAMS 0x0020

typedef struct _WNDPARAMS {
  ULONG fsStatus;
  ULONG cchText; /* query: room in pszText (NUL included); answer: characters given */
  PSZ pszText;
  ULONG cbPresParams;
  PVOID pPresParams;
  ULONG cbCtlData;
  PVOID pCtlData;
} WNDPARAMS, *PWNDPARAMS;

/* ---- Scroll messages to the owner (scroll bars, lists that scroll) ------
 * mp1 = MPFROMSHORT(id of the scroll bar), mp2 = MPFROM2SHORT(slider
 * position, SB_* command). Sent. */
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032

/* ---- Owner drawing (list boxes, combo boxes) ----------------------------
 * WM_MEASUREITEM: mp1 = control id, mp2 = item index; the answer is
 * MRFROM2SHORT(height, width) of an item. WM_DRAWITEM: mp1 = control id,
 * mp2 = POWNERITEM; the owner answers TRUE when it drew the item. */
#define WM_MEASUREITEM 0x0037
#define WM_DRAWITEM 0x0036

typedef struct _OWNERITEM {
  HWND hwnd;          /* the control */
  HPS hps;            /* the control's presentation space while it paints */
  ULONG fsState;      /* TRUE: draw the item selected */
  ULONG fsAttribute;
  ULONG fsStateOld;   /* the state the item is drawn in now */
  ULONG fsAttributeOld;
  RECTL rclItem;      /* control coordinates, exclusive right and top */
  LONG idItem;        /* item index */
  ULONG hItem;        /* the item's handle (LM_SETITEMHANDLE) */
} OWNERITEM, *POWNERITEM;

/* Where a WM_COMMAND comes from: mp2 = MPFROM2SHORT(CMDSRC_*, fPointer). */
#define CMDSRC_OTHER 0
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3

/* ---- Button (WC_BUTTON) ------------------------------------------------- */
#define BS_PUSHBUTTON 0
#define BS_CHECKBOX 1
#define BS_AUTOCHECKBOX 2
#define BS_RADIOBUTTON 3
#define BS_AUTORADIOBUTTON 4
#define BS_3STATE 5
#define BS_AUTO3STATE 6
#define BS_USERBUTTON 7
#define BS_PRIMARYSTYLES 0x000F
#define BS_BITMAP 0x0040
#define BS_ICON 0x0080
#define BS_HELP 0x0100
#define BS_SYSCOMMAND 0x0200
#define BS_DEFAULT 0x0400
#define BS_NOPOINTERFOCUS 0x0800
#define BS_NOBORDER 0x1000
#define BS_NOCURSORSELECT 0x2000
#define BS_AUTOSIZE 0x4000

/* BM_CLICK: mp1 TRUE presses the button's release only (no highlight
 * first); the button then acts as when clicked. */
#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121 /* radio buttons: index of the checked one in the group, -1 none */
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123     /* mp1 fHilite; answers the old state */
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125      /* mp1 0, 1 or 2 (indeterminate); answers the old state */
#define BM_SETDEFAULT 0x0126    /* mp1 fDefault: sets or clears BS_DEFAULT */

#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

/* ---- Static (WC_STATIC) -------------------------------------------------
 * SS_TEXT takes the DT_* flags of WinDrawText in its style (alignment,
 * DT_WORDBREAK, DT_MNEMONIC for the "~" letter, DT_HALFTONE). */
#define SS_TEXT 0x0001
#define SS_GROUPBOX 0x0002
#define SS_ICON 0x0003
#define SS_BITMAP 0x0004
#define SS_FGNDRECT 0x0005
#define SS_HALFTONERECT 0x0006
#define SS_BKGNDRECT 0x0007
#define SS_FGNDFRAME 0x0008
#define SS_HALFTONEFRAME 0x0009
#define SS_BKGNDFRAME 0x000A
#define SS_SYSICON 0x000B
#define SS_AUTOSIZE 0x0040

#define SM_SETHANDLE 0x0100   /* SS_ICON, SS_BITMAP: mp1 the pointer or bitmap handle */
#define SM_QUERYHANDLE 0x0101

/* ---- Entry field (WC_ENTRYFIELD) ---------------------------------------- */
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_AUTOSCROLL 0x0004
#define ES_MARGIN 0x0008
#define ES_AUTOTAB 0x0010
#define ES_READONLY 0x0020
#define ES_COMMAND 0x0040
#define ES_UNREADABLE 0x0080
#define ES_AUTOSIZE 0x0200
#define ES_ANY 0x0000

/* Control data of WinCreateWindow. */
typedef struct _ENTRYFDATA {
  USHORT cb;
  USHORT cchEditLimit;
  USHORT ichMinSel;
  USHORT ichMaxSel;
} ENTRYFDATA, *PENTRYFDATA;

/* Characters an entry field takes when nothing sets its limit. */
#define EF_DEFAULT_TEXTLIMIT 32

#define EM_QUERYCHANGED 0x0140   /* TRUE when the text changed since the last query */
#define EM_QUERYSEL 0x0141       /* MRFROM2SHORT(first, after last) */
#define EM_SETSEL 0x0142         /* mp1 MPFROM2SHORT(anchor, cursor) */
#define EM_SETTEXTLIMIT 0x0143   /* mp1 characters (cuts a longer text) */
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B    /* mp1 fReadOnly; answers the old state */
#define EM_SETINSERTMODE 0x014C  /* mp1 fInsert; answers the old mode */

#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_MEMERROR 0x0010
#define EN_OVERFLOW 0x0020
#define EN_INSERTMODETOGGLE 0x0040

/* ---- Multi-line edit (WC_MLE) -------------------------------------------
 * Positions (IPT) count characters of the text with a line end as one. */
#define MLS_WORDWRAP 0x0001
#define MLS_BORDER 0x0002
#define MLS_VSCROLL 0x0004
#define MLS_HSCROLL 0x0008
#define MLS_READONLY 0x0010
#define MLS_IGNORETAB 0x0020
#define MLS_DISABLEUNDO 0x0040

typedef LONG IPT;
typedef IPT* PIPT;

#define MLM_SETTEXTLIMIT 0x01B0
#define MLM_QUERYTEXTLIMIT 0x01B1
#define MLM_SETFORMATRECT 0x01B2
#define MLM_QUERYFORMATRECT 0x01B3
#define MLM_SETWRAP 0x01B4
#define MLM_QUERYWRAP 0x01B5
#define MLM_SETTABSTOP 0x01B6
#define MLM_QUERYTABSTOP 0x01B7
#define MLM_SETREADONLY 0x01B8
#define MLM_QUERYREADONLY 0x01B9
#define MLM_QUERYCHANGED 0x01BA
#define MLM_SETCHANGED 0x01BB
#define MLM_QUERYLINECOUNT 0x01BC
#define MLM_CHARFROMLINE 0x01BD       /* mp1 line (-1 the cursor's); answers its first IPT */
#define MLM_LINEFROMCHAR 0x01BE       /* mp1 IPT (-1 the cursor); answers its line, from 0 */
#define MLM_QUERYLINELENGTH 0x01BF    /* mp1 IPT; characters of its line, line end included */
#define MLM_QUERYTEXTLENGTH 0x01C0
#define MLM_FORMAT 0x01C1             /* mp1 MLFIE_*: line ends of text in and out */
#define MLM_SETIMPORTEXPORT 0x01C2    /* mp1 buffer, mp2 its size */
#define MLM_IMPORT 0x01C3             /* mp1 PIPT where (updated), mp2 bytes */
#define MLM_EXPORT 0x01C4             /* mp1 PIPT from (updated), mp2 PULONG bytes (updated) */
#define MLM_DELETE 0x01C6             /* mp1 IPT, mp2 count */
#define MLM_QUERYFORMATLINELENGTH 0x01C7
#define MLM_QUERYFORMATTEXTLENGTH 0x01C8 /* mp1 IPT, mp2 count: length in the current format */
#define MLM_INSERT 0x01C9             /* mp1 text, replacing the selection */
#define MLM_SETSEL 0x01CA             /* mp1 anchor IPT, mp2 cursor IPT */
#define MLM_QUERYSEL 0x01CB           /* mp1 MLFQS_* */
#define MLM_QUERYSELTEXT 0x01CC       /* mp1 buffer; answers the characters copied */
#define MLM_QUERYFIRSTCHAR 0x01D6
#define MLM_SETFIRSTCHAR 0x01D7
#define MLM_CUT 0x01D8
#define MLM_COPY 0x01D9
#define MLM_PASTE 0x01DA
#define MLM_CLEAR 0x01DB
#define MLM_ENABLEREFRESH 0x01DC
#define MLM_DISABLEREFRESH 0x01DD

/* MLM_FORMAT: CFTEXT and WINFMT give line ends as CR LF (WINFMT marks a
 * break made by word wrap as CR CR LF); NOTRANS as LF. */
#define MLFIE_CFTEXT 0
#define MLFIE_NOTRANS 1
#define MLFIE_WINFMT 2

#define MLFQS_MINMAXSEL 0 /* MRFROM2SHORT(first, after last) */
#define MLFQS_MINSEL 1
#define MLFQS_MAXSEL 2
#define MLFQS_ANCHORSEL 3
#define MLFQS_CURSORSEL 4

#define MLN_OVERFLOW 0x0001
#define MLN_VSCROLL 0x0005
#define MLN_HSCROLL 0x0006
#define MLN_CHANGE 0x0007
#define MLN_SETFOCUS 0x0008
#define MLN_KILLFOCUS 0x0009

/* ---- List box (WC_LISTBOX) ---------------------------------------------- */
#define LS_MULTIPLESEL 0x0001
#define LS_OWNERDRAW 0x0002
#define LS_NOADJUSTPOS 0x0004
#define LS_HORZSCROLL 0x0008
#define LS_EXTENDEDSEL 0x0010

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161         /* mp1 index or LIT_END / LIT_SORT*, mp2 text; answers the index */
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163         /* answers the items left */
#define LM_SELECTITEM 0x0164         /* mp1 index (LIT_NONE: all), mp2 fSelect */
#define LM_QUERYSELECTION 0x0165     /* mp1 LIT_FIRST or the index to search after */
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168      /* mp1 MPFROM2SHORT(index, cchMax), mp2 buffer */
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016A
#define LM_SEARCHSTRING 0x016B       /* mp1 MPFROM2SHORT(LSS_*, index to search after or LIT_FIRST), mp2 text */
#define LM_SETITEMHEIGHT 0x016C
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E

/* Item indexes and answers (16-bit signed values in the messages). */
#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

#define LSS_SUBSTRING 0x0001
#define LSS_PREFIX 0x0002
#define LSS_CASESENSITIVE 0x0004

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

/* ---- Combo box (WC_COMBOBOX): an entry field and a list box inside ------
 * LM_* reach its list, EM_* its entry field. A drop-down combo box is as
 * high as its entry field and its open list together; the list shows in
 * the lower part while it is open. */
#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
#define CBS_DROPDOWNLIST 0x0004

#define CBID_LIST 0x029A
#define CBID_EDIT 0x029B

#define CBM_SHOWLIST 0x0170       /* mp1 fShow */
#define CBM_HILITE 0x0171
#define CBM_ISLISTSHOWING 0x0172

#define CBN_EFCHANGE 1
#define CBN_EFSCROLL 2
#define CBN_MEMERROR 3
#define CBN_LBSELECT 4
#define CBN_LBSCROLL 5
#define CBN_SHOWLIST 6
#define CBN_ENTER 7

/* ---- Scroll bar (WC_SCROLLBAR) ------------------------------------------
 * It tells its owner what the person asked (WM_VSCROLL / WM_HSCROLL); the
 * owner moves the slider with SBM_SETPOS. */
#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001
#define SBS_THUMBSIZE 0x0002
#define SBS_AUTOTRACK 0x0004

typedef struct _SBCDATA {
  USHORT cb;
  USHORT sHilite;
  SHORT posFirst;
  SHORT posLast;
  SHORT posThumb;
  SHORT cVisible;
  SHORT cTotal;
} SBCDATA, *PSBCDATA;

#define SBM_SETSCROLLBAR 0x01A0   /* mp1 position, mp2 MPFROM2SHORT(first, last) */
#define SBM_SETPOS 0x01A1
#define SBM_QUERYPOS 0x01A2
#define SBM_QUERYRANGE 0x01A3     /* MRFROM2SHORT(first, last) */
#define SBM_SETTHUMBSIZE 0x01A6   /* mp1 MPFROM2SHORT(visible, total) */

#define SB_LINEUP 1
#define SB_LINEDOWN 2
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

OS2_END_DECLS

#endif
