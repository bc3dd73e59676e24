// The current folder of a drive (raising EInOutError) and national texts.
#include <gtest/gtest.h>

#include "doscalls.h"
#include "os2test.h"
#include "spcc/SysUtils.h"

namespace {

TEST(SysUtils, GetDirGivesTheCurrentFolderOfADriveOrRaisesEInOutError) {
  os2test::TempRoot root;
  // Drive 0 and drive 3 report the same folder, both before and after the change of folder below.
  EXPECT_EQ(spcc::GetDir(0), "C:\\");
  EXPECT_EQ(spcc::GetDir(3), "C:\\");
  ASSERT_EQ(DosSetCurrentDir("C:\\OS2\\DLL"), 0u);
  EXPECT_EQ(spcc::GetDir(0), "C:\\OS2\\DLL");
  EXPECT_EQ(spcc::GetDir(3), "C:\\OS2\\DLL");
  // Both numbers must raise; reaching ADD_FAILURE means GetDir returned normally.
  for (uint32_t drive : {26u, 27u}) {
    try {
      spcc::GetDir(drive);
      ADD_FAILURE() << "drive " << drive;
    } catch (const rtl::EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, static_cast<uint32_t>(ERROR_INVALID_DRIVE)) << drive;
    }
  }
}

TEST(SysUtils, AllFilesTextAndStrToInt) {
  EXPECT_EQ(spcc::LoadNLSStr(spcc::SAllFiles), "All Files");
  EXPECT_EQ(spcc::StrToInt("12"), 12);
  // Text that is not a number raises EConvertError instead of returning a value.
  EXPECT_THROW(spcc::StrToInt("twelve"), rtl::EConvertError);
}

}  // namespace
