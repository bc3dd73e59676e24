// Language callbacks: registration, defaults without a language, lookups
// by key without regard to case, and the recorded item lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "KelLanguageUnit.h"
#include "os2test.h"

namespace {

rtl::ShortString gOK, gCancel;
int gCalls = 0;
TLanguageTable* gSeen = nullptr;

// The pattern of the control library's language procedures.
void MessageFormLanguageProc(TLanguageTable* Language, bool Apply) {
  ++gCalls;
  gSeen = Language;
  if (Language) Language->Prefix = "MessageForm.";
  ApplyLanguageString(Language, Apply, gOK, "OKButtonCaption", "~OK");
  ApplyLanguageString(Language, Apply, gCancel, "CancelButtonCaption", "~Cancel");
}

void AddItem(TLanguageTable& t, const char* key, const char* value) {
  auto* item = new TLanguageItem;
  item->Value = value;
  t.ItemList.AddObject(key, item);
}

TEST(LanguageUnit, WithoutALanguageRegistrationCallsNothingAndTheUnitsOwnCallSetsDefaults) {
  os2test::TempRoot root;  // other units of the library start too
  rtl::InitializeUnits();
  gOK = "unset";
  gCalls = 0;
  RegisterLanguageProc(MessageFormLanguageProc);
  EXPECT_EQ(gCalls, 0);
  EXPECT_EQ(gOK, "unset");
  ASSERT_NE(LanguageCallbacks, nullptr);
  ASSERT_EQ(LanguageCallbacks->Count(), 1);
  auto* cb = static_cast<TLanguageCallback*>(LanguageCallbacks->Get(0));
  EXPECT_EQ(cb->FCallbackProc, &MessageFormLanguageProc);
  EXPECT_FALSE(cb->FCallbackMethod);

  MessageFormLanguageProc(nullptr, true);
  EXPECT_EQ(gOK, "~OK");
  EXPECT_EQ(gCancel, "~Cancel");
  // No language and Apply false: the target stays.
  rtl::ShortString target = "kept";
  ApplyLanguageString(nullptr, false, target, "OKButtonCaption", "~OK");
  EXPECT_EQ(target, "kept");

  // A method callback appended after it; the finalisation frees both.
  int methodCalls = 0;
  AppendLanguageCallback(TLanguageCallback::CreateMethod([&](TLanguageTable*, bool) { ++methodCalls; }));
  EXPECT_EQ(LanguageCallbacks->Count(), 2);
  EXPECT_EQ(static_cast<TLanguageCallback*>(LanguageCallbacks->Get(1))->FCallbackProc, nullptr);
  rtl::FinalizeUnits();
  EXPECT_EQ(LanguageCallbacks, nullptr);
  EXPECT_EQ(methodCalls, 0);
}

TEST(LanguageUnit, WithALanguageLookupsIgnoreCaseMarkUsedAndRecordLines) {
  TLanguageTable table;
  std::ostringstream out;
  table.RecordItems = true;
  table.ItemOutput = &out;
  AddItem(table, "MESSAGEFORM.OKBUTTONCAPTION", "~Okay");
  AddItem(table, "MESSAGEFORM.QUOTE", "say \"hi\"");

  // Registering while a language is current calls the procedure at once.
  CurrentLanguage = &table;
  gCalls = 0;
  gOK = "unset";
  RegisterLanguageProc(MessageFormLanguageProc);
  CurrentLanguage = nullptr;
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(gSeen, &table);
  EXPECT_EQ(gOK, "~Okay");
  EXPECT_EQ(gCancel, "~Cancel");  // missing: the default
  auto* ok = static_cast<TLanguageItem*>(table.ItemList.GetObject(table.ItemList.IndexOf("MESSAGEFORM.OKBUTTONCAPTION")));
  EXPECT_TRUE(ok->Used);

  // Apply false: target unchanged, yet the item is used and recorded.
  rtl::ShortString target = "kept";
  auto* quote = static_cast<TLanguageItem*>(table.ItemList.GetObject(table.ItemList.IndexOf("MESSAGEFORM.QUOTE")));
  ApplyLanguageString(&table, false, target, "Quote", "dflt");
  EXPECT_EQ(target, "kept");
  EXPECT_TRUE(quote->Used);

  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "MessageForm.OKButtonCaption \"~Okay\" ",
                       "MessageForm.CancelButtonCaption \"~Cancel\" ***",
                       "MessageForm.Quote \"say \"\"hi\"\"\" ",
                   }));

  // Lines are short strings: cut at 255 characters.
  out.str("");
  table.Prefix = "";
  table.LookupItem(std::string(250, 'k'), "default");
  EXPECT_EQ(out.str().size(), 256u);  // 255 characters and the line end
  while (LanguageCallbacks && LanguageCallbacks->Count()) {
    delete LanguageCallbacks->Last();
    LanguageCallbacks->Delete(LanguageCallbacks->Count() - 1);
  }
  delete LanguageCallbacks;
  LanguageCallbacks = nullptr;
}

}  // namespace
