/*
 * Builds what every InstallerTest shares: once per process a temporary root with the program's
 * modules initialised and the application made, and for each test a fresh drive C: holding the
 * platform's help files and the installer's sources, a main form whose option controls are made
 * here, and a timer that answers modal dialogs from a queue. Dialogs are read back from the part
 * of the trace written since SetUp noted its length, and progress positions come from a progress
 * bar that records its position when painted. The remaining helpers map platform paths to host
 * paths, list trees, read LX names and read or write association lists.
 */
#include "InstallerFixture.h"

#include <sys/stat.h>

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "FitterUnits.h"
#include "LABELFIX.h"
#include "MemoryModuleFile.h"
#include "doscalls.h"
#include "pmshapi.h"
#include "lxfiles.h"

using namespace spcc;

namespace {

// The progress bar whose painting tells each position set (the install
// sequences write the position and repaint at once).
class TRecordingProgressBar : public TProgressBar {
  SPCC_CLASS(TRecordingProgressBar, TProgressBar)

 public:
  std::vector<int>* Positions = nullptr;
  void Paint(const TRect& rec) override {
    // A position is recorded only when it differs from the last one recorded, so repeated paints
    // at one position count once: paints at 0, 0, 20, 20 record {0, 20}.
    if (Positions && (Positions->empty() || Positions->back() != Position())) Positions->push_back(Position());
    inherited::Paint(rec);
  }
};

}  // namespace

SPCC_DEFINE_CLASS(TRecordingProgressBar) {}

namespace {

// The running system and the application are made once per process (the
// layer reads its root once) and go when the tests are done.
class InstallerEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    // Nothing was made when no suite ever set up; otherwise units are finalised, then the
    // application is done, then the root is deleted.
    if (!InstallerTest::root_) return;
    rtl::FinalizeUnits();
    DoneApplication();
    delete InstallerTest::root_;
    InstallerTest::root_ = nullptr;
  }
};

}  // namespace

void InstallerTest::SetUpTestSuite() {
  // root_ is static, so every later suite returns here; the environment is registered only by the
  // first call and therefore tears down once.
  if (root_) return;
  root_ = new os2test::TempRoot;
  InitializeFitterUnits();
  InitApplication();
  ::testing::AddGlobalTestEnvironment(new InstallerEnvironment);
}

// Left empty so the shared root, units and application outlive each suite and go only with the
// environment.
void InstallerTest::TearDownTestSuite() {}

void InstallerTest::SetUp() {
  // A fresh drive C: for every test, so that the tests also pass when they
  // share one process.
  namespace fs = std::filesystem;
  std::string drive = root_->host("C:\\");
  for (const auto& entry : fs::directory_iterator(drive)) {
    // Owner permissions are added first so that files and folders a test made read-only can still
    // be removed.
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(entry.path());
  }
  root_->mkdirs("C:\\OS2\\DLL");
  root_->mkdirs("C:\\OS2\\HELP");
  root_->mkdirs("C:\\OS2\\BOOK");
  os2test::WritePlatformHelpFiles(*root_);
  // Read back after WritePlatformHelpFiles so tests can compare the platform's files with exactly
  // these bytes.
  platformView = Read("C:\\OS2\\VIEW.EXE");
  platformViewDoc = Read("C:\\OS2\\VIEWDOC.EXE");
  platformHelpMgr = Read("C:\\OS2\\DLL\\HELPMGR.DLL");

  Write("C:\\INST\\Pellora.exe", "viewer program");
  Write("C:\\INST\\Trampo.exe", "launcher");
  Write("C:\\INST\\Pellora.dll", "viewer library");
  Write("C:\\INST\\HelpMgr.dll", "help bridge");
  Write("C:\\INST\\pellora.hlp", "help file");
  Write("C:\\INST\\pellora_de.hlp", "German help file");
  Write("C:\\INST\\readme.txt", "read me");
  Write("C:\\INST\\license.txt", "license");
  Write("C:\\INST\\deutsch.lng", "language");

  // Dialogs reads only the trace beyond this length; since Reset calls SetUp, it also restarts the
  // dialog, progress and answer records for the next case.
  traceStart_ = os2test::readFile(root_->tracePath()).size();
  progress_.clear();
  answers_.clear();

  form = Create<TMainForm>(nullptr);
  form->SourceDir = "C:\\INST\\";
  form->SystemDir = "C:\\OS2\\";
  form->SystemDLLDir = "C:\\OS2\\DLL\\";
  auto* bar = Create<TRecordingProgressBar>(form);
  bar->Positions = &progress_;
  bar->SetParent(form);
  form->InstallProgressBar = bar;
  form->InstallTypeRadioGroup = Create<TRadioGroup>(form);
  for (const char* item : {"~Complete Install", "Replace Help ~Icons Only", "~Standalone Viewer"})
    form->InstallTypeRadioGroup->Items()->Add(item);
  form->InstallTypeRadioGroup->SetItemIndex(0);
  form->CreateIconCheckBox = Create<TCheckBox>(form);
  form->AssociateCheckBox = Create<TCheckBox>(form);
  form->AssociateAsDefaultCheckBox = Create<TCheckBox>(form);
  form->InstallToSourceCheckbox = Create<TCheckBox>(form);
  form->InstallFolderEdit = Create<TEdit>(form);
  form->Show();

  answerer_ = Create<TTimer>(nullptr);
  answerer_->SetInterval(10);
  // Every 10 ms: no active form, the main form itself, or a dialog that already has a modal result
  // is left alone, so each dialog takes one answer even if the timer fires again before it closes.
  answerer_->OnTimer = TNotifyEvent([this](rtl::TObject*) {
    auto* dialog = dynamic_cast<TForm*>(Screen->ActiveForm());
    if (!dialog || dialog == form || dialog->ModalResult() != mrNone) return;
    TModalResult result = mrOK;
    if (!answers_.empty()) {
      result = answers_.front();
      answers_.pop_front();
    }
    dialog->SetModalResult(result);
  });
  answerer_->Start();
}

void InstallerTest::TearDown() {
  answerer_->Free();
  form->Free();
}

void InstallerTest::Answer(std::initializer_list<TModalResult> Results) {
  answers_.insert(answers_.end(), Results.begin(), Results.end());
}

std::vector<Dialog> InstallerTest::Dialogs() const {
  std::vector<Dialog> out;
  std::string trace = os2test::readFile(root_->tracePath()).substr(traceStart_);
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    os2test::TraceLine t = os2test::parseTraceLine(line);
    if (t.call != "MessageDialog") continue;
    // A trace line without a list field gives an empty list.
    out.push_back({t["title"], t["text"], t.has("list") ? t["list"] : "", t["answer"]});
  }
  return out;
}

// The first three characters are the drive, e.g. "C:\\"; each later component takes the spelling
// of an existing entry that matches regardless of case, and keeps the typed spelling when none
// matches or its folder does not exist, so paths of files not yet made still resolve.
std::string InstallerTest::Host(const std::string& PlatformPath) const {
  namespace fs = std::filesystem;
  // The drive as written, then each component as it exists on disk.
  fs::path path = root_->host(PlatformPath.substr(0, 3));
  std::istringstream parts(PlatformPath.substr(3));
  std::string part;
  while (std::getline(parts, part, '\\')) {
    if (part.empty()) continue;
    fs::path next = path / part;
    std::error_code ec;
    // The error_code overloads keep a missing folder from throwing.
    if (fs::is_directory(path, ec))
      for (const auto& entry : fs::directory_iterator(path, ec))
        if (strcasecmp(entry.path().filename().c_str(), part.c_str()) == 0) next = entry.path();
    path = next;
  }
  return path.string();
}

void InstallerTest::SetReadOnly(const std::string& PlatformPath) const { ::chmod(Host(PlatformPath).c_str(), 0444); }

std::map<std::string, std::string> InstallerTest::Tree(const std::string& PlatformFolder) const {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  std::string base = Host(PlatformFolder);
  // Keys are relative host paths with the host's separator, such as "DLL/HELPMGR.DLL".
  for (const auto& entry : fs::recursive_directory_iterator(base))
    if (entry.is_regular_file())
      out[fs::relative(entry.path(), base).string()] = os2test::readFile(entry.path().string());
  return out;
}

InstallerTest::LxNames InstallerTest::ReadLxNames(const std::string& PlatformPath) const {
  TMemoryModuleFile file(Read(PlatformPath));
  char* text = nullptr;
  size_t size = 0;
  // The renamer's listing goes into a memory buffer; text and size hold the whole output once the
  // stream is closed.
  FILE* out = open_memstream(&text, &size);
  ULONG rc = RenameModuleIn(file, PlatformPath.c_str(), ListNames, "", "", out);
  std::fclose(out);
  std::istringstream lines(std::string(text, size));
  std::free(text);
  LxNames names;
  EXPECT_EQ(rc, ULONG(RenameDone)) << PlatformPath;
  std::string line;
  while (std::getline(lines, line)) {
    // "Module name: " is 13 characters and "  Import: " is 10, so only the names themselves are
    // kept.
    if (line.rfind("Module name: ", 0) == 0) names.module = line.substr(13);
    if (line.rfind("  Import: ", 0) == 0) names.imports.push_back(line.substr(10));
  }
  return names;
}

HeldOpen::HeldOpen(const std::string& PlatformPath) {
  HFILE file = NULLHANDLE;
  ULONG action = 0;
  // Opening fails when the file is missing, and the deny-write share stays in force until the
  // destructor closes the handle.
  APIRET rc = DosOpen(PlatformPath.c_str(), &file, &action, 0, 0, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY, nullptr);
  EXPECT_EQ(rc, APIRET(NO_ERROR)) << PlatformPath;
  file_ = file;
}

HeldOpen::~HeldOpen() { DosClose(static_cast<HFILE>(file_)); }

LoadedModule::LoadedModule(const std::string& PlatformPath) {
  char failed[256] = {};
  HMODULE module = 0;
  EXPECT_EQ(DosLoadModule(failed, sizeof failed, PlatformPath.c_str(), &module), APIRET(NO_ERROR)) << PlatformPath;
  module_ = module;
}

LoadedModule::~LoadedModule() {
  // Only a module that was loaded is freed.
  if (module_) DosFreeModule(static_cast<HMODULE>(module_));
}

void InstallerTest::WriteList(const char* Filter, const std::string& Data) {
  // The size is passed explicitly because association lists hold embedded NULs.
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "PMWP_ASSOC_FILTER", Filter, const_cast<char*>(Data.data()),
                                  static_cast<ULONG>(Data.size())));
}

std::string InstallerTest::ReadList(const char* Filter) {
  ULONG size = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, "PMWP_ASSOC_FILTER", Filter, &size)) return "<none>";
  std::string data(size, '\0');
  PrfQueryProfileData(HINI_USERPROFILE, "PMWP_ASSOC_FILTER", Filter, data.data(), &size);
  // Trimmed to the size the second query reports.
  return data.substr(0, size);
}

std::vector<pmwplayer::DesktopObject> InstallerTest::Programs() {
  std::vector<pmwplayer::DesktopObject> all, programs;
  EXPECT_TRUE(pmwplayer::QueryObjects(all));
  for (const auto& o : all)
    if (o.cls == "WPProgram") programs.push_back(o);
  return programs;
}
