/*
 * Path, folder and drive helpers over the OS/2 Dos calls. Folder searches run through
 * ForEachEntry, and paths are joined with AddDirectorySeparator and checked with FolderExists.
 * QueryDriveKind asks the file system attachment first and falls back to disk and CD-ROM device
 * queries for local drives. Drive and volume queries switch hard-error pop-ups off, so a drive
 * without a medium answers with a code. Network names come from NETAPI32, loaded on first use and
 * kept, and help files are looked for along HELP, then BOOKSHELF, then the application folder.
 */
#include "FileUtilsUnit.h"

#include <cstddef>
#include <cstring>

#include "CharArrayHelpers.h"
#include "KelUtility.h"
#include "StringUtilsUnit.h"
#include "netapi32.h"
#include "os2bytes.h"

namespace {

constexpr ULONG kAnyEntry = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;
// Folders only: every attribute may be present, but the directory bit must be.
constexpr ULONG kFoldersOnly = MUST_HAVE_DIRECTORY | kAnyEntry;

// Hard-error pop-ups off for the lifetime of the guard, so that a drive
// without a medium answers with a code instead of a system window.
class HardErrorsOff {
 public:
  HardErrorsOff() { DosError(FERR_DISABLEHARDERR); }
  ~HardErrorsOff() { DosError(FERR_ENABLEHARDERR); }
  HardErrorsOff(const HardErrorsOff&) = delete;
  HardErrorsOff& operator=(const HardErrorsOff&) = delete;
};

// Calls onEntry for every entry the directory search returns.
template <typename F>
void ForEachEntry(const rtl::ShortString& pattern, ULONG attributes, F onEntry) {
  // HDIR_CREATE asks the system for a new search handle, which the call returns in dir.
  HDIR dir = HDIR_CREATE;
  FILEFINDBUF3 entry;
  std::memset(&entry, 0, sizeof entry);
  // One entry per call: entry holds a single FILEFINDBUF3.
  ULONG count = 1;
  if (DosFindFirst(pattern.c_str(), &dir, attributes, &entry, sizeof entry, &count, FIL_STANDARD) !=
      NO_ERROR)
    return;
  while (count > 0) {
    onEntry(entry);
    count = 1;
    // Any error ends the loop, including the normal end of the search.
    if (DosFindNext(dir, &entry, sizeof entry, &count) != NO_ERROR) break;
  }
  DosFindClose(dir);
}

// Whether the directory search finds anything for pattern.
bool AnyEntry(const rtl::ShortString& pattern, ULONG attributes) {
  bool found = false;
  ForEachEntry(pattern, attributes, [&](const FILEFINDBUF3&) { found = true; });
  return found;
}

bool IsUncStart(const rtl::ShortString& path) {
  return path.length() >= 2 && (path[0] == '\\' || path[0] == '/') &&
         (path[1] == '\\' || path[1] == '/');
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The network library, looked for once per process and never freed.
bool TriedLoading = false;
HMODULE hNetAPI32DLL = 0;
PFNNET32USEGETINFO Net32UseGetInfo = nullptr;

// CD-ROM device name; the "?" becomes the device's digit before each open.
char CDROMDeviceName[9] = "CD-ROM?$";

}  // namespace

rtl::ShortString AddDirectorySeparator(const rtl::ShortString& Path) {
  if (Path.empty()) return "\\";
  // at1 counts from 1, so this is the last character; only a backslash counts, so "C:\\x/" gets a
  // '\\' added.
  if (Path.at1(Path.length()) == '\\') return Path;
  return Path + '\\';
}

// Keeps a relative path relative: "" stays "" instead of becoming the root "\\".
rtl::ShortString AddDirectorySeparatorUnlessEmpty(const rtl::ShortString& Path) {
  if (Path.empty()) return Path;
  return AddDirectorySeparator(Path);
}

rtl::ShortString StripTrailingSeparator(const rtl::ShortString& Path) {
  // Removes every trailing backslash: "C:\\Data\\\\" gives "C:\\Data" and "\\" gives "".
  return StrTrimTrailingChars(Path, {'\\'});
}

void SplitPathVariable(const rtl::ShortString& VariableName, rtl::TStringList& List) {
  // Cleared first, so an unset variable leaves an empty list.
  List.Clear();
  PCSZ value = nullptr;
  if (DosScanEnv(VariableName.c_str(), &value) != NO_ERROR || value == nullptr) return;
  // The whole value: a folder list is often longer than 255 characters.
  AnsiStrExtractStrings(List, value, {';'}, '\0', true);
}

void ListFilesOnPathVariable(const rtl::ShortString& VariableName, const rtl::ShortString& Filter,
                             rtl::TStringList& Files) {
  rtl::TStringList folders;
  SplitPathVariable(VariableName, folders);
  // Each folder's files are added with their full paths, in the variable's folder order.
  for (const auto& folder : folders.Items()) ListFilesInFolder(folder, Filter, true, Files);
}

void ListFilesInFolder(const rtl::ShortString& Folder, const rtl::ShortString& Filter,
                       bool FullPaths, rtl::TStringList& Files) {
  rtl::TStringList masks;
  StrExtractStrings(masks, Filter, {';'}, '\0');
  // Directory entries are skipped below; a file that matches two masks is added once for each.
  const rtl::ShortString folder = AddDirectorySeparator(Folder);
  for (const auto& mask : masks.Items()) {
    ForEachEntry(folder + mask, kAnyEntry, [&](const FILEFINDBUF3& entry) {
      if (entry.attrFile & FILE_DIRECTORY) return;
      rtl::ShortString name = CharArrayToStr(entry.achName, sizeof entry.achName);
      Files.Add(FullPaths ? folder + name : name);
    });
  }
}

rtl::ShortString CreateFolderPath(const rtl::ShortString& Path) {
  TSetOfChars blanks;
  // Every control character and the blank count as blanks to trim from each part.
  for (int c = 0; c <= ' '; ++c) blanks.Include(static_cast<char>(c));

  rtl::TStringList parts;
  // Both separators split, and empty parts from doubled separators are dropped.
  StrExtractNonEmptyStrings(parts, Path, {'\\', '/'}, '\0');

  // A leading "\" means the root of the current drive and "\\server\share"
  // a network share: both stay at the front of the built path (the share is
  // never created), so the folders land where the path says.
  rtl::ShortString built;
  int first = 0;
  if (IsUncStart(Path)) {
    // At most server and share are kept; "\\\\srv\\share\\a" builds "\\\\srv\\share" and then
    // creates only "\\\\srv\\share\\a".
    first = parts.Count() < 2 ? parts.Count() : 2;
    built = "\\";
    for (int i = 0; i < first; ++i) built = built + "\\" + parts[i];
  } else if (!Path.empty() && IsSeparator(Path[0])) {
    // AddDirectorySeparatorUnlessEmpty leaves "\\" as it is, so the first part becomes "\\a".
    built = "\\";
  }

  for (int i = first; i < parts.Count(); ++i) {
    rtl::ShortString part = StrTrimChars(parts[i], blanks);
    if (part.length() == 1 && blanks.Contains(part[0])) part = "";
    // Parts that are blank after trimming add no level.
    if (part.empty()) continue;
    built = AddDirectorySeparatorUnlessEmpty(built) + part;
    if (!FolderExists(built)) {
      APIRET rc = DosCreateDir(built.c_str(), nullptr);
      // Folders already created on this path stay in place when a later level fails.
      if (rc != NO_ERROR) throw rtl::EInOutError("Cannot create folder " + built.str(), rc);
    }
  }
  return built;
}

bool FolderExists(const rtl::ShortString& Path) {
  rtl::ShortString path = StripTrailingSeparator(Path);
  // An empty path, or one made only of separators, counts as existing.
  if (path.empty()) return true;
  if (path.length() == 2 && path[1] == ':') {
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return false;
    ULONG current = 0, map = 0;
    if (DosQueryCurrentDisk(&current, &map) != NO_ERROR) return false;
    // Bit 0 of the map is drive A: "d:" becomes 'D' and tests bit 3.
    return (map >> (letter - 'A')) & 1u;
  }
  return AnyEntry(path, kFoldersOnly);
}

bool IsFileReadOnly(const rtl::ShortString& Path) {
  FILESTATUS3 status;
  std::memset(&status, 0, sizeof status);
  // A path that cannot be queried is reported as not read-only.
  if (DosQueryPathInfo(Path.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR)
    return false;
  return (status.attrFile & FILE_READONLY) != 0;
}

int DriveLetterToNumber(char Letter) {
  if (Letter >= 'A' && Letter <= 'Z') return Letter - 'A' + 1;
  if (Letter >= 'a' && Letter <= 'z') return Letter - 'a' + 1;
  return 0;
}

// 1 gives 'A' and 3 gives 'C'; no range is checked.
char DriveNumberToLetter(int Number) { return static_cast<char>(64 + Number); }

char QueryBootDriveLetter() {
  ULONG drive = 0;
  DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive);
  return DriveNumberToLetter(static_cast<int>(drive));
}

rtl::ShortString VolumeLabelOf(const FSINFO& Info) {
  // The stated length is capped at the array, and the copy also stops at the first NUL.
  int count = Info.vol.cch;
  if (count > static_cast<int>(sizeof Info.vol.szVolLabel))
    count = static_cast<int>(sizeof Info.vol.szVolLabel);
  rtl::ShortString label = CharArrayToStr(Info.vol.szVolLabel, static_cast<int16_t>(count));
  for (size_t i = 0; i < label.length(); ++i)
    if (label[i] >= 'A' && label[i] <= 'Z') label[i] = static_cast<char>(label[i] - 'A' + 'a');
  return label;
}

rtl::ShortString QueryVolumeLabel(char DriveLetter) {
  const rtl::ShortString failure = rtl::ShortString("Cannot read drive ") + DriveLetter + ":";
  int number = DriveLetterToNumber(DriveLetter);
  // Drive number 0 would mean the current drive: a character that is no
  // letter names no drive at all.
  if (number == 0) throw rtl::EInOutError(failure.str(), ERROR_INVALID_DRIVE);
  FSINFO info;
  std::memset(&info, 0, sizeof info);
  APIRET rc;
  {
    // The guard's scope ends before any throw, so pop-ups are back on when the error leaves.
    HardErrorsOff guard;
    rc = DosQueryFSInfo(static_cast<ULONG>(number), FSIL_VOLSER, &info, sizeof info);
  }
  if (rc != NO_ERROR) throw rtl::EInOutError(failure.str(), rc);
  return VolumeLabelOf(info);
}

bool IsFloppyDriveNumber(int Number) {
  BYTE count = 0;
  if (DosDevConfig(&count, DEVINFO_FLOPPY) != NO_ERROR) return false;
  // With one floppy, drive 1 (A) is one and drive 2 (B) is not.
  return Number >= 1 && Number <= count;
}

void QueryCDROMDrives(int& Count, int& FirstDrive) {
  Count = 0;
  FirstDrive = 0;
  // Both devices are tried; a later device that answers replaces the earlier result.
  for (char digit : {'1', '2'}) {
    // Index 6 is the "?" of the name, so the names opened are CD-ROM1$ and CD-ROM2$.
    CDROMDeviceName[6] = digit;
    HFILE device = 0;
    ULONG action = 0;
    if (DosOpen(CDROMDeviceName, &device, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_FLAGS_FAIL_ON_ERROR | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY,
                nullptr) != NO_ERROR)
      continue;
    // usCDRomCount, usFirstUnitNo (0 = A); zeroed so that a failed call
    // leaves nothing to read.
    USHORT data[2] = {0, 0};
    ULONG dataLength = sizeof data;
    if (DosDevIOCtl(device, IOCTL_CDROMDISK2, CDROMDISK2_DRIVELETTERS, nullptr, 0, nullptr, data,
                    sizeof data, &dataLength) == NO_ERROR) {
      Count = data[0];
      // The device counts from 0 for A; adding 1 gives drive numbers, so 3 (D) becomes 4.
      FirstDrive = data[1] + 1;
    }
    DosClose(device);
  }
}

TDriveKind QueryLocalDriveKind(int Number) {
  // The second byte is the unit counted from 0: drive 3 (C) asks for unit 2.
  BYTE parameters[2] = {0, static_cast<BYTE>(Number - 1)};
  ULONG parameterLength = sizeof parameters;
  BYTE data[36];
  std::memset(data, 0, sizeof data);
  ULONG dataLength = sizeof data;
  if (DosDevIOCtl(static_cast<HFILE>(-1), IOCTL_DISK, DSK_GETDEVICEPARAMS, parameters,
                  sizeof parameters, &parameterLength, data, sizeof data,
                  &dataLength) != NO_ERROR)
    return dtNone;  // nothing was read, so nothing can be told
  // The device attributes word of the parameter block.
  USHORT attributes = 0;
  os2bytes::ByteReader(data, sizeof data).U16(34, attributes);
  // Bit 0 set gives dtHard; otherwise the drive is a CD if it lies in the CD-ROM range, else
  // removable.
  if (attributes & 1) return dtHard;
  int count = 0, first = 0;
  QueryCDROMDrives(count, first);
  // With 2 CD-ROM drives starting at 4, drives 4 and 5 are CDs and 6 is not.
  if (count > 0 && first <= Number && Number < first + count) return dtCD;
  return dtRemovable;
}

TDriveKind QueryDriveKind(int Number) {
  RTL_ASSERT(Number >= 1 && Number <= 26);
  // A and B are told only by the floppy count, never by the attachment query.
  if (Number <= 2) return IsFloppyDriveNumber(Number) ? dtFloppy : dtNone;

  // Stays active through the local checks too, so no pop-up appears for any query below.
  HardErrorsOff guard;
  const char name[3] = {DriveNumberToLetter(Number), ':', '\0'};
  alignas(FSQBUFFER2) BYTE buffer[792];
  std::memset(buffer, 0, sizeof buffer);
  ULONG length = sizeof buffer;
  APIRET rc = DosQueryFSAttach(name, 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(buffer),
                               &length);
  // A drive without a medium is still local: its kind comes from the device parameters.
  if (rc == ERROR_NOT_READY) return QueryLocalDriveKind(Number);
  if (rc != NO_ERROR) return dtNone;
  USHORT type = 0;
  // iType is read at its offset in the returned buffer.
  os2bytes::ByteReader(buffer, sizeof buffer).U16(offsetof(FSQBUFFER2, iType), type);
  if (type == FSAT_LOCALDRV) return QueryLocalDriveKind(Number);
  if (type == FSAT_REMOTEDRV) return dtNetwork;
  return dtNone;
}

rtl::ShortString RemoteNameOfUseInfo(const BYTE* Buffer, ULONG BufferLength) {
  const os2bytes::ByteReader in(Buffer, BufferLength);
  ULONG offset = 0;
  // ui0_remote holds an offset counted from the start of Buffer; the fixed header must fit first.
  if (!in.Has(0, sizeof(USE_INFO_0)) || !in.U32(offsetof(USE_INFO_0, ui0_remote), offset)) return {};
  if (offset == 0 || offset >= BufferLength) return {};
  // The name must end inside the buffer.
  const BYTE* start = Buffer + offset;
  // Searches only up to the buffer's end: with 45 bytes and offset 44, a single byte is checked.
  const void* nul = std::memchr(start, '\0', BufferLength - offset);
  if (nul == nullptr) return {};
  return std::string_view(reinterpret_cast<const char*>(start),
                          static_cast<const BYTE*>(nul) - start);
}

rtl::ShortString QueryNetworkDrivePath(int Number) {
  if (!TriedLoading) {
    // Set before the attempt, so a failed load is not tried again.
    TriedLoading = true;
    char failedModule[256] = {};
    if (DosLoadModule(failedModule, sizeof failedModule, "NETAPI32", &hNetAPI32DLL) == NO_ERROR) {
      PFN entry = nullptr;
      // The entry is found by ordinal, so no name is passed.
      if (DosQueryProcAddr(hNetAPI32DLL, NET32_USEGETINFO_ORDINAL, nullptr, &entry) == NO_ERROR &&
          entry != nullptr)
        Net32UseGetInfo = reinterpret_cast<PFNNET32USEGETINFO>(reinterpret_cast<void (*)()>(entry));
    }
  }
  if (Net32UseGetInfo == nullptr) return {};
  const char useName[3] = {DriveNumberToLetter(Number), ':', '\0'};
  BYTE buffer[45];
  std::memset(buffer, 0, sizeof buffer);
  ULONG totalAvailable = 0;
  ULONG rc = Net32UseGetInfo(nullptr, useName, 0, buffer, sizeof buffer, &totalAvailable);
  // Only the low 16 bits hold the result code.
  if ((rc & 0xFFFF) != NERR_Success) return {};
  // Any failure gives an empty name, which callers show as no remote path.
  return RemoteNameOfUseInfo(buffer, sizeof buffer);
}

namespace {

// The search along one variable's folders, the current folder first when
// asked: NO_ERROR with the found name, ERROR_FILE_NOT_FOUND when every
// folder missed it, ERROR_ENVVAR_NOT_FOUND when the variable is not set
// (then nothing was looked at), or another error.
APIRET SearchVariable(const char* aPathEnvVar, const rtl::ShortString& aFilename,
                      bool aCurrentFolderFirst, rtl::ShortString& aResultFilename) {
  aResultFilename = "";
  char buffer[256] = {};
  // SEARCH_ENVIRONMENT makes the call read the folder list from the named variable.
  const ULONG flags =
      (aCurrentFolderFirst ? SEARCH_CUR_DIRECTORY : 0) | SEARCH_ENVIRONMENT | SEARCH_IGNORENETERRS;
  APIRET rc = DosSearchPath(flags, aPathEnvVar, aFilename.c_str(), reinterpret_cast<PBYTE>(buffer),
                            sizeof buffer);
  // Filled only on success, so the result stays empty on any error.
  if (rc == NO_ERROR) aResultFilename = CharArrayToStr(buffer, sizeof buffer);
  return rc;
}

}  // namespace

bool SearchPath(const rtl::ShortString& aPathEnvVar, const rtl::ShortString& aFilename,
                rtl::ShortString& aResultFilename) {
  // The current folder is always searched before the variable's folders.
  return SearchVariable(aPathEnvVar.c_str(), aFilename, true, aResultFilename) == NO_ERROR;
}

bool SearchHelpPaths(const rtl::ShortString& aFilename, rtl::ShortString& aResultFilename,
                     bool anIncludeAppDir, bool aCurrentFolderFirst) {
  // The BOOKSHELF search looks at the current folder only when the HELP
  // search did not already miss the name there (HELP not set searches
  // nothing).
  APIRET rc = SearchVariable("HELP", aFilename, aCurrentFolderFirst, aResultFilename);
  if (rc != NO_ERROR)
    rc = SearchVariable("BOOKSHELF", aFilename, aCurrentFolderFirst && rc != ERROR_FILE_NOT_FOUND,
                        aResultFilename);
  bool found = rc == NO_ERROR;
  if (!found && anIncludeAppDir) {
    // The fallback is checked directly, and on a miss the result is cleared again.
    aResultFilename = AddDirectorySeparator(GetApplicationDir()) + aFilename;
    found = AnyEntry(aResultFilename, kAnyEntry);
    if (!found) aResultFilename = "";
  }
  return found;
}

rtl::ShortString FindDefaultLanguageHelpFile(const rtl::ShortString& anApplicationName,
                                             const rtl::ShortString& aLanguage) {
  // An empty language means EN_US; "FR" has no minor part, so the first search is skipped.
  rtl::ShortString tmpLanguage = aLanguage.empty() ? rtl::ShortString("EN_US") : aLanguage;
  rtl::TStringList tmpLanguageParts;
  StrExtractStrings(tmpLanguageParts, tmpLanguage, {'_'}, '\0');
  rtl::ShortString tmpMajorLanguage = tmpLanguageParts.Count() > 0 ? tmpLanguageParts[0] : "";
  rtl::ShortString tmpMinorLanguage = tmpLanguageParts.Count() > 1 ? tmpLanguageParts[1] : "";

  rtl::ShortString result;
  // For "kel" and "DE_CH" the searches are kel_DE_CH.hlp, kel_DE.hlp and then kel.hlp, each along
  // HELP, BOOKSHELF and the application folder.
  if (!tmpMinorLanguage.empty() &&
      SearchHelpPaths(anApplicationName + "_" + tmpMajorLanguage + "_" + tmpMinorLanguage + ".hlp",
                      result, true))
    return result;
  if (SearchHelpPaths(anApplicationName + "_" + tmpMajorLanguage + ".hlp", result, true))
    return result;
  if (SearchHelpPaths(anApplicationName + ".hlp", result, true)) return result;
  return {};
}
