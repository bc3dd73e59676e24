// The system install: the layout of a first and a second complete install,
// an icons-only install, OSDIR, and the failures that stop it (the files
// read back from the drive, the module names with the renamer's reader).
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "InstallerFixture.h"
#include "KelUtility.h"
#include "LABELFIX.h"
#include "doscalls.h"
#include "LxImage.h"
#include "lxfiles.h"
#include "pmwp.h"
#include "pmwplayer.h"

namespace {

using Imports = std::vector<std::string>;
const Imports kViewRepointed{"DOSCALLS", "PMWIN", "IBMHMGR"};
const Imports kViewDocRepointed{"DOSCALLS", "IBMHMGR", "PMWIN"};
const std::vector<int> kAllPositions{0, 10, 20, 30, 35, 40, 50, 60, 80, 100};

class SystemInstall : public InstallerTest {
 protected:
  // Without a dialog: the platform's programs import IBMHMGR, the kept help
  // manager is called so, and the bridge is HELPMGR.
  void ExpectHelpManagerReplaced() {
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(ReadLxNames("C:\\OS2\\ibmview.exe").imports, kViewRepointed);
    EXPECT_EQ(ReadLxNames("C:\\OS2\\VIEWDOC.EXE").imports, kViewDocRepointed);
    EXPECT_EQ(ReadLxNames("C:\\OS2\\DLL\\ibmhmgr.dll").module, "IBMHMGR");
    EXPECT_EQ(Read("C:\\OS2\\DLL\\HELPMGR.DLL"), "help bridge");
  }
  // Scratch files of the install must never stay behind.
  void ExpectNoScratchFiles() {
    for (const auto& [name, bytes] : Tree("C:\\")) EXPECT_EQ(name.find(".$$$"), std::string::npos) << name;
  }
};

TEST_F(SystemInstall, FirstCompleteInstallThenASecondOne) {
  form->CreateIconCheckBox->SetChecked(true);
  {
    // The installer's own process has the help manager loaded.
    LoadedModule helpManager("C:\\OS2\\DLL\\HELPMGR.DLL");
    ASSERT_TRUE(form->InstallToSystem());
  }
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(Progress(), kAllPositions);
  EXPECT_TRUE(form->RestartRequired);
  EXPECT_FALSE(form->ViewerInUse);
  EXPECT_EQ(form->ViewerPath, "C:\\OS2\\Pellora.exe");
  EXPECT_EQ(form->StubPath, "C:\\OS2\\view.exe");
  EXPECT_EQ(form->DllPath, "C:\\OS2\\DLL\\");

  EXPECT_EQ(Read("C:\\OS2\\view.exe"), "launcher");
  EXPECT_EQ(Read("C:\\OS2\\view.bak"), platformView);
  EXPECT_EQ(ReadLxNames("C:\\OS2\\ibmview.exe").imports, kViewRepointed);
  EXPECT_EQ(ReadLxNames("C:\\OS2\\ibmview.exe").module, "VIEW");
  EXPECT_EQ(Read("C:\\OS2\\viewdoc.bak"), platformViewDoc);
  EXPECT_EQ(ReadLxNames("C:\\OS2\\VIEWDOC.EXE").imports, kViewDocRepointed);
  EXPECT_EQ(Read("C:\\OS2\\DLL\\HelpMgr.bak"), platformHelpMgr);
  EXPECT_EQ(ReadLxNames("C:\\OS2\\DLL\\ibmhmgr.dll").module, "IBMHMGR");
  EXPECT_EQ(Read("C:\\OS2\\DLL\\HELPMGR.DLL"), "help bridge");
  EXPECT_EQ(Read("C:\\OS2\\DLL\\pellora.dll"), "viewer library");
  EXPECT_EQ(Read("C:\\OS2\\Pellora.exe"), "viewer program");
  EXPECT_EQ(Read("C:\\OS2\\HELP\\pellora_de.hlp"), "German help file");
  EXPECT_EQ(Read("C:\\OS2\\BOOK\\Pellora\\license.txt"), "license");
  EXPECT_EQ(Read("C:\\OS2\\deutsch.lng"), "language");
  ExpectNoScratchFiles();

  std::vector<pmwplayer::DesktopObject> programs = Programs();
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0].id, "<PELLORA>");
  EXPECT_EQ(programs[0].title, "Help Viewer");
  EXPECT_EQ(pmwplayer::SetupValue(programs[0].setup, "EXENAME"), "C:\\OS2\\Pellora.exe");
  EXPECT_EQ(pmwplayer::SetupValue(programs[0].setup, "ASSOCFILTER"), "*.INF,*.HLP");

  // Again, over a newer launcher: every kept file stays as it is, viewdoc.exe
  // needs no second repointing, and the object keeps its handle.
  std::map<std::string, std::string> before = Tree("C:\\OS2");
  Write("C:\\INST\\Trampo.exe", "newer launcher");
  ASSERT_TRUE(form->InstallToSystem());
  EXPECT_TRUE(Dialogs().empty());
  std::map<std::string, std::string> after = Tree("C:\\OS2");
  for (const char* kept : {"view.bak", "ibmview.exe", "viewdoc.bak", "VIEWDOC.EXE", "DLL/HelpMgr.bak",
                           "DLL/ibmhmgr.dll", "DLL/HELPMGR.DLL"})
    EXPECT_EQ(after[kept], before[kept]) << kept;
  EXPECT_EQ(after["VIEW.EXE"], "newer launcher");
  EXPECT_FALSE(form->RestartRequired);
  std::vector<pmwplayer::DesktopObject> again = Programs();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].handle, programs[0].handle);
}

TEST_F(SystemInstall, AnInstallStoppedHalfWayIsCompletedByTheNext) {
  // What an install killed inside its one-time copies leaves: scratch files,
  // and no kept file that is only half made.
  Write("C:\\OS2\\view.bak", platformView);
  Write("C:\\OS2\\ibmview.$$$", "half");
  Write("C:\\OS2\\viewdoc.$$$", "half");
  Write("C:\\OS2\\DLL\\HelpMgr.bak", platformHelpMgr);
  Write("C:\\OS2\\DLL\\ibmhmgr.$$$", "half");
  ASSERT_TRUE(form->InstallToSystem());
  ExpectHelpManagerReplaced();
  ExpectNoScratchFiles();
}

TEST_F(SystemInstall, IconsOnlyRepointsOnlyWhenIbmhmgrExists) {
  form->InstallTypeRadioGroup->SetItemIndex(1);
  ASSERT_TRUE(form->InstallToSystem());
  EXPECT_EQ(Progress(), kAllPositions);
  EXPECT_FALSE(form->RestartRequired);
  EXPECT_EQ(Read("C:\\OS2\\view.exe"), "launcher");
  // No IBMHMGR module: both programs keep importing HELPMGR.
  EXPECT_EQ(Read("C:\\OS2\\ibmview.exe"), platformView);
  EXPECT_EQ(Read("C:\\OS2\\VIEWDOC.EXE"), platformViewDoc);
  EXPECT_EQ(Read("C:\\OS2\\viewdoc.bak"), platformViewDoc);
  EXPECT_EQ(Read("C:\\OS2\\DLL\\HELPMGR.DLL"), platformHelpMgr);
  EXPECT_FALSE(Exists("C:\\OS2\\DLL\\ibmhmgr.dll"));
  EXPECT_FALSE(Exists("C:\\OS2\\DLL\\HelpMgr.bak"));

  // With an IBMHMGR module from an earlier complete install they are; an
  // ibmhmgr.dll that is no module of that name is none.
  const std::string ibmHmgr = os2test::LxExecutable({"IBMHMGR", {"DOSCALLS"}, true});
  for (const std::string& kept : {ibmHmgr, os2test::LxExecutable({"HELPMGR", {"DOSCALLS"}, true}),
                                  std::string("no module")}) {
    Reset();
    form->InstallTypeRadioGroup->SetItemIndex(1);
    Write("C:\\OS2\\DLL\\ibmhmgr.dll", kept);
    ASSERT_TRUE(form->InstallToSystem());
    if (kept == ibmHmgr) {
      EXPECT_EQ(ReadLxNames("C:\\OS2\\ibmview.exe").imports, kViewRepointed);
      EXPECT_EQ(ReadLxNames("C:\\OS2\\VIEWDOC.EXE").imports, kViewDocRepointed);
    } else {
      EXPECT_EQ(Read("C:\\OS2\\ibmview.exe"), platformView);
      EXPECT_EQ(Read("C:\\OS2\\VIEWDOC.EXE"), platformViewDoc);
    }
    EXPECT_EQ(Read("C:\\OS2\\DLL\\HELPMGR.DLL"), platformHelpMgr);
    EXPECT_EQ(Read("C:\\OS2\\DLL\\ibmhmgr.dll"), kept);
  }
}

TEST_F(SystemInstall, OsDirHoldsTheViewerAndTheBridge) {
  form->OSDir = "C:\\ECS\\";
  root_->mkdirs("C:\\ECS\\HELP");
  root_->mkdirs("C:\\ECS\\BIN");
  root_->mkdirs("C:\\ECS\\LANG");
  root_->mkdirs("C:\\ECS\\DLL");
  ASSERT_TRUE(form->InstallToSystem());
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(form->ViewerPath, "C:\\ECS\\bin\\Pellora.exe");
  EXPECT_EQ(form->DllPath, "C:\\ECS\\dll\\");
  EXPECT_EQ(Read("C:\\ECS\\BIN\\Pellora.exe"), "viewer program");
  EXPECT_EQ(Read("C:\\ECS\\DLL\\HelpMgr.dll"), "help bridge");
  EXPECT_EQ(Read("C:\\ECS\\DLL\\pellora.dll"), "viewer library");
  EXPECT_EQ(Read("C:\\ECS\\HELP\\pellora.hlp"), "help file");
  EXPECT_EQ(Read("C:\\ECS\\DOC\\Pellora\\readme.txt"), "read me");
  EXPECT_EQ(Read("C:\\ECS\\LANG\\deutsch.lng"), "language");
  EXPECT_FALSE(Exists("C:\\OS2\\DLL\\HELPMGR.DLL"));
  EXPECT_EQ(Read("C:\\OS2\\DLL\\HelpMgr.bak"), platformHelpMgr);
  EXPECT_EQ(ReadLxNames("C:\\OS2\\DLL\\ibmhmgr.dll").module, "IBMHMGR");
}

// OSDIR naming the system folder under any spelling: the bridge's folder is
// the system DLL folder, so the help manager is kept and replaced exactly as
// without OSDIR, never overwritten by the bridge unkept.
TEST_F(SystemInstall, OsDirSpellingOfTheSystemFolderKeepsTheHelpManager) {
  auto layOut = [this] {
    root_->mkdirs("C:\\OS2\\BIN");
    root_->mkdirs("C:\\OS2\\LANG");
  };
  layOut();
  ASSERT_TRUE(form->InstallToSystem());
  const std::map<std::string, std::string> whole = Tree("C:\\OS2\\DLL");
  ASSERT_EQ(whole.at("HELPMGR.DLL"), "help bridge");

  namespace fs = std::filesystem;
  fs::create_directory_symlink(root_->dir() + "/drives/c", root_->dir() + "/drives/e");
  for (const char* spelling : {"C:\\OS2\\.", "\\OS2", "c:\\os2", "E:\\OS2", "C:\\OS2LINK"}) {
    SCOPED_TRACE(spelling);
    Reset();
    layOut();
    fs::create_directory_symlink(Host("C:\\OS2"), Host("C:\\") + "/OS2LINK");
    setenv("OSDIR", spelling, 1);
    form->OSDir = GetEnvironmentFolder("OSDIR");
    unsetenv("OSDIR");
    ASSERT_FALSE(form->OSDir.empty());
    {
      // The installer's own process has the help manager loaded.
      LoadedModule helpManager("C:\\OS2\\DLL\\HELPMGR.DLL");
      EXPECT_TRUE(form->InstallToSystem());
    }
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_TRUE(form->RestartRequired);
    EXPECT_EQ(Tree("C:\\OS2\\DLL"), whole);
    EXPECT_EQ(Read("C:\\OS2\\DLL\\HelpMgr.bak"), platformHelpMgr);
    EXPECT_EQ(ReadLxNames("C:\\OS2\\DLL\\ibmhmgr.dll").module, "IBMHMGR");
    EXPECT_EQ(ReadLxNames("C:\\OS2\\VIEWDOC.EXE").imports, kViewDocRepointed);
    fs::remove(Host("C:\\") + "/OS2LINK");
  }
  fs::remove(root_->dir() + "/drives/e");
}

// A help-icons-only install, later a complete one: the kept ibmview.exe of
// the first still imports HELPMGR, which the second makes the bridge; it is
// repointed once ibmhmgr.dll is there, and nothing else of it changes.
TEST_F(SystemInstall, IconsOnlyThenCompleteRepointsTheKeptViewer) {
  form->InstallTypeRadioGroup->SetItemIndex(1);
  ASSERT_TRUE(form->InstallToSystem());
  ASSERT_EQ(Read("C:\\OS2\\ibmview.exe"), platformView);
  form->InstallTypeRadioGroup->SetItemIndex(0);
  ASSERT_TRUE(form->InstallToSystem());
  ExpectHelpManagerReplaced();
  // Byte for byte the platform's viewer but for the four repointed letters.
  std::string kept = Read("C:\\OS2\\ibmview.exe");
  ASSERT_EQ(kept.size(), platformView.size());
  size_t changed = 0;
  for (size_t i = 0; i < kept.size(); ++i) changed += kept[i] != platformView[i];
  EXPECT_EQ(changed, 4u);
  EXPECT_EQ(Read("C:\\OS2\\view.bak"), platformView);
  ExpectNoScratchFiles();
}

TEST_F(SystemInstall, AnExistingQamObjectIsUpdated) {
  HOBJECT qam = WinCreateObject("WPProgram", "Old viewer", "EXENAME=C:\\OLD\\V.EXE;OBJECTID=<QAM_PELLORA>",
                                "<WP_TOOLS>", CO_FAILIFEXISTS);
  ASSERT_NE(qam, 0u);
  form->CreateIconCheckBox->SetChecked(true);
  ASSERT_TRUE(form->InstallToSystem());
  std::vector<pmwplayer::DesktopObject> programs = Programs();
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0].handle, qam);
  EXPECT_EQ(programs[0].title, "Help Viewer");
  EXPECT_EQ(pmwplayer::SetupValue(programs[0].setup, "EXENAME"), "C:\\OS2\\Pellora.exe");
}

TEST_F(SystemInstall, FailuresStopWithTheirDialog) {
  const std::string CRLF = "\r\n";
  struct Case {
    const char* name;
    std::function<void(InstallerTest&, TMainForm&)> prepare;
    std::string title, text;
    // What must hold afterwards (the state the failure leaves).
    std::function<void(InstallerTest&)> check;
  };

  const Case cases[] = {
      {"system folder missing", [](InstallerTest&, TMainForm& f) { f.SystemDir = "C:\\NOOS2\\"; },
       "System Folder Error", "The system folder C:\\NOOS2\\ does not exist!", nullptr},
      {"DLL folder missing", [](InstallerTest&, TMainForm& f) { f.SystemDLLDir = "C:\\OS2\\NODLL\\"; },
       "System Folder Error", "The system DLL folder C:\\OS2\\NODLL\\ does not exist!", nullptr},
      {"help folder missing",
       [](InstallerTest& t, TMainForm&) { std::filesystem::remove(t.Host("C:\\OS2\\HELP")); },
       "System Folder Error", "The system help folder C:\\OS2\\help\\ does not exist!", nullptr},
      {"no view.exe: nothing to keep as ibmview.exe, seen before the first change",
       [](InstallerTest& t, TMainForm&) { std::remove(t.Host("C:\\OS2\\VIEW.EXE").c_str()); }, "Copy Error",
       "Error copying C:\\OS2\\view.bak to C:\\OS2\\ibmview.exe",
       [](InstallerTest& t) {
         EXPECT_FALSE(t.Exists("C:\\OS2\\view.exe"));
         EXPECT_FALSE(t.Exists("C:\\OS2\\Pellora.exe"));
       }},
      // Each file to be renamed is read as the renamer reads it before
      // anything changes: the system stays as it was.
      {"viewdoc.exe is no module",
       [](InstallerTest& t, TMainForm&) { t.Write("C:\\OS2\\VIEWDOC.EXE", "no module"); }, "Rename Module Error",
       "Error changing references to HelpMgr DLL in C:\\OS2\\viewdoc.exe: " + std::to_string(RenameReadFailed),
       nullptr},
      {"kept viewer is no module",
       [](InstallerTest& t, TMainForm&) { t.Write("C:\\OS2\\VIEW.EXE", "no module"); }, "Rename Module Error",
       "Error changing references to HelpMgr DLL in C:\\OS2\\ibmview.exe: " + std::to_string(RenameReadFailed),
       nullptr},
      {"kept help manager is text",
       [](InstallerTest& t, TMainForm&) { t.Write("C:\\OS2\\DLL\\HELPMGR.DLL", "HELPMGR is no module\r\n"); },
       "Rename Module Error", "Error changing old HelpMgr DLL module name: " + std::to_string(RenameReadFailed),
       nullptr},
      {"kept help manager of an earlier install is called otherwise",
       [](InstallerTest& t, TMainForm&) {
         t.Write("C:\\OS2\\DLL\\HelpMgr.bak", os2test::LxExecutable({"OTHERMGR", {"DOSCALLS"}, true}));
       },
       "Rename Module Error", "Error changing old HelpMgr DLL module name: " + std::to_string(RenameNameMismatch),
       nullptr},
      {"read-only kept viewer that imports HELPMGR",
       [](InstallerTest& t, TMainForm&) {
         t.Write("C:\\OS2\\ibmview.exe", t.platformView);
         t.SetReadOnly("C:\\OS2\\ibmview.exe");
       },
       "Rename Module Error",
       "Error changing references to HelpMgr DLL in C:\\OS2\\ibmview.exe: " + std::to_string(RenameOpenFailed),
       nullptr},
      {"no bridge: the help manager stays",
       [](InstallerTest& t, TMainForm&) { std::remove(t.Host("C:\\INST\\HelpMgr.dll").c_str()); },
       "Internal Error", "The file C:\\INST\\HelpMgr.dll was not found for installation",
       [this](InstallerTest& t) {
         EXPECT_EQ(t.Read("C:\\OS2\\DLL\\HELPMGR.DLL"), platformHelpMgr);
         EXPECT_FALSE(t.Exists("C:\\OS2\\DLL\\HelpMgr.bak"));
       }},
      {"no DLL folder under OSDIR: the help manager stays",
       [](InstallerTest& t, TMainForm& f) {
         f.OSDir = "C:\\ECS\\";
         t.Write("C:\\ECS\\HELP\\x", "");
         t.Write("C:\\ECS\\BIN\\x", "");
       },
       "Install Error",
       "Could not copy new file " + CRLF + " C:\\INST\\HelpMgr.dll" + CRLF + " to" + CRLF +
           " C:\\ECS\\dll\\HelpMgr.dll" + CRLF + CRLF + SysErrorMessage(ERROR_PATH_NOT_FOUND).str(),
       [this](InstallerTest& t) {
         EXPECT_EQ(t.Read("C:\\OS2\\DLL\\HELPMGR.DLL"), platformHelpMgr);
         EXPECT_FALSE(t.Exists("C:\\OS2\\DLL\\HelpMgr.bak"));
       }},
      {"read-only help manager: seen before the first change",
       [](InstallerTest& t, TMainForm&) { t.SetReadOnly("C:\\OS2\\DLL\\HELPMGR.DLL"); }, "Installation Error",
       "The file " + CRLF + " C:\\OS2\\DLL\\HelpMgr.dll" + CRLF + "is read-only and cannot be replaced.", nullptr},
      {"read-only help manager to leave for OSDIR's folder",
       [](InstallerTest& t, TMainForm& f) {
         f.OSDir = "C:\\ECS\\";
         for (const char* d : {"C:\\ECS\\HELP\\x", "C:\\ECS\\BIN\\x", "C:\\ECS\\DLL\\x", "C:\\ECS\\LANG\\x"})
           t.Write(d, "");
         t.SetReadOnly("C:\\OS2\\DLL\\HELPMGR.DLL");
       },
       // The dialog of the delete that would fail once the copy is made.
       "Install Error",
       "Could not delete " + CRLF + " C:\\OS2\\DLL\\HelpMgr.dll" + CRLF + SysErrorMessage(ERROR_ACCESS_DENIED).str(),
       nullptr},
      {"read-only viewdoc.exe: seen before the first change",
       [](InstallerTest& t, TMainForm&) { t.SetReadOnly("C:\\OS2\\VIEWDOC.EXE"); }, "Rename Module Error",
       "Error changing references to HelpMgr DLL in C:\\OS2\\viewdoc.exe: " + std::to_string(RenameOpenFailed),
       nullptr},
      {"the help manager's file cannot be opened",
       [](InstallerTest& t, TMainForm&) {
         // A folder in the help manager's place: found, but no file to open.
         std::remove(t.Host("C:\\OS2\\DLL\\HELPMGR.DLL").c_str());
         t.Write("C:\\OS2\\DLL\\HELPMGR.DLL\\x", "");
       },
       "Install Error",
       "Unable to access " + CRLF + " C:\\OS2\\DLL\\HelpMgr.dll" + CRLF + SysErrorMessage(ERROR_ACCESS_DENIED).str(),
       [](InstallerTest& t) {
         EXPECT_FALSE(t.Exists("C:\\OS2\\Pellora.exe"));
         EXPECT_FALSE(t.Exists("C:\\OS2\\DLL\\HelpMgr.bak"));
       }},
      {"doc folder cannot be made",
       [](InstallerTest& t, TMainForm&) { t.Write("C:\\OS2\\BOOK\\Pellora", "a file, no folder"); }, "Folder Error",
       "Could not create the Pellora doc folder C:\\OS2\\book\\Pellora\\" + CRLF +
           SysErrorMessage(ERROR_ACCESS_DENIED).str(),
       nullptr},
      {"no tools folder for the object",
       [](InstallerTest&, TMainForm& f) {
         f.CreateIconCheckBox->SetChecked(true);
         WinDestroyObject(WinQueryObject("<WP_TOOLS>"));
       },
       "Warning",
       "Unable to create desktop icon:\r\n00081712: The target folder is not correctly installed (<WP_TOOLS> "
       "missing). ",
       [](InstallerTest& t) { EXPECT_EQ(t.Read("C:\\OS2\\deutsch.lng"), "language"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.prepare(*this, *form);
    // Without a check of its own, a failure leaves every file as it was.
    const std::map<std::string, std::string> before = Tree("C:\\");
    EXPECT_FALSE(form->InstallToSystem());
    std::vector<Dialog> dialogs = Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, c.title);
    EXPECT_EQ(dialogs[0].text, c.text);
    if (c.check)
      c.check(*this);
    else
      EXPECT_EQ(Tree("C:\\"), before);
    ExpectNoScratchFiles();
  }
}

// A kept file that must not change is not refused for being read-only: a
// later install that finds ibmview.exe and viewdoc.exe importing IBMHMGR
// already completes and leaves them as they are.
TEST_F(SystemInstall, ReadOnlyPlatformProgramsThatNeedNoChangeAreLeftAlone) {
  ASSERT_TRUE(form->InstallToSystem());
  SetReadOnly("C:\\OS2\\ibmview.exe");
  SetReadOnly("C:\\OS2\\VIEWDOC.EXE");
  const std::map<std::string, std::string> before = Tree("C:\\OS2");
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    form->InstallTypeRadioGroup->SetItemIndex(type);
    EXPECT_TRUE(form->InstallToSystem());
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(Tree("C:\\OS2"), before);
  }
}

// The check made before anything changes answers what the renamer answers
// on the same bytes, in both modes, whatever is wrong with the file.
TEST_F(SystemInstall, TheCheckInAdvanceAnswersAsTheRenamer) {
  auto image = [](const std::function<void(TLxImage&)>& change) {
    TLxImage i;
    i.moduleName = "HELPMGR";
    change(i);
    return i.build().bytes;
  };
  auto put32 = [](std::string b, size_t at, uint32_t v) {
    TLxImage::put32(b, at, v);
    return b;
  };
  const std::string helpMgr = image([](TLxImage&) {});
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a help manager importing HELPMGR", helpMgr},
      {"a program importing IBMHMGR already", image([](TLxImage& i) { i.imports = {"DOSCALLS", "IBMHMGR"}; })},
      {"an LX header without MZ stub", image([](TLxImage& i) { i.mz = false; })},
      {"text", "HELPMGR is no module\r\n"},
      {"empty", ""},
      {"an MZ stub alone", helpMgr.substr(0, 0x40)},
      {"a DOS program", image([](TLxImage& i) { i.mzRelocTable = 0x1C; })},
      {"a header beyond the file", put32(helpMgr, 0x3C, 0x10000)},
      {"a cut LX header", helpMgr.substr(0, 0x80 + 0x40)},
      {"not for OS/2", image([](TLxImage& i) { i.os = 2; })},
      {"another module name", image([](TLxImage& i) { i.moduleName = "OTHERMGR"; })},
      {"a module name of nine letters", image([](TLxImage& i) { i.moduleName = "HELPMGRXX"; })},
      // The header's fields (the LX header at 0x80): the module name
      // table, the import table and its count.
      {"a module name table beyond the file", put32(helpMgr, 0x80 + 0x58, 0x100000)},
      {"an import table beyond the file", put32(helpMgr, 0x80 + 0x70, 0x100000)},
      {"an empty import table beyond 2 GB", put32(put32(helpMgr, 0x80 + 0x70, 0x90000000u), 0x80 + 0x74, 0)},
      {"more imports than the table holds", put32(helpMgr, 0x80 + 0x74, 1000)},
  };
  for (const auto& c : cases) {
    for (ULONG mode : {ULONG(ChangeModuleName), ULONG(ChangeImportNames)}) {
      SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
      Write("C:\\CHECK\\A.DLL", c.bytes);
      bool changes = true;
      ULONG expected = RenameOutcome("C:\\CHECK\\A.DLL", mode, changes);
      EXPECT_EQ(Read("C:\\CHECK\\A.DLL"), c.bytes) << "the check changes nothing";
      EXPECT_EQ(expected, RenameModule("C:\\CHECK\\A.DLL", mode, "HELPMGR", "IBMHMGR"));
      // A rename that fails half-way may have changed a name before: only
      // a whole one tells what changes.
      if (expected == RenameDone) {
        EXPECT_EQ(changes, Read("C:\\CHECK\\A.DLL") != c.bytes);
      }
    }
  }
}

TEST_F(SystemInstall, DeclinedDuplicatesCopyNothing) {
  Write("C:\\OTHER\\Pellora.exe", "another viewer");
  std::map<std::string, std::string> before = Tree("C:\\OS2");
  const char* saved = std::getenv("PATH");
  std::string savedPath = saved ? saved : "";
  setenv("PATH", "C:\\OTHER", 1);
  Answer({spcc::mrCancel});
  bool ok = form->InstallToSystem();
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Tree("C:\\OS2"), before);
  std::vector<Dialog> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Duplicates Warning");
  EXPECT_EQ(Progress(), std::vector<int>{0});
}

}  // namespace
