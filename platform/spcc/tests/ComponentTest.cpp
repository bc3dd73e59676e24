// Components: two-step construction, owners, free notification both ways,
// the design-time flag and the class registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spcc/Classes.h"
#include "spcc/PropEdit.h"
#include "os2test.h"

using namespace spcc;

namespace {

std::vector<std::string> gLog;

class TBase : public TComponent {
  SPCC_CLASS(TBase, TComponent)

 public:
  TBase() { gLog.push_back("ctor TBase"); }
  void SetupComponent() override {
    inherited::SetupComponent();
    gLog.push_back("setup TBase designing=" + std::to_string(Designing()));
    Width = 10;
    SetName("Base");
  }
  int32_t Width = 0;
};
SPCC_DEFINE_CLASS(TBase) { b.Integer("Width", &TBase::Width); }

class TDerived : public TBase {
  SPCC_CLASS(TDerived, TBase)

 public:
  explicit TDerived(int factor = 2) : factor_(factor) { gLog.push_back("ctor TDerived"); }
  void SetupComponent() override {
    inherited::SetupComponent();
    // Sees the parent's defaults and the constructor's argument.
    SeenWidth = Width;
    Width *= factor_;
    gLog.push_back("setup TDerived");
  }
  int32_t SeenWidth = -1;

 private:
  int factor_;
};
SPCC_DEFINE_CLASS(TDerived) {}

class TFailing : public TBase {
  SPCC_CLASS(TFailing, TBase)

 public:
  void SetupComponent() override {
    inherited::SetupComponent();
    throw rtl::Exception("no defaults");
  }
};
SPCC_DEFINE_CLASS(TFailing) {}

// Records notifications and drops its reference to a removed partner, as
// the file-system controls do with their links.
class TLinked : public TComponent {
  SPCC_CLASS(TLinked, TComponent)

 public:
  ~TLinked() override { gLog.push_back("free " + Name().str()); }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove) {
      gLog.push_back(Name().str() + " removed " + AComponent->Name().str());
      if (AComponent == Partner) Partner = nullptr;
    }
  }
  void SetPartner(TLinked* p) {
    Partner = p;
    if (p) p->FreeNotification(this);
  }
  TLinked* Partner = nullptr;
};
SPCC_DEFINE_CLASS(TLinked) {}

TLinked* MakeLinked(TComponent* owner, const char* name) {
  auto* l = Create<TLinked>(owner);
  l->SetName(name);
  return l;
}

TEST(Component, TwoStepConstructionRunsTheSetupChainAfterTheConstructorsInOrder) {
  gLog.clear();
  TComponent owner;
  auto* d = Create<TDerived>(&owner, 3);
  EXPECT_EQ(gLog, (std::vector<std::string>{"ctor TBase", "ctor TDerived", "setup TBase designing=0", "setup TDerived"}));
  EXPECT_EQ(d->SeenWidth, 10);
  EXPECT_EQ(d->Width, 30);
  EXPECT_EQ(d->Owner(), &owner);
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(d->ComponentIndex(), 0);
  EXPECT_EQ(owner.FindComponent("BASE"), d);

  // The owner's design-time flag reaches the new component before its
  // defaults run.
  gLog.clear();
  owner.SetDesigning(true);
  Create<TBase>(&owner);
  EXPECT_EQ(gLog[1], "setup TBase designing=1");
  EXPECT_TRUE(d->Designing());
  owner.SetDesigning(false);
  EXPECT_FALSE(d->Designing());
}

TEST(Component, AFailingSetupFreesTheComponentAndLeavesTheOwnerClean) {
  TComponent owner;
  EXPECT_THROW(Create<TFailing>(&owner), rtl::Exception);
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Component, FreeNotificationRunsBothWaysAndLeavesNoDanglingReference) {
  for (bool freeFirst : {true, false}) {
    gLog.clear();
    TLinked* a = MakeLinked(nullptr, "A");
    TLinked* b = MakeLinked(nullptr, "B");
    // One request, as the file-system controls make it: A refers to B and
    // asks to be notified; B's back reference to A is a plain field.
    a->SetPartner(b);
    b->Partner = a;
    TLinked* gone = freeFirst ? a : b;
    TLinked* kept = freeFirst ? b : a;
    gone->Free();
    EXPECT_EQ(kept->Partner, nullptr);
    // Freeing the other one must not call into the freed one (the address
    // sanitizer reports it if it did).
    kept->Free();
    ASSERT_EQ(gLog.size(), 3u);
    EXPECT_EQ(gLog[1], std::string(kept == b ? "B" : "A") + " removed " + (kept == b ? "A" : "B"));
  }
}

TEST(Component, OneWayLinkAndRemovedNotificationAreForgotten) {
  gLog.clear();
  TLinked* a = MakeLinked(nullptr, "A");
  TLinked* b = MakeLinked(nullptr, "B");
  a->SetPartner(b);
  a->RemoveFreeNotification(b);
  a->Partner = nullptr;
  b->Free();
  a->Free();
  EXPECT_EQ(gLog, (std::vector<std::string>{"free B", "free A"}));
}

TEST(Component, FreeingAnOwnedComponentNotifiesItsSiblingsAndTheOwnerFreesTheRest) {
  gLog.clear();
  auto* owner = MakeLinked(nullptr, "Owner");
  TLinked* x = MakeLinked(owner, "X");
  TLinked* y = MakeLinked(owner, "Y");
  y->Partner = x;  // a plain reference, no free notification: the owner's
                   // notification of its components still clears it
  x->Free();
  EXPECT_EQ(y->Partner, nullptr);
  EXPECT_EQ(owner->ComponentCount(), 1);
  gLog.clear();
  // Partners outside the owner tree hear about components freed with it.
  TLinked* outside = MakeLinked(nullptr, "Outside");
  outside->SetPartner(y);
  owner->Free();
  EXPECT_EQ(outside->Partner, nullptr);
  // Each component's own destructor runs before its base part notifies.
  EXPECT_EQ(gLog, (std::vector<std::string>{"free Owner", "free Y", "Outside removed Y"}));
  outside->Free();
}

TEST(Component, InsertAndRemoveMoveBetweenOwners) {
  TComponent a, b;
  auto* c = Create<TBase>(&a);
  b.InsertComponent(c);
  EXPECT_EQ(a.ComponentCount(), 0);
  EXPECT_EQ(c->Owner(), &b);
  b.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  EXPECT_THROW(b.Components(0), rtl::EListError);
  c->Free();
}

TEST(ClassRegistry, RegisterFindAndCreateByName) {
  RegisterClasses<TBase, TDerived>();
  RegisterClasses({&TBase::StaticClass()});  // again: nothing happens
  EXPECT_EQ(GetClass("tderived"), &TDerived::StaticClass());
  EXPECT_EQ(GetClass("TLinked"), nullptr);
  EXPECT_THROW(FindClass("TNothing"), EClassNotFound);
  EXPECT_TRUE(TDerived::StaticClass().InheritsFrom(TComponent::StaticClass()));
  EXPECT_FALSE(TBase::StaticClass().InheritsFrom(TDerived::StaticClass()));

  TComponent owner;
  TComponent* c = CreateComponentByClassName("TDerived", &owner);
  auto* d = dynamic_cast<TDerived*>(c);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Width, 20);  // the full setup chain ran
  EXPECT_EQ(c->ClassName(), "TDerived");
  EXPECT_THROW(CreateComponentByClassName("TLinked", &owner), EClassNotFound);

  // Another class under a registered name is refused.
  static TClassInfo impostor;
  impostor.Name = "TBASE";
  EXPECT_THROW(RegisterClass(impostor), EResourceError);
}

// ---- Property editors ----

class TEdited : public TComponent {
  SPCC_CLASS(TEdited, TComponent)

 public:
  int Value = 0;
};
SPCC_DEFINE_CLASS(TEdited) {}
class TEditedMore : public TEdited {
  SPCC_CLASS(TEditedMore, TEdited)
};
SPCC_DEFINE_CLASS(TEditedMore) {}

class TEditor : public TClassPropertyEditor {
 public:
  TClassPropertyEditorReturn Edit(TPersistent*& ClassToEdit) override {
    auto* e = dynamic_cast<TEdited*>(ClassToEdit);
    if (!e->Owner()) return edNoEditor;
    e->Value = 7;
    return e->Value == 7 && PropertyName == "Sections" ? edOK : edCancel;
  }
};

TEST(PropertyEditor, RegisteredEditorOfTheClosestClassAnswers) {
  TComponent owner;
  TPersistent* none = nullptr;
  EXPECT_EQ(CallClassPropertyEditor(none), edNoEditor);
  TPersistent* v = Create<TEditedMore>(&owner);
  EXPECT_EQ(CallClassPropertyEditor(v, "Sections"), edNoEditor);  // nothing registered yet

  RegisterPropertyEditor<TEdited, TEditor>();
  EXPECT_EQ(CallClassPropertyEditor(v, "Sections"), edOK);  // found through the base class
  EXPECT_EQ(static_cast<TEdited*>(v)->Value, 7);
  EXPECT_EQ(CallClassPropertyEditor(v, "Other"), edCancel);
  TPersistent* orphan = Create<TEdited>(nullptr);
  EXPECT_EQ(CallClassPropertyEditor(orphan, "Sections"), edNoEditor);
  delete orphan;

  // The base editor has nothing to edit.
  RegisterPropertyEditor<TEditedMore, TClassPropertyEditor>();
  EXPECT_EQ(CallClassPropertyEditor(v, "Sections"), edNoEditor);
}

}  // namespace

// Programs link the C++ runtime privately for a fast start; one that links
// the class library must still catch what the library raises.
TEST(ProgramRuntime, AProgramCatchesAnExceptionRaisedInTheClassLibrary) {
  pid_t pid = os2test::spawn({std::string(OS2_TOOLS_DIR) + "/SpccRaiseProbe.exe"});
  EXPECT_EQ(os2test::waitExit(pid), 0);
}
