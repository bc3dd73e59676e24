// ControlTour.exe: one form with the drive list, the folder tree that follows
// it and a label with the folder shown, a custom list box whose selection
// survives a refill ("~Refill" puts the items in reverse order), a memo,
// the system icons, and "~Message", which asks about a list of folders in
// the message form. Ends when its form is closed. It writes to the running
// system's trace where the drive list and the tree are after each change of
// drive, and the list's selection after each refill.
#include <string>
#include <vector>

#include "CustomFileControls.h"
#include "CustomListBox.h"
#include "CustomMemo.h"
#include "MessageDialogs.h"
#include "SystemIconUnit.h"
#include "os2trace.h"
#include "rtl.h"
#include "spcc/WindowControls.h"
#include "spcc/StdCtrls.h"

using namespace spcc;

namespace {

class TControlsForm : public TForm {
 public:
  void Build() {
    SetCaption("Controls");
    SetBorderStyle(bsDialog);
    SetClientWidth(700);
    SetClientHeight(360);
    // Created in this order, so their window ids are 0x101 (drives),
    // 0x102 (folders) and 0x103 (the list), after the form's own 0x100.
    Drives = Create<TCustomDriveComboBox>(this);
    Drives->SetParent(this);
    Drives->SetBounds(10, 326, 220, 24);  // the field; its list drops below
    Drives->SetDropDownCount(6);
    Folders = Create<TCustomDirectoryListBox>(this);
    Folders->SetParent(this);
    Folders->SetBounds(10, 40, 220, 190);
    Drives->SetDirList(Folders);
    Drives->OnChange = TNotifyEvent([this](TObject*) {
      os2layer::Trace("Controls", "drive=" + std::string(1, Drives->Drive()) + " " +
                                      os2layer::TraceStr("folder", Folders->Directory().c_str()));
    });
    Files = Create<TCustomListBox>(this);
    Files->SetParent(this);
    Files->SetBounds(240, 80, 210, 180);
    Files->SetMultiSelect(true);
    for (const char* t : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India",
                          "Juliett"})
      Files->Add(t);
    Files->SetSelected(1, true);
    Files->SetSelected(3, true);
    Refill = Create<TButton>(this);
    Refill->SetParent(this);
    Refill->SetCaption("~Refill");
    Refill->SetBounds(240, 40, 100, 30);
    Refill->OnClick = TNotifyEvent([this](TObject*) { RefillFiles(); });
    Path = Create<TLabel>(this);
    Path->SetParent(this);
    Path->SetBounds(10, 10, 440, 20);
    Folders->SetDirLabel(Path);
    Memo = Create<TCustomMemo>(this);
    Memo->SetParent(this);
    Memo->SetBounds(460, 140, 230, 120);
    for (const char* line : {"The folder tree follows the drive list;", "choosing a folder moves into it,",
                             "choosing a path item moves up."})
      Memo->Lines()->Add(line);
    int32_t x = 460;
    for (TSystemIconID id : {siIconInformation, siIconQuestion, siIconWarning, siIconError}) {
      auto* icon = Create<TSystemIcon>(this);
      icon->SetParent(this);
      icon->SetBounds(x, 90, 32, 32);
      icon->SetID(id);
      x += 44;
    }
    Message = Create<TButton>(this);
    Message->SetParent(this);
    Message->SetCaption("~Message");
    Message->SetBounds(460, 40, 100, 30);
    Message->OnClick = TNotifyEvent([this](TObject*) { AskAboutFolders(); });
  }

 private:
  void RefillFiles() {
    std::vector<std::string> texts;
    for (int i = Files->Count() - 1; i >= 0; --i) texts.push_back(Files->ItemText(i).str());
    Files->StoreSelection();
    Files->Clear();
    for (const auto& t : texts) Files->Add(t);
    Files->ReapplySelection();
    std::string selected;
    for (int i = 0; i < Files->Count(); ++i)
      if (Files->Selected(i)) selected += (selected.empty() ? "" : "|") + Files->ItemText(i).str();
    os2layer::Trace("Controls", "refill " + os2layer::TraceStr("selected", selected.c_str()) + " " +
                                    os2layer::TraceStr("top", Files->ItemText(Files->TopIndex()).c_str()) +
                                    " current=" + std::to_string(Files->ItemIndex()));
  }

  void AskAboutFolders() {
    rtl::TStringList list;
    for (const char* f : {"C:\\Programs\\Viewer", "C:\\Programs\\Viewer\\Help", "C:\\Programs\\Viewer\\Lang"})
      list.Add(f);
    AskConfirmWithList("Folders", "These folders do not exist yet. Create them?", &list);
  }

  TCustomDriveComboBox* Drives = nullptr;
  TCustomDirectoryListBox* Folders = nullptr;
  TCustomListBox* Files = nullptr;
  TButton* Refill = nullptr;
  TLabel* Path = nullptr;
  TCustomMemo* Memo = nullptr;
  TButton* Message = nullptr;
};

}  // namespace

int main() {
  // The control library's units (list box, file controls, memo, icon,
  // message dialogs) register at start-up, each once, never before main.
  rtl::InitializeUnits();
  InitApplication();
  RegisterStdControls();
  auto* form = Create<TControlsForm>(nullptr);
  form->Build();
  Application->SetMainForm(form);
  Application->Run();
  form->Free();
  DoneApplication();
  rtl::FinalizeUnits();
  return 0;
}
