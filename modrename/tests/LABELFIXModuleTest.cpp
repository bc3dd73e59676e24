// LABELFIX.DLL on real LX executables, copied into a fresh running system and
// named by platform paths, with its output taken from standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "LABELFIX.h"
#include "doscalls.h"
#include "os2test.h"

namespace {

const std::string kFixtures = std::string(OS2_FIXTURES_DIR) + "/lx/";

struct TCall {
  ULONG result;
  std::string out;
};

// Calls fn with standard output sent to a temporary file, and reads that file
// without flushing first: a line the library left in the buffer is missing.
template <typename F>
TCall Captured(F fn) {
  std::fflush(stdout);
  int saved = dup(1);
  FILE* capture = std::tmpfile();
  dup2(fileno(capture), 1);
  TCall call{fn(), ""};
  struct stat st {};
  fstat(fileno(capture), &st);
  call.out.resize(size_t(st.st_size));
  if (pread(fileno(capture), call.out.data(), call.out.size(), 0) != st.st_size) call.out = "?";
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::fclose(capture);
  return call;
}

TCall Rename(const std::string& path, ULONG mode, PCSZ oldName, PCSZ newName) {
  return Captured([&] { return RenameModule(path.c_str(), mode, oldName, newName); });
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LabelFixModule : public ::testing::Test {
 protected:
  os2test::TempRoot root;

  // The fixture as C:\APPS\<name>; returns its platform path.
  std::string Copy(const std::string& name) {
    std::string path = "C:\\APPS\\" + name;
    root.copyIn(kFixtures + name, path);
    chmod(root.host(path).c_str(), 0644);
    return path;
  }
  std::string Bytes(const std::string& path) { return os2test::readFile(root.host(path)); }
};

TEST_F(LabelFixModule, ListsTheFixturesModuleAndImportNames) {
  struct {
    const char* file;
    const char* module;
    std::vector<std::string> imports;
  } cases[] = {
      {"hello.exe", "hello", {"MSG"}},
      {"testbeep.exe", "testos2", {"DOSCALLS"}},
      {"testpm.exe", "testpm", {"DOSCALLS", "PMWIN"}},
      {"wprof.exe", "wprof", {"DOSCALLS", "PMWIN", "PMGPI", "HELPMGR", "NLS", "PMCTLS"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = Copy(c.file);
    TCall call = Rename(path, ListNames, nullptr, nullptr);
    EXPECT_EQ(call.result, ULONG(RenameDone));
    std::vector<std::string> expected = {"Listing names", std::string("Module name: ") + c.module};
    for (const std::string& name : c.imports) expected.push_back("  Import: " + name);
    expected.push_back("Done: " + std::to_string(c.imports.size()) + " import names listed");
    EXPECT_EQ(Lines(call.out), expected);
    EXPECT_EQ(Bytes(path), os2test::readFile(kFixtures + c.file));
  }
}

TEST_F(LabelFixModule, RepointsHelpmgrInWprofOnceAndThenFindsNothing) {
  const std::string copy = Copy("wprof.exe");
  const std::string path = "c:\\apps\\WPROF.EXE";  // platform paths ignore case
  const std::string original = Bytes(copy);
  ASSERT_EQ(original.size(), 234254u);

  TCall first = Rename(path, ChangeImportNames, "HELPMGR", "IBMHMGR");
  EXPECT_EQ(first.result, ULONG(RenameDone));
  EXPECT_EQ(Lines(first.out).back(), "Done: 1 import names changed");
  const std::string changed = Bytes(copy);
  ASSERT_EQ(changed.size(), original.size());
  // The first character differs ("H" to "I"): the name starts there, and
  // its seven characters are all that may change.
  size_t at = 0;
  while (at < original.size() && original[at] == changed[at]) ++at;
  ASSERT_GT(at, 0u);
  ASSERT_LT(at, original.size());
  EXPECT_EQ(original.substr(at - 1, 8), "\x07HELPMGR");
  std::string expected = original;
  expected.replace(at, 7, "IBMHMGR");
  EXPECT_EQ(changed, expected);

  TCall second = Rename(path, ChangeImportNames, "HELPMGR", "IBMHMGR");
  EXPECT_EQ(second.result, ULONG(RenameDone));
  EXPECT_EQ(Lines(second.out).back(), "No import of 'HELPMGR' was found, no changes made");
  EXPECT_NE(second.out.find("  Import: IBMHMGR\n"), std::string::npos) << second.out;
  EXPECT_EQ(Bytes(copy), changed);
}

TEST_F(LabelFixModule, RenamesTheModuleOfARealFile) {
  std::string path = Copy("hello.exe");
  std::string expected = Bytes(path);
  size_t at = expected.find("\x05hello");
  ASSERT_NE(at, std::string::npos);
  expected.replace(at + 1, 5, "world");

  TCall call = Rename(path, ChangeModuleName, "HELLO", "world");
  EXPECT_EQ(call.result, ULONG(RenameDone));
  EXPECT_EQ(call.out, "Change module name\nModule name: hello\nDone: Module name changed to world\n");
  EXPECT_EQ(Bytes(path), expected);
}

TEST_F(LabelFixModule, RefusesWhatItCannotOpenOrRead) {
  std::string ne = Copy("hello16.exe");
  TCall notLx = Rename(ne, ChangeImportNames, "DOSCALLS", "DOSCALLZ");
  EXPECT_EQ(notLx.result, ULONG(RenameReadFailed));
  EXPECT_EQ(notLx.out, "Error: Module format not recognised\n");
  EXPECT_EQ(Bytes(ne), os2test::readFile(kFixtures + "hello16.exe"));

  TCall missing = Rename("C:\\APPS\\MISSING.EXE", ListNames, nullptr, nullptr);
  EXPECT_EQ(missing.result, ULONG(RenameOpenFailed));
  EXPECT_EQ(missing.out, "Error: Unable to open file C:\\APPS\\MISSING.EXE\n");
  EXPECT_FALSE(os2test::fileExists(root.host("C:\\APPS\\MISSING.EXE")));

  // Read-only: it cannot be opened for writing, even to list it.
  std::string locked = Copy("hello.exe");
  chmod(root.host(locked).c_str(), 0444);
  EXPECT_EQ(Rename(locked, ListNames, nullptr, nullptr).result, ULONG(RenameOpenFailed));
}

TEST_F(LabelFixModule, ExportsRenameModuleAsOrdinalOneAndByName) {
  // A link to the module this test is linked with, so the loader finds that
  // one module and not a second copy of it.
  ASSERT_EQ(symlink(OS2_DIST_DIR "/LABELFIX.DLL", root.host("C:\\OS2\\DLL\\LABELFIX.DLL").c_str()), 0);
  HMODULE module = NULLHANDLE;
  char failed[64] = "";
  ASSERT_EQ(DosLoadModule(failed, sizeof failed, "LABELFIX", &module), ULONG(NO_ERROR)) << failed;
  PFN byOrdinal = nullptr, byName = nullptr;
  ASSERT_EQ(DosQueryProcAddr(module, 1, nullptr, &byOrdinal), ULONG(NO_ERROR));
  ASSERT_EQ(DosQueryProcAddr(module, 0, "RenameModule", &byName), ULONG(NO_ERROR));
  EXPECT_EQ(byOrdinal, byName);
  EXPECT_EQ(reinterpret_cast<void*>(byOrdinal), reinterpret_cast<void*>(&RenameModule));

  // The installer's call, through the entry it looked up.
  auto renameModule = reinterpret_cast<ULONG (*)(PCSZ, ULONG, PCSZ, PCSZ)>(
      reinterpret_cast<void (*)()>(byOrdinal));
  std::string path = Copy("testpm.exe");
  TCall call = Captured([&] { return renameModule(path.c_str(), ListNames, nullptr, nullptr); });
  EXPECT_EQ(call.result, ULONG(RenameDone));
  EXPECT_EQ(Lines(call.out).back(), "Done: 2 import names listed");
  EXPECT_EQ(DosFreeModule(module), ULONG(NO_ERROR));
}

}  // namespace
