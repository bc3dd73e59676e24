// Reading a form resource into components and writing components back.
#include <algorithm>

#include "spcc/FormResource.h"

namespace spcc {

using detail::EqualsNoCase;

namespace {

// One component-valued property seen while reading. It is resolved by name only after the whole
// tree exists, so the reference may point at a component that is read later than the one holding
// the property.
struct Fixup {
  TComponent* component;
  const TPropInfo* prop;
  std::string target;
};

// Gives the word used in "invalid ... for property" messages. Both boolean kinds share the word
// "boolean", and a kind the switch does not list gets "value".
const char* KindName(TValueKind k) {
  switch (k) {
    case TValueKind::Integer: return "integer";
    case TValueKind::String: return "string";
    case TValueKind::False:
    case TValueKind::True: return "boolean";
    case TValueKind::Ident: return "identifier";
    case TValueKind::Set: return "set";
    case TValueKind::Binary: return "binary data";
    case TValueKind::List: return "string list";
  }
  return "value";
}

// Reads one form node tree into an existing root. Each component it sets up is appended to read_
// in reading order, root first, so that states can be cleared and Loaded called on all of them at
// the end. Component references are gathered in fixups_ and bound last.
class FormReader {
 public:
  explicit FormReader(TComponent& root) : root_(root) {}

  // The node's class name must match the root's, ignoring case. Components are read under
  // csLoading|csReading. If anything throws, both flags are cleared on every touched component and
  // the exception is rethrown, and no Loaded is called. On success only csReading is cleared, on
  // all of them first. Loaded then runs in reading order, so each Loaded call sees the whole tree
  // no longer reading.
  void Read(const TFormNode& node) {
    if (!EqualsNoCase(node.ClassName, root_.ClassName()))
      throw EResourceError("Form resource of class " + node.ClassName + " cannot be read into a " +
                           root_.ClassName());
    read_.push_back(&root_);
    root_.SetState(csLoading | csReading);
    try {
      if (!node.Name.empty()) root_.SetName(ShortString(node.Name));
      ReadInto(root_, node);
      // Runs only after every child exists, so a reference may name a component that appears later
      // in the resource.
      ResolveFixups();
    } catch (...) {
      for (TComponent* c : read_) c->ClearState(csLoading | csReading);
      throw;
    }
    for (TComponent* c : read_) c->ClearState(csReading);
    for (TComponent* c : read_) c->Loaded();
  }

 private:
  // The message names the component, or its class when the component has no name yet.
  [[noreturn]] void Fail(const TComponent& c, const std::string& what) {
    std::string who = c.Name().empty() ? c.ClassName() : c.Name().str();
    throw EResourceError("Error reading " + who + ": " + what);
  }

  // Reads in this order: properties, then named blocks, then children depth-first. Each child is
  // owned by the root and parented to comp. So a child's Parent is already set when its own
  // properties are read.
  void ReadInto(TComponent& comp, const TFormNode& node) {
    for (const TFormProperty& p : node.Properties) SetProperty(comp, p);
    for (const TFormBlock& b : node.Blocks)
      comp.ReadSCUResource(ShortString(b.Name), b.Data.data(), static_cast<uint32_t>(b.Data.size()));
    for (const TFormNode& child : node.Children) {
      const TClassInfo* cls = GetClass(child.ClassName);
      if (!cls) Fail(comp, "class " + child.ClassName + " not found");
      if (!cls->Create) Fail(comp, "class " + child.ClassName + " cannot be created");
      // The owner is always root_, which is what lets ResolveFixups find any component of the tree
      // through root_.FindComponent.
      TComponent* c = cls->Create(&root_);
      read_.push_back(c);
      c->SetState(csLoading | csReading);
      if (child.Name.empty())
        c->SetNameStored(false);  // keeps the name its class gave it
      else
        c->SetName(ShortString(child.Name));
      // The lookup uses the name the child now has, so an unnamed child whose class-given name
      // matches a field still fills it. Any field class it has must be one the child inherits
      // from.
      if (const TFieldInfo* f = root_.ClassType().FindField(c->Name().view())) {
        const TClassInfo* want = f->Class();
        if (want && !c->InheritsFrom(*want))
          Fail(*c, "field " + f->Name + " is not of class " + c->ClassName());
        f->Set(root_, c);
      }
      c->SetParentComponent(&comp);
      ReadInto(*c, child);
    }
  }

  // Checks the value's kind against the property's kind, and turns identifiers into numbers. For
  // an enum, the identifier's position in Names is stored: "bsSizeable" in
  // {"bsNone","bsSingle","bsSizeable","bsDialog"} gives 2. For a set, each item sets the bit of
  // its position: {biMinimize, biMaximize} in {biSystemMenu, biMinimize, biMaximize} gives 2|4 =
  // 6.
  void SetProperty(TComponent& comp, const TFormProperty& fp) {
    const TPropInfo* p = comp.ClassType().FindProperty(fp.Name);
    if (!p) Fail(comp, "property " + fp.Name + " does not exist");
    const TValue& v = fp.Value;
    auto mismatch = [&]() { Fail(comp, std::string("invalid ") + KindName(v.Kind) + " for property " + p->Name); };
    switch (p->Kind) {
      case TPropKind::Integer: {
        if (v.Kind == TValueKind::Integer) {
          p->Set(comp, v);
        } else if (v.Kind == TValueKind::Ident) {
          auto it = std::find_if(p->Idents.begin(), p->Idents.end(),
                                 [&](const auto& e) { return EqualsNoCase(e.first, v.Str); });
          if (it == p->Idents.end()) Fail(comp, "'" + v.Str + "' is not a value of property " + p->Name);
          p->Set(comp, TValue::Integer(it->second));
        } else {
          mismatch();
        }
        return;
      }
      case TPropKind::String:
        if (v.Kind != TValueKind::String) mismatch();
        p->Set(comp, v);
        return;
      case TPropKind::Boolean:
        if (v.Kind != TValueKind::True && v.Kind != TValueKind::False) mismatch();
        p->Set(comp, v);
        return;
      case TPropKind::Enum: {
        if (v.Kind != TValueKind::Ident) mismatch();
        for (size_t i = 0; i < p->Names.size(); ++i)
          if (EqualsNoCase(p->Names[i], v.Str)) {
            p->Set(comp, TValue::Integer(static_cast<int32_t>(i)));
            return;
          }
        Fail(comp, "'" + v.Str + "' is not a value of property " + p->Name);
      }
      case TPropKind::Set: {
        if (v.Kind != TValueKind::Set) mismatch();
        uint32_t bits = 0;
        for (const auto& e : v.Items) {
          size_t i = 0;
          while (i < p->Names.size() && !EqualsNoCase(p->Names[i], e)) ++i;
          // Only the first 32 names fit the 32-bit mask. Any later name fails as if it were
          // unknown.
          if (i >= p->Names.size() || i >= 32) Fail(comp, "'" + e + "' is not an element of property " + p->Name);
          bits |= 1u << i;
        }
        p->Set(comp, TValue::Integer(static_cast<int32_t>(bits)));
        return;
      }
      case TPropKind::Component:
        if (v.Kind != TValueKind::Ident) mismatch();
        // Only the target's name is kept here; the check and the assignment happen in
        // ResolveFixups.
        fixups_.push_back({&comp, p, v.Str});
        return;
      case TPropKind::Binary:
        if (v.Kind != TValueKind::Binary) mismatch();
        p->Set(comp, v);
        return;
      case TPropKind::Strings:
        if (v.Kind != TValueKind::List) mismatch();
        p->Set(comp, v);
        return;
      case TPropKind::Event: {
        if (v.Kind != TValueKind::Ident) mismatch();
        // Handlers are always methods of the root's class, bound to root_. Their signature must
        // equal the event's exactly.
        const TMethodInfo* m = root_.ClassType().FindMethod(v.Str);
        if (!m) Fail(comp, "method " + v.Str + " of " + root_.ClassName() + " not found");
        if (m->Signature != p->Signature)
          Fail(comp, "method " + m->Name + " does not fit event " + p->Name);
        p->SetEvent(comp, m->Name, m->Bind(root_));
        return;
      }
      // Inert properties take any value kind unchanged.
      case TPropKind::Inert:
        p->Set(comp, v);
        return;
      // Collection properties must arrive as named blocks. Hidden properties fall through to the
      // same error as an unknown name.
      case TPropKind::Collection:
        Fail(comp, "property " + p->Name + " is stored in a block of its own");
      case TPropKind::Hidden:
        break;
    }
    Fail(comp, "property " + fp.Name + " does not exist");
  }

  // A target equal to the root's own name, ignoring case, means the root itself. Any other name
  // goes through root_.FindComponent. If the property gives a reference class, the target must
  // inherit from it.
  void ResolveFixups() {
    for (const Fixup& f : fixups_) {
      TComponent* target = EqualsNoCase(f.target, root_.Name().view()) ? &root_ : root_.FindComponent(f.target);
      if (!target) Fail(*f.component, "component " + f.target + " not found for property " + f.prop->Name);
      const TClassInfo* want = f.prop->RefClass ? f.prop->RefClass() : nullptr;
      if (want && !target->InheritsFrom(*want))
        Fail(*f.component, "component " + f.target + " does not fit property " + f.prop->Name);
      f.prop->SetRef(*f.component, target);
    }
  }

  TComponent& root_;
  std::vector<TComponent*> read_;
  std::vector<Fixup> fixups_;
};

// A property without a default value is always written. One with a default is written only when
// its value differs.
bool Stored(const TPropInfo& p, const TValue& v) {
  if (p.DefaultValue) return !(v == *p.DefaultValue);
  return true;
}

// Mirrors ReadInto. A property is skipped when it has no getter, or when the getter gives no
// value. Then come the named blocks, then the children. The children are picked by scanning all
// components the root owns and keeping those whose parent component is comp.
void WriteInto(TComponent& comp, TFormNode& node, TComponent& root) {
  for (const TPropInfo* p : comp.ClassType().AllProperties()) {
    if (!p->Get) continue;
    std::optional<TValue> v = p->Get(comp);
    if (!v) continue;
    if (p->Kind == TPropKind::Integer && v->Kind == TValueKind::Integer) {
      auto it = std::find_if(p->Idents.begin(), p->Idents.end(), [&](const auto& e) { return e.second == v->Int; });
      // The value stays an integer when it equals the default. The Stored test below then compares
      // it against the default as it is and drops it.
      if (it != p->Idents.end() && !(p->DefaultValue && *p->DefaultValue == *v)) v = TValue::Ident(it->first);
    }
    if (!Stored(*p, *v)) continue;
    node.Properties.push_back({p->Name, std::move(*v)});
  }
  TResourceStream blocks;
  if (!comp.WriteSCUResource(blocks))
    throw EResourceError("Error writing " + comp.Name().str() + ": its named blocks could not be written");
  for (const auto& [name, data] : blocks.Entries()) node.Blocks.push_back({name, data});
  for (int i = 0; i < root.ComponentCount(); ++i) {
    TComponent* c = root.Components(i);
    TComponent* parent = c->GetParentComponent();
    // At the root level, owned components with no parent component are written as the root's
    // children, next to those parented to the root.
    bool here = &comp == &root ? (parent == nullptr || parent == &root) : parent == &comp;
    if (!here) continue;
    TFormNode child;
    child.ClassName = c->ClassName();
    // Without a stored name the child is written unnamed, and reading it back keeps its
    // class-given name.
    if (c->NameStored()) child.Name = c->Name().str();
    c->SetState(csWriting);
    try {
      WriteInto(*c, child, root);
    } catch (...) {
      c->ClearState(csWriting);
      throw;
    }
    c->ClearState(csWriting);
    node.Children.push_back(std::move(child));
  }
}

}  // namespace

void ReadComponentResource(TComponent& Root, const TFormNode& node) { FormReader(Root).Read(node); }

void ReadComponentResource(TComponent& Root, const void* data, size_t size) {
  // The whole resource is checked before any component is touched.
  TFormNode node = ParseFormResource(data, size);
  ReadComponentResource(Root, node);
}

// The root's name is always written, even when empty. Children's names are written only when
// NameStored. csWriting is set around the walk and cleared even when it throws.
TFormNode ComponentToFormNode(TComponent& Root) {
  TFormNode node;
  node.ClassName = Root.ClassName();
  node.Name = Root.Name().str();
  Root.SetState(csWriting);
  try {
    WriteInto(Root, node, Root);
  } catch (...) {
    Root.ClearState(csWriting);
    throw;
  }
  Root.ClearState(csWriting);
  return node;
}

std::vector<uint8_t> WriteComponentResource(TComponent& Root) {
  return SerializeFormResource(ComponentToFormNode(Root));
}

// ---- The program's form resources ---------------------------------------------

namespace {
// The registry is a function-local static, created on first use.
std::vector<TFormResourceEntry>& FormResources() {
  static std::vector<TFormResourceEntry> list;
  return list;
}
}  // namespace

// Names match without case. Registering a name again replaces its pointer and size in place. Only
// the pointer is kept, not a copy, so the bytes must stay valid while the entry can be looked up.
void RegisterFormResource(const std::string& name, const void* data, size_t size) {
  for (auto& e : FormResources())
    if (EqualsNoCase(e.Name, name)) {
      e.Data = static_cast<const uint8_t*>(data);
      e.Size = size;
      return;
    }
  FormResources().push_back({name, static_cast<const uint8_t*>(data), size});
}

// The pointer refers into the registry vector, so registering a new name may move it.
const TFormResourceEntry* FindFormResource(std::string_view name) {
  for (const auto& e : FormResources())
    if (EqualsNoCase(e.Name, name)) return &e;
  return nullptr;
}

// Returns false only when no resource has that name. Parse and read errors throw.
bool ReadFormResource(TComponent& Root, std::string_view name) {
  const TFormResourceEntry* e = FindFormResource(name);
  if (!e) return false;
  ReadComponentResource(Root, e->Data, e->Size);
  return true;
}

}  // namespace spcc
