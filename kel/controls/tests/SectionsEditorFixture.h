// What the two section editors' tests share: a form with a control of three
// sections ("One", "Two", "Three"), the editor's dialog over them, and the
// property editor run modally with actions played on its dialog.
#ifndef KEL_SECTIONSEDITORFIXTURE_H
#define KEL_SECTIONSEDITORFIXTURE_H

#include <functional>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "spcc/PropEdit.h"
#include "spcc/StdCtrls.h"

template <class Control, class Dialog>
class SectionsEditorTest : public ControlsTest {
 protected:
  void SetUp() override {
    form = spcc::Create<spcc::TForm>(nullptr);
    control = spcc::Create<Control>(form);
    control->SetParent(form);
  }
  void AddThreeSections() {
    for (const char* t : {"One", "Two", "Three"}) control->Sections()->Add()->SetText(t);
  }
  void TearDown() override {
    if (dialog) dialog->Free();
    form->Free();
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < dialog->SectionsListBox->Count(); ++i) out.push_back(dialog->SectionsListBox->ItemText(i).str());
    return out;
  }
  auto* S(int i) const { return control->Sections()->Items(i); }

  // Runs the property editor on Value, playing Actions on its dialog once
  // it shows, then ending it with Result.
  static spcc::TClassPropertyEditorReturn EditWith(spcc::TPersistent* Value, std::function<void(Dialog*)> Actions,
                                                   spcc::TModalResult Result) {
    spcc::TTimer* timer = spcc::Create<spcc::TTimer>(nullptr);
    timer->SetInterval(10);
    bool played = false;
    timer->OnTimer = spcc::TNotifyEvent([&](spcc::TObject*) {
      auto* d = dynamic_cast<Dialog*>(spcc::Screen->ActiveForm());
      if (!d || played) return;
      played = true;
      Actions(d);
      d->SetModalResult(Result);
    });
    timer->Start();
    spcc::TClassPropertyEditorReturn r = spcc::CallClassPropertyEditor(Value);
    timer->Free();
    EXPECT_TRUE(played);
    return r;
  }

  spcc::TForm* form = nullptr;
  Control* control = nullptr;
  Dialog* dialog = nullptr;
};

#endif
