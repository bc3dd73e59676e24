// Controls.exe: one form with the drive list, the folder tree that follows
// it and a label with the folder shown, and a custom list box whose
// selection survives a refill ("~Refill" puts the items in reverse order).
// Ends when its form is closed.
#include <string>
#include <vector>

#include "CustomFileControls.h"
#include "CustomListBox.h"
#include "spcc/Controls.h"
#include "spcc/StdCtrls.h"

using namespace spcc;

namespace {

class TControlsForm : public TForm {
 public:
  void Build() {
    SetCaption("Controls");
    SetBorderStyle(bsDialog);
    SetClientWidth(460);
    SetClientHeight(300);
    // Created in this order, so their window ids are 0x101 (drives),
    // 0x102 (folders) and 0x103 (the list), after the form's own 0x100.
    Drives = Create<TCustomDriveComboBox>(this);
    Drives->SetParent(this);
    Drives->SetBounds(10, 240, 220, 50);
    Drives->SetDropDownCount(6);
    Folders = Create<TCustomDirectoryListBox>(this);
    Folders->SetParent(this);
    Folders->SetBounds(10, 40, 220, 190);
    Drives->SetDirList(Folders);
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
  }

 private:
  void RefillFiles() {
    std::vector<std::string> texts;
    for (int i = Files->Count() - 1; i >= 0; --i) texts.push_back(Files->ItemText(i).str());
    Files->StoreSelection();
    Files->Clear();
    for (const auto& t : texts) Files->Add(t);
    Files->ReapplySelection();
  }

  TCustomDriveComboBox* Drives = nullptr;
  TCustomDirectoryListBox* Folders = nullptr;
  TCustomListBox* Files = nullptr;
  TButton* Refill = nullptr;
  TLabel* Path = nullptr;
};

}  // namespace

int main() {
  InitApplication();
  RegisterStdControls();
  RegisterCustomListBox();
  RegisterCustomFileControls();
  auto* form = Create<TControlsForm>(nullptr);
  form->Build();
  Application->SetMainForm(form);
  Application->Run();
  form->Free();
  DoneApplication();
  return 0;
}
