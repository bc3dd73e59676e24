// An application of the test process itself: anchor block, queue, a frame
// (id 1000) with its client and two controls (ids 5 and 6), and help
// instances created through the 32-bit entry.
#ifndef INSTANCEFIXTURE_H
#define INSTANCEFIXTURE_H

#include <string>
#include <vector>

#include "BridgeFixture.h"
#include "HelpHookUnit.h"
#include "HelpMgrUnit.h"
#include "HelpTableUnit.h"
#include "ViewerMessages.h"
#include "ViewerUnit.h"
#include "pmwin.h"

// What a window of the fixture received.
struct Received {
  HWND hwnd;
  ULONG msg;
  uintptr_t mp1, mp2;
  std::string text;  // of a text block
};
inline std::vector<Received>& ReceivedMessages() {
  static std::vector<Received> r;
  return r;
}
// Called when the stand-in viewer window receives something (may be empty).
inline void (*&OnViewerMessage())(HWND, ULONG) {
  static void (*f)(HWND, ULONG) = nullptr;
  return f;
}

inline MRESULT EXPENTRY RecordingWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE || msg == WM_DESTROY || msg == WM_ADJUSTWINDOWPOS) return MRFROMLONG(0);
  // The window manager's own notices of geometry and painting are not what
  // these tests look at.
  if (msg == WM_SIZE || msg == WM_MOVE || msg == WM_SHOW || msg == WM_PAINT || msg == WM_ACTIVATE)
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  Received r{hwnd, msg, reinterpret_cast<uintptr_t>(mp1), reinterpret_cast<uintptr_t>(mp2), {}};
  if (CarriesTextBlock(msg) && mp1) r.text = static_cast<const char*>(PVOIDFROMMP(mp1));
  ReceivedMessages().push_back(r);
  if (msg == HM_QUERY_KEYS_HELP) return MRFROMLONG(321);
  if (OnViewerMessage()) OnViewerMessage()(hwnd, msg);
  return MRFROMLONG(0);
}

class InstanceTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    ReceivedMessages().clear();
    OnViewerMessage() = nullptr;
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, "TestWindow", RecordingWndProc, 0, 0));
    frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Test App", WS_VISIBLE, 0, 0, 300, 200, 0, HWND_TOP,
                            1000, nullptr, nullptr);
    ASSERT_NE(frame, 0u);
    client = WinCreateWindow(frame, "TestWindow", "", WS_VISIBLE, 0, 0, 300, 180, frame, HWND_TOP,
                             FID_CLIENT, nullptr, nullptr);
    control5 = WinCreateWindow(client, "TestWindow", "Five", WS_VISIBLE, 0, 0, 50, 20, client, HWND_TOP, 5,
                               nullptr, nullptr);
    control6 = WinCreateWindow(client, "TestWindow", "Six", WS_VISIBLE, 0, 0, 50, 20, client, HWND_TOP, 6,
                               nullptr, nullptr);
    viewer = WinCreateWindow(HWND_OBJECT, "TestWindow", "Viewer", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr,
                             nullptr);
    ASSERT_NE(control6, 0u);
    ASSERT_NE(viewer, 0u);
  }
  void TearDown() override {
    CloseAllInstances();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }

  HWND create(const char* names = "a.hlp", const char* title = "Test Help", PHELPTABLE table = nullptr) {
    HELPINIT init{};
    init.cb = sizeof init;
    init.pszHelpLibraryName = const_cast<PSZ>(names);
    init.pszHelpWindowTitle = const_cast<PSZ>(title);
    init.phtHelpTable = table;
    return QHB32CreateHelpInstance(hab, &init);
  }
  // An instance whose viewer was started (requests queue) without starting one.
  HelpInstance* started(HWND handle) {
    HelpInstance* instance = InstanceFromHandle(handle);
    instance->ViewerStarted = TRUE;
    return instance;
  }
  ULONG send(HWND handle, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) {
    return LONGFROMMR(WinSendMsg(handle, msg, mp1, mp2));
  }
  // Handles what was posted to this thread's queue.
  void pump() {
    QMSG q;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
  }
  std::vector<Received> receivedBy(HWND hwnd) const {
    std::vector<Received> out;
    for (auto& r : ReceivedMessages())
      if (r.hwnd == hwnd) out.push_back(r);
    return out;
  }

  HAB hab = 0;
  HMQ hmq = 0;
  HWND frame = 0, client = 0, control5 = 0, control6 = 0, viewer = 0;
};

#endif
