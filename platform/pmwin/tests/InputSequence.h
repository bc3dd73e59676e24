// Message sequences for the input, timer and dialog tests: windows of one
// recording class log the messages a test cares about, in the order they
// arrive, and the test compares the log with a table. A window can be
// given a behaviour (a handler that answers some messages); everything else
// goes to the default procedure.
#ifndef INPUTSEQUENCE_H
#define INPUTSEQUENCE_H

#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "PmTest.h"

namespace inputseq {

struct Entry {
  HWND hwnd;
  ULONG msg;
  uintptr_t mp1;
  uintptr_t mp2;
  bool operator==(const Entry& o) const {
    return hwnd == o.hwnd && msg == o.msg && mp1 == o.mp1 && mp2 == o.mp2;
  }
};

inline const char* MsgName(ULONG msg) {
  static const std::map<ULONG, const char*> names = {
      {WM_ENABLE, "WM_ENABLE"},         {WM_SHOW, "WM_SHOW"},
      {WM_ACTIVATE, "WM_ACTIVATE"},     {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_COMMAND, "WM_COMMAND"},       {WM_TIMER, "WM_TIMER"},
      {WM_CHAR, "WM_CHAR"},             {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_BUTTON1DOWN, "WM_BUTTON1DOWN"}, {WM_BUTTON1UP, "WM_BUTTON1UP"},
      {WM_BUTTON1DBLCLK, "WM_BUTTON1DBLCLK"}, {WM_BUTTON2DOWN, "WM_BUTTON2DOWN"},
      {WM_BUTTON2UP, "WM_BUTTON2UP"},   {WM_BUTTON3DOWN, "WM_BUTTON3DOWN"},
      {WM_BUTTON3UP, "WM_BUTTON3UP"},   {WM_CLOSE, "WM_CLOSE"},
      {0x0120, "BM_CLICK"}};
  auto it = names.find(msg);
  return it == names.end() ? nullptr : it->second;
}

inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
  char b[160];
  const char* name = MsgName(e.msg);
  std::snprintf(b, sizeof b, "{0x%x %s%s0x%x mp1=0x%lx mp2=0x%lx}", e.hwnd, name ? name : "",
                name ? " " : "msg=", e.msg, static_cast<unsigned long>(e.mp1),
                static_cast<unsigned long>(e.mp2));
  return os << b;
}

using Behaviour = std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT&)>;

// The log and the behaviours of the recording windows (one test per process).
inline std::vector<Entry>& Log() {
  static std::vector<Entry> log;
  return log;
}
inline std::set<ULONG>& Watched() {
  static std::set<ULONG> watched = {WM_ACTIVATE, WM_SETFOCUS, WM_COMMAND, WM_TIMER, WM_CHAR, WM_ENABLE,
                                    WM_MOUSEMOVE, WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK,
                                    WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON2DBLCLK, WM_BUTTON3DOWN,
                                    WM_BUTTON3UP, WM_BUTTON3DBLCLK, 0x0120 /* BM_CLICK */};
  return watched;
}
inline std::map<HWND, Behaviour>& Behaviours() {
  static std::map<HWND, Behaviour> b;
  return b;
}

inline MRESULT EXPENTRY Recorder(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Watched().count(msg))
    Log().push_back({hwnd, msg, reinterpret_cast<uintptr_t>(mp1), reinterpret_cast<uintptr_t>(mp2)});
  auto it = Behaviours().find(hwnd);
  MRESULT r = nullptr;
  if (it != Behaviours().end() && it->second(hwnd, msg, mp1, mp2, r)) return r;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline Entry E(HWND hwnd, ULONG msg, uintptr_t mp1 = 0, uintptr_t mp2 = 0) { return {hwnd, msg, mp1, mp2}; }
inline uintptr_t U(MPARAM mp) { return reinterpret_cast<uintptr_t>(mp); }

// The recorded messages of one kind (or all with 0), to compare with a table.
inline std::vector<Entry> Only(ULONG msg) {
  std::vector<Entry> out;
  for (auto& e : Log())
    if (e.msg == msg) out.push_back(e);
  return out;
}

class SequenceFixture : public pmtest::PmFixture {
 protected:
  void SetUp() override {
    PmFixture::SetUp();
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
  // Dispatches everything that is waiting, including input waiting to be routed.
  void drain() {
    QMSG q;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
  }
};

}  // namespace inputseq

#endif
