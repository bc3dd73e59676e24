// Files: open actions, read-only files, sharing within a process and with
// other processes of the system, copying, moving, folders, attributes.
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "dostest.h"
#include "os2layer.h"

using os2test::readFile;

namespace {

// Reads 256-byte chunks until a read returns 0 bytes. A failing read also stops the loop silently,
// so the caller gets only what came before it.
std::string ReadAll(HFILE h) {
  std::string out;
  char buf[256];
  ULONG got = 0;
  while (DosRead(h, buf, sizeof buf, &got) == NO_ERROR && got > 0) out.append(buf, got);
  return out;
}

}  // namespace

// Opens the file named by args[0] with the share mode args[1] (a number) for
// reading and holds it until args[2] exists.
OS2TEST_CHILD(hold_open) {
  HFILE h = 0;
  ULONG action = 0;
  // The share mode arrives as a decimal string and is combined with read-only access.
  ULONG mode = OPEN_ACCESS_READONLY | static_cast<ULONG>(std::stoul(args[1]));
  if (DosOpen(args[0].c_str(), &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, mode, nullptr)) return 2;
  // The ".ready" file is written only after the open has succeeded. The parent waits for it before
  // it checks the sharing.
  os2test::writeFile(args[2] + ".ready", "");
  // The handle is never closed. It is held until the process exits: code 0 after the signal, 3
  // when the 60 s wait runs out, 2 when the open failed.
  return WaitForSignal(args[2]) ? 0 : 3;
}

// Copies args[0] to args[1] (replacing it) with files limited to args[2]
// bytes, so that the copy fails half-way; exits with the copy's code.
OS2TEST_CHILD(copy_limited) {
  // Ignoring SIGXFSZ makes a write past the size limit fail instead of ending the process, so
  // DosCopy can return its code.
  signal(SIGXFSZ, SIG_IGN);
  // Soft and hard limits are both set to args[2] bytes.
  struct rlimit lim {std::stoul(args[2]), std::stoul(args[2])};
  setrlimit(RLIMIT_FSIZE, &lim);
  return static_cast<int>(DosCopy(args[0].c_str(), args[1].c_str(), DCPY_EXISTING));
}

class FileTest : public DosTest {};

TEST_F(FileTest, OpenActionsReadWriteSeekAndInfo) {
  HFILE h = 0;
  ULONG action = 0;
  const ULONG rw = OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE;
  // With only OPEN_IF_EXISTS, a missing file is not created.
  EXPECT_EQ(DosOpen("C:\\new.txt", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, rw, nullptr), ERROR_OPEN_FAILED);
  // Created under the spelling "New.Txt". The host file keeps that spelling, while later opens
  // find it under any case.
  ASSERT_EQ(DosOpen("C:\\New.Txt", &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS, rw, nullptr), NO_ERROR);
  EXPECT_EQ(action, ULONG{FILE_CREATED});
  ULONG n = 0;
  ASSERT_EQ(DosWrite(h, "hello world", 11, &n), NO_ERROR);
  EXPECT_EQ(n, 11u);
  ULONG pos = 0;
  // 11 bytes written and a seek of -5 from the end puts the pointer at 6, so the rest reads
  // "world".
  ASSERT_EQ(DosSetFilePtr(h, -5, FILE_END, &pos), NO_ERROR);
  EXPECT_EQ(pos, 6u);
  EXPECT_EQ(ReadAll(h), "world");
  EXPECT_EQ(DosSetFilePtr(h, -1, FILE_BEGIN, &pos), ERROR_NEGATIVE_SEEK);
  FILESTATUS3 fs{};
  ASSERT_EQ(DosQueryFileInfo(h, FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
  EXPECT_EQ(fs.cbFile, 11u);
  EXPECT_EQ(fs.attrFile, ULONG{FILE_NORMAL});
  ASSERT_EQ(DosClose(h), NO_ERROR);
  // A second close of the same handle fails.
  EXPECT_EQ(DosClose(h), ERROR_INVALID_HANDLE);
  EXPECT_EQ(os2test::readFile(root.host("C:\\New.Txt")), "hello world");

  // "NEW.TXT" matches the existing file, so FAIL_IF_EXISTS applies and CREATE_IF_NEW does not.
  EXPECT_EQ(DosOpen("c:\\NEW.TXT", &h, &action, 0, 0, OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, rw, nullptr), ERROR_OPEN_FAILED);
  // Replacing with a size of 4 leaves four zero bytes, as the check below shows.
  ASSERT_EQ(DosOpen("c:\\NEW.TXT", &h, &action, 4, 0, OPEN_ACTION_REPLACE_IF_EXISTS, rw, nullptr), NO_ERROR);
  EXPECT_EQ(action, ULONG{FILE_TRUNCATED});
  DosClose(h);
  EXPECT_EQ(os2test::readFile(root.host("C:\\New.Txt")), std::string(4, '\0'));

  // A read-only handle does not write; a folder does not open; bad names are refused.
  ASSERT_EQ(Open("C:\\New.Txt", OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, h), NO_ERROR);
  EXPECT_EQ(DosWrite(h, "x", 1, &n), ERROR_ACCESS_DENIED);
  DosClose(h);
  // Opening a folder as a file is refused.
  EXPECT_EQ(Open("C:\\OS2", OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, h), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Open("C:\\a|b", OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, h), ERROR_INVALID_NAME);
  EXPECT_EQ(Open("C:\\nodir\\a", OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, h), ERROR_PATH_NOT_FOUND);
  // A mode with no share flag is an invalid parameter.
  EXPECT_EQ(Open("C:\\x", OPEN_ACCESS_READWRITE, h), ERROR_INVALID_PARAMETER);  // no share mode
}

TEST_F(FileTest, ReadOnlyFilesRefuseChangesEvenForRoot) {
  root.writeFile("C:\\Ro.txt", "keep");
  root.writeFile("C:\\Src.txt", "new");
  // The attribute is set through an upper-case name and read through a lower-case one.
  SetAttributes("C:\\RO.TXT", FILE_READONLY);
  EXPECT_EQ(Attributes("c:\\ro.txt"), ULONG{FILE_READONLY});
  HFILE h = 0;
  EXPECT_EQ(WriteProbe("C:\\ro.txt"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDelete("C:\\ro.txt"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosCopy("C:\\Src.txt", "C:\\ro.txt", DCPY_EXISTING), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosReplaceModule("C:\\ro.txt", "C:\\Src.txt", nullptr), ERROR_ACCESS_DENIED);
  ULONG action = 0;
  // Replacing on open is refused even when the handle asks only for reading.
  EXPECT_EQ(DosOpen("C:\\ro.txt", &h, &action, 0, 0, OPEN_ACTION_REPLACE_IF_EXISTS,
                    OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
            ERROR_ACCESS_DENIED);
  // The contents are unchanged after every refused change.
  EXPECT_EQ(readFile(root.host("C:\\Ro.txt")), "keep");
  ASSERT_EQ(Open("C:\\ro.txt", OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, h), NO_ERROR);
  EXPECT_EQ(ReadAll(h), "keep");
  DosClose(h);

  // Clearing the attribute is enough for the delete to succeed.
  SetAttributes("C:\\RO.TXT", FILE_NORMAL);
  EXPECT_EQ(DosDelete("C:\\ro.txt"), NO_ERROR);
  EXPECT_FALSE(os2test::fileExists(root.host("C:\\Ro.txt")));
}

TEST_F(FileTest, SharingModesWithinOneProcess) {
  root.writeFile("C:\\s.txt", "s");
  const ULONG R = OPEN_ACCESS_READONLY, W = OPEN_ACCESS_WRITEONLY, RW = OPEN_ACCESS_READWRITE;
  const ULONG DN = OPEN_SHARE_DENYNONE, DW = OPEN_SHARE_DENYWRITE, DR = OPEN_SHARE_DENYREAD,
              DRW = OPEN_SHARE_DENYREADWRITE;
  struct Case {
    ULONG first, second;
    APIRET rc;
  } cases[] = {
      {R | DN, RW | DN, NO_ERROR},
      {R | DW, R | DN, NO_ERROR},
      {R | DW, W | DN, ERROR_SHARING_VIOLATION},
      {R | DR, R | DN, ERROR_SHARING_VIOLATION},
      {R | DR, W | DN, NO_ERROR},
      {R | DRW, R | DN, ERROR_SHARING_VIOLATION},
      {W | DN, R | DW, ERROR_SHARING_VIOLATION},  // the new open would deny what is open
      {R | DN, R | DR, ERROR_SHARING_VIOLATION},
      {W | DN, R | DR, NO_ERROR},
      {W | DW, R | DN, NO_ERROR},
  };
  // Each case opens and closes both handles itself, so no case leaves state behind. A second open
  // fails when it wants access the first one denies, or denies access the first one already has.
  // For example, R|DW then W|DN fails because writing is denied.
  for (const auto& c : cases) {
    HFILE a = 0, b = 0;
    ASSERT_EQ(Open("C:\\s.txt", c.first, a), NO_ERROR);
    APIRET rc = Open("C:\\s.txt", c.second, b);
    EXPECT_EQ(rc, c.rc) << std::hex << c.first << " then " << c.second;
    if (rc == NO_ERROR) DosClose(b);
    DosClose(a);
  }
  HFILE a = 0;
  ASSERT_EQ(Open("C:\\s.txt", R | DW, a), NO_ERROR);
  // Deleting conflicts with any open handle, even one that only denies writing.
  EXPECT_EQ(DosDelete("C:\\s.txt"), ERROR_SHARING_VIOLATION);
  DosClose(a);
  EXPECT_EQ(WriteProbe("C:\\s.txt"), NO_ERROR);  // closing released it
}

TEST_F(FileTest, FileHeldByAnotherProcessIsInUseUntilItEnds) {
  root.writeFile("C:\\OS2\\Held.dat", "held");
  // The child opens the file through a differently cased path, so sharing goes by the file and not
  // by its spelling.
  pid_t child = os2test::spawnChild("hold_open", {"C:\\os2\\HELD.DAT", std::to_string(OPEN_SHARE_DENYWRITE), SignalPath()});
  ASSERT_TRUE(os2test::waitFor([&] { return os2test::fileExists(SignalPath() + ".ready"); }));
  EXPECT_EQ(WriteProbe("C:\\OS2\\Held.dat"), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(DosDelete("C:\\OS2\\Held.dat"), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(DosMove("C:\\OS2\\Held.dat", "C:\\OS2\\Moved.dat"), ERROR_SHARING_VIOLATION);
  root.writeFile("C:\\new.dat", "new");
  EXPECT_EQ(DosCopy("C:\\new.dat", "C:\\OS2\\Held.dat", DCPY_EXISTING), ERROR_SHARING_VIOLATION);
  HFILE h = 0;
  // The holder denies only writing, so another reader with DENYNONE gets in.
  ASSERT_EQ(Open("C:\\OS2\\Held.dat", OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, h), NO_ERROR);  // reading is allowed
  DosClose(h);
  Signal();
  // The signal file lets the child return. After it has exited, writing is allowed again.
  ASSERT_EQ(os2test::waitExit(child), 0);
  EXPECT_EQ(WriteProbe("C:\\OS2\\Held.dat"), NO_ERROR);
}

TEST_F(FileTest, KilledHolderReleasesTheFile) {
  root.writeFile("C:\\k.dat", "k");
  pid_t child = os2test::spawnChild("hold_open", {"C:\\k.dat", std::to_string(OPEN_SHARE_DENYREADWRITE), SignalPath()});
  ASSERT_TRUE(os2test::waitFor([&] { return os2test::fileExists(SignalPath() + ".ready"); }));
  EXPECT_EQ(WriteProbe("C:\\k.dat"), ERROR_SHARING_VIOLATION);
  // SIGKILL gives the child no chance to close. The share hold still ends with the process.
  kill(child, SIGKILL);
  os2test::waitExit(child);
  EXPECT_EQ(WriteProbe("C:\\k.dat"), NO_ERROR);
}

TEST_F(FileTest, CopyReplacesWholeOrNotAtAll) {
  // 200000 bytes is more than the 65536-byte limit given to the copying child.
  root.writeFile("C:\\src.bin", std::string(200000, 's'));
  root.writeFile("D:\\Target.bin", "old target");
  // The same file spelled in another case counts as copying onto itself.
  EXPECT_EQ(DosCopy("C:\\src.bin", "C:\\SRC.BIN", DCPY_EXISTING), ERROR_ACCESS_DENIED);  // onto itself
  // Without DCPY_EXISTING, an existing target is refused.
  EXPECT_EQ(DosCopy("C:\\src.bin", "d:\\target.bin", 0), ERROR_ACCESS_DENIED);            // exists
  EXPECT_EQ(DosCopy("C:\\none.bin", "d:\\x.bin", 0), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosCopy("C:\\src.bin", "d:\\nodir\\x.bin", 0), ERROR_PATH_NOT_FOUND);

  // Files limited to 64 KiB: the copy fails half-way, the target stays as it was.
  pid_t child = os2test::spawnChild("copy_limited", {"C:\\src.bin", "D:\\target.bin", "65536"});
  // The child's exit code is DosCopy's return code.
  EXPECT_EQ(os2test::waitExit(child), int{ERROR_DISK_FULL});
  EXPECT_EQ(readFile(root.host("D:\\Target.bin")), "old target");
  // Any entry other than Target.bin would be a leftover of the failed copy.
  for (auto& e : std::filesystem::directory_iterator(root.host("D:\\")))
    EXPECT_EQ(e.path().filename(), "Target.bin") << "left behind";

  ASSERT_EQ(DosCopy("C:\\src.bin", "d:\\TARGET.BIN", DCPY_EXISTING), NO_ERROR);
  // The target is addressed as TARGET.BIN but keeps its spelling "Target.bin".
  EXPECT_EQ(readFile(root.host("D:\\Target.bin")), std::string(200000, 's'));  // existing name kept
  ASSERT_EQ(DosCopy("C:\\src.bin", "d:\\Fresh.Bin", 0), NO_ERROR);
  EXPECT_TRUE(os2test::fileExists(root.host("D:\\Fresh.Bin")));
  root.writeFile("C:\\tail.txt", "-tail");
  root.writeFile("C:\\head.txt", "head");
  ASSERT_EQ(DosCopy("C:\\tail.txt", "C:\\head.txt", DCPY_APPEND), NO_ERROR);
  EXPECT_EQ(readFile(root.host("C:\\head.txt")), "head-tail");
}

TEST_F(FileTest, CopyRemovesWhatACopierThatDiedLeftBesideItsTarget) {
  // Running this child only provides a pid whose process has already ended. Its copy fails at once
  // because the source is missing.
  pid_t gone = os2test::spawnChild("copy_limited", {"C:\\none", "C:\\x", "1"});
  os2test::waitExit(gone);
  const std::string dead = ".~copy-" + std::to_string(gone) + "-0";
  const std::string alive = ".~copy-" + std::to_string(getpid()) + "-999";
  root.writeFile("C:\\T\\" + dead, "half a copy");
  root.writeFile("C:\\T\\" + alive, "a copy going on");
  root.writeFile("C:\\T\\.~copy-notes.txt", "not a copy");
  root.writeFile("C:\\src.txt", "new");
  // Copying into C:\T removes the leftover of the ended process. It keeps the one named with this
  // process's pid and the name that does not follow the .~copy-<pid>-<n> pattern.
  ASSERT_EQ(DosCopy("C:\\src.txt", "C:\\T\\target.txt", 0), NO_ERROR);
  EXPECT_FALSE(os2test::fileExists(root.host("C:\\T\\" + dead)));
  EXPECT_TRUE(os2test::fileExists(root.host("C:\\T\\" + alive)));
  EXPECT_TRUE(os2test::fileExists(root.host("C:\\T\\.~copy-notes.txt")));
}

TEST_F(FileTest, MoveDeleteAndFolders) {
  root.writeFile("C:\\Dir\\a.txt", "a");
  root.writeFile("C:\\Dir\\b.txt", "b");
  root.mkdirs("D:\\");
  // Moving onto an existing file is refused. Moving between C: and D: fails as a different device.
  EXPECT_EQ(DosMove("C:\\dir\\A.TXT", "C:\\Dir\\b.txt"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosMove("C:\\dir\\A.TXT", "D:\\a.txt"), ERROR_NOT_SAME_DEVICE);
  // A move that only changes the case renames the host file.
  ASSERT_EQ(DosMove("C:\\dir\\a.txt", "C:\\dir\\A.Txt"), NO_ERROR);  // only the case changes
  EXPECT_TRUE(os2test::fileExists(root.host("C:\\Dir\\A.Txt")));
  EXPECT_FALSE(os2test::fileExists(root.host("C:\\Dir\\a.txt")));
  ASSERT_EQ(DosMove("C:\\DIR\\a.txt", "C:\\moved.txt"), NO_ERROR);
  EXPECT_EQ(readFile(root.host("C:\\moved.txt")), "a");

  // Creating a folder that already exists, matched by case, is refused.
  EXPECT_EQ(DosCreateDir("C:\\DIR", nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosCreateDir("C:\\No\\Sub", nullptr), ERROR_PATH_NOT_FOUND);
  ASSERT_EQ(DosCreateDir("C:\\dir\\Sub", nullptr), NO_ERROR);
  EXPECT_TRUE(std::filesystem::is_directory(root.host("C:\\Dir\\Sub")));
  // DosDelete does not remove folders.
  EXPECT_EQ(DosDelete("C:\\dir\\sub"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDelete("C:\\dir\\none.txt"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosDeleteDir("C:\\dir"), ERROR_ACCESS_DENIED);  // not empty
  ASSERT_EQ(DosSetCurrentDir("C:\\DIR\\SUB"), NO_ERROR);
  // A folder that is the current directory is not removed.
  EXPECT_EQ(DosDeleteDir("C:\\dir\\sub"), ERROR_CURRENT_DIRECTORY);
  // "\\" goes to the top of the current drive, which releases Sub.
  ASSERT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("C:\\dir\\sub"), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("C:\\dir\\sub"), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileTest, AttributesAndFullNames) {
  root.writeFile("C:\\Attr\\File.txt", "x");
  SetAttributes("c:\\attr\\file.txt", FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
  EXPECT_EQ(Attributes("C:\\ATTR\\FILE.TXT"), ULONG{FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED});
  // A folder reports only FILE_DIRECTORY.
  EXPECT_EQ(Attributes("C:\\attr"), ULONG{FILE_DIRECTORY});
  SetAttributes("c:\\attr\\file.txt", FILE_NORMAL);
  EXPECT_EQ(Attributes("C:\\ATTR\\FILE.TXT"), ULONG{FILE_NORMAL});

  FILESTATUS3 fs{};
  EXPECT_EQ(DosQueryPathInfo("C:\\attr\\none", FIL_STANDARD, &fs, sizeof fs), ERROR_FILE_NOT_FOUND);
  // Four bytes are too small for FILESTATUS3.
  EXPECT_EQ(DosQueryPathInfo("C:\\attr\\file.txt", FIL_STANDARD, &fs, 4), ERROR_BUFFER_OVERFLOW);
  char full[CCHMAXPATH];
  // Forward slashes and ".." are resolved, and existing parts take their stored spelling.
  ASSERT_EQ(DosQueryPathInfo("c:/attr\\..\\ATTR\\file.TXT", FIL_QUERYFULLNAME, full, sizeof full), NO_ERROR);
  EXPECT_STREQ(full, "C:\\Attr\\File.txt");
  // A final part that does not exist is kept as written, after the stored spelling of the folders.
  ASSERT_EQ(DosQueryPathInfo("c:\\attr\\New One", FIL_QUERYFULLNAME, full, sizeof full), NO_ERROR);
  EXPECT_STREQ(full, "C:\\Attr\\New One");
  EXPECT_EQ(DosQueryPathInfo("c:\\attr\\file.txt", FIL_QUERYFULLNAME, full, 5), ERROR_BUFFER_OVERFLOW);
}

// Every host error the file calls name has its own code; a missing entry is
// what the call says; anything else is a general failure that the trace
// names with the call, so nothing turns into "access denied" unseen.
TEST_F(FileTest, HostErrorsHaveNamedCodesAndUnknownOnesAreTraced) {
  // err is the errno passed in, notFound the code the caller wants for a missing entry, and rc the
  // expected result.
  struct Case {
    int err;
    APIRET notFound;
    APIRET rc;
  };
  // ENOENT gives whichever notFound the caller passes. ENOTDIR always gives ERROR_PATH_NOT_FOUND,
  // and errno 0 gives NO_ERROR.
  const Case cases[] = {
      {0, ERROR_FILE_NOT_FOUND, NO_ERROR},
      {ENOENT, ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
      {ENOENT, ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
      {ENOTDIR, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND},
      {EMFILE, ERROR_FILE_NOT_FOUND, ERROR_TOO_MANY_OPEN_FILES},
      {ENOSPC, ERROR_FILE_NOT_FOUND, ERROR_DISK_FULL},
      {EDQUOT, ERROR_FILE_NOT_FOUND, ERROR_DISK_FULL},
      {ENAMETOOLONG, ERROR_FILE_NOT_FOUND, ERROR_FILENAME_EXCED_RANGE},
      {EXDEV, ERROR_FILE_NOT_FOUND, ERROR_NOT_SAME_DEVICE},
      {ETXTBSY, ERROR_FILE_NOT_FOUND, ERROR_SHARING_VIOLATION},
      {EIO, ERROR_FILE_NOT_FOUND, ERROR_WRITE_FAULT},
      {EACCES, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED},
      {EPERM, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED},
      {EROFS, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED},
      {EEXIST, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED},
      {ENOTEMPTY, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED},
      {EOVERFLOW, ERROR_FILE_NOT_FOUND, ERROR_GEN_FAILURE},
      {ENXIO, ERROR_FILE_NOT_FOUND, ERROR_GEN_FAILURE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os2layer::ErrnoToRc(c.err, "DosTest", c.notFound), c.rc) << std::strerror(c.err);
  }
  // Only the two unknown ones were traced, each with its call and errno.
  std::vector<std::string> traced;
  for (const os2test::TraceLine& line : os2test::readTrace(root.tracePath()))
    if (line.call == "HostError") traced.push_back(line["call"] + " " + line["errno"] + " " + line["rc"]);
  // 31 is the rc the trace records for both, which matches their expected ERROR_GEN_FAILURE.
  EXPECT_EQ(traced, (std::vector<std::string>{"DosTest " + std::to_string(EOVERFLOW) + " 31",
                                             "DosTest " + std::to_string(ENXIO) + " 31"}));
}
