// The wizard form read from its real form resource in this process, driven
// by clicks through the layer's input: the buttons of each page, the skip
// rule, the option boxes, the default folders, the as-is box, the Done
// page and the Installing page's closing rules.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChooseFolderFormUnit.h"
#include "CustomFileControls.h"
#include "InstallerFixture.h"
#include "MainFormUnit.h"
#include "os2test.h"
#include "pmwinlayer.h"
#include "spcc/FormResource.h"
#include "spcc/StdCtrls.h"

using namespace spcc;

namespace {

class WizardForm : public ::testing::Test {
 protected:
  // Clears the variables that OnCreate reads, so a value left in the host environment or set by an
  // earlier test cannot change the default folders; tests that need them set them before calling
  // Open.
  void SetUp() override {
    for (const char* v : {"PROGRAMS", "OSDIR", "KEL_OVERRIDE_FONT_NAME"}) ::unsetenv(v);
  }
  // The form as the program makes it: created from its resource (OnCreate
  // reads the environment), then shown (OnShow).
  void Open() {
    InitApplication();
    RegisterStdControls();
    RegisterCustomFileControls();
    InitChooseFolderFormUnit();
    InitMainFormUnit();
    // Closing the wizard is something the tests do on purpose, so the process exit becomes a
    // no-op; the close then shows only as Application->Terminated() and the test binary keeps
    // running.
    Application->ExitProcess = [](int) {};
    ChooseFolderForm = Create<TChooseFolderForm>(nullptr);
    ASSERT_TRUE(ReadFormResource(*ChooseFolderForm, "ChooseFolderForm"));
    MainForm = Create<TMainForm>(nullptr);
    ASSERT_TRUE(ReadFormResource(*MainForm, "MainForm"));
    // f is the short handle to the same form that every test body uses after Open.
    f = MainForm;
    Application->SetMainForm(f);
    f->Show();
    // Pumps right after Show so that OnShow and the first paint and focus messages are handled
    // before any test looks at the form.
    Pump();
  }
  // Frees only the forms that Open got as far as creating, then nulls the globals. A test that
  // loops over Open calls this itself at the end of each round, and gtest calls it once more
  // afterwards.
  void TearDown() override {
    if (MainForm) MainForm->Free();
    if (ChooseFolderForm) ChooseFolderForm->Free();
    MainForm = nullptr;
    ChooseFolderForm = nullptr;
    DoneApplication();
  }
  // Several rounds instead of one, because handling one message can post the next: a click posts a
  // command, the command changes the page, and the page change moves the focus. All of this
  // settles before the test checks anything.
  static void Pump() {
    for (int i = 0; i < 4; ++i) Application->ProcessMessages();
  }
  // A press and release of button 1 at the centre of a window, as a person clicks.
  static void ClickWindow(HWND hwnd) {
    // Asserts first so that a click on a hidden control fails here, instead of silently landing on
    // whatever lies beneath it.
    ASSERT_TRUE(WinIsWindowVisible(hwnd)) << "clicking a hidden window";
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    // The centre in window coordinates: a rect from 0 to 80 wide and 0 to 24 high gives (40,12),
    // which is then mapped to desktop coordinates for the injected mouse.
    POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    // Hit-testing with children included must find this very window, so the injected click cannot
    // reach a sibling or a dialog lying on top.
    ASSERT_EQ(WinWindowFromPoint(HWND_DESKTOP, &p, TRUE), hwnd) << "the window is covered";
    // A press followed by a release of button 1 at the same point, which is what a button needs
    // before it fires.
    pmwinlayer::InjectMouse(p.x, p.y, 1, true);
    pmwinlayer::InjectMouse(p.x, p.y, 1, false);
    Pump();
  }
  static void Click(TControl* c) { ClickWindow(c->Handle()); }
  void ChooseType(int index) {
    // The radio group's item windows have IDs of index plus one, so index 2 clicks the item with
    // ID 3. The assert then checks that the form read the click as that type.
    ClickWindow(WinWindowFromID(f->InstallTypeRadioGroup->Handle(), static_cast<ULONG>(index + 1)));
    ASSERT_EQ(f->GetInstallType(), index);
  }
  // Rereads the whole trace file on each call, so counts add up across every Open and TearDown
  // within one test. This is why one test records a "before" count.
  std::vector<os2test::TraceLine> Lines(const std::string& call) const {
    std::vector<os2test::TraceLine> out;
    for (auto& l : os2test::readTrace(root.tracePath()))
      if (l.call == call) out.push_back(l);
    return out;
  }

  // The test's temporary root. It supplies the trace path, and creates the folders and files that
  // the form finds as drive C paths.
  os2test::TempRoot root;
  TMainForm* f = nullptr;
};

// What the buttons show on a page.
struct Buttons {
  int page;
  bool back;
  const char* next;
  bool nextEnabled;
  bool cancelEnabled;
};

void ExpectButtons(TMainForm* f, const Buttons& want, const std::string& step) {
  // Names the step in any failure report, because the same expectations run once for each table
  // row.
  SCOPED_TRACE(step);
  EXPECT_EQ(f->Notebook->PageIndex(), want.page);
  EXPECT_EQ(f->BackButton->Visible(), want.back);
  EXPECT_EQ(f->NextButton->Caption().str(), want.next);
  EXPECT_EQ(f->NextButton->Enabled(), want.nextEnabled);
  EXPECT_EQ(f->CancelButton->Enabled(), want.cancelEnabled);
}

TEST_F(WizardForm, NextAndBackFollowThePagesAndSkipTheFolderPageUnlessStandalone) {
  Open();
  // Pages: 0 is Welcome, 1 is Install Type, 2 is Install Folder and 3 is Ready. A type action
  // clicks a radio item and stays on page 1.
  enum Action { None, Next, Back, Type0, Type1, Type2 };
  struct Step {
    const char* name;
    Action action;
    Buttons want;
  } steps[] = {
      {"shown", None, {0, false, "~Next >", true, true}},
      {"Next from Welcome", Next, {1, true, "~Next >", true, true}},
      {"type 0 goes straight to Ready", Next, {3, true, "~Install >", true, true}},
      {"Back from Ready skips the folder page", Back, {1, true, "~Next >", true, true}},
      {"type 1 skips it too", Type1, {1, true, "~Next >", true, true}},
      {"Next with type 1", Next, {3, true, "~Install >", true, true}},
      {"Back again", Back, {1, true, "~Next >", true, true}},
      {"standalone", Type2, {1, true, "~Next >", true, true}},
      {"Next shows the folder page", Next, {2, true, "~Next >", true, true}},
      {"Next to Ready", Next, {3, true, "~Install >", true, true}},
      {"Back to the folder page", Back, {2, true, "~Next >", true, true}},
      {"Back to the type page", Back, {1, true, "~Next >", true, true}},
      {"type 0 chosen after the folder page", Type0, {1, true, "~Next >", true, true}},
      {"the next Next skips it", Next, {3, true, "~Install >", true, true}},
      {"Back", Back, {1, true, "~Next >", true, true}},
      {"Back to Welcome", Back, {0, false, "~Next >", true, true}},
  };
  // Taken before any clicks, so the end of the test can show that passing to and from the folder
  // page leaves its text unchanged.
  std::string folder = f->InstallFolderEdit->Text().str();
  for (const Step& s : steps) {
    // Each step performs its action first and then checks all the buttons; the "shown" row does
    // nothing and checks the state straight after Open.
    switch (s.action) {
      case Next: Click(f->NextButton); break;
      case Back: Click(f->BackButton); break;
      case Type0: ChooseType(0); break;
      case Type1: ChooseType(1); break;
      case Type2: ChooseType(2); break;
      case None: break;
    }
    ExpectButtons(f, s.want, s.name);
  }
  EXPECT_EQ(f->InstallFolderEdit->Text().str(), folder) << "the folder text stays";
  // Each page change a person saw is in the trace with the page's caption.
  std::vector<std::string> pages;
  // Only page changes are traced. The initial Welcome page and the three type-only steps add no
  // line, which leaves twelve entries for the sixteen steps.
  for (auto& l : Lines("Notebook")) pages.push_back(l["page"] + ":" + l["caption"]);
  EXPECT_EQ(pages, (std::vector<std::string>{"1:Install Type", "3:Ready", "1:Install Type", "3:Ready",
                                              "1:Install Type", "2:Install Folder", "3:Ready", "2:Install Folder",
                                              "1:Install Type", "3:Ready", "1:Install Type", "0:Welcome"}));
}

TEST_F(WizardForm, AssociationBoxesAreEnabledByTypeAndTicksAndKeepTheirTicks) {
  Open();
  Click(f->NextButton);
  // Icon clicks the desktop icon box and Associate clicks the associate box, each of which toggles
  // its tick.
  enum Action { None, Type0, Type1, Type2, Icon, Associate };
  struct Step {
    const char* name;
    Action action;
    bool assocEnabled, assocTicked, defaultEnabled, defaultTicked;
    const char* help;
  } steps[] = {
      {"type 0", None, false, true, false, true, "This option will replace both online help and help icons. "
                                                 "It will backup and replace View.exe and HelpMgr.dll."},
      {"standalone", Type2, true, true, true, true, "This option will not change the existing help system. "
                                                    "Pellora will be installed as a normal application."},
      {"associate cleared", Associate, true, false, false, true, nullptr},
      {"associate ticked", Associate, true, true, true, true, nullptr},
      {"icon cleared", Icon, false, true, false, true, nullptr},
      {"icon ticked", Icon, true, true, true, true, nullptr},
      {"type 1", Type1, false, true, false, true,
       "This option will replace help icons only, by backing up and replacing View.exe."},
      {"back to standalone", Type2, true, true, true, true, nullptr},
      {"type 0 again", Type0, false, true, false, true, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    switch (s.action) {
      case Type0: ChooseType(0); break;
      case Type1: ChooseType(1); break;
      case Type2: ChooseType(2); break;
      case Icon: Click(f->CreateIconCheckBox); break;
      case Associate: Click(f->AssociateCheckBox); break;
      case None: break;
    }
    EXPECT_EQ(f->AssociateCheckBox->Enabled(), s.assocEnabled);
    EXPECT_EQ(f->AssociateCheckBox->Checked(), s.assocTicked);
    EXPECT_EQ(f->AssociateAsDefaultCheckBox->Enabled(), s.defaultEnabled);
    EXPECT_EQ(f->AssociateAsDefaultCheckBox->Checked(), s.defaultTicked);
    // Rows with a null help text leave the label unchecked, since the type did not change on those
    // rows.
    if (s.help) {
      EXPECT_EQ(f->InstallTypeHelpLabel->Caption().str(), s.help);
    }
  }
  // The icon box was clicked twice, so it ends ticked as it began.
  EXPECT_TRUE(f->CreateIconCheckBox->Checked());
}

TEST_F(WizardForm, EnvironmentFoldersNeedAnExistingFolder) {
  // Only C:\Apps exists, which lets the table test an existing path, a missing one, an empty value
  // and an unset variable.
  root.mkdirs("C:\\Apps");
  struct Case {
    const char* value;  // nullptr: unset
    const char* want;
  } cases[] = {
      {"C:\\Apps", "C:\\Apps\\"},
      {"C:\\Apps\\", "C:\\Apps\\"},
      {"c:\\apps", "c:\\apps\\"},
      {"C:\\Missing", ""},
      {"", ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      ::setenv("PELLORA_TEST_FOLDER", c.value, 1);
    else
      ::unsetenv("PELLORA_TEST_FOLDER");
    EXPECT_EQ(GetEnvironmentFolder("PELLORA_TEST_FOLDER").str(), c.want);
  }
}

TEST_F(WizardForm, FoldersAndTheDefaultInstallFolderComeFromTheSystem) {
  root.mkdirs("C:\\Apps");
  root.mkdirs("C:\\Sys");
  ::setenv("PROGRAMS", "C:\\Apps\\", 1);
  ::setenv("OSDIR", "C:\\Sys", 1);
  Open();
  // SystemDir and SystemDLLDir are expected as shown whatever the environment says. OSDIR has no
  // trailing backslash, gains one, and passes only because C:\Sys was created.
  EXPECT_EQ(f->SystemDir.str(), "C:\\os2\\");
  EXPECT_EQ(f->SystemDLLDir.str(), "C:\\os2\\dll\\");
  EXPECT_EQ(f->OSDir.str(), "C:\\Sys\\");
  EXPECT_EQ(f->ProgramsDir.str(), "C:\\Apps\\");
  // The default install folder is ProgramsDir followed by the name: "C:\Apps\" plus "Pellora".
  EXPECT_EQ(f->InstallFolderEdit->Text().str(), "C:\\Apps\\Pellora");
  // Closing is allowed before any install starts.
  EXPECT_TRUE(f->AllowClose);
  // The welcome label is the form's font, bold.
  EXPECT_EQ(f->WelcomeLabel->Font()->FaceName(), f->Font()->FaceName());
  EXPECT_TRUE(f->WelcomeLabel->Font()->Attributes() & faBold);
  EXPECT_FALSE(f->Label7->Font()->Attributes() & faBold);
  EXPECT_EQ(Application->Icon(), 1);
}

TEST_F(WizardForm, WithoutProgramsTheDefaultFolderIsOnTheBootDrive) {
  ::setenv("PROGRAMS", "C:\\Missing", 1);
  ::setenv("OSDIR", "C:\\Missing", 1);
  Open();
  // Both variables name a missing folder, so both directories stay empty. The default folder then
  // falls back to the root of drive C.
  EXPECT_EQ(f->ProgramsDir.str(), "");
  EXPECT_EQ(f->OSDir.str(), "");
  EXPECT_EQ(f->InstallFolderEdit->Text().str(), "C:\\Pellora");
}

TEST_F(WizardForm, AsIsBoxGreysTheFolderControlsAndKeepsTheText) {
  Open();
  Click(f->NextButton);
  ChooseType(2);
  Click(f->NextButton);
  std::string folder = f->InstallFolderEdit->Text().str();
  // Ticking the as-is box greys the folder edit, its Choose button and its label, which takes the
  // button-shadow pen colour.
  Click(f->InstallToSourceCheckbox);
  EXPECT_FALSE(f->InstallFolderEdit->Enabled());
  EXPECT_FALSE(f->ChooseInstallFolderButton->Enabled());
  EXPECT_EQ(f->InstallFolderLabel->PenColor(), clBtnShadow);
  Click(f->InstallToSourceCheckbox);
  EXPECT_TRUE(f->InstallFolderEdit->Enabled());
  EXPECT_TRUE(f->ChooseInstallFolderButton->Enabled());
  // Clearing the tick gives the label back its parent's pen colour rather than a copy of it; the
  // edit text survives both clicks.
  EXPECT_TRUE(f->InstallFolderLabel->ParentPenColor());
  EXPECT_EQ(f->InstallFolderLabel->PenColor(), f->InstallFolderLabel->Parent()->PenColor());
  EXPECT_EQ(f->InstallFolderEdit->Text().str(), folder);
}

// To the Ready page, then the Installing page's work as given.
void ToInstall(TMainForm* f, const std::function<bool()>& Install) {
  // Jumps straight to page 4 (Installing) without clicks, then calls UpdateButtons so the buttons
  // match that page before RunInstallPage runs the given work. A true result leads on to page 5
  // (Done).
  f->Notebook->SetPageIndex(4);
  f->UpdateButtons();
  f->RunInstallPage(Install);
}

TEST_F(WizardForm, DonePageFollowsTheInstallsFlags) {
  // Each case sets the two flags inside the install work, then checks what the Done page shows:
  // the note label and its text, the restart box, and the run box's tick and whether it is
  // enabled.
  struct Case {
    const char* name;
    bool restart, inUse;
    bool note;
    const char* caption;
    bool restartBox, runTicked, runEnabled;
  } cases[] = {
      {"restart required", true, false, true,
       "NOTE: You will need to restart your computer for the installation to take effect.", true, true, true},
      {"restart required, viewer in use", true, true, true,
       "NOTE: You will need to restart your computer for the installation to take effect.", true, true, true},
      {"viewer in use", false, true, true, "Pellora is currently running. Restart it to activate the new version.",
       false, false, false},
      {"neither", false, false, false, nullptr, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens a fresh form and tears it down at its end, so no box state carries over
    // between cases.
    Open();
    // Captures the case by reference; the form runs the work synchronously inside ToInstall.
    ToInstall(f, [&] {
      f->RestartRequired = c.restart;
      f->ViewerInUse = c.inUse;
      return true;
    });
    // On Done the Back button is hidden, Next reads Close, and Cancel is disabled.
    ExpectButtons(f, {5, false, "~Close", true, false}, "Done");
    EXPECT_EQ(f->RestartRequiredLabel->Visible(), c.note);
    if (c.caption) {
      EXPECT_EQ(f->RestartRequiredLabel->Caption().str(), c.caption);
    }
    EXPECT_EQ(f->RestartCheckBox->Visible(), c.restartBox);
    EXPECT_EQ(f->RunAppCheckBox->Checked(), c.runTicked);
    EXPECT_EQ(f->RunAppCheckBox->Enabled(), c.runEnabled);
    EXPECT_TRUE(f->AllowClose);
    TearDown();
  }
}

TEST_F(WizardForm, RestartBoxClearsTheRunBoxAndCloseShutsDown) {
  Open();
  ToInstall(f, [&] {
    f->RestartRequired = true;
    return true;
  });
  // The first click ticks the restart box, which clears and disables the run box.
  Click(f->RestartCheckBox);
  EXPECT_FALSE(f->RunAppCheckBox->Checked());
  EXPECT_FALSE(f->RunAppCheckBox->Enabled());
  // The second click only enables the run box again; its tick stays cleared.
  Click(f->RestartCheckBox);
  EXPECT_FALSE(f->RunAppCheckBox->Checked()) << "clearing the restart box does not tick it again";
  EXPECT_TRUE(f->RunAppCheckBox->Enabled());
  // The third click ticks restart again, so Close shuts the system down: it leaves exactly one
  // WinShutdownSystem line and starts no session.
  Click(f->RestartCheckBox);
  Click(f->NextButton);
  EXPECT_FALSE(f->Visible());
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Lines("WinShutdownSystem").size(), 1u);
  EXPECT_TRUE(Lines("DosStartSession").empty());
}

TEST_F(WizardForm, CloseOnTheDonePageStartsTheViewerOnlyWhenTheRunBoxIsTicked) {
  // Puts a real viewer program at the path the work reports, so that a started session can
  // announce itself in the trace.
  root.copyIn(std::string(OS2_TOOLS_DIR) + "/Pellora.exe", "C:\\Pellora\\Pellora.exe");
  for (bool inUse : {false, true}) {
    SCOPED_TRACE(inUse ? "viewer in use" : "viewer not running");
    // Counted before this round because the trace keeps lines from the earlier round.
    size_t before = Lines("DosStartSession").size();
    Open();
    ToInstall(f, [&] {
      f->ViewerInUse = inUse;
      f->ViewerPath = "C:\\Pellora\\Pellora.exe";
      return true;
    });
    // With the run box at its default, Close starts the viewer only when it was not in use.
    Click(f->NextButton);
    EXPECT_FALSE(f->Visible());
    auto starts = Lines("DosStartSession");
    ASSERT_EQ(starts.size(), before + (inUse ? 0 : 1));
    if (!inUse) {
      std::string exe = starts.back()["exe"];
      // Compared in upper case, because the traced path may differ in case from the one the work
      // set.
      for (char& ch : exe) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_EQ(exe, "C:\\PELLORA\\PELLORA.EXE");
      // Not waited for: the viewer announces itself after the wizard went on.
      EXPECT_TRUE(os2test::waitFor([&] { return !Lines("Viewer").empty(); }));
    }
    EXPECT_TRUE(Lines("WinShutdownSystem").empty());
    TearDown();
  }
}

TEST_F(WizardForm, InstallingPageRefusesToCloseAndAFailureClosesWithoutTheDonePage) {
  Open();
  // A close asked for while the install lets messages through is refused.
  ToInstall(f, [&] {
    // Inside the work the page is 4, Close is disabled, Cancel stays enabled, and AllowClose is
    // false.
    ExpectButtons(f, {4, false, "~Close", false, true}, "Installing");
    EXPECT_FALSE(f->AllowClose);
    // The close is posted and handled while the install lets messages through, and the form must
    // still be visible afterwards.
    WinPostMsg(f->ClientHandle(), WM_CLOSE, nullptr, nullptr);
    Application->ProcessMessages();
    EXPECT_TRUE(f->Visible());
    // A false result skips the Done page. The wizard closes, AllowClose is set back to true, and
    // the application terminates on page 4.
    return false;
  });
  EXPECT_TRUE(f->AllowClose);
  EXPECT_FALSE(f->Visible());
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(f->Notebook->PageIndex(), 4) << "no Done page after a failed install";
}

TEST_F(WizardForm, AnExceptionOutOfTheInstallClosesTheWizardAsAFailure) {
  Open();
  // The exception is expected to leave ToInstall, yet the form still has to be closed, terminated
  // and left on page 4 afterwards.
  EXPECT_THROW(ToInstall(f, []() -> bool { throw std::runtime_error("disk on fire"); }), std::runtime_error);
  EXPECT_TRUE(f->AllowClose);
  EXPECT_FALSE(f->Visible());
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(f->Notebook->PageIndex(), 4);
}

TEST_F(WizardForm, CancelClosesOnPagesZeroToThree) {
  for (int page = 0; page <= 3; ++page) {
    SCOPED_TRACE(page);
    Open();
    // Type 2 is chosen on page 1 so that the folder page, page 2, is a real step in the path.
    f->Notebook->SetPageIndex(1);
    ChooseType(2);  // every page is on the way
    // SetPageIndex alone does not touch the buttons, so UpdateButtons follows it before Cancel is
    // clicked.
    f->Notebook->SetPageIndex(page);
    f->UpdateButtons();
    Click(f->CancelButton);
    EXPECT_FALSE(f->Visible());
    EXPECT_TRUE(Application->Terminated());
    TearDown();
  }
}

// The keyboard alone through a standalone install: after each key, the page
// shown and the control with the focus. A page changed to takes the focus
// (its first tab stop, else the default button); a button hidden or
// disabled under the focus gives it to the form's first tab stop.
TEST_F(WizardForm, TheFocusFollowsThePageAndEveryPageWorksFromTheKeyboard) {
  // Each source file holds its own name as content, so the copy can be checked afterwards by
  // reading it back.
  for (const char* name : {"Pellora.exe", "Trampo.exe", "Pellora.dll", "pellora.hlp", "readme.txt"})
    root.writeFile(std::string("C:\\INST\\") + name, name);
  Open();
  // Points the install at the files written above instead of the real source folder.
  f->SourceDir = "C:\\INST\\";
  HWND edit = f->InstallFolderEdit->Handle();
  // Turns the focus window into a readable name: "(nobody)", "(form)" for the frame or its client,
  // "(folder field)" for the edit, whose text is a changing path, or else the window's own text.
  auto focusName = [&]() -> std::string {
    HWND w = WinQueryFocus(HWND_DESKTOP);
    if (!w) return "(nobody)";
    if (w == f->Handle() || w == f->ClientHandle()) return "(form)";
    if (w == edit) return "(folder field)";
    char text[128] = "";
    WinQueryWindowText(w, sizeof text, text);
    return text;
  };
  struct Step {
    const char* key;
    USHORT vk, ch;
    ULONG flags;
    int page;
    const char* focus;
  } steps[] = {
      {"(shown)", 0, 0, 0, 0, "~Next >"},
      {"Enter", VK_NEWLINE, 0, 0, 1, "~Complete Install"},
      {"Alt+S", 0, 's', KC_ALT, 1, "~Standalone Viewer"},
      {"Tab", VK_TAB, 0, 0, 1, "Create ~desktop icon"},
      {"Tab", VK_TAB, 0, 0, 1, "~Associate with *.inf, *.hlp files"},
      {"Tab", VK_TAB, 0, 0, 1, "As D~efault"},
      {"Space unticks it", VK_SPACE, ' ', 0, 1, "As D~efault"},
      {"Enter", VK_NEWLINE, 0, 0, 2, "(folder field)"},
      {"Alt+B from the field", 0, 'b', KC_ALT, 1, "~Standalone Viewer"},
      {"Alt+B", 0, 'b', KC_ALT, 0, "~Next >"},
      {"Enter", VK_NEWLINE, 0, 0, 1, "~Standalone Viewer"},
      {"Enter", VK_NEWLINE, 0, 0, 2, "(folder field)"},
      {"Enter in the field", VK_NEWLINE, 0, 0, 3, "~Install >"},
      {"Enter installs", VK_NEWLINE, 0, 0, 5, "~Run Pellora now"},
      {"Alt+R unticks it", 0, 'r', KC_ALT, 5, "~Run Pellora now"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    // The "(shown)" row sends no key and checks only the state straight after Open.
    if (s.vk || s.ch) {
      // A key press followed by its release, then a pump to let the page and focus settle.
      pmwinlayer::InjectKey(s.vk, s.ch, s.flags);
      pmwinlayer::InjectKey(s.vk, s.ch, s.flags | KC_KEYUP);
      Pump();
    }
    EXPECT_EQ(f->Notebook->PageIndex(), s.page);
    EXPECT_EQ(focusName(), s.focus);
  }
  // Both boxes were cleared by keys, so the final Enter starts no viewer, and the install copied
  // Pellora.exe with its content unchanged.
  EXPECT_FALSE(f->AssociateAsDefaultCheckBox->Checked());
  EXPECT_FALSE(f->RunAppCheckBox->Checked());
  EXPECT_EQ(os2test::readFile(root.host("C:\\Pellora\\Pellora.exe")), "Pellora.exe");
  pmwinlayer::InjectKey(VK_NEWLINE, 0, 0);
  pmwinlayer::InjectKey(VK_NEWLINE, 0, KC_KEYUP);
  Pump();
  EXPECT_FALSE(f->Visible()) << "Enter closes the wizard from the Done page";
  EXPECT_TRUE(Lines("DosStartSession").empty());
}

// The focus after each road of keys from the start, through the layer's key
// messages: the control that has it and its class. Every window the focus
// lands on is visible, enabled and takes the focus: never a label, the
// separator, the bare form or a disabled control.
TEST_F(WizardForm, TheKeysPutTheFocusOnlyOnControlsThatTakeIt) {
  for (const char* name : {"Pellora.exe", "Trampo.exe", "Pellora.dll", "pellora.hlp", "readme.txt"})
    root.writeFile(std::string("C:\\INST\\") + name, name);
  struct Key {
    USHORT vk, ch;
    ULONG flags;
  };
  // Each key is given as a virtual key, a character and flags, which is the form the layer's
  // InjectKey takes.
  const Key Enter{VK_NEWLINE, 0, 0}, Up{VK_UP, 0, 0}, Down{VK_DOWN, 0, 0}, Tab{VK_TAB, 0, 0},
      AltS{0, 's', KC_ALT}, AltB{0, 'b', KC_ALT}, AltA{0, 'a', KC_ALT}, AltF{0, 'f', KC_ALT};
  struct Case {
    const char* name;
    bool viewerRunning;
    std::vector<Key> keys;
    int page;
    const char* focus;
    const char* cls;
  } cases[] = {
      {"start", false, {}, 0, "~Next >", "TButton"},
      {"Install Type", false, {Enter}, 1, "~Complete Install", "TRadioGroup item"},
      {"Up on Complete Install", false, {Enter, Up}, 1, "~Standalone Viewer", "TRadioGroup item"},
      {"Down twice, round the group", false, {Enter, Down, Down, Down}, 1, "~Complete Install", "TRadioGroup item"},
      {"Tab out of the group", false, {Enter, Tab}, 1, "Create ~desktop icon", "TCheckBox"},
      {"Back to Welcome", false, {Enter, AltB}, 0, "~Next >", "TButton"},
      {"Install Folder", false, {Enter, AltS, Enter}, 2, "C:\\Pellora", "TEdit"},
      {"Alt+F from the Choose button", false, {Enter, AltS, Enter, Tab, AltF}, 2, "C:\\Pellora", "TEdit"},
      {"Alt+F with as-is ticked", false, {Enter, AltS, Enter, AltA, AltF}, 2, "Install ~as-is (don't copy files)",
       "TCheckBox"},
      {"Ready", false, {Enter, AltS, Enter, Enter}, 3, "~Install >", "TButton"},
      {"Done", false, {Enter, AltS, Enter, Enter, Enter}, 5, "~Run Pellora now", "TCheckBox"},
      {"Done with a viewer running", true, {Enter, AltS, Enter, Enter, Enter}, 5, "~Close", "TButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes an older viewer each round so that the install has a file to replace. The running
    // case keeps it held open for that round only.
    root.writeFile("C:\\Pellora\\Pellora.exe", "older viewer");
    std::unique_ptr<HeldOpen> running(c.viewerRunning ? new HeldOpen("C:\\Pellora\\Pellora.exe") : nullptr);
    Open();
    f->SourceDir = "C:\\INST\\";
    f->AssociateAsDefaultCheckBox->SetChecked(false);  // the test's profile has no association lists
    for (const Key& k : c.keys) {
      pmwinlayer::InjectKey(k.vk, k.ch, k.flags);
      pmwinlayer::InjectKey(k.vk, k.ch, k.flags | KC_KEYUP);
      Pump();
    }
    EXPECT_EQ(f->Notebook->PageIndex(), c.page);
    HWND w = WinQueryFocus(HWND_DESKTOP);
    char text[128] = "";
    WinQueryWindowText(w, sizeof text, text);
    EXPECT_STREQ(text, c.focus);
    TControl* control = TControl::FromHandle(w);
    // Radio items have no TControl of their own, so the group that holds them is used instead and
    // " item" is added to its class name.
    TControl* holder = control ? control : TControl::FromHandle(WinQueryWindow(w, QW_PARENT));
    std::string cls = holder ? holder->ClassName() + (control ? "" : " item") : "(none)";
    EXPECT_EQ(cls, c.cls);
    EXPECT_TRUE(WinIsWindowVisible(w));
    // Every ancestor up to the desktop must be enabled; the desktop window itself is exempt.
    for (HWND p = w; p && p != HWND_DESKTOP; p = WinQueryWindow(p, QW_PARENT))
      EXPECT_TRUE(WinIsWindowEnabled(p) || p == WinQueryDesktopWindow(0, 0));
    // A static window, such as a label or the separator, answers WM_QUERYDLGCODE with DLGC_STATIC
    // and would mean the focus landed where it cannot be used.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(w, WM_QUERYDLGCODE, nullptr, nullptr)) & DLGC_STATIC) << "takes the focus";
    // Releases the held file before TearDown, ahead of the next round's write.
    running.reset();
    TearDown();
  }
}

// Alt+F4 is the frame's close command: on the Welcome page the wizard ends
// as by Cancel and changes nothing; while it installs nothing happens; in
// the folder chooser it is Cancel, back on the Install Folder page with the
// folder as it was.
TEST_F(WizardForm, AltF4ClosesAsTheCloseButtonDoes) {
  auto altF4 = [] {
    pmwinlayer::InjectKey(VK_F4, 0, KC_ALT);
    pmwinlayer::InjectKey(VK_F4, 0, KC_ALT | KC_KEYUP);
  };
  Open();
  // On Welcome, Alt+F4 ends the wizard as Cancel does: page 0, no ProgressBar trace line, and no
  // failure recorded.
  altF4();
  Pump();
  EXPECT_FALSE(f->Visible());
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(f->Notebook->PageIndex(), 0);
  EXPECT_TRUE(Lines("ProgressBar").empty());
  EXPECT_FALSE(f->InstallFailed);
  TearDown();

  Open();
  ToInstall(f, [&] {
    // Pressed inside the install work, so the close reaches the form while the Installing page
    // refuses it; the work then returns true and the wizard moves on to Done.
    altF4();
    Application->ProcessMessages();
    EXPECT_TRUE(f->Visible()) << "refused while installing";
    return true;
  });
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(f->Notebook->PageIndex(), 5);
  TearDown();

  Open();
  // Type 2 puts the folder page in the path, so that Next lands on page 2 and the Choose button is
  // reachable.
  f->Notebook->SetPageIndex(1);
  ChooseType(2);
  Click(f->NextButton);
  ASSERT_EQ(f->Notebook->PageIndex(), 2);
  std::string folder = f->InstallFolderEdit->Text().str();
  // Alt+C opens the chooser; Alt+F4 reaches it inside its modal loop.
  pmwinlayer::InjectKey(0, 'c', KC_ALT);
  pmwinlayer::InjectKey(0, 'c', KC_ALT | KC_KEYUP);
  altF4();
  Pump();
  // The chooser returns Cancel, so the folder text is left as it was and the focus goes back to
  // the button that opened the chooser.
  EXPECT_EQ(ChooseFolderForm->ModalResult(), mrCancel);
  EXPECT_FALSE(ChooseFolderForm->Visible());
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(f->Notebook->PageIndex(), 2);
  EXPECT_EQ(f->InstallFolderEdit->Text().str(), folder);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), f->ChooseInstallFolderButton->Handle()) << "the focus is back";
}

}  // namespace
