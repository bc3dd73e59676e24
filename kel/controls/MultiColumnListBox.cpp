/*
 * Combines a header control and an owner-drawn list box into one multi-column list: each item's
 * text is split at tabs, and column i is drawn in the width of header section i, or as an image
 * from the assigned image list when it starts with a vertical tab. Layout keeps the header on top,
 * the list under it and the last section reaching the right edge, and runs on resize, on show and
 * whenever a section is resized. Many properties forward to one or both children; the class table,
 * the ReadItems_ buffer taken over in Loaded and the resource methods carry the control through
 * form files.
 */
#include "MultiColumnListBox.h"

#include <algorithm>
#include <string>

#include "StringUtilsUnit.h"
#include "rtl.h"

using namespace spcc;

namespace {

constexpr int16_t kUnsectionedColumnWidth = 50;

// Sets the canvas's clipping to exactly r (no region, then r).
void ClipTo(TCanvas* Canvas, const TRect& r) {
  GpiSetClipRegion(Canvas->Handle(), NULLHANDLE, nullptr);
  Canvas->SetClipRect(r);
}

// Puts the clip area back however the painter leaves.
class TClipRestorer {
 public:
  TClipRestorer(TCanvas* c, const TRect& r) : c_(c), r_(r) {}
  // Destruction restores the clip, so even an exception thrown while a cell is painted leaves the
  // canvas clipped as before.
  ~TClipRestorer() { ClipTo(c_, r_); }
  TClipRestorer(const TClipRestorer&) = delete;
  TClipRestorer& operator=(const TClipRestorer&) = delete;

 private:
  TCanvas* c_;
  TRect r_;
};

// Lefts 0 and 20 with rights 10 and 30 give Left 20 and Right 10, which is raised to 20: an empty
// rectangle.
TRect Intersect(const TRect& a, const TRect& b) {
  TRect r = Rect(std::max(a.Left, b.Left), std::max(a.Bottom, b.Bottom), std::min(a.Right, b.Right),
                 std::min(a.Top, b.Top));
  // An empty intersection stays empty (and clips everything away).
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Top < r.Bottom) r.Top = r.Bottom;
  return r;
}

// Empty when the control takes its parent's font or has none; SetFontByName ignores an empty name,
// so such a control keeps its font.
std::string FontNameOf(const TControl& c) { return c.ParentFont() || !c.Font() ? std::string() : c.Font()->FontName(); }

void SetFontByName(TControl& c, const ShortString& name) {
  if (name.empty()) return;
  if (TFont* f = Screen->GetFontFromName(name.str())) c.SetFont(f);
}

// An unset value gives absent; a set one counts as true only when it is the boolean true.
bool InertFlag(const TComponent& c, const char* name, bool absent) {
  const TValue* v = c.InertValue(name);
  if (!v) return absent;
  return v->Kind == TValueKind::True;
}

// An event of the class table that is the list's own field, so that its
// handlers get the list as sender.
template <class C, class... Args>
void ListEvent(TClassBuilder<TMultiColumnListBox>& b, const char* name, TEvent<Args...> C::*field) {
  // There is no plain setter: only SetEvent assigns, and the value stored in a form is the
  // handler's method name.
  TPropInfo& p = b.Inert(name);
  p.Kind = TPropKind::Event;
  p.Signature = typeid(void(Args...));
  p.Set = nullptr;
  p.Get = [field](const TComponent& c) -> std::optional<TValue> {
    const auto& e = static_cast<const TMultiColumnListBox&>(c).ListBox()->*field;
    // A handler without a method name has nothing to write, so it reads as unset.
    if (!e.Assigned() || e.MethodName().empty()) return std::nullopt;
    return TValue::Ident(e.MethodName());
  };
  p.SetEvent = [field](TComponent& c, const std::string& method, const std::any& handler) {
    // The handler must hold a function of exactly this event's arguments, or std::any_cast throws
    // std::bad_any_cast.
    static_cast<TMultiColumnListBox&>(c).ListBox()->*field =
        TEvent<Args...>(std::any_cast<std::function<void(Args...)>>(handler), method);
  };
}

}  // namespace

SPCC_DEFINE_CLASS(TMultiColumnListBox) {
  using T = TMultiColumnListBox;
  // The form reader fills ReadItems_ (taken over in Loaded); the writer gets the list's items.
  b.Strings("Items", [](const T& t) -> TStringList* {
    // While reading, the form reader fills ReadItems_ through this pointer; otherwise the list's
    // items are first assigned into it, so writing sees the current items.
    if (!(t.ComponentState() & csReading)) t.ReadItems_->Assign(*t.ListBox_->Items());
    return t.ReadItems_;
  });
  b.Component<TImageList>("ImageList", &T::ImageList, &T::SetImageList);
  b.Enum("BorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog"}, &T::BorderStyle, &T::SetBorderStyle)
      .Default(0);
  b.Integer("ListPenColor", &T::ListPenColor, &T::SetListPenColor).NamedValues(ColorIdents()).Default(clWindowText);
  b.Integer("HeaderPenColor", &T::HeaderPenColor, &T::SetHeaderPenColor)
      .NamedValues(ColorIdents())
      .Default(clWindowText);
  // Fonts travel by name ("size.face"); a parent's font is not written.
  b.String("ListFont", [](const T& t) { return ShortString(FontNameOf(*t.ListBox_)); },
           [](T& t, const ShortString& v) { SetFontByName(*t.ListBox_, v); });
  b.Boolean("ListParentFont", &T::ListParentFont, &T::SetListParentFont).Default(true);
  b.String("HeaderFont", [](const T& t) { return ShortString(FontNameOf(*t.Header_)); },
           [](T& t, const ShortString& v) { SetFontByName(*t.Header_, v); });
  b.Boolean("HeaderParentFont", &T::HeaderParentFont, &T::SetHeaderParentFont).Default(true);
  b.Boolean("ShowHint", &T::ShowHint, &T::SetShowHint).Default(false);
  b.Boolean("ParentShowHint", &T::ParentShowHint, &T::SetParentShowHint).Default(true);
  TPropInfo& popup = b.Inert("PopupMenu");
  popup.Get = [](const TComponent& c) -> std::optional<TValue> {
    const TValue* v = static_cast<const T&>(c).ListBox_->InertValue("PopupMenu");
    if (!v) return std::nullopt;
    return *v;
  };
  // The menu value is only stored: both children get it, and the getter reads it back from the
  // list.
  popup.Set = [](TComponent& c, const TValue& v) {
    auto& t = static_cast<T&>(c);
    t.ListBox_->SetInertValue("PopupMenu", v);
    t.Header_->SetInertValue("PopupMenu", v);
  };
  b.Integer("HeaderHeight", &T::HeaderHeight, [](T& t, int32_t v) { t.SetHeaderHeight(static_cast<int16_t>(v)); })
      .Default(22);
  // The list's own value (0: one line of its font), not the height it works out.
  b.Integer("ItemHeight",
            [](const T& t) { return t.ListBox_->ClassType().FindProperty("ItemHeight")->Get(*t.ListBox_)->Int; },
            [](T& t, int32_t v) { t.SetItemHeight(static_cast<int16_t>(v)); })
      .Default(0);
  b.Boolean("MultiSelect", &T::MultiSelect, &T::SetMultiSelect).Default(false);
  b.Boolean("ExtendedSelect", &T::ExtendedSelect, &T::SetExtendedSelect).Default(false);
  b.Boolean("TabStop", [](const T& t) { return t.ListBox_->TabStop(); },
            [](T& t, bool v) { t.ListBox_->SetTabStop(v); })
      .Default(true);
  // Each event is published under this control's name but stored on the list.
  ListEvent(b, "OnClick", &TListBox::OnClick);
  ListEvent(b, "OnDblClick", &TListBox::OnDblClick);
  ListEvent(b, "OnItemFocus", &TListBox::OnItemFocus);
  ListEvent(b, "OnItemSelect", &TListBox::OnItemSelect);
  ListEvent(b, "OnEnter", &TListBox::OnEnter);
  ListEvent(b, "OnExit", &TListBox::OnExit);
  // The control itself shows no caption, text colour or font of its own and
  // takes no input of its own.
  for (const char* n : {"Caption", "PenColor", "ParentPenColor", "ParentFont", "Cursor", "OnResize", "OnShow",
                        "OnMouseDown", "OnMouseUp", "OnMouseClick", "OnMouseDblClick", "OnMouseMove", "OnKeyPress",
                        "OnPaint"})
    b.Unpublish(n);
}

TMultiColumnListBox::~TMultiColumnListBox() {
  // The children are freed after this destructor: nothing of theirs may call back.
  if (Header_) Header_->OnSectionResize.Clear();
  if (ListBox_) ListBox_->OnDrawItem.Clear();
  if (ImageList_) RemoveFreeNotification(ImageList_);
  ImageList_ = nullptr;
  delete ReadItems_;
  ReadItems_ = nullptr;
}

void TMultiColumnListBox::SetupComponent() {
  inherited::SetupComponent();
  // ReadItems_ exists before SetWidth and SetHeight, whose Layout returns early while Header_ and
  // ListBox_ are still null.
  ReadItems_ = new TStringList;
  SetWidth(100);
  SetHeight(100);
  SetParentColor(true);
  SetName("MultiColumnListBox");
  SetTabStop(false);

  Header_ = Create<TCustomHeaderControl>(this);
  Header_->SetParent(this);
  Header_->SetHeight(22);
  Header_->SetBevelWidth(1);
  Header_->SetTabStop(false);
  Header_->SetParentMouse(true);
  // Two starting sections; the first cannot be clicked, the second keeps its defaults.
  TCustomHeaderSection* first = Header_->Sections()->Add();
  first->SetText("Column 1");
  first->SetAllowClick(false);
  Header_->Sections()->Add()->SetText("Column 2");

  ListBox_ = Create<TListBox>(this);
  ListBox_->SetParent(this);
  ListBox_->SetStyle(lbOwnerdrawFixed);
  // Every list line is drawn by PaintItem, through DrawListItem.
  ListBox_->OnDrawItem = TDrawItemEvent(this, &TMultiColumnListBox::DrawListItem);
  ListBox_->SetTabStop(true);
  ListBox_->SetParentMouse(true);
  ListBox_->SetParentColor(true);

  // Connected after the list exists, since SectionResized lays out and repaints the list.
  Header_->OnSectionResize = THeaderSectionEvent(this, &TMultiColumnListBox::SectionResized);
  ImageList_ = nullptr;
  Layout();
}

void TMultiColumnListBox::Loaded() {
  // An empty buffer leaves the list's items as they are; a filled one replaces them and is
  // emptied.
  if (ReadItems_->Count() > 0) {
    ListBox_->AssignItems(*ReadItems_);
    ReadItems_->Clear();
  }
  inherited::Loaded();
}

// ---- Layout -----------------------------------------------------------------------

void TMultiColumnListBox::Layout() {
  // Runs from SetBounds while the defaults are still being set.
  if (!Header_ || !ListBox_) return;
  Header_->SetAlign(alTop);
  // The list's top two rows lie under the header.
  ListBox_->SetBounds(0, 0, Width(), Height() - Header_->Height() + 2);
  // Sent behind the header so the shared rows show the header: with Height 100 and a 22-pel header
  // the list is 80 high, its rows 78 to 80 under the header's 78 to 100.
  ListBox_->SendToBack();
  // Before the header's sections exist, or with none, only the list is placed.
  if (!Header_->SectionsCreated()) return;
  TCustomHeaderSections* s = Header_->Sections();
  if (s->Count() < 1) return;
  TCustomHeaderSection* last = s->Items(s->Count() - 1);
  // With Width 300 and the last section starting at 150 it becomes 150 wide; a section starting at
  // or beyond 300 keeps its width.
  int32_t left = last->Left();
  // The last column reaches the right edge; it is never narrowed.
  if (left < Width()) last->SetWidth(Width() - left);
}

void TMultiColumnListBox::Resize() {
  Layout();
  inherited::Resize();
}

void TMultiColumnListBox::SetupShow() {
  inherited::SetupShow();
  Layout();
}

void TMultiColumnListBox::SectionResized(TObject*, TCustomHeaderSection*) {
  Layout();
  ListBox_->Invalidate();
}

// Focus given to the control goes to the list, or to the control itself once the list is gone.
TControl* TMultiColumnListBox::FocusTarget() { return ListBox_ ? static_cast<TControl*>(ListBox_) : this; }

// ---- Painting ----------------------------------------------------------------------

void TMultiColumnListBox::DrawListItem(TObject*, int Index, const TRect& R, TOwnerDrawState State) {
  if (TCanvas* c = ListBox_->Canvas()) PaintItem(c, Index, R, State);
}

void TMultiColumnListBox::PaintItem(TCanvas* Canvas, int Index, const TRect& R, TOwnerDrawState State) {
  // The clip in force on entry: every cell is held inside it and it is restored on return.
  const TRect clipArea = Canvas->ClipRect();
  TRect area = R;
  area.Left += 1;
  area.Top -= 1;
  auto x = static_cast<int16_t>(area.Left);
  const ShortString& text = ListBox_->ItemText(Index);

  Canvas->Pen.Color = ListBox_->PenColor();
  Canvas->Brush.Color = ListBox_->Color();
  // A selected line takes the highlight colour behind it and the control's own colour as its pen.
  if (State & odSelected) {
    Canvas->Brush.Color = clHighLight;
    Canvas->Pen.Color = Color();
  }
  Canvas->FillRect(area);

  TStringList columns;
  StrExtractStrings(columns, text, TSetOfChars{'\t'}, '\0');
  TClipRestorer restore(Canvas, clipArea);
  TCustomHeaderSections* sections = Header_->SectionsCreated() ? Header_->Sections() : nullptr;
  for (int i = 0; i < columns.Count(); ++i) {
    int16_t columnWidth = kUnsectionedColumnWidth;
    // With sections 100 and 80 wide and the line starting at 1, a text of a, tab, b, tab, c draws
    // in cells 1 to 99, 101 to 179 and 181 to 229; the third has no section and so gets 50, and
    // each cell leaves 2 pels before the next.
    if (sections && i < sections->Count()) columnWidth = static_cast<int16_t>(sections->Items(i)->Width());
    TRect cell = area;
    cell.Left = x;
    cell.Right = x + columnWidth - 2;
    // Each cell is clipped to its own rectangle inside the entry clip, so a long text stops at its
    // column.
    ClipTo(Canvas, Intersect(cell, clipArea));
    std::string_view column = columns.Get(i).view();
    // A column of a vertical tab followed by 2 draws image 2 of the image list at the cell's left.
    if (!column.empty() && column[0] == '\v') {
      auto index = static_cast<int16_t>(rtl::StrToIntDef(column.substr(1), -1));
      // A missing image list, an index that is not a number (read as -1) or one outside the list
      // throws; the clip is still put back.
      if (!ImageList_) throw rtl::Exception("No imagelist assigned in MultiColumnListBox");
      if (index < 0 || index >= ImageList_->Count())
        throw rtl::Exception("Bitmap index out of range in MultiColumnListBox");
      ImageList_->Draw(Canvas, x, area.Bottom, index);
    } else {
      Canvas->TextOut(x, area.Bottom, column);
    }
    x = static_cast<int16_t>(x + columnWidth);
  }
}

// ---- Properties ---------------------------------------------------------------------

const TStringList* TMultiColumnListBox::Items() const { return ListBox_->Items(); }

// Nil empties the list; otherwise the list takes Value's items.
void TMultiColumnListBox::SetItems(const TStringList* Value) {
  if (Value)
    ListBox_->AssignItems(*Value);
  else
    ListBox_->Clear();
}

TCustomHeaderSections* TMultiColumnListBox::HeaderColumns() const { return Header_->Sections(); }

void TMultiColumnListBox::SetHeaderColumns(TCustomHeaderSections* Value) { Header_->SetSections(Value); }

void TMultiColumnListBox::SetImageList(TImageList* Value) {
  // Both ways unlinked, so that neither keeps the other in its list.
  if (ImageList_) RemoveFreeNotification(ImageList_);
  ImageList_ = Value;
  // Registering with the new list lets Notification clear ImageList_ when that list is removed.
  if (ImageList_) FreeNotification(ImageList_);
}

void TMultiColumnListBox::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Each pointer naming the removed component is cleared; Layout and FocusTarget check the child
  // pointers for null.
  if (AComponent == ImageList_) ImageList_ = nullptr;
  if (AComponent == Header_) Header_ = nullptr;
  if (AComponent == ListBox_) ListBox_ = nullptr;
}

void TMultiColumnListBox::SetBorderStyle(TBorderStyle Value) {
  if (Value == BorderStyle_) return;
  BorderStyle_ = Value;
  Layout();
  Invalidate();
}

TColor TMultiColumnListBox::ListPenColor() const { return ListBox_->PenColor(); }
void TMultiColumnListBox::SetListPenColor(TColor Value) { ListBox_->SetPenColor(Value); }
TColor TMultiColumnListBox::HeaderPenColor() const { return Header_->PenColor(); }
void TMultiColumnListBox::SetHeaderPenColor(TColor Value) { Header_->SetPenColor(Value); }
TFont* TMultiColumnListBox::ListFont() const { return ListBox_->Font(); }
void TMultiColumnListBox::SetListFont(TFont* Value) { ListBox_->SetFont(Value); }
bool TMultiColumnListBox::ListParentFont() const { return ListBox_->ParentFont(); }
void TMultiColumnListBox::SetListParentFont(bool Value) { ListBox_->SetParentFont(Value); }
TFont* TMultiColumnListBox::HeaderFont() const { return Header_->Font(); }
void TMultiColumnListBox::SetHeaderFont(TFont* Value) { Header_->SetFont(Value); }
bool TMultiColumnListBox::HeaderParentFont() const { return Header_->ParentFont(); }
void TMultiColumnListBox::SetHeaderParentFont(bool Value) { Header_->SetParentFont(Value); }

// Hints are stored values on both children and read back from the list; unset reads as false here
// and as true for ParentShowHint.
bool TMultiColumnListBox::ShowHint() const { return InertFlag(*ListBox_, "ShowHint", false); }
void TMultiColumnListBox::SetShowHint(bool Value) {
  ListBox_->SetInertValue("ShowHint", TValue::Boolean(Value));
  Header_->SetInertValue("ShowHint", TValue::Boolean(Value));
}
bool TMultiColumnListBox::ParentShowHint() const { return InertFlag(*ListBox_, "ParentShowHint", true); }
void TMultiColumnListBox::SetParentShowHint(bool Value) {
  ListBox_->SetInertValue("ParentShowHint", TValue::Boolean(Value));
  Header_->SetInertValue("ParentShowHint", TValue::Boolean(Value));
}

int16_t TMultiColumnListBox::HeaderHeight() const { return static_cast<int16_t>(Header_->Height()); }
void TMultiColumnListBox::SetHeaderHeight(int16_t Value) {
  Header_->SetHeight(Value);
  // Else the list keeps the old header's place until the next resize.
  Layout();
}
int16_t TMultiColumnListBox::ItemHeight() const { return static_cast<int16_t>(ListBox_->ItemHeight()); }
void TMultiColumnListBox::SetItemHeight(int16_t Value) { ListBox_->SetItemHeight(Value); }
bool TMultiColumnListBox::MultiSelect() const { return ListBox_->MultiSelect(); }
void TMultiColumnListBox::SetMultiSelect(bool Value) { ListBox_->SetMultiSelect(Value); }
bool TMultiColumnListBox::ExtendedSelect() const { return ListBox_->ExtendedSelect(); }
void TMultiColumnListBox::SetExtendedSelect(bool Value) { ListBox_->SetExtendedSelect(Value); }

// ---- Form resource -------------------------------------------------------------------

void TMultiColumnListBox::ReadSCUResource(const ShortString& ResName, const void* Data, uint32_t DataLen) {
  // The header's sections block goes to the header; every other block is this control's own.
  if (ResName == "rnHeaders") {
    Header_->ReadSCUResource(ResName, Data, DataLen);
    return;
  }
  inherited::ReadSCUResource(ResName, Data, DataLen);
}

bool TMultiColumnListBox::WriteSCUResource(TResourceStream& Stream) {
  if (!inherited::WriteSCUResource(Stream)) return false;
  // Only the header's sections join this control's blocks: its font block
  // would be read back as this control's own, and its font travels as
  // HeaderFont.
  TResourceStream header;
  // The header writes into a separate stream so that only its sections block can be picked out.
  Header_->WriteSCUResource(header);
  for (const auto& [name, bytes] : header.Entries())
    if (name == "rnHeaders") Stream.NewResourceEntry(name, bytes.data(), static_cast<uint32_t>(bytes.size()));
  return true;
}

void InitMultiColumnListBox() { RegisterClasses<TMultiColumnListBox>(); }

static rtl::UnitRegistrar unitRegistrar("MultiColumnListBox", [] { InitMultiColumnListBox(); });
