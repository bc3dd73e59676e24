// Classes, windows and the queries on them. What other processes must see
// (class, parent, owner, id, text, style, owning process) lives in the
// registry; the procedure and the window words stay in the owning process.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/ControlClasses.h"
#include "PmWinInternal.h"
#include "os2layer.h"

namespace pmwin {

namespace {

constexpr ULONG kMaxWindowData = 4096;

// The platform's predefined classes are registered in every process: the
// frame and the standard controls.
std::map<std::string, ClassInfo>& Classes() {
  auto& c = Proc().classes;
  if (c.empty()) {
    // Frames clip their controls (they paint only their border) and hear
    // when they move; the title bar and the frame's buttons are its own.
    c["#1"] = ClassInfo{FrameWndProc, CS_MOVENOTIFY | CS_CLIPCHILDREN, 8};
    c["#9"] = ClassInfo{TitleBarWndProc, 0, 8};
    c["#4"] = ClassInfo{FrameButtonWndProc, 0, 8};
    for (const auto& sc : controls::StandardClasses())
      c[sc.name] = ClassInfo{sc.proc, sc.style, controls::kWindowData};
  }
  return c;
}

// The text of a standard control of this process goes through its
// procedure (WM_SETWINDOWPARAMS, WM_QUERYWINDOWPARAMS), so that the control
// keeps its own; other windows' text is the registry's.
bool TextThroughMessages(HWND hwnd) {
  if (!LocalProc(reg::Real(hwnd))) return false;
  char cls[64] = {};
  WinQueryClassName(hwnd, sizeof cls, cls);
  for (const auto& sc : controls::StandardClasses())
    if (std::strcmp(sc.name, cls) == 0) return true;
  return false;
}

// Copies a text into a caller's buffer of cch characters (NUL included);
// returns the number of characters copied.
LONG CopyOut(const char* s, LONG cch, PCH buf) {
  if (!buf || cch <= 0) return 0;
  size_t n = std::min<size_t>(std::strlen(s), static_cast<size_t>(cch - 1));
  std::memcpy(buf, s, n);
  buf[n] = '\0';
  return static_cast<LONG>(n);
}

// A live window's record, or false with PMERR_INVALID_HWND.
bool GetOrError(HWND hwnd, reg::Window& w) {
  if (reg::Get(hwnd, w)) return true;
  SetError(PMERR_INVALID_HWND);
  return false;
}

// A subtree that belongs to another process: it can only be marked dead.
void MarkSubtreeDead(HWND h) {
  for (HWND k : reg::Children(h)) MarkSubtreeDead(k);
  reg::Kill(h);
}

// WM_DESTROY goes to the window first, then its children are destroyed; the
// handle is dead everywhere afterwards.
void DestroyTree(HWND h) {
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    auto it = Proc().windows.find(h);
    if (it != Proc().windows.end()) {
      if (it->second.destroying) return;
      it->second.destroying = true;
    }
  }
  CallWindowProc(h, WM_DESTROY, nullptr, nullptr);
  for (HWND k : reg::Children(h)) {
    if (LocalProc(k))
      DestroyTree(k);
    else
      MarkSubtreeDead(k);
  }
  reg::Kill(h);
  DropLocalWindow(h);
}

// The local window's words for a window of this process; nullptr otherwise.
// Called with Proc().mutex held (so the error is recorded in place).
LocalWindow* LocalWords(HWND hwnd, LONG index, size_t size) {
  auto it = Proc().windows.find(reg::Real(hwnd));
  if (it == Proc().windows.end()) {
    SetError(PMERR_INVALID_HWND);
    return nullptr;
  }
  if (index < 0 || static_cast<size_t>(index) + size > it->second.words.size()) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return nullptr;
  }
  return &it->second;
}

// Writing over a word forgets a pointer that was stored there.
void ForgetPointers(LocalWindow& w, LONG index, size_t size) {
  for (auto it = w.ptrs.begin(); it != w.ptrs.end();) {
    if (it->first < index + static_cast<LONG>(size) && index < it->first + 4)
      it = w.ptrs.erase(it);
    else
      ++it;
  }
}

// Registry fields reachable through the negative window-word indexes.
bool QuerySpecial(HWND hwnd, LONG index, ULONG& out) {
  reg::Window r;
  if (!GetOrError(hwnd, r)) return false;
  switch (index) {
    case QWS_ID: out = r.id; return true;
    case QWL_STYLE: out = r.style; return true;
    case QWL_HMQ: out = r.hmq; return true;
    default: SetError(PMERR_PARAMETER_OUT_OF_RANGE); return false;
  }
}

bool SetSpecial(HWND hwnd, LONG index, ULONG value) {
  bool ok;
  switch (index) {
    case QWS_ID: ok = reg::SetId(hwnd, value); break;
    case QWL_STYLE: ok = reg::SetStyle(hwnd, ~0u, value); break;
    default: SetError(PMERR_PARAMETER_OUT_OF_RANGE); return false;
  }
  if (!ok) SetError(PMERR_INVALID_HWND);
  return ok;
}

// A window word (index >= 0) or a registry field (negative index).
template <typename T>
T QueryWord(HWND hwnd, LONG index) {
  if (index < 0) {
    ULONG v = 0;
    return QuerySpecial(hwnd, index, v) ? static_cast<T>(v) : 0;
  }
  std::lock_guard<std::mutex> g(Proc().mutex);
  LocalWindow* w = LocalWords(hwnd, index, sizeof(T));
  if (!w) return 0;
  T v;
  std::memcpy(&v, &w->words[index], sizeof v);
  return v;
}

template <typename T>
BOOL SetWord(HWND hwnd, LONG index, T value) {
  if (index < 0) return SetSpecial(hwnd, index, value) ? TRUE : FALSE;
  std::lock_guard<std::mutex> g(Proc().mutex);
  LocalWindow* w = LocalWords(hwnd, index, sizeof(T));
  if (!w) return FALSE;
  ForgetPointers(*w, index, sizeof(T));
  std::memcpy(&w->words[index], &value, sizeof value);
  return TRUE;
}

}  // namespace

LocalWindow* OwnWindow(HWND hwnd) {
  auto it = Proc().windows.find(reg::Real(hwnd));
  if (it != Proc().windows.end()) return &it->second;
  SetError(PMERR_INVALID_HWND);
  return nullptr;
}

PFNWP LocalProc(HWND hwnd, HMQ* hmq) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  auto it = Proc().windows.find(hwnd);
  if (it == Proc().windows.end()) return nullptr;
  if (hmq) *hmq = it->second.hmq;
  return it->second.proc;
}

namespace {
// How the innermost window procedure call of this thread got its message.
thread_local pmwinlayer::Delivery delivery = pmwinlayer::Delivery::kNone;
}  // namespace

MRESULT CallWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, pmwinlayer::Delivery how) {
  HMQ hmq = 0;
  PFNWP proc = LocalProc(hwnd, &hmq);
  if (!proc) return nullptr;
  pmwinlayer::Delivery outer = delivery;
  delivery = how;
  MRESULT r = proc(hwnd, msg, mp1, mp2);
  delivery = outer;
  return r;
}

void DropLocalWindow(HWND hwnd) {
  DropSurface(hwnd);
  std::lock_guard<std::mutex> g(Proc().mutex);
  Proc().windows.erase(hwnd);
}

}  // namespace pmwin

using namespace pmwin;

pmwinlayer::Delivery pmwinlayer::CurrentDelivery() { return delivery; }

BOOL APIENTRY WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                               ULONG cbWindowData) {
  if (!pszClassName || !*pszClassName || std::strlen(pszClassName) >= reg::kClassMax || !pfnWndProc ||
      cbWindowData > kMaxWindowData) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(Proc().mutex);
  Classes()[pszClassName] = ClassInfo{pfnWndProc, flStyle, cbWindowData};
  return TRUE;
}

HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x,
                              LONG y, LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                              PVOID pCtlData, PVOID pPresParams) {
  ThreadState& t = Thread();
  if (!t.queue) {
    SetError(PMERR_NO_MSG_QUEUE);
    return 0;
  }
  ClassInfo ci{};
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    auto it = pszClass ? Classes().find(pszClass) : Classes().end();
    if (it == Classes().end()) {
      SetError(PMERR_INVALID_PARAMETER);
      return 0;
    }
    ci = it->second;
  }
  reg::Window rec;
  rec.pid = Pid();
  rec.tid = static_cast<uint32_t>(t.tid);
  rec.hmq = t.queue->hmq;
  rec.hab = t.hab;
  rec.parent = reg::Real(hwndParent);
  rec.owner = hwndOwner;
  rec.id = id;
  // The class's clipping styles become the window's.
  rec.style = flStyle | (ci.style & (CS_CLIPCHILDREN | WS_CLIPSIBLINGS));
  rec.x = x;
  rec.y = y;
  rec.cx = cx < 0 ? 0 : cx;
  rec.cy = cy < 0 ? 0 : cy;
  std::snprintf(rec.cls, sizeof rec.cls, "%s", pszClass);
  ERRORID error = 0;
  if (!reg::Create(rec, pszName, hwndInsertBehind, error)) {
    SetError(error);
    return 0;
  }
  HWND hwnd = rec.hwnd;
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    LocalWindow& w = Proc().windows[hwnd];
    w.hwnd = hwnd;
    w.proc = ci.proc;
    w.hmq = t.queue->hmq;
    w.tid = t.tid;
    w.classStyle = ci.style;
    w.words.assign(ci.cbWindowData, 0);
  }
  // A non-zero answer to WM_CREATE refuses the window.
  CREATESTRUCT cs{pPresParams, pCtlData, id,        hwndInsertBehind, rec.owner, rec.cy, rec.cx,
                  rec.y,       rec.x,    rec.style, pszName,          pszClass,  rec.parent};
  if (CallWindowProc(hwnd, WM_CREATE, pCtlData, MPFROMP(&cs))) {
    DestroyTree(hwnd);
    SetError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  // A window made with a size hears of it as the platform tells it: the
  // position is offered for adjustment (no WM_SIZE follows creation).
  if (rec.cx || rec.cy) {
    SWP swp{SWP_MOVE | SWP_SIZE, rec.cy, rec.cx, rec.y, rec.x, hwndInsertBehind, hwnd, 0, 0};
    CallWindowProc(hwnd, WM_ADJUSTWINDOWPOS, MPFROMP(&swp), nullptr);
    if (swp.x != rec.x || swp.y != rec.y || swp.cx != rec.cx || swp.cy != rec.cy)
      reg::SetPos(hwnd, swp.x, swp.y, swp.cx < 0 ? 0 : swp.cx, swp.cy < 0 ? 0 : swp.cy);
  }
  reg::Window now;
  if (reg::Get(hwnd, now) && WinIsWindowVisible(hwnd)) Repaint(now, now, false, true);
  return hwnd;
}

BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
  reg::Window rec;
  if (!reg::Get(hwnd, rec) || rec.pid != Pid()) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  bool visible = WinIsWindowVisible(rec.hwnd);
  DestroyTree(rec.hwnd);
  // What it covered shows again.
  if (visible) Repaint(rec, rec, true, false);
  return TRUE;
}

namespace {

// The registry keeps the text every process sees.
MRESULT DefaultWindowParams(HWND hwnd, ULONG msg, WNDPARAMS* wp) {
  if (!wp) return MRFROMLONG(FALSE);
  if (msg == WM_SETWINDOWPARAMS) {
    if (!(wp->fsStatus & WPM_TEXT)) return MRFROMLONG(TRUE);
    std::string text = wp->pszText ? std::string(wp->pszText, strnlen(wp->pszText, wp->cchText)) : std::string();
    if (reg::SetText(hwnd, text.c_str())) return MRFROMLONG(TRUE);
    SetError(PMERR_INVALID_HWND);
    return MRFROMLONG(FALSE);
  }
  std::string text;
  if (!reg::GetText(hwnd, text)) {
    SetError(PMERR_INVALID_HWND);
    return MRFROMLONG(FALSE);
  }
  if (wp->fsStatus & WPM_TEXT)
    wp->cchText = static_cast<ULONG>(CopyOut(text.c_str(), static_cast<LONG>(wp->cchText), wp->pszText));
  else if (wp->fsStatus & WPM_CCHTEXT)
    wp->cchText = static_cast<ULONG>(text.size());
  if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
  if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
  return MRFROMLONG(TRUE);
}

}  // namespace

MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MRESULT input = nullptr;
  if (DefInputProc(hwnd, msg, mp1, mp2, input)) return input;
  switch (msg) {
    case WM_CLOSE:
      // Closing a window ends its queue's message loop, as the platform's
      // frame does for an application's main window.
      WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
      break;
    case WM_PAINT:
      // Nothing drawn: the window is valid again, so WM_PAINT stops.
      WinValidateRect(hwnd, nullptr, FALSE);
      break;
    case WM_HELP: return DefHelp(hwnd, mp1, mp2);
    case WM_MOUSEMOVE:
      // A window that shows no pointer of its own shows the arrow, so that
      // a control's pointer lasts only while the pointer is over it.
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
      return MRFROMLONG(TRUE);
    case WM_SYSCOMMAND:
      // A frame's client hands system commands to its frame.
      if (WinQueryWindowUShort(hwnd, QWS_ID) == FID_CLIENT)
        return WinSendMsg(WinQueryWindow(hwnd, QW_PARENT), msg, mp1, mp2);
      break;
    case WM_SETWINDOWPARAMS:
    case WM_QUERYWINDOWPARAMS:
      return DefaultWindowParams(hwnd, msg, static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1)));
    default:
      break;
  }
  return nullptr;
}

BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) { return reg::IsLive(hwnd) ? TRUE : FALSE; }

ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) { return QueryWord<ULONG>(hwnd, index); }

BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) { return SetWord(hwnd, index, ul); }

USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) { return QueryWord<USHORT>(hwnd, index); }

BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) { return SetWord(hwnd, index, us); }

PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  LocalWindow* w = LocalWords(hwnd, index, 4);
  if (!w) return nullptr;
  auto it = w->ptrs.find(index);
  if (it != w->ptrs.end()) return it->second;
  ULONG v;
  std::memcpy(&v, &w->words[index], 4);
  return reinterpret_cast<PVOID>(static_cast<uintptr_t>(v));
}

BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  LocalWindow* w = LocalWords(hwnd, index, 4);
  if (!w) return FALSE;
  ForgetPointers(*w, index, 4);
  ULONG low = static_cast<ULONG>(reinterpret_cast<uintptr_t>(p));
  std::memcpy(&w->words[index], &low, 4);
  w->ptrs[index] = p;
  return TRUE;
}

LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  if (TextThroughMessages(hwnd)) {
    if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = '\0';
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.cchText = pchBuffer && cchBufferMax > 0 ? static_cast<ULONG>(cchBufferMax) : 0;
    wp.pszText = pchBuffer;
    if (!WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr)) return 0;
    return static_cast<LONG>(wp.cchText);
  }
  std::string text;
  if (!reg::GetText(hwnd, text)) {
    SetError(PMERR_INVALID_HWND);
    if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = '\0';
    return 0;
  }
  return CopyOut(text.c_str(), cchBufferMax, pchBuffer);
}

LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
  if (TextThroughMessages(hwnd)) {
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CCHTEXT;
    if (!WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr)) return 0;
    return static_cast<LONG>(wp.cchText);
  }
  std::string text;
  if (!reg::GetText(hwnd, text)) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  return static_cast<LONG>(text.size());
}

BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
  TraceVisibleChange("WinSetWindowText", reg::Real(hwnd), os2layer::TraceStr("text", pszText ? pszText : ""));
  if (TextThroughMessages(hwnd)) {
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.pszText = const_cast<PSZ>(pszText ? pszText : "");
    wp.cchText = static_cast<ULONG>(std::strlen(wp.pszText));
    return WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, nullptr) ? TRUE : FALSE;
  }
  if (!reg::SetText(hwnd, pszText)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  // A frame's text is its title: the title bar shows it.
  reg::Window w;
  if (reg::Get(hwnd, w) && std::strcmp(w.cls, "#1") == 0) {
    HWND title = 0;
    if (reg::ChildWithId(w.hwnd, FID_TITLEBAR, title) && title) WinInvalidateRect(title, nullptr, FALSE);
  } else {
    WinInvalidateRect(hwnd, nullptr, FALSE);
  }
  return TRUE;
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
  HWND out = 0;
  ERRORID error = 0;
  if (!reg::Relative(hwnd, cmd, out, error)) SetError(error);
  return out;
}

BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
  if (reg::SetOwner(hwnd, hwndNewOwner)) return TRUE;
  SetError(PMERR_INVALID_HWND);
  return FALSE;
}

HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
  HWND found = 0;
  if (!reg::ChildWithId(hwndParent, id, found)) SetError(PMERR_INVALID_HWND);
  return found;
}

LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
  reg::Window r;
  if (!GetOrError(hwnd, r)) return 0;
  return CopyOut(r.cls, cchMax, pch);
}

HWND APIENTRY WinQueryDesktopWindow(HAB, HDC) { return reg::Desktop(); }

HWND APIENTRY WinQueryObjectWindow(HWND) { return reg::ObjectWindow(); }

HAB APIENTRY WinQueryAnchorBlock(HWND hwnd) {
  reg::Window r;
  if (!GetOrError(hwnd, r)) return 0;
  return r.hab;
}

BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid) {
  reg::Window r;
  if (!GetOrError(hwnd, r)) return FALSE;
  if (ppid) *ppid = r.pid;
  if (ptid) *ptid = r.tid;
  return TRUE;
}

