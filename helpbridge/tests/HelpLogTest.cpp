// The log file: where it goes, when there is none, and its line formats.
#include "BridgeFixture.h"
#include "HelpLogUnit.h"

namespace {

using os2test::fileExists;
using os2test::readFile;

struct LogDirCase {
  const char* dir;
  const char* file;  // platform path of the log, "" for none
};

void PrintTo(const LogDirCase& c, std::ostream* os) { *os << '"' << c.dir << '"'; }

class LogDirTest : public ::testing::TestWithParam<LogDirCase> {};

TEST_P(LogDirTest, WritesToTheFolderOrNowhere) {
  os2test::TempRoot root;
  root.mkdirs("D:\\logs");
  setenv("HELPMGR_LOG_DIR", GetParam().dir, 1);
  WriteLogLine("first %d", 1);
  // The folder is read once: a later change does not move the log.
  setenv("HELPMGR_LOG_DIR", "D:\\elsewhere", 1);
  WriteLogLine("second %s", "two");
  if (*GetParam().file) {
    EXPECT_EQ(readFile(root.host(GetParam().file)), "first 1\r\nsecond two\r\n");
  } else {
    EXPECT_FALSE(fileExists(root.host("D:\\logs\\helpmgr.log")));
    EXPECT_FALSE(fileExists(root.host("D:\\elsewhere\\helpmgr.log")));
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, LogDirTest,
                         ::testing::Values(LogDirCase{"D:\\logs", "D:\\logs\\helpmgr.log"},
                                           LogDirCase{"D:\\logs\\", "D:\\logs\\helpmgr.log"},
                                           LogDirCase{"", ""}));

TEST_F(BridgeTest, HexDumpSixteenToALineAndSeparator) {
  BYTE bytes[20];
  for (int i = 0; i < 20; ++i) bytes[i] = static_cast<BYTE>(i * 13);
  LogHexDump(bytes, 20);
  LogHexDump(bytes, 0);
  LogSeparator();
  EXPECT_EQ(log(), (std::vector<std::string>{"00 0d 1a 27 34 41 4e 5b 68 75 82 8f 9c a9 b6 c3 ",
                                             "d0 dd ea f7 ", std::string(50, '-')}));
}

TEST(HelpLog, UnopenableFileBeepsAndSaysSoOnStandardOutput) {
  os2test::TempRoot root;
  setenv("HELPMGR_LOG_DIR", "C:\\NO\\SUCH\\FOLDER", 1);
  ::testing::internal::CaptureStdout();
  WriteLogLine("lost");
  std::string out = ::testing::internal::GetCapturedStdout();
  // The runtime's error number and its text, not the platform's code.
  EXPECT_EQ(out, "fopen failed, errno 2: No such file or directory");
  bool beeped = false;
  for (auto& t : os2test::readTrace(root.tracePath())) beeped |= t.call == "DosBeep" && t["freq"] == "2000";
  EXPECT_TRUE(beeped);
}

}  // namespace
