// A running system laid out as an installed platform, read back through the
// layer's own calls as its programs read it; and a layout that exists, whole
// or in part, is never changed.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PmTest.h"
#include "doscalls.h"
#include "os2layer.h"
#include "pmshapi.h"
#include "pmwp.h"
#include "pmwplayer.h"

using namespace pmtest;
namespace fs = std::filesystem;

namespace {

class Layout : public PmFixture {
 protected:
  os2layer::Layout LayOut() {
    std::string error;
    os2layer::Layout made = os2layer::LayOutPlatform(root->dir(), 'C', error);
    EXPECT_NE(made, os2layer::Layout::Failed) << error;
    return made;
  }
  // Every file under the root's drives: relative path -> bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root->dir() + "/drives"))
      if (e.is_regular_file()) out[fs::relative(e.path(), root->dir()).string()] = os2test::readFile(e.path().string());
    return out;
  }
  static std::string List(const char* filter) {
    ULONG size = 0;
    if (!PrfQueryProfileSize(HINI_USERPROFILE, "PMWP_ASSOC_FILTER", filter, &size)) return "<none>";
    std::string data(size, '\0');
    PrfQueryProfileData(HINI_USERPROFILE, "PMWP_ASSOC_FILTER", filter, data.data(), &size);
    return data.substr(0, size);
  }
};

TEST_F(Layout, HoldsWhatAnInstalledPlatformHasAsItsProgramsReadIt) {
  ASSERT_EQ(LayOut(), os2layer::Layout::Made);
  for (const char* folder : {"C:\\OS2\\HELP", "C:\\OS2\\BOOK", "C:\\OS2\\DLL", "C:\\OS2\\APPS"}) {
    FILESTATUS3 st{};
    EXPECT_EQ(DosQueryPathInfo(folder, FIL_STANDARD, &st, sizeof st), NO_ERROR) << folder;
    EXPECT_TRUE(st.attrFile & FILE_DIRECTORY) << folder;
  }
  for (const auto& f : os2layer::PlatformHelpFiles('C'))
    EXPECT_EQ(os2test::readFile(root->host(f.path)), f.bytes) << f.path;
  // The platform's help manager is found along LIBPATH of CONFIG.SYS as an LX module.
  HMODULE helpmgr = 0;
  char failed[64] = "";
  EXPECT_EQ(DosLoadModule(failed, sizeof failed, "HELPMGR", &helpmgr), NO_ERROR) << failed;
  std::string config = os2test::readFile(root->host("C:\\CONFIG.SYS"));
  for (const char* line : {"LIBPATH=C:\\OS2\\DLL\r\n", "SET PATH=C:\\OS2;C:\\OS2\\APPS\r\n",
                           "SET HELP=C:\\OS2\\HELP\r\n", "SET BOOKSHELF=C:\\OS2\\BOOK\r\n"})
    EXPECT_NE(config.find(line), std::string::npos) << line;

  // The desktop's two folders, and the viewer's object in the tools folder,
  // which the association lists name as the default program.
  HOBJECT tools = WinQueryObject("<WP_TOOLS>");
  EXPECT_NE(WinQueryObject("<WP_DESKTOP>"), 0u);
  HOBJECT viewer = WinQueryObject(os2layer::kPlatformViewerId);
  ASSERT_NE(viewer, 0u);
  std::vector<pmwplayer::DesktopObject> objects;
  ASSERT_TRUE(pmwplayer::QueryObjects(objects));
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].folder, tools);
  EXPECT_EQ(pmwplayer::SetupValue(objects[0].setup, "EXENAME"), "C:\\OS2\\VIEW.EXE");
  std::string list = std::to_string(viewer) + std::string(1, '\0');
  EXPECT_EQ(List("*.INF"), list);
  EXPECT_EQ(List("*.HLP"), list);
  // The next object made gets a handle of its own.
  HOBJECT made = WinCreateObject("WPProgram", "P", "EXENAME=P.EXE;OBJECTID=<P>", "<WP_TOOLS>", CO_FAILIFEXISTS);
  EXPECT_NE(made, 0u);
  EXPECT_NE(made, viewer);
}

TEST_F(Layout, ALayoutThatExistsIsNeverChanged) {
  // Whole: laid out again, nothing changes, also after an install changed it.
  ASSERT_EQ(LayOut(), os2layer::Layout::Made);
  root->writeFile("C:\\OS2\\VIEW.EXE", "the launcher now");
  fs::remove(root->host("C:\\OS2\\DLL\\HELPMGR.DLL"));
  auto before = Files();
  EXPECT_EQ(LayOut(), os2layer::Layout::Existed);
  EXPECT_EQ(Files(), before);
}

TEST_F(Layout, WhatIsThereOfAPartLaidOutSystemIsKept) {
  // A drive made by hand, in another case than the layout's names: what
  // is there stays, what is missing is added beside it.
  fs::remove_all(root->dir() + "/drives/c/OS2");
  root->writeFile("C:\\os2\\view.exe", "a viewer of its own");
  root->writeFile("C:\\os2\\os2.ini", "not a profile yet");
  root->writeFile("C:\\INSTALL\\Fitter.exe", "the installer");
  ASSERT_EQ(LayOut(), os2layer::Layout::Made);
  auto files = Files();
  EXPECT_EQ(files["drives/c/os2/view.exe"], "a viewer of its own");
  EXPECT_EQ(files["drives/c/os2/os2.ini"], "not a profile yet");
  EXPECT_EQ(files["drives/c/INSTALL/Fitter.exe"], "the installer");
  EXPECT_TRUE(files.count("drives/c/os2/VIEWDOC.EXE"));
  EXPECT_TRUE(files.count("drives/c/os2/DLL/HELPMGR.DLL"));
  EXPECT_TRUE(files.count("drives/c/CONFIG.SYS"));
  EXPECT_FALSE(fs::exists(root->dir() + "/drives/c/OS2")) << "no second system folder";
  for (const auto& [path, bytes] : files) EXPECT_EQ(path.find(".new-"), std::string::npos) << path;
}

TEST_F(Layout, AFolderThatCannotBeMadeFailsNamingIt) {
  fs::remove_all(root->dir() + "/drives/c/OS2");
  os2test::writeFile(root->dir() + "/drives/c/OS2", "a file where the system folder goes");
  std::string error;
  EXPECT_EQ(os2layer::LayOutPlatform(root->dir(), 'C', error), os2layer::Layout::Failed);
  EXPECT_NE(error.find("/drives/c/OS2/DLL"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(root->dir() + "/drives/c/CONFIG.SYS")) << "an unfinished layout is not marked whole";
}

}  // namespace
