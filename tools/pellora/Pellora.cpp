// Stand-in viewer for tests and the demo. It does what the help system relies
// on a viewer to do, and writes what it sees to the trace file:
// - resolves the help files of its command line to full paths the way the
//   launcher does and records them in the global file list under the file
//   list mutex, for its client window (the window that gets the requests);
// - announces that window to the "/hm:" help window with VM_VIEWER_READY;
// - logs every request it receives and frees the text blocks posted to it;
// - on WM_CLOSE removes its list entries, tells the help window with
//   VM_FORGET_VIEWER and ends.
// Its window is one a person can see, move and close: a title naming its
// files (unless it was given one), the files' full paths and the last
// request it received.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CmdLineParameterUnit.h"
#include "LauncherUnits.h"
#include "StartupUnit.h"
#include "SharedHeap.h"
#include "ViewerFilelist.h"
#include "ViewerMessages.h"
#include "doscalls.h"
#include "os2trace.h"
#include "pmwin.h"
#include "rtl.h"

namespace {

const char kClientClass[] = "PelloraStandIn";

// What the window shows.
std::vector<rtl::ShortString> gFiles;
std::string gLastRequest;  // its trace fields
bool gTitleGiven = false;  // "/title:" or VM_SET_TITLE: the files no longer name it

HAB gAnchorBlock = 0;
HWND gFrame = 0;
HWND gClient = 0;
HWND gHelpWindow = 0;  // 0: no "/hm:" window to tell
SharedHeap gTextHeap{};   // the shared text heap
ViewerFilelist gFilelist;
// The posted message being dispatched: a call of the window procedure for it
// is a post, every other call a send.
const QMSG* gDispatching = nullptr;

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n') {
      out += "\\n";  // one event, one line
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Hex(unsigned long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx", v);
  return buf;
}

// One line per event in the layer's trace ("Viewer pid=.. fields").
void Trace(const std::string& fields) { os2layer::Trace("Viewer", fields); }

// The files of a "+"-joined list, resolved as the launcher resolves them;
// names that resolve to no file are not shown.
std::vector<rtl::ShortString> ResolveFiles(const rtl::ShortString& aFileList) {
  std::vector<rtl::ShortString> files;
  rtl::TStringList names;
  ExpandHelpFileList(aFileList, names);
  for (const rtl::ShortString& name : names.Items()) {
    rtl::ShortString full = FindHelpFile(name);
    if (!full.empty()) files.push_back(full);
  }
  return files;
}

// "Help Viewer - a.hlp + b.inf": the names of the files shown, without their folders.
std::string TitleOfFiles() {
  std::string title = "Help Viewer";
  for (size_t i = 0; i < gFiles.size(); ++i) {
    const std::string& full = gFiles[i].str();
    size_t slash = full.find_last_of("\\/:");
    title += (i == 0 ? " - " : " + ") + (slash == std::string::npos ? full : full.substr(slash + 1));
  }
  return title;
}

// Shows these files from now on: the list says so to every launcher. The
// trace line is "ready" for the first files, "files" for a change.
void ShowFiles(const char* event, const std::vector<rtl::ShortString>& files) {
  RemoveViewerEntries(gFilelist, gClient);
  AddViewerEntries(gFilelist, gClient, files);
  std::string shown;
  for (const auto& f : files) shown += (shown.empty() ? "" : "+") + f.str();
  Trace(std::string(event) + " window=" + Hex(gClient) + " files=" + Quoted(shown));
  gFiles = files;
  if (!gTitleGiven) WinSetWindowText(gFrame, TitleOfFiles().c_str());
  WinInvalidateRect(gClient, nullptr, FALSE);
}

// The client: its files, one to a line, and the last request, wrapped at
// spaces to the window's width.
void PaintClient(HWND hwnd) {
  RECTL all{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  WinQueryWindowRect(hwnd, &all);
  WinFillRect(hps, &all, SYSCLR_WINDOW);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  const LONG lineHeight = fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : 16;
  const LONG margin = 8;
  LONG top = all.yTop - margin;
  auto say = [&](const std::string& text, LONG indent) {
    size_t at = 0;
    do {
      RECTL line{all.xLeft + margin + indent, top - lineHeight, all.xRight - margin, top};
      const std::string rest = text.substr(at);
      LONG took = WinDrawText(hps, static_cast<LONG>(rest.size()), rest.c_str(), &line, SYSCLR_WINDOWTEXT,
                              SYSCLR_WINDOW, DT_LEFT | DT_TOP | DT_WORDBREAK);
      // A word wider than the window is cut at its edge.
      if (took <= 0) {
        WinDrawText(hps, static_cast<LONG>(rest.size()), rest.c_str(), &line, SYSCLR_WINDOWTEXT, SYSCLR_WINDOW,
                    DT_LEFT | DT_TOP);
        took = static_cast<LONG>(rest.size());
      }
      at += static_cast<size_t>(took);
      while (at < text.size() && text[at] == ' ') ++at;
      top -= lineHeight;
    } while (at < text.size() && top > all.yBottom);
  };
  say("Help files:", 0);
  if (gFiles.empty()) say("none", margin * 2);
  for (const auto& f : gFiles) say(f.str(), margin * 2);
  top -= lineHeight / 2;
  say("Last request:", 0);
  say(gLastRequest.empty() ? "none yet" : gLastRequest, margin * 2);
  WinEndPaint(hps);
}

// Acts on the requests that change what the viewer shows.
void ActOnText(ULONG msg, const std::string& text) {
  if (msg == VM_SET_HELP_FILES) ShowFiles("files", ResolveFiles(text));
  if (msg == VM_SET_TITLE) {
    gTitleGiven = true;
    WinSetWindowText(gFrame, text.c_str());
  }
}

// Logs one request; a text block is read within the shared text heap only,
// then freed: the viewer owns every block posted to it.
void LogAndTakeRequest(ULONG msg, MPARAM mp1, MPARAM mp2, bool sent) {
  std::string fields = "msg=" + Hex(msg) + " mp1=" + Hex(reinterpret_cast<uintptr_t>(mp1)) +
                       " mp2=" + Hex(reinterpret_cast<uintptr_t>(mp2)) +
                       " sent=" + (sent ? "1" : "0");
  std::string text;
  bool valid = false;
  if (CarriesTextBlock(msg)) {
    const TextBlock block =
        TextBlock::Find(gTextHeap.Heap, static_cast<char*>(gTextHeap.Base) + gTextHeap.Size, mp1);
    // Copied before the block goes back to the heap.
    text = block.text;
    valid = block.Valid();
    if (valid) {
      fields += " len=" + std::to_string(block.lengthWord) + " text=" + Quoted(text);
      FreeSharedTextBlock(gTextHeap, mp1);
    } else {
      fields += " len=invalid";
    }
  }
  Trace(fields);
  // The window shows what the trace line says.
  gLastRequest = fields;
  WinInvalidateRect(gClient, nullptr, FALSE);
  if (valid) ActOnText(msg, text);
}

// Arrival stamps for benchmarks: with PELLORA_STANDIN_STAMPS naming a host
// file, every request's arrival is recorded there (monotonic clock) before
// anything else is done with it, so a bench measures the road alone.
struct ArrivalStamps {
  std::atomic<uint64_t> count;
  uint64_t msg;
  uint64_t mp1;
  uint64_t monotonicNs;
};
ArrivalStamps* gStamps = nullptr;

void OpenStamps() {
  const char* path = std::getenv("PELLORA_STANDIN_STAMPS");
  if (path == nullptr || *path == '\0') return;
  int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  if (::ftruncate(fd, 4096) == 0) {
    void* p = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) gStamps = static_cast<ArrivalStamps*>(p);
  }
  ::close(fd);
}

void StampArrival(ULONG msg, MPARAM mp1) {
  if (gStamps == nullptr) return;
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  gStamps->msg = msg;
  gStamps->mp1 = reinterpret_cast<uintptr_t>(mp1);
  gStamps->monotonicNs = static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
  gStamps->count.fetch_add(1, std::memory_order_release);
}

// With PELLORA_STANDIN_HOLD naming a platform file, the viewer waits for
// that file before it shows anything or announces itself: a test can end it
// there, as a viewer that dies while starting.
void StartWatchdog();

void HoldIfAsked() {
  const char* file = std::getenv("PELLORA_STANDIN_HOLD");
  if (file == nullptr || *file == '\0') return;
  FILESTATUS3 status;
  if (DosQueryPathInfo(file, FIL_STANDARD, &status, sizeof status) == NO_ERROR) return;
  Trace(std::string("hold file=") + Quoted(file));
  StartWatchdog();
  while (DosQueryPathInfo(file, FIL_STANDARD, &status, sizeof status) != NO_ERROR)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

MRESULT EXPENTRY ViewerWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg >= WM_USER) StampArrival(msg, mp1);
  const bool posted = gDispatching != nullptr && gDispatching->hwnd == hwnd &&
                      gDispatching->msg == msg && gDispatching->mp1 == mp1 &&
                      gDispatching->mp2 == mp2;
  if (posted) gDispatching = nullptr;
  if (msg >= WM_USER || msg == WM_CLOSE) LogAndTakeRequest(msg, mp1, mp2, !posted);
  if (msg == WM_CLOSE) {
    RemoveViewerEntries(gFilelist, gClient);
    if (gHelpWindow != 0) WinPostMsg(gHelpWindow, VM_FORGET_VIEWER, MPVOID, MPVOID);
    WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    return MRFROMLONG(0);
  }
  if (msg >= WM_USER) return MRFROMLONG(0);
  if (msg == WM_PAINT) {
    PaintClient(hwnd);
    return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A viewer left behind by a test that failed must not outlive its running
// system: it ends when the root folder is gone, and after an hour at most.
// Started once the viewer has announced itself (or before it waits on a
// hold file), so that its thread is not on the road to the announcement.
void StartWatchdog() {
  static bool started = false;
  if (started) return;
  started = true;
  const char* root = std::getenv("OS2_ROOT");
  std::string rootDir = root ? root : "";
  std::thread([rootDir] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::hours(1);
    while (std::chrono::steady_clock::now() < deadline) {
      struct stat st {};
      if (!rootDir.empty() && ::stat(rootDir.c_str(), &st) != 0 && errno == ENOENT) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    std::_Exit(0);
  }).detach();
}

int RunViewer();

}  // namespace

int main() {
  try {
    return RunViewer();
  } catch (const std::exception& e) {
    Trace(std::string("error=") + Quoted(e.what()));
    return 1;
  }
}

namespace {

int RunViewer() {
  InitializeLauncherUnits();
  rtl::ShortString args(nativeOS2GetCmdLineParameter());
  Trace("start args=" + Quoted(args.str()));
  OpenStamps();
  HoldIfAsked();

  TCmdLineParameters params;
  // Without a debug log the scan alone: the log's search for the viewer's
  // own help file would only delay the announcement.
  const char* debug = std::getenv("PELLORA_DEBUG");
  if (debug && *debug)
    params.parseCmdLine(args.str());
  else
    params.scanCmdLine(args.str());
  if (params.helpManagerFlag) gHelpWindow = params.helpManagerWindow;

  gAnchorBlock = WinInitialize(0);
  // PELLORA_STANDIN_QUEUE: the size of its message queue (the platform's default otherwise).
  const char* queueSize = std::getenv("PELLORA_STANDIN_QUEUE");
  HMQ queue = WinCreateMsgQueue(gAnchorBlock, queueSize ? std::atoi(queueSize) : 0);
  WinRegisterClass(gAnchorBlock, kClientClass, ViewerWndProc, 0, 0);
  // On a display, a window of the shell's size, centred, that a person can
  // read and close by its buttons; without one nobody sees it, and it stays
  // without a size (nothing to draw on the way to the announcement).
  ULONG frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_CLOSEBUTTON;
  if (pmwinlayer::OnDisplay()) frameFlags |= FCF_SHELLPOSITION;
  gTitleGiven = !params.windowTitle.empty();
  const char* title = gTitleGiven ? params.windowTitle.c_str() : "Help Viewer";
  gFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &frameFlags, kClientClass, title, 0, 0, 0,
                              &gClient);

  APIRET rc = SetUpSharedHeap(SHARED_TEXT_HEAP_NAME, SHARED_TEXT_HEAP_SIZE, SHARED_TEXT_HEAP_RESERVE, kBridgeWay,
                              &gTextHeap).rc;
  if (rc == NO_ERROR) rc = OpenViewerFilelist(gFilelist);
  if (rc != NO_ERROR) {
    Trace("error=" + Quoted("cannot open the shared blocks: " + std::to_string(rc)));
    return 1;
  }
  ShowFiles("ready", ResolveFiles(params.getFileNames(false)));
  if (gHelpWindow != 0) WinPostMsg(gHelpWindow, VM_VIEWER_READY, MPFROMHWND(gClient), MPVOID);
  StartWatchdog();

  QMSG qmsg;
  while (WinGetMsg(gAnchorBlock, &qmsg, 0, 0, 0)) {
    gDispatching = &qmsg;
    WinDispatchMsg(gAnchorBlock, &qmsg);
    gDispatching = nullptr;
  }

  WinDestroyWindow(gFrame);
  CloseViewerFilelist(gFilelist);
  ReleaseSharedHeap(&gTextHeap);
  WinDestroyMsgQueue(queue);
  WinTerminate(gAnchorBlock);
  rtl::FinalizeUnits();
  return 0;
}

}  // namespace
