// The class library's drawing: colours, fonts, canvases over presentation
// spaces, bitmaps, image lists and pointers, and the program's lists of
// built-in bitmap and pointer resources. Coordinates are the platform's:
// (0,0) is the lower-left pixel, y grows upwards; a TRect is exclusive at
// Right and Top, as the platform's rectangles are.
#ifndef SPCC_GRAPHICS_H
#define SPCC_GRAPHICS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os2def.h"
#include "pmgpi.h"
#include "spcc/Classes.h"
#include "spcc/FormResource.h"

namespace spcc {

// RGB values (0x00RRGGBB) or system colours (0x80000000 + index below).
using TColor = int32_t;

constexpr TColor clBlack = 0x000000, clMaroon = 0x800000, clGreen = 0x008000, clOlive = 0x808000,
                 clNavy = 0x000080, clPurple = 0x800080, clTeal = 0x008080, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0xFF0000, clLime = 0x00FF00, clYellow = 0xFFFF00,
                 clBlue = 0x0000FF, clFuchsia = 0xFF00FF, clAqua = 0x00FFFF, clWhite = 0xFFFFFF,
                 clLtGray = 0xCCCCCC, clDkGray = 0x808080;
// System colours, resolved through the platform's system colour table.
constexpr TColor clScrollbar = int32_t(0x80000000), clBackGround = int32_t(0x80000001),
                 clActiveCaption = int32_t(0x80000002), clInactiveCaption = int32_t(0x80000003),
                 clMenu = int32_t(0x80000004), clWindow = int32_t(0x80000005),
                 clWindowFrame = int32_t(0x80000006), clMenuText = int32_t(0x80000007),
                 clWindowText = int32_t(0x80000008), clCaptionText = int32_t(0x80000009),
                 clActiveBorder = int32_t(0x8000000A), clInactiveBorder = int32_t(0x8000000B),
                 clAppWorkSpace = int32_t(0x8000000C), clHighlight = int32_t(0x8000000D),
                 clHighlightText = int32_t(0x8000000E), clBtnFace = int32_t(0x8000000F),
                 clBtnShadow = int32_t(0x80000010), clGrayText = int32_t(0x80000011),
                 clBtnText = int32_t(0x80000012), clInactiveCaptionText = int32_t(0x80000013),
                 clBtnHighlight = int32_t(0x80000014), clShadow = int32_t(0x80000015),
                 clEntryField = int32_t(0x80000016), clDlgWindow = int32_t(0x8000001A),
                 clDlgText = int32_t(0x8000001B);
constexpr TColor clHighLight = clHighlight;  // the spelling the control library uses
// The RGB value of a colour (system colours looked up).
int32_t ColorToRGB(TColor c);
// Names of the colours for the form reader ("clRed", "clDlgWindow" ...).
const std::vector<std::pair<std::string, int32_t>>& ColorIdents();

struct TPoint {
  int32_t X = 0, Y = 0;
};
struct TRect {
  int32_t Left = 0, Bottom = 0, Right = 0, Top = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Top - Bottom; }
};
inline TRect Rect(int32_t l, int32_t b, int32_t r, int32_t t) { return TRect{l, b, r, t}; }

// ---- Fonts ---------------------------------------------------------------

// Attribute bits: faBold, faItalic, faUnderscore, faStrikeOut (FormResource.h).
using TFontAttributes = uint32_t;

// A face at a point size with attributes. Fonts come from the screen
// (Screen->GetFontFromPointSize ...), which keeps them for the program's
// life: controls and callers never free a font.
class TFont : public TObject {
 public:
  TFont(std::string face, int32_t pointSize, TFontAttributes attrs);
  const std::string& FaceName() const { return face_; }
  int32_t PointSize() const { return size_; }
  TFontAttributes Attributes() const { return attrs_; }
  // "size.face" with ".Bold" / ".Italic" suffixes, as the platform writes fonts.
  std::string FontName() const;
  // Pixel metrics: Height is one line (the maximum baseline extent),
  // Descender below the baseline, Width the average character.
  int32_t Height() const { return height_; }
  int32_t Descender() const { return descender_; }
  int32_t Width() const { return width_; }
  // FATTRS selecting this font for GpiCreateLogFont.
  const FATTRS& Attrs() const { return fat_; }

 private:
  friend class TScreen;
  std::string face_;
  int32_t size_;
  TFontAttributes attrs_;
  FATTRS fat_{};
  int32_t height_ = 0, descender_ = 0, width_ = 0;
};

// ---- Canvas ----------------------------------------------------------------

enum TPenMode : int32_t {  // the platform's mixes
  pmCopy = FM_OVERPAINT, pmOr = FM_OR, pmXor = FM_XOR, pmAnd = FM_AND, pmNot = FM_INVERT,
  pmNop = FM_LEAVEALONE, pmBlack = FM_ZERO, pmWhite = FM_ONE
};
enum TBrushMode { bmOpaque, bmTransparent };

class TCanvas;
struct TBrush {
  TColor Color = clWhite;
};
struct TPen {
  TColor Color = clBlack;
  TPenMode Mode = pmCopy;
  int32_t Width = 1;
};

// Drawing on a presentation space in RGB colours. The canvas does not own
// the PS; a control's canvas exists while it paints, a bitmap's as long as
// the bitmap.
class TCanvas : public TObject {
 public:
  explicit TCanvas(HPS hps = NULLHANDLE);
  HPS Handle() const { return hps_; }
  void SetHandle(HPS hps);

  TBrush Brush;
  TPen Pen;
  TFont* Font() const { return font_; }
  void SetFont(TFont* f);  // nil: the PS's default font
  TBrushMode BrushMode() const { return brushMode_; }
  void SetBrushMode(TBrushMode m) { brushMode_ = m; }

  void FillRect(const TRect& r, TColor c);
  void FillRect(const TRect& r) { FillRect(r, Brush.Color); }
  // Both end points drawn, in the pen's colour and mode.
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Filled with the brush and outlined with the pen.
  void Polygon(const std::vector<TPoint>& points);
  void Rectangle(const TRect& r);  // outline only, inside r
  // A frame `width` wide inside r: light at left and top, dark at right and bottom.
  void ShadowedBorder(const TRect& r, TColor light, TColor dark, int32_t width = 1);
  // The text with its text box's lower-left corner at (x, y), in the pen's
  // colour, on the brush's colour unless the brush mode is transparent.
  void TextOut(int32_t x, int32_t y, std::string_view text);
  int32_t TextWidth(std::string_view text);
  int32_t TextHeight(std::string_view text);
  // Drawing limited to r (nil region: everything the PS may draw on).
  void SetClipRect(const TRect& r);
  void ExcludeClipRect(const TRect& r);
  TRect ClipRect() const;
  TColor Pixels(int32_t x, int32_t y) const;  // RGB; -1 outside the surface
  void SetPixel(int32_t x, int32_t y, TColor c);
  // Block transfer from Source (Src) to this canvas (Dest) with a raster
  // operation (ROP_*); a source of another size is stretched.
  void BitBlt(TCanvas* Source, const TRect& Dest, const TRect& Src, int32_t Rop = ROP_SRCCOPY,
              uint32_t Mode = BBO_IGNORE);

 private:
  void Prepare(TColor fore);
  HPS hps_;
  TFont* font_ = nullptr;
  TBrushMode brushMode_ = bmOpaque;
  POINTL pos_{0, 0};
};

// ---- Bitmaps -------------------------------------------------------------

// The program's built-in pictures: bitmap and pointer files in the
// platform's formats, registered by name (found without regard to case).
void RegisterBitmapResource(const std::string& Name, const void* Data, uint32_t Length);
void RegisterPointerResource(const std::string& Name, const void* Data, uint32_t Length);
const std::vector<uint8_t>* FindBitmapResource(std::string_view Name);
const std::vector<uint8_t>* FindPointerResource(std::string_view Name);

// Raised for a picture that cannot be read or a resource that does not exist.
class EInvalidGraphic : public rtl::Exception {
 public:
  using Exception::Exception;
};

// A 32-bit bitmap in a memory presentation space with a canvas on it.
class TBitmap : public TPersistent {
  SPCC_CLASS(TBitmap, TPersistent)

 public:
  TBitmap() = default;
  TBitmap(int32_t Width, int32_t Height) { SetSize(Width, Height); }
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int32_t Width() const { return cx_; }
  int32_t Height() const { return cy_; }
  bool Empty() const { return hbm_ == NULLHANDLE; }
  // A new blank (black) picture of that size; 0 x 0 leaves it empty.
  void SetSize(int32_t Width, int32_t Height);
  void SetWidth(int32_t w) { SetSize(w, cy_); }
  void SetHeight(int32_t h) { SetSize(cx_, h); }
  TCanvas* Canvas();
  HBITMAP Handle() const { return hbm_; }
  // A copy of another bitmap's picture (nil: empty).
  void Assign(TPersistent* Source) override;
  // A picture file in the platform's bitmap format (EInvalidGraphic when it
  // cannot be read); the bytes are kept and written back by SaveToBytes.
  void LoadFromBytes(const void* Data, uint32_t Length);
  // A registered bitmap resource, found without regard to case.
  void LoadFromResourceName(std::string_view Name);
  // The picture as a bitmap file (24 bits per pel, 12-byte header) unless
  // it came from bytes and is unchanged since.
  std::vector<uint8_t> SaveToBytes() const;
  // Draws the picture at (x, y) of the canvas with a raster operation.
  void Draw(TCanvas* Target, int32_t x, int32_t y, int32_t Rop = ROP_SRCCOPY);
  void Clear();

 private:
  void Attach(HBITMAP hbm);
  HDC hdc_ = NULLHANDLE;
  HPS hps_ = NULLHANDLE;
  HBITMAP hbm_ = NULLHANDLE;
  int32_t cx_ = 0, cy_ = 0;
  TCanvas* canvas_ = nullptr;
  std::vector<uint8_t> bytes_;
};

// Pictures of one size drawn by index, each with an optional mask (white
// where transparent).
class TImageList : public TComponent {
  SPCC_CLASS(TImageList, TComponent)

 public:
  ~TImageList() override;
  int Count() const { return static_cast<int>(images_.size()); }
  // Copies of the pictures; returns the index.
  int Add(TBitmap* Image, TBitmap* Mask);
  // A copy with a mask for the colour of its lower-left pixel.
  int AddMasked(TBitmap* Image);
  void Delete(int Index);
  void Clear();
  TBitmap* Image(int Index) const;  // EListError for a bad index
  TBitmap* Mask(int Index) const;
  // The image with its lower-left corner at (x, y): with its mask AND then
  // OR, so transparent pixels keep the canvas.
  void Draw(TCanvas* Canvas, int32_t x, int32_t y, int Index);

 private:
  std::vector<std::pair<TBitmap*, TBitmap*>> images_;
};

// A mouse pointer or icon of the platform (owned unless it is a system pointer).
class TPointer : public TObject {
 public:
  TPointer() = default;
  ~TPointer() override;
  TPointer(const TPointer&) = delete;
  TPointer& operator=(const TPointer&) = delete;
  HPOINTER Handle() const { return hptr_; }
  // A pointer file in the platform's format (EInvalidGraphic when unreadable).
  void LoadFromBytes(const void* Data, uint32_t Length);
  void LoadFromResourceName(std::string_view Name);
  void Release();

 private:
  HPOINTER hptr_ = NULLHANDLE;
};

}  // namespace spcc

#endif
