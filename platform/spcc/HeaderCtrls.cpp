/*
 * Implements a header bar whose sections are items of a collection the bar owns, and the bar's
 * painting, mouse handling and resource persistence. A section change reaches the collection's
 * Update, which repaints one section's strip or, after a collection-wide change, drops stale
 * pointers and repaints the whole bar. The bar keeps raw pointers to the pressed, clicked and
 * sizing sections, and the section and collection destructors report to it so it can clear them. A
 * left press near a sizable section's right edge starts a track-line drag (trackState_ 0 pressed,
 * 1 moving, 2 idle), while a press on a clickable section fires a click on release over the same
 * section. Sections are saved and loaded as the "rnHeaders" block by the free encode and decode
 * functions.
 */
#include "spcc/HeaderCtrls.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "os2bytes.h"
#include "pmgpi.h"
#include "pmwin.h"

namespace spcc {

namespace {
// The raised bevel's top-left and bottom-right colours; a pressed section swaps them in
// DrawSectionBevel.
constexpr TColor kLight = 0xFFFFFF, kDark = 0x808080;
// Inclusive rectangle -> the canvas's (right and top exclusive).
TRect Outer(const TRect& r) { return Rect(r.Left, r.Bottom, r.Right + 1, r.Top + 1); }
// Falls back to NULLHANDLE when there is no Screen object.
HPOINTER PointerOf(TCursor c) { return Screen ? Screen->CursorHandle(c) : NULLHANDLE; }
// Nonzero result handed to SetMouseResult to mark a mouse message as consumed by the bar.
MRESULT Handled() { return reinterpret_cast<MRESULT>(1); }
}  // namespace

// ---- Section ---------------------------------------------------------------

SPCC_DEFINE_CLASS(TBaseHeaderSection) {}

TBaseHeaderSection::~TBaseHeaderSection() {
  // Lets the bar clear any pressed, clicked or sizing pointer to this section and end a drag on
  // it.
  if (TBaseHeaderControl* c = OwnerHeader()) c->SectionGone(this);
}

TBaseHeaderControl* TBaseHeaderSection::OwnerHeader() const {
  // Null when the item is not in a TBaseHeaderSections or that collection has no bar.
  auto* s = dynamic_cast<TBaseHeaderSections*>(Collection());
  return s ? s->OwnerHeader() : nullptr;
}

void TBaseHeaderSection::SetText(const ShortString& Value) {
  // hasText_ makes the first SetText always store and notify, whatever text_ held before.
  if (hasText_ && text_ == Value) return;
  text_ = Value;
  hasText_ = true;
  Changed(false);
}

void TBaseHeaderSection::SetWidth(int32_t Value) {
  // Clamps into [minWidth_, maxWidth_]: with limits 10 and 100, 150 becomes 100 and 5 becomes 10;
  // an unchanged clamped width sends no notification.
  if (Value < minWidth_) Value = minWidth_;
  if (Value > maxWidth_) Value = maxWidth_;
  if (Value == width_) return;
  width_ = Value;
  Changed(true);  // the sections after it move
}

void TBaseHeaderSection::SetMinWidth(int32_t Value) {
  // The minimum stays within [0, maxWidth_], and SetWidth then pulls the current width up to it if
  // needed.
  if (Value < 0) Value = 0;
  if (Value > maxWidth_) Value = maxWidth_;
  minWidth_ = Value;
  SetWidth(width_);
}

void TBaseHeaderSection::SetMaxWidth(int32_t Value) {
  // Capped at 10000 and never below minWidth_: with a minimum of 20, SetMaxWidth(5) stores 20 and
  // the width is clamped to 20.
  if (Value > 10000) Value = 10000;
  if (Value < minWidth_) Value = minWidth_;
  maxWidth_ = Value;
  SetWidth(width_);
}

void TBaseHeaderSection::SetAlignment(int32_t Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  Changed(false);
}

void TBaseHeaderSection::SetStyle(int32_t Value) {
  if (Value == style_) return;
  style_ = Value;
  Changed(false);
}

int32_t TBaseHeaderSection::Left() const {
  TCollection* c = Collection();
  if (!c) return 0;
  TBaseHeaderControl* hc = OwnerHeader();
  // Adds the widths of the sections before this one, each plus Spacing and SectionGap: widths 50
  // and 80 with spacing 1 and gap 0 give the third section a Left of 132.
  int32_t step = hc ? hc->Spacing() + hc->SectionGap() : 0;
  int32_t x = 0;
  for (int i = 0; i < c->Count(); ++i) {
    auto* s = static_cast<TBaseHeaderSection*>(c->Items(i));
    if (s == this) break;
    x += s->width_ + step;
  }
  return x;
}

void TBaseHeaderSection::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TBaseHeaderSection*>(Source);
  // Ignores sources that are not sections, and self. The limits are copied first so that SetWidth
  // clamps the width against the source's limits rather than the old ones.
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

SPCC_DEFINE_CLASS(TBaseHeaderSections) {}

TBaseHeaderSections::~TBaseHeaderSections() {
  // Freed by someone else than its bar: the bar keeps nothing of it.
  if (control_ && control_->sections_ == this) {
    // Each section is reported so the bar drops pointers to it; clearing sections_ then lets
    // Sections() build a fresh collection on its next call.
    for (int i = 0; i < Count(); ++i) control_->SectionGone(Items(i));
    control_->sections_ = nullptr;
  }
}

void TBaseHeaderSections::SetupComponent() {
  inherited::SetupComponent();
  // Add then creates TBaseHeaderSection items; control_ stays null when the owner is not a header
  // bar, and Update then does nothing.
  SetItemClass(&TBaseHeaderSection::StaticClass());
  control_ = dynamic_cast<TBaseHeaderControl*>(Owner());
}

TBaseHeaderSection* TBaseHeaderSections::Items(int Index) const {
  return static_cast<TBaseHeaderSection*>(TCollection::Items(Index));
}

TBaseHeaderSection* TBaseHeaderSections::Add() { return static_cast<TBaseHeaderSection*>(TCollection::Add()); }

void TBaseHeaderSections::Update(TCollectionItem* Item) {
  if (!control_) return;
  // A single item repaints only its strip; a null item means a collection-wide change, so pointers
  // to sections no longer held are dropped before the full repaint.
  if (Item) {
    control_->InvalidateSection(static_cast<TBaseHeaderSection*>(Item));
  } else {
    control_->ForgetLostSections();
    control_->Invalidate();
  }
}

// ---- The "rnHeaders" block -----------------------------------------------------

std::vector<THeaderRecord> DecodeHeadersBlock(const void* Data, uint32_t DataLen) {
  std::vector<THeaderRecord> out;
  os2bytes::Cursor c(Data, DataLen);
  auto count = c.U32();
  // The count is not trusted: a record that the length does not wholly hold
  // ends the block.
  for (uint32_t i = 0; i < count && c.Left() > 0; ++i) {
    // Record layout: a length byte, that many characters, Style, Width, MinWidth and MaxWidth as
    // 32-bit values, two flag bytes, then Alignment; a 3-character text takes 1+3+16+2+4 = 26
    // bytes.
    uint8_t len = c.U8();
    THeaderRecord r;
    r.Text = std::string(c.Chars(len));
    r.Style = c.I32();
    r.Width = c.I32();
    r.MinWidth = c.I32();
    r.MaxWidth = c.I32();
    r.AllowClick = c.U8() != 0;
    r.AllowSize = c.U8() != 0;
    r.Alignment = c.I32();
    // The cursor tests false once a read has failed, so a cut-off record is dropped and the
    // records before it are kept.
    if (!c) break;
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<uint8_t> EncodeHeadersBlock(const TBaseHeaderSections& Sections) {
  os2bytes::ByteWriter out;
  // Writes the same layout DecodeHeadersBlock reads, preceded by the section count.
  out.I32(Sections.Count());
  for (int i = 0; i < Sections.Count(); ++i) {
    const TBaseHeaderSection* s = Sections.Items(i);
    const std::string& t = s->Text().str();
    out.U8(static_cast<uint8_t>(t.size()));
    out.Write(t);
    out.I32(s->Style());
    out.I32(s->Width());
    out.I32(s->MinWidth());
    out.I32(s->MaxWidth());
    out.U8(s->AllowClick() ? 1 : 0);
    out.U8(s->AllowSize() ? 1 : 0);
    out.I32(s->Alignment());
  }
  return out.Release();
}

void AddHeaderRecords(TBaseHeaderSections& Sections, const std::vector<THeaderRecord>& Records) {
  // Records are appended to whatever sections already exist.
  for (const THeaderRecord& r : Records) {
    TBaseHeaderSection* s = Sections.Add();
    s->SetText(r.Text);
    s->SetStyle(r.Style);
    s->SetAlignment(r.Alignment);
    s->SetWidth(r.Width);  // clamped to the defaults' limits before the stored ones arrive
    // The minimum is set before the maximum, so it is checked against the default maximum, and
    // each setter re-clamps the width.
    s->SetMinWidth(r.MinWidth);
    s->SetMaxWidth(r.MaxWidth);
    s->SetAllowClick(r.AllowClick);
    s->SetAllowSize(r.AllowSize);
  }
}

// ---- Control -------------------------------------------------------------------

SPCC_DEFINE_CLASS(TBaseHeaderControl) {
  // Its sections travel in the "rnHeaders" block; a designer edits them
  // through the editor registered for the collection's class.
  b.Collection<TBaseHeaderSections>("Sections", &TBaseHeaderControl::Sections, &TBaseHeaderControl::SetSections);
}

TBaseHeaderControl::~TBaseHeaderControl() {
  // The collection is detached before deletion so the section destructors find no bar to report to
  // and the collection destructor skips its cleanup.
  TBaseHeaderSections* s = sections_;
  sections_ = nullptr;
  pressed_ = clicked_ = sizing_ = nullptr;
  if (s) s->control_ = nullptr;  // its sections need not report to a bar that is going
  delete s;
}

void TBaseHeaderControl::SetupComponent() {
  inherited::SetupComponent();
  SetAlign(alTop);
  SetColor(TColor(0x8000001A));
  SetName("HeaderControl");
  SetHeight(50);
  // 2 means no drag is in progress.
  trackState_ = 2;
  bevelWidth_ = 1;
  sizingPointer_ = 0;
}

TBaseHeaderSections* TBaseHeaderControl::Sections() {
  // Built on first use from sectionsClass_, which a subclass may set, else from the base
  // collection class; if the class cannot create or yields something else, that object is deleted
  // and EClassNotFound is thrown.
  if (!sections_) {
    const TClassInfo* cls = sectionsClass_ ? sectionsClass_ : &TBaseHeaderSections::StaticClass();
    TComponent* c = cls->Create ? cls->Create(this) : nullptr;
    sections_ = dynamic_cast<TBaseHeaderSections*>(c);
    if (!sections_) {
      delete c;
      throw EClassNotFound("HeaderSections");
    }
  }
  return sections_;
}

// Copies Value's contents into the bar's own collection instead of taking Value over.
void TBaseHeaderControl::SetSections(TBaseHeaderSections* Value) { Sections()->Assign(Value); }

void TBaseHeaderControl::SetBevelWidth(int32_t Value) {
  // For example 0 becomes 1 and 25 becomes 20.
  bevelWidth_ = std::clamp(Value, 1, 20);
  Invalidate();
}

void TBaseHeaderControl::SetSpacing(int32_t Value) {
  spacing_ = std::max(Value, 0);
  Invalidate();
}

void TBaseHeaderControl::SectionGone(TBaseHeaderSection* Section) {
  if (!Section) return;
  if (pressed_ == Section) pressed_ = nullptr;
  if (clicked_ == Section) clicked_ = nullptr;
  if (sizing_ == Section) {
    sizing_ = nullptr;
    // The track line was drawn with pmNot, so drawing it once more erases it.
    if (trackState_ != 2) {
      // The drag loses its section: end it without a width.
      DrawTrackLine();
      trackState_ = 2;
      if (MouseCapture()) SetMouseCapture(false);
      SetCursor(0);
    }
  }
}

bool TBaseHeaderControl::Holds(const TBaseHeaderSection* Section) const {
  if (!sections_) return false;
  // Compares addresses only, so it can be asked about a section that has already been freed.
  for (int i = 0; i < sections_->Count(); ++i)
    if (sections_->TCollection::Items(i) == Section) return true;
  return false;
}

void TBaseHeaderControl::ForgetLostSections() {
  if (pressed_ && !Holds(pressed_)) pressed_ = nullptr;
  if (clicked_ && !Holds(clicked_)) clicked_ = nullptr;
  // Goes through SectionGone so that an active drag on a lost section is ended too.
  if (sizing_ && !Holds(sizing_)) SectionGone(sizing_);
}

void TBaseHeaderControl::ReadSCUResource(const ShortString& ResName, const void* Data, uint32_t DataLen) {
  if (ResName == "rnHeaders") {
    std::vector<THeaderRecord> records = DecodeHeadersBlock(Data, DataLen);
    TBaseHeaderSections* s = Sections();
    // ReadReplacesSections decides whether the stored sections replace the existing ones or are
    // appended to them; other resource names go to the base class.
    if (ReadReplacesSections()) s->Clear();
    AddHeaderRecords(*s, records);
    return;
  }
  inherited::ReadSCUResource(ResName, Data, DataLen);
}

bool TBaseHeaderControl::WriteSCUResource(TResourceStream& Stream) {
  // The base resources come first and a failure there stops the write; with no sections no block
  // is written, so reading back leaves the defaults.
  if (!inherited::WriteSCUResource(Stream)) return false;
  if (!sections_ || sections_->Count() == 0) return true;
  std::vector<uint8_t> block = EncodeHeadersBlock(*sections_);
  return Stream.NewResourceEntry("rnHeaders", block.data(), static_cast<uint32_t>(block.size()));
}

// ---- Geometry and input ----------------------------------------------------------

TBaseHeaderSection* TBaseHeaderControl::SectionFromPoint(int32_t X, int32_t Y) {
  if (!sections_) return nullptr;
  // Skips the bar's one-pixel border rows; X must lie strictly inside Left+1 and Right-1, so a
  // section from 0 to 50 is hit at X 2 through 48 and gaps hit nothing.
  if (!(1 < Y && Y < Height() - 1)) return nullptr;
  for (int i = 0; i < sections_->Count(); ++i) {
    TBaseHeaderSection* s = sections_->Items(i);
    if (s->Left() + 1 < X && X < s->Right() - 1) return s;
  }
  return nullptr;
}

bool TBaseHeaderControl::EdgeZone(int32_t X, TBaseHeaderSection*& Section) {
  if (!sections_) return false;
  for (int i = 0; i < sections_->Count(); ++i) {
    TBaseHeaderSection* s = sections_->Items(i);
    int32_t r = s->Right();
    // Matches X from Right-1 to Right+1 of a sizable section; the first match in order wins, and
    // Section is written only on success.
    if (s->AllowSize() && r - 2 < X && X < r + 2) {
      Section = s;
      return true;
    }
  }
  return false;
}

void TBaseHeaderControl::InvalidateSection(TBaseHeaderSection* Section) {
  // Sections of another bar are ignored; the strip spans the section plus its gap, and Update
  // paints it at once.
  if (!sections_ || !Section || !Holds(Section)) return;
  int32_t left = Section->Left();
  int32_t right = left + Section->Width() + SectionGap();
  // A last section painted to the bar's edge is pressed and released there too.
  if (LastSectionFillsBar() && Section == sections_->Items(sections_->Count() - 1))
    right = std::max(right, ClientWidth());
  InvalidateRect(Rect(left, 0, right, ClientHeight()));
  Update();
}

void TBaseHeaderControl::DrawTrackLine() {
  // During painting (and in the tests) the current canvas; else the window's.
  auto draw = [this](TCanvas& c) {
    c.Pen.Color = clBlack;
    // pmNot inverts pixels, so drawing the same line twice restores them; each move erases the old
    // line before drawing the new one.
    c.Pen.Mode = pmNot;
    c.Line(sizingX_, 0, sizingX_, Height());
    c.Pen.Mode = pmCopy;
  };
  if (TCanvas* c = Canvas()) {
    draw(*c);
    return;
  }
  if (!HandleAllocated()) return;
  HPS hps = WinGetPS(Handle());
  TCanvas c(hps);
  draw(c);
  WinReleasePS(hps);
}

void TBaseHeaderControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  TBaseHeaderSection* edge = nullptr;
  // The edge test comes before the Designing check, so widths can be dragged at design time while
  // clicks are only tracked at run time.
  if (EdgeZone(X, edge)) {
    SetCursor(crHeaderSizing);
    sizingPointer_ = crHeaderSizing;
    SetMouseResult(Handled());
    sizing_ = edge;
    sizingX_ = edge->Right();
    DrawTrackLine();
    SetMouseCapture(true);
    trackState_ = 0;
    // The track event phases are 0 start, 1 move and 2 end; the reported width is sizingX_ minus
    // Left, here still the current width.
    FireSectionTrack(edge, sizingX_ - edge->Left(), 0);
    return;
  }
  if (Designing()) return;
  TBaseHeaderSection* s = SectionFromPoint(X, Y);
  if (s && s->AllowClick()) {
    // clicked_ remembers where the press began; pressed_ says which section currently looks
    // pressed.
    clicked_ = s;
    pressed_ = s;
    InvalidateSection(s);
    SetMouseCapture(true);
  }
}

void TBaseHeaderControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  inherited::MouseMove(Shift, X, Y);
  if (sizing_ && (trackState_ == 0 || trackState_ == 1)) {
    SetMouseResult(Handled());
    WinSetPointer(HWND_DESKTOP, PointerOf(crHeaderSizing));
    DrawTrackLine();
    int32_t x = X;
    // Clamps the line into [Left, Width]: with Left 100 and a bar 400 wide, X 60 gives 100 (width
    // 0) and X 450 gives 400.
    if (x < sizing_->Left()) x = sizing_->Left();
    if (x >= Width()) x = Width();
    sizingX_ = x;
    DrawTrackLine();
    trackState_ = 1;
    FireSectionTrack(sizing_, sizingX_ - sizing_->Left(), 1);
    return;
  }
  if (clicked_) {
    TBaseHeaderSection* s = SectionFromPoint(X, Y);
    // Leaving the clicked section makes it look raised, and coming back onto it presses it again;
    // no other section ever becomes pressed.
    if (s != pressed_) {
      if (pressed_) {
        TBaseHeaderSection* was = pressed_;
        pressed_ = nullptr;
        InvalidateSection(was);
      } else if (s == clicked_) {
        pressed_ = s;
        InvalidateSection(s);
      }
    }
  } else {
    TBaseHeaderSection* edge = nullptr;
    // Hovering over an edge shows the sizing pointer; sizingPointer_ records this so a later move
    // elsewhere restores the default pointer just once.
    if (EdgeZone(X, edge)) {
      WinSetPointer(HWND_DESKTOP, PointerOf(crHeaderSizing));
      sizingPointer_ = crHeaderSizing;
      SetMouseResult(Handled());
      return;
    }
  }
  if (sizingPointer_ != 0) {
    sizingPointer_ = 0;
    WinSetPointer(HWND_DESKTOP, PointerOf(0));
  }
}

void TBaseHeaderControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (sizing_ && trackState_ != 2) {
    SetMouseResult(Handled());
    DrawTrackLine();
    SetMouseCapture(false);
    SetCursor(0);
    sizingPointer_ = 0;
    TBaseHeaderSection* s = sizing_;
    int32_t left = s->Left();
    // The width is never negative and SetWidth then applies the limits: Left 100, sizingX_ 130 and
    // a minimum of 40 give width 40, which the track event reports.
    if (sizingX_ < left) sizingX_ = left;
    s->SetWidth(sizingX_ - left);
    trackState_ = 2;
    // The handlers may free the section: the events see it, nothing after them does.
    FireSectionTrack(s, s->Width(), 2);
    // If a handler freed the section, SectionGone has cleared sizing_ and the resize event is
    // skipped.
    if (ResizeAfterTrack() && sizing_ == s) FireSectionResize(s);
    sizing_ = nullptr;
    return;
  }
  if (clicked_) {
    // State is cleared and the section repainted before the event, which fires only when the
    // release lands on the section the press began on.
    TBaseHeaderSection* s = SectionFromPoint(X, Y);
    TBaseHeaderSection* held = clicked_;
    SetMouseCapture(false);
    pressed_ = nullptr;
    clicked_ = nullptr;
    InvalidateSection(held);
    if (s == held) FireSectionClick(s);
  }
}

void TBaseHeaderControl::MouseDblClick(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  inherited::MouseDblClick(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // Shows the section pressed for a moment, then releases it and fires the click.
  TBaseHeaderSection* s = SectionFromPoint(X, Y);
  if (!s || !s->AllowClick()) return;
  pressed_ = s;
  InvalidateSection(s);
  // Long enough for the pressed look to be seen.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // If something during the repaint cleared pressed_, no click fires.
  if (pressed_ == s) {
    pressed_ = nullptr;
    InvalidateSection(s);
    FireSectionClick(s);
  }
}

// ---- Painting ---------------------------------------------------------------------

void DrawSectionBevel(TCanvas* Canvas, const TRect& R, int32_t B, bool Pressed) {
  // With B above 1, two polygons paint a top-left band and a bottom-right band B-1 pixels deep (2
  // for B = 3), restoring pen and brush afterwards; otherwise a one-pixel shadowed border is
  // drawn.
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

void TBaseHeaderControl::DrawSection(TBaseHeaderSection* Section, const TRect& R, bool Pressed) {
  TCanvas* c = Canvas();
  if (!c) return;
  std::string_view text = Section->Text().view();
  int32_t w = c->TextWidth(text), h = c->TextHeight(text);
  int32_t x;
  // Alignment 0 is left, 1 is right and any other value centres; a centred 40-pixel text in 0..99
  // starts at x = 29.
  switch (Section->Alignment()) {
    case 0: x = R.Left + 3; break;
    case 1: x = R.Right - 3 - w; break;
    default: x = R.Left + (R.Right - R.Left - w) / 2; break;
  }
  // Text never starts left of Left+3, so overlong text runs past the right edge; pressed text
  // shifts one pixel right and one down.
  x = std::max(x, R.Left + 3);
  if (Pressed) ++x;
  int32_t y = R.Bottom + (R.Top - R.Bottom - h) / 2;
  y = std::max(y, R.Bottom + 3);
  if (Pressed) --y;
  c->Brush.Color = Color();
  c->TextOut(x, y, text);
  // Excluding the text's rectangle keeps the bevel and fill from painting over it.
  if (!text.empty()) c->ExcludeClipRect(Rect(x, y, x + w, y + h));
  int32_t b = PaintedBevelWidth();
  DrawSectionBevel(c, R, b, Pressed);
  // Fills the interior inside the bevel.
  c->FillRect(Rect(R.Left + b, R.Bottom + b, R.Right - b + 1, R.Top - b + 1), Color());
}

void TBaseHeaderControl::Paint(const TRect& rec) {
  TCanvas* c = Canvas();
  if (!c) return;
  c->Brush.Color = Color();
  c->Pen.Color = PenColor();
  const int32_t W = ClientWidth(), H = ClientHeight();
  TRect r = Rect(0, 0, W - 1, H - 1);
  // The update rectangle, inclusive.
  TRect u = Rect(rec.Left, rec.Bottom, rec.Right - 1, rec.Top - 1);
  if (!sections_) return;
  const int32_t gap = SectionGap();
  for (int i = 0; i < sections_->Count(); ++i) {
    TBaseHeaderSection* s = sections_->Items(i);
    // Each section's inclusive right edge is Left+Width-1+gap, clipped to the bar: with widths 50
    // and 80, spacing 1 and gap 0, the sections cover 0..49 and 51..130 with gaps at 50 and 131,
    // matching Left().
    r.Right = std::min(r.Left + s->Width() - 1 + gap, W - 1);
    if (LastSectionFillsBar() && i == sections_->Count() - 1) r.Right = W - 1;
    bool pressed = s == pressed_;
    // Only the part of the section inside the update rectangle is drawn, with the clip set to that
    // part.
    TRect v = Rect(std::max(r.Left, u.Left), std::max(r.Bottom, u.Bottom), std::min(r.Right, u.Right),
                   std::min(r.Top, u.Top));
    if (v.Left <= v.Right && v.Bottom <= v.Top) {
      GpiSetClipRegion(c->Handle(), NULLHANDLE, nullptr);
      c->SetClipRect(Outer(v));
      TRect rr = r;
      // Style 1 sections go to the owner-draw handler first and get the default drawing only when
      // it reports no handler; a copy of r is passed so the handler cannot shift the layout.
      if (!(s->Style() == 1 && FireDrawSection(s, rr, pressed))) DrawSection(s, rr, pressed);
    }
    r.Left += s->Width() + gap;
    if (spacing_ > 0) {
      // Gaps are painted unclipped, so that they show.
      GpiSetClipRegion(c->Handle(), NULLHANDLE, nullptr);
      c->FillRect(Rect(r.Left, r.Bottom, r.Left + spacing_, r.Top + 1), Color());
      r.Left += spacing_;
    }
    // Sections starting past the right edge are not painted.
    if (r.Left > W) break;
  }
  // An empty bar is painted as one raised section over the whole client area.
  if (sections_->Count() == 0) {
    GpiSetClipRegion(c->Handle(), NULLHANDLE, nullptr);
    c->SetClipRect(Rect(0, 0, W, H));
    int32_t b = PaintedBevelWidth();
    DrawSectionBevel(c, Rect(0, 0, W - 1, H - 1), b, false);
    c->FillRect(Rect(b, b, W - b, H - b), Color());
  }
  // Leaves no clip region behind for later drawing.
  GpiSetClipRegion(c->Handle(), NULLHANDLE, nullptr);
}

// ---- THeaderControl ----------------------------------------------------------------

SPCC_DEFINE_CLASS(THeaderSection) {}

// Null when the owning bar is not a THeaderControl.
THeaderControl* THeaderSection::HeaderControl() const { return dynamic_cast<THeaderControl*>(OwnerHeader()); }

SPCC_DEFINE_CLASS(THeaderSections) {}

void THeaderSections::SetupComponent() {
  inherited::SetupComponent();
  SetName("HeaderSections");
  SetItemClass(&THeaderSection::StaticClass());
}

THeaderControl* THeaderSections::HeaderControl() const { return dynamic_cast<THeaderControl*>(OwnerHeader()); }

SPCC_DEFINE_CLASS(THeaderControl) {
  b.Integer("BevelWidth", &THeaderControl::BevelWidth, &THeaderControl::SetBevelWidth).Default(1);
  b.Integer("Spacing", &THeaderControl::Spacing, &THeaderControl::SetSpacing).Default(1);
  b.Event("OnSectionClick", &THeaderControl::OnSectionClick);
  b.Event("OnDrawSection", &THeaderControl::OnDrawSection);
  b.Event("OnSectionResize", &THeaderControl::OnSectionResize);
  b.Event("OnSectionTrack", &THeaderControl::OnSectionTrack);
}

void THeaderControl::SetupComponent() {
  inherited::SetupComponent();
  // Makes Sections() create THeaderSections; spacing 1 matches the published default.
  sectionsClass_ = &THeaderSections::StaticClass();
  spacing_ = 1;
}

bool THeaderControl::FireDrawSection(TBaseHeaderSection* S, TRect& R, bool P) {
  // Returns true only when a handler is assigned, in which case Paint skips DrawSection; the
  // handler may change R.
  if (!OnDrawSection.Assigned()) return false;
  OnDrawSection(this, static_cast<THeaderSection*>(S), R, P);
  return true;
}

}  // namespace spcc
