#include "CoolSectionsEditor.h"

#include <string>

#include "HeaderSectionsEditor.h"
#include "rtl.h"

using namespace spcc;
using namespace SectionFields;

ShortString CoolSectionListLine(int32_t Index, const ShortString& Text) {
  return ShortString(std::to_string(Index) + " - " + Text.str());
}

SPCC_DEFINE_CLASS(TCoolSectionsPropEditDialog) {}

void TCoolSectionsPropEditDialog::SetupComponent() {
  inherited::SetupComponent();
  SetCaption("CoolBar sections editor");
  SetWidth(445);
  SetHeight(380);

  // As in the header sections editor: what lies beneath is made later (the
  // combo boxes after the fields their open lists reach over, then the
  // labels and group boxes). Window ids follow this order from 0x101: the list, the
  // four buttons, the seven fields, three labels, the three check boxes ...
  using T = TCoolSectionsPropEditDialog;
  SectionsListBox = Create<TListBox>(this);
  SectionsListBox->SetParent(this);
  SectionsListBox->SetBounds(20, 140, 160, 180);
  SectionsListBox->OnItemFocus = TItemEvent(this, &T::ListBoxOnItemFocus);
  NewButton = AddButton(this, "&New", "New Section", 20, 60, 70, 30);
  NewButton->OnClick = TNotifyEvent(this, &T::NewButtonOnClick);
  DeleteButton = AddButton(this, "&Delete", "Delete Section", 100, 60, 70, 30);
  DeleteButton->OnClick = TNotifyEvent(this, &T::DeleteButtonOnClick);
  UpButton = AddButton(this, "&Up", "Move Section Up", 100, 100, 70, 30);
  UpButton->OnClick = TNotifyEvent(this, &T::UpButtonOnClick);
  DownButton = AddButton(this, "Do&wn", "Move Section Down", 20, 100, 70, 30);
  DownButton->OnClick = TNotifyEvent(this, &T::DownButtonOnClick);
  TextEdit = AddEdit(this, false, 280, 295, 140, 20);
  WidthEdit = AddEdit(this, true, 280, 265, 140, 20);
  MinWidthEdit = AddEdit(this, true, 280, 235, 65, 20);
  MaxWidthEdit = AddEdit(this, true, 355, 235, 65, 20);
  ImageEdit = AddEdit(this, true, 400, 138, 20, 20);
  HotImageEdit = AddEdit(this, true, 400, 118, 20, 20);
  DisabledImageEdit = AddEdit(this, true, 400, 98, 20, 20);
  // The picture labels lie over the right ends of the check boxes and over
  // the part of the alignment box's window that its list takes when open.
  AddLabel(this, "Image", 300, 133, 100, 20);
  AddLabel(this, "HotImage", 300, 113, 100, 20);
  AddLabel(this, "DisabledImage", 300, 93, 100, 20);
  AllowClickCheckBox = AddCheckBox(this, "Allow Click", 210, 135, 100, 20);
  AllowSizeCheckBox = AddCheckBox(this, "Allow Size", 210, 115, 100, 20);
  DisabledCheckBox = AddCheckBox(this, "Disabled", 210, 95, 100, 20);
  AlignmentComboBox = AddComboBox(this, {"Left justify", "Right justify", "Center"}, 280, 175, 140, 20);
  StyleComboBox = AddComboBox(this, {"Text", "OwnerDraw"}, 280, 205, 140, 20);
  UpdateButton = AddButton(this, "Update", "Update Section", 210, 60, 200, 30);
  UpdateButton->OnClick = TNotifyEvent(this, &T::UpdateButtonOnClick);
  OKButton = AddBitBtn(this, bkOK, "~Ok", "Click here to accept", 10, 10, 90, 30);
  CancelButton = AddBitBtn(this, bkCancel, "~Cancel", "Click here to cancel", 110, 10, 90, 30);
  HelpButton = AddBitBtn(this, bkHelp, "~Help", "Click here to get help", 210, 10, 90, 30);
  AddLabel(this, "Text", 210, 290, 50, 20);
  AddLabel(this, "Width", 210, 260, 100, 20);
  AddLabel(this, "Min/Max", 210, 230, 60, 20);
  AddLabel(this, "Style", 210, 200, 100, 20);
  AddLabel(this, "Alignment", 210, 170, 100, 20);
  AddGroupBox(this, "Sections", 10, 50, 180, 290);
  AddGroupBox(this, "Section Properties", 200, 50, 230, 290);
}

void TCoolSectionsPropEditDialog::SetupShow() {
  inherited::SetupShow();
  RefreshList();
  if (FSections && FSections->Count() > 0) SelectLine(0);
}

void TCoolSectionsPropEditDialog::SelectLine(int Index) {
  // Reported through ListBoxOnItemFocus, at once or when the list's window is made.
  SectionsListBox->SetItemIndex(Index);
}

void TCoolSectionsPropEditDialog::RefreshList() {
  SectionsListBox->BeginUpdate();
  SectionsListBox->Clear();
  if (FSections)
    for (int i = 0; i < FSections->Count(); ++i) {
      TCoolSection2* s = FSections->Items(i);
      SectionsListBox->Add(CoolSectionListLine(i, s->Text()), 0, s);
    }
  SectionsListBox->EndUpdate();
  if (FSections) FSections->Update(nullptr);
}

void TCoolSectionsPropEditDialog::UpdateSection() {
  TCoolSection2* s = FCurrentSection;
  if (!s) return;
  if (TextEdit->Text() != s->Text()) {
    s->SetText(TextEdit->Text());
    RefreshList();
    // Selecting the line again applies the other fields and reloads them.
    SelectLine(s->Index());
  }
  ApplySizes(*this, *s);
  s->SetImage(NumberOr(ImageEdit->Text(), 10000));
  s->SetHotImage(NumberOr(HotImageEdit->Text(), 10000));
  s->SetDisabledImage(NumberOr(DisabledImageEdit->Text(), 10000));
  s->SetDisabled(DisabledCheckBox->Checked());
  ApplyStyleAndFlags(*this, *s);
}

void TCoolSectionsPropEditDialog::ListBoxOnItemFocus(TObject*, int Index) {
  UpdateSection();
  if (!FSections || Index < 0 || Index >= FSections->Count()) return;
  TCoolSection2* s = FSections->Items(Index);
  FCurrentSection = s;
  ShowTextAndSizes(*this, *s);
  ImageEdit->SetText(std::to_string(s->Image()));
  HotImageEdit->SetText(std::to_string(s->HotImage()));
  DisabledImageEdit->SetText(std::to_string(s->DisabledImage()));
  DisabledCheckBox->SetChecked(s->Disabled());
  ShowStyleAndFlags(*this, *s);
}

void TCoolSectionsPropEditDialog::NewButtonOnClick(TObject*) {
  if (!FSections) return;
  UpdateSection();
  TCoolSection2* s = FSections->Add();
  RefreshList();
  SelectLine(s->Index());
  SetActiveControl(TextEdit);
  if (TextEdit->HandleAllocated()) TextEdit->SetFocus();
}

void TCoolSectionsPropEditDialog::DeleteButtonOnClick(TObject*) {
  if (!FSections || !FCurrentSection) return;
  int i = FCurrentSection->Index();
  // Its pending field changes go with it. Freed through the collection,
  // which tells the bar to forget it.
  TCoolSection2* gone = FCurrentSection;
  FCurrentSection = nullptr;
  FSections->Delete(gone->Index());
  RefreshList();
  if (FSections->Count() > 0) SelectLine(i < FSections->Count() ? i : i - 1);
}

void TCoolSectionsPropEditDialog::MoveCurrent(int By) {
  UpdateSection();
  if (!FSections || !FCurrentSection) return;
  int i = FCurrentSection->Index(), j = i + By;
  if (j < 0 || j >= FSections->Count()) return;
  FSections->Exchange(i, j);
  RefreshList();
  SelectLine(j);
}

void TCoolSectionsPropEditDialog::UpButtonOnClick(TObject*) { MoveCurrent(-1); }
void TCoolSectionsPropEditDialog::DownButtonOnClick(TObject*) { MoveCurrent(1); }

void TCoolSectionsPropEditDialog::UpdateButtonOnClick(TObject*) {
  UpdateSection();
  if (FSections) FSections->Update(nullptr);
}

// ---- Property editor ----------------------------------------------------------------

TClassPropertyEditorReturn TCoolSectionsPropertyEditor::Edit(TPersistent*& ClassToEdit) {
  // The dialog fills its list when it is shown.
  return EditSections<TCoolSections2, TCoolSectionsPropEditDialog>(ClassToEdit, [](TCoolSectionsPropEditDialog&) {});
}

void RegisterCoolSectionsEditor() { RegisterPropertyEditor<TCoolSections2, TCoolSectionsPropertyEditor>(); }
