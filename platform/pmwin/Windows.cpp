// Classes, windows and the queries on them. What other processes must see
// (class, parent, owner, id, text, style, owning process) lives in the
// registry; the procedure and the window words stay in the owning process.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Controls.h"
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
    c["#1"] = ClassInfo{WinDefWindowProc, 0, 8};
    for (const auto& sc : controls::StandardClasses())
      c[sc.name] = ClassInfo{sc.proc, 0, controls::kWindowData};
  }
  return c;
}

// The text of a standard control of this process goes through its
// procedure (WM_SETWINDOWPARAMS, WM_QUERYWINDOWPARAMS), so that the control
// keeps its own; other windows' text is the registry's.
bool TextThroughMessages(HWND hwnd) {
  if (!LocalProc(RealHandle(hwnd))) return false;
  char cls[kClassMax] = {};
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

// Under RegLock: the live record, or nullptr with PMERR_INVALID_HWND.
WindowRecord* LiveOrError(HWND hwnd) {
  WindowRecord* r = LiveRecord(hwnd);
  if (!r) SetError(PMERR_INVALID_HWND);
  return r;
}

void MarkDeadInRegistry(HWND h) {
  RegLock lock;
  WindowRecord& r = Reg().rec[h % kSlots];
  if (r.hwnd == h) r.alive = 0;
  if (Reg().focus == h) Reg().focus = 0;
}

// A subtree that belongs to another process: it can only be marked dead.
void MarkSubtreeDead(HWND h) {
  std::vector<HWND> kids;
  {
    RegLock lock;
    kids = ChildrenOf(h);
  }
  for (HWND k : kids) MarkSubtreeDead(k);
  MarkDeadInRegistry(h);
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
  std::vector<HWND> kids;
  {
    RegLock lock;
    kids = ChildrenOf(h);
  }
  for (HWND k : kids) {
    if (LocalProc(k))
      DestroyTree(k);
    else
      MarkSubtreeDead(k);
  }
  MarkDeadInRegistry(h);
  DropLocalWindow(h);
}

// The local window's words for a window of this process; nullptr otherwise.
// Called with Proc().mutex held (so the error is recorded in place).
LocalWindow* LocalWords(HWND hwnd, LONG index, size_t size) {
  ERRORID& error = Proc().errors[Thread().hab];
  auto it = Proc().windows.find(RealHandle(hwnd));
  if (it == Proc().windows.end()) {
    error = PMERR_INVALID_HWND;
    return nullptr;
  }
  if (index < 0 || static_cast<size_t>(index) + size > it->second.words.size()) {
    error = PMERR_PARAMETER_OUT_OF_RANGE;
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
  RegLock lock;
  WindowRecord* r = LiveOrError(hwnd);
  if (!r) return false;
  switch (index) {
    case QWS_ID: out = r->id; return true;
    case QWL_STYLE: out = r->style; return true;
    case QWL_HMQ: out = r->hmq; return true;
    default: SetError(PMERR_PARAMETER_OUT_OF_RANGE); return false;
  }
}

bool SetSpecial(HWND hwnd, LONG index, ULONG value) {
  RegLock lock;
  WindowRecord* r = LiveOrError(hwnd);
  if (!r) return false;
  switch (index) {
    case QWS_ID: r->id = value & 0xFFFF; return true;
    case QWL_STYLE: r->style = value; return true;
    default: SetError(PMERR_PARAMETER_OUT_OF_RANGE); return false;
  }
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

PFNWP LocalProc(HWND hwnd, HMQ* hmq) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  auto it = Proc().windows.find(hwnd);
  if (it == Proc().windows.end()) return nullptr;
  if (hmq) *hmq = it->second.hmq;
  return it->second.proc;
}

MRESULT CallWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HMQ hmq = 0;
  PFNWP proc = LocalProc(hwnd, &hmq);
  if (!proc) return nullptr;
  if (msg == WM_HELP) RaiseHelpHooks(hwnd, hmq, mp1, mp2);
  return proc(hwnd, msg, mp1, mp2);
}

void DropLocalWindow(HWND hwnd) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  Proc().windows.erase(hwnd);
}

}  // namespace pmwin

using namespace pmwin;

BOOL APIENTRY WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                               ULONG cbWindowData) {
  if (!pszClassName || !*pszClassName || std::strlen(pszClassName) >= kClassMax || !pfnWndProc ||
      cbWindowData > kMaxWindowData) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(Proc().mutex);
  Classes()[pszClassName] = ClassInfo{pfnWndProc, flStyle, cbWindowData};
  return TRUE;
}

HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG,
                              LONG, LONG, LONG, HWND hwndOwner, HWND, ULONG id, PVOID pCtlData,
                              PVOID) {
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
      Proc().errors[t.hab] = PMERR_INVALID_PARAMETER;
      return 0;
    }
    ci = it->second;
  }
  HWND hwnd;
  {
    RegLock lock;
    WindowRecord* parent = LiveRecord(hwndParent);
    WindowRecord* owner = hwndOwner ? LiveRecord(hwndOwner) : nullptr;
    if (!parent || (hwndOwner && !owner)) {
      SetError(PMERR_INVALID_HWND);
      return 0;
    }
    WindowRecord* r = NewRecord();
    if (!r) {
      SetError(PMERR_PARAMETER_OUT_OF_RANGE);
      return 0;
    }
    r->pid = Pid();
    r->tid = static_cast<uint32_t>(t.tid);
    r->hmq = t.queue->hmq;
    r->hab = t.hab;
    r->parent = parent->hwnd;
    r->owner = owner ? owner->hwnd : 0;
    r->id = id & 0xFFFF;
    r->style = flStyle;
    std::snprintf(r->cls, sizeof r->cls, "%s", pszClass);
    std::snprintf(RecordText(r), kTextMax, "%s", pszName ? pszName : "");
    r->alive = 1;
    hwnd = r->hwnd;
  }
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    LocalWindow& w = Proc().windows[hwnd];
    w.hwnd = hwnd;
    w.proc = ci.proc;
    w.hmq = t.queue->hmq;
    w.tid = t.tid;
    w.words.assign(ci.cbWindowData, 0);
  }
  // A non-zero answer to WM_CREATE refuses the window.
  if (CallWindowProc(hwnd, WM_CREATE, pCtlData, nullptr)) {
    DestroyTree(hwnd);
    SetError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  return hwnd;
}

HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG, PCSZ pszClientClass,
                                 PCSZ pszTitle, ULONG styleClient, HMODULE, ULONG idResources,
                                 PHWND phwndClient) {
  if (phwndClient) *phwndClient = 0;
  HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, flStyle, 0, 0, 0, 0, 0, HWND_TOP,
                               idResources, nullptr, nullptr);
  if (!frame || !pszClientClass || !*pszClientClass) return frame;
  HWND client = WinCreateWindow(frame, pszClientClass, "", styleClient, 0, 0, 0, 0, frame, HWND_TOP,
                                FID_CLIENT, nullptr, nullptr);
  if (!client) {
    WinDestroyWindow(frame);
    return 0;
  }
  if (phwndClient) *phwndClient = client;
  return frame;
}

BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
  WindowRecord rec;
  if (!Snapshot(hwnd, rec) || rec.pid != Pid()) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  DestroyTree(rec.hwnd);
  return TRUE;
}

namespace {

// The registry keeps the text every process sees.
MRESULT DefaultWindowParams(HWND hwnd, ULONG msg, WNDPARAMS* wp) {
  if (!wp) return MRFROMLONG(FALSE);
  RegLock lock;
  WindowRecord* r = LiveOrError(hwnd);
  if (!r) return MRFROMLONG(FALSE);
  char* text = RecordText(r);
  if (msg == WM_SETWINDOWPARAMS) {
    if (wp->fsStatus & WPM_TEXT) {
      size_t n = wp->pszText ? strnlen(wp->pszText, wp->cchText) : 0;
      n = std::min<size_t>(n, kTextMax - 1);
      std::memcpy(text, wp->pszText ? wp->pszText : "", n);
      text[n] = '\0';
    }
    return MRFROMLONG(TRUE);
  }
  if (wp->fsStatus & WPM_TEXT)
    wp->cchText = static_cast<ULONG>(CopyOut(text, static_cast<LONG>(wp->cchText), wp->pszText));
  else if (wp->fsStatus & WPM_CCHTEXT)
    wp->cchText = static_cast<ULONG>(std::strlen(text));
  if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
  if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
  return MRFROMLONG(TRUE);
}

}  // namespace

MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
  // Closing a window ends its queue's message loop, as the platform's frame
  // does for an application's main window.
  if (msg == WM_CLOSE) WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
  if (msg == WM_SETWINDOWPARAMS || msg == WM_QUERYWINDOWPARAMS)
    return DefaultWindowParams(hwnd, msg, static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1)));
  return nullptr;
}

BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) {
  RegLock lock;
  return LiveRecord(hwnd) ? TRUE : FALSE;
}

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
  RegLock lock;
  WindowRecord* r = LiveRecord(hwnd);
  if (!r) {
    SetError(PMERR_INVALID_HWND);
    if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = '\0';
    return 0;
  }
  return CopyOut(RecordText(r), cchBufferMax, pchBuffer);
}

LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
  if (TextThroughMessages(hwnd)) {
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CCHTEXT;
    if (!WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr)) return 0;
    return static_cast<LONG>(wp.cchText);
  }
  RegLock lock;
  WindowRecord* r = LiveOrError(hwnd);
  if (!r) return 0;
  return static_cast<LONG>(std::strlen(RecordText(r)));
}

BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
  if (TextThroughMessages(hwnd)) {
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.pszText = const_cast<PSZ>(pszText ? pszText : "");
    wp.cchText = static_cast<ULONG>(std::strlen(wp.pszText));
    return WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, nullptr) ? TRUE : FALSE;
  }
  RegLock lock;
  WindowRecord* r = LiveOrError(hwnd);
  if (!r) return FALSE;
  std::snprintf(RecordText(r), kTextMax, "%s", pszText ? pszText : "");
  return TRUE;
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
  RegLock lock;
  WindowRecord* r = LiveOrError(hwnd);
  if (!r) return 0;
  switch (cmd) {
    case QW_PARENT: return r->parent;
    case QW_OWNER:
    case QW_FRAMEOWNER: return r->owner;
    default: SetError(PMERR_PARAMETER_OUT_OF_RANGE); return 0;
  }
}

BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
  RegLock lock;
  WindowRecord* r = LiveOrError(hwnd);
  if (!r) return FALSE;
  WindowRecord* owner = nullptr;
  if (hwndNewOwner && !(owner = LiveOrError(hwndNewOwner))) return FALSE;
  r->owner = owner ? owner->hwnd : 0;
  return TRUE;
}

HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
  RegLock lock;
  WindowRecord* p = LiveOrError(hwndParent);
  if (!p) return 0;
  for (HWND k : ChildrenOf(p->hwnd))
    if (Reg().rec[k % kSlots].id == (id & 0xFFFF)) return k;
  return 0;
}

LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
  RegLock lock;
  WindowRecord* r = LiveOrError(hwnd);
  if (!r) return 0;
  return CopyOut(r->cls, cchMax, pch);
}

HWND APIENTRY WinQueryDesktopWindow(HAB, HDC) { return Reg().desktop; }

HWND APIENTRY WinQueryObjectWindow(HWND) { return Reg().object; }

HAB APIENTRY WinQueryAnchorBlock(HWND hwnd) {
  RegLock lock;
  WindowRecord* r = LiveOrError(hwnd);
  if (!r) return 0;
  return r->hab;
}

BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid) {
  RegLock lock;
  WindowRecord* r = LiveOrError(hwnd);
  if (!r) return FALSE;
  if (ppid) *ppid = r->pid;
  if (ptid) *ptid = r->tid;
  return TRUE;
}

BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND, LONG, LONG, LONG, LONG, ULONG fl) {
  // No screen: only the visibility that the style shows is kept.
  RegLock lock;
  WindowRecord* r = LiveOrError(hwnd);
  if (!r) return FALSE;
  if (fl & SWP_SHOW) r->style |= WS_VISIBLE;
  if (fl & SWP_HIDE) r->style &= ~WS_VISIBLE;
  return TRUE;
}
