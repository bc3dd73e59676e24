// Entry fields: EN_CHANGE for each key that changes the text, the editing
// keys, the text limit and read-only.
#include "ControlTest.h"

#include <algorithm>
#include <cstring>

#include "pmgpi.h"

using namespace ctltest;

namespace {

// Adds selection helpers to ControlFixture so the tests can set and read the selection by plain
// message calls.
class EntryField : public ControlFixture {
 protected:
  // The cases expect the smaller end first whatever the anchor: Shift+Left from 5 reads back as
  // (4, 5).
  static std::pair<int, int> sel(HWND e) {
    MRESULT r = WinSendMsg(e, EM_QUERYSEL, nullptr, nullptr);
    return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
  }
  // The anchor goes in the low short and the cursor in the high one, so the anchor may be past the
  // cursor, as in (11, 5).
  static void setSel(HWND e, int anchor, int cursor) {
    WinSendMsg(e, EM_SETSEL, MPFROM2SHORT(anchor, cursor), nullptr);
  }
};

// Each typed character changes the text, so "C:\P" gives four EN_CHANGE notices with the field's
// id 201 and handle, and the cursor ends at 4, after the last character.
TEST_F(EntryField, TypingTellsTheOwnerOfEachChange) {
  HWND e = make(WC_ENTRYFIELD, ES_MARGIN, 120, 24, 201);
  // Drains what creation sent to the owner, so the next take() holds only the typing's notices.
  take();
  type(e, "C:\\P");
  const Msg change = Control(201, EN_CHANGE, e);
  EXPECT_SEQ(take(), (std::vector<Msg>(4, change)));
  EXPECT_EQ(text(e), "C:\\P");
  EXPECT_EQ(sel(e), std::make_pair(4, 4));
  EXPECT_TRUE(WinSendMsg(e, EM_QUERYCHANGED, nullptr, nullptr));
  // EM_QUERYCHANGED clears the flag it reports, so a second query right after gives FALSE.
  EXPECT_FALSE(WinSendMsg(e, EM_QUERYCHANGED, nullptr, nullptr)) << "the query resets it";
  key(e, VK_LEFT);
  key(e, VK_HOME);
  EXPECT_TRUE(take().empty()) << "moving the cursor changes nothing";
  key(e, VK_BACKSPACE);
  EXPECT_TRUE(take().empty()) << "nothing before the start to delete";
  // With the cursor at 0 after Home, Delete removes the 'C'.
  key(e, VK_DELETE);
  EXPECT_SEQ(take(), {change});
  EXPECT_EQ(text(e), ":\\P");
}

TEST_F(EntryField, EditingKeys) {
  struct Case {
    const char* what;
    int anchor, cursor;  // selection before
    USHORT vk, fs, ch;
    const char* text;    // after
    int selMin, selMax;
  };
  // Every case starts from "hello world", 11 characters. For example, "Delete takes the selection"
  // with anchor 11 and cursor 5 removes " world", leaving "hello" with the cursor at 5.
  const Case cases[] = {
      {"Home", 5, 5, VK_HOME, 0, 0, "hello world", 0, 0},
      {"End", 2, 2, VK_END, 0, 0, "hello world", 11, 11},
      {"Left", 5, 5, VK_LEFT, 0, 0, "hello world", 4, 4},
      {"Left at the start", 0, 0, VK_LEFT, 0, 0, "hello world", 0, 0},
      {"Right at the end", 11, 11, VK_RIGHT, 0, 0, "hello world", 11, 11},
      {"Left collapses a selection to its start", 2, 7, VK_LEFT, 0, 0, "hello world", 2, 2},
      {"Shift+Left stretches", 5, 5, VK_LEFT, KC_SHIFT, 0, "hello world", 4, 5},
      {"Shift+Home from the end", 11, 11, VK_HOME, KC_SHIFT, 0, "hello world", 0, 11},
      {"Ctrl+Left to the word's start", 9, 9, VK_LEFT, KC_CTRL, 0, "hello world", 6, 6},
      {"Ctrl+Right to the next word", 1, 1, VK_RIGHT, KC_CTRL, 0, "hello world", 6, 6},
      {"Backspace", 5, 5, VK_BACKSPACE, 0, 0, "hell world", 4, 4},
      {"Delete", 5, 5, VK_DELETE, 0, 0, "helloworld", 5, 5},
      {"Backspace takes the selection", 0, 6, VK_BACKSPACE, 0, 0, "world", 0, 0},
      {"Delete takes the selection", 11, 5, VK_DELETE, 0, 0, "hello", 5, 5},
      {"a character replaces the selection", 6, 11, 0, 0, 'W', "hello W", 7, 7},
      {"Ctrl with a letter is no typing", 5, 5, 0, KC_CTRL, 'c', "hello world", 5, 5},
  };
  // No id is given here; the notices are matched against id 100 below.
  HWND e = make(WC_ENTRYFIELD, 0, 120, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The text and selection are reset for each case, so the cases do not depend on each other.
    WinSetWindowText(e, "hello world");
    setSel(e, c.anchor, c.cursor);
    take();
    press(e, c.vk, c.fs, c.ch);
    EXPECT_EQ(text(e), c.text);
    EXPECT_EQ(sel(e), std::make_pair(c.selMin, c.selMax));
    auto got = take();
    // Exactly one EN_CHANGE is expected when the key altered the text and none when it stayed
    // "hello world", as with Ctrl+c.
    EXPECT_EQ(std::count(got.begin(), got.end(), Control(100, EN_CHANGE)), std::string(c.text) == "hello world" ? 0 : 1);
  }
}

TEST_F(EntryField, InsertSwitchesToOverwriting) {
  HWND e = make(WC_ENTRYFIELD, 0, 120, 24, 5, "abc");
  // Puts the cursor between 'a' and 'b'.
  setSel(e, 1, 1);
  key(e, VK_INSERT);
  EXPECT_SEQ(take(), {Control(5, EN_INSERTMODETOGGLE)});
  // In overwrite mode X replaces b and Y replaces c; at the end there is nothing left to
  // overwrite, so Z is added.
  type(e, "XYZ");
  EXPECT_EQ(text(e), "aXYZ") << "over b and c, then added at the end";
  // EM_SETINSERTMODE answers with the mode it replaces, and that mode is overwriting.
  EXPECT_FALSE(WinSendMsg(e, EM_SETINSERTMODE, MPFROMSHORT(TRUE), nullptr)) << "it was overwriting";
}

TEST_F(EntryField, TheLimitCutsAndRefusesAndTheOwnerMayRaiseIt) {
  HWND e = make(WC_ENTRYFIELD, 0, 120, 24, 8);
  std::string forty(40, 'x');
  WinSetWindowText(e, forty.c_str());
  // With no limit set, 40 characters are cut to 32.
  EXPECT_EQ(text(e), std::string(32, 'x')) << "32 characters unless told otherwise";
  // Lowering the limit below the current length also cuts the text already there.
  WinSendMsg(e, EM_SETTEXTLIMIT, MPFROMSHORT(5), nullptr);
  EXPECT_EQ(text(e), "xxxxx");
  take();
  WinSendMsg(e, EM_SETSEL, MPFROM2SHORT(5, 5), nullptr);
  type(e, "y");
  EXPECT_EQ(text(e), "xxxxx");
  // The refused character gives EN_OVERFLOW alone, with no EN_CHANGE because the text is
  // unchanged.
  EXPECT_SEQ(take(), {Control(8, EN_OVERFLOW)});

  // The owner now answers EN_OVERFLOW by raising the limit to 10 and returning TRUE, and lets
  // every other message fall through with nullptr.
  answer = [e](ULONG msg, MPARAM mp1, MPARAM) -> MRESULT {
    if (msg != WM_CONTROL || SHORT2FROMMP(mp1) != EN_OVERFLOW) return nullptr;
    WinSendMsg(e, EM_SETTEXTLIMIT, MPFROMSHORT(10), nullptr);
    return MRFROMLONG(TRUE);
  };
  type(e, "y");
  EXPECT_EQ(text(e), "xxxxxy");
  // After the owner raises the limit the character goes in, so EN_OVERFLOW comes first and then
  // EN_CHANGE.
  EXPECT_SEQ(take(), {Control(8, EN_OVERFLOW), Control(8, EN_CHANGE)});
}

TEST_F(EntryField, ControlDataGivesLimitAndSelectionAndTextGoesBeyondTheSharedCopy) {
  // The fields after the size are the text limit, 1000, and the selection ends, 2 and 4.
  ENTRYFDATA d{sizeof(ENTRYFDATA), 1000, 2, 4};
  HWND e = make(WC_ENTRYFIELD, 0, 120, 24, 1, "abcdef", &d);
  EXPECT_EQ(sel(e), std::make_pair(2, 4));
  std::string long600(600, 'p');
  // 600 characters stay under the 1000 limit from the control data, so all of them are kept.
  WinSetWindowText(e, long600.c_str());
  EXPECT_EQ(text(e), long600) << "the control keeps its whole text";
}

TEST_F(EntryField, ReadOnlyMovesButNeverChanges) {
  HWND e = make(WC_ENTRYFIELD, ES_READONLY, 120, 24, 1, "fixed");
  take();
  // End still moves the cursor to 5, but Backspace and typing change nothing and send no notice.
  key(e, VK_END);
  key(e, VK_BACKSPACE);
  type(e, "x");
  EXPECT_EQ(text(e), "fixed");
  EXPECT_EQ(sel(e), std::make_pair(5, 5));
  EXPECT_TRUE(take().empty());
  // EM_SETREADONLY answers with the state it replaces, which was read-only.
  EXPECT_TRUE(WinSendMsg(e, EM_SETREADONLY, MPFROMSHORT(FALSE), nullptr));
  type(e, "!");
  EXPECT_EQ(text(e), "fixed!");
}

TEST_F(EntryField, FocusAndKeysItLeaves) {
  HWND e = make(WC_ENTRYFIELD, 0, 120, 24, 3);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(e, WM_QUERYDLGCODE, nullptr, nullptr)), ULONG{DLGC_ENTRYFIELD});
  take();
  WinSetFocus(HWND_DESKTOP, e);
  // Moving the focus to the owner makes the field send EN_KILLFOCUS after the EN_SETFOCUS from the
  // line before.
  WinSetFocus(HWND_DESKTOP, owner);
  auto got = take();
  EXPECT_SEQ(got, {Control(3, EN_SETFOCUS, e), Control(3, EN_KILLFOCUS, e)});
  // The field does not edit on these keys; both reach the owner, and the second carries VK_ENTER
  // in the high short of mp2.
  press(e, VK_TAB);
  press(e, VK_ENTER);
  got = take();
  ASSERT_EQ(got.size(), 2u) << "Tab and Enter are the dialog's";
  EXPECT_EQ(got[0].msg, ULONG{WM_CHAR});
  EXPECT_EQ(SHORT2FROMMP(MPFROMLONG(got[1].mp2)), VK_ENTER);
}

TEST_F(EntryField, ThePointerPlacesTheCursorAndDraggingSelects) {
  HWND e = make(WC_ENTRYFIELD, 0, 200, 24, 1, "abcdef");
  // Where the characters are: the text starts 2 pels in.
  auto x = [](const char* s) {
    // A memory DC and presentation space are used only to measure text in pels, and are freed
    // again before the lambda returns.
    HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL page{0, 0};
    HPS ps = GpiCreatePS(0, dc, &page, PU_PELS | GPIA_ASSOC);
    POINTL box[TXTBOX_COUNT]{};
    GpiQueryTextBox(ps, static_cast<LONG>(std::strlen(s)), const_cast<PCH>(s), TXTBOX_COUNT, box);
    GpiDestroyPS(ps);
    DevCloseDC(dc);
    // TXTBOX_CONCAT is where the next character would start; the 2 adds the field's left inset.
    return static_cast<LONG>(2 + box[TXTBOX_CONCAT].x);
  };
  // One pel right of the boundary after "ab" puts the cursor at 2 and gives the field the focus.
  click(e, x("ab") + 1, 12);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), e);
  EXPECT_EQ(sel(e), std::make_pair(2, 2));
  // Pressing one pel left of the boundary after 'a' and releasing past "abcd" selects (1, 4).
  down(e, x("a") - 1, 12);
  WinSendMsg(e, WM_MOUSEMOVE, MPFROM2SHORT(x("abcd"), 12), nullptr);
  up(e, x("abcd"), 12);
  EXPECT_EQ(sel(e), std::make_pair(1, 4));
  // Releasing the button also releases the capture the press took.
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

}  // namespace
