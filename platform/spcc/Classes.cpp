// Components, class tables and the class registry.
#include "spcc/Classes.h"

#include <algorithm>
#include <map>

namespace spcc {

namespace detail {
// Every name lookup in this file goes through this ASCII case-blind comparison.
bool EqualsNoCase(std::string_view a, std::string_view b) { return rtl::CompareTextAscii(a, b) == 0; }
}  // namespace detail

using detail::EqualsNoCase;

// ---- Class information -----------------------------------------------------

TPropInfo& TPropInfo::Default(int32_t v) {
  // An enum ordinal within range becomes the identifier at that position; otherwise it falls
  // through to an integer default. For a set, bit i selects Names[i]: v = 5 with Names {a, b, c}
  // gives [a, c]. Only the first 32 names can be reached.
  if (Kind == TPropKind::Enum && v >= 0 && static_cast<size_t>(v) < Names.size())
    return Default(TValue::Ident(Names[static_cast<size_t>(v)]));
  if (Kind == TPropKind::Set) {
    std::vector<std::string> e;
    for (size_t i = 0; i < Names.size() && i < 32; ++i)
      if (static_cast<uint32_t>(v) & (1u << i)) e.push_back(Names[i]);
    return Default(TValue::Set(std::move(e)));
  }
  return Default(TValue::Integer(v));
}

// The walk starts at this class, so a class inherits from itself. Classes are matched by address,
// not by name.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == &other) return true;
  return false;
}

// The class is searched before each ancestor in turn, so the nearest declaration wins. If that
// nearest match is Hidden, the result is null even when an ancestor has a visible property of the
// same name.
const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TPropInfo& p : c->Properties)
      if (EqualsNoCase(p.Name, name)) return p.Kind == TPropKind::Hidden ? nullptr : &p;
  return nullptr;
}

// Same nearest-first walk; fields and methods have no Hidden kind.
const TFieldInfo* TClassInfo::FindField(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TFieldInfo& f : c->Fields)
      if (EqualsNoCase(f.Name, name)) return &f;
  return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TMethodInfo& m : c->Methods)
      if (EqualsNoCase(m.Name, name)) return &m;
  return nullptr;
}

// The chain is visited from the root down. A descendant's property of the same name replaces the
// inherited entry in its original position, and Hidden entries are dropped only after the merge.
// For example, base [Tag, Left] and derived [left Hidden, Top] give [Tag, Top].
std::vector<const TPropInfo*> TClassInfo::AllProperties() const {
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = this; c; c = c->Parent) chain.push_back(c);
  std::vector<const TPropInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const TPropInfo& p : (*it)->Properties) {
      auto same = std::find_if(out.begin(), out.end(),
                               [&](const TPropInfo* q) { return EqualsNoCase(q->Name, p.Name); });
      if (same != out.end())
        *same = &p;
      else
        out.push_back(&p);
    }
  }
  out.erase(std::remove_if(out.begin(), out.end(), [](const TPropInfo* p) { return p->Kind == TPropKind::Hidden; }),
            out.end());
  return out;
}

// ---- TPersistent -------------------------------------------------------------

const TClassInfo& TPersistent::StaticClass() {
  // Built once, on the first call, by an immediately invoked lambda. Callers compare classes by
  // the address of this object.
  static const TClassInfo info = [] {
    TClassInfo i;
    i.Name = "TPersistent";
    return i;
  }();
  return info;
}

// Any assignment that reaches here fails with EConvertError naming both classes, with "nil" for a
// null source. TCollection::Assign falls back here for sources that are not collections.
void TPersistent::Assign(TPersistent* Source) {
  std::string from = Source ? Source->ClassName() : std::string("nil");
  throw rtl::EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

// ---- TComponent ----------------------------------------------------------------

SPCC_DEFINE_CLASS(TComponent) {
  // The name travels in the object header of a form resource, not as a
  // property.
  b.Integer("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

// The component joins its owner before SetupComponent, so setup already sees the owner and any
// designing state it inherited.
void TComponent::Construct(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
  SetupComponent();
}

TComponent::~TComponent() { Teardown(); }

// csDestroying is set before any notification goes out. Each partner is unlinked from both sides
// before it is told, so its handler finds no link back. Owned components are then deleted, last
// first, and finally this component leaves its own owner.
void TComponent::Teardown() {
  state_ |= csDestroying;
  // Partners first, one at a time: a notification may free or unlink others.
  while (!freeNotifies_.empty()) {
    TComponent* partner = freeNotifies_.back();
    freeNotifies_.pop_back();
    auto& theirs = partner->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    partner->Notification(this, opRemove);
  }
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    // Clearing owner_ first keeps the child's Teardown from calling RemoveComponent on this
    // half-destroyed owner.
    c->owner_ = nullptr;
    delete c;
  }
  if (owner_) owner_->RemoveComponent(this);
}

// Clears only the csLoading bit; the other state bits are kept.
void TComponent::Loaded() { state_ &= ~csLoading; }

// opRemove first drops the departing component from this one's free-notification list. The event
// then passes to every owned component except the one it concerns, recursing down the ownership
// tree.
void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent)
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), AComponent), freeNotifies_.end());
  // Backwards, re-checking the bound: a notification may free components.
  for (int i = ComponentCount() - 1; i >= 0; --i) {
    if (i >= ComponentCount()) continue;
    TComponent* c = components_[static_cast<size_t>(i)];
    if (c != AComponent) c->Notification(AComponent, Operation);
  }
}

// Keeps the block's raw bytes under its name so WriteSCUResource can hand them back in arrival
// order.
void TComponent::ReadSCUResource(const ShortString& ResName, const void* Data, uint32_t DataLen) {
  const uint8_t* p = static_cast<const uint8_t*>(Data);
  unhandledBlocks_.emplace_back(ResName.str(), std::vector<uint8_t>(p, p + DataLen));
}

// Stops at the first block the stream refuses and returns false; blocks already written stay in
// the stream.
bool TComponent::WriteSCUResource(TResourceStream& Stream) {
  for (const auto& [name, data] : unhandledBlocks_)
    if (!Stream.NewResourceEntry(ShortString(name), data.data(), static_cast<uint32_t>(data.size()))) return false;
  return true;
}

void TComponent::SetName(const ShortString& Value) {
  name_ = Value;
  nameStored_ = true;
}

// An index outside 0 to ComponentCount()-1 raises EListError that names the index.
TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return components_[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// An empty name never matches. Otherwise the first owned component whose name matches without case
// is returned.
TComponent* TComponent::FindComponent(std::string_view AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : components_)
    if (EqualsNoCase(c->name_.view(), AName)) return c;
  return nullptr;
}

// Inserting into the current owner does nothing. Otherwise the component leaves its old owner,
// which notifies there, then is appended here. It is marked designing if this owner is, and
// opInsert goes out only once owner_ is set.
void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->owner_ == this) return;
  if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
  components_.push_back(AComponent);
  AComponent->owner_ = this;
  if (Designing()) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

// Notifies while the component is still listed and owned, then unlinks it. Notification skips
// AComponent itself.
void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->owner_ != this) return;
  Notification(AComponent, opRemove);
  components_.erase(std::remove(components_.begin(), components_.end(), AComponent), components_.end());
  AComponent->owner_ = nullptr;
}

// Links both sides, each at most once, so either side's Teardown notifies the other. Null and self
// are ignored.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end())
    freeNotifies_.push_back(AComponent);
  auto& theirs = AComponent->freeNotifies_;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), AComponent), freeNotifies_.end());
  auto& theirs = AComponent->freeNotifies_;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

// Owned components change too only when SetChildren is true.
void TComponent::SetDesigning(bool Value, bool SetChildren) {
  if (Value)
    state_ |= csDesigning;
  else
    state_ &= ~csDesigning;
  if (SetChildren)
    for (TComponent* c : components_) c->SetDesigning(Value, true);
}

// An existing name, matched without case, has its value replaced in place and keeps its first
// spelling. A new name is appended.
void TComponent::SetInertValue(const std::string& name, const TValue& v) {
  for (auto& [n, value] : inert_)
    if (EqualsNoCase(n, name)) {
      value = v;
      return;
    }
  inert_.emplace_back(name, v);
}

// The pointer is into inert_; adding a new name can move the vector's storage and invalidate it.
const TValue* TComponent::InertValue(std::string_view name) const {
  for (const auto& [n, value] : inert_)
    if (EqualsNoCase(n, name)) return &value;
  return nullptr;
}

// ---- TResourceStream ---------------------------------------------------------

bool TResourceStream::NewResourceEntry(const ShortString& ResName, const void* Data, uint32_t DataLen) {
  // Refuses an empty name, or a null pointer with a non-zero length. Null with length 0 is stored
  // as an empty block.
  if (ResName.empty() || (DataLen && !Data)) return false;
  const uint8_t* p = static_cast<const uint8_t*>(Data);
  entries_.emplace_back(ResName.str(), std::vector<uint8_t>(p, p + DataLen));
  return true;
}

// ---- The class registry ------------------------------------------------------

namespace {
std::vector<const TClassInfo*>& Registry() {
  static std::vector<const TClassInfo*> classes;
  return classes;
}
}  // namespace

// Registering the same object twice is ignored. Another object with a case-blind equal name raises
// EResourceError. Classes are kept by address, so each TClassInfo has to outlive the registry.
void RegisterClass(const TClassInfo& c) {
  for (const TClassInfo* r : Registry()) {
    if (r == &c) return;
    if (EqualsNoCase(r->Name, c.Name)) throw EResourceError("A class named " + c.Name + " already exists");
  }
  Registry().push_back(&c);
}

// Null entries are skipped. If one entry raises, the entries before it stay registered.
void RegisterClasses(std::initializer_list<const TClassInfo*> classes) {
  for (const TClassInfo* c : classes)
    if (c) RegisterClass(*c);
}

const TClassInfo* GetClass(std::string_view name) {
  for (const TClassInfo* r : Registry())
    if (EqualsNoCase(r->Name, name)) return r;
  return nullptr;
}

const TClassInfo& FindClass(std::string_view name) {
  const TClassInfo* c = GetClass(name);
  if (!c) throw EClassNotFound("Class " + std::string(name) + " not found");
  return *c;
}

// An unknown name raises EClassNotFound in FindClass. A registered class with no Create factory
// raises it too, with a different message.
TComponent* CreateComponentByClassName(std::string_view name, TComponent* owner) {
  const TClassInfo& c = FindClass(name);
  if (!c.Create) throw EClassNotFound("Class " + c.Name + " cannot be created");
  return c.Create(owner);
}

// ---- Collections ---------------------------------------------------------------

SPCC_DEFINE_CLASS(TCollectionItem) {}

// Removal calls the collection's Changed. TCollection's destructor clears collection_ before
// deleting, so this step is skipped there.
TCollectionItem::~TCollectionItem() {
  if (collection_) collection_->RemoveItem(this);
}

// Leaving the old collection clears collection_ through RemoveItem. InsertItem then appends the
// item to Value, and a null Value only detaches it.
void TCollectionItem::SetCollection(TCollection* Value) {
  if (Value == collection_) return;
  if (collection_) collection_->RemoveItem(this);
  if (Value) Value->InsertItem(this, Value->Count());
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  auto& items = collection_->items_;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// Does nothing outside a collection or when the index is unchanged. Value is the final position,
// checked against the current size: [x, y, z] with z.SetIndex(0) gives [z, x, y]. The whole
// collection is reported as changed.
void TCollectionItem::SetIndex(int Value) {
  int cur = Index();
  if (cur < 0 || Value == cur) return;
  auto& items = collection_->items_;
  if (Value < 0 || Value >= static_cast<int>(items.size()))
    throw rtl::EListError("List index out of bounds (" + std::to_string(Value) + ")");
  items.erase(items.begin() + cur);
  items.insert(items.begin() + Value, this);
  Changed(true);
}

void TCollectionItem::Changed(bool AllItems) {
  if (!collection_) return;
  if (AllItems)
    collection_->Changed();
  else
    collection_->ItemChanged(this);
}

SPCC_DEFINE_CLASS(TCollection) {}

void TCollection::SetupComponent() {
  inherited::SetupComponent();
  // Set after the inherited setup; Insert falls back to plain TCollectionItem anyway when this is
  // null.
  itemClass_ = &TCollectionItem::StaticClass();
}

TCollection::~TCollection() {
  ++updateCount_;  // the derived part is gone: no Update calls any more
  while (!items_.empty()) {
    TCollectionItem* item = items_.back();
    items_.pop_back();
    // Detaching first keeps the item's destructor from calling RemoveItem on this half-destroyed
    // collection.
    item->collection_ = nullptr;
    delete item;
  }
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return items_[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::Add() { return Insert(Count()); }

// Index may equal Count, which appends. The item class needs a CreateItem factory or
// EClassNotFound is raised. InsertItem then reports the change.
TCollectionItem* TCollection::Insert(int Index) {
  if (Index < 0 || Index > Count())
    throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  const TClassInfo* c = itemClass_ ? itemClass_ : &TCollectionItem::StaticClass();
  if (!c->CreateItem) throw EClassNotFound("Class " + c->Name + " cannot be created");
  TCollectionItem* item = c->CreateItem();
  InsertItem(item, Index);
  return item;
}

// Items checks the index. The item's destructor then removes it from items_ through RemoveItem.
void TCollection::Delete(int Index) { delete Items(Index); }

// Each RemoveItem calls Changed, which stays silent inside the update, so EndUpdate sends a single
// Update(nullptr). An empty collection sends nothing.
void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  while (!items_.empty()) delete items_.back();
  EndUpdate();
}

void TCollection::Exchange(int Index1, int Index2) {
  // Called only for their bounds check, which raises EListError before the swap.
  Items(Index1);
  Items(Index2);
  std::swap(items_[static_cast<size_t>(Index1)], items_[static_cast<size_t>(Index2)]);
  Changed();
}

// Sources that are not collections go to TPersistent::Assign, which raises. Self-assignment
// returns early, because Clear would otherwise empty the source. New items take this collection's
// item class. If an item's Assign throws, the catch still ends the update, and the collection
// stays partly filled.
void TCollection::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCollection*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* item : src->items_) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored; only the outermost EndUpdate sends
  // Changed.
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

// No bounds check here; Insert and SetCollection pass an index from 0 to Count.
void TCollection::InsertItem(TCollectionItem* item, int index) {
  items_.insert(items_.begin() + index, item);
  item->collection_ = this;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // Removing by value makes an absent item harmless, though Changed still runs.
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  item->collection_ = nullptr;
  Changed();
}

// Item-level updates are also suppressed inside a batch; EndUpdate then reports only a
// whole-collection change.
void TCollection::ItemChanged(TCollectionItem* item) {
  if (updateCount_ == 0) Update(item);
}

}  // namespace spcc
