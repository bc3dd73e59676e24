// List boxes: items, selection by message, keys and pointer in the three
// selection kinds, the top index, the scroll bar and owner drawing.
#include "ControlTest.h"

#include <algorithm>
#include <cstring>

using namespace ctltest;

namespace {

// Items 10 pixels high in a list showing 5 of them (a 2-pixel border).
constexpr LONG kRow = 10;
// With a 10-pixel item height, the list made below is 5 * 10 + 4 = 54 pixels tall, which holds
// five whole rows inside a 2-pixel border on each side.
constexpr LONG kRows = 5;

// Each test builds its list through make() and reads the owner's notifications with take(); the
// helpers below wrap the list messages so that negative results stay negative.
class ListBox : public ControlFixture {
 protected:
  HWND list(ULONG style, int items, USHORT id = 50) {
    // The item height is set before any item is inserted, so every row is kRow pixels from the
    // first insert on.
    HWND l = make(WC_LISTBOX, style, 100, kRows * kRow + 4, id);
    WinSendMsg(l, LM_SETITEMHEIGHT, MPFROMSHORT(kRow), nullptr);
    // The items are named "item 0" to "item n-1", so an item's index matches the number in its
    // text.
    for (int i = 0; i < items; ++i) insert(l, LIT_END, ("item " + std::to_string(i)).c_str());
    // The messages caused by creating and filling the list are discarded, so a test's later take()
    // sees only what the test itself caused.
    take();
    return l;
  }
  static LONG insert(HWND l, LONG where, const char* text) {
    // The low short is cast to SHORT so that LIT_ERROR compares as a negative LONG, not as a large
    // unsigned value.
    return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(where), MPFROMP(const_cast<char*>(text)))));
  }
  static std::string item(HWND l, LONG i) {
    char buf[64];
    // mp1 carries both the index and the buffer size; the text is cut to fit the buffer with its
    // terminator (a 3-byte buffer gets 2 characters, see the first test).
    WinSendMsg(l, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
    return buf;
  }
  static LONG count(HWND l) { return LONGFROMMR(WinSendMsg(l, LM_QUERYITEMCOUNT, nullptr, nullptr)); }
  // An empty list answers LIT_NONE, which the SHORT cast keeps negative.
  static LONG top(HWND l) { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(l, LM_QUERYTOPINDEX, nullptr, nullptr))); }
  // Every selected item, in order.
  static std::vector<LONG> selected(HWND l) {
    std::vector<LONG> out;
    LONG i = LIT_FIRST;
    // Each query passes the index found last and gets the next selected item after it, starting
    // from LIT_FIRST, until the list answers LIT_NONE.
    while ((i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(l, LM_QUERYSELECTION, MPFROMSHORT(i), nullptr)))) != LIT_NONE)
      out.push_back(i);
    return out;
  }
  // The middle of the row of item i when the top index is t.
  static LONG rowY(LONG i, LONG t = 0) { return 2 + kRows * kRow - (i - t) * kRow - kRow / 2; }
};

TEST_F(ListBox, ItemsAreInsertedAtAnIndexAtTheEndOrSortedWithoutRegardToCase) {
  HWND l = make(WC_LISTBOX, 0, 100, 100);
  EXPECT_EQ(insert(l, LIT_END, "b"), 0);
  EXPECT_EQ(insert(l, LIT_END, "d"), 1);
  // Inserting at 0 moves "b" and "d" to indexes 1 and 2.
  EXPECT_EQ(insert(l, 0, "a"), 0);
  // The list is a, b, d, and "C" sorts between b and d whatever its case, so it lands at 2, which
  // gives a, b, C, d.
  EXPECT_EQ(insert(l, LIT_SORTASCENDING, "C"), 2);
  // "e" sorts last, at index 4.
  EXPECT_EQ(insert(l, LIT_SORTASCENDING, "e"), 4);
  // Index 9 lies past the five items, so the insert fails and the count stays at 5.
  EXPECT_EQ(insert(l, 9, "x"), LIT_ERROR);
  EXPECT_EQ(count(l), 5);
  EXPECT_EQ(item(l, 2), "C");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(l, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(2), nullptr)), 1u);
  // Index 5 is one past the last item.
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(l, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(5), nullptr))),
            LIT_ERROR);
  EXPECT_TRUE(WinSendMsg(l, LM_SETITEMTEXT, MPFROMSHORT(2), MPFROMP(const_cast<char*>("c"))));
  EXPECT_EQ(item(l, 2), "c");
  char small[3];
  WinSendMsg(l, LM_SETITEMTEXT, MPFROMSHORT(0), MPFROMP(const_cast<char*>("alpha")));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(l, LM_QUERYITEMTEXT, MPFROM2SHORT(0, sizeof small), small)), 2u);
  EXPECT_STREQ(small, "al");
  EXPECT_TRUE(WinSendMsg(l, LM_SETITEMHANDLE, MPFROMSHORT(1), MPFROMLONG(0x80000001)));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(l, LM_QUERYITEMHANDLE, MPFROMSHORT(1), nullptr)), 0x80000001u);
  // The delete answers the number of items left, 4.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(l, LM_DELETEITEM, MPFROMSHORT(0), nullptr)), 4u);
  // The handle set on item 1 is found at index 0 after item 0 is deleted.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(l, LM_QUERYITEMHANDLE, MPFROMSHORT(0), nullptr)), 0x80000001u)
      << "the handle goes with its item";
  EXPECT_TRUE(WinSendMsg(l, LM_DELETEALL, nullptr, nullptr));
  EXPECT_EQ(count(l), 0);
  EXPECT_EQ(top(l), LIT_NONE);
}

TEST_F(ListBox, SelectingByMessageTellsTheOwner) {
  HWND l = list(0, 4);
  const Msg select = Control(50, LN_SELECT, l);
  // In a single-selection list, selecting item 3 on the next line deselects item 1.
  EXPECT_TRUE(WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE)));
  EXPECT_TRUE(WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(3), MPFROMLONG(TRUE)));
  EXPECT_EQ(selected(l), std::vector<LONG>{3}) << "a single-selection list has one";
  EXPECT_TRUE(WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(3), MPFROMLONG(TRUE)));
  // The two LN_SELECT notices come from the two selections above; selecting item 3 again adds
  // none.
  EXPECT_SEQ(take(), (std::vector<Msg>(2, select))) << "selecting it again is no change";
  // Index 4 is past the four items.
  EXPECT_FALSE(WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(4), MPFROMLONG(TRUE)));
  // LIT_NONE with FALSE clears the whole selection, with one notice.
  EXPECT_TRUE(WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMLONG(FALSE)));
  EXPECT_TRUE(selected(l).empty());
  EXPECT_SEQ(take(), {select});

  // Id 51 keeps this list's notifications apart from those of the first list.
  HWND m = list(LS_MULTIPLESEL, 5, 51);
  WinSendMsg(m, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
  WinSendMsg(m, LM_SELECTITEM, MPFROMSHORT(3), MPFROMLONG(TRUE));
  WinSendMsg(m, LM_SELECTITEM, MPFROMSHORT(4), MPFROMLONG(TRUE));
  WinSendMsg(m, LM_SELECTITEM, MPFROMSHORT(4), MPFROMLONG(FALSE));
  EXPECT_EQ(selected(m), (std::vector<LONG>{1, 3}));
  WinSendMsg(m, LM_DELETEITEM, MPFROMSHORT(0), nullptr);
  // Deleting item 0 moves the selected items 1 and 3 to 0 and 2.
  EXPECT_EQ(selected(m), (std::vector<LONG>{0, 2})) << "the selection goes with its items";
}

TEST_F(ListBox, KeysMoveTheSelectionAndKeepItInView) {
  struct Step {
    const char* what;
    USHORT vk, fs, ch;
    LONG selectedItem, top;
    bool told;
  };
  // The steps run in order on 20 items. Page Down from 0 reaches 4, which is still on the first
  // page; the next goes to 8 and scrolls the top to 4. End goes to 19 with top 15 = 20 - 5. 'j'
  // finds item 9 with top 9 - 4 = 5, and 'A' finds item 10 with top 6.
  const Step steps[] = {
      {"Down with no selection takes the first", VK_DOWN, 0, 0, 0, 0, true},
      {"Down", VK_DOWN, 0, 0, 1, 0, true},
      {"Up", VK_UP, 0, 0, 0, 0, true},
      {"Up at the first stays", VK_UP, 0, 0, 0, 0, false},
      {"Page Down moves a page less one", VK_PAGEDOWN, 0, 0, 4, 0, true},
      {"Page Down again scrolls", VK_PAGEDOWN, 0, 0, 8, 4, true},
      {"End", VK_END, 0, 0, 19, 15, true},
      {"Page Up", VK_PAGEUP, 0, 0, 15, 15, true},
      {"Home", VK_HOME, 0, 0, 0, 0, true},
      {"a letter finds the next item it starts", 0, 0, 'j', 9, 5, true},
      {"without regard to case, round from the end", 0, 0, 'A', 10, 6, true},
  };
  HWND l = list(0, 20);
  for (int i = 0; i < 20; ++i) {
    // Only item 9 starts with J and only item 10 with a; every other item starts with x, so the
    // letter steps have one match each.
    std::string t = std::string(1, static_cast<char>((i == 9 ? 'J' : i == 10 ? 'a' : 'x'))) + std::to_string(i);
    WinSendMsg(l, LM_SETITEMTEXT, MPFROMSHORT(i), MPFROMP(const_cast<char*>(t.c_str())));
  }
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    press(l, s.vk, s.fs, s.ch);
    EXPECT_EQ(selected(l), std::vector<LONG>{s.selectedItem});
    EXPECT_EQ(top(l), s.top);
    auto got = take();
    // A key that leaves the selection where it was sends no LN_SELECT.
    EXPECT_EQ(std::count(got.begin(), got.end(), Control(50, LN_SELECT, l)), s.told ? 1 : 0);
  }
  press(l, VK_ENTER);
  EXPECT_SEQ(take(), {Control(50, LN_ENTER, l)});
}

TEST_F(ListBox, ShiftAndCtrlInAnExtendedSelectionAndSpaceInAMultipleOne) {
  HWND e = list(LS_EXTENDEDSEL, 8);
  press(e, VK_DOWN);
  press(e, VK_DOWN);
  // The first Down takes item 0 and the second moves to item 1.
  EXPECT_EQ(selected(e), std::vector<LONG>{1});
  press(e, VK_DOWN, KC_SHIFT);
  press(e, VK_DOWN, KC_SHIFT);
  // Shift extends from item 1 to the cursor at 3.
  EXPECT_EQ(selected(e), (std::vector<LONG>{1, 2, 3}));
  press(e, VK_DOWN, KC_CTRL);
  press(e, VK_DOWN, KC_CTRL);
  EXPECT_EQ(selected(e), (std::vector<LONG>{1, 2, 3})) << "Ctrl moves the cursor only";
  press(e, VK_SPACE, KC_CTRL, ' ');
  // Ctrl+Down twice left the cursor on item 5, and Ctrl+Space adds it.
  EXPECT_EQ(selected(e), (std::vector<LONG>{1, 2, 3, 5}));
  press(e, VK_UP);
  EXPECT_EQ(selected(e), std::vector<LONG>{4}) << "a plain move starts afresh";

  HWND m = list(LS_MULTIPLESEL, 8, 51);
  press(m, VK_DOWN);
  // In a multiple-selection list, Down only moves the cursor, here to item 0.
  EXPECT_TRUE(selected(m).empty()) << "moving selects nothing";
  press(m, VK_SPACE, 0, ' ');
  press(m, VK_DOWN);
  press(m, VK_DOWN);
  press(m, VK_SPACE, 0, ' ');
  EXPECT_EQ(selected(m), (std::vector<LONG>{0, 2}));
  press(m, VK_SPACE, 0, ' ');
  // A second Space on item 2 deselects it.
  EXPECT_EQ(selected(m), std::vector<LONG>{0});
}

TEST_F(ListBox, ThePointerSelectsTogglesDragsAndChooses) {
  HWND l = list(0, 10);
  // rowY(2) = 2 + 50 - 20 - 5 = 27, the middle of the third row counted down from the top.
  click(l, 50, rowY(2));
  EXPECT_EQ(selected(l), std::vector<LONG>{2});
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), l);
  // The list takes the focus before it selects, and it reports the two in that order.
  EXPECT_SEQ(take(), {Control(50, LN_SETFOCUS, l), Control(50, LN_SELECT, l)});
  down(l, 50, rowY(0));
  WinSendMsg(l, WM_MOUSEMOVE, MPFROM2SHORT(50, rowY(3)), nullptr);
  up(l, 50, rowY(3));
  EXPECT_EQ(selected(l), std::vector<LONG>{3}) << "dragging moves the selection";
  // Releasing the button also releases the pointer capture taken on the press.
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
  take();
  WinSendMsg(l, WM_BUTTON1DBLCLK, MPFROM2SHORT(50, rowY(3)), nullptr);
  EXPECT_SEQ(take(), {Control(50, LN_ENTER, l)});
  // y = 1 lies in the 2-pixel bottom border, below every row.
  click(l, 50, 1);
  EXPECT_EQ(selected(l), std::vector<LONG>{3}) << "the border is no item";

  HWND m = list(LS_MULTIPLESEL, 10, 51);
  click(m, 50, rowY(1));
  click(m, 50, rowY(4));
  click(m, 50, rowY(1));
  // Each click toggles its item: 1 on, 4 on, then 1 off.
  EXPECT_EQ(selected(m), std::vector<LONG>{4});

  HWND e = list(LS_EXTENDEDSEL, 10, 52);
  click(e, 50, rowY(1));
  click(e, 50, rowY(3), KC_SHIFT);
  click(e, 50, rowY(0), KC_CTRL);
  // Shift-click extends from item 1 to 3, and Ctrl-click adds item 0 without clearing the rest.
  EXPECT_EQ(selected(e), (std::vector<LONG>{0, 1, 2, 3}));
}

TEST_F(ListBox, TheTopIndexStaysWhereTheLastPageIsFull) {
  HWND l = list(0, 12);
  EXPECT_TRUE(WinSendMsg(l, LM_SETTOPINDEX, MPFROMSHORT(4), nullptr));
  EXPECT_EQ(top(l), 4);
  EXPECT_SEQ(take(), {Control(50, LN_SCROLL, l)});
  // Asking for top index 11 gives 12 - 5 = 7, so the last page is still full.
  WinSendMsg(l, LM_SETTOPINDEX, MPFROMSHORT(11), nullptr);
  EXPECT_EQ(top(l), 12 - kRows);
  // Index 12 equals the count, which is past the last item.
  EXPECT_FALSE(WinSendMsg(l, LM_SETTOPINDEX, MPFROMSHORT(12), nullptr));
  // With the top at 7, item 7 is the first visible row, and rowY(7, 7) = 47.
  click(l, 50, rowY(7, top(l)));
  EXPECT_EQ(selected(l), std::vector<LONG>{7}) << "rows count from the top index";
}

TEST_F(ListBox, AScrollBarShowsWhileTheItemsDoNotFitAndScrollsTheList) {
  HWND l = list(0, kRows);
  // The list's own scroll bar is its child with the id FID_VERTSCROLL.
  auto scrollBar = [l] { return WinWindowFromID(l, FID_VERTSCROLL); };
  HWND sb = scrollBar();
  // Either answer passes: the scroll bar may not exist yet, or it may exist but be hidden.
  EXPECT_TRUE(sb == 0 || !WinIsWindowVisible(sb)) << "five items fit";
  insert(l, LIT_END, "sixth");
  sb = scrollBar();
  ASSERT_NE(sb, 0u);
  char cls[8];
  WinQueryClassName(sb, sizeof cls, cls);
  EXPECT_STREQ(cls, "#8");
  EXPECT_TRUE(WinIsWindowVisible(sb));
  // Six items with five visible leave top indexes 0 and 1, so the range is 0 (low word) to 1 (high
  // word).
  EXPECT_EQ(LONGFROMMR(WinSendMsg(sb, SBM_QUERYRANGE, nullptr, nullptr)), MAKEULONG(0, 1));
  take();
  WinSendMsg(sb, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_DOWN));
  EXPECT_EQ(top(l), 1) << "the scroll bar's line down scrolls the list";
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sb, SBM_QUERYPOS, nullptr, nullptr)), 1);
  WinSendMsg(l, LM_DELETEITEM, MPFROMSHORT(0), nullptr);
  // Back to five items, the bar hides and the top index returns to 0.
  EXPECT_FALSE(WinIsWindowVisible(sb));
  EXPECT_EQ(top(l), 0);
}

TEST_F(ListBox, SearchString) {
  HWND l = list(0, 0);
  for (const char* t : {"Apple", "banana", "apricot", "Banana split"}) insert(l, LIT_END, t);
  struct Case {
    USHORT cmd;
    LONG after;
    const char* what;
    LONG found;
  };
  // With cmd 0, the whole text must match, in any case. The search starts after the given index
  // and wraps, so prefix "ap" after item 2 finds item 0 again. Index 7 lies past the four items.
  const Case cases[] = {
      {0, LIT_FIRST, "BANANA", 1},
      {LSS_CASESENSITIVE, LIT_FIRST, "BANANA", LIT_NONE},
      {LSS_PREFIX, LIT_FIRST, "ap", 0},
      {LSS_PREFIX, 0, "ap", 2},
      {LSS_PREFIX, 2, "ap", 0},
      {LSS_SUBSTRING, 1, "an", 3},
      {LSS_SUBSTRING | LSS_CASESENSITIVE, LIT_FIRST, "Ban", 3},
      {LSS_PREFIX, 7, "a", LIT_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // mp1 carries the search flags in its low word and the starting index in its high word.
    MRESULT r = WinSendMsg(l, LM_SEARCHSTRING, MPFROM2SHORT(c.cmd, c.after), MPFROMP(const_cast<char*>(c.what)));
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(r)), c.found);
  }
}

TEST_F(ListBox, AnOwnerDrawnListAsksItsOwnerForTheItemHeight) {
  // The owner answers WM_MEASUREITEM with a height of 15, and gives no answer to any other
  // message.
  answer = [](ULONG msg, MPARAM, MPARAM) -> MRESULT {
    return msg == WM_MEASUREITEM ? MRFROM2SHORT(15, 0) : nullptr;
  };
  // 4 + 3 * 15 leaves room for exactly three owner-drawn rows inside the border.
  HWND l = make(WC_LISTBOX, LS_OWNERDRAW, 100, 4 + 3 * 15, 60);
  insert(l, LIT_END, "a");
  insert(l, LIT_END, "b");
  auto got = take();
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const Msg& m) { return m.msg == WM_MEASUREITEM; }), 1)
      << "once, when the height is first needed";
  // The first message recorded is the height request, with mp1 equal to the list's id, 60.
  EXPECT_EQ(got.front(), Sent(WM_MEASUREITEM, 60, 0));
  for (int i = 0; i < 4; ++i) insert(l, LIT_END, "more");
  WinSendMsg(l, LM_SETTOPINDEX, MPFROMSHORT(5), nullptr);
  // Six items with three visible cap the top index at 6 - 3 = 3.
  EXPECT_EQ(top(l), 3) << "three items of 15 pixels fit";
}

// Another process fills a list: the text travels with the message.
OS2TEST_CHILD(listFiller) {
  // The parent passes the list's handle as a decimal string.
  HWND target = std::stoul(args.at(0));
  WinInitialize(0);
  MRESULT r = WinSendMsg(target, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>("from afar")));
  // The child exits with 0 only if the item went in at index 0, the first item of the empty list.
  return SHORT1FROMMR(r) == 0 ? 0 : 1;
}

TEST_F(ListBox, ATextSentFromAnotherProcessArrives) {
  HWND l = list(0, 0);
  // The handle is written in decimal, which std::stoul in the child reads back.
  pid_t child = os2test::spawnChild("listFiller", {std::to_string(l)});
  // The parent's queue is pumped so that its list can handle the child's message; the wait ends
  // when the item is there.
  ASSERT_TRUE(pmtest::PumpUntil(hab, [l] { return count(l) == 1; }));
  EXPECT_EQ(os2test::waitExit(child), 0);
  EXPECT_EQ(item(l, 0), "from afar");
}

}  // namespace
