// The memo's text height and page keys, and the system icon's pointer,
// size and repainting.
#include <memory>

#include "ControlsFixture.h"
#include "CustomMemo.h"
#include "SystemIconUnit.h"
#include "pmwinlayer.h"

using namespace spcc;

namespace {

// Each test gets a TDialog at (100, 100, 300, 200) holding a 200 x 100 TCustomMemo; only form_ is
// held by a unique_ptr, while memo_ is a plain pointer to a control made with the form as its
// owner argument.
class Memo : public ControlsTest {
 protected:
  void SetUp() override {
    form_.reset(Create<TDialog>(nullptr));
    form_->SetBounds(100, 100, 300, 200);
    memo_ = Create<TCustomMemo>(form_.get());
    memo_->SetParent(form_.get());
    memo_->SetBounds(10, 10, 200, 100);
  }
  // One text line's height: the memo's own font height, or the screen's default font height when
  // the memo has no font; the tests multiply it by a line count.
  int32_t Line() const { return memo_->Font() ? memo_->Font()->Height() : Screen->DefaultFont()->Height(); }
  std::unique_ptr<TForm> form_;
  TCustomMemo* memo_ = nullptr;
};

// Each line break starts a line, so text ending in "\r\n" has an empty last line:
// "a\r\nb\r\nc\r\n" is 4 lines, and empty text still counts as 1, giving 4 * Line() and 1 *
// Line().
TEST_F(Memo, TextHeightCountsLinesIncludingAnEmptyLastOne) {
  struct {
    const char* text;
    int lines;
  } cases[] = {{"", 1}, {"one", 1}, {"a\r\nb\r\nc", 3}, {"a\r\nb\r\nc\r\n", 4}};
  // The window is made and checked first, so every case's text goes into a live window.
  memo_->HandleNeeded();
  ASSERT_TRUE(memo_->HandleAllocated());
  for (auto& c : cases) {
    memo_->SetMemoText(c.text);
    EXPECT_EQ(memo_->QueryTextHeight(), c.lines * Line()) << c.text;
  }
  EXPECT_TRUE(memo_->StoreLines);
}

// With StoreLines on, text set straight in the window is still there after DestroyHandle; once it
// is off, "lost" is dropped with the window and MemoText still returns the earlier "typed".
TEST_F(Memo, StoreLinesDecidesWhetherTheTextOutlivesTheWindow) {
  memo_->HandleNeeded();
  WinSetWindowText(memo_->Handle(), "typed");
  memo_->DestroyHandle();
  EXPECT_EQ(memo_->MemoText(), "typed");
  memo_->StoreLines = false;
  memo_->HandleNeeded();
  WinSetWindowText(memo_->Handle(), "lost");
  memo_->DestroyHandle();
  EXPECT_EQ(memo_->MemoText(), "typed");
}

// Asks the multi-line entry window for one end of its selection: MLFQS_ANCHORSEL for the anchor,
// MLFQS_CURSORSEL for the cursor.
LONG Sel(HWND h, USHORT which) { return LONGFROMMR(WinSendMsg(h, MLM_QUERYSEL, MPFROMSHORT(which), nullptr)); }

// Records the selection after each page key it handles; the last one
// ends the modal loop the keys run in.
class RecordingMemo : public TCustomMemo {
 public:
  // The base handler runs first, so the selection read below already reflects the key; key-up
  // messages are skipped so each press counts once.
  void WndProc(TMessage& Msg) override {
    TCustomMemo::WndProc(Msg);
    USHORT vk = SHORT2FROMMP(Msg.Param2);
    if (Msg.Msg != WM_CHAR || (SHORT1FROMMP(Msg.Param1) & KC_KEYUP)) return;
    if (vk == VK_F2) {
      // Puts the starting point in place between the presses.
      WinSendMsg(Handle(), MLM_SETSEL, MPFROMLONG(10), MPFROMLONG(10));
      return;
    }
    if (vk != VK_PAGEUP && vk != VK_PAGEDOWN && vk != VK_HOME && vk != VK_END) return;
    Seen.push_back({Sel(Handle(), MLFQS_ANCHORSEL), Sel(Handle(), MLFQS_CURSORSEL)});
    // Once Seen holds Expected entries, the modal result set here ends the ShowModal call in the
    // test.
    if (static_cast<int>(Seen.size()) == Expected) ParentForm()->SetModalResult(mrOK);
  }
  std::vector<std::pair<LONG, LONG>> Seen;
  int Expected = 0;
};

// All keys are queued before ShowModal and handled inside its loop; each F2 puts the selection at
// 10 first, and F2 presses are not recorded, so the four page keys fill Seen[0] to Seen[3].
TEST_F(Memo, CtrlPageKeysGoToTheEndsAndShiftExtendsFromTheOldAnchor) {
  auto* memo = Create<RecordingMemo>(form_.get());
  memo->SetParent(form_.get());
  memo->SetBounds(10, 10, 200, 100);
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  memo->SetMemoText(text);
  form_->SetActiveControl(memo);
  auto press = [](USHORT vk, ULONG flags) {
    pmwinlayer::InjectKey(vk, 0, flags);
    pmwinlayer::InjectKey(vk, 0, flags | KC_KEYUP);
  };
  press(VK_F2, 0);
  press(VK_PAGEDOWN, KC_CTRL);
  press(VK_PAGEUP, KC_CTRL);
  press(VK_F2, 0);
  press(VK_PAGEDOWN, KC_SHIFT);
  press(VK_PAGEDOWN, KC_SHIFT | KC_CTRL);
  // Set before the loop runs, so the fourth recorded key ends it.
  memo->Expected = 4;
  ASSERT_EQ(form_->ShowModal(), mrOK);
  LONG length = LONGFROMMR(WinSendMsg(memo->Handle(), MLM_QUERYTEXTLENGTH, nullptr, nullptr));
  ASSERT_EQ(memo->Seen.size(), 4u);
  EXPECT_EQ(memo->Seen[0].second, length);  // Ctrl+Page Down: the end
  EXPECT_EQ(memo->Seen[1].second, 0);       // Ctrl+Page Up: the start
  EXPECT_EQ(memo->Seen[2].first, 10);       // Shift+Page Down: anchor kept ...
  EXPECT_GT(memo->Seen[2].second, 10);      // ... cursor a page on
  EXPECT_EQ(memo->Seen[3].first, 10);       // Shift+Ctrl: anchor kept, the end
  EXPECT_EQ(memo->Seen[3].second, length);
}

// Counts its paintings.
class CountingIcon : public TSystemIcon {
 public:
  void Paint(const TRect& rec) override {
    ++Paints;
    TSystemIcon::Paint(rec);
  }
  int Paints = 0;
};

class SystemIcon : public ControlsTest {};

// For each ID, SystemPointerOf must give the matching SPTR_ constant, and the icon's Pointer must
// equal the desktop's system pointer fetched without a copy (FALSE).
TEST_F(SystemIcon, MapsEachIdToTheSystemPointer) {
  struct {
    TSystemIconID id;
    LONG sptr;
  } cases[] = {{siArrow, SPTR_ARROW},         {siAppIcon, SPTR_APPICON},    {siIconInformation, SPTR_ICONINFORMATION},
               {siIconQuestion, SPTR_ICONQUESTION}, {siIconError, SPTR_ICONERROR}, {siIconWarning, SPTR_ICONWARNING},
               {siIllegal, SPTR_ILLEGAL},     {siFile, SPTR_FILE},          {siMultFile, SPTR_MULTFILE},
               {siFolder, SPTR_FOLDER},       {siProgram, SPTR_PROGRAM}};
  std::unique_ptr<TSystemIcon> icon(Create<TSystemIcon>(nullptr));
  for (auto& c : cases) {
    EXPECT_EQ(SystemPointerOf(c.id), c.sptr) << c.id;
    icon->SetID(c.id);
    EXPECT_EQ(icon->Pointer(), WinQuerySysPointer(HWND_DESKTOP, c.sptr, FALSE)) << c.id;
  }
}

// A new icon has the information ID, the name "SystemIcon", the parent's colour and a size of 32 x
// 32.
TEST_F(SystemIcon, StartsAsTheInformationIconAtItsOwnSize) {
  std::unique_ptr<TSystemIcon> icon(Create<TSystemIcon>(nullptr));
  EXPECT_EQ(icon->ID(), siIconInformation);
  EXPECT_EQ(icon->Name(), "SystemIcon");
  EXPECT_TRUE(icon->ParentColor());
  // The system's icons are 32 x 32 pictures.
  EXPECT_EQ(icon->Width(), 32);
  EXPECT_EQ(icon->Height(), 32);
}

// The form is shown first so the icon is painted once; setting the ID it already has adds no
// painting, while a new ID raises Paints with no message processing in between, so that painting
// happens inside SetID itself.
TEST_F(SystemIcon, RepaintsOnlyWhenTheIdChanges) {
  std::unique_ptr<TForm> form(Create<TForm>(nullptr));
  form->SetBounds(100, 100, 300, 200);
  auto* icon = Create<CountingIcon>(form.get());
  icon->SetParent(form.get());
  form->Show();
  int before = icon->Paints;
  icon->SetID(siIconInformation);  // the current one
  EXPECT_EQ(icon->Paints, before);
  icon->SetID(siIconError);  // painted at once, without the loop
  EXPECT_GT(icon->Paints, before);
}

}  // namespace
