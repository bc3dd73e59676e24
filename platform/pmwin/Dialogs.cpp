// The dialog manager's keys: Tab and Shift+Tab through the tab stops in
// z-order, the arrow keys inside a group, Enter for the default push button,
// Esc for the cancel button and mnemonics. The keys reach it as WM_CHAR that
// the focus control left to WinDefWindowProc, which hands it on to the
// control's owner, up to the dialog (WinDefDlgProc) or a frame acting as one.
// Controls answer WM_QUERYDLGCODE with what they are (DLGC_*), and buttons
// are pressed with BM_CLICK, as the platform's controls are.
#include <cstring>
#include <vector>

#include "PmWinInternal.h"

// Messages of the button control class, which the standard controls
// define; the dialog manager only sends them.
#ifndef BM_CLICK
#define BM_CLICK 0x0120
#endif
#ifndef BM_QUERYCHECK
#define BM_QUERYCHECK 0x0124
#endif
#ifndef CMDSRC_OTHER
#define CMDSRC_OTHER 0
#endif
#ifndef EM_SETSEL
#define EM_SETSEL 0x0142
#endif

namespace pmwin {

namespace {

bool IsFrameControl(HWND hwnd) {
  USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  return id >= FID_SYSMENU && id <= FID_HORZSCROLL;
}

// The dialog's items in z-order, top first. A child that holds windows and
// is no tab stop itself (a frame's client, a panel) is not an item: its
// children are, in its place.
void CollectItems(HWND parent, std::vector<HWND>& out, int depth) {
  for (HWND c = WinQueryWindow(parent, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
    if (IsFrameControl(c)) continue;
    bool container = !(WinQueryWindowULong(c, QWL_STYLE) & WS_TABSTOP) && WinQueryWindow(c, QW_TOP);
    if (container && depth < 8)
      CollectItems(c, out, depth + 1);
    else
      out.push_back(c);
  }
}

std::vector<HWND> Items(HWND dlg) {
  std::vector<HWND> out;
  CollectItems(dlg, out, 0);
  return out;
}

ULONG Style(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
ULONG DlgCode(HWND hwnd) { return LONGFROMMR(WinSendMsg(hwnd, WM_QUERYDLGCODE, nullptr, nullptr)); }

// The item that is `hwnd` or holds it; -1 for none.
int IndexOf(const std::vector<HWND>& items, HWND hwnd) {
  for (HWND w = hwnd; w; w = WinQueryWindow(w, QW_PARENT)) {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == w) return static_cast<int>(i);
    if (TopLevelOf(w) == w) break;
  }
  return -1;
}

bool IsTabStop(HWND hwnd) { return (Style(hwnd) & WS_TABSTOP) && TakesFocus(hwnd); }

// The first item from `from` on (excluded), stepping by `step` around the
// list, that `ok` accepts; 0 for none.
template <typename Pred>
HWND Step(const std::vector<HWND>& items, int from, int step, Pred ok) {
  int n = static_cast<int>(items.size());
  for (int k = 1; k <= n; ++k) {
    int i = ((from + step * k) % n + n) % n;
    if (ok(items[i])) return items[i];
  }
  return 0;
}

// The group around item i: from the nearest WS_GROUP item at or before it
// to the item before the next WS_GROUP one. A group never leaves the window
// that holds its items (a radio group's buttons, a page's controls).
std::vector<HWND> GroupOf(const std::vector<HWND>& items, int i) {
  HWND parent = WinQueryWindow(items[i], QW_PARENT);
  auto same = [&](int k) { return WinQueryWindow(items[k], QW_PARENT) == parent; };
  int start = i;
  while (start > 0 && !(Style(items[start]) & WS_GROUP) && same(start - 1)) --start;
  int end = i + 1;
  while (end < static_cast<int>(items.size()) && !(Style(items[end]) & WS_GROUP) && same(end)) ++end;
  return std::vector<HWND>(items.begin() + start, items.begin() + end);
}

void Click(HWND hwnd) { WinSendMsg(hwnd, BM_CLICK, MPFROMSHORT(FALSE), nullptr); }

// Tab into a group of radio buttons lands on the checked one.
HWND CheckedRadio(const std::vector<HWND>& items, HWND target) {
  if (!(DlgCode(target) & DLGC_RADIOBUTTON)) return target;
  int i = IndexOf(items, target);
  for (HWND w : GroupOf(items, i))
    if (ReceivesInput(w) && (DlgCode(w) & DLGC_RADIOBUTTON) && LONGFROMMR(WinSendMsg(w, BM_QUERYCHECK, nullptr, nullptr)) == 1)
      return w;
  return target;
}

// An entry field that the keyboard moves the focus into has its whole text
// selected, so typing replaces it.
void Entered(HWND before) {
  HWND now = WinQueryFocus(HWND_DESKTOP);
  if (now && now != before && (DlgCode(now) & DLGC_ENTRYFIELD))
    WinSendMsg(now, EM_SETSEL, MPFROM2SHORT(0, 0x7FFF), nullptr);
}

bool Mnemonic(HWND dlg, HWND cur, USHORT ch) {
  HWND had = WinQueryFocus(HWND_DESKTOP);
  std::vector<HWND> items = Items(dlg);
  if (items.empty()) return false;
  int from = IndexOf(items, cur);
  if (from < 0) from = static_cast<int>(items.size()) - 1;
  HWND hit = Step(items, from, 1, [&](HWND w) {
    return ReceivesInput(w) && LONGFROMMR(WinSendMsg(w, WM_MATCHMNEMONIC, MPFROMSHORT(ch), nullptr));
  });
  if (!hit) return false;
  ULONG code = DlgCode(hit);
  if (code & DLGC_STATIC) {
    // A label names a control: the one after it, unless the label passes
    // the focus on to a control of its own choice when it gets it. When the
    // named control cannot take the focus, the focus stays where it was.
    WinSetFocus(HWND_DESKTOP, hit);
    if (WinQueryFocus(HWND_DESKTOP) == hit) {
      HWND named = NamedControl(hit);
      WinSetFocus(HWND_DESKTOP, named ? named : had);
    }
    return true;
  }
  WinSetFocus(HWND_DESKTOP, hit);
  if (code & (DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_RADIOBUTTON | DLGC_CHECKBOX)) Click(hit);
  return true;
}

bool Inside(HWND dlg, HWND hwnd) {
  for (HWND w = hwnd; w; w = WinQueryWindow(w, QW_PARENT)) {
    if (w == dlg) return true;
    if (TopLevelOf(w) == w) break;
  }
  return false;
}

}  // namespace

bool TakesFocus(HWND hwnd) { return ReceivesInput(hwnd) && !(DlgCode(hwnd) & DLGC_STATIC); }

HWND NamedControl(HWND hwndStatic) {
  HWND top = TopLevelOf(hwndStatic);
  if (!top) return 0;
  std::vector<HWND> items = Items(top);
  int i = IndexOf(items, hwndStatic);
  if (i < 0) return 0;
  for (size_t k = static_cast<size_t>(i) + 1; k < items.size(); ++k)
    if (!(DlgCode(items[k]) & DLGC_STATIC)) return TakesFocus(items[k]) ? items[k] : 0;
  return 0;
}

HWND FirstFocus(HWND dlg) {
  std::vector<HWND> items = Items(dlg);
  HWND first = Step(items, static_cast<int>(items.size()) - 1, 1, IsTabStop);
  if (first) return CheckedRadio(items, first);
  for (HWND w : items)
    if ((DlgCode(w) & DLGC_DEFAULT) && TakesFocus(w)) return w;
  return 0;
}

bool DialogChar(HWND dlg, MPARAM mp1, MPARAM mp2, bool dialog) {
  USHORT fs = SHORT1FROMMP(mp1);
  if (fs & KC_KEYUP) return false;
  USHORT vk = (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
  USHORT ch = (fs & KC_CHAR) ? SHORT1FROMMP(mp2) : 0;
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  HWND cur = focus && Inside(dlg, focus) && focus != dlg ? focus : 0;
  auto focusTo = [](HWND w) {
    if (w) WinSetFocus(HWND_DESKTOP, w);
    return true;
  };
  switch (vk) {
    case VK_TAB:
    case VK_BACKTAB: {
      bool back = vk == VK_BACKTAB || (fs & KC_SHIFT);
      std::vector<HWND> items = Items(dlg);
      HWND from = cur, next = 0;
      // A radio group is entered at its checked button, so going back from
      // that button past the group's tab stop must not land on it again.
      for (size_t n = 0; n <= items.size(); ++n) {
        HWND stop = WinEnumDlgItem(dlg, from, from ? (back ? EDI_PREVTABITEM : EDI_NEXTTABITEM)
                                                   : (back ? EDI_LASTTABITEM : EDI_FIRSTTABITEM));
        next = stop ? CheckedRadio(items, stop) : 0;
        if (!next || next != cur || !cur) break;
        from = stop;
      }
      focusTo(next);
      Entered(cur);
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (!cur) return false;
      bool back = vk == VK_LEFT || vk == VK_UP;
      HWND next = WinEnumDlgItem(dlg, cur, back ? EDI_PREVGROUPITEM : EDI_NEXTGROUPITEM);
      if (!next || next == cur) return true;
      focusTo(next);
      if (DlgCode(next) & DLGC_RADIOBUTTON) Click(next);  // moving onto a radio button chooses it
      return true;
    }
    case VK_NEWLINE:
    case VK_ENTER: {
      if (cur && (DlgCode(cur) & DLGC_PUSHBUTTON)) {
        Click(cur);
        return true;
      }
      for (HWND w : Items(dlg)) {
        if (ReceivesInput(w) && (DlgCode(w) & DLGC_DEFAULT)) {
          Click(w);
          return true;
        }
      }
      return false;
    }
    case VK_ESC: {
      for (HWND w : Items(dlg)) {
        if (WinQueryWindowUShort(w, QWS_ID) == DID_CANCEL && ReceivesInput(w)) {
          Click(w);
          return true;
        }
      }
      if (!dialog) return false;
      WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return true;
    }
    default:
      break;
  }
  if (ch > ' ' && !(fs & KC_CTRL)) {
    bool used = Mnemonic(dlg, cur, ch);
    Entered(cur);
    return used;
  }
  return false;
}

}  // namespace pmwin

using namespace pmwin;

HWND APIENTRY WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code) {
  if (!WinIsWindow(0, hwndDlg)) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  std::vector<HWND> items = Items(hwndDlg);
  if (items.empty()) return 0;
  int n = static_cast<int>(items.size());
  int i = IndexOf(items, hwnd);
  switch (code) {
    case EDI_FIRSTTABITEM: return Step(items, n - 1, 1, IsTabStop);
    case EDI_LASTTABITEM: return Step(items, 0, -1, IsTabStop);
    case EDI_NEXTTABITEM: return Step(items, i < 0 ? n - 1 : i, 1, IsTabStop);
    case EDI_PREVTABITEM: return Step(items, i < 0 ? 0 : i, -1, IsTabStop);
    default: break;
  }
  if (i < 0) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  std::vector<HWND> group = GroupOf(items, i);
  int g = IndexOf(group, items[i]);
  int m = static_cast<int>(group.size());
  switch (code) {
    case EDI_FIRSTGROUPITEM: return Step(group, m - 1, 1, TakesFocus);
    case EDI_LASTGROUPITEM: return Step(group, 0, -1, TakesFocus);
    case EDI_NEXTGROUPITEM: return Step(group, g, 1, TakesFocus);
    case EDI_PREVGROUPITEM: return Step(group, g, -1, TakesFocus);
    default: SetError(PMERR_PARAMETER_OUT_OF_RANGE); return 0;
  }
}
