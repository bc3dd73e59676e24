// Snapshots: a top-level window's backing surface, or every visible
// top-level window of the process composed on the screen in z-order, as a
// PNG file. A person judges a layout from it; tests read a few pixels.
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "../PmWinInternal.h"
#include "os2layer.h"
#include "pmgpi.h"
#include "pmwin_paint.h"

namespace {

// True only when the window's process id matches this process; a failed query counts as not ours.
bool Ours(HWND hwnd) {
  PID pid = 0;
  TID tid = 0;
  return WinQueryWindowProcess(hwnd, &pid, &tid) && pid == static_cast<PID>(::getpid());
}

// Fills a screen-sized buffer with the desktop background color, then paints each visible
// top-level window of this process over it from the bottom up, so higher windows cover lower ones.
// It then writes the buffer as a PNG. cx and cy are set before any check, so the trace shows the
// screen size even when this fails.
bool WriteComposed(const char* path, LONG& cx, LONG& cy) {
  cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  if (cx <= 0 || cy <= 0) return false;
  // Only the low 24 bits of the color are kept; the top byte is cleared.
  ULONG back = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0)) & 0xFFFFFFu;
  // Row-major, cx pixels per row; the size is computed in size_t so that cx * cy cannot overflow
  // LONG.
  std::vector<ULONG> bits(static_cast<size_t>(cx) * static_cast<size_t>(cy), back);
  // The registry lists the desktop's children top first: paint from the bottom.
  std::vector<pmwinlayer::TopWindow> tops = pmwinlayer::TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    HWND h = it->hwnd;
    if (it->pid != static_cast<ULONG>(::getpid()) || !WinIsWindowVisible(h)) continue;
    SWP swp{};
    GPISURFACE s{};
    if (!WinQueryWindowPos(h, &swp) || !pmwinlayer::QueryWindowSurface(h, &s)) continue;
    // The copied area is the window's position and size, narrowed to its surface and clipped to
    // the screen. For example, a window at x = -10, 100 wide, on a 640-wide screen gives x0 = 0
    // and x1 = 90, and copying starts at surface column 10.
    LONG x0 = std::max<LONG>(0, swp.x), x1 = std::min<LONG>(cx, swp.x + std::min<LONG>(swp.cx, s.cx));
    LONG y0 = std::max<LONG>(0, swp.y), y1 = std::min<LONG>(cy, swp.y + std::min<LONG>(swp.cy, s.cy));
    for (LONG y = y0; y < y1; ++y) {
      const ULONG* src = s.bits + static_cast<size_t>(y - swp.y) * static_cast<size_t>(s.stride) + (x0 - swp.x);
      // A window lying wholly past the right edge has x1 < x0, so the count is clamped to zero.
      std::copy(src, src + std::max<LONG>(0, x1 - x0), bits.begin() + static_cast<size_t>(y) * cx + x0);
    }
  }
  // The stride equals the width because the rows are packed.
  GPISURFACE all{bits.data(), cx, cy, cx};
  return GpiLayerWritePng(&all, path) != FALSE;
}

}  // namespace

// With a window, that window's own surface is written, and it must be a top-level window of this
// process. With no window, the whole screen is composed.
BOOL pmwinlayer::WriteSnapshot(HWND hwnd, const char* hostPath) {
  if (!hostPath || !*hostPath) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  LONG cx = 0, cy = 0;
  bool ok;
  if (hwnd) {
    GPISURFACE s{};
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    if (!Ours(hwnd) || parent != WinQueryDesktopWindow(0, 0) || !QueryWindowSurface(hwnd, &s)) {
      SetLastError(PMERR_INVALID_HWND);
      return FALSE;
    }
    cx = s.cx;
    cy = s.cy;
    ok = GpiLayerWritePng(&s, hostPath) != FALSE;
  } else {
    ok = WriteComposed(hostPath, cx, cy);
  }
  // The trace also records failures, with cx and cy still 0 if nothing was sized.
  if (os2layer::TraceOn())
    os2layer::Trace("Snapshot", pmwin::HexField("hwnd", hwnd) + " " + os2layer::TraceStr("file", hostPath) + " " +
                                    os2layer::TraceNum("cx", cx) + " " + os2layer::TraceNum("cy", cy) + " " +
                                    os2layer::TraceNum("ok", ok));
  if (!ok) SetLastError(PMERR_DOS_ERROR);
  return ok ? TRUE : FALSE;
}
