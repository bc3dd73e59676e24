// Putting single files in place: the failure table of InstallFile, backups
// made once, unlocking, several files by mask, copy and move.
#include "InstallerFixture.h"
#include "KelUtility.h"
#include "doscalls.h"

namespace {

// Line break used inside the expected dialog texts.
const std::string CRLF = "\r\n";

class FileInstall : public InstallerTest {};

TEST_F(FileInstall, FailuresShowOneDialogAndLeaveTheTargetAsItWas) {
  // Each case is one failing call, with the dialog it must show and whether inUse must come back
  // set.
  struct Case {
    const char* name;
    std::string file, target, backup;
    bool allowUnlock, readOnly, held;
    std::string title, text;
    bool inUse;
  };
  const std::string target = "C:\\OS2\\VIEW.EXE";
  // Only the in-use case forbids unlocking, and only it expects inUse. The backup case aims the
  // backup into a missing folder and the last case aims the target there. Both texts end with the
  // system message for that error.
  const Case cases[] = {
      {"missing source", "Nothing.exe", target, "", true, false, false, "Internal Error",
       "The file C:\\INST\\Nothing.exe was not found for installation", false},
      {"read-only target", "Trampo.exe", target, "", true, true, false, "Installation Error",
       "The file " + CRLF + " " + target + CRLF + "is read-only and cannot be replaced.", false},
      {"in use, no unlock", "Trampo.exe", target, "", false, false, true, "Installation Error",
       "This file is in use: " + CRLF + " " + target + CRLF + "and cannot be replaced.", true},
      {"backup folder missing", "Trampo.exe", target, "C:\\NOPE\\view.bak", true, false, false, "Install Error",
       "Could not backup " + CRLF + " " + target + CRLF + " to" + CRLF + " C:\\NOPE\\view.bak" + CRLF + CRLF +
           SysErrorMessage(ERROR_PATH_NOT_FOUND).str(),
       false},
      {"target folder missing", "Trampo.exe", "C:\\NOPE\\view.exe", "", true, false, false, "Install Error",
       "Could not copy new file " + CRLF + " C:\\INST\\Trampo.exe" + CRLF + " to" + CRLF + " C:\\NOPE\\view.exe" +
           CRLF + CRLF + SysErrorMessage(ERROR_PATH_NOT_FOUND).str(),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset starts each case over, so a read-only flag, a replaced target or a dialog cannot carry
    // into the next case.
    Reset();
    if (c.readOnly) SetReadOnly(target);
    bool inUse = false;
    bool ok;
    {
      // The file is held open only around the call and closed when the block ends, before the
      // target is read back.
      std::unique_ptr<HeldOpen> hold(c.held ? new HeldOpen(target) : nullptr);
      ok = form->InstallFile(c.file.c_str(), c.target.c_str(), c.backup.c_str(), c.allowUnlock, inUse);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(inUse, c.inUse);
    std::vector<Dialog> dialogs = Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, c.title);
    EXPECT_EQ(dialogs[0].text, c.text);
    EXPECT_EQ(dialogs[0].answer, "OK");
    // Whatever failed, the target keeps the platform viewer and no backup appears beside it.
    EXPECT_EQ(Read(target), platformView);
    EXPECT_FALSE(Exists("C:\\OS2\\view.bak"));
  }
}

}  // namespace

namespace {

TEST_F(FileInstall, BackupIsMadeOnlyWhenMissingAndAFileInUseIsReleased) {
  const std::string target = "C:\\OS2\\VIEW.EXE", backup = "C:\\OS2\\view.bak";
  // "platform" in backupAfter stands for the platform viewer's bytes, and any other text is the
  // literal content expected.
  struct Case {
    const char* name;
    bool targetThere, backupThere, held;
    std::string backupAfter;  // "" for none
  };
  const Case cases[] = {
      {"no target: copied without backup", false, false, false, ""},
      {"first meeting: the old file is kept", true, false, false, "platform"},
      {"backup there: left as it is", true, true, false, "older backup"},
      {"loaded: released, kept and replaced", true, false, true, "platform"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // With no target there is nothing to back up, so no backup may appear.
    if (!c.targetThere) std::remove(Host(target).c_str());
    // An existing backup must survive and not be overwritten by the current target.
    if (c.backupThere) Write(backup, "older backup");
    bool inUse = false;
    bool ok;
    {
      // The platform's viewer as a loaded module.
      std::unique_ptr<LoadedModule> hold(c.held ? new LoadedModule(target) : nullptr);
      // The lowercase name still reaches VIEW.EXE: the backup gets its old bytes and the
      // upper-case read-back sees the new file.
      ok = form->InstallFile("Trampo.exe", "C:\\OS2\\view.exe", backup.c_str(), true, inUse);
    }
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Dialogs().empty());
    // inUse comes back set exactly when the loaded module had to be released first.
    EXPECT_EQ(inUse, c.held);
    EXPECT_EQ(Read(target), "launcher");
    if (c.backupAfter.empty())
      EXPECT_FALSE(Exists(backup));
    else
      EXPECT_EQ(Read(backup), c.backupAfter == "platform" ? platformView : c.backupAfter);
  }
}

TEST_F(FileInstall, ALongMessageIsCutAfterItsCharacter255) {
  // Worked: the folder is 3 + 120 + 1 + 120 + 1 = 245 characters and the text before it is 53. The
  // full message would pass 255, so the cut falls inside the folder and drops the file name and
  // the system error.
  std::string folder = "C:\\" + std::string(120, 'a') + "\\" + std::string(120, 'b') + "\\";
  bool inUse = false;
  // No backup and no unlock, so the only cause of failure is the missing deep folder.
  EXPECT_FALSE(form->InstallFile("Trampo.exe", (folder + "view.exe").c_str(), "", false, inUse));
  std::string full = "Could not copy new file " + CRLF + " C:\\INST\\Trampo.exe" + CRLF + " to" + CRLF + " " + folder;
  std::vector<Dialog> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, full.substr(0, 255));
}

TEST_F(FileInstall, SeveralFilesByMask) {
  // Masks are separated by semicolons, and each matching source file goes into the target folder,
  // which ends in a backslash.
  EXPECT_TRUE(form->InstallMultipleFiles("*.hlp;*.lng", "C:\\OS2\\HELP\\"));
  EXPECT_EQ(Read("C:\\OS2\\HELP\\pellora.hlp"), "help file");
  EXPECT_EQ(Read("C:\\OS2\\HELP\\pellora_de.hlp"), "German help file");
  EXPECT_EQ(Read("C:\\OS2\\HELP\\deutsch.lng"), "language");

  // Nothing matching is no failure.
  EXPECT_TRUE(form->InstallMultipleFiles("*.xyz", "C:\\OS2\\BOOK\\"));
  // A mask that matches nothing leaves the target folder empty and shows no dialog.
  EXPECT_TRUE(Tree("C:\\OS2\\BOOK").empty());
  EXPECT_TRUE(Dialogs().empty());

  // A target held open is never released here: the files before it stay.
  Reset();
  // Only pellora_de.hlp has an older copy, so only it is held open.
  Write("C:\\OS2\\HELP\\pellora_de.hlp", "old German help");
  {
    HeldOpen hold("C:\\OS2\\HELP\\pellora_de.hlp");
    EXPECT_FALSE(form->InstallMultipleFiles("*.hlp", "C:\\OS2\\HELP\\"));
  }
  // pellora.hlp was installed before the held file stopped the run.
  EXPECT_EQ(Read("C:\\OS2\\HELP\\pellora.hlp"), "help file");
  EXPECT_EQ(Read("C:\\OS2\\HELP\\pellora_de.hlp"), "old German help");
  std::vector<Dialog> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "This file is in use: " + CRLF + " C:\\OS2\\HELP\\pellora_de.hlp" + CRLF +
                                 "and cannot be replaced.");
}

TEST_F(FileInstall, CopyAndMove) {
  // Copying a missing source returns false with one "Copy Error" dialog.
  EXPECT_FALSE(CopyFileWithMessage("C:\\INST\\none.txt", "C:\\OS2\\none.txt"));
  std::vector<Dialog> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Copy Error");
  EXPECT_EQ(dialogs[0].text, "Error copying C:\\INST\\none.txt to C:\\OS2\\none.txt");

  // The source is the platform help manager; the target differs only in its name.
  const std::string source = "C:\\OS2\\DLL\\HELPMGR.DLL", target = "C:\\OS2\\DLL\\HelpMgr.bak";
  struct Case {
    const char* name;
    bool loaded, allowUnlock, readOnly;
    bool result, inUse, deleteFailed, sourceStays;
    std::string title, text;
  };
  // The first three flags set up a case, and the next four are what must come back. Only the
  // loaded case without unlocking shows a dialog. A read-only source is copied but stays, which is
  // reported through deleteFailed alone.
  const Case cases[] = {
      {"free: moved", false, false, false, true, false, false, false, "", ""},
      {"loaded, no unlock", true, false, false, false, false, false, true, "Installation Error",
       "This file is in use: " + CRLF + " " + source + CRLF + "and cannot be moved."},
      {"loaded: released and moved", true, true, false, true, true, false, false, "", ""},
      {"cannot be deleted: silent", false, true, true, false, false, true, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // An older copy at the target proves in every case that it gets overwritten.
    Write(target, "an older copy");
    if (c.readOnly) SetReadOnly(source);
    bool inUse = false, deleteFailed = false, ok;
    {
      // The help manager as the programs that run hold it: a loaded module.
      std::unique_ptr<LoadedModule> hold(c.loaded ? new LoadedModule(source) : nullptr);
      ok = MoveFileWithUnlock(source.c_str(), target.c_str(), c.allowUnlock, inUse, deleteFailed);
    }
    if (c.sourceStays) {
      // A source that stays must be unchanged.
      EXPECT_EQ(Read(source), platformHelpMgr);
    }
    EXPECT_EQ(ok, c.result);
    EXPECT_EQ(inUse, c.inUse);
    EXPECT_EQ(deleteFailed, c.deleteFailed);
    // The target is replaced before the source is looked at.
    EXPECT_EQ(Read(target), platformHelpMgr);
    EXPECT_EQ(Exists(source), c.sourceStays);
    dialogs = Dialogs();
    // Exactly one dialog when the case names a title, otherwise none.
    ASSERT_EQ(dialogs.size(), c.title.empty() ? 0u : 1u);
    if (!c.title.empty()) {
      EXPECT_EQ(dialogs[0].title, c.title);
      EXPECT_EQ(dialogs[0].text, c.text);
    }
  }
}

}  // namespace
