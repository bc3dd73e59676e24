// Other copies of a file on PATH, HELP and BOOKSHELF: listed in a warning
// that decides whether the install goes on; the target folder and the
// installer's own folder never count.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "InstallerFixture.h"
#include "KelUtility.h"

namespace {

class Duplicates : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    for (const char* name : {"PATH", "HELP", "BOOKSHELF"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    saved_.clear();
    InstallerTest::TearDown();
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Duplicates, CopiesElsewhereAreListedAndTheAnswerDecides) {
  for (const char* folder : {"C:\\OTHER", "C:\\TARGET", "C:\\INST"}) Write(std::string(folder) + "\\Pellora.exe", "x");
  // The installer's own folder (where this program runs) is on PATH too.
  std::string appDir = GetApplicationDir().str();
  setenv("PATH", ("C:\\OTHER;c:\\other\\;C:\\TARGET;" + appDir).c_str(), 1);
  // The installer's folder as a host path: it is "\\HOST\" + the host path.
  ASSERT_EQ(appDir.rfind("\\\\HOST\\", 0), 0u) << appDir;
  std::string hostAppDir = appDir.substr(6);
  for (char& c : hostAppDir)
    if (c == '\\') c = '/';
  std::string ownFile = hostAppDir + "Pellora.exe";
  os2test::writeFile(ownFile, "own");
  ASSERT_TRUE(os2test::fileExists(ownFile));

  Answer({spcc::mrOK, spcc::mrCancel});
  EXPECT_TRUE(CheckForDuplicates("PATH", "c:\\target\\Pellora.exe"));
  EXPECT_FALSE(CheckForDuplicates("PATH", "C:\\TARGET\\Pellora.exe"));
  std::remove(ownFile.c_str());

  std::vector<Dialog> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].title, "Duplicates Warning");
  EXPECT_EQ(dialogs[0].text,
            "The file\r\n  Pellora.exe\r\nwill be installed to \r\n  c:\\target\\\r\nbut there are other copies on "
            "your computer. The wrong file might be used. Continue?");
  // A folder named twice lists its file twice, in PATH's order; the
  // installer's folder does not count even though it holds a copy.
  EXPECT_EQ(dialogs[0].list, "C:\\OTHER\\Pellora.exe|c:\\other\\Pellora.exe");
  EXPECT_EQ(dialogs[0].answer, "OK");
  EXPECT_EQ(dialogs[1].answer, "Cancel");
}

TEST_F(Duplicates, HelpFilesAlongBothVariables) {
  Write("C:\\H1\\pellora.hlp", "x");
  Write("C:\\H1\\other.hlp", "x");
  Write("C:\\B1\\pellora_de.hlp", "x");
  Write("C:\\OS2\\HELP\\pellora.hlp", "x");
  setenv("HELP", "C:\\H1;C:\\MISSING", 1);
  setenv("BOOKSHELF", "C:\\B1;C:\\OS2\\HELP", 1);
  EXPECT_TRUE(CheckForDuplicates("HELP;BOOKSHELF", "C:\\OS2\\HELP\\pellora*.hlp"));
  std::vector<Dialog> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].list, "C:\\H1\\pellora.hlp|C:\\B1\\pellora_de.hlp");
}

TEST_F(Duplicates, TheTargetAndInstallerFoldersUnderAnySpellingDoNotCount) {
  namespace fs = std::filesystem;
  Write("C:\\TARGET\\Pellora.exe", "x");
  Write("C:\\INST\\Pellora.exe", "x");
  fs::create_directory_symlink(Host("C:\\TARGET"), Host("C:\\") + "/TARGETLINK");
  fs::create_directory_symlink(root_->dir() + "/drives/c", root_->dir() + "/drives/f");
  // The installer's folder (where this program runs) through a link.
  std::string appDir = GetApplicationDir().str().substr(6);
  for (char& c : appDir)
    if (c == '\\') c = '/';
  os2test::writeFile(appDir + "Pellora.exe", "own");
  fs::create_directory_symlink(appDir, Host("C:\\") + "/APPLINK");
  setenv("PATH", "C:\\TARGET\\.;C:\\TARGETLINK;F:\\TARGET;\\TARGET;C:\\APPLINK", 1);
  EXPECT_TRUE(CheckForDuplicates("PATH", "C:\\TARGET\\Pellora.exe"));
  EXPECT_TRUE(Dialogs().empty());
  std::remove((appDir + "Pellora.exe").c_str());
  // A copy in another folder still counts, under any spelling of it.
  setenv("PATH", "C:\\TARGETLINK;C:\\INST\\.", 1);
  EXPECT_TRUE(CheckForDuplicates("PATH", "C:\\TARGET\\Pellora.exe"));
  std::vector<Dialog> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].list, "C:\\INST\\.\\Pellora.exe");
  fs::remove(Host("C:\\") + "/TARGETLINK");
  fs::remove(Host("C:\\") + "/APPLINK");
  fs::remove(root_->dir() + "/drives/f");
}

TEST_F(Duplicates, NothingElsewhereAsksNothing) {
  Write("C:\\TARGET\\Pellora.exe", "x");
  EXPECT_TRUE(CheckForDuplicates("PATH", "C:\\TARGET\\Pellora.exe"));  // PATH unset
  setenv("PATH", "C:\\TARGET;C:\\EMPTY", 1);
  EXPECT_TRUE(CheckForDuplicates("PATH;HELP", "C:\\TARGET\\Pellora.exe"));
  EXPECT_TRUE(Dialogs().empty());
}

}  // namespace
