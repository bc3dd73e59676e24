// Help-file lookup, environment variables in the file list, and text blocks
// whose post fails, inside one running system.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LauncherUnits.h"
#include "StartupUnit.h"
#include "ViewerMessages.h"
#include "doscalls.h"
#include "os2test.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<os2test::TempRoot>();
    InitializeLauncherUnits();
    unsetenv("PELLORA_DEBUG");
  }
  std::unique_ptr<os2test::TempRoot> root_;
};

TEST_F(StartupTest, FindHelpFileTriesInfBeforeHlpAndTheCurrentFolderFirst) {
  for (const char* f : {"C:\\WORK\\both.inf", "C:\\WORK\\both.hlp", "C:\\WORK\\onlyhlp.hlp",
                        "C:\\HELP\\onlyhlp.inf", "C:\\HELP\\h.hlp", "C:\\BOOKS\\h.hlp",
                        "C:\\BOOKS\\b.inf", "C:\\HELP\\noext", "C:\\HELP\\x.txt",
                        "C:\\DIR\\sub.inf", "C:\\DIR\\sub.hlp", "C:\\DIR\\hlponly.hlp",
                        "C:\\A.B\\plain"})
    root_->writeFile(f, "x");
  root_->mkdirs("C:\\WORK\\folder.inf");
  setenv("HELP", "C:\\HELP", 1);
  setenv("BOOKSHELF", "C:\\BOOKS", 1);
  ASSERT_EQ(DosSetDefaultDisk(3), 0u);
  ASSERT_EQ(DosSetCurrentDir("\\WORK"), 0u);

  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"both", "C:\\WORK\\both.inf"},
      {"BOTH", "C:\\WORK\\both.inf"},
      {"both.hlp", "C:\\WORK\\both.hlp"},
      {"onlyhlp", "C:\\WORK\\onlyhlp.hlp"},  // current folder's .hlp before HELP's .inf
      {"h", "C:\\HELP\\h.hlp"},              // HELP before BOOKSHELF
      {"b", "C:\\BOOKS\\b.inf"},
      {"x.txt", "C:\\HELP\\x.txt"},
      {"noext", ""},  // a name without "." is never tried as it stands
      {"missing", ""},
      {"folder.inf", "C:\\WORK\\folder.inf"},  // a folder of the name counts
      {"C:\\DIR\\sub", "C:\\DIR\\sub.inf"},
      {"C:\\DIR\\hlponly", "C:\\DIR\\hlponly.hlp"},
      {"\\DIR\\sub.hlp", "C:\\DIR\\sub.hlp"},
      {"C:\\DIR\\both", ""},  // a folder part: only that folder
      {"C:\\A.B\\plain", "C:\\A.B\\plain"},  // a dot in the folder counts as an extension
      {"*.inf", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("name: [") + c.name + "]");
    EXPECT_EQ(Upper(FindHelpFile(c.name).str()), Upper(c.expected));
  }
}

TEST_F(StartupTest, EnvironmentVariablesNameHelpFileLists) {
  setenv("HELPSET", "a.inf+b.hlp", 1);
  setenv("EMPTYSET", "", 1);
  setenv("helpset", "lower.inf", 1);  // never looked up: names are upper-cased

  const struct {
    std::vector<const char*> items;
    std::vector<const char*> expanded;
  } cases[] = {
      {{"helpset"}, {"a.inf", "b.hlp"}},
      {{"'HelpSet'"}, {"a.inf", "b.hlp"}},
      {{"\"helpset\""}, {"a.inf", "b.hlp"}},
      {{"x.inf", "helpset", "y.inf"}, {"x.inf", "a.inf", "b.hlp", "y.inf"}},
      {{"emptyset"}, {}},
      {{"'\"plain.inf\"'"}, {"plain.inf"}},
      {{"'"}, {"'"}},
      {{""}, {""}},
  };
  for (const auto& c : cases) {
    rtl::TStringList items, expanded;
    expanded.Add("kept");  // the output list is not cleared
    for (const char* i : c.items) items.Add(i);
    TranslateIPFEnvironmentVars(items, expanded);
    std::vector<std::string> got;
    for (const auto& e : expanded.Items()) got.push_back(e.str());
    std::vector<std::string> want = {"kept"};
    want.insert(want.end(), c.expanded.begin(), c.expanded.end());
    EXPECT_EQ(got, want) << "first item: " << (c.items.empty() ? "" : c.items[0]);
  }
}

TEST_F(StartupTest, ATextBlockWhosePostFailsIsFreedAgain) {
  SharedMemory = AccessSharedMemory();
  // No window of the running system has this handle. Without freeing,
  // the 16000-byte heap would be full after some sixty 255-character posts.
  const HWND gone = 0x8FFFFFF0;
  const std::string text(255, 't');
  for (int i = 0; i < 200; ++i)
    ASSERT_NO_THROW(PostPelloraTextMessage(gone, VM_SEARCH, text)) << "post " << i;
}

}  // namespace
