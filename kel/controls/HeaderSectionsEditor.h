// The design-time editor of a header control's sections: a dialog over the
// control's own collection, where the user adds, deletes and edits
// sections. OK keeps the changes; anything else restores the sections as
// they were before the dialog was shown.
#ifndef HEADERSECTIONSEDITOR_H
#define HEADERSECTIONSEDITOR_H

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "CustomHeaderControl.h"
#include "spcc/WindowControls.h"
#include "spcc/PropEdit.h"
#include "spcc/StdCtrls.h"

// Rules both section editors share.
namespace SectionFields {
// The field read as a decimal integer; false when it is not one.
bool ReadDecimal(const spcc::ShortString& Field, int32_t& Value);
// The field's number, or Default when it does not read as one.
int32_t NumberOr(const spcc::ShortString& Field, int32_t Default);
// The style combo box's text: "OwnerDraw" is 1, anything else 0.
int32_t StyleFromText(const spcc::ShortString& Text);
const char* StyleText(int32_t Style);
// The alignment combo box's text: "Center" 2, "Right justify" 1, else 0.
int32_t AlignmentFromText(const spcc::ShortString& Text);
const char* AlignmentText(int32_t Alignment);
// Selects the combo box item with this text (the texts are the items).
void ShowComboText(spcc::TComboBox* Box, const char* Text);

// Controls of the editors' dialogs, put on Form at Left, Bottom, Width,
// Height of the layout; a hint is kept with the control.
spcc::TButton* AddButton(spcc::TForm* Form, const char* Caption, const char* Hint, int32_t L, int32_t B, int32_t W,
                         int32_t H);
spcc::TEdit* AddEdit(spcc::TForm* Form, bool DigitsOnly, int32_t L, int32_t B, int32_t W, int32_t H);
// A drop-down list whose field lies at L, B, W, H (its list drops below).
spcc::TComboBox* AddComboBox(spcc::TForm* Form, std::initializer_list<const char*> Items, int32_t L, int32_t B,
                             int32_t W, int32_t H);
spcc::TCheckBox* AddCheckBox(spcc::TForm* Form, const char* Caption, int32_t L, int32_t B, int32_t W, int32_t H);
spcc::TBitBtn* AddBitBtn(spcc::TForm* Form, spcc::TBitBtnKind Kind, const char* Caption, const char* Hint,
                         int32_t L, int32_t B, int32_t W, int32_t H);
void AddLabel(spcc::TForm* Form, const char* Caption, int32_t L, int32_t B, int32_t W, int32_t H);
void AddGroupBox(spcc::TForm* Form, const char* Caption, int32_t L, int32_t B, int32_t W, int32_t H);

// The fields both dialogs have, by their names there: the text and the
// three sizes, and the style, alignment and two flags. Each editor puts its
// own fields between the two groups.
template <class Dialog>
void ShowTextAndSizes(Dialog& D, const spcc::TBaseHeaderSection& S) {
  D.TextEdit->SetText(S.Text());
  D.WidthEdit->SetText(std::to_string(S.Width()));
  D.MinWidthEdit->SetText(std::to_string(S.MinWidth()));
  D.MaxWidthEdit->SetText(std::to_string(S.MaxWidth()));
}
template <class Dialog>
void ShowStyleAndFlags(Dialog& D, const spcc::TBaseHeaderSection& S) {
  ShowComboText(D.StyleComboBox, StyleText(S.Style()));
  ShowComboText(D.AlignmentComboBox, AlignmentText(S.Alignment()));
  D.AllowClickCheckBox->SetChecked(S.AllowClick());
  D.AllowSizeCheckBox->SetChecked(S.AllowSize());
}
// Width first: it is held to the limits the section has so far.
template <class Dialog>
void ApplySizes(const Dialog& D, spcc::TBaseHeaderSection& S) {
  S.SetWidth(NumberOr(D.WidthEdit->Text(), 100));
  S.SetMinWidth(NumberOr(D.MinWidthEdit->Text(), 0));
  S.SetMaxWidth(NumberOr(D.MaxWidthEdit->Text(), 10000));
}
template <class Dialog>
void ApplyStyleAndFlags(const Dialog& D, spcc::TBaseHeaderSection& S) {
  S.SetStyle(StyleFromText(D.StyleComboBox->Text()));
  S.SetAlignment(AlignmentFromText(D.AlignmentComboBox->Text()));
  S.SetAllowClick(D.AllowClickCheckBox->Checked());
  S.SetAllowSize(D.AllowSizeCheckBox->Checked());
}

// The property editors' run: Dialog over the control's own collection
// (Prepare may fill it before it shows). OK applies the fields once more;
// anything else puts back a copy taken before, which frees the sections
// made in the dialog, and the control forgets them.
template <class Sections, class Dialog, class Prepare>
spcc::TClassPropertyEditorReturn EditSections(spcc::TPersistent* ClassToEdit, Prepare&& prepare) {
  auto* sections = dynamic_cast<Sections*>(ClassToEdit);
  if (!sections || !sections->HeaderControl()) return spcc::edNoEditor;
  struct Freer {
    void operator()(spcc::TComponent* c) const { c->Free(); }
  };
  std::unique_ptr<Sections, Freer> backup(spcc::Create<Sections>(nullptr));
  backup->Assign(sections);
  std::unique_ptr<Dialog, Freer> dialog(spcc::Create<Dialog>(nullptr));
  dialog->FSections = sections;
  prepare(*dialog);
  if (dialog->ShowModal() == spcc::mrOK) {
    dialog->UpdateSection();
    return spcc::edOK;
  }
  sections->Assign(backup.get());
  return spcc::edCancel;
}
}  // namespace SectionFields

// "3 - Text", or "3 - (Untitled)" for a section without text.
spcc::ShortString HeaderSectionListLine(int32_t Index, const spcc::ShortString& Text);

class TCustomHeaderSectionsPropEditDialog : public spcc::TDialog {
  SPCC_CLASS(TCustomHeaderSectionsPropEditDialog, spcc::TDialog)

 public:
  void SetupComponent() override;

  // Set by the property editor: the control's own collection.
  TCustomHeaderSections* FSections = nullptr;
  TCustomHeaderSection* FCurrentSection = nullptr;
  int32_t FCurrentIndex = -1;

  spcc::TListBox* SectionsListBox = nullptr;
  spcc::TEdit* TextEdit = nullptr;
  spcc::TEdit* WidthEdit = nullptr;
  spcc::TEdit* MinWidthEdit = nullptr;
  spcc::TEdit* MaxWidthEdit = nullptr;
  spcc::TComboBox* StyleComboBox = nullptr;
  spcc::TComboBox* AlignmentComboBox = nullptr;
  spcc::TCheckBox* AllowClickCheckBox = nullptr;
  spcc::TCheckBox* AllowSizeCheckBox = nullptr;
  spcc::TButton* NewButton = nullptr;
  spcc::TButton* DeleteButton = nullptr;
  spcc::TButton* UpdateButton = nullptr;
  spcc::TBitBtn* OKButton = nullptr;
  spcc::TBitBtn* CancelButton = nullptr;
  spcc::TBitBtn* HelpButton = nullptr;

  // One line per section of FSections, the first one selected (which
  // makes it current once the list's window is made).
  void LoadSections();
  // Applies every field to the current section.
  void UpdateSection();
  void ListBoxOnItemFocus(spcc::TObject* Sender, int Index);
  void NewButtonOnClick(spcc::TObject* Sender);
  void DeleteButtonOnClick(spcc::TObject* Sender);
  void UpdateButtonOnClick(spcc::TObject* Sender);
  void TextEditOnChange(spcc::TObject* Sender);
  void WidthEditOnChange(spcc::TObject* Sender);
  void MinWidthEditOnChange(spcc::TObject* Sender);
  void MaxWidthEditOnChange(spcc::TObject* Sender);
  void StyleComboBoxOnItemSelect(spcc::TObject* Sender, int Index);
  void AlignmentComboBoxOnItemSelect(spcc::TObject* Sender, int Index);

 private:
  void RepaintHeader();
  // While the fields are filled from a section, their change events are
  // not edits of the user.
  bool filling_ = false;
};

class TCustomHeaderSectionsPropertyEditor : public spcc::TClassPropertyEditor {
 public:
  spcc::TClassPropertyEditorReturn Edit(spcc::TPersistent*& ClassToEdit) override;
};

// Registers the editor for TCustomHeaderSections (done by the unit's
// initialisation as well).
void RegisterHeaderSectionsEditor();

#endif
