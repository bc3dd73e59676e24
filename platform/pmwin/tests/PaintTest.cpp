// Painting: update regions, WM_PAINT from the message loop, clipping by
// siblings above and by children (WS_CLIPCHILDREN), read back by pixel from
// the top-level window's backing surface; the Win drawing calls' edges.
#include "MessageSequence.h"
#include "pmgpi.h"
#include "pmwinlayer.h"

using namespace pmtest;
using namespace msgseq;

// Text arrives in the graphics engine in a later part: until then the text
// test is skipped.
#pragma weak GpiQueryFontMetrics
#pragma weak GpiQueryTextBox

namespace {

constexpr LONG kRed = 0xFF0000;
constexpr LONG kGreen = 0x00FF00;

LONG fillWith = kRed;  // what a Painter fills its whole window with on WM_PAINT
RECTL lastPaintRect;

// Painters record WM_PAINT and the test's own messages, and paint their
// whole window in one colour.
bool PaintAll(HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT&) {
  if (msg != WM_PAINT) return false;
  HPS hps = WinBeginPaint(hwnd, 0, &lastPaintRect);
  RECTL all;
  WinQueryWindowRect(hwnd, &all);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  WinFillRect(hps, &all, fillWith);
  WinEndPaint(hps);
  return true;
}

class Paint : public SequenceFixture {
 protected:
  void SetUp() override {
    SequenceFixture::SetUp();
    Watched() = {WM_PAINT, WM_USER, WM_USER + 1, WM_USER + 7};
    Behaviours()[0] = PaintAll;
    fillWith = kRed;
    ASSERT_TRUE(WinRegisterClass(hab, "Painter", Recorder, 0, 0));
  }
  HWND make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE) {
    return WinCreateWindow(parent, "Painter", "", style, x, y, cx, cy, 0, HWND_TOP, 0, nullptr, nullptr);
  }
  void pump() { drain(); }
  // A pixel of a top-level window's surface (surface coordinates).
  ULONG pel(HWND top, LONG x, LONG y) {
    GPISURFACE s{};
    if (!pmwinlayer::QueryWindowSurface(top, &s) || x < 0 || y < 0 || x >= s.cx || y >= s.cy) return 0xDEADBEEF;
    return s.bits[y * s.stride + x] & 0xFFFFFF;
  }
  void fillSurface(HWND top, LONG rgb) {
    GPISURFACE s{};
    ASSERT_TRUE(pmwinlayer::QueryWindowSurface(top, &s));
    for (LONG i = 0; i < s.stride * s.cy; ++i) s.bits[i] = static_cast<ULONG>(rgb);
  }
};

std::vector<LONG> V(const RECTL& r) { return {r.xLeft, r.yBottom, r.xRight, r.yTop}; }

}  // namespace

TEST_F(Paint, WmPaintComesWhenTheQueueIsOtherwiseEmptyParentsFirst) {
  HWND top = make(HWND_DESKTOP, 0, 0, 100, 100, 0);
  HWND child = make(top, 10, 10, 20, 20);
  WinPostMsg(child, WM_USER, nullptr, nullptr);
  WinShowWindow(top, TRUE);
  WinPostMsg(top, WM_USER + 1, nullptr, nullptr);
  pump();
  EXPECT_SEQ(Take(), {P(child, WM_USER, 0, 0), P(top, WM_USER + 1, 0, 0), P(top, WM_PAINT, 0, 0),
                      P(child, WM_PAINT, 0, 0)});
  RECTL r;
  EXPECT_FALSE(WinQueryUpdateRect(top, &r)) << "painted: nothing left";

  // An update region collects rectangles; WinBeginPaint hands back its bounds.
  RECTL a{5, 50, 15, 60}, b{40, 70, 45, 90};
  WinInvalidateRect(top, &a, FALSE);
  WinInvalidateRect(top, &b, FALSE);
  ASSERT_TRUE(WinQueryUpdateRect(top, &r));
  EXPECT_EQ(V(r), (std::vector<LONG>{5, 50, 45, 90}));
  RECTL part{40, 80, 45, 90};
  WinValidateRect(top, &part, FALSE);
  ASSERT_TRUE(WinQueryUpdateRect(top, &r));
  EXPECT_EQ(V(r), (std::vector<LONG>{5, 50, 45, 80}));
  pump();
  EXPECT_SEQ(Take(), {P(top, WM_PAINT, 0, 0)});
  EXPECT_EQ(V(lastPaintRect), (std::vector<LONG>{5, 50, 45, 80}));

  // Hidden windows collect nothing; WinUpdateWindow paints at once.
  WinShowWindow(child, FALSE);
  pump();
  Take();
  WinInvalidateRect(child, nullptr, FALSE);
  EXPECT_FALSE(WinQueryUpdateRect(child, &r));
  WinInvalidateRect(top, nullptr, FALSE);
  ASSERT_TRUE(WinUpdateWindow(top));
  EXPECT_SEQ(Take(), {S(top, WM_PAINT, 0, 0)}) << "sent before WinUpdateWindow returns";
  EXPECT_FALSE(WinInvalidateRect(0x7fffffff, nullptr, FALSE));
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));
}

TEST_F(Paint, ChildrenAreClippedBySiblingsAboveAndParentsByChildrenWithClipChildren) {
  //  top 100x100 (no WS_CLIPCHILDREN)
  //    low  (10,10 50x50)
  //    high (40,40 50x50), above low
  HWND top = make(HWND_DESKTOP, 0, 0, 100, 100);
  HWND low = make(top, 10, 10, 50, 50);
  HWND high = make(top, 40, 40, 50, 50);
  pump();
  fillSurface(top, 0);
  // Only low repaints: the part under high stays as it is.
  WinInvalidateRect(low, nullptr, FALSE);
  pump();
  struct {
    LONG x, y;
    ULONG expected;
  } pels[] = {{10, 10, kRed}, {39, 39, kRed}, {45, 45, 0}, {59, 39, kRed}, {60, 60, 0}, {5, 5, 0}};
  for (auto& p : pels) EXPECT_EQ(pel(top, p.x, p.y), p.expected) << p.x << "," << p.y;
  RECTL r;
  WinInvalidateRect(low, nullptr, FALSE);
  ASSERT_TRUE(WinQueryUpdateRect(low, &r));
  EXPECT_EQ(V(r), (std::vector<LONG>{0, 0, 50, 50})) << "the bounds of an L-shaped region";
  pump();

  // A window wholly covered collects no update region.
  HWND under = make(top, 45, 45, 10, 10);
  WinSetWindowPos(under, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
  pump();
  WinInvalidateRect(under, nullptr, FALSE);
  EXPECT_FALSE(WinQueryUpdateRect(under, &r));

  // The parent paints over its children unless WS_CLIPCHILDREN.
  fillSurface(top, 0);
  fillWith = kGreen;
  HPS hps = WinGetPS(top);
  RECTL all{0, 0, 100, 100};
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  WinFillRect(hps, &all, kGreen);
  WinReleasePS(hps);
  EXPECT_EQ(pel(top, 20, 20), static_cast<ULONG>(kGreen));
  WinSetWindowULong(top, QWL_STYLE, WinQueryWindowULong(top, QWL_STYLE) | WS_CLIPCHILDREN);
  fillSurface(top, 0);
  hps = WinGetPS(top);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  WinFillRect(hps, &all, kGreen);
  WinReleasePS(hps);
  EXPECT_EQ(pel(top, 20, 20), 0u) << "low is cut out";
  EXPECT_EQ(pel(top, 5, 5), static_cast<ULONG>(kGreen));
  EXPECT_EQ(pel(top, 95, 95), static_cast<ULONG>(kGreen));

  // Moving a child repaints what it uncovers and where it lands.
  fillWith = kRed;
  fillSurface(top, 0);
  WinSetWindowPos(high, 0, 0, 0, 0, 0, SWP_MOVE);
  pump();
  EXPECT_EQ(pel(top, 45, 45), static_cast<ULONG>(kRed)) << "low shows where high was";
  EXPECT_EQ(pel(top, 5, 5), static_cast<ULONG>(kRed)) << "high is drawn where it went";
}

TEST_F(Paint, DrawingCallsKeepTheirEdges) {
  HWND top = make(HWND_DESKTOP, 0, 0, 40, 40);
  pump();
  fillSurface(top, 0);
  HPS hps = WinGetPS(top);
  ASSERT_NE(hps, 0u);
  // WinFillRect: exclusive at right and top; system colours by index.
  RECTL r{10, 10, 20, 20};
  WinFillRect(hps, &r, SYSCLR_WINDOW);
  EXPECT_EQ(pel(top, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(pel(top, 19, 19), 0xFFFFFFu);
  EXPECT_EQ(pel(top, 20, 20), 0u);
  EXPECT_EQ(pel(top, 9, 9), 0u);
  // WinDrawBorder: raised means light at top and left, dark at bottom and right.
  RECTL b{0, 0, 10, 8};
  WinDrawBorder(hps, &b, 1, 1, 0, SYSCLR_WINDOW, DB_RAISED | DB_INTERIOR);
  ULONG light = static_cast<ULONG>(WinQuerySysColor(0, SYSCLR_BUTTONLIGHT, 0));
  ULONG dark = static_cast<ULONG>(WinQuerySysColor(0, SYSCLR_BUTTONDARK, 0));
  EXPECT_EQ(pel(top, 5, 7), light);
  EXPECT_EQ(pel(top, 0, 4), light);
  EXPECT_EQ(pel(top, 5, 0), dark);
  EXPECT_EQ(pel(top, 9, 4), dark);
  EXPECT_EQ(pel(top, 5, 4), 0xFFFFFFu) << "the interior";
  EXPECT_EQ(pel(top, 10, 4), 0u);
  // The PS keeps its own colour mode and colour.
  GpiSetColor(hps, CLR_BLUE);
  WinFillRect(hps, &r, 0x00FF00);
  EXPECT_EQ(GpiQueryColor(hps), CLR_BLUE);
  LONG data[1];
  GpiQueryColorData(hps, 1, data);
  EXPECT_NE(data[0], LCOLF_RGB);
  WinReleasePS(hps);
}

TEST_F(Paint, AFrameShowsItsTitleBarInTheActiveColours) {
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_DLGBORDER;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Painter", "Frame", 0, 0, 1, &client);
  WinSetWindowPos(frame, 0, 0, 0, 200, 100, SWP_SIZE);
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
  pump();
  // Inside the title row, left of the centred title, right of the system menu.
  LONG titleY = 100 - 3 - 10;
  EXPECT_EQ(pel(frame, 30, titleY), static_cast<ULONG>(WinQuerySysColor(0, SYSCLR_ACTIVETITLE, 0)));
  EXPECT_EQ(pel(frame, 1, 50), static_cast<ULONG>(WinQuerySysColor(0, SYSCLR_ACTIVEBORDER, 0)));
  EXPECT_EQ(pel(frame, 0, 50), static_cast<ULONG>(WinQuerySysColor(0, SYSCLR_WINDOWFRAME, 0)));
  EXPECT_EQ(pel(frame, 100, 40), static_cast<ULONG>(kRed)) << "the client";
  // Another frame activated: this title bar turns inactive.
  HWND other = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "Painter", "Other", 0, 0, 2, nullptr);
  ASSERT_NE(other, 0u);
  pump();
  EXPECT_EQ(pel(frame, 30, titleY), static_cast<ULONG>(WinQuerySysColor(0, SYSCLR_INACTIVETITLE, 0)));
}

TEST_F(Paint, WordBreakTakesTheWholeWordsThatFit) {
  HWND top = make(HWND_DESKTOP, 0, 0, 200, 50);
  pump();
  HPS hps = WinGetPS(top);
  FONTMETRICS fm{};
  if (!&GpiQueryFontMetrics || !&GpiQueryTextBox || !GpiQueryFontMetrics(hps, sizeof fm, &fm) ||
      fm.lMaxAscender == 0) {
    WinReleasePS(hps);
    GTEST_SKIP() << "the graphics engine has no text yet";
  }
  POINTL box[TXTBOX_COUNT];
  GpiQueryTextBox(hps, 9, const_cast<PCH>("one two t"), TXTBOX_COUNT, box);
  LONG upToTwo = box[TXTBOX_CONCAT].x;
  RECTL r{0, 0, upToTwo, 50};
  EXPECT_EQ(WinDrawText(hps, -1, "one two three", &r, CLR_BLACK, CLR_WHITE, DT_WORDBREAK | DT_QUERYEXTENT), 8)
      << "\"one two \": the blank after the last word goes with the line";
  RECTL wide{0, 0, 200, 50};
  EXPECT_EQ(WinDrawText(hps, -1, "one two\nthree", &wide, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT), 8);
  RECTL narrow{0, 0, 2, 50};
  EXPECT_EQ(WinDrawText(hps, -1, "longword next", &narrow, CLR_BLACK, CLR_WHITE, DT_WORDBREAK | DT_QUERYEXTENT), 9)
      << "a word longer than the line is taken whole";
  RECTL m{0, 0, 200, 50};
  WinDrawText(hps, -1, "~Next", &m, CLR_BLACK, CLR_WHITE, DT_MNEMONIC | DT_QUERYEXTENT);
  RECTL plain{0, 0, 200, 50};
  WinDrawText(hps, -1, "Next", &plain, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT);
  EXPECT_EQ(m.xRight - m.xLeft, plain.xRight - plain.xLeft) << "the ~ takes no room";
  WinReleasePS(hps);
}

TEST_F(Paint, PaintingSwitchedOffKeepsThePictureUntilItIsOnAgain) {
  HWND top = make(HWND_DESKTOP, 0, 0, 100, 100, WS_CLIPCHILDREN);
  HWND child = make(top, 10, 10, 20, 20);
  WinShowWindow(top, TRUE);
  pump();
  ASSERT_EQ(pel(top, 15, 15), static_cast<ULONG>(kRed));
  RECTL pending{0, 0, 5, 5};
  WinInvalidateRect(child, &pending, FALSE);
  Take();
  ASSERT_TRUE(WinEnableWindowUpdate(child, FALSE));
  // While off: what was waiting and what is asked now paint nothing, and
  // drawing through a presentation space leaves no mark.
  fillWith = kGreen;
  RECTL r;
  WinInvalidateRect(child, nullptr, FALSE);
  WinInvalidateRect(top, nullptr, TRUE);
  EXPECT_FALSE(WinQueryUpdateRect(child, &r));
  HPS ps = WinGetPS(child);
  RECTL all{0, 0, 20, 20};
  WinFillRect(ps, &all, CLR_BLUE);
  WinReleasePS(ps);
  pump();
  EXPECT_SEQ(Take(), {P(top, WM_PAINT, 0, 0)}) << "the parent paints, the child does not";
  EXPECT_EQ(pel(top, 15, 15), static_cast<ULONG>(kRed)) << "the child keeps its picture";
  EXPECT_EQ(pel(top, 5, 5), static_cast<ULONG>(kGreen));
  // On again: the whole window paints once.
  ASSERT_TRUE(WinEnableWindowUpdate(child, TRUE));
  pump();
  EXPECT_SEQ(Take(), {P(child, WM_PAINT, 0, 0)});
  EXPECT_EQ(V(lastPaintRect), (std::vector<LONG>{0, 0, 20, 20}));
  EXPECT_EQ(pel(top, 15, 15), static_cast<ULONG>(kGreen));
  EXPECT_FALSE(WinEnableWindowUpdate(0x7fffffff, FALSE));
}

TEST_F(Paint, ASubclassedWindowSeesItsMessagesFirst) {
  HWND w = make(HWND_DESKTOP, 0, 0, 10, 10, 0);
  static PFNWP old = nullptr;
  Describe() = [](HWND, ULONG, MPARAM, MPARAM) { return std::string("class procedure"); };
  old = WinSubclassWindow(w, [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
    if (m == WM_USER + 7) Record(h, m, a, b, "subclass");
    return old(h, m, a, b);
  });
  ASSERT_EQ(old, &Recorder);
  WinSendMsg(w, WM_USER + 7, nullptr, nullptr);
  EXPECT_SEQ(Take(), {S(w, WM_USER + 7, 0, 0).with("subclass"), S(w, WM_USER + 7, 0, 0).with("class procedure")})
      << "and passes it on";
  EXPECT_EQ(WinSubclassWindow(0x7fffffff, old), nullptr);
}
