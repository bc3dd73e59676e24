// Message sequences for the window manager's tests. Windows of the
// recording procedure log the messages a test watches, in the order they
// arrive: the window, the message, whether it was sent or posted (the
// layer's CurrentDelivery), both parameters and, for a parameter that points
// at something, what the test's describer makes of it. A test compares the
// log with a table in one call; the first difference fails with both lists
// printed. A window can be given a behaviour (a handler that answers some
// messages); everything else goes to the default procedure.
#ifndef MESSAGESEQUENCE_H
#define MESSAGESEQUENCE_H

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "PmTest.h"
#include "pmwinlayer.h"

namespace msgseq {

// An entry's flags. A recorded entry has kSentMsg or kPostedMsg and both
// parameters; an expected one says what of it is compared.
enum : unsigned {
  kSentMsg = 1,
  kPostedMsg = 2,
  kMp1 = 4,       // mp1 is compared
  kMp2 = 8,       // mp2 is compared
  kOptional = 16  // may be missing from the log
};

struct Entry {
  HWND hwnd = 0;  // 0 in an expectation: any window
  ULONG msg = 0;
  unsigned flags = 0;
  ULONG mp1 = 0;
  ULONG mp2 = 0;
  std::string data;  // compared when the expectation has one

  Entry& optional() {
    flags |= kOptional;
    return *this;
  }
  Entry& with(std::string d) {
    data = std::move(d);
    return *this;
  }
};

// A parameter of an expectation: a message parameter, a window or a number,
// converted implicitly so that tables write parameters as the calls do.
struct Param {
  ULONG v;
  Param(MPARAM mp) : v(LONGFROMMP(mp)) {}
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  Param(T n) : v(static_cast<ULONG>(n)) {}
};

inline Entry Make(HWND hwnd, ULONG msg, unsigned how, std::optional<ULONG> mp1, std::optional<ULONG> mp2) {
  Entry e{hwnd, msg, how, mp1.value_or(0), mp2.value_or(0), {}};
  if (mp1) e.flags |= kMp1;
  if (mp2) e.flags |= kMp2;
  return e;
}
// Sent, posted, or either; with the parameters compared, or without them.
inline Entry S(HWND hwnd, ULONG msg) { return Make(hwnd, msg, kSentMsg, {}, {}); }
inline Entry S(HWND hwnd, ULONG msg, Param mp1, Param mp2) { return Make(hwnd, msg, kSentMsg, mp1.v, mp2.v); }
inline Entry P(HWND hwnd, ULONG msg) { return Make(hwnd, msg, kPostedMsg, {}, {}); }
inline Entry P(HWND hwnd, ULONG msg, Param mp1, Param mp2) { return Make(hwnd, msg, kPostedMsg, mp1.v, mp2.v); }
inline Entry E(HWND hwnd, ULONG msg, Param mp1 = 0u, Param mp2 = 0u) { return Make(hwnd, msg, 0, mp1.v, mp2.v); }
inline uintptr_t U(MPARAM mp) { return reinterpret_cast<uintptr_t>(mp); }

inline const char* MsgName(ULONG msg) {
  static const std::map<ULONG, const char*> names = {
      {WM_CREATE, "WM_CREATE"},       {WM_DESTROY, "WM_DESTROY"},     {WM_ENABLE, "WM_ENABLE"},
      {WM_SHOW, "WM_SHOW"},           {WM_MOVE, "WM_MOVE"},           {WM_SIZE, "WM_SIZE"},
      {WM_ADJUSTWINDOWPOS, "WM_ADJUSTWINDOWPOS"},                     {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},   {WM_COMMAND, "WM_COMMAND"},     {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
      {WM_HELP, "WM_HELP"},           {WM_PAINT, "WM_PAINT"},         {WM_TIMER, "WM_TIMER"},
      {WM_CLOSE, "WM_CLOSE"},         {WM_CONTROL, "WM_CONTROL"},     {WM_VSCROLL, "WM_VSCROLL"},
      {WM_HSCROLL, "WM_HSCROLL"},     {WM_MEASUREITEM, "WM_MEASUREITEM"}, {WM_DRAWITEM, "WM_DRAWITEM"},
      {WM_CHAR, "WM_CHAR"},           {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_BUTTON1DOWN, "WM_BUTTON1DOWN"},
      {WM_BUTTON1UP, "WM_BUTTON1UP"}, {WM_BUTTON1DBLCLK, "WM_BUTTON1DBLCLK"},
      {WM_BUTTON2DOWN, "WM_BUTTON2DOWN"}, {WM_BUTTON2UP, "WM_BUTTON2UP"},
      {WM_BUTTON3DOWN, "WM_BUTTON3DOWN"}, {WM_BUTTON3UP, "WM_BUTTON3UP"},
      {0x0120, "BM_CLICK"}};
  auto it = names.find(msg);
  return it == names.end() ? nullptr : it->second;
}

inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
  char b[200];
  const char* name = MsgName(e.msg);
  std::string what = name ? name : (e.msg >= WM_USER ? "WM_USER+" + std::to_string(e.msg - WM_USER) : "msg");
  const char* how = (e.flags & kSentMsg) ? "sent" : (e.flags & kPostedMsg) ? "posted" : "sent or posted";
  auto param = [](bool given, ULONG v) {
    char p[16];
    std::snprintf(p, sizeof p, "0x%lx", static_cast<unsigned long>(v));
    return given ? std::string(p) : std::string("*");
  };
  std::snprintf(b, sizeof b, "{%s %s (0x%lx) %s mp1=%s mp2=%s", e.hwnd ? pmtest::Hex(e.hwnd).c_str() : "any window",
                what.c_str(), static_cast<unsigned long>(e.msg), how, param(e.flags & kMp1, e.mp1).c_str(),
                param(e.flags & kMp2, e.mp2).c_str());
  os << b;
  if (!e.data.empty()) os << " \"" << e.data << "\"";
  if (e.flags & kOptional) os << " optional";
  return os << "}";
}

// Whether a recorded entry is what an expectation asks for.
inline bool Matches(const Entry& want, const Entry& got) {
  unsigned how = want.flags & (kSentMsg | kPostedMsg);
  return want.msg == got.msg && (!want.hwnd || want.hwnd == got.hwnd) && (!how || how == (got.flags & how)) &&
         (!(want.flags & kMp1) || want.mp1 == got.mp1) && (!(want.flags & kMp2) || want.mp2 == got.mp2) &&
         (want.data.empty() || want.data == got.data);
}

// One of the two an expectation, the other recorded (for counting and
// single checks; whole logs are compared with EXPECT_SEQ).
inline bool operator==(const Entry& a, const Entry& b) { return Matches(a, b) || Matches(b, a); }

// A list with its place marked; a long one only near the place.
inline void PrintAround(std::ostream& os, const std::vector<Entry>& list, size_t at) {
  constexpr size_t kNear = 10;
  size_t from = at > kNear ? at - kNear : 0, to = std::min(list.size(), at + kNear + 1);
  if (from > 0) os << "\n   ... " << from << " before";
  for (size_t i = from; i < to; ++i) os << "\n " << (i == at ? "> " : "  ") << i << " " << list[i];
  if (to < list.size()) os << "\n   ... " << list.size() - to << " after";
}

// Walks both lists: an entry matches the next recorded one, or is skipped
// when optional. The first difference fails with both lists printed, the
// place marked in each.
inline ::testing::AssertionResult SameSequence(const std::vector<Entry>& got, const std::vector<Entry>& want) {
  size_t g = 0, w = 0;
  for (;;) {
    bool moreWant = w < want.size(), moreGot = g < got.size();
    if (!moreWant && !moreGot) return ::testing::AssertionSuccess();
    if (moreWant && moreGot && Matches(want[w], got[g])) {
      ++w, ++g;
      continue;
    }
    if (moreWant && (want[w].flags & kOptional)) {
      ++w;
      continue;
    }
    std::ostringstream os;
    if (!moreWant)
      os << "more messages than expected, from recorded " << g << ": " << got[g];
    else if (!moreGot)
      os << "expected " << w << " " << want[w] << " is missing";
    else
      os << "expected " << w << " " << want[w] << "\n  but recorded " << g << " is " << got[g];
    os << "\nexpected:";
    PrintAround(os, want, w);
    os << "\nrecorded:";
    PrintAround(os, got, g);
    return ::testing::AssertionFailure() << os.str();
  }
}

// EXPECT_SEQ(recorded, expected...): the expected list may be a braced table.
#define EXPECT_SEQ(got, ...) EXPECT_TRUE(::msgseq::SameSequence((got), std::vector<::msgseq::Entry> __VA_ARGS__))

using Behaviour = std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT&)>;
// What a test records beside the parameters (what a pointer points at, the
// window's state); "" for nothing.
using Describer = std::function<std::string(HWND, ULONG, MPARAM, MPARAM)>;

// The log and the settings of the recording windows (one test at a time).
inline std::vector<Entry>& Log() {
  static std::vector<Entry> log;
  return log;
}
inline const std::set<ULONG>& InputMessages() {
  static const std::set<ULONG> input = {
      WM_ACTIVATE,    WM_SETFOCUS,      WM_COMMAND,     WM_TIMER,     WM_CHAR,          WM_ENABLE,
      WM_MOUSEMOVE,   WM_BUTTON1DOWN,   WM_BUTTON1UP,   WM_BUTTON1DBLCLK, WM_BUTTON2DOWN, WM_BUTTON2UP,
      WM_BUTTON2DBLCLK, WM_BUTTON3DOWN, WM_BUTTON3UP,   WM_BUTTON3DBLCLK, 0x0120 /* BM_CLICK */};
  return input;
}
// The messages recorded; WatchAll() records every one.
inline std::set<ULONG>& Watched() {
  static std::set<ULONG> watched = InputMessages();
  return watched;
}
inline bool& WatchAll() {
  static bool all = false;
  return all;
}
// By window; the one of window 0 serves every window without its own.
inline std::map<HWND, Behaviour>& Behaviours() {
  static std::map<HWND, Behaviour> b;
  return b;
}
inline Describer& Describe() {
  static Describer d;
  return d;
}

// Logs a message as it reaches the calling window procedure.
inline void Record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::string data = {}) {
  unsigned how = pmwinlayer::CurrentDelivery() == pmwinlayer::Delivery::kPosted ? kPostedMsg : kSentMsg;
  if (data.empty() && Describe()) data = Describe()(hwnd, msg, mp1, mp2);
  Log().push_back({hwnd, msg, how | kMp1 | kMp2, LONGFROMMP(mp1), LONGFROMMP(mp2), std::move(data)});
}

inline MRESULT EXPENTRY Recorder(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (WatchAll() || Watched().count(msg)) Record(hwnd, msg, mp1, mp2);
  auto it = Behaviours().find(hwnd);
  if (it == Behaviours().end()) it = Behaviours().find(0);
  MRESULT r = nullptr;
  if (it != Behaviours().end() && it->second(hwnd, msg, mp1, mp2, r)) return r;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The recorded messages of one kind, to compare with a table.
inline std::vector<Entry> Only(ULONG msg) {
  std::vector<Entry> out;
  for (auto& e : Log())
    if (e.msg == msg) out.push_back(e);
  return out;
}
// The log so far (of one window, or all with 0), and a fresh log.
inline std::vector<Entry> Take(HWND only = 0) {
  std::vector<Entry> out;
  for (auto& e : Log())
    if (!only || e.hwnd == only) out.push_back(e);
  Log().clear();
  return out;
}

// Each test starts with an empty log, the input messages watched, no
// behaviours and no describer; "Recorder" is the recording class.
class SequenceFixture : public pmtest::PmFixture {
 protected:
  void SetUp() override {
    PmFixture::SetUp();
    Log().clear();
    Watched() = InputMessages();
    WatchAll() = false;
    Behaviours().clear();
    Describe() = nullptr;
    WinRegisterClass(hab, "Recorder", Recorder, 0, 0);
  }
  // A recording window; parent 0 makes a top-level window. Children go
  // below their older siblings, so z-order is creation order.
  HWND make(HWND parent, ULONG style = WS_VISIBLE, ULONG id = 0, PCSZ text = "", HWND owner = 0) {
    return WinCreateWindow(parent ? parent : HWND_DESKTOP, "Recorder", text, style, 0, 0, 100, 100,
                           owner ? owner : parent, HWND_BOTTOM, id, nullptr, nullptr);
  }
  // A recording window at a place in its parent.
  HWND makeAt(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE) {
    return WinCreateWindow(parent ? parent : HWND_DESKTOP, "Recorder", "", style, x, y, cx, cy,
                           parent, HWND_BOTTOM, 0, nullptr, nullptr);
  }
  // Dispatches until `pred` holds (false after the time-out).
  bool pumpUntil(const std::function<bool()>& pred) { return pmtest::PumpUntil(hab, pred); }
  // Dispatches everything that is waiting, including input waiting to be
  // routed and WM_PAINT (bounded, should painting never settle).
  void drain() {
    QMSG q;
    for (int guard = 0; guard < 1000 && WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE); ++guard) WinDispatchMsg(hab, &q);
  }
};

}  // namespace msgseq

#endif
