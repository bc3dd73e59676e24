// Mouse pointers and icons: the system set drawn here by code, pointers
// from bitmaps and from resources, drawing them through their AND/XOR mask,
// and the pointer shown.
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "PmWinInternal.h"
#include "doscalls.h"
#include "pmgpi.h"

namespace {

// Side in pels of every system picture drawn here, and the size asked for when a pointer resource
// is loaded.
constexpr LONG kSize = 32;

// One registered pointer: info.hbmPointer is the two-half mask and info.hbmColor the optional
// colour bitmap; system pointers can never be destroyed, and only ownsBitmaps makes
// WinDestroyPointer delete info's bitmaps.
struct Pointer {
  POINTERINFO info{};
  bool system = false;
  bool ownsBitmaps = false;   // loaded from a resource
  // Stays NULLHANDLE when there is no colour bitmap; drawing then uses the mask alone.
  HBITMAP hbmPrepared = NULLHANDLE;  // the colour picture, black where the mask lets the screen through
};

// Every field is read and written with mutex held; pointers owns each record, and system caches
// one handle per SPTR id once it is first asked for.
struct PointerState {
  std::mutex mutex;
  std::map<HPOINTER, std::unique_ptr<Pointer>> pointers;
  std::map<LONG, HPOINTER> system;
  // Handed out by post-increment and never rewound, so an erased handle is not issued again.
  HPOINTER next = 0x05000001;
  HPOINTER shown = NULLHANDLE;
  // Tells "never set", which WinQueryPointer reports as the arrow, apart from an explicit or
  // cleared NULLHANDLE.
  bool shownSet = false;
  HDC hdc = NULLHANDLE;
  HPS hps = NULLHANDLE;  // a memory PS for preparing and halftoning
};

PointerState& State() {
  static PointerState s;
  return s;
}

// Caller holds the mutex.
HPS MemoryPs() {
  PointerState& s = State();
  // Made on first need and kept for the life of the process; the bitmaps below are created
  // compatible with it.
  if (!s.hps) {
    s.hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
    SIZEL page{0, 0};
    s.hps = GpiCreatePS(0, s.hdc, &page, PU_PELS | GPIA_ASSOC);
  }
  return s.hps;
}

// An uninitialised bitmap of the given depth, for Prepare and for halftoning to draw into.
HBITMAP NewBitmap(LONG cx, LONG cy, USHORT bits) {
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof h;
  h.cx = static_cast<ULONG>(cx);
  h.cy = static_cast<ULONG>(cy);
  h.cPlanes = 1;
  h.cBitCount = bits;
  return GpiCreateBitmap(MemoryPs(), &h, 0, nullptr, nullptr);
}

// The mask stacks its XOR half (bottom rows) under its AND half (top rows), so a 32 x 64 mask
// gives w = 32, h = 32; fails when the query fails or there are under two rows.
bool MaskSize(HBITMAP mask, LONG& w, LONG& h) {
  BITMAPINFOHEADER p{};
  if (!GpiQueryBitmapParameters(mask, &p) || p.cy < 2) return false;
  w = p.cx;
  h = p.cy / 2;
  return true;
}

// Caller holds the mutex. The colour picture with black under the
// transparent pels, so that OR after the AND mask shows exactly it.
HBITMAP Prepare(const POINTERINFO& pi) {
  LONG w, h;
  // A mask-only pointer, or a mask that cannot be measured, has no prepared picture.
  if (!pi.hbmColor || !MaskSize(pi.hbmPointer, w, h)) return NULLHANDLE;
  HBITMAP bm = NewBitmap(w, h, 24);
  HPS hps = MemoryPs();
  GpiSetBitmap(hps, bm);
  POINTL copy[] = {{0, 0}, {w, h}, {0, 0}, {w, h}};
  GpiWCBitBlt(hps, pi.hbmColor, 4, copy, ROP_SRCCOPY, BBO_IGNORE);
  POINTL andHalf[] = {{0, 0}, {w, h}, {0, h}, {w, 2 * h}};
  // AND bit 1 means the screen shows through, so the colour there becomes black and the OR in
  // WinDrawPointer changes nothing; the source rect h..2h is the AND half.
  GpiWCBitBlt(hps, pi.hbmPointer, 4, andHalf, 0x22, BBO_IGNORE);  // ~mask & colour
  // Deselected so the bitmap is free to be a blit source later.
  GpiSetBitmap(hps, NULLHANDLE);
  return bm;
}

// Caller holds the mutex.
HPOINTER Add(std::unique_ptr<Pointer> p) {
  PointerState& s = State();
  HPOINTER h = s.next++;
  s.pointers[h] = std::move(p);
  return h;
}

// The returned pointer stays owned by the map and is valid only until WinDestroyPointer erases it;
// every caller holds the mutex.
Pointer* Find(HPOINTER h) {
  auto& m = State().pointers;
  auto it = m.find(h);
  return it == m.end() ? nullptr : it->second.get();
}

// ---- The system set, drawn by code on a 32 x 32 sketch (y upwards) --------

constexpr ULONG kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x808080, kPale = 0xCCCCCC, kBlue = 0x0000C0,
                kRed = 0xD00000, kYellow = 0xFFD800, kGreen = 0x008000, kTitle = 0x000080, kPaper = 0xFFFFF0,
                kFolder = 0xE8C040;

// A 32 x 32 grid of colours with row 0 at the bottom, as bitmap rows are stored; any pel drawn
// becomes opaque and later drawing overwrites it.
struct Sketch {
  std::array<ULONG, kSize * kSize> color{};
  std::array<bool, kSize * kSize> opaque{};

  void Pel(LONG x, LONG y, ULONG c) {
    // Pels off the grid are dropped, so shapes may run over the edge.
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    color[y * kSize + x] = c;
    opaque[y * kSize + x] = true;
  }
  // Inclusive on both ends; when x0 > x1 or y0 > y1 nothing is drawn.
  void Rect(LONG x0, LONG y0, LONG x1, LONG y1, ULONG c) {  // inclusive
    for (LONG y = y0; y <= y1; ++y)
      for (LONG x = x0; x <= x1; ++x) Pel(x, y, c);
  }
  // A one-pel edge round a fill: Frame(7, 27, 24, 30) fills x 8..23, y 28..29.
  void Frame(LONG x0, LONG y0, LONG x1, LONG y1, ULONG fill, ULONG edge) {
    Rect(x0, y0, x1, y1, edge);
    Rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill);
  }
  // Bresenham stepping through every octant, stamping a thick square at each step: thick 3 covers
  // offsets -1..+1, thick 4 covers -1..+2.
  void Line(LONG x0, LONG y0, LONG x1, LONG y1, ULONG c, LONG thick = 1) {
    LONG dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    LONG err = dx + dy;
    for (;;) {
      Rect(x0 - (thick - 1) / 2, y0 - (thick - 1) / 2, x0 + thick / 2, y0 + thick / 2, c);
      if (x0 == x1 && y0 == y1) break;
      LONG e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
  // Pels whose centres lie inside the polygon (even-odd), then its edges.
  void Poly(const std::vector<POINTL>& pts, ULONG fill, ULONG edge) {
    for (LONG y = 0; y < kSize; ++y)
      for (LONG x = 0; x < kSize; ++x) {
        double px = x + 0.5, py = y + 0.5;
        bool in = false;
        // j trails i, so each edge (j, i) is tested once, the closing edge last-to-first included.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
          double xi = pts[i].x + 0.5, yi = pts[i].y + 0.5, xj = pts[j].x + 0.5, yj = pts[j].y + 0.5;
          // A crossing counts when the edge's ends straddle the pel centre's row and it lies to
          // the right of the centre; horizontal edges never straddle, so they never count.
          if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        if (in) Pel(x, y, fill);
      }
    // The outline closes back to the first point through the modulo.
    for (size_t i = 0; i < pts.size(); ++i) {
      const POINTL& a = pts[i];
      const POINTL& b = pts[(i + 1) % pts.size()];
      Line(a.x, a.y, b.x, b.y, edge);
    }
  }
  // Pels whose centres lie within r of (cx, cy); a 14.5 disc under a 13.5 disc leaves a black ring
  // about one pel wide.
  void Disc(double cx, double cy, double r, ULONG c) {
    for (LONG y = 0; y < kSize; ++y)
      for (LONG x = 0; x < kSize; ++x) {
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (dx * dx + dy * dy <= r * r) Pel(x, y, c);
      }
  }
  // A double-headed arrow along a line, outlined in white.
  void DoubleArrow(LONG x0, LONG y0, LONG x1, LONG y1) {
    // The white pass is drawn first and wider, and the black pass on top leaves it as a rim.
    for (int pass = 0; pass < 2; ++pass) {
      ULONG c = pass ? kBlack : kWhite;
      LONG grow = pass ? 0 : 1;
      Line(x0, y0, x1, y1, c, 2 + 2 * grow);
      for (int end = 0; end < 2; ++end) {
        LONG tx = end ? x1 : x0, ty = end ? y1 : y0;
        LONG ux = (end ? x1 - x0 : x0 - x1), uy = (end ? y1 - y0 : y0 - y1);
        // len is the longer axis, so the head reaches five pels back: for the arrow 3,16 to 28,16
        // at end 1, ux = 25 gives dx = 5, dy = 0, and the black head is (28,16), (23,21), (23,11).
        LONG len = std::max(std::abs(ux), std::abs(uy));
        LONG dx = ux * 5 / len, dy = uy * 5 / len;  // back along the shaft
        // On the white pass the tip moves one pel further out along each axis the shaft runs on,
        // and the barbs one pel outward.
        std::vector<POINTL> head = {{tx + (dx ? dx / std::abs(dx) * grow : 0), ty + (dy ? dy / std::abs(dy) * grow : 0)},
                                    {tx - dx - dy - grow, ty - dy + dx - grow},
                                    {tx - dx + dy + grow, ty - dy - dx + grow}};
        Poly(head, c, c);
      }
    }
  }
};

// Hotspot defaults to the centre; pointer is false for the icon ids.
struct SysImage {
  Sketch s;
  LONG xHot = 16, yHot = 16;
  bool pointer = true;
};

// An id with no case leaves the sketch empty, so the result is wholly transparent.
SysImage Draw(LONG id) {
  SysImage im;
  Sketch& s = im.s;
  switch (id) {
    case SPTR_ARROW:
      s.Poly({{1, 30}, {1, 9}, {6, 14}, {10, 5}, {13, 6}, {9, 15}, {16, 15}}, kWhite, kBlack);
      // The hotspot sits on the arrow's tip, the top-left vertex (1, 30).
      im.xHot = 1;
      im.yHot = 30;
      break;
    case SPTR_TEXT:
      s.Rect(12, 25, 19, 27, kWhite);
      s.Rect(12, 5, 19, 7, kWhite);
      s.Rect(14, 5, 17, 27, kWhite);
      s.Rect(13, 26, 18, 26, kBlack);
      s.Rect(13, 6, 18, 6, kBlack);
      s.Rect(15, 6, 16, 26, kBlack);
      break;
    case SPTR_WAIT:
      s.Frame(7, 27, 24, 30, kPale, kBlack);
      s.Frame(7, 1, 24, 4, kPale, kBlack);
      s.Poly({{9, 26}, {22, 26}, {16, 16}}, kWhite, kBlack);
      s.Poly({{9, 5}, {22, 5}, {16, 15}}, kYellow, kBlack);
      s.Poly({{13, 24}, {18, 24}, {16, 20}}, kYellow, kYellow);
      break;
    case SPTR_SIZE:
    case SPTR_MOVE:
      s.DoubleArrow(3, 16, 28, 16);
      s.DoubleArrow(16, 3, 16, 28);
      if (id == SPTR_MOVE) s.Frame(13, 13, 19, 19, kWhite, kBlack);
      break;
    case SPTR_SIZENWSE: s.DoubleArrow(6, 26, 26, 6); break;
    case SPTR_SIZENESW: s.DoubleArrow(6, 6, 26, 26); break;
    case SPTR_SIZEWE: s.DoubleArrow(3, 16, 28, 16); break;
    case SPTR_SIZENS: s.DoubleArrow(16, 3, 16, 28); break;
    case SPTR_APPICON:
    case SPTR_PROGRAM:
      s.Frame(2, 4, 29, 28, id == SPTR_APPICON ? kWhite : kPale, kBlack);
      s.Rect(3, 23, 28, 27, kTitle);
      s.Rect(4, 24, 7, 26, kPale);
      if (id == SPTR_APPICON) s.Frame(8, 8, 23, 19, kPale, kGrey);
      break;
    case SPTR_ICONINFORMATION:
      s.Disc(16, 16, 14.5, kBlack);
      s.Disc(16, 16, 13.5, kBlue);
      s.Rect(14, 21, 17, 24, kWhite);
      s.Rect(14, 7, 17, 18, kWhite);
      s.Rect(12, 7, 19, 8, kWhite);
      break;
    case SPTR_ICONQUESTION:
      s.Disc(16, 16, 14.5, kBlack);
      s.Disc(16, 16, 13.5, kGreen);
      s.Rect(11, 21, 20, 24, kWhite);
      s.Rect(18, 17, 21, 23, kWhite);
      s.Rect(14, 15, 19, 17, kWhite);
      s.Rect(14, 12, 17, 15, kWhite);
      s.Rect(14, 6, 17, 9, kWhite);
      break;
    case SPTR_ICONERROR:
      s.Disc(16, 16, 14.5, kBlack);
      s.Disc(16, 16, 13.5, kRed);
      s.Line(10, 10, 22, 22, kWhite, 3);
      s.Line(10, 22, 22, 10, kWhite, 3);
      break;
    case SPTR_ICONWARNING:
      s.Poly({{1, 2}, {30, 2}, {16, 30}}, kYellow, kBlack);
      s.Rect(15, 12, 17, 23, kBlack);
      s.Rect(15, 6, 17, 8, kBlack);
      break;
    case SPTR_ILLEGAL:
      s.Disc(16, 16, 14.5, kBlack);
      s.Disc(16, 16, 13.5, kRed);
      s.Disc(16, 16, 9.5, kBlack);
      s.Disc(16, 16, 8.5, kWhite);
      s.Line(9, 23, 23, 9, kRed, 4);
      break;
    case SPTR_FILE:
      s.Poly({{6, 2}, {25, 2}, {25, 23}, {18, 30}, {6, 30}}, kPaper, kBlack);
      s.Poly({{18, 30}, {18, 23}, {25, 23}}, kPale, kBlack);
      for (LONG y = 8; y <= 20; y += 4) s.Rect(9, y, 22, y, kGrey);
      break;
    case SPTR_MULTFILE:
      s.Poly({{10, 8}, {28, 8}, {28, 30}, {10, 30}}, kPaper, kBlack);
      s.Poly({{4, 2}, {22, 2}, {22, 24}, {4, 24}}, kPaper, kBlack);
      for (LONG y = 7; y <= 19; y += 4) s.Rect(7, y, 19, y, kGrey);
      break;
    case SPTR_FOLDER:
      s.Poly({{2, 22}, {4, 25}, {12, 25}, {14, 22}}, kFolder, kBlack);
      s.Frame(2, 4, 29, 22, kFolder, kBlack);
      s.Rect(3, 18, 28, 18, kBlack);
      break;
    default:
      break;
  }
  // This split depends on the pointer SPTR ids all being numbered below SPTR_APPICON.
  im.pointer = id < SPTR_APPICON;
  return im;
}

// Caller holds the mutex.
HPOINTER MakeSystem(LONG id) {
  SysImage im = Draw(id);
  // Colour: 24 bits; mask: 1 bit, XOR rows (all 0) then AND rows.
  std::vector<BYTE> color(static_cast<size_t>(kSize) * kSize * 3);
  // 4 bytes per 32-pel row, 64 rows: 256 bytes, zero so every XOR bit stays 0.
  std::vector<BYTE> mask(static_cast<size_t>(kSize) * 4 * 2 * kSize, 0);
  for (LONG y = 0; y < kSize; ++y)
    for (LONG x = 0; x < kSize; ++x) {
      LONG i = y * kSize + x;
      // Transparent pels are black in the colour data, as Prepare would make them.
      ULONG c = im.s.opaque[i] ? im.s.color[i] : 0;
      BYTE* p = color.data() + i * 3;
      // Stored blue, green, red: 0xD00000 gives bytes 00, 00, D0.
      p[0] = static_cast<BYTE>(c);
      p[1] = static_cast<BYTE>(c >> 8);
      p[2] = static_cast<BYTE>(c >> 16);
      // Sets the AND bit in the top half, high bit first: x = 9 lands in byte 1 with 0x40.
      if (!im.s.opaque[i]) mask[(kSize + y) * 4 + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  struct {
    BITMAPINFOHEADER2 h;
    RGB2 table[2];
  } mi{};
  mi.h.cbFix = sizeof mi.h;
  mi.h.cx = kSize;
  mi.h.cy = 2 * kSize;
  mi.h.cPlanes = 1;
  mi.h.cBitCount = 1;
  // Entry 0 stays zero-initialised black, entry 1 is white.
  mi.table[1] = RGB2{0xFF, 0xFF, 0xFF, 0};
  BITMAPINFOHEADER2 ci{};
  ci.cbFix = sizeof ci;
  ci.cx = kSize;
  ci.cy = kSize;
  ci.cPlanes = 1;
  ci.cBitCount = 24;
  auto p = std::make_unique<Pointer>();
  p->system = true;
  p->info.fPointer = im.pointer;
  p->info.xHotspot = im.xHot;
  p->info.yHotspot = im.yHot;
  p->info.hbmPointer = GpiCreateBitmap(MemoryPs(), &mi.h, CBM_INIT, mask.data(), reinterpret_cast<PBITMAPINFO2>(&mi));
  ci.cBitCount = 4;  // the depth the bitmap reports: the platform's 16-colour pictures
  // data describes the 24-bit bytes passed in, while ci, now 4 bits, is the format the bitmap is
  // created in.
  BITMAPINFOHEADER2 data = ci;
  data.cBitCount = 24;
  p->info.hbmColor = GpiCreateBitmap(MemoryPs(), &ci, CBM_INIT, color.data(), reinterpret_cast<PBITMAPINFO2>(&data));
  p->hbmPrepared = Prepare(p->info);
  return Add(std::move(p));
}

// Ids between the two ranges are refused as well as those outside them.
bool KnownSystemId(LONG id) { return (id >= SPTR_ARROW && id <= SPTR_ICONWARNING) || (id >= SPTR_ILLEGAL && id <= SPTR_PROGRAM); }

// The first request draws and registers the picture; the cached handle is returned after that, and
// WinDestroyPointer refuses system pointers, so it never goes stale.
HPOINTER SysPointer(LONG id) {
  PointerState& s = State();
  auto it = s.system.find(id);
  if (it != s.system.end()) return it->second;
  HPOINTER h = MakeSystem(id);
  s.system[id] = h;
  return h;
}

// Caller holds the mutex.
HPOINTER Create(const POINTERINFO& pi, bool owns) {
  LONG w, h;
  if (!MaskSize(pi.hbmPointer, w, h)) return NULLHANDLE;
  auto p = std::make_unique<Pointer>();
  p->info = pi;
  p->ownsBitmaps = owns;
  p->hbmPrepared = Prepare(pi);
  return Add(std::move(p));
}

}  // namespace

extern "C" {

HPOINTER APIENTRY WinQuerySysPointer(HWND, LONG lId, BOOL fCopy) {
  if (!KnownSystemId(lId)) {
    pmwin::SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return NULLHANDLE;
  }
  std::lock_guard<std::mutex> lock(State().mutex);
  HPOINTER h = SysPointer(lId);
  // Without fCopy the shared system handle itself comes back.
  if (!fCopy) return h;
  // The copy shares the system bitmaps but is not marked system, so it can be destroyed, and that
  // deletes only its own prepared picture.
  return Create(Find(h)->info, false);
}

BOOL APIENTRY WinQueryPointerInfo(HPOINTER hptr, PPOINTERINFO pPointerInfo) {
  std::lock_guard<std::mutex> lock(State().mutex);
  Pointer* p = Find(hptr);
  if (!p || !pPointerInfo) {
    // A null output pointer with a valid handle is reported apart from a bad handle.
    pmwin::SetError(p ? PMERR_INVALID_PARAMETER : PMERR_INVALID_HPTR);
    return FALSE;
  }
  *pPointerInfo = p->info;
  return TRUE;
}

// Draws in three steps: AND with the top mask half, OR the prepared colour, XOR with the bottom
// half, so AND 0 pels show the colour, AND 1 pels the screen, and XOR 1 inverts either.
BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs) {
  std::lock_guard<std::mutex> lock(State().mutex);
  Pointer* p = Find(hptr);
  LONG w, h;
  if (!p || !MaskSize(p->info.hbmPointer, w, h)) {
    pmwin::SetError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  HBITMAP temp = NULLHANDLE, checker = NULLHANDLE;
  HPS target = hps;
  POINTL at{x, y};
  if (fs & DP_HALFTONED) {
    // Drawn on a copy of the screen under it, then every other pel taken.
    temp = NewBitmap(w, h, 24);
    GpiSetBitmap(MemoryPs(), temp);
    POINTL grab[] = {{0, 0}, {w, h}, {x, y}};
    // A failed grab returns FALSE without setting an error code.
    if (GpiBitBlt(MemoryPs(), hps, 3, grab, ROP_SRCCOPY, BBO_IGNORE) == GPI_ERROR) {
      GpiSetBitmap(MemoryPs(), NULLHANDLE);
      GpiDeleteBitmap(temp);
      return FALSE;
    }
    target = MemoryPs();
    at = POINTL{0, 0};
  }
  POINTL dst[] = {{at.x, at.y}, {at.x + w, at.y + h}, {0, h}, {w, 2 * h}};
  // The result reports only this first step.
  LONG rc = GpiWCBitBlt(target, p->info.hbmPointer, 4, dst, ROP_SRCAND, BBO_IGNORE);
  if (p->hbmPrepared) {
    POINTL col[] = {{at.x, at.y}, {at.x + w, at.y + h}, {0, 0}, {w, h}};
    GpiWCBitBlt(target, p->hbmPrepared, 4, col, ROP_SRCPAINT, BBO_IGNORE);
  }
  POINTL xr[] = {{at.x, at.y}, {at.x + w, at.y + h}, {0, 0}, {w, h}};
  GpiWCBitBlt(target, p->info.hbmPointer, 4, xr, ROP_SRCINVERT, BBO_IGNORE);
  // Source 1 keeps the destination and source 0 inverts it, so the pels with AND bit 0 are
  // inverted after drawing.
  if (fs & DP_INVERTED) GpiWCBitBlt(target, p->info.hbmPointer, 4, dst, 0x99, BBO_IGNORE);  // ~mask ^ screen
  if (fs & DP_HALFTONED) {
    // Rows are padded to 32 bits: w = 20 and w = 32 both take 4 bytes per row.
    std::vector<BYTE> bits(static_cast<size_t>((w + 31) / 32 * 4) * h, 0);
    for (LONG r = 0; r < h; ++r)
      for (LONG c = 0; c < w; ++c)
        if ((r + c) % 2) bits[r * ((w + 31) / 32 * 4) + c / 8] |= static_cast<BYTE>(0x80 >> (c % 8));
    BITMAPINFOHEADER2 ch{};
    ch.cbFix = sizeof ch;
    ch.cx = static_cast<ULONG>(w);
    ch.cy = static_cast<ULONG>(h);
    ch.cPlanes = 1;
    ch.cBitCount = 1;
    struct {
      BITMAPINFOHEADER2 h;
      RGB2 t[2];
    } info{ch, {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}}};
    checker = GpiCreateBitmap(MemoryPs(), &ch, CBM_INIT, bits.data(), reinterpret_cast<PBITMAPINFO2>(&info));
    POINTL here[] = {{0, 0}, {w, h}, {0, 0}, {w, h}};
    GpiWCBitBlt(MemoryPs(), checker, 4, here, 0x22, BBO_IGNORE);  // drawn pels where the checker is black
    POINTL there[] = {{x, y}, {x + w, y + h}, {0, 0}, {w, h}};
    // An all-ones white pel keeps the screen and a black pel zeroes it, leaving room for the OR.
    GpiWCBitBlt(hps, checker, 4, there, ROP_SRCAND, BBO_IGNORE);  // the screen where it is white
    POINTL back[] = {{x, y}, {x + w, y + h}, {0, 0}};
    // The drawn pels, zero wherever the checker is white, are ORed into the zeroed screen pels.
    GpiBitBlt(hps, MemoryPs(), 3, back, ROP_SRCPAINT, BBO_IGNORE);
    // temp is deselected before it is deleted.
    GpiSetBitmap(MemoryPs(), NULLHANDLE);
    GpiDeleteBitmap(temp);
    GpiDeleteBitmap(checker);
  }
  return rc != GPI_ERROR;
}

// NULLHANDLE is accepted as no pointer; only the recorded handle changes.
BOOL APIENTRY WinSetPointer(HWND, HPOINTER hptrNew) {
  std::lock_guard<std::mutex> lock(State().mutex);
  if (hptrNew && !Find(hptrNew)) {
    pmwin::SetError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  State().shown = hptrNew;
  State().shownSet = true;
  return TRUE;
}

HPOINTER APIENTRY WinQueryPointer(HWND) {
  std::lock_guard<std::mutex> lock(State().mutex);
  // Before any WinSetPointer the arrow is reported, drawn and cached if this is its first use.
  if (!State().shownSet) return SysPointer(SPTR_ARROW);
  return State().shown;
}

HPOINTER APIENTRY WinCreatePointerIndirect(HWND, PPOINTERINFO pptri) {
  if (!pptri) {
    pmwin::SetError(PMERR_INVALID_PARAMETER);
    return NULLHANDLE;
  }
  std::lock_guard<std::mutex> lock(State().mutex);
  // Fails when the mask cannot be measured.
  HPOINTER h = Create(*pptri, false);
  if (!h) pmwin::SetError(PMERR_INVALID_PARAMETER);
  return h;
}

// No colour bitmap, so the pointer is drawn from the mask alone; the caller's bitmap stays the
// caller's.
HPOINTER APIENTRY WinCreatePointer(HWND hwndDesktop, HBITMAP hbmPointer, BOOL fPointer, LONG xHotspot, LONG yHotspot) {
  POINTERINFO pi{};
  pi.fPointer = fPointer;
  pi.xHotspot = xHotspot;
  pi.yHotspot = yHotspot;
  pi.hbmPointer = hbmPointer;
  return WinCreatePointerIndirect(hwndDesktop, &pi);
}

HPOINTER APIENTRY WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
  PVOID data = nullptr;
  ULONG size = 0;
  if (DosQueryResourceSize(hmod, RT_POINTER, idres, &size) != NO_ERROR ||
      DosGetResource(hmod, RT_POINTER, idres, &data) != NO_ERROR) {
    pmwin::SetError(PMERR_RESOURCE_NOT_FOUND);
    return NULLHANDLE;
  }
  std::lock_guard<std::mutex> lock(State().mutex);
  GPIPICTURE pic{};
  // Loaded at the 32 x 32 size, and the resource is freed straight after.
  APIRET rc = GpiLayerLoadPicture(MemoryPs(), static_cast<const BYTE*>(data), size, kSize, kSize, &pic);
  DosFreeResource(data);
  if (rc != NO_ERROR || !pic.hbmMask) {
    // The colour bitmap exists only when loading succeeded, so only then is it deleted.
    if (rc == NO_ERROR) GpiDeleteBitmap(pic.hbmColor);
    pmwin::SetError(PMERR_RESOURCE_NOT_FOUND);
    return NULLHANDLE;
  }
  POINTERINFO pi{};
  // Only the two pointer types set fPointer; other picture types load as icons.
  pi.fPointer = pic.usType == BFT_POINTER || pic.usType == BFT_COLORPOINTER;
  pi.xHotspot = pic.xHotspot;
  pi.yHotspot = pic.yHotspot;
  pi.hbmPointer = pic.hbmMask;
  pi.hbmColor = pic.hbmColor;
  // owns is true: the loaded bitmaps belong to this pointer and go with it.
  return Create(pi, true);
}

BOOL APIENTRY WinDestroyPointer(HPOINTER hptr) {
  std::lock_guard<std::mutex> lock(State().mutex);
  Pointer* p = Find(hptr);
  // System handles are refused, which keeps the cache in SysPointer valid.
  if (!p || p->system) {
    pmwin::SetError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  if (p->hbmPrepared) GpiDeleteBitmap(p->hbmPrepared);
  if (p->ownsBitmaps) {
    GpiDeleteBitmap(p->info.hbmPointer);
    if (p->info.hbmColor) GpiDeleteBitmap(p->info.hbmColor);
  }
  // shownSet stays true, so WinQueryPointer then reports NULLHANDLE, not the arrow.
  if (State().shown == hptr) State().shown = NULLHANDLE;
  State().pointers.erase(hptr);
  return TRUE;
}

}  // extern "C"
