// Header bars: a row of sections side by side, each with a caption, that the
// user widens or narrows by dragging a section's right edge and clicks like a
// button.
//
// TBaseHeaderSection / TBaseHeaderSections / TBaseHeaderControl hold what
// every header bar shares: the section collection and its limits, the
// geometry (with a gap of 0 or 1 pixel between neighbours), the mouse's
// press, hold and drag, the "rnHeaders" block, and the rule that a section
// leaving the collection is forgotten by the bar. The class library's own
// header control (THeaderControl ...) and the control library's header bar
// are built on them and differ through the hooks below.
#ifndef SPCC_HEADERCTRLS_H
#define SPCC_HEADERCTRLS_H

#include <cstdint>
#include <string>
#include <vector>

#include "spcc/Classes.h"
#include "spcc/WindowControls.h"

namespace spcc {

class TBaseHeaderControl;
class TBaseHeaderSections;

// The cursor number of the horizontal sizing pointer (the class library has
// no name of its own for it).
constexpr TCursor crHeaderSizing = -14;

class TBaseHeaderSection : public TCollectionItem {
  SPCC_CLASS(TBaseHeaderSection, TCollectionItem)

 public:
  TBaseHeaderSection() = default;
  // Tells the bar to forget it before it leaves the collection.
  ~TBaseHeaderSection() override;
  // From another header section (not itself): limits, alignment, style and
  // the two flags as plain fields, then Width and Text through their rules.
  void Assign(TPersistent* Source) override;

  const ShortString& Text() const { return text_; }
  void SetText(const ShortString& Value);
  bool HasText() const { return hasText_; }
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value);
  int32_t MinWidth() const { return minWidth_; }
  void SetMinWidth(int32_t Value);
  int32_t MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int32_t Value);
  int32_t Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centred
  void SetAlignment(int32_t Value);
  int32_t Style() const { return style_; }  // 0 text, 1 owner-drawn
  void SetStyle(int32_t Value);
  bool AllowClick() const { return allowClick_; }
  void SetAllowClick(bool Value) { allowClick_ = Value; }
  bool AllowSize() const { return allowSize_; }
  void SetAllowSize(bool Value) { allowSize_ = Value; }

  // Sum over the sections before this one of Width + Spacing + the bar's gap.
  int32_t Left() const;
  int32_t Right() const { return Left() + width_; }
  TBaseHeaderControl* OwnerHeader() const;

 protected:
  // Reports a change of this section (repaint it) or of all sections.
  void ReportChanged(bool AllItems) { Changed(AllItems); }

 private:
  ShortString text_;
  bool hasText_ = false;
  int32_t width_ = 100, minWidth_ = 0, maxWidth_ = 10000;
  int32_t alignment_ = 0, style_ = 0;
  bool allowClick_ = true, allowSize_ = true;
};

class TBaseHeaderSections : public TCollection {
  SPCC_CLASS(TBaseHeaderSections, TCollection)

 public:
  ~TBaseHeaderSections() override;
  // The owning bar, when the owner is one.
  void SetupComponent() override;
  TBaseHeaderSection* Items(int Index) const;
  TBaseHeaderSection* Add();
  // An item change repaints that section; a change of all items makes the
  // bar forget sections that left and repaints it all.
  void Update(TCollectionItem* Item) override;
  TBaseHeaderControl* OwnerHeader() const { return control_; }

 private:
  friend class TBaseHeaderControl;
  TBaseHeaderControl* control_ = nullptr;
};

// One record of the "rnHeaders" block.
struct THeaderRecord {
  std::string Text;
  int32_t Style = 0, Width = 100, MinWidth = 0, MaxWidth = 10000;
  bool AllowClick = true, AllowSize = true;
  int32_t Alignment = 0;
  bool operator==(const THeaderRecord&) const = default;
};
// The records that lie wholly inside the block, in order; reading stops at
// the first one that does not (a count larger than the block holds included).
std::vector<THeaderRecord> DecodeHeadersBlock(const void* Data, uint32_t DataLen);
// Count, then one record of 23 + text length bytes per section.
std::vector<uint8_t> EncodeHeadersBlock(const TBaseHeaderSections& Sections);
// Adds one section per record, each field through its write rule: Text,
// Style, Alignment, Width, MinWidth, MaxWidth, then the two flags.
void AddHeaderRecords(TBaseHeaderSections& Sections, const std::vector<THeaderRecord>& Records);

// Bevel of a section: R inclusive {Left, Bottom, Right, Top}, B the band
// width; light top and left unless pressed.
void DrawSectionBevel(TCanvas* Canvas, const TRect& R, int32_t B, bool Pressed);

class TBaseHeaderControl : public TControl {
  SPCC_CLASS(TBaseHeaderControl, TControl)

 public:
  ~TBaseHeaderControl() override;
  void SetupComponent() override;
  void ReadSCUResource(const ShortString& ResName, const void* Data, uint32_t DataLen) override;
  bool WriteSCUResource(TResourceStream& Stream) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseDblClick(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void Paint(const TRect& rec) override;

  virtual TBaseHeaderSection* SectionFromPoint(int32_t X, int32_t Y);
  virtual void InvalidateSection(TBaseHeaderSection* Section);
  // R is inclusive: {Left, Bottom, Right, Top}.
  virtual void DrawSection(TBaseHeaderSection* Section, const TRect& R, bool Pressed);
  // Fire the bar's events when assigned.
  virtual void SectionClick(TBaseHeaderSection* Section) { FireSectionClick(Section); }
  virtual void SectionResize(TBaseHeaderSection* Section) { FireSectionResize(Section); }
  virtual void SectionTrack(TBaseHeaderSection* Section, int32_t Width, int32_t State) {
    FireSectionTrack(Section, Width, State);
  }

  TBaseHeaderSections* Sections();
  void SetSections(TBaseHeaderSections* Value);
  bool SectionsCreated() const { return sections_ != nullptr; }
  int32_t BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int32_t Value);
  int32_t Spacing() const { return spacing_; }
  void SetSpacing(int32_t Value);
  // Pixels between neighbouring sections besides Spacing.
  virtual int32_t SectionGap() const { return 0; }

  // The drag and hold state.
  TBaseHeaderSection* PressedSection() const { return pressed_; }
  TBaseHeaderSection* ClickedSection() const { return clicked_; }
  TBaseHeaderSection* SizingSection() const { return sizing_; }
  int32_t SizingX() const { return sizingX_; }
  int32_t TrackState() const { return trackState_; }
  TCursor SizingPointer() const { return sizingPointer_; }

  // A section leaves the collection: every reference to it is dropped (a
  // drag of it ends without a width). Bars with more references extend it.
  virtual void SectionGone(TBaseHeaderSection* Section);
  // After a change of all items: forgets sections no longer in the collection.
  virtual void ForgetLostSections();
  // Whether the section is in the collection (compares pointers only, so a
  // freed section may be asked about).
  bool Holds(const TBaseHeaderSection* Section) const;

 protected:
  // The bar's typed events.
  virtual void FireSectionClick(TBaseHeaderSection*) {}
  virtual void FireSectionResize(TBaseHeaderSection*) {}
  virtual void FireSectionTrack(TBaseHeaderSection*, int32_t, int32_t) {}
  // Paints an owner-drawn section; false when no handler is assigned.
  virtual bool FireDrawSection(TBaseHeaderSection*, TRect&, bool) { return false; }
  // Reading "rnHeaders" replaces the sections (true) or adds to them.
  virtual bool ReadReplacesSections() const { return true; }
  // A finished resize fires OnSectionResize after the last OnSectionTrack.
  virtual bool ResizeAfterTrack() const { return true; }
  // The last section is painted to the right edge of the bar.
  virtual bool LastSectionFillsBar() const { return true; }
  // The bevel that painting draws (a bar may keep it to one pixel).
  virtual int32_t PaintedBevelWidth() const { return bevelWidth_; }
  // The section whose right edge is under X, when it may be sized.
  bool EdgeZone(int32_t X, TBaseHeaderSection*& Section);
  void DrawTrackLine();
  // The class of the collection that Sections creates.
  const TClassInfo* sectionsClass_ = nullptr;
  int32_t spacing_ = 0;

 private:
  friend class TBaseHeaderSections;
  TBaseHeaderSections* sections_ = nullptr;
  TBaseHeaderSection* pressed_ = nullptr;
  TBaseHeaderSection* clicked_ = nullptr;
  TBaseHeaderSection* sizing_ = nullptr;
  int32_t sizingX_ = 0;
  int32_t trackState_ = 2;
  int32_t bevelWidth_ = 1;
  TCursor sizingPointer_ = 0;
};

// ---- The class library's header control ------------------------------------

class THeaderControl;

// A section of the class library's header control.
class THeaderSection : public TBaseHeaderSection {
  SPCC_CLASS(THeaderSection, TBaseHeaderSection)

 public:
  THeaderControl* HeaderControl() const;
};

class THeaderSections : public TBaseHeaderSections {
  SPCC_CLASS(THeaderSections, TBaseHeaderSections)

 public:
  void SetupComponent() override;
  THeaderSection* Items(int Index) const { return static_cast<THeaderSection*>(TCollection::Items(Index)); }
  THeaderSection* Add() { return static_cast<THeaderSection*>(TCollection::Add()); }
  THeaderControl* HeaderControl() const;
};

using THeaderControlSectionEvent = TEvent<TObject*, THeaderSection*>;
using THeaderControlDrawSectionEvent = TEvent<TObject*, THeaderSection*, TRect&, bool>;
using THeaderControlSectionTrackEvent = TEvent<TObject*, THeaderSection*, int32_t, int32_t>;

// The class library's header control: one pixel between sections, Spacing 1,
// reading "rnHeaders" adds to the sections present, a finished resize fires
// no OnSectionResize, one-pixel bevels, and the last section as wide as its
// own Width.
class THeaderControl : public TBaseHeaderControl {
  SPCC_CLASS(THeaderControl, TBaseHeaderControl)

 public:
  void SetupComponent() override;
  int32_t SectionGap() const override { return 1; }
  THeaderSections* Sections() { return static_cast<THeaderSections*>(inherited::Sections()); }
  THeaderSection* SectionFromPoint(int32_t X, int32_t Y) override {
    return static_cast<THeaderSection*>(inherited::SectionFromPoint(X, Y));
  }
  THeaderSection* PressedSection() const { return static_cast<THeaderSection*>(inherited::PressedSection()); }
  THeaderSection* ClickedSection() const { return static_cast<THeaderSection*>(inherited::ClickedSection()); }
  THeaderSection* SizingSection() const { return static_cast<THeaderSection*>(inherited::SizingSection()); }

  THeaderControlSectionEvent OnSectionClick, OnSectionResize;
  THeaderControlDrawSectionEvent OnDrawSection;
  THeaderControlSectionTrackEvent OnSectionTrack;

 protected:
  void FireSectionClick(TBaseHeaderSection* S) override { OnSectionClick(this, static_cast<THeaderSection*>(S)); }
  void FireSectionResize(TBaseHeaderSection* S) override { OnSectionResize(this, static_cast<THeaderSection*>(S)); }
  void FireSectionTrack(TBaseHeaderSection* S, int32_t W, int32_t St) override {
    OnSectionTrack(this, static_cast<THeaderSection*>(S), W, St);
  }
  bool FireDrawSection(TBaseHeaderSection* S, TRect& R, bool P) override;
  bool ReadReplacesSections() const override { return false; }
  bool ResizeAfterTrack() const override { return false; }
  bool LastSectionFillsBar() const override { return false; }
  int32_t PaintedBevelWidth() const override { return 1; }
};

}  // namespace spcc

#endif
