/*
 * Keeps the registered language callbacks and the current table, and answers caption lookups. A
 * lookup joins Prefix and Name, searches the sorted ItemList under the upper-case key, marks a
 * found item used and, with RecordItems set, writes one line per lookup to ItemOutput.
 */
#include "KelLanguageUnit.h"

#include "KelUtility.h"
#include "QuotingHelpers.h"

// Created on the first append, so a registration may come before InitKelLanguageUnit; the exit
// procedure frees it together with its callbacks.
rtl::TList* LanguageCallbacks = nullptr;
TLanguageTable* CurrentLanguage = nullptr;

namespace {

void FinalizeLanguageUnit() { ReleaseListAndItems(LanguageCallbacks); }

}  // namespace

void InitKelLanguageUnit() { rtl::AddExitProc(FinalizeLanguageUnit); }

namespace {

// The finalisation goes on the exit list, so it runs before the units'
// clean-up and after exit procedures installed later. Both variables start
// nil; a unit that uses this one may be initialised first (link order) and
// register its procedure already, so they are not reset here.
rtl::UnitRegistrar unitRegistrar("KelLanguageUnit", InitKelLanguageUnit);

rtl::ShortString UpperAscii(const rtl::ShortString& s) {
  rtl::ShortString r = s;
  for (size_t i = 0; i < r.length(); ++i)
    if (r[i] >= 'a' && r[i] <= 'z') r[i] = static_cast<char>(r[i] - 'a' + 'A');
  return r;
}

}  // namespace

// One form is set and the other left empty, so a caller can tell which to invoke.
TLanguageCallback* TLanguageCallback::CreateMethod(TLanguageMethod Method) {
  auto* c = new TLanguageCallback;
  c->FCallbackMethod = std::move(Method);
  c->FCallbackProc = nullptr;
  return c;
}

TLanguageCallback* TLanguageCallback::CreateProc(TLanguageProc Proc) {
  auto* c = new TLanguageCallback;
  c->FCallbackProc = Proc;
  c->FCallbackMethod = nullptr;
  return c;
}

TLanguageTable::TLanguageTable() { ItemList.SetSorted(true); }

TLanguageTable::~TLanguageTable() {
  for (int i = 0; i < ItemList.Count(); ++i) delete ItemList.GetObject(i);
}

void TLanguageTable::ApplyItem(bool Apply, rtl::ShortString& Target, const rtl::ShortString& Name,
                               const rtl::ShortString& Default) {
  rtl::ShortString value = LookupItem(Name, Default);
  if (Apply) Target = value;
}

rtl::ShortString TLanguageTable::LookupItem(const rtl::ShortString& Name, const rtl::ShortString& Default) {
  rtl::ShortString key = Prefix + Name;
  int index = -1;
  // Only the search uses the upper-case form; the recorded key keeps its case, e.g. Prefix "Main."
  // and Name "Title" search "MAIN.TITLE" and record "Main.Title".
  if (ItemList.Find(UpperAscii(key), index)) {
    rtl::ShortString result = TakeItemValue(index);
    if (RecordItems) RecordItem(key, result, "");
    return result;
  }
  // A missing item is recorded with the default and the marker *** so the output shows what the
  // table lacks.
  if (RecordItems) RecordItem(key, Default, "***");
  return Default;
}

rtl::ShortString TLanguageTable::TakeItemValue(int Index) {
  auto* item = static_cast<TLanguageItem*>(ItemList.GetObject(Index));
  item->Used = true;
  return item->Value;
}

void TLanguageTable::RecordItem(const rtl::ShortString& Key, const rtl::ShortString& Value,
                                const rtl::ShortString& Marker) {
  // Key A, value say "hi" and an empty marker give: A "say ""hi""" followed by a blank.
  rtl::ShortString line = Key + " " + StrQuoteDouble(StrDoubleCharacter(Value, '"')) + " " + Marker;
  if (ItemOutput) *ItemOutput << line.str() << '\n';
}

void RegisterLanguageProc(TLanguageProc Proc) {
  AppendLanguageCallback(TLanguageCallback::CreateProc(Proc));
  // Stored even when no table is loaded; the immediate call comes only after the append.
  if (CurrentLanguage) Proc(CurrentLanguage, true);
}

void AppendLanguageCallback(TLanguageCallback* Callback) {
  if (!LanguageCallbacks) LanguageCallbacks = new rtl::TList;
  LanguageCallbacks->Add(Callback);
}

void ApplyLanguageString(TLanguageTable* Language, bool Apply, rtl::ShortString& Target,
                         const rtl::ShortString& Name, const rtl::ShortString& Default) {
  if (!Language) {
    if (Apply) Target = Default;
    return;
  }
  Language->ApplyItem(Apply, Target, Name, Default);
}
