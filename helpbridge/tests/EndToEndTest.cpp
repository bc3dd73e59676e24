// The road of a help request with real processes in a fresh running system:
// HelpApp loads HELPMGR from C:\OS2\DLL, the bridge starts C:\OS2\VIEW.EXE
// (the launcher), which starts or reuses the stand-in viewer.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>

#include "BridgeFixture.h"
#include "doscalls.h"
#include "pmwin.h"

namespace {

using os2test::TraceLine;

class EndToEnd : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    install();
    setenv("PATH", "C:\\OS2;C:\\OS2\\APPS", 1);
    setenv("HELP", "C:\\HELP", 1);
  }
  void TearDown() override {
    // Ends viewers still running in this root.
    for (auto& t : trace())
      if (t.call == "Viewer" && t.has("args")) ::kill(std::stoi(t["pid"]), SIGKILL);
  }
  void install() {
    root().copyIn(OS2_DIST_DIR "/Trampo.exe", "C:\\OS2\\VIEW.EXE");
    root().copyIn(OS2_DIST_DIR "/HelpMgr.dll", "C:\\OS2\\DLL\\HELPMGR.DLL");
    root().copyIn(OS2_TOOLS_DIR "/IBMHMGR.DLL", "C:\\OS2\\DLL\\IBMHMGR.DLL");
    root().copyIn(OS2_TOOLS_DIR "/Pellora.exe", "C:\\OS2\\APPS\\pellora.exe");
    root().writeFile("C:\\HELP\\app.hlp", "sample help one");
    root().writeFile("C:\\HELP\\more.hlp", "sample help two");
  }
  pid_t helpApp(std::vector<std::string> words) {
    words.insert(words.begin(), OS2_TOOLS_DIR "/HelpApp.exe");
    return os2test::spawn(words);
  }
  // HelpApp driven by a person: the input script's steps, played once its
  // window is shown (its words end with `show` and what holds it).
  pid_t helpAppPressing(std::vector<std::string> words, const std::string& steps) {
    static int scripts = 0;
    std::string path = root().dir() + "/person" + std::to_string(++scripts) + ".txt";
    os2test::writeFile(path, "wait \"Help App\"\n" + steps);
    words.insert(words.begin(), OS2_TOOLS_DIR "/HelpApp.exe");
    return os2test::spawn(words, {"OS2_INPUT=" + path, "OS2_INPUT_TIMEOUT=60000"});
  }
  int runHelpApp(std::vector<std::string> words) { return os2test::waitExit(helpApp(std::move(words))); }
  std::vector<TraceLine> trace() const { return os2test::readTrace(root().tracePath()); }
  // The requests the viewers received with this message number.
  std::vector<TraceLine> viewerRequests(const std::string& msg) const {
    std::vector<TraceLine> out;
    for (auto& t : trace())
      if (t.call == "Viewer" && t["msg"] == msg) out.push_back(t);
    return out;
  }
  std::vector<TraceLine> calls(const std::string& call) const {
    std::vector<TraceLine> out;
    for (auto& t : trace())
      if (t.call == call) out.push_back(t);
    return out;
  }
  std::vector<TraceLine> viewerStarts() const {
    std::vector<TraceLine> out;
    for (auto& t : calls("Viewer"))
      if (t.has("args")) out.push_back(t);
    return out;
  }
  // Help window handles of the instances created, from the bridge's log.
  std::vector<HWND> helpWindows() const {
    std::vector<HWND> out;
    for (auto& l : log())
      if (l.rfind("  Handle: ", 0) == 0) out.push_back(static_cast<HWND>(std::stoul(l.substr(10), nullptr, 16)));
    return out;
  }
  bool waitRequests(const std::string& msg, size_t n) {
    return os2test::waitFor([&] { return viewerRequests(msg).size() >= n; });
  }
  void release(const char* file) { root().writeFile(file, "go"); }
};

const std::string Panel = "0x112f";   // VM_DISPLAY_PANEL
const std::string Title = "0x1137";   // VM_SET_TITLE
const std::string Close = "0x29";     // WM_CLOSE

std::string Hex(unsigned long v) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%lx", v);
  return b;
}

TEST_F(EndToEnd, F1ReachesTheViewerAfterItsAnnouncementAndLaterRequestsArePostedAtOnce) {
  ASSERT_EQ(os2test::waitExit(helpAppPressing({"names=app.hlp  more.hlp", "title=Sample - Help", "create",
                                               "associate", "focus=5", "show", "waitviewer", "send=0x222,42",
                                               "send=0x227,s:New Title"},
                                              "key F1\n")),
            0);
  auto windows = helpWindows();
  ASSERT_EQ(windows.size(), 1u);
  std::string line = "/hm:" + std::to_string(windows[0]) + " app.hlp+more.hlp \"/title:Sample - Help\"";

  auto starts = calls("WinStartApp");
  ASSERT_GE(starts.size(), 2u);
  EXPECT_EQ(starts[0]["args"], line);
  EXPECT_EQ(starts[0]["exe"], "C:\\OS2\\VIEW.EXE");  // view.exe along PATH: the launcher
  auto viewers = viewerStarts();
  ASSERT_EQ(viewers.size(), 1u);
  EXPECT_EQ(viewers[0]["args"], line);

  ASSERT_TRUE(waitRequests(Panel, 2));
  auto panels = viewerRequests(Panel);
  EXPECT_EQ(panels[0]["mp1"], "0x1f5");  // control 5: panel 501, queued, posted after the announcement
  EXPECT_EQ(panels[0]["sent"], "0");
  EXPECT_EQ(panels[1]["mp1"], "0x2a");   // posted at once to the known viewer
  EXPECT_EQ(panels[1]["sent"], "0");
  ASSERT_TRUE(waitRequests(Title, 1));
  EXPECT_EQ(viewerRequests(Title)[0]["text"], "New Title");
  EXPECT_EQ(viewerRequests(Title)[0]["len"], "10");
  // The application's end closes the viewer.
  EXPECT_TRUE(waitRequests(Close, 1));
  EXPECT_TRUE(InOrder(log(), {"CloseAllInstances", "      Viewer started, closing", "  Posted OK"}));
}

TEST_F(EndToEnd, SecondApplicationWithTheSameFilesIsServedByTheRunningViewer) {
  pid_t first = helpAppPressing({"names=app.hlp more.hlp", "create", "associate", "focus=5", "show", "waitviewer",
                                  "waitfile=C:\\RELEASE"},
                                 "key F1\n");
  ASSERT_TRUE(waitRequests(Panel, 1));
  EXPECT_EQ(os2test::waitExit(helpAppPressing(
                {"names=more.hlp app.hlp", "create", "associate", "focus=6", "show", "waitviewer"}, "key F1\n")),
            0);
  release("C:\\RELEASE");
  EXPECT_EQ(os2test::waitExit(first), 0);
  ASSERT_TRUE(waitRequests(Panel, 2));
  auto panels = viewerRequests(Panel);
  EXPECT_EQ(panels[1]["mp1"], "0x259");  // control 6: panel 601
  EXPECT_EQ(panels[1]["pid"], panels[0]["pid"]);
  EXPECT_EQ(viewerStarts().size(), 1u);
  EXPECT_EQ(calls("WinStartApp").size(), 3u);  // two launchers, one viewer
}

TEST_F(EndToEnd, HelpOnHelpStartsAViewerWithOnlyItsWord) {
  ASSERT_EQ(runHelpApp({"names=app.hlp", "create", "send=0x222,0"}), 0);
  ASSERT_TRUE(os2test::waitFor([&] { return viewerStarts().size() == 1; }));
  EXPECT_EQ(viewerStarts()[0]["args"], "[PLHELP]");
  EXPECT_EQ(calls("WinStartApp")[0]["args"], "[PLHELP]");
}

TEST_F(EndToEnd, NoLauncherShowsTheHelpErrorBox) {
  std::filesystem::remove(root().host("C:\\OS2\\VIEW.EXE"));
  ASSERT_EQ(runHelpApp({"names=app.hlp", "create", "associate", "focus=5", "f1", "f1"}), 0);
  auto boxes = calls("WinMessageBox");
  ASSERT_EQ(boxes.size(), 2u);  // each request tries again
  EXPECT_EQ(boxes[0]["title"], "Help Error");
  EXPECT_EQ(boxes[0]["text"], "Unable to start help viewer view.exe");
  EXPECT_EQ(CountLines(log(), "  Viewer not started, discarding"), 2u);
}

TEST_F(EndToEnd, ForwardedEntriesReachTheStandIn) {
  ASSERT_EQ(runHelpApp({"forward=28", "forward=30", "forward=32", "forward=37", "forward=46", "forward=47",
                        "forward=89", "forward=90"}),
            0);
  std::vector<std::string> reached;
  for (auto& t : calls("IBMHMGR")) reached.push_back(t["ordinal"]);
  EXPECT_EQ(reached, (std::vector<std::string>{"28", "30", "32", "37", "46", "47", "89", "90"}));
  // No bridge code ran for them: only the library's start and end wrote.
  for (auto& l : log())
    EXPECT_TRUE(l == std::string(50, '-') || l.rfind("__dll_initialize: ", 0) == 0 ||
                l.rfind("p_dll_terminate: ", 0) == 0 || l == "CloseAllInstances")
        << l;
}

TEST_F(EndToEnd, ExportTableByNameAndOrdinal) {
  char failed[64];
  HMODULE module = 0;
  ASSERT_EQ(DosLoadModule(failed, sizeof failed, "HELPMGR", &module), 0u);
  struct Export {
    ULONG ordinal;
    const char* name;
  } exports[] = {{1, "WINCREATEHELPINSTANCE"}, {2, "WINDESTROYHELPINSTANCE"}, {3, "WINQUERYHELPINSTANCE"},
                 {4, "WINASSOCIATEHELPINSTANCE"}, {5, "WINLOADHELPTABLE"}, {6, "WINCREATEHELPTABLE"},
                 {28, "IOLOADALLTOC"}, {30, "IOFREEALLTOC"}, {32, "IOFREEIOINFOLIST"}, {37, "HMSETHELPDATABASE"},
                 {46, "MSCSTRICMP"}, {47, "MSCSTRNICMP"}, {51, "WIN32CREATEHELPINSTANCE"},
                 {52, "WIN32DESTROYHELPINSTANCE"}, {53, "WIN32QUERYHELPINSTANCE"},
                 {54, "WIN32ASSOCIATEHELPINSTANCE"}, {55, "WIN32LOADHELPTABLE"}, {56, "WIN32CREATEHELPTABLE"},
                 {74, "DDFINITIALIZE"}, {75, "DDFPARA"}, {76, "DDFSETFORMAT"}, {77, "DDFSETTEXTALIGN"},
                 {78, "DDFSETCOLOR"}, {79, "DDFINFORM"}, {80, "DDFSETFONTSTYLE"}, {81, "DDFHYPERTEXT"},
                 {82, "DDFBEGINLIST"}, {83, "DDFLISTITEM"}, {84, "DDFENDLIST"}, {85, "DDFTEXT"},
                 {86, "DDFMETAFILE"}, {87, "DDFSETFONT"}, {88, "DDFBITMAP"}, {89, "SEARCHMINDEX"},
                 {90, "DBMSTRTOK2"}};
  for (const auto& e : exports) {
    PFN byOrdinal = nullptr, byName = nullptr;
    EXPECT_EQ(DosQueryProcAddr(module, e.ordinal, nullptr, &byOrdinal), 0u) << e.name;
    EXPECT_EQ(DosQueryProcAddr(module, 0, e.name, &byName), 0u) << e.name;
    EXPECT_NE(byOrdinal, nullptr) << e.name;
    EXPECT_EQ(byOrdinal, byName) << e.name;
  }
  PFN none = nullptr;
  EXPECT_NE(DosQueryProcAddr(module, 57, nullptr, &none), 0u);
  // The DDF entries answer 0 whatever they are given.
  PFN ddf = nullptr;
  ASSERT_EQ(DosQueryProcAddr(module, 85, nullptr, &ddf), 0u);
  auto text = reinterpret_cast<ULONG (*)(ULONG, const char*)>(reinterpret_cast<void (*)()>(ddf));
  EXPECT_EQ(text(0x80000001u, "text"), 0u);
  EXPECT_EQ(CountLines(log(), "DdfText"), 1u);
}

TEST_F(EndToEnd, ARequestThatFindsItsViewerDeadStartsANewOneAndReachesIt) {
  pid_t app = helpApp({"names=app.hlp", "create", "associate", "focus=5", "f1", "waitviewer", "waitfile=C:\\STEP",
                       "send=0x222,42", "send=0x222,43", "waitviewer", "end"});
  ASSERT_TRUE(waitRequests(Panel, 1));
  ASSERT_EQ(viewerStarts().size(), 1u);
  pid_t viewer = std::stoi(viewerStarts()[0]["pid"]);
  HWND window = 0;
  for (auto& t : calls("Viewer"))
    if (t.has("ready")) window = static_cast<HWND>(std::stoul(t["window"], nullptr, 16));
  ASSERT_NE(window, 0u);
  ::kill(viewer, SIGKILL);
  // Gone for the running system once the process has died (reaped or not).
  ASSERT_TRUE(os2test::waitFor([&] { return !WinIsWindow(0, window); }));
  release("C:\\STEP");
  EXPECT_EQ(os2test::waitExit(app), 0);
  ASSERT_TRUE(os2test::waitFor([&] { return viewerStarts().size() == 2; }));
  ASSERT_TRUE(waitRequests(Panel, 3));
  // 42 found the viewer dead, started a new one and was queued for it; 43 followed it.
  auto panels = viewerRequests(Panel);
  EXPECT_EQ(panels[1]["mp1"], "0x2a");
  EXPECT_EQ(panels[2]["mp1"], "0x2b");
  EXPECT_EQ(panels[1]["pid"], viewerStarts()[1]["pid"]);
  EXPECT_TRUE(InOrder(log(), {"  Resource ID: 42", "  WinPostMsg failed", "  Viewer window gone, forgetting viewer",
                              "Launching: view.exe /hm:" + std::to_string(helpWindows()[0]) + " app.hlp",
                              "PostViewerMessage: 4399", "  Queueing message", "  Resource ID: 43",
                              "  Queueing message"}));
}

// A viewer that is alive but stopped: every request returns, posts report
// FALSE once its queue is full (they are logged and dropped), and when it
// goes on it gets every request that was accepted, in order.
TEST_F(EndToEnd, RequestsToAStoppedViewerReturnAndItGetsWhatWasAcceptedInOrder) {
  setenv("PELLORA_STANDIN_QUEUE", "6", 1);
  std::vector<std::string> words = {"names=app.hlp", "create", "associate", "focus=5", "f1", "waitviewer",
                                    "waitfile=C:\\STOPPED"};
  for (int panel = 1001; panel <= 1010; ++panel) words.push_back("send=0x222," + std::to_string(panel));
  words.insert(words.end(), {"f1=3", "end"});
  pid_t app = helpApp(words);
  ASSERT_TRUE(waitRequests(Panel, 1));
  pid_t viewer = std::stoi(viewerStarts()[0]["pid"]);
  ASSERT_EQ(::kill(viewer, SIGSTOP), 0);
  release("C:\\STOPPED");
  EXPECT_EQ(os2test::waitExit(app), 0) << "a request waited for the stopped viewer";
  unsetenv("PELLORA_STANDIN_QUEUE");

  std::vector<std::string> accepted, okays;
  bool flushed = false;  // the first panel, queued until the announcement, went before the stop
  for (auto& t : calls("WinPostMsg"))
    if (t["msg"] == Panel) {
      if (!flushed) {
        flushed = true;
        continue;
      }
      okays.push_back(t["ok"]);
      if (t["ok"] == "1") accepted.push_back(t["mp1"]);
    }
  ASSERT_EQ(okays.size(), 13u);  // ten panels by number, three by F1
  EXPECT_EQ(accepted.size(), 6u);
  EXPECT_TRUE(std::is_sorted(okays.begin(), okays.end(), std::greater<>())) << "a post got in after the queue was full";
  EXPECT_EQ(CountLines(log(), "  WinPostMsg failed"), 7u + 1u);  // and the close at the application's end
  EXPECT_EQ(CountLines(log(), "  Viewer window gone, forgetting viewer"), 0u);

  ASSERT_EQ(::kill(viewer, SIGCONT), 0);
  ASSERT_TRUE(waitRequests(Panel, 1 + accepted.size()));
  auto panels = viewerRequests(Panel);
  ASSERT_EQ(panels.size(), 1 + accepted.size());
  for (size_t i = 0; i < accepted.size(); ++i) {
    EXPECT_EQ(panels[1 + i]["mp1"], accepted[i]);
    EXPECT_EQ(panels[1 + i]["mp1"], Hex(1001 + i));
  }
}

// A second application asks for the same files while the viewer is
// stopped: its launcher finds that viewer and announces it, and the
// application hands its waiting request over without waiting for the viewer.
TEST_F(EndToEnd, ANewApplicationFindingAStoppedViewerDoesNotWaitForIt) {
  pid_t first = helpApp({"names=app.hlp", "create", "associate", "focus=5", "f1", "waitviewer",
                         "waitfile=C:\\STOPPED", "end"});
  ASSERT_TRUE(waitRequests(Panel, 1));
  pid_t viewer = std::stoi(viewerStarts()[0]["pid"]);
  ASSERT_EQ(::kill(viewer, SIGSTOP), 0);
  pid_t second = helpApp({"names=app.hlp", "create", "associate", "focus=5", "f1", "waitviewer", "end"});
  EXPECT_EQ(os2test::waitExit(second), 0) << "the second application waited for the stopped viewer";
  release("C:\\STOPPED");
  EXPECT_EQ(os2test::waitExit(first), 0);
  EXPECT_EQ(viewerStarts().size(), 1u) << "the launcher should have found the running viewer";
  ASSERT_EQ(::kill(viewer, SIGCONT), 0);
  ASSERT_TRUE(waitRequests(Panel, 2));
  EXPECT_EQ(viewerRequests(Panel)[1]["sent"], "0");
}

// The viewer the bridge started dies before it announces itself: the
// requests wait for it a bounded time, then a later key press starts a new
// viewer, which gets every request made meanwhile.
TEST_F(EndToEnd, AViewerKilledBeforeItAnnouncedItselfDoesNotBlockLaterRequests) {
  setenv("PELLORA_STANDIN_HOLD", "C:\\GO", 1);
  pid_t app = helpApp({"names=app.hlp", "create", "associate", "focus=5", "f1", "f1untilviewer", "end"});
  unsetenv("PELLORA_STANDIN_HOLD");
  std::string held;
  ASSERT_TRUE(os2test::waitFor([&] {
    for (auto& t : calls("Viewer"))
      if (t.has("hold")) held = t["pid"];
    return !held.empty();
  }));
  ASSERT_EQ(::kill(std::stoi(held), SIGKILL), 0);
  release("C:\\GO");
  EXPECT_EQ(os2test::waitExit(app), 0);

  auto starts = viewerStarts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0]["pid"], held);
  size_t asked = CountLines(log(), "Displaying panel: 501");
  EXPECT_GE(asked, 2u);
  EXPECT_EQ(CountLines(log(), "  Viewer never announced itself, starting it again"), 1u);
  // Every request, those queued for the dead viewer included, reaches the new one.
  ASSERT_TRUE(waitRequests(Panel, asked));
  for (auto& p : viewerRequests(Panel)) {
    EXPECT_EQ(p["pid"], starts[1]["pid"]);
    EXPECT_EQ(p["mp1"], "0x1f5");
  }
}

// A person asks for help in every way HelpApp offers, each step of the
// input script where the last one left the focus: F1 on the entry field,
// the Help button (the focus stays on the field), a click on button 6 and
// F1, a click on the window's empty part and F1, then F1 in the modal
// dialog, which goes on and ends with Esc. The viewer waits (held) until
// the dialog has ended, so that it takes no focus meanwhile; the requests
// queued for it arrive in order.
TEST_F(EndToEnd, EveryWayOfAskingReachesTheViewerWithItsPanel) {
  setenv("PELLORA_STANDIN_HOLD", "C:\\GO", 1);
  pid_t app = helpAppPressing({"names=app.hlp", "create", "associate", "focus=5", "show", "waitfile=C:\\DONE"},
                              "key F1\n"
                              "click \"Help\"\n"
                              "click \"OK\"\n"
                              "key F1\n"
                              "click 210,200\n"
                              "key F1\n"
                              "click \"Dialog...\"\n"
                              "wait \"Sample Dialog\"\n"
                              "key F1\n"
                              "key Esc\n");
  unsetenv("PELLORA_STANDIN_HOLD");
  // The viewer comes up once the dialog has ended, so that it takes the focus
  // from nothing the person still types into.
  ASSERT_TRUE(os2test::waitFor([&] { return !calls("WinProcessDlg").empty(); }))
      << os2test::readFile(root().tracePath());
  release("C:\\GO");
  ASSERT_TRUE(waitRequests(Panel, 5));
  std::vector<std::string> panels;
  for (auto& p : viewerRequests(Panel)) panels.push_back(p["mp1"]);
  // 501 twice (F1, Help button), 601 (button 6), 1001 (the frame), 300 (the dialog's extended panel).
  EXPECT_EQ(panels, (std::vector<std::string>{"0x1f5", "0x1f5", "0x259", "0x3e9", "0x12c"}));
  release("C:\\DONE");
  EXPECT_EQ(os2test::waitExit(app), 0);

  // Each request reached the hook at the frame that holds the focus: the
  // dialog's for the last.
  auto hooks = calls("HelpHook");
  ASSERT_EQ(hooks.size(), 5u);
  EXPECT_EQ(hooks[3]["mode"], "0xffff");
  EXPECT_EQ(hooks[3]["hwnd"], hooks[0]["hwnd"]);
  EXPECT_NE(hooks[4]["hwnd"], hooks[0]["hwnd"]);
  auto dialog = calls("WinProcessDlg");
  ASSERT_EQ(dialog.size(), 1u);
  EXPECT_TRUE(calls("InputScript").back().has("done"));
  EXPECT_EQ(dialog[0]["hwnd"], hooks[4]["hwnd"]);
  EXPECT_EQ(dialog[0]["result"], "0x2") << "the dialog went on after F1 and ended with Esc";
}

}  // namespace
