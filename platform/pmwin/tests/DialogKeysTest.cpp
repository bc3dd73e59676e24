// The dialog manager's keys: Tab order, arrows in a group, Enter, Esc and
// mnemonics, in a dialog (WinDefDlgProc) and in a frame acting as one. The
// controls here are small stand-ins that answer as the platform's do
// (WM_QUERYDLGCODE, BM_CLICK giving WM_COMMAND or choosing a radio button).
#include "InputSequence.h"
#include "pmwinlayer.h"

using namespace inputseq;
using pmwinlayer::InjectKey;

#ifndef BM_CLICK
#define BM_CLICK 0x0120
#endif
#ifndef BM_QUERYCHECK
#define BM_QUERYCHECK 0x0124
#endif

namespace {

enum Kind { kStatic, kEntry, kPush, kDefault, kCheck, kRadio };

class DialogKeys : public SequenceFixture {
 protected:
  void SetUp() override {
    SequenceFixture::SetUp();
    Watched() = {WM_COMMAND, BM_CLICK};
  }
  // A dialog window: WinDefDlgProc behind the recorder, commands recorded
  // but not ending it (no modal loop runs here).
  HWND dialog(HWND top = 0) {
    HWND d = top ? top : make(0);
    Behaviours()[d] = [](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& r) {
      if (msg == WM_COMMAND) return true;
      r = WinDefDlgProc(h, msg, mp1, mp2);
      return true;
    };
    return d;
  }
  HWND control(HWND parent, Kind kind, PCSZ text, ULONG style = WS_VISIBLE | WS_TABSTOP, ULONG id = 0) {
    HWND w = make(parent, style, id, text);
    Behaviours()[w] = [this, kind](HWND h, ULONG msg, MPARAM mp1, MPARAM, MRESULT& r) {
      ULONG codes[] = {DLGC_STATIC, DLGC_ENTRYFIELD, DLGC_BUTTON | DLGC_PUSHBUTTON,
                       DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_DEFAULT, DLGC_BUTTON | DLGC_CHECKBOX,
                       DLGC_BUTTON | DLGC_RADIOBUTTON};
      switch (msg) {
        case WM_QUERYDLGCODE: r = MRFROMLONG(codes[kind]); return true;
        case BM_QUERYCHECK: r = MRFROMLONG(checked[h]); return true;
        case BM_CLICK:
          if (kind == kRadio) checked = {{h, 1}};
          if (kind == kPush || kind == kDefault)
            WinPostMsg(WinQueryWindow(h, QW_OWNER), WM_COMMAND, MPFROMSHORT(WinQueryWindowUShort(h, QWS_ID)),
                       MPFROM2SHORT(1, FALSE));
          return true;
        case WM_CHAR:  // an entry field types the characters and leaves the rest
          return kind == kEntry && (SHORT1FROMMP(mp1) & KC_CHAR) && !(SHORT1FROMMP(mp1) & (KC_VIRTUALKEY | KC_ALT));
        default: return false;
      }
    };
    return w;
  }
  // Presses a key (and releases it) and hands back the focus window after it.
  HWND key(USHORT vk, USHORT ch = 0, ULONG flags = 0) {
    InjectKey(vk, ch, flags);
    InjectKey(vk, ch, flags | KC_KEYUP);
    drain();
    return WinQueryFocus(HWND_DESKTOP);
  }
  std::map<HWND, ULONG> checked;
};

// One dialog: a labelled entry field, a check box, three radio buttons (the
// last disabled), OK (default), Cancel, and two tab stops that cannot take
// the focus (hidden, disabled).
struct Form {
  HWND dlg, label, entry, check, red, green, blue, ok, cancel, hidden, off;
};

class DialogForm : public DialogKeys {
 protected:
  Form build(HWND top = 0) {
    Form f{};
    f.dlg = dialog(top);
    HWND p = f.dlg;
    f.label = control(p, kStatic, "~Name:", WS_VISIBLE);
    f.entry = control(p, kEntry, "", WS_VISIBLE | WS_TABSTOP | WS_GROUP);
    f.check = control(p, kCheck, "~Check", WS_VISIBLE | WS_TABSTOP | WS_GROUP);
    f.red = control(p, kRadio, "~Red", WS_VISIBLE | WS_TABSTOP | WS_GROUP);
    f.green = control(p, kRadio, "~Green", WS_VISIBLE);
    f.blue = control(p, kRadio, "~Blue", WS_VISIBLE | WS_DISABLED);
    f.ok = control(p, kDefault, "~OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP, DID_OK);
    f.cancel = control(p, kPush, "~Cancel", WS_VISIBLE | WS_TABSTOP, DID_CANCEL);
    f.hidden = control(p, kPush, "~Hidden", WS_TABSTOP, 10);
    f.off = control(p, kPush, "O~ff", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 11);
    checked = {{f.green, 1}};
    return f;
  }
};

TEST_F(DialogForm, TabAndShiftTabFollowTheZOrderOfTheTabStops) {
  Form f = build();
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, f.entry));
  std::vector<HWND> forward, back;
  for (int i = 0; i < 5; ++i) forward.push_back(key(VK_TAB));
  for (int i = 0; i < 5; ++i) back.push_back(key(VK_TAB, 0, KC_SHIFT));
  // Into the radio group at its checked button; hidden and disabled skipped.
  EXPECT_EQ(forward, (std::vector<HWND>{f.check, f.green, f.ok, f.cancel, f.entry}));
  EXPECT_EQ(back, (std::vector<HWND>{f.cancel, f.ok, f.green, f.check, f.entry}));
  EXPECT_TRUE(Log().empty()) << "Tab presses nothing";
  EXPECT_EQ(WinEnumDlgItem(f.dlg, 0, EDI_FIRSTTABITEM), f.entry);
  EXPECT_EQ(WinEnumDlgItem(f.dlg, 0, EDI_LASTTABITEM), f.cancel);
}

TEST_F(DialogForm, ArrowsMoveInsideTheGroupAndChooseRadioButtons) {
  Form f = build();
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, f.green));
  EXPECT_EQ(key(VK_DOWN), f.red) << "past the disabled one, round to the group's start";
  EXPECT_EQ(checked, (std::map<HWND, ULONG>{{f.red, 1}}));
  EXPECT_EQ(key(VK_UP), f.green);
  EXPECT_EQ(key(VK_RIGHT), f.red);
  EXPECT_EQ(Log(), (std::vector<Entry>{E(f.red, BM_CLICK), E(f.green, BM_CLICK), E(f.red, BM_CLICK)}));
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, f.ok));
  EXPECT_EQ(key(VK_RIGHT), f.cancel) << "push buttons form a group too";
  EXPECT_EQ(key(VK_LEFT), f.ok);
  EXPECT_EQ(WinEnumDlgItem(f.dlg, f.green, EDI_FIRSTGROUPITEM), f.red);
  EXPECT_EQ(WinEnumDlgItem(f.dlg, f.red, EDI_LASTGROUPITEM), f.green);
}

TEST_F(DialogForm, EnterPressesTheDefaultOrTheFocusedButtonAndEscTheCancelButton) {
  Form f = build();
  struct Case {
    HWND focus;
    USHORT vk;
    HWND pressed;
  } cases[] = {{f.entry, VK_NEWLINE, f.ok}, {f.check, VK_ENTER, f.ok}, {f.cancel, VK_NEWLINE, f.cancel},
               {f.entry, VK_ESC, f.cancel}, {f.ok, VK_ESC, f.cancel}};
  for (auto& c : cases) {
    Log().clear();
    WinSetFocus(HWND_DESKTOP, c.focus);
    key(c.vk);
    USHORT id = WinQueryWindowUShort(c.pressed, QWS_ID);
    EXPECT_EQ(Log(), (std::vector<Entry>{E(c.pressed, BM_CLICK), E(f.dlg, WM_COMMAND, id, U(MPFROM2SHORT(1, FALSE)))}))
        << "key " << c.vk << " with the focus on " << pmtest::Hex(c.focus);
  }
  // A disabled cancel button is not pressed: the dialog gets DID_CANCEL itself.
  WinSetWindowULong(f.cancel, QWL_STYLE, WinQueryWindowULong(f.cancel, QWL_STYLE) | WS_DISABLED);
  Log().clear();
  WinSetFocus(HWND_DESKTOP, f.entry);
  key(VK_ESC);
  EXPECT_EQ(Log(), (std::vector<Entry>{E(f.dlg, WM_COMMAND, DID_CANCEL, 0)}));
}

TEST_F(DialogForm, MnemonicsPressTheirButtonOrFocusTheControlALabelNames) {
  Form f = build();
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, f.ok));
  EXPECT_EQ(key(0, 'n'), f.entry) << "the label's mnemonic: the control after it";
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(key(0, 'x', KC_ALT), f.entry) << "no such mnemonic";
  EXPECT_EQ(key(0, 'c', KC_ALT), f.check) << "with Alt, also from an entry field";
  EXPECT_EQ(key(0, 'C', KC_SHIFT), f.cancel) << "the next control with the same letter";
  EXPECT_EQ(key(0, 'g'), f.green);
  EXPECT_EQ(checked, (std::map<HWND, ULONG>{{f.green, 1}}));
  EXPECT_EQ(key(0, 'o', KC_CTRL), f.green) << "Ctrl+letter is no mnemonic";
  EXPECT_EQ(key(0, 'h'), f.green) << "hidden";
  EXPECT_EQ(key(0, 'f'), f.green) << "disabled";
  EXPECT_EQ(Log(), (std::vector<Entry>{E(f.check, BM_CLICK), E(f.cancel, BM_CLICK),
                                       E(f.dlg, WM_COMMAND, DID_CANCEL, U(MPFROM2SHORT(1, FALSE))),
                                       E(f.green, BM_CLICK)}));
}

// A frame whose client holds the controls acts as a dialog: the keys climb
// from the control through the client to the frame.
TEST_F(DialogKeys, AFrameWithControlsInItsClientActsAsADialog) {
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Form", WS_VISIBLE, 0, 0, 300, 200, 0, HWND_TOP, 1,
                               nullptr, nullptr);
  ASSERT_NE(frame, 0u);
  HWND client = make(frame, WS_VISIBLE, FID_CLIENT);
  HWND first = control(client, kEntry, "");
  HWND button = control(client, kPush, "~Apply", WS_VISIBLE | WS_TABSTOP, 20);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, first));
  EXPECT_EQ(key(VK_TAB), button);
  EXPECT_EQ(key(VK_TAB), first);
  key(0, 'a', KC_ALT);
  EXPECT_EQ(Log(), (std::vector<Entry>{E(button, BM_CLICK), E(client, WM_COMMAND, 20, U(MPFROM2SHORT(1, FALSE)))}));
  Log().clear();
  key(VK_ESC);
  EXPECT_TRUE(Log().empty()) << "a frame with no cancel button makes no command of Esc";
}

}  // namespace
