// The programs' runtime: short strings, exceptions, assertions, lists and
// module start-up/clean-up in link order, as the system's units expect them.
#ifndef RTL_H
#define RTL_H

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// A string of at most 255 characters: longer values are cut, never refused.
class ShortString {
 public:
  static constexpr size_t MaxLength = 255;
  ShortString() = default;
  ShortString(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }
  ShortString(std::string_view s) { assign(s); }
  ShortString(const std::string& s) { assign(s); }
  ShortString(char c) { text_.assign(1, c); }

  ShortString& operator=(std::string_view s) { assign(s); return *this; }
  ShortString& operator=(const char* s) { assign(s ? std::string_view(s) : std::string_view()); return *this; }
  ShortString& operator=(const std::string& s) { assign(s); return *this; }
  ShortString& operator+=(std::string_view s) { assign(text_ + std::string(s)); return *this; }
  ShortString& operator+=(const ShortString& s) { return *this += s.view(); }
  ShortString& operator+=(char c) { if (text_.size() < MaxLength) text_.push_back(c); return *this; }

  size_t length() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  // 1-based character access as the units' algorithms count.
  char at1(size_t i) const { return text_[i - 1]; }
  char& at1(size_t i) { return text_[i - 1]; }
  char operator[](size_t i) const { return text_[i]; }
  char& operator[](size_t i) { return text_[i]; }
  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  void setLength(size_t n) { text_.resize(n > MaxLength ? MaxLength : n); }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.text_ == b.text_; }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.text_ == b; }
  friend bool operator==(const ShortString& a, const char* b) { return a.text_ == b; }
  friend bool operator==(const ShortString& a, const std::string& b) { return a.text_ == b; }
  friend ShortString operator+(const ShortString& a, std::string_view b) { ShortString r(a); r += b; return r; }
  friend ShortString operator+(const ShortString& a, const ShortString& b) { ShortString r(a); r += b.view(); return r; }
  friend ShortString operator+(const ShortString& a, const char* b) { ShortString r(a); r += std::string_view(b); return r; }
  friend ShortString operator+(const ShortString& a, char b) { ShortString r(a); r += b; return r; }
  friend ShortString operator+(const ShortString& a, const std::string& b) { ShortString r(a); r += std::string_view(b); return r; }
  friend ShortString operator+(const std::string& a, const ShortString& b) { ShortString r(a); r += b.view(); return r; }
  friend ShortString operator+(std::string_view a, const ShortString& b) { ShortString r(a); r += b.view(); return r; }
  friend ShortString operator+(const char* a, const ShortString& b) { ShortString r(a); r += b.view(); return r; }

 private:
  void assign(std::string_view s) { text_.assign(s.substr(0, MaxLength)); }
  std::string text_;
};

// Root of the runtime's exceptions: a message text.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A failed file operation; ErrorCode holds the platform's return code.
class EInOutError : public Exception {
 public:
  EInOutError(std::string message, uint32_t errorCode)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  uint32_t ErrorCode;
};

// A failed assertion: raised, not aborted, naming the unit and line.
class EAssertionFailed : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] void AssertFailed(const char* expr, const char* file, int line);

#define RTL_ASSERT(expr) ((expr) ? (void)0 : ::rtl::AssertFailed(#expr, __FILE__, __LINE__))

// The class library's string list.
class TStringList {
 public:
  void Add(const ShortString& s) { items_.push_back(s); }
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  const ShortString& operator[](int i) const { return items_.at(static_cast<size_t>(i)); }
  ShortString& operator[](int i) { return items_.at(static_cast<size_t>(i)); }
  const std::vector<ShortString>& Items() const { return items_; }

 private:
  std::vector<ShortString> items_;
};

// Root of the programs' classes: a virtual destructor is the first slot.
class TObject {
 public:
  virtual ~TObject() = default;
};

// The class library's list of object references (slots may be nil).
class TList {
 public:
  void Add(TObject* o) { items_.push_back(o); }
  int Count() const { return static_cast<int>(items_.size()); }
  TObject* Get(int i) const { return items_.at(static_cast<size_t>(i)); }
  void Put(int i, TObject* o) { items_.at(static_cast<size_t>(i)) = o; }

 private:
  std::vector<TObject*> items_;
};

// Module start-up and clean-up: units register their initialisation (run in
// registration order, which follows link order) and their clean-up (run in
// reverse order at program end).
void RegisterUnit(const char* name, std::function<void()> init, std::function<void()> finalize = {});
// A unit registers itself through a static registrar object in its own
// source file. A program's static objects are constructed in link order (an
// object file of a static library only when the program uses that unit), so
// units register, and InitializeUnits runs them, in link order. Registering
// only records the routines: nothing runs before InitializeUnits.
struct UnitRegistrar {
  UnitRegistrar(const char* name, std::function<void()> init,
                std::function<void()> finalize = {}) {
    RegisterUnit(name, std::move(init), std::move(finalize));
  }
};
void InitializeUnits();
void FinalizeUnits();
// Runs at program end before the units' clean-up (the runtime's exit list).
void AddExitProc(std::function<void()> proc);

}  // namespace rtl

#endif
