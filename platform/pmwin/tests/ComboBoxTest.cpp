// Combo boxes: the list and the entry field inside, what the owner is told,
// the drop-down list opening and closing, and statics.
#include "ControlTest.h"

using namespace ctltest;

namespace {

class ComboBox : public ControlFixture {
 protected:
  // Makes a 150×120 combo box and appends three items, then discards what filling it reported, so
  // tests see only their own messages.
  HWND combo(ULONG style, USHORT id = 70) {
    HWND c = make(WC_COMBOBOX, style, 150, 120, id);
    for (const char* t : {"A: ", "C: system", "D: data"})
      WinSendMsg(c, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>(t)));
    take();
    return c;
  }
  static bool showing(HWND c) { return WinSendMsg(c, CBM_ISLISTSHOWING, nullptr, nullptr) != nullptr; }
  // The reply is read as a signed SHORT, so a negative reply stays negative.
  static LONG selection(HWND c) {
    return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(c, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
  }
};

// LM_* sent to the combo box reach its list, and EM_* reach its field. Choosing item 1 copies "C:
// system" into the field and notifies CBN_LBSELECT. EM_QUERYSEL's MAKEULONG(0, 9) covers all 9
// characters of the text.
TEST_F(ComboBox, ChoosingAnItemFillsTheFieldAndTellsTheOwner) {
  HWND c = combo(CBS_DROPDOWNLIST);
  HWND list = WinWindowFromID(c, CBID_LIST);
  HWND entry = WinWindowFromID(c, CBID_EDIT);
  ASSERT_NE(list, 0u);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)), 3u) << "LM_* reach the list";
  WinSendMsg(c, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
  EXPECT_EQ(text(c), "C: system");
  EXPECT_EQ(text(entry), "C: system");
  EXPECT_SEQ(take(), {Control(70, CBN_LBSELECT, c)});
  EXPECT_EQ(LONGFROMMR(WinSendMsg(c, EM_QUERYSEL, nullptr, nullptr)), MAKEULONG(0, 9)) << "EM_* reach the field";
  type(entry, "x");
  EXPECT_EQ(text(c), "C: system") << "a drop-down list's field is read-only";
}

// Starting with nothing chosen, two Down keys choose item 0 and then item 1, one CBN_LBSELECT
// each, and the list stays closed. Alt+Down opens it with CBN_SHOWLIST, and Enter closes it with
// CBN_ENTER.
TEST_F(ComboBox, TheArrowsChooseInAClosedListAndAltDownOpensIt) {
  HWND c = combo(CBS_DROPDOWNLIST);
  HWND entry = WinWindowFromID(c, CBID_EDIT);
  EXPECT_FALSE(showing(c));
  EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(c, CBID_LIST)));
  // Keys the field leaves reach the combo box as they reach any owner.
  WinSendMsg(c, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_DOWN));
  WinSendMsg(c, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_DOWN));
  EXPECT_EQ(selection(c), 1);
  EXPECT_FALSE(showing(c));
  EXPECT_SEQ(take(), (std::vector<Msg>(2, Control(70, CBN_LBSELECT, c))));
  WinSendMsg(c, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | KC_ALT, 1, 0), MPFROM2SHORT(0, VK_DOWN));
  EXPECT_TRUE(showing(c));
  EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(c, CBID_LIST)));
  WinSendMsg(c, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_ENTER));
  EXPECT_FALSE(showing(c));
  EXPECT_SEQ(take(), {Control(70, CBN_SHOWLIST, c), Control(70, CBN_ENTER, c)});
  EXPECT_EQ(text(entry), "C: system");
}

// The open list is raised to the top of the owner's children. A click on a row chooses the item
// and closes the list, and the combo box then returns between its old neighbours with the capture
// freed.
TEST_F(ComboBox, AClickInTheOpenListChoosesAndClosesIt) {
  HWND c = combo(CBS_DROPDOWN);
  HWND below = make(WC_BUTTON, BS_PUSHBUTTON, 80, 30, 71);  // made after it: below it
  HWND above = WinQueryWindow(c, QW_PREV);
  EXPECT_TRUE(WinSendMsg(c, CBM_SHOWLIST, MPFROMLONG(TRUE), nullptr));
  EXPECT_EQ(WinQueryWindow(owner, QW_TOP), c) << "the open list lies over its siblings";
  HWND list = WinWindowFromID(c, CBID_LIST);
  RECTL r{};
  WinQueryWindowRect(list, &r);
  WinSendMsg(list, LM_SETITEMHEIGHT, MPFROMSHORT(12), nullptr);
  take();
  // Worked example: if r.yTop = 100, the rows run 98–86, 86–74 and 74–62, and y = 100 - 2 - 24 - 6
  // = 68 is the middle of the third row (index 2).
  click(list, 20, r.yTop - 2 - 12 * 2 - 6);  // the third item's row, below a 2-pixel border
  EXPECT_EQ(selection(c), 2);
  EXPECT_FALSE(showing(c));
  EXPECT_EQ(text(c), "D: data");
  EXPECT_SEQ(take(), {Control(70, CBN_LBSELECT, c)});
  EXPECT_EQ(WinQueryWindow(c, QW_PREV), above) << "closed, it is back in its place";
  EXPECT_EQ(WinQueryWindow(c, QW_NEXT), below);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

// The button is made at HWND_BOTTOM inside the combo box's rectangle. Only the open list may cover
// it, and hit testing and painting both follow that.
TEST_F(ComboBox, AClosedListLeavesItsAreaToWhatLiesBeneath) {
  HWND c = combo(CBS_DROPDOWNLIST);
  SWP at{};
  ASSERT_TRUE(WinQueryWindowPos(c, &at));
  // A button in the list's area, beneath the combo box.
  HWND beneath = WinCreateWindow(owner, WC_BUTTON, "Beneath", WS_VISIBLE | BS_PUSHBUTTON, at.x + 10, at.y + 10, 60,
                                 30, owner, HWND_BOTTOM, 71, nullptr, nullptr);
  ASSERT_NE(beneath, 0u);
  // inList is 25 pixels above the combo's bottom, in the list's area; inField is 5 pixels below
  // its top.
  POINTL inList{at.x + 40, at.y + 25}, inField{at.x + 40, at.y + at.cy - 5};
  auto hit = [&](POINTL p) { return WinWindowFromPoint(owner, &p, FALSE); };
  // Whether the button can paint (its update region is not covered).
  auto shows = [&] {
    RECTL r{};
    WinInvalidateRect(beneath, nullptr, FALSE);
    bool visible = WinQueryUpdateRect(beneath, &r) && r.xRight - r.xLeft == 60 && r.yTop - r.yBottom == 30;
    WinValidateRect(beneath, nullptr, FALSE);
    return visible;
  };
  EXPECT_EQ(hit(inField), c);
  EXPECT_EQ(hit(inList), beneath) << "closed: the button takes the pointer";
  EXPECT_TRUE(shows());
  ASSERT_TRUE(WinSendMsg(c, CBM_SHOWLIST, MPFROMLONG(TRUE), nullptr));
  EXPECT_EQ(hit(inList), c) << "open: the list lies over it";
  EXPECT_FALSE(shows());
  ASSERT_TRUE(WinSendMsg(c, CBM_SHOWLIST, MPFROMLONG(FALSE), nullptr));
  EXPECT_EQ(hit(inList), beneath);
  EXPECT_TRUE(shows());
  // A simple combo box shows its list always: all of it is the combo's.
  HWND simple = combo(CBS_SIMPLE, 72);
  ASSERT_TRUE(WinQueryWindowPos(simple, &at));
  EXPECT_EQ(hit(POINTL{at.x + 40, at.y + 5}), simple);
}

// Focus given to the combo box lands on its field. Moving the focus into the list keeps the list
// open, and moving it to another window closes it.
TEST_F(ComboBox, TheListClosesWhenTheFocusLeaves) {
  HWND c = combo(CBS_DROPDOWNLIST);
  HWND other = make(WC_BUTTON, BS_PUSHBUTTON, 80, 30, 71);
  WinSetFocus(HWND_DESKTOP, c);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(c, CBID_EDIT)) << "the field takes the combo box's focus";
  WinSendMsg(c, CBM_SHOWLIST, MPFROMLONG(TRUE), nullptr);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(c, CBID_LIST));
  EXPECT_TRUE(showing(c)) << "the focus is still inside";
  WinSetFocus(HWND_DESKTOP, other);
  EXPECT_FALSE(showing(c));
}

// Each of the three typed characters notifies CBN_EFCHANGE. Setting the combo box's text sets the
// field's text.
TEST_F(ComboBox, TypingInADropDownTellsTheOwnerOfEachChange) {
  HWND c = combo(CBS_DROPDOWN);
  HWND entry = WinWindowFromID(c, CBID_EDIT);
  type(entry, "*.h");
  EXPECT_SEQ(take(), (std::vector<Msg>(3, Control(70, CBN_EFCHANGE, c))));
  EXPECT_EQ(text(c), "*.h");
  WinSetWindowText(c, "*.*");
  EXPECT_EQ(text(entry), "*.*");
  EXPECT_FALSE(WinSendMsg(make(WC_COMBOBOX, CBS_SIMPLE, 100, 100, 71), CBM_SHOWLIST, MPFROMLONG(TRUE), nullptr))
      << "a simple combo box's list always shows";
}

// The owner's answer gives items a height of 18. The list is made owner-drawn after creation, and
// inserting an item then sends WM_MEASUREITEM to the combo box's owner with id 72.
TEST_F(ComboBox, AnOwnerDrawnListAsksTheComboBoxOwner) {
  answer = [](ULONG msg, MPARAM, MPARAM) -> MRESULT { return msg == WM_MEASUREITEM ? MRFROM2SHORT(18, 0) : nullptr; };
  HWND c = make(WC_COMBOBOX, CBS_DROPDOWNLIST, 150, 120, 72);
  HWND list = WinWindowFromID(c, CBID_LIST);
  WinSetWindowULong(list, QWL_STYLE, WinQueryWindowULong(list, QWL_STYLE) | LS_OWNERDRAW);
  take();
  WinSendMsg(c, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>("C:")));
  EXPECT_SEQ(take(), {Sent(WM_MEASUREITEM, 72, 0)}) << "with the combo box's id";
}

class Static : public ControlFixture {};

// Text statics take their text and answer DLGC_STATIC, and they refuse SM_SETHANDLE. An icon
// static keeps the handle it is given. A system-icon static answers the same non-zero handle as
// WinQuerySysPointer for SPTR_ICONINFORMATION. None of them tells the owner anything.
TEST_F(Static, TextIconAndItsDialogCode) {
  HWND label = make(WC_STATIC, SS_TEXT, 100, 20, 80, "~Folder:");
  EXPECT_EQ(text(label), "~Folder:");
  WinSetWindowText(label, "~Drive:");
  EXPECT_EQ(text(label), "~Drive:");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(label, WM_QUERYDLGCODE, nullptr, nullptr)), ULONG{DLGC_STATIC});
  EXPECT_FALSE(WinSendMsg(label, SM_SETHANDLE, MPFROMLONG(5), nullptr)) << "text has no handle";
  HWND icon = make(WC_STATIC, SS_ICON, 32, 32, 81);
  EXPECT_TRUE(WinSendMsg(icon, SM_SETHANDLE, MPFROMLONG(0x1234), nullptr));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(icon, SM_QUERYHANDLE, nullptr, nullptr)), 0x1234u);
  HWND sys = make(WC_STATIC, SS_SYSICON, 32, 32, 82, "#11");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(sys, SM_QUERYHANDLE, nullptr, nullptr)),
            WinQuerySysPointer(HWND_DESKTOP, SPTR_ICONINFORMATION, FALSE));
  EXPECT_NE(LONGFROMMR(WinSendMsg(sys, SM_QUERYHANDLE, nullptr, nullptr)), 0u);
  EXPECT_TRUE(take().empty());
}

}  // namespace
