// The cool bar: a button bar on the class library's header control. Each
// section is a button with a caption and a picture from an image list (with
// hot, pressed and disabled pictures); in the flat style only the button
// under the pointer shows a bevel, and a 50 ms timer notices when the pointer
// has left the bar. A tiled background bitmap may lie under the buttons.
#ifndef COOLBAR2_H
#define COOLBAR2_H

#include <cstdint>
#include <vector>

#include "spcc/WindowControls.h"
#include "spcc/Graphics.h"
#include "spcc/HeaderCtrls.h"

class TCoolBar2;

class TCoolSection2 : public spcc::THeaderSection {
  SPCC_CLASS(TCoolSection2, spcc::THeaderSection)

 public:
  // Images -1, AllowSize false, Width 60, pictures above the caption.
  TCoolSection2();
  // The header section's fields, then the picture indexes and Disabled.
  void Assign(spcc::TPersistent* Source) override;

  int32_t Image() const { return image_; }
  void SetImage(int32_t Value);
  int32_t HotImage() const { return hotImage_; }
  void SetHotImage(int32_t Value);
  int32_t DisabledImage() const { return disabledImage_; }
  void SetDisabledImage(int32_t Value);
  bool Disabled() const { return disabled_; }
  void SetDisabled(bool Value);
  // The bar's hint while the pointer is over this button; set by code only.
  const spcc::ShortString& Hint() const { return hint_; }
  void SetHint(const spcc::ShortString& Value) { hint_ = Value; }

  TCoolBar2* CoolBar() const;

 private:
  void SetPictureIndex(int32_t& Field, int32_t Value);
  int32_t image_ = -1, hotImage_ = -1, disabledImage_ = -1;
  bool disabled_ = false;
  spcc::ShortString hint_;
};

class TCoolSections2 : public spcc::THeaderSections {
  SPCC_CLASS(TCoolSections2, spcc::THeaderSections)

 public:
  void SetupComponent() override;
  // The section at that index (the list's index error for a bad one).
  TCoolSection2* Items(int Index) const;
  TCoolSection2* Add();
  TCoolBar2* CoolBar() const;
};

// One record of the "rnCoolHeaders" block.
struct TCoolRecord {
  int32_t Image = -1, HotImage = -1, DisabledImage = -1;
  bool Disabled = false;
  bool operator==(const TCoolRecord&) const = default;
};
// At most the block's count of records, and only those that lie wholly
// inside the block (13 bytes each after the 4-byte count).
std::vector<TCoolRecord> DecodeCoolHeadersBlock(const void* Data, uint32_t DataLen);
std::vector<uint8_t> EncodeCoolHeadersBlock(const TCoolSections2& Sections);
// Record i to section i through the setters, for as many as both have.
void ApplyCoolRecords(TCoolSections2& Sections, const std::vector<TCoolRecord>& Records);

using TCoolDrawSectionEvent =
    spcc::TEvent<spcc::TObject*, TCoolSection2*, spcc::TRect&, bool /*pressed*/, bool /*hot*/, bool /*enabled*/>;

class TCoolBar2 : public spcc::THeaderControl {
  SPCC_CLASS(TCoolBar2, spcc::THeaderControl)

 public:
  ~TCoolBar2() override;
  void SetupComponent() override;
  void ReadSCUResource(const spcc::ShortString& ResName, const void* Data, uint32_t DataLen) override;
  bool WriteSCUResource(spcc::TResourceStream& Stream) override;
  void Notification(spcc::TComponent* AComponent, spcc::TOperation Operation) override;
  void MouseDown(spcc::TMouseButton Button, spcc::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(spcc::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseDblClick(spcc::TMouseButton Button, spcc::TShiftState Shift, int32_t X, int32_t Y) override;
  void Paint(const spcc::TRect& rec) override;
  // Repaints the whole button (a press changes its bevel).
  void InvalidateSection(spcc::TBaseHeaderSection* Section) override;
  // Default painting of one button; R inclusive.
  virtual void DrawCoolSection(TCoolSection2* Section, const spcc::TRect& R, bool Pressed, bool Hot, bool Enabled);
  // The hot-track timer's event.
  void HotTrackTimer(spcc::TObject* Sender);
  // Tiles the background bitmap over R (inclusive) with its pixel (0, 0) on
  // (dx + m * width, dy + n * height); fills with Color without one.
  void DrawBackground(const spcc::TRect& R, int32_t dx, int32_t dy);

  TCoolSections2* Sections() { return static_cast<TCoolSections2*>(inherited::Sections()); }
  void SetSections(TCoolSections2* Value) { inherited::SetSections(Value); }
  TCoolSection2* SectionFromPoint(int32_t X, int32_t Y) override {
    return dynamic_cast<TCoolSection2*>(inherited::SectionFromPoint(X, Y));
  }
  TCoolSection2* PressedSection() const { return dynamic_cast<TCoolSection2*>(inherited::PressedSection()); }

  // The bar's own copy (nil for none).
  spcc::TBitmap* BackgroundBitmap() const { return background_; }
  void SetBackgroundBitmap(spcc::TBitmap* Value);
  int32_t BackgroundOffset() const { return backgroundOffset_; }
  void SetBackgroundOffset(int32_t Value);
  spcc::TImageList* Images() const { return images_; }
  void SetImages(spcc::TImageList* Value);
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  spcc::TColor HotColor() const { return hotColor_; }
  void SetHotColor(spcc::TColor Value) { hotColor_ = Value; }
  bool ShowText() const { return showText_; }
  void SetShowText(bool Value);
  bool ShowImages() const { return showImages_; }
  void SetShowImages(bool Value);
  // The enabled section under the pointer.
  TCoolSection2* HotSection() const { return hot_; }
  spcc::TTimer* HotTimer() const { return timer_; }
  // The hot section's hint (empty when none is hot).
  const spcc::ShortString& Hint() const { return hint_; }

  void SectionGone(spcc::TBaseHeaderSection* Section) override;
  void ForgetLostSections() override;

  TCoolDrawSectionEvent OnDrawSection;

 private:
  // The picture of an index as copies of image and mask; false when the
  // index is not in the list.
  bool CopyPicture(int32_t Index, spcc::TBitmap*& Image, spcc::TBitmap*& Mask) const;
  // Sets the hot section; repaints nothing.
  void SetHot(TCoolSection2* Value);
  // Repaints a button at once: whole, or only inside its bevel.
  void RepaintSection(spcc::TBaseHeaderSection* Section, bool InsideOnly);
  spcc::TBitmap* background_ = nullptr;
  TCoolSection2* hot_ = nullptr;
  spcc::TImageList* images_ = nullptr;
  bool flat_ = true;
  int32_t backgroundOffset_ = 0;
  spcc::TTimer* timer_ = nullptr;
  spcc::TColor hotColor_ = 0x0000FF;
  bool showText_ = false, showImages_ = false;
  spcc::ShortString hint_;
};

// The 24 x 24, 16-colour picture the form designer shows for the bar, in
// the platform's bitmap file format.
std::vector<uint8_t> CoolBarPaletteBitmap();

// Registers TCoolBar2 and its palette picture (under the class's name). The
// property editor of TCoolSections2 registers itself from its own unit.
void RegisterCoolBar2();

#endif
