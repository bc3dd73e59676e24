// Collections: items, their index, and the one-item and all-items change
// notifications (Update with the item or with nil).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spcc/Classes.h"

using namespace spcc;

namespace {

// TSection reports a text change with Changed(false) and a width change with Changed(true). The
// table test expects "item N" after the first and "all" after the second, because a width change
// moves the sections after it.
class TSection : public TCollectionItem {
  SPCC_CLASS(TSection, TCollectionItem)

 public:
  int32_t Width = 100;
  std::string Text;
  void SetText(const std::string& t) {
    Text = t;
    Changed(false);
  }
  void SetWidth(int32_t w) {
    Width = w;
    Changed(true);
  }
  // Assign copies only from another TSection. Any other source, or the item itself, leaves it
  // unchanged. The collection's Assign test relies on this to produce copies with the same Text
  // and Width.
  void Assign(TPersistent* Source) override {
    auto* s = dynamic_cast<TSection*>(Source);
    if (!s || s == this) return;
    Text = s->Text;
    Width = s->Width;
  }
};
SPCC_DEFINE_CLASS(TSection) {}

class TSections : public TCollection {
  SPCC_CLASS(TSections, TCollection)

 public:
  void SetupComponent() override {
    inherited::SetupComponent();
    SetName("Sections");
    SetItemClass(&TSection::StaticClass());
  }
  // Update logs the item's index at the time of the call, or "all" when no item is given. Each
  // step's log therefore lists, in order, the notifications it caused.
  void Update(TCollectionItem* Item) override {
    log.push_back(Item ? "item " + std::to_string(Item->Index()) : "all");
  }
  // At casts without a check. It relies on the item class set in SetupComponent, so every item
  // created by Add or Insert is a TSection.
  TSection* At(int i) const { return static_cast<TSection*>(Items(i)); }
  std::vector<std::string> log;
};
SPCC_DEFINE_CLASS(TSections) {}

TEST(Collection, ChangeNotificationsTable) {
  TComponent owner;
  auto* s = Create<TSections>(&owner);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> expected;
  };
  // The steps share one collection and run in order. The count goes 1, 3, then 4 after the nested
  // add, 3 after Delete(3), 2 after the freed item, and 0 after Clear. A second Clear on the empty
  // collection reports nothing, like SetIndex to the same index.
  const Step steps[] = {
      {"add", [&] { s->Add(); }, {"all"}},
      {"add more", [&] { s->Add(); s->Add(); }, {"all", "all"}},
      {"one item's text", [&] { s->At(1)->SetText("b"); }, {"item 1"}},
      {"width moves the others", [&] { s->At(1)->SetWidth(5); }, {"all"}},
      {"index", [&] { s->At(1)->SetIndex(0); }, {"all"}},
      {"same index", [&] { s->At(0)->SetIndex(0); }, {}},
      {"exchange", [&] { s->Exchange(0, 2); }, {"all"}},
      {"nested update", [&] {
         // The inner EndUpdate reports nothing. The add, text change and width change inside the
         // update come out as a single "all" after the outer EndUpdate.
         s->BeginUpdate();
         s->BeginUpdate();
         s->Add();
         s->At(0)->SetText("x");
         s->EndUpdate();
         s->At(0)->SetWidth(1);
         s->EndUpdate();
       }, {"all"}},
      {"delete", [&] { s->Delete(3); }, {"all"}},
      {"item freed leaves", [&] { delete s->At(2); }, {"all"}},
      {"clear, once", [&] { s->Clear(); }, {"all"}},
      {"clear empty", [&] { s->Clear(); }, {}},
  };
  for (const auto& step : steps) {
    // The log is cleared before each step, so the expected list covers only that step's
    // notifications.
    s->log.clear();
    step.act();
    EXPECT_EQ(s->log, step.expected) << step.what;
  }
  EXPECT_EQ(s->Count(), 0);
}

TEST(Collection, IndexExchangeAndErrors) {
  auto* s = Create<TSections>(nullptr);
  for (const char* t : {"a", "b", "c"}) static_cast<TSection*>(s->Add())->Text = t;
  // Moving the first item to the end shifts the others down: a, b, c becomes b, c, a.
  s->At(0)->SetIndex(2);
  EXPECT_EQ(s->At(0)->Text, "b");
  EXPECT_EQ(s->At(2)->Text, "a");
  EXPECT_EQ(s->At(2)->Index(), 2);
  // Exchange swaps b and c, giving c, b, a.
  s->Exchange(0, 1);
  EXPECT_EQ(s->At(0)->Text, "c");
  // Items, Exchange and SetIndex accept indexes 0 to Count-1. With three items, index 3 and index
  // -1 both throw.
  EXPECT_THROW(s->Items(3), rtl::EListError);
  EXPECT_THROW(s->Exchange(0, -1), rtl::EListError);
  EXPECT_THROW(s->At(0)->SetIndex(3), rtl::EListError);
  EXPECT_THROW(s->Insert(4), rtl::EListError);
  // The new item takes index 1 and pushes the rest up. Its Width is the TSection default of 100,
  // because nothing was assigned to it.
  TSection* inserted = static_cast<TSection*>(s->Insert(1));
  EXPECT_EQ(inserted->Index(), 1);
  EXPECT_EQ(inserted->Width, 100);

  // An item moved to another collection leaves the first.
  auto* other = Create<TSections>(nullptr);
  // Moving the item removes it from s, which is back to its three items.
  inserted->SetCollection(other);
  EXPECT_EQ(s->Count(), 3);
  EXPECT_EQ(other->At(0), inserted);
  inserted->SetCollection(nullptr);
  EXPECT_EQ(other->Count(), 0);
  // Once outside every collection, no collection frees the item, so it is deleted here.
  delete inserted;
  other->Free();
  s->Free();  // frees its items
}

TEST(Collection, AssignReplacesItemsByCopiesWithOneNotification) {
  auto* src = Create<TSections>(nullptr);
  auto* dst = Create<TSections>(nullptr);
  static_cast<TSection*>(src->Add())->Text = "one";
  static_cast<TSection*>(src->Add())->Width = 7;
  dst->Add();
  dst->log.clear();
  // Assign replaces dst's single item with copies of src's two items and reports one "all", not
  // one notification per item.
  dst->Assign(src);
  EXPECT_EQ(dst->log, (std::vector<std::string>{"all"}));
  ASSERT_EQ(dst->Count(), 2);
  EXPECT_EQ(dst->At(0)->Text, "one");
  EXPECT_EQ(dst->At(1)->Width, 7);
  EXPECT_NE(dst->At(0), src->At(0));  // copies, not shared items
  // The backup pattern of the section editors: change, then assign back.
  auto* backup = Create<TSections>(nullptr);
  backup->Assign(dst);
  dst->At(0)->SetText("changed");
  dst->Add();
  // Assigning the backup removes the added third item and restores the changed text.
  dst->Assign(backup);
  EXPECT_EQ(dst->Count(), 2);
  EXPECT_EQ(dst->At(0)->Text, "one");
  // Something that is not a collection cannot be assigned.
  TComponent plain;
  EXPECT_THROW(dst->Assign(&plain), rtl::EConvertError);
  backup->Free();
  dst->Free();
  src->Free();
}

}  // namespace
