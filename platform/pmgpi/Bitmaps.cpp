// Bitmaps: creation with a colour table, selection into memory PSs, their
// rows in the platform's formats, bitmap resources and picture files.
#include <algorithm>
#include <cstring>

#include "BitmapFile.h"
#include "GpiInternal.h"
#include "doscalls.h"

using namespace pmgpi;

namespace {

// The size, depth and colour table taken from an info header; the palette stays empty when no
// table is asked for or the depth is above 8 bits.
struct Format {
  uint32_t cx = 0, cy = 0;
  uint16_t bitCount = 0;
  std::vector<ULONG> palette;
};

// The size, depth and colour table of a BITMAPINFO2 / BITMAPINFO (cbFix 12).
bool ReadFormat(const BITMAPINFO2* bmi, bool withTable, Format& f) {
  if (!bmi) return false;
  const BYTE* table;
  size_t entry;
  uint32_t clrUsed = 0;
  // The 12-byte header is read through the older BITMAPINFO layout, whose table of 3-byte entries
  // follows it directly.
  if (bmi->cbFix == 12) {
    auto* old = reinterpret_cast<const BITMAPINFO*>(bmi);
    f.cx = old->cx;
    f.cy = old->cy;
    f.bitCount = old->cBitCount;
    if (old->cPlanes != 1) return false;
    table = reinterpret_cast<const BYTE*>(old->argbColor);
    entry = 3;
  } else if (bmi->cbFix >= 16 && bmi->cbFix <= sizeof(BITMAPINFOHEADER2)) {
    f.cx = bmi->cx;
    f.cy = bmi->cy;
    f.bitCount = bmi->cBitCount;
    if (bmi->cPlanes != 1) return false;
    // cclrUsed counts only when cbFix reaches past it: a 16-byte header ends before it, so all
    // 2^bitCount entries are read.
    if (bmi->cbFix > offsetof(BITMAPINFOHEADER2, cclrUsed)) clrUsed = bmi->cclrUsed;
    // Compression is likewise checked only when the header is long enough to hold it; a shorter
    // header means uncompressed.
    if (bmi->cbFix > offsetof(BITMAPINFOHEADER2, ulCompression) && bmi->ulCompression != BCA_UNCOMP) return false;
    // The table starts right after the cbFix bytes the caller gave, not after a full
    // BITMAPINFOHEADER2.
    table = reinterpret_cast<const BYTE*>(bmi) + bmi->cbFix;
    entry = 4;
  } else {
    return false;
  }
  if (f.bitCount != 1 && f.bitCount != 4 && f.bitCount != 8 && f.bitCount != 24 && f.bitCount != 32) return false;
  // The same limits as the file reader, applied before any pel vector is sized from cx and cy.
  if (f.cx == 0 || f.cy == 0 || f.cx > kMaxPictureSide || f.cy > kMaxPictureSide ||
      static_cast<uint64_t>(f.cx) * f.cy > kMaxPicturePels)
    return false;
  // Entries are read blue, green, red into xRGB; e.g. a 4-bit header with cclrUsed 6 gives 6
  // entries, and DecodeRows turns indices 6 to 15 into black.
  if (withTable && f.bitCount <= 8) {
    uint32_t n = 1u << f.bitCount;
    if (clrUsed && clrUsed < n) n = clrUsed;
    for (uint32_t i = 0; i < n; ++i) {
      const BYTE* e = table + i * entry;
      f.palette.push_back(static_cast<ULONG>(e[2]) << 16 | static_cast<ULONG>(e[1]) << 8 | e[0]);
    }
  }
  return true;
}

// Copies the decoded pels into a new Bitmap handle; the Picture itself is left to the caller.
HBITMAP MakeBitmap(const Picture& p) {
  auto bm = std::make_unique<Bitmap>();
  bm->cx = static_cast<LONG>(p.cx);
  bm->cy = static_cast<LONG>(p.cy);
  bm->bitCount = p.bitCount;
  bm->bits = p.pels;
  return NewBitmap(std::move(bm));
}

// Nearest-pel scaling: each target pel takes source pel (x*src->cx/cx, y*src->cy/cy), so widening
// 16 to 32 maps x 5 to 2. The input handle comes back unchanged for an unknown handle, a
// non-positive or too large size, or the same size; otherwise it is deleted and a new handle
// returned, so callers keep only the result.
HBITMAP Stretched(HBITMAP hbm, LONG cx, LONG cy) {
  Bitmap* src = GetBitmap(hbm);
  if (!src || cx <= 0 || cy <= 0 || (cx == src->cx && cy == src->cy)) return hbm;
  if (cx > static_cast<LONG>(kMaxPictureSide) || cy > static_cast<LONG>(kMaxPictureSide)) return hbm;
  auto bm = std::make_unique<Bitmap>();
  bm->cx = cx;
  bm->cy = cy;
  bm->bitCount = src->bitCount;
  bm->bits.resize(static_cast<size_t>(cx) * cy);
  for (LONG y = 0; y < cy; ++y)
    for (LONG x = 0; x < cx; ++x)
      bm->bits[static_cast<size_t>(y) * cx + x] =
          src->bits[static_cast<size_t>(y * src->cy / cy) * src->cx + x * src->cx / cx];
  GpiDeleteBitmap(hbm);
  return NewBitmap(std::move(bm));
}

}  // namespace

extern "C" {

HBITMAP APIENTRY GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData,
                                 PBITMAPINFO2 pbmiInfoTable) {
  Format f;
  // The new bitmap's own header is read without a table, and its pels start at zero.
  if (!ReadFormat(reinterpret_cast<const BITMAPINFO2*>(pbmpNew), false, f)) return GPI_ERROR;
  auto bm = std::make_unique<Bitmap>();
  bm->cx = static_cast<LONG>(f.cx);
  bm->cy = static_cast<LONG>(f.cy);
  bm->bitCount = f.bitCount;
  bm->bits.assign(static_cast<size_t>(f.cx) * f.cy, 0);
  if (flOptions & CBM_INIT) {
    Format in;
    // The init data is described by pbmiInfoTable, which may differ in size and depth from the new
    // bitmap.
    if (!pbInitData || !ReadFormat(pbmiInfoTable, true, in)) return GPI_ERROR;
    // 1-bit data without a table decodes 0 as black and 1 as white.
    if (in.bitCount == 1 && in.palette.empty()) in.palette = {0x000000, 0xFFFFFF};
    // Only rows both bitmaps have are copied: 40 rows of data into a 30-row bitmap copy 30.
    uint32_t rows = std::min(in.cy, f.cy);
    std::vector<ULONG> tmp(static_cast<size_t>(in.cx) * rows);
    // The byte count comes from pbmiInfoTable's header, so DecodeRows' length check passes by
    // construction and pbInitData must really hold that many bytes.
    uint64_t size = RowBytes(in.cx, in.bitCount) * rows;
    if (!DecodeRows(pbInitData, size, in.cx, rows, in.bitCount, in.palette, tmp.data())) return GPI_ERROR;
    // Each row copies the narrower width; columns past it keep their zero.
    uint32_t w = std::min(in.cx, f.cx);
    for (uint32_t y = 0; y < rows; ++y)
      std::copy_n(tmp.data() + static_cast<size_t>(y) * in.cx, w, bm->bits.data() + static_cast<size_t>(y) * f.cx);
  }
  return NewBitmap(std::move(bm));
}

BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm) {
  Bitmap* bm = GetBitmap(hbm);
  // A bitmap still selected into a PS cannot be deleted; selecting another bitmap or none into
  // that PS releases it first.
  if (!bm || bm->selectedIn) return FALSE;
  return RemoveBitmap(hbm) ? TRUE : FALSE;
}

HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm) {
  Ps* ps = GetPs(hps);
  // Only a memory PS with a device context takes a bitmap; a bitmap held by another PS is refused,
  // and NULLHANDLE deselects.
  if (!ps || !ps->memory || !ps->hdc) return HBM_ERROR;
  Bitmap* bm = nullptr;
  if (hbm) {
    bm = GetBitmap(hbm);
    if (!bm || (bm->selectedIn && bm->selectedIn != hps)) return HBM_ERROR;
  }
  // The old bitmap is released before the new one is marked, so selecting the bitmap already
  // selected leaves it marked as this PS's.
  HBITMAP old = ps->bitmap;
  if (Bitmap* ob = GetBitmap(old)) ob->selectedIn = NULLHANDLE;
  ps->bitmap = hbm;
  if (bm) bm->selectedIn = hps;
  AttachBitmap(*ps, bm);
  // Returns the previous bitmap, or NULLHANDLE when there was none.
  return old;
}

BOOL APIENTRY GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER p) {
  Bitmap* bm = GetBitmap(hbm);
  if (!bm || !p) return FALSE;
  p->cbFix = sizeof(BITMAPINFOHEADER);
  p->cx = static_cast<USHORT>(bm->cx);
  p->cy = static_cast<USHORT>(bm->cy);
  p->cPlanes = 1;
  p->cBitCount = bm->bitCount;
  return TRUE;
}

BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 p) {
  Bitmap* bm = GetBitmap(hbm);
  // The caller's cbFix says how many bytes to fill: a zeroed header is built and only that many
  // bytes copied, so a 16-byte request gets cbFix, cx, cy, planes and depth.
  if (!bm || !p || p->cbFix < 16 || p->cbFix > sizeof(BITMAPINFOHEADER2)) return FALSE;
  ULONG cb = p->cbFix;
  BITMAPINFOHEADER2 h{};
  h.cbFix = cb;
  h.cx = static_cast<ULONG>(bm->cx);
  h.cy = static_cast<ULONG>(bm->cy);
  h.cPlanes = 1;
  h.cBitCount = bm->bitCount;
  std::memcpy(p, &h, cb);
  return TRUE;
}

LONG APIENTRY GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmi) {
  Ps* ps = GetPs(hps);
  Bitmap* bm = ps ? GetBitmap(ps->bitmap) : nullptr;
  Format f;
  if (!bm || !pbBuffer || lScanStart < 0 || lScans < 0 || !ReadFormat(pbmi, true, f)) return GPI_ALTERROR;
  if (f.bitCount == 1 && f.palette.empty()) f.palette = {0x000000, 0xFFFFFF};
  // Rows stop at the bitmap's top: with cy 100, lScanStart 90 and lScans 20, 10 rows are written
  // and 10 returned.
  LONG rows = std::min(lScans, bm->cy - lScanStart);
  if (rows <= 0) return 0;
  std::vector<ULONG> tmp(static_cast<size_t>(f.cx) * rows);
  if (!DecodeRows(pbBuffer, RowBytes(f.cx, f.bitCount) * rows, f.cx, static_cast<uint32_t>(rows), f.bitCount,
                  f.palette, tmp.data()))
    return GPI_ALTERROR;
  // Bitmap columns past the narrower of the two widths keep their old pels.
  LONG w = std::min(static_cast<LONG>(f.cx), bm->cx);
  for (LONG y = 0; y < rows; ++y)
    std::copy_n(tmp.data() + static_cast<size_t>(y) * f.cx, w,
                bm->bits.data() + static_cast<size_t>(lScanStart + y) * bm->cx);
  return rows;
}

LONG APIENTRY GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmi) {
  Ps* ps = GetPs(hps);
  Bitmap* bm = ps ? GetBitmap(ps->bitmap) : nullptr;
  if (!bm || !pbBuffer || !pbmi || lScanStart < 0 || lScans < 0 || pbmi->cbFix < 16) return GPI_ALTERROR;
  USHORT bits = pbmi->cBitCount;
  // Only 1, 24 and 32 bits per pel are produced.
  if (bits != 1 && bits != 24 && bits != 32) return GPI_ALTERROR;
  LONG rows = std::min(lScans, bm->cy - lScanStart);
  if (rows <= 0) return 0;
  uint64_t stride = RowBytes(static_cast<uint32_t>(bm->cx), bits);
  // Zeroing first clears row padding, the fourth byte of 32-bit pels and every 1-bit pel, which is
  // then set only for non-zero colours.
  std::memset(pbBuffer, 0, stride * rows);
  if (bits == 1) {
    // The 1-bit table after the header is set to black then white, so any pel that is not black
    // reads back as white.
    RGB2* table = reinterpret_cast<RGB2*>(reinterpret_cast<BYTE*>(pbmi) + pbmi->cbFix);
    table[0] = RGB2{0, 0, 0, 0};
    table[1] = RGB2{0xFF, 0xFF, 0xFF, 0};
  }
  for (LONG y = 0; y < rows; ++y) {
    BYTE* o = pbBuffer + y * stride;
    const ULONG* src = bm->bits.data() + static_cast<size_t>(lScanStart + y) * bm->cx;
    for (LONG x = 0; x < bm->cx; ++x) {
      ULONG v = src[x];
      if (bits == 1) {
        if (v) o[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
      } else {
        BYTE* p = o + x * (bits / 8);
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
        p[2] = static_cast<BYTE>(v >> 16);
      }
    }
  }
  // The bitmap's full size is written back, whatever count of rows is returned.
  pbmi->cx = static_cast<ULONG>(bm->cx);
  pbmi->cy = static_cast<ULONG>(bm->cy);
  return rows;
}

// With both wanted sizes positive, the first entry of that size is chosen; otherwise, or when none
// matches, the first entry.
APIRET APIENTRY GpiLayerLoadPicture(HPS, const BYTE* pbData, ULONG cbData, LONG cxWanted, LONG cyWanted,
                                    PGPIPICTURE ppic) {
  if (!pbData || !ppic) return ERROR_INVALID_PARAMETER;
  std::vector<PictureEntry> entries;
  switch (ReadPictureFile(pbData, cbData, entries)) {
    case ReadResult::Ok: break;
    case ReadResult::BadFormat: return ERROR_BAD_FORMAT;
    default: return ERROR_INVALID_DATA;
  }
  // An Ok result from ReadPictureFile carries at least one entry, so entries[0] exists.
  const PictureEntry* pick = &entries[0];
  if (cxWanted > 0 && cyWanted > 0)
    for (const auto& e : entries) {
      // Icon and pointer masks are twice the picture's height: a 32x64 mask matches a wanted
      // 32x32.
      LONG h = (e.type == BFT_BMAP) ? static_cast<LONG>(e.image.cy) : static_cast<LONG>(e.image.cy / 2);
      if (static_cast<LONG>(e.image.cx) == cxWanted && h == cyWanted) {
        pick = &e;
        break;
      }
    }
  *ppic = GPIPICTURE{};
  ppic->usType = pick->type;
  ppic->xHotspot = pick->xHotspot;
  ppic->yHotspot = pick->yHotspot;
  // A plain bitmap goes to hbmColor; an icon or pointer puts its mask in hbmMask and, for colour
  // ones, its picture in hbmColor.
  if (pick->type == BFT_BMAP) {
    ppic->hbmColor = MakeBitmap(pick->image);
  } else {
    ppic->hbmMask = MakeBitmap(pick->image);
    if (!pick->color.pels.empty()) ppic->hbmColor = MakeBitmap(pick->color);
  }
  return NO_ERROR;
}

HBITMAP APIENTRY GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG idBitmap, LONG lWidth, LONG lHeight) {
  PVOID p = nullptr;
  ULONG size = 0;
  if (DosQueryResourceSize(hmod, RT_BITMAP, idBitmap, &size) != NO_ERROR) return GPI_ERROR;
  // The resource is read as a picture file, asking for no size, so its first entry is taken.
  if (DosGetResource(hmod, RT_BITMAP, idBitmap, &p) != NO_ERROR) return GPI_ERROR;
  GPIPICTURE pic{};
  APIRET rc = GpiLayerLoadPicture(hps, static_cast<const BYTE*>(p), size, 0, 0, &pic);
  // The bitmaps hold their own copies of the pels, so the resource can be freed at once.
  DosFreeResource(p);
  if (rc != NO_ERROR) return GPI_ERROR;
  if (pic.hbmMask) GpiDeleteBitmap(pic.hbmMask);
  if (!pic.hbmColor) return GPI_ERROR;
  // A non-positive lWidth or lHeight keeps the loaded size.
  return Stretched(pic.hbmColor, lWidth, lHeight);
}

}  // extern "C"
