// The renamer's work over a TModuleFile: reads the MZ and LX headers and the
// two name tables, prints what it finds and writes only the characters of
// the names it replaces.
#include "LABELFIX.h"

#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "os2bytes.h"

namespace {

// The MZ header is read as 64 bytes; its relocation-table word at 0x18 must be 0x40, and the
// 32-bit word at 0x3C gives the file position of the LX header.
constexpr ULONG kMzHeaderSize = 64;
constexpr size_t kMzRelocTableField = 0x18;
constexpr size_t kMzNewHeaderField = 0x3C;
constexpr ULONG kMzRelocTableOffset = 0x40;

// The LX header is read as 0x78 bytes, of which only the OS word at 0x0A (which must be 1) and
// three 32-bit fields are used. Both table offsets are relative to the LX header's own position,
// not the file's start.
constexpr ULONG kLxHeaderSize = 0x78;
constexpr size_t kLxOsField = 0x0A;
constexpr size_t kLxResidentNameTableField = 0x58;
constexpr size_t kLxImportModuleTableField = 0x70;
constexpr size_t kLxImportModuleCountField = 0x74;
constexpr ULONG kOsOS2 = 1;

// A resident module name of length 0 or more than 8 is treated as a read failure.
constexpr BYTE kMaxModuleNameLength = 8;

// Each message is written with a trailing newline, and the format attribute lets the compiler
// check the arguments.
__attribute__((format(printf, 2, 3))) void Say(FILE* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(out, format, args);
  va_end(args);
  std::fputc('\n', out);
}

// ASCII letters only: the file's names are bytes, not text of any code page.
bool SameName(const char* fileName, size_t fileLength, const char* name) {
  // The length check comes first, so the loop never reads past the end of name; fileName is not
  // NUL-terminated.
  if (std::strlen(name) != fileLength) return false;
  for (size_t i = 0; i < fileLength; ++i) {
    char a = fileName[i], b = name[i];
    if (a >= 'a' && a <= 'z') a = char(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = char(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// Offsets in the file are 32-bit: a position beyond that cannot be reached,
// so it fails like a seek would (it must not wrap round to the file's start).
bool SeekTo(TModuleFile& file, uint64_t position) {
  // For example, headerPos 0xFFFFFF00 plus a table offset of 0x200 gives 0x100000100, which fails
  // here instead of being cut to 0x100.
  return position <= 0xFFFFFFFFu && file.Seek(ULONG(position));
}

// Every error after a successful open returns through here, so the file is closed on each of those
// paths.
ULONG ReportRenameError(ULONG result, PCSZ step, TModuleFile& file, FILE* out) {
  file.Close();
  Say(out, "Error: %s", step);
  return result;
}

ULONG Rename(TModuleFile& file, PCSZ path, ULONG mode, PCSZ oldName, PCSZ newName, FILE* out) {
  auto readFailed = [&](PCSZ step) { return ReportRenameError(RenameReadFailed, step, file, out); };
  auto writeFailed = [&](PCSZ step) { return ReportRenameError(RenameWriteFailed, step, file, out); };

  const size_t nameLength = std::strlen(oldName);
  // Names are replaced in place and the length byte is never written, so the new name must have
  // exactly the old name's length. Names equal apart from ASCII case are rejected. ListNames skips
  // these checks.
  if (mode == ChangeModuleName || mode == ChangeImportNames) {
    if (!*oldName || !*newName) return RenameBadName;
    if (std::strlen(newName) != nameLength) {
      Say(out, "Error: Length of new module name must be same as old");
      return RenameLengthMismatch;
    }
    if (SameName(oldName, nameLength, newName)) {
      Say(out, "Error: New module name same as old");
      return RenameBadName;
    }
  }

  if (!file.Open(path)) {
    Say(out, "Error: Unable to open file %s", path);
    return RenameOpenFailed;
  }

  // The LX header's bytes sit at their own offsets, signature included.
  BYTE lx[kLxHeaderSize];
  // For a file without an MZ header, headerPos stays 0. For an MZ file, the LX signature later
  // overwrites lx[0..1].
  if (!file.Read(lx, 2)) return readFailed("Reading signature");
  ULONG headerPos = 0;
  auto signature = [&lx](const char* sig) { return os2bytes::ByteReader(lx, 2).Matches(0, sig); };
  if (signature("MZ")) {
    // The bytes already read are put back so that field offsets match the header's own offsets.
    BYTE mz[kMzHeaderSize] = {'M', 'Z'};
    if (!file.Read(mz + 2, kMzHeaderSize - 2)) return readFailed("Reading MZ Header");
    // A field that does not lie wholly inside the header is an error.
    const os2bytes::ByteReader fields(mz, sizeof mz);
    // A U16 or U32 read fails when the field does not lie wholly inside the buffer.
    ULONG relocTable;
    if (!fields.U16(kMzRelocTableField, relocTable) || relocTable != kMzRelocTableOffset ||
        !fields.U32(kMzNewHeaderField, headerPos))
      return readFailed("DOS Module");
    if (!SeekTo(file, headerPos)) return readFailed("Seeking LX Header");
    if (!file.Read(lx, 2)) return readFailed("Reading LX signature");
  }
  if (!signature("LX")) return readFailed("Module format not recognised");
  if (!file.Read(lx + 2, kLxHeaderSize - 2)) return readFailed("Reading LX Header");

  const os2bytes::ByteReader fields(lx, sizeof lx);
  ULONG os, residentNameTable, importModuleTable, importModuleCount;
  if (!fields.U16(kLxOsField, os) || !fields.U32(kLxResidentNameTableField, residentNameTable) ||
      !fields.U32(kLxImportModuleTableField, importModuleTable) ||
      !fields.U32(kLxImportModuleCountField, importModuleCount))
    return readFailed("Reading LX Header");
  if (os != kOsOS2) return ReportRenameError(RenameNotOS2Module, "Not an OS/2 module", file, out);

  if (mode == ChangeModuleName) Say(out, "Change module name");
  if (mode == ChangeImportNames) Say(out, "Changing import names");
  if (mode == ListNames) Say(out, "Listing names");

  // 256 bytes hold any name whose length fits in one byte.
  char name[256];
  if (mode == ChangeModuleName || mode == ListNames) {
    // Summing in 64 bits lets SeekTo reject a position beyond 32 bits instead of wrapping it
    // round.
    const uint64_t namePos = uint64_t(headerPos) + residentNameTable;
    if (!SeekTo(file, namePos)) return readFailed("Seeking module name");
    BYTE length;
    if (!file.Read(&length, 1)) return readFailed("Reading module name");
    if (length == 0 || length > kMaxModuleNameLength)
      return readFailed("Current module name has invalid length!");
    if (!file.Read(name, length)) return readFailed("Reading module name");
    Say(out, "Module name: %.*s", int(length), name);

    if (mode == ChangeModuleName) {
      // Only the characters after the length byte are overwritten, starting at namePos + 1.
      if (!SameName(name, length, oldName))
        return ReportRenameError(RenameNameMismatch,
                                 "Specified old name does not match actual module name", file, out);
      // The names matched, so length is the new name's length too.
      if (!SeekTo(file, namePos + 1)) return writeFailed("Seeking module name");
      if (!file.Write(newName, length)) return writeFailed("Writing new module name");
      Say(out, "Done: Module name changed to %s", newName);
    }
  }

  if (mode == ChangeImportNames || mode == ListNames) {
    // entryPos tracks the length byte of the current entry, and each entry takes 1 + length bytes.
    // After a write, the seek to entryPos + 1 + length puts the file position back at the next
    // entry. For example, an entry at 0x500 of length 6 is written at 0x501, and the next entry
    // starts at 0x507.
    uint64_t entryPos = uint64_t(headerPos) + importModuleTable;
    if (!SeekTo(file, entryPos)) return readFailed("Seeking import module name table");
    ULONG changed = 0;
    for (ULONG entry = 0; entry < importModuleCount; ++entry) {
      BYTE length;
      if (!file.Read(&length, 1)) return readFailed("Reading import name");
      // A zero-length entry reads nothing and prints an empty name.
      if (length > 0 && !file.Read(name, length)) return readFailed("Reading import name");
      Say(out, "  Import: %.*s", int(length), name);
      // SameName requires equal lengths, so length here equals newName's length.
      if (mode == ChangeImportNames && SameName(name, length, oldName)) {
        Say(out, "    Found match, changing to %s", newName);
        if (!SeekTo(file, entryPos + 1)) return writeFailed("Seeking module name");
        if (!file.Write(newName, length)) return writeFailed("Writing new module name");
        if (!SeekTo(file, entryPos + 1 + length)) return writeFailed("Seeking next module name");
        ++changed;
      }
      entryPos += 1 + length;
    }
    if (mode == ListNames)
      Say(out, "Done: %u import names listed", unsigned(importModuleCount));
    else if (changed > 0)
      Say(out, "Done: %u import names changed", unsigned(changed));
    else
      Say(out, "No import of '%s' was found, no changes made", oldName);
  }

  file.Close();
  return RenameDone;
}

}  // namespace

// Only the low byte of the mode is used. The output is flushed before returning, whatever the
// result.
ULONG RenameModuleIn(TModuleFile& file, PCSZ pszFileName, ULONG ulMode, PCSZ pszOldName,
                     PCSZ pszNewName, FILE* out) {
  // Missing arguments count as empty strings.
  ULONG result = Rename(file, pszFileName ? pszFileName : "", ulMode & 0xFF,
                        pszOldName ? pszOldName : "", pszNewName ? pszNewName : "", out);
  std::fflush(out);
  return result;
}
