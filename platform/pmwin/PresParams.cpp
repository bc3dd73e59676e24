// Presentation parameters: colours a window of this process carries for
// the standard controls to draw with, found on the window or inherited from
// its parents; and subclassing a window's procedure.
#include <cstring>

#include "PmWinInternal.h"

namespace pmwin {

namespace {

// The parameter's bytes on the window itself; false when it has none.
bool OwnParam(HWND hwnd, ULONG id, std::vector<uint8_t>& out) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  auto it = Proc().windows.find(hwnd);
  if (it == Proc().windows.end()) return false;
  auto p = it->second.presParams.find(id);
  if (p == it->second.presParams.end()) return false;
  out = p->second;
  return true;
}

bool IsLocal(HWND hwnd) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  return Proc().windows.count(hwnd) != 0;
}

// WM_PRESPARAMCHANGED to the window and to the descendants that take the
// parameter from it (those without one of their own).
void TellChanged(HWND hwnd, ULONG id, bool self) {
  std::vector<uint8_t> own;
  if (!self && OwnParam(hwnd, id, own)) return;
  CallWindowProc(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
  for (HWND k : reg::Children(hwnd))
    if (IsLocal(k)) TellChanged(k, id, false);
}

}  // namespace

}  // namespace pmwin

using namespace pmwin;

BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
  hwnd = reg::Real(hwnd);
  if (!id || (cbParam && !pbParam)) {
    SetError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    LocalWindow* w = OwnWindow(hwnd);
    if (!w) return FALSE;
    const auto* b = static_cast<const uint8_t*>(pbParam);
    std::vector<uint8_t> bytes(b, b + cbParam);
    auto& slot = w->presParams[id];
    if (slot == bytes) return TRUE;  // unchanged: nothing repaints
    slot = std::move(bytes);
  }
  TellChanged(hwnd, id, true);
  return TRUE;
}

ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                                 ULONG fs) {
  hwnd = reg::Real(hwnd);
  if (pulId) *pulId = 0;
  if (!reg::IsLive(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  for (HWND h = hwnd; h && h != reg::Desktop(); h = WinQueryWindow(h, QW_PARENT)) {
    for (ULONG id : {id1, id2}) {
      std::vector<uint8_t> bytes;
      if (!id || !OwnParam(h, id, bytes)) continue;
      ULONG n = static_cast<ULONG>(std::min<size_t>(bytes.size(), cbBuf));
      if (n && pbBuf) std::memcpy(pbBuf, bytes.data(), n);
      if (pulId) *pulId = id;
      return n;
    }
    if (fs & QPF_NOINHERIT) break;
  }
  return 0;
}

BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id) {
  hwnd = reg::Real(hwnd);
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    LocalWindow* w = OwnWindow(hwnd);
    if (!w || !w->presParams.erase(id)) return FALSE;
  }
  TellChanged(hwnd, id, true);
  return TRUE;
}

PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  hwnd = reg::Real(hwnd);
  if (!pfnwp) {
    SetError(PMERR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> g(Proc().mutex);
  LocalWindow* w = OwnWindow(hwnd);
  if (!w) return nullptr;
  PFNWP old = w->proc;
  w->proc = pfnwp;
  return old;
}
