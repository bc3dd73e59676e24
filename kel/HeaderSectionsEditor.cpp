/*
 * Lets the user edit a header control's section collection in place through a modal dialog, with
 * shared helpers that turn the dialog's field texts into numbers, styles and alignments and back.
 * The property editor's Edit keeps a copy of the collection, fills the dialog's list with one line
 * per section and shows the dialog; OK writes the current section's fields once more, and any
 * other result assigns the copy back. Inside the dialog, focusing a list line first writes the
 * fields into the previous current section, then loads the new one with filling_ set so the change
 * handlers ignore those loads. Text, width and combo edits also reach the current section at once,
 * while New, Delete and Update change the collection and repaint the header.
 */
#include "HeaderSectionsEditor.h"

#include <memory>

#include "rtl.h"

using namespace spcc;

// ---- Shared field rules ---------------------------------------------------------

namespace SectionFields {

bool ReadDecimal(const ShortString& Field, int32_t& Value) {
  // Without an exception: a program that links the C++ runtime statically
  // cannot catch one raised inside the shared class library. A text that
  // is no number gives each default back; a number gives itself twice.
  int32_t a = rtl::StrToIntDef(Field.view(), 0), b = rtl::StrToIntDef(Field.view(), 1);
  // On failure Value is left as it was, so the caller's own starting value survives.
  if (a != b) return false;
  Value = a;
  return true;
}

// For "250" this gives 250; for "abc" both StrToIntDef calls disagree, so Default comes back.
int32_t NumberOr(const ShortString& Field, int32_t Default) {
  int32_t v = 0;
  return ReadDecimal(Field, v) ? v : Default;
}

// Only the exact text "OwnerDraw" maps to 1, and StyleText maps every nonzero style back to
// "OwnerDraw", so 0 and 1 round-trip through the combo box.
int32_t StyleFromText(const ShortString& Text) { return Text == "OwnerDraw" ? 1 : 0; }
const char* StyleText(int32_t Style) { return Style == 0 ? "Text" : "OwnerDraw"; }

int32_t AlignmentFromText(const ShortString& Text) {
  if (Text == "Center") return 2;
  if (Text == "Right justify") return 1;
  return 0;
}

// Any value other than 1 or 2 shows as "Left justify", matching AlignmentFromText's fallback to 0.
const char* AlignmentText(int32_t Alignment) {
  if (Alignment == 1) return "Right justify";
  if (Alignment == 2) return "Center";
  return "Left justify";
}

// The texts from StyleText and AlignmentText are exactly the items added in SetupComponent, so the
// lookup finds them.
void ShowComboText(TComboBox* Box, const char* Text) { Box->SetItemIndex(Box->IndexOf(Text)); }

}  // namespace SectionFields

using namespace SectionFields;

// The "(Untitled)" placeholder only appears in the list; it is never written into the section.
ShortString HeaderSectionListLine(int32_t Index, const ShortString& Text) {
  return ShortString(std::to_string(Index) + " - " + (Text.empty() ? std::string("(Untitled)") : Text.str()));
}

// ---- Dialog -----------------------------------------------------------------------

SPCC_DEFINE_CLASS(TCustomHeaderSectionsPropEditDialog) {}

namespace {
void SetHint(TControl* c, const char* hint) {
  // An empty hint leaves the control's Hint untouched instead of storing an empty text.
  if (*hint) c->SetInertValue("Hint", TValue::String(hint));
}
}  // namespace

// Each lambda only creates a control, sets it up, parents it to the dialog and places it, so the
// order of the calls below is the order of creation.
void TCustomHeaderSectionsPropEditDialog::SetupComponent() {
  inherited::SetupComponent();
  SetCaption("Header sections");
  SetWidth(435);
  SetHeight(350);

  // A window made later lies beneath the ones made before it: the labels
  // and group boxes come last. Window ids follow this order from 0x101
  // (the Cancel button has DID_CANCEL).
  auto place = [this](TControl* c, int32_t l, int32_t b, int32_t w, int32_t h) {
    c->SetParent(this);
    c->SetBounds(l, b, w, h);
  };
  auto button = [&](const char* caption, const char* hint, int32_t l, int32_t b, int32_t w) {
    TButton* btn = Create<TButton>(this);
    btn->SetCaption(caption);
    SetHint(btn, hint);
    place(btn, l, b, w, 30);
    return btn;
  };
  auto edit = [&](int32_t l, int32_t b, int32_t w, bool digits) {
    TEdit* e = Create<TEdit>(this);
    e->SetNumbersOnly(digits);
    place(e, l, b, w, 20);
    return e;
  };
  auto combo = [&](std::initializer_list<const char*> items, int32_t l, int32_t b) {
    TComboBox* c = Create<TComboBox>(this);
    c->SetStyle(csDropDownList);
    for (const char* i : items) c->Add(i);
    // The bounds include the list that drops down below the field.
    place(c, l, b - 60, 130, 80);
    return c;
  };
  auto check = [&](const char* caption, int32_t b) {
    TCheckBox* c = Create<TCheckBox>(this);
    c->SetCaption(caption);
    place(c, 210, b, 180, 20);
    return c;
  };
  auto bitbtn = [&](TBitBtnKind kind, const char* caption, int32_t l) {
    TBitBtn* btn = Create<TBitBtn>(this);
    btn->SetKind(kind);
    btn->SetCaption(caption);
    place(btn, l, 10, 90, 30);
    return btn;
  };

  SectionsListBox = Create<TListBox>(this);
  place(SectionsListBox, 20, 100, 160, 190);
  SectionsListBox->OnItemFocus = TItemEvent(this, &TCustomHeaderSectionsPropEditDialog::ListBoxOnItemFocus);
  NewButton = button("New", "Create a new section", 20, 60, 70);
  NewButton->OnClick = TNotifyEvent(this, &TCustomHeaderSectionsPropEditDialog::NewButtonOnClick);
  DeleteButton = button("Delete", "Delete section", 100, 60, 70);
  DeleteButton->OnClick = TNotifyEvent(this, &TCustomHeaderSectionsPropEditDialog::DeleteButtonOnClick);
  TextEdit = edit(280, 265, 130, false);
  TextEdit->OnChange = TNotifyEvent(this, &TCustomHeaderSectionsPropEditDialog::TextEditOnChange);
  WidthEdit = edit(280, 235, 130, true);
  WidthEdit->OnChange = TNotifyEvent(this, &TCustomHeaderSectionsPropEditDialog::WidthEditOnChange);
  MinWidthEdit = edit(280, 205, 60, true);
  MinWidthEdit->OnChange = TNotifyEvent(this, &TCustomHeaderSectionsPropEditDialog::MinWidthEditOnChange);
  MaxWidthEdit = edit(350, 205, 60, true);
  MaxWidthEdit->OnChange = TNotifyEvent(this, &TCustomHeaderSectionsPropEditDialog::MaxWidthEditOnChange);
  // The check boxes at 95 and 115 lie within the alignment box's reach of 85 to 165, so they are
  // made before it.
  AllowClickCheckBox = check("Allow click", 115);
  AllowSizeCheckBox = check("Allow size", 95);
  // A combo box's window reaches down over its list; the controls it
  // reaches over are made before it, so that they lie above it.
  AlignmentComboBox = combo({"Left justify", "Right justify", "Center"}, 280, 145);
  AlignmentComboBox->OnItemSelect =
      TItemEvent(this, &TCustomHeaderSectionsPropEditDialog::AlignmentComboBoxOnItemSelect);
  // The style box's window spans 115 to 195 and covers the alignment field at 145 to 165, so the
  // alignment box is made first and lies above it.
  StyleComboBox = combo({"Text", "OwnerDraw"}, 280, 175);
  StyleComboBox->OnItemSelect = TItemEvent(this, &TCustomHeaderSectionsPropEditDialog::StyleComboBoxOnItemSelect);
  UpdateButton = button("Update", "Update the section", 210, 60, 170);
  UpdateButton->OnClick = TNotifyEvent(this, &TCustomHeaderSectionsPropEditDialog::UpdateButtonOnClick);
  OKButton = bitbtn(bkOK, "OK", 10);
  CancelButton = bitbtn(bkCancel, "Cancel", 110);
  HelpButton = bitbtn(bkHelp, "Help", 210);

  auto label = [&](const char* caption, int32_t b, int32_t w) {
    TLabel* l = Create<TLabel>(this);
    l->SetCaption(caption);
    place(l, 210, b, w, 20);
  };
  label("Text", 260, 50);
  label("Width", 230, 100);
  label("Min/max", 200, 60);
  label("Style", 170, 100);
  label("Alignment", 140, 100);
  auto group = [&](const char* caption, int32_t l, int32_t w) {
    TGroupBox* g = Create<TGroupBox>(this);
    g->SetCaption(caption);
    place(g, l, 50, w, 260);
  };
  // Both boxes reach from 50 up to 310, around every control between 60 and 290, so they are made
  // last and lie beneath all of them.
  group("Sections", 10, 180);
  group("Section properties", 200, 220);
}

void TCustomHeaderSectionsPropEditDialog::RepaintHeader() {
  // Does nothing when no collection is set or it has no header control.
  if (FSections && FSections->HeaderControl()) FSections->HeaderControl()->Invalidate();
}

// Missing or unreadable numbers fall back to width 100, minimum 0 and maximum 10000. This runs
// before each switch of line and again on OK, so edits made since the last switch are not lost.
void TCustomHeaderSectionsPropEditDialog::UpdateSection() {
  TCustomHeaderSection* s = FCurrentSection;
  if (!s) return;
  s->SetText(TextEdit->Text());
  // Guards the list write against an index that is -1 or no longer in the list.
  if (FCurrentIndex >= 0 && FCurrentIndex < SectionsListBox->Count())
    SectionsListBox->SetItemText(FCurrentIndex, HeaderSectionListLine(FCurrentIndex, s->Text()));
  s->SetWidth(NumberOr(WidthEdit->Text(), 100));
  s->SetMinWidth(NumberOr(MinWidthEdit->Text(), 0));
  s->SetMaxWidth(NumberOr(MaxWidthEdit->Text(), 10000));
  s->SetStyle(StyleFromText(StyleComboBox->Text()));
  s->SetAlignment(AlignmentFromText(AlignmentComboBox->Text()));
  s->SetAllowClick(AllowClickCheckBox->Checked());
  s->SetAllowSize(AllowSizeCheckBox->Checked());
}

// An index outside the collection still saves the previous section but keeps it current.
void TCustomHeaderSectionsPropEditDialog::ListBoxOnItemFocus(TObject*, int Index) {
  UpdateSection();
  if (!FSections || Index < 0 || Index >= FSections->Count()) return;
  TCustomHeaderSection* s = FSections->Items(Index);
  FCurrentSection = s;
  FCurrentIndex = Index;
  // Any change events that the loads below raise are ignored by the handlers while this is set, so
  // partly loaded values are not written back.
  filling_ = true;
  TextEdit->SetText(s->Text());
  WidthEdit->SetText(std::to_string(s->Width()));
  MinWidthEdit->SetText(std::to_string(s->MinWidth()));
  MaxWidthEdit->SetText(std::to_string(s->MaxWidth()));
  ShowComboText(StyleComboBox, StyleText(s->Style()));
  ShowComboText(AlignmentComboBox, AlignmentText(s->Alignment()));
  AllowClickCheckBox->SetChecked(s->AllowClick());
  AllowSizeCheckBox->SetChecked(s->AllowSize());
  filling_ = false;
}

void TCustomHeaderSectionsPropEditDialog::NewButtonOnClick(TObject*) {
  if (!FSections) return;
  TCustomHeaderSection* s = FSections->Add();
  // The line is built from the section's own index and empty text, so it reads "N - (Untitled)"
  // with N that index.
  int line = SectionsListBox->Add(HeaderSectionListLine(s->Index(), ShortString()));
  // Selecting the line makes the new section current through ListBoxOnItemFocus, which first saves
  // the previous one.
  SectionsListBox->SetItemIndex(line);
  RepaintHeader();
}

void TCustomHeaderSectionsPropEditDialog::DeleteButtonOnClick(TObject*) {
  int i = SectionsListBox->ItemIndex();
  if (i < 0 || !FSections) return;
  SectionsListBox->Delete(i);
  // Freed through the collection, which tells the header to forget it.
  if (i < FSections->Count()) FSections->Delete(i);
  FCurrentSection = nullptr;
  FCurrentIndex = -1;
  if (SectionsListBox->Count() > 0) SectionsListBox->SetItemIndex(0);
}

void TCustomHeaderSectionsPropEditDialog::UpdateButtonOnClick(TObject*) {
  // Saves the fields and repaints; the dialog stays open.
  UpdateSection();
  RepaintHeader();
}

void TCustomHeaderSectionsPropEditDialog::TextEditOnChange(TObject*) {
  // The text reaches the section as typed, but its list line is renamed only by UpdateSection.
  if (FCurrentSection && !filling_) FCurrentSection->SetText(TextEdit->Text());
}

void TCustomHeaderSectionsPropEditDialog::WidthEditOnChange(TObject*) {
  int32_t v = 0;
  // Partly typed text that does not read as a number leaves the section's width unchanged until it
  // does.
  if (FCurrentSection && !filling_ && ReadDecimal(WidthEdit->Text(), v)) FCurrentSection->SetWidth(v);
}

void TCustomHeaderSectionsPropEditDialog::MinWidthEditOnChange(TObject*) {
  int32_t v = 0;
  if (FCurrentSection && !filling_ && ReadDecimal(MinWidthEdit->Text(), v)) FCurrentSection->SetMinWidth(v);
}

void TCustomHeaderSectionsPropEditDialog::MaxWidthEditOnChange(TObject*) {
  int32_t v = 0;
  if (FCurrentSection && !filling_ && ReadDecimal(MaxWidthEdit->Text(), v)) FCurrentSection->SetMaxWidth(v);
}

void TCustomHeaderSectionsPropEditDialog::StyleComboBoxOnItemSelect(TObject*, int) {
  // The item index is ignored; the selected text decides the style.
  if (FCurrentSection && !filling_) FCurrentSection->SetStyle(StyleFromText(StyleComboBox->Text()));
}

void TCustomHeaderSectionsPropEditDialog::AlignmentComboBoxOnItemSelect(TObject*, int) {
  if (FCurrentSection && !filling_) FCurrentSection->SetAlignment(AlignmentFromText(AlignmentComboBox->Text()));
}

// ---- Property editor ----------------------------------------------------------------

TClassPropertyEditorReturn TCustomHeaderSectionsPropertyEditor::Edit(TPersistent*& ClassToEdit) {
  auto* sections = dynamic_cast<TCustomHeaderSections*>(ClassToEdit);
  // Anything other than a sections collection attached to a header control is declined.
  if (!sections || !sections->HeaderControl()) return edNoEditor;
  struct Freer {
    void operator()(TComponent* c) const { c->Free(); }
  };
  // The backup and the dialog have no owner; each unique_ptr frees its object when Edit returns or
  // an exception leaves it.
  std::unique_ptr<TCustomHeaderSections, Freer> backup(Create<TCustomHeaderSections>(nullptr));
  // The backup is a copy of the sections as they are now, copied back on any result other than OK.
  backup->Assign(sections);
  std::unique_ptr<TCustomHeaderSectionsPropEditDialog, Freer> dialog(
      Create<TCustomHeaderSectionsPropEditDialog>(nullptr));
  dialog->FSections = sections;
  for (int i = 0; i < sections->Count(); ++i)
    dialog->SectionsListBox->Add(HeaderSectionListLine(i, sections->Items(i)->Text()));
  // Applied when the list's window is made, which makes the first section current.
  if (sections->Count() > 0) dialog->SectionsListBox->SetItemIndex(0);
  if (dialog->ShowModal() == mrOK) {
    // Catches edits to the current section made since it was last focused.
    dialog->UpdateSection();
    return edOK;
  }
  // Frees the sections made in the dialog; the header forgets them.
  sections->Assign(backup.get());
  return edCancel;
}

void RegisterHeaderSectionsEditor() {
  RegisterPropertyEditor<TCustomHeaderSections, TCustomHeaderSectionsPropertyEditor>();
}

static rtl::UnitRegistrar unitRegistrar("HeaderSectionsEditor", [] { RegisterHeaderSectionsEditor(); });
