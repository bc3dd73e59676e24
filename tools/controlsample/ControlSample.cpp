// ControlSample.exe: one form (ControlSample.txt) with a cool bar of
// pictured buttons that light up under the pointer, a multi-column list
// under its header, a folder list whose file list follows it with a filter
// box, and buttons that open the section editors on the live collections,
// as a form designer would. After each editor it writes the editor's
// result and the sections to the trace; it ends when its form is closed.
#include <string>

#include "CoolSectionsEditor.h"
#include "CustomFileControls.h"
#include "HeaderSectionsEditor.h"
#include "MultiColumnListBox.h"
#include "os2trace.h"
#include "rtl.h"
#include "spcc/WindowControls.h"
#include "spcc/FormResource.h"
#include "spcc/PropEdit.h"
#include "spcc/StdCtrls.h"

using namespace spcc;

namespace {

// The sample's own lines in the running system's trace, in the layer's format.
void TraceLine(const std::string& fields) { os2layer::Trace("ControlSample", fields); }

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

// "text:width:image" of each button, "|" between them.
std::string CoolState(const TCoolSections2& s) {
  std::string out;
  for (int i = 0; i < s.Count(); ++i) {
    const TCoolSection2* c = s.Items(i);
    if (i) out += "|";
    out += c->Text().str() + ":" + std::to_string(c->Width()) + ":" + std::to_string(c->Image());
  }
  return out;
}

// A 20 x 20 button picture on magenta (transparent), in its normal colours
// or lit for the button under the pointer: an open folder, a disk, a
// printer, a magnifier, a question mark.
void AddButtonPicture(TImageList* List, int Kind, bool Hot) {
  TBitmap b(20, 20);
  TCanvas* c = b.Canvas();
  c->FillRect(Rect(0, 0, 20, 20), 0xFF00FF);
  const TColor ink = Hot ? 0x0000C0 : 0x000000;
  c->Pen.Color = ink;
  switch (Kind) {
    case 0:
      c->FillRect(Rect(2, 3, 17, 13), Hot ? 0xFFE060 : 0xE0C040);
      c->FillRect(Rect(2, 13, 8, 15), Hot ? 0xFFE060 : 0xE0C040);
      c->Rectangle(Rect(2, 3, 17, 13));
      break;
    case 1:
      c->FillRect(Rect(3, 3, 17, 17), Hot ? 0x4060FF : 0x2040A0);
      c->FillRect(Rect(6, 11, 14, 17), 0xFFFFFF);
      c->FillRect(Rect(6, 3, 14, 8), 0xC0C0C0);
      break;
    case 2:
      c->FillRect(Rect(2, 5, 18, 12), Hot ? 0xE0E0E0 : 0xA0A0A0);
      c->FillRect(Rect(5, 12, 15, 18), 0xFFFFFF);
      c->FillRect(Rect(5, 2, 15, 6), 0xFFFFFF);
      c->Rectangle(Rect(2, 5, 18, 12));
      break;
    case 3:
      c->FillRect(Rect(6, 8, 15, 17), Hot ? 0xC0F0FF : 0x80C0E0);
      c->Rectangle(Rect(6, 8, 15, 17));
      for (int i = 0; i < 5; ++i) c->FillRect(Rect(2 + i, 6 - i, 4 + i, 8 - i), ink);
      break;
    default:
      c->FillRect(Rect(7, 2, 11, 5), Hot ? 0x2080FF : 0x0040C0);
      c->FillRect(Rect(7, 7, 11, 11), Hot ? 0x2080FF : 0x0040C0);
      c->FillRect(Rect(11, 10, 15, 17), Hot ? 0x2080FF : 0x0040C0);
      c->FillRect(Rect(5, 14, 15, 17), Hot ? 0x2080FF : 0x0040C0);
      break;
  }
  List->AddMasked(&b);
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
  TCoolBar2* Toolbar = nullptr;
  TLabel* ResultLabel = nullptr;
  TImageList* Pictures = nullptr;
  TImageList* ButtonPictures = nullptr;

  void Build() {
    Pictures = Create<TImageList>(this);
    for (int k = 0; k < 3; ++k) AddPicture(Pictures, k);
    FileListView->SetImageList(Pictures);
    // Pictures 0 to 4 and, lit, 5 to 9 (the buttons' hot pictures).
    ButtonPictures = Create<TImageList>(this);
    for (bool hot : {false, true})
      for (int k = 0; k < 5; ++k) AddButtonPicture(ButtonPictures, k, hot);
    Toolbar->SetImages(ButtonPictures);
    // A click on a button or a column heading: what the press and release did.
    Toolbar->OnSectionClick = THeaderControlSectionEvent([](TObject*, THeaderSection* s) {
      TraceLine("click bar=coolbar " + os2layer::TraceStr("section", s->Text().c_str()));
    });
    FileListView->Header()->OnSectionClick = THeaderSectionEvent([](TObject*, TCustomHeaderSection* s) {
      TraceLine("click bar=header " + os2layer::TraceStr("section", s->Text().c_str()));
    });
    TraceLine("header " + os2layer::TraceStr("sections", HeaderState(*FileListView->HeaderColumns()).c_str()));
    TraceLine("coolbar " + os2layer::TraceStr("sections", CoolState(*Toolbar->Sections()).c_str()));
  }

  void EditCoolBarButtonOnClick(TObject*) {
    TPersistent* value = Toolbar->Sections();
    TClassPropertyEditorReturn r = CallClassPropertyEditor(value, "Sections");
    ShowResult("coolbar", r, CoolState(*Toolbar->Sections()));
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
    TraceLine(os2layer::TraceStr("editor", editor) + " result=" + std::to_string(int(r)) + " " +
              os2layer::TraceStr("sections", state.c_str()));
  }
};

SPCC_DEFINE_CLASS(TSampleForm) {
  b.Field("FileListView", &TSampleForm::FileListView);
  b.Field("FolderList", &TSampleForm::FolderList);
  b.Field("FileList", &TSampleForm::FileList);
  b.Field("FilterBox", &TSampleForm::FilterBox);
  b.Field("Toolbar", &TSampleForm::Toolbar);
  b.Field("ResultLabel", &TSampleForm::ResultLabel);
  b.Method("EditHeaderButtonOnClick", &TSampleForm::EditHeaderButtonOnClick);
  b.Method("EditCoolBarButtonOnClick", &TSampleForm::EditCoolBarButtonOnClick);
}

}  // namespace

int main() {
  InitApplication();
  // The control library's units (file controls, multi-column list, cool
  // bar) register here, each once.
  rtl::InitializeUnits();
  RegisterStdControls();
  RegisterHeaderSectionsEditor();
  RegisterCoolSectionsEditor();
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
