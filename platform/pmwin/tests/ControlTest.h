// Shared by the standard controls' tests: an owner window that records the
// messages its controls send or post to it (on the message-sequence recorder), and keys and clicks given to a
// control as the input messages it would get.
#ifndef CONTROLTEST_H
#define CONTROLTEST_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MessageSequence.h"

namespace ctltest {

// One message the owner got, as the message-sequence recorder logs it.
// mp2 is compared only when the expectation gives one (kAny: any value);
// the window is not compared, the owner being the only recording window.
using Msg = msgseq::Entry;
constexpr ULONG kAny = 0xA11A11A1u;

inline Msg Sent(ULONG msg, ULONG mp1, ULONG mp2 = kAny) {
  return msgseq::Make(0, msg, msgseq::kSentMsg, mp1, mp2 == kAny ? std::nullopt : std::optional<ULONG>(mp2));
}
inline Msg Posted(ULONG msg, ULONG mp1, ULONG mp2 = kAny) {
  return msgseq::Make(0, msg, msgseq::kPostedMsg, mp1, mp2 == kAny ? std::nullopt : std::optional<ULONG>(mp2));
}
inline Msg Control(USHORT id, USHORT code, ULONG mp2 = kAny) { return Sent(WM_CONTROL, MAKEULONG(id, code), mp2); }

class ControlFixture : public msgseq::SequenceFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A visible control of the owner window (its parent and owner), below
  // the ones made before it, as a dialog places its controls.
  HWND make(PCSZ cls, ULONG style, LONG cx, LONG cy, USHORT id = 100, PCSZ text = "", PVOID ctl = nullptr);
  // What the owner got since the last take(), after dispatching what was posted.
  std::vector<Msg> take();
  void pump();

  // Keys: a key press (and release) as WM_CHAR gets it.
  static MRESULT press(HWND hwnd, USHORT vk, USHORT fs = 0, USHORT ch = 0);
  static MRESULT release(HWND hwnd, USHORT vk, USHORT fs = 0, USHORT ch = 0);
  static void key(HWND hwnd, USHORT vk, USHORT fs = 0) {
    press(hwnd, vk, fs);
    release(hwnd, vk, fs);
  }
  static void type(HWND hwnd, const std::string& text);
  // Button 1 down and up at a point of the window (window coordinates).
  static void down(HWND hwnd, LONG x, LONG y, USHORT fs = 0);
  static void up(HWND hwnd, LONG x, LONG y, USHORT fs = 0);
  static void click(HWND hwnd, LONG x, LONG y, USHORT fs = 0) {
    down(hwnd, x, y, fs);
    up(hwnd, x, y, fs);
  }
  static std::string text(HWND hwnd);
  // The height of a line of the controls' text (the default face's).
  static LONG lineHeight();

  HWND owner = 0;
  LONG nextX = 5, nextY = 5, rowHeight = 0;
  // The owner's answer to WM_CONTROL, WM_MEASUREITEM and WM_DRAWITEM
  // (none: 0).
  std::function<MRESULT(ULONG msg, MPARAM mp1, MPARAM mp2)> answer;
};

}  // namespace ctltest

#endif
