// The help file list and the launcher command line that the bridge builds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ViewerUnit.h"

namespace {

std::string Convert(const char* names) {
  // The buffer holds the input's length plus a NUL and is filled with 0x7f, so output without a
  // terminator shows up as extra characters. Null input gets one byte.
  std::string out(names ? std::strlen(names) + 1 : 1, '\x7f');
  ConvertFileNames(names, out.data());
  EXPECT_LE(std::strlen(out.c_str()), names ? std::strlen(names) : 0u) << "longer than its input";
  return out.c_str();
}

// Single quotes become double quotes, each run of spaces between items becomes one plus sign, and
// spaces at either end are dropped.
TEST(ConvertFileNames, JoinsItemsWithPlusAndKeepsQuotedItemsWhole) {
  struct Case {
    const char* names;
    const char* list;
  } cases[] = {
      {"a.hlp  b.hlp ", "a.hlp+b.hlp"},
      {"  a.hlp", "a.hlp"},
      {"a.hlp", "a.hlp"},
      {"'my file.hlp' x.inf", "\"my file.hlp\"+x.inf"},
      {"'d:\\my help\\x.hlp' y.hlp", "\"d:\\my help\\x.hlp\"+y.hlp"},
      {"\"a b.hlp\"   c.hlp  d.hlp", "\"a b.hlp\"+c.hlp+d.hlp"},
      {"'it\"s.hlp'", "\"it\"s.hlp\""},  // the other quote inside a run is kept
      {"x'a b'y z", "x\"a b\"y+z"},       // a quote opens a run inside an item
      {"   ", ""},
      {"", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.names), c.list) << (c.names ? c.names : "(null)");
}

// The line is /hm: with the handle as unsigned decimal, a space and the file list. A space and the
// quoted title follow only when the title is not null; an empty title still adds "/title:".
TEST(BuildViewerCommandLine, NamesTheHelpWindowFilesAndTitle) {
  struct Case {
    const char* names;
    const char* title;
    HWND window;
    const char* line;
  } cases[] = {
      {"a.hlp  b.hlp ", nullptr, 123, "/hm:123 a.hlp+b.hlp"},
      {"a.hlp b.hlp", "Reader Help", 123, "/hm:123 a.hlp+b.hlp \"/title:Reader Help\""},
      {nullptr, nullptr, 123, "/hm:123 "},
      {nullptr, "A-b /c", 0x80000001u, "/hm:2147483649  \"/title:A-b /c\""},
      {"'my file.hlp'", "", 0xFFFFFFFFu, "/hm:4294967295 \"my file.hlp\" \"/title:\""},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildViewerCommandLine(c.names, c.title, c.window), c.line);
}

}  // namespace
