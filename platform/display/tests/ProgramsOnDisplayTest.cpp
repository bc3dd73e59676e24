// Whole programs on a virtual X server, driven by real input of the server
// (XTest) as a person would drive them: what the server shows is the
// layer's own snapshot, a click and typing reach the controls, and closing
// the window from the window manager ends the program cleanly.
#include <png.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GalleryWindow.h"
#include "XServer.h"
#include "lxfiles.h"
#include "os2test.h"
#include "pmwin.h"

namespace {

constexpr LONG kScreenCy = 768;

// A PNG's pixels as 0xRRGGBB, rows top first (as the server has them).
std::vector<unsigned long> ReadPng(const std::string& path, unsigned& cx, unsigned& cy) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  std::vector<unsigned long> out;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
  img.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
  bool ok = png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr) != 0;
  cx = img.width;
  cy = img.height;
  png_image_free(&img);
  if (!ok) return out;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    out.push_back((static_cast<unsigned long>(rgb[i]) << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
  return out;
}

// The first visible window under `parent` (depth first, in z-order) that
// `pred` takes.
HWND FindVisible(HWND parent, const std::function<bool(HWND, const std::string&, const std::string&)>& pred) {
  for (HWND k = WinQueryWindow(parent, QW_TOP); k; k = WinQueryWindow(k, QW_NEXT)) {
    if (!WinIsWindowVisible(k)) continue;
    char text[256] = "", cls[32] = "";
    WinQueryWindowText(k, sizeof text, text);
    WinQueryClassName(k, sizeof cls, cls);
    if (pred(k, cls, text)) return k;
    if (HWND inner = FindVisible(k, pred)) return inner;
  }
  return 0;
}

class ProgramOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!server.Start(why)) {
      if (xtest::FindXvfb().empty()) GTEST_SKIP() << why;
      FAIL() << why;
    }
  }

  // Starts a program on the server with a script that waits for its window,
  // takes the layer's snapshot of it and goes on with `steps`.
  pid_t Start(const std::string& exe, const std::string& title, std::vector<std::string> env = {},
              const std::string& steps = "") {
    os2test::writeFile(root.dir() + "/script.txt", "wait \"" + title + "\"\nsnapshot shown\n" + steps);
    ::mkdir(snapDir.c_str(), 0755);
    env.insert(env.end(), {"DISPLAY=" + server.name(), "OS2_INPUT=" + root.dir() + "/script.txt",
                           "OS2_INPUT_TIMEOUT=60000", "OS2_SNAPSHOT_DIR=" + snapDir});
    return os2test::spawn({exe}, env, errFile);
  }

  // The frame the script's snapshot was taken of.
  HWND SnapshotFrame() {
    std::vector<os2test::TraceLine> snaps = Lines("Snapshot");
    return snaps.empty() ? 0 : static_cast<HWND>(std::stoul(snaps[0]["hwnd"], nullptr, 16));
  }

  // The installer's folder copied to C:\INSTALL, as a person would run it;
  // answers the installer's host path.
  std::string CopyInstaller() {
    os2test::writeFile(root.dir() + "/drives.ini", "C: hard label=SYSTEM\n");
    EXPECT_TRUE(root.copyFolderIn(OS2_DIST_DIR, "C:\\INSTALL"));
    std::string exe = root.host("C:\\INSTALL\\Fitter.exe");
    ::chmod(exe.c_str(), 0755);
    return exe;
  }

  // The server is killed under the program: it ends with status 1 and one
  // line naming the display, never Xlib's own handler's words.
  void ExpectEndsWhenTheServerIsKilled(pid_t pid) {
    server.Kill();
    EXPECT_EQ(os2test::waitExit(pid, std::chrono::seconds(30)), 1) << os2test::readFile(errFile);
    std::string err = os2test::readFile(errFile);
    std::string line = "lost the connection to display \"" + server.name() + "\"";
    size_t at = err.find(line);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "said once: " << err;
    EXPECT_EQ(err.find("XIO"), std::string::npos) << err;
    ASSERT_EQ(Lines("DisplayLost").size(), 1u) << os2test::readFile(root.tracePath());
    EXPECT_EQ(Lines("DisplayLost")[0]["display"], server.name());
  }

  // A person clicks the visible control with this text.
  bool ClickOn(HWND frame, const std::string& text) {
    HWND h = FindVisible(frame, [&](HWND, const std::string&, const std::string& t) { return t == text; });
    if (!h) return false;
    auto [x, y] = Centre(h);
    server.Click(x, y);
    return true;
  }

  // Waits until the server's keyboard goes to the window.
  bool HasKeyboard(Window w) {
    return xtest::XServer::Wait([&] {
      Window f = 0;
      int revert = 0;
      XGetInputFocus(server.dpy(), &f, &revert);
      return f == w;
    });
  }

  std::vector<os2test::TraceLine> Lines(const std::string& call) {
    std::vector<os2test::TraceLine> out;
    for (auto& l : os2test::readTrace(root.tracePath()))
      if (l.call == call) out.push_back(l);
    return out;
  }

  bool Traced(const std::string& call, const std::string& text) {
    return xtest::XServer::Wait([&] {
      for (auto& l : Lines(call))
        if (l.raw.find(text) != std::string::npos) return true;
      return false;
    });
  }

  // The server's point of a point of a window of the layer (its own coordinates).
  static std::pair<int, int> ServerPoint(HWND hwnd, LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return {static_cast<int>(p.x), static_cast<int>(kScreenCy - 1 - p.y)};
  }

  // The server's point at the centre of a window of the layer.
  static std::pair<int, int> Centre(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    return ServerPoint(hwnd, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
  }

  // The server's pixels of a rectangle of a window of the layer (its own
  // coordinates, exclusive right and top), rows top first.
  std::vector<unsigned long> PixelsOf(HWND hwnd, const RECTL& r) {
    auto [x, y] = ServerPoint(hwnd, r.xLeft, r.yTop - 1);
    return server.Pixels(x, y, static_cast<unsigned>(r.xRight - r.xLeft), static_cast<unsigned>(r.yTop - r.yBottom));
  }

  // The server shows the window exactly as the layer's snapshot of it.
  void ExpectServerShowsSnapshot(Window w) {
    // The trace line comes once the file is whole.
    ASSERT_TRUE(Traced("Snapshot", "ok=1")) << os2test::readFile(errFile);
    unsigned cx = 0, cy = 0;
    std::vector<unsigned long> snap = ReadPng(snapDir + "/shown.png", cx, cy);
    ASSERT_FALSE(snap.empty());
    xtest::XServer::Geometry g = server.Where(w);
    ASSERT_EQ(g.cx, cx);
    ASSERT_EQ(g.cy, cy);
    std::vector<unsigned long> shown;
    bool same = xtest::XServer::Wait([&] { return (shown = server.Pixels(w)) == snap; });
    size_t differ = 0;
    for (size_t i = 0; i < snap.size() && i < shown.size(); ++i) differ += snap[i] != shown[i];
    EXPECT_TRUE(same) << differ << " of " << snap.size() << " pixels differ";
  }

  xtest::XServer server;
  os2test::TempRoot root;
  std::string snapDir = root.dir() + "/snap";
  std::string errFile = root.dir() + "/stderr.txt";
};

TEST_F(ProgramOnDisplay, GalleryIsShownClickedTypedIntoAndClosed) {
  pid_t pid = Start(OS2_TOOLS_DIR "/Gallery.exe", "Gallery");
  Window w = server.Await("Gallery");
  ASSERT_NE(w, 0u) << os2test::readFile(errFile);
  ExpectServerShowsSnapshot(w);

  HWND frame = SnapshotFrame();
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  auto [px, py] = Centre(WinWindowFromID(client, gallery::kPush));
  server.Click(px, py);
  EXPECT_TRUE(Traced("Gallery", "command id=" + std::to_string(gallery::kPush)));

  // Typing shows on the server too, from the layer's painting.
  std::vector<unsigned long> before = server.Pixels(w);
  auto [ex, ey] = Centre(WinWindowFromID(client, gallery::kEntry));
  server.Click(ex, ey);
  HWND entry = WinWindowFromID(client, gallery::kEntry);
  ASSERT_TRUE(xtest::XServer::Wait([&] { return WinQueryFocus(HWND_DESKTOP) == entry; }));
  server.Type("Hi there");

  EXPECT_TRUE(xtest::XServer::Wait([&] {
    char text[64] = "";
    WinQueryWindowText(WinWindowFromID(client, gallery::kEntry), sizeof text, text);
    return std::string(text) == "Hi there";
  }));
  EXPECT_TRUE(xtest::XServer::Wait([&] { return server.Pixels(w) != before; }));

  server.RequestClose(w);
  EXPECT_EQ(os2test::waitExit(pid, std::chrono::seconds(60)), 0) << os2test::readFile(errFile);
  EXPECT_TRUE(Traced("Gallery", "entry=\"Hi there\"")) << os2test::readFile(root.tracePath());
  EXPECT_TRUE(xtest::XServer::Wait([&] { return server.Find("Gallery") == 0; }));
}

// The installer wizard from a copy of its folder, as a person runs it: the
// server shows its pages, real clicks move it on, typing goes into the
// folder field, and closing it from the window manager ends it cleanly.
TEST_F(ProgramOnDisplay, InstallerMovesToItsNextPagesAndTakesTyping) {
  std::string exe = CopyInstaller();
  pid_t pid = Start(exe, "Pellora Installation", {"PATH=C:\\OS2"});
  Window w = server.Await("Pellora Installation");
  ASSERT_NE(w, 0u) << os2test::readFile(errFile);
  ExpectServerShowsSnapshot(w);
  HWND frame = SnapshotFrame();
  ASSERT_NE(frame, 0u);

  auto page = [&](const std::string& n) { return Traced("Notebook", "page=" + n + " "); };
  std::vector<unsigned long> welcome = server.Pixels(w);
  ASSERT_TRUE(ClickOn(frame, "~Next >"));
  EXPECT_TRUE(page("1")) << os2test::readFile(errFile);
  EXPECT_TRUE(xtest::XServer::Wait([&] { return server.Pixels(w) != welcome; }));  // the new page is shown
  ASSERT_TRUE(ClickOn(frame, "~Standalone Viewer"));
  ASSERT_TRUE(ClickOn(frame, "~Next >"));
  ASSERT_TRUE(page("2"));

  HWND field = FindVisible(frame, [](HWND, const std::string& cls, const std::string&) { return cls == "#6"; });
  ASSERT_NE(field, 0u);
  char text[256] = "";
  WinQueryWindowText(field, sizeof text, text);
  std::string folder = text;
  auto [fx, fy] = Centre(field);
  server.Click(fx, fy);
  ASSERT_TRUE(xtest::XServer::Wait([&] { return WinQueryFocus(HWND_DESKTOP) == field; }));
  server.Key(XK_End);
  server.Type("Help");
  EXPECT_TRUE(xtest::XServer::Wait([&] {
    WinQueryWindowText(field, sizeof text, text);
    return folder + "Help" == text;
  })) << text;

  server.RequestClose(w);
  EXPECT_EQ(os2test::waitExit(pid, std::chrono::seconds(30)), 0) << os2test::readFile(errFile);
  EXPECT_TRUE(xtest::XServer::Wait([&] { return server.Find("Pellora Installation") == 0; }));
  EXPECT_TRUE(Lines("DosStartSession").empty());
}

// F1 pressed on the server's keyboard in HelpApp's entry field (control 5)
// is the help request: the help bridge, installed as HELPMGR.DLL, starts the
// launcher as view.exe, which starts the viewer, and the viewer gets the
// request for the field's panel 501.
TEST_F(ProgramOnDisplay, F1OnTheServersKeyboardBringsTheEntryFieldsPanel) {
  os2test::LayOutPlatform(root);
  root.copyIn(OS2_DIST_DIR "/Trampo.exe", "C:\\OS2\\VIEW.EXE");
  root.copyIn(OS2_DIST_DIR "/HelpMgr.dll", "C:\\OS2\\DLL\\HELPMGR.DLL");
  root.copyIn(OS2_TOOLS_DIR "/IBMHMGR.DLL", "C:\\OS2\\DLL\\IBMHMGR.DLL");
  root.copyIn(OS2_DIST_DIR "/Pellora.exe", "C:\\OS2\\APPS\\PELLORA.EXE");
  root.writeFile("C:\\OS2\\HELP\\app.hlp", "Sample help");
  pid_t pid = os2test::spawn({OS2_TOOLS_DIR "/HelpApp.exe", "names=app.hlp", "create", "associate", "focus=5", "show",
                              "waitfile=C:\\DONE"},
                             {"DISPLAY=" + server.name(), "PATH=C:\\OS2;C:\\OS2\\APPS", "HELP=C:\\OS2\\HELP"},
                             errFile);
  Window w = server.Await("Help App");
  ASSERT_NE(w, 0u) << os2test::readFile(errFile);
  ASSERT_TRUE(HasKeyboard(w)) << "the server gives HelpApp's window the keyboard";
  server.Key(XK_F1);
  EXPECT_TRUE(Traced("Viewer", "msg=0x112f mp1=0x1f5 ")) << os2test::readFile(root.tracePath());
  EXPECT_EQ(Lines("HelpHook").size(), 1u);
  root.writeFile("C:\\DONE", "go");
  EXPECT_EQ(os2test::waitExit(pid, std::chrono::seconds(60)), 0) << os2test::readFile(errFile);
}

// A complete install by the server's keyboard alone, as a person without a
// mouse: Enter, Alt+C, Enter, Enter, then Alt+R and Enter on the Done page.
// Each page change leaves the focus where the next key works; the test looks
// at the screen (the trace) before a key only where a person would wait.
TEST_F(ProgramOnDisplay, InstallerCompletesFromTheKeyboardAlone) {
  std::string exe = CopyInstaller();
  os2test::LayOutPlatform(root);
  pid_t pid = Start(exe, "Pellora Installation", {"PATH=C:\\OS2"});
  Window w = server.Await("Pellora Installation");
  ASSERT_NE(w, 0u) << os2test::readFile(errFile);
  ASSERT_TRUE(Traced("Snapshot", "ok=1")) << os2test::readFile(errFile);
  ASSERT_TRUE(HasKeyboard(w)) << "the server gives the wizard's window the keyboard";

  auto page = [&](const std::string& n) { return Traced("Notebook", "page=" + n + " "); };
  server.Key(XK_Return);
  ASSERT_TRUE(page("1")) << os2test::readFile(errFile);
  server.Key(XK_c, XK_Alt_L);
  server.Key(XK_Return);
  ASSERT_TRUE(page("3")) << os2test::readFile(errFile);
  server.Key(XK_Return);
  // The install runs; the Done page is up when it is done.
  ASSERT_TRUE(page("5")) << os2test::readFile(errFile);
  server.Key(XK_r, XK_Alt_L);
  ASSERT_TRUE(Traced("ButtonCheck", "text=\"~Run Pellora now\" checked=0")) << os2test::readFile(root.tracePath());
  server.Key(XK_Return);
  EXPECT_EQ(os2test::waitExit(pid, std::chrono::seconds(60)), 0) << os2test::readFile(errFile);
  EXPECT_TRUE(os2test::fileExists(root.host("C:\\OS2\\DLL\\ibmhmgr.dll")));
  EXPECT_TRUE(Lines("DosStartSession").empty());
}

// Whether the server stacks window a above window b (both children of the root).
bool StackedAbove(const xtest::XServer& server, Window a, Window b) {
  Window r = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  int ia = -1, ib = -1;
  if (XQueryTree(server.dpy(), server.root(), &r, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n; ++i) {  // bottom first
      if (kids[i] == a) ia = static_cast<int>(i);
      if (kids[i] == b) ib = static_cast<int>(i);
    }
  }
  if (kids) XFree(kids);
  return ia >= 0 && ib >= 0 && ia > ib;
}

// The window that has the server's keyboard.
Window KeyboardFocus(const xtest::XServer& server) {
  Window f = 0;
  int revert = 0;
  XGetInputFocus(server.dpy(), &f, &revert);
  return f;
}

// The viewer a default install starts from its Done page is a window a
// person sees, of a readable size, and closes with the mouse; a request the
// launcher hands to a running viewer brings that viewer to the front with
// the keyboard: after a person clicked another window of the system, and
// after a window of another program took the keyboard.
TEST_F(ProgramOnDisplay, ViewerFromTheDonePageIsSeenBroughtForwardAndClosed) {
  // The viewers outlive the programs that start them: the test takes them
  // on as its children, for their exit status.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  std::string exe = CopyInstaller();
  // Driven by the server's keys alone: an input script would be inherited by
  // the viewer it starts.
  const std::vector<std::string> env = {"DISPLAY=" + server.name(), "OS2_INPUT", "PATH=C:\\Pellora",
                                        "HELP=C:\\Pellora"};
  pid_t fitter = os2test::spawn({exe}, env, errFile);
  ASSERT_NE(server.Await("Pellora Installation"), 0u) << os2test::readFile(errFile);
  ASSERT_TRUE(xtest::XServer::Wait([&] { return KeyboardFocus(server) == server.Find("Pellora Installation"); }));
  auto page = [&](const std::string& n) { return Traced("Notebook", "page=" + n + " "); };
  server.Key(XK_Return);
  ASSERT_TRUE(page("1")) << os2test::readFile(errFile);
  server.Key(XK_s, XK_Alt_L);
  server.Key(XK_e, XK_Alt_L);  // not "As Default": the profile has no association lists
  server.Key(XK_Return);
  ASSERT_TRUE(page("2")) << os2test::readFile(errFile);
  server.Key(XK_Return);
  ASSERT_TRUE(page("3")) << os2test::readFile(errFile);
  server.Key(XK_Return);
  ASSERT_TRUE(page("5")) << os2test::readFile(errFile);
  server.Key(XK_Return);  // Close, "Run Pellora now" ticked
  ASSERT_EQ(os2test::waitExit(fitter, std::chrono::seconds(60)), 0) << os2test::readFile(errFile);
  std::vector<os2test::TraceLine> started = Lines("DosStartSession");
  ASSERT_EQ(started.size(), 1u);
  const pid_t first = static_cast<pid_t>(std::stol(started[0]["happ"]));

  // Seen: mapped, of a readable size, as the server has it.
  Window w1 = server.Await("Help Viewer");
  ASSERT_NE(w1, 0u) << os2test::readFile(root.tracePath());
  xtest::XServer::Geometry g = server.Where(w1);
  EXPECT_GE(g.cx, 300u);
  EXPECT_GE(g.cy, 150u);
  std::printf("the viewer's window on the server: %u x %u at %d,%d\n", g.cx, g.cy, g.x, g.y);
  ASSERT_TRUE(Traced("Viewer", " ready "));
  HWND client1 = 0;
  for (auto& l : Lines("Viewer"))
    if (l.has("ready") && !client1) client1 = static_cast<HWND>(std::stoul(l["window"], nullptr, 16));

  auto launch = [&](const std::string& args) {
    pid_t pid = os2test::spawn({root.host("C:\\Pellora\\Trampo.exe"), args}, env, errFile);
    ASSERT_EQ(os2test::waitExit(pid, std::chrono::seconds(60)), 0) << os2test::readFile(errFile);
  };
  // A help file nobody shows: the launcher starts a second viewer for it.
  launch("pellora.hlp");
  Window w2 = server.Await("Help Viewer - pellora.hlp");
  ASSERT_NE(w2, 0u) << os2test::readFile(root.tracePath());
  ASSERT_TRUE(xtest::XServer::Wait([&] { return KeyboardFocus(server) == w2 && StackedAbove(server, w2, w1); }));
  pid_t second = 0;
  HWND client2 = 0;
  for (auto& l : Lines("Viewer"))
    if (l.has("ready") && l["files"].find("pellora.hlp") != std::string::npos) {
      second = std::stoi(l["pid"]);
      client2 = static_cast<HWND>(std::stoul(l["window"], nullptr, 16));
    }
  ASSERT_GT(second, 0);

  // Moved aside (as a window manager would), it leaves the first viewer's
  // top left corner in sight; a person clicks there, and the first viewer
  // comes to the front with the keyboard.
  SWP before{};
  WinQueryWindowPos(WinQueryWindow(client2, QW_PARENT), &before);
  XMoveWindow(server.dpy(), w2, g.x + 150, g.y + 100);
  XSync(server.dpy(), False);
  ASSERT_TRUE(xtest::XServer::Wait([&] {
    SWP now{};
    WinQueryWindowPos(WinQueryWindow(client2, QW_PARENT), &now);
    return now.x == before.x + 150;
  }));
  RECTL c1{};
  WinQueryWindowRect(client1, &c1);
  POINTL corner{c1.xLeft + 20, c1.yTop - 20};
  WinMapWindowPoints(client1, HWND_DESKTOP, &corner, 1);
  server.Click(static_cast<int>(corner.x), static_cast<int>(kScreenCy - 1 - corner.y));
  EXPECT_TRUE(xtest::XServer::Wait([&] { return KeyboardFocus(server) == w1 && StackedAbove(server, w1, w2); }))
      << "the clicked viewer";
  // The launcher hands a request to the second viewer, which comes forward.
  launch("pellora.hlp Topic");
  ASSERT_TRUE(Traced("Viewer", "text=\"Topic\""));
  EXPECT_TRUE(xtest::XServer::Wait([&] { return KeyboardFocus(server) == w2 && StackedAbove(server, w2, w1); }))
      << "the viewer a request was handed to, after a click on another";

  // Another program's window in front, with the keyboard: the layer still
  // counts the viewer active, and a hand-off brings it forward all the same.
  Window other = XCreateSimpleWindow(server.dpy(), server.root(), g.x, g.y, g.cx, g.cy, 0, 0, 0);
  XMapRaised(server.dpy(), other);
  XSync(server.dpy(), False);
  ASSERT_TRUE(xtest::XServer::Wait([&] {
    XSetInputFocus(server.dpy(), other, RevertToParent, CurrentTime);
    XSync(server.dpy(), False);
    return KeyboardFocus(server) == other && StackedAbove(server, other, w2);
  }));
  launch("pellora.hlp Again");
  ASSERT_TRUE(Traced("Viewer", "text=\"Again\""));
  EXPECT_TRUE(xtest::XServer::Wait([&] { return KeyboardFocus(server) == w2 && StackedAbove(server, w2, other); }))
      << "the viewer a request was handed to, after another program took the keyboard";
  XDestroyWindow(server.dpy(), other);
  XSync(server.dpy(), False);

  // The close button (the last of the frame's buttons) ends the second
  // viewer with 0; the first, clicked to the front again, ends with 0 as
  // well when the window manager closes it.
  HWND buttons = WinWindowFromID(WinQueryWindow(client2, QW_PARENT), FID_MINMAX);
  ASSERT_NE(buttons, 0u);
  RECTL r{};
  WinQueryWindowRect(buttons, &r);
  POINTL p{r.xRight - (r.xRight - r.xLeft) / 6, (r.yBottom + r.yTop) / 2};
  WinMapWindowPoints(buttons, HWND_DESKTOP, &p, 1);
  server.Click(static_cast<int>(p.x), static_cast<int>(kScreenCy - 1 - p.y));
  EXPECT_EQ(os2test::waitExit(second, std::chrono::seconds(60)), 0) << os2test::readFile(root.tracePath());
  server.Click(static_cast<int>(corner.x), static_cast<int>(kScreenCy - 1 - corner.y));
  ASSERT_TRUE(xtest::XServer::Wait([&] { return KeyboardFocus(server) == w1; }));
  server.RequestClose(w1);
  EXPECT_EQ(os2test::waitExit(first, std::chrono::seconds(60)), 0) << os2test::readFile(root.tracePath());
  EXPECT_TRUE(xtest::XServer::Wait([&] { return server.Find("Help Viewer") == 0; }));
}

// The frame's keys from the server's keyboard: Alt+Space opens the wizard's
// system menu (Esc closes it again), and Alt+F4 on the Welcome page ends the
// wizard as its close button does, with status 0 and nothing installed.
TEST_F(ProgramOnDisplay, InstallerClosesByAltF4AndItsSystemMenuOpensByAltSpace) {
  std::string exe = CopyInstaller();
  pid_t pid = Start(exe, "Pellora Installation", {"PATH=C:\\OS2"});
  Window w = server.Await("Pellora Installation");
  ASSERT_NE(w, 0u) << os2test::readFile(errFile);
  ASSERT_TRUE(Traced("Snapshot", "ok=1")) << os2test::readFile(errFile);
  ASSERT_TRUE(xtest::XServer::Wait([&] {
    Window f = 0;
    int revert = 0;
    XGetInputFocus(server.dpy(), &f, &revert);
    return f == w;
  }));
  HWND frame = SnapshotFrame();
  ASSERT_NE(frame, 0u);
  auto menuShown = [&] {
    HWND menu = WinWindowFromID(frame, FID_MENU);
    return menu && WinIsWindowVisible(menu);
  };
  std::vector<unsigned long> before = server.Pixels(w);
  server.Key(XK_space, XK_Alt_L);
  EXPECT_TRUE(xtest::XServer::Wait(menuShown)) << "the menu opens";
  EXPECT_TRUE(xtest::XServer::Wait([&] { return server.Pixels(w) != before; })) << "and shows on the server";
  server.Key(XK_Escape);
  EXPECT_TRUE(xtest::XServer::Wait([&] { return !menuShown(); })) << "Esc closes it";
  server.Key(XK_F4, XK_Alt_L);
  EXPECT_EQ(os2test::waitExit(pid, std::chrono::seconds(30)), 0) << os2test::readFile(errFile);
  EXPECT_TRUE(Lines("Notebook").empty()) << "still on the Welcome page";
  EXPECT_TRUE(Lines("ProgressBar").empty());
  EXPECT_FALSE(os2test::fileExists(root.host("C:\\Pellora")));
  EXPECT_TRUE(Lines("DosStartSession").empty());
}

// The control sample under a person's pointer on the server (XTest), as
// the server shows it: the pointer's picture (XFixes) over a column edge
// of the multi-column list, during a drag and after it; a cool-bar button
// lit under the pointer and lowered when the pointer leaves the window for
// the bare screen; the wheel on the file list; the window dragged by its
// title bar.
TEST_F(ProgramOnDisplay, ControlSampleFollowsThePersonsPointer) {
  // More files than the file list shows, so that the wheel has lines to scroll.
  std::vector<std::string> files;
  for (int i = 1; i <= 20; ++i) {
    files.push_back((i < 10 ? "file0" : "file") + std::to_string(i) + ".txt");
    root.writeFile("C:\\" + files.back(), "x");
  }
  pid_t pid = Start(OS2_TOOLS_DIR "/ControlSample.exe", "Control sample");
  Window w = server.Await("Control sample");
  ASSERT_NE(w, 0u) << os2test::readFile(errFile);
  ASSERT_TRUE(Traced("Snapshot", "ok=1")) << os2test::readFile(errFile);
  HWND frame = SnapshotFrame();
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  ASSERT_NE(client, 0u);
  // The window sits centred: the screen's top left corner is bare.
  const int bareX = 2, bareY = 2;
  using Image = xtest::XServer::CursorImage;
  const Image arrow = server.FontCursor(XC_left_ptr, bareX, bareY);
  const Image sizing = server.FontCursor(XC_sb_h_double_arrow, bareX, bareY);
  ASSERT_FALSE(arrow == sizing);
  auto pointer = [&](const Image& shape) { return xtest::XServer::Wait([&] { return server.Cursor() == shape; }); };
  // The control at a point of the form (the sample form's own positions).
  auto at = [&](LONG x, LONG y) {
    POINTL p{x, y};
    return WinWindowFromPoint(client, &p, TRUE);
  };

  // The multi-column list's header: the edge between the Name and Size
  // columns lies 26 + 140 pixels into it.
  HWND header = at(176, 349);
  ASSERT_NE(header, 0u);
  auto edge = [&](LONG x) { return ServerPoint(header, x, 11); };
  auto [ex, ey] = edge(166);
  server.Move(ex, ey);
  EXPECT_TRUE(pointer(sizing)) << "over a column edge";
  server.Button(1, true);
  server.Move(ex + 30, ey);
  EXPECT_TRUE(pointer(sizing)) << "while dragging the edge";
  server.Button(1, false);
  auto [lx, ly] = edge(100);
  server.Move(lx, ly + 60);
  bool seen = pointer(arrow);
  std::printf("after the drag, over the list below the header: the pointer is the %s\n", seen ? "arrow" : "sizing arrow");
  EXPECT_TRUE(seen) << "over the list below";
  server.Move(ex + 30, ey);
  EXPECT_TRUE(pointer(sizing)) << "over the moved edge";
  server.Move(ex + 30, ey + 40);
  seen = pointer(arrow);
  std::printf("from the edge straight into the list: the pointer is the %s\n", seen ? "arrow" : "sizing arrow");
  EXPECT_TRUE(seen) << "straight from the edge into the list";

  // The cool bar's first button (the bar fills the form's top 48 rows).
  RECTL c{};
  WinQueryWindowRect(client, &c);
  HWND bar = at(30, c.yTop - 24);
  ASSERT_NE(bar, 0u);
  RECTL button{0, 1, 65, 48};
  std::vector<unsigned long> flat = PixelsOf(bar, button);
  auto [bx, by] = ServerPoint(bar, 32, 24);
  server.Move(bx, by);
  EXPECT_TRUE(xtest::XServer::Wait([&] { return PixelsOf(bar, button) != flat; })) << "lit under the pointer";
  auto left = std::chrono::steady_clock::now();
  server.Move(bareX, bareY);
  seen = xtest::XServer::Wait([&] { return PixelsOf(bar, button) == flat; });
  long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - left).count());
  std::printf("the pointer off the window onto the bare screen: the button is %s (after %ld ms)\n",
              seen ? "lowered, its picture as before" : "still lit", ms);
  EXPECT_TRUE(seen) << "lowered once the pointer left the window";

  // The wheel over the file list: three lines a notch.
  HWND list = at(525, 162);
  ASSERT_NE(list, 0u);
  ASSERT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)), 20u);
  auto top = [&] { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYTOPINDEX, nullptr, nullptr))); };
  auto [fx, fy] = Centre(list);
  server.Move(fx, fy);
  for (auto [button, expected] : {std::pair{5u, 3}, {5u, 6}, {4u, 3}}) {
    server.Button(button, true);
    server.Button(button, false);
    seen = xtest::XServer::Wait([&] { return top() == expected; });
    std::printf("a notch %s on the file list: its top item is %s\n", button == 5 ? "down" : "up",
                files[static_cast<size_t>(top())].c_str());
    EXPECT_TRUE(seen) << "notch of button " << button;
  }

  // The title bar dragged 60 right and 40 down.
  xtest::XServer::Geometry before = server.Where(w);
  SWP was{};
  WinQueryWindowPos(frame, &was);
  auto [tx, ty] = Centre(WinWindowFromID(frame, FID_TITLEBAR));
  server.Move(tx, ty);
  server.Button(1, true);
  server.Move(tx + 30, ty + 20);
  server.Move(tx + 60, ty + 40);
  server.Button(1, false);
  xtest::XServer::Geometry moved = before;
  moved.x += 60;
  moved.y += 40;
  seen = xtest::XServer::Wait([&] { return server.Where(w) == moved; });
  SWP now{};
  WinQueryWindowPos(frame, &now);
  std::printf("the title bar dragged by (60, 40): the window moved from (%d, %d) to (%d, %d) on the server\n", before.x,
              before.y, server.Where(w).x, server.Where(w).y);
  EXPECT_TRUE(seen);
  EXPECT_EQ(now.x, was.x + 60);
  EXPECT_EQ(now.y, was.y - 40);

  server.RequestClose(w);
  EXPECT_EQ(os2test::waitExit(pid, std::chrono::seconds(30)), 0) << os2test::readFile(errFile);
}

// The server goes away while the wizard waits for a person.
TEST_F(ProgramOnDisplay, InstallerEndsWhenTheServerGoesAwayWhileIdle) {
  pid_t pid = Start(CopyInstaller(), "Pellora Installation", {"PATH=C:\\OS2", "OS2_INPUT_TIMEOUT=30000"});
  ASSERT_NE(server.Await("Pellora Installation"), 0u) << os2test::readFile(errFile);
  ASSERT_TRUE(Traced("Snapshot", "ok=1")) << os2test::readFile(errFile);
  ExpectEndsWhenTheServerIsKilled(pid);
}

// In the middle of an install, while the program's thread is busy copying
// and reads no messages (the viewer's library in the installer's folder is
// a pipe, so the copy waits inside it): the server shows the progress bar
// filled as far as its traced position, and when the server goes away the
// installer ends.
TEST_F(ProgramOnDisplay, InstallerShowsItsProgressAndEndsWhenTheServerGoesAwayDuringTheInstall) {
  std::string exe = CopyInstaller();
  std::string held = root.host("C:\\INSTALL\\Pellora.dll");
  ASSERT_EQ(::unlink(held.c_str()), 0);
  ASSERT_EQ(::mkfifo(held.c_str(), 0644), 0);
  pid_t pid = Start(exe, "Pellora Installation", {"PATH=C:\\OS2", "OS2_INPUT_TIMEOUT=30000"},
                    "click \"~Next >\"\nclick \"~Standalone Viewer\"\nuncheck \"As D~efault\"\n"
                    "click \"~Next >\"\nclick \"~Next >\"\nclick \"~Install >\"\n");
  ASSERT_NE(server.Await("Pellora Installation"), 0u) << os2test::readFile(errFile);
  // The installer opens the pipe once the files before it are copied.
  int writer = -1;
  ASSERT_TRUE(os2test::waitFor([&] { return (writer = ::open(held.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; },
                               std::chrono::seconds(60)))
      << os2test::readFile(errFile);
  EXPECT_TRUE(Traced("ProgressBar", "position=40")) << "the launcher is copied, the library is being copied";
  // The bar's middle row on the server: filled (in the highlight colour)
  // from its 1-pixel border as far as the position says.
  HWND bar = 0;
  for (auto& l : Lines("ProgressBar"))
    if (l["position"] == "40") bar = static_cast<HWND>(std::stoul(l["hwnd"], nullptr, 16));
  ASSERT_NE(bar, 0u);
  RECTL r{};
  WinQueryWindowRect(bar, &r);
  LONG filled = 0, expected = (r.xRight - 2) * 40 / 100;
  ULONG colour = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEBACKGROUND, 0));
  bool shown = xtest::XServer::Wait([&] {
    std::vector<unsigned long> row = PixelsOf(bar, RECTL{0, r.yTop / 2, r.xRight, r.yTop / 2 + 1});
    filled = static_cast<LONG>(std::count(row.begin(), row.end(), colour));
    return filled == expected;
  });
  std::printf("progress bar on the server at position=40: %ld of %ld pixels filled (40%%: %ld)\n", long(filled),
              long(r.xRight - 2), long(expected));
  EXPECT_TRUE(shown) << filled << " pixels filled, " << expected << " expected";
  ExpectEndsWhenTheServerIsKilled(pid);
  ::close(writer);
}

}  // namespace

namespace {

// A display number that no server uses: its socket is missing (the servers
// of the tests take the lowest free numbers).
std::string UnusedDisplay() {
  for (int n = 7000 + ::getpid() % 1000;; ++n) {
    struct stat st {};
    if (::stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) != 0) return ":" + std::to_string(n);
  }
}

struct Unreachable {
  const char* name;
  std::vector<std::string> argv;  // [0]: the program, in the dist or tools folder
  bool socketPath;                // a display named by a path: no connect is tried
};

void PrintTo(const Unreachable& c, std::ostream* os) { *os << c.name; }

class ProgramWithoutReachableDisplay : public ::testing::TestWithParam<Unreachable> {};

// Every program that shows a window ends at once when the display cannot
// be reached: one line naming the display and the reason (no path of the
// build), status 1, and one trace line; it never goes on headless, where
// nobody could see it. The reason is the machine's own (a refused connect,
// a missing socket, a name it cannot resolve: a machine without a
// "localhost" gives another), so only its form is checked, and that the
// trace gives the same.
TEST_P(ProgramWithoutReachableDisplay, EndsWithOneLineNamingTheDisplay) {
  const Unreachable& c = GetParam();
  os2test::TempRoot root;
  root.copyIn(OS2_DIST_DIR "/HelpMgr.dll", "C:\\OS2\\DLL\\HELPMGR.DLL");  // the sample application's help
  std::string err = root.dir() + "/stderr.txt";
  std::string display = c.socketPath ? root.dir() + "/nowhere:0" : UnusedDisplay();
  std::string program = c.argv[0].substr(c.argv[0].rfind('/') + 1);
  pid_t pid = os2test::spawn(c.argv, {"DISPLAY=" + display, "OS2_INPUT", "PATH=C:\\OS2"}, err);
  // At once: a program that waited for its window to be seen would be
  // killed at the deadline (-1).
  ASSERT_EQ(os2test::waitExit(pid, std::chrono::seconds(30)), 1) << os2test::readFile(err);

  std::string said = os2test::readFile(err);
  const std::string head = program + ": cannot open display \"" + display + "\" (", tail = ")\n";
  ASSERT_TRUE(said.starts_with(head) && said.ends_with(tail) && said.size() > head.size() + tail.size()) << said;
  std::string reason = said.substr(head.size(), said.size() - head.size() - tail.size());
  EXPECT_EQ(reason.find_first_of("\n()"), std::string::npos) << said;
  EXPECT_FALSE(std::isupper(static_cast<unsigned char>(reason[0]))) << "in the line's words: " << said;
  std::vector<os2test::TraceLine> lines;
  for (auto& l : os2test::readTrace(root.tracePath()))
    if (l.call == "DisplayBackend") lines.push_back(l);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["display"], display);
  EXPECT_EQ(lines[0]["error"], reason);
  EXPECT_EQ(lines[0]["exit"], "1");
}

const Unreachable kUnreachable[] = {
    {"Installer", {OS2_DIST_DIR "/Fitter.exe"}, false},
    {"Viewer", {OS2_TOOLS_DIR "/Pellora.exe"}, false},
    {"SampleApplication", {OS2_TOOLS_DIR "/HelpApp.exe", "create"}, false},
    {"Gallery", {OS2_TOOLS_DIR "/Gallery.exe"}, false},
    {"GalleryOnASocketPath", {OS2_TOOLS_DIR "/Gallery.exe"}, true},
};

INSTANTIATE_TEST_SUITE_P(Programs, ProgramWithoutReachableDisplay, ::testing::ValuesIn(kUnreachable),
                         [](const ::testing::TestParamInfo<Unreachable>& i) { return std::string(i.param.name); });

}  // namespace
