// What the controls paint: owner drawing of a list, and a few pixels that
// show the platform's look (raised and pressed buttons, the default frame
// and none on a disabled button, the radio mark's outline, the sunken field
// and the highlighted row).
#include "ControlTest.h"

#include <cstring>

#include "pmgpi.h"

using namespace ctltest;

namespace {

class ControlPaint : public ControlFixture {
 protected:
  // The colour of a pel of a control (control coordinates), as painted.
  static LONG pel(HWND hwnd, LONG x, LONG y) {
    WinUpdateWindow(hwnd);
    HPS ps = WinGetPS(hwnd);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    POINTL p{x, y};
    LONG c = GpiQueryPel(ps, &p);
    WinReleasePS(ps);
    return c;
  }
  static LONG sys(LONG clr) { return WinQuerySysColor(HWND_DESKTOP, clr, 0); }
  // How many pels of a rectangle have the colour.
  static int count(HWND hwnd, RECTL r, LONG rgb) {
    WinUpdateWindow(hwnd);
    HPS ps = WinGetPS(hwnd);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    int n = 0;
    for (LONG y = r.yBottom; y < r.yTop; ++y)
      for (LONG x = r.xLeft; x < r.xRight; ++x) {
        POINTL p{x, y};
        if (GpiQueryPel(ps, &p) == rgb) ++n;
      }
    WinReleasePS(ps);
    return n;
  }
};

TEST_F(ControlPaint, AnOwnerDrawnListAsksForEachRowItShows) {
  // Each WM_DRAWITEM recorded with the item it asks for, as it asks.
  msgseq::Describe() = [](HWND, ULONG msg, MPARAM, MPARAM mp2) {
    if (msg != WM_DRAWITEM) return std::string();
    auto* oi = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
    const RECTL& r = oi->rclItem;
    return "item " + std::to_string(oi->idItem) + " state " + std::to_string(oi->fsState) + " left " +
           std::to_string(r.xLeft) + " rows " + std::to_string(r.yBottom) + "-" + std::to_string(r.yTop) +
           " handle " + std::to_string(oi->hItem);
  };
  answer = [](ULONG msg, MPARAM, MPARAM mp2) -> MRESULT {
    if (msg == WM_MEASUREITEM) return MRFROM2SHORT(12, 0);
    if (msg != WM_DRAWITEM) return nullptr;
    return MRFROMLONG(static_cast<POWNERITEM>(PVOIDFROMMP(mp2))->idItem != 2);  // the list draws item 2 itself
  };
  // Room for three rows of 12 pels inside a 2-pel border.
  HWND l = make(WC_LISTBOX, LS_OWNERDRAW, 100, 3 * 12 + 4, 61);
  for (const char* t : {"a", "b", "c", "d"}) WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>(t)));
  WinSendMsg(l, LM_SETITEMHANDLE, MPFROMSHORT(1), MPFROMLONG(77));
  WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
  WinSendMsg(l, LM_SETTOPINDEX, MPFROMSHORT(0), nullptr);
  take();
  WinInvalidateRect(l, nullptr, FALSE);
  WinUpdateWindow(l);
  // The rows that show, not the fourth: from the top, inside the border.
  EXPECT_SEQ(take(), {Sent(WM_DRAWITEM, 61).with("item 0 state 0 left 2 rows 26-38 handle 0"),
                      Sent(WM_DRAWITEM, 61).with("item 1 state 1 left 2 rows 14-26 handle 77"),
                      Sent(WM_DRAWITEM, 61).with("item 2 state 0 left 2 rows 2-14 handle 0")});
  WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(2), MPFROMLONG(TRUE));
  WinUpdateWindow(l);
  EXPECT_SEQ(take(), {Control(61, LN_SELECT, l),
                      Sent(WM_DRAWITEM, 61).with("item 1 state 0 left 2 rows 14-26 handle 77"),
                      Sent(WM_DRAWITEM, 61).with("item 2 state 1 left 2 rows 2-14 handle 0")})
      << "a new selection redraws the row it left and the one it took";
}

TEST_F(ControlPaint, APushButtonIsRaisedPressedWhenHilitedAndFramedWhenDefault) {
  HWND b = make(WC_BUTTON, BS_PUSHBUTTON, 80, 30, 1, "OK");
  EXPECT_EQ(pel(b, 0, 29), sys(SYSCLR_BUTTONLIGHT)) << "the upper-left edge is light";
  EXPECT_EQ(pel(b, 79, 0), sys(SYSCLR_BUTTONDARK)) << "the lower-right edge is dark";
  EXPECT_EQ(pel(b, 5, 5), sys(SYSCLR_BUTTONMIDDLE));
  EXPECT_GT(count(b, RECTL{2, 2, 78, 28}, sys(SYSCLR_WINDOWTEXT)), 4) << "its text";
  WinSendMsg(b, BM_SETHILITE, MPFROMSHORT(TRUE), nullptr);
  EXPECT_EQ(pel(b, 0, 29), sys(SYSCLR_BUTTONDARK)) << "pressed: the light comes from below";
  EXPECT_EQ(pel(b, 79, 0), sys(SYSCLR_BUTTONLIGHT));
  WinSendMsg(b, BM_SETHILITE, MPFROMSHORT(FALSE), nullptr);
  WinSendMsg(b, BM_SETDEFAULT, MPFROMSHORT(TRUE), nullptr);
  EXPECT_EQ(pel(b, 0, 29), sys(SYSCLR_BUTTONDEFAULT));
  EXPECT_EQ(pel(b, 1, 28), sys(SYSCLR_BUTTONLIGHT));
}

// A disabled button shows neither the default frame nor the focus, even
// while it is the default and holds the focus.
TEST_F(ControlPaint, ADisabledButtonHasNeitherDefaultFrameNorFocus) {
  HWND b = make(WC_BUTTON, BS_PUSHBUTTON | BS_DEFAULT, 80, 30, 1, "OK");
  WinSetFocus(HWND_DESKTOP, b);
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), b);
  // The rows between the bevel and the text, where the focus frame runs.
  const RECTL belowText{2, 2, 78, 7};
  EXPECT_EQ(pel(b, 0, 29), sys(SYSCLR_BUTTONDEFAULT));
  EXPECT_GT(count(b, belowText, sys(SYSCLR_WINDOWTEXT)), 10) << "enabled: the focus frame";
  WinEnableWindow(b, FALSE);
  EXPECT_EQ(pel(b, 0, 29), sys(SYSCLR_BUTTONLIGHT)) << "no default frame: the bevel starts at the edge";
  EXPECT_EQ(pel(b, 79, 0), sys(SYSCLR_BUTTONDARK));
  EXPECT_EQ(count(b, belowText, sys(SYSCLR_MENUDISABLEDTEXT)), 0) << "no focus frame";
  EXPECT_EQ(count(b, belowText, sys(SYSCLR_WINDOWTEXT)), 0);
  EXPECT_GT(count(b, RECTL{2, 7, 78, 28}, sys(SYSCLR_MENUDISABLEDTEXT)), 4) << "its text, greyed";
}

// A radio button's round mark has a dark outline all round: from its
// centre, every way out meets the outline before anything else.
TEST_F(ControlPaint, ARadioButtonsMarkHasAClosedDarkOutline) {
  HWND r = make(WC_BUTTON, BS_AUTORADIOBUTTON, 100, 21, 1, "One");
  const LONG cx = 6, cy = (21 - 13) / 2 + 6;  // the 13-pel mark at the left, centred
  ASSERT_EQ(pel(r, cx, cy), sys(SYSCLR_ENTRYFIELD));
  for (LONG dx = -1; dx <= 1; ++dx)
    for (LONG dy = -1; dy <= 1; ++dy) {
      if (!dx && !dy) continue;
      LONG x = cx, y = cy;
      while (pel(r, x, y) == sys(SYSCLR_ENTRYFIELD) && x >= 0 && y >= 0) x += dx, y += dy;
      EXPECT_EQ(pel(r, x, y), sys(SYSCLR_BUTTONDARK)) << "towards " << dx << "," << dy << " at " << x << "," << y;
    }
  EXPECT_EQ(pel(r, cx, cy + 6), sys(SYSCLR_BUTTONDARK)) << "the top of the outline";
  EXPECT_EQ(pel(r, cx, cy - 6), sys(SYSCLR_BUTTONDARK)) << "its bottom";
}

TEST_F(ControlPaint, FieldsListsAndTheHighlightedRow) {
  HWND e = make(WC_ENTRYFIELD, ES_MARGIN, 100, 24, 1, "");
  EXPECT_EQ(pel(e, 50, 12), sys(SYSCLR_ENTRYFIELD));
  // Sunken on all four sides: dark above and left, light below and right
  // outside, and an inner edge that shows against the white on every side.
  EXPECT_EQ(pel(e, 0, 12), sys(SYSCLR_BUTTONDARK));
  EXPECT_EQ(pel(e, 50, 23), sys(SYSCLR_BUTTONDARK));
  EXPECT_EQ(pel(e, 99, 12), sys(SYSCLR_BUTTONLIGHT));
  EXPECT_EQ(pel(e, 50, 0), sys(SYSCLR_BUTTONLIGHT));
  EXPECT_EQ(pel(e, 1, 12), sys(SYSCLR_WINDOWFRAME)) << "left";
  EXPECT_EQ(pel(e, 50, 22), sys(SYSCLR_WINDOWFRAME)) << "top";
  EXPECT_EQ(pel(e, 98, 12), sys(SYSCLR_BUTTONMIDDLE)) << "right";
  EXPECT_EQ(pel(e, 50, 1), sys(SYSCLR_BUTTONMIDDLE)) << "bottom";
  EXPECT_EQ(pel(e, 2, 2), sys(SYSCLR_ENTRYFIELD)) << "the field inside";
  HWND l = make(WC_LISTBOX, 0, 100, 44, 2);
  WinSendMsg(l, LM_SETITEMHEIGHT, MPFROMSHORT(20), nullptr);
  WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>("one")));
  WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>("two")));
  WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
  EXPECT_EQ(pel(l, 90, 35), sys(SYSCLR_ENTRYFIELD)) << "the first row";
  EXPECT_EQ(pel(l, 90, 5), sys(SYSCLR_HILITEBACKGROUND)) << "the second row, selected";
  EXPECT_EQ(pel(l, 0, 43), sys(SYSCLR_BUTTONDARK)) << "a sunken border";
  EXPECT_GT(count(l, RECTL{2, 2, 60, 22}, sys(SYSCLR_HILITEFOREGROUND)), 4) << "its text";
}

TEST_F(ControlPaint, ALabelUnderlinesItsMnemonicAndDropsTheTilde) {
  HWND label = make(WC_STATIC, SS_TEXT | DT_MNEMONIC, 150, 20, 3, "~Folder");
  HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
  SIZEL page{0, 0};
  HPS ps = GpiCreatePS(0, dc, &page, PU_PELS | GPIA_ASSOC);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(ps, sizeof fm, &fm);
  auto width = [ps](const char* t) {
    POINTL box[TXTBOX_COUNT]{};
    GpiQueryTextBox(ps, static_cast<LONG>(std::strlen(t)), const_cast<PCH>(t), TXTBOX_COUNT, box);
    return box[TXTBOX_CONCAT].x;
  };
  LONG f = width("F"), all = width("Folder");
  GpiDestroyPS(ps);
  DevCloseDC(dc);
  // The text hangs from the top; the underline runs two pels below its baseline.
  LONG line = 20 - fm.lMaxAscender - 2;
  LONG ink = sys(SYSCLR_WINDOWSTATICTEXT);
  EXPECT_EQ(count(label, RECTL{0, line, f, line + 1}, ink), f) << "under the F";
  EXPECT_EQ(count(label, RECTL{f + 1, line, 150, line + 1}, ink), 0) << "nowhere else";
  EXPECT_EQ(count(label, RECTL{all + 1, 0, 150, 20}, ink), 0) << "no tilde drawn: the text ends where \"Folder\" does";
  EXPECT_GT(count(label, RECTL{0, line + 2, all, 20}, ink), 10) << "the letters";
}

}  // namespace

TEST_F(ControlPaint, ControlsDrawInTheirPresentationColours) {
  constexpr ULONG kGrey = 0xCCCCCC, kBlue = 0x0000FF, kGreen = 0x00A000;
  HWND l = make(WC_LISTBOX, 0, 100, 64, 2);
  WinSendMsg(l, LM_SETITEMHEIGHT, MPFROMSHORT(20), nullptr);
  WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>("one")));
  HWND m = make(WC_MLE, MLS_READONLY, 100, 40, 3, "text");
  ASSERT_EQ(pel(l, 90, 5), sys(SYSCLR_ENTRYFIELD));
  ASSERT_EQ(pel(m, 90, 5), sys(SYSCLR_ENTRYFIELD));

  // Set on the list: its rows and the empty area below them; the memo
  // takes its own from its parent, which has one.
  ASSERT_TRUE(WinSetPresParam(l, PP_BACKGROUNDCOLOR, sizeof kGrey, const_cast<ULONG*>(&kGrey)));
  ASSERT_TRUE(WinSetPresParam(l, PP_FOREGROUNDCOLOR, sizeof kBlue, const_cast<ULONG*>(&kBlue)));
  HWND parent = WinQueryWindow(m, QW_PARENT);
  ASSERT_TRUE(WinSetPresParam(parent, PP_BACKGROUNDCOLOR, sizeof kGreen, const_cast<ULONG*>(&kGreen)));
  EXPECT_EQ(pel(l, 90, 50), static_cast<LONG>(kGrey)) << "the row";
  EXPECT_EQ(pel(l, 90, 5), static_cast<LONG>(kGrey)) << "below the rows";
  EXPECT_GT(count(l, RECTL{2, 42, 60, 62}, kBlue), 4) << "the text";
  EXPECT_EQ(pel(m, 90, 5), static_cast<LONG>(kGreen)) << "inherited";

  ULONG got = 0, id = 0;
  EXPECT_EQ(WinQueryPresParam(m, PP_BACKGROUNDCOLOR, 0, &id, sizeof got, &got, 0), sizeof got);
  EXPECT_EQ(std::make_pair(id, got), std::make_pair(ULONG(PP_BACKGROUNDCOLOR), kGreen));
  EXPECT_EQ(WinQueryPresParam(m, PP_BACKGROUNDCOLOR, 0, &id, sizeof got, &got, QPF_NOINHERIT), 0u);
  EXPECT_EQ(WinQueryPresParam(l, PP_FOREGROUNDCOLORINDEX, PP_FOREGROUNDCOLOR, &id, sizeof got, &got, 0), sizeof got);
  EXPECT_EQ(std::make_pair(id, got), std::make_pair(ULONG(PP_FOREGROUNDCOLOR), kBlue)) << "the second id";

  // Removed, the system colour comes back.
  ASSERT_TRUE(WinRemovePresParam(parent, PP_BACKGROUNDCOLOR));
  EXPECT_EQ(pel(m, 90, 5), sys(SYSCLR_ENTRYFIELD));
  EXPECT_FALSE(WinRemovePresParam(parent, PP_BACKGROUNDCOLOR));
}

// A focused list shows where the focus is also before any item is current
// (and with no items): the focus frame on its first row.
TEST_F(ControlPaint, AFocusedListWithoutACurrentItemFramesItsFirstRow) {
  for (bool withItems : {true, false}) {
    SCOPED_TRACE(withItems ? "two items" : "empty");
    const LONG cx = 100, cy = 60;
    HWND l = make(WC_LISTBOX, 0, cx, cy, 62);
    if (withItems)
      for (const char* t : {"a", "b"}) WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>(t)));
    // The first row's top line, inside the 2-pel border.
    const RECTL topLine{2, cy - 3, cx - 2, cy - 2};
    EXPECT_EQ(count(l, topLine, sys(SYSCLR_WINDOWTEXT)), 0) << "without the focus, no frame";
    WinSetFocus(HWND_DESKTOP, l);
    EXPECT_GT(count(l, topLine, sys(SYSCLR_WINDOWTEXT)), 20) << "the focus frame's dotted top";
    if (withItems) {
      WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
      EXPECT_EQ(count(l, topLine, sys(SYSCLR_WINDOWTEXT)), 0) << "the frame moved to the current item";
    }
    WinDestroyWindow(l);
  }
}
