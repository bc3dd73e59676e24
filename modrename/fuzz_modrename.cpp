// Fuzz target: RenameModule over any bytes and any mode. Input: 4 bytes of
// mode (little-endian), 1 byte choosing the old and new names, then the file.
// Besides running clean under the sanitizers, every run must keep the file
// intact except for names it replaced: each write lands on the characters of
// a length-prefixed name that equalled the old name ignoring case, has that
// length, carries the new name, and leaves the length byte alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LABELFIX.h"
#include "MemoryModuleFile.h"

namespace {

struct TNames {
  const char* oldName;
  const char* newName;
};
const TNames kNames[] = {
    {"HELPMGR", "IBMHMGR"}, {"SAMPLE", "ELPMAS"}, {"A", "B"},  {"DOSCALLS", "DOSCALLZ"},
    {"", ""},               {"ab", "AB"},         {"X", "YY"}, {"hElPmGr", "IBMHMGR"},
};

bool SameIgnoringCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  static FILE* devNull = std::fopen("/dev/null", "w");
  const ULONG mode = ULONG(data[0]) | ULONG(data[1]) << 8 | ULONG(data[2]) << 16 | ULONG(data[3]) << 24;
  const TNames& names = kNames[data[4] % (sizeof kNames / sizeof kNames[0])];
  const std::string before(reinterpret_cast<const char*>(data + 5), size - 5);

  TMemoryModuleFile file(before);
  ULONG result = RenameModuleIn(file, "C:\\FUZZ.EXE", mode, names.oldName, names.newName, devNull);

  Check(result <= RenameWriteFailed, "result out of range");
  Check(!file.isOpen(), "file left open");
  const ULONG m = mode & 0xFF;
  Check(file.writes().empty() || m == ChangeModuleName || m == ChangeImportNames,
        "a mode that only reads wrote");
  Check(file.writes().size() <= 1 || m == ChangeImportNames, "mode 0 wrote more than once");

  std::string expected = before;
  for (const TMemoryModuleFile::TWrite& w : file.writes()) {
    Check(w.pos >= 1 && w.pos + w.bytes.size() <= before.size(), "write outside the file");
    Check(uint8_t(before[w.pos - 1]) == w.bytes.size(), "write length is not the name's length");
    Check(w.bytes == names.newName, "write is not the new name");
    Check(SameIgnoringCase(before.substr(w.pos, w.bytes.size()), names.oldName),
          "replaced name was not the old name");
    expected.replace(w.pos, w.bytes.size(), w.bytes);
  }
  Check(file.bytes() == expected, "bytes changed outside the replaced names");
  return 0;
}
