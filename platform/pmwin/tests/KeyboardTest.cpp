// Keys: WM_CHAR to the focus window with the platform's flags, routed when
// the loop reads it; activation of top-level windows with the focus.
#include "MessageSequence.h"
#include "pmwinlayer.h"

using namespace msgseq;
using pmwinlayer::InjectKey;

namespace {

// A window of another process that writes down the WM_CHAR it gets (the
// character and the flags) and ends with the first one.
std::string charsFile;
MRESULT EXPENTRY CharWriter(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CHAR) {
    pmtest::Publish(charsFile, {SHORT1FROMMP(mp2), SHORT1FROMMP(mp1)});
    WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
    return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

OS2TEST_CHILD(charwriter) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "CharWriter", CharWriter, 0, 0);
  HWND w = WinCreateWindow(HWND_DESKTOP, "CharWriter", "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr,
                           nullptr);
  charsFile = args.at(0) + ".chars";
  pmtest::Publish(args.at(0), {w});
  pmtest::RunLoop(hab);
  return 0;
}

class Keyboard : public SequenceFixture {
 protected:
  // The window uses every key, so none climbs to its owner.
  HWND keyTaker(HWND parent) {
    HWND w = make(parent);
    Behaviours()[w] = [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT&) { return msg == WM_CHAR; };
    return w;
  }
};

MPARAM CharMp1(ULONG fs, UCHAR scan) { return MPFROMSH2CH(fs, 1, scan); }

TEST_F(Keyboard, CharFlagsCodesAndScanCodes) {
  HWND top = make(0);
  HWND w = keyTaker(top);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, w));
  struct Case {
    USHORT vk, ch;
    ULONG flags;
    ULONG fs;  // expected
    USHORT ch2, vk2;
    UCHAR scan;
  } cases[] = {
      {0, 'a', 0, KC_CHAR | KC_SCANCODE, 'a', 0, 0x1E},
      {0, 'a', KC_KEYUP, KC_CHAR | KC_SCANCODE | KC_KEYUP | KC_PREVDOWN, 'a', 0, 0x1E},
      {0, 'A', KC_SHIFT, KC_CHAR | KC_SCANCODE | KC_SHIFT, 'A', 0, 0x1E},
      {0, 'A', KC_SHIFT, KC_CHAR | KC_SCANCODE | KC_SHIFT | KC_PREVDOWN, 'A', 0, 0x1E},  // held: repeats
      {0, '?', KC_SHIFT, KC_CHAR | KC_SCANCODE | KC_SHIFT, '?', 0, 0x35},
      {0, 0xE4, 0, KC_CHAR, 0xE4, 0, 0},  // a character no key of the layout types
      {VK_TAB, 0, KC_SHIFT, KC_VIRTUALKEY | KC_CHAR | KC_SCANCODE | KC_SHIFT, 0x09, VK_BACKTAB, 0x0F},
      {VK_NEWLINE, 0, 0, KC_VIRTUALKEY | KC_CHAR | KC_SCANCODE, 0x0D, VK_NEWLINE, 0x1C},
      {VK_ESC, 0, 0, KC_VIRTUALKEY | KC_CHAR | KC_SCANCODE, 0x1B, VK_ESC, 0x01},
      {VK_END, 0, KC_CTRL, KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL, 0, VK_END, 0x65},
      {VK_PAGEDOWN, 0, KC_CTRL | KC_SHIFT, KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL | KC_SHIFT, 0, VK_PAGEDOWN, 0x67},
      {VK_F1, 0, KC_ALT, KC_VIRTUALKEY | KC_SCANCODE | KC_ALT, 0, VK_F1, 0x3B},
      {0, 'x', KC_ALT, KC_CHAR | KC_SCANCODE | KC_ALT, 'x', 0, 0x2D},
  };
  std::vector<Entry> want;
  for (auto& c : cases) {
    InjectKey(c.vk, c.ch, c.flags);
    want.push_back(E(w, WM_CHAR, U(CharMp1(c.fs, c.scan)), U(MPFROM2SHORT(c.ch2, c.vk2))));
  }
  drain();
  EXPECT_SEQ(Only(WM_CHAR), (want));
}

// The focus changes while the first key is handled: the second key, given
// before, goes to the new focus, since keys are routed when they are read.
TEST_F(Keyboard, KeysGoToTheFocusWindowWhenTheyAreRead) {
  HWND top = make(0);
  HWND a = make(top), b = keyTaker(top);
  Behaviours()[a] = [b](HWND, ULONG msg, MPARAM, MPARAM, MRESULT&) {
    if (msg == WM_CHAR) WinSetFocus(HWND_DESKTOP, b);
    return msg == WM_CHAR;
  };
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, a));
  Log().clear();
  InjectKey(0, 'x');
  InjectKey(0, 'y');
  drain();
  MPARAM x = CharMp1(KC_CHAR | KC_SCANCODE, 0x2D), y = CharMp1(KC_CHAR | KC_SCANCODE, 0x15);
  EXPECT_SEQ(Log(), {E(a, WM_CHAR, U(x), 'x'), E(a, WM_SETFOCUS, b, FALSE), E(b, WM_SETFOCUS, a, TRUE),
                     E(b, WM_CHAR, U(y), 'y')});
}

// No keys for a focus window that is disabled or hidden, itself or through
// a parent; nor with no focus at all.
TEST_F(Keyboard, NoKeysForADisabledOrHiddenFocusWindow) {
  HWND top = make(0);
  HWND panel = make(top);
  HWND w = keyTaker(panel);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, w));
  struct Case {
    HWND window;
    ULONG clear, set;
  } cases[] = {{w, WS_VISIBLE, WS_DISABLED}, {panel, 0, WS_DISABLED}, {panel, WS_VISIBLE, 0}, {top, WS_VISIBLE, 0}};
  for (auto& c : cases) {
    ULONG style = WinQueryWindowULong(c.window, QWL_STYLE);
    WinSetWindowULong(c.window, QWL_STYLE, (style & ~c.clear) | c.set);
    InjectKey(0, 'n');
    drain();
    EXPECT_TRUE(Only(WM_CHAR).empty()) << "case of window " << pmtest::Hex(c.window);
    WinSetWindowULong(c.window, QWL_STYLE, style);
  }
  WinSetFocus(HWND_DESKTOP, 0);
  InjectKey(0, 'n');
  drain();
  EXPECT_TRUE(Only(WM_CHAR).empty());
  WinSetFocus(HWND_DESKTOP, w);
  InjectKey(0, 'y');
  drain();
  EXPECT_EQ(Only(WM_CHAR).size(), 1u) << "enabled and shown again";
}

// The focus is one for the whole system: a key given in this process while
// a window of another process has the focus is posted to that window.
TEST_F(Keyboard, AKeyForAWindowOfAnotherProcessIsPostedThere) {
  pid_t child = 0;
  auto handles = startPublisher("charwriter", child);
  ASSERT_EQ(handles.size(), 1u);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, handles[0]));
  InjectKey(0, 'q', KC_SHIFT);
  drain();
  auto got = pmtest::AwaitPublished(file("charwriter") + ".chars");
  EXPECT_EQ(got, (std::vector<unsigned long>{'q', KC_CHAR | KC_SCANCODE | KC_SHIFT}));
  EXPECT_EQ(os2test::waitExit(child), 0);
}

// A key the focus window leaves to WinDefWindowProc climbs its owners; an
// owner ring ends.
TEST_F(Keyboard, UnusedKeysClimbTheOwners) {
  HWND top = make(0);
  HWND client = make(top);
  HWND panel = make(client);
  HWND control = make(panel, WS_VISIBLE, 0, "", client);  // owned past its parent
  Behaviours()[client] = [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT& r) {
    r = MRFROMLONG(TRUE);
    return msg == WM_CHAR;
  };
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, control));
  InjectKey(VK_F2, 0);
  drain();
  auto chars = Only(WM_CHAR);
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].hwnd, control);
  EXPECT_EQ(chars[1].hwnd, client);

  Log().clear();
  Behaviours().erase(client);
  WinSetOwner(client, control);  // control -> client -> control ...
  InjectKey(VK_F2, 0);
  drain();
  EXPECT_GT(Only(WM_CHAR).size(), 2u);
  EXPECT_LE(Only(WM_CHAR).size(), 40u);
}

}  // namespace
