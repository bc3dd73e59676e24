/*
 * Shows a modal message form set up from the parameters and returns its modal result, with
 * shortcuts for a confirmation with a list and for an error box. The form and the char buffer
 * holding the text are freed on every exit, and any exception is rethrown after freeing them.
 * InitMessageDialogs runs its set-up only once, registering a language procedure for the text
 * input form's two button captions.
 */
#include "MessageDialogs.h"

#include "CharArrayHelpers.h"

using namespace spcc;

rtl::ShortString TextInputOKButtonCaption, TextInputCancelButtonCaption;

TModalResult ShowMessageFormModal(const rtl::ShortString& Title, const rtl::ShortString& Text,
                                  const rtl::TStringList* List, bool ShowCancel, uint32_t MessageType,
                                  bool ShowHelp, bool YesNo, THelpCallback HelpCallback) {
  // Runs the one-time set-up first, so callers need not call it.
  InitMessageDialogs();
  TMessageForm* form = Create<TMessageForm>(nullptr);
  char* text = nullptr;
  TModalResult result = mrNone;
  try {
    form->SetCaption(Title);
    text = StrToNewPChar(Text);
    form->MessageText = text;
    form->ShowCancel = ShowCancel;
    form->MessageType = MessageType;
    form->ShowHelp = ShowHelp;
    form->YesNo = YesNo;
    form->HelpCallback = std::move(HelpCallback);
    form->ShowList = List != nullptr;
    // The list box is filled only when a list is given; ShowList tells the form whether to show
    // it.
    if (List) form->ListBox->AssignItems(*List);
    result = form->ShowModal();
  } catch (...) {
    form->Free();
    delete[] text;
    throw;
  }
  form->Free();
  delete[] text;
  return result;
}

bool AskConfirmWithList(const rtl::ShortString& Title, const rtl::ShortString& Text, const rtl::TStringList* List) {
  // True only for mrOK; every other result gives false.
  return ShowMessageFormModal(Title, Text, List, true, mtQuestion, false, false, nullptr) == mrOK;
}

void ShowErrorMessage(const rtl::ShortString& Title, const rtl::ShortString& Text) {
  ShowMessageFormModal(Title, Text, nullptr, false, mtError, false, false, nullptr);
}

void TextInputFormLanguageProc(TLanguageTable* Language, bool Apply) {
  if (Language) Language->Prefix = "TextInputForm.";
  ApplyLanguageString(Language, Apply, TextInputOKButtonCaption, "OKButtonCaption", "~OK");
  ApplyLanguageString(Language, Apply, TextInputCancelButtonCaption, "CancelButtonCaption", "~Cancel");
}

void InitMessageDialogs() {
  static bool done = false;
  if (done) return;
  // Set before the calls below, so a call made again during set-up returns at once.
  done = true;
  InitKelMessageForm();
  RegisterLanguageProc(&TextInputFormLanguageProc);
  // Called once directly with a null table, as well as through registration.
  TextInputFormLanguageProc(nullptr, true);
}

static rtl::UnitRegistrar unitRegistrar("MessageDialogs", [] { InitMessageDialogs(); });
