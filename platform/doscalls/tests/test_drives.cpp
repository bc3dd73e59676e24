// Drive table queries, system information, messages and the beep.
#include <cstring>

#include "dostest.h"

namespace {

// One drive's results from three separate calls. Query value-initialises it, so the fields of a
// call that failed stay 0 or empty, and the expected rows use exactly those values.
struct Answers {
  APIRET attachRc;
  USHORT iType;
  std::string fsd;
  APIRET infoRc;
  std::string label;
  ULONG serial;
  APIRET paramsRc;
  int nonRemovable;  // bit 0 of the attribute word, -1 when not asked
};

// Each of the three calls runs whether or not the one before it succeeded, so one row records all
// three codes for a single letter.
Answers Query(char letter) {
  Answers a{};
  BYTE buf[792] = {};
  ULONG cb = sizeof buf;
  char name[3] = {letter, ':', 0};
  a.attachRc = DosQueryFSAttach(name, 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(buf), &cb);
  if (a.attachRc == NO_ERROR) {
    auto* q = reinterpret_cast<PFSQBUFFER2>(buf);
    a.iType = q->iType;
    // The FS driver name comes after the 8-byte header and the drive name with its zero. For "C:"
    // cbName is 2, so the name starts at 8 + 2 + 1 = 11.
    a.fsd = reinterpret_cast<char*>(buf) + 8 + q->cbName + 1;
  }
  FSINFO info{};
  // DosQueryFSInfo numbers drives from 1, so 'A' is 1 and 'C' is 3.
  a.infoRc = DosQueryFSInfo(static_cast<ULONG>(letter - 'A' + 1), FSIL_VOLSER, &info, sizeof info);
  if (a.infoRc == NO_ERROR) {
    // The label is taken by its length cch, not up to a terminator.
    a.label.assign(info.vol.szVolLabel, info.vol.cch);
    a.serial = info.ulVSN;
  }
  // The disk IOCtl numbers units from 0 ('A' is 0). The drive is named by this parameter block,
  // and the handle is -1.
  BYTE params[2] = {0, static_cast<BYTE>(letter - 'A')};
  BYTE data[36] = {};
  ULONG cbParams = sizeof params, cbData = sizeof data;
  a.paramsRc = DosDevIOCtl(static_cast<HFILE>(-1), IOCTL_DISK, DSK_GETDEVICEPARAMS, params, sizeof params,
                           &cbParams, data, sizeof data, &cbData);
  // Bit 0 of byte 34 of the returned parameters. -1 marks a failed IOCtl, so rows for invalid or
  // network drives expect -1.
  a.nonRemovable = a.paramsRc == NO_ERROR ? (data[34] & 1) : -1;
  return a;
}

}  // namespace

class DriveTest : public DosTest {
 protected:
  // The table covers every case the test checks. E has no colon, S has an unknown kind, and G is
  // "none" although its folder exists. D has a folder but no table line.
  void TableAndFolders() {
    os2test::writeFile(root.dir() + "/drives.ini",
                       "# letter kind fields\n"
                       "A: floppy\n"
                       "C: hard label=System serial=0x1A2B3C4D\n"
                       "E  cd label=\"PELLORA CD\" notready\n"
                       "F: cd label=DISC2\n"
                       "G: none\n"
                       "N: network remote=\\\\SERVER\\SHARE\n"
                       "R: removable notready\n"
                       "S: sparkly\n");
    root.mkdirs("D:\\");
    root.mkdirs("G:\\");
  }
};

TEST_F(DriveTest, QueriesAnsweredFromTheDriveTable) {
  TableAndFolders();
  struct Case {
    char letter;
    Answers want;
  } cases[] = {
      {'A', {NO_ERROR, FSAT_LOCALDRV, "FAT", NO_ERROR, "", 0, NO_ERROR, 0}},
      {'B', {ERROR_INVALID_DRIVE, 0, "", ERROR_INVALID_DRIVE, "", 0, ERROR_INVALID_DRIVE, -1}},
      {'C', {NO_ERROR, FSAT_LOCALDRV, "HPFS", NO_ERROR, "System", 0x1A2B3C4D, NO_ERROR, 1}},
      {'D', {NO_ERROR, FSAT_LOCALDRV, "HPFS", NO_ERROR, "", 0, NO_ERROR, 1}},  // folder only: a hard disk
      {'E', {ERROR_NOT_READY, 0, "", ERROR_NOT_READY, "", 0, NO_ERROR, 0}},
      {'F', {NO_ERROR, FSAT_LOCALDRV, "CDFS", NO_ERROR, "DISC2", 0, NO_ERROR, 0}},
      {'G', {ERROR_INVALID_DRIVE, 0, "", ERROR_INVALID_DRIVE, "", 0, ERROR_INVALID_DRIVE, -1}},  // table hides the folder
      {'N', {NO_ERROR, FSAT_REMOTEDRV, "LAN", NO_ERROR, "", 0, ERROR_NOT_SUPPORTED, -1}},
      {'R', {ERROR_NOT_READY, 0, "", ERROR_NOT_READY, "", 0, NO_ERROR, 0}},
      {'S', {ERROR_INVALID_DRIVE, 0, "", ERROR_INVALID_DRIVE, "", 0, ERROR_INVALID_DRIVE, -1}},  // unknown kind
  };
  for (const auto& c : cases) {
    Answers a = Query(c.letter);
    const Answers& w = c.want;
    EXPECT_EQ(a.attachRc, w.attachRc) << c.letter;
    EXPECT_EQ(a.iType, w.iType) << c.letter;
    EXPECT_EQ(a.fsd, w.fsd) << c.letter;
    EXPECT_EQ(a.infoRc, w.infoRc) << c.letter;
    EXPECT_EQ(a.label, w.label) << c.letter;
    EXPECT_EQ(a.serial, w.serial) << c.letter;
    EXPECT_EQ(a.paramsRc, w.paramsRc) << c.letter;
    EXPECT_EQ(a.nonRemovable, w.nonRemovable) << c.letter;
  }
  ULONG disk = 0, map = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
  auto bit = [](char l) { return 1u << (l - 'A'); };
  // One bit per valid drive, with A as bit 0. E and R count although they are not ready; B, G and
  // S are left out because they are invalid.
  EXPECT_EQ(map, bit('A') | bit('C') | bit('D') | bit('E') | bit('F') | bit('N') | bit('R'));

  // Files on a drive without a medium.
  HFILE h = 0;
  // A drive with no medium refuses file opens with the same code as the queries.
  EXPECT_EQ(Open("E:\\x.txt", OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, h), ERROR_NOT_READY);
}

TEST_F(DriveTest, NetworkDriveNamesItsRemoteShare) {
  TableAndFolders();
  BYTE buf[792] = {};
  ULONG cb = sizeof buf;
  ASSERT_EQ(DosQueryFSAttach("n:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(buf), &cb), NO_ERROR);
  auto* q = reinterpret_cast<PFSQBUFFER2>(buf);
  const char* name = reinterpret_cast<char*>(buf) + 8;
  EXPECT_STREQ(name, "N:");
  EXPECT_STREQ(name + q->cbName + 1 + q->cbFSDName + 1, "\\\\SERVER\\SHARE");
  // cb comes back as the bytes used. For N: that is 8 for the header, 3 for "N:" and its zero, 4
  // for "LAN" and its zero, plus the share name data.
  EXPECT_EQ(cb, 8u + 3 + 4 + q->cbFSAData);
  cb = 10;
  // Ten bytes cannot hold the 8-byte header followed by the name and the driver name.
  EXPECT_EQ(DosQueryFSAttach("C:", 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(buf), &cb), ERROR_BUFFER_OVERFLOW);
}

// The table is read once per process: each test sets up its table first.
TEST_F(DriveTest, NoTableNoCdRomDeviceNoDiskettes) {
  // TableAndFolders is not called here, so the process has no drive table.
  HFILE h = 0;
  ULONG action = 0;
  const ULONG mode = OPEN_FLAGS_FAIL_ON_ERROR | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY;
  EXPECT_NE(DosOpen("CD-ROM1$", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, mode, nullptr), NO_ERROR);
  BYTE floppies = 9;
  ASSERT_EQ(DosDevConfig(&floppies, DEVINFO_FLOPPY), NO_ERROR);
  EXPECT_EQ(floppies, 0);
}

TEST_F(DriveTest, CdRomDeviceAndDisketteCount) {
  HFILE h = 0;
  ULONG action = 0;
  const ULONG mode = OPEN_FLAGS_FAIL_ON_ERROR | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY;
  BYTE floppies = 9;
  // TableAndFolders runs before any call that reads the table. The single floppy line (A:) then
  // gives a count of 1.
  TableAndFolders();
  ASSERT_EQ(DosDevConfig(&floppies, DEVINFO_FLOPPY), NO_ERROR);
  EXPECT_EQ(floppies, 1);
  // The table has two cd drives (E and F) but only one CD-ROM device, so CD-ROM2$ does not open.
  EXPECT_NE(DosOpen("CD-ROM2$", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, mode, nullptr), NO_ERROR);
  ASSERT_EQ(DosOpen("CD-ROM1$", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, mode, nullptr), NO_ERROR);
  USHORT answer[2] = {};
  ULONG cbData = sizeof answer;
  ASSERT_EQ(DosDevIOCtl(h, IOCTL_CDROMDISK2, CDROMDISK2_DRIVELETTERS, nullptr, 0, nullptr, answer,
                        sizeof answer, &cbData),
            NO_ERROR);
  EXPECT_EQ(answer[0], 2);  // E and F
  EXPECT_EQ(answer[1], 4);  // E, 0 = A
  // The CD-ROM device handle refuses a disk-category function.
  EXPECT_EQ(DosDevIOCtl(h, IOCTL_DISK, DSK_GETDEVICEPARAMS, nullptr, 0, nullptr, answer, sizeof answer, &cbData),
            ERROR_INVALID_FUNCTION);
  EXPECT_EQ(DosClose(h), NO_ERROR);
  // Once closed, the handle is no longer known.
  EXPECT_EQ(DosDevIOCtl(h, IOCTL_CDROMDISK2, CDROMDISK2_DRIVELETTERS, nullptr, 0, nullptr, answer,
                        sizeof answer, &cbData),
            ERROR_INVALID_HANDLE);
}

TEST_F(DriveTest, SystemInformationAndDbcs) {
  ULONG v[12] = {};
  // The range starts at index 1, so item k lands in v[k-1].
  ASSERT_EQ(DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_VERSION_MINOR, v, sizeof v), NO_ERROR);
  EXPECT_EQ(v[QSV_MAX_PATH_LENGTH - 1], ULONG{CCHMAXPATH});
  // 3 is drive C.
  EXPECT_EQ(v[QSV_BOOT_DRIVE - 1], 3u);
  EXPECT_EQ(v[QSV_VERSION_MAJOR - 1], 20u);
  EXPECT_EQ(v[QSV_VERSION_MINOR - 1], 45u);
  // Four bytes hold only the first of the items from QSV_BOOT_DRIVE to QSV_VERSION_MINOR.
  EXPECT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_VERSION_MINOR, v, 4), ERROR_BUFFER_OVERFLOW);
  // A range whose first index is above its last is refused.
  EXPECT_EQ(DosQuerySysInfo(QSV_VERSION_MINOR, QSV_BOOT_DRIVE, v, sizeof v), ERROR_INVALID_PARAMETER);
  char dbcs[12];
  // Filling with 0x55 shows that the call itself wrote the two zero bytes of an empty DBCS range
  // list.
  std::memset(dbcs, 0x55, sizeof dbcs);
  COUNTRYCODE cc{0, 0};
  ASSERT_EQ(DosQueryDBCSEnv(sizeof dbcs, &cc, dbcs), NO_ERROR);
  EXPECT_EQ(dbcs[0], 0);
  EXPECT_EQ(dbcs[1], 0);
}

TEST(MessageTest, SystemMessagesWithInserts) {
  char buf[200];
  ULONG cb = 0;
  // The text is not zero-terminated, so cb carries its length including the CR LF.
  ASSERT_EQ(DosGetMessage(nullptr, 0, buf, sizeof buf, 32, "OSO001.MSG", &cb), NO_ERROR);
  EXPECT_EQ(std::string(buf, cb),
            "The process cannot access the file because it is being used by another process.\r\n");
  // The file name is matched with a path in front and without regard to case.
  for (ULONG n : {2, 3, 5, 8, 15, 18, 21, 87, 110, 183, 187, 285, 310})
    EXPECT_EQ(DosGetMessage(nullptr, 0, buf, sizeof buf, n, "c:\\os2\\system\\oso001.msg", &cb), NO_ERROR) << n;
  char var[] = "HELP";
  PCHAR table[] = {var};
  // The single insert fills the %1 place.
  ASSERT_EQ(DosGetMessage(table, 1, buf, sizeof buf, ERROR_ENVVAR_NOT_FOUND, "OSO001.MSG", &cb), NO_ERROR);
  EXPECT_EQ(std::string(buf, cb), "The system could not find the environment setting HELP.\r\n");
  // With no inserts, the place is left empty, which leaves the space before the full stop.
  ASSERT_EQ(DosGetMessage(nullptr, 0, buf, sizeof buf, ERROR_ENVVAR_NOT_FOUND, "OSO001.MSG", &cb), NO_ERROR);
  EXPECT_EQ(std::string(buf, cb), "The system could not find the environment setting .\r\n");

  EXPECT_EQ(DosGetMessage(nullptr, 0, buf, sizeof buf, 9999, "OSO001.MSG", &cb), ERROR_MR_MID_NOT_FOUND);
  EXPECT_EQ(DosGetMessage(nullptr, 0, buf, sizeof buf, 2, "OTHER.MSG", &cb), ERROR_MR_UN_ACC_MSGF);
  // Ten bytes receive the truncated text with cb set to 10, and the call still reports
  // ERROR_MR_MSG_TOO_LONG.
  ASSERT_EQ(DosGetMessage(nullptr, 0, buf, 10, 2, "OSO001.MSG", &cb), ERROR_MR_MSG_TOO_LONG);
  EXPECT_EQ(std::string(buf, cb), "The system");
}

TEST_F(DosTest, BeepLeavesATraceLine) {
  ASSERT_EQ(DosBeep(2000, 50), NO_ERROR);
  auto trace = os2test::readTrace(root.tracePath());
  // The beep is the only traced call of this test, so the trace file holds exactly one line.
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].call, "DosBeep");
  EXPECT_EQ(trace[0]["freq"], "2000");
  EXPECT_EQ(trace[0]["dur"], "50");
  EXPECT_EQ(trace[0]["pid"], std::to_string(getpid()));
}
