// The header bar: a row of sections side by side, each with a caption, that
// the user widens or narrows by dragging a section's right edge and clicks
// like a button. Sections lie edge to edge; the last one is painted to the
// right edge of the bar.
#ifndef CUSTOMHEADERCONTROL_H
#define CUSTOMHEADERCONTROL_H

#include <cstdint>
#include <string>
#include <vector>

#include "spcc/Classes.h"
#include "spcc/Controls.h"

class TCustomHeaderControl;
class TCustomHeaderSections;

class TCustomHeaderSection : public spcc::TCollectionItem {
  SPCC_CLASS(TCustomHeaderSection, spcc::TCollectionItem)

 public:
  TCustomHeaderSection() = default;
  // Tells the header to forget it before it leaves the collection.
  ~TCustomHeaderSection() override;
  void Assign(spcc::TPersistent* Source) override;

  const spcc::ShortString& Text() const { return text_; }
  void SetText(const spcc::ShortString& Value);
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

  // Sum of the widths and spacings of the sections before this one.
  int32_t Left() const;
  int32_t Right() const { return Left() + width_; }
  TCustomHeaderControl* HeaderControl() const;

 private:
  spcc::ShortString text_;
  bool hasText_ = false;
  int32_t width_ = 100, minWidth_ = 0, maxWidth_ = 10000;
  int32_t alignment_ = 0, style_ = 0;
  bool allowClick_ = true, allowSize_ = true;
};

class TCustomHeaderSections : public spcc::TCollection {
  SPCC_CLASS(TCustomHeaderSections, spcc::TCollection)

 public:
  void SetupComponent() override;
  TCustomHeaderSection* Items(int Index) const;
  TCustomHeaderSection* Add();
  void Update(spcc::TCollectionItem* Item) override;
  TCustomHeaderControl* HeaderControl() const { return control_; }

 private:
  TCustomHeaderControl* control_ = nullptr;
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
std::vector<uint8_t> EncodeHeadersBlock(const TCustomHeaderSections& Sections);
// Replaces the sections by the records, each field through its write rule.
void LoadHeaderRecords(TCustomHeaderSections& Sections, const std::vector<THeaderRecord>& Records);

using THeaderSectionEvent = spcc::TEvent<spcc::TObject*, TCustomHeaderSection*>;
using TDrawSectionEvent = spcc::TEvent<spcc::TObject*, TCustomHeaderSection*, spcc::TRect&, bool>;
using TSectionTrackEvent = spcc::TEvent<spcc::TObject*, TCustomHeaderSection*, int32_t, int32_t>;

// The cursor number of the horizontal sizing pointer.
constexpr spcc::TCursor crHeaderSize = -14;

class TCustomHeaderControl : public spcc::TControl {
  SPCC_CLASS(TCustomHeaderControl, spcc::TControl)

 public:
  ~TCustomHeaderControl() override;
  void SetupComponent() override;
  void ReadSCUResource(const spcc::ShortString& ResName, const void* Data, uint32_t DataLen) override;
  bool WriteSCUResource(spcc::TResourceStream& Stream) override;
  void MouseDown(spcc::TMouseButton Button, spcc::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(spcc::TMouseButton Button, spcc::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(spcc::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseDblClick(spcc::TMouseButton Button, spcc::TShiftState Shift, int32_t X, int32_t Y) override;
  void Paint(const spcc::TRect& rec) override;

  virtual TCustomHeaderSection* SectionFromPoint(int32_t X, int32_t Y);
  virtual void InvalidateSection(TCustomHeaderSection* Section);
  // R is inclusive: {Left, Bottom, Right, Top}.
  virtual void DrawSection(TCustomHeaderSection* Section, const spcc::TRect& R, bool Pressed);
  virtual void SectionClick(TCustomHeaderSection* Section);
  virtual void SectionResize(TCustomHeaderSection* Section);
  virtual void SectionTrack(TCustomHeaderSection* Section, int32_t Width, int32_t State);

  TCustomHeaderSections* Sections();
  void SetSections(TCustomHeaderSections* Value);
  bool SectionsCreated() const { return sections_ != nullptr; }
  int32_t BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int32_t Value);
  int32_t Spacing() const { return spacing_; }
  void SetSpacing(int32_t Value);

  THeaderSectionEvent OnSectionClick, OnSectionResize;
  TDrawSectionEvent OnDrawSection;
  TSectionTrackEvent OnSectionTrack;

  // The drag and hold state, for the bar's own users and its tests.
  TCustomHeaderSection* PressedSection() const { return pressed_; }
  TCustomHeaderSection* ClickedSection() const { return clicked_; }
  TCustomHeaderSection* SizingSection() const { return sizing_; }
  int32_t SizingX() const { return sizingX_; }
  int32_t TrackState() const { return trackState_; }
  spcc::TCursor SizingPointer() const { return sizingPointer_; }

  // A section leaves the collection: the drag and hold state forgets it.
  void SectionGone(TCustomHeaderSection* Section);
  // After a change of all items: forgets sections no longer in the collection.
  void ForgetLostSections();

 protected:
  // A derived bar may make its collection of another class.
  const spcc::TClassInfo* sectionsClass_ = nullptr;

 private:
  void DrawTrackLine();
  bool EdgeZone(int32_t X, TCustomHeaderSection*& Section);
  TCustomHeaderSections* sections_ = nullptr;
  TCustomHeaderSection* pressed_ = nullptr;
  TCustomHeaderSection* clicked_ = nullptr;
  TCustomHeaderSection* sizing_ = nullptr;
  int32_t sizingX_ = 0;
  int32_t trackState_ = 2;
  int32_t bevelWidth_ = 1;
  int32_t spacing_ = 0;
  spcc::TCursor sizingPointer_ = 0;
};

// Bevel of a section: R inclusive, B the band width.
void DrawHeaderBevel(spcc::TCanvas* Canvas, const spcc::TRect& R, int32_t B, bool Pressed);

void RegisterCustomHeaderControl();

#endif
