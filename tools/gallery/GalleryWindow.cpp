// The gallery's frame. Controls sit on the left, the client draws the rest:
// a line of text in each face of the font table (plain, bold, italic),
// boxes, lines, polygons and a masked bitmap put on with ROP 0x88 (the
// mask) and then 0xEE (the picture).
#include "GalleryWindow.h"

#include <string>
#include <vector>

#include "os2trace.h"
#include "pmgpi.h"
#include "pmwin.h"
#include "pmwin_controls.h"
#include "pmwin_paint.h"
#include "pmwin_pointer.h"

namespace gallery {

namespace {

bool gTrace = false;
HBITMAP gPicture = 0, gMask = 0, gStaticBitmap = 0;

// The gallery's own lines in the running system's trace, in the layer's format.
void TraceLine(const std::string& fields) {
  if (gTrace) os2layer::Trace("Gallery", fields);
}

std::string ItemText(HWND list, LONG i) {
  char buf[128] = "";
  WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
  return buf;
}

std::string Selection(HWND list) {
  std::string out;
  for (LONG i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
       i >= 0; i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(i), nullptr)))) {
    if (!out.empty()) out += "+";
    out += ItemText(list, i);
  }
  return out;
}

std::string WindowText(HWND hwnd) {
  char buf[512] = "";
  WinQueryWindowText(hwnd, sizeof buf, buf);
  return buf;
}

// What a person would see of the controls, when the gallery closes.
void TraceState(HWND client) {
  auto item = [&](USHORT id) { return WinWindowFromID(client, id); };
  TraceLine("closed " + os2layer::TraceStr("entry", WindowText(item(kEntry)).c_str()) +
            " check=" + std::to_string(LONGFROMMR(WinSendMsg(item(kCheck), BM_QUERYCHECK, nullptr, nullptr))) +
            " radio2=" + std::to_string(LONGFROMMR(WinSendMsg(item(kRadio2), BM_QUERYCHECK, nullptr, nullptr))) +
            " " + os2layer::TraceStr("list", Selection(item(kList)).c_str()) + " " +
            os2layer::TraceStr("multi", Selection(item(kMultiList)).c_str()) + " " +
            os2layer::TraceStr("combo", WindowText(item(kCombo)).c_str()));
}

// A 24-bit bitmap of cx x cy from a function of (x, y) giving 0xRRGGBB.
template <typename F>
HBITMAP MakeBitmap(HPS hps, LONG cx, LONG cy, F colour) {
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof h;
  h.cx = static_cast<ULONG>(cx);
  h.cy = static_cast<ULONG>(cy);
  h.cPlanes = 1;
  h.cBitCount = 24;
  size_t stride = (static_cast<size_t>(cx) * 3 + 3) & ~size_t{3};
  std::vector<BYTE> rows(stride * static_cast<size_t>(cy), 0);
  for (LONG y = 0; y < cy; ++y)
    for (LONG x = 0; x < cx; ++x) {
      ULONG c = colour(x, y);
      BYTE* p = &rows[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
      p[0] = static_cast<BYTE>(c);
      p[1] = static_cast<BYTE>(c >> 8);
      p[2] = static_cast<BYTE>(c >> 16);
    }
  return GpiCreateBitmap(hps, &h, CBM_INIT, rows.data(), reinterpret_cast<PBITMAPINFO2>(&h));
}

// A ball: the mask is black on white where the ball is, the picture the
// ball's colours on black around it, so AND then OR leaves the background.
bool InBall(LONG x, LONG y) {
  LONG dx = x - 15, dy = y - 15;
  return dx * dx + dy * dy <= 14 * 14;
}

void MakeBitmaps() {
  if (gPicture) return;
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
  SIZEL page{0, 0};
  HPS hps = GpiCreatePS(0, hdc, &page, PU_PELS | GPIA_ASSOC);
  gMask = MakeBitmap(hps, 32, 32, [](LONG x, LONG y) { return InBall(x, y) ? 0x000000u : 0xFFFFFFu; });
  gPicture = MakeBitmap(hps, 32, 32, [](LONG x, LONG y) -> ULONG {
    if (!InBall(x, y)) return 0;
    return (x + y) % 8 < 4 ? 0xD02020u : 0xF0C000u;
  });
  gStaticBitmap = MakeBitmap(hps, 40, 24, [](LONG x, LONG y) -> ULONG {
    return ((x / 8 + y / 8) % 2) ? 0x2060C0u : 0xE0E8F0u;
  });
  GpiDestroyPS(hps);
  DevCloseDC(hdc);
}

void Text(HPS hps, LONG x, LONG y, const std::string& s) {
  POINTL p{x, y};
  GpiCharStringAt(hps, &p, static_cast<LONG>(s.size()), const_cast<PCH>(s.c_str()));
}

void Font(HPS hps, const char* face, LONG points, USHORT sel) {
  FATTRS fat{};
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, 1);
  if (GpiLayerFontAttrs(face, points, sel, &fat) && GpiCreateLogFont(hps, nullptr, 1, &fat) == FONT_MATCH)
    GpiSetCharSet(hps, 1);
}

void Paint(HWND hwnd) {
  RECTL upd{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &upd);
  RECTL all{};
  WinQueryWindowRect(hwnd, &all);
  WinFillRect(hps, &all, SYSCLR_DIALOGBACKGROUND);

  // The drawing area: white, framed.
  const LONG left = 400;
  RECTL area{left, 10, all.xRight - 10, all.yTop - 10};
  WinFillRect(hps, &area, CLR_WHITE);
  GpiSetColor(hps, CLR_DARKGRAY);
  POINTL p{area.xLeft, area.yBottom};
  GpiMove(hps, &p);
  p = POINTL{area.xRight - 1, area.yTop - 1};
  GpiBox(hps, DRO_OUTLINE, &p, 0, 0);

  // Text in each face of the table, plain, bold and italic.
  struct Face {
    const char* name;
    LONG points;
  };
  const Face faces[] = {{"System Proportional", 10}, {"WarpSans", 9}, {"Helv", 10},
                        {"Courier", 10},             {"Tms Rmn", 12}, {"System Monospaced", 10}};
  LONG y = area.yTop - 22;
  GpiSetColor(hps, CLR_BLACK);
  for (const Face& f : faces) {
    Font(hps, f.name, f.points, 0);
    Text(hps, left + 8, y, std::to_string(f.points) + "." + f.name);
    Font(hps, f.name, f.points, FATTR_SEL_BOLD);
    Text(hps, left + 175, y, "Bold");
    Font(hps, f.name, f.points, FATTR_SEL_ITALIC);
    Text(hps, left + 225, y, "Italic");
    Font(hps, f.name, f.points, FATTR_SEL_BOLD | FATTR_SEL_ITALIC);
    Text(hps, left + 285, y, "Both");
    y -= 22;
  }
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, 1);

  // Boxes: a filled one with an outline, a rounded outline, a red fill.
  LONG by = y - 60;
  GpiSetColor(hps, CLR_BLUE);
  p = POINTL{left + 10, by};
  GpiMove(hps, &p);
  p = POINTL{left + 70, by + 45};
  GpiBox(hps, DRO_OUTLINEFILL, &p, 0, 0);
  GpiSetColor(hps, CLR_DARKGREEN);
  p = POINTL{left + 85, by};
  GpiMove(hps, &p);
  p = POINTL{left + 145, by + 45};
  GpiBox(hps, DRO_OUTLINE, &p, 16, 16);
  GpiSetColor(hps, CLR_RED);
  p = POINTL{left + 160, by};
  GpiMove(hps, &p);
  p = POINTL{left + 220, by + 45};
  GpiBox(hps, DRO_FILL, &p, 0, 0);

  // Lines: a fan from one point.
  GpiSetColor(hps, CLR_DARKBLUE);
  for (LONG i = 0; i < 7; ++i) {
    p = POINTL{left + 240, by};
    GpiMove(hps, &p);
    p = POINTL{left + 240 + i * 12, by + 45};
    GpiLine(hps, &p);
  }

  // Polygons: a triangle and a star (alternate fill leaves its centre empty).
  LONG py = by - 70;
  GpiSetColor(hps, CLR_DARKCYAN);
  p = POINTL{left + 10, py};
  GpiMove(hps, &p);
  POINTL tri[] = {{left + 70, py}, {left + 40, py + 55}};
  POLYGON tp{2, tri};
  GpiPolygons(hps, 1, &tp, POLYGON_BOUNDARY, POLYGON_INCL);
  GpiSetColor(hps, CLR_DARKPINK);
  LONG cx = left + 120, cy = py + 27;
  p = POINTL{cx, cy + 27};
  GpiMove(hps, &p);
  POINTL star[] = {{cx + 16, cy - 22}, {cx - 26, cy + 8}, {cx + 26, cy + 8}, {cx - 16, cy - 22}};
  POLYGON sp{4, star};
  GpiPolygons(hps, 1, &sp, POLYGON_BOUNDARY, POLYGON_INCL);

  // A masked bitmap on a striped background: AND the mask, then OR the picture.
  MakeBitmaps();
  LONG mx = left + 180, my = py + 10;
  for (LONG i = 0; i < 6; ++i) {
    RECTL stripe{mx - 8 + i * 8, my - 6, mx + i * 8, my + 38};
    WinFillRect(hps, &stripe, i % 2 ? CLR_YELLOW : CLR_CYAN);
  }
  POINTL bb[4] = {{mx, my}, {mx + 32, my + 32}, {0, 0}, {32, 32}};
  GpiWCBitBlt(hps, gMask, 4, bb, ROP_SRCAND, BBO_IGNORE);
  GpiWCBitBlt(hps, gPicture, 4, bb, ROP_SRCPAINT, BBO_IGNORE);
  RECTL cap{mx - 10, my - 24, mx + 90, my - 8};
  WinDrawText(hps, -1, "0x88 + 0xEE", &cap, CLR_BLACK, 0, DT_LEFT | DT_VCENTER);
  WinEndPaint(hps);
}

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_COMMAND:
      TraceLine("command id=" + std::to_string(SHORT1FROMMP(mp1)));
      return nullptr;
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == kScroll) return nullptr;
      return nullptr;
    case WM_HSCROLL: {
      // The scroll bar leaves its slider to its owner.
      HWND sb = WinWindowFromID(hwnd, kScroll);
      LONG pos = SHORT1FROMMR(WinSendMsg(sb, SBM_QUERYPOS, nullptr, nullptr));
      switch (SHORT2FROMMP(mp2)) {
        case SB_LINELEFT: pos -= 1; break;
        case SB_LINERIGHT: pos += 1; break;
        case SB_PAGELEFT: pos -= 10; break;
        case SB_PAGERIGHT: pos += 10; break;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION: pos = static_cast<SHORT>(SHORT1FROMMP(mp2)); break;
        default: break;
      }
      WinSendMsg(sb, SBM_SETPOS, MPFROMSHORT(pos < 0 ? 0 : pos > 100 ? 100 : pos), nullptr);
      return nullptr;
    }
    case WM_CLOSE:
      TraceState(hwnd);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

HWND Control(HWND client, PCSZ cls, const char* text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, USHORT id,
             PVOID data = nullptr) {
  return WinCreateWindow(client, cls, text, WS_VISIBLE | style, x, y, cx, cy, client, HWND_BOTTOM, id, data,
                         nullptr);
}

void AddItems(HWND list, std::initializer_list<const char*> items) {
  for (const char* s : items) WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(s));
}

}  // namespace

HWND Create(HAB hab, HWND* client, bool trace) {
  gTrace = trace;
  WinRegisterClass(hab, "GalleryClient", ClientProc, CS_SIZEREDRAW, 0);
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER | FCF_MINBUTTON | FCF_CLOSEBUTTON;
  HWND c = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "GalleryClient", "Gallery", 0, 0, 0, &c);
  if (!frame) return 0;
  RECTL r{0, 0, kClientWidth, kClientHeight};
  WinCalcFrameRect(frame, &r, FALSE);
  WinSetWindowPos(frame, HWND_TOP, 0, 0, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_SIZE);

  // Buttons in a group box.
  const LONG H = kClientHeight;
  Control(c, WC_BUTTON, "~Push", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 20, H - 50, 75, 26, kPush);
  Control(c, WC_BUTTON, "~Default", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 105, H - 50, 75, 26, kDefault);
  Control(c, WC_BUTTON, "Disabled", BS_PUSHBUTTON | WS_DISABLED | WS_TABSTOP, 20, H - 82, 75, 26, kDisabled);
  Control(c, WC_BUTTON, "~Check box", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 20, H - 108, 150, 20, kCheck);
  Control(c, WC_BUTTON, "Radio ~1", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 20, H - 130, 75, 20, kRadio1);
  Control(c, WC_BUTTON, "Radio ~2", BS_AUTORADIOBUTTON, 100, H - 130, 75, 20, kRadio2);
  WinSendMsg(WinWindowFromID(c, kRadio1), BM_SETCHECK, MPFROMSHORT(1), nullptr);
  // The group box lies below the buttons it frames (created after them, at the bottom).
  Control(c, WC_STATIC, "Buttons", SS_GROUPBOX, 10, H - 150, 180, 140, kButtons);

  // Statics: an icon and a bitmap beside the group box.
  HWND icon = Control(c, WC_STATIC, "", SS_ICON, 205, H - 50, 32, 32, kIcon);
  WinSendMsg(icon, SM_SETHANDLE, MPFROMLONG(WinQuerySysPointer(HWND_DESKTOP, SPTR_ICONINFORMATION, FALSE)), nullptr);
  MakeBitmaps();
  HWND bmp = Control(c, WC_STATIC, "", SS_BITMAP, 250, H - 50, 40, 24, kBitmap);
  WinSendMsg(bmp, SM_SETHANDLE, MPFROMLONG(gStaticBitmap), nullptr);
  Control(c, WC_STATIC,
          "Word-wrapped text of a static control breaks between words to fit its width.",
          SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK, 205, H - 150, 180, 90, kWrapped);

  // A label with its mnemonic, then the entry field it names.
  Control(c, WC_STATIC, "~Name:", SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC, 10, H - 185, 50, 22, kLabel);
  ENTRYFDATA ef{};
  ef.cb = sizeof ef;
  ef.cchEditLimit = 64;
  ef.ichMinSel = 0;
  ef.ichMaxSel = 0;
  Control(c, WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 65, H - 185, 190, 22, kEntry, &ef);

  HWND mle = Control(c, WC_MLE, "", MLS_BORDER | MLS_WORDWRAP | MLS_VSCROLL | WS_TABSTOP, 10, H - 270, 375, 75, kMle);
  WinSetWindowText(mle, "A multi-line edit: several lines of text,\r\nwrapped at its right edge when a line is "
                        "longer than the control is wide.\r\nThird line.");

  HWND list = Control(c, WC_LISTBOX, "", WS_TABSTOP, 10, H - 390, 180, 110, kList);
  AddItems(list, {"Typical", "Compact", "Complete", "Custom", "Minimal", "Network", "Server", "Workstation",
                  "Laptop", "Everything"});
  HWND multi = Control(c, WC_LISTBOX, "", LS_MULTIPLESEL | WS_TABSTOP, 205, H - 390, 180, 110, kMultiList);
  AddItems(multi, {"Help files", "Samples", "Tools", "Fonts", "Documentation"});
  WinSendMsg(multi, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));

  // The combo box's list opens below its field: high enough for it.
  HWND combo = Control(c, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP, 10, H - 500, 180, 100, kCombo);
  AddItems(combo, {"English", "Deutsch", "Fran\x87" "ais", "Espa\xa4ol"});
  WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));

  HWND sb = Control(c, WC_SCROLLBAR, "", SBS_HORZ, 205, H - 420, 180, 16, kScroll);
  WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMSHORT(30), MPFROM2SHORT(0, 100));

  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(c, kEntry));
  if (client) *client = c;
  return frame;
}

}  // namespace gallery
