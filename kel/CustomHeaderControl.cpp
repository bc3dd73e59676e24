#include "CustomHeaderControl.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "pmgpi.h"
#include "rtl.h"

using namespace spcc;

namespace {
constexpr TColor kLight = 0xFFFFFF, kDark = 0x808080;
// Inclusive rectangle -> the canvas's (right and top exclusive).
TRect Outer(const TRect& r) { return Rect(r.Left, r.Bottom, r.Right + 1, r.Top + 1); }
HPOINTER PointerOf(TCursor c) {
  // The class library has no number for the horizontal sizing pointer.
  if (c == crHeaderSize) return WinQuerySysPointer(HWND_DESKTOP, SPTR_SIZEWE, FALSE);
  return Screen->CursorHandle(c);
}
}  // namespace

// ---- Section ---------------------------------------------------------------

SPCC_DEFINE_CLASS(TCustomHeaderSection) {}

TCustomHeaderSection::~TCustomHeaderSection() {
  if (TCustomHeaderControl* c = HeaderControl()) c->SectionGone(this);
}

TCustomHeaderControl* TCustomHeaderSection::HeaderControl() const {
  auto* s = dynamic_cast<TCustomHeaderSections*>(Collection());
  return s ? s->HeaderControl() : nullptr;
}

void TCustomHeaderSection::SetText(const ShortString& Value) {
  if (hasText_ && text_ == Value) return;
  text_ = Value;
  hasText_ = true;
  Changed(false);
}

void TCustomHeaderSection::SetWidth(int32_t Value) {
  if (Value < minWidth_) Value = minWidth_;
  if (Value > maxWidth_) Value = maxWidth_;
  if (Value == width_) return;
  width_ = Value;
  Changed(true);  // the sections after it move
}

void TCustomHeaderSection::SetMinWidth(int32_t Value) {
  if (Value < 0) Value = 0;
  if (Value > maxWidth_) Value = maxWidth_;
  minWidth_ = Value;
  SetWidth(width_);
}

void TCustomHeaderSection::SetMaxWidth(int32_t Value) {
  if (Value > 10000) Value = 10000;
  if (Value < minWidth_) Value = minWidth_;
  maxWidth_ = Value;
  SetWidth(width_);
}

void TCustomHeaderSection::SetAlignment(int32_t Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  Changed(false);
}

void TCustomHeaderSection::SetStyle(int32_t Value) {
  if (Value == style_) return;
  style_ = Value;
  Changed(false);
}

int32_t TCustomHeaderSection::Left() const {
  TCollection* c = Collection();
  if (!c) return 0;
  TCustomHeaderControl* hc = HeaderControl();
  int32_t spacing = hc ? hc->Spacing() : 0;
  int32_t x = 0;
  for (int i = 0; i < c->Count(); ++i) {
    auto* s = static_cast<TCustomHeaderSection*>(c->Items(i));
    if (s == this) break;
    x += s->width_ + spacing;
  }
  return x;
}

void TCustomHeaderSection::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TCustomHeaderSection*>(Source);
  if (!s || s == this) return;
  minWidth_ = s->minWidth_;
  maxWidth_ = s->maxWidth_;
  alignment_ = s->alignment_;
  style_ = s->style_;
  allowClick_ = s->allowClick_;
  allowSize_ = s->allowSize_;
  SetWidth(s->width_);
  SetText(s->text_);
}

// ---- Collection --------------------------------------------------------------

SPCC_DEFINE_CLASS(TCustomHeaderSections) {}

void TCustomHeaderSections::SetupComponent() {
  inherited::SetupComponent();
  SetName("HeaderSections");
  SetItemClass(&TCustomHeaderSection::StaticClass());
  control_ = dynamic_cast<TCustomHeaderControl*>(Owner());
}

TCustomHeaderSection* TCustomHeaderSections::Items(int Index) const {
  return static_cast<TCustomHeaderSection*>(TCollection::Items(Index));
}

TCustomHeaderSection* TCustomHeaderSections::Add() {
  return static_cast<TCustomHeaderSection*>(TCollection::Add());
}

void TCustomHeaderSections::Update(TCollectionItem* Item) {
  if (!control_) return;
  if (Item) {
    control_->InvalidateSection(static_cast<TCustomHeaderSection*>(Item));
  } else {
    control_->ForgetLostSections();
    control_->Invalidate();
  }
}

// ---- The "rnHeaders" block -----------------------------------------------------

namespace {
class TBlockCursor {
 public:
  TBlockCursor(const void* d, uint32_t n) : p_(static_cast<const uint8_t*>(d)), n_(d ? n : 0) {}
  bool Has(uint32_t k) const { return n_ - pos_ >= k; }
  uint8_t Byte() { return p_[pos_++]; }
  int32_t Int() {
    uint32_t v = uint32_t(p_[pos_]) | uint32_t(p_[pos_ + 1]) << 8 | uint32_t(p_[pos_ + 2]) << 16 |
                 uint32_t(p_[pos_ + 3]) << 24;
    pos_ += 4;
    return static_cast<int32_t>(v);
  }
  std::string Bytes(uint32_t k) {
    std::string s(reinterpret_cast<const char*>(p_ + pos_), k);
    pos_ += k;
    return s;
  }

 private:
  const uint8_t* p_;
  uint32_t n_;
  uint32_t pos_ = 0;
};

void PutInt(std::vector<uint8_t>& out, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
}  // namespace

std::vector<THeaderRecord> DecodeHeadersBlock(const void* Data, uint32_t DataLen) {
  std::vector<THeaderRecord> out;
  TBlockCursor c(Data, DataLen);
  if (!c.Has(4)) return out;
  auto count = static_cast<uint32_t>(c.Int());
  // The count is not trusted: every record is checked against the length.
  for (uint32_t i = 0; i < count && c.Has(1); ++i) {
    uint8_t len = c.Byte();
    if (!c.Has(uint32_t(len) + 22)) break;
    THeaderRecord r;
    r.Text = c.Bytes(len);
    r.Style = c.Int();
    r.Width = c.Int();
    r.MinWidth = c.Int();
    r.MaxWidth = c.Int();
    r.AllowClick = c.Byte() != 0;
    r.AllowSize = c.Byte() != 0;
    r.Alignment = c.Int();
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<uint8_t> EncodeHeadersBlock(const TCustomHeaderSections& Sections) {
  std::vector<uint8_t> out;
  PutInt(out, Sections.Count());
  for (int i = 0; i < Sections.Count(); ++i) {
    const TCustomHeaderSection* s = Sections.Items(i);
    const std::string& t = s->Text().str();
    out.push_back(static_cast<uint8_t>(t.size()));
    out.insert(out.end(), t.begin(), t.end());
    PutInt(out, s->Style());
    PutInt(out, s->Width());
    PutInt(out, s->MinWidth());
    PutInt(out, s->MaxWidth());
    out.push_back(s->AllowClick() ? 1 : 0);
    out.push_back(s->AllowSize() ? 1 : 0);
    PutInt(out, s->Alignment());
  }
  return out;
}

void LoadHeaderRecords(TCustomHeaderSections& Sections, const std::vector<THeaderRecord>& Records) {
  Sections.Clear();
  for (const THeaderRecord& r : Records) {
    TCustomHeaderSection* s = Sections.Add();
    s->SetText(r.Text);
    s->SetStyle(r.Style);
    s->SetAlignment(r.Alignment);
    s->SetWidth(r.Width);  // clamped to the defaults' limits before the stored ones arrive
    s->SetMinWidth(r.MinWidth);
    s->SetMaxWidth(r.MaxWidth);
    s->SetAllowClick(r.AllowClick);
    s->SetAllowSize(r.AllowSize);
  }
}

// ---- Control -------------------------------------------------------------------

SPCC_DEFINE_CLASS(TCustomHeaderControl) {
  b.Integer("BevelWidth", &TCustomHeaderControl::BevelWidth, &TCustomHeaderControl::SetBevelWidth).Default(1);
  b.Integer("Spacing", &TCustomHeaderControl::Spacing, &TCustomHeaderControl::SetSpacing).Default(0);
  b.Event("OnSectionClick", &TCustomHeaderControl::OnSectionClick);
  b.Event("OnDrawSection", &TCustomHeaderControl::OnDrawSection);
  b.Event("OnSectionResize", &TCustomHeaderControl::OnSectionResize);
  b.Event("OnSectionTrack", &TCustomHeaderControl::OnSectionTrack);
}

TCustomHeaderControl::~TCustomHeaderControl() {
  TCustomHeaderSections* s = sections_;
  sections_ = nullptr;
  pressed_ = clicked_ = sizing_ = nullptr;
  delete s;
}

void TCustomHeaderControl::SetupComponent() {
  inherited::SetupComponent();
  SetAlign(alTop);
  SetColor(TColor(0x8000001A));
  SetName("HeaderControl");
  sectionsClass_ = &TCustomHeaderSections::StaticClass();
  SetHeight(50);
  spacing_ = 0;
  trackState_ = 2;
  bevelWidth_ = 1;
  sizingPointer_ = 0;
}

TCustomHeaderSections* TCustomHeaderControl::Sections() {
  if (!sections_) {
    TComponent* c = sectionsClass_->Create(this);
    sections_ = dynamic_cast<TCustomHeaderSections*>(c);
    if (!sections_) {
      delete c;
      throw EClassNotFound("HeaderSections");
    }
  }
  return sections_;
}

void TCustomHeaderControl::SetSections(TCustomHeaderSections* Value) { Sections()->Assign(Value); }

void TCustomHeaderControl::SetBevelWidth(int32_t Value) {
  bevelWidth_ = std::clamp(Value, 1, 20);
  Invalidate();
}

void TCustomHeaderControl::SetSpacing(int32_t Value) {
  spacing_ = std::max(Value, 0);
  Invalidate();
}

void TCustomHeaderControl::SectionGone(TCustomHeaderSection* Section) {
  if (pressed_ == Section) pressed_ = nullptr;
  if (clicked_ == Section) clicked_ = nullptr;
  if (sizing_ == Section) {
    sizing_ = nullptr;
    if (trackState_ != 2) {
      // The drag loses its section: end it without a width.
      DrawTrackLine();
      trackState_ = 2;
      if (MouseCapture()) SetMouseCapture(false);
      SetCursor(0);
    }
  }
}

void TCustomHeaderControl::ForgetLostSections() {
  // Compares pointers only: a lost section may already be freed.
  auto in = [this](TCustomHeaderSection* s) {
    if (!sections_) return false;
    for (int i = 0; i < sections_->Count(); ++i)
      if (sections_->TCollection::Items(i) == s) return true;
    return false;
  };
  if (pressed_ && !in(pressed_)) pressed_ = nullptr;
  if (clicked_ && !in(clicked_)) clicked_ = nullptr;
  if (sizing_ && !in(sizing_)) SectionGone(sizing_);
}

void TCustomHeaderControl::ReadSCUResource(const ShortString& ResName, const void* Data, uint32_t DataLen) {
  if (ResName == "rnHeaders") {
    LoadHeaderRecords(*Sections(), DecodeHeadersBlock(Data, DataLen));
    return;
  }
  inherited::ReadSCUResource(ResName, Data, DataLen);
}

bool TCustomHeaderControl::WriteSCUResource(TResourceStream& Stream) {
  if (!inherited::WriteSCUResource(Stream)) return false;
  if (!sections_ || sections_->Count() == 0) return true;
  std::vector<uint8_t> block = EncodeHeadersBlock(*sections_);
  return Stream.NewResourceEntry("rnHeaders", block.data(), static_cast<uint32_t>(block.size()));
}

// ---- Geometry and input ----------------------------------------------------------

TCustomHeaderSection* TCustomHeaderControl::SectionFromPoint(int32_t X, int32_t Y) {
  if (!sections_) return nullptr;
  if (!(1 < Y && Y < Height() - 1)) return nullptr;
  for (int i = 0; i < sections_->Count(); ++i) {
    TCustomHeaderSection* s = sections_->Items(i);
    if (s->Left() + 1 < X && X < s->Right() - 1) return s;
  }
  return nullptr;
}

bool TCustomHeaderControl::EdgeZone(int32_t X, TCustomHeaderSection*& Section) {
  if (!sections_) return false;
  for (int i = 0; i < sections_->Count(); ++i) {
    TCustomHeaderSection* s = sections_->Items(i);
    int32_t r = s->Right();
    if (s->AllowSize() && r - 2 < X && X < r + 2) {
      Section = s;
      return true;
    }
  }
  return false;
}

void TCustomHeaderControl::InvalidateSection(TCustomHeaderSection* Section) {
  if (!sections_ || !Section) return;
  int32_t left = 0;
  for (int i = 0; i < sections_->Count(); ++i) {
    TCustomHeaderSection* s = sections_->Items(i);
    if (s == Section) break;
    left += s->Width() + spacing_;
  }
  InvalidateRect(Rect(left, 0, left + Section->Width(), ClientHeight()));
  Update();
}

void TCustomHeaderControl::DrawTrackLine() {
  // During painting (and in the tests) the current canvas; else the window's.
  if (TCanvas* c = Canvas()) {
    c->Pen.Color = clBlack;
    c->Pen.Mode = pmNot;
    c->Line(sizingX_, 0, sizingX_, Height());
    c->Pen.Mode = pmCopy;
    return;
  }
  if (!HandleAllocated()) return;
  HPS hps = WinGetPS(Handle());
  TCanvas c(hps);
  c.Pen.Color = clBlack;
  c.Pen.Mode = pmNot;
  c.Line(sizingX_, 0, sizingX_, Height());
  c.Pen.Mode = pmCopy;
  WinReleasePS(hps);
}

void TCustomHeaderControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  TCustomHeaderSection* edge = nullptr;
  if (EdgeZone(X, edge)) {
    SetCursor(crHeaderSize);
    sizingPointer_ = crHeaderSize;
    SetMouseResult(reinterpret_cast<MRESULT>(1));
    sizing_ = edge;
    sizingX_ = edge->Right();
    DrawTrackLine();
    SetMouseCapture(true);
    trackState_ = 0;
    OnSectionTrack(this, edge, sizingX_ - edge->Left(), 0);
    return;
  }
  if (Designing()) return;
  TCustomHeaderSection* s = SectionFromPoint(X, Y);
  if (s && s->AllowClick()) {
    clicked_ = s;
    pressed_ = s;
    InvalidateSection(s);
    SetMouseCapture(true);
  }
}

void TCustomHeaderControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  inherited::MouseMove(Shift, X, Y);
  if (sizing_ && (trackState_ == 0 || trackState_ == 1)) {
    SetMouseResult(reinterpret_cast<MRESULT>(1));
    WinSetPointer(HWND_DESKTOP, PointerOf(crHeaderSize));
    DrawTrackLine();
    int32_t x = X;
    if (x < sizing_->Left()) x = sizing_->Left();
    if (x >= Width()) x = Width();
    sizingX_ = x;
    DrawTrackLine();
    trackState_ = 1;
    OnSectionTrack(this, sizing_, sizingX_ - sizing_->Left(), 1);
    return;
  }
  if (clicked_) {
    TCustomHeaderSection* s = SectionFromPoint(X, Y);
    if (s != pressed_) {
      if (pressed_) {
        TCustomHeaderSection* was = pressed_;
        pressed_ = nullptr;
        InvalidateSection(was);
      } else if (s == clicked_) {
        pressed_ = s;
        InvalidateSection(s);
      }
    }
  } else {
    TCustomHeaderSection* edge = nullptr;
    if (EdgeZone(X, edge)) {
      WinSetPointer(HWND_DESKTOP, PointerOf(crHeaderSize));
      sizingPointer_ = crHeaderSize;
      SetMouseResult(reinterpret_cast<MRESULT>(1));
      return;
    }
  }
  if (sizingPointer_ != 0) {
    sizingPointer_ = 0;
    WinSetPointer(HWND_DESKTOP, PointerOf(0));
  }
}

void TCustomHeaderControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (sizing_ && trackState_ != 2) {
    SetMouseResult(reinterpret_cast<MRESULT>(1));
    DrawTrackLine();
    SetMouseCapture(false);
    SetCursor(0);
    sizingPointer_ = 0;
    TCustomHeaderSection* s = sizing_;
    int32_t left = s->Left();
    if (sizingX_ < left) sizingX_ = left;
    s->SetWidth(sizingX_ - left);
    trackState_ = 2;
    // The handlers may free the section: the events see it, nothing after them does.
    OnSectionTrack(this, s, s->Width(), 2);
    if (sizing_ == s) OnSectionResize(this, s);
    sizing_ = nullptr;
    return;
  }
  if (clicked_) {
    TCustomHeaderSection* s = SectionFromPoint(X, Y);
    TCustomHeaderSection* held = clicked_;
    SetMouseCapture(false);
    pressed_ = nullptr;
    clicked_ = nullptr;
    InvalidateSection(held);
    if (s == held) OnSectionClick(this, s);
  }
}

void TCustomHeaderControl::MouseDblClick(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  inherited::MouseDblClick(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  TCustomHeaderSection* s = SectionFromPoint(X, Y);
  if (!s || !s->AllowClick()) return;
  pressed_ = s;
  InvalidateSection(s);
  // Long enough for the pressed look to be seen.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (pressed_ == s) {
    pressed_ = nullptr;
    InvalidateSection(s);
    OnSectionClick(this, s);
  }
}

void TCustomHeaderControl::SectionClick(TCustomHeaderSection* Section) { OnSectionClick(this, Section); }
void TCustomHeaderControl::SectionResize(TCustomHeaderSection* Section) { OnSectionResize(this, Section); }
void TCustomHeaderControl::SectionTrack(TCustomHeaderSection* Section, int32_t Width, int32_t State) {
  OnSectionTrack(this, Section, Width, State);
}

// ---- Painting ---------------------------------------------------------------------

void DrawHeaderBevel(TCanvas* Canvas, const TRect& R, int32_t B, bool Pressed) {
  TColor tl = Pressed ? kDark : kLight, br = Pressed ? kLight : kDark;
  if (B > 1) {
    int32_t w = B - 1;
    TPen savedPen = Canvas->Pen;
    TColor savedBrush = Canvas->Brush.Color;
    Canvas->Pen.Color = tl;
    Canvas->Brush.Color = tl;
    Canvas->Polygon({{R.Left, R.Bottom}, {R.Left + w, R.Bottom + w}, {R.Left + w, R.Top - w},
                     {R.Right - w, R.Top - w}, {R.Right, R.Top}, {R.Left, R.Top}});
    Canvas->Pen.Color = br;
    Canvas->Brush.Color = br;
    Canvas->Polygon({{R.Left, R.Bottom}, {R.Left + w, R.Bottom + w}, {R.Right - w, R.Bottom + w},
                     {R.Right - w, R.Top - w}, {R.Right, R.Top}, {R.Right, R.Bottom}});
    Canvas->Pen = savedPen;
    Canvas->Brush.Color = savedBrush;
  } else {
    Canvas->ShadowedBorder(Outer(R), tl, br);
  }
}

void TCustomHeaderControl::DrawSection(TCustomHeaderSection* Section, const TRect& R, bool Pressed) {
  TCanvas* c = Canvas();
  if (!c) return;
  std::string_view text = Section->Text().view();
  int32_t w = c->TextWidth(text), h = c->TextHeight(text);
  int32_t x;
  switch (Section->Alignment()) {
    case 0: x = R.Left + 3; break;
    case 1: x = R.Right - 3 - w; break;
    default: x = R.Left + (R.Right - R.Left - w) / 2; break;
  }
  x = std::max(x, R.Left + 3);
  if (Pressed) ++x;
  int32_t y = R.Bottom + (R.Top - R.Bottom - h) / 2;
  y = std::max(y, R.Bottom + 3);
  if (Pressed) --y;
  c->Brush.Color = Color();
  c->TextOut(x, y, text);
  if (!text.empty()) c->ExcludeClipRect(Rect(x, y, x + w, y + h));
  DrawHeaderBevel(c, R, bevelWidth_, Pressed);
  int32_t b = bevelWidth_;
  c->FillRect(Rect(R.Left + b, R.Bottom + b, R.Right - b + 1, R.Top - b + 1), Color());
}

void TCustomHeaderControl::Paint(const TRect& rec) {
  TCanvas* c = Canvas();
  if (!c) return;
  c->Brush.Color = Color();
  c->Pen.Color = PenColor();
  const int32_t W = ClientWidth(), H = ClientHeight();
  TRect r = Rect(0, 0, W - 1, H - 1);
  // The update rectangle, inclusive.
  TRect u = Rect(rec.Left, rec.Bottom, rec.Right - 1, rec.Top - 1);
  if (!sections_) return;
  for (int i = 0; i < sections_->Count(); ++i) {
    TCustomHeaderSection* s = sections_->Items(i);
    r.Right = std::min(r.Left + s->Width() - 1, W - 1);
    if (i == sections_->Count() - 1) r.Right = W - 1;
    bool pressed = s == pressed_;
    TRect v = Rect(std::max(r.Left, u.Left), std::max(r.Bottom, u.Bottom), std::min(r.Right, u.Right),
                   std::min(r.Top, u.Top));
    if (v.Left <= v.Right && v.Bottom <= v.Top) {
      GpiSetClipRegion(c->Handle(), NULLHANDLE, nullptr);
      c->SetClipRect(Outer(v));
      TRect rr = r;
      if (s->Style() == 1 && OnDrawSection.Assigned())
        OnDrawSection(this, s, rr, pressed);
      else
        DrawSection(s, rr, pressed);
    }
    r.Left += s->Width();
    if (spacing_ > 0) {
      // Gaps are painted unclipped, so that they show.
      GpiSetClipRegion(c->Handle(), NULLHANDLE, nullptr);
      c->FillRect(Rect(r.Left, r.Bottom, r.Left + spacing_, r.Top + 1), Color());
      r.Left += spacing_;
    }
    if (r.Left > W) break;
  }
  if (sections_->Count() == 0) {
    GpiSetClipRegion(c->Handle(), NULLHANDLE, nullptr);
    c->SetClipRect(Rect(0, 0, W, H));
    TRect all = Rect(0, 0, W - 1, H - 1);
    DrawHeaderBevel(c, all, bevelWidth_, false);
    int32_t b = bevelWidth_;
    c->FillRect(Rect(b, b, W - b, H - b), Color());
  }
  GpiSetClipRegion(c->Handle(), NULLHANDLE, nullptr);
}

void RegisterCustomHeaderControl() { RegisterClasses<TCustomHeaderControl>(); }

static rtl::UnitRegistrar unitRegistrar("CustomHeaderControl", [] { RegisterCustomHeaderControl(); });
