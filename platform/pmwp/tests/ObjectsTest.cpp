// Desktop objects: the fresh desktop, create, update, replace and fail with
// handles kept or new, the platform's error numbers, shadows, destroying,
// the file shared by the running system's processes.
#include <filesystem>
#include <string>
#include <vector>

#include "PmTest.h"
#include "pmwp.h"
#include "pmwplayer.h"

using namespace pmtest;
using pmwplayer::DesktopObject;

namespace {

// The id <PELLORA> in this setup is what later requests name: WinQueryObject, a shadow's SHADOWID
// and, in the failure cases, a location that exists but is not a folder.
constexpr char kProgramSetup[] = "PROGTYPE=PM;EXENAME=C:\\Pellora\\Pellora.exe;OBJECTID=<PELLORA>";

// A child makes `count` program objects with ids of its own and publishes
// the last handle.
OS2TEST_CHILD(object_maker) {
  // args[0] is the title and the prefix of each id, args[1] the count and args[2] the file to
  // publish to. With names A, B and C the ids never collide, so with CO_FAILIFEXISTS any failed
  // creation makes the child exit with 2, which the parent sees.
  HOBJECT last = 0;
  for (int i = 0; i < std::stoi(args[1]); ++i) {
    std::string setup = "EXENAME=X.EXE;OBJECTID=<" + args[0] + "_" + std::to_string(i) + ">";
    last = WinCreateObject("WPProgram", args[0].c_str(), setup.c_str(), "<WP_TOOLS>", CO_FAILIFEXISTS);
    if (!last) return 2;
  }
  Publish(args[2], {last});
  return 0;
}

// Err builds an error id with SEVERITY_ERROR so it compares equal to what WinGetLastError returns
// for a failed call. Get and Count read the whole desktop through QueryObjects on each call, so
// they always see what the file holds now.
class Objects : public PmFixture {
 protected:
  ERRORID LastError() { return WinGetLastError(hab); }
  static ERRORID Err(ERRORID code) { return MAKEERRORID(SEVERITY_ERROR, code); }
  // When no object has the handle, the default object comes back; the tests read its handle of 0
  // as "this object is gone".
  DesktopObject Get(HOBJECT h) {
    std::vector<DesktopObject> all;
    EXPECT_TRUE(pmwplayer::QueryObjects(all));
    for (auto& o : all)
      if (o.handle == h) return o;
    return {};
  }
  size_t Count() {
    std::vector<DesktopObject> all;
    EXPECT_TRUE(pmwplayer::QueryObjects(all));
    return all.size();
  }
};

}  // namespace

// A query alone must not create the objects file: the two folders are known without it. A failed
// query sets WPERR_OBJECT_NOT_FOUND.
TEST_F(Objects, AFreshDesktopHasTheDesktopAndToolsFolders) {
  HOBJECT desktop = WinQueryObject("<WP_DESKTOP>");
  HOBJECT tools = WinQueryObject("<WP_TOOLS>");
  ASSERT_NE(desktop, 0u);
  ASSERT_NE(tools, 0u);
  EXPECT_EQ(Get(tools).cls, "WPFolder");
  EXPECT_EQ(Get(tools).folder, desktop);
  EXPECT_EQ(WinQueryObject("<QAM_PELLORA>"), 0u);
  EXPECT_EQ(LastError(), Err(WPERR_OBJECT_NOT_FOUND));
  EXPECT_FALSE(std::filesystem::exists(pmwplayer::ObjectsFile())) << "asking changes nothing";
  EXPECT_EQ(pmwplayer::ObjectsFile(), root->host("C:\\OS2\\WPOBJECTS.DAT"));
}

TEST_F(Objects, CreateUpdateReplaceAndFailKeepOrRenewTheHandle) {
  HOBJECT tools = WinQueryObject("<WP_TOOLS>");
  // With no object of that id yet, CO_UPDATEIFEXISTS simply creates one. Keys the call does not
  // know, such as ASSOCFILTER, are still kept in the object's setup.
  HOBJECT h = WinCreateObject("WPProgram", "Help Viewer", (std::string(kProgramSetup) + ";ASSOCFILTER=*.INF,*.HLP").c_str(),
                              "<WP_TOOLS>", CO_UPDATEIFEXISTS);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(WinQueryObject("<PELLORA>"), h);
  DesktopObject o = Get(h);
  EXPECT_EQ(o.cls, "WPProgram");
  EXPECT_EQ(o.title, "Help Viewer");
  EXPECT_EQ(o.id, "<PELLORA>");
  EXPECT_EQ(o.folder, tools);
  // The key is asked for in lower case, so SetupValue must match keys without regard to case.
  EXPECT_EQ(pmwplayer::SetupValue(o.setup, "exename"), "C:\\Pellora\\Pellora.exe");
  EXPECT_EQ(pmwplayer::SetupValue(o.setup, "ASSOCFILTER"), "*.INF,*.HLP");

  // A shadow on the desktop: no id of its own, so each request makes one.
  HOBJECT s1 = WinCreateObject("WPShadow", "Help Viewer", "SHADOWID=<PELLORA>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
  HOBJECT s2 = WinCreateObject("WPShadow", "Help Viewer", "SHADOWID=<PELLORA>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
  ASSERT_NE(s1, 0u);
  ASSERT_NE(s2, 0u);
  // Each shadow gets its own handle, points at the program through original, and has an empty id.
  EXPECT_NE(s1, s2);
  EXPECT_EQ(Get(s1).original, h);
  EXPECT_EQ(Get(s1).id, "");

  // Update: same handle, new title and keys, the keys not given stay.
  HOBJECT u = WinCreateObject("WPProgram", "Pellora", "EXENAME=D:\\P\\Pellora.exe;OBJECTID=<PELLORA>", "<WP_DESKTOP>",
                              CO_UPDATEIFEXISTS);
  // The update is matched by OBJECTID; the location given in the call, the desktop, is not used.
  EXPECT_EQ(u, h);
  o = Get(h);
  EXPECT_EQ(o.title, "Pellora");
  EXPECT_EQ(o.folder, tools) << "an update does not move the object";
  EXPECT_EQ(pmwplayer::SetupValue(o.setup, "EXENAME"), "D:\\P\\Pellora.exe");
  EXPECT_EQ(pmwplayer::SetupValue(o.setup, "ASSOCFILTER"), "*.INF,*.HLP");

  // CO_FAILIFEXISTS returns 0 and leaves the existing object and its handle as they were.
  EXPECT_EQ(WinCreateObject("WPProgram", "x", kProgramSetup, "<WP_TOOLS>", CO_FAILIFEXISTS), 0u);
  EXPECT_EQ(LastError(), Err(WPERR_ALREADY_EXISTS));
  EXPECT_EQ(WinQueryObject("<PELLORA>"), h);

  // Replace: a new object with a new handle; the old one and its shadows go.
  HOBJECT r = WinCreateObject("WPProgram", "New", kProgramSetup, "<WP_TOOLS>", CO_REPLACEIFEXISTS);
  ASSERT_NE(r, 0u);
  EXPECT_NE(r, h);
  EXPECT_EQ(WinQueryObject("<PELLORA>"), r);
  // Replace removed the old object and the shadow that pointed at it, so Get finds neither handle.
  EXPECT_EQ(Get(h).handle, 0u);
  EXPECT_EQ(Get(s1).handle, 0u);
  EXPECT_EQ(pmwplayer::SetupValue(Get(r).setup, "ASSOCFILTER"), "") << "nothing kept from the old one";
}

// Each case must fail with its own error number. Class names match exactly, so the lower-case name
// is refused. A null class or location, a flags value of 3 and a shadow whose SHADOWID is unknown
// or missing also fail.
TEST_F(Objects, FailuresGiveThePlatformsErrorNumbers) {
  HOBJECT program = WinCreateObject("WPProgram", "P", kProgramSetup, "<WP_TOOLS>", CO_UPDATEIFEXISTS);
  ASSERT_NE(program, 0u);
  struct {
    const char* cls;
    const char* setup;
    const char* location;
    ULONG flags;
    ERRORID error;
  } cases[] = {
      {"WPProgramX", "OBJECTID=<A>", "<WP_TOOLS>", CO_UPDATEIFEXISTS, WPERR_NOT_WORKPLACE_CLASS},
      {"wpprogram", "OBJECTID=<A>", "<WP_TOOLS>", CO_UPDATEIFEXISTS, WPERR_NOT_WORKPLACE_CLASS},
      {nullptr, "OBJECTID=<A>", "<WP_TOOLS>", CO_UPDATEIFEXISTS, WPERR_NOT_WORKPLACE_CLASS},
      {"WPProgram", "OBJECTID=<A>", "<WP_NOWHERE>", CO_UPDATEIFEXISTS, WPERR_INVALID_FOLDER},
      {"WPProgram", "OBJECTID=<A>", "<PELLORA>", CO_UPDATEIFEXISTS, WPERR_INVALID_FOLDER},  // not a folder
      {"WPProgram", "OBJECTID=<A>", nullptr, CO_UPDATEIFEXISTS, WPERR_INVALID_FOLDER},
      {"WPProgram", "OBJECTID=<A>", "<WP_TOOLS>", 3, WPERR_INVALID_FLAGS},
      {"WPShadow", "SHADOWID=<NONE>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS, WPERR_OBJECT_NOT_FOUND},
      {"WPShadow", "", "<WP_DESKTOP>", CO_UPDATEIFEXISTS, WPERR_OBJECT_NOT_FOUND},
  };
  for (auto& c : cases) {
    EXPECT_EQ(WinCreateObject(c.cls, "T", c.setup, c.location, c.flags), 0u) << (c.cls ? c.cls : "") << c.location;
    EXPECT_EQ(LastError(), Err(c.error)) << (c.cls ? c.cls : "") << " " << (c.location ? c.location : "");
  }
  // Three objects: the desktop, the tools folder and the program made above. None of the failing
  // cases left anything behind.
  EXPECT_EQ(Count(), 3u) << "nothing made";
  EXPECT_EQ(LastError(), 0u) << "read once, the error is gone";
}

// The desktop itself cannot be destroyed, and an unknown handle is refused. Destroying the tools
// folder removes the program inside it and also the shadow on the desktop that pointed at that
// program.
TEST_F(Objects, DestroyingAFolderTakesItsContentsAndTheirShadows) {
  HOBJECT tools = WinQueryObject("<WP_TOOLS>");
  HOBJECT p = WinCreateObject("WPProgram", "P", kProgramSetup, "<WP_TOOLS>", CO_UPDATEIFEXISTS);
  HOBJECT s = WinCreateObject("WPShadow", "P", "SHADOWID=<PELLORA>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
  ASSERT_NE(s, 0u);
  EXPECT_FALSE(WinDestroyObject(WinQueryObject("<WP_DESKTOP>")));
  EXPECT_EQ(LastError(), Err(WPERR_INVALID_OBJECT));
  EXPECT_FALSE(WinDestroyObject(0x12345));
  ASSERT_TRUE(WinDestroyObject(tools));
  // Only the desktop is left.
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(Get(p).handle, 0u);
  EXPECT_EQ(Get(s).handle, 0u);

  // A running system without <WP_TOOLS>: programs cannot go there.
  EXPECT_EQ(WinQueryObject("<WP_TOOLS>"), 0u);
  EXPECT_EQ(WinCreateObject("WPProgram", "P", kProgramSetup, "<WP_TOOLS>", CO_UPDATEIFEXISTS), 0u);
  EXPECT_EQ(LastError(), Err(WPERR_INVALID_FOLDER));
  // A folder made again gets a new handle: handles never come back.
  HOBJECT again = WinCreateObject("WPFolder", "Productivity", "OBJECTID=<WP_TOOLS>", "<WP_DESKTOP>", CO_FAILIFEXISTS);
  ASSERT_NE(again, 0u);
  EXPECT_NE(again, tools);
}

// The file is written by hand in the first form: no version line and no end line.
TEST_F(Objects, ATestCanWriteTheDesktopItWantsAndADamagedFileIsAnError) {
  // The documented file, written by hand: a desktop without <WP_TOOLS>.
  root->writeFile("C:\\OS2\\WPOBJECTS.DAT",
                  "# a desktop without its tools folder\n"
                  "object handle=196609 class=\"WPFolder\" title=\"Desktop\" folder=0 setup=\"OBJECTID=<WP_DESKTOP>\"\n");
  EXPECT_NE(WinQueryObject("<WP_DESKTOP>"), 0u);
  EXPECT_EQ(WinQueryObject("<WP_TOOLS>"), 0u);
  EXPECT_EQ(WinCreateObject("WPProgram", "P", kProgramSetup, "<WP_TOOLS>", CO_UPDATEIFEXISTS), 0u);
  EXPECT_EQ(LastError(), Err(WPERR_INVALID_FOLDER));
  HOBJECT f = WinCreateObject("WPFolder", "F", "OBJECTID=<F>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
  EXPECT_GT(f, 196609u) << "after the handles the file holds";

  // Four damaged forms: a quote left open, a handle that is not a number, a line of unknown kind,
  // and an object without a handle. Each must make queries and creations fail with
  // WPERR_INI_FILE_WRITE and leave the bytes as they are.
  for (const char* damaged : {"object handle=1 class=\"WPFolder\" title=\"no end\n", "object handle=x class=\"A\"\n",
                              "something else\n", "object class=\"WPFolder\"\n"}) {
    root->writeFile("C:\\OS2\\WPOBJECTS.DAT", damaged);
    EXPECT_EQ(WinQueryObject("<WP_DESKTOP>"), 0u) << damaged;
    EXPECT_EQ(LastError(), Err(WPERR_INI_FILE_WRITE)) << damaged;
    EXPECT_EQ(WinCreateObject("WPFolder", "F", "OBJECTID=<G>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
    EXPECT_EQ(os2test::readFile(pmwplayer::ObjectsFile()), damaged) << "never written over";
  }
}

// The file as written now tells a whole one from a cut or altered one: no
// cut point, lost line or flipped bit is taken for a desktop, and a damaged
// file is never written over.
TEST_F(Objects, ACutOrAlteredFileIsDamagedAndNeverWrittenOver) {
  // The title holds quote characters, so the final read checks that quoting round-trips through
  // the file.
  ASSERT_NE(WinCreateObject("WPProgram", "Help \"Viewer\"", (std::string(kProgramSetup) + ";ASSOCFILTER=*.INF").c_str(),
                            "<WP_TOOLS>", CO_UPDATEIFEXISTS),
            0u);
  ASSERT_NE(WinCreateObject("WPShadow", "Help Viewer", "SHADOWID=<PELLORA>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
  const std::string good = os2test::readFile(pmwplayer::ObjectsFile());
  ASSERT_TRUE(good.starts_with("version 2\n")) << good;
  // The search starts at size - 2 so it skips the file's final newline and finds the newline
  // before it. The index after that newline is where the last line begins.
  const size_t lastLine = good.rfind('\n', good.size() - 2) + 1;
  ASSERT_TRUE(good.compare(lastLine, 12, "end objects=") == 0) << good;

  std::vector<std::pair<std::string, std::string>> damaged;  // what was done, the bytes
  // Every proper prefix, from the empty file up to one byte short.
  for (size_t n = 0; n < good.size(); ++n) damaged.emplace_back("cut at " + std::to_string(n), good.substr(0, n));
  // Three single-bit flips at every byte: the lowest bit, 0x20 and the high bit.
  for (size_t i = 0; i < good.size(); ++i)
    for (unsigned char bit : {0x01, 0x20, 0x80}) {
      std::string bad = good;
      bad[i] = static_cast<char>(bad[i] ^ bit);
      damaged.emplace_back("bit " + std::to_string(bit) + " of byte " + std::to_string(i), bad);
    }
  damaged.emplace_back("a line too many", good + "next folder=1 abstract=1\n");
  damaged.emplace_back("a newline too many", good + "\n");
  // This is the start of the last object line before the end line; cutting out that whole line
  // must be caught even though every line left is well formed.
  size_t shadowLine = good.rfind("\nobject ", lastLine) + 1;
  damaged.emplace_back("a whole line lost", good.substr(0, shadowLine) + good.substr(good.find('\n', shadowLine) + 1));
  damaged.emplace_back("a later version", "version 3" + good.substr(good.find('\n')));

  for (const auto& [what, bytes] : damaged) {
    os2test::writeFile(pmwplayer::ObjectsFile(), bytes);
    EXPECT_EQ(WinQueryObject("<WP_DESKTOP>"), 0u) << what;
    EXPECT_EQ(LastError(), Err(WPERR_INI_FILE_WRITE)) << what;
    EXPECT_EQ(WinCreateObject("WPFolder", "F", "OBJECTID=<F>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u) << what;
    EXPECT_EQ(LastError(), Err(WPERR_INI_FILE_WRITE)) << what;
    EXPECT_FALSE(WinDestroyObject(WinQueryObject("<PELLORA>"))) << what;
    // ASSERT stops at the first overwrite, so one broken rule does not flood the output.
    ASSERT_EQ(os2test::readFile(pmwplayer::ObjectsFile()), bytes) << what << ": written over";
  }
  // With the good bytes back, everything reads again, so the failures above came from the damage
  // alone.
  os2test::writeFile(pmwplayer::ObjectsFile(), good);
  EXPECT_EQ(Get(WinQueryObject("<PELLORA>")).title, "Help \"Viewer\"") << "the whole file reads again";
}

// A file of the first form (no version, no end line) is still read, and the
// next change writes it in the checked form with every object kept; cut
// inside a line it is damaged too.
TEST_F(Objects, AFileOfTheFirstFormIsReadAndRewrittenChecked) {
  // In the first form, the "next" line gives the handles the next folder and the next other object
  // will get.
  const std::string first =
      "# Desktop objects of the running system\n"
      "next folder=196611 abstract=131074\n"
      "object handle=196609 class=\"WPFolder\" title=\"Desktop\" folder=0 setup=\"OBJECTID=<WP_DESKTOP>\"\n"
      "object handle=196610 class=\"WPFolder\" title=\"Productivity\" folder=196609 setup=\"OBJECTID=<WP_TOOLS>\"\n"
      "object handle=131073 class=\"WPProgram\" title=\"Pellora\" folder=196610 setup=\"OBJECTID=<PELLORA>\"\n";
  // An empty file, one missing its final newline, and one cut 20 bytes before the end (inside the
  // last line) are all damaged.
  for (size_t n : {size_t{0}, first.size() - 1, first.size() - 20}) {
    root->writeFile("C:\\OS2\\WPOBJECTS.DAT", first.substr(0, n));
    EXPECT_EQ(WinQueryObject("<WP_DESKTOP>"), 0u) << n;
    EXPECT_EQ(LastError(), Err(WPERR_INI_FILE_WRITE)) << n;
  }
  root->writeFile("C:\\OS2\\WPOBJECTS.DAT", first);
  EXPECT_EQ(WinQueryObject("<PELLORA>"), 131073u);
  HOBJECT f = WinCreateObject("WPFolder", "F", "OBJECTID=<F>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
  // The new folder takes its handle from the file's next folder= value.
  EXPECT_EQ(f, 196611u);
  const std::string now = os2test::readFile(pmwplayer::ObjectsFile());
  EXPECT_TRUE(now.starts_with("version 2\n")) << now;
  // The rewrite adds the version line, and an end line with the object count and a crc32. The
  // count is 4: the three read plus the new folder.
  EXPECT_NE(now.find("\nend objects=4 crc32="), std::string::npos) << now;
  EXPECT_EQ(Count(), 4u);
  EXPECT_EQ(Get(131073).title, "Pellora");
}

// Three processes each create 10 objects at the same time. Count is 2 + 30 only if no creation
// overwrote another.
TEST_F(Objects, EveryProcessSeesOneDesktopAndNoCreationIsLost) {
  std::vector<pid_t> children;
  for (const char* name : {"A", "B", "C"})
    children.push_back(os2test::spawnChild("object_maker", {name, "10", file(name)}));
  std::vector<HOBJECT> lasts;
  for (const char* name : {"A", "B", "C"}) {
    auto v = AwaitPublished(file(name));
    ASSERT_EQ(v.size(), 1u) << name;
    lasts.push_back(static_cast<HOBJECT>(v[0]));
  }
  for (pid_t c : children) EXPECT_EQ(os2test::waitExit(c), 0);
  EXPECT_EQ(Count(), 2u + 30u);
  EXPECT_EQ(WinQueryObject("<B_9>"), lasts[1]);
  EXPECT_EQ(Get(lasts[2]).title, "C");
  std::vector<DesktopObject> all;
  ASSERT_TRUE(pmwplayer::QueryObjects(all));
  // QueryObjects lists by rising handle, so strictly rising handles also prove that none repeats.
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].handle, all[i].handle) << "distinct handles";
}
