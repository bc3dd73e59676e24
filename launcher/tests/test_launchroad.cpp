// Real runs of the launcher, installed as C:\OS2\VIEW.EXE in a fresh running
// system, with the stand-in viewer as C:\OS2\PELLORA.EXE; what happened is
// read back from the trace (the layer's lines and the viewer's own).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SharedMemoryUnit.h"
#include "ViewerMessages.h"
#include "os2test.h"
#include "pmwin.h"

namespace {

using os2test::TraceLine;

std::string Hex(unsigned long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%lx", v);
  return buf;
}

struct Viewer {
  std::string pid;
  std::string window;  // as the trace writes it, "0x..."
  HWND hwnd() const { return static_cast<HWND>(std::stoul(window, nullptr, 16)); }
};

class LaunchRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<os2test::TempRoot>();
    root_->copyIn(std::string(OS2_DIST_DIR) + "/Trampo.exe", "C:\\OS2\\VIEW.EXE");
    root_->copyIn(std::string(OS2_TOOLS_DIR) + "/Pellora.exe", "C:\\OS2\\PELLORA.EXE");
    for (const char* f : {"C:\\HELP\\a.inf", "C:\\HELP\\b.inf", "C:\\HELP\\c.inf",
                          "C:\\HELP\\d.hlp"})
      root_->writeFile(f, "help");
    env_ = {"PATH=C:\\OS2", "HELP=C:\\HELP", "BOOKSHELF=", "PELLORA_DEBUG="};
  }

  void TearDown() override {
    for (const Viewer& v : viewers_) close(v);
  }

  // Runs the launcher with one argument string, as the layer's program start
  // hands it over, and waits for it to end.
  int runLauncher(const std::string& args, const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> env = env_;
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    pid_t pid = os2test::spawn({root_->host("C:\\OS2\\VIEW.EXE"), args}, env);
    return os2test::waitExit(pid);
  }

  std::vector<TraceLine> trace() const { return os2test::readTrace(root_->tracePath()); }
  size_t mark() const { return trace().size(); }
  std::vector<TraceLine> since(size_t from) const {
    auto all = trace();
    return std::vector<TraceLine>(all.begin() + static_cast<long>(std::min(from, all.size())),
                                  all.end());
  }

  static std::vector<TraceLine> select(const std::vector<TraceLine>& lines,
                                       const std::string& call) {
    std::vector<TraceLine> out;
    for (const auto& l : lines)
      if (l.call == call) out.push_back(l);
    return out;
  }

  // Waits for the one viewer started since the mark to record its files.
  Viewer awaitNewViewer(size_t from) {
    std::vector<TraceLine> ready;
    bool up = os2test::waitFor([&] {
      ready.clear();
      for (const auto& l : select(since(from), "Viewer"))
        if (l.has("ready")) ready.push_back(l);
      return !ready.empty();
    });
    EXPECT_TRUE(up) << "no viewer came up";
    if (!up) return {};
    EXPECT_EQ(ready.size(), 1u);
    Viewer v{ready[0]["pid"], ready[0]["window"]};
    viewers_.push_back(v);
    return v;
  }

  // Starts a viewer through the launcher (no running viewer shows args'
  // files).
  Viewer startViewer(const std::string& args) {
    size_t from = mark();
    EXPECT_EQ(runLauncher(args), 0);
    return awaitNewViewer(from);
  }

  // Lines of one viewer process that report messages it received.
  std::vector<TraceLine> viewerMessages(const Viewer& v, size_t from) const {
    std::vector<TraceLine> out;
    for (const auto& l : select(since(from), "Viewer"))
      if (l["pid"] == v.pid && l.has("msg")) out.push_back(l);
    return out;
  }

  // Waits until the viewer has reported at least n messages since the mark.
  std::vector<TraceLine> awaitViewerMessages(const Viewer& v, size_t from, size_t n) const {
    std::vector<TraceLine> got;
    bool arrived = os2test::waitFor([&] {
      got = viewerMessages(v, from);
      return got.size() >= n;
    });
    EXPECT_TRUE(arrived) << "viewer " << v.pid << " reported " << got.size() << " of " << n;
    if (!arrived) got.resize(n);
    return got;
  }

  void close(const Viewer& v) {
    if (v.window.empty() || !WinIsWindow(0, v.hwnd())) return;
    WinPostMsg(v.hwnd(), WM_CLOSE, MPVOID, MPVOID);
    os2test::waitFor([&] { return !WinIsWindow(0, v.hwnd()); });
  }

  std::unique_ptr<os2test::TempRoot> root_;
  std::vector<std::string> env_;
  std::vector<Viewer> viewers_;
};

// A window of the test process standing for the help bridge's help window.
class HelpWindow {
 public:
  HelpWindow() {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    WinRegisterClass(hab_, "TestHelpWindow", WinDefWindowProc, 0, 0);
    hwnd_ = WinCreateWindow(HWND_OBJECT, "TestHelpWindow", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0,
                            nullptr, nullptr);
  }
  ~HelpWindow() {
    WinDestroyWindow(hwnd_);
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }
  HWND hwnd() const { return hwnd_; }
  std::string hex() const { return Hex(hwnd_); }
  std::string decimal() const { return std::to_string(hwnd_); }

 private:
  HAB hab_ = 0;
  HMQ hmq_ = 0;
  HWND hwnd_ = 0;
};

TEST_F(LaunchRoadTest, WithoutARunningViewerThePelloraProgramGetsTheIdenticalString) {
  HelpWindow help;
  const std::string args =
      "/hm:" + help.decimal() + " a.inf+\"b.inf\" \"/title:Index - Part 1/2\"  -s topic ";
  size_t from = mark();
  Viewer v = startViewer(args);

  auto starts = select(since(from), "WinStartApp");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["args"], args);
  EXPECT_NE(starts[0]["exe"].find("PELLORA.EXE"), std::string::npos) << starts[0].raw;

  // The viewer announces itself to the help window; the launcher posts nothing.
  ASSERT_TRUE(os2test::waitFor([&] {
    for (const auto& post : select(since(from), "WinPostMsg"))
      if (post["pid"] == v.pid) return true;
    return false;
  }));

  std::vector<TraceLine> viewerStart;
  for (const auto& l : select(since(from), "Viewer"))
    if (l.has("start")) viewerStart.push_back(l);
  ASSERT_EQ(viewerStart.size(), 1u);
  EXPECT_EQ(viewerStart[0]["args"], args);

  for (const auto& post : select(since(from), "WinPostMsg")) {
    if (post["pid"] == v.pid) {
      EXPECT_EQ(post["hwnd"], help.hex());
      EXPECT_EQ(post["msg"], Hex(VM_VIEWER_READY));
      EXPECT_EQ(post["mp1"], v.window);
    } else {
      ADD_FAILURE() << "launcher posted: " << post.raw;
    }
  }
}

TEST_F(LaunchRoadTest, ARunningViewerGetsFocusSearchUsageThenTheHelpWindowIsTold) {
  Viewer v = startViewer("a.inf+b.inf");
  HelpWindow help;

  size_t from = mark();
  ASSERT_EQ(runLauncher("/hm:" + help.decimal() + " A.INF+b.inf -h some  topic"), 0);
  auto lines = since(from);
  EXPECT_TRUE(select(lines, "WinStartApp").empty());

  // The launcher's own lines, in order.
  std::vector<std::string> order;
  for (const auto& l : lines) {
    if (l.call == "WinSetFocus") order.push_back("focus " + l["hwnd"]);
    if (l.call == "WinPostMsg" && l["pid"] != v.pid)
      order.push_back("post " + l["hwnd"] + " " + l["msg"] + " ok=" + l["ok"]);
  }
  const std::vector<std::string> expected = {
      "focus " + v.window,
      "post " + v.window + " " + Hex(VM_SEARCH) + " ok=1",
      "post " + v.window + " " + Hex(VM_SHOW_USAGE) + " ok=1",
      "post " + help.hex() + " " + Hex(VM_VIEWER_READY) + " ok=1",
  };
  EXPECT_EQ(order, expected);
  for (const auto& l : select(lines, "WinPostMsg"))
    if (l["msg"] == Hex(VM_VIEWER_READY)) {
      EXPECT_EQ(l["mp1"], v.window);
    }

  // The viewer got the text block with its length word and freed it.
  auto got = awaitViewerMessages(v, from, 2);
  EXPECT_EQ(got[0]["msg"], Hex(VM_SEARCH));
  EXPECT_EQ(got[0]["sent"], "0");
  EXPECT_EQ(got[0]["text"], "some  topic");
  EXPECT_EQ(got[0]["len"], "12");
  EXPECT_EQ(got[1]["msg"], Hex(VM_SHOW_USAGE));
}

TEST_F(LaunchRoadTest, GlobalSearchTextAndFocusOnlyRequests) {
  Viewer v = startViewer("a.inf");

  size_t from = mark();
  ASSERT_EQ(runLauncher("/g a.inf \"two words\""), 0);
  auto got = awaitViewerMessages(v, from, 1);
  EXPECT_EQ(got[0]["msg"], Hex(VM_GLOBAL_SEARCH));
  EXPECT_EQ(got[0]["text"], "\"two words\"");  // search texts keep their quotes

  // No text, no usage, no "/hm:": the focus change is the only effect.
  from = mark();
  ASSERT_EQ(runLauncher("a.inf"), 0);
  auto lines = since(from);
  EXPECT_EQ(select(lines, "WinSetFocus").size(), 1u);
  EXPECT_TRUE(select(lines, "WinPostMsg").empty());
  EXPECT_TRUE(select(lines, "WinStartApp").empty());
}

TEST_F(LaunchRoadTest, WhichRunningViewerQualifies) {
  Viewer va = startViewer("a.inf");
  Viewer vb = startViewer("b.inf");

  const struct {
    const char* args;
    const Viewer* focused;  // nullptr: a new viewer is started
  } cases[] = {
      {"a.inf+missing.inf", &va},  // names that resolve to nothing are skipped
      {"missing.inf+b", &vb},
      {"a.inf+b.inf", nullptr},   // spread over two viewers
      {"a.inf+c.inf", nullptr},   // c.inf is found but shown by none
      {"missing.inf", nullptr},   // nothing found: no viewer qualifies
      {"-s", nullptr},            // no help file named
      {"", nullptr},
      {"/g a.inf", nullptr},      // a global search's only word is its text, not a file
      {"[PLHELP]", nullptr},      // help on help is a file name that resolves to nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    size_t from = mark();
    ASSERT_EQ(runLauncher(c.args), 0);
    auto lines = since(from);
    auto focus = select(lines, "WinSetFocus");
    auto starts = select(lines, "WinStartApp");
    if (c.focused != nullptr) {
      ASSERT_EQ(focus.size(), 1u);
      EXPECT_EQ(focus[0]["hwnd"], c.focused->window);
      EXPECT_TRUE(starts.empty());
    } else {
      EXPECT_TRUE(focus.empty());
      ASSERT_EQ(starts.size(), 1u);
      EXPECT_EQ(starts[0]["args"], c.args);
      // Let the new viewer come up, then close it, so that the next case
      // sees only the two viewers.
      close(awaitNewViewer(from));
    }
  }
}

TEST_F(LaunchRoadTest, AnEnvironmentVariableNamesTwoFiles) {
  Viewer v = startViewer("a.inf+c.inf");
  for (const char* item : {"helpset", "'HELPSET'", "\"HelpSet\""}) {
    SCOPED_TRACE(item);
    size_t from = mark();
    ASSERT_EQ(runLauncher(item, {"HELPSET=a.inf+c"}), 0);
    auto focus = select(since(from), "WinSetFocus");
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0]["hwnd"], v.window);
  }
  // With b.inf in the variable the files are no longer all in one viewer.
  size_t from = mark();
  ASSERT_EQ(runLauncher("helpset", {"HELPSET=a.inf+b.inf"}), 0);
  EXPECT_EQ(select(since(from), "WinStartApp").size(), 1u);
  awaitNewViewer(from);
}

TEST_F(LaunchRoadTest, InfBeforeHlpAndTheCurrentFolderBeforeTheSearchPaths) {
  root_->writeFile("C:\\WORK\\doc.hlp", "help");
  root_->writeFile("C:\\HELP\\doc.inf", "help");
  root_->writeFile("C:\\BOOKS\\doc.inf", "help");
  env_.push_back("BOOKSHELF=C:\\BOOKS");
  Viewer inHelp = startViewer("C:\\HELP\\doc.inf");
  Viewer inWork = startViewer("C:\\WORK\\doc.hlp");

  // The launcher runs in C:\WORK: its doc.hlp wins over HELP's doc.inf.
  ASSERT_EQ(chdir(root_->host("C:\\WORK").c_str()), 0);
  size_t from = mark();
  ASSERT_EQ(runLauncher("doc"), 0);
  auto focus = select(since(from), "WinSetFocus");
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(focus[0]["hwnd"], inWork.window);

  // Elsewhere, HELP's doc.inf is found before BOOKSHELF's.
  ASSERT_EQ(chdir(root_->host("C:\\").c_str()), 0);
  from = mark();
  ASSERT_EQ(runLauncher("doc"), 0);
  focus = select(since(from), "WinSetFocus");
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(focus[0]["hwnd"], inHelp.window);
}

TEST_F(LaunchRoadTest, ALongCommandLineIsCutTo255ForTheLauncherAndTheViewer) {
  std::string args = "a.inf";
  while (args.size() < 300) args += " word" + std::to_string(args.size());
  args.resize(300);
  const std::string cut = args.substr(0, 255);

  // No viewer yet: the viewer program gets the first 255 characters.
  size_t from = mark();
  Viewer v = startViewer(args);
  auto lines = since(from);
  auto starts = select(lines, "WinStartApp");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["args"], cut);
  for (const auto& l : select(lines, "Viewer"))
    if (l.has("start")) {
      EXPECT_EQ(l["args"], cut);
    }

  // Handed to that viewer: only the first 255 characters are parsed.
  from = mark();
  ASSERT_EQ(runLauncher(args), 0);
  auto got = awaitViewerMessages(v, from, 1);
  EXPECT_EQ(got[0]["msg"], Hex(VM_SEARCH));
  std::string topic = cut.substr(6);
  topic.erase(topic.find_last_not_of(' ') + 1);
  EXPECT_EQ(got[0]["text"], topic);
}

TEST_F(LaunchRoadTest, AViewerThatIsGoneDoesNotCountAsShowingItsFiles) {
  // Another viewer keeps the list's block alive, so that the entries of the
  // one that crashes stay behind (a block nobody uses is discarded).
  Viewer other = startViewer("b.inf");
  Viewer crashed = startViewer("a.inf");
  // Killed without a chance to clean up: its list entry stays behind.
  ASSERT_EQ(::kill(std::stoi(crashed.pid), SIGKILL), 0);
  ASSERT_TRUE(os2test::waitFor([&] { return !WinIsWindow(0, crashed.hwnd()); }));

  size_t from = mark();
  Viewer fresh = startViewer("a.inf");
  auto lines = since(from);
  EXPECT_TRUE(select(lines, "WinSetFocus").empty());
  for (const auto& post : select(lines, "WinPostMsg"))
    EXPECT_NE(post["hwnd"], crashed.window) << post.raw;
  EXPECT_NE(fresh.window, crashed.window);

  // The new viewer now serves the file.
  from = mark();
  ASSERT_EQ(runLauncher("a.inf"), 0);
  auto focus = select(since(from), "WinSetFocus");
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(focus[0]["hwnd"], fresh.window);
  (void)other;
}

TEST_F(LaunchRoadTest, AFullTextHeapEndsTheLauncherWithTheFatalBox) {
  Viewer v = startViewer("a.inf");
  // Every application and launcher shares the 16000-byte heap: fill it.
  TSuballocatedSharedMemory heap(SHARED_TEXT_HEAP_NAME, SHARED_TEXT_HEAP_SIZE,
                                 SHARED_TEXT_HEAP_RESERVE);
  try {
    for (;;) {
      void* p = nullptr;
      heap.Allocate(p, 8);
    }
  } catch (const rtl::Exception&) {
  }

  size_t from = mark();
  EXPECT_EQ(runLauncher("a.inf topic"), 0);  // exit code 0 all the same
  auto lines = since(from);
  auto boxes = select(lines, "WinMessageBox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["title"], "Exception occured");
  EXPECT_EQ(boxes[0]["text"].rfind("Exception occured: Error suballocating memory: [310] ", 0), 0u)
      << boxes[0].raw;
  // A CR LF line end, which the trace writes as "\r\n": the event stays one line.
  EXPECT_NE(boxes[0].raw.find("\\r\\nProgram is terminated.\""), std::string::npos)
      << boxes[0].raw;
  // The focus change before the failed post stays; nothing was posted or started.
  EXPECT_EQ(select(lines, "WinSetFocus").size(), 1u);
  EXPECT_TRUE(select(lines, "WinPostMsg").empty());
  EXPECT_TRUE(select(lines, "WinStartApp").empty());
  (void)v;
}

TEST_F(LaunchRoadTest, TheStandInViewerFreesTextBlocksAndSaysGoodbye) {
  HelpWindow help;
  Viewer keep = startViewer("b.inf");  // keeps the list's block alive
  Viewer v = startViewer("/hm:" + help.decimal() + " a.inf");

  // A full text heap, then one block handed to the viewer.
  TSuballocatedSharedMemory heap(SHARED_TEXT_HEAP_NAME, SHARED_TEXT_HEAP_SIZE,
                                 SHARED_TEXT_HEAP_RESERVE);
  void* block = nullptr;
  try {
    for (;;) heap.Allocate(block, 100);
  } catch (const rtl::Exception&) {
  }
  ASSERT_NE(block, nullptr);
  std::strcpy(static_cast<char*>(block), "panel \"x\"");
  size_t from = mark();
  ASSERT_TRUE(WinPostMsg(v.hwnd(), VM_DISPLAY_PANEL_NAME, block, MPVOID));
  awaitViewerMessages(v, from, 1);
  WinSendMsg(v.hwnd(), VM_DISPLAY_PANEL, MPFROMLONG(42), MPVOID);
  auto got = awaitViewerMessages(v, from, 2);
  EXPECT_EQ(got[0]["msg"], Hex(VM_DISPLAY_PANEL_NAME));
  EXPECT_EQ(got[0]["sent"], "0");
  EXPECT_EQ(got[0]["len"], "100");
  EXPECT_EQ(got[0]["text"], "panel \"x\"");
  EXPECT_EQ(got[1]["msg"], Hex(VM_DISPLAY_PANEL));
  EXPECT_EQ(got[1]["mp1"], "0x2a");
  EXPECT_EQ(got[1]["sent"], "1");
  void* again = nullptr;
  EXPECT_NO_THROW(heap.Allocate(again, 100)) << "the viewer did not free the block";

  // New help files: launchers now find the viewer under them.
  std::strcpy(static_cast<char*>(again), "c.inf+'d'");
  from = mark();
  ASSERT_TRUE(WinPostMsg(v.hwnd(), VM_SET_HELP_FILES, again, MPVOID));
  ASSERT_TRUE(os2test::waitFor([&] {
    for (const auto& l : select(since(from), "Viewer"))
      if (l["pid"] == v.pid && l.has("files") && !l.has("ready")) return true;
    return false;
  }));
  ASSERT_EQ(runLauncher("d+c.inf"), 0);
  auto focus = select(since(from), "WinSetFocus");
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(focus[0]["hwnd"], v.window);

  // Closed, it tells the help window and leaves the list.
  from = mark();
  close(v);
  bool forgot = false;
  for (const auto& post : select(since(from), "WinPostMsg"))
    if (post["pid"] == v.pid && post["hwnd"] == help.hex() &&
        post["msg"] == Hex(VM_FORGET_VIEWER))
      forgot = true;
  EXPECT_TRUE(forgot);
  from = mark();
  ASSERT_EQ(runLauncher("a.inf"), 0);
  EXPECT_EQ(select(since(from), "WinStartApp").size(), 1u);
  awaitNewViewer(from);
  (void)keep;
}

// The stand-in viewer, with the layer inside, logging through a PMPRINTF
// that brings the layer's shared library only through a library whose
// string table is over 2 MiB: the module is refused (one trace line), and
// the viewer runs on and ends with status 0 when closed.
TEST_F(LaunchRoadTest, ViewerRefusesAPmprintfThatBringsTheLayerThroughALargeLibrary) {
  root_->copyIn(std::string(SHAPES_DIR) + "/BIGWAY.DLL", "C:\\OS2\\DLL\\PMPRINTF.DLL");
  root_->copyIn(std::string(SHAPES_DIR) + "/libshapebig.so", "C:\\OS2\\DLL\\libshapebig.so");
  size_t from = mark();
  std::vector<std::string> env = env_;
  env.push_back("PELLORA_DEBUG=LogStartup");
  pid_t pid = os2test::spawn({root_->host("C:\\OS2\\PELLORA.EXE"), "a.inf"}, env);
  Viewer v = awaitNewViewer(from);
  std::vector<TraceLine> refused;
  for (const auto& l : select(since(from), "DosLoadModule"))
    if (l["pid"] == v.pid) refused.push_back(l);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]["module"], "PMPRINTF");
  EXPECT_NE(refused[0]["error"].find("layer inside: the module links the layer's shared library"), std::string::npos)
      << refused[0]["error"];
  close(v);
  EXPECT_EQ(os2test::waitExit(pid), 0);
}

TEST_F(LaunchRoadTest, DebugLogThroughPmprintf) {
  root_->copyIn(std::string(OS2_TOOLS_DIR) + "/PMPRINTF.DLL", "C:\\OS2\\DLL\\PMPRINTF.DLL");
  const std::string log = root_->dir() + "/pmprintf.log";
  Viewer v = startViewer("a.inf");

  ASSERT_EQ(runLauncher("a.inf topic", {"PMPRINTF_LOG=" + log,
                                        "PELLORA_DEBUG=LogStartup,LogTrampo,LogObjConstDest"}),
            0);
  std::vector<std::string> lines = os2test::readLines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Log[Startup]  ParseCommandLine: \"a.inf topic\"");
  EXPECT_EQ(lines.back(), "Log[Trampo]  Finished");
  auto has = [&](const std::string& s) {
    return std::find(lines.begin(), lines.end(), s) != lines.end();
  };
  for (const char* expected : {
           "Log[Startup]  Parameters parsed",
           "Log[Startup]  'a.inf topic'",
           "Log[Startup]  isDebugEnabled: True",
           "Log[Startup]    fileNames(false): a.inf",
           "Log[Startup]    searchText: topic",
           "Log[Startup]    helpManagerWindow: 0",
           "Log[Startup]    windowPosition: 0, 0, 0, 0",
           "Log[Startup]    ownerWindow: 0",
           "Log[Startup]  Translating environment vars",
           "Log[Startup]    Checking for environment var: a.inf",
           "Log[Trampo]  Adequate running Pellora instance found",
           "Log[ObjConstDest]  - TGlobalFilelist.Destroy",
       })
    EXPECT_TRUE(has(expected)) << expected;
  // Logged before the aspects were read: never written.
  EXPECT_FALSE(has("Log[Trampo]  Starting"));
  EXPECT_FALSE(has("Log[ObjConstDest]  + TGlobalFilelist.Create"));

  // A cold start logs through the same module and still starts the viewer.
  // The module is built on the layer: the launcher, whose layer is inside,
  // is refused it (one trace line) and goes on where the module can join.
  // (The stand-in viewer, with the layer inside too, is refused it as well.)
  const std::string coldLog = root_->dir() + "/pmprintf-cold.log";
  size_t from = mark();
  ASSERT_EQ(runLauncher("b.inf", {"PMPRINTF_LOG=" + coldLog, "PELLORA_DEBUG=LogStartup"}), 0);
  Viewer started = awaitNewViewer(from);
  std::vector<std::string> cold = os2test::readLines(coldLog);
  EXPECT_NE(std::find(cold.begin(), cold.end(), "Log[Startup]    Checking for environment var: b.inf"),
            cold.end());
  std::vector<TraceLine> refused;
  for (const auto& l : select(since(from), "DosLoadModule"))
    if (l["pid"] != started.pid) refused.push_back(l);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]["module"], "PMPRINTF");
  EXPECT_NE(refused[0]["error"].find("inside"), std::string::npos) << refused[0]["error"];

  // Without a viewer to start (none on PATH) the start is logged all the same.
  const std::string log2 = root_->dir() + "/pmprintf2.log";
  ASSERT_EQ(runLauncher("/hm:7 -s", {"PATH=C:\\NOWHERE", "PMPRINTF_LOG=" + log2,
                                     "PELLORA_DEBUG=LogTrampo"}),
            0);
  EXPECT_EQ(os2test::readLines(log2),
            (std::vector<std::string>{"Log[Trampo]  Starting a new Pellora instance",
                                      "Log[Trampo]  CmdLine for Pellora exe: /hm:7 -s",
                                      "Log[Trampo]  Finished"}));

  // The parsed record in full, in order: unsigned help window, signed owner.
  const std::string log3 = root_->dir() + "/pmprintf3.log";
  const std::string args3 =
      "/hm:4294967295 -owner:65535 -pos:1,2,50p,4 \"-title:T x\" -lang:de -s nofile.inf some topic";
  ASSERT_EQ(runLauncher(args3, {"PATH=C:\\NOWHERE", "PMPRINTF_LOG=" + log3,
                                "PELLORA_DEBUG=LogStartup"}),
            0);
  std::vector<std::string> lines3 = os2test::readLines(log3);
  auto parsed = std::find(lines3.begin(), lines3.end(), "Log[Startup]  Parameters parsed");
  ASSERT_NE(parsed, lines3.end());
  const std::vector<std::string> details = {
      "Log[Startup]  '" + args3 + "'",
      "Log[Startup]  isDebugEnabled: True",
      "Log[Startup]  parsed infos:",
      "Log[Startup]    showUsageFlag: False",
      "Log[Startup]    searchFlag: True",
      "Log[Startup]    fileNames(true): nofile.inf",
      "Log[Startup]    fileNames(false): nofile.inf",
      "Log[Startup]    parsedFileNames: nofile.inf",
      "Log[Startup]    searchText: some topic",
      "Log[Startup]    parsedSearchText:  some topic",
      "Log[Startup]    globalSearchFlag: False",
      "Log[Startup]    language: de",
      "Log[Startup]    helpManagerFlag: True",
      "Log[Startup]    helpManagerWindow: 4294967295",
      "Log[Startup]    windowPositionFlag: True",
      "Log[Startup]    windowPosition: 1, 2, 512, 50",
      "Log[Startup]    ownerWindow: -1",
      "Log[Startup]    windowTitle: T x",
  };
  ASSERT_GE(static_cast<size_t>(lines3.end() - parsed), details.size() + 1);
  EXPECT_EQ(std::vector<std::string>(parsed + 1, parsed + 1 + static_cast<long>(details.size())),
            details);
  (void)v;
}

}  // namespace

namespace {

// Both build-level signatures are read only by the platform's version tools,
// so nothing but the program file itself shows that they were linked in.
TEST(LaunchRoadProgramFile, CarriesBothBuildLevelSignatures) {
  const std::string exe = os2test::readFile(std::string(OS2_DIST_DIR) + "/Trampo.exe");
  for (const std::string tail : {":1.1.2#@Pellora Stub", ":2.19.4#@Pellora"}) {
    SCOPED_TRACE(tail);
    // "@#" vendor ":" version "#@" description, NUL-terminated.
    size_t at = exe.find(tail + '\0');
    ASSERT_NE(at, std::string::npos);
    size_t start = exe.rfind("@#", at);
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(exe.find_first_of(std::string(":\0", 2), start + 2), at);
  }
}

}  // namespace

namespace {

// A viewer that is alive but does not read its queue (stopped): every
// launcher still hands over and ends; once the viewer's queue is full its
// posts report FALSE; after it goes on, it gets every search that was
// accepted, in the order the launchers ran.
TEST_F(LaunchRoadTest, LaunchersEndWhileTheViewerIsStoppedAndItGetsWhatWasAccepted) {
  env_.push_back("PELLORA_STANDIN_QUEUE=8");
  Viewer v = startViewer("a.inf");
  const pid_t viewer = std::stoi(v.pid);
  size_t from = mark();
  ASSERT_EQ(::kill(viewer, SIGSTOP), 0);
  const int launchers = 12;
  for (int i = 0; i < launchers; ++i) EXPECT_EQ(runLauncher("a.inf topic" + std::to_string(i)), 0) << i;

  std::vector<std::string> okays;
  for (const auto& l : select(since(from), "WinPostMsg"))
    if (l["hwnd"] == v.window && l["msg"] == Hex(VM_SEARCH)) okays.push_back(l["ok"]);
  ASSERT_EQ(okays.size(), static_cast<size_t>(launchers));
  size_t accepted = static_cast<size_t>(std::count(okays.begin(), okays.end(), "1"));
  EXPECT_GE(accepted, 1u);
  EXPECT_LE(accepted, 8u) << "more accepted than the queue holds";
  EXPECT_LT(accepted, okays.size()) << "no post found the queue full";
  // Once full, it stays full while the viewer is stopped.
  EXPECT_TRUE(std::is_sorted(okays.begin(), okays.end(), std::greater<>()));

  ASSERT_EQ(::kill(viewer, SIGCONT), 0);
  auto got = awaitViewerMessages(v, from, accepted);
  ASSERT_EQ(got.size(), accepted);
  for (size_t i = 0; i < accepted; ++i) EXPECT_EQ(got[i]["text"], "topic" + std::to_string(i));
  // Nothing more arrives: the refused searches are not delivered late.
  ASSERT_EQ(runLauncher("a.inf last"), 0);
  got = awaitViewerMessages(v, from, accepted + 1);
  EXPECT_EQ(got.back()["text"], "last");
}

}  // namespace
