// Sample application for tests and the demo: a frame (id 1000) with a client
// and controls (ids 5 to 8), a modal dialog (id 2000), help tables as
// resources, and a help scenario of words from its command line (see
// tools/README.md).
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <string>

#include "HelpInstanceUnit.h"
#include "ViewerMessages.h"
#include "doscalls.h"
#include "os2module.h"
#include "pmhelp.h"
#include "pmwin.h"

namespace {

// Help table 100: the frame (1000) with subtable 200, a second window id
// (2000) with an extended panel only. Subtable 200: controls 5 and 6, and the
// frame's own panel.
const BYTE HelpTable100[] = {0xE8, 0x03, 200, 0, 0, 0, 100, 0,  //
                             0xD0, 0x07, 0, 0, 0, 0, 0x2C, 0x01, //
                             0, 0, 0, 0, 0, 0, 0, 0};
const USHORT HelpSubTable200[] = {2, 5, 501, 6, 601, 1000, 1001, 0, 0};

}  // namespace

OS2_BEGIN_DECLS
OS2_MODULE_RESOURCES = {
    {RT_HELPTABLE, 100, sizeof HelpTable100, HelpTable100},
    {RT_HELPSUBTABLE, 200, sizeof HelpSubTable200, HelpSubTable200},
    {0, 0, 0, nullptr},
};
OS2_END_DECLS

namespace {

constexpr ULONG FrameId = 1000;
constexpr ULONG DialogId = 2000;
constexpr ULONG DialogButton = 7;
constexpr LONG FrameX = 10, FrameY = 10, FrameCx = 400, FrameCy = 300;

HAB Hab = 0;
HWND Frame = 0, Client = 0;
HWND OwnFocus = 0;  // the control this application last gave the focus
HMODULE HelpMgr = 0;
HWND Instance = 0;
std::string Names, Title;
uintptr_t TableDesignator = 0xFFFF0000u | 100;

HWND(APIENTRY* CreateHelpInstance)(HAB, PHELPINIT) = nullptr;
BOOL(APIENTRY* DestroyHelpInstance)(HWND) = nullptr;
BOOL(APIENTRY* AssociateHelpInstance)(HWND, HWND) = nullptr;
BOOL(APIENTRY* LoadHelpTable)(HWND, ULONG, HMODULE) = nullptr;

void Say(const std::string& text) { std::printf("HelpApp: %s\n", text.c_str()); std::fflush(stdout); }

template <typename F>
bool Entry(ULONG ordinal, F*& fn) {
  PFN pfn = nullptr;
  if (DosQueryProcAddr(HelpMgr, ordinal, nullptr, &pfn) != NO_ERROR) return false;
  fn = reinterpret_cast<F*>(reinterpret_cast<void (*)()>(pfn));
  return true;
}

// The dialog's client: a command ends the dialog with its id.
MRESULT EXPENTRY DialogClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) {
    WinDismissDlg(WinQueryWindow(hwnd, QW_PARENT), SHORT1FROMMP(mp1));
    return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The modal dialog (frame id 2000, owned by the frame): an entry field
// (id 10) that has the focus when it opens, and a Cancel button.
void RunDialog() {
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  HWND client = 0;
  HWND dialog =
      WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "HelpAppDialog", "Sample Dialog", 0, 0, DialogId, &client);
  WinSetWindowPos(dialog, 0, 60, 60, 240, 120, SWP_MOVE | SWP_SIZE);
  WinCreateWindow(client, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP, 10, 50, 150, 20, client, HWND_BOTTOM, 10,
                  nullptr, nullptr);
  WinCreateWindow(client, WC_BUTTON, "Cancel", WS_VISIBLE | WS_TABSTOP, 10, 10, 60, 20, client, HWND_BOTTOM,
                  DID_CANCEL, nullptr, nullptr);
  WinSetOwner(dialog, Frame);
  ULONG result = WinProcessDlg(dialog);
  WinDestroyWindow(dialog);
  Say("dialog ended with " + std::to_string(result));
}

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case HM_HELPSUBITEM_NOT_FOUND:
      Say("no help for window " + std::to_string(SHORT1FROMMP(mp2)));
      return MRFROMLONG(0);
    case WM_BUTTON1DOWN:
      // A click on the window's empty part puts the focus there.
      WinSetFocus(HWND_DESKTOP, hwnd);
      return MRFROMLONG(TRUE);
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DialogButton) RunDialog();
      return MRFROMLONG(0);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

void Pump() {
  QMSG q;
  while (WinPeekMsg(Hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(Hab, &q);
}

const HelpInstance* Record() {
  if (!Instance) return nullptr;
  return static_cast<const HelpInstance*>(WinQueryWindowPtr(Instance, QWP_HELPINSTANCE));
}

// Handles messages until the condition holds or the time is up.
bool PumpUntil(bool (*condition)(), long ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    Pump();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    DosSleep(2);
  }
}

MPARAM Param(const std::string& text) {
  if (text.rfind("s:", 0) == 0) {
    static std::deque<std::string> keep;  // texts live as long as the app
    keep.push_back(text.substr(2));
    return MPFROMP(keep.back().c_str());
  }
  return MPFROMP(static_cast<uintptr_t>(std::strtoull(text.c_str(), nullptr, 0)));
}

void PressF1() {
  // The user presses F1 in this application: its own focus window, even
  // when another program's window (a viewer just shown) took the focus since.
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  PID pid = 0;
  TID tid = 0;
  if (OwnFocus && (!WinQueryWindowProcess(focus, &pid, &tid) || pid != static_cast<PID>(::getpid()))) {
    focus = OwnFocus;
    WinSetFocus(HWND_DESKTOP, focus);
  }
  USHORT id = WinQueryWindowUShort(focus, QWS_ID);
  Say("F1 on window " + std::to_string(id));
  WinSendMsg(focus, WM_HELP, MPFROM2SHORT(id, 0xFFFF), MPFROMLONG(HLPM_WINDOW));
}

bool NeedInstance() {
  if (!Instance) Say("no help instance");
  return Instance != 0;
}

// Runs one scenario word; false ends the scenario with an error.
bool Run(const std::string& word, bool& end) {
  std::string key = word.substr(0, word.find('='));
  std::string value = word.find('=') == std::string::npos ? "" : word.substr(word.find('=') + 1);
  if (key == "names") {
    Names = value;
  } else if (key == "title") {
    Title = value;
  } else if (key == "table") {
    TableDesignator = value == "none" ? 0 : 0xFFFF0000u | (std::strtoul(value.c_str(), nullptr, 0) & 0xFFFF);
  } else if (key == "create") {
    HELPINIT init{};
    init.cb = sizeof init;
    init.ulReturnCode = 1;
    init.pszHelpLibraryName = Names.empty() ? nullptr : Names.data();
    init.pszHelpWindowTitle = Title.empty() ? nullptr : Title.data();
    init.phtHelpTable = reinterpret_cast<PHELPTABLE>(TableDesignator);
    init.hmodHelpTableModule = 0;
    Instance = CreateHelpInstance(Hab, &init);
    char text[64];
    std::snprintf(text, sizeof text, "help instance 0x%x, rc %u", Instance, init.ulReturnCode);
    Say(text);
    return Instance != 0;
  } else if (key == "associate") {
    return NeedInstance() && AssociateHelpInstance(Instance, Frame);
  } else if (key == "active") {
    return NeedInstance() && (WinSendMsg(Instance, HM_SET_ACTIVE_WINDOW, MPFROMHWND(Frame), MPVOID), true);
  } else if (key == "focus") {
    HWND control = WinWindowFromID(Client, std::strtoul(value.c_str(), nullptr, 0));
    if (!control) return Say("no control " + value), false;
    WinSetFocus(HWND_DESKTOP, control);
    OwnFocus = control;
  } else if (key == "show") {
    // Shown once its help is set up, with the focus where `focus=` put it.
    WinSetWindowPos(Frame, HWND_TOP, FrameX, FrameY, 0, 0, SWP_MOVE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    if (OwnFocus) WinSetFocus(HWND_DESKTOP, OwnFocus);
  } else if (key == "f1") {
    // As F1 does: the layer's help request to the focus window (N times).
    long times = value.empty() ? 1 : std::strtol(value.c_str(), nullptr, 0);
    for (long i = 0; i < times; ++i) PressF1();
  } else if (key == "f1untilviewer") {
    // A user who gets no help presses F1 again, every 100 ms, until the
    // instance's viewer has announced itself (at most MS, default 60000).
    if (!NeedInstance()) return false;
    long ms = value.empty() ? 60000 : std::strtol(value.c_str(), nullptr, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      PressF1();
      if (PumpUntil([] { return Record() && Record()->ViewerWindow != 0; }, 100)) break;
      if (std::chrono::steady_clock::now() >= deadline) return Say("no viewer announced itself"), false;
    }
    char text[64];
    std::snprintf(text, sizeof text, "viewer window 0x%x", Record()->ViewerWindow);
    Say(text);
  } else if (key == "send") {
    if (!NeedInstance()) return false;
    std::string rest = value;
    std::string fields[3] = {"0", "0", "0"};
    for (int i = 0; i < 3 && !rest.empty(); ++i) {
      size_t comma = rest.find(',');
      if (rest.rfind("s:", 0) == 0 || comma == std::string::npos) {
        fields[i] = rest;
        break;
      }
      fields[i] = rest.substr(0, comma);
      rest = rest.substr(comma + 1);
    }
    ULONG msg = static_cast<ULONG>(std::strtoul(fields[0].c_str(), nullptr, 0));
    ULONG answer = LONGFROMMR(WinSendMsg(Instance, msg, Param(fields[1]), Param(fields[2])));
    char text[64];
    std::snprintf(text, sizeof text, "sent 0x%x, answer 0x%x", msg, answer);
    Say(text);
  } else if (key == "loadtable") {
    return NeedInstance() && LoadHelpTable(Instance, std::strtoul(value.c_str(), nullptr, 0), 0);
  } else if (key == "waitviewer") {
    if (!NeedInstance()) return false;
    long ms = value.empty() ? 60000 : std::strtol(value.c_str(), nullptr, 0);
    if (!PumpUntil([] { return Record() && Record()->ViewerWindow != 0; }, ms))
      return Say("no viewer announced itself"), false;
    char text[64];
    std::snprintf(text, sizeof text, "viewer window 0x%x", Record()->ViewerWindow);
    Say(text);
  } else if (key == "waitnoviewer") {
    if (!NeedInstance()) return false;
    long ms = value.empty() ? 60000 : std::strtol(value.c_str(), nullptr, 0);
    if (!PumpUntil([] { return Record() && !Record()->ViewerStarted; }, ms))
      return Say("the viewer is still there"), false;
    Say("no viewer");
  } else if (key == "waitfile") {
    // Holds the application (serving its queue) until the file exists.
    static std::string path;
    path = value;
    if (!PumpUntil([] {
          FILESTATUS3 status;
          return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR;
        }, 60000))
      return Say("no file " + value), false;
  } else if (key == "forward") {
    ULONG (*fn)() = nullptr;
    if (!Entry(std::strtoul(value.c_str(), nullptr, 0), fn)) return Say("no entry " + value), false;
    Say("forwarded entry " + value + " returned " + std::to_string(fn()));
  } else if (key == "destroy") {
    if (!NeedInstance() || !DestroyHelpInstance(Instance)) return false;
    Instance = 0;
  } else if (key == "end") {
    end = true;
  } else if (key == "stdin") {
    // Further words, one a line, while the queue keeps being served.
    std::string line;
    while (!end) {
      Pump();
      pollfd in{0, POLLIN, 0};
      if (poll(&in, 1, 5) <= 0) continue;
      char c;
      ssize_t n = read(0, &c, 1);
      if (n <= 0) break;
      if (c != '\n') {
        line += c;
        continue;
      }
      if (!line.empty() && !Run(line, end)) Say("failed: " + line);
      line.clear();
    }
  } else {
    return Say("unknown word " + word), false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  char failed[256] = {};
  if (DosLoadModule(failed, sizeof failed, "HELPMGR", &HelpMgr) != NO_ERROR) {
    Say(std::string("cannot load HELPMGR: ") + failed);
    return 2;
  }
  if (!Entry(51, CreateHelpInstance) || !Entry(52, DestroyHelpInstance) || !Entry(54, AssociateHelpInstance) ||
      !Entry(55, LoadHelpTable)) {
    Say("HELPMGR lacks help-instance entries");
    return 2;
  }
  Hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(Hab, 0);
  WinRegisterClass(Hab, "HelpAppClient", ClientProc, 0, 0);
  WinRegisterClass(Hab, "HelpAppDialog", DialogClientProc, 0, 0);
  // Hidden until the `show` word when there is one.
  bool shown = true;
  for (int i = 1; i < argc; ++i) shown = shown && std::strcmp(argv[i], "show") != 0;
  Frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Help App", shown ? WS_VISIBLE : 0, FrameX, FrameY, FrameCx,
                          FrameCy, 0, HWND_TOP, FrameId, nullptr, nullptr);
  Client = WinCreateWindow(Frame, "HelpAppClient", "", WS_VISIBLE, 0, 0, FrameCx, FrameCy - 20, Frame, HWND_TOP,
                           FID_CLIENT, nullptr, nullptr);
  WinCreateWindow(Client, WC_ENTRYFIELD, "", WS_VISIBLE, 10, 10, 100, 20, Client, HWND_TOP, 5, nullptr, nullptr);
  WinCreateWindow(Client, WC_BUTTON, "OK", WS_VISIBLE, 10, 40, 60, 20, Client, HWND_TOP, 6, nullptr, nullptr);
  WinCreateWindow(Client, WC_BUTTON, "Dialog...", WS_VISIBLE, 80, 40, 80, 20, Client, HWND_TOP, DialogButton,
                  nullptr, nullptr);
  WinCreateWindow(Client, WC_BUTTON, "Help", WS_VISIBLE | BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS, 170, 40, 60,
                  20, Client, HWND_TOP, 8, nullptr, nullptr);

  int rc = 0;
  bool end = false;
  for (int i = 1; i < argc && !end; ++i) {
    Pump();
    if (!Run(argv[i], end)) {
      Say(std::string("failed: ") + argv[i]);
      rc = 1;
      break;
    }
  }
  Pump();
  // The instances left are destroyed by the library's end routine, which
  // asks their announced viewers to close.
  WinDestroyMsgQueue(hmq);
  WinTerminate(Hab);
  return rc;
}
