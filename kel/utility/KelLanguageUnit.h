// The run-time language mechanism: units with captions register a language
// procedure that fetches each caption by key, with a built-in default, from
// the current language table. No table is loaded in this system, so every
// caption keeps its default.
#ifndef KELLANGUAGEUNIT_H
#define KELLANGUAGEUNIT_H

#include <functional>
#include <ostream>

#include "rtl.h"

class TLanguageTable;

// Apply true: assign the captions; false: only look the items up.
using TLanguageProc = void (*)(TLanguageTable* Language, bool Apply);
// The method form of a language procedure: a handler bound to its object.
using TLanguageMethod = std::function<void(TLanguageTable* Language, bool Apply)>;

// One registered callback, in method or procedure form; owned by
// LanguageCallbacks.
class TLanguageCallback : public rtl::TObject {
 public:
  static TLanguageCallback* CreateMethod(TLanguageMethod Method);
  static TLanguageCallback* CreateProc(TLanguageProc Proc);
  TLanguageMethod FCallbackMethod;
  TLanguageProc FCallbackProc = nullptr;

 private:
  TLanguageCallback() = default;
};

// One item of a language table.
struct TLanguageItem : rtl::TObject {
  rtl::ShortString Value;
  bool Used = false;
};

// A loaded language. ItemList: sorted, keys in upper case, each with its
// TLanguageItem (owned by the table).
class TLanguageTable : public rtl::TObject {
 public:
  TLanguageTable();
  ~TLanguageTable() override;
  TLanguageTable(const TLanguageTable&) = delete;
  TLanguageTable& operator=(const TLanguageTable&) = delete;

  // Calls LookupItem; Target takes its result when Apply is true.
  void ApplyItem(bool Apply, rtl::ShortString& Target, const rtl::ShortString& Name,
                 const rtl::ShortString& Default);
  // The text of the item Prefix + Name (found without regard to case), or
  // Default; recorded when RecordItems is true.
  rtl::ShortString LookupItem(const rtl::ShortString& Name, const rtl::ShortString& Default);
  // Marks the item used and returns its text.
  rtl::ShortString TakeItemValue(int Index);
  // Key, blank, the value in double quotes (inner quotes doubled), blank,
  // marker: one line of ItemOutput, cut to 255 characters.
  void RecordItem(const rtl::ShortString& Key, const rtl::ShortString& Value, const rtl::ShortString& Marker);

  rtl::TStringList ItemList;
  rtl::ShortString Prefix;
  bool RecordItems = false;
  std::ostream* ItemOutput = nullptr;  // open whenever RecordItems is true
};

// Module variables, nil at start.
extern rtl::TList* LanguageCallbacks;
extern TLanguageTable* CurrentLanguage;

// Registers Proc; calls it with CurrentLanguage and true only when a
// language is loaded.
void RegisterLanguageProc(TLanguageProc Proc);
// The unit's initialisation: its clean-up goes on the exit list.
void InitKelLanguageUnit();
// Creates LanguageCallbacks when needed and appends Callback.
void AppendLanguageCallback(TLanguageCallback* Callback);
// No language: Target := Default when Apply is true, otherwise nothing.
// A language: its ApplyItem.
void ApplyLanguageString(TLanguageTable* Language, bool Apply, rtl::ShortString& Target,
                         const rtl::ShortString& Name, const rtl::ShortString& Default);

#endif
