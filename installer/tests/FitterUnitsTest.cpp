// The installer's start-up: its modules initialised in the program's own
// order, whatever the link order, and the debug output loader's load among
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DebugUnit.h"
#include "FitterUnits.h"
#include "os2test.h"
#include "rtl.h"
#include "spcc/Classes.h"
#include "spcc/WindowControls.h"

namespace {

TEST(FitterStartUp, ModulesAreInitialisedInTheProgramsOrderAndPmPrintfIsLoaded) {
  os2test::TempRoot root;
  root.copyIn(std::string(OS2_TOOLS_DIR) + "/PMPRINTF.DLL", "C:\\OS2\\DLL\\PMPRINTF.DLL");
  InitializeFitterUnits();
  const std::vector<std::string> order = {
      "SPCC",           "KelUtility",         "CustomMemo",       "SystemIconUnit",        "coolbar2",
      "CustomHeaderControl", "CharArrayHelpers", "DebugUnit",     "StringUtilsUnit",       "MultiColumnListBox",
      "QuotingHelpers", "KelLanguageUnit",    "KelMessageForm",   "FontAndPointerHelpers", "MessageDialogs",
      "CustomListBox",  "FileUtilsUnit",      "BitmapMaskHelpers", "CustomFileControls",   "ChooseFolderFormUnit",
      "MainFormUnit"};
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

  // The forms and controls the program's form resources name are known.
  for (const char* name : {"TMainForm", "TChooseFolderForm", "TCustomDirectoryListBox", "TCoolBar2", "TNotebook"})
    EXPECT_NE(spcc::GetClass(name), nullptr) << name;
  rtl::FinalizeUnits();
  spcc::DoneApplication();
}

}  // namespace
