// The design-time editor of a header control's sections: a dialog over the
// control's own collection, where the user adds, deletes and edits
// sections. OK keeps the changes; anything else restores the sections as
// they were before the dialog was shown.
#ifndef HEADERSECTIONSEDITOR_H
#define HEADERSECTIONSEDITOR_H

#include <cstdint>
#include <initializer_list>

#include "CustomHeaderControl.h"
#include "spcc/Controls.h"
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
// A drop-down list whose field lies at L, B, W, H; its window reaches
// Below pixels further down for the list.
spcc::TComboBox* AddComboBox(spcc::TForm* Form, std::initializer_list<const char*> Items, int32_t L, int32_t B,
                             int32_t W, int32_t H, int32_t Below);
spcc::TCheckBox* AddCheckBox(spcc::TForm* Form, const char* Caption, int32_t L, int32_t B, int32_t W, int32_t H);
spcc::TBitBtn* AddBitBtn(spcc::TForm* Form, spcc::TBitBtnKind Kind, const char* Caption, const char* Hint,
                         int32_t L, int32_t B, int32_t W, int32_t H);
void AddLabel(spcc::TForm* Form, const char* Caption, int32_t L, int32_t B, int32_t W, int32_t H);
void AddGroupBox(spcc::TForm* Form, const char* Caption, int32_t L, int32_t B, int32_t W, int32_t H);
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
