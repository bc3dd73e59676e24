// Putting single files in place: the failure table of InstallFile, backups
// made once, unlocking, several files by mask, copy and move.
#include "InstallerFixture.h"
#include "KelUtility.h"
#include "doscalls.h"

namespace {

const std::string CRLF = "\r\n";

class FileInstall : public InstallerTest {};

TEST_F(FileInstall, FailuresShowOneDialogAndLeaveTheTargetAsItWas) {
  struct Case {
    const char* name;
    std::string file, target, backup;
    bool allowUnlock, readOnly, held;
    std::string title, text;
    bool inUse;
  };
  const std::string target = "C:\\OS2\\VIEW.EXE";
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
    Reset();
    if (c.readOnly) SetReadOnly(target);
    bool inUse = false;
    bool ok;
    {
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
    EXPECT_EQ(Read(target), platformView);
    EXPECT_FALSE(Exists("C:\\OS2\\view.bak"));
  }
}

}  // namespace
