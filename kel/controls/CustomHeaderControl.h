// The header bar: a row of sections side by side, each with a caption, that
// the user widens or narrows by dragging a section's right edge and clicks
// like a button. Sections lie edge to edge; the last one is painted to the
// right edge of the bar. What it shares with the class library's header
// control (sections, geometry, mouse handling, the "rnHeaders" block) lives
// in spcc/HeaderCtrls.h.
#ifndef CUSTOMHEADERCONTROL_H
#define CUSTOMHEADERCONTROL_H

#include <cstdint>
#include <string>
#include <vector>

#include "spcc/Classes.h"
#include "spcc/WindowControls.h"
#include "spcc/HeaderCtrls.h"

class TCustomHeaderControl;
class TCustomHeaderSections;

class TCustomHeaderSection : public spcc::TBaseHeaderSection {
  SPCC_CLASS(TCustomHeaderSection, spcc::TBaseHeaderSection)

 public:
  TCustomHeaderControl* HeaderControl() const;
};

class TCustomHeaderSections : public spcc::TBaseHeaderSections {
  SPCC_CLASS(TCustomHeaderSections, spcc::TBaseHeaderSections)

 public:
  void SetupComponent() override;
  TCustomHeaderSection* Items(int Index) const;
  TCustomHeaderSection* Add();
  TCustomHeaderControl* HeaderControl() const;
};

// The "rnHeaders" block: the class library's reader (bounded by the block's
// length) and writer.
using spcc::DecodeHeadersBlock;
using spcc::EncodeHeadersBlock;
using spcc::THeaderRecord;
// Replaces the sections by the records, each field through its write rule.
void LoadHeaderRecords(TCustomHeaderSections& Sections, const std::vector<THeaderRecord>& Records);

using THeaderSectionEvent = spcc::TEvent<spcc::TObject*, TCustomHeaderSection*>;
using TDrawSectionEvent = spcc::TEvent<spcc::TObject*, TCustomHeaderSection*, spcc::TRect&, bool>;
using TSectionTrackEvent = spcc::TEvent<spcc::TObject*, TCustomHeaderSection*, int32_t, int32_t>;

// The cursor number of the horizontal sizing pointer.
constexpr spcc::TCursor crHeaderSize = spcc::crHeaderSizing;

class TCustomHeaderControl : public spcc::TBaseHeaderControl {
  SPCC_CLASS(TCustomHeaderControl, spcc::TBaseHeaderControl)

 public:
  void SetupComponent() override;

  TCustomHeaderSection* SectionFromPoint(int32_t X, int32_t Y) override {
    return static_cast<TCustomHeaderSection*>(inherited::SectionFromPoint(X, Y));
  }
  TCustomHeaderSections* Sections() { return static_cast<TCustomHeaderSections*>(inherited::Sections()); }

  THeaderSectionEvent OnSectionClick, OnSectionResize;
  TDrawSectionEvent OnDrawSection;
  TSectionTrackEvent OnSectionTrack;

  // The drag and hold state, for the bar's own users and its tests.
  TCustomHeaderSection* PressedSection() const {
    return static_cast<TCustomHeaderSection*>(inherited::PressedSection());
  }
  TCustomHeaderSection* ClickedSection() const {
    return static_cast<TCustomHeaderSection*>(inherited::ClickedSection());
  }
  TCustomHeaderSection* SizingSection() const {
    return static_cast<TCustomHeaderSection*>(inherited::SizingSection());
  }

 protected:
  void FireSectionClick(spcc::TBaseHeaderSection* S) override {
    OnSectionClick(this, static_cast<TCustomHeaderSection*>(S));
  }
  void FireSectionResize(spcc::TBaseHeaderSection* S) override {
    OnSectionResize(this, static_cast<TCustomHeaderSection*>(S));
  }
  void FireSectionTrack(spcc::TBaseHeaderSection* S, int32_t W, int32_t St) override {
    OnSectionTrack(this, static_cast<TCustomHeaderSection*>(S), W, St);
  }
  bool FireDrawSection(spcc::TBaseHeaderSection* S, spcc::TRect& R, bool P) override;
};

// Bevel of a section: R inclusive, B the band width.
inline void DrawHeaderBevel(spcc::TCanvas* Canvas, const spcc::TRect& R, int32_t B, bool Pressed) {
  spcc::DrawSectionBevel(Canvas, R, B, Pressed);
}

// A 24 x 24 picture in the 16 standard colours (the platform's bitmap
// format) whose pels Pel gives (colour indexes, y from the bottom): what a
// form designer shows for a class in its palette.
std::vector<uint8_t> PaletteBitmap(uint8_t (*Pel)(int X, int Y));
// The header bar's palette picture, registered as the bitmap resource
// "TCustomHeaderControl".
std::vector<uint8_t> HeaderPaletteBitmap();

void RegisterCustomHeaderControl();

#endif
