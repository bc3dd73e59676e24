// The button class (WC_BUTTON): push buttons tell their owner with a posted
// WM_COMMAND, check boxes and radio buttons with WM_CONTROL BN_CLICKED; the
// automatic kinds change their own check state first, an automatic radio
// button also unchecks the other radio buttons of its group.
#include <memory>

#include "ControlClasses.h"
#include "os2layer.h"

namespace pmwin::controls {

namespace {

struct ButtonState {
  USHORT check = 0;
  bool hilite = false;
  bool pressedByPointer = false;  // button 1 went down on it; it holds the capture
  bool pressedByKey = false;      // the space bar went down on it
};

ULONG Kind(HWND hwnd) { return ControlStyle(hwnd) & BS_PRIMARYSTYLES; }

bool IsRadio(ULONG kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheckable(ULONG kind) { return kind >= BS_CHECKBOX && kind <= BS_AUTO3STATE; }

bool SetHilite(HWND hwnd, ButtonState& s, bool on) {
  bool old = s.hilite;
  s.hilite = on;
  if (old != on) Repaint(hwnd);
  return old;
}

bool Inside(HWND hwnd, MPARAM mp1) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

ULONG DialogCode(HWND hwnd) {
  ULONG kind = Kind(hwnd);
  if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  if (IsCheckable(kind)) return DLGC_BUTTON | DLGC_CHECKBOX;
  return DLGC_BUTTON | DLGC_PUSHBUTTON | (HasStyle(hwnd, BS_DEFAULT) ? DLGC_DEFAULT : 0);
}

USHORT SetCheck(HWND hwnd, ButtonState& s, USHORT value) {
  USHORT old = s.check;
  if (!IsCheckable(Kind(hwnd))) return 0;
  s.check = value > 2 ? 1 : value;
  if (old != s.check) {
    Repaint(hwnd);
    TraceVisibleChange("ButtonCheck", hwnd, os2layer::TraceNum("checked", s.check), false);
  }
  return old;
}

// The radio buttons of hwnd's group: its siblings from the nearest one with
// WS_GROUP up to the next such one, in dialog order.
std::vector<HWND> RadioGroup(HWND hwnd) {
  std::vector<HWND> group;
  for (HWND h : GroupOf(hwnd))
    if (IsRadio(Kind(h)) && StateOf<ButtonState>(h)) group.push_back(h);
  return group;
}

// What a click does (pointer: it came from the mouse).
void Click(HWND hwnd, ButtonState& s, bool pointer) {
  ULONG style = ControlStyle(hwnd);
  ULONG kind = style & BS_PRIMARYSTYLES;
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  USHORT id = ControlId(hwnd);
  switch (kind) {
    case BS_PUSHBUTTON:
    case BS_USERBUTTON: {
      // Posted, so the button is back up before the owner acts on it.
      ULONG msg = (style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : (style & BS_HELP) ? WM_HELP : WM_COMMAND;
      if (owner) WinPostMsg(owner, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, pointer));
      return;
    }
    case BS_AUTOCHECKBOX: SetCheck(hwnd, s, s.check ? 0 : 1); break;
    case BS_AUTO3STATE: SetCheck(hwnd, s, static_cast<USHORT>((s.check + 1) % 3)); break;
    case BS_AUTORADIOBUTTON:
      for (HWND h : RadioGroup(hwnd))
        if (h != hwnd) WinSendMsg(h, BM_SETCHECK, MPFROMSHORT(0), nullptr);
      SetCheck(hwnd, s, 1);
      break;
    default: break;
  }
  NotifyOwner(hwnd, BN_CLICKED);
}

// The platform's look: a push button is a raised 3D block (sunken while
// pressed, framed when it is the default; a disabled one shows neither that
// frame nor the focus); check boxes and radio buttons are a small box or
// round mark with their text beside it.
void Paint(HWND hwnd, ButtonState& s) {
  Painter p(hwnd);
  RECTL r = p.bounds();
  ULONG style = ControlStyle(hwnd);
  ULONG kind = style & BS_PRIMARYSTYLES;
  bool enabled = WinIsWindowEnabled(hwnd);
  bool focus = WinQueryFocus(HWND_DESKTOP) == hwnd;
  LONG ink = Painter::Sys(enabled ? SYSCLR_WINDOWTEXT : SYSCLR_MENUDISABLEDTEXT);
  std::string text = DefaultText(hwnd);
  if (!IsCheckable(kind)) {
    p.fill(r, Painter::Sys(SYSCLR_BUTTONMIDDLE));
    RECTL in = r;
    if ((style & BS_DEFAULT) && enabled) {
      LONG edge = Painter::Sys(SYSCLR_BUTTONDEFAULT);
      p.frame(in, edge, edge);
      in = RECTL{in.xLeft + 1, in.yBottom + 1, in.xRight - 1, in.yTop - 1};
    }
    if (!(style & BS_NOBORDER)) in = p.bevel(in, 2, !s.hilite);
    RECTL label = in;
    if (s.hilite) {
      label.xLeft += 1;
      label.xRight += 1;
      label.yBottom -= 1;
      label.yTop -= 1;
    }
    p.textIn(label, text, Painter::kCenter | Painter::kVCenter | Painter::kMnemonic, ink);
    if (focus && enabled) p.focusFrame(RECTL{in.xLeft + 2, in.yBottom + 2, in.xRight - 2, in.yTop - 2}, ink);
    return;
  }
  p.fill(r, Painter::Sys(SYSCLR_DIALOGBACKGROUND));
  constexpr LONG kMark = 13;
  LONG y0 = r.yBottom + (r.yTop - r.yBottom - kMark) / 2;
  RECTL box{r.xLeft, y0, r.xLeft + kMark, y0 + kMark};
  LONG inside = Painter::Sys(s.hilite ? SYSCLR_BUTTONMIDDLE : SYSCLR_ENTRYFIELD);
  if (IsRadio(kind)) {
    // A round mark with a dark outline all round, closed also on the
    // diagonals: a pel of the disc is outline where any pel around it is outside.
    LONG cx = box.xLeft + kMark / 2, cy = box.yBottom + kMark / 2, rad = kMark / 2;
    auto inDisc = [rad](LONG dx, LONG dy) { return dx * dx + dy * dy <= rad * rad + rad; };
    for (LONG dy = -rad; dy <= rad; ++dy)
      for (LONG dx = -rad; dx <= rad; ++dx) {
        if (!inDisc(dx, dy)) continue;
        bool rim = false;
        for (LONG ny = -1; ny <= 1; ++ny)
          for (LONG nx = -1; nx <= 1; ++nx) rim = rim || !inDisc(dx + nx, dy + ny);
        p.fill(RECTL{cx + dx, cy + dy, cx + dx + 1, cy + dy + 1}, rim ? Painter::Sys(SYSCLR_BUTTONDARK) : inside);
      }
    if (s.check) {
      // A round dot in the middle.
      for (LONG dy = -2; dy <= 2; ++dy) {
        LONG dx = (dy == -2 || dy == 2) ? 1 : 2;
        p.fill(RECTL{cx - dx, cy + dy, cx + dx + 1, cy + dy + 1}, ink);
      }
    }
  } else {
    p.fill(box, inside);
    p.bevel(box, 1, false);
    if (s.check == 1) {
      for (LONG i = 0; i < 2; ++i) {
        p.line(box.xLeft + 3, box.yBottom + 6 - i, box.xLeft + 5, box.yBottom + 4 - i, ink);
        p.line(box.xLeft + 5, box.yBottom + 4 - i, box.xLeft + 9, box.yBottom + 8 - i, ink);
      }
    } else if (s.check == 2) {
      p.fill(RECTL{box.xLeft + 3, box.yBottom + 3, box.xRight - 3, box.yTop - 3}, Painter::Sys(SYSCLR_BUTTONDARK));
    }
  }
  RECTL label{box.xRight + 5, r.yBottom, r.xRight, r.yTop};
  p.textIn(label, text, Painter::kVCenter | Painter::kMnemonic, ink);
  if (focus) {
    std::string shown = WithoutMnemonic(text);
    LONG w = TextWidth(hwnd, shown.data(), shown.size());
    LONG h = LineHeight(hwnd);
    LONG yb = r.yBottom + (r.yTop - r.yBottom - h) / 2;
    p.focusFrame(RECTL{label.xLeft - 2, yb - 1, label.xLeft + w + 2, yb + h + 1}, ink);
  }
}

}  // namespace

MRESULT EXPENTRY ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ButtonState* s = StateOf<ButtonState>(hwnd);
  if (msg == WM_CREATE) {
    NewState<ButtonState>(hwnd);
    return nullptr;
  }
  if (msg == WM_DESTROY) return FreeState(hwnd, s);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case BM_CLICK:
      if (!SHORT1FROMMP(mp1)) SetHilite(hwnd, *s, true);
      SetHilite(hwnd, *s, false);
      Click(hwnd, *s, false);
      return MRFROMLONG(TRUE);
    case BM_QUERYHILITE: return MRFROMLONG(s->hilite);
    case BM_SETHILITE: return MRFROMLONG(SetHilite(hwnd, *s, SHORT1FROMMP(mp1) != 0));
    case BM_QUERYCHECK: return MRFROMLONG(s->check);
    case BM_SETCHECK: return MRFROMLONG(SetCheck(hwnd, *s, SHORT1FROMMP(mp1)));
    case BM_QUERYCHECKINDEX: {
      if (!IsRadio(Kind(hwnd))) return MRFROMLONG(static_cast<ULONG>(-1));
      auto group = RadioGroup(hwnd);
      for (size_t i = 0; i < group.size(); ++i)
        if (StateOf<ButtonState>(group[i])->check) return MRFROMLONG(static_cast<ULONG>(i));
      return MRFROMLONG(static_cast<ULONG>(-1));
    }
    case BM_SETDEFAULT: {
      ULONG style = ControlStyle(hwnd);
      ULONG now = SHORT1FROMMP(mp1) ? (style | BS_DEFAULT) : (style & ~ULONG{BS_DEFAULT});
      if (now != style) {
        WinSetWindowULong(hwnd, QWL_STYLE, now);
        Repaint(hwnd);
      }
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      if (!HasStyle(hwnd, BS_NOPOINTERFOCUS)) WinSetFocus(HWND_DESKTOP, hwnd);
      WinSetCapture(HWND_DESKTOP, hwnd);
      s->pressedByPointer = true;
      SetHilite(hwnd, *s, true);
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      // Leaving the button while pressed lets it up; coming back presses it again.
      if (s->pressedByPointer) SetHilite(hwnd, *s, Inside(hwnd, mp1));
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP: {
      if (!s->pressedByPointer) return MRFROMLONG(TRUE);
      s->pressedByPointer = false;
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      bool inside = Inside(hwnd, mp1);
      SetHilite(hwnd, *s, false);
      if (inside) Click(hwnd, *s, true);
      return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
      USHORT fs = SHORT1FROMMP(mp1);
      bool space = (fs & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_SPACE &&
                   !(fs & (KC_CTRL | KC_ALT));
      if (!space) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      if (!(fs & KC_KEYUP)) {
        s->pressedByKey = true;
        SetHilite(hwnd, *s, true);
      } else if (s->pressedByKey) {
        s->pressedByKey = false;
        SetHilite(hwnd, *s, false);
        Click(hwnd, *s, false);
      }
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYDLGCODE: return MRFROMLONG(DialogCode(hwnd));
    case WM_MATCHMNEMONIC: return MatchesMnemonic(hwnd, SHORT1FROMMP(mp1)) ? MRFROMLONG(TRUE) : MRFROMLONG(FALSE);
    case WM_PAINT: Paint(hwnd, *s); return nullptr;
    case WM_SETFOCUS:
      if (!SHORT1FROMMP(mp2) && s->pressedByKey) {
        s->pressedByKey = false;
        SetHilite(hwnd, *s, false);
      }
      Repaint(hwnd);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_ENABLE:
    case WM_SETWINDOWPARAMS: {
      MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
      Repaint(hwnd);
      return r;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pmwin::controls
