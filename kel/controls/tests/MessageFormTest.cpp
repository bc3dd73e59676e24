// The message form's layout, buttons, icons and modal results, driven by
// injected keys, and the dialogs built on it.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "MessageDialogs.h"
#include "pmwinlayer.h"

using namespace spcc;

namespace {

using pmwinlayer::InjectKey;

// One message-form set-up: the four flags feed ShowList, ShowCancel, ShowHelp and YesNo; key ends
// the modal loop; the rest are the result, icon and captions expected afterwards.
struct Case {
  const char* name;
  uint32_t type;
  bool list, cancel, help, yesNo;
  USHORT key;  // injected before the loop runs: VK_ESC or VK_NEWLINE
  TModalResult result;
  TSystemIconID icon;
  const char* okCaption;
  const char* cancelCaption;
};

class MessageForm : public ControlsTest {};

TEST_F(MessageForm, LayoutButtonsIconAndResultForEachMode) {
  // The "yes only" case has YesNo without a cancel button, so Esc falls to the Yes button and
  // gives mrYes.
  const Case cases[] = {
      {"error box", mtError, false, false, false, false, VK_ESC, mrOK, siIconError, "~OK", "~Cancel"},
      {"error box, Enter", mtError, false, false, false, false, VK_NEWLINE, mrOK, siIconError, "~OK", "~Cancel"},
      {"question with list, Esc", mtQuestion, true, true, false, false, VK_ESC, mrCancel, siIconQuestion, "~OK",
       "~Cancel"},
      {"question with list, Enter", mtQuestion, true, true, false, false, VK_NEWLINE, mrOK, siIconQuestion,
       "~OK", "~Cancel"},
      {"yes/no, Esc", mtWarning, false, true, false, true, VK_ESC, mrNo, siIconWarning, "~Yes", "~No"},
      {"yes/no, Enter", mtWarning, false, true, false, true, VK_NEWLINE, mrYes, siIconWarning, "~Yes", "~No"},
      {"yes only: Esc gives Yes", mtInformation, false, false, false, true, VK_ESC, mrYes, siIconInformation,
       "~Yes", "~No"},
      {"help and cancel", 7, false, true, true, false, VK_ESC, mrCancel, siIconInformation, "~OK", "~Cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TMessageForm> f(Create<TMessageForm>(nullptr));
    f->MessageText = "One line";
    f->MessageType = c.type;
    f->ShowList = c.list;
    f->ShowCancel = c.cancel;
    f->ShowHelp = c.help;
    f->YesNo = c.yesNo;
    f->HelpCallback = [](rtl::TObject*) {};
    // Key-down and key-up are queued before ShowModal and then read inside its loop, so each form
    // closes without a user.
    InjectKey(c.key, 0);
    InjectKey(c.key, 0, KC_KEYUP);
    EXPECT_EQ(f->ShowModal(), c.result);

    EXPECT_EQ(f->Image->ID(), c.icon);
    EXPECT_EQ(f->OKButton->Caption(), c.okCaption);
    EXPECT_EQ(f->CancelButton->Caption(), c.cancelCaption);
    EXPECT_EQ(f->CancelButton->Visible(), c.cancel);
    EXPECT_EQ(f->HelpButton->Visible(), c.help);
    EXPECT_EQ(f->ListBox->Visible(), c.list);
    // The form's own CancelButton property is the Cancel button when it is shown, otherwise the OK
    // button; that is why Esc gives mrOK or mrYes in the cases without Cancel.
    EXPECT_EQ(f->TForm::CancelButton(), c.cancel ? f->CancelButton : f->OKButton);

    // Text area: one line + 10, or the icon when that is higher; a
    // 10-pixel margin above it, the buttons at 10, the list at 50.
    int32_t line = f->MessageMemo->Font() ? f->MessageMemo->Font()->Height() : Screen->DefaultFont()->Height();
    // Example: with line = 16 and a 32-pixel icon, content = max(26, 32) = 32, the form is 30 + 20
    // + 32 + 10 = 92 high (212 with the list), and the text's bottom is 92 - 10 - 32 = 50.
    int32_t content = std::max(line + 10, f->Image->Height());
    EXPECT_EQ(f->MessageMemo->Height(), content);
    int32_t formHeight = 30 + 20 + content + 10 + (c.list ? 120 : 0);
    EXPECT_EQ(f->ClientHeight(), formHeight);
    EXPECT_EQ(f->MessageMemo->Bottom(), formHeight - 10 - content);
    // The icon is centred in the text area: with content 34 and a 32-pixel icon it sits (34 - 32)
    // / 2 = 1 pixel above the text's bottom.
    EXPECT_EQ(f->Image->Bottom(), f->MessageMemo->Bottom() + (content - f->Image->Height()) / 2);
    EXPECT_EQ(f->MessageMemo->Left(), f->Image->Width() + 20);
    EXPECT_EQ(f->ListBox->Bottom(), 50);
    EXPECT_EQ(f->ListBox->Left(), f->MessageMemo->Left());
    EXPECT_EQ(f->ListBox->Width(), f->ClientWidth() - 2 * f->MessageMemo->Left());

    // The row, left to right Help, OK, Cancel, centred.
    int32_t row = 80 + (c.help ? 90 : 0) + (c.cancel ? 90 : 0);
    int32_t x = f->ClientWidth() / 2 - row / 2;
    EXPECT_EQ(f->HelpButton->Left(), x);
    EXPECT_EQ(f->OKButton->Left(), x + (c.help ? 90 : 0));
    EXPECT_EQ(f->CancelButton->Left(), f->OKButton->Left() + 90);
    EXPECT_EQ(f->OKButton->Bottom(), 10);
  }
}

// Tab and Shift+Tab go round every tab stop of a message form (the list is
// reached both ways; the read-only text is passed through, never a trap),
// and in the text Enter presses the default button and Esc the cancel one.
TEST_F(MessageForm, TabGoesRoundAndTheTextLeavesEnterAndEscToTheButtons) {
  // The form is shown without a modal loop; key queues down and up, runs four rounds of message
  // processing and returns whichever window then has focus.
  std::unique_ptr<TMessageForm> f(Create<TMessageForm>(nullptr));
  f->MessageText = "Other copies were found";
  f->ShowList = true;
  f->ShowCancel = true;
  f->Show();
  auto key = [](USHORT vk, ULONG flags = 0) {
    InjectKey(vk, 0, flags);
    InjectKey(vk, 0, flags | KC_KEYUP);
    for (int i = 0; i < 4; ++i) Application->ProcessMessages();
    return WinQueryFocus(HWND_DESKTOP);
  };
  HWND ok = f->OKButton->Handle(), cancel = f->CancelButton->Handle();
  HWND memo = f->MessageMemo->Handle(), list = f->ListBox->Handle();
  // OK starts with the focus, so the tab order is read starting from it.
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), ok);
  std::vector<HWND> forward, back;
  for (int i = 0; i < 4; ++i) forward.push_back(key(VK_TAB));
  for (int i = 0; i < 4; ++i) back.push_back(key(VK_TAB, KC_SHIFT));
  // Forward goes Cancel, text, list and back to OK; Shift+Tab walks the same ring the other way.
  EXPECT_EQ(forward, (std::vector<HWND>{cancel, memo, list, ok}));
  EXPECT_EQ(back, (std::vector<HWND>{list, memo, cancel, ok}));
  struct {
    USHORT vk;
    TModalResult result;
  } cases[] = {{VK_NEWLINE, mrOK}, {VK_ESC, mrCancel}};
  for (auto& c : cases) {
    // The result is cleared before each key so it shows only that key's effect, and the focus is
    // put in the text so the key starts there.
    f->SetModalResult(mrNone);
    f->MessageMemo->SetFocus();
    key(c.vk);
    EXPECT_EQ(f->ModalResult(), c.result) << "key " << c.vk << " in the text";
  }
  f->Hide();
}

// Six lines give a text area of 6 * line + 10, which is taken to be taller than the icon; the form
// adds 60 (30 + 20 + 10, no list), so with line = 16 that is 106 and 166.
TEST_F(MessageForm, TextHeightGrowsWithTheLinesOfTheMessage) {
  std::unique_ptr<TMessageForm> f(Create<TMessageForm>(nullptr));
  f->MessageText = "1\r\n2\r\n3\r\n4\r\n5\r\n6";
  InjectKey(VK_ESC, 0);
  f->ShowModal();
  int32_t line = Screen->DefaultFont()->Height();
  if (f->MessageMemo->Font()) line = f->MessageMemo->Font()->Height();
  EXPECT_EQ(f->MessageMemo->Height(), 6 * line + 10);
  EXPECT_EQ(f->ClientHeight(), 6 * line + 10 + 60);
}

// HelpButtonOnClick is called straight away with no callback set; then each Click passes the
// selected item's object, nullptr while nothing is selected and &b once index 1 is chosen.
TEST_F(MessageForm, HelpButtonPassesTheSelectedItemsObjectAndDoesNothingWithoutACallback) {
  std::unique_ptr<TMessageForm> f(Create<TMessageForm>(nullptr));
  rtl::TObject a, b;
  f->ListBox->Add("a", 0, &a);
  f->ListBox->Add("b", 0, &b);
  f->HelpButtonOnClick(nullptr);  // no callback: nothing happens

  std::vector<rtl::TObject*> seen;
  f->HelpCallback = [&](rtl::TObject* o) { seen.push_back(o); };
  f->HelpButton->Click();  // none selected: nil
  f->ListBox->SetItemIndex(1);
  f->HelpButton->Click();
  EXPECT_EQ(seen, (std::vector<rtl::TObject*>{nullptr, &b}));
  EXPECT_EQ(f->ModalResult(), mrNone);  // Help ends nothing
}

// The class names must be registered, and the three bitmap resources, named in mixed case, must
// each load at 32 x 32.
TEST_F(MessageForm, CaptionsAreTheLanguageDefaults) {
  EXPECT_EQ(OKButtonCaption, "~OK");
  EXPECT_EQ(CancelButtonCaption, "~Cancel");
  EXPECT_EQ(HelpButtonCaption, "~Help");
  EXPECT_EQ(YesButtonCaption, "~Yes");
  EXPECT_EQ(NoButtonCaption, "~No");
  EXPECT_EQ(TextInputOKButtonCaption, "~OK");
  EXPECT_EQ(TextInputCancelButtonCaption, "~Cancel");
  for (const char* name : {"TMessageForm", "TCustomMemo", "TButton", "TImage", "TListBox", "TSystemIcon"})
    EXPECT_NE(GetClass(name), nullptr) << name;
  for (const char* name : {"ErrorBitmap", "QUESTIONBITMAP", "infobitmap"}) {
    TBitmap b;
    b.LoadFromResourceName(name);
    EXPECT_EQ(b.Width(), 32);
    EXPECT_EQ(b.Height(), 32);
  }
}

// The form must differ in colour from an entry field, or the test could not tell the two apart.
TEST_F(MessageForm, TheTextStandsOnTheFormsColour) {
  std::unique_ptr<TMessageForm> f(Create<TMessageForm>(nullptr));
  f->MessageText = "Unable to create desktop icon";
  f->MessageType = mtError;
  f->Show();
  TCustomMemo* m = f->MessageMemo;
  const TColor back = ColorToRGB(f->Color()), ink = ColorToRGB(m->PenColor());
  ASSERT_NE(back, ColorToRGB(clEntryField)) << "a form whose colour the test can tell from a field's";
  EXPECT_EQ(m->Color(), f->Color());
  // The whole box in the form's colour, the text in the pen colour.
  auto count = [&](TColor c) {
    int n = 0;
    for (int32_t y = 0; y < m->Height(); ++y)
      for (int32_t x = 0; x < m->Width(); ++x) n += PelOf(f.get(), m, x, y) == c;
    return n;
  };
  // Messages are pumped until more than 10 pen-coloured pixels show, so the check below runs on
  // painted text.
  ASSERT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return count(ink) > 10;
  })) << "the text is painted";
  EXPECT_EQ(count(back) + count(ink), m->Width() * m->Height()) << "nothing of the field's white";
  f->Hide();
}

class MessageDialogs : public ControlsTest {
 protected:
  // The dialogs' trace lines written since the trace had `start` bytes.
  static std::vector<os2test::TraceLine> DialogLinesSince(size_t start) {
    // Reads the whole trace file, skips its first start bytes and keeps the parsed lines whose
    // call is "MessageDialog", so only dialogs closed after start count.
    std::vector<os2test::TraceLine> lines;
    std::istringstream trace(os2test::readFile(root_->tracePath()).substr(start));
    for (std::string line; std::getline(trace, line);)
      if (os2test::parseTraceLine(line).call == "MessageDialog") lines.push_back(os2test::parseTraceLine(line));
    return lines;
  }
};

// Enter gives true and Esc false whether the list holds an item or is empty.
TEST_F(MessageDialogs, AskConfirmWithListIsTrueOnlyForOK) {
  rtl::TStringList empty, items;
  items.Add("C:\\VIEWER\\one.exe");
  struct {
    const rtl::TStringList* list;
    USHORT key;
    bool expected;
  } cases[] = {{&items, VK_NEWLINE, true}, {&items, VK_ESC, false}, {&empty, VK_NEWLINE, true},
               {&empty, VK_ESC, false}};
  for (auto& c : cases) {
    InjectKey(c.key, 0);
    EXPECT_EQ(AskConfirmWithList("Other copies", "Go on?", c.list), c.expected);
  }
  EXPECT_EQ(items.Count(), 1);  // the caller's list is untouched
}

// OnShow posts WM_CLOSE to the frame, so the form is closed while its modal loop runs, and the
// loop must give back mrCancel.
TEST_F(MessageDialogs, ClosingTheQuestionIsNotOK) {
  // The close request ends the form with Cancel.
  std::unique_ptr<TMessageForm> f(Create<TMessageForm>(nullptr));
  f->ShowCancel = true;
  f->ShowList = true;
  f->OnShow = TNotifyEvent([&](rtl::TObject*) { WinPostMsg(f->Frame(), WM_CLOSE, nullptr, nullptr); });
  EXPECT_EQ(f->ShowModal(), mrCancel);
}

TEST_F(MessageDialogs, ShowErrorMessageEndsWithEscAndYesNoModeGivesYesAndNo) {
  // The trace size is taken first, so only the lines this test writes are read.
  size_t start = os2test::readFile(root_->tracePath()).size();
  InjectKey(VK_ESC, 0);
  ShowErrorMessage("Error", "Cannot copy file");
  // It has no result of its own: the dialog's answer is the OK button's.
  std::vector<os2test::TraceLine> lines = DialogLinesSince(start);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["title"], "Error");
  EXPECT_EQ(lines[0]["answer"], "OK") << "Esc pressed the OK button";
  InjectKey(VK_ESC, 0);
  // In yes/no mode, Esc gives mrNo and Enter gives mrYes.
  EXPECT_EQ(ShowMessageFormModal("Q", "Replace?", nullptr, true, mtQuestion, false, true, nullptr), mrNo);
  InjectKey(VK_NEWLINE, 0);
  EXPECT_EQ(ShowMessageFormModal("Q", "Replace?", nullptr, true, mtQuestion, false, true, nullptr), mrYes);
}

// The question's title has quotes and its text has CR LF, a tab and backslashes, so the test shows
// these come back unchanged; its list items come back joined by '|'. The error box has no list key
// and its answer is OK.
TEST_F(MessageDialogs, EachDialogWritesOneTraceLineWhenItCloses) {
  size_t start = os2test::readFile(root_->tracePath()).size();
  rtl::TStringList items;
  items.Add("C:\\A\\one.exe");
  items.Add("D:\\two.exe");
  InjectKey(VK_ESC, 0);
  AskConfirmWithList("Say \"which\"", "Line one\r\n  C:\\path\\\tend", &items);
  InjectKey(VK_NEWLINE, 0);
  ShowErrorMessage("Error", "Cannot copy file");

  std::vector<os2test::TraceLine> lines = DialogLinesSince(start);
  ASSERT_EQ(lines.size(), 2u);
  const os2test::TraceLine& question = lines[0];
  EXPECT_EQ(question["title"], "Say \"which\"");
  EXPECT_EQ(question["text"], "Line one\r\n  C:\\path\\\tend");
  EXPECT_EQ(question["list"], "C:\\A\\one.exe|D:\\two.exe");
  EXPECT_EQ(question["answer"], "Cancel");
  // One line each: the line breaks of the text are written escaped.
  EXPECT_EQ(question.raw.find('\r'), std::string::npos);
  const os2test::TraceLine& error = lines[1];
  EXPECT_EQ(error["title"], "Error");
  EXPECT_FALSE(error.has("list"));
  EXPECT_EQ(error["answer"], "OK");
}

}  // namespace
