// Drives of the running system and the system queries answered from them:
// the drive table root/drives.ini (see README.md), DosQuerySysInfo,
// DosDevConfig, DosQueryFSInfo, DosQueryFSAttach, DosDevIOCtl, DosQueryDBCSEnv.
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cstring>

#include "doscalls.h"
#include "dosinternal.h"
#include "os2bytes.h"
#include "os2layer.h"

namespace os2layer::dos {

namespace {

// Casting to unsigned char keeps std::toupper defined for bytes above 0x7F.
char UpperLetter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Splits a table line into blank-separated words; "..." keeps blanks.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  // `any` marks a started word even when it has no characters, so "" yields an empty word; `D: cd
  // "label=MY DISC"` splits into D:, cd and label=MY DISC.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

std::optional<DriveKind> KindOf(const std::string& word) {
  // "none" is a known kind, so a table line can hide a letter whose folder exists, since
  // QueryDrive takes a table entry before looking for a folder.
  static const std::pair<const char*, DriveKind> kinds[] = {
      {"hard", DriveKind::Hard},         {"cd", DriveKind::CD},
      {"floppy", DriveKind::Floppy},     {"removable", DriveKind::Removable},
      {"network", DriveKind::Network},   {"none", DriveKind::None}};
  for (auto& [name, kind] : kinds)
    if (SameText(word, name)) return kind;
  return std::nullopt;
}

// One line of the table, when it names a drive of a known kind.
std::optional<DriveInfo> ParseEntry(const std::string& line) {
  auto w = Words(line);
  if (w.size() < 2 || w[0][0] == '#' || w[0][0] == ';') return std::nullopt;
  const std::string& l = w[0];
  // The letter may be written "C" or "C:", in either case; anything longer is rejected.
  if (!(l.size() == 1 || (l.size() == 2 && l[1] == ':'))) return std::nullopt;
  char letter = UpperLetter(l[0]);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  auto kind = KindOf(w[1]);
  if (!kind) return std::nullopt;
  DriveInfo d;
  d.letter = letter;
  d.kind = *kind;
  // Unknown keys are skipped, and "notready" counts whatever its value. Example: `c: hard
  // label=SYSTEMDISK01 serial=0x1F` gives C, Hard, label SYSTEMDISK0 (cut to 11 characters) and
  // serial 31, as strtoul with base 0 reads 0x as hex.
  for (size_t i = 2; i < w.size(); ++i) {
    const std::string& f = w[i];
    size_t eq = f.find('=');
    std::string key = f.substr(0, eq), value = eq == std::string::npos ? "" : f.substr(eq + 1);
    if (SameText(key, "label")) d.label = value.substr(0, 11);
    else if (SameText(key, "serial")) d.serial = static_cast<ULONG>(std::strtoul(value.c_str(), nullptr, 0));
    else if (SameText(key, "remote")) d.remote = value;
    else if (SameText(key, "notready")) d.notReady = true;
  }
  return d;
}

// The table's entry for a letter, if the table has one (the first line that
// names it with a known kind). Read once per process, at its first drive
// query, like the root's configuration: every path a program resolves asks
// for its drive.
std::optional<DriveInfo> TableEntry(char letter) {
  using Table = std::array<std::optional<DriveInfo>, 26>;
  // The lambda runs once, on the first call; a missing or unreadable drives.ini leaves all 26
  // slots empty, so every drive then comes from its folder.
  static const Table& table = *[] {
    auto* t = new Table;  // never destroyed: end routines of modules may still resolve paths
    std::string text;
    if (ReadHostFile(RootDir() + "/drives.ini", text)) {
      for (const std::string& line : Lines(text)) {
        auto d = ParseEntry(line);
        // Only the first valid line for a letter is kept; later lines naming it are ignored.
        if (d && !(*t)[d->letter - 'A']) (*t)[d->letter - 'A'] = d;
      }
    }
    return t;
  }();
  // QueryDrive, the only caller, has already checked the range, so the index is 0..25.
  return table[letter - 'A'];
}

}  // namespace

std::string DriveFolder(char letter) {
  letter = UpperLetter(letter);
  if (letter < 'A' || letter > 'Z') return "";
  // Inside a LookupScope, a cached "-" means looked up with no folder and "" means not looked up
  // yet; outside a scope known is nullptr and the search runs every time.
  std::string* known = ScopedDriveFolder(letter);
  if (known && !known->empty()) return *known == "-" ? "" : *known;
  std::string drives = RootDir() + "/drives";
  std::string folder;
  struct stat st {};
  // The lower-case letter is matched without regard to case, so drives/c and drives/C both serve
  // drive C, the exact lower-case name first.
  if (auto name = FindEntry(drives, std::string(1, static_cast<char>(std::tolower(letter))), &st)) {
    folder = drives + "/" + *name;
    // FindEntry fills st only for an exact name that is no symbolic link; otherwise st_nlink is 0
    // and stat follows the link. Anything that does not end in a folder gives no drive.
    if ((st.st_nlink == 0 && ::stat(folder.c_str(), &st) != 0) || !S_ISDIR(st.st_mode)) folder.clear();
  }
  if (known) *known = folder.empty() ? "-" : folder;
  return folder;
}

DriveInfo QueryDrive(char letter) {
  letter = UpperLetter(letter);
  if (letter < 'A' || letter > 'Z') return {};
  // Without a table entry a drive exists, as a hard disk, exactly when its folder does.
  if (auto d = TableEntry(letter)) return *d;
  DriveInfo d;
  d.letter = letter;
  if (!DriveFolder(letter).empty()) d.kind = DriveKind::Hard;
  return d;
}

ULONG LogicalDriveMap() {
  // Bit n stands for letter 'A' + n: drives A and C alone give 0x5.
  ULONG map = 0;
  for (char l = 'A'; l <= 'Z'; ++l)
    if (QueryDrive(l).kind != DriveKind::None) map |= 1u << (l - 'A');
  return map;
}

}  // namespace os2layer::dos

using namespace os2layer::dos;

namespace {

// Drive number 1 = A; 0 = the current drive.
APIRET DriveOfNumber(ULONG disknum, DriveInfo& d) {
  // Drive 0 is the current drive; cur starts at 0, so if the call leaves it unset the range check
  // below answers ERROR_INVALID_DRIVE.
  if (disknum == 0) {
    ULONG cur = 0, map = 0;
    DosQueryCurrentDisk(&cur, &map);
    disknum = cur;
  }
  if (disknum < 1 || disknum > 26) return ERROR_INVALID_DRIVE;
  d = QueryDrive(static_cast<char>('A' + disknum - 1));
  if (d.kind == DriveKind::None) return ERROR_INVALID_DRIVE;
  return NO_ERROR;
}

const char* FileSystemName(DriveKind k) {
  switch (k) {
    case DriveKind::Hard: return "HPFS";
    case DriveKind::CD: return "CDFS";
    case DriveKind::Network: return "LAN";
    default: return "FAT";
  }
}

// Letters of the CD-ROM drives: count and first unit (0 = A).
void CdDrives(USHORT& count, USHORT& first) {
  count = 0;
  first = 0;
  // Letters are scanned in order, so first is the lowest CD letter: CD drives E and G give count 2
  // and first 4.
  for (char l = 'A'; l <= 'Z'; ++l) {
    if (QueryDrive(l).kind != DriveKind::CD) continue;
    if (count++ == 0) first = static_cast<USHORT>(l - 'A');
  }
}

}  // namespace

namespace os2layer::dos {
bool CdRomDeviceExists() {
  USHORT count = 0, first = 0;
  CdDrives(count, first);
  return count > 0;
}
}  // namespace os2layer::dos

APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
  constexpr ULONG kLastItem = 26;
  // Items run from 1 to 26; a start of 0, a reversed range or one reaching past 26 is rejected
  // before the buffer size is checked.
  if (iStart == 0 || iStart > iLast || iLast > kLastItem || !pBuf) return ERROR_INVALID_PARAMETER;
  // One ULONG per item: items 1 to 5 need 5 ULONGs, and a smaller buffer gets nothing written.
  // Items without a case below read 0.
  if (cbBuf < (iLast - iStart + 1) * sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
  auto* out = static_cast<ULONG*>(pBuf);
  for (ULONG i = iStart; i <= iLast; ++i) {
    ULONG v = 0;
    switch (i) {
      case QSV_MAX_PATH_LENGTH: v = CCHMAXPATH; break;
      // Numbered from 1 = A, so a boot drive C reports 3.
      case QSV_BOOT_DRIVE: v = static_cast<ULONG>(os2layer::BootDrive() - 'A' + 1); break;
      case QSV_VERSION_MAJOR: v = 20; break;
      case QSV_VERSION_MINOR: v = 45; break;
      default: break;
    }
    out[i - iStart] = v;
  }
  return NO_ERROR;
}

APIRET APIENTRY DosDevConfig(PVOID pdevinfo, ULONG item) {
  if (!pdevinfo) return ERROR_INVALID_PARAMETER;
  BYTE v = 0;
  switch (item) {
    case DEVINFO_FLOPPY:
      for (char l = 'A'; l <= 'Z'; ++l)
        if (QueryDrive(l).kind == DriveKind::Floppy) ++v;
      break;
    case DEVINFO_PRINTER:
    case DEVINFO_RS232: break;
    case DEVINFO_COPROCESSOR: v = 1; break;
    default: return ERROR_INVALID_PARAMETER;
  }
  *static_cast<BYTE*>(pdevinfo) = v;
  return NO_ERROR;
}

APIRET APIENTRY DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) {
  DriveInfo d;
  // The drive is checked before the level, and a not-ready drive answers ERROR_NOT_READY before
  // the buffer is looked at.
  if (APIRET rc = DriveOfNumber(disknum, d)) return rc;
  if (infolevel != FSIL_VOLSER) return ERROR_INVALID_LEVEL;
  if (d.notReady) return ERROR_NOT_READY;
  static_assert(sizeof(FSINFO) == 17, "FSINFO is 17 bytes");
  if (!pBuf || cbBuf < sizeof(FSINFO)) return ERROR_BUFFER_OVERFLOW;
  FSINFO info{};
  info.ulVSN = d.serial;
  // ParseEntry cut the label to 11 bytes, and info was zeroed, so the bytes after the label stay
  // 0.
  info.vol.cch = static_cast<BYTE>(d.label.size());
  std::memcpy(info.vol.szVolLabel, d.label.data(), d.label.size());
  std::memcpy(pBuf, &info, sizeof info);
  return NO_ERROR;
}

APIRET APIENTRY DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel,
                                 PFSQBUFFER2 pfsqb, PULONG pcbBuffLength) {
  if (ulFSAInfoLevel != FSAIL_QUERYNAME) return ERROR_INVALID_LEVEL;
  if (!pszDeviceName || !pcbBuffLength) return ERROR_INVALID_PARAMETER;
  // Only a letter and a colon, such as "c:", is accepted; the reply carries the table's upper-case
  // letter.
  std::string name = pszDeviceName;
  if (name.size() != 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0])))
    return ERROR_INVALID_DRIVE;
  DriveInfo d = QueryDrive(name[0]);
  if (d.kind == DriveKind::None) return ERROR_INVALID_DRIVE;
  if (d.notReady) return ERROR_NOT_READY;
  name[0] = d.letter;
  std::string fsd = FileSystemName(d.kind);
  std::string data = d.kind == DriveKind::Network ? d.remote : "";
  // An 8-byte header of four USHORTs, then the drive name, the file-system name and, for a network
  // drive, the remote name, each with its NUL. For "c:" on a hard drive need is 8 + 2 + 1 + 4 + 1
  // = 16.
  size_t need = 8 + name.size() + 1 + fsd.size() + 1 + (data.empty() ? 0 : data.size() + 1);
  if (!pfsqb || *pcbBuffLength < need) return ERROR_BUFFER_OVERFLOW;
  auto* out = reinterpret_cast<BYTE*>(pfsqb);
  // The two name lengths leave out the NUL but the data length counts it; *pcbBuffLength is set
  // only on success, keeping the caller's value on overflow.
  USHORT head[4] = {static_cast<USHORT>(d.kind == DriveKind::Network ? FSAT_REMOTEDRV : FSAT_LOCALDRV),
                    static_cast<USHORT>(name.size()), static_cast<USHORT>(fsd.size()),
                    static_cast<USHORT>(data.empty() ? 0 : data.size() + 1)};
  std::memcpy(out, head, sizeof head);
  BYTE* p = out + 8;
  std::memcpy(p, name.c_str(), name.size() + 1);
  p += name.size() + 1;
  std::memcpy(p, fsd.c_str(), fsd.size() + 1);
  p += fsd.size() + 1;
  if (!data.empty()) std::memcpy(p, data.c_str(), data.size() + 1);
  *pcbBuffLength = static_cast<ULONG>(need);
  return NO_ERROR;
}

namespace {

// Category 8 function 0x63: the device parameters of a disk (a BIOS
// parameter block, cylinders, device type, attributes at offset 34).
APIRET DiskParameters(const BYTE* params, ULONG cbParams, BYTE* data, ULONG cbData) {
  if (!params || cbParams < 2) return ERROR_INVALID_PARAMETER;
  // params[1] is the unit, 0 for A, so 25 is Z.
  if (params[1] > 25) return ERROR_INVALID_DRIVE;
  DriveInfo d = QueryDrive(static_cast<char>('A' + params[1]));
  if (d.kind == DriveKind::None) return ERROR_INVALID_DRIVE;
  if (d.kind == DriveKind::Network) return ERROR_NOT_SUPPORTED;
  // The 36-byte block is zeroed first so fields not written below read 0, and the ByteWriter is
  // bounded to those 36 bytes.
  if (!data || cbData < 36) return ERROR_BUFFER_OVERFLOW;
  std::memset(data, 0, 36);
  auto at = [data](size_t off) { return os2bytes::ByteWriter(data, 36, off); };
  // Only hard drives count as fixed; CD, floppy and removable drives get the other values, CDs
  // differing only in 2048-byte sectors.
  bool fixed = d.kind == DriveKind::Hard;
  at(0).U16(d.kind == DriveKind::CD ? 2048 : 512);  // bytes per sector
  at(2).U8(fixed ? 8 : 1);                          // sectors per cluster
  at(3).U16(1);                                     // reserved sectors
  at(5).U8(2);                                      // FATs
  at(6).U16(224);                                   // root entries
  at(8).U16(fixed ? 0 : 2880);                      // sectors
  at(10).U8(fixed ? 0xF8 : 0xF0);                   // media descriptor
  at(31).U16(fixed ? 1024 : 80);                    // cylinders
  at(33).U8(fixed ? 5 : 7);                         // device type: fixed disk / other
  at(34).U16(fixed ? 0x0001 : 0x0002);              // non-removable / changeline
  return NO_ERROR;
}

}  // namespace

APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                            ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData,
                            ULONG cbDataLenMax, PULONG pcbDataLen) {
  // Handle -1 asks about a disk by the unit in the parameters rather than an open device; the
  // lengths used are reported only on success.
  if (hDevice == static_cast<HFILE>(-1)) {
    if (category != IOCTL_DISK || function != DSK_GETDEVICEPARAMS) return ERROR_INVALID_FUNCTION;
    APIRET rc = DiskParameters(static_cast<const BYTE*>(pParams), cbParmLenMax,
                               static_cast<BYTE*>(pData), cbDataLenMax);
    if (rc == NO_ERROR) {
      if (pcbParmLen) *pcbParmLen = 2;
      if (pcbDataLen) *pcbDataLen = 36;
    }
    return rc;
  }
  // Any other handle must be a device opened by name, and only the CD-ROM drive-letter query is
  // answered.
  auto kind = DeviceOfHandle(hDevice);
  if (!kind) return ERROR_INVALID_HANDLE;
  if (*kind != DeviceKind::CdRom || category != IOCTL_CDROMDISK2 ||
      function != CDROMDISK2_DRIVELETTERS)
    return ERROR_INVALID_FUNCTION;
  if (!pData || cbDataLenMax < 4) return ERROR_BUFFER_OVERFLOW;
  // Four bytes: the count of CD drives and the first one's unit (0 = A), both 0 when the table has
  // none.
  USHORT answer[2];
  CdDrives(answer[0], answer[1]);
  std::memcpy(pData, answer, sizeof answer);
  if (pcbDataLen) *pcbDataLen = 4;
  if (pcbParmLen) *pcbParmLen = 0;
  return NO_ERROR;
}

APIRET APIENTRY DosQueryDBCSEnv(ULONG cb, PCOUNTRYCODE pcc, PCHAR pBuf) {
  // No double-byte ranges: the list is only its terminating pair of zeros.
  if (!pBuf || cb < 2) return ERROR_BUFFER_OVERFLOW;
  std::memset(pBuf, 0, 2);
  return NO_ERROR;
}
