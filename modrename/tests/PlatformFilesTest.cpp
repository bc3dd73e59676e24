// The platform's files that installer tests lay out (os2test::
// WritePlatformHelpFiles) are LX executables the renamer reads and changes
// as the installer will: listed, imports repointed on disk, module renamed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "LABELFIX.h"
#include "MemoryModuleFile.h"
#include "lxfiles.h"

namespace {

// Lists a module's names through RenameModuleIn in ListNames mode; the listing text is returned
// only on RenameDone, otherwise "failed " and the code, so a failed run shows up in the mismatch.
std::string List(const std::string& bytes) {
  TMemoryModuleFile file(bytes);
  char* text = nullptr;
  size_t size = 0;
  // The stream's buffer and size are only certain after fclose, so they are read after it and then
  // freed.
  FILE* out = open_memstream(&text, &size);
  ULONG rc = RenameModuleIn(file, "C:\\X", ListNames, nullptr, nullptr, out);
  std::fclose(out);
  std::string listed(text, size);
  std::free(text);
  return rc == RenameDone ? listed : "failed " + std::to_string(rc);
}

}  // namespace

TEST(PlatformFiles, TheViewersAndHelpManagerAreLxFilesTheRenamerReadsAndChanges) {
  os2test::TempRoot root;
  auto written = os2test::WritePlatformHelpFiles(root);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(List(os2test::readFile(root.host("C:\\OS2\\VIEW.EXE"))),
            "Listing names\nModule name: VIEW\n  Import: DOSCALLS\n  Import: PMWIN\n  Import: HELPMGR\n"
            "Done: 3 import names listed\n");
  EXPECT_EQ(List(os2test::readFile(root.host("C:\\OS2\\VIEWDOC.EXE"))),
            "Listing names\nModule name: VIEWDOC\n  Import: DOSCALLS\n  Import: HELPMGR\n  Import: PMWIN\n"
            "Done: 3 import names listed\n");
  EXPECT_EQ(List(os2test::readFile(root.host("C:\\OS2\\DLL\\HELPMGR.DLL"))),
            "Listing names\nModule name: HELPMGR\n  Import: DOSCALLS\n  Import: PMWIN\n  Import: PMGPI\n"
            "Done: 3 import names listed\n");

  // What the installer does to its copies, through the module on disk.
  const std::string before = os2test::readFile(root.host("C:\\OS2\\VIEWDOC.EXE"));
  // The importer is changed first, then the DLL's own module name, so both sides end up naming
  // IBMHMGR.
  ASSERT_EQ(RenameModule("C:\\OS2\\VIEWDOC.EXE", ChangeImportNames, "HELPMGR", "IBMHMGR"), ULONG(RenameDone));
  ASSERT_EQ(RenameModule("C:\\OS2\\DLL\\HELPMGR.DLL", ChangeModuleName, "HELPMGR", "IBMHMGR"), ULONG(RenameDone));
  const std::string after = os2test::readFile(root.host("C:\\OS2\\VIEWDOC.EXE"));
  EXPECT_NE(List(after).find("  Import: IBMHMGR\n"), std::string::npos);
  EXPECT_NE(List(os2test::readFile(root.host("C:\\OS2\\DLL\\HELPMGR.DLL"))).find("Module name: IBMHMGR\n"),
            std::string::npos);
  // Both names have seven letters, so the rename rewrites bytes in place and the file keeps its
  // length.
  ASSERT_EQ(after.size(), before.size());
  size_t changed = 0;
  // Counts differing bytes. HELPMGR against IBMHMGR differs at H/I, E/B, L/M and P/H, which makes
  // 4, so exactly one copy of the import name changed and nothing else did.
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  EXPECT_EQ(changed, 4u) << "HELPMGR and IBMHMGR differ in four letters";
}

TEST(PlatformFiles, TheToolLaysOutTheBootDriveOfARunningSystemOnce) {
  os2test::TempRoot root;
  // With BootDrive=D the tool lays the files out under D:, and the check below confirms nothing
  // was put on C:.
  os2test::writeFile(root.dir() + "/system.ini", "BootDrive=D\n");
  std::string out = root.dir() + "/out.txt";
  pid_t tool = os2test::spawn({OS2_TOOLS_DIR "/PlatformFiles.exe"}, {}, out + ".err");
  ASSERT_EQ(os2test::waitExit(tool), 0) << os2test::readFile(out + ".err");
  for (const auto& f : os2test::PlatformHelpFiles('D'))
    EXPECT_EQ(os2test::readFile(root.host(f.path)), f.bytes) << f.path;
  EXPECT_NE(os2test::readFile(root.host("D:\\CONFIG.SYS")).find("LIBPATH=D:\\OS2\\DLL"), std::string::npos);
  EXPECT_FALSE(os2test::fileExists(root.host("C:\\OS2\\VIEW.EXE")));

  // Run again on a system an install has changed: it is left as it is.
  root.writeFile("D:\\OS2\\VIEW.EXE", "the launcher");
  // A second run must leave the replaced VIEW.EXE untouched rather than lay out the platform files
  // again.
  tool = os2test::spawn({OS2_TOOLS_DIR "/PlatformFiles.exe"}, {}, out + ".err");
  ASSERT_EQ(os2test::waitExit(tool), 0) << os2test::readFile(out + ".err");
  EXPECT_EQ(os2test::readFile(root.host("D:\\OS2\\VIEW.EXE")), "the launcher");
}
