// The viewer's desktop object with its shadow, and the association lists of
// the user profile, read back through the layer.
#include <string>

#include "InstallerFixture.h"
#include "pmshapi.h"
#include "pmwp.h"
#include "pmwplayer.h"

namespace {

using namespace std::string_literals;

// Fixture that adds only a reader of the desktop objects to InstallerTest.
class DesktopObjects : public InstallerTest {
 protected:
  // Returns the objects the layer reports. The check on QueryObjects does not stop the test, so on
  // failure the counts below catch whatever list came back.
  static std::vector<pmwplayer::DesktopObject> Objects() {
    std::vector<pmwplayer::DesktopObject> objects;
    EXPECT_TRUE(pmwplayer::QueryObjects(objects));
    return objects;
  }
};

TEST_F(DesktopObjects, DefaultAssociationPutsTheHandleFirst) {
  struct Case {
    const char* name;
    std::string before, after;
  };
  // A list is a run of handles, each ended by a NUL, with one more NUL ending the list. Each case
  // expects 333 at the front and the other entries in their old order. Only the first old 333 is
  // removed. Data without the final NUL is read as one entry, and empty data gives a one-entry
  // list.
  const Case cases[] = {
      {"moved to the front", "111\0" "222\0" "333\0\0"s, "333\0" "111\0" "222\0\0"s},
      {"already first", "333\0" "111\0\0"s, "333\0" "111\0\0"s},
      {"twice: only the first goes", "111\0" "333\0" "222\0" "333\0\0"s, "333\0" "111\0" "222\0" "333\0\0"s},
      {"empty data", ""s, "333\0\0"s},
      {"no final NUL", "111"s, "333\0" "111\0\0"s},
      {"negative handle", "-2147483647\0\0"s, "333\0" "-2147483647\0\0"s},
  };
  // The same *.INF key is rewritten each round, so no case depends on the one before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteList("*.INF", c.before);
    EXPECT_TRUE(MakeDefaultAssociation("*.INF", 333));
    EXPECT_EQ(ReadList("*.INF"), c.after);
  }
  // A handle that is negative as a signed number is written with a minus.
  WriteList("*.INF", "111\0\0"s);
  // Worked: 0x80000001 read as a signed 32-bit number is -2147483647, the same text the last case
  // above kept unchanged.
  EXPECT_TRUE(MakeDefaultAssociation("*.INF", 0x80000001u));
  EXPECT_EQ(ReadList("*.INF"), "-2147483647\0" "111\0\0"s);
  // Every list here is readable, so no dialog may appear.
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(DesktopObjects, UnreadableListsStopWithTheirDialog) {
  // "abc" is no number, so the call fails, leaves the data as it was and shows the first of the
  // two dialogs checked at the end.
  WriteList("*.HLP", "12\0abc\0\0"s);
  EXPECT_FALSE(MakeDefaultAssociation("*.HLP", 7));
  EXPECT_EQ(ReadList("*.HLP"), "12\0abc\0\0"s);

  // The first filter is updated, the second has no list: the rest stays.
  WriteList("*.INF", "5\0\0"s);
  // A null buffer of length zero removes the *.HLP key from the PMWP_ASSOC_FILTER application.
  PrfWriteProfileData(HINI_USERPROFILE, "PMWP_ASSOC_FILTER", "*.HLP", nullptr, 0);
  WriteList("*.TXT", "5\0\0"s);
  // The filters are comma-separated and handled in order, and the call returns false at the first
  // list it cannot read.
  EXPECT_FALSE(MakeDefaultAssociations("*.INF,*.HLP,*.TXT", 7));
  EXPECT_EQ(ReadList("*.INF"), "7\0" "5\0\0"s);
  EXPECT_EQ(ReadList("*.HLP"), "<none>");
  EXPECT_EQ(ReadList("*.TXT"), "5\0\0"s);

  // The single call above and this list call each leave one dialog, and both name *.HLP.
  std::vector<Dialog> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  for (const Dialog& d : dialogs) EXPECT_EQ(d.title, "Association");
  EXPECT_EQ(dialogs[0].text, "Unable to read associations for *.HLP");
  EXPECT_EQ(dialogs[1].text, "Unable to read associations for *.HLP");
}

TEST_F(DesktopObjects, ProgramObjectWithShadowUpdatedInPlace) {
  // Makes a program object and a desktop shadow of it, and returns the program's handle, where
  // zero means failure.
  uint32_t handle = form->CreateDesktopObject("C:\\Pellora\\Pellora.exe", "<PELLORA>", "Pellora", "*.INF,*.HLP");
  ASSERT_NE(handle, 0u);
  // The same object id finds the existing object, so the same handle comes back and no second
  // program object is made.
  EXPECT_EQ(form->CreateDesktopObject("D:\\Other\\Pellora.exe", "<PELLORA>", "Pellora", ""), handle);

  std::vector<pmwplayer::DesktopObject> objects = Objects();
  // Well-known folder handles, compared with each object's folder.
  HOBJECT tools = WinQueryObject("<WP_TOOLS>"), desktop = WinQueryObject("<WP_DESKTOP>");
  int programs = 0, shadows = 0;
  for (const auto& o : objects) {
    if (o.cls == "WPProgram") {
      ++programs;
      EXPECT_EQ(o.handle, handle);
      EXPECT_EQ(o.folder, tools);
      EXPECT_EQ(o.title, "Pellora");
      // The program holds the second call's path, so the second call rewrote EXENAME in place.
      EXPECT_EQ(pmwplayer::SetupValue(o.setup, "EXENAME"), "D:\\Other\\Pellora.exe");
      EXPECT_EQ(pmwplayer::SetupValue(o.setup, "PROGTYPE"), "PM");
    }
    if (o.cls == "WPShadow") {
      ++shadows;
      EXPECT_EQ(o.folder, desktop);
      EXPECT_EQ(o.original, handle);
      EXPECT_EQ(o.id, "");
    }
  }
  EXPECT_EQ(programs, 1);
  EXPECT_EQ(shadows, 2);  // a shadow has no id of its own, so each call makes one
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(DesktopObjects, SetupStringIsCutAt255Characters) {
  // Worked: the path is 3 + 180 + 12 = 195 characters. That puts the setup text before the filter
  // at 20 + 195 + 19 + 13 = 247, which leaves 8 of the filter's 11 characters.
  std::string path = "C:\\" + std::string(180, 'p') + "\\Pellora.exe";
  ASSERT_NE(form->CreateDesktopObject(path.c_str(), "<PELLORA>", "Pellora", "*.INF,*.HLP"), 0u);
  std::string full = "PROGTYPE=PM;EXENAME=" + path + ";OBJECTID=<PELLORA>;ASSOCFILTER=*.INF,*.HLP";
  int programs = 0;
  for (const auto& o : Objects())
    if (o.cls == "WPProgram") {
      ++programs;
      EXPECT_EQ(o.setup, full.substr(0, 255));
      // Those 8 characters, "*.INF,*.", are all that SetupValue finds.
      EXPECT_EQ(pmwplayer::SetupValue(o.setup, "ASSOCFILTER"), "*.INF,*.");
    }
  EXPECT_EQ(programs, 1);
}

TEST_F(DesktopObjects, FailuresNameTheWholeErrorInEightHexDigits) {
  // No tools folder: the platform's missing-location error.
  ASSERT_TRUE(WinDestroyObject(WinQueryObject("<WP_TOOLS>")));
  EXPECT_EQ(form->CreateDesktopObject("C:\\P\\Pellora.exe", "<PELLORA>", "Pellora", ""), 0u);
  // A damaged objects file: any other error.
  os2test::writeFile(pmwplayer::ObjectsFile(), "this is no objects file\n");
  EXPECT_EQ(form->CreateDesktopObject("C:\\P\\Pellora.exe", "<PELLORA>", "Pellora", ""), 0u);

  std::vector<Dialog> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].title, "Warning");
  // The missing folder gives a "Warning" that names the folder id. Any other error gives an
  // "Installation Error" with a general text. Both carry the code in eight hex digits.
  EXPECT_EQ(dialogs[0].text,
            "Unable to create desktop icon:\r\n00081712: The target folder is not correctly installed "
            "(<WP_TOOLS> missing). ");
  EXPECT_EQ(dialogs[1].title, "Installation Error");
  EXPECT_EQ(dialogs[1].text, "Unable to create desktop icon\r\n00081711: There may be some problem with the desktop.");
}

TEST_F(DesktopObjects, AssociationFilterFollowsItsCheckBox) {
  // Unchecked, the box yields an empty filter. Checked, it yields the two viewer extensions.
  EXPECT_EQ(form->AssociationFilter(), "");
  form->AssociateCheckBox->SetChecked(true);
  EXPECT_EQ(form->AssociationFilter(), "*.INF,*.HLP");
}

}  // namespace
