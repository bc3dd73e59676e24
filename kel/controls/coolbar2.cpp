/*
 * A header-style bar of buttons with pictures, hot tracking and a tiled background picture. Each
 * TCoolSection2 adds picture indexes and a disabled flag to a header section, and TCoolSections2
 * holds them. Their extra fields travel in a separate "rnCoolHeaders" resource block next to the
 * base header's. Mouse moves set the hot section, and a 50 ms timer clears it once the pointer is
 * over another control. Paint walks the sections left to right, giving each its own clip, and
 * DrawCoolSection layers background, picture, text and bevel.
 */
#include "coolbar2.h"

#include "CoolSectionsEditor.h"
#include "CustomHeaderControl.h"

#include <algorithm>
#include <memory>

#include "os2bytes.h"
#include "pmgpi.h"
#include "pmwin.h"
#include "rtl.h"

using namespace spcc;

namespace {
constexpr TColor kGrey = 0x808080;
// Inclusive rectangle -> the canvas's (right and top exclusive).
TRect Outer(const TRect& r) { return Rect(r.Left, r.Bottom, r.Right + 1, r.Top + 1); }
// Intersects two inclusive rectangles; e.g. columns 0..60 and 50..100 give 50..60, and false means
// they share nothing.
bool Intersect(const TRect& a, const TRect& b, TRect& out) {
  out = Rect(std::max(a.Left, b.Left), std::max(a.Bottom, b.Bottom), std::min(a.Right, b.Right),
             std::min(a.Top, b.Top));
  return out.Left <= out.Right && out.Bottom <= out.Top;
}
// Drops the clip region left by an earlier call, then clips to the inclusive rectangle turned into
// the canvas's exclusive form.
void ClipTo(TCanvas* c, const TRect& inclusive) {
  GpiSetClipRegion(c->Handle(), NULLHANDLE, nullptr);
  c->SetClipRect(Outer(inclusive));
}
}  // namespace

// ---- Section ---------------------------------------------------------------

SPCC_DEFINE_CLASS(TCoolSection2) {}

// Sections can't be resized by dragging and start 60 wide with alignment 2, the layout in
// DrawCoolSection that stacks picture and text.
TCoolSection2::TCoolSection2() {
  SetAllowSize(false);
  SetWidth(60);
  SetAlignment(2);
}

// Base fields come first; the picture indexes and disabled flag are copied only from another
// TCoolSection2, and copying from itself is skipped.
void TCoolSection2::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* s = dynamic_cast<TCoolSection2*>(Source);
  if (!s || s == this) return;
  image_ = s->image_;
  hotImage_ = s->hotImage_;
  disabledImage_ = s->disabledImage_;
  disabled_ = s->disabled_;
}

// Shared by the three picture setters: a change is reported only when the index actually differs.
void TCoolSection2::SetPictureIndex(int32_t& Field, int32_t Value) {
  if (Field == Value) return;
  Field = Value;
  ReportChanged(false);
}

void TCoolSection2::SetImage(int32_t Value) { SetPictureIndex(image_, Value); }
void TCoolSection2::SetHotImage(int32_t Value) { SetPictureIndex(hotImage_, Value); }
void TCoolSection2::SetDisabledImage(int32_t Value) { SetPictureIndex(disabledImage_, Value); }

void TCoolSection2::SetDisabled(bool Value) {
  if (disabled_ == Value) return;
  disabled_ = Value;
  ReportChanged(false);
}

TCoolBar2* TCoolSection2::CoolBar() const { return dynamic_cast<TCoolBar2*>(OwnerHeader()); }

// ---- Collection --------------------------------------------------------------

SPCC_DEFINE_CLASS(TCoolSections2) {}

void TCoolSections2::SetupComponent() {
  inherited::SetupComponent();
  SetName("CoolSections");
  SetItemClass(&TCoolSection2::StaticClass());
}

// Throws when the collection item is not a TCoolSection2 rather than hand back the wrong type.
TCoolSection2* TCoolSections2::Items(int Index) const {
  TCollectionItem* item = TCollection::Items(Index);
  auto* s = dynamic_cast<TCoolSection2*>(item);
  if (!s) throw rtl::Exception("Invalid class typecast");
  return s;
}

// The static cast rests on the item class set in SetupComponent.
TCoolSection2* TCoolSections2::Add() { return static_cast<TCoolSection2*>(TCollection::Add()); }

TCoolBar2* TCoolSections2::CoolBar() const { return dynamic_cast<TCoolBar2*>(OwnerHeader()); }

// ---- The "rnCoolHeaders" block --------------------------------------------------

std::vector<TCoolRecord> DecodeCoolHeadersBlock(const void* Data, uint32_t DataLen) {
  std::vector<TCoolRecord> out;
  // Layout: a 32-bit count, then for each record three 32-bit picture indexes and one byte,
  // nonzero meaning disabled.
  os2bytes::Cursor c(Data, DataLen);
  auto count = c.U32();
  // The count is not trusted: only records that the length wholly holds are
  // read.
  for (uint32_t i = 0; i < count && c.Left() > 0; ++i) {
    TCoolRecord r;
    r.Image = c.I32();
    r.HotImage = c.I32();
    r.DisabledImage = c.I32();
    r.Disabled = c.U8() != 0;
    // A record cut short by the end of the data fails the cursor and is dropped, and nothing after
    // it is read.
    if (!c) break;
    out.push_back(r);
  }
  return out;
}

// Writes the layout DecodeCoolHeadersBlock reads: the count, then each section's three indexes and
// its disabled byte, in collection order.
std::vector<uint8_t> EncodeCoolHeadersBlock(const TCoolSections2& Sections) {
  os2bytes::ByteWriter out;
  out.I32(Sections.Count());
  for (int i = 0; i < Sections.Count(); ++i) {
    const TCoolSection2* s = Sections.Items(i);
    out.I32(s->Image());
    out.I32(s->HotImage());
    out.I32(s->DisabledImage());
    out.U8(s->Disabled() ? 1 : 0);
  }
  return out.Release();
}

void ApplyCoolRecords(TCoolSections2& Sections, const std::vector<TCoolRecord>& Records) {
  // More records than sections (or a block read before "rnHeaders") would
  // ask for sections that do not exist: the rest is left unread.
  size_t n = std::min(Records.size(), static_cast<size_t>(Sections.Count()));
  // Records pair with sections by position; each setter reports a change only when its value
  // differs.
  for (size_t i = 0; i < n; ++i) {
    TCoolSection2* s = Sections.Items(static_cast<int>(i));
    const TCoolRecord& r = Records[i];
    s->SetImage(r.Image);
    s->SetHotImage(r.HotImage);
    s->SetDisabledImage(r.DisabledImage);
    s->SetDisabled(r.Disabled);
  }
}

// ---- The bar -------------------------------------------------------------------

SPCC_DEFINE_CLASS(TCoolBar2) {
  b.Binary(
      "BackgroundBitmap",
      [](const TCoolBar2& c) { return c.BackgroundBitmap() ? c.BackgroundBitmap()->SaveToBytes() : std::vector<uint8_t>{}; },
      [](TCoolBar2& c, const std::vector<uint8_t>& bytes) {
        // An empty byte block stands for no background bitmap.
        if (bytes.empty()) {
          c.SetBackgroundBitmap(nullptr);
          return;
        }
        TBitmap b;
        b.LoadFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // The setter copies b into a bitmap of its own, so the local can go out of scope.
        c.SetBackgroundBitmap(&b);
      });
  b.Integer("BackgroundOffset", &TCoolBar2::BackgroundOffset, &TCoolBar2::SetBackgroundOffset).Default(0);
  b.Component<TImageList>("Images", &TCoolBar2::Images, &TCoolBar2::SetImages);
  b.Boolean("Flat", &TCoolBar2::Flat, &TCoolBar2::SetFlat).Default(true);
  // The default matches the value SetupComponent gives hotColor_.
  b.Integer("HotColor", &TCoolBar2::HotColor, &TCoolBar2::SetHotColor)
      .Default(int32_t(0x0000FF))
      .NamedValues(ColorIdents());
  b.Boolean("ShowText", &TCoolBar2::ShowText, &TCoolBar2::SetShowText).Default(false);
  b.Boolean("ShowImages", &TCoolBar2::ShowImages, &TCoolBar2::SetShowImages).Default(false);
  b.Event("OnDrawSection", &TCoolBar2::OnDrawSection);
}

TCoolBar2::~TCoolBar2() {
  FreeAndNil(background_);
  hot_ = nullptr;
  // timer_ is nil here if the timer was freed first, because Notification clears it.
  if (timer_) timer_->Stop();
}

void TCoolBar2::SetupComponent() {
  inherited::SetupComponent();
  background_ = nullptr;
  flat_ = true;
  timer_ = Create<TTimer>(this);
  timer_->SetInterval(50);
  timer_->OnTimer = TNotifyEvent(this, &TCoolBar2::HotTrackTimer);
  // Lets Notification clear timer_ if the timer is freed.
  FreeNotification(timer_);
  SetName("CoolBar");
  sectionsClass_ = &TCoolSections2::StaticClass();
  hotColor_ = 0x0000FF;
}

void TCoolBar2::SetBackgroundBitmap(TBitmap* Value) {
  FreeAndNil(background_);
  if (Value) {
    background_ = new TBitmap;
    background_->Assign(Value);
  }
  Invalidate();
}

void TCoolBar2::SetBackgroundOffset(int32_t Value) {
  backgroundOffset_ = Value;
  Invalidate();
}

void TCoolBar2::SetImages(TImageList* Value) {
  // Moves the free notification to the new list, so Notification clears images_ when that list is
  // freed.
  if (images_ && images_ != Value) images_->RemoveFreeNotification(this);
  if (Value) Value->FreeNotification(this);
  images_ = Value;
  Invalidate();
}

void TCoolBar2::SetFlat(bool Value) {
  flat_ = Value;
  Invalidate();
}

void TCoolBar2::SetShowText(bool Value) {
  showText_ = Value;
  Invalidate();
}

void TCoolBar2::SetShowImages(bool Value) {
  showImages_ = Value;
  Invalidate();
}

void TCoolBar2::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == images_) images_ = nullptr;
  if (AComponent == timer_) timer_ = nullptr;
}

void TCoolBar2::SetHot(TCoolSection2* Value) {
  if (Value == hot_) return;
  hot_ = Value;
  // The hint follows the hot section; with no hot section it is an empty string.
  hint_ = hot_ ? hot_->Hint() : ShortString();
}

void TCoolBar2::SectionGone(TBaseHeaderSection* Section) {
  // hot_ is cleared before the base forgets the section, so the bar never keeps a pointer to a
  // section that is gone.
  if (Section && Section == hot_) SetHot(nullptr);
  inherited::SectionGone(Section);
}

void TCoolBar2::ForgetLostSections() {
  // Same rule for sections the collection no longer holds.
  if (hot_ && !Holds(hot_)) SetHot(nullptr);
  inherited::ForgetLostSections();
}

void TCoolBar2::ReadSCUResource(const ShortString& ResName, const void* Data, uint32_t DataLen) {
  // Only the cool fields come from this block; the sections themselves come from the base header's
  // block.
  if (ResName == "rnCoolHeaders") {
    ApplyCoolRecords(*Sections(), DecodeCoolHeadersBlock(Data, DataLen));
    return;
  }
  inherited::ReadSCUResource(ResName, Data, DataLen);
}

bool TCoolBar2::WriteSCUResource(TResourceStream& Stream) {
  if (!inherited::WriteSCUResource(Stream)) return false;
  // Without sections there is nothing extra to store, and the base write's result stands.
  if (!SectionsCreated() || Sections()->Count() == 0) return true;
  std::vector<uint8_t> block = EncodeCoolHeadersBlock(*Sections());
  return Stream.NewResourceEntry("rnCoolHeaders", block.data(), static_cast<uint32_t>(block.size()));
}

// ---- Input -----------------------------------------------------------------------

void TCoolBar2::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // TControl's handler is called here, not the header's, so a press on a disabled or non-clickable
  // section never reaches the header.
  TControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  TBaseHeaderSection* edge = nullptr;
  if (EdgeZone(X, edge)) {
    // The header control's press handling starts sizing (and fires
    // OnMouseDown a second time).
    inherited::MouseDown(Button, Shift, X, Y);
    return;
  }
  // In design mode only edge sizing gets through.
  if (Designing()) return;
  TCoolSection2* s = SectionFromPoint(X, Y);
  if (s && s->AllowClick() && !s->Disabled()) inherited::MouseDown(Button, Shift, X, Y);
}

void TCoolBar2::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (timer_) timer_->Stop();
  TCoolSection2* old = hot_;
  TCoolSection2* s = SectionFromPoint(X, Y);
  // A disabled section never becomes hot.
  SetHot(s && !s->Disabled() ? s : nullptr);
  TCoolSection2* now = hot_;
  inherited::MouseMove(Shift, X, Y);
  if (old != now) {
    // The handlers above may have freed either: repaint only what is still
    // there. Without the flat style the bevel stays: only the insides change.
    if (old && Holds(old)) RepaintSection(old, !flat_);
    if (hot_ && hot_ == now) RepaintSection(hot_, !flat_);
  }
  // Only the flat style tracks leaving: the timer checks every 50 ms whether the pointer is still
  // over the bar.
  if (flat_ && timer_) timer_->Start();
}

void TCoolBar2::HotTrackTimer(TObject*) {
  if (timer_) timer_->Stop();
  POINTL p{};
  WinQueryPointerPos(HWND_DESKTOP, &p);
  TControl* under = Screen ? Screen->ControlAtPos(TPoint{p.x, p.y}) : nullptr;
  // The pointer is elsewhere: the hot section is cleared and repainted, and the timer stays
  // stopped until the next MouseMove.
  if (under != this) {
    TCoolSection2* old = hot_;
    SetHot(nullptr);
    if (old) RepaintSection(old, !flat_);
    return;
  }
  if (timer_) timer_->Start();
}

void TCoolBar2::MouseDblClick(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button != mbLeft) {
    inherited::MouseDblClick(Button, Shift, X, Y);
    return;
  }
  TCoolSection2* s = SectionFromPoint(X, Y);
  if (s && s->AllowClick() && !s->Disabled()) inherited::MouseDblClick(Button, Shift, X, Y);
}

// ---- Painting ---------------------------------------------------------------------

void TCoolBar2::InvalidateSection(TBaseHeaderSection* Section) { RepaintSection(Section, false); }

// A section spans Width + 1 columns, hence the exclusive right of left + Width + 1. InsideOnly
// trims twice the bevel width on each side so the frame is left alone, and Update paints at once.
void TCoolBar2::RepaintSection(TBaseHeaderSection* Section, bool InsideOnly) {
  if (!Section || !Holds(Section)) return;
  int32_t left = Section->Left();
  TRect r = Rect(left, 0, left + Section->Width() + 1, ClientHeight());
  if (InsideOnly) {
    int32_t d = 2 * BevelWidth();
    r = Rect(r.Left + d, r.Bottom + d, r.Right - d, r.Top - d);
  }
  InvalidateRect(r);
  Update();
}

// Tiles background_ over the inclusive R, shifted by dx and dy, wrapping source coordinates. E.g.
// a 16-wide picture with R.Left 20 and dx 0 starts at source column 4 with a 12-wide strip, and
// whole tiles follow.
void TCoolBar2::DrawBackground(const TRect& R, int32_t dx, int32_t dy) {
  TCanvas* c = Canvas();
  if (!c || R.Left > R.Right || R.Bottom > R.Top) return;
  // An empty picture tiles nothing: it would never advance.
  if (!background_ || background_->Width() <= 0 || background_->Height() <= 0) {
    c->FillRect(Outer(R), Color());
    return;
  }
  const int32_t bw = background_->Width(), bh = background_->Height();
  TCanvas* src = background_->Canvas();
  for (int32_t y = R.Bottom; y <= R.Top;) {
    int32_t sy = (y - dy) % bh;
    // The C++ remainder keeps the sign: x - dy or x - dx of -1 with a size of 16 gives -1,
    // corrected to 15.
    if (sy < 0) sy += bh;
    int32_t h = std::min(bh - sy, R.Top - y + 1);
    for (int32_t x = R.Left; x <= R.Right;) {
      int32_t sx = (x - dx) % bw;
      if (sx < 0) sx += bw;
      int32_t w = std::min(bw - sx, R.Right - x + 1);
      c->BitBlt(src, Rect(x, y, x + w, y + h), Rect(sx, sy, sx + w, sy + h), ROP_SRCCOPY);
      x += w;
    }
    y += h;
  }
}

// An index outside the list gives false. On success Image is a new copy the caller frees, and Mask
// is a copy or nil.
bool TCoolBar2::CopyPicture(int32_t Index, TBitmap*& Image, TBitmap*& Mask) const {
  Image = Mask = nullptr;
  if (Index < 0 || Index >= images_->Count()) return false;
  Image = new TBitmap;
  Image->Assign(images_->Image(Index));
  if (TBitmap* m = images_->Mask(Index)) {
    Mask = new TBitmap;
    Mask->Assign(m);
  }
  // An empty copy is no picture; an empty mask is no mask.
  if (Mask && Mask->Empty()) FreeAndNil(Mask);
  if (Image->Empty()) {
    FreeAndNil(Image);
    FreeAndNil(Mask);
    return false;
  }
  return true;
}

void TCoolBar2::DrawCoolSection(TCoolSection2* S, const TRect& R, bool Pressed, bool Hot, bool Enabled) {
  TCanvas* c = Canvas();
  if (!c) return;
  std::string_view text = S->Text().view();
  const bool showText = !text.empty() && showText_;
  int32_t tw = 0, th = 0;
  if (showText) {
    tw = c->TextWidth(text);
    th = c->TextHeight(text);
  }

  // The picture: copies of image and mask, freed after drawing.
  TBitmap* img = nullptr;
  TBitmap* mask = nullptr;
  // Disabled uses DisabledImage or a greyed copy of Image, and hot uses HotImage. Whenever that
  // yields no picture, Image itself is used.
  if (images_ && showImages_ && images_->Count() > 0) {
    if (!Enabled) {
      if (S->DisabledImage() >= 0) {
        CopyPicture(S->DisabledImage(), img, mask);
      } else if (CopyPicture(S->Image(), img, mask) && mask) {
        // Greyed: every pixel with x + y even within the mask goes black.
        for (int32_t y = 0; y < mask->Height(); ++y)
          for (int32_t x = 0; x < mask->Width(); ++x)
            if ((x + y) % 2 == 0) {
              mask->Canvas()->SetPixel(x, y, 0x000000);
              if (x < img->Width() && y < img->Height()) img->Canvas()->SetPixel(x, y, 0x000000);
            }
      }
    } else if (Hot) {
      CopyPicture(S->HotImage(), img, mask);
    }
    if (!img) CopyPicture(S->Image(), img, mask);
  }
  // Taking ownership frees both copies however the method leaves.
  std::unique_ptr<TBitmap> imgOwner(img), maskOwner(mask);
  const int32_t pw = img ? img->Width() : 0, ph = img ? img->Height() : 0;

  int32_t cw = tw, ch = th;
  const int32_t align = S->Alignment();
  // Alignment 2 stacks picture and text, adding the picture's height plus a 3-pixel gap to the
  // content height; other alignments set them side by side and add to the width.
  if (img) {
    if (align == 2)
      ch += ph + (showText ? 3 : 0);
    else
      cw += pw + (showText ? 3 : 0);
  }
  // With R 0..60 and text 30 wide, alignment 2 gives x = (60 - 30) / 2 = 15. Alignment 0 with a
  // 16-wide picture gives cw = 30 + 16 + 3 = 49, so x = 5.
  int32_t x;
  if (align == 0)
    x = R.Left + (R.Right - R.Left - cw) / 2;
  else if (align == 1)
    x = R.Left + (R.Right - R.Left - cw) / 2 + pw;
  else
    x = R.Left + (R.Right - R.Left - tw) / 2;
  // Keeps the content at least 3 pixels inside the left and bottom edges.
  x = std::max(x, R.Left + 3);
  int32_t y = std::max(R.Bottom + (R.Top - R.Bottom - ch) / 2, R.Bottom + 3);

  // The bevel shows when the bar is not flat or the enabled section is hot; the background then
  // stays BevelWidth + 1 inside the frame.
  const bool bevel = !flat_ || (Hot && Enabled);
  TRect b = R;
  if (bevel) {
    int32_t d = BevelWidth() + 1;
    b = Rect(R.Left + d, R.Bottom + d, R.Right - d, R.Top - d);
  }
  // The pattern moves one pixel right and down with the pressed button.
  DrawBackground(b, Pressed ? 1 : 0, Pressed ? -1 : 0);

  if (img) {
    c->Pen.Color = clBlack;
    int32_t px, py;
    // Alignment 0 puts the picture after the text and 1 before it. Alignment 2 centres it on its
    // own width and moves it th (plus the 3-pixel gap) from the text's y.
    if (align == 0) {
      px = x + tw + 2;
      py = y;
    } else if (align == 1) {
      px = x - 3 - pw;
      py = y;
    } else {
      px = std::max(R.Left + (R.Right - R.Left - pw) / 2, R.Left + 3);
      py = y;
      if (Pressed) {
        ++px;
        --py;
      }
      if (showText) py += 3;
      py += th;
    }
    // The mask is ANDed in, then the picture ORed over it; without a mask the picture is copied
    // opaquely.
    if (mask) {
      int32_t mw = mask->Width(), mh = mask->Height();
      c->BitBlt(mask->Canvas(), Rect(px, py, px + mw, py + mh), Rect(0, 0, mw, mh), ROP_SRCAND, BBO_IGNORE);
      c->BitBlt(img->Canvas(), Rect(px, py, px + pw, py + ph), Rect(0, 0, pw, ph), ROP_SRCPAINT, BBO_IGNORE);
    } else {
      c->BitBlt(img->Canvas(), Rect(px, py, px + pw, py + ph), Rect(0, 0, pw, ph), ROP_SRCCOPY, BBO_IGNORE);
    }
  }

  if (showText) {
    c->SetBrushMode(bmTransparent);
    // Grey when disabled, hotColor_ when hot, otherwise the bar's pen colour.
    c->Pen.Color = !Enabled ? kGrey : Hot ? hotColor_ : PenColor();
    if (Pressed)
      c->TextOut(x + 1, y - 1, text);
    else
      c->TextOut(x, y, text);
    c->SetBrushMode(bmOpaque);
  }

  if (bevel) {
    c->Pen.Color = clBlack;
    c->Rectangle(Outer(R));
    DrawSectionBevel(c, Rect(R.Left + 1, R.Bottom + 1, R.Right - 1, R.Top - 1), BevelWidth(), Pressed);
    if (BevelWidth() > 1) c->Pen.Color = PenColor();
  }
}

// Each section and the gap after it is painted only where it meets the update rectangle, each
// under its own clip.
void TCoolBar2::Paint(const TRect& rec) {
  TCanvas* c = Canvas();
  if (!c) return;
  const int32_t W = ClientWidth(), H = ClientHeight();
  // The update rectangle, inclusive.
  const TRect u = Rect(rec.Left, rec.Bottom, rec.Right - 1, rec.Top - 1);
  ClipTo(c, u);
  c->Pen.Color = kGrey;
  c->Line(0, 0, W - 1, 0);

  TRect r = Rect(0, 1, W - 1, H - 1);  // the bottom row stays the grey line
  TRect v;
  if (SectionsCreated()) {
    TCoolSections2* all = Sections();
    for (int i = 0; i < all->Count(); ++i) {
      TCoolSection2* s = all->Items(i);
      r.Right = std::min(r.Left + s->Width(), W - 1);  // Width + 1 columns
      bool pressed = s == inherited::PressedSection();
      bool hot = s == hot_;
      bool enabled = !s->Disabled();
      if (Intersect(r, u, v)) {
        ClipTo(c, v);
        TRect rr = r;
        // Style 1 with an OnDrawSection handler lets the handler paint; every other section is
        // drawn by DrawCoolSection.
        if (s->Style() == 1 && OnDrawSection.Assigned())
          OnDrawSection(this, s, rr, pressed, hot, enabled);
        else
          DrawCoolSection(s, rr, pressed, hot, enabled);
      }
      // The Spacing() columns after a section show background. With Width 60 and Spacing 2, the
      // section covers 0..60, the gap 61..62, and the next section starts at 63.
      TRect g = r;
      g.Left = r.Right + 1;
      g.Right = g.Left + Spacing() - 1;
      if (Intersect(g, u, v)) {
        ClipTo(c, v);
        DrawBackground(g, 0, 0);
      }
      r.Left += s->Width() + Spacing() + 1;
    }
  }
  // The rest of the bar past the last section gets the background too.
  r.Right = W - 1;
  if (Intersect(r, u, v)) {
    v.Right += 1;
    ClipTo(c, v);
    DrawBackground(r, 0, 0);
  }
  // Removes the last clip so later drawing on the canvas is not held to it.
  GpiSetClipRegion(c->Handle(), NULLHANDLE, nullptr);
}

// ---- Registration --------------------------------------------------------------------

std::vector<uint8_t> CoolBarPaletteBitmap() {
  // Three buttons on a bar, the middle one raised.
  return PaletteBitmap([](int x, int y) -> uint8_t {
    if (y < 6 || y > 17) return 7;           // silver around the bar
    if (y == 6) return 8;                    // the bar's grey bottom line
    // Buttons are 8 columns wide; button 1, the middle one, gets the raised edges.
    int button = x / 8, bx = x % 8;
    if (bx == 0 || bx == 7 || y == 7 || y == 17) return button == 1 ? (bx == 0 || y == 17 ? 15 : 8) : 7;
    if (bx >= 2 && bx <= 5 && y >= 10 && y <= 14) return button == 1 ? 9 : 2;  // the pictures
    return 7;
  });
}

// Registers the class, its palette picture under the class name, and the sections editor.
void RegisterCoolBar2() {
  RegisterClasses<TCoolBar2>();
  std::vector<uint8_t> picture = CoolBarPaletteBitmap();
  RegisterBitmapResource("TCoolBar2", picture.data(), static_cast<uint32_t>(picture.size()));
  RegisterCoolSectionsEditor();
}

// Runs RegisterCoolBar2 under the unit name "coolbar2".
static rtl::UnitRegistrar unitRegistrar("coolbar2", [] { RegisterCoolBar2(); });
