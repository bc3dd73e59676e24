// Multi-line edits: lines and positions, formats, the keys with Ctrl and
// Shift, MLN_CHANGE per edit, and word wrap to the control's width.
#include "ControlTest.h"

#include "pmgpi.h"

using namespace ctltest;

namespace {

class Mle : public ControlFixture {
 protected:
  // Returns the result as a signed LONG, so the -1 answers (no such line, no limit) compare as -1.
  static LONG send(HWND m, ULONG msg, LONG mp1 = 0, LONG mp2 = 0) {
    return static_cast<LONG>(LONGFROMMR(WinSendMsg(m, msg, MPFROMLONG(mp1), MPFROMLONG(mp2))));
  }
  static LONG anchor(HWND m) { return send(m, MLM_QUERYSEL, MLFQS_ANCHORSEL); }
  static LONG cursor(HWND m) { return send(m, MLM_QUERYSEL, MLFQS_CURSORSEL); }
  // The line of the last position: how the class library counts a text's lines.
  static LONG lastLine(HWND m) {
    send(m, MLM_FORMAT, MLFIE_NOTRANS);
    return send(m, MLM_LINEFROMCHAR, send(m, MLM_QUERYTEXTLENGTH));
  }
};

TEST_F(Mle, LinesOfATextWithAndWithoutAFinalLineEnd) {
  HWND m = make(WC_MLE, 0, 200, 100);
  struct Case {
    const char* text;
    LONG length, lastLine, lines;
  };
  const Case cases[] = {
      {"", 0, 0, 1},
      {"one", 3, 0, 1},
      {"one\r\ntwo\r\nthree", 13, 2, 3},
      {"one\r\ntwo\r\nthree\r\n", 14, 3, 4},
      {"a\n\nb", 4, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    send(m, MLM_FORMAT, MLFIE_CFTEXT);
    WinSetWindowText(m, c.text);
    EXPECT_EQ(lastLine(m), c.lastLine);
    EXPECT_EQ(send(m, MLM_QUERYTEXTLENGTH), c.length) << "a line end counts one";
    EXPECT_EQ(send(m, MLM_QUERYLINECOUNT), c.lines);
  }
  WinSetWindowText(m, "ab\ncde\nf");
  EXPECT_EQ(send(m, MLM_CHARFROMLINE, 1), 3);
  EXPECT_EQ(send(m, MLM_CHARFROMLINE, 5), -1);
  // Takes a position, not a line number. Position 4 lies inside "cde", which with its line end is
  // 4 long.
  EXPECT_EQ(send(m, MLM_QUERYLINELENGTH, 4), 4) << "cde and its line end";
  EXPECT_EQ(send(m, MLM_LINEFROMCHAR, 3), 1) << "a line's first position is on it";
  EXPECT_EQ(send(m, MLM_LINEFROMCHAR, 2), 0) << "the line end is on the line it ends";
}

TEST_F(Mle, TheFormatDecidesTheLineEndsThatGoOut) {
  HWND m = make(WC_MLE, 0, 200, 100, 1, "a\r\nb");
  EXPECT_EQ(text(m), "a\r\nb");
  // From position 0 with -1 (all): the CR LF pair is exported as two characters, 4 in total.
  EXPECT_EQ(send(m, MLM_QUERYFORMATTEXTLENGTH, 0, -1), 4);
  send(m, MLM_FORMAT, MLFIE_NOTRANS);
  EXPECT_EQ(text(m), "a\nb");
  EXPECT_EQ(send(m, MLM_QUERYFORMATTEXTLENGTH, 0, -1), 3);
  WinSetWindowText(m, "x\r\ny");
  EXPECT_EQ(send(m, MLM_QUERYTEXTLENGTH), 4) << "without translation a CR is a character";
  send(m, MLM_FORMAT, MLFIE_CFTEXT);
  // In MLFIE_CFTEXT, both a bare LF and CR LF end a line, giving three lines.
  WinSetWindowText(m, "1\n2\r\n3");
  EXPECT_EQ(send(m, MLM_QUERYLINECOUNT), 3);
  send(m, MLM_SETSEL, 0, 3);
  char buf[16] = {};
  // With no buffer the call returns the size needed. Positions 0 to 3 ("1", line end, "2") export
  // as "1\r\n2", which is 4 bytes.
  EXPECT_EQ(send(m, MLM_QUERYSELTEXT, static_cast<LONG>(0), 0), 4);
  WinSendMsg(m, MLM_QUERYSELTEXT, MPFROMP(buf), nullptr);
  EXPECT_STREQ(buf, "1\r\n2");
}

TEST_F(Mle, TheKeysWithCtrlAndShift) {
  // Lines of 8 characters and a line end (positions 0, 9, 18 ... start
  // them) in a control that shows five lines.
  std::string t;
  for (int i = 0; i < 12; ++i) t += "line " + std::to_string(100 + i) + (i < 11 ? "\n" : "");
  ASSERT_GT(lineHeight(), 0);
  // The height gives five visible lines plus 4 pixels; the control's id is 3.
  HWND m = make(WC_MLE, 0, 300, 5 * lineHeight() + 4, 3);
  send(m, MLM_FORMAT, MLFIE_NOTRANS);
  struct Step {
    const char* what;
    USHORT vk, fs;
    LONG anchor, cursor;
  };
  // Page Down moves five lines of 9 positions, from 0 to 45. Shift+Page Down then moves the cursor
  // to 90 while the anchor stays at 45.
  const Step steps[] = {
      {"End", VK_END, 0, 8, 8},
      {"Down keeps the column", VK_DOWN, 0, 17, 17},
      {"Home", VK_HOME, 0, 9, 9},
      {"Shift+End selects the rest of the line", VK_END, KC_SHIFT, 9, 17},
      {"Right ends the selection at its end", VK_RIGHT, 0, 17, 17},
      {"Ctrl+End", VK_END, KC_CTRL, 107, 107},
      {"Ctrl+Home", VK_HOME, KC_CTRL, 0, 0},
      {"Page Down goes down a page", VK_PAGEDOWN, 0, 45, 45},
      {"Shift+Page Down keeps the anchor", VK_PAGEDOWN, KC_SHIFT, 45, 90},
      {"Shift+Page Up comes back", VK_PAGEUP, KC_SHIFT, 45, 45},
      {"Shift+Ctrl+Home", VK_HOME, KC_SHIFT | KC_CTRL, 45, 0},
      {"Up on the first line goes to its start", VK_UP, 0, 0, 0},
  };
  WinSetWindowText(m, t.c_str());
  send(m, MLM_SETSEL, 0, 0);
  // Discards the notifications so far, so only those caused by the key presses are checked.
  take();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    press(m, s.vk, s.fs);
    EXPECT_EQ(anchor(m), s.anchor);
    EXPECT_EQ(cursor(m), s.cursor);
  }
  for (const Msg& got : take()) EXPECT_NE(got, Control(3, MLN_CHANGE, m)) << "moving changes no text";
  // MLFQS_MINMAXSEL packs the lower and upper selection ends into one ULONG, both 0 here.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYSEL, MPFROMLONG(MLFQS_MINMAXSEL), nullptr)), MAKEULONG(0, 0));
}

TEST_F(Mle, EachEditTellsTheOwnerAndReadOnlyRefusesTyping) {
  HWND m = make(WC_MLE, 0, 200, 100, 4);
  take();
  type(m, "ab");
  press(m, VK_NEWLINE);
  type(m, "c");
  press(m, VK_BACKSPACE);
  const Msg change = Control(4, MLN_CHANGE, m);
  // a, b, the new line, c, and the backspace are five edits, each giving one MLN_CHANGE.
  EXPECT_SEQ(take(), (std::vector<Msg>(5, change)));
  EXPECT_EQ(send(m, MLM_QUERYLINECOUNT), 2);
  EXPECT_TRUE(send(m, MLM_QUERYCHANGED));
  send(m, MLM_SETCHANGED, FALSE);
  // Returns the previous state, which was writable.
  EXPECT_EQ(send(m, MLM_SETREADONLY, TRUE), FALSE);
  type(m, "x");
  press(m, VK_DELETE);
  press(m, VK_HOME, KC_CTRL);
  EXPECT_EQ(cursor(m), 0) << "moving still works";
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(send(m, MLM_QUERYCHANGED));
  WinSendMsg(m, MLM_INSERT, MPFROMP(const_cast<char*>("top\r\n")), nullptr);
  EXPECT_EQ(text(m), "top\r\nab\r\n") << "inserting by message works on a read-only control";
  // Deleting 4 positions from 0 removes "top" and its line end, since a line end counts as one
  // position. The call returns the count.
  EXPECT_EQ(send(m, MLM_DELETE, 0, 4), 4);
  EXPECT_EQ(text(m), "ab\r\n");
  // The insert and the delete each notify once, even though the control is read-only.
  EXPECT_SEQ(take(), (std::vector<Msg>(2, change)));
}

// A read-only text leaves Enter and Tab to its dialog (the default button,
// the next tab stop); a writable one types them.
TEST_F(Mle, AReadOnlyTextLeavesEnterAndTabToTheDialog) {
  HWND m = make(WC_MLE, 0, 200, 100, 4);
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "writable");
    send(m, MLM_SETREADONLY, readOnly);
    for (USHORT vk : {VK_NEWLINE, VK_ENTER, VK_TAB})
      EXPECT_EQ(LONGFROMMR(press(m, vk)) != 0, !readOnly) << "key " << vk;
  }
  EXPECT_EQ(text(m), "\r\n\r\n\t");
}

TEST_F(Mle, TheTextLimitRefusesWhatDoesNotFit) {
  HWND m = make(WC_MLE, 0, 200, 100, 4, "abcdef");
  EXPECT_TRUE(send(m, MLM_SETTEXTLIMIT, 3)) << "the text is longer: refused";
  EXPECT_EQ(send(m, MLM_QUERYTEXTLIMIT), -1);
  // A limit of 8 is accepted, with the result FALSE, unlike the refused 3.
  EXPECT_FALSE(send(m, MLM_SETTEXTLIMIT, 8));
  send(m, MLM_SETSEL, 6, 6);
  take();
  // g and h fill the limit of 8. The i is refused, giving two MLN_CHANGE and then one
  // MLN_OVERFLOW.
  type(m, "ghi");
  EXPECT_EQ(text(m), "abcdefgh");
  const Msg change = Control(4, MLN_CHANGE, m);
  EXPECT_SEQ(take(), {change, change, Control(4, MLN_OVERFLOW, m)});
}

TEST_F(Mle, WordWrapBreaksAfterTheLastBlankThatFits) {
  const char* words = "the quick brown fox jumps over the lazy dog again and again";
  HWND m = make(WC_MLE, MLS_WORDWRAP, 120, 200, 5, words);
  LONG n = send(m, MLM_QUERYLINECOUNT);
  ASSERT_GT(n, 2) << "the text is wider than the control";
  // Ask the graphics engine how wide each line is; every line fits, and the
  // first word of the next one would not have.
  HDC dc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
  SIZEL page{0, 0};
  HPS ps = GpiCreatePS(hab, dc, &page, PU_PELS | GPIA_ASSOC);
  auto width = [ps](const std::string& s) {
    POINTL box[TXTBOX_COUNT]{};
    GpiQueryTextBox(ps, static_cast<LONG>(s.size()), const_cast<PCH>(s.c_str()), TXTBOX_COUNT, box);
    // The TXTBOX_CONCAT point's x is where a following character would start, which is the
    // string's advance width.
    return box[TXTBOX_CONCAT].x;
  };
  std::string all = words;
  RECTL r{};
  WinQueryWindowRect(m, &r);
  LONG room = r.xRight - 2 * 2;  // the text's margins
  for (LONG i = 0; i < n; ++i) {
    LONG from = send(m, MLM_CHARFROMLINE, i);
    LONG len = send(m, MLM_QUERYLINELENGTH, from);
    // The text has no line ends, so control positions index the original string directly.
    std::string line = all.substr(static_cast<size_t>(from), static_cast<size_t>(len));
    SCOPED_TRACE(line);
    ASSERT_FALSE(line.empty());
    // Trailing blanks are dropped, since a blank at the break need not fit.
    EXPECT_LE(width(line.substr(0, line.find_last_not_of(' ') + 1)), room);
    if (i + 1 < n) {
      EXPECT_EQ(line.back(), ' ') << "broken after a blank";
      std::string next = all.substr(static_cast<size_t>(from + len));
      // The line plus the next line's first word would exceed the room, so the break could not
      // have come later.
      EXPECT_GT(width(line + next.substr(0, next.find(' '))), room);
    }
  }
  send(m, MLM_SETWRAP, FALSE);
  // Without wrap, the text has no line ends and so becomes a single line.
  EXPECT_EQ(send(m, MLM_QUERYLINECOUNT), 1);
  GpiDestroyPS(ps);
  DevCloseDC(dc);
}

}  // namespace
