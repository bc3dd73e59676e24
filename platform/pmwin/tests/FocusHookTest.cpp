// The system-wide focus and the help hook raised by WM_HELP.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "MessageSequence.h"

using namespace pmtest;
using namespace msgseq;
using os2test::spawnChild;
using os2test::waitExit;

namespace {

// Runs in a child process: it reads the window handle from its first argument and exits with 0
// only if the focus change succeeds.
OS2TEST_CHILD(focuser) {
  WinInitialize(0);
  return WinSetFocus(HWND_DESKTOP, std::stoul(args.at(0))) ? 0 : 1;
}

// One record per hook call. hook is 1 or 2 and tells which hook ran, and tid shows which thread
// ran it.
struct HookCall {
  int hook;
  HAB hab;
  ULONG mode, topic, subtopic;
  long tid;
};
// Shared by both hooks and cleared by the test between phases.
std::vector<HookCall> calls;
// Decides whether SecondHook ends the chain: TRUE stops it, FALSE lets FirstHook run next.
BOOL secondAnswers = TRUE;

// Always returns FALSE, so the chain goes on past it.
BOOL EXPENTRY FirstHook(HAB hab, ULONG mode, ULONG topic, ULONG sub, PRECTL) {
  calls.push_back({1, hab, mode, topic, sub, ::syscall(SYS_gettid)});
  return FALSE;
}
BOOL EXPENTRY SecondHook(HAB hab, ULONG mode, ULONG topic, ULONG sub, PRECTL) {
  calls.push_back({2, hab, mode, topic, sub, ::syscall(SYS_gettid)});
  return secondAnswers;
}
// Converts through a plain function pointer type, because WinSetHook takes a PFN whatever the
// hook's signature.
PFN AsPfn(PFNHELPHOOK h) { return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(h)); }

// Posts a window-mode WM_HELP with topic 1001, then sends a menu-mode one with topic 20 and
// subtopic 3. The exit code reflects only the post.
OS2TEST_CHILD(helper) {
  HWND target = std::stoul(args.at(0));
  WinInitialize(0);
  bool ok = WinPostMsg(target, WM_HELP, MPFROM2SHORT(1001, 0xFFFF), MPFROMLONG(HLPM_WINDOW));
  WinSendMsg(target, WM_HELP, MPFROM2SHORT(20, 3), MPFROMLONG(HLPM_MENU));
  return ok ? 0 : 1;
}

class FocusAndHooks : public SequenceFixture {
 protected:
  using SequenceFixture::make;
  // Registers the class and creates a zero-size top-level window with no style. The using line
  // keeps the base class's make overloads visible beside this one.
  HWND make(PCSZ cls, PFNWP proc) {
    WinRegisterClass(hab, cls, proc, 0, 0);
    return WinCreateWindow(HWND_DESKTOP, cls, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
  }
};

}  // namespace

TEST_F(FocusAndHooks, FocusIsOneWindowForTheWholeSystem) {
  Watched() = {WM_SETFOCUS};
  HWND a = make("Focus", Recorder);
  HWND b = make("Focus", Recorder);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), 0u);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, b));
  // The window losing focus is 0 in mp1, and TRUE in mp2 marks the window that gains it.
  EXPECT_SEQ(Log(), {S(b, WM_SETFOCUS, 0, TRUE)}) << "own window: told at once";

  // The child gets a's handle as a decimal string and moves the focus to a in its own process.
  pid_t child = spawnChild("focuser", {std::to_string(a)});
  EXPECT_EQ(waitExit(child), 0);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a);
  // Another process's change reaches this one's windows through their queue.
  ASSERT_TRUE(pumpUntil([] { return Log().size() >= 3; }));
  // The change made by the child arrives as posted messages: b is told it lost the focus to a,
  // then a is told it gained it from b.
  EXPECT_SEQ(Log(), {S(b, WM_SETFOCUS, 0, TRUE), P(b, WM_SETFOCUS, a, FALSE), P(a, WM_SETFOCUS, b, TRUE)});

  WinDestroyWindow(b);
  // A destroyed window cannot take the focus; the call fails and leaves a focused.
  EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, b));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a) << "a failed change keeps the focus";
  WinDestroyWindow(a);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), 0u);

  // There are three lines: the test's call for b, the child's call for a carrying the child's pid,
  // and the failed call for the destroyed b with ok 0.
  auto lines = trace("WinSetFocus");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["hwnd"], Hex(b));
  EXPECT_EQ(lines[0]["previous"], "0x0");
  EXPECT_EQ(lines[1]["pid"], std::to_string(child));
  EXPECT_EQ(lines[1]["hwnd"], Hex(a));
  EXPECT_EQ(lines[1]["previous"], Hex(b));
  EXPECT_EQ(lines[1]["ok"], "1");
  EXPECT_EQ(lines[2]["ok"], "0");
}

// A window that hides or is disabled while it or a window inside it has the
// focus gives it up: to its top-level window's first tab stop left, else to
// that window, else to that window's owner, else to nobody; keys never go on
// to a window nobody can use.
TEST_F(FocusAndHooks, HidingOrDisablingTheFocusWindowOrItsParentGivesTheFocusUp) {
  enum Act { Hide, Disable };
  enum Who { Main, Dlg, Panel, Control, Sibling };
  struct Case {
    const char* name;
    Who focus;
    bool mainDisabled;  // the owner can take no input
    Act act;
    Who target;
    int want;  // a Who, or -1 for nobody
  } cases[] = {
      {"the control hides: the first tab stop left", Control, false, Hide, Control, Sibling},
      {"its parent hides: no tab stop left, the top-level window", Control, false, Hide, Panel, Dlg},
      {"the control is disabled", Control, false, Disable, Control, Sibling},
      {"its parent is disabled", Control, false, Disable, Panel, Dlg},
      {"its top-level window hides", Control, false, Hide, Dlg, Main},
      {"its top-level window is disabled", Control, false, Disable, Dlg, Main},
      {"the top-level window itself hides", Dlg, false, Hide, Dlg, Main},
      {"an owner that takes no input", Control, true, Hide, Dlg, -1},
      {"a window beside the focus hides", Control, false, Hide, Sibling, Control},
      {"a window beside the focus is disabled", Control, false, Disable, Sibling, Control},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The windows are stored in the order of Who, so w[c.focus] and w[c.want] pick them by enum
    // value. The two controls inside the panel are visible tab stops, and the panel is created
    // without WS_VISIBLE.
    HWND main = make(0, WS_VISIBLE, 0, "Main");
    HWND dlg = make(0, WS_VISIBLE, 0, "Dialog", main);
    HWND panel = make(dlg);
    HWND w[] = {main, dlg, panel, make(panel, WS_VISIBLE | WS_TABSTOP), make(panel, WS_VISIBLE | WS_TABSTOP)};
    // Main is disabled before the focus is set, so the case tests a handover to an owner that can
    // take no input.
    if (c.mainDisabled) WinEnableWindow(main, FALSE);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, w[c.focus]));
    // Only WM_SETFOCUS is watched, and the log is cleared, so the log holds just what the hide or
    // disable caused.
    Watched() = {WM_SETFOCUS};
    Log().clear();
    if (c.act == Hide)
      ASSERT_TRUE(WinShowWindow(w[c.target], FALSE));
    else
      ASSERT_TRUE(WinEnableWindow(w[c.target], FALSE));
    HWND want = c.want < 0 ? 0 : w[c.want];
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), want);
    // For example, when the control hides, the control is told it lost the focus to the sibling,
    // and the sibling is told it gained it from the control.
    if (want != w[c.focus]) {
      // Both are told, as for WinSetFocus.
      std::vector<Entry> told = {S(w[c.focus], WM_SETFOCUS, want, FALSE)};
      if (want) told.push_back(S(want, WM_SETFOCUS, w[c.focus], TRUE));
      EXPECT_TRUE(SameSequence(Log(), told));
    } else {
      // When the focus stays, as when the sibling hides, no WM_SETFOCUS may be sent at all.
      EXPECT_TRUE(Log().empty());
    }
    // Destroying the dialog and then main removes each case's windows before the next case.
    for (HWND h : {dlg, main}) WinDestroyWindow(h);
  }
  // Only the ASSERT call in each case writes a line; the focus moves caused by hiding or disabling
  // write none.
  EXPECT_EQ(trace("WinSetFocus").size(), sizeof cases / sizeof cases[0]) << "only the test's own calls have a line";
}

TEST_F(FocusAndHooks, WmHelpRaisesTheQueuesHelpHooksNewestFirstUntilOneSaysTrue) {
  Watched() = {WM_HELP};
  HWND w = make("HelpTarget", Recorder);
  // Both hooks go on this thread's queue. SecondHook is set later, so it is the newest and runs
  // first.
  ASSERT_TRUE(WinSetHook(hab, HMQ_CURRENT, HK_HELP, AsPfn(FirstHook), 0));
  ASSERT_TRUE(WinSetHook(hab, hmq, HK_HELP, AsPfn(SecondHook), 0));

  WinSendMsg(w, WM_HELP, MPFROM2SHORT(5, 6), MPFROMLONG(HLPM_FRAME));
  ASSERT_EQ(calls.size(), 1u) << "the newest hook said TRUE: the chain ends";
  EXPECT_EQ(calls[0].hook, 2);
  EXPECT_EQ(calls[0].hab, hab);
  EXPECT_EQ(calls[0].mode, static_cast<ULONG>(HLPM_FRAME));
  EXPECT_EQ(calls[0].topic, 5u);
  EXPECT_EQ(calls[0].subtopic, 6u);
  // The hooks run in addition to the window procedure, which still receives WM_HELP.
  EXPECT_SEQ(Take(), {S(w, WM_HELP, MPFROM2SHORT(5, 6), HLPM_FRAME)}) << "the window procedure gets WM_HELP too";

  // From another process, posted and sent: both run on this thread.
  Describe() = [](HWND, ULONG, MPARAM, MPARAM) {
    // Entries are labelled only when the message was sent from another process.
    bool other = pmwinlayer::CurrentDelivery() == pmwinlayer::Delivery::kSentFromOther;
    return std::string(other ? "from another process" : "");
  };
  // SecondHook now answers FALSE, so each WM_HELP runs both hooks, 2 then 1, and the child's two
  // messages give four calls.
  secondAnswers = FALSE;
  calls.clear();
  pid_t child = spawnChild("helper", {std::to_string(w)});
  ASSERT_TRUE(PumpUntil(hab, [] { return calls.size() >= 4; }));
  EXPECT_EQ(waitExit(child), 0);
  ASSERT_EQ(calls.size(), 4u);
  // Calls 0 and 1, then 2 and 3, each belong to one message, so each pair shares its topic.
  for (size_t i = 0; i < 4; i += 2) {
    EXPECT_EQ(calls[i].hook, 2);
    EXPECT_EQ(calls[i + 1].hook, 1);
    EXPECT_EQ(calls[i].topic, calls[i + 1].topic);
  }
  for (auto& c : calls) {
    // Both messages from the child run the hooks on this test's thread.
    EXPECT_EQ(c.tid, ::syscall(SYS_gettid));
    if (c.topic == 1001) {
      EXPECT_EQ(c.mode, static_cast<ULONG>(HLPM_WINDOW));
      EXPECT_EQ(c.subtopic, 0xFFFFu);
    } else {
      EXPECT_EQ(c.topic, 20u);
      EXPECT_EQ(c.mode, static_cast<ULONG>(HLPM_MENU));
      EXPECT_EQ(c.subtopic, 3u);
    }
  }
  // The procedure got both, each as it came; the send may overtake the post.
  auto both = Take();
  // The stable sort puts the posted entry first and keeps the rest in order, so the check holds
  // whichever message arrived first.
  std::stable_sort(both.begin(), both.end(),
                   [](const Entry& x, const Entry& y) { return (x.flags & kPostedMsg) > (y.flags & kPostedMsg); });
  EXPECT_SEQ(both, {P(w, WM_HELP, MPFROM2SHORT(1001, 0xFFFF), HLPM_WINDOW),
                    S(w, WM_HELP, MPFROM2SHORT(20, 3), HLPM_MENU).with("from another process")});

  // Releasing SecondHook once succeeds; releasing it a second time fails with PMERR_HOOK_NOT_SET.
  ASSERT_TRUE(WinReleaseHook(hab, HMQ_CURRENT, HK_HELP, AsPfn(SecondHook), 0));
  EXPECT_FALSE(WinReleaseHook(hab, HMQ_CURRENT, HK_HELP, AsPfn(SecondHook), 0));
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_HOOK_NOT_SET));
  calls.clear();
  // Only FirstHook is left to run, and it answers FALSE.
  WinPostMsg(w, WM_HELP, MPFROM2SHORT(9, 0xFFFF), MPFROMLONG(HLPM_WINDOW));
  PumpUntil(hab, [] { return !calls.empty(); });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].hook, 1);
  EXPECT_SEQ(Take(), {P(w, WM_HELP, MPFROM2SHORT(9, 0xFFFF), HLPM_WINDOW)});

  // Hook type 4 is refused and the error is PMERR_PARAMETER_OUT_OF_RANGE.
  EXPECT_FALSE(WinSetHook(hab, HMQ_CURRENT, 4, AsPfn(FirstHook), 0)) << "journal hooks are not kept";
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_PARAMETER_OUT_OF_RANGE));
  EXPECT_FALSE(WinReleaseHook(hab, HMQ_CURRENT, HK_INPUT, AsPfn(FirstHook), 0))
      << "a help hook is not an input hook";

  // There is one line per WM_HELP: the first send, whose one hook answered 1, the child's two
  // messages, which ran two hooks that answered 0, and the last post, with one hook and topic 9.
  auto lines = trace("HelpHook");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["hwnd"], Hex(w));
  EXPECT_EQ(lines[0]["mode"], "0xffff");
  EXPECT_EQ(lines[0]["topic"], "5");
  EXPECT_EQ(lines[0]["subtopic"], "6");
  EXPECT_EQ(lines[0]["hooks"], "1");
  EXPECT_EQ(lines[0]["answer"], "1");
  EXPECT_EQ(lines[1]["hooks"], "2");
  EXPECT_EQ(lines[1]["answer"], "0");
  EXPECT_EQ(lines[3]["topic"], "9");
  EXPECT_EQ(lines[3]["hooks"], "1");
}

namespace {

// The same conversion as AsPfn, for hooks of any signature.
template <typename F>
PFN AnyPfn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

// The hooks write what they see into the message log, beside what the
// window procedure gets.
BOOL EXPENTRY SwallowOdd(HAB, PQMSG q, ULONG fs) {
  // The hook is also called when a message is only peeked, so the fs value labels the entry. An
  // odd mp1 returns TRUE, which swallows the message: 1 and 3 never reach the procedure, and 2
  // does.
  const char* what = fs == PM_REMOVE ? "input hook, removed" : "input hook, peek";
  Log().push_back(E(q->hwnd, q->msg, q->mp1, q->mp2).with(what));
  return (LONGFROMMP(q->mp1) & 1) ? TRUE : FALSE;
}
// interTask tells apart sends from this task and sends from another one.
VOID EXPENTRY SeeSend(HAB, PSMHSTRUCT s, BOOL interTask) {
  Log().push_back(E(s->hwnd, s->msg, s->mp1, s->mp2).with(interTask ? "send hook, other" : "send hook, same"));
}

}  // namespace

TEST_F(FocusAndHooks, InputHooksSeeWhatTheLoopTakesAndSendHooksSeeSends) {
  Watched() = {WM_USER};
  Describe() = [](HWND, ULONG, MPARAM, MPARAM) { return std::string("procedure"); };
  HWND w = make("Numbers", Recorder);
  ASSERT_TRUE(WinSetHook(hab, HMQ_CURRENT, HK_INPUT, AnyPfn(SwallowOdd), 0));
  ASSERT_TRUE(WinSetHook(hab, HMQ_CURRENT, HK_SENDMSG, AnyPfn(SeeSend), 0));
  // The send to 7 is handled at once, with the send hook logging before the procedure, and before
  // the loop below takes the three posts.
  for (int i = 1; i <= 3; ++i) WinPostMsg(w, WM_USER, MPFROMLONG(i), nullptr);
  WinSendMsg(w, WM_USER, MPFROMLONG(7), nullptr);
  QMSG q;
  while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
  EXPECT_SEQ(Take(), {E(w, WM_USER, 7, 0).with("send hook, same"), S(w, WM_USER, 7, 0).with("procedure"),
                      E(w, WM_USER, 1, 0).with("input hook, removed"), E(w, WM_USER, 2, 0).with("input hook, removed"),
                      P(w, WM_USER, 2, 0).with("procedure"), E(w, WM_USER, 3, 0).with("input hook, removed")})
      << "odd numbers are swallowed by the input hook";

  // With the input hook gone, the next post reaches the procedure with no hook entry before it.
  ASSERT_TRUE(WinReleaseHook(hab, HMQ_CURRENT, HK_INPUT, AnyPfn(SwallowOdd), 0));
  WinPostMsg(w, WM_USER, MPFROMLONG(5), nullptr);
  while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
  EXPECT_SEQ(Take(), {P(w, WM_USER, 5, 0).with("procedure")});
}
