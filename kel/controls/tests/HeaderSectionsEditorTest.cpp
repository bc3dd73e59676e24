// The header sections editor: its field rules, the dialog's handlers over a
// live header, and the property editor's OK and Cancel ending a modal run.
#include <string>
#include <tuple>
#include <vector>

#include "CustomHeaderControl.h"
#include "HeaderSectionsEditor.h"
#include "SectionsEditorFixture.h"
#include "pmwinlayer.h"

using namespace spcc;

namespace {

// Pure conversions between field texts and stored values, checked without any window.
TEST(SectionFieldRules, NumbersStylesAlignmentsAndListLines) {
  struct Num { const char* field; bool reads; int32_t value; };
  // "007" reads as 7 and "2147483647", the largest int32, reads; one more, "2147483648", fails, as
  // do empty text and "12a".
  for (Num c : {Num{"50", true, 50}, {"0", true, 0}, {"007", true, 7}, {"", false, 0}, {"12a", false, 0},
                {"2147483647", true, 2147483647}, {"2147483648", false, 0}}) {
    // -99 marks an untouched output: a failed read must leave v as it was, which the next check
    // relies on.
    int32_t v = -99;
    EXPECT_EQ(SectionFields::ReadDecimal(c.field, v), c.reads) << c.field;
    EXPECT_EQ(v, c.reads ? c.value : -99) << c.field;
    // NumberOr returns its second argument, here 10000, in exactly the cases where ReadDecimal
    // fails.
    EXPECT_EQ(SectionFields::NumberOr(c.field, 10000), c.reads ? c.value : 10000) << c.field;
  }
  struct Combo { const char* text; int32_t style, alignment; };
  // Matching is by exact text: "center" in lower case gives alignment 0 like empty text, and of
  // these cases only "OwnerDraw" gives style 1 while only "Center" (2) and "Right justify" (1)
  // give a nonzero alignment.
  for (Combo c : {Combo{"OwnerDraw", 1, 0}, {"Text", 0, 0}, {"Center", 0, 2}, {"Right justify", 0, 1},
                  {"Left justify", 0, 0}, {"", 0, 0}, {"center", 0, 0}}) {
    EXPECT_EQ(SectionFields::StyleFromText(c.text), c.style) << c.text;
    EXPECT_EQ(SectionFields::AlignmentFromText(c.text), c.alignment) << c.text;
  }
  // What a section shows, for each stored value (unknown ones as the default).
  EXPECT_STREQ(SectionFields::StyleText(0), "Text");
  // Style 7 shows as "OwnerDraw", and alignment 5 below shows as "Left justify".
  EXPECT_STREQ(SectionFields::StyleText(7), "OwnerDraw");
  EXPECT_STREQ(SectionFields::AlignmentText(1), "Right justify");
  EXPECT_STREQ(SectionFields::AlignmentText(2), "Center");
  EXPECT_STREQ(SectionFields::AlignmentText(5), "Left justify");
  // A list line is the section's index, " - ", then its text, with "(Untitled)" standing in for
  // empty text.
  EXPECT_EQ(HeaderSectionListLine(3, ""), "3 - (Untitled)");
  EXPECT_EQ(HeaderSectionListLine(0, "Name"), "0 - Name");
}

// Runs each test against a header control whose three sections, "One", "Two" and "Three", are
// added before the test starts.
class HeaderEditor : public SectionsEditorTest<TCustomHeaderControl, TCustomHeaderSectionsPropEditDialog> {
 protected:
  void SetUp() override {
    SectionsEditorTest::SetUp();
    AddThreeSections();
  }
  // The dialog as the property editor sets it up, with its windows made
  // (which reports the first line's selection) but not shown.
  void OpenDialog() {
    dialog = Create<TCustomHeaderSectionsPropEditDialog>(nullptr);
    // The dialog works on the header's own collection, so a field change shows up at once through
    // S(i), as the typing tests check.
    dialog->FSections = header->Sections();
    dialog->LoadSections();
    dialog->HandleNeeded();
  }

  // A reference to the base fixture's pointer: header and control are one variable, so a change
  // through either is seen by both.
  TCustomHeaderControl*& header = control;
};

TEST_F(HeaderEditor, LayoutOfTheDialog) {
  OpenDialog();
  EXPECT_EQ(dialog->Caption(), "Header sections");
  EXPECT_EQ(std::make_tuple(dialog->Width(), dialog->Height()), std::make_tuple(435, 350));
  struct Case { TControl* c; int32_t l, b, w, h; };
  // Positions are given as left and bottom, so larger bottoms lie higher in the dialog.
  for (Case c : {Case{dialog->SectionsListBox, 20, 100, 160, 190}, {dialog->NewButton, 20, 60, 70, 30},
                 {dialog->DeleteButton, 100, 60, 70, 30}, {dialog->TextEdit, 280, 265, 130, 20},
                 {dialog->WidthEdit, 280, 235, 130, 20}, {dialog->MinWidthEdit, 280, 205, 60, 20},
                 {dialog->MaxWidthEdit, 350, 205, 60, 20}, {dialog->AllowClickCheckBox, 210, 115, 180, 20},
                 {dialog->UpdateButton, 210, 60, 170, 30}, {dialog->HelpButton, 210, 10, 90, 30},
                 {dialog->StyleComboBox, 280, 175, 130, 20}, {dialog->AlignmentComboBox, 280, 145, 130, 20}})
    EXPECT_EQ(std::make_tuple(c.c->Left(), c.c->Bottom(), c.c->Width(), c.c->Height()),
              std::make_tuple(c.l, c.b, c.w, c.h))
        << c.c->ClassName() << " " << c.c->Caption().str();
  // A combo box's window holds its list below the field: closed, only the
  // field lies over what is beneath (the check boxes under the alignment).
  SWP swp{}, field{}, list{};
  HWND combo = dialog->AlignmentComboBox->Handle();
  ASSERT_TRUE(WinQueryWindowPos(combo, &swp));
  ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(combo, CBID_EDIT), &field));
  ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(combo, CBID_LIST), &list));
  // The alignment field sits at bottom 145 with height 20, so the combo window's top is 165; the
  // window then reaches down below the field by the list's height.
  EXPECT_EQ(std::make_pair(swp.y + swp.cy, swp.cx), std::make_pair(165, 130)) << "the window's top is the field's";
  // For example, an item height of 16 would give 3 * 16 + 4 = 52.
  EXPECT_EQ(list.cy, 3 * dialog->AlignmentComboBox->ItemHeight() + 4) << "room for the three items";
  EXPECT_EQ(swp.cy, field.cy + list.cy);
  EXPECT_TRUE(dialog->WidthEdit->NumbersOnly());
  EXPECT_FALSE(dialog->TextEdit->NumbersOnly());
  EXPECT_EQ(dialog->StyleComboBox->Style(), csDropDownList);
  EXPECT_EQ(std::make_tuple(dialog->OKButton->ModalResult(), dialog->CancelButton->ModalResult()),
            std::make_tuple(TModalResult(mrOK), TModalResult(mrCancel)));
}

TEST_F(HeaderEditor, OpensOnTheFirstSectionWithItsValuesInTheFields) {
  // Values that differ from the defaults, so each field shows something that only section 0 could
  // have given it.
  S(0)->SetMinWidth(20);
  S(0)->SetMaxWidth(300);
  S(0)->SetWidth(120);
  S(0)->SetStyle(1);
  S(0)->SetAlignment(2);
  S(0)->SetAllowSize(false);
  OpenDialog();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0 - One", "1 - Two", "2 - Three"}));
  EXPECT_EQ(dialog->FCurrentSection, S(0));
  EXPECT_EQ(dialog->FCurrentIndex, 0);
  // Style 1 shows as "OwnerDraw", alignment 2 as "Center", and AllowClick keeps its default of
  // true.
  EXPECT_EQ(std::make_tuple(dialog->TextEdit->Text().str(), dialog->WidthEdit->Text().str(),
                            dialog->MinWidthEdit->Text().str(), dialog->MaxWidthEdit->Text().str(),
                            dialog->StyleComboBox->Text().str(), dialog->AlignmentComboBox->Text().str(),
                            dialog->AllowClickCheckBox->Checked(), dialog->AllowSizeCheckBox->Checked()),
            std::make_tuple(std::string("One"), std::string("120"), std::string("20"), std::string("300"),
                            std::string("OwnerDraw"), std::string("Center"), true, false));
  // Filling the fields changed nothing of the section.
  EXPECT_EQ(std::make_tuple(S(0)->Width(), S(0)->Style(), S(0)->Alignment()), std::make_tuple(120, 1, 2));
}

TEST_F(HeaderEditor, FieldsGoToTheSectionWhileTyping) {
  S(0)->SetMinWidth(80);
  OpenDialog();
  // Each keystroke is applied through the section's limits.
  std::vector<int32_t> widths;
  // With a minimum of 80, both the partial "5" and the full "50" are raised to 80.
  for (const char* typed : {"5", "50"}) {
    dialog->WidthEdit->SetText(typed);
    widths.push_back(S(0)->Width());
  }
  EXPECT_EQ(widths, (std::vector<int32_t>{80, 80}));
  dialog->WidthEdit->SetText("");  // not a number: nothing
  EXPECT_EQ(S(0)->Width(), 80);
  // The maximum goes in first, so the 200 typed after it is lowered to 90.
  dialog->MaxWidthEdit->SetText("90");
  dialog->WidthEdit->SetText("200");
  EXPECT_EQ(std::make_tuple(S(0)->MaxWidth(), S(0)->Width()), std::make_tuple(90, 90));
  dialog->TextEdit->SetText("First");
  // Item index 1 in each combo stores the value 1, for the style and for the alignment.
  dialog->StyleComboBox->SetItemIndex(1);
  dialog->AlignmentComboBox->SetItemIndex(1);
  EXPECT_EQ(std::make_tuple(S(0)->Text().str(), S(0)->Style(), S(0)->Alignment()),
            std::make_tuple(std::string("First"), 1, 1));
  // The check boxes wait for the next update.
  dialog->AllowClickCheckBox->SetChecked(false);
  EXPECT_TRUE(S(0)->AllowClick());
  // Selecting another line first writes every field, including the check box, into the old section
  // and rewrites its list line, then loads section 2 into the fields.
  dialog->SectionsListBox->SetItemIndex(2);  // moving on applies all fields first
  EXPECT_FALSE(S(0)->AllowClick());
  EXPECT_EQ(Lines()[0], "0 - First");
  EXPECT_EQ(dialog->FCurrentSection, S(2));
  EXPECT_EQ(dialog->TextEdit->Text(), "Three");
}

// Tabbing into a field selects its whole text, so what a person types
// replaces it: "30" typed into a Width of 40 gives 30, not 4030.
TEST_F(HeaderEditor, TabIntoAFieldSelectsItsTextSoTypingReplacesIt) {
  S(0)->SetWidth(40);
  OpenDialog();
  dialog->Show();
  dialog->TextEdit->SetFocus();
  // Each pair is a virtual key and a character: a tab moves focus from TextEdit to WidthEdit, then
  // '3' and '0' are typed, each sent down and up with the queue drained before the next key.
  for (auto [vk, ch] : {std::pair<USHORT, USHORT>{VK_TAB, 0}, {0, '3'}, {0, '0'}}) {
    pmwinlayer::InjectKey(vk, ch);
    pmwinlayer::InjectKey(vk, ch, KC_KEYUP);
    Application->ProcessMessages();
    if (vk == VK_TAB) {
      ASSERT_TRUE(dialog->WidthEdit->Focused());
    }
  }
  // Had the tab not selected "40", the typing would have given "4030".
  EXPECT_EQ(dialog->WidthEdit->Text(), "30");
  EXPECT_EQ(S(0)->Width(), 30);
  dialog->Hide();
}

TEST_F(HeaderEditor, UpdateTakesDefaultsForFieldsThatAreNoNumbers) {
  OpenDialog();
  S(0)->SetWidth(40);
  dialog->MinWidthEdit->SetText("30");
  dialog->MaxWidthEdit->SetText("60");
  // All three number fields are emptied after the limits were set to 30 and 60.
  for (TEdit* e : {dialog->WidthEdit, dialog->MinWidthEdit, dialog->MaxWidthEdit}) e->SetText("");
  dialog->TextEdit->SetText("");
  // The defaults are a width of 100, a minimum of 0 and a maximum of 10000.
  dialog->UpdateButton->Click();
  // Width comes first, so 100 is still held to the old maximum of 60.
  EXPECT_EQ(std::make_tuple(S(0)->Width(), S(0)->MinWidth(), S(0)->MaxWidth()), std::make_tuple(60, 0, 10000));
  // Now the maximum is already 10000, so the default width of 100 goes through.
  dialog->UpdateButton->Click();
  EXPECT_EQ(S(0)->Width(), 100);
  EXPECT_EQ(Lines()[0], "0 - (Untitled)");
}

TEST_F(HeaderEditor, DeleteKeepsTheOtherLinesNumbersUntilTheyAreUpdated) {
  OpenDialog();
  TCustomHeaderSection* three = S(2);
  dialog->SectionsListBox->SetItemIndex(1);
  // Section "Two" is removed, but the line for "Three" keeps its old "2 -" until an update
  // renumbers the lines.
  dialog->DeleteButton->Click();
  EXPECT_EQ(header->Sections()->Count(), 2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0 - One", "2 - Three"}));
  // Line 0 was selected again and is current.
  EXPECT_EQ(dialog->SectionsListBox->ItemIndex(), 0);
  EXPECT_EQ(dialog->FCurrentSection, S(0));
  dialog->SectionsListBox->SetItemIndex(1);
  EXPECT_EQ(dialog->FCurrentSection, three);
  dialog->UpdateButton->Click();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0 - One", "1 - Three"}));
}

TEST_F(HeaderEditor, EmptyCollectionThenNewThenDeleteEverything) {
  header->Sections()->Clear();
  OpenDialog();
  EXPECT_EQ(dialog->SectionsListBox->Count(), 0);
  EXPECT_EQ(dialog->FCurrentSection, nullptr);
  EXPECT_EQ(dialog->TextEdit->Text(), "");
  dialog->DeleteButton->Click();  // nothing selected: nothing happens
  // New adds a section with empty text and the default width of 100, and makes it current.
  dialog->NewButton->Click();
  ASSERT_EQ(header->Sections()->Count(), 1);
  EXPECT_EQ(Lines(), std::vector<std::string>{"0 - (Untitled)"});
  EXPECT_EQ(dialog->FCurrentSection, S(0));
  EXPECT_EQ(dialog->WidthEdit->Text(), "100");
  dialog->DeleteButton->Click();
  EXPECT_EQ(header->Sections()->Count(), 0);
  // With the last section gone, there is no current section and the index is -1.
  EXPECT_EQ(std::make_tuple(dialog->FCurrentSection, dialog->FCurrentIndex),
            std::make_tuple(static_cast<TCustomHeaderSection*>(nullptr), -1));
  dialog->UpdateButton->Click();  // no current section: nothing to apply
  EXPECT_EQ(dialog->SectionsListBox->Count(), 0);
}

TEST_F(HeaderEditor, OkKeepsTheChangesAndAppliesTheFieldsOnceMore) {
  // Makes the sections property editor available to EditWith.
  RegisterHeaderSectionsEditor();
  TPersistent* value = header->Sections();
  EXPECT_EQ(EditWith(value,
                     [](TCustomHeaderSectionsPropEditDialog* d) {
                       // A check box waits for an update, so only the update that OK runs brings
                       // false into S(0).
                       d->AllowSizeCheckBox->SetChecked(false);  // applied only by OK's update
                       d->NewButton->Click();
                       d->TextEdit->SetText("Four");
                     },
                     mrOK),
            edOK);
  // New added a fourth section, and its text "Four" went in while it was being typed.
  ASSERT_EQ(header->Sections()->Count(), 4);
  EXPECT_FALSE(S(0)->AllowSize());
  EXPECT_EQ(S(3)->Text(), "Four");
}

TEST_F(HeaderEditor, CancelRestoresTheSectionsAndTheHeaderForgetsTheFreedOnes) {
  RegisterHeaderSectionsEditor();
  S(1)->SetWidth(70);
  // The header holds the section that the dialog deletes.
  header->SetBounds(0, 0, 400, 20);
  // One is 100 wide and Two 70, so x 120 falls inside Two, as the assertion confirms.
  header->MouseDown(mbLeft, 0, 120, 10);
  ASSERT_EQ(header->PressedSection(), S(1));
  TPersistent* value = header->Sections();
  EXPECT_EQ(EditWith(value,
                     [this](TCustomHeaderSectionsPropEditDialog* d) {
                       d->SectionsListBox->SetItemIndex(1);
                       d->WidthEdit->SetText("33");
                       d->NewButton->Click();
                       d->SectionsListBox->SetItemIndex(1);  // the pressed one
                       d->DeleteButton->Click();
                       EXPECT_EQ(header->PressedSection(), nullptr) << "Delete frees the pressed section";
                       EXPECT_EQ(header->ClickedSection(), nullptr);
                     },
                     mrCancel),
            edCancel);
  std::vector<std::tuple<std::string, int32_t>> got;
  for (int i = 0; i < header->Sections()->Count(); ++i) got.emplace_back(S(i)->Text().str(), S(i)->Width());
  // Cancel brings back the three sections with their texts and widths as before the run, without
  // the 33 and without the added section.
  EXPECT_EQ(got, (std::vector<std::tuple<std::string, int32_t>>{{"One", 100}, {"Two", 70}, {"Three", 100}}));
  // Under the address sanitizer a kept pointer to a freed section fails here.
  EXPECT_EQ(header->PressedSection(), nullptr);
  EXPECT_EQ(header->ClickedSection(), nullptr);
  // A move and a release with nothing pressed go through the header's mouse handling without
  // touching a freed section.
  header->MouseMove(0, 130, 10);
  header->MouseUp(mbLeft, 0, 130, 10);
}

TEST_F(HeaderEditor, NoEditorWithoutAHeaderControl) {
  RegisterHeaderSectionsEditor();
  // A collection with no owner, so it belongs to no header control.
  TCustomHeaderSections* loose = Create<TCustomHeaderSections>(nullptr);
  loose->Add();
  TPersistent* value = loose;
  // Calling the editor directly and going through the class lookup both refuse it.
  EXPECT_EQ(TCustomHeaderSectionsPropertyEditor().Edit(value), edNoEditor);
  EXPECT_EQ(CallClassPropertyEditor(value), edNoEditor);
  EXPECT_EQ(Screen->ActiveForm(), nullptr);  // nothing was shown
  // Nothing owns the collection, so the test frees it itself.
  loose->Free();
}

}  // namespace
