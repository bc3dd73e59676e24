// Dialogs: the dialog manager's keys (Tab order, arrows in a group, Enter,
// Esc and mnemonics) in a dialog (WinDefDlgProc) and in a frame acting as
// one, and the modal loop of WinProcessDlg. The
// controls here are small stand-ins that answer as the platform's do
// (WM_QUERYDLGCODE, BM_CLICK giving WM_COMMAND or choosing a radio button).
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <tuple>

#include "MessageSequence.h"
#include "pmwinlayer.h"

using namespace msgseq;
using pmwinlayer::InjectKey;

#ifndef BM_CLICK
#define BM_CLICK 0x0120
#endif
#ifndef BM_QUERYCHECK
#define BM_QUERYCHECK 0x0124
#endif

namespace {

enum Kind { kStatic, kEntry, kPush, kDefault, kCheck, kRadio };

// The letter after the "~" of the window text, in either case.
bool HasMnemonic(HWND hwnd, USHORT ch) {
  char text[64];
  WinQueryWindowText(hwnd, sizeof text, text);
  const char* tilde = std::strchr(text, '~');
  return tilde && tilde[1] && std::toupper(static_cast<unsigned char>(tilde[1])) == std::toupper(ch & 0xFF);
}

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
  // A dialog for WinProcessDlg: hidden until the loop shows it, owned by
  // `owner`, WinDefDlgProc for everything (so a command ends it).
  HWND modalDialog(HWND owner, PCSZ title = "Question") {
    HWND d = make(0, 0, 0, title, owner);
    Behaviours()[d] = [](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& r) {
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
        case WM_MATCHMNEMONIC: r = MRFROMLONG(kind != kEntry && HasMnemonic(h, SHORT1FROMMP(mp1))); return true;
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
  EXPECT_SEQ(Log(), {E(f.red, BM_CLICK), E(f.green, BM_CLICK), E(f.red, BM_CLICK)});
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
    EXPECT_SEQ(Log(), {E(c.pressed, BM_CLICK), E(f.dlg, WM_COMMAND, id, U(MPFROM2SHORT(1, FALSE)))})
        << "key " << c.vk << " with the focus on " << pmtest::Hex(c.focus);
  }
  // A disabled cancel button is not pressed: the dialog gets DID_CANCEL itself.
  WinSetWindowULong(f.cancel, QWL_STYLE, WinQueryWindowULong(f.cancel, QWL_STYLE) | WS_DISABLED);
  Log().clear();
  WinSetFocus(HWND_DESKTOP, f.entry);
  key(VK_ESC);
  EXPECT_SEQ(Log(), {E(f.dlg, WM_COMMAND, DID_CANCEL, 0)});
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
  EXPECT_SEQ(Log(), {E(f.check, BM_CLICK), E(f.cancel, BM_CLICK),
                     E(f.dlg, WM_COMMAND, DID_CANCEL, U(MPFROM2SHORT(1, FALSE))),
                     E(f.green, BM_CLICK)});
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
  EXPECT_SEQ(Log(), {E(button, BM_CLICK), E(client, WM_COMMAND, 20, U(MPFROM2SHORT(1, FALSE)))});
  Log().clear();
  key(VK_ESC);
  EXPECT_TRUE(Log().empty()) << "a frame with no cancel button makes no command of Esc";
}

// The focus lands only on what takes it: a radio group held in a window of
// its own is a group by itself (arrows never leave it for a separator or a
// button after it), a label whose control cannot take the focus leaves the
// focus where it was, and an entry field the keys move into has its text
// selected. Every window the keys reach is visible, enabled and no static.
TEST_F(DialogKeys, TheKeysGiveTheFocusOnlyToControlsThatTakeIt) {
  Watched() = {EM_SETSEL};
  HWND dlg = dialog();
  HWND group = make(dlg, WS_VISIBLE);  // a radio group: holds its buttons, no tab stop
  HWND one = control(group, kRadio, "~One", WS_VISIBLE | WS_TABSTOP | WS_GROUP);
  HWND two = control(group, kRadio, "~Two", WS_VISIBLE);
  HWND line = control(dlg, kStatic, "", WS_VISIBLE);  // a separator after the group, no WS_GROUP
  HWND label = control(dlg, kStatic, "~Folder:", WS_VISIBLE);
  HWND field = control(dlg, kEntry, "", WS_VISIBLE | WS_TABSTOP);
  HWND ok = control(dlg, kDefault, "~OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP, DID_OK);
  checked = {{one, 1}};
  struct Step {
    const char* what;
    USHORT vk, ch;
    ULONG flags;
    HWND focus;
  } steps[] = {
      {"Up on the first radio button: the last one", VK_UP, 0, 0, two},
      {"Down on the last: round to the first", VK_DOWN, 0, 0, one},
      {"Tab into the field", VK_TAB, 0, 0, field},
      {"Tab", VK_TAB, 0, 0, ok},
      {"Shift+Tab back into the field", VK_TAB, 0, KC_SHIFT, field},
      {"Alt+O", 0, 'o', KC_ALT, ok},
      {"the label's letter", 0, 'f', KC_ALT, field},
      {"Down in a group of one", VK_DOWN, 0, 0, field},
  };
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, one));
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    EXPECT_EQ(key(st.vk, st.ch, st.flags), st.focus);
    EXPECT_TRUE(WinIsWindowVisible(st.focus) && WinIsWindowEnabled(st.focus));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(st.focus, WM_QUERYDLGCODE, nullptr, nullptr)) & DLGC_STATIC);
  }
  // Three times into the field by Tab, Shift+Tab and the label: each selects it all.
  EXPECT_SEQ(Log(), {E(field, EM_SETSEL, U(MPFROM2SHORT(0, 0x7FFF)), 0), E(field, EM_SETSEL, U(MPFROM2SHORT(0, 0x7FFF)), 0),
                     E(field, EM_SETSEL, U(MPFROM2SHORT(0, 0x7FFF)), 0)});
  // A label whose control is disabled: nothing happens.
  WinEnableWindow(field, FALSE);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, ok));
  EXPECT_EQ(key(0, 'f', KC_ALT), ok);
  EXPECT_NE(WinQueryFocus(HWND_DESKTOP), label);
  EXPECT_NE(WinQueryFocus(HWND_DESKTOP), line);
}

// A frame that is activated, or whose focus control goes away, gives the
// focus to its first tab stop, else to its default button; never to its
// bare client while a control can take it.
TEST_F(DialogKeys, AFrameGivesTheFocusToItsFirstTabStopElseItsDefaultButton) {
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
  HWND client = 0;
  WinRegisterClass(hab, "Client", WinDefWindowProc, 0, 0);
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Client", "Form", 0, 0, 1, &client);
  ASSERT_NE(frame, 0u);
  HWND label = control(client, kStatic, "Text", WS_VISIBLE);
  HWND check = control(client, kCheck, "~Check", WS_VISIBLE | WS_TABSTOP);
  HWND ok = control(client, kDefault, "~OK", WS_VISIBLE, DID_OK);  // no tab stop
  (void)label;
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), check) << "shown: the first tab stop";
  WinShowWindow(check, FALSE);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ok) << "the tab stop hidden under the focus: the default button";
  WinEnableWindow(ok, FALSE);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), frame) << "none left: the frame, whose keys still work";
  WinDestroyWindow(frame);
}

// The frame's system keys: Alt+F4 is its close command (WM_CLOSE to the
// client, as the close button gives it); Alt+Space and Shift+Esc open the
// system menu, whose Close item the keys choose (by arrows and Enter, or
// its letter); Esc closes the menu and gives the focus back. A frame
// without a system menu takes Alt+Space as any key.
TEST_F(DialogKeys, AltF4ClosesAFrameAndItsSystemMenuWorksByTheKeyboard) {
  Watched() = {WM_CLOSE, WM_SYSCOMMAND};
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Recorder", "Form", 0, 0, 1, &client);
  ASSERT_NE(frame, 0u);
  Behaviours()[client] = [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT&) { return msg == WM_CLOSE; };
  WinSetWindowPos(frame, HWND_TOP, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  HWND field = control(client, kEntry, "", WS_VISIBLE | WS_TABSTOP);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, field));
  auto menu = [&] { return WinWindowFromID(frame, FID_MENU); };
  auto closes = [&] {
    for (const auto& e : Log())
      if (e.hwnd == client && e.msg == WM_CLOSE) return true;
    return false;
  };
  struct Road {
    const char* what;
    std::vector<std::tuple<USHORT, USHORT, ULONG>> keys;
    bool closed;
  } roads[] = {
      {"Alt+F4", {{VK_F4, 0, KC_ALT}}, true},
      {"Alt+Space, Down, Enter", {{VK_SPACE, ' ', KC_ALT}, {VK_DOWN, 0, 0}, {VK_NEWLINE, 0, 0}}, true},
      {"Shift+Esc, C", {{VK_ESC, 0, KC_SHIFT}, {0, 'c', 0}}, true},
      {"Alt+Space, Esc", {{VK_SPACE, ' ', KC_ALT}, {VK_ESC, 0, 0}}, false},
      {"Alt+Space twice", {{VK_SPACE, ' ', KC_ALT}, {VK_SPACE, ' ', KC_ALT}}, false},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.what);
    Log().clear();
    for (size_t i = 0; i < r.keys.size(); ++i) {
      auto [vk, ch, flags] = r.keys[i];
      key(vk, ch, flags);
      if (i == 0 && r.keys.size() > 1) {
        ASSERT_NE(menu(), 0u);
        EXPECT_TRUE(WinIsWindowVisible(menu()));
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), menu()) << "the open menu takes the keys";
      }
    }
    EXPECT_EQ(closes(), r.closed);
    EXPECT_TRUE(!menu() || !WinIsWindowVisible(menu())) << "the menu is closed";
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field) << "the focus is back where it was";
  }
  ULONG bare = FCF_TITLEBAR;
  HWND plainClient = 0;
  HWND plain = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &bare, "Recorder", "Plain", 0, 0, 2, &plainClient);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, plainClient));
  Log().clear();
  key(VK_SPACE, ' ', KC_ALT);
  key(VK_F4, 0, KC_ALT);
  EXPECT_TRUE(Log().empty()) << "no system menu, no close button: no system command";
  WinDestroyWindow(plain);
  WinDestroyWindow(frame);
}

// ---- The modal loop ------------------------------------------------------------

constexpr ULONG kAnswer = WM_USER + 7;
constexpr ULONG kKick = WM_USER + 8;

OS2TEST_CHILD(answerer) {
  WinInitialize(0);
  WinSendMsg(std::stoul(args.at(0)), kAnswer, MPFROMLONG(42), nullptr);
  return 0;
}

bool Disabled(HWND hwnd) { return (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_DISABLED) != 0; }
bool Shown(HWND hwnd) { return (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_VISIBLE) != 0; }

class ModalLoop : public DialogKeys {
 protected:
  void SetUp() override {
    DialogKeys::SetUp();
    Watched().insert({WM_TIMER, kAnswer, WM_ENABLE});
    main = make(0, WS_VISIBLE, 0, "Main");
    mainControl = control(main, kEntry, "");
    // A loop that never ends would hang the test: WM_QUIT ends every loop
    // (and fails the test) after the time-out.
    watchdog = std::thread([this] {
      std::unique_lock<std::mutex> lock(watchMutex);
      if (!watchEnd.wait_for(lock, std::chrono::seconds(60), [this] { return finished; }))
        WinPostQueueMsg(hmq, WM_QUIT, nullptr, nullptr);
    });
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(watchMutex);
      finished = true;
    }
    watchEnd.notify_all();
    watchdog.join();
    DialogKeys::TearDown();
  }
  HWND main = 0, mainControl = 0;
  std::thread watchdog;
  std::mutex watchMutex;
  std::condition_variable watchEnd;
  bool finished = false;
};

// Keys given before the loop starts reach the dialog inside it: Enter
// presses the default button, whose command ends the loop with its id; the
// owner is disabled only while the loop runs.
TEST_F(ModalLoop, ReturnsTheResultWithTheOwnerDisabledMeanwhile) {
  HWND d = modalDialog(main);
  HWND entry = control(d, kEntry, "");
  HWND ok = control(d, kDefault, "~OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP, DID_OK);
  HWND cancel = control(d, kPush, "Cancel", WS_VISIBLE | WS_TABSTOP, DID_CANCEL);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, mainControl));
  // A click recorded with the owner's state, the dialog's and the focus.
  Describe() = [main = main, d](HWND, ULONG msg, MPARAM, MPARAM) {
    if (msg != BM_CLICK) return std::string();
    return std::string(Disabled(main) ? "owner disabled" : "owner enabled") + (Shown(d) ? ", shown" : ", hidden") +
           ", focus " + pmtest::Hex(WinQueryFocus(HWND_DESKTOP));
  };
  InjectKey(VK_NEWLINE, 0);
  EXPECT_EQ(WinProcessDlg(d), static_cast<ULONG>(DID_OK));
  EXPECT_FALSE(Disabled(main));
  EXPECT_FALSE(Shown(d));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), mainControl) << "the focus is back where it was";
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), main);

  InjectKey(VK_ESC, 0);
  EXPECT_EQ(WinProcessDlg(d), static_cast<ULONG>(DID_CANCEL)) << "the same dialog again, Esc this time";
  EXPECT_FALSE(Disabled(main));
  // Each run: the owner disabled while the dialog shows, the focus given to
  // the dialog's first tab stop.
  std::string during = "owner disabled, shown, focus " + pmtest::Hex(entry);
  EXPECT_SEQ(Log(), {E(main, WM_ENABLE, FALSE), E(ok, BM_CLICK).with(during),
                     E(d, WM_COMMAND, DID_OK, U(MPFROM2SHORT(1, FALSE))), E(main, WM_ENABLE, TRUE),
                     E(main, WM_ENABLE, FALSE), E(cancel, BM_CLICK).with(during),
                     E(d, WM_COMMAND, DID_CANCEL, U(MPFROM2SHORT(1, FALSE))), E(main, WM_ENABLE, TRUE)});
  auto lines = trace("WinProcessDlg");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["title"], "Question");
  EXPECT_EQ(lines[0]["result"], "0x1");
  EXPECT_EQ(lines[1]["result"], "0x2");
}

// Inside the loop a timer of the (disabled) owner fires, and a send from
// another process, started by that timer, is answered and ends the dialog.
TEST_F(ModalLoop, TimersAndSendsFromOtherProcessesKeepFlowingInside) {
  HWND d = modalDialog(main);
  pid_t child = 0;
  Behaviours()[main] = [&](HWND h, ULONG msg, MPARAM mp1, MPARAM, MRESULT&) {
    if (msg == WM_TIMER) {
      WinStopTimer(hab, h, SHORT1FROMMP(mp1));
      EXPECT_TRUE(Disabled(main));
      child = os2test::spawnChild("answerer", {std::to_string(d)});
    }
    return false;
  };
  Behaviours()[d] = [](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& r) {
    if (msg == kAnswer) WinDismissDlg(h, LONGFROMMP(mp1));
    r = WinDefDlgProc(h, msg, mp1, mp2);
    return true;
  };
  ASSERT_EQ(WinStartTimer(hab, main, 1, 10), 1u);
  EXPECT_EQ(WinProcessDlg(d), 42u);
  EXPECT_EQ(os2test::waitExit(child), 0);
  EXPECT_SEQ(Log(), {E(main, WM_ENABLE, FALSE), E(main, WM_TIMER, 1), E(d, kAnswer, 42),
                     E(main, WM_ENABLE, TRUE)});
}

// A dialog opened from inside another: each loop disables its own owner;
// WM_QUIT ends both loops with DID_ERROR and still reaches the program's
// own loop.
TEST_F(ModalLoop, NestedLoopsEndWithTheProgramAndEnableTheirOwnersAgain) {
  HWND outer = modalDialog(main, "Outer"), inner = modalDialog(outer, "Inner");
  ULONG innerResult = 0;
  bool outerDisabled = false, mainDisabled = false;
  Behaviours()[outer] = [&](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& r) {
    if (msg == kKick) {
      WinPostMsg(inner, kKick, nullptr, nullptr);
      Behaviours()[inner] = [&](HWND h2, ULONG m2, MPARAM a, MPARAM b, MRESULT& r2) {
        if (m2 == kKick) {
          outerDisabled = Disabled(outer);
          mainDisabled = Disabled(main);
          WinPostMsg(h2, WM_QUIT, nullptr, nullptr);
        }
        r2 = WinDefDlgProc(h2, m2, a, b);
        return true;
      };
      innerResult = WinProcessDlg(inner);
      return true;
    }
    r = WinDefDlgProc(h, msg, mp1, mp2);
    return true;
  };
  WinPostMsg(outer, kKick, nullptr, nullptr);
  EXPECT_EQ(WinProcessDlg(outer), static_cast<ULONG>(DID_ERROR));
  EXPECT_EQ(innerResult, static_cast<ULONG>(DID_ERROR));
  EXPECT_TRUE(outerDisabled) << "the inner dialog's owner";
  EXPECT_TRUE(mainDisabled) << "still, from the outer loop";
  EXPECT_FALSE(Disabled(main));
  EXPECT_FALSE(Disabled(outer));
  QMSG q;
  EXPECT_FALSE(WinGetMsg(hab, &q, 0, 0, 0)) << "WM_QUIT is left for the program's loop";
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
}

TEST_F(ModalLoop, ADialogThatGoesAwayEndsItsLoop) {
  HWND d = modalDialog(main);
  Behaviours()[d] = [](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& r) {
    if (msg == kKick) WinDestroyWindow(h);
    r = WinDefDlgProc(h, msg, mp1, mp2);
    return true;
  };
  WinPostMsg(d, kKick, nullptr, nullptr);
  EXPECT_EQ(WinProcessDlg(d), static_cast<ULONG>(DID_ERROR));
  EXPECT_FALSE(Disabled(main));

  EXPECT_EQ(WinProcessDlg(d), static_cast<ULONG>(DID_ERROR));
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));
  EXPECT_FALSE(WinDismissDlg(d, 1));
  // Dismissed outside its loop, a dialog is only hidden.
  HWND modeless = modalDialog(main);
  WinSetWindowPos(modeless, 0, 0, 0, 0, 0, SWP_SHOW);
  EXPECT_TRUE(WinDismissDlg(modeless, 5));
  EXPECT_FALSE(Shown(modeless));
  EXPECT_TRUE(WinIsWindow(hab, modeless));
}

}  // namespace
