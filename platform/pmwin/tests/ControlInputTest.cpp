// The controls driven through the layer's real input: the pointer and the
// keyboard as a person uses them, routed by hit testing and the focus.
#include "ControlTest.h"
#include "pmwinlayer.h"

using namespace ctltest;

namespace {

class ControlInput : public ControlFixture {
 protected:
  // The screen position of a point of a window.
  static POINTL screen(HWND hwnd, LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
  }
  void mouse(HWND hwnd, LONG x, LONG y, bool down, ULONG flags = 0) {
    POINTL p = screen(hwnd, x, y);
    pmwinlayer::InjectMouse(p.x, p.y, 1, down, flags);
    pump();
  }
  void key(USHORT vk, USHORT ch = 0, ULONG flags = 0) {
    pmwinlayer::InjectKey(vk, ch, flags);
    pmwinlayer::InjectKey(vk, ch, flags | KC_KEYUP);
    pump();
  }
};

TEST_F(ControlInput, AClickOnAButtonPressesItAndTheReleaseCommandsTheOwner) {
  HWND b = make(WC_BUTTON, BS_PUSHBUTTON, 80, 30, 301, "~Next >");
  mouse(b, 40, 15, true);
  EXPECT_TRUE(WinSendMsg(b, BM_QUERYHILITE, nullptr, nullptr));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), b);
  EXPECT_TRUE(take().empty());
  mouse(b, 40, 15, false);
  EXPECT_FALSE(WinSendMsg(b, BM_QUERYHILITE, nullptr, nullptr));
  EXPECT_SEQ(take(), {Posted(WM_COMMAND, 301, MAKEULONG(CMDSRC_PUSHBUTTON, TRUE))});
}

TEST_F(ControlInput, ADisabledButtonGetsNoClick) {
  HWND b = make(WC_BUTTON, BS_PUSHBUTTON | WS_DISABLED, 80, 30, 302, "~Back");
  mouse(b, 40, 15, true);
  mouse(b, 40, 15, false);
  EXPECT_TRUE(take().empty());
}

TEST_F(ControlInput, TypingIntoAnEntryFieldChangesItOncePerKey) {
  HWND e = make(WC_ENTRYFIELD, ES_MARGIN, 150, 24, 201);
  mouse(e, 5, 12, true);
  mouse(e, 5, 12, false);
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), e);
  take();
  for (char c : std::string("C:\\P")) key(0, static_cast<unsigned char>(c));
  key(VK_BACKSPACE);
  const Msg change = Control(201, EN_CHANGE, e);
  EXPECT_SEQ(take(), (std::vector<Msg>(5, change)));
  EXPECT_EQ(text(e), "C:\\");
}

TEST_F(ControlInput, AListIsChosenByPointerAndKeys) {
  HWND l = make(WC_LISTBOX, 0, 100, 5 * 10 + 4, 50);
  WinSendMsg(l, LM_SETITEMHEIGHT, MPFROMSHORT(10), nullptr);
  for (const char* t : {"Typical", "Complete", "Custom", "Minimal"})
    WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>(t)));
  take();
  mouse(l, 50, 54 - 2 - 15, true);  // the second row
  mouse(l, 50, 54 - 2 - 15, false);
  auto sel = [l] { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(l, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr))); };
  EXPECT_EQ(sel(), 1);
  key(VK_DOWN);
  EXPECT_EQ(sel(), 2);
  key(VK_NEWLINE);
  EXPECT_SEQ(take(), {Control(50, LN_SETFOCUS, l), Control(50, LN_SELECT, l),
                      Control(50, LN_SELECT, l), Control(50, LN_ENTER, l)});
}

// A notch of the wheel scrolls what is under the pointer by three lines,
// as three clicks on its scroll bar's arrow would: a list (also with the
// pointer on its bar), a multi-line edit, the owner of a sideways bar; no
// further than the end, and nothing where nothing scrolls.
TEST_F(ControlInput, AWheelNotchScrollsWhatIsUnderThePointerByThreeLines) {
  HWND l = make(WC_LISTBOX, 0, 100, 5 * 10 + 4, 50);
  WinSendMsg(l, LM_SETITEMHEIGHT, MPFROMSHORT(10), nullptr);
  for (int i = 0; i < 20; ++i)
    WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>(std::to_string(i).c_str())));
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "line " + std::to_string(i) + "\r\n";
  HWND m = make(WC_MLE, MLS_VSCROLL, 150, 5 * lineHeight() + 4, 51, lines.c_str());
  HWND sideways = make(WC_SCROLLBAR, SBS_HORZ, 120, 16, 52);
  WinSendMsg(sideways, SBM_SETSCROLLBAR, MPFROMSHORT(4), MPFROM2SHORT(0, 10));
  HWND plain = make(WC_BUTTON, BS_PUSHBUTTON, 80, 30, 53, "Still");
  HWND bar = WinWindowFromID(l, FID_VERTSCROLL);
  ASSERT_NE(bar, 0u);
  auto top = [l] { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(l, LM_QUERYTOPINDEX, nullptr, nullptr))); };
  auto firstLine = [m] {
    MRESULT first = WinSendMsg(m, MLM_QUERYFIRSTCHAR, nullptr, nullptr);
    return LONGFROMMR(WinSendMsg(m, MLM_LINEFROMCHAR, MPFROMLONG(LONGFROMMR(first)), nullptr));
  };
  struct Notch {
    const char* what;
    HWND at;
    int button;
    LONG list, mle;
  };
  for (const Notch& n : {Notch{"down on the list", l, 5, 3, 0}, {"down again", l, 5, 6, 0},
                         {"up", l, 4, 3, 0}, {"down on the list's bar", bar, 5, 6, 0},
                         {"to its end", l, 5, 9, 0}, {"", l, 5, 12, 0}, {"", l, 5, 15, 0}, {"past it", l, 5, 15, 0},
                         {"down on the text", m, 5, 15, 3}, {"up on the text", m, 4, 15, 0},
                         {"past its start", m, 4, 15, 0}, {"on what does not scroll", plain, 5, 15, 0},
                         {"sideways on a list", l, 7, 15, 0}}) {
    RECTL r{};
    WinQueryWindowRect(n.at, &r);
    POINTL p = screen(n.at, r.xRight / 2, r.yTop / 2);
    pmwinlayer::InjectMouse(p.x, p.y, n.button, true);
    pmwinlayer::InjectMouse(p.x, p.y, n.button, false);
    pump();
    EXPECT_EQ(top(), n.list) << n.what;
    EXPECT_EQ(firstLine(), n.mle) << n.what;
  }
  take();
  // Sideways, the bar's owner hears what a click on its right arrow says.
  RECTL r{};
  WinQueryWindowRect(sideways, &r);
  POINTL p = screen(sideways, r.xRight / 2, r.yTop / 2);
  pmwinlayer::InjectMouse(p.x, p.y, 7, true);
  pump();
  const Msg right = Posted(WM_HSCROLL, 52, MAKEULONG(4, SB_LINERIGHT));
  EXPECT_SEQ(take(), (std::vector<Msg>(3, right)));
}

}  // namespace
