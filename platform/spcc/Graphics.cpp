// Colours, canvases, bitmaps, image lists, pointers and the program's
// built-in picture resources, on the graphics engine of the layer.
#include "spcc/Graphics.h"

#include <cstring>
#include <map>

#include "os2bytes.h"
#include "pmwin.h"

namespace spcc {

namespace {

// System colours of the class library by index (0x80000000 + i).
const LONG kSysColors[] = {
    SYSCLR_SCROLLBAR,       SYSCLR_BACKGROUND,       SYSCLR_ACTIVETITLE,     SYSCLR_INACTIVETITLE,
    SYSCLR_MENU,            SYSCLR_WINDOW,           SYSCLR_WINDOWFRAME,     SYSCLR_MENUTEXT,
    SYSCLR_WINDOWTEXT,      SYSCLR_TITLETEXT,        SYSCLR_ACTIVEBORDER,    SYSCLR_INACTIVEBORDER,
    SYSCLR_APPWORKSPACE,    SYSCLR_HILITEBACKGROUND, SYSCLR_HILITEFOREGROUND, SYSCLR_BUTTONMIDDLE,
    SYSCLR_BUTTONDARK,      SYSCLR_MENUDISABLEDTEXT, SYSCLR_WINDOWTEXT,      SYSCLR_INACTIVETITLETEXT,
    SYSCLR_BUTTONLIGHT,     SYSCLR_SHADOW,           SYSCLR_ENTRYFIELD,      SYSCLR_FIELDBACKGROUND,
    SYSCLR_HELPBACKGROUND,  SYSCLR_HELPTEXT,         SYSCLR_DIALOGBACKGROUND, SYSCLR_WINDOWSTATICTEXT,
};

// Upper-cases ASCII letters only. Resource names are keyed upper-case, so lookups ignore case.
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// Registered bitmap and pointer bytes are kept as copies, so the caller's buffer need not outlive
// registration.
std::map<std::string, std::vector<uint8_t>>& Bitmaps() {
  static std::map<std::string, std::vector<uint8_t>> m;
  return m;
}
std::map<std::string, std::vector<uint8_t>>& Pointers() {
  static std::map<std::string, std::vector<uint8_t>> m;
  return m;
}

}  // namespace

// A colour whose high byte is 0x80 is a system colour index into kSysColors; 0x80000005 reads the
// sixth entry. An index past the table, or a negative answer from the query, gives 0. Any other
// colour keeps only its low 24 bits.
int32_t ColorToRGB(TColor c) {
  if ((static_cast<uint32_t>(c) & 0xFF000000u) == 0x80000000u) {
    uint32_t i = static_cast<uint32_t>(c) & 0xFFFFFF;
    if (i < sizeof kSysColors / sizeof kSysColors[0]) {
      LONG v = WinQuerySysColor(HWND_DESKTOP, kSysColors[i], 0);
      return v < 0 ? 0 : v;
    }
    return 0;
  }
  return c & 0xFFFFFF;
}

// A name-to-number table shaped like a property's Idents list, so colours can be read and written
// by name.
const std::vector<std::pair<std::string, int32_t>>& ColorIdents() {
  static const std::vector<std::pair<std::string, int32_t>> v = {
      {"clBlack", clBlack},       {"clMaroon", clMaroon},       {"clGreen", clGreen},
      {"clOlive", clOlive},       {"clNavy", clNavy},           {"clPurple", clPurple},
      {"clTeal", clTeal},         {"clGray", clGray},           {"clSilver", clSilver},
      {"clRed", clRed},           {"clLime", clLime},           {"clYellow", clYellow},
      {"clBlue", clBlue},         {"clFuchsia", clFuchsia},     {"clAqua", clAqua},
      {"clWhite", clWhite},       {"clLtGray", clLtGray},       {"clScrollbar", clScrollbar},
      {"clBackGround", clBackGround}, {"clActiveCaption", clActiveCaption},
      {"clInactiveCaption", clInactiveCaption}, {"clMenu", clMenu}, {"clWindow", clWindow},
      {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText}, {"clWindowText", clWindowText},
      {"clCaptionText", clCaptionText}, {"clActiveBorder", clActiveBorder},
      {"clInactiveBorder", clInactiveBorder}, {"clAppWorkSpace", clAppWorkSpace},
      {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace},
      {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
      {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
      {"clShadow", clShadow}, {"clEntryField", clEntryField}, {"clDlgWindow", clDlgWindow},
      {"clDlgText", clDlgText}};
  return v;
}

// ---- TFont -----------------------------------------------------------------

TFont::TFont(std::string face, int32_t pointSize, TFontAttributes attrs)
    : face_(std::move(face)), size_(pointSize), attrs_(attrs) {}

// Gives size, face and attributes in the form GetFontFromName parses back, whose suffix test
// ignores case: size 10, face "Face", bold gives "10.Face.Bold".
std::string TFont::FontName() const {
  std::string s = std::to_string(size_) + "." + face_;
  if (attrs_ & faBold) s += ".Bold";
  if (attrs_ & faItalic) s += ".Italic";
  if (attrs_ & faUnderscore) s += ".Underscore";
  if (attrs_ & faStrikeOut) s += ".Strikeout";
  return s;
}

// ---- TCanvas ---------------------------------------------------------------

TCanvas::TCanvas(HPS hps) { SetHandle(hps); }

// The RGB colour table lets ColorToRGB values go straight to GpiSetColor. The current font is
// applied again to the new presentation space.
void TCanvas::SetHandle(HPS hps) {
  hps_ = hps;
  if (hps_) {
    GpiCreateLogColorTable(hps_, 0, LCOLF_RGB, 0, 0, nullptr);
    if (font_) SetFont(font_);
  }
}

// The font is selected as logical font id 1. A null font goes back to the default character set.
void TCanvas::SetFont(TFont* f) {
  font_ = f;
  if (!hps_) return;
  if (f) {
    FATTRS fat = f->Attrs();
    GpiCreateLogFont(hps_, nullptr, 1, &fat);
    GpiSetCharSet(hps_, 1);
  } else {
    GpiSetCharSet(hps_, LCID_DEFAULT);
  }
}

void TCanvas::Prepare(TColor fore) {
  GpiSetColor(hps_, ColorToRGB(fore));
  GpiSetMix(hps_, Pen.Mode);
}

// Rectangles exclude Right and Top, while GpiBox takes an inclusive corner, hence the -1:
// Rect(0,0,10,5) fills x 0..9 and y 0..4. Empty or inverted rectangles draw nothing. The current
// position is set back to pos_ afterwards.
void TCanvas::FillRect(const TRect& r, TColor c) {
  if (!hps_ || r.Right <= r.Left || r.Top <= r.Bottom) return;
  GpiSetColor(hps_, ColorToRGB(c));
  GpiSetMix(hps_, FM_OVERPAINT);
  POINTL a{r.Left, r.Bottom}, b{r.Right - 1, r.Top - 1};
  GpiMove(hps_, &a);
  GpiBox(hps_, DRO_FILL, &b, 0, 0);
  GpiMove(hps_, &pos_);
}

// pos_ is tracked even without a presentation space, so later drawing starts from the right point.
void TCanvas::MoveTo(int32_t x, int32_t y) {
  pos_ = {x, y};
  if (hps_) GpiMove(hps_, &pos_);
}

void TCanvas::LineTo(int32_t x, int32_t y) {
  if (hps_) {
    Prepare(Pen.Color);
    GpiMove(hps_, &pos_);
    POINTL p{x, y};
    GpiLine(hps_, &p);
  }
  pos_ = {x, y};
}

void TCanvas::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  MoveTo(x1, y1);
  LineTo(x2, y2);
}

// Fills with the brush colour, starting at the first point, then draws the outline with the pen
// through LineTo, closing back to the first point. Fewer than two points draw nothing.
void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (!hps_ || points.size() < 2) return;
  std::vector<POINTL> p;
  for (size_t i = 1; i < points.size(); ++i) p.push_back({points[i].X, points[i].Y});
  POINTL start{points[0].X, points[0].Y};
  GpiSetColor(hps_, ColorToRGB(Brush.Color));
  GpiSetMix(hps_, FM_OVERPAINT);
  GpiMove(hps_, &start);
  POLYGON poly{static_cast<ULONG>(p.size()), p.data()};
  GpiPolygons(hps_, 1, &poly, POLYGON_BOUNDARY, 0);
  MoveTo(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
  LineTo(points[0].X, points[0].Y);
}

// Draws only the outline, with the pen colour and mix. pos_ ends at the bottom-left corner.
void TCanvas::Rectangle(const TRect& r) {
  if (!hps_ || r.Right <= r.Left || r.Top <= r.Bottom) return;
  Prepare(Pen.Color);
  POINTL a{r.Left, r.Bottom}, b{r.Right - 1, r.Top - 1};
  GpiMove(hps_, &a);
  GpiBox(hps_, DRO_OUTLINE, &b, 0, 0);
  pos_ = a;
}

// Draws width rings, each inset one pel from the last, with the left and top edges light and the
// right and bottom edges dark. For a 10×10 rect and width 2, ring 0 spans 0..9 and ring 1 spans
// 1..8. It stops early once a ring would invert. The bottom edge starts at l+1, so the bottom-left
// pel stays light.
void TCanvas::ShadowedBorder(const TRect& r, TColor light, TColor dark, int32_t width) {
  for (int32_t i = 0; i < width; ++i) {
    int32_t l = r.Left + i, b = r.Bottom + i, rt = r.Right - 1 - i, t = r.Top - 1 - i;
    if (rt < l || t < b) break;
    FillRect(Rect(l, b, l + 1, t + 1), light);
    FillRect(Rect(l, t, rt + 1, t + 1), light);
    FillRect(Rect(rt, b, rt + 1, t + 1), dark);
    FillRect(Rect(l + 1, b, rt + 1, b + 1), dark);
  }
}

// y is the bottom of the character cell; the baseline is raised by the font's largest descender.
// In opaque mode the text box is filled first with the brush, and since FillRect changes the
// colour, the pen colour is set again.
void TCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (!hps_ || text.empty()) return;
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps_, sizeof fm, &fm);
  GpiSetColor(hps_, ColorToRGB(Pen.Color));
  GpiSetMix(hps_, FM_OVERPAINT);
  if (brushMode_ == bmOpaque) {
    FillRect(Rect(x, y, x + TextWidth(text), y + fm.lMaxBaselineExt), Brush.Color);
    GpiSetColor(hps_, ColorToRGB(Pen.Color));
  }
  POINTL p{x, y + fm.lMaxDescender};
  std::string s(text);
  GpiCharStringAt(hps_, &p, static_cast<LONG>(s.size()), s.data());
  GpiMove(hps_, &pos_);
}

// Without a presentation space the width is estimated from the font's average width: width 6 and
// "abc" give 18. With one, it is the x of the concatenation point.
int32_t TCanvas::TextWidth(std::string_view text) {
  if (text.empty()) return 0;
  if (!hps_) return font_ ? font_->Width() * static_cast<int32_t>(text.size()) : 0;
  std::string s(text);
  POINTL box[TXTBOX_COUNT];
  if (!GpiQueryTextBox(hps_, static_cast<LONG>(s.size()), s.data(), TXTBOX_COUNT, box)) return 0;
  return box[TXTBOX_CONCAT].x;
}

// The text is not used; the height is the font's maximum baseline extent.
int32_t TCanvas::TextHeight(std::string_view) {
  if (!hps_) return font_ ? font_->Height() : 0;
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps_, sizeof fm, &fm);
  return fm.lMaxBaselineExt;
}

// Each call narrows the clip region further; ExcludeClipRect cuts a hole out of it.
void TCanvas::SetClipRect(const TRect& r) {
  if (!hps_) return;
  RECTL rc{r.Left, r.Bottom, r.Right, r.Top};
  GpiIntersectClipRectangle(hps_, &rc);
}

void TCanvas::ExcludeClipRect(const TRect& r) {
  if (!hps_) return;
  RECTL rc{r.Left, r.Bottom, r.Right, r.Top};
  GpiExcludeClipRectangle(hps_, &rc);
}

TRect TCanvas::ClipRect() const {
  RECTL rc{};
  if (hps_) GpiQueryClipBox(hps_, &rc);
  return Rect(rc.xLeft, rc.yBottom, rc.xRight, rc.yTop);
}

// Returns -1 when there is no presentation space or the pel has no colour index.
TColor TCanvas::Pixels(int32_t x, int32_t y) const {
  if (!hps_) return -1;
  POINTL p{x, y};
  LONG v = GpiQueryPel(hps_, &p);
  return v == CLR_NOINDEX ? -1 : v;
}

void TCanvas::SetPixel(int32_t x, int32_t y, TColor c) {
  if (!hps_) return;
  GpiSetColor(hps_, ColorToRGB(c));
  GpiSetMix(hps_, FM_OVERPAINT);
  POINTL p{x, y};
  GpiSetPel(hps_, &p);
}

// The first pair of points is the target rect, the second the source rect.
void TCanvas::BitBlt(TCanvas* Source, const TRect& Dest, const TRect& Src, int32_t Rop, uint32_t Mode) {
  if (!hps_ || !Source || !Source->Handle()) return;
  POINTL pts[4] = {{Dest.Left, Dest.Bottom}, {Dest.Right, Dest.Top}, {Src.Left, Src.Bottom}, {Src.Right, Src.Top}};
  GpiSetColor(hps_, ColorToRGB(Brush.Color));
  GpiBitBlt(hps_, Source->Handle(), 4, pts, Rop, Mode);
}

// ---- Resources --------------------------------------------------------------

void RegisterBitmapResource(const std::string& Name, const void* Data, uint32_t Length) {
  auto p = static_cast<const uint8_t*>(Data);
  // Registering a name again replaces its bytes.
  Bitmaps()[Upper(Name)] = std::vector<uint8_t>(p, p + Length);
}
void RegisterPointerResource(const std::string& Name, const void* Data, uint32_t Length) {
  auto p = static_cast<const uint8_t*>(Data);
  Pointers()[Upper(Name)] = std::vector<uint8_t>(p, p + Length);
}
const std::vector<uint8_t>* FindBitmapResource(std::string_view Name) {
  auto it = Bitmaps().find(Upper(Name));
  return it == Bitmaps().end() ? nullptr : &it->second;
}
const std::vector<uint8_t>* FindPointerResource(std::string_view Name) {
  auto it = Pointers().find(Upper(Name));
  return it == Pointers().end() ? nullptr : &it->second;
}

// ---- TBitmap ----------------------------------------------------------------

SPCC_DEFINE_CLASS(TBitmap) {}

TBitmap::~TBitmap() { Clear(); }

// The canvas is deleted first because it draws on hps_. The bitmap is taken out of the
// presentation space before that space is destroyed, then the DC and the bitmap go. The saved
// bytes are dropped too.
void TBitmap::Clear() {
  delete canvas_;
  canvas_ = nullptr;
  if (hps_) {
    GpiSetBitmap(hps_, NULLHANDLE);
    GpiDestroyPS(hps_);
  }
  if (hdc_) DevCloseDC(hdc_);
  if (hbm_) GpiDeleteBitmap(hbm_);
  hps_ = NULLHANDLE;
  hdc_ = NULLHANDLE;
  hbm_ = NULLHANDLE;
  cx_ = cy_ = 0;
  bytes_.clear();
}

// Takes ownership of hbm and selects it into a new memory presentation space; the size comes from
// the bitmap itself. The caller must have cleared any previous bitmap.
void TBitmap::Attach(HBITMAP hbm) {
  BITMAPINFOHEADER h{};
  h.cbFix = sizeof h;
  GpiQueryBitmapParameters(hbm, &h);
  hdc_ = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
  SIZEL sz{0, 0};
  hps_ = GpiCreatePS(0, hdc_, &sz, PU_PELS | GPIA_ASSOC);
  GpiSetBitmap(hps_, hbm);
  hbm_ = hbm;
  cx_ = h.cx;
  cy_ = h.cy;
}

// The same size keeps the existing bitmap and its pixels. Any other size clears the picture, and a
// non-positive size leaves it empty. The new bitmap has 32 bits per pel; creation failure throws.
void TBitmap::SetSize(int32_t Width, int32_t Height) {
  if (Width == cx_ && Height == cy_ && hbm_) return;
  Clear();
  if (Width <= 0 || Height <= 0) return;
  BITMAPINFOHEADER2 h{};
  h.cbFix = 16;
  h.cx = static_cast<ULONG>(Width);
  h.cy = static_cast<ULONG>(Height);
  h.cPlanes = 1;
  h.cBitCount = 32;
  HBITMAP hbm = GpiCreateBitmap(NULLHANDLE, &h, 0, nullptr, nullptr);
  if (!hbm || hbm == HBM_ERROR) throw EInvalidGraphic("Cannot create a bitmap");
  Attach(hbm);
}

// The canvas is made on first use. Handing it out drops the saved bytes, so SaveToBytes encodes
// the current pixels afterwards.
TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = new TCanvas(hps_);
  bytes_.clear();  // the picture may change through the canvas
  return canvas_;
}

// A null source clears, a non-bitmap goes to the base class, and assigning to itself does nothing.
// The source's bytes are copied before SetSize, because SetSize may clear this bitmap's own. The
// pixels are copied by a blit from the source's presentation space.
void TBitmap::Assign(TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  auto* src = dynamic_cast<TBitmap*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  std::vector<uint8_t> bytes = src->bytes_;
  SetSize(src->cx_, src->cy_);
  if (src->hbm_) {
    POINTL pts[3] = {{0, 0}, {cx_, cy_}, {0, 0}};
    GpiBitBlt(hps_, src->hps_, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
  }
  bytes_ = std::move(bytes);
}

// The picture is decoded before Clear, so a bad picture throws and leaves the old one intact. Any
// mask is discarded. The original bytes are kept, so SaveToBytes returns them unchanged.
void TBitmap::LoadFromBytes(const void* Data, uint32_t Length) {
  GPIPICTURE pic{};
  APIRET rc = GpiLayerLoadPicture(NULLHANDLE, static_cast<const BYTE*>(Data), Length, 0, 0, &pic);
  if (rc != NO_ERROR || !pic.hbmColor) {
    if (pic.hbmMask) GpiDeleteBitmap(pic.hbmMask);
    throw EInvalidGraphic("Invalid picture");
  }
  if (pic.hbmMask) GpiDeleteBitmap(pic.hbmMask);
  Clear();
  Attach(pic.hbmColor);
  auto p = static_cast<const uint8_t*>(Data);
  bytes_.assign(p, p + Length);
}

void TBitmap::LoadFromResourceName(std::string_view Name) {
  const std::vector<uint8_t>* r = FindBitmapResource(Name);
  if (!r) throw EInvalidGraphic("Bitmap resource " + std::string(Name) + " not found");
  LoadFromBytes(r->data(), static_cast<uint32_t>(r->size()));
}

// Returns the loaded bytes when there are some, and nothing for an empty bitmap. Otherwise the
// pixels are encoded at 24 bits per pel with rows padded to 4 bytes: cx 5 needs 15 bytes and takes
// 16. The size field is the header plus the pixel bytes.
std::vector<uint8_t> TBitmap::SaveToBytes() const {
  if (!bytes_.empty() || !hbm_) return bytes_;
  uint32_t row = (static_cast<uint32_t>(cx_) * 3 + 3) & ~3u;
  std::vector<uint8_t> pixels(row * static_cast<uint32_t>(cy_));
  BITMAPINFO2 bi{};
  bi.cbFix = 16;
  bi.cx = static_cast<ULONG>(cx_);
  bi.cy = static_cast<ULONG>(cy_);
  bi.cPlanes = 1;
  bi.cBitCount = 24;
  GpiQueryBitmapBits(hps_, 0, cy_, pixels.data(), &bi);
  os2bytes::ByteWriter out;
  out.U16(BFT_BMAP);
  out.U32(static_cast<uint32_t>(26 + pixels.size()));
  out.U32(0);  // hot spot
  out.U32(26);
  out.U32(12);
  out.U16(static_cast<uint16_t>(cx_));
  out.U16(static_cast<uint16_t>(cy_));
  out.U16(1);
  out.U16(24);
  out.Write(pixels.data(), pixels.size());
  return out.Release();
}

void TBitmap::Draw(TCanvas* Target, int32_t x, int32_t y, int32_t Rop) {
  if (!Target || !hbm_) return;
  Target->BitBlt(Canvas(), Rect(x, y, x + cx_, y + cy_), Rect(0, 0, cx_, cy_), Rop, BBO_IGNORE);
}

// ---- TImageList ---------------------------------------------------------------

SPCC_DEFINE_CLASS(TImageList) {}

TImageList::~TImageList() { Clear(); }

// The list stores its own copies of the image and of any mask, and deletes them. It returns the
// new index.
int TImageList::Add(TBitmap* Image, TBitmap* Mask) {
  auto* img = new TBitmap;
  img->Assign(Image);
  TBitmap* m = nullptr;
  if (Mask) {
    m = new TBitmap;
    m->Assign(Mask);
  }
  images_.push_back({img, m});
  return Count() - 1;
}

// The colour at (0,0) becomes transparent. Those pels are made black in the image and white in the
// mask, and every other mask pel is black. Draw then ANDs the mask, which keeps the background
// under white and clears it under black, and ORs the image over it.
int TImageList::AddMasked(TBitmap* Image) {
  auto* img = new TBitmap;
  img->Assign(Image);
  TBitmap* m = nullptr;
  if (img->Width() > 0 && img->Height() > 0) {
    m = new TBitmap(img->Width(), img->Height());
    TColor key = img->Canvas()->Pixels(0, 0);
    for (int32_t y = 0; y < img->Height(); ++y)
      for (int32_t x = 0; x < img->Width(); ++x) {
        bool clear = img->Canvas()->Pixels(x, y) == key;
        if (clear) img->Canvas()->SetPixel(x, y, clBlack);
        m->Canvas()->SetPixel(x, y, clear ? clWhite : clBlack);
      }
  }
  images_.push_back({img, m});
  return Count() - 1;
}

// Image checks the index first, so a bad index throws EListError before anything is deleted.
void TImageList::Delete(int Index) {
  Image(Index);
  delete images_[static_cast<size_t>(Index)].first;
  delete images_[static_cast<size_t>(Index)].second;
  images_.erase(images_.begin() + Index);
}

void TImageList::Clear() {
  for (auto& p : images_) {
    delete p.first;
    delete p.second;
  }
  images_.clear();
}

TBitmap* TImageList::Image(int Index) const {
  if (Index < 0 || Index >= Count()) throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return images_[static_cast<size_t>(Index)].first;
}

// Checks the index; the result is null when the image has no mask.
TBitmap* TImageList::Mask(int Index) const {
  Image(Index);
  return images_[static_cast<size_t>(Index)].second;
}

void TImageList::Draw(TCanvas* Canvas, int32_t x, int32_t y, int Index) {
  TBitmap* img = Image(Index);
  TBitmap* m = Mask(Index);
  if (m) {
    m->Draw(Canvas, x, y, ROP_SRCAND);
    img->Draw(Canvas, x, y, ROP_SRCPAINT);
  } else {
    img->Draw(Canvas, x, y, ROP_SRCCOPY);
  }
}

// ---- TPointer -----------------------------------------------------------------

TPointer::~TPointer() { Release(); }

// Destroys the pointer if there is one and forgets its handle, so calling it twice is harmless.
void TPointer::Release() {
  if (hptr_) WinDestroyPointer(hptr_);
  hptr_ = NULLHANDLE;
}

// The picture is loaded at 32×32. fPointer is set for monochrome and colour pointer types, with
// the mask as the pointer bitmap. If the pointer cannot be created, both bitmaps are deleted. The
// old pointer is released only after the new one exists, so a failure keeps it.
void TPointer::LoadFromBytes(const void* Data, uint32_t Length) {
  GPIPICTURE pic{};
  APIRET rc = GpiLayerLoadPicture(NULLHANDLE, static_cast<const BYTE*>(Data), Length, 32, 32, &pic);
  if (rc != NO_ERROR || (!pic.hbmMask && !pic.hbmColor)) throw EInvalidGraphic("Invalid pointer");
  POINTERINFO pi{};
  pi.fPointer = pic.usType == BFT_POINTER || pic.usType == BFT_COLORPOINTER;
  pi.xHotspot = pic.xHotspot;
  pi.yHotspot = pic.yHotspot;
  pi.hbmPointer = pic.hbmMask;
  pi.hbmColor = pic.hbmColor;
  HPOINTER p = WinCreatePointerIndirect(HWND_DESKTOP, &pi);
  if (!p) {
    if (pic.hbmMask) GpiDeleteBitmap(pic.hbmMask);
    if (pic.hbmColor) GpiDeleteBitmap(pic.hbmColor);
    throw EInvalidGraphic("Invalid pointer");
  }
  Release();
  hptr_ = p;
}

void TPointer::LoadFromResourceName(std::string_view Name) {
  const std::vector<uint8_t>* r = FindPointerResource(Name);
  if (!r) throw EInvalidGraphic("Pointer resource " + std::string(Name) + " not found");
  LoadFromBytes(r->data(), static_cast<uint32_t>(r->size()));
}

}  // namespace spcc
