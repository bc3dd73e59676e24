#include "lxfiles.h"

#include <cstdint>

namespace os2test {

namespace {

constexpr size_t kHeaderAt = 0x80;  // where the MZ stub says the LX header is
constexpr size_t kHeaderSize = 0xB0;

void Put16(std::string& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2, '\0');
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

void AppendName(std::string& b, const std::string& name) {
  b.push_back(static_cast<char>(name.size()));
  b += name;
}

}  // namespace

std::string LxExecutable(const LxModule& m) {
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
  Put16(lx, 0x08, 2);                                  // 80386
  Put16(lx, 0x0A, 1);                                  // the platform
  Put32(lx, 0x10, m.library ? 0x00008300 : 0x00000300);  // library; window API
  Put32(lx, 0x28, 4096);                               // page size

  // Resident names: the module name (ordinal 0), then the end byte.
  std::string tables;
  size_t resident = kHeaderSize;
  AppendName(tables, m.moduleName);
  tables += std::string(2, '\0');  // its ordinal
  tables.push_back('\0');
  size_t entry = kHeaderSize + tables.size();
  tables.push_back('\0');  // no entries
  size_t imports = kHeaderSize + tables.size();
  for (const auto& name : m.imports) AppendName(tables, name);
  size_t procs = kHeaderSize + tables.size();
  tables.push_back('\0');
  Put32(lx, 0x58, static_cast<uint32_t>(resident));
  Put32(lx, 0x5C, static_cast<uint32_t>(entry));
  Put32(lx, 0x70, static_cast<uint32_t>(imports));
  Put32(lx, 0x74, static_cast<uint32_t>(m.imports.size()));
  Put32(lx, 0x78, static_cast<uint32_t>(procs));
  Put32(lx, 0x54, static_cast<uint32_t>(procs + 1 - resident));  // loader section size
  return b + lx + tables;
}

std::vector<PlatformFile> PlatformHelpFiles(char bootDrive) {
  std::string os2 = std::string(1, bootDrive) + ":\\OS2\\";
  return {
      {os2 + "VIEW.EXE", LxExecutable({"VIEW", {"DOSCALLS", "PMWIN", "HELPMGR"}, false})},
      {os2 + "VIEWDOC.EXE", LxExecutable({"VIEWDOC", {"DOSCALLS", "HELPMGR", "PMWIN"}, false})},
      {os2 + "DLL\\HELPMGR.DLL", LxExecutable({"HELPMGR", {"DOSCALLS", "PMWIN", "PMGPI"}, true})},
  };
}

}  // namespace os2test
