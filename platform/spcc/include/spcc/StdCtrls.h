// The class library's standard controls: over the layer's standard
// control classes where it has them (button, static, entry field,
// multi-line edit, list box, combo box), drawn by the class library
// otherwise (label, group box, bevel, image, notebook, progress bar).
#ifndef SPCC_STDCTRLS_H
#define SPCC_STDCTRLS_H

#include <cstdint>
#include <vector>

#include "spcc/WindowControls.h"

namespace spcc {

// ---- Buttons -------------------------------------------------------------------

class TButton : public TButtonControl {
  SPCC_CLASS(TButton, TButtonControl)

 public:
  void SetupComponent() override;
  void CreateParams(TCreateParams& Params) override;
  void Notify(TMessage& Msg) override;
};

enum TBitBtnKind : uint8_t { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// A push button of a kind: the kind gives its caption and modal result;
// OK and Yes are the default button, Cancel and No the cancel button. The
// Help kind asks for help on its form instead of pressing anything: it
// sends the form's frame the layer's help request (WM_HELP, HLPM_WINDOW,
// topic the button's window id), which raises the help hooks.
class TBitBtn : public TButton {
  SPCC_CLASS(TBitBtn, TButton)

 public:
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind v);
  void CreateParams(TCreateParams& Params) override;
  void Click() override;

 private:
  TBitBtnKind kind_ = bkCustom;
};

class TCheckBox : public TControl {
  SPCC_CLASS(TCheckBox, TControl)

 public:
  void SetupComponent() override;
  bool Checked() const;
  void SetChecked(bool v);
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Notify(TMessage& Msg) override;

 private:
  bool checked_ = false;
};

// Radio buttons, one per line of Items, in a frame with the caption.
class TRadioGroup : public TControl {
  SPCC_CLASS(TRadioGroup, TControl)

 public:
  ~TRadioGroup() override;
  void SetupComponent() override;
  TStringList* Items() const { return items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  // Makes the buttons again after Items changed.
  void ItemsChanged();
  void CreateWnd() override;
  void Paint(const TRect& rec) override;
  void WndProc(TMessage& Msg) override;
  void Resize() override;
  TNotifyEvent OnChange;

 private:
  void Layout();
  TStringList* items_ = nullptr;
  int itemIndex_ = -1;
  std::vector<HWND> buttons_;
};

class TGroupBox : public TControl {
  SPCC_CLASS(TGroupBox, TControl)

 public:
  void SetupComponent() override;
  void Paint(const TRect& rec) override;
};

// ---- Texts -----------------------------------------------------------------------

// A caption drawn in PenColor on Color; "~" marks the mnemonic, whose key
// gives the focus to FocusControl.
class TLabel : public TControl {
  SPCC_CLASS(TLabel, TControl)

 public:
  void SetupComponent() override;
  TControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TControl* c);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { wordWrap_ = v; Invalidate(); }
  TControl* FocusTarget() override;
  void Paint(const TRect& rec) override;
  void WndProc(TMessage& Msg) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TControl* focusControl_ = nullptr;
  bool wordWrap_ = false;
};

class TEdit : public TControl {
  SPCC_CLASS(TEdit, TControl)

 public:
  void SetupComponent() override;
  ShortString Text() const override;
  void SetText(const ShortString& v) override;
  int32_t MaxLength() const { return maxLength_; }
  void SetMaxLength(int32_t v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  // Only the digits 0 to 9 are taken from the keyboard.
  bool NumbersOnly() const { return numbersOnly_; }
  void SetNumbersOnly(bool v) { numbersOnly_ = v; }
  void SelectAll();
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Notify(TMessage& Msg) override;
  void KeyPress(char& Key) override;
  virtual void Change();
  TNotifyEvent OnChange;

 private:
  ShortString text_;
  int32_t maxLength_ = 255;
  bool readOnly_ = false, numbersOnly_ = false;
  bool quiet_ = false;
};

class TMemo : public TControl {
  SPCC_CLASS(TMemo, TControl)

 public:
  ~TMemo() override;
  void SetupComponent() override;
  // The text, one string per line (up to date while no window exists and
  // once the window went; with a window, Text() reads it).
  TStringList* Lines() const { return lines_; }
  std::string MemoText() const;
  void SetMemoText(const std::string& s);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { wordWrap_ = v; }
  bool BorderVisible() const { return border_; }
  void SetBorderVisible(bool v) { border_ = v; }
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // Copies the window's text into Lines before the window goes.
  void DestroyWnd() override;
  void Notify(TMessage& Msg) override;
  TNotifyEvent OnChange;

 private:
  TStringList* lines_ = nullptr;
  bool readOnly_ = false, wordWrap_ = true, border_ = true;
};

// ---- Lists -------------------------------------------------------------------------

enum TListBoxStyle : uint8_t { lbStandard, lbOwnerdrawFixed };
// Item states of owner drawing.
enum TOwnerDrawStateFlag : uint32_t { odSelected = 1 };
using TOwnerDrawState = uint32_t;

using TDrawItemEvent = TEvent<TObject*, int, const TRect&, TOwnerDrawState>;
using TMeasureItemEvent = TEvent<TObject*, int, int32_t&>;
using TItemEvent = TEvent<TObject*, int>;

// Items are texts with a 32-bit value and an object each. Without a
// window the list keeps the selection itself and hands it to the window
// when it is made.
class TListBox : public TControl {
  SPCC_CLASS(TListBox, TControl)

 public:
  ~TListBox() override;
  void SetupComponent() override;
  void Loaded() override;

  // ---- Items
  int Count() const { return static_cast<int>(items_.size()); }
  int Add(const ShortString& Text, int32_t Value = 0, TObject* Object = nullptr);
  void Insert(int Index, const ShortString& Text, int32_t Value = 0, TObject* Object = nullptr);
  void Delete(int Index);
  void Clear();
  const ShortString& ItemText(int Index) const;
  void SetItemText(int Index, const ShortString& Text);
  int32_t ItemValue(int Index) const;
  void SetItemValue(int Index, int32_t Value);
  TObject* ItemObject(int Index) const;
  // Case-sensitive exact comparison; -1 when absent.
  int IndexOf(const ShortString& Text) const;
  // Strings and objects of a string list replace the items (values 0).
  void AssignItems(const TStringList& List);
  // The items as a string list (for the form writer and callers that read).
  const TStringList* Items() const;
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);

  // ---- Selection
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v) { multiSelect_ = v; }
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool v) { extendedSelect_ = v; }
  // The current item (the first selected one); -1 for none. Setting it in
  // a multiple-selection list first deselects all, and does nothing when
  // that item already is the first selected one.
  int ItemIndex() const;
  void SetItemIndex(int Index);
  bool Selected(int Index) const;
  void SetSelected(int Index, bool Value);
  int SelCount() const;
  int TopIndex() const;
  void SetTopIndex(int Index);
  // The item under a point of the control; -1 when none.
  int ItemAtPos(int32_t X, int32_t Y) const;
  // Nested; painting resumes with the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();

  // ---- Drawing
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle v) { style_ = v; }
  // 0: one line of the font.
  int32_t ItemHeight() const;
  void SetItemHeight(int32_t v);
  bool HorzScroll() const { return horzScroll_; }
  void SetHorzScroll(bool v) { horzScroll_ = v; }
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool v) { integralHeight_ = v; }
  rtl::TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(rtl::TDuplicates v) { duplicates_ = v; }

  TItemEvent OnItemFocus, OnItemSelect;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  // The cursor moved to an item (the platform's selection notification).
  virtual void ItemFocus(int Index);
  // An item was chosen (double click, Enter).
  virtual void ItemSelect(int Index);
  virtual void MeasureItem(int Index, int32_t& Height);
  // Canvas() is the item's while it runs; the base draws the text.
  virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Notify(TMessage& Msg) override;

 private:
  struct Item {
    ShortString text;
    int32_t value = 0;
    TObject* object = nullptr;
    bool selected = false;
  };
  void SyncSelectionFromWindow() const;
  std::vector<Item> items_;
  mutable TStringList* view_ = nullptr;
  TStringList* readItems_ = nullptr;  // what the form reader fills
  bool sorted_ = false, multiSelect_ = false, extendedSelect_ = false, horzScroll_ = false,
       integralHeight_ = false;
  TListBoxStyle style_ = lbStandard;
  int32_t itemHeight_ = 0;
  int top_ = 0;
  int updateCount_ = 0;
  bool pendingSelect_ = false;
  bool quiet_ = false;
  rtl::TDuplicates duplicates_ = rtl::dupAccept;
};

enum TComboBoxStyle : uint8_t { csSimple, csDropDown, csDropDownList };

using TComboDrawItemEvent = TEvent<TObject*, TCanvas*, const ShortString&, int32_t, const TRect&, TOwnerDrawState>;

// Items with values as in TListBox. Setting ItemIndex runs ItemSelect at
// once, with or without a window.
class TComboBox : public TControl {
  SPCC_CLASS(TComboBox, TControl)

 public:
  ~TComboBox() override;
  void SetupComponent() override;
  void Loaded() override;

  int Count() const { return static_cast<int>(items_.size()); }
  int Add(const ShortString& Text, int32_t Value = 0, TObject* Object = nullptr);
  void Delete(int Index);
  void Clear();
  const ShortString& ItemText(int Index) const;
  void SetItemText(int Index, const ShortString& Text);
  int32_t ItemValue(int Index) const;
  void SetItemValue(int Index, int32_t Value);
  TObject* ItemObject(int Index) const;
  int IndexOf(const ShortString& Text) const;
  const TStringList* Items() const;
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();

  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int Index);
  ShortString Text() const override;
  void SetText(const ShortString& v) override;
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v) { style_ = v; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v) { sorted_ = v; }
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool v) { ownerDraw_ = v; }
  // Rows the drop-down list shows at most. Left, Bottom, Width and Height
  // are the field's; the window reaches below it by the list's height
  // (as many rows as there are items, up to DropDownCount).
  int32_t DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int32_t v) {
    dropDownCount_ = v;
    ApplyBounds();
  }
  int32_t ItemHeight() const;
  void SetItemHeight(int32_t v) { itemHeight_ = v; }
  bool DroppedDown() const;
  void SetDroppedDown(bool v);

  TNotifyEvent OnChange, OnDropDown;
  TItemEvent OnItemSelect;
  TComboDrawItemEvent OnDrawItem;

  // An item was selected (also by ItemIndex): the text becomes the item's
  // and the list closes; then OnItemSelect.
  virtual void ItemSelect(int Index);
  // The text was changed by typing.
  virtual void Change();
  virtual void DropDown();

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void WindowBounds(int32_t& L, int32_t& B, int32_t& W, int32_t& H) const override;
  void Notify(TMessage& Msg) override;

 private:
  struct Item {
    ShortString text;
    int32_t value = 0;
    TObject* object = nullptr;
  };
  std::vector<Item> items_;
  mutable TStringList* view_ = nullptr;
  TStringList* readItems_ = nullptr;
  int itemIndex_ = -1;
  ShortString text_;
  TComboBoxStyle style_ = csDropDown;
  bool sorted_ = false, ownerDraw_ = false;
  int32_t dropDownCount_ = 8, itemHeight_ = 0;
  int32_t fieldHeight_ = 0;  // the window's field, once it exists (0: Height)
  int updateCount_ = 0;
  bool setting_ = false;
};

// ---- Drawn controls ------------------------------------------------------------------

enum TBevelShape : uint8_t { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle : uint8_t { bsLowered, bsRaised };

class TBevel : public TControl {
  SPCC_CLASS(TBevel, TControl)

 public:
  void SetupComponent() override;
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape v) { shape_ = v; Invalidate(); }
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle v) { style_ = v; Invalidate(); }
  void Paint(const TRect& rec) override;

 private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// A picture drawn at the lower-left corner (or stretched over the control).
class TImage : public TControl {
  SPCC_CLASS(TImage, TControl)

 public:
  ~TImage() override;
  void SetupComponent() override;
  TBitmap* Picture() const { return picture_; }
  void SetPicture(TBitmap* v);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v) { stretch_ = v; Invalidate(); }
  void Paint(const TRect& rec) override;

 private:
  TBitmap* picture_ = nullptr;
  bool stretch_ = false;
};

// A page of a notebook: a plain container.
class TPage : public TControl {
  SPCC_CLASS(TPage, TControl)

 public:
  void SetupComponent() override;
};

// Pages (its TPage children), one shown at a time. A focus inside the
// notebook, or on its form alone, moves to the page shown: its first tab
// stop, else the form's default button.
class TNotebook : public TControl {
  SPCC_CLASS(TNotebook, TControl)

 public:
  void SetupComponent() override;
  void Loaded() override;
  int PageCount() const;
  TPage* Pages(int Index) const;
  TPage* AddPage(const ShortString& Caption);
  int PageIndex() const { return pageIndex_; }
  void SetPageIndex(int v);
  TNotifyEvent OnPageChanged;

 private:
  void ShowPage();
  bool HoldsFocus();
  void FocusPage();
  int pageIndex_ = 0;
};

class TProgressBar : public TControl {
  SPCC_CLASS(TProgressBar, TControl)

 public:
  void SetupComponent() override;
  int32_t Min() const { return min_; }
  int32_t Max() const { return max_; }
  int32_t Position() const { return pos_; }
  void SetMin(int32_t v) { min_ = v; Invalidate(); }
  void SetMax(int32_t v) { max_ = v; Invalidate(); }
  void SetPosition(int32_t v);
  TColor BarColor() const { return barColor_; }
  void SetBarColor(TColor v) { barColor_ = v; Invalidate(); }
  void Paint(const TRect& rec) override;

 private:
  int32_t min_ = 0, max_ = 100, pos_ = 0;
  TColor barColor_ = clHighlight;
};

// Registers the classes of this unit with the class registry.
void RegisterStdControls();

}  // namespace spcc

#endif
