// A list whose items are shown in columns under a header: one header
// section per column over an owner-drawn list box. Each item is one string
// whose columns are separated by tabs; a column that starts with a vertical
// tab shows the picture of that decimal index from ImageList instead of
// text. Dragging a section edge resizes its column.
#ifndef MULTICOLUMNLISTBOX_H
#define MULTICOLUMNLISTBOX_H

#include <cstdint>

#include "CustomHeaderControl.h"
#include "spcc/StdCtrls.h"

class TMultiColumnListBox : public spcc::TControl {
  SPCC_CLASS(TMultiColumnListBox, spcc::TControl)

 public:
  ~TMultiColumnListBox() override;
  void SetupComponent() override;
  void Loaded() override;
  void ReadSCUResource(const spcc::ShortString& ResName, const void* Data, uint32_t DataLen) override;
  bool WriteSCUResource(spcc::TResourceStream& Stream) override;
  void Notification(spcc::TComponent* AComponent, spcc::TOperation Operation) override;
  void Resize() override;
  void SetupShow() override;
  // Giving the control the focus gives it to the list.
  spcc::TControl* FocusTarget() override;

  // The two children; both are owned and go with the control.
  TCustomHeaderControl* Header() const { return Header_; }
  spcc::TListBox* ListBox() const { return ListBox_; }

  const spcc::TStringList* Items() const;
  void SetItems(const spcc::TStringList* Value);  // copies the list
  TCustomHeaderSections* HeaderColumns() const;
  void SetHeaderColumns(TCustomHeaderSections* Value);  // copies the sections
  // Not owned: becomes nil when the image list is freed.
  spcc::TImageList* ImageList() const { return ImageList_; }
  void SetImageList(spcc::TImageList* Value);
  // Stored only; nothing draws a border.
  spcc::TBorderStyle BorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(spcc::TBorderStyle Value);

  spcc::TColor ListPenColor() const;
  void SetListPenColor(spcc::TColor Value);
  spcc::TColor HeaderPenColor() const;
  void SetHeaderPenColor(spcc::TColor Value);
  spcc::TFont* ListFont() const;
  void SetListFont(spcc::TFont* Value);
  bool ListParentFont() const;
  void SetListParentFont(bool Value);
  spcc::TFont* HeaderFont() const;
  void SetHeaderFont(spcc::TFont* Value);
  bool HeaderParentFont() const;
  void SetHeaderParentFont(bool Value);
  // Read from the list; written to the list and the header.
  bool ShowHint() const;
  void SetShowHint(bool Value);
  bool ParentShowHint() const;
  void SetParentShowHint(bool Value);
  int16_t HeaderHeight() const;
  void SetHeaderHeight(int16_t Value);
  int16_t ItemHeight() const;
  void SetItemHeight(int16_t Value);
  bool MultiSelect() const;
  void SetMultiSelect(bool Value);
  bool ExtendedSelect() const;
  void SetExtendedSelect(bool Value);

  // Places the header and the list and stretches the last column to the
  // right edge.
  void Layout();
  // The list's draw-item event: paints on the list's canvas.
  void DrawListItem(spcc::TObject* Sender, int Index, const spcc::TRect& Rect, spcc::TOwnerDrawState State);
  // Paints item Index into Rect (exclusive right and top) of Canvas.
  void PaintItem(spcc::TCanvas* Canvas, int Index, const spcc::TRect& Rect, spcc::TOwnerDrawState State);
  // The header's section-resize event.
  void SectionResized(spcc::TObject* Sender, TCustomHeaderSection* Section);

 private:
  TCustomHeaderControl* Header_ = nullptr;
  spcc::TListBox* ListBox_ = nullptr;
  spcc::TImageList* ImageList_ = nullptr;
  spcc::TBorderStyle BorderStyle_ = spcc::bsNone;
  // What a form resource's Items fill; handed to the list in Loaded.
  spcc::TStringList* ReadItems_ = nullptr;
};

// Registers the unit's class with the class registry (form resources name it).
void InitMultiColumnListBox();

#endif
