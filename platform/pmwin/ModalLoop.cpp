// Modal dialogs: WinProcessDlg runs a message loop of its own until
// WinDismissDlg, with the dialog's owner disabled meanwhile, so that input
// cannot reach the owner while posts, sends from other processes, timers
// and scripted input keep flowing. WinDefDlgProc is the dialog's default.
#include <map>
#include <mutex>

#include "PmWinInternal.h"
#include "os2layer.h"

#ifndef CMDSRC_OTHER
#define CMDSRC_OTHER 0
#endif

namespace pmwin {

namespace {

struct ModalState {
  bool done = false;
  ULONG result = DID_ERROR;
};

// The dialogs of this process whose modal loop runs (nested loops each have
// their own entry).
// Made at first use: no program pays for it at its start.
std::mutex modalMutex;
std::map<HWND, ModalState*>& Modal() {
  static auto* modal = new std::map<HWND, ModalState*>;
  return *modal;
}

void TraceAnswer(HWND dlg, ULONG result) {
  if (!os2layer::TraceOn()) return;
  char title[512] = "";
  WinQueryWindowText(dlg, sizeof title, title);
  os2layer::Trace("WinProcessDlg", HexField("hwnd", dlg) + " " + os2layer::TraceStr("title", title) + " " +
                                       HexField("result", result));
}

}  // namespace

}  // namespace pmwin

using namespace pmwin;

ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
  ThreadState& t = Thread();
  if (!t.queue) {
    SetError(PMERR_NO_MSG_QUEUE);
    return DID_ERROR;
  }
  HMQ hmq = 0;
  if (!LocalProc(hwndDlg, &hmq) || hmq != t.queue->hmq) {
    SetError(PMERR_INVALID_HWND);
    return DID_ERROR;
  }
  ModalState state;
  {
    std::lock_guard<std::mutex> g(modalMutex);
    if (Modal().count(hwndDlg)) {  // already in its loop
      SetError(PMERR_INVALID_PARAMETER);
      return DID_ERROR;
    }
    Modal()[hwndDlg] = &state;
  }
  HWND owner = WinQueryWindow(hwndDlg, QW_OWNER);
  bool ownerWasEnabled = owner && WinIsWindowEnabled(owner);
  // Where the focus was, to give it back when the dialog is done: asked
  // before the owner is disabled, which takes the focus from it.
  HWND before = WinQueryFocus(HWND_DESKTOP);
  if (ownerWasEnabled) WinEnableWindow(owner, FALSE);
  WinShowWindow(hwndDlg, TRUE);
  if (TopLevelOf(WinQueryFocus(HWND_DESKTOP)) != TopLevelOf(hwndDlg)) {
    HWND first = WinEnumDlgItem(hwndDlg, 0, EDI_FIRSTTABITEM);
    WinSetFocus(HWND_DESKTOP, first ? first : hwndDlg);
  }
  QMSG m;
  while (!state.done) {
    if (!WinIsWindow(t.hab, hwndDlg)) break;
    if (!WinGetMsg(t.hab, &m, 0, 0, 0)) {
      // The program is ending: its own loop must see WM_QUIT as well.
      WinPostQueueMsg(t.queue->hmq, WM_QUIT, m.mp1, m.mp2);
      break;
    }
    WinDispatchMsg(t.hab, &m);
  }
  {
    std::lock_guard<std::mutex> g(modalMutex);
    Modal().erase(hwndDlg);
  }
  if (ownerWasEnabled && WinIsWindow(t.hab, owner)) {
    WinEnableWindow(owner, TRUE);
    // The focus goes back where it was when the dialog took it away.
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (!focus || TopLevelOf(focus) == TopLevelOf(hwndDlg)) {
      bool back = before && TopLevelOf(before) == TopLevelOf(owner) && ReceivesInput(before);
      WinSetFocus(HWND_DESKTOP, back ? before : owner);
    }
  }
  ULONG result = state.done ? state.result : DID_ERROR;
  TraceAnswer(hwndDlg, result);
  return result;
}

BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  if (!WinIsWindow(0, hwndDlg)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  bool inLoop = false;
  {
    std::lock_guard<std::mutex> g(modalMutex);
    auto it = Modal().find(hwndDlg);
    if (it != Modal().end()) {
      it->second->done = true;
      it->second->result = usResult & 0xFFFF;
      inLoop = true;
    }
  }
  WinShowWindow(hwndDlg, FALSE);
  // Dismissed from another thread: the loop may be asleep waiting for a message.
  if (inLoop) PostMsg(hwndDlg, WM_NULL, nullptr, nullptr, false);
  return TRUE;
}

MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CHAR: return MRFROMLONG(HelpKey(mp1, mp2) || DialogChar(hwndDlg, mp1, mp2, true) ? TRUE : FALSE);
    case WM_INITDLG: return MRFROMLONG(FALSE);
    // A command ends the dialog with its id, as the platform's dialogs do.
    case WM_COMMAND: WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1)); return nullptr;
    case WM_CLOSE:
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return nullptr;
    default: return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
  }
}
