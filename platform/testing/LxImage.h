// Small LX images for the tests: an optional MZ stub, the LX header, the
// resident name table and the import module name table, with the positions
// of every name's characters so a test can say which bytes may change.
#ifndef LXIMAGE_H
#define LXIMAGE_H

#include <cstdint>
#include <string>
#include <vector>

struct TLxBytes {
  std::string bytes;
  size_t moduleNamePos = 0;              // first character of the module name
  std::vector<size_t> importNamePos;     // first character of each import

  // The bytes as they must be after `name` was written at `pos`.
  std::string with(size_t pos, const std::string& name) const {
    std::string b = bytes;
    b.replace(pos, name.size(), name);
    return b;
  }
};

struct TLxImage {
  bool mz = true;
  uint16_t mzRelocTable = 0x40;
  uint32_t headerPos = 0x80;  // ignored without the MZ stub (then 0)
  uint16_t os = 1;
  std::string moduleName = "SAMPLE";
  std::vector<std::string> imports = {"DOSCALLS", "HELPMGR", "PMWIN"};
  // Table offsets relative to the LX header; 0 puts each after the header.
  uint32_t residentTable = 0;
  uint32_t importTable = 0;
  int64_t importCount = -1;  // -1: the number of imports
  size_t minSize = 0;        // padded with zeros up to this size

  static void put16(std::string& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
  }
  static void put32(std::string& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
  }
  static void putName(std::string& b, size_t at, const std::string& name) {
    if (b.size() < at + 1 + name.size()) b.resize(at + 1 + name.size());
    b[at] = char(name.size());
    b.replace(at + 1, name.size(), name);
  }

  TLxBytes build() const {
    TLxBytes out;
    std::string& b = out.bytes;
    size_t lx = 0;
    if (mz) {
      b.assign(0x40, '\0');
      b[0] = 'M';
      b[1] = 'Z';
      put16(b, 0x18, mzRelocTable);
      put32(b, 0x3C, headerPos);
      lx = headerPos;
    }
    if (b.size() < lx + 0x78) b.resize(lx + 0x78);
    // Fields the renamer does not use are filled, so reading a wrong one shows.
    for (size_t i = lx; i < lx + 0x78; ++i) b[i] = char(0xA5);
    b[lx] = 'L';
    b[lx + 1] = 'X';
    put16(b, lx + 0x0A, os);
    uint32_t res = residentTable ? residentTable : 0x78;
    uint32_t imp = importTable ? importTable : uint32_t(res + 1 + moduleName.size() + 3);
    put32(b, lx + 0x58, res);
    put32(b, lx + 0x70, imp);
    put32(b, lx + 0x74, importCount < 0 ? uint32_t(imports.size()) : uint32_t(importCount));
    // Module name, its ordinal, the table's end byte.
    putName(b, lx + res, moduleName);
    put16(b, lx + res + 1 + moduleName.size(), 0);
    b.resize(std::max(b.size(), lx + res + 1 + moduleName.size() + 3), '\0');
    out.moduleNamePos = lx + res + 1;
    size_t at = lx + imp;
    for (const std::string& name : imports) {
      putName(b, at, name);
      out.importNamePos.push_back(at + 1);
      at += 1 + name.size();
    }
    if (b.size() < minSize) b.resize(minSize);
    return out;
  }
};

#endif
