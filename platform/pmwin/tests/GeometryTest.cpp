// The window tree's geometry, visibility, enabling, activation and frames,
// tested as message sequences: every message a window receives is recorded
// (sent or through the message loop) and compared with the expected table.
#include <cstring>

#include "MessageSequence.h"

using namespace pmtest;
using namespace msgseq;

namespace {

// Holds the size the test wants a window to take when WM_ADJUSTWINDOWPOS offers one. The
// captureless behaviour below reads it. While cx is 0 the offered size is left as it is.
SWP adjustTo{};  // a WM_ADJUSTWINDOWPOS answer: cx > 0 replaces the size

// Records every message that windows of two classes get. The classes differ only in CS_MOVENOTIFY.
// Each WM_ADJUSTWINDOWPOS is labelled with the rectangle it offers, so a table can state the exact
// place and size a window was offered.
class Geometry : public SequenceFixture {
 protected:
  void SetUp() override {
    SequenceFixture::SetUp();
    // Resets the answer here, so a size set by an earlier test cannot change the windows of this
    // one.
    adjustTo = SWP{};
    WatchAll() = true;
    // The place and size a window is offered, as it was offered.
    Describe() = [](HWND, ULONG msg, MPARAM mp1, MPARAM) {
      // Only WM_ADJUSTWINDOWPOS gets a description; every other message compares with an empty
      // one. For example, an offer of x 100, y 50, cx 200, cy 150 reads "100,50 200x150", as the
      // first table expects.
      if (msg != WM_ADJUSTWINDOWPOS) return std::string();
      // mp1 carries a pointer to the SWP being offered, not a copy, so the fields read here are
      // the live request.
      auto* p = static_cast<PSWP>(PVOIDFROMMP(mp1));
      return std::to_string(p->x) + "," + std::to_string(p->y) + " " + std::to_string(p->cx) + "x" +
             std::to_string(p->cy);
    };
    // This behaviour is stored under handle 0. It answers WM_CLOSE and changes nothing else that
    // it is sent.
    Behaviours()[0] = [](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT&) {
      if (msg == WM_ADJUSTWINDOWPOS && adjustTo.cx > 0) {
        // Only cx and cy are rewritten in place; x and y stay as offered. cy is copied even when
        // it is 0.
        auto* p = static_cast<PSWP>(PVOIDFROMMP(mp1));
        p->cx = adjustTo.cx;
        p->cy = adjustTo.cy;
      }
      return msg == WM_CLOSE;  // recorded, not acted on
    };
    ASSERT_TRUE(WinRegisterClass(hab, "Rec", Recorder, 0, 0));
    // Both classes share the Recorder procedure. Only RecMove windows are expected to get WM_MOVE;
    // the "plain" window later checks that a Rec window does not.
    ASSERT_TRUE(WinRegisterClass(hab, "RecMove", Recorder, CS_MOVENOTIFY, 0));
  }
  // New windows go in at HWND_TOP, so later siblings lie above earlier ones, and a window created
  // after another covers it. Both the z-order and the hit-testing tests rely on this. The owner is
  // always 0.
  HWND make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE, ULONG id = 0,
            PCSZ cls = "Rec") {
    return WinCreateWindow(parent, cls, "", style, x, y, cx, cy, 0, HWND_TOP, id, nullptr, nullptr);
  }
  // Dispatches what the loop has (WM_PAINT included) until it has nothing.
  void pump() { drain(); }
};

}  // namespace

TEST_F(Geometry, CreateShowMoveSizeHideAsMessageSequences) {
  // Style 0 creates the window hidden. It gets id 1 and the RecMove class, so its moves report
  // WM_MOVE.
  HWND top = make(HWND_DESKTOP, 100, 50, 200, 150, 0, 1, "RecMove");
  // Creating the window offers the creation rectangle through WM_ADJUSTWINDOWPOS right after
  // WM_CREATE, even though the window is hidden.
  EXPECT_SEQ(Take(), {S(top, WM_CREATE), S(top, WM_ADJUSTWINDOWPOS).with("100,50 200x150")});
  pump();
  EXPECT_SEQ(Take(), {}) << "hidden: nothing to paint";

  // In each step, fl is the flag set passed to WinSetWindowPos. The numbers matter only where fl
  // asks for a move or a size. The table lists every message the step must produce: S for sent, P
  // for posted.
  struct Step {
    const char* name;
    ULONG fl;
    LONG x, y, cx, cy;
    std::vector<Entry> expected;
  } steps[] = {
      {"show", SWP_SHOW, 0, 0, 0, 0, {S(top, WM_SHOW, TRUE, 0), P(top, WM_PAINT, 0, 0)}},
      {"move", SWP_MOVE, 10, 20, 0, 0, {S(top, WM_ADJUSTWINDOWPOS).with("10,20 200x150"), S(top, WM_MOVE)}},
      {"size", SWP_SIZE, 0, 0, 300, 100,
       {S(top, WM_ADJUSTWINDOWPOS).with("10,20 300x100"),
        S(top, WM_SIZE, MPFROM2SHORT(200, 150), MPFROM2SHORT(300, 100)), P(top, WM_PAINT, 0, 0)}},
      {"same size again", SWP_SIZE, 0, 0, 300, 100, {S(top, WM_ADJUSTWINDOWPOS).with("10,20 300x100")}},
      {"no adjusting", SWP_MOVE | SWP_NOADJUST, 0, 0, 0, 0, {S(top, WM_MOVE)}},
      {"hide", SWP_HIDE, 0, 0, 0, 0, {S(top, WM_SHOW, FALSE, 0)}},
  };
  for (auto& s : steps) {
    SCOPED_TRACE(s.name);
    // No SWP_ZORDER flag is passed, so the insert-behind handle of 0 is ignored.
    ASSERT_TRUE(WinSetWindowPos(top, 0, s.x, s.y, s.cx, s.cy, s.fl));
    // WM_PAINT arrives through the loop, so it must be dispatched before Take, or the show and
    // size steps would miss it.
    pump();
    EXPECT_SEQ(Take(), (s.expected));
  }
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(top, &swp));
  // Position 0,0 comes from the "no adjusting" step, which moves without any WM_ADJUSTWINDOWPOS.
  // Size 300x100 comes from the size step.
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{0, 0, 300, 100}));
  // The "hide" step left the window hidden, and the query reports that through SWP_HIDE.
  EXPECT_EQ(swp.fl & (SWP_SHOW | SWP_HIDE), static_cast<ULONG>(SWP_HIDE));

  // A window that changes the size it is offered gets that size.
  adjustTo.cx = 40;
  adjustTo.cy = 30;
  // The offer of 500x500 reaches the behaviour, which turns it into 40x30. The window rectangle
  // therefore runs from 0,0 to 40,30, even though the window is hidden.
  ASSERT_TRUE(WinSetWindowPos(top, 0, 0, 0, 500, 500, SWP_SIZE));
  RECTL r;
  ASSERT_TRUE(WinQueryWindowRect(top, &r));
  EXPECT_EQ((std::vector<LONG>{r.xLeft, r.yBottom, r.xRight, r.yTop}), (std::vector<LONG>{0, 0, 40, 30}));

  // WM_MOVE only for CS_MOVENOTIFY classes; WM_ENABLE when the state changes.
  HWND plain = make(HWND_DESKTOP, 0, 0, 10, 10, 0);
  // Discards the creation messages, so the table at the end lists only the move and the enable
  // changes.
  Take();
  // The move is not checked. Its point is that the expected sequence below holds no WM_MOVE for a
  // class without CS_MOVENOTIFY.
  WinSetWindowPos(plain, 0, 5, 5, 0, 0, SWP_MOVE | SWP_NOADJUST);
  EXPECT_TRUE(WinEnableWindow(plain, FALSE));
  // Disabling twice still returns TRUE. The second call changes no state, so the window gets
  // exactly one WM_ENABLE FALSE.
  EXPECT_TRUE(WinEnableWindow(plain, FALSE));
  EXPECT_FALSE(WinIsWindowEnabled(plain));
  EXPECT_TRUE(WinEnableWindow(plain, TRUE));
  EXPECT_TRUE(WinIsWindowEnabled(plain));
  EXPECT_SEQ(Take(), {S(plain, WM_ENABLE, FALSE, 0), S(plain, WM_ENABLE, TRUE, 0)});
  // A handle that names no window fails, and PMERR_INVALID_HWND is left as the last error for hab.
  EXPECT_FALSE(WinSetWindowPos(0x7fffffff, 0, 0, 0, 0, 0, SWP_SHOW));
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));
}

TEST_F(Geometry, VisibilityNeedsEveryAncestorAndObjectWindowsAreNeverVisible) {
  // The top window is created hidden, while its child is created with WS_VISIBLE. The child counts
  // as visible only once its parent is shown.
  HWND top = make(HWND_DESKTOP, 0, 0, 100, 100, 0);
  HWND child = make(top, 0, 0, 10, 10);
  HWND object = make(HWND_OBJECT, 0, 0, 10, 10);
  EXPECT_FALSE(WinIsWindowVisible(child)) << "its parent is hidden";
  WinShowWindow(top, TRUE);
  EXPECT_TRUE(WinIsWindowVisible(child));
  EXPECT_FALSE(WinIsWindowVisible(object));
  EXPECT_TRUE(WinIsWindowVisible(HWND_DESKTOP));
}

TEST_F(Geometry, ZOrderMovesWithSwpZorder) {
  // The parent is a child of HWND_OBJECT.
  HWND parent = make(HWND_OBJECT, 0, 0, 100, 100);
  HWND a = make(parent, 0, 0, 10, 10), b = make(parent, 0, 0, 10, 10), c = make(parent, 0, 0, 10, 10);
  auto order = [&] {
    std::vector<HWND> v;
    // Walks the siblings from the topmost down through QW_NEXT.
    for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) v.push_back(h);
    return v;
  };
  // Each make inserts at HWND_TOP, so the newest child comes first.
  ASSERT_EQ(order(), (std::vector<HWND>{c, b, a}));
  struct {
    HWND w, behind;
    std::vector<HWND> expected;
  } cases[] = {
      {c, HWND_BOTTOM, {b, a, c}},
      {c, HWND_TOP, {c, b, a}},
      {c, a, {b, a, c}},
      {a, b, {b, a, c}},  // already there
      {b, c, {a, c, b}},
  };
  // Each case starts from the order the previous one left. For example, placing c behind a turns
  // c,b,a into b,a,c, and placing b behind c then gives a,c,b.
  for (auto& k : cases) {
    ASSERT_TRUE(WinSetWindowPos(k.w, k.behind, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_EQ(order(), k.expected);
  }
  SWP swp;
  WinQueryWindowPos(b, &swp);
  // hwndInsertBehind names the sibling just above, or HWND_TOP for the first sibling.
  EXPECT_EQ(swp.hwndInsertBehind, c);
  WinQueryWindowPos(a, &swp);
  EXPECT_EQ(swp.hwndInsertBehind, static_cast<HWND>(HWND_TOP));
}

TEST_F(Geometry, WindowFromPointFindsTheTopmostVisibleWindowAndPointsMapBetweenWindows) {
  //  top (100,100 300x200)
  //    panel (10,10 200x100)        id 1
  //      button (20,20 50x30)      id 2, later disabled
  //    cover (150,50 100x100)      id 3, above panel (created later)
  //    hidden (0,0 300x200)        id 4, hidden, above all
  HWND top = make(HWND_DESKTOP, 100, 100, 300, 200);
  HWND panel = make(top, 10, 10, 200, 100, WS_VISIBLE, 1);
  HWND button = make(panel, 20, 20, 50, 30, WS_VISIBLE, 2);
  HWND cover = make(top, 150, 50, 100, 100, WS_VISIBLE, 3);
  // Window 4 is created last, so it lies above all its siblings. Because it is hidden, the hit
  // test passes through it.
  make(top, 0, 0, 300, 200, 0, 4);

  struct {
    HWND parent;
    POINTL p;
    BOOL children;
    HWND expected;
  } cases[] = {
      {top, {35, 35}, TRUE, button},      // through panel into its child
      {top, {35, 35}, FALSE, panel},      // children of the parent only
      {top, {175, 80}, TRUE, cover},      // cover lies above panel there
      {top, {5, 5}, TRUE, top},           // no child: the parent itself
      {top, {300, 10}, TRUE, 0},          // right edge is outside
      {HWND_DESKTOP, {135, 135}, TRUE, button},
      {HWND_DESKTOP, {1000, 700}, TRUE, WinQueryDesktopWindow(hab, 0)},
  };
  // Points are in the parent's coordinates. For example, 35,35 in top is 25,25 in panel, which
  // falls inside button at 20..70 by 20..50. At 175,80 both panel and cover hold the point, and
  // cover wins because it was created later. The width of 300 covers x 0..299, so x 300 finds
  // nothing. From the desktop, 135,135 is 35,35 in top.
  for (auto& c : cases) {
    // The call takes a pointer, so each case is given its own copy and the table's point stays as
    // written.
    POINTL p = c.p;
    EXPECT_EQ(WinWindowFromPoint(c.parent, &p, c.children), c.expected) << p.x << "," << p.y;
  }
  // A disabled window still covers what lies behind it; a hidden one does not.
  WinEnableWindow(button, FALSE);
  POINTL p{35, 35};
  EXPECT_EQ(WinWindowFromPoint(top, &p, TRUE), button);
  WinShowWindow(button, FALSE);
  EXPECT_EQ(WinWindowFromPoint(top, &p, TRUE), panel);

  POINTL pts[2] = {{0, 0}, {5, 7}};
  // The button's origin on the desktop is 100+10+20 on both axes, which gives 130,130. The point
  // 5,7 then maps to 135,137.
  ASSERT_TRUE(WinMapWindowPoints(button, HWND_DESKTOP, pts, 2));
  EXPECT_EQ((std::vector<LONG>{pts[0].x, pts[0].y, pts[1].x, pts[1].y}), (std::vector<LONG>{130, 130, 135, 137}));
  // pts[0] now holds 130,130 on the desktop. Cover's origin is 250,150, so the point maps to
  // -120,-20.
  ASSERT_TRUE(WinMapWindowPoints(HWND_DESKTOP, cover, pts, 1));
  EXPECT_EQ((std::vector<LONG>{pts[0].x, pts[0].y}), (std::vector<LONG>{-120, -20}));
}

TEST_F(Geometry, ActivationMovesBetweenTopLevelWindowsAndBringsTheFocus) {
  HWND a = make(HWND_DESKTOP, 0, 0, 50, 50);
  HWND b = make(HWND_DESKTOP, 0, 0, 50, 50);
  HWND inA = make(a, 0, 0, 10, 10);
  pump();
  // Discards the creation and paint messages, so the table holds activation alone.
  Take();
  ASSERT_TRUE(WinSetWindowPos(a, 0, 0, 0, 0, 0, SWP_ACTIVATE));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
  EXPECT_EQ(WinQueryWindow(WinQueryDesktopWindow(hab, 0), QW_TOP), a) << "brought to the top";
  ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, b));
  // In each WM_ACTIVATE, mp2 is the window itself. Activating b first deactivates a, then
  // activates b.
  EXPECT_SEQ(Take(), {S(a, WM_ACTIVATE, TRUE, a), S(a, WM_ACTIVATE, FALSE, a), S(b, WM_ACTIVATE, TRUE, b)});

  // The focus into a window of a activates a again.
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, inA));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
  // Giving the focus to a child of a deactivates b before a is activated, and only then does inA
  // get WM_SETFOCUS.
  EXPECT_SEQ(Take(), {S(b, WM_ACTIVATE, FALSE, b), S(a, WM_ACTIVATE, TRUE, a), S(inA, WM_SETFOCUS, 0, TRUE)});
  // Hiding the active window leaves none active.
  WinShowWindow(a, FALSE);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), 0u);
}

TEST_F(Geometry, StandardFramesHoldTheirControlsAndTheClientInsideTheBorder) {
  // border is the width in pixels the test expects for each style. titleRow says whether a title
  // bar takes a row at the top of the frame.
  struct {
    ULONG fcf;
    LONG border;
    bool titleRow;
    std::vector<ULONG> ids;
  } cases[] = {
      {FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_DLGBORDER, 3, true,
       {FID_SYSMENU, FID_TITLEBAR, FID_MINMAX, FID_CLIENT}},
      {FCF_TITLEBAR | FCF_SIZEBORDER, 4, true, {FID_TITLEBAR, FID_CLIENT}},
      {FCF_BORDER, 1, false, {FID_CLIENT}},
      {0, 0, false, {FID_CLIENT}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.fcf);
    ULONG fcf = c.fcf;
    HWND client = 0;
    // The frame is created hidden, with a client of class Rec and id 7.
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Rec", "Title", 0, 0, 7, &client);
    ASSERT_NE(frame, 0u);
    for (ULONG id : c.ids) EXPECT_NE(WinWindowFromID(frame, id), 0u) << std::hex << id;
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    ASSERT_TRUE(WinSetWindowPos(frame, 0, 0, 0, 300, 200, SWP_SIZE));
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(client, &swp));
    LONG title = c.titleRow ? WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) : 0;
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{c.border, c.border, 300 - 2 * c.border, 200 - 2 * c.border - title}));
    RECTL r{0, 0, 300, 200};
    // TRUE turns the frame rectangle into the client rectangle. The result must match the client's
    // real place.
    ASSERT_TRUE(WinCalcFrameRect(frame, &r, TRUE));
    EXPECT_EQ((std::vector<LONG>{r.xLeft, r.yBottom, r.xRight, r.yTop}),
              (std::vector<LONG>{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy}));
    // r holds the client rectangle here, and FALSE grows it back to the whole frame.
    ASSERT_TRUE(WinCalcFrameRect(frame, &r, FALSE));
    EXPECT_EQ((std::vector<LONG>{r.xLeft, r.yBottom, r.xRight, r.yTop}), (std::vector<LONG>{0, 0, 300, 200}));
    if (c.titleRow) {
      HWND bar = WinWindowFromID(frame, FID_TITLEBAR);
      ASSERT_TRUE(WinQueryWindowPos(bar, &swp));
      EXPECT_EQ(swp.y + swp.cy, 200 - c.border) << "the title row sits at the top";
    }
    // Destroying the frame lets the next case start with only its own frame.
    WinDestroyWindow(frame);
  }
}

TEST_F(Geometry, AFrameIsCentredWhenFirstShownAndItsSystemCommandsReachTheClient) {
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_DLGBORDER | FCF_ICON;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Rec", "Pellora Installation", 0, 0, 1, &client);
  ASSERT_NE(frame, 0u);
  RECTL want{0, 0, 372, 246};
  // FALSE turns the wanted client size of 372x246 into the frame size that holds it.
  ASSERT_TRUE(WinCalcFrameRect(frame, &want, FALSE));
  LONG cx = want.xRight - want.xLeft, cy = want.yTop - want.yBottom;
  ASSERT_TRUE(WinSetWindowPos(frame, 0, 0, 0, cx, cy, SWP_SIZE));
  RECTL rc;
  WinQueryWindowRect(client, &rc);
  // Sizing the frame to that result gives the client exactly the asked size, so the two directions
  // of WinCalcFrameRect agree with the layout.
  EXPECT_EQ((std::vector<LONG>{rc.xRight, rc.yTop}), (std::vector<LONG>{372, 246}));

  ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER));
  SWP swp;
  WinQueryWindowPos(frame, &swp);
  // The expected numbers take the screen as 1024 by 768 and centre the frame on the first show.
  EXPECT_EQ(swp.x, (1024 - cx) / 2);
  EXPECT_EQ(swp.y, (768 - cy) / 2);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client) << "the activated frame gives its client the focus";
  // Once shown it stays where it is moved.
  WinShowWindow(frame, FALSE);
  WinSetWindowPos(frame, 0, 5, 6, 0, 0, SWP_MOVE);
  // Shown a second time, the frame keeps the place it was moved to instead of being centred again.
  WinShowWindow(frame, TRUE);
  WinQueryWindowPos(frame, &swp);
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y}), (std::vector<LONG>{5, 6}));

  // The title is the frame's text.
  ASSERT_TRUE(WinSetWindowText(frame, "New title"));
  char text[32];
  WinQueryWindowText(frame, sizeof text, text);
  EXPECT_STREQ(text, "New title");

  // The icon.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_SETICON, MPFROMLONG(0x1234), nullptr)), static_cast<ULONG>(TRUE));
  // WM_QUERYICON returns the value stored by WM_SETICON.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYICON, nullptr, nullptr)), 0x1234u);

  // Close from the system menu (a double click) and from the client's own
  // system command: each becomes WM_CLOSE posted to the client.
  pump();
  // Discards earlier messages before the two close requests.
  Take();
  WinSendMsg(WinWindowFromID(frame, FID_SYSMENU), 0x0073 /* button 1 double click */, nullptr, nullptr);
  WinSendMsg(client, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
  pump();
  // Only the client's messages are taken. The client's own WM_SYSCOMMAND was sent, so it is logged
  // first. The two WM_CLOSE messages come through the loop, one for each request, and the system
  // menu's request shows no WM_SYSCOMMAND at the client.
  EXPECT_SEQ(Take(client), {S(client, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), 0), P(client, WM_CLOSE, 0, 0),
                            P(client, WM_CLOSE, 0, 0)});
  // The minimise button hides the frame; restoring shows it again.
  HWND minmax = WinWindowFromID(frame, FID_MINMAX);
  WinSendMsg(minmax, 0x0071, MPFROM2SHORT(5, 5), nullptr);
  WinSendMsg(minmax, 0x0072, MPFROM2SHORT(5, 5), nullptr);
  pump();
  // After the button messages are pumped, the frame is hidden and has WS_MINIMIZED in its style.
  EXPECT_FALSE(WinIsWindowVisible(frame));
  EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
  WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
  // SC_RESTORE sent straight to the frame shows it again without a pump.
  EXPECT_TRUE(WinIsWindowVisible(frame));
}

TEST_F(Geometry, SystemColoursComeFromOneTable) {
  EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOW, 0), 0xFFFFFF);
  EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0), 0x000000);
  EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0), 0xCCCCCC);
  // Both ends of the valid index range answer with a colour.
  EXPECT_GE(WinQuerySysColor(HWND_DESKTOP, SYSCLR_SHADOWHILITEBGND, 0), 0);
  EXPECT_GE(WinQuerySysColor(HWND_DESKTOP, SYSCLR_HELPHILITE, 0), 0);
  // One below the range, one above it, and index 0 each return -1 and leave
  // PMERR_PARAMETER_OUT_OF_RANGE.
  for (LONG bad : {SYSCLR_SHADOWHILITEBGND - 1, SYSCLR_HELPHILITE + 1, 0L}) {
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, bad, 0), -1) << bad;
    EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_PARAMETER_OUT_OF_RANGE));
  }
}

namespace {

// A visible standard frame at a known place, for another process to look at.
OS2TEST_CHILD(placedFrame) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "Client", WinDefWindowProc, 0, 0);
  ULONG fcf = FCF_TITLEBAR | FCF_DLGBORDER;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Client", "Elsewhere", 0, 0, 1, &client);
  // The frame is placed at 200,100, sized 300x200, shown and put on top in one call, before the
  // handles are published.
  WinSetWindowPos(frame, HWND_TOP, 200, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
  // Publishes the frame first and the client second under the name given in args. The parent test
  // reads them in that order.
  Publish(args.at(0), {frame, client});
  RunLoop(hab);
  return 0;
}

}  // namespace

TEST_F(Geometry, AnotherProcessSeesTheTreeItsPositionsAndHitsItsWindows) {
  pid_t pid;
  // Starts the child, fills in pid, and returns the handles the child published.
  auto h = startPublisher("placedFrame", pid);
  ASSERT_EQ(h.size(), 2u);
  HWND frame = static_cast<HWND>(h[0]), client = static_cast<HWND>(h[1]);
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{200, 100, 300, 200}));
  EXPECT_TRUE(WinIsWindowVisible(client));
  // The point 350,150 lies inside the frame at 200..500 by 100..300, below its title row and
  // within its border, so it hits the client.
  POINTL p{350, 150};
  EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &p, TRUE), client);
  // 300 is the frame's top, the 3 is its dialog border, and 5 more pixels put the point inside the
  // title bar.
  POINTL title{350, 100 + 200 - 3 - 5};
  EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &title, TRUE), WinWindowFromID(frame, FID_TITLEBAR));
  RECTL r{0, 0, 300, 200};
  ASSERT_TRUE(WinCalcFrameRect(frame, &r, TRUE));
  // The client's top is the frame height minus the border and the title bar height.
  EXPECT_EQ(r.yTop, 200 - 3 - WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
  // The posted WM_CLOSE ends the child's loop, and the child is expected to exit with 0.
  WinPostMsg(frame, WM_CLOSE, nullptr, nullptr);
  EXPECT_EQ(os2test::waitExit(pid), 0);
  p = POINTL{350, 150};
  // Once the process has gone, its windows are gone too, so the same point falls on the desktop
  // window.
  EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &p, TRUE), WinQueryDesktopWindow(hab, 0)) << "gone with its process";
}
