// The installer's own help manager: the platform's HELPMGR.DLL, an LX
// module, loaded along LIBPATH, is in use until DosReplaceModule releases
// it; then it can be copied away and replaced while the process goes on.
#include "dostest.h"
#include "lxfiles.h"

TEST_F(DosTest, TheLoadedPlatformHelpManagerIsInUseUntilReplaceModuleReleasesIt) {
  os2test::WritePlatformHelpFiles(root);
  const char* dll = "C:\\OS2\\DLL\\HELPMGR.DLL";
  const std::string original = os2test::readFile(root.host(dll));
  char fail[32] = "";
  HMODULE h = 0;
  ASSERT_EQ(DosLoadModule(fail, sizeof fail, "HELPMGR", &h), NO_ERROR);

  // The installer's probe: open for reading and writing, deny both.
  auto probe = [&] {
    HFILE f = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(dll, &f, &action, 0, 0, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                        0x2012, nullptr);
    if (rc == NO_ERROR) DosClose(f);
    return rc;
  };
  EXPECT_EQ(probe(), ERROR_SHARING_VIOLATION);
  root.writeFile("C:\\bridge.dll", "the help bridge");
  EXPECT_EQ(DosCopy("C:\\bridge.dll", dll, DCPY_EXISTING), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(DosDelete(dll), ERROR_SHARING_VIOLATION);

  ASSERT_EQ(DosReplaceModule(dll, nullptr, nullptr), NO_ERROR);
  EXPECT_EQ(probe(), NO_ERROR);
  ASSERT_EQ(DosCopy(dll, "C:\\OS2\\DLL\\HelpMgr.bak", 0), NO_ERROR);
  ASSERT_EQ(DosDelete(dll), NO_ERROR);
  ASSERT_EQ(DosCopy("C:\\bridge.dll", dll, DCPY_EXISTING), NO_ERROR);
  EXPECT_EQ(os2test::readFile(root.host("C:\\OS2\\DLL\\HelpMgr.bak")), original);
  EXPECT_EQ(os2test::readFile(root.host(dll)), "the help bridge");
  HMODULE still = 0;
  EXPECT_EQ(DosQueryModuleHandle("HELPMGR", &still), NO_ERROR) << "the process keeps what it loaded";
  EXPECT_EQ(still, h);
}
