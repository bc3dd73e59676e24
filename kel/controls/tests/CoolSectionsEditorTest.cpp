// The cool bar's sections editor: its list lines, the dialog's actions over
// a live bar (fields applied only by actions, moves, deletes), and the
// property editor's OK and Cancel ending a modal run.
#include <string>
#include <tuple>
#include <vector>

#include "CoolSectionsEditor.h"
#include "SectionsEditorFixture.h"

using namespace spcc;

namespace {

// Each test starts from a bar 300 by 40 holding three sections, with the sections editor already
// registered, so that both direct dialogs and property-editor runs can find it.
class CoolEditor : public SectionsEditorTest<TCoolBar2, TCoolSectionsPropEditDialog> {
 protected:
  void SetUp() override {
    SectionsEditorTest::SetUp();
    bar->SetBounds(0, 0, 300, 40);
    AddThreeSections();
    RegisterCoolSectionsEditor();
  }
  // The dialog as the property editor makes it, set up as when it is shown.
  void OpenDialog() {
    // FSections is set before SetupShow so that the list is built from this bar; the test below
    // checks the lines and the first selection right after this call.
    dialog = Create<TCoolSectionsPropEditDialog>(nullptr);
    dialog->FSections = bar->Sections();
    dialog->HandleNeeded();
    dialog->SetupShow();
  }
  // Texts reads the bar's own sections in their order, not the list box, so a test can tell a real
  // reorder of the bar from a changed list.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (int i = 0; i < bar->Sections()->Count(); ++i) out.push_back(S(i)->Text().str());
    return out;
  }
  int Selected() const { return dialog->SectionsListBox->ItemIndex(); }

  // bar is a reference to the fixture's control pointer, so it always names whatever the base
  // fixture holds there.
  TCoolBar2*& bar = control;
};

TEST_F(CoolEditor, LayoutOfTheDialog) {
  OpenDialog();
  EXPECT_EQ(dialog->Caption(), "CoolBar sections editor");
  EXPECT_EQ(std::make_tuple(dialog->Width(), dialog->Height()), std::make_tuple(445, 380));
  struct Case { TControl* c; const char* caption; int32_t l, b, w, h; };
  // Each control is checked by left, bottom, width and height; the caption goes into the failure
  // message so a wrong row is easy to find.
  for (Case c : {Case{dialog->SectionsListBox, "", 20, 140, 160, 180}, {dialog->NewButton, "&New", 20, 60, 70, 30},
                 {dialog->DeleteButton, "&Delete", 100, 60, 70, 30}, {dialog->UpButton, "&Up", 100, 100, 70, 30},
                 {dialog->DownButton, "Do&wn", 20, 100, 70, 30}, {dialog->TextEdit, "", 280, 295, 140, 20},
                 {dialog->MaxWidthEdit, "", 355, 235, 65, 20}, {dialog->DisabledImageEdit, "", 400, 98, 20, 20},
                 {dialog->DisabledCheckBox, "Disabled", 210, 95, 100, 20},
                 {dialog->UpdateButton, "Update", 210, 60, 200, 30}, {dialog->OKButton, "~Ok", 10, 10, 90, 30},
                 {dialog->HelpButton, "~Help", 210, 10, 90, 30}, {dialog->StyleComboBox, "", 280, 205, 140, 20},
                 {dialog->AlignmentComboBox, "", 280, 175, 140, 20}}) {
    EXPECT_EQ(std::make_tuple(c.c->Left(), c.c->Bottom(), c.c->Width(), c.c->Height()),
              std::make_tuple(c.l, c.b, c.w, c.h))
        << c.c->ClassName() << " " << c.caption;
    // An empty caption in the table means the caption is not checked, as for the list box, edits
    // and combo boxes.
    if (*c.caption) {
      EXPECT_EQ(c.c->Caption(), c.caption);
    }
  }
  // These six fields hold numbers, and each must accept digits only.
  for (TEdit* e : {dialog->WidthEdit, dialog->MinWidthEdit, dialog->MaxWidthEdit, dialog->ImageEdit,
                   dialog->HotImageEdit, dialog->DisabledImageEdit})
    EXPECT_TRUE(e->NumbersOnly());
}

TEST_F(CoolEditor, OpensOnTheFirstOfThreeWithItsValues) {
  S(0)->SetImage(2);
  S(0)->SetDisabled(true);
  S(1)->SetText("");
  OpenDialog();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0 - One", "1 - ", "2 - Three"}));
  // Each list line carries its section as the item object.
  EXPECT_EQ(dialog->SectionsListBox->ItemObject(2), S(2));
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(dialog->FCurrentSection, S(0));
  EXPECT_EQ(std::make_tuple(dialog->TextEdit->Text().str(), dialog->WidthEdit->Text().str(),
                            dialog->ImageEdit->Text().str(), dialog->HotImageEdit->Text().str(),
                            dialog->DisabledCheckBox->Checked(), dialog->AlignmentComboBox->Text().str(),
                            dialog->AllowSizeCheckBox->Checked()),
            std::make_tuple(std::string("One"), std::string("60"), std::string("2"), std::string("-1"), true,
                            std::string("Center"), false));
}

// Choosing another line is an action: the typed width 90 and hot image 1 go to the section being
// left before the fields load section 1, which shows its own width of 60.
TEST_F(CoolEditor, FieldsWaitForAnActionAndMovingOnAppliesThemFirst) {
  OpenDialog();
  dialog->WidthEdit->SetText("90");
  dialog->HotImageEdit->SetText("1");
  EXPECT_EQ(S(0)->Width(), 60) << "typing alone changes nothing";
  dialog->SectionsListBox->SetItemIndex(1);
  EXPECT_EQ(std::make_tuple(S(0)->Width(), S(0)->HotImage()), std::make_tuple(90, 1));
  EXPECT_EQ(dialog->FCurrentSection, S(1));
  EXPECT_EQ(dialog->WidthEdit->Text(), "60");
}

// Update with all six number fields empty gives the defaults: width 100, min 0, and 10000 for max
// width and the three image fields. This replaces the image 1 set before the dialog opened.
TEST_F(CoolEditor, UpdateTakesDefaultsForEmptyNumberFields) {
  S(0)->SetImage(1);
  OpenDialog();
  for (TEdit* e : {dialog->WidthEdit, dialog->MinWidthEdit, dialog->MaxWidthEdit, dialog->ImageEdit,
                   dialog->HotImageEdit, dialog->DisabledImageEdit})
    e->SetText("");
  dialog->UpdateButton->Click();
  EXPECT_EQ(std::make_tuple(S(0)->Width(), S(0)->MinWidth(), S(0)->MaxWidth(), S(0)->Image(), S(0)->HotImage(),
                            S(0)->DisabledImage()),
            std::make_tuple(100, 0, 10000, 10000, 10000, 10000));
}

TEST_F(CoolEditor, ChangedTextRebuildsTheListAndKeepsTheLineSelected) {
  OpenDialog();
  dialog->SectionsListBox->SetItemIndex(1);
  dialog->TextEdit->SetText("Second");
  dialog->WidthEdit->SetText("75");
  dialog->UpdateButton->Click();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0 - One", "1 - Second", "2 - Three"}));
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(std::make_tuple(S(1)->Text().str(), S(1)->Width()), std::make_tuple(std::string("Second"), 75));
  EXPECT_EQ(dialog->WidthEdit->Text(), "75");
}

TEST_F(CoolEditor, UpAndDownMoveTheCurrentSectionWithinTheEnds) {
  OpenDialog();
  TCoolSection2* one = S(0);
  struct Step { const char* action; std::vector<std::string> texts; int selected; };
  // "One" starts at 0. Down moves it to 1 and then 2, where a third Down changes nothing. Up
  // brings it back to 1 and then 0, where it stays. The current section stays the same object
  // throughout.
  for (const Step& st : {Step{"down", {"Two", "One", "Three"}, 1}, Step{"down", {"Two", "Three", "One"}, 2},
                         Step{"down", {"Two", "Three", "One"}, 2}, Step{"up", {"Two", "One", "Three"}, 1},
                         Step{"up", {"One", "Two", "Three"}, 0}, Step{"up", {"One", "Two", "Three"}, 0}}) {
    (std::string(st.action) == "up" ? dialog->UpButton : dialog->DownButton)->Click();
    EXPECT_EQ(Texts(), st.texts) << st.action;
    EXPECT_EQ(Selected(), st.selected) << st.action;
    EXPECT_EQ(dialog->FCurrentSection, one);
  }
  // Fresh numbers in the order of the bar.
  dialog->DownButton->Click();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0 - Two", "1 - One", "2 - Three"}));
  // At an end the fields are still applied.
  dialog->SectionsListBox->SetItemIndex(2);
  dialog->WidthEdit->SetText("44");
  // At the bottom end Down moves nothing, but width 44 still reaches the current section.
  dialog->DownButton->Click();
  EXPECT_EQ(S(2)->Width(), 44);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Two", "One", "Three"}));
}

TEST_F(CoolEditor, DeleteSelectsTheNextOrNewLastLineAndThenNothing) {
  OpenDialog();
  dialog->SectionsListBox->SetItemIndex(2);
  dialog->WidthEdit->SetText("99");  // dropped with the section
  dialog->DeleteButton->Click();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0 - One", "1 - Two"}));
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(dialog->FCurrentSection, S(1));
  // The untouched neighbour keeps its width of 60.
  EXPECT_EQ(S(1)->Width(), 60);
  dialog->SectionsListBox->SetItemIndex(0);
  dialog->DeleteButton->Click();
  EXPECT_EQ(Lines(), std::vector<std::string>{"0 - Two"});
  EXPECT_EQ(Selected(), 0);
  dialog->DeleteButton->Click();
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(dialog->FCurrentSection, nullptr);
  dialog->DeleteButton->Click();  // nothing current: nothing happens
  dialog->UpButton->Click();
  EXPECT_EQ(bar->Sections()->Count(), 0);
  dialog->NewButton->Click();
  EXPECT_EQ(Lines(), std::vector<std::string>{"0 - "});
  EXPECT_EQ(dialog->FCurrentSection, S(0));
  EXPECT_EQ(dialog->ActiveControl(), dialog->TextEdit);
}

TEST_F(CoolEditor, OkAppliesTheFieldsOnceMore) {
  TPersistent* value = bar->Sections();
  // The callback works the dialog during the modal run; ending it with mrOK must report edOK. OK
  // applies the pending checkbox and image fields to section 0, which was never left.
  EXPECT_EQ(EditWith(value,
                     [](TCoolSectionsPropEditDialog* d) {
                       EXPECT_EQ(d->SectionsListBox->Count(), 3);
                       d->DisabledCheckBox->SetChecked(true);
                       d->ImageEdit->SetText("2");
                     },
                     mrOK),
            edOK);
  EXPECT_EQ(std::make_tuple(S(0)->Disabled(), S(0)->Image()), std::make_tuple(true, 2));
}

TEST_F(CoolEditor, CancelRestoresTheSectionsAndTheBarForgetsItsHotSection) {
  form->HandleNeeded();
  // With three sections 60 wide, x 90 falls on the second section and x 150 on the third.
  bar->MouseMove(0, 90, 20);  // over the second button
  ASSERT_EQ(bar->HotSection(), S(1));
  TPersistent* value = bar->Sections();
  EXPECT_EQ(EditWith(value,
                     [this](TCoolSectionsPropEditDialog* d) {
                       d->WidthEdit->SetText("20");
                       d->DownButton->Click();
                       d->SectionsListBox->SetItemIndex(0);  // "Two" now, the hot one
                       d->DeleteButton->Click();
                       EXPECT_EQ(bar->HotSection(), nullptr) << "Delete frees the hot section";
                       d->NewButton->Click();
                     },
                     mrCancel),
            edCancel);
  // After Cancel the move, the delete, the new section and width 20 are all undone.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(S(0)->Width(), 60);
  // Under the address sanitizer a kept pointer to a freed section fails here.
  EXPECT_EQ(bar->HotSection(), nullptr);
  bar->HotTrackTimer(nullptr);
  bar->MouseMove(0, 150, 20);
  // After the restore the bar finds its hot section again among the restored sections.
  EXPECT_EQ(bar->HotSection(), S(2));
}

TEST_F(CoolEditor, NoEditorWithoutABar) {
  // The collection is made without an owner, so the test frees it itself at the end.
  TCoolSections2* loose = Create<TCoolSections2>(nullptr);
  loose->Add();
  TPersistent* value = loose;
  // Without a bar there is no editor, and no form is ever shown.
  EXPECT_EQ(CallClassPropertyEditor(value), edNoEditor);
  EXPECT_EQ(Screen->ActiveForm(), nullptr);
  loose->Free();
}

}  // namespace
