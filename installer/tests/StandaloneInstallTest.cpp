// The standalone install: a folder of the user's choice (made when missing),
// the installer's own folder under any spelling, and the desktop object with
// its default associations.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "InstallerFixture.h"
#include "KelUtility.h"
#include "doscalls.h"
#include "pmshapi.h"
#include "pmwplayer.h"

namespace {

using namespace std::string_literals;

// Progress positions of an install that copies the files; kNoCopyPositions are those of one that
// copies nothing.
const std::vector<int> kCopyPositions{0, 20, 40, 50, 60, 80, 100};
const std::vector<int> kNoCopyPositions{0, 80, 100};

class Standalone : public InstallerTest {
 protected:
};

TEST_F(Standalone, NewFolderIsMadeAndFilled) {
  form->InstallFolderEdit->SetText("C:\\APPS\\Pellora");
  ASSERT_TRUE(form->InstallStandalone());
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(Progress(), kCopyPositions);
  EXPECT_EQ(form->ViewerPath, "C:\\APPS\\Pellora\\Pellora.exe");
  EXPECT_EQ(form->StubPath, "C:\\APPS\\Pellora\\Trampo.exe");
  EXPECT_EQ(form->DllPath, "C:\\APPS\\Pellora\\pellora.dll");
  EXPECT_FALSE(form->RestartRequired);
  // Names are as they stand on the host disk, so the library's copy is pellora.dll though its
  // source is Pellora.dll.
  std::map<std::string, std::string> expected{
      {"Pellora.exe", "viewer program"}, {"Trampo.exe", "launcher"},         {"pellora.dll", "viewer library"},
      {"pellora.hlp", "help file"},      {"pellora_de.hlp", "German help file"}, {"readme.txt", "read me"},
      {"license.txt", "license"},        {"deutsch.lng", "language"}};
  EXPECT_EQ(Tree("C:\\APPS\\Pellora"), expected);
  // The platform's files are not touched.
  EXPECT_EQ(Read("C:\\OS2\\VIEW.EXE"), platformView);
  EXPECT_FALSE(Exists("C:\\OS2\\view.bak"));
}

// A relative folder is resolved against the current drive and folder, as
// the platform resolves a name: the copies, the viewer's path and the
// desktop object all name the one full path.
TEST_F(Standalone, ARelativeFolderIsMadeWhole) {
  // Each case pairs the typed text with the full folder it must resolve to, ending in a backslash.
  const struct {
    const char* typed;
    std::string folder;
  } cases[] = {
      {"MyViewer", "C:\\APPS\\MyViewer\\"},
      {"..\\Other\\", "C:\\Other\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Reset();
    // A file in C:\APPS makes the folder exist so it can be the current folder.
    Write("C:\\APPS\\keep.txt", "");
    ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("\\APPS"), NO_ERROR);
    form->InstallFolderEdit->SetText(c.typed);
    form->CreateIconCheckBox->SetChecked(true);
    ASSERT_TRUE(form->InstallStandalone());
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(form->ViewerPath, c.folder + "Pellora.exe");
    EXPECT_EQ(form->DllPath, c.folder + "pellora.dll");
    EXPECT_EQ(Read(c.folder + "Pellora.exe"), "viewer program");
    std::vector<pmwplayer::DesktopObject> programs = Programs();
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(pmwplayer::SetupValue(programs[0].setup, "EXENAME"), c.folder + "Pellora.exe");
  }
}

TEST_F(Standalone, TheInstallersOwnFolderCopiesNothing) {
  struct Case {
    const char* name;
    bool asIs;
    std::string folder, viewer;
  };
  // The installer's folder under another drive letter and through a link.
  std::filesystem::create_directory_symlink(root_->dir() + "/drives/c", root_->dir() + "/drives/d");
  // In the "as is" case the source checkbox is set and the typed folder is ignored, which is why
  // C:\ELSEWHERE must not appear.
  const Case cases[] = {
      {"as is", true, "C:\\ELSEWHERE", "C:\\INST\\Pellora.exe"},
      // The folder's full name is written as the folder is called.
      {"same folder, other case", false, "c:\\inst", "C:\\INST\\Pellora.exe"},
      {"same folder, another spelling", false, "C:\\INST\\.\\", "C:\\INST\\Pellora.exe"},
      {"another drive letter on the same folder", false, "D:\\INST", "D:\\INST\\Pellora.exe"},
      {"a link to it", false, "C:\\INSTLINK", "C:\\INSTLINK\\Pellora.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // Remade for each case because Reset empties drive C:, and removed again at its end.
    std::filesystem::create_directory_symlink(Host("C:\\INST"), Host("C:\\") + "/INSTLINK");
    std::map<std::string, std::string> before = Tree("C:\\");
    form->InstallToSourceCheckbox->SetChecked(c.asIs);
    form->InstallFolderEdit->SetText(c.folder.c_str());
    form->CreateIconCheckBox->SetChecked(true);
    ASSERT_TRUE(form->InstallStandalone());
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(Progress(), kNoCopyPositions);
    std::map<std::string, std::string> after = Tree("C:\\");
    // Making the desktop object writes this file, so it is the one change allowed.
    after.erase("OS2/WPOBJECTS.DAT");
    EXPECT_EQ(after, before);
    EXPECT_FALSE(Exists("C:\\ELSEWHERE"));
    std::vector<pmwplayer::DesktopObject> programs = Programs();
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(pmwplayer::SetupValue(programs[0].setup, "EXENAME"), c.viewer);
    // Associations were not asked for, so the object has no filter.
    EXPECT_EQ(pmwplayer::SetupValue(programs[0].setup, "ASSOCFILTER"), "");
    EXPECT_EQ(programs[0].title, "Pellora");
    EXPECT_EQ(programs[0].id, "<PELLORA>");
    std::filesystem::remove(Host("C:\\") + "/INSTLINK");
  }
  std::filesystem::remove(root_->dir() + "/drives/d");
}

TEST_F(Standalone, OverARunningViewerWithDefaultAssociations) {
  Write("C:\\APPS\\Pellora.exe", "older viewer");
  Write("C:\\APPS\\pellora.inf", "obsolete");
  // The s suffix keeps the embedded NULs: a list is NUL-separated handles ending in a double NUL.
  WriteList("*.INF", "111\0" "222\0\0"s);
  WriteList("*.HLP", "222\0\0"s);
  form->InstallFolderEdit->SetText("C:\\APPS\\");
  form->CreateIconCheckBox->SetChecked(true);
  form->AssociateCheckBox->SetChecked(true);
  form->AssociateAsDefaultCheckBox->SetChecked(true);
  {
    // The old viewer is held open with deny-write for the whole install and closed before the
    // checks; the install still replaces it and reports it in use.
    HeldOpen running("C:\\APPS\\Pellora.exe");
    ASSERT_TRUE(form->InstallStandalone());
  }
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_TRUE(form->ViewerInUse);
  EXPECT_EQ(Read("C:\\APPS\\Pellora.exe"), "viewer program");
  EXPECT_FALSE(Exists("C:\\APPS\\pellora.inf"));
  // Replacing the file in use must leave no backup copy behind.
  for (const auto& [name, bytes] : Tree("C:\\APPS")) EXPECT_EQ(name.find(".bak"), std::string::npos) << name;
  std::vector<pmwplayer::DesktopObject> programs = Programs();
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(pmwplayer::SetupValue(programs[0].setup, "ASSOCFILTER"), "*.INF,*.HLP");
  std::string handle = std::to_string(programs[0].handle);
  // As default, the new object's handle goes ahead of the handles already listed, and lists are
  // otherwise kept.
  EXPECT_EQ(ReadList("*.INF"), handle + "\0" "111\0" "222\0\0"s);
  EXPECT_EQ(ReadList("*.HLP"), handle + "\0" "222\0\0"s);
}

TEST_F(Standalone, FailuresStopWithTheirDialog) {
  struct Case {
    const char* name;
    std::function<void(InstallerTest&, TMainForm&)> prepare;
    std::string title, textStart;
  };
  const Case cases[] = {
      {"no folder typed", [](InstallerTest&, TMainForm& f) { f.InstallFolderEdit->SetText(""); }, "Folder Error",
       "No installation folder was given.\r\n"},
      {"folder cannot be made",
       [](InstallerTest&, TMainForm& f) { f.InstallFolderEdit->SetText("C:\\INST\\Pellora.exe\\sub"); },
       "Folder Error", "Could not create the installation folder C:\\INST\\Pellora.exe\\sub\\\r\n"},
      {"library in use is never released",
       [](InstallerTest& t, TMainForm& f) {
         f.InstallFolderEdit->SetText("C:\\APPS");
         // Writing the library makes the loop below hold it open for the whole install, so it is
         // never released.
         t.Write("C:\\APPS\\pellora.dll", "old library");
       },
       "Installation Error", "This file is in use: \r\n C:\\APPS\\pellora.dll\r\nand cannot be replaced."},
      {"no association list",
       [](InstallerTest&, TMainForm& f) {
         // No association list was written for *.INF, so reading it fails after the object is
         // made.
         f.InstallFolderEdit->SetText("C:\\APPS");
         f.CreateIconCheckBox->SetChecked(true);
         f.AssociateCheckBox->SetChecked(true);
         f.AssociateAsDefaultCheckBox->SetChecked(true);
       },
       "Association", "Unable to read associations for *.INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.prepare(*this, *form);
    bool ok;
    {
      // The hold exists only when the case made the library; otherwise the pointer stays null.
      std::unique_ptr<HeldOpen> hold(Exists("C:\\APPS\\pellora.dll") ? new HeldOpen("C:\\APPS\\pellora.dll")
                                                                      : nullptr);
      ok = form->InstallStandalone();
    }
    EXPECT_FALSE(ok);
    std::vector<Dialog> dialogs = Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, c.title);
    // Only the start of the text is compared, as the rest can vary.
    EXPECT_EQ(dialogs[0].text.substr(0, c.textStart.size()), c.textStart);
  }
  // The object made before the failing association stays.
  EXPECT_EQ(Programs().size(), 1u);
}

}  // namespace
