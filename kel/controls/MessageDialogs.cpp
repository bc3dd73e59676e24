/*
 * Shows one message form modally and reports it: ShowMessageFormModal sets the form's fields from
 * its arguments, echoes the dialog to the terminal when there is no display, shows it and frees
 * it, then records the answer on the terminal and in the trace. The two wrappers fix the icon and
 * the buttons. InitMessageDialogs starts the message form's unit and fills the text-input
 * captions.
 */
#include "MessageDialogs.h"

#include <string>
#include <vector>

#include "CharArrayHelpers.h"
#include "KelMessageForm.h"
#include "os2trace.h"

using namespace spcc;

rtl::ShortString TextInputOKButtonCaption, TextInputCancelButtonCaption;

namespace {

// name="value" with ", \ and the line-breaking characters escaped, so that a
// message of several lines stays one trace line.
std::string TraceText(const char* name, std::string_view value) {
  // A value of a, a quote, b and a line break comes out as title="a\"b\n".
  std::string out = std::string(name) + "=\"";
  for (char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

std::string AnswerName(TModalResult Result) {
  switch (Result) {
    case mrOK: return "OK";
    case mrCancel: return "Cancel";
    case mrYes: return "Yes";
    case mrNo: return "No";
    // Any other result appears as its number.
    default: return std::to_string(Result);
  }
}

// One line per message dialog, written when it has closed, so that a run's
// dialogs (title, text, list, answer) can be read from the trace.
void TraceMessageDialog(const rtl::ShortString& Title, const rtl::ShortString& Text, const rtl::TStringList* List,
                        TModalResult Result) {
  if (!os2layer::TraceOn()) return;
  std::string fields = TraceText("title", Title.view()) + " " + TraceText("text", Text.view());
  if (List) {
    // The items are joined with '|' into one list field.
    std::string items;
    for (int i = 0; i < List->Count(); ++i) {
      if (i) items += '|';
      items += List->Get(i).str();
    }
    fields += " " + TraceText("list", items);
  }
  os2layer::Trace("MessageDialog", fields + " answer=" + AnswerName(Result));
}

std::string WithoutTilde(const rtl::ShortString& Caption) {
  std::string out;
  for (char c : Caption.view())
    if (c != '~') out += c;
  return out;
}

std::vector<std::string> Items(const rtl::TStringList* List) {
  std::vector<std::string> out;
  for (int i = 0; List && i < List->Count(); ++i) out.push_back(List->Get(i).str());
  return out;
}

}  // namespace

TModalResult ShowMessageFormModal(const rtl::ShortString& Title, const rtl::ShortString& Text,
                                  const rtl::TStringList* List, bool ShowCancel, uint32_t MessageType,
                                  bool ShowHelp, bool YesNo, THelpCallback HelpCallback) {
  // Run first so the captions read below are filled even if no unit start-up has run.
  InitMessageDialogs();
  TMessageForm* form = Create<TMessageForm>(nullptr);
  char* text = nullptr;
  TModalResult result = mrNone;
  const bool onDisplay = pmwinlayer::OnDisplay();
  try {
    form->SetCaption(Title);
    // The form keeps a plain pointer to this copy, so it is freed only after the form, on the
    // normal and the exception path alike.
    text = StrToNewPChar(Text);
    form->MessageText = text;
    form->ShowCancel = ShowCancel;
    form->MessageType = MessageType;
    form->ShowHelp = ShowHelp;
    form->YesNo = YesNo;
    form->HelpCallback = std::move(HelpCallback);
    form->ShowList = List != nullptr;
    if (List) form->ListBox->AssignItems(*List);
    // Without a display a person at the terminal reads it there while it
    // waits for its answer, as the layer's message boxes are read.
    if (!onDisplay) {
      // The terminal lists the buttons in OK (Yes), Cancel (No), Help order, their captions
      // without tildes.
      std::vector<std::string> buttons = {WithoutTilde(YesNo ? YesButtonCaption : OKButtonCaption)};
      if (ShowCancel) buttons.push_back(WithoutTilde(YesNo ? NoButtonCaption : CancelButtonCaption));
      if (ShowHelp) buttons.push_back(WithoutTilde(HelpButtonCaption));
      pmwinlayer::BoxOnTerminal("message dialog", Title.str(), Text.str(), Items(List), buttons);
    }
    result = form->ShowModal();
  } catch (...) {
    form->Free();
    delete[] text;
    throw;
  }
  // The answer reaches the terminal and the trace only after the form is freed and only when
  // ShowModal returned; an exception skips both.
  form->Free();
  delete[] text;
  if (!onDisplay) pmwinlayer::AnswerOnTerminal("message dialog", Title.str(), AnswerName(result), "given");
  TraceMessageDialog(Title, Text, List, result);
  return result;
}

bool AskConfirmWithList(const rtl::ShortString& Title, const rtl::ShortString& Text, const rtl::TStringList* List) {
  // Any answer but OK, closing included, counts as no.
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

// Guarded like InitKelMessageForm, which it calls first; the text-input captions get their
// built-in texts at once.
void InitMessageDialogs() {
  static bool done = false;
  if (done) return;
  done = true;
  InitKelMessageForm();
  RegisterLanguageProc(&TextInputFormLanguageProc);
  TextInputFormLanguageProc(nullptr, true);
}

static rtl::UnitRegistrar unitRegistrar("MessageDialogs", [] { InitMessageDialogs(); });
