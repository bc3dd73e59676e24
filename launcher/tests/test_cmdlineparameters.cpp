// The command-line scanner and switch rules as tables of argument strings and
// the fields they must yield.
#include <gtest/gtest.h>

#include <memory>

#include "CmdLineParameterUnit.h"
#include "LauncherUnits.h"
#include "os2test.h"

namespace {

class CmdLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<os2test::TempRoot>();
    unsetenv("PELLORA_DEBUG");
    unsetenv("LANG");
    unsetenv("HELP");
    unsetenv("BOOKSHELF");
    InitializeLauncherUnits();  // the number reader needs the hex digit table
  }
  static TCmdLineParameters parse(const std::string& args) {
    TCmdLineParameters p;
    p.parseCmdLine(args);
    return p;
  }
  std::unique_ptr<os2test::TempRoot> root_;
};

struct MainCase {
  const char* args;
  const char* fileNames;
  const char* searchText;
  bool usage;
  bool search;
  bool global;
  bool hm;
  uint32_t hmWindow;
};

TEST_F(CmdLineTest, ScannerAndSwitchesYieldTheLaunchRoadFields) {
  const MainCase cases[] = {
      {"", "", "", false, false, false, false, 0},
      {"/hm:4294967295 a.hlp", "a.hlp", "", false, false, false, true, 4294967295u},
      {"/HM:12", "", "", false, false, false, true, 12},
      {"-hm12", "", "", false, false, false, true, 12},
      {"/hm:$ff a.hlp", "a.hlp", "", false, false, false, true, 255},
      // An unquoted "-" ends a switch: a negative number needs quotes.
      {"\"/hm:-1\"", "", "", false, false, false, true, 4294967295u},
      {"/hm:-1", "", "", true, false, false, false, 0},
      {"\"/hm: 7 \" a.hlp", "a.hlp", "", false, false, false, true, 7},
      {"/hm:1 /hm:2", "", "", false, false, false, true, 2},
      // A value that is not a number: usage, and parsing goes on.
      {"/hmx a.hlp", "a.hlp", "", true, false, false, false, 0},
      {"/hm:$ a.hlp", "a.hlp", "", true, false, false, false, 0},
      {"/hm:+ a.hlp", "a.hlp", "", true, false, false, false, 0},
      {"/hm:12x a.hlp", "a.hlp", "", true, false, false, false, 0},
      // An empty number is not window 0.
      {"/hm:", "", "", true, false, false, false, 0},
      {"/hm: a.hlp", "a.hlp", "", true, false, false, false, 0},
      {"/hm a.hlp", "a.hlp", "", true, false, false, false, 0},
      // Unsupported switches stop the scan.
      {"-x a.hlp", "", "", true, false, false, false, 0},
      {"-t a.hlp", "", "", true, false, false, false, 0},
      {"a.hlp -", "a.hlp", "", true, false, false, false, 0},
      {"a.hlp - b", "a.hlp", "", true, false, false, false, 0},
      {"a.hlp -- b", "a.hlp", "", true, false, false, false, 0},
      // Only the first character of an unnamed switch counts.
      {"-search a.hlp", "a.hlp", "", false, true, false, false, 0},
      {"-help", "", "", true, false, false, false, 0},
      {"-?", "", "", true, false, false, false, 0},
      {"/H a.hlp", "a.hlp", "", true, false, false, false, 0},
      {"-s-g", "", "", false, true, true, false, 0},
      {"-S/G", "", "", false, true, true, false, 0},
      // Topic and search texts.
      {"a.inf some  topic", "a.inf", "some  topic", false, false, false, false, 0},
      {"a.inf \"some topic\"", "a.inf", "some topic", false, false, false, false, 0},
      {"/s a.inf \"some topic\"", "a.inf", "\"some topic\"", false, true, false, false, 0},
      {"a.inf first \"two words\" /s", "a.inf", "first \"two words\"", false, true, false, false, 0},
      {"a.inf one /s two", "a.inf", "one two", false, true, false, false, 0},
      {"a.inf topic-x/y", "a.inf", "topic-x/y", false, false, false, false, 0},
      {"  a.inf   topic  ", "a.inf", "topic", false, false, false, false, 0},
      // Global search: a lone word is the search text, quotes kept.
      {"/g word", "", "word", false, false, true, false, 0},
      {"/g a.inf word", "a.inf", "word", false, false, true, false, 0},
      {"/g \"two words\"", "", "\"two words\"", false, false, true, false, 0},
      {"/g", "", "", false, false, true, false, 0},
      // File-name words.
      {"a-b/d.inf", "a-b/d.inf", "", false, false, false, false, 0},
      {"[PLHELP]", "[PLHELP]", "", false, false, false, false, 0},
      {"\"my file.hlp\"+z.hlp", "my file.hlp+z.hlp", "", false, false, false, false, 0},
      {"a.inf\tb topic", "a.inf\tb", "topic", false, false, false, false, 0},
      // The help bridge's form with the quoted title switch.
      {"/hm:5 a.hlp+b.inf \"/title:Index - Part 1/2\"", "a.hlp+b.inf", "", false, false, false,
       true, 5},
  };
  // The scan alone (the stand-in viewer's) gives the same fields.
  for (bool scanOnly : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(scanOnly ? "scan" : "parse") + " args: [" + c.args + "]");
      TCmdLineParameters p;
      if (scanOnly)
        p.scanCmdLine(c.args);
      else
        p = parse(c.args);
      EXPECT_EQ(p.commandLine, c.args);
      EXPECT_EQ(p.getFileNames(false), c.fileNames);
      EXPECT_EQ(p.searchText, c.searchText);
      EXPECT_EQ(p.showUsageFlag, c.usage);
      EXPECT_EQ(p.searchFlag, c.search);
      EXPECT_EQ(p.globalSearchFlag, c.global);
      EXPECT_EQ(p.helpManagerFlag, c.hm);
      EXPECT_EQ(p.helpManagerWindow, c.hmWindow);
    }
  }
}

TEST_F(CmdLineTest, TitleLanguageOwnerAndRawFileNames) {
  struct Case {
    const char* args;
    const char* title;
    const char* language;
    int16_t owner;
    bool usage;
  };
  const Case cases[] = {
      {"/hm:5 a.hlp+b.inf \"/title:Index - Part 1/2\"", "Index - Part 1/2", "", 0, false},
      {"-title:\"My Title\"", "My Title", "", 0, false},
      // An unquoted blank ends the switch: "My" is the file-name word.
      {"-title My", "", "", 0, false},
      {"-lang", "", "", 0, false},
      {"-LANG:de", "", "de", 0, false},
      {"-languagede", "", "uagede", 0, false},
      {"-owner:65535", "", "", -1, false},
      {"-owner:70000", "", "", 4464, false},
      {"-owner:$10", "", "", 16, false},
      {"-owner", "", "", 0, true},
      {"-owner:x a.inf", "", "", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("args: [") + c.args + "]");
    TCmdLineParameters p = parse(c.args);
    EXPECT_EQ(p.windowTitle, c.title);
    EXPECT_EQ(p.language, c.language);
    EXPECT_EQ(p.ownerWindow, c.owner);
    EXPECT_EQ(p.showUsageFlag, c.usage);
  }

  TCmdLineParameters quoted = parse("\"my file.hlp\" topic");
  EXPECT_EQ(quoted.parsedFileNames, "my file.hlp");
  EXPECT_EQ(quoted.parsedRawFileNames, "\"my file.hlp\"");
  EXPECT_EQ(quoted.fileNames, "my file.hlp");
  EXPECT_EQ(quoted.searchText, "topic");
}

TEST_F(CmdLineTest, WindowPositionOnTheDefaultScreen) {
  struct Case {
    const char* args;
    bool flag;
    bool usage;
    TWindowPosition pos;
    const char* fileNames;
  };
  const Case cases[] = {
      {"-pos:10,20,50P,50P", true, false, {10, 20, 512, 384}, ""},
      {"-pos:1,2,3,4", true, false, {1, 2, 50, 50}, ""},
      {"\"-pos:0,0,150p,-5p\"", true, false, {0, 0, 1024, 50}, ""},
      // Unquoted, the "-" starts a new switch and leaves the fourth element empty.
      {"-pos:0,0,150p,-5p", false, true, {}, ""},
      {"-pos:1,2,3,4,5", true, false, {1, 2, 50, 50}, ""},
      {"-pos:\"-7,900,60,70\" b.inf", true, false, {-7, 900, 60, 70}, "b.inf"},
      {"-pos:33p,1p,100,100", true, false, {338, 8, 100, 100}, ""},
      // Missing or empty elements stop the parse.
      {"-pos:1,2,3 b.inf", false, true, {}, ""},
      {"-pos:1,,3,4 b.inf", false, true, {}, ""},
      {"-pos:p,2,3,4 b.inf", false, true, {}, ""},
      {"-pos b.inf", false, true, {}, ""},
      // An element that is not a number: usage, parsing goes on.
      {"-pos:a,2,3,4 b.inf", false, true, {}, "b.inf"},
      {"-pos:1\\,5,2,3,4 b.inf", false, true, {}, "b.inf"},
      // The first failing element decides.
      {"-pos:a,,3,4 b.inf", false, true, {}, "b.inf"},
      {"-pos:1,,x,4 b.inf", false, true, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("args: [") + c.args + "]");
    TCmdLineParameters p = parse(c.args);
    EXPECT_EQ(p.windowPositionFlag, c.flag);
    EXPECT_EQ(p.showUsageFlag, c.usage);
    EXPECT_EQ(p.windowPosition.left, c.pos.left);
    EXPECT_EQ(p.windowPosition.bottom, c.pos.bottom);
    EXPECT_EQ(p.windowPosition.width, c.pos.width);
    EXPECT_EQ(p.windowPosition.height, c.pos.height);
    EXPECT_EQ(p.fileNames, c.fileNames);
  }
}

TEST_F(CmdLineTest, OwnHelpFileOnlyWhenNoFileIsNamed) {
  root_->writeFile("C:\\HELP\\Pellora_de.hlp", "x");
  setenv("HELP", "C:\\HELP", 1);
  setenv("LANG", "de_DE", 1);

  TCmdLineParameters none = parse("");
  EXPECT_EQ(none.getFileNames(false), "");
  EXPECT_EQ(none.getFileNames(true), "C:\\HELP\\Pellora_de.hlp");

  TCmdLineParameters named = parse("a.inf");
  EXPECT_EQ(named.getFileNames(true), "a.inf");

  TCmdLineParameters global = parse("/g");
  EXPECT_EQ(global.getFileNames(true), "");

  // The language switch wins over LANG; "-lang" alone follows LANG.
  EXPECT_EQ(parse("-lang:fr").getFileNames(true), "");
  EXPECT_EQ(parse("-lang").getFileNames(true), "C:\\HELP\\Pellora_de.hlp");
}

}  // namespace
