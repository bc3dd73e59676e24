// The installer as a person uses it: Fitter.exe run from a copy of the dist
// folder in a fresh running system, driven by an input script, one row per
// scenario. Each row is checked by what the install left on the drives (file
// by file against the system before it), the LX names inside the platform's
// files, the desktop objects and the association lists read back through
// the layer, the trace (message dialogs, pages, progress, buttons) and the
// exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "InstallHarness.h"
#include "doscalls.h"
#include "pmshapi.h"
#include "pmwplayer.h"

namespace fs = std::filesystem;

namespace {

using e2e::System;
using e2e::Tree;

const std::string CRLF = "\r\n";

// ---- Script fragments ------------------------------------------------------------

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::string> kToInstallType = {"wait \"Pellora Installation\"", "click \"~Next >\""};
std::vector<std::string> Type(const char* radio) { return {std::string("check \"") + radio + "\""}; }
const char* const kComplete = "~Complete Install";
const char* const kIconsOnly = "Replace Help ~Icons Only";
const char* const kStandalone = "~Standalone Viewer";
// From the Install Type page (system types) or the folder page to the end of the install.
const std::vector<std::string> kNextAndInstall = {"click \"~Next >\"", "click \"~Install >\""};
// On the Done page: nothing started afterwards, then Close.
const std::vector<std::string> kCloseWithoutRun = {"wait \"Pellora Installation\"", "uncheck \"~Run Pellora now\"",
                                                   "click \"~Close\""};
std::vector<std::string> Answer(const char* title, const char* button) {
  return {std::string("wait \"") + title + "\"", std::string("click \"") + button + "\""};
}

std::vector<std::string> SystemInstall(const char* type) {
  return kToInstallType + Type(type) + kNextAndInstall;
}

// ---- What the dist folder holds ----------------------------------------------------

std::string Dist(const std::string& name) { return os2test::readFile(std::string(OS2_DIST_DIR) + "/" + name); }

// Names of the dist files with this extension (".hlp"), as written.
std::vector<std::string> DistFiles(const std::string& ext) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(OS2_DIST_DIR)) {
    std::string n = e.path().filename().string();
    std::string lower = n;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e.is_regular_file() && lower.size() > ext.size() && lower.ends_with(ext)) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// ---- Expectations on the files -----------------------------------------------------

// What one file must be after the run.
struct FileIs {
  enum Kind { Bytes, Gone, Lx, Any, Maybe } kind;  // Maybe: these bytes or as it was
  std::string value;  // the bytes, or the LX names
};
FileIs Bytes(std::string b) { return {FileIs::Bytes, std::move(b)}; }
FileIs Gone() { return {FileIs::Gone, ""}; }
FileIs LxIs(std::string names) { return {FileIs::Lx, std::move(names)}; }
FileIs AnyContent() { return {FileIs::Any, ""}; }
using Expected = std::map<std::string, FileIs>;  // upper-cased platform path -> what it is

const std::string kViewLx = "VIEW: DOSCALLS PMWIN HELPMGR";
const std::string kViewDocLx = "VIEWDOC: DOSCALLS HELPMGR PMWIN";
const std::string kHelpMgrLx = "HELPMGR: DOSCALLS PMWIN PMGPI";

// Checks every file of the system: those named are what they must be, every
// other one is exactly as it was before.
void ExpectTree(const Tree& before, const Tree& after, const Expected& expected) {
  for (const auto& [key, is] : expected) {
    auto it = after.find(key);
    switch (is.kind) {
      case FileIs::Gone:
        EXPECT_TRUE(it == after.end()) << key << " should be gone";
        break;
      case FileIs::Bytes:
        if (it == after.end()) ADD_FAILURE() << key << " is missing";
        else EXPECT_TRUE(it->second == is.value) << key << " holds other bytes (" << it->second.size() << ")";
        break;
      case FileIs::Lx:
        if (it == after.end()) ADD_FAILURE() << key << " is missing";
        else EXPECT_EQ(e2e::LxNames(it->second), is.value) << key;
        break;
      case FileIs::Any:
        EXPECT_TRUE(it != after.end()) << key << " is missing";
        break;
      case FileIs::Maybe: {
        auto b = before.find(key);
        bool asBefore = b == before.end() ? it == after.end() : it != after.end() && it->second == b->second;
        EXPECT_TRUE(asBefore || (it != after.end() && it->second == is.value)) << key << " is neither";
        break;
      }
    }
  }
  std::set<std::string> keys;
  for (const auto& [k, v] : before) keys.insert(k);
  for (const auto& [k, v] : after) keys.insert(k);
  for (const auto& k : keys) {
    if (expected.count(k)) continue;
    auto b = before.find(k), a = after.find(k);
    if (b == before.end()) ADD_FAILURE() << k << " was made";
    else if (a == after.end()) ADD_FAILURE() << k << " was removed";
    else EXPECT_TRUE(a->second == b->second) << k << " was changed";
  }
}

// The viewer's own files of a complete or icons-only install without OSDIR.
void ExpectViewerFiles(Expected& x, const std::string& bin, const std::string& dll, const std::string& help,
                       const std::string& doc, const std::string& lang) {
  x[bin + "PELLORA.EXE"] = Bytes(Dist("Pellora.exe"));
  x[dll + "PELLORA.DLL"] = Bytes(Dist("Pellora.dll"));
  for (const auto& n : DistFiles(".hlp")) x[help + Upper(n)] = Bytes(Dist(n));
  for (const auto& n : DistFiles(".txt")) x[doc + Upper(n)] = Bytes(Dist(n));
  for (const auto& n : DistFiles(".lng")) x[lang + Upper(n)] = Bytes(Dist(n));
}

// ---- What the layer keeps ----------------------------------------------------------

std::vector<pmwplayer::DesktopObject> Objects() {
  std::vector<pmwplayer::DesktopObject> objects;
  EXPECT_TRUE(pmwplayer::QueryObjects(objects));
  return objects;
}

const pmwplayer::DesktopObject* ObjectWithId(const std::vector<pmwplayer::DesktopObject>& objects,
                                             const std::string& id) {
  for (const auto& o : objects)
    if (o.id == id) return &o;
  return nullptr;
}

// The program object with this id in <WP_TOOLS>, with the given title, program
// and association filter, and at least one shadow of it on the desktop;
// answers its handle.
HOBJECT ExpectProgramObject(const std::string& id, const std::string& title, const std::string& exe,
                            const std::string& filter) {
  auto objects = Objects();
  const auto* program = ObjectWithId(objects, id);
  if (!program) {
    ADD_FAILURE() << "no object " << id;
    return 0;
  }
  const auto* tools = ObjectWithId(objects, "<WP_TOOLS>");
  const auto* desktop = ObjectWithId(objects, "<WP_DESKTOP>");
  EXPECT_EQ(program->cls, "WPProgram");
  EXPECT_EQ(program->title, title);
  EXPECT_EQ(pmwplayer::SetupValue(program->setup, "EXENAME"), exe);
  EXPECT_EQ(pmwplayer::SetupValue(program->setup, "PROGTYPE"), "PM");
  EXPECT_EQ(pmwplayer::SetupValue(program->setup, "ASSOCFILTER"), filter);
  if (tools) {
    EXPECT_EQ(program->folder, tools->handle);
  }
  int shadows = 0;
  for (const auto& o : objects)
    if (o.cls == "WPShadow" && o.original == program->handle && desktop && o.folder == desktop->handle) ++shadows;
  EXPECT_GE(shadows, 1) << "no shadow of " << id << " on the desktop";
  return program->handle;
}

// The association list of a filter as the profile keeps it, "none" without one.
std::string AssociationList(const char* filter) {
  ULONG size = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, "PMWP_ASSOC_FILTER", filter, &size)) return "none";
  std::string data(size, '\0');
  if (!PrfQueryProfileData(HINI_USERPROFILE, "PMWP_ASSOC_FILTER", filter, data.data(), &size)) return "unread";
  data.resize(size);
  return data;
}

void WriteAssociationList(const char* filter, const std::string& data) {
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "PMWP_ASSOC_FILTER", filter,
                                  const_cast<char*>(data.data()), static_cast<ULONG>(data.size())));
}

// ---- The trace ---------------------------------------------------------------------

struct Seen {
  std::vector<std::string> dialogs;  // "title|text|answer"
  std::vector<int> pages;
  std::vector<int> progress;
  std::vector<std::string> lines;  // every line of the installer's pid, raw
};

Seen ReadSeen(const System& sys) {
  Seen seen;
  for (const auto& l : os2test::readTrace(sys.dir() + "/trace.log")) {
    if (l.call == "MessageDialog")
      seen.dialogs.push_back(l["title"] + "|" + l["text"] + "|" + (l.has("answer") ? l["answer"] : ""));
    else if (l.call == "Notebook" && l.has("page"))
      seen.pages.push_back(std::stoi(l["page"]));
    else if (l.call == "ProgressBar" && l.has("position"))
      seen.progress.push_back(std::stoi(l["position"]));
    seen.lines.push_back(l.raw);
  }
  return seen;
}

std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s + "\n";
  return out;
}

// The index of the first trace line at or after `from` that holds every
// piece, -1 when there is none.
long FindLine(const Seen& seen, const std::vector<std::string>& pieces, long from = 0) {
  for (long i = from; i < static_cast<long>(seen.lines.size()); ++i) {
    bool all = true;
    for (const auto& p : pieces) all = all && seen.lines[i].find(p) != std::string::npos;
    if (all) return i;
  }
  return -1;
}

// The buttons as a person sees them: Install > on the Ready page; on the
// Installing page Close disabled and Back hidden; on the Done page Close
// enabled and Cancel disabled.
void ExpectInstallButtons(const Seen& seen, bool reachesDone) {
  long install = FindLine(seen, {"WinSetWindowText", "text=\"~Install >\""});
  EXPECT_GE(install, 0) << "Next never became Install >";
  long installing = FindLine(seen, {"Notebook ", "page=4"}, install);
  ASSERT_GE(installing, 0);
  long closeOff = FindLine(seen, {"WinEnableWindow", "text=\"~Close\"", "enabled=0"}, install);
  EXPECT_GE(closeOff, 0) << "Close was not disabled while installing";
  long backHidden = FindLine(seen, {"WinShowWindow", "text=\"< ~Back\"", "visible=0"}, install);
  EXPECT_GE(backHidden, 0) << "Back was not hidden while installing";
  if (!reachesDone) return;
  long done = FindLine(seen, {"Notebook ", "page=5"}, installing);
  ASSERT_GE(done, 0);
  EXPECT_GE(FindLine(seen, {"WinEnableWindow", "text=\"~Close\"", "enabled=1"}, closeOff), 0)
      << "Close not enabled on the Done page";
  EXPECT_GE(FindLine(seen, {"WinEnableWindow", "text=\"Cancel\"", "enabled=0"}, installing), 0)
      << "Cancel not disabled on the Done page";
}

// ---- The scenarios -----------------------------------------------------------------

struct Scenario;
using Hook = std::function<void(Scenario&)>;

struct Row {
  const char* name;
  std::vector<std::string> script;
  std::vector<int> pages;
  std::vector<int> progress;
  std::vector<std::string> dialogs;  // "title|text|answer"
  Hook setUp;                        // the system before the run
  Hook check;                        // files, objects, profile after it
  std::vector<std::string> env = {};
  int runs = 1;
  bool dialogsChecked = false;  // the check reads the dialogs itself
};

// A folder that refuses new files, also to root (the immutable flag);
// false where the file system or the user cannot set it.
bool Freeze(const std::string& hostFolder, bool on) {
  int fd = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

struct Scenario {
  System sys;
  Tree before;  // before the (last) run
  Tree after;
  Tree firstRun;  // after the first of two runs
  std::vector<pid_t> helpers;
  std::vector<std::string> frozen;  // host folders that take no new file during the run

  // Thaws the frozen folders and ends the helpers: once the run is read, and
  // also when a failed assertion leaves the test early, so that neither a
  // process nor a folder nobody can remove outlives it.
  void Release() {
    for (const auto& f : frozen) Freeze(f, false);
    frozen.clear();
    for (pid_t p : helpers) {
      ::kill(p, SIGKILL);
      os2test::waitExit(p);
    }
    helpers.clear();
  }
  ~Scenario() { Release(); }
};

// The dialogs seen begin with these texts (the system error text that ends
// them is the platform's).
void ExpectDialogStarts(const Scenario& s, const std::string& start) {
  Seen seen = ReadSeen(s.sys);
  ASSERT_EQ(seen.dialogs.size(), 1u);
  EXPECT_TRUE(seen.dialogs[0].starts_with(start)) << seen.dialogs[0];
  EXPECT_TRUE(seen.dialogs[0].ends_with("|OK")) << seen.dialogs[0];
}

const std::vector<int> kSystemPages = {1, 3, 4, 5};  // page 0 is the first shown, not a change
const std::vector<int> kStandalonePages = {1, 2, 3, 4, 5};
const std::vector<int> kSystemProgress = {10, 20, 30, 35, 40, 50, 60, 80, 100};
const std::vector<int> kStandaloneProgress = {20, 40, 50, 60, 80, 100};

const std::string kSys = "C:\\OS2\\";
const std::string kSysDll = "C:\\OS2\\DLL\\";

// What a first complete install leaves in the platform's folders.
Expected CompleteInstall(const Scenario& s) {
  Expected x;
  x[kSys + "VIEW.EXE"] = Bytes(Dist("Trampo.exe"));
  x[kSys + "VIEW.BAK"] = Bytes(s.before.at(kSys + "VIEW.EXE"));
  x[kSys + "IBMVIEW.EXE"] = LxIs("VIEW: DOSCALLS PMWIN IBMHMGR");
  x[kSys + "VIEWDOC.BAK"] = Bytes(s.before.at(kSys + "VIEWDOC.EXE"));
  x[kSys + "VIEWDOC.EXE"] = LxIs("VIEWDOC: DOSCALLS IBMHMGR PMWIN");
  x[kSysDll + "HELPMGR.BAK"] = Bytes(s.before.at(kSysDll + "HELPMGR.DLL"));
  x[kSysDll + "IBMHMGR.DLL"] = LxIs("IBMHMGR: DOSCALLS PMWIN PMGPI");
  x[kSysDll + "HELPMGR.DLL"] = Bytes(Dist("HelpMgr.dll"));
  x[kSys + "WPOBJECTS.DAT"] = AnyContent();
  ExpectViewerFiles(x, kSys, kSysDll, kSys + "HELP\\", kSys + "BOOK\\PELLORA\\", kSys);
  return x;
}

// The kept files must differ from their originals only where the names were
// repointed: same size, and the bytes of the other copy otherwise.
void ExpectRepointedCopy(const Tree& after, const std::string& key, const std::string& original) {
  ASSERT_TRUE(after.count(key)) << key;
  const std::string& b = after.at(key);
  ASSERT_EQ(b.size(), original.size()) << key;
  size_t changed = 0;
  for (size_t i = 0; i < b.size(); ++i) changed += b[i] != original[i];
  EXPECT_EQ(changed, 4u) << key << ": HELPMGR and IBMHMGR differ in four letters";
}

// What a standalone install copies into its folder, and the objects file.
Expected StandaloneFiles(const std::string& dir) {
  Expected x;
  x[dir + "PELLORA.EXE"] = Bytes(Dist("Pellora.exe"));
  x[dir + "TRAMPO.EXE"] = Bytes(Dist("Trampo.exe"));
  x[dir + "PELLORA.DLL"] = Bytes(Dist("Pellora.dll"));
  for (const char* ext : {".hlp", ".txt", ".lng"})
    for (const auto& n : DistFiles(ext)) x[dir + Upper(n)] = Bytes(Dist(n));
  x[kSys + "WPOBJECTS.DAT"] = AnyContent();
  return x;
}

std::string DuplicatesText(const std::string& name, const std::string& folder) {
  return "The file" + CRLF + "  " + name + CRLF + "will be installed to " + CRLF + "  " + folder + CRLF +
         "but there are other copies on your computer. The wrong file might be used. Continue?";
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"FirstCompleteInstall",
       SystemInstall(kComplete) + std::vector<std::string>{"wait \"Pellora Installation\"",
                                                           "check \"Restart ~computer now\"", "click \"~Close\""},
       kSystemPages, kSystemProgress, {},
       nullptr,
       [](Scenario& s) {
         ExpectTree(s.before, s.after, CompleteInstall(s));
         ExpectRepointedCopy(s.after, kSys + "IBMVIEW.EXE", s.before.at(kSys + "VIEW.EXE"));
         ExpectRepointedCopy(s.after, kSys + "VIEWDOC.EXE", s.before.at(kSys + "VIEWDOC.EXE"));
         ExpectRepointedCopy(s.after, kSysDll + "IBMHMGR.DLL", s.before.at(kSysDll + "HELPMGR.DLL"));
         ExpectProgramObject("<PELLORA>", "Help Viewer", "C:\\os2\\Pellora.exe", "*.INF,*.HLP");
         EXPECT_EQ(AssociationList("*.INF"), "none") << "a system install sets no default";
         // The help manager was in use (the installer itself loads it): the
         // restart box is offered, clears the run box, and Close shuts down.
         Seen seen = ReadSeen(s.sys);
         long restart = FindLine(seen, {"ButtonCheck", "text=\"Restart ~computer now\"", "checked=1"});
         EXPECT_GE(restart, 0);
         EXPECT_GE(FindLine(seen, {"ButtonCheck", "text=\"~Run Pellora now\"", "checked=0"}, restart), 0);
         EXPECT_GE(FindLine(seen, {"WinShutdownSystem", "hmq=0x1"}), 0);
         EXPECT_EQ(FindLine(seen, {"DosStartSession"}), -1);
       }},
      {"SecondCompleteInstallKeepsTheKeptFilesAndTheObject",
       SystemInstall(kComplete) + kCloseWithoutRun, kSystemPages, kSystemProgress, {}, nullptr,
       [](Scenario& s) {
         Expected x;
         x[kSys + "WPOBJECTS.DAT"] = AnyContent();  // a second shadow: each call asks for a new one
         ExpectTree(s.firstRun, s.after, x);
         auto objects = Objects();
         const auto* program = ObjectWithId(objects, "<PELLORA>");
         ASSERT_NE(program, nullptr);
         int programs = 0;
         for (const auto& o : objects) programs += o.cls == "WPProgram";
         EXPECT_EQ(programs, 1) << "the object was updated, not made again";
         EXPECT_EQ(program->handle, ExpectProgramObject("<PELLORA>", "Help Viewer", "C:\\os2\\Pellora.exe",
                                                        "*.INF,*.HLP"));
       },
       {}, 2},
      {"IconsOnlyLeavesTheHelpManagerAndItsUsers", SystemInstall(kIconsOnly) + kCloseWithoutRun, kSystemPages,
       kSystemProgress, {}, nullptr,
       [](Scenario& s) {
         Expected x;
         x[kSys + "VIEW.EXE"] = Bytes(Dist("Trampo.exe"));
         x[kSys + "VIEW.BAK"] = Bytes(s.before.at(kSys + "VIEW.EXE"));
         x[kSys + "VIEWDOC.BAK"] = Bytes(s.before.at(kSys + "VIEWDOC.EXE"));
         // No IBMHMGR module exists, so nothing is pointed at it: the
         // platform's own programs still load.
         x[kSys + "IBMVIEW.EXE"] = Bytes(s.before.at(kSys + "VIEW.EXE"));
         x[kSys + "WPOBJECTS.DAT"] = AnyContent();
         ExpectViewerFiles(x, kSys, kSysDll, kSys + "HELP\\", kSys + "BOOK\\PELLORA\\", kSys);
         ExpectTree(s.before, s.after, x);
         EXPECT_EQ(e2e::LxNames(s.after.at(kSys + "VIEWDOC.EXE")), kViewDocLx);
         EXPECT_EQ(e2e::LxNames(s.after.at(kSysDll + "HELPMGR.DLL")), kHelpMgrLx);
         ExpectProgramObject("<PELLORA>", "Help Viewer", "C:\\os2\\Pellora.exe", "*.INF,*.HLP");
       }},
      {"CompleteInstallWithOsdir", SystemInstall(kComplete) + kCloseWithoutRun, kSystemPages, kSystemProgress, {},
       [](Scenario& s) {
         for (const char* d : {"C:\\SYS\\HELP", "C:\\SYS\\BOOK", "C:\\SYS\\BIN", "C:\\SYS\\LANG", "C:\\SYS\\DLL"})
           s.sys.root().mkdirs(d);
       },
       [](Scenario& s) {
         Expected x;
         x[kSys + "VIEW.EXE"] = Bytes(Dist("Trampo.exe"));
         x[kSys + "VIEW.BAK"] = Bytes(s.before.at(kSys + "VIEW.EXE"));
         x[kSys + "IBMVIEW.EXE"] = LxIs("VIEW: DOSCALLS PMWIN IBMHMGR");
         x[kSys + "VIEWDOC.BAK"] = Bytes(s.before.at(kSys + "VIEWDOC.EXE"));
         x[kSys + "VIEWDOC.EXE"] = LxIs("VIEWDOC: DOSCALLS IBMHMGR PMWIN");
         // The platform's help manager moves aside; the bridge goes to OSDIR's DLL folder.
         x[kSysDll + "HELPMGR.BAK"] = Bytes(s.before.at(kSysDll + "HELPMGR.DLL"));
         x[kSysDll + "HELPMGR.DLL"] = Gone();
         x[kSysDll + "IBMHMGR.DLL"] = LxIs("IBMHMGR: DOSCALLS PMWIN PMGPI");
         x["C:\\SYS\\DLL\\HELPMGR.DLL"] = Bytes(Dist("HelpMgr.dll"));
         x[kSys + "WPOBJECTS.DAT"] = AnyContent();
         ExpectViewerFiles(x, "C:\\SYS\\BIN\\", "C:\\SYS\\DLL\\", "C:\\SYS\\HELP\\", "C:\\SYS\\DOC\\PELLORA\\",
                           "C:\\SYS\\LANG\\");
         ExpectTree(s.before, s.after, x);
         ExpectProgramObject("<PELLORA>", "Help Viewer", "C:\\SYS\\bin\\Pellora.exe", "*.INF,*.HLP");
       },
       {"OSDIR=C:\\SYS"}},
      {"StandaloneAsDefaultWhileTheViewerRuns",
       kToInstallType + Type(kStandalone) + std::vector<std::string>{"click \"~Next >\""} + kNextAndInstall +
           std::vector<std::string>{"wait \"Pellora Installation\"", "click \"~Close\""},
       kStandalonePages, kStandaloneProgress, {},
       [](Scenario& s) {
         WriteAssociationList("*.INF", std::string("111\0" "222\0\0", 9));
         WriteAssociationList("*.HLP", std::string("\0", 1));
         s.sys.root().copyIn(std::string(OS2_DIST_DIR) + "/Pellora.exe", "C:\\Pellora\\Pellora.exe");
         std::vector<std::string> env = s.sys.env();
         s.helpers.push_back(os2test::spawn({s.sys.host("C:\\Pellora\\Pellora.exe")}, env));
         ASSERT_TRUE(os2test::waitFor([&] {
           return os2test::readFile(s.sys.dir() + "/trace.log").find(" ready ") != std::string::npos;
         }));
       },
       [](Scenario& s) {
         Expected x = StandaloneFiles("C:\\PELLORA\\");
         x[kSys + "OS2.INI"] = AnyContent();
         ExpectTree(s.before, s.after, x);
         HOBJECT h = ExpectProgramObject("<PELLORA>", "Pellora", "C:\\Pellora\\Pellora.exe", "*.INF,*.HLP");
         const std::string id = std::to_string(h);
         EXPECT_EQ(AssociationList("*.INF"), id + std::string("\0" "111\0" "222\0\0", 10));
         EXPECT_EQ(AssociationList("*.HLP"), id + std::string("\0\0", 2));
         // The running viewer was replaced under it: the Done page clears the
         // run box, so Close (the run box left alone) starts nothing.
         Seen seen = ReadSeen(s.sys);
         EXPECT_EQ(FindLine(seen, {"DosStartSession"}), -1);
         EXPECT_EQ(FindLine(seen, {"WinShutdownSystem"}), -1);
       }},
      {"StandaloneAsIsCopiesNothing",
       kToInstallType + Type(kStandalone) + std::vector<std::string>{"uncheck \"~Associate with *.inf, *.hlp files\"",
                                                                     "click \"~Next >\"",
                                                                     "check \"Install ~as-is (don't copy files)\""} +
           kNextAndInstall + kCloseWithoutRun,
       kStandalonePages, {80, 100}, {}, nullptr,
       [](Scenario& s) {
         Expected x;
         x[kSys + "WPOBJECTS.DAT"] = AnyContent();
         ExpectTree(s.before, s.after, x);
         ExpectProgramObject("<PELLORA>", "Pellora", "D:\\INSTALL\\Pellora.exe", "");
         EXPECT_EQ(AssociationList("*.INF"), "none");
       }},
      {"DuplicateOnPathAnsweredCancel", SystemInstall(kComplete) + Answer("Duplicates Warning", "~Cancel"),
       {1, 3, 4}, {}, {"Duplicates Warning|" + DuplicatesText("Pellora.exe", "C:\\os2\\") + "|Cancel"},
       [](Scenario& s) { s.sys.root().copyIn(std::string(OS2_DIST_DIR) + "/Pellora.exe", "C:\\TOOLS\\Pellora.exe"); },
       [](Scenario& s) { ExpectTree(s.before, s.after, {}); },
       {"PATH=C:\\OS2;C:\\TOOLS"}},
      // A folder typed as a relative name is made whole before anything is
      // written with it: the copies, the Ready page and the desktop object
      // all name the full path (the installer runs on drive C's root).
      {"StandaloneIntoARelativeFolder",
       kToInstallType + Type(kStandalone) +
           std::vector<std::string>{"uncheck \"~Associate with *.inf, *.hlp files\"", "click \"~Next >\"",
                                    "key Alt+F", "key End", "key Shift+Home", "type \"MyViewer\""} +
           kNextAndInstall + kCloseWithoutRun,
       kStandalonePages, kStandaloneProgress, {}, nullptr,
       [](Scenario& s) {
         ExpectTree(s.before, s.after, StandaloneFiles("C:\\MYVIEWER\\"));
         ExpectProgramObject("<PELLORA>", "Pellora", "C:\\MyViewer\\Pellora.exe", "");
         EXPECT_GE(FindLine(ReadSeen(s.sys), {"WinSetWindowText", "text=\"Install folder: C:\\\\MyViewer\\\\\""}), 0)
             << "the Ready page names the full path";
       }},
      // An emptied folder field would install into a drive's root: Next says
      // that a folder is needed and the person stays on the folder page.
      {"StandaloneWithoutAFolderStaysOnItsPage",
       kToInstallType + Type(kStandalone) +
           std::vector<std::string>{"click \"~Next >\"", "key Alt+F", "key End", "key Shift+Home", "key Delete",
                                    "click \"~Next >\""} +
           Answer("Folder Error", "~OK") + std::vector<std::string>{"click \"Cancel\""},
       {1, 2}, {},
       {"Folder Error|No installation folder was given." + CRLF +
        "Please type or choose the folder where Pellora will be installed.|OK"},
       nullptr, [](Scenario& s) { ExpectTree(s.before, s.after, {}); }},
      // Failures, each answered OK: the wizard then ends without its Done page.
      // Everything that would stop the install and can be seen before its
      // first change stops it there: the system is left as it was.
      {"NoViewExe", SystemInstall(kComplete) + Answer("Copy Error", "~OK"), {1, 3, 4}, {},
       {"Copy Error|Error copying C:\\os2\\view.bak to C:\\os2\\ibmview.exe|OK"},
       [](Scenario& s) { fs::remove(s.sys.host("C:\\OS2\\VIEW.EXE")); },
       [](Scenario& s) { ExpectTree(s.before, s.after, {}); }},
      {"ReadOnlyTarget", SystemInstall(kComplete) + Answer("Installation Error", "~OK"), {1, 3, 4}, {},
       {"Installation Error|The file " + CRLF + " C:\\os2\\view.exe" + CRLF + "is read-only and cannot be replaced.|OK"},
       [](Scenario& s) { ::chmod(s.sys.host("C:\\OS2\\VIEW.EXE").c_str(), 0444); },
       [](Scenario& s) { ExpectTree(s.before, s.after, {}); }},
      {"HelpFileHeldOpen", SystemInstall(kComplete) + Answer("Installation Error", "~OK"), {1, 3, 4}, {},
       {},  // the text names the file held: checked below
       [](Scenario& s) {
         const std::string name = DistFiles(".hlp").at(0);
         s.sys.root().writeFile("C:\\OS2\\HELP\\" + name, "an older help file");
         HFILE hf = 0;
         ULONG action = 0;
         ASSERT_EQ(DosOpen(("C:\\OS2\\HELP\\" + name).c_str(), &hf, &action, 0, FILE_NORMAL,
                           OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                           OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY, nullptr),
                   NO_ERROR);
       },
       [](Scenario& s) {
         const std::string name = DistFiles(".hlp").at(0);
         Seen seen = ReadSeen(s.sys);
         EXPECT_EQ(Join(seen.dialogs), "Installation Error|This file is in use: " + CRLF + " C:\\os2\\help\\" + name +
                                           CRLF + "and cannot be replaced.|OK\n");
         ExpectTree(s.before, s.after, {});
       },
       {}, 1, true},
      {"NoBridgeInTheInstallersFolder", SystemInstall(kComplete) + Answer("Internal Error", "~OK"), {1, 3, 4}, {},
       {"Internal Error|The file D:\\INSTALL\\HelpMgr.dll was not found for installation|OK"},
       [](Scenario& s) { fs::remove(s.sys.host("D:\\INSTALL\\HelpMgr.dll")); },
       [](Scenario& s) { ExpectTree(s.before, s.after, {}); }},
      {"ReadOnlyViewDoc", SystemInstall(kComplete) + Answer("Rename Module Error", "~OK"), {1, 3, 4}, {},
       {"Rename Module Error|Error changing references to HelpMgr DLL in C:\\os2\\viewdoc.exe: 3|OK"},
       [](Scenario& s) { ::chmod(s.sys.host("C:\\OS2\\VIEWDOC.EXE").c_str(), 0444); },
       // No scratch copy stays either.
       [](Scenario& s) { ExpectTree(s.before, s.after, {}); }},
      {"HelpManagerOfTextBytes", SystemInstall(kComplete) + Answer("Rename Module Error", "~OK"), {1, 3, 4}, {},
       {"Rename Module Error|Error changing old HelpMgr DLL module name: 4|OK"},
       [](Scenario& s) { s.sys.root().writeFile("C:\\OS2\\DLL\\HELPMGR.DLL", "HELPMGR is no module\r\n"); },
       // Seen before the first change: VIEW.EXE is still the platform's.
       [](Scenario& s) { ExpectTree(s.before, s.after, {}); }},
      {"HelpManagerCannotBeOpened", SystemInstall(kComplete) + Answer("Install Error", "~OK"), {1, 3, 4}, {}, {},
       [](Scenario& s) {
         // A folder in its place: found, but no file to open.
         fs::remove(s.sys.host("C:\\OS2\\DLL\\HELPMGR.DLL"));
         s.sys.root().mkdirs("C:\\OS2\\DLL\\HELPMGR.DLL");
       },
       [](Scenario& s) {
         ExpectDialogStarts(s, "Install Error|Unable to access " + CRLF + " C:\\os2\\dll\\HelpMgr.dll" + CRLF);
         ExpectTree(s.before, s.after, {});
       },
       {}, 1, true},
      {"DocFolderCannotBeMade", SystemInstall(kComplete) + Answer("Folder Error", "~OK"), {1, 3, 4}, {}, {},
       [](Scenario& s) { s.sys.root().writeFile("C:\\OS2\\BOOK\\PELLORA", "a file in the folder's place"); },
       [](Scenario& s) {
         ExpectDialogStarts(s, "Folder Error|Could not create the Pellora doc folder C:\\os2\\book\\Pellora\\" + CRLF);
         ExpectTree(s.before, s.after, {});
       },
       {}, 1, true},
      {"LauncherCannotBeUnlocked", SystemInstall(kComplete) + Answer("Install Error", "~OK"), {1, 3, 4}, {10, 20}, {},
       [](Scenario& s) {
         for (const char* d : {"C:\\SYS\\HELP", "C:\\SYS\\BOOK", "C:\\SYS\\BIN", "C:\\SYS\\LANG", "C:\\SYS\\DLL"})
           s.sys.root().mkdirs(d);
         // The platform's viewer loaded as a running program holds it, in a
         // system folder that takes no new file: its release cannot be made.
         char failed[256] = {};
         HMODULE view = 0;
         ASSERT_EQ(DosLoadModule(failed, sizeof failed, "C:\\OS2\\VIEW.EXE", &view), NO_ERROR);
         if (!Freeze(s.sys.host("C:\\OS2"), true)) GTEST_SKIP() << "no immutable folders here";
         s.frozen.push_back(s.sys.host("C:\\OS2"));
       },
       [](Scenario& s) {
         ExpectDialogStarts(s, "Install Error|Could not unlock " + CRLF + " C:\\os2\\view.exe" + CRLF);
         Expected x;
         x["C:\\SYS\\BIN\\PELLORA.EXE"] = Bytes(Dist("Pellora.exe"));
         ExpectTree(s.before, s.after, x);
       },
       {"OSDIR=C:\\SYS"}, 1, true},
      {"IconsOnlyThenComplete", SystemInstall(kComplete) + kCloseWithoutRun, kSystemPages, kSystemProgress, {},
       [](Scenario& s) {
         std::string script = e2e::WriteScript(s.sys, "iconsonly", SystemInstall(kIconsOnly) + kCloseWithoutRun);
         ASSERT_EQ(e2e::RunFitter(s.sys, script), 0);
         fs::remove(s.sys.dir() + "/trace.log");
       },
       [](Scenario& s) {
         // The kept viewer of the first install imports HELPMGR, now the
         // bridge: it is repointed, and nothing else of it changes.
         Expected x = CompleteInstall(s);
         x.erase(kSys + "VIEW.BAK");
         x.erase(kSys + "VIEWDOC.BAK");
         ExpectTree(s.before, s.after, x);
         ExpectRepointedCopy(s.after, kSys + "IBMVIEW.EXE", s.before.at(kSys + "IBMVIEW.EXE"));
       }},
      {"NoHelpFolder", SystemInstall(kComplete) + Answer("System Folder Error", "~OK"), {1, 3, 4}, {},
       {"System Folder Error|The system help folder C:\\os2\\help\\ does not exist!|OK"},
       [](Scenario& s) { fs::remove_all(s.sys.host("C:\\OS2\\HELP")); },
       [](Scenario& s) { ExpectTree(s.before, s.after, {}); }},
      {"NoToolsFolder", SystemInstall(kComplete) + Answer("Warning", "~OK"), {1, 3, 4},
       {10, 20, 30, 35, 40, 50, 60, 80},
       {"Warning|Unable to create desktop icon:" + CRLF +
        "00081712: The target folder is not correctly installed (<WP_TOOLS> missing). |OK"},
       [](Scenario& s) {
         os2test::writeFile(s.sys.host("C:\\OS2\\WPOBJECTS.DAT"),
                            "object handle=196609 class=\"WPFolder\" title=\"Desktop\" folder=0 "
                            "setup=\"OBJECTID=<WP_DESKTOP>\"\n");
       },
       [](Scenario& s) {
         Expected x = CompleteInstall(s);
         x.erase(kSys + "WPOBJECTS.DAT");  // nothing made
         ExpectTree(s.before, s.after, x);
       }},
      {"NoAssociationKey",
       kToInstallType + Type(kStandalone) + std::vector<std::string>{"click \"~Next >\""} + kNextAndInstall +
           Answer("Association", "~OK"),
       {1, 2, 3, 4}, {20, 40, 50, 60, 80}, {"Association|Unable to read associations for *.INF|OK"}, nullptr,
       [](Scenario& s) {
         // The object made before the failing update stays.
         ExpectProgramObject("<PELLORA>", "Pellora", "C:\\Pellora\\Pellora.exe", "*.INF,*.HLP");
         EXPECT_EQ(AssociationList("*.INF"), "none");
         ExpectTree(s.before, s.after, StandaloneFiles("C:\\PELLORA\\"));
       }},
      {"AssociationListNotNumbers",
       kToInstallType + Type(kStandalone) + std::vector<std::string>{"click \"~Next >\""} + kNextAndInstall +
           Answer("Association", "~OK"),
       {1, 2, 3, 4}, {20, 40, 50, 60, 80}, {"Association|Unable to read associations for *.INF|OK"},
       [](Scenario&) { WriteAssociationList("*.INF", std::string("12x\0\0", 5)); },
       [](Scenario& s) {
         ExpectTree(s.before, s.after, StandaloneFiles("C:\\PELLORA\\"));  // the profile too: as it was
         EXPECT_EQ(AssociationList("*.INF"), std::string("12x\0\0", 5));
         ExpectProgramObject("<PELLORA>", "Pellora", "C:\\Pellora\\Pellora.exe", "*.INF,*.HLP");
       }},
  };
  return rows;
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class Install : public ::testing::TestWithParam<Row> {};

TEST_P(Install, Scenario) {
  const Row& row = GetParam();
  Scenario s;
  if (row.setUp) row.setUp(s);
  if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
  s.before = e2e::ReadTree(s.sys.dir());
  const bool installs = std::find(row.pages.begin(), row.pages.end(), 4) != row.pages.end();
  const bool done = !row.pages.empty() && row.pages.back() == 5;
  for (int run = 1; run <= row.runs; ++run) {
    if (run > 1) {
      // The trace read afterwards is the last run's.
      s.firstRun = e2e::ReadTree(s.sys.dir());
      fs::remove(s.sys.dir() + "/trace.log");
    }
    std::string script = e2e::WriteScript(s.sys, "install" + std::to_string(run), row.script);
    int rc = e2e::RunFitter(s.sys, script, row.env);
    // Every failed install, whichever dialog told it, ends the program with
    // status 1; an install that reached its Done page, and a wizard
    // cancelled before its install, with 0.
    ASSERT_EQ(rc, installs && !done ? 1 : 0) << "run " << run << " in " << s.sys.dir() << "\n"
                                             << os2test::readFile(s.sys.dir() + "/fitter.err");
  }
  s.after = e2e::ReadTree(s.sys.dir());
  s.Release();

  Seen seen = ReadSeen(s.sys);
  EXPECT_EQ(seen.pages, row.pages);
  // The bar starts at 0, which a fresh bar already shows.
  std::vector<int> progress;
  for (int p : seen.progress)
    if (p != 0) progress.push_back(p);
  EXPECT_EQ(progress, row.progress);
  if (!row.dialogsChecked) {
    EXPECT_EQ(Join(seen.dialogs), Join(row.dialogs));
  }
  if (installs) ExpectInstallButtons(seen, done);
  row.check(s);
}

INSTANTIATE_TEST_SUITE_P(Fitter, Install, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// After a complete install the road of a help request runs on what was
// installed: F1 pressed in an application (the input script's key) reaches
// the help bridge installed as
// HELPMGR.DLL, which starts the launcher installed as view.exe, which starts
// the viewer installed in the system folder.
TEST(InstalledSystem, F1InAnApplicationReachesTheInstalledViewer) {
  System sys;
  const std::string script = e2e::WriteScript(sys, "install", SystemInstall(kComplete) + kCloseWithoutRun);
  ASSERT_EQ(e2e::RunFitter(sys, script), 0) << os2test::readFile(sys.dir() + "/fitter.err");
  ASSERT_EQ(os2test::readFile(sys.host("C:\\OS2\\DLL\\HELPMGR.DLL")), Dist("HelpMgr.dll"));
  fs::remove(sys.dir() + "/trace.log");

  sys.root().writeFile("C:\\OS2\\HELP\\app.hlp", "Sample help: the application");
  std::vector<std::string> env = sys.env();
  os2test::writeFile(sys.dir() + "/person.txt", "wait \"Help App\"\nkey F1\n");
  env.insert(env.end(), {"OS2_INPUT=" + sys.dir() + "/person.txt", "OS2_INPUT_TIMEOUT=60000"});
  pid_t app = os2test::spawn({std::string(OS2_TOOLS_DIR) + "/HelpApp.exe", "names=app.hlp", "title=Sample Help",
                              "create", "associate", "focus=5", "show", "waitviewer"},
                             env, sys.dir() + "/app.err");
  ASSERT_EQ(os2test::waitExit(app), 0) << os2test::readFile(sys.dir() + "/app.err");
  // The application ends once the viewer has announced itself and the
  // request is posted; the viewer reads its queue in its own time. Its
  // help instance closes the viewer as it ends, a close posted after the
  // request: once the viewer got it, the request was read or lost.
  const std::string trace = sys.dir() + "/trace.log";
  auto viewerGot = [&](const std::string& msg) {
    for (const auto& l : os2test::readTrace(trace))
      if (l.call == "Viewer" && l["msg"] == msg) return l.raw;
    return std::string();
  };
  ASSERT_TRUE(os2test::waitFor([&] { return !viewerGot("0x29").empty(); }, std::chrono::seconds(60)))
      << "the viewer was never closed\n" << os2test::readFile(trace);

  std::vector<std::string> started;  // programs started, in order
  std::string ready, posted;
  for (const auto& l : os2test::readTrace(trace)) {
    if (l.call == "WinStartApp" && l.has("exe")) started.push_back(l["exe"]);
    if (l.call == "Viewer" && l.has("ready") && ready.empty()) ready = l.raw;
    if (l.call == "WinPostMsg" && l["msg"] == "0x112f" && posted.empty()) posted = l.raw;
  }
  ASSERT_EQ(started.size(), 2u) << "the bridge starts view.exe, which starts the viewer";
  EXPECT_EQ(Upper(started[0]), "C:\\OS2\\VIEW.EXE");
  EXPECT_EQ(Upper(started[1]), "C:\\OS2\\PELLORA.EXE");
  EXPECT_NE(ready.find("files=\"C:\\\\OS2\\\\HELP\\\\app.hlp\""), std::string::npos) << ready;
  EXPECT_NE(posted.find(" ok=1"), std::string::npos) << "the bridge's post of the panel request: " << posted;
  EXPECT_FALSE(viewerGot("0x112f").empty()) << "the viewer never got the panel request";
}

}  // namespace

namespace {

// On a running system laid out as a person's default system is (the
// layer's layout: folders, CONFIG.SYS, desktop folders, the association
// lists), every install type runs to its Done page without a message: no
// folder, association list or desktop folder that it needs is missing.
TEST(LaidOutPlatform, EveryInstallTypeCompletesWithoutAMessage) {
  struct Case {
    const char* type;
    std::vector<std::string> toReady;
  } cases[] = {
      {kComplete, {"click \"~Next >\""}},
      {kIconsOnly, {"click \"~Next >\""}},
      {kStandalone, {"click \"~Next >\"", "click \"~Next >\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    System sys;
    os2test::LayOutPlatform(sys.root());
    std::vector<std::string> steps =
        kToInstallType + Type(c.type) + c.toReady + std::vector<std::string>{"click \"~Install >\""} + kCloseWithoutRun;
    ASSERT_EQ(e2e::RunFitter(sys, e2e::WriteScript(sys, "install", steps)), 0)
        << os2test::readFile(sys.dir() + "/fitter.err");
    Seen seen = ReadSeen(sys);
    EXPECT_EQ(Join(seen.dialogs), "");
    ASSERT_FALSE(seen.pages.empty());
    EXPECT_EQ(seen.pages.back(), 5) << "the Done page";
  }
}

}  // namespace
