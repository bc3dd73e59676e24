// The message dialogs: each builds a message form, shows it modally and
// frees it before it returns.
#ifndef MESSAGEDIALOGS_H
#define MESSAGEDIALOGS_H

#include <cstdint>

#include "KelMessageForm.h"

// The modal result (mrOK, mrCancel, mrYes, mrNo; mrCancel when closed).
// List (may be nil) stays the caller's.
spcc::TModalResult ShowMessageFormModal(const rtl::ShortString& Title, const rtl::ShortString& Text,
                                        const rtl::TStringList* List, bool ShowCancel, uint32_t MessageType,
                                        bool ShowHelp, bool YesNo, THelpCallback HelpCallback);
// Question icon, the list, OK and Cancel: true exactly for OK.
bool AskConfirmWithList(const rtl::ShortString& Title, const rtl::ShortString& Text, const rtl::TStringList* List);
// Error icon, OK only.
void ShowErrorMessage(const rtl::ShortString& Title, const rtl::ShortString& Text);

// Captions of the text-input dialog, filled by TextInputFormLanguageProc.
extern rtl::ShortString TextInputOKButtonCaption, TextInputCancelButtonCaption;
void TextInputFormLanguageProc(TLanguageTable* Language, bool Apply);
void InitMessageDialogs();

#endif
