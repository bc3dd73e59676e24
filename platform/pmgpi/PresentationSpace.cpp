// Handles, device contexts, presentation spaces (memory and window
// surfaces), colours and attributes.
#include <algorithm>
#include <cstring>

#include "GpiInternal.h"

namespace pmgpi {

namespace {

// Maps handles of one kind to the objects they own. Each table starts at its own base, so handles
// of different kinds never collide and 0 (NULLHANDLE) is never handed out.
template <typename T>
class HandleTable {
 public:
  explicit HandleTable(ULONG base) : base_(base), next_(base) {}
  // Numbers stay inside the kind's range: past its end they start again at
  // its beginning, skipping live ones (a window PS is made for every paint).
  ULONG Add(std::unique_ptr<T> p) {
    std::lock_guard<std::mutex> lock(mutex_);
    ULONG h;
    do {
      h = next_++;
      if (next_ > (base_ | 0x00FFFFFF)) next_ = base_;
    } while (items_.count(h));
    items_[h] = std::move(p);
    return h;
  }
  // The pointer is looked up under the lock but used after it is released, so it stays valid only
  // until that handle is removed.
  T* Get(ULONG h) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = items_.find(h);
    return it == items_.end() ? nullptr : it->second.get();
  }
  bool Remove(ULONG h) {
    // Declared before the lock, so it is destroyed after the lock is released. The object's
    // destructor therefore never runs while the table's mutex is held.
    std::unique_ptr<T> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = items_.find(h);
    if (it == items_.end()) return false;
    gone = std::move(it->second);
    items_.erase(it);
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<ULONG, std::unique_ptr<T>> items_;
  ULONG base_;
  ULONG next_;
};

HandleTable<Ps>& PsTable() {
  static HandleTable<Ps> t(0x01000001);
  return t;
}
HandleTable<DeviceContext>& DcTable() {
  static HandleTable<DeviceContext> t(0x02000001);
  return t;
}
HandleTable<Bitmap>& BitmapTable() {
  static HandleTable<Bitmap> t(0x03000001);
  return t;
}
HandleTable<Region>& RegionTable() {
  static HandleTable<Region> t(0x04000001);
  return t;
}

// The platform's default colour table, indices 0..15.
constexpr ULONG kDefaultColors[16] = {
    0xFFFFFF,  // CLR_BACKGROUND
    0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00,
    0x000000,  // CLR_NEUTRAL
    0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000,
    0xCCCCCC,  // CLR_PALEGRAY
};

}  // namespace

Ps* GetPs(HPS hps) { return hps ? PsTable().Get(hps) : nullptr; }
Bitmap* GetBitmap(HBITMAP hbm) { return hbm ? BitmapTable().Get(hbm) : nullptr; }
Region* GetRegion(HRGN hrgn) { return hrgn ? RegionTable().Get(hrgn) : nullptr; }
HBITMAP NewBitmap(std::unique_ptr<Bitmap> bm) { return BitmapTable().Add(std::move(bm)); }
HRGN NewRegion(std::unique_ptr<Region> r) { return RegionTable().Add(std::move(r)); }
bool RemoveBitmap(HBITMAP hbm) { return BitmapTable().Remove(hbm); }
bool RemoveRegion(HRGN hrgn) { return RegionTable().Remove(hrgn); }

// The clip is the visible rectangles cut to the surface, then cut to the clip region (if any). A
// surface without bits contributes an empty rectangle, so nothing can be drawn. The region is kept
// in PS coordinates and is shifted by the origin: with origin (10,20), the region rectangle
// {0,0,5,5} becomes {10,20,15,25} on the surface.
void UpdateClip(Ps& ps) {
  Rects surf{{0, 0, ps.surface.bits ? ps.surface.cx : 0, ps.surface.bits ? ps.surface.cy : 0}};
  Rects c = Intersect(ps.visible, surf);
  if (Region* r = GetRegion(ps.clipRegion)) c = Intersect(c, Offset(r->rects, ps.origin.x, ps.origin.y));
  ps.clip = std::move(c);
}

// A bitmap's pels are packed rows of cx, so its stride is cx and the whole bitmap is visible. The
// origin is reset in both cases; the clip region, if any, is kept and applied again.
void AttachBitmap(Ps& ps, Bitmap* bm) {
  if (bm) {
    ps.surface = GPISURFACE{bm->bits.data(), bm->cx, bm->cy, bm->cx};
    ps.visible = Rects{{0, 0, bm->cx, bm->cy}};
  } else {
    ps.surface = GPISURFACE{};
    ps.visible.clear();
  }
  ps.origin = POINTL{0, 0};
  UpdateClip(ps);
}

// The special values are handled before RGB mode, so they mean the same thing in either mode.
// CLR_DEFAULT is white as a background colour and black as a foreground colour. Without RGB mode,
// an index the program redefined wins over the default table, and an index outside both gives
// black.
ULONG ColorToRgb(const Ps& ps, LONG color, bool background) {
  switch (color) {
    case CLR_DEFAULT:
      return background ? kDefaultColors[0] : 0x000000;
    case CLR_WHITE:
    case CLR_TRUE:
      return 0xFFFFFF;
    case CLR_BLACK:
    case CLR_FALSE:
      return 0x000000;
    default:
      break;
  }
  if (ps.rgbMode) return static_cast<ULONG>(color) & kRgbMask;
  auto it = ps.colorTable.find(color);
  if (it != ps.colorTable.end()) return it->second;
  if (color >= 0 && color < 16) return kDefaultColors[color];
  return 0x000000;
}

ULONG ForeRgb(const Ps& ps) { return ColorToRgb(ps, ps.color, false); }
ULONG BackRgb(const Ps& ps) { return ColorToRgb(ps, ps.backColor, true); }

// The search order is: redefined indices (lowest index first), then CLR_WHITE or CLR_BLACK, then
// default indices that were not redefined. For example, 0x0000FF with an empty table gives 1. A
// colour found nowhere comes back as its own RGB value.
LONG RgbToColor(const Ps& ps, ULONG rgb) {
  rgb &= kRgbMask;
  if (ps.rgbMode) return static_cast<LONG>(rgb);
  for (auto& [idx, v] : ps.colorTable)
    if (v == rgb) return idx;
  if (rgb == 0xFFFFFF) return CLR_WHITE;
  if (rgb == 0x000000) return CLR_BLACK;
  for (LONG i = 0; i < 16; ++i)
    if (kDefaultColors[i] == rgb && !ps.colorTable.count(i)) return i;
  return static_cast<LONG>(rgb);
}

// Operations that invert can set the top byte, so the result is masked to 24 bits. For example,
// FM_INVERT on 0x000000 gives 0xFFFFFFFF, which is returned as 0xFFFFFF.
ULONG Mix(ULONG s, ULONG d, LONG mix) {
  ULONG r;
  switch (mix) {
    case FM_OR: r = s | d; break;
    case FM_XOR: r = s ^ d; break;
    case FM_LEAVEALONE: r = d; break;
    case FM_AND: r = s & d; break;
    case FM_SUBTRACT: r = ~s & d; break;
    case FM_MASKSRCNOT: r = s & ~d; break;
    case FM_ZERO: r = 0; break;
    case FM_NOTMERGESRC: r = ~(s | d); break;
    case FM_NOTXORSRC: r = ~(s ^ d); break;
    case FM_INVERT: r = ~d; break;
    case FM_MERGESRCNOT: r = s | ~d; break;
    case FM_NOTCOPYSRC: r = ~s; break;
    case FM_MERGENOTSRC: r = ~s | d; break;
    case FM_NOTMASKSRC: r = ~(s & d); break;
    case FM_ONE: r = 0xFFFFFFFF; break;
    default: r = s; break;  // FM_OVERPAINT, FM_DEFAULT
  }
  return r & kRgbMask;
}

}  // namespace pmgpi

using namespace pmgpi;

namespace {

HPS NewPs(std::unique_ptr<Ps> ps) { return PsTable().Add(std::move(ps)); }

}  // namespace

extern "C" {

// A window-surface PS: memory stays false, so the surface and clip calls below accept it, and
// GpiAssociate refuses it. A clip count of zero is allowed with a null array.
HPS APIENTRY GpiLayerCreateSurfacePS(const GPISURFACE* surface, POINTL ptlOrigin, const RECTL* prclClip,
                                     ULONG cClip) {
  if (!surface || (cClip && !prclClip)) return NULLHANDLE;
  auto ps = std::make_unique<Ps>();
  ps->surface = *surface;
  ps->origin = ptlOrigin;
  ps->visible = Normalised(prclClip, static_cast<LONG>(cClip));
  UpdateClip(*ps);
  return NewPs(std::move(ps));
}

// Memory PSs are refused, because their surface and visible area come from the selected bitmap.
BOOL APIENTRY GpiLayerSetSurfaceClip(HPS hps, POINTL ptlOrigin, const RECTL* prclClip, ULONG cClip) {
  Ps* ps = GetPs(hps);
  if (!ps || ps->memory || (cClip && !prclClip)) return FALSE;
  ps->origin = ptlOrigin;
  ps->visible = Normalised(prclClip, static_cast<LONG>(cClip));
  UpdateClip(*ps);
  return TRUE;
}

// Only window-surface PSs can be destroyed here; a memory PS must go through GpiDestroyPS.
BOOL APIENTRY GpiLayerDestroySurfacePS(HPS hps) {
  Ps* ps = GetPs(hps);
  if (!ps || ps->memory) return FALSE;
  return GpiDestroyPS(hps);
}

// Only memory DCs can be opened; every other type gives DEV_ERROR.
HDC APIENTRY DevOpenDC(HAB, LONG lType, PCSZ, LONG, PDEVOPENDATA, HDC) {
  if (lType != OD_MEMORY) return DEV_ERROR;
  return DcTable().Add(std::make_unique<DeviceContext>());
}

// The associated PS outlives its DC. It is unlinked from both the DC and its bitmap, and it is
// left with no surface, so later drawing on it touches nothing.
HDC APIENTRY DevCloseDC(HDC hdc) {
  DeviceContext* dc = DcTable().Get(hdc);
  if (!dc) return DEV_ERROR;
  if (Ps* ps = GetPs(dc->hps)) {
    if (Bitmap* bm = GetBitmap(ps->bitmap)) bm->selectedIn = NULLHANDLE;
    ps->bitmap = NULLHANDLE;
    ps->hdc = NULLHANDLE;
    AttachBitmap(*ps, nullptr);
  }
  DcTable().Remove(hdc);
  return NULLHANDLE;
}

// Every PS made here is a memory PS. It starts without a bitmap, so its clip is empty. A DC that
// already has a PS is refused.
HPS APIENTRY GpiCreatePS(HAB, HDC hdc, PSIZEL, ULONG flOptions) {
  DeviceContext* dc = nullptr;
  if (hdc) {
    dc = DcTable().Get(hdc);
    if (!dc || dc->hps) return GPI_ERROR;
  }
  auto ps = std::make_unique<Ps>();
  ps->memory = true;
  ps->hdc = hdc;
  UpdateClip(*ps);
  HPS h = NewPs(std::move(ps));
  if (dc) dc->hps = h;
  return h;
}

// With a DC, links the PS and DC both ways, and fails if either is already bound elsewhere.
// Without one, the PS is unlinked from its DC and also loses its bitmap.
BOOL APIENTRY GpiAssociate(HPS hps, HDC hdc) {
  Ps* ps = GetPs(hps);
  if (!ps || !ps->memory) return FALSE;
  if (hdc) {
    DeviceContext* dc = DcTable().Get(hdc);
    if (!dc || (dc->hps && dc->hps != hps) || (ps->hdc && ps->hdc != hdc)) return FALSE;
    dc->hps = hps;
    ps->hdc = hdc;
  } else {
    if (DeviceContext* dc = DcTable().Get(ps->hdc)) dc->hps = NULLHANDLE;
    if (Bitmap* bm = GetBitmap(ps->bitmap)) bm->selectedIn = NULLHANDLE;
    ps->bitmap = NULLHANDLE;
    ps->hdc = NULLHANDLE;
    AttachBitmap(*ps, nullptr);
  }
  return TRUE;
}

HDC APIENTRY GpiQueryDevice(HPS hps) {
  Ps* ps = GetPs(hps);
  return ps ? ps->hdc : DEV_ERROR;
}

// The PS owns its clip region handle and its fonts; both are released before the table destroys
// the Ps. The bitmap and DC survive and are only unlinked.
BOOL APIENTRY GpiDestroyPS(HPS hps) {
  Ps* ps = GetPs(hps);
  if (!ps) return FALSE;
  if (Bitmap* bm = GetBitmap(ps->bitmap)) bm->selectedIn = NULLHANDLE;
  if (DeviceContext* dc = DcTable().Get(ps->hdc)) dc->hps = NULLHANDLE;
  if (ps->clipRegion) RemoveRegion(ps->clipRegion);
  ReleasePsFonts(*ps);
  PsTable().Remove(hps);
  return TRUE;
}

// Only attributes are reset. The bitmap, DC, origin, visible area and the fonts created on the PS
// are kept. The clip region is freed and UpdateClip is run again so that the clip covers the whole
// visible area.
BOOL APIENTRY GpiResetPS(HPS hps, ULONG) {
  Ps* ps = GetPs(hps);
  if (!ps) return FALSE;
  ps->color = ps->backColor = CLR_DEFAULT;
  ps->mix = FM_DEFAULT;
  ps->backMix = BM_DEFAULT;
  ps->rgbMode = false;
  ps->colorTable.clear();
  ps->pos = POINTL{0, 0};
  ps->charSet = LCID_DEFAULT;
  ps->charBox = SIZEF{};
  if (ps->clipRegion) RemoveRegion(ps->clipRegion);
  ps->clipRegion = NULLHANDLE;
  UpdateClip(*ps);
  return TRUE;
}

// LCOL_RESET clears the table before the format is applied. LCOLF_RGB keeps any redefined indices
// for when RGB mode is later turned off. Example: LCOLF_CONSECRGB with lStart 16 and {0x123456}
// sets index 16; LCOLF_INDRGB reads (index, colour) pairs, so an odd count is refused.
BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                                     PLONG alTable) {
  Ps* ps = GetPs(hps);
  if (!ps || lCount < 0 || (lCount && !alTable)) return FALSE;
  if (flOptions & LCOL_RESET) {
    ps->colorTable.clear();
    ps->rgbMode = false;
  }
  switch (lFormat) {
    case LCOLF_DEFAULT:
      ps->colorTable.clear();
      ps->rgbMode = false;
      return TRUE;
    case LCOLF_RGB:
      ps->rgbMode = true;
      return TRUE;
    case LCOLF_CONSECRGB:
      ps->rgbMode = false;
      for (LONG i = 0; i < lCount; ++i) ps->colorTable[lStart + i] = static_cast<ULONG>(alTable[i]) & kRgbMask;
      return TRUE;
    case LCOLF_INDRGB:
      if (lCount % 2) return FALSE;
      ps->rgbMode = false;
      for (LONG i = 0; i + 1 < lCount; i += 2) ps->colorTable[alTable[i]] = static_cast<ULONG>(alTable[i + 1]) & kRgbMask;
      return TRUE;
    default:
      return FALSE;
  }
}

// The result is TRUE or FALSE. At most three entries are written; any further entries in the
// caller's array are left unchanged.
LONG APIENTRY GpiQueryColorData(HPS hps, LONG lCount, PLONG alArray) {
  Ps* ps = GetPs(hps);
  if (!ps || lCount < 0 || (lCount && !alArray)) return FALSE;
  if (lCount > 0) alArray[0] = ps->rgbMode ? LCOLF_RGB : (ps->colorTable.empty() ? LCOLF_DEFAULT : LCOLF_INDRGB);
  if (lCount > 1) alArray[1] = ps->rgbMode ? 0 : CLR_BACKGROUND;
  if (lCount > 2) alArray[2] = ps->rgbMode ? 0xFFFFFF : CLR_PALEGRAY;
  return TRUE;
}

// The index is looked up as a foreground colour, so CLR_DEFAULT gives black here.
LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG, LONG lColor) {
  Ps* ps = GetPs(hps);
  if (!ps) return GPI_ALTERROR;
  return static_cast<LONG>(ColorToRgb(*ps, lColor, false));
}

LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG, LONG lRgbColor) {
  Ps* ps = GetPs(hps);
  if (!ps) return GPI_ALTERROR;
  return RgbToColor(*ps, static_cast<ULONG>(lRgbColor));
}

BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
  Ps* ps = GetPs(hps);
  if (!ps) return FALSE;
  ps->color = lColor;
  return TRUE;
}
LONG APIENTRY GpiQueryColor(HPS hps) {
  Ps* ps = GetPs(hps);
  return ps ? ps->color : CLR_NOINDEX;
}
BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor) {
  Ps* ps = GetPs(hps);
  if (!ps) return FALSE;
  ps->backColor = lColor;
  return TRUE;
}
LONG APIENTRY GpiQueryBackColor(HPS hps) {
  Ps* ps = GetPs(hps);
  return ps ? ps->backColor : CLR_NOINDEX;
}
// Values outside FM_DEFAULT..FM_ONE are refused, and so is the value 3.
BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode) {
  Ps* ps = GetPs(hps);
  if (!ps || lMixMode < FM_DEFAULT || lMixMode > FM_ONE || lMixMode == 3) return FALSE;
  ps->mix = lMixMode;
  return TRUE;
}
LONG APIENTRY GpiQueryMix(HPS hps) {
  Ps* ps = GetPs(hps);
  return ps ? ps->mix : FM_ERROR;
}
BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode) {
  Ps* ps = GetPs(hps);
  if (!ps || (lMixMode != BM_DEFAULT && lMixMode != BM_OR && lMixMode != BM_OVERPAINT && lMixMode != BM_XOR &&
              lMixMode != BM_LEAVEALONE))
    return FALSE;
  ps->backMix = lMixMode;
  return TRUE;
}
LONG APIENTRY GpiQueryBackMix(HPS hps) {
  Ps* ps = GetPs(hps);
  return ps ? ps->backMix : BM_ERROR;
}

}  // extern "C"
