// Buttons: what each kind tells its owner when clicked, by message, key and
// pointer, and the automatic check states and radio groups.
#include "ControlTest.h"

using namespace ctltest;

namespace {

// check takes the low word of BM_QUERYCHECK's reply. hilite is true for any non-null
// BM_QUERYHILITE reply.
class Button : public ControlFixture {
 protected:
  static USHORT check(HWND b) { return SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, nullptr, nullptr)); }
  static bool hilite(HWND b) { return WinSendMsg(b, BM_QUERYHILITE, nullptr, nullptr) != nullptr; }
};

TEST_F(Button, EachKindTellsItsOwnerAndChecksItselfWhenAutomatic) {
  struct Case {
    ULONG style;
    std::vector<Msg> told;           // by one click
    std::vector<USHORT> checks;      // after each of three clicks
  };
  // WM_CONTROL's mp1 packs the id 100 in the low word and the notification in the high word.
  const ULONG clicked = MAKEULONG(100, BN_CLICKED);
  // A push button posts a command (BS_SYSCOMMAND turns it into WM_SYSCOMMAND) and never checks.
  // Plain check and radio boxes only notify. An auto check box toggles 1, 0, 1. An auto radio
  // button stays at 1. An auto three-state button cycles 1, 2, 0.
  const Case cases[] = {
      {BS_PUSHBUTTON, {Posted(WM_COMMAND, 100, MAKEULONG(CMDSRC_PUSHBUTTON, FALSE))}, {0, 0, 0}},
      {BS_PUSHBUTTON | BS_SYSCOMMAND, {Posted(WM_SYSCOMMAND, 100, MAKEULONG(CMDSRC_PUSHBUTTON, FALSE))}, {0, 0, 0}},
      {BS_CHECKBOX, {Sent(WM_CONTROL, clicked)}, {0, 0, 0}},
      {BS_AUTOCHECKBOX, {Sent(WM_CONTROL, clicked)}, {1, 0, 1}},
      {BS_RADIOBUTTON, {Sent(WM_CONTROL, clicked)}, {0, 0, 0}},
      {BS_AUTORADIOBUTTON, {Sent(WM_CONTROL, clicked)}, {1, 1, 1}},
      {BS_AUTO3STATE, {Sent(WM_CONTROL, clicked)}, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // WS_GROUP puts each button in a group of its own.
    HWND b = make(WC_BUTTON, c.style | WS_GROUP, 80, 30);
    for (USHORT want : c.checks) {
      // A BM_CLICK click: its command carries FALSE in mp2's high word, where a pointer click
      // gives TRUE.
      WinSendMsg(b, BM_CLICK, MPFROMSHORT(FALSE), nullptr);
      // take() empties the record, so each click is checked on its own.
      EXPECT_SEQ(take(), (c.told));
      EXPECT_EQ(check(b), want);
      // A click must not leave the button drawn as pressed.
      EXPECT_FALSE(hilite(b));
    }
    // Destroyed so the next case starts with a fresh button.
    WinDestroyWindow(b);
  }
}

// The press highlights the button, captures the pointer and takes the focus. Only the release
// posts the command.
TEST_F(Button, PressAndReleaseOnAPushButtonPostsOneCommandAfterTheRelease) {
  HWND b = make(WC_BUTTON, BS_PUSHBUTTON, 80, 30, 301, "~OK");
  down(b, 40, 15);
  EXPECT_TRUE(hilite(b));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), b);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
  EXPECT_TRUE(take().empty()) << "nothing happens on the press";
  up(b, 40, 15);
  EXPECT_FALSE(hilite(b));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
  EXPECT_SEQ(take(), {Posted(WM_COMMAND, 301, MAKEULONG(CMDSRC_PUSHBUTTON, TRUE))});
}

// BS_NOPOINTERFOCUS leaves the focus with the owner. Leaving the 80×30 button un-highlights it,
// and coming back highlights it again. A release outside gives no click but still frees the
// capture.
TEST_F(Button, ReleasingOutsideIsNoClickAndLeavingLetsTheButtonUp) {
  HWND b = make(WC_BUTTON, BS_PUSHBUTTON | BS_NOPOINTERFOCUS, 80, 30);
  WinSetFocus(HWND_DESKTOP, owner);
  down(b, 5, 5);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), owner) << "BS_NOPOINTERFOCUS keeps the focus where it was";
  // x = 90 lies past the button's right edge (80 wide).
  WinSendMsg(b, WM_MOUSEMOVE, MPFROM2SHORT(90, 5), nullptr);
  EXPECT_FALSE(hilite(b));
  // (79, 29) is the top-right pixel still inside.
  WinSendMsg(b, WM_MOUSEMOVE, MPFROM2SHORT(79, 29), nullptr);
  EXPECT_TRUE(hilite(b));
  // x = -3 is passed through USHORT; it is a point left of the button.
  up(b, static_cast<USHORT>(-3), 5);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

// Space highlights the button on the press and clicks on the release, which checks the box and
// notifies id 7. A release with no press first does nothing. Keys the button does not use, such as
// Tab, reach the owner as WM_CHAR.
TEST_F(Button, SpaceClicksOnItsReleaseAndOtherKeysGoToTheOwner) {
  HWND b = make(WC_BUTTON, BS_AUTOCHECKBOX, 80, 30, 7);
  press(b, VK_SPACE, 0, ' ');
  EXPECT_TRUE(hilite(b));
  EXPECT_EQ(check(b), 0) << "not before the release";
  release(b, VK_SPACE, 0, ' ');
  EXPECT_EQ(check(b), 1);
  EXPECT_SEQ(take(), {Control(7, BN_CLICKED)});
  release(b, VK_SPACE, 0, ' ');
  EXPECT_EQ(check(b), 1) << "a release without its press is no click";
  press(b, VK_TAB);
  auto got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].msg, ULONG{WM_CHAR});
}

// WS_GROUP starts a group: a1 to a3 form one group, b1 and b2 another. Clicking a3 unchecks a1 and
// leaves the b group alone. BM_QUERYCHECKINDEX answers the zero-based position of the checked
// button in the group: a3 is 2 and b1 is 0.
TEST_F(Button, AnAutomaticRadioButtonUnchecksTheOthersOfItsGroupOnly) {
  HWND a1 = make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 80, 20, 1);
  HWND a2 = make(WC_BUTTON, BS_AUTORADIOBUTTON, 80, 20, 2);
  HWND a3 = make(WC_BUTTON, BS_AUTORADIOBUTTON, 80, 20, 3);
  HWND b1 = make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 80, 20, 4);
  HWND b2 = make(WC_BUTTON, BS_AUTORADIOBUTTON, 80, 20, 5);
  WinSendMsg(b1, BM_CLICK, nullptr, nullptr);
  WinSendMsg(a1, BM_CLICK, nullptr, nullptr);
  WinSendMsg(a3, BM_CLICK, nullptr, nullptr);
  EXPECT_EQ(check(a1), 0);
  EXPECT_EQ(check(a2), 0);
  EXPECT_EQ(check(a3), 1);
  EXPECT_EQ(check(b1), 1) << "the other group keeps its choice";
  EXPECT_EQ(check(b2), 0);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(a1, BM_QUERYCHECKINDEX, nullptr, nullptr)), 2u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(b2, BM_QUERYCHECKINDEX, nullptr, nullptr)), 0u);
  EXPECT_SEQ(take(), {Control(4, BN_CLICKED), Control(1, BN_CLICKED), Control(3, BN_CLICKED)});
}

// BM_SETCHECK answers the previous state, 0 and then 2; a push button answers 0 and keeps none.
// BM_SETHILITE also answers the previous state. BM_SETDEFAULT sets and clears the BS_DEFAULT style
// bit, which adds DLGC_DEFAULT to the dialog code.
TEST_F(Button, CheckHiliteAndDefaultStateAnswerTheirOldValue) {
  HWND box = make(WC_BUTTON, BS_CHECKBOX, 80, 20);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(2), nullptr)), 0u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), nullptr)), 2u);
  EXPECT_EQ(check(box), 1);
  EXPECT_TRUE(take().empty()) << "setting the state tells nobody";
  EXPECT_EQ(LONGFROMMR(WinSendMsg(box, WM_QUERYDLGCODE, nullptr, nullptr)), ULONG{DLGC_BUTTON | DLGC_CHECKBOX});

  HWND push = make(WC_BUTTON, BS_PUSHBUTTON, 80, 20);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(push, BM_SETCHECK, MPFROMSHORT(1), nullptr)), 0u);
  EXPECT_EQ(check(push), 0) << "a push button has no check state";
  // Nothing was highlighted before, so this answers FALSE; the next call answers TRUE because this
  // one set it.
  EXPECT_FALSE(WinSendMsg(push, BM_SETHILITE, MPFROMSHORT(TRUE), nullptr));
  EXPECT_TRUE(WinSendMsg(push, BM_SETHILITE, MPFROMSHORT(FALSE), nullptr));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(push, WM_QUERYDLGCODE, nullptr, nullptr)), ULONG{DLGC_BUTTON | DLGC_PUSHBUTTON});
  WinSendMsg(push, BM_SETDEFAULT, MPFROMSHORT(TRUE), nullptr);
  EXPECT_TRUE(WinQueryWindowULong(push, QWL_STYLE) & BS_DEFAULT);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(push, WM_QUERYDLGCODE, nullptr, nullptr)),
            ULONG{DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_DEFAULT});
  WinSendMsg(push, BM_SETDEFAULT, MPFROMSHORT(FALSE), nullptr);
  EXPECT_FALSE(WinQueryWindowULong(push, QWL_STYLE) & BS_DEFAULT);
}

TEST_F(Button, TextIsTheWindowText) {
  HWND b = make(WC_BUTTON, BS_PUSHBUTTON, 80, 20, 9, "~Next >");
  EXPECT_EQ(text(b), "~Next >");
  EXPECT_TRUE(WinSetWindowText(b, "~Finish"));
  EXPECT_EQ(text(b), "~Finish");
  // The length of 7 counts the tilde.
  EXPECT_EQ(WinQueryWindowTextLength(b), 7);
}

}  // namespace

// Dialog keys find a mnemonic by asking each control; only the controls
// that show their caption with a "~" letter say yes, in either case.
TEST_F(Button, ControlsThatShowACaptionAnswerTheirMnemonic) {
  struct Case {
    const char* name;
    PCSZ cls;
    ULONG style;
    const char* text;
    USHORT ch;
    bool want;
  } cases[] = {
      {"push button", WC_BUTTON, BS_PUSHBUTTON, "~Yes", 'y', true},
      {"push button, upper case", WC_BUTTON, BS_PUSHBUTTON, "~Yes", 'Y', true},
      {"push button, another letter", WC_BUTTON, BS_PUSHBUTTON, "~Yes", 'e', false},
      {"push button without a mark", WC_BUTTON, BS_PUSHBUTTON, "Yes", 'y', false},
      {"check box", WC_BUTTON, BS_AUTOCHECKBOX, "Show ~all", 'a', true},
      {"label showing its letter", WC_STATIC, SS_TEXT | DT_MNEMONIC, "~Name", 'n', true},
      {"label without DT_MNEMONIC", WC_STATIC, SS_TEXT, "~Name", 'n', false},
      {"group box", WC_STATIC, SS_GROUPBOX, "~Options", 'o', true},
      {"entry field", WC_ENTRYFIELD, ES_MARGIN, "~Name", 'n', false},
  };
  // Each control is made with id 100; a non-zero WM_MATCHMNEMONIC reply means it claims the
  // letter.
  for (const Case& c : cases) {
    HWND w = make(c.cls, c.style, 80, 30, 100, c.text);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_MATCHMNEMONIC, MPFROMSHORT(c.ch), nullptr)) != 0, c.want) << c.name;
    WinDestroyWindow(w);
  }
}
