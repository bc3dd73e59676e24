// Modules: loading along LIBPATH whatever the case, entries by name and
// ordinal, forwarders, LX files, failures, resources, start and end routines,
// and the program's own module.
#include <dlfcn.h>
#include <elf.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "dostest.h"
#include "os2module.h"

// The test program's own resources (module 0).
static const char kProgramText[] = "program resource";
OS2_MODULE_RESOURCES = {{RT_STRING, 42, sizeof kProgramText, kProgramText}, {0, 0, 0, nullptr}};

namespace {

const std::string kModules = DOSCALLS_TEST_MODULE_DIR;

int Call(PFN pfn) { return pfn(); }

}  // namespace

// Loads ALPHA and BETA (start routines), holds them until args[0] exists,
// checks that ALPHA's code still answers, and ends (end routines).
OS2TEST_CHILD(hold_modules) {
  HMODULE a = 0, b = 0;
  char fail[64];
  if (DosLoadModule(fail, sizeof fail, "ALPHA", &a) || DosLoadModule(fail, sizeof fail, "BETA", &b)) return 2;
  os2test::writeFile(args[0] + ".ready", "");
  if (!WaitForSignal(args[0])) return 3;
  PFN pfn = nullptr;
  if (DosQueryProcAddr(a, 1, nullptr, &pfn) || pfn() != 101) return 4;
  return 0;
}

// Writes what DosGetInfoBlocks gives: program name, argument string.
OS2TEST_CHILD(info_blocks) {
  PTIB tib = nullptr;
  PPIB pib = nullptr;
  if (DosGetInfoBlocks(&tib, &pib) || !tib || !pib) return 2;
  std::string name = pib->pib_pchcmd;
  std::string argsText = pib->pib_pchcmd + name.size() + 1;
  char module[CCHMAXPATH * 2];
  if (DosQueryModuleName(pib->pib_hmte, sizeof module, module)) return 3;
  os2test::writeFile(args.back(), name + "\n" + argsText + "\n" + module);
  return 0;
}

class ModuleTest : public DosTest {
 protected:
  void SetUp() override {
    root.copyIn(kModules + "/ALPHA.DLL", "C:\\OS2\\DLL\\alpha.dll");
    root.copyIn(kModules + "/BETA.DLL", "C:\\OS2\\DLL\\Beta.Dll");
  }
  HMODULE Load(const char* name, APIRET expect = NO_ERROR) {
    char fail[32] = "unchanged";
    HMODULE h = 0;
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, name, &h), expect) << name;
    return h;
  }
};

TEST_F(ModuleTest, EntriesByNameOrdinalAndForwarder) {
  HMODULE a = Load("Alpha");
  ASSERT_NE(a, 0u);
  EXPECT_EQ(Load("ALPHA"), a);  // counted, same handle
  PFN pfn = nullptr;
  ASSERT_EQ(DosQueryProcAddr(a, 1, nullptr, &pfn), NO_ERROR);
  EXPECT_EQ(Call(pfn), 101);
  ASSERT_EQ(DosQueryProcAddr(a, 0, "ALPHAONE", &pfn), NO_ERROR);
  EXPECT_EQ(Call(pfn), 101);
  ASSERT_EQ(DosQueryProcAddr(a, 0, "#1", &pfn), NO_ERROR);
  EXPECT_EQ(Call(pfn), 101);
  EXPECT_EQ(DosQueryProcAddr(a, 0, "alphaone", &pfn), ERROR_PROC_NOT_FOUND);  // names are exact
  EXPECT_EQ(DosQueryProcAddr(a, 99, nullptr, &pfn), ERROR_INVALID_ORDINAL);
  EXPECT_EQ(DosQueryProcAddr(12345, 1, nullptr, &pfn), ERROR_INVALID_HANDLE);

  // Forwarders load BETA along LIBPATH and end in its entry.
  HMODULE b = 0;
  EXPECT_EQ(DosQueryModuleHandle("BETA", &b), ERROR_MOD_NOT_FOUND);
  ASSERT_EQ(DosQueryProcAddr(a, 2, nullptr, &pfn), NO_ERROR);
  EXPECT_EQ(Call(pfn), 707);
  ASSERT_EQ(DosQueryProcAddr(a, 0, "ALPHABYNAME", &pfn), NO_ERROR);
  EXPECT_EQ(Call(pfn), 707);
  ASSERT_EQ(DosQueryModuleHandle("beta", &b), NO_ERROR);
  EXPECT_EQ(DosQueryProcAddr(a, 3, nullptr, &pfn), ERROR_MOD_NOT_FOUND);

  char name[CCHMAXPATH];
  ASSERT_EQ(DosQueryModuleName(a, sizeof name, name), NO_ERROR);
  EXPECT_STREQ(name, "C:\\OS2\\DLL\\alpha.dll");
  ASSERT_EQ(DosQueryModuleName(b, sizeof name, name), NO_ERROR);
  EXPECT_STREQ(name, "C:\\OS2\\DLL\\Beta.Dll");
  HMODULE byPath = 0;
  ASSERT_EQ(DosQueryModuleHandle("c:\\os2\\dll\\ALPHA.DLL", &byPath), NO_ERROR);
  EXPECT_EQ(byPath, a);

  EXPECT_EQ(DosFreeModule(a), NO_ERROR);
  ASSERT_EQ(DosQueryModuleHandle("ALPHA", &byPath), NO_ERROR);  // one user left
  EXPECT_EQ(DosFreeModule(a), NO_ERROR);
  EXPECT_EQ(DosQueryModuleHandle("ALPHA", &byPath), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(DosFreeModule(a), ERROR_INVALID_HANDLE);
}

TEST_F(ModuleTest, LibPathFromConfigSysAndFullPaths) {
  root.copyIn(kModules + "/BETA.DLL", "D:\\Libs\\Other.Dll");
  root.writeFile("C:\\CONFIG.SYS", "REM modules\r\n  libpath=.;d:\\LIBS;C:\\OS2\\DLL\r\nSET X=1\r\n");
  EXPECT_NE(Load("OTHER"), 0u);  // named BETA inside: found as OTHER.DLL
  EXPECT_NE(Load("d:/libs/other.dll"), 0u);
  char fail[32] = "";
  HMODULE h = 0;
  EXPECT_EQ(DosLoadModule(fail, sizeof fail, "NOSUCH", &h), ERROR_MOD_NOT_FOUND);
  EXPECT_STREQ(fail, "NOSUCH");
  EXPECT_EQ(DosLoadModule(fail, 4, "LONGNAME", &h), ERROR_MOD_NOT_FOUND);
  EXPECT_STREQ(fail, "LON");  // cut to the buffer
}

TEST_F(ModuleTest, LxRecognisedWithoutEntriesAndOtherFilesRefused) {
  root.copyIn(OS2_FIXTURES_DIR "/lx/hello.exe", "C:\\OS2\\DLL\\HELLO.DLL");
  root.writeFile("C:\\OS2\\DLL\\TEXT.DLL", "MZ but nothing more");
  root.copyIn(OS2_FIXTURES_DIR "/lx/hello16.exe", "C:\\OS2\\DLL\\OLD16.DLL");
  SetAttributes("C:\\OS2\\DLL\\HELLO.DLL", FILE_NORMAL);  // the fixtures are read-only
  HMODULE h = Load("hello");
  ASSERT_NE(h, 0u);
  PFN pfn = nullptr;
  EXPECT_EQ(DosQueryProcAddr(h, 1, nullptr, &pfn), ERROR_INVALID_ORDINAL);
  EXPECT_EQ(DosQueryProcAddr(h, 0, "MAIN", &pfn), ERROR_PROC_NOT_FOUND);
  // Loaded, so its file is in use.
  EXPECT_EQ(WriteProbe("C:\\OS2\\DLL\\HELLO.DLL"), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(DosDelete("C:\\OS2\\DLL\\HELLO.DLL"), ERROR_SHARING_VIOLATION);
  ASSERT_EQ(DosFreeModule(h), NO_ERROR);
  EXPECT_EQ(WriteProbe("C:\\OS2\\DLL\\HELLO.DLL"), NO_ERROR);

  Load("TEXT", ERROR_BAD_EXE_FORMAT);
  Load("OLD16", ERROR_BAD_EXE_FORMAT);
}

TEST_F(ModuleTest, ReplaceModuleReleasesAModuleAnotherProcessHolds) {
  pid_t child = os2test::spawnChild("hold_modules", {SignalPath()});
  ASSERT_TRUE(os2test::waitFor([&] { return os2test::fileExists(SignalPath() + ".ready"); }));
  EXPECT_EQ(WriteProbe("C:\\OS2\\DLL\\ALPHA.DLL"), ERROR_SHARING_VIOLATION);
  root.writeFile("C:\\new.dll", "new module");
  EXPECT_EQ(DosCopy("C:\\new.dll", "C:\\OS2\\DLL\\ALPHA.DLL", DCPY_EXISTING), ERROR_SHARING_VIOLATION);

  ASSERT_EQ(DosReplaceModule("C:\\OS2\\DLL\\ALPHA.DLL", nullptr, nullptr), NO_ERROR);
  EXPECT_EQ(WriteProbe("C:\\OS2\\DLL\\ALPHA.DLL"), NO_ERROR);
  ASSERT_EQ(DosCopy("C:\\new.dll", "C:\\OS2\\DLL\\ALPHA.DLL", DCPY_EXISTING), NO_ERROR);
  EXPECT_EQ(os2test::readFile(root.host("C:\\OS2\\DLL\\alpha.dll")), "new module");
  // BETA is still held; replacing with a new file keeps a backup of the old one.
  ASSERT_EQ(DosReplaceModule("C:\\OS2\\DLL\\BETA.DLL", "C:\\new.dll", "C:\\OS2\\DLL\\BETA.BAK"), NO_ERROR);
  EXPECT_EQ(os2test::readFile(root.host("C:\\OS2\\DLL\\Beta.Dll")), "new module");
  EXPECT_EQ(os2test::readFile(root.host("C:\\OS2\\DLL\\BETA.BAK")),
            os2test::readFile(kModules + "/BETA.DLL"));

  Signal();
  EXPECT_EQ(os2test::waitExit(child), 0);  // the holder ran on with the code it loaded
}

TEST_F(ModuleTest, StartAndEndRoutinesRunInLoadOrderAndReverse) {
  pid_t child = os2test::spawnChild("hold_modules", {SignalPath()});
  Signal();
  ASSERT_EQ(os2test::waitExit(child), 0);
  std::vector<std::string> seen;
  for (const auto& t : os2test::readTrace(root.tracePath()))
    if (t.call == "TestModule") seen.push_back(t["name"] + t["flag"]);
  EXPECT_EQ(seen, (std::vector<std::string>{"ALPHA0", "BETA0", "BETA1", "ALPHA1"}));

  setenv("ALPHA_FAIL_START", "1", 1);
  Load("ALPHA", ERROR_INIT_ROUTINE_FAILED);
  HMODULE h = 0;
  EXPECT_EQ(DosQueryModuleHandle("ALPHA", &h), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(WriteProbe("C:\\OS2\\DLL\\ALPHA.DLL"), NO_ERROR);  // not left in use
}

TEST_F(ModuleTest, ResourcesOfAModuleAndOfTheProgram) {
  HMODULE a = Load("ALPHA");
  ULONG size = 0;
  ASSERT_EQ(DosQueryResourceSize(a, RT_HELPTABLE, 5, &size), NO_ERROR);
  EXPECT_EQ(size, 8u);
  PVOID p = nullptr;
  ASSERT_EQ(DosGetResource(a, RT_HELPTABLE, 5, &p), NO_ERROR);
  const BYTE expected[] = {1, 0, 2, 0, 3, 0, 4, 0};
  EXPECT_EQ(std::memcmp(p, expected, 8), 0);
  EXPECT_EQ(DosFreeResource(p), NO_ERROR);
  EXPECT_EQ(DosFreeResource(p), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosGetResource(a, RT_HELPTABLE, 6, &p), ERROR_RESOURCE_NOT_FOUND);
  EXPECT_EQ(DosQueryResourceSize(a, RT_HELPSUBTABLE, 5, &size), ERROR_RESOURCE_NOT_FOUND);
  EXPECT_EQ(DosGetResource(999, RT_HELPTABLE, 5, &p), ERROR_INVALID_HANDLE);
  HMODULE b = Load("BETA");  // has no resource table
  EXPECT_EQ(DosGetResource(b, RT_HELPTABLE, 5, &p), ERROR_RESOURCE_NOT_FOUND);

  ASSERT_EQ(DosGetResource(0, RT_STRING, 42, &p), NO_ERROR);
  EXPECT_STREQ(static_cast<char*>(p), "program resource");
  EXPECT_EQ(DosFreeResource(p), NO_ERROR);
}

// A program with the layer and the C library inside has no dynamic loader to
// ask for its tables: it finds them all the same (its exit code names the
// first that it missed).
TEST_F(ModuleTest, ProgramWithTheLayerInsideFindsItsOwnTables) {
  EXPECT_EQ(os2test::waitExit(os2test::spawn({OWN_TABLES_PROGRAM})), 0);
}

// One C library and one layer per process: a program with the layer inside
// is refused a module that would bring the layer's shared library, and,
// with the C library inside too (also a static-pie program, which has a
// dynamic section all the same), any module and any back end, each of them
// linked to the host's shared C library. A refusal is an error code and one
// trace line naming why, never an abort; on the shared layer both load.
TEST_F(ModuleTest, WhatWouldBringASecondLayerOrCLibraryIsRefused) {
  root.copyIn(kModules + "/HOSTONLY.DLL", "C:\\OS2\\DLL\\HOSTONLY.DLL");
  const bool cLibraryInside = C_LIBRARY_INSIDE;
  std::vector<std::pair<std::string, bool>> programs = {{LAYER_INSIDE_PROGRAM, cLibraryInside},
                                                        {LAYER_SHARED_PROGRAM, false}};
  if (*LAYER_INSIDE_PIE_PROGRAM) programs.push_back({LAYER_INSIDE_PIE_PROGRAM, true});
  const std::string answer = root.dir() + "/answer.txt";
  auto ask = [&](std::vector<std::string> argv) {
    argv.push_back(answer);
    EXPECT_EQ(os2test::waitExit(os2test::spawn(argv)), 0) << argv[0] << " " << argv[1];
    auto lines = os2test::readLines(answer);
    return lines.empty() ? std::string("(none)") : lines[0];
  };
  auto refusals = [&](size_t from) {
    auto all = os2test::readTrace(root.tracePath());
    std::vector<os2test::TraceLine> out;
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].call == "DosLoadModule") out.push_back(all[i]);
    return out;
  };
  for (const auto& [program, cInside] : programs) {
    const bool layerInside = program != LAYER_SHARED_PROGRAM;
    for (const auto& [module, needsLayer] : {std::pair{"ALPHA", true}, std::pair{"HOSTONLY", false}}) {
      SCOPED_TRACE(program + " " + module);
      const bool refused = cInside || (layerInside && needsLayer);
      size_t from = os2test::readTrace(root.tracePath()).size();
      EXPECT_EQ(ask({program, "load", module}), std::to_string(refused ? ERROR_INVALID_MODULETYPE : NO_ERROR));
      auto lines = refusals(from);
      ASSERT_EQ(lines.size(), refused ? 1u : 0u);
      if (refused) {
        EXPECT_EQ(lines[0]["module"], module);
        EXPECT_NE(lines[0]["error"].find(cInside ? "C library inside" : "layer inside"), std::string::npos)
            << lines[0]["error"];
      }
    }
    EXPECT_EQ(ask({program, "backend"}) == "this program has the C library inside", cInside) << program;
  }
}

// Each shape of module against each build of program: with the C library
// inside every module is refused (190), with the layer inside each whose
// libraries bring the layer's shared library however the loader would find
// it, and on the shared layer all load; a damaged file is 193 everywhere,
// before the loader reads it. Every refusal is one trace line with its
// reason, and no answer hangs.
TEST_F(ModuleTest, ModuleShapesAgainstEachProgramBuild) {
  const std::string shapes = DOSCALLS_SHAPES_DIR;
  auto lay = [&](const std::string& dir, const std::vector<std::string>& files) {
    // "inner/" goes into the folder inner (the name the run path gives);
    // other folders are the build's own.
    for (const std::string& f : files) {
      std::string name = f.substr(f.rfind('/') + 1);
      bool inner = f.rfind("inner/", 0) == 0;
      root.copyIn(shapes + "/" + (inner ? name : f), dir + (inner ? "\\inner\\" : "\\") + name);
    }
  };
  lay("C:\\SHAPES\\$ORIGIN\\A", {"ORIGINRUN.DLL", "libshapeplain.so"});
  lay("C:\\SHAPES\\BIG", {"BIGWAY.DLL", "libshapebig.so"});
  std::vector<std::string> many = {"MANY.DLL"};
  for (int i = 10; i < 80; ++i) many.push_back("many/libshapen" + std::to_string(i) + ".so");
  lay("C:\\SHAPES\\MANY", many);
  lay("C:\\SHAPES\\RPATH", {"RPATHTOP.DLL", "inner/libshapemid.so", "inner/libshapelayered.so"});
  lay("C:\\SHAPES\\ORIGIN", {"ORIGINNEED.DLL", "libshapeorigin.so"});
  lay("C:\\SHAPES\\LINK", {"LINKLAYER.DLL"});
  ASSERT_EQ(::symlink(LAYER_LIBRARY, (root.host("C:\\SHAPES\\LINK") + "/libshapelink.so").c_str()), 0);
  lay("C:\\SHAPES\\SYS", {"SYSPLAIN.DLL", "SYSLAYER.DLL"});
  const std::string hostOnly = os2test::readFile(kModules + "/HOSTONLY.DLL");
  const std::string outside = os2test::elfWithNeededOutsideStrings(hostOnly);
  ASSERT_FALSE(outside.empty());
  root.writeFile("C:\\SHAPES\\BAD\\OFFSET.DLL", outside);
  std::string class32 = hostOnly;
  class32[EI_CLASS] = ELFCLASS32;
  root.writeFile("C:\\SHAPES\\BAD\\CLASS32.DLL", class32);
  root.writeFile("C:\\SHAPES\\BAD\\TEXT.DLL", "a text file\n");
  // The host's own library folder, where its C library lies.
  Dl_info libc{};
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&::puts), &libc), 0);
  const std::string systemFolder = std::filesystem::path(libc.dli_fname).parent_path();

  enum Kind { Sound, BringsLayer, Broken };
  struct Shape {
    const char* what;
    const char* module;
    Kind kind;
    std::vector<std::string> env;
  };
  const std::vector<Shape> table = {
      {"$ORIGIN in its folder", "C:\\SHAPES\\$ORIGIN\\A\\ORIGINRUN.DLL", Sound, {}},
      {"string table over 2 MiB on the way", "C:\\SHAPES\\BIG\\BIGWAY.DLL", BringsLayer, {}},
      {"the layer after 70 objects", "C:\\SHAPES\\MANY\\MANY.DLL", BringsLayer, {}},
      {"RPATH inherited by a library", "C:\\SHAPES\\RPATH\\RPATHTOP.DLL", BringsLayer, {}},
      {"$ORIGIN/ in DT_NEEDED", "C:\\SHAPES\\ORIGIN\\ORIGINNEED.DLL", BringsLayer, {}},
      {"the layer under a symbolic link", "C:\\SHAPES\\LINK\\LINKLAYER.DLL", BringsLayer, {}},
      {"host libraries along LD_LIBRARY_PATH", "C:\\SHAPES\\SYS\\SYSPLAIN.DLL", Sound,
       {"LD_LIBRARY_PATH=" + systemFolder}},
      {"host libraries and the layer along LD_LIBRARY_PATH", "C:\\SHAPES\\SYS\\SYSLAYER.DLL", BringsLayer,
       {"LD_LIBRARY_PATH=" + systemFolder}},
      {"DT_NEEDED outside the string table", "C:\\SHAPES\\BAD\\OFFSET.DLL", Broken, {}},
      {"a 32-bit object", "C:\\SHAPES\\BAD\\CLASS32.DLL", Broken, {}},
      {"a text file", "C:\\SHAPES\\BAD\\TEXT.DLL", Broken, {}},
  };
  enum Build { BothInside, LayerInside, SharedLayer };
  // Where the build keeps the C library shared (sanitizer), the launcher's
  // link is that of the layer-only program: asked once.
  std::vector<std::pair<std::string, Build>> programs = {{LAYER_ONLY_PROGRAM, LayerInside},
                                                         {LAYER_SHARED_PROGRAM, SharedLayer}};
  if (C_LIBRARY_INSIDE) programs.push_back({LAYER_INSIDE_PROGRAM, BothInside});
  if (*LAYER_INSIDE_PIE_PROGRAM) programs.push_back({LAYER_INSIDE_PIE_PROGRAM, BothInside});

  const std::string answer = root.dir() + "/answer.txt";
  std::chrono::steady_clock::duration longest{};
  for (const auto& [program, build] : programs) {
    for (const Shape& shape : table) {
      SCOPED_TRACE(program + ": " + shape.what);
      APIRET expected = shape.kind == Broken                                          ? ERROR_BAD_EXE_FORMAT
                        : build == BothInside                                         ? ERROR_INVALID_MODULETYPE
                        : build == LayerInside && shape.kind == BringsLayer           ? ERROR_INVALID_MODULETYPE
                                                                                      : NO_ERROR;
      size_t from = os2test::readTrace(root.tracePath()).size();
      std::filesystem::remove(answer);
      auto start = std::chrono::steady_clock::now();
      int status = os2test::waitExit(os2test::spawn({program, "load", shape.module, answer}, shape.env),
                                     std::chrono::seconds(30));
      longest = std::max(longest, std::chrono::steady_clock::now() - start);
      ASSERT_EQ(status, 0) << "-1: no answer within 30 s";
      auto lines = os2test::readLines(answer);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], std::to_string(expected));
      std::vector<os2test::TraceLine> traced;
      auto all = os2test::readTrace(root.tracePath());
      for (size_t i = from; i < all.size(); ++i)
        if (all[i].call == "DosLoadModule") traced.push_back(all[i]);
      ASSERT_EQ(traced.size(), expected == NO_ERROR ? 0u : 1u);
      if (expected != NO_ERROR) {
        EXPECT_EQ(traced[0]["module"], shape.module);
        const char* reason = expected == ERROR_BAD_EXE_FORMAT ? "" : build == BothInside ? "C library inside" : "layer inside";
        EXPECT_NE(traced[0]["error"].find(reason), std::string::npos) << traced[0]["error"];
        EXPECT_FALSE(traced[0]["error"].empty());
      }
    }
  }
  std::printf("longest answer: %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
}

TEST_F(ModuleTest, InformationBlocksOfAProgram) {
  std::string out = root.dir() + "/info.txt";
  pid_t child = os2test::spawnChild("info_blocks", {"\"C:\\My Files\\a.hlp\"", " x", out});
  ASSERT_EQ(os2test::waitExit(child), 0);
  auto lines = os2test::readLines(out);
  ASSERT_EQ(lines.size(), 3u);
  // Outside every drive the program's name is its host path in the form \\HOST\...
  EXPECT_EQ(lines[0].rfind("\\\\HOST\\", 0), 0u) << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].size() - 15), "\\doscalls_tests");
  EXPECT_EQ(lines[2], lines[0]);
  EXPECT_EQ(lines[1], "--os2test-child info_blocks \"C:\\My Files\\a.hlp\"  x " + out);
}

// However the program's root is named (as the real folder, through a
// symbolic link, with a trailing slash), its program in a drive is in use
// while it runs and has its drive path.
// The ids are asked of the host once and kept: each thread keeps its own,
// and a child that fork makes must not see its parent's.
TEST_F(ModuleTest, EachThreadAndAForkedChildSeeTheirOwnIds) {
  PTIB tib = nullptr;
  PPIB pib = nullptr;
  ASSERT_EQ(DosGetInfoBlocks(&tib, &pib), NO_ERROR);
  EXPECT_EQ(pib->pib_ulpid, static_cast<ULONG>(::getpid()));
  EXPECT_EQ(tib->tib_ptib2->tib2_ultid, static_cast<ULONG>(::gettid()));
  ULONG threadSaw = 0, threadIs = 0;
  std::thread([&] {
    PTIB t = nullptr;
    if (DosGetInfoBlocks(&t, nullptr) == NO_ERROR) threadSaw = t->tib_ptib2->tib2_ultid;
    threadIs = static_cast<ULONG>(::gettid());
  }).join();
  EXPECT_EQ(threadSaw, threadIs);
  EXPECT_NE(threadSaw, tib->tib_ptib2->tib2_ultid);

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PTIB t = nullptr;
    PPIB p = nullptr;
    const ULONG self = static_cast<ULONG>(::getpid());
    bool own = DosGetInfoBlocks(&t, &p) == NO_ERROR && p->pib_ulpid == self &&
               p->pib_ulppid == static_cast<ULONG>(::getppid()) && t->tib_ptib2->tib2_ultid == self;
    ::_exit(own ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ModuleTest, ProgramInADriveIsInUseWhileItRuns) {
  root.copyIn("/proc/self/exe", "C:\\APPS\\Prog.exe");
  std::filesystem::permissions(root.host("C:\\APPS\\Prog.exe"), std::filesystem::perms::owner_all);
  std::filesystem::create_directory_symlink(root.dir(), root.dir() + "/alias");
  std::string out = root.dir() + "/info.txt";
  for (const std::string& named : {root.dir(), root.dir() + "/alias", root.dir() + "/"}) {
    SCOPED_TRACE(named);
    const std::vector<std::string> env = {"OS2_ROOT=" + named};
    pid_t child = os2test::spawn({root.host("C:\\APPS\\Prog.exe"), "--os2test-child", "hold_modules", SignalPath()}, env);
    ASSERT_TRUE(os2test::waitFor([&] { return os2test::fileExists(SignalPath() + ".ready"); }));
    EXPECT_EQ(WriteProbe("C:\\apps\\prog.exe"), ERROR_SHARING_VIOLATION);
    // The host alone would let it go: only the mark keeps it.
    EXPECT_EQ(DosDelete("C:\\apps\\prog.exe"), ERROR_SHARING_VIOLATION);
    Signal();
    ASSERT_EQ(os2test::waitExit(child), 0);
    EXPECT_EQ(WriteProbe("C:\\apps\\prog.exe"), NO_ERROR);
    std::filesystem::remove(SignalPath());
    std::filesystem::remove(SignalPath() + ".ready");

    child = os2test::spawn({root.host("C:\\APPS\\Prog.exe"), "--os2test-child", "info_blocks", out}, env);
    ASSERT_EQ(os2test::waitExit(child), 0);
    EXPECT_EQ(os2test::readLines(out).at(0), "C:\\APPS\\Prog.exe");
  }
}
