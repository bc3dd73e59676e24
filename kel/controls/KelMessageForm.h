// The message form: a dialog with a system icon, the message text beside
// it, an optional list under it and a centred row of up to three buttons
// (Help, OK or Yes, Cancel or No). MessageDialogs builds, shows and frees it.
#ifndef KELMESSAGEFORM_H
#define KELMESSAGEFORM_H

#include <cstdint>
#include <functional>

#include "CustomMemo.h"
#include "KelLanguageUnit.h"
#include "SystemIconUnit.h"
#include "spcc/WindowControls.h"
#include "spcc/StdCtrls.h"

// Called by the Help button with the object of the selected list item (nil
// when none is selected).
using THelpCallback = std::function<void(rtl::TObject*)>;

// Message types: the icon shown.
constexpr uint32_t mtInformation = 0, mtQuestion = 1, mtError = 2, mtWarning = 3;

class TMessageForm : public spcc::TDialog {
  SPCC_CLASS(TMessageForm, spcc::TDialog)

 public:
  ~TMessageForm() override;
  void SetupComponent() override;
  void SetupShow() override;
  void HelpButtonOnClick(rtl::TObject* Sender);

  spcc::TButton* OKButton = nullptr;
  spcc::TButton* CancelButton = nullptr;
  spcc::TButton* HelpButton = nullptr;
  TSystemIcon* Image = nullptr;
  TCustomMemo* MessageMemo = nullptr;
  spcc::TListBox* ListBox = nullptr;

  // Set before the form is shown; MessageText is owned by the caller.
  const char* MessageText = nullptr;
  bool ShowList = false;
  bool ShowCancel = false;
  bool YesNo = false;
  uint32_t MessageType = mtInformation;
  bool ShowHelp = false;
  THelpCallback HelpCallback;
};

// Button captions, filled by MessageFormLanguageProc.
extern rtl::ShortString OKButtonCaption, CancelButtonCaption, HelpButtonCaption, YesButtonCaption,
    NoButtonCaption;
void MessageFormLanguageProc(TLanguageTable* Language, bool Apply);

// The unit's start-up: bitmaps, classes, captions. Runs once; the dialogs
// call it, so a program need not.
void InitKelMessageForm();

#endif
