// The renamer over images built here, held in memory: what it prints, what it
// returns, and that only the expected name characters change in the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "LABELFIX.h"
#include "LxImage.h"
#include "MemoryModuleFile.h"

namespace {

// The outcome of one call: the result, everything printed, the file's bytes afterwards, and
// whether the renamer left the file open.
struct TRun {
  ULONG result;
  std::string out;
  std::string after;
  bool leftOpen;
};

// Output goes to an in-memory stream; text and size are only reliable after fclose, so the stream
// is closed before they are copied, and the buffer is freed afterwards. Taking the file by
// reference lets a test run several calls on one file and see earlier writes.
TRun Rename(TMemoryModuleFile& file, ULONG mode, const char* oldName, const char* newName) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  ULONG result = RenameModuleIn(file, "C:\\OS2\\TEST.EXE", mode, oldName, newName, out);
  std::fclose(out);
  TRun run{result, std::string(text, size), file.bytes(), file.isOpen()};
  std::free(text);
  return run;
}

// A fresh memory file per call, so nothing carries over between calls.
TRun Rename(const std::string& bytes, ULONG mode, const char* oldName, const char* newName) {
  TMemoryModuleFile file(bytes);
  return Rename(file, mode, oldName, newName);
}

// The same default image without its MZ stub; the write-failure test counts seeks on this layout.
TLxImage NoMz() {
  TLxImage image;
  image.mz = false;
  return image;
}

// The default image is module SAMPLE importing DOSCALLS, HELPMGR and PMWIN; listing must print
// them in table order and write nothing.
TEST(RenameModule, ListsModuleNameAndImportsWithoutChangingTheFile) {
  TLxBytes lx = TLxImage{}.build();
  TRun run = Rename(lx.bytes, ListNames, nullptr, nullptr);
  EXPECT_EQ(run.result, ULONG(RenameDone));
  EXPECT_EQ(run.out,
            "Listing names\n"
            "Module name: SAMPLE\n"
            "  Import: DOSCALLS\n"
            "  Import: HELPMGR\n"
            "  Import: PMWIN\n"
            "Done: 3 import names listed\n");
  EXPECT_EQ(run.after, lx.bytes);
  EXPECT_FALSE(run.leftOpen);
}

// Empty names are accepted in list mode, unlike the "empty new name" error case in mode 1. An
// empty import entry still prints its line with nothing after the colon and still counts, so the
// total is 2.
TEST(RenameModule, ListsAnEmptyImportEntryAndAnEmptyTable) {
  TLxImage image;
  image.imports = {"", "NLS"};
  EXPECT_EQ(Rename(image.build().bytes, ListNames, "", "").out,
            "Listing names\nModule name: SAMPLE\n  Import: \n  Import: NLS\n"
            "Done: 2 import names listed\n");
  image.imports = {};
  EXPECT_EQ(Rename(image.build().bytes, ListNames, "", "").out,
            "Listing names\nModule name: SAMPLE\nDone: 0 import names listed\n");
}

// Mode 1: which import entries change, on images laid out in different ways.
struct TImportCase {
  const char* label;
  TLxImage image;
  ULONG mode;
  const char* oldName;
  // Every case's new name is IBMHMGR, so each of these entries gets exactly 7 characters replaced.
  std::vector<size_t> changed;  // indexes of the imports that must change
  // Must appear as a whole line after the first one.
  const char* lastLine;
};

TLxImage WithImports(TLxImage image, std::vector<std::string> imports) {
  image.imports = std::move(imports);
  return image;
}

// Each offset below has non-zero bits above its low 16, so the names are only found if all 32 bits
// of each offset are used.
TLxImage FarTables() {
  // Every offset has non-zero upper bytes: the LX header beyond 64 KiB, the
  // tables more than 64 KiB behind it.
  TLxImage image;
  image.headerPos = 0x00010040;
  image.residentTable = 0x00010000;
  image.importTable = 0x00020010;
  return image;
}

// "only mode's low byte counts": 0x12345601 & 0xFF is 1, ChangeImportNames. "mixed case": file
// HelpMgr matches argument helpMGR. "imported twice": entries 0 and 2 change, PMWIN between them
// stays. Names that merely start like HELPMGR, or an entry already changed, change nothing and
// still give RenameDone.
const TImportCase kImportCases[] = {
    {"MZ stub", TLxImage{}, ChangeImportNames, "HELPMGR", {1}, "Done: 1 import names changed"},
    {"no MZ stub", NoMz(), ChangeImportNames, "HELPMGR", {1}, "Done: 1 import names changed"},
    {"far tables", FarTables(), ChangeImportNames, "HELPMGR", {1}, "Done: 1 import names changed"},
    {"mixed case in file and argument", WithImports({}, {"DOSCALLS", "HelpMgr"}), ChangeImportNames,
     "helpMGR", {1}, "Done: 1 import names changed"},
    {"imported twice", WithImports({}, {"HELPMGR", "PMWIN", "helpmgr"}), ChangeImportNames,
     "HELPMGR", {0, 2}, "Done: 2 import names changed"},
    {"only mode's low byte counts", TLxImage{}, 0x12345601, "HELPMGR", {1},
     "Done: 1 import names changed"},
    {"names that only start like the old one", WithImports({}, {"HELPMGRS", "HELPMG", "XHELPMGR"}),
     ChangeImportNames, "HELPMGR", {}, "No import of 'HELPMGR' was found, no changes made"},
    {"already changed", WithImports({}, {"DOSCALLS", "IBMHMGR"}), ChangeImportNames, "HELPMGR", {},
     "No import of 'HELPMGR' was found, no changes made"},
};

TEST(RenameModule, ChangesOnlyTheCharactersOfMatchingImports) {
  for (const TImportCase& c : kImportCases) {
    SCOPED_TRACE(c.label);
    TLxBytes lx = c.image.build();
    std::string expected = lx.bytes;
    // Expected bytes: the original with IBMHMGR over each matching entry's characters and nothing
    // else.
    for (size_t i : c.changed) expected.replace(lx.importNamePos[i], 7, "IBMHMGR");

    TRun run = Rename(lx.bytes, c.mode, c.oldName, "IBMHMGR");
    EXPECT_EQ(run.result, ULONG(RenameDone));
    EXPECT_EQ(run.after, expected);
    EXPECT_FALSE(run.leftOpen);
    // rfind from position 0 tests that the output starts with the mode's heading.
    EXPECT_EQ(run.out.rfind("Changing import names\n", 0), 0u) << run.out;
    // The leading newline keeps the last line from matching in the middle of another line.
    EXPECT_NE(run.out.find(std::string("\n") + c.lastLine + "\n"), std::string::npos) << run.out;
    size_t found = 0;
    // Advancing p past each hit keeps the same line from being counted twice.
    for (size_t p = 0; (p = run.out.find("    Found match, changing to IBMHMGR\n", p)) != std::string::npos; ++p)
      ++found;
    EXPECT_EQ(found, c.changed.size()) << run.out;
  }
}

// One file is reused, so the second call reads the first call's result: the entry now reads
// IBMHMGR, nothing matches, and the bytes stay as the first call left them.
TEST(RenameModule, RepointingImportsPrintsEachEntryAndIsSafeToRepeat) {
  TMemoryModuleFile file(TLxImage{}.build().bytes);
  TRun first = Rename(file, ChangeImportNames, "HELPMGR", "IBMHMGR");
  EXPECT_EQ(first.out,
            "Changing import names\n"
            "  Import: DOSCALLS\n"
            "  Import: HELPMGR\n"
            "    Found match, changing to IBMHMGR\n"
            "  Import: PMWIN\n"
            "Done: 1 import names changed\n");
  TRun again = Rename(file, ChangeImportNames, "HELPMGR", "IBMHMGR");
  EXPECT_EQ(again.result, ULONG(RenameDone));
  EXPECT_EQ(again.after, first.after);
  EXPECT_EQ(again.out,
            "Changing import names\n"
            "  Import: DOSCALLS\n"
            "  Import: IBMHMGR\n"
            "  Import: PMWIN\n"
            "No import of 'HELPMGR' was found, no changes made\n");
}

// Mode 0x100 has low byte 0, so it is ChangeModuleName. The lowercase argument matches the
// uppercase name in the file, and the printed name is the file's spelling.
TEST(RenameModule, ChangesTheModuleNameIgnoringCase) {
  struct {
    const char* label;
    TLxImage image;
    ULONG mode;
  } cases[] = {{"MZ stub", TLxImage{}, ChangeModuleName},
               {"no MZ stub", NoMz(), ChangeModuleName},
               {"far tables", FarTables(), ChangeModuleName},
               {"mode 0x100", TLxImage{}, 0x100}};
  // Not const: each case's image gets its module name set before it is built.
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.image.moduleName = "HELPMGR";
    TLxBytes lx = c.image.build();
    TRun run = Rename(lx.bytes, c.mode, "helpmgr", "IBMHMGR");
    EXPECT_EQ(run.result, ULONG(RenameDone));
    EXPECT_EQ(run.after, lx.with(lx.moduleNamePos, "IBMHMGR"));
    EXPECT_EQ(run.out,
              "Change module name\n"
              "Module name: HELPMGR\n"
              "Done: Module name changed to IBMHMGR\n");
    EXPECT_FALSE(run.leftOpen);
  }
}

// Mode 3 opens and checks the file exactly once, prints nothing and returns RenameDone. Mode 0xFF
// on a file starting with NE still fails the format check and prints that error.
TEST(RenameModule, OtherModesOnlyCheckTheFile) {
  TLxBytes lx = TLxImage{}.build();
  TMemoryModuleFile file(lx.bytes);
  TRun valid = Rename(file, 3, nullptr, nullptr);
  EXPECT_EQ(valid.result, ULONG(RenameDone));
  EXPECT_EQ(valid.out, "");
  EXPECT_EQ(file.opens(), 1);
  EXPECT_FALSE(valid.leftOpen);
  EXPECT_EQ(valid.after, lx.bytes);

  TRun notLx = Rename(std::string("NE") + std::string(200, '\0'), 0xFF, nullptr, nullptr);
  EXPECT_EQ(notLx.result, ULONG(RenameReadFailed));
  EXPECT_EQ(notLx.out, "Error: Module format not recognised\n");
}

// Every failure: its result, its one "Error: " line, the file untouched and closed.
struct TErrorCase {
  const char* label;
  // Built when the loop runs, so each case starts from fresh bytes.
  std::function<std::string()> bytes;
  ULONG mode;
  const char* oldName;
  const char* newName;
  ULONG result;
  const char* error;  // the last line printed; nullptr: nothing printed
  // Makes the memory file's Open fail.
  bool missing = false;
};

// The default image with one field changed by the caller, then built.
std::string Image(std::function<void(TLxImage&)> change) {
  TLxImage image;
  change(image);
  return image.build().bytes;
}

// The default image with bytes overwritten from offset at; the length stays the same. The cases
// patch 0x3C (the new-header offset), 0x80 (where this image's LX header starts) and fields
// counted from 0x80.
std::string Patched(size_t at, std::string bytes) {
  std::string b = TLxImage{}.build().bytes;
  b.replace(at, bytes.size(), bytes);
  return b;
}

// A prefix of the default image. Cut(0x3F) is one byte short of a 0x40-byte MZ header; Cut(0x80 +
// 0x77) leaves 0x77 bytes after the LX header's start, which the header read rejects.
std::string Cut(size_t size) { return TLxImage{}.build().bytes.substr(0, size); }

// Two offsets show the seek limit. Patching 0x3C with 80 00 00 80 gives 0x80000080, above
// 0x7FFFFFFF, so the seek fails. Patching 00 00 01 00 gives 0x00010080: the seek succeeds and the
// read there comes up short. Name lengths 0 and 9 both give the invalid-length error.
const TErrorCase kErrorCases[] = {
    {"empty new name", [] { return Cut(1000); }, ChangeImportNames, "HELPMGR", "", RenameBadName,
     nullptr},
    {"empty old name", [] { return Cut(1000); }, ChangeModuleName, nullptr, "IBMHMGR", RenameBadName,
     nullptr},
    {"lengths differ", [] { return Cut(1000); }, ChangeImportNames, "HELPMGR", "IBMHELPR",
     RenameLengthMismatch, "Error: Length of new module name must be same as old"},
    {"same ignoring case", [] { return Cut(1000); }, ChangeModuleName, "HELPMGR", "HelpMgr",
     RenameBadName, "Error: New module name same as old"},
    {"cannot open", [] { return Cut(1000); }, ListNames, nullptr, nullptr, RenameOpenFailed,
     "Error: Unable to open file C:\\OS2\\TEST.EXE", true},
    {"empty file", [] { return std::string(); }, ListNames, nullptr, nullptr, RenameReadFailed,
     "Error: Reading signature"},
    {"one byte", [] { return std::string("M"); }, ListNames, nullptr, nullptr, RenameReadFailed,
     "Error: Reading signature"},
    {"short MZ header", [] { return Cut(0x3F); }, ListNames, nullptr, nullptr, RenameReadFailed,
     "Error: Reading MZ Header"},
    {"DOS program", [] { return Image([](TLxImage& i) { i.mzRelocTable = 0x1C; }); }, ListNames,
     nullptr, nullptr, RenameReadFailed, "Error: DOS Module"},
    {"relocation offset with upper byte set",
     [] { return Image([](TLxImage& i) { i.mzRelocTable = 0x0140; }); }, ListNames, nullptr, nullptr,
     RenameReadFailed, "Error: DOS Module"},
    {"new header beyond 2 GiB", [] { return Patched(0x3C, std::string("\x80\x00\x00\x80", 4)); },
     ListNames, nullptr, nullptr, RenameReadFailed, "Error: Seeking LX Header"},
    {"new header past the end",
     [] { return Patched(0x3C, std::string("\x80\x00\x01\x00", 4)); }, ListNames, nullptr, nullptr,
     RenameReadFailed, "Error: Reading LX signature"},
    {"NE header", [] { return Patched(0x80, "NE"); }, ListNames, nullptr, nullptr, RenameReadFailed,
     "Error: Module format not recognised"},
    {"neither MZ nor LX", [] { return std::string("\x7F" "ELF") + std::string(300, '\0'); }, 3,
     nullptr, nullptr, RenameReadFailed, "Error: Module format not recognised"},
    {"short LX header", [] { return Cut(0x80 + 0x77); }, ListNames, nullptr, nullptr,
     RenameReadFailed, "Error: Reading LX Header"},
    {"other system", [] { return Image([](TLxImage& i) { i.os = 2; }); }, ListNames, nullptr,
     nullptr, RenameNotOS2Module, "Error: Not an OS/2 module"},
    {"system field with upper byte set", [] { return Image([](TLxImage& i) { i.os = 0x0101; }); },
     ChangeImportNames, "HELPMGR", "IBMHMGR", RenameNotOS2Module, "Error: Not an OS/2 module"},
    {"resident table beyond 4 GiB",
     [] { return Patched(0x80 + 0x58, std::string("\xF0\xFF\xFF\xFF", 4)); },
     ListNames, nullptr, nullptr, RenameReadFailed, "Error: Seeking module name"},
    {"resident table past the end", [] { return Patched(0x80 + 0x58, std::string("\x00\x00\x10\x00", 4)); },
     ChangeModuleName, "SAMPLE", "ELPMAS", RenameReadFailed, "Error: Reading module name"},
    {"module name cut short", [] { return Cut(0x80 + 0x78 + 4); }, ListNames, nullptr, nullptr,
     RenameReadFailed, "Error: Reading module name"},
    {"empty module name", [] { return Patched(0x80 + 0x78, std::string(1, '\0')); }, ListNames,
     nullptr, nullptr, RenameReadFailed, "Error: Current module name has invalid length!"},
    {"module name of 9", [] { return Image([](TLxImage& i) { i.moduleName = "NINECHARS"; }); },
     ChangeModuleName, "NINECHARS", "SRAHCENIN", RenameReadFailed,
     "Error: Current module name has invalid length!"},
    {"other module name", [] { return Cut(1000); }, ChangeModuleName, "SAMPLF", "ELPMAS",
     RenameNameMismatch, "Error: Specified old name does not match actual module name"},
    {"module name that only starts like the old one", [] { return Cut(1000); }, ChangeModuleName,
     "SAMPL", "XAMPL", RenameNameMismatch,
     "Error: Specified old name does not match actual module name"},
    {"import table beyond 4 GiB",
     [] { return Image([](TLxImage& i) { i.importTable = 0xFFFFFF90; i.imports = {}; }); },
     ChangeImportNames, "HELPMGR", "IBMHMGR", RenameReadFailed,
     "Error: Seeking import module name table"},
    {"import table beyond 2 GiB",
     [] { return Image([](TLxImage& i) { i.importTable = 0x80000000; i.imports = {}; }); },
     ListNames, nullptr, nullptr, RenameReadFailed, "Error: Seeking import module name table"},
    {"more imports counted than present",
     [] { return Image([](TLxImage& i) { i.importCount = 0x01000003; }); }, ListNames, nullptr,
     nullptr, RenameReadFailed, "Error: Reading import name"},
    {"import name cut short", [] { return Cut(TLxImage{}.build().bytes.size() - 2); },
     ChangeImportNames, "PMWIN", "PMWIX", RenameReadFailed, "Error: Reading import name"},
};

// For every failure the file must be unchanged, never written and closed.
TEST(RenameModule, FailuresReportTheirStepAndLeaveTheFileAlone) {
  for (const TErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.label);
    const std::string before = c.bytes();
    TMemoryModuleFile file(before);
    file.missing = c.missing;
    TRun run = Rename(file, c.mode, c.oldName, c.newName);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.after, before);
    EXPECT_TRUE(file.writes().empty());
    EXPECT_FALSE(run.leftOpen);
    // Name checks fail before opening: the file is never opened and nothing is printed.
    if (!c.error) {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(file.opens(), 0);
      continue;
    }
    const std::string last = std::string(c.error) + "\n";
    ASSERT_GE(run.out.size(), last.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last) << run.out;
    // The first "Error: " is on the final line, so only one error line is printed and earlier
    // progress lines contain none.
    EXPECT_EQ(run.out.find("Error: "), run.out.size() - last.size()) << "one error line: " << run.out;
  }
}

// Failures while writing: result 7, and what was written before stays written.
TEST(RenameModule, WriteFailuresKeepWhatWasAlreadyChanged) {
  // Two HELPMGR entries with PMWIN between them, and no MZ stub, so the seek count starts at the
  // import table.
  TLxImage twice = NoMz();
  twice.imports = {"HELPMGR", "PMWIN", "HELPMGR"};
  TLxBytes lx = twice.build();
  // The bytes once only the first entry has been replaced.
  const std::string first = lx.with(lx.importNamePos[0], "IBMHMGR");
  // Seeks without the MZ stub: 0 the import table; per match: to the name,
  // then past it.
  struct {
    const char* label;
    int failSeek, failWrite;
    const char* error;
    std::string after;
  } cases[] = {
      {"seek to first name", 1, -1, "Error: Seeking module name", lx.bytes},
      {"first write", -1, 0, "Error: Writing new module name", lx.bytes},
      {"seek past first name", 2, -1, "Error: Seeking next module name", first},
      {"seek to second name", 3, -1, "Error: Seeking module name", first},
      {"second write", -1, 1, "Error: Writing new module name", first},
  };
  // A failure at seek 1 or write 0 leaves the file as it was. Seek 2, seek 3 or write 1 fail after
  // the first name was written, and that change remains. The error text says "module name" even
  // for imports.
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    TMemoryModuleFile file(lx.bytes);
    file.failSeek = c.failSeek;
    file.failWrite = c.failWrite;
    TRun run = Rename(file, ChangeImportNames, "HELPMGR", "IBMHMGR");
    EXPECT_EQ(run.result, ULONG(RenameWriteFailed));
    EXPECT_EQ(run.after, c.after);
    EXPECT_FALSE(run.leftOpen);
    // The error must directly follow a "Found match" line, so it happens while a match is being
    // written.
    EXPECT_NE(run.out.find(std::string("Found match, changing to IBMHMGR\n") + c.error + "\n"),
              std::string::npos)
        << run.out;
  }

  // Mode 0: seeks are 0 the LX header, 1 the module name, 2 back to its characters.
  TLxImage named;
  named.moduleName = "HELPMGR";
  const std::string before = named.build().bytes;
  // Failing seek 2 or write 0 comes after the name check and returns RenameWriteFailed, not
  // RenameReadFailed. Nothing is printed after the error line and the file is unchanged.
  for (auto [failSeek, failWrite, error] :
       {std::tuple{2, -1, "Error: Seeking module name"}, {-1, 0, "Error: Writing new module name"}}) {
    TMemoryModuleFile file(before);
    file.failSeek = failSeek;
    file.failWrite = failWrite;
    TRun run = Rename(file, ChangeModuleName, "HELPMGR", "IBMHMGR");
    EXPECT_EQ(run.result, ULONG(RenameWriteFailed));
    EXPECT_EQ(run.out, std::string("Change module name\nModule name: HELPMGR\n") + error + "\n");
    EXPECT_EQ(run.after, before);
    EXPECT_FALSE(run.leftOpen);
  }
}

}  // namespace
