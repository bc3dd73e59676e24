/*
 * Provides the design-time editor for header sections: helpers that convert fields, builders that
 * create and place a child control on a form, and a dialog that lists the sections and edits one.
 * The dialog works on FSections directly. Focusing a list line first writes the fields back into
 * the previous section, then fills them from the new one with filling_ set, so the edit handlers
 * skip writing during the fill. Field edits also apply live, and New, Delete and Update change the
 * collection or repaint the owning header. The property editor opens the dialog through
 * EditSections.
 */
#include "HeaderSectionsEditor.h"

#include "rtl.h"

using namespace spcc;

// ---- Shared field rules ---------------------------------------------------------

namespace SectionFields {

bool ReadDecimal(const ShortString& Field, int32_t& Value) {
  // Without an exception: a program that links the C++ runtime statically
  // cannot catch one raised inside the shared class library. A text that
  // is no number gives each default back; a number gives itself twice.
  int32_t a = rtl::StrToIntDef(Field.view(), 0), b = rtl::StrToIntDef(Field.view(), 1);
  // "12" gives 12 both times and is accepted; "-" or "x" gives 0 and 1 and is refused, so a
  // half-typed number changes nothing.
  if (a != b) return false;
  Value = a;
  return true;
}

int32_t NumberOr(const ShortString& Field, int32_t Default) {
  int32_t v = 0;
  // Falls back to Default whenever ReadDecimal refuses the text.
  return ReadDecimal(Field, v) ? v : Default;
}

// Only "OwnerDraw" maps to style 1 and any other text gives 0; StyleText names every nonzero style
// "OwnerDraw".
int32_t StyleFromText(const ShortString& Text) { return Text == "OwnerDraw" ? 1 : 0; }
const char* StyleText(int32_t Style) { return Style == 0 ? "Text" : "OwnerDraw"; }

int32_t AlignmentFromText(const ShortString& Text) {
  if (Text == "Center") return 2;
  if (Text == "Right justify") return 1;
  // Unknown text falls back to left justification, 0.
  return 0;
}

const char* AlignmentText(int32_t Alignment) {
  if (Alignment == 1) return "Right justify";
  if (Alignment == 2) return "Center";
  return "Left justify";
}

void ShowComboText(TComboBox* Box, const char* Text) { Box->SetItemIndex(Box->IndexOf(Text)); }

namespace {
template <class T>
T* Put(TForm* Form, int32_t L, int32_t B, int32_t W, int32_t H) {
  // The form owns the control, and SetParent makes it a child window of the form.
  T* c = Create<T>(Form);
  c->SetParent(Form);
  c->SetBounds(L, B, W, H);
  return c;
}
void SetHint(TControl* c, const char* Hint) {
  // A null or empty hint leaves the control's hint untouched.
  if (Hint && *Hint) c->SetInertValue("Hint", TValue::String(Hint));
}
}  // namespace

TButton* AddButton(TForm* Form, const char* Caption, const char* Hint, int32_t L, int32_t B, int32_t W, int32_t H) {
  auto* b = Put<TButton>(Form, L, B, W, H);
  b->SetCaption(Caption);
  SetHint(b, Hint);
  return b;
}

TEdit* AddEdit(TForm* Form, bool DigitsOnly, int32_t L, int32_t B, int32_t W, int32_t H) {
  auto* e = Put<TEdit>(Form, L, B, W, H);
  e->SetNumbersOnly(DigitsOnly);
  return e;
}

TComboBox* AddComboBox(TForm* Form, std::initializer_list<const char*> Items, int32_t L, int32_t B, int32_t W,
                       int32_t H) {
  auto* c = Put<TComboBox>(Form, L, B, W, H);
  // A drop-down list accepts only its own items, so StyleFromText and AlignmentFromText only ever
  // see the texts listed here.
  c->SetStyle(csDropDownList);
  for (const char* i : Items) c->Add(i);
  return c;
}

TCheckBox* AddCheckBox(TForm* Form, const char* Caption, int32_t L, int32_t B, int32_t W, int32_t H) {
  auto* c = Put<TCheckBox>(Form, L, B, W, H);
  c->SetCaption(Caption);
  return c;
}

TBitBtn* AddBitBtn(TForm* Form, TBitBtnKind Kind, const char* Caption, const char* Hint, int32_t L, int32_t B,
                   int32_t W, int32_t H) {
  auto* b = Put<TBitBtn>(Form, L, B, W, H);
  b->SetKind(Kind);
  b->SetCaption(Caption);
  SetHint(b, Hint);
  return b;
}

void AddLabel(TForm* Form, const char* Caption, int32_t L, int32_t B, int32_t W, int32_t H) {
  Put<TLabel>(Form, L, B, W, H)->SetCaption(Caption);
}

void AddGroupBox(TForm* Form, const char* Caption, int32_t L, int32_t B, int32_t W, int32_t H) {
  Put<TGroupBox>(Form, L, B, W, H)->SetCaption(Caption);
}

}  // namespace SectionFields

using namespace SectionFields;

ShortString HeaderSectionListLine(int32_t Index, const ShortString& Text) {
  // Index 3 with empty text gives "3 - (Untitled)".
  return ShortString(std::to_string(Index) + " - " + (Text.empty() ? std::string("(Untitled)") : Text.str()));
}

// ---- Dialog -----------------------------------------------------------------------

SPCC_DEFINE_CLASS(TCustomHeaderSectionsPropEditDialog) {}

void TCustomHeaderSectionsPropEditDialog::SetupComponent() {
  inherited::SetupComponent();
  SetCaption("Header sections");
  SetWidth(435);
  SetHeight(350);

  // A window made later lies beneath the ones made before it: the labels
  // and group boxes come last, and a combo box, whose open list reaches
  // down over other fields, after them. Window ids follow this order from
  // 0x101 (the Cancel button has DID_CANCEL).
  using T = TCustomHeaderSectionsPropEditDialog;
  SectionsListBox = Create<TListBox>(this);
  SectionsListBox->SetParent(this);
  SectionsListBox->SetBounds(20, 100, 160, 190);
  // Focusing a list line is what moves the edit fields to another section.
  SectionsListBox->OnItemFocus = TItemEvent(this, &T::ListBoxOnItemFocus);
  NewButton = AddButton(this, "New", "Create a new section", 20, 60, 70, 30);
  NewButton->OnClick = TNotifyEvent(this, &T::NewButtonOnClick);
  DeleteButton = AddButton(this, "Delete", "Delete section", 100, 60, 70, 30);
  DeleteButton->OnClick = TNotifyEvent(this, &T::DeleteButtonOnClick);
  TextEdit = AddEdit(this, false, 280, 265, 130, 20);
  TextEdit->OnChange = TNotifyEvent(this, &T::TextEditOnChange);
  WidthEdit = AddEdit(this, true, 280, 235, 130, 20);
  WidthEdit->OnChange = TNotifyEvent(this, &T::WidthEditOnChange);
  MinWidthEdit = AddEdit(this, true, 280, 205, 60, 20);
  MinWidthEdit->OnChange = TNotifyEvent(this, &T::MinWidthEditOnChange);
  MaxWidthEdit = AddEdit(this, true, 350, 205, 60, 20);
  MaxWidthEdit->OnChange = TNotifyEvent(this, &T::MaxWidthEditOnChange);
  AllowClickCheckBox = AddCheckBox(this, "Allow click", 210, 115, 180, 20);
  AllowSizeCheckBox = AddCheckBox(this, "Allow size", 210, 95, 180, 20);
  AlignmentComboBox = AddComboBox(this, {"Left justify", "Right justify", "Center"}, 280, 145, 130, 20);
  AlignmentComboBox->OnItemSelect = TItemEvent(this, &T::AlignmentComboBoxOnItemSelect);
  StyleComboBox = AddComboBox(this, {"Text", "OwnerDraw"}, 280, 175, 130, 20);
  StyleComboBox->OnItemSelect = TItemEvent(this, &T::StyleComboBoxOnItemSelect);
  UpdateButton = AddButton(this, "Update", "Update the section", 210, 60, 170, 30);
  UpdateButton->OnClick = TNotifyEvent(this, &T::UpdateButtonOnClick);
  OKButton = AddBitBtn(this, bkOK, "OK", "", 10, 10, 90, 30);
  CancelButton = AddBitBtn(this, bkCancel, "Cancel", "", 110, 10, 90, 30);
  HelpButton = AddBitBtn(this, bkHelp, "Help", "", 210, 10, 90, 30);
  AddLabel(this, "Text", 210, 260, 50, 20);
  AddLabel(this, "Width", 210, 230, 100, 20);
  AddLabel(this, "Min/max", 210, 200, 60, 20);
  AddLabel(this, "Style", 210, 170, 100, 20);
  AddLabel(this, "Alignment", 210, 140, 100, 20);
  AddGroupBox(this, "Sections", 10, 50, 180, 260);
  AddGroupBox(this, "Section properties", 200, 50, 220, 260);
}

void TCustomHeaderSectionsPropEditDialog::LoadSections() {
  if (!FSections) return;
  for (int i = 0; i < FSections->Count(); ++i)
    SectionsListBox->Add(HeaderSectionListLine(i, FSections->Items(i)->Text()));
  // An empty collection leaves no line selected and no current section.
  if (FSections->Count() > 0) SectionsListBox->SetItemIndex(0);
}

void TCustomHeaderSectionsPropEditDialog::RepaintHeader() {
  // Repaints nothing when no sections are set or the collection has no header control.
  if (FSections && FSections->HeaderControl()) FSections->HeaderControl()->Invalidate();
}

void TCustomHeaderSectionsPropEditDialog::UpdateSection() {
  TCustomHeaderSection* s = FCurrentSection;
  if (!s) return;
  s->SetText(TextEdit->Text());
  // The line is renamed only when FCurrentIndex lies within the list, so the list shows the new
  // text.
  if (FCurrentIndex >= 0 && FCurrentIndex < SectionsListBox->Count())
    SectionsListBox->SetItemText(FCurrentIndex, HeaderSectionListLine(FCurrentIndex, s->Text()));
  ApplySizes(*this, *s);
  ApplyStyleAndFlags(*this, *s);
}

void TCustomHeaderSectionsPropEditDialog::ListBoxOnItemFocus(TObject*, int Index) {
  // Committing first means edits made to the previous section are not lost when the selection
  // changes.
  UpdateSection();
  if (!FSections || Index < 0 || Index >= FSections->Count()) return;
  TCustomHeaderSection* s = FSections->Items(Index);
  FCurrentSection = s;
  FCurrentIndex = Index;
  // The Show calls set the edits' texts, which can fire their OnChange handlers; filling_ makes
  // those handlers skip writing back.
  filling_ = true;
  ShowTextAndSizes(*this, *s);
  ShowStyleAndFlags(*this, *s);
  filling_ = false;
}

void TCustomHeaderSectionsPropEditDialog::NewButtonOnClick(TObject*) {
  if (!FSections) return;
  TCustomHeaderSection* s = FSections->Add();
  // A new section has no text yet, so its line reads "(Untitled)".
  int line = SectionsListBox->Add(HeaderSectionListLine(s->Index(), ShortString()));
  SectionsListBox->SetItemIndex(line);
  RepaintHeader();
}

void TCustomHeaderSectionsPropEditDialog::DeleteButtonOnClick(TObject*) {
  int i = SectionsListBox->ItemIndex();
  if (i < 0 || !FSections) return;
  SectionsListBox->Delete(i);
  // Freed through the collection, which tells the header to forget it.
  if (i < FSections->Count()) FSections->Delete(i);
  // The current section may have been freed just above; clearing it keeps UpdateSection from
  // writing to it.
  FCurrentSection = nullptr;
  FCurrentIndex = -1;
  if (SectionsListBox->Count() > 0) SectionsListBox->SetItemIndex(0);
}

void TCustomHeaderSectionsPropEditDialog::UpdateButtonOnClick(TObject*) {
  // Writes every field at once, then redraws the header to show the result.
  UpdateSection();
  RepaintHeader();
}

void TCustomHeaderSectionsPropEditDialog::TextEditOnChange(TObject*) {
  // Each keystroke is written straight into the section, without waiting for Update.
  if (FCurrentSection && !filling_) FCurrentSection->SetText(TextEdit->Text());
}

void TCustomHeaderSectionsPropEditDialog::WidthEditOnChange(TObject*) {
  int32_t v = 0;
  // Only an accepted number is applied, so a half-typed value is skipped until it parses.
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
  // The combo box text is used rather than the index, so the mapping stays in StyleFromText.
  if (FCurrentSection && !filling_) FCurrentSection->SetStyle(StyleFromText(StyleComboBox->Text()));
}

void TCustomHeaderSectionsPropEditDialog::AlignmentComboBoxOnItemSelect(TObject*, int) {
  if (FCurrentSection && !filling_) FCurrentSection->SetAlignment(AlignmentFromText(AlignmentComboBox->Text()));
}

// ---- Property editor ----------------------------------------------------------------

TClassPropertyEditorReturn TCustomHeaderSectionsPropertyEditor::Edit(TPersistent*& ClassToEdit) {
  // The lambda fills the dialog's list from the collection being edited.
  return EditSections<TCustomHeaderSections, TCustomHeaderSectionsPropEditDialog>(
      ClassToEdit, [](TCustomHeaderSectionsPropEditDialog& Dialog) { Dialog.LoadSections(); });
}

void RegisterHeaderSectionsEditor() {
  // RegisterCustomHeaderControl calls this, so the editor is registered together with the header
  // control.
  RegisterPropertyEditor<TCustomHeaderSections, TCustomHeaderSectionsPropertyEditor>();
}
