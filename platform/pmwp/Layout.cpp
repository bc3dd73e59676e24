// A running system laid out as an installed platform: what a person's
// default system, the scripts and the tests start from, so that every
// install type of the installer finds the folders, files, desktop folders
// and association lists a real installation has.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "os2bytes.h"
#include "os2layer.h"
#include "pmwplayer.h"
#include "shapilayer.h"

namespace os2layer {

namespace {

constexpr size_t kHeaderAt = 0x80;  // where the MZ stub says the LX header is
constexpr size_t kHeaderSize = 0xB0;
// The viewer's program object: the first abstract object of the desktop.
constexpr HOBJECT kViewerObject = 0x20001;

void Put16(std::string& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2, '\0');
  os2bytes::ByteWriter(b.data(), b.size(), at).U16(static_cast<uint16_t>(v));
}

void Put32(std::string& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4, '\0');
  os2bytes::ByteWriter(b.data(), b.size(), at).U32(v);
}

void AppendName(std::string& b, const std::string& name) {
  b.push_back(static_cast<char>(name.size()));
  b += name;
}

// The entry of a folder whose name matches without regard to case (as the
// layer matches names), else the name as written.
std::string Child(const std::string& dir, const std::string& name) {
  std::string found = dir + "/" + name;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (::strcasecmp(e->d_name, name.c_str()) == 0) {
        found = dir + "/" + e->d_name;
        break;
      }
    ::closedir(d);
  }
  return found;
}

bool MakeDir(const std::string& path, std::string& error) {
  if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
  error = "\"" + path + "\" cannot be made (" + std::strerror(errno) + ")";
  return false;
}

// Writes a file that is not there yet: whole, under a temporary name, then
// linked into place, so a reader never sees half of it and a file that
// another process made meanwhile is kept.
bool MakeFile(const std::string& path, const std::string& bytes, std::string& error, bool* made = nullptr) {
  if (made) *made = false;
  if (::access(path.c_str(), F_OK) == 0) return true;
  std::string tmp = path + ".new-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool ok = fd >= 0;
  if (ok) {
    ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ::close(fd) == 0 && ok;
    bool linked = ok && ::link(tmp.c_str(), path.c_str()) == 0;
    if (made) *made = linked;
    ok = linked || (ok && errno == EEXIST);
  }
  int err = errno;
  if (fd >= 0) ::unlink(tmp.c_str());
  if (!ok) error = "\"" + path + "\" cannot be written (" + std::strerror(err) + ")";
  return ok;
}

}  // namespace

std::string LxExecutable(const std::string& moduleName, const std::vector<std::string>& imports, bool library) {
  std::string b(kHeaderAt, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put16(b, 0x02, kHeaderAt % 512);  // bytes in the last page
  Put16(b, 0x04, 1);                // pages
  Put16(b, 0x08, 4);                // header paragraphs
  Put16(b, 0x18, 0x40);             // relocation table: the new-format mark
  Put32(b, 0x3C, kHeaderAt);
  const char stub[] = "This program needs the platform.\r\n$";
  b.replace(0x40, sizeof stub - 1, stub);

  std::string lx(kHeaderSize, '\0');
  lx[0] = 'L';
  lx[1] = 'X';
  Put16(lx, 0x08, 2);                                    // 80386
  Put16(lx, 0x0A, 1);                                    // the platform
  Put32(lx, 0x10, library ? 0x00008300 : 0x00000300);  // library; window API
  Put32(lx, 0x28, 4096);                                 // page size

  // Resident names: the module name (ordinal 0), then the end byte.
  std::string tables;
  size_t resident = kHeaderSize;
  AppendName(tables, moduleName);
  tables += std::string(2, '\0');  // its ordinal
  tables.push_back('\0');
  size_t entry = kHeaderSize + tables.size();
  tables.push_back('\0');  // no entries
  size_t importsAt = kHeaderSize + tables.size();
  for (const auto& name : imports) AppendName(tables, name);
  size_t procs = kHeaderSize + tables.size();
  tables.push_back('\0');
  Put32(lx, 0x58, static_cast<uint32_t>(resident));
  Put32(lx, 0x5C, static_cast<uint32_t>(entry));
  Put32(lx, 0x70, static_cast<uint32_t>(importsAt));
  Put32(lx, 0x74, static_cast<uint32_t>(imports.size()));
  Put32(lx, 0x78, static_cast<uint32_t>(procs));
  Put32(lx, 0x54, static_cast<uint32_t>(procs + 1 - resident));  // loader section size
  return b + lx + tables;
}

std::vector<PlatformFile> PlatformHelpFiles(char bootDrive) {
  std::string os2 = std::string(1, bootDrive) + ":\\OS2\\";
  return {
      {os2 + "VIEW.EXE", LxExecutable("VIEW", {"DOSCALLS", "PMWIN", "HELPMGR"}, false)},
      {os2 + "VIEWDOC.EXE", LxExecutable("VIEWDOC", {"DOSCALLS", "HELPMGR", "PMWIN"}, false)},
      {os2 + "DLL\\HELPMGR.DLL", LxExecutable("HELPMGR", {"DOSCALLS", "PMWIN", "PMGPI"}, true)},
  };
}

Layout LayOutPlatform(const std::string& root, char bootDrive, std::string& error) {
  char boot = static_cast<char>(std::toupper(static_cast<unsigned char>(bootDrive)));
  std::string drives = Child(root, "drives");
  std::string drive = Child(drives, std::string(1, static_cast<char>(std::tolower(boot))));
  std::string config = Child(drive, "CONFIG.SYS");
  if (::access(config.c_str(), F_OK) == 0) return Layout::Existed;

  std::string os2 = Child(drive, "OS2");
  std::string dll = Child(os2, "DLL");
  for (const std::string& dir : {root, root + "/run", drives, drive, os2, dll, Child(os2, "HELP"),
                                 Child(os2, "BOOK"), Child(os2, "APPS")})
    if (!MakeDir(dir, error)) return Layout::Failed;

  std::string b(1, boot);
  for (const PlatformFile& f : PlatformHelpFiles(boot)) {
    std::string rest = f.path.substr(7);  // after "X:\OS2\"
    std::string host = rest.rfind("DLL\\", 0) == 0 ? Child(dll, rest.substr(4)) : Child(os2, rest);
    if (!MakeFile(host, f.bytes, error)) return Layout::Failed;
  }
  // The viewer as the desktop has it, the default program for help files.
  pmwplayer::DesktopObject viewer;
  viewer.handle = kViewerObject;
  viewer.cls = "WPProgram";
  viewer.title = "View";
  viewer.folder = 0x30002;  // <WP_TOOLS>
  viewer.setup = "PROGTYPE=PM;EXENAME=" + b + ":\\OS2\\VIEW.EXE;OBJECTID=" + kPlatformViewerId +
                 ";ASSOCFILTER=*.INF,*.HLP";
  if (!MakeFile(Child(os2, "WPOBJECTS.DAT"), pmwplayer::DesktopFile({viewer}), error)) return Layout::Failed;
  std::string list = std::to_string(kViewerObject) + std::string(1, '\0');
  if (!MakeFile(Child(os2, "OS2.INI"),
                pmshapilayer::ProfileBytes({{"PMWP_ASSOC_FILTER", {{"*.HLP", list}, {"*.INF", list}}}}), error))
    return Layout::Failed;
  // Last: CONFIG.SYS says the layout is whole.
  std::string text = "LIBPATH=" + b + ":\\OS2\\DLL\r\n" + "SET PATH=" + b + ":\\OS2;" + b + ":\\OS2\\APPS\r\n" +
                     "SET HELP=" + b + ":\\OS2\\HELP\r\n" + "SET BOOKSHELF=" + b + ":\\OS2\\BOOK\r\n";
  bool made = false;
  if (!MakeFile(config, text, error, &made)) return Layout::Failed;
  // Of processes laying out one root at once, the one that finished it says so.
  return made ? Layout::Made : Layout::Existed;
}

}  // namespace os2layer
