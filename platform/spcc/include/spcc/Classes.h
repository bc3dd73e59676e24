// The class library's core: components with owner, name and free
// notification; two-step construction; per-class tables of published
// properties, events, fields and methods; the class registry; collections.
#ifndef SPCC_CLASSES_H
#define SPCC_CLASSES_H

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "rtl.h"

namespace spcc {

using rtl::ShortString;
using rtl::TList;
using rtl::TMemoryStream;
using rtl::TObject;
using rtl::TStream;
using rtl::TStringList;

class TClassInfo;
class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TResourceStream;
template <class T>
class TClassBuilder;

// A form resource that cannot be used: damaged bytes, a class or property
// that does not exist, a reference or method that cannot be found.
class EResourceError : public rtl::Exception {
 public:
  using Exception::Exception;
};
// A class name that the registry does not know.
class EClassNotFound : public rtl::Exception {
 public:
  using Exception::Exception;
};

// ---- Values as a form resource holds them --------------------------------

enum class TValueKind : uint8_t {
  Integer = 1,  // 32-bit signed
  String = 2,   // bytes
  False = 3,
  True = 4,
  Ident = 5,   // an enumeration value, a component name or a method name
  Set = 6,     // element names
  Binary = 7,  // bytes (pictures in the platform's bitmap format ...)
  List = 8,    // strings (a string list's lines)
};

struct TValue {
  TValueKind Kind = TValueKind::Integer;
  int32_t Int = 0;
  std::string Str;                 // String text, Ident name
  std::vector<std::string> Items;  // Set elements, List strings
  std::vector<uint8_t> Bytes;      // Binary

  static TValue Integer(int32_t v) { TValue r; r.Int = v; return r; }
  static TValue String(std::string s) { TValue r; r.Kind = TValueKind::String; r.Str = std::move(s); return r; }
  static TValue Boolean(bool b) { TValue r; r.Kind = b ? TValueKind::True : TValueKind::False; return r; }
  static TValue Ident(std::string s) { TValue r; r.Kind = TValueKind::Ident; r.Str = std::move(s); return r; }
  static TValue Set(std::vector<std::string> e) { TValue r; r.Kind = TValueKind::Set; r.Items = std::move(e); return r; }
  static TValue Binary(std::vector<uint8_t> b) { TValue r; r.Kind = TValueKind::Binary; r.Bytes = std::move(b); return r; }
  static TValue List(std::vector<std::string> l) { TValue r; r.Kind = TValueKind::List; r.Items = std::move(l); return r; }
  bool operator==(const TValue& o) const = default;
};

// ---- Events ---------------------------------------------------------------

// A method pointer: the handler and, when it came from a form resource, the
// name of the method it was bound to (written back by the form writer).
template <class... Args>
class TEvent {
 public:
  using Handler = std::function<void(Args...)>;
  TEvent() = default;
  TEvent(Handler h, std::string methodName = {}) : fn_(std::move(h)), name_(std::move(methodName)) {}
  template <class T>
  TEvent(T* object, void (T::*method)(Args...), std::string methodName = {})
      : fn_([object, method](Args... a) { (object->*method)(a...); }), name_(std::move(methodName)) {}

  bool Assigned() const { return static_cast<bool>(fn_); }
  explicit operator bool() const { return Assigned(); }
  // Calls the handler when one is assigned.
  void operator()(Args... a) const {
    if (fn_) fn_(a...);
  }
  const std::string& MethodName() const { return name_; }
  void Clear() { fn_ = nullptr; name_.clear(); }

 private:
  Handler fn_;
  std::string name_;
};

using TNotifyEvent = TEvent<TObject*>;

// ---- Class information -----------------------------------------------------

enum class TPropKind {
  Integer,    // int32, optionally with named values (colours)
  String,     // ShortString
  Boolean,
  Enum,       // int32 stored by the name of its value
  Set,        // uint32 bit mask stored by element names (bit i = Names[i])
  Component,  // reference to a component, resolved by name after reading
  Binary,     // bytes
  Strings,    // a string list filled in place
  Collection, // an object the component keeps (a collection): no value of its
              // own in a form resource (its items go in a named block); a
              // designer edits it with the property editor of its class
  Event,      // bound by method name of the form
  Inert,      // accepted and kept as read, used by nothing
  Hidden,     // a base class's property that this class does not publish
};

class TPropInfo {
 public:
  std::string Name;
  TPropKind Kind = TPropKind::Integer;
  std::vector<std::string> Names;                       // Enum values, Set elements
  std::vector<std::pair<std::string, int32_t>> Idents;  // Integer: named values
  std::function<const TClassInfo*()> RefClass;          // Component: the class a target must have
  std::type_index Signature = typeid(void);             // Event: handler type
  std::optional<TValue> DefaultValue;                   // written only when different

  // The current value in resource form; nullopt: nothing to write.
  std::function<std::optional<TValue>(const TComponent&)> Get;
  // Sets an already checked value (Integer, String, Boolean, Enum, Set,
  // Binary, Strings, Inert).
  std::function<void(TComponent&, const TValue&)> Set;
  std::function<void(TComponent&, TComponent*)> SetRef;                            // Component
  std::function<TPersistent*(TComponent&)> GetObject;                              // Collection
  std::function<void(TComponent&, TPersistent*)> SetObject;                        // Collection
  std::function<void(TComponent&, const std::string&, const std::any&)> SetEvent;  // Event

  // Write the property only when its value differs from this one.
  TPropInfo& Default(TValue v) { DefaultValue = std::move(v); return *this; }
  TPropInfo& Default(int32_t v);
  TPropInfo& Default(bool v) { return Default(TValue::Boolean(v)); }
  // Integer properties: a value with a name is written and read by name.
  TPropInfo& NamedValues(std::vector<std::pair<std::string, int32_t>> idents) {
    Idents = std::move(idents);
    return *this;
  }
};

// A published method of a form: what an event in its form resource can name.
struct TMethodInfo {
  std::string Name;
  std::type_index Signature = typeid(void);
  // A handler (std::function of the signature) bound to the given root.
  std::function<std::any(TComponent& root)> Bind;
};

// A published field of a form: set to the component of the same name when
// the form resource creates it.
struct TFieldInfo {
  std::string Name;
  std::function<const TClassInfo*()> Class;
  std::function<void(TComponent& root, TComponent* value)> Set;
};

class TClassInfo {
 public:
  std::string Name;
  const TClassInfo* Parent = nullptr;
  // Two-step creation with an owner; empty for classes that cannot be
  // created by name (abstract ones).
  std::function<TComponent*(TComponent* owner)> Create;
  // Collection item classes: a new item, not yet in a collection.
  std::function<TCollectionItem*()> CreateItem;
  std::deque<TPropInfo> Properties;  // this class's own, in publishing order
  std::vector<TFieldInfo> Fields;
  std::vector<TMethodInfo> Methods;

  bool InheritsFrom(const TClassInfo& other) const;
  // Looked up without regard to case, the most derived declaration first;
  // nil for unknown and hidden names.
  const TPropInfo* FindProperty(std::string_view name) const;
  const TFieldInfo* FindField(std::string_view name) const;
  const TMethodInfo* FindMethod(std::string_view name) const;
  // Every published property, base classes first; a redeclared property
  // keeps its base class's place.
  std::vector<const TPropInfo*> AllProperties() const;
};

// ---- Persistent objects and components ------------------------------------

class TPersistent : public TObject {
 public:
  static const TClassInfo& StaticClass();
  virtual const TClassInfo& ClassType() const { return StaticClass(); }
  const std::string& ClassName() const { return ClassType().Name; }
  bool InheritsFrom(const TClassInfo& c) const { return ClassType().InheritsFrom(c); }
  // Copies Source's state into this object; classes that can, override it.
  // The base raises rtl::EConvertError "Cannot assign a X to a Y".
  virtual void Assign(TPersistent* Source);
};

// Declares a class's place in the class tables: put it first in the class
// body. Define the class's published members with SPCC_DEFINE_CLASS.
#define SPCC_CLASS(Self, Parent)                                                   \
 public:                                                                           \
  using inherited = Parent;                                                        \
  static const ::spcc::TClassInfo& StaticClass();                                  \
  const ::spcc::TClassInfo& ClassType() const override { return StaticClass(); }   \
  static void DescribeClass(::spcc::TClassBuilder<Self>& b);                       \
                                                                                   \
 private:

// In one source file: SPCC_DEFINE_CLASS(TMyClass) { b.Integer(...); ... }
#define SPCC_DEFINE_CLASS(Self)                                                         \
  const ::spcc::TClassInfo& Self::StaticClass() {                                       \
    static const ::spcc::TClassInfo info =                                              \
        ::spcc::MakeClassInfo<Self>(#Self, &Self::inherited::StaticClass(), &Self::DescribeClass); \
    return info;                                                                        \
  }                                                                                     \
  void Self::DescribeClass([[maybe_unused]] ::spcc::TClassBuilder<Self>& b)

enum TComponentStateFlag : uint32_t {
  csLoading = 1,     // a form resource is being read into it
  csReading = 2,     // its properties are being read
  csWriting = 4,     // it is being written to a form resource
  csDestroying = 8,  // it is being freed
  csDesigning = 16,  // it is being edited in a form designer
};
using TComponentState = uint32_t;

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
  SPCC_CLASS(TComponent, TPersistent)

 public:
  TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  // Notifies every free-notification partner and the owner's components,
  // frees the owned components and leaves the owner.
  ~TComponent() override;
  // Frees the component (nil-safe through spcc::Free).
  void Free() { delete this; }

  // Second construction step: the component's defaults. Run by Create<T>
  // once the object is fully constructed and inserted into its owner, so an
  // override sees its parent's defaults when it calls the inherited one
  // first. The base sets nothing.
  virtual void SetupComponent() {}
  // Called once a form resource has been read completely (references
  // resolved); the base clears csLoading.
  virtual void Loaded();
  // A component was inserted into or removed from this component's owner
  // tree, or a free-notification partner is being freed. The base forgets a
  // removed partner and passes the notification on to the owned components;
  // overrides clear their references, then call the inherited one.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

  // Named data blocks of a form resource. The base keeps blocks that no
  // class handled and writes them back unchanged.
  virtual void ReadSCUResource(const ShortString& ResName, const void* Data, uint32_t DataLen);
  virtual bool WriteSCUResource(TResourceStream& Stream);

  // The component that contains this one in a form (a control's parent);
  // nil for non-visual components. The form reader sets it from the
  // nesting of objects and the writer nests objects by it.
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* Value) {}

  const ShortString& Name() const { return name_; }
  virtual void SetName(const ShortString& Value);
  // False when the component's name came from its class's defaults and not
  // from a form resource or a caller: the writer then leaves it out.
  bool NameStored() const { return nameStored_; }
  void SetNameStored(bool v) { nameStored_ = v; }
  int32_t Tag() const { return tag_; }
  void SetTag(int32_t v) { tag_ = v; }

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int Index) const;  // EListError for a bad index
  int ComponentIndex() const;               // -1 without owner
  // The first owned component of that name (without regard to case), or nil.
  TComponent* FindComponent(std::string_view AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  // Links this component and AComponent both ways: whichever is freed
  // first, the other gets Notification(freed, opRemove) and keeps no
  // reference to it.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  // The components told when this one is freed.
  const std::vector<TComponent*>& FreeNotifies() const { return freeNotifies_; }

  TComponentState ComponentState() const { return state_; }
  bool Designing() const { return (state_ & csDesigning) != 0; }
  // Sets or clears csDesigning, for the owned components too by default.
  void SetDesigning(bool Value, bool SetChildren = true);
  void SetState(TComponentState flags) { state_ |= flags; }
  void ClearState(TComponentState flags) { state_ &= ~flags; }

  // Values of published members that nothing in this system uses (hints,
  // popup menus, drag properties and events ...), kept as read.
  const std::vector<std::pair<std::string, TValue>>& InertValues() const { return inert_; }
  void SetInertValue(const std::string& name, const TValue& v);
  const TValue* InertValue(std::string_view name) const;

  // Runs the second construction step; used by Create<T>.
  void Construct(TComponent* AOwner);

 private:
  void Teardown();
  ShortString name_;
  bool nameStored_ = true;
  int32_t tag_ = 0;
  TComponentState state_ = 0;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  std::vector<std::pair<std::string, TValue>> inert_;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> unhandledBlocks_;
};

// The one creation function: constructs T (arguments go to its
// constructor), inserts it into Owner and runs the SetupComponent chain.
// A failing SetupComponent frees the half-made component and passes on.
template <class T, class... A>
T* Create(TComponent* Owner, A&&... args) {
  static_assert(std::is_base_of_v<TComponent, T>, "Create<T> makes components");
  std::unique_ptr<T> p(new T(std::forward<A>(args)...));
  p->Construct(Owner);
  return p.release();
}

inline void Free(TObject* o) { delete o; }
template <class T>
void FreeAndNil(T*& o) {
  T* t = o;
  o = nullptr;
  delete t;
}

// ---- Named blocks of the form writer --------------------------------------

// What WriteSCUResource writes into: named blocks of the component being
// written. Identical blocks are stored once in the resource.
class TResourceStream {
 public:
  bool NewResourceEntry(const ShortString& ResName, const void* Data, uint32_t DataLen);
  const std::vector<std::pair<std::string, std::vector<uint8_t>>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries_;
};

// ---- Building class tables ------------------------------------------------

namespace detail {
bool EqualsNoCase(std::string_view a, std::string_view b);
template <class T, class C>
T& As(C& c) {
  return static_cast<T&>(c);
}
template <class T, class C>
const T& As(const C& c) {
  return static_cast<const T&>(c);
}
}  // namespace detail

template <class T>
class TClassBuilder {
 public:
  explicit TClassBuilder(TClassInfo& info) : info_(info) {}

  // Getters are invocable with a const T& (member functions, data members,
  // lambdas); setters with a T& and the value.
  template <class G, class S>
  TPropInfo& Integer(const std::string& name, G get, S set) {
    TPropInfo& p = Add(name, TPropKind::Integer);
    p.Get = [get](const TComponent& c) -> std::optional<TValue> {
      return TValue::Integer(static_cast<int32_t>(std::invoke(get, detail::As<T>(c))));
    };
    p.Set = [set](TComponent& c, const TValue& v) { std::invoke(set, detail::As<T>(c), v.Int); };
    return p;
  }
  TPropInfo& Integer(const std::string& name, int32_t T::*field) {
    return Integer(name, field, [field](T& t, int32_t v) { t.*field = v; });
  }

  template <class G, class S>
  TPropInfo& Boolean(const std::string& name, G get, S set) {
    TPropInfo& p = Add(name, TPropKind::Boolean);
    p.Get = [get](const TComponent& c) -> std::optional<TValue> {
      return TValue::Boolean(static_cast<bool>(std::invoke(get, detail::As<T>(c))));
    };
    p.Set = [set](TComponent& c, const TValue& v) {
      std::invoke(set, detail::As<T>(c), v.Kind == TValueKind::True);
    };
    return p;
  }
  TPropInfo& Boolean(const std::string& name, bool T::*field) {
    return Boolean(name, field, [field](T& t, bool v) { t.*field = v; });
  }

  template <class G, class S>
  TPropInfo& String(const std::string& name, G get, S set) {
    TPropInfo& p = Add(name, TPropKind::String);
    p.Get = [get](const TComponent& c) -> std::optional<TValue> {
      ShortString s(std::invoke(get, detail::As<T>(c)));
      return TValue::String(s.str());
    };
    p.Set = [set](TComponent& c, const TValue& v) { std::invoke(set, detail::As<T>(c), ShortString(v.Str)); };
    p.DefaultValue = TValue::String("");
    return p;
  }
  TPropInfo& String(const std::string& name, ShortString T::*field) {
    return String(name, field, [field](T& t, const ShortString& v) { t.*field = v; });
  }

  // Enumerations of any integral or enum type; Names[i] names value i.
  template <class G, class S>
  TPropInfo& Enum(const std::string& name, std::vector<std::string> names, G get, S set) {
    TPropInfo& p = Add(name, TPropKind::Enum);
    p.Names = std::move(names);
    std::vector<std::string> n = p.Names;
    p.Get = [get, n](const TComponent& c) -> std::optional<TValue> {
      auto v = static_cast<int64_t>(std::invoke(get, detail::As<T>(c)));
      if (v < 0 || v >= static_cast<int64_t>(n.size())) return std::nullopt;
      return TValue::Ident(n[static_cast<size_t>(v)]);
    };
    p.Set = [set](TComponent& c, const TValue& v) {
      using E = std::decay_t<std::invoke_result_t<G, const T&>>;
      std::invoke(set, detail::As<T>(c), static_cast<E>(v.Int));
    };
    return p;
  }
  template <class E>
  TPropInfo& Enum(const std::string& name, std::vector<std::string> names, E T::*field) {
    return Enum(name, std::move(names), field, [field](T& t, E v) { t.*field = v; });
  }

  // Sets as bit masks: element i of Names is bit i.
  template <class G, class S>
  TPropInfo& Set(const std::string& name, std::vector<std::string> names, G get, S set) {
    TPropInfo& p = Add(name, TPropKind::Set);
    p.Names = std::move(names);
    std::vector<std::string> n = p.Names;
    p.Get = [get, n](const TComponent& c) -> std::optional<TValue> {
      auto bits = static_cast<uint32_t>(std::invoke(get, detail::As<T>(c)));
      std::vector<std::string> e;
      for (size_t i = 0; i < n.size() && i < 32; ++i)
        if (bits & (1u << i)) e.push_back(n[i]);
      return TValue::Set(std::move(e));
    };
    p.Set = [set](TComponent& c, const TValue& v) {
      using M = std::decay_t<std::invoke_result_t<G, const T&>>;
      std::invoke(set, detail::As<T>(c), static_cast<M>(static_cast<uint32_t>(v.Int)));
    };
    p.DefaultValue = TValue::Set({});
    return p;
  }
  TPropInfo& Set(const std::string& name, std::vector<std::string> names, uint32_t T::*field) {
    return Set(name, std::move(names), field, [field](T& t, uint32_t v) { t.*field = v; });
  }

  // A reference to a component of class U (or derived); resolved by name
  // once every component of the form exists.
  template <class U, class G, class S>
  TPropInfo& Component(const std::string& name, G get, S set) {
    TPropInfo& p = Add(name, TPropKind::Component);
    p.RefClass = [] { return &U::StaticClass(); };
    p.Get = [get](const TComponent& c) -> std::optional<TValue> {
      const TComponent* r = std::invoke(get, detail::As<T>(c));
      if (!r || r->Name().empty()) return std::nullopt;
      return TValue::Ident(r->Name().str());
    };
    p.SetRef = [set](TComponent& c, TComponent* r) { std::invoke(set, detail::As<T>(c), static_cast<U*>(r)); };
    return p;
  }
  template <class U>
  TPropInfo& Component(const std::string& name, U* T::*field) {
    return Component<U>(name, field, [field](T& t, U* v) { t.*field = v; });
  }

  // An object the component keeps, of class U (RefClass): read through get,
  // assigned through set.
  template <class U, class G, class S>
  TPropInfo& Collection(const std::string& name, G get, S set) {
    TPropInfo& p = Add(name, TPropKind::Collection);
    p.RefClass = [] { return &U::StaticClass(); };
    p.Get = [](const TComponent&) -> std::optional<TValue> { return std::nullopt; };
    p.GetObject = [get](TComponent& c) -> TPersistent* { return std::invoke(get, detail::As<T>(c)); };
    p.SetObject = [set](TComponent& c, TPersistent* v) { std::invoke(set, detail::As<T>(c), dynamic_cast<U*>(v)); };
    return p;
  }

  // Bytes: a picture in the platform's bitmap format and the like.
  template <class G, class S>
  TPropInfo& Binary(const std::string& name, G get, S set) {
    TPropInfo& p = Add(name, TPropKind::Binary);
    p.Get = [get](const TComponent& c) -> std::optional<TValue> {
      std::vector<uint8_t> b = std::invoke(get, detail::As<T>(c));
      if (b.empty()) return std::nullopt;
      return TValue::Binary(std::move(b));
    };
    p.Set = [set](TComponent& c, const TValue& v) { std::invoke(set, detail::As<T>(c), v.Bytes); };
    return p;
  }

  // A string list owned by the component, filled in place.
  template <class G>
  TPropInfo& Strings(const std::string& name, G get) {
    TPropInfo& p = Add(name, TPropKind::Strings);
    p.Get = [get](const TComponent& c) -> std::optional<TValue> {
      const TStringList* l = std::invoke(get, detail::As<T>(c));
      if (!l || l->Count() == 0) return std::nullopt;
      std::vector<std::string> items;
      for (const auto& s : l->Items()) items.push_back(s.str());
      return TValue::List(std::move(items));
    };
    p.Set = [get](TComponent& c, const TValue& v) {
      TStringList* l = std::invoke(get, detail::As<T>(c));
      if (!l) return;
      l->Clear();
      for (const auto& s : v.Items) l->Add(ShortString(s));
    };
    return p;
  }

  template <class... Args>
  TPropInfo& Event(const std::string& name, TEvent<Args...> T::*field) {
    TPropInfo& p = Add(name, TPropKind::Event);
    p.Signature = typeid(void(Args...));
    p.Get = [field](const TComponent& c) -> std::optional<TValue> {
      const auto& e = detail::As<T>(c).*field;
      if (!e.Assigned() || e.MethodName().empty()) return std::nullopt;
      return TValue::Ident(e.MethodName());
    };
    p.SetEvent = [field](TComponent& c, const std::string& method, const std::any& handler) {
      detail::As<T>(c).*field =
          TEvent<Args...>(std::any_cast<std::function<void(Args...)>>(handler), method);
    };
    return p;
  }

  // Published but used by nothing: accepted from a form resource, kept
  // with the component and written back as read.
  TPropInfo& Inert(const std::string& name) {
    TPropInfo& p = Add(name, TPropKind::Inert);
    std::string n = name;
    p.Get = [n](const TComponent& c) -> std::optional<TValue> {
      const TValue* v = c.InertValue(n);
      if (!v) return std::nullopt;
      return *v;
    };
    p.Set = [n](TComponent& c, const TValue& v) { c.SetInertValue(n, v); };
    return p;
  }

  void Inert(std::initializer_list<const char*> names) {
    for (const char* n : names) Inert(std::string(n));
  }

  // A base class's published property that this class does not publish.
  void Unpublish(const std::string& name) { Add(name, TPropKind::Hidden); }

  template <class U>
  void Field(const std::string& name, U* T::*field) {
    TFieldInfo f;
    f.Name = name;
    f.Class = [] { return &U::StaticClass(); };
    f.Set = [field](TComponent& root, TComponent* v) { detail::As<T>(root).*field = static_cast<U*>(v); };
    info_.Fields.push_back(std::move(f));
  }

  template <class... Args>
  void Method(const std::string& name, void (T::*method)(Args...)) {
    TMethodInfo m;
    m.Name = name;
    m.Signature = typeid(void(Args...));
    m.Bind = [method](TComponent& root) -> std::any {
      T* t = &detail::As<T>(root);
      return std::function<void(Args...)>([t, method](Args... a) { (t->*method)(a...); });
    };
    info_.Methods.push_back(std::move(m));
  }

 private:
  TPropInfo& Add(const std::string& name, TPropKind kind) {
    TPropInfo& p = info_.Properties.emplace_back();
    p.Name = name;
    p.Kind = kind;
    return p;
  }
  TClassInfo& info_;
};

template <class T>
TClassInfo MakeClassInfo(const char* name, const TClassInfo* parent, void (*describe)(TClassBuilder<T>&)) {
  TClassInfo info;
  info.Name = name;
  info.Parent = parent;
  if constexpr (std::is_base_of_v<TComponent, T> && std::is_default_constructible_v<T> &&
                !std::is_abstract_v<T>) {
    info.Create = [](TComponent* owner) -> TComponent* { return Create<T>(owner); };
  }
  if constexpr (std::is_base_of_v<TCollectionItem, T> && std::is_default_constructible_v<T> &&
                !std::is_abstract_v<T>) {
    info.CreateItem = []() -> TCollectionItem* { return new T(); };
  }
  TClassBuilder<T> b(info);
  describe(b);
  return info;
}

// ---- The class registry ---------------------------------------------------

// Makes classes known by name to the form reader. Registering a class again
// does nothing; another class under a registered name raises EResourceError.
void RegisterClass(const TClassInfo& c);
void RegisterClasses(std::initializer_list<const TClassInfo*> classes);
template <class... T>
void RegisterClasses() {
  (RegisterClass(T::StaticClass()), ...);
}
// Without regard to case; nil when unknown.
const TClassInfo* GetClass(std::string_view name);
// As GetClass, raising EClassNotFound "Class X not found".
const TClassInfo& FindClass(std::string_view name);
// Two-step creation of a registered class by name (EClassNotFound when it
// is unknown or cannot be created).
TComponent* CreateComponentByClassName(std::string_view name, TComponent* owner);

// ---- Collections ----------------------------------------------------------

// Items have a class entry (name, item factory) but no streamed properties:
// collections travel in named blocks of their owner.
class TCollectionItem : public TPersistent {
  SPCC_CLASS(TCollectionItem, TPersistent)

 public:
  TCollectionItem() = default;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;
  // Leaves its collection (a change of all items).
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  // Moves the item into another collection (or none), at the end.
  void SetCollection(TCollection* Value);
  int Index() const;  // -1 without collection
  // Moves the item to another place in its collection: a change of all items.
  void SetIndex(int Value);

 protected:
  // Reports a change of this item (AllItems false) or one that moves the
  // items after it too (AllItems true) to the collection's Update.
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
};

class TCollection : public TComponent {
  SPCC_CLASS(TCollection, TComponent)

 public:
  // Frees every item without notifications.
  ~TCollection() override;
  void SetupComponent() override;

  const TClassInfo* ItemClass() const { return itemClass_; }
  void SetItemClass(const TClassInfo* c) { itemClass_ = c; }
  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int Index) const;  // EListError for a bad index
  // A new item of ItemClass at the end (or at Index): a change of all items.
  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  void Exchange(int Index1, int Index2);
  // From another collection: the items are replaced by copies (each new
  // item assigns the source's item), with one change notification.
  void Assign(TPersistent* Source) override;

  // Nested; the last EndUpdate reports one change of all items.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  bool Updating() const { return updateCount_ > 0; }

  // A change: Item is the changed item, nil for all items (or the
  // collection). The base does nothing.
  virtual void Update(TCollectionItem* Item) {}
  // Update(nil) unless updating.
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item, int index);
  void RemoveItem(TCollectionItem* item);
  void ItemChanged(TCollectionItem* item);
  std::vector<TCollectionItem*> items_;
  const TClassInfo* itemClass_ = nullptr;
  int updateCount_ = 0;
};

}  // namespace spcc

#endif
