// The installer's start-up: its modules initialised in the program's own
// order, whatever the link order, each by its own step of the table and
// none before it (no registration at static initialisation), and the debug
// output loader's load among them.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "DebugUnit.h"
#include "FitterUnits.h"
#include "os2test.h"
#include "rtl.h"
#include "spcc/Classes.h"
#include "spcc/Graphics.h"
#include "spcc/WindowControls.h"

namespace {

// What a unit's initialisation makes known to the class library: classes by
// name and pictures by resource name. Each is unknown until the unit's step.
struct Step {
  const char* unit;
  std::vector<const char*> classes;
  std::vector<const char*> pictures;
};

const Step kSteps[] = {
    {"SPCC", {"TButton", "TNotebook", "TForm"}, {}},
    {"KelUtility", {}, {}},
    {"CustomMemo", {"TCustomMemo"}, {}},
    {"SystemIconUnit", {"TSystemIcon"}, {}},
    {"coolbar2", {"TCoolBar2"}, {"TCoolBar2"}},
    {"CustomHeaderControl", {"TCustomHeaderControl"}, {"TCustomHeaderControl"}},
    {"CharArrayHelpers", {}, {}},
    {"DebugUnit", {}, {}},
    {"StringUtilsUnit", {}, {}},
    {"MultiColumnListBox", {"TMultiColumnListBox"}, {}},
    {"QuotingHelpers", {}, {}},
    {"KelLanguageUnit", {}, {}},
    {"KelMessageForm", {"TMessageForm"}, {"ERRORBITMAP", "QUESTIONBITMAP", "INFOBITMAP"}},
    {"FontAndPointerHelpers", {}, {}},
    {"MessageDialogs", {}, {}},
    {"CustomListBox", {"TCustomListBox"}, {}},
    {"FileUtilsUnit", {}, {}},
    {"BitmapMaskHelpers", {}, {}},
    {"CustomFileControls",
     {"TCustomDriveComboBox", "TCustomDirectoryListBox", "TCustomFilelistBox", "TCustomFilterComboBox"},
     {"FloppyDrive", "HardDrive", "CDDrive", "NetworkDrive", "RemovableDrive", "FolderOpen", "FolderClosed"}},
    {"ChooseFolderFormUnit", {"TChooseFolderForm"}, {}},
    {"MainFormUnit", {"TMainForm"}, {}},
};

void ExpectKnown(const Step& step, bool known, const char* when) {
  for (const char* c : step.classes)
    EXPECT_EQ(spcc::GetClass(c) != nullptr, known) << step.unit << ": class " << c << " " << when;
  for (const char* p : step.pictures)
    EXPECT_EQ(spcc::FindBitmapResource(p) != nullptr, known) << step.unit << ": picture " << p << " " << when;
}

TEST(FitterStartUp, EachUnitIsInitialisedByItsOwnStepInTheProgramsOrderAndNotBefore) {
  os2test::TempRoot root;
  root.copyIn(std::string(OS2_TOOLS_DIR) + "/PMPRINTF.DLL", "C:\\OS2\\DLL\\PMPRINTF.DLL");
  // main has begun: every static initialiser of the program has run, and
  // none may have initialised a unit or registered what a unit registers.
  EXPECT_EQ(rtl::InitializedUnits(), std::vector<std::string>{});
  ASSERT_EQ(FitterUnitCount, std::size(kSteps));
  std::vector<std::string> order;
  for (size_t i = 0; i < FitterUnitCount; ++i) {
    const Step& step = kSteps[i];
    ASSERT_STREQ(FitterUnits[i].name, step.unit);
    ExpectKnown(step, false, "before its step");
    rtl::InitializeUnits(&FitterUnits[i], 1);
    ExpectKnown(step, true, "after its step");
    order.push_back(step.unit);
    EXPECT_EQ(rtl::InitializedUnits(), order);
  }
  // The program runs the whole table once; nothing runs a second time.
  InitializeFitterUnits();
  EXPECT_EQ(rtl::InitializedUnits(), order);
  // Every unit that registers itself is one of the table's, so none runs
  // in an order of its own.
  EXPECT_EQ(rtl::UninitializedUnits(), std::vector<std::string>{});
  // The application object comes after every module's initialisation.
  EXPECT_EQ(spcc::Application, nullptr);
  // The installer only loads PMPRINTF; nothing writes through it.
  EXPECT_NE(PMPrintfModuleHandle, 0u);
  EXPECT_NE(PMPrintfString, nullptr);
  EXPECT_EQ(infoMessage1, "DosLoadModule PMPRINTF rc: 0");
  rtl::FinalizeUnits();
  spcc::DoneApplication();
}

}  // namespace
