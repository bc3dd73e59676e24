// The help request made by a person: F1 becomes WM_HELP to the focus
// window, which climbs to the frame where the help hooks are raised with
// the mode, topic and subtopic of where the focus is; a help push button
// asks the same way; a window that handles F1 or WM_HELP itself keeps it.
#include "MessageSequence.h"
#include "pmwinlayer.h"

using namespace msgseq;
using pmwinlayer::InjectKey;

namespace {

struct HookCall {
  ULONG mode, topic, subtopic;
  bool operator==(const HookCall& o) const {
    return mode == o.mode && topic == o.topic && subtopic == o.subtopic;
  }
};
std::vector<HookCall> calls;

BOOL EXPENTRY Hook(HAB, ULONG mode, ULONG topic, ULONG sub, PRECTL) {
  calls.push_back({mode, topic, sub});
  return TRUE;
}

void PrintTo(const HookCall& c, std::ostream* os) {
  *os << "{mode " << std::hex << c.mode << std::dec << ", topic " << c.topic << ", subtopic " << c.subtopic << "}";
}

constexpr USHORT kFrameId = 1000;

class HelpRequest : public SequenceFixture {
 public:
  HWND frame = 0, client = 0, entry = 0, button = 0, helpButton = 0, holder = 0, inner = 0;

 protected:
  void SetUp() override {
    SequenceFixture::SetUp();
    calls.clear();
    Watched() = {WM_HELP};
    ASSERT_TRUE(WinSetHook(hab, HMQ_CURRENT, HK_HELP, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(Hook)), 0));
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
    frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "Recorder", "Help", WS_VISIBLE, 0, kFrameId, &client);
    WinSetWindowPos(frame, 0, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE);
    entry = WinCreateWindow(client, WC_ENTRYFIELD, "", WS_VISIBLE, 10, 10, 100, 20, client, HWND_TOP, 5, nullptr,
                            nullptr);
    button = WinCreateWindow(client, WC_BUTTON, "OK", WS_VISIBLE, 10, 40, 60, 20, client, HWND_TOP, 6, nullptr,
                             nullptr);
    helpButton = WinCreateWindow(client, WC_BUTTON, "Help", WS_VISIBLE | BS_HELP | BS_NOPOINTERFOCUS, 80, 40, 60,
                                 20, client, HWND_TOP, 8, nullptr, nullptr);
    // A control holding a window of its own (as a combo box holds its field).
    holder = make(client, WS_VISIBLE, 9);
    inner = make(holder, WS_VISIBLE, 11);
    drain();
    Log().clear();
  }
  void press(USHORT vk, ULONG flags = 0) {
    InjectKey(vk, 0, flags);
    InjectKey(vk, 0, flags | KC_KEYUP);
    drain();
  }
  void mouse(HWND hwnd, bool down) {
    POINTL p{5, 5};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    pmwinlayer::InjectMouse(p.x, p.y, 1, down, 0);
    drain();
  }
};

TEST_F(HelpRequest, F1AsksForHelpOnWhereTheFocusIs) {
  const HookCall onFrame{HLPM_FRAME, kFrameId, 0xFFFF};
  struct Case {
    const char* name;
    HWND HelpRequest::*focus;  // nullptr: no window has the focus
    HookCall want;
    bool throughClient;  // the request passes the client on its way up
  } cases[] = {
      {"entry field", &HelpRequest::entry, {HLPM_WINDOW, 5, 0xFFFF}, true},
      {"push button", &HelpRequest::button, {HLPM_WINDOW, 6, 0xFFFF}, true},
      {"window inside a control", &HelpRequest::inner, {HLPM_WINDOW, 9, 11}, true},
      {"client", &HelpRequest::client, onFrame, true},
      {"frame", &HelpRequest::frame, onFrame, false},
      {"no focus: the active window", nullptr, onFrame, false},
  };
  for (const auto& c : cases) {
    calls.clear();
    Log().clear();
    WinSetFocus(HWND_DESKTOP, c.focus ? this->*c.focus : 0);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    press(VK_F1);
    ASSERT_EQ(calls, std::vector<HookCall>{c.want}) << c.name << ": one request, on the key's press";
    // The platform's keyboard request, passed up from the focus window.
    std::vector<Entry> up;
    if (c.throughClient) up.push_back(S(client, WM_HELP, 0, U(MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE))));
    std::vector<Entry> atClient;
    for (const Entry& e : Only(WM_HELP))
      if (e.hwnd == client) atClient.push_back(e);
    EXPECT_SEQ(atClient, (up)) << c.name;
  }
  auto lines = trace("HelpHook");
  ASSERT_EQ(lines.size(), std::size(cases));
  EXPECT_EQ(lines[0]["hwnd"], pmtest::Hex(frame)) << "raised at the frame";
  EXPECT_EQ(lines[0]["mode"], "0xfffe");
  EXPECT_EQ(lines[0]["topic"], "5");
}

TEST_F(HelpRequest, OnlyF1AloneWhileNothingHoldsThePointerAsks) {
  WinSetFocus(HWND_DESKTOP, entry);
  for (ULONG modifier : {KC_SHIFT, KC_CTRL, KC_ALT}) press(VK_F1, modifier);
  InjectKey(VK_F1, 0, KC_KEYUP);
  drain();
  EXPECT_TRUE(calls.empty()) << "Shift, Ctrl, Alt and a key-up are plain keys";

  // A push button held down has the pointer: F1 is a plain key until it is let go.
  mouse(button, true);
  ASSERT_EQ(WinQueryCapture(HWND_DESKTOP), button);
  press(VK_F1);
  EXPECT_TRUE(calls.empty());
  mouse(button, false);
  press(VK_F1);
  EXPECT_EQ(calls, (std::vector<HookCall>{{HLPM_WINDOW, 6, 0xFFFF}}));
}

TEST_F(HelpRequest, AWindowThatHandlesF1OrWmHelpKeepsIt) {
  WinSetFocus(HWND_DESKTOP, inner);
  Behaviours()[inner] = [](HWND, ULONG msg, MPARAM, MPARAM mp2, MRESULT&) {
    return msg == WM_CHAR && SHORT2FROMMP(mp2) == VK_F1;
  };
  press(VK_F1);
  EXPECT_TRUE(calls.empty()) << "the window used the key";
  EXPECT_TRUE(Only(WM_HELP).empty());

  Behaviours().erase(inner);
  Behaviours()[client] = [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT&) { return msg == WM_HELP; };
  press(VK_F1);
  EXPECT_TRUE(calls.empty()) << "the client answered WM_HELP itself";
  EXPECT_SEQ(Only(WM_HELP), {S(inner, WM_HELP), S(holder, WM_HELP), S(client, WM_HELP)}) << "and it went no further";
}

// A help push button asks for help on the focus window, which keeps the
// focus (the button takes none from the pointer).
TEST_F(HelpRequest, AHelpPushButtonAsksAboutTheFocusWindow) {
  WinSetFocus(HWND_DESKTOP, entry);
  mouse(helpButton, true);
  mouse(helpButton, false);
  EXPECT_EQ(calls, (std::vector<HookCall>{{HLPM_WINDOW, 5, 0xFFFF}}));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
  EXPECT_SEQ(Only(WM_HELP), {P(client, WM_HELP, 8, U(MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE)))});
}

// F1 in a modal dialog reaches the hook with the dialog, and the dialog
// goes on: Esc after it still ends it.
TEST_F(HelpRequest, F1InAModalDialogAsksWithTheDialogWhichKeepsRunning) {
  ULONG fcf = FCF_TITLEBAR | FCF_DLGBORDER;
  HWND dlgClient = 0;
  HWND dlg = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Recorder", "Question", 0, 0, 2000, &dlgClient);
  WinSetWindowPos(dlg, 0, 150, 150, 200, 100, SWP_MOVE | SWP_SIZE);
  HWND field = WinCreateWindow(dlgClient, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP, 10, 40, 100, 20, dlgClient,
                               HWND_BOTTOM, 10, nullptr, nullptr);
  WinCreateWindow(dlgClient, WC_BUTTON, "Cancel", WS_VISIBLE | WS_TABSTOP, 10, 10, 60, 20, dlgClient, HWND_BOTTOM,
                  DID_CANCEL, nullptr, nullptr);
  Behaviours()[dlgClient] = [dlg](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT&) {
    if (msg != WM_COMMAND) return false;
    WinDismissDlg(dlg, SHORT1FROMMP(mp1));
    return true;
  };
  WinSetOwner(dlg, frame);
  for (USHORT vk : {VK_F1, VK_ESC}) {
    InjectKey(vk, 0, 0);
    InjectKey(vk, 0, KC_KEYUP);
  }
  EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_CANCEL));
  EXPECT_EQ(calls, (std::vector<HookCall>{{HLPM_WINDOW, 10, 0xFFFF}}));
  auto hooks = trace("HelpHook");
  ASSERT_EQ(hooks.size(), 1u);
  EXPECT_EQ(hooks[0]["hwnd"], pmtest::Hex(dlg));
  EXPECT_NE(field, 0u);
}

}  // namespace
