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

}  // namespace
