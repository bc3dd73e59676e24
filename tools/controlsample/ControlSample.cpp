// ControlSample.exe: one form (ControlSample.txt) with a multi-column list
// under its header, a folder list whose file list follows it with a filter
// box, and buttons that open the section editors on the live collections,
// as a form designer would. After each editor it writes the editor's
// result and the sections to the trace; it ends when its form is closed.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "CustomFileControls.h"
#include "HeaderSectionsEditor.h"
#include "MultiColumnListBox.h"
#include "rtl.h"
#include "spcc/Controls.h"
#include "spcc/FormResource.h"
#include "spcc/PropEdit.h"
#include "spcc/StdCtrls.h"

using namespace spcc;

namespace {

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The sample's own lines in the running system's trace, in the layer's format.
void TraceLine(const std::string& fields) {
  const char* path = std::getenv("OS2_TRACE");
  if (!path || !*path) return;
  std::string line = "ControlSample pid=" + std::to_string(::getpid()) + " " + fields + "\n";
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

// "text:width" of each section, "|" between them.
std::string HeaderState(const TCustomHeaderSections& s) {
  std::string out;
  for (int i = 0; i < s.Count(); ++i) {
    const TCustomHeaderSection* h = s.Items(i);
    if (i) out += "|";
    out += h->Text().str() + ":" + std::to_string(h->Width());
  }
  return out;
}

// A 16 x 16 picture on magenta (transparent): a page, a folder or a picture.
void AddPicture(TImageList* List, int Kind) {
  TBitmap b(16, 16);
  TCanvas* c = b.Canvas();
  c->FillRect(Rect(0, 0, 16, 16), 0xFF00FF);
  switch (Kind) {
    case 0:  // a page with lines
      c->FillRect(Rect(3, 1, 13, 15), 0xFFFFFF);
      c->Pen.Color = 0x000000;
      c->Rectangle(Rect(3, 1, 13, 15));
      for (int y = 4; y <= 11; y += 2) c->Line(5, y, 10, y);
      break;
    case 1:  // a folder
      c->FillRect(Rect(1, 2, 15, 11), 0xE0C040);
      c->FillRect(Rect(1, 11, 7, 13), 0xE0C040);
      c->Pen.Color = 0x806000;
      c->Rectangle(Rect(1, 2, 15, 11));
      break;
    default:  // a picture: sky, sun and hill
      c->FillRect(Rect(1, 2, 15, 14), 0x80C0FF);
      c->FillRect(Rect(10, 9, 13, 12), 0xFFE000);
      c->Polygon({{1, 2}, {8, 8}, {14, 2}});
      c->FillRect(Rect(1, 2, 15, 4), 0x20A020);
      break;
  }
  List->AddMasked(&b);
}

class TSampleForm : public TForm {
  SPCC_CLASS(TSampleForm, TForm)

 public:
  TMultiColumnListBox* FileListView = nullptr;
  TCustomDirectoryListBox* FolderList = nullptr;
  TCustomFilelistBox* FileList = nullptr;
  TCustomFilterComboBox* FilterBox = nullptr;
  TLabel* ResultLabel = nullptr;
  TImageList* Pictures = nullptr;

  void Build() {
    Pictures = Create<TImageList>(this);
    for (int k = 0; k < 3; ++k) AddPicture(Pictures, k);
    FileListView->SetImageList(Pictures);
    TraceLine("header sections=" + Quoted(HeaderState(*FileListView->HeaderColumns())));
  }

  void EditHeaderButtonOnClick(TObject*) {
    TPersistent* value = FileListView->HeaderColumns();
    TClassPropertyEditorReturn r = CallClassPropertyEditor(value, "HeaderColumns");
    // The columns follow the sections.
    FileListView->Layout();
    FileListView->ListBox()->Invalidate();
    ShowResult("header", r, HeaderState(*FileListView->HeaderColumns()));
  }

 private:
  void ShowResult(const char* editor, TClassPropertyEditorReturn r, const std::string& state) {
    const char* word = r == edOK ? "accepted" : r == edCancel ? "cancelled" : "not edited";
    ResultLabel->SetCaption(std::string("Sections ") + word + ": " + state);
    TraceLine(std::string("editor=") + Quoted(editor) + " result=" + std::to_string(int(r)) +
              " sections=" + Quoted(state));
  }
};

SPCC_DEFINE_CLASS(TSampleForm) {
  b.Field("FileListView", &TSampleForm::FileListView);
  b.Field("FolderList", &TSampleForm::FolderList);
  b.Field("FileList", &TSampleForm::FileList);
  b.Field("FilterBox", &TSampleForm::FilterBox);
  b.Field("ResultLabel", &TSampleForm::ResultLabel);
  b.Method("EditHeaderButtonOnClick", &TSampleForm::EditHeaderButtonOnClick);
}

}  // namespace

int main() {
  InitApplication();
  rtl::InitializeUnits();
  RegisterStdControls();
  RegisterCustomFileControls();
  InitMultiColumnListBox();
  RegisterHeaderSectionsEditor();
  RegisterClasses<TSampleForm>();
  auto* form = Create<TSampleForm>(nullptr);
  if (!ReadFormResource(*form, "SampleForm")) return 1;
  form->Build();
  Application->SetMainForm(form);
  Application->Run();
  form->Free();
  rtl::FinalizeUnits();
  DoneApplication();
  return 0;
}
