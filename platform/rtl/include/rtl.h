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

// Root of the programs' classes: a virtual destructor is the first slot.
class TObject {
 public:
  virtual ~TObject() = default;
};

// A bad index into a list, or an operation a list does not allow (inserting
// into a sorted list, a duplicate where duplicates are errors).
class EListError : public Exception {
 public:
  using Exception::Exception;
};
// A text that is not a number where one is wanted (StrToInt).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};
// A stream that cannot give or take the bytes asked for.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

// Compares two texts as the platform's string lists do without regard to
// case: ASCII letters fold, every other byte compares by its value.
int CompareTextAscii(std::string_view a, std::string_view b);

// The class library's string list: strings with an object each, kept in
// insertion order or sorted. Comparisons ignore the case of ASCII letters
// unless CaseSensitive is set. The list never owns its objects.
enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TObject {
 public:
  // Appends (unsorted) or inserts at the sorted place; returns the index.
  // Sorted with dupIgnore, an equal string already there is not added again
  // and its index is returned; with dupError that raises EListError.
  int Add(const ShortString& s) { return AddObject(s, nullptr); }
  int AddObject(const ShortString& s, TObject* o);
  // Not allowed on a sorted list (EListError).
  void Insert(int index, const ShortString& s) { InsertObject(index, s, nullptr); }
  void InsertObject(int index, const ShortString& s, TObject* o);
  void Delete(int index);
  void Exchange(int index1, int index2);
  void Clear() { strings_.clear(); objects_.clear(); }
  int Count() const { return static_cast<int>(strings_.size()); }

  const ShortString& operator[](int i) const { return strings_[Checked(i)]; }
  const ShortString& Get(int i) const { return strings_[Checked(i)]; }
  // Replacing a string of a sorted list would break its order: EListError.
  void Put(int i, const ShortString& s);
  TObject* GetObject(int i) const { return objects_[Checked(i)]; }
  void PutObject(int i, TObject* o) { objects_[Checked(i)] = o; }
  const std::vector<ShortString>& Items() const { return strings_; }

  // Sorted list: binary search; true when found, Index the first equal
  // string. Not found: Index is where the string would be inserted.
  // Unsorted list: a linear search; not found gives Count.
  bool Find(const ShortString& s, int& index) const;
  int IndexOf(const ShortString& s) const;
  int IndexOfObject(const TObject* o) const;

  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);  // turning it on sorts the list now
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);  // a sorted list is sorted again
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates value) { duplicates_ = value; }
  void Sort();

  // Strings and objects of Source replace this list's; this list keeps its
  // own sorting, case and duplicate rules and applies them to what it gets.
  void Assign(const TStringList& source);
  void AddStrings(const TStringList& source);

  int Compare(std::string_view a, std::string_view b) const;

  // The lines joined, each followed by CR LF.
  std::string Text() const;
  // Replaces the lines: the text split at CR LF, LF or CR; a last line
  // without a line break counts, an empty text gives no lines. Each line
  // is cut to 255 characters.
  void SetText(std::string_view text);

 private:
  size_t Checked(int i) const;
  std::vector<ShortString> strings_;
  std::vector<TObject*> objects_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = dupIgnore;
};

// The class library's list of object references (slots may be nil). A bad
// index raises EListError.
class TList : public TObject {
 public:
  int Add(TObject* o) { items_.push_back(o); return Count() - 1; }
  void Insert(int index, TObject* o);
  void Delete(int index);
  // Removes the first slot holding o; returns its former index or -1.
  int Remove(const TObject* o);
  int IndexOf(const TObject* o) const;
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  TObject* Get(int i) const { return items_[Checked(i)]; }
  void Put(int i, TObject* o) { items_[Checked(i)] = o; }
  TObject* First() const { return Get(0); }
  TObject* Last() const { return Get(Count() - 1); }

 private:
  size_t Checked(int i) const;
  std::vector<TObject*> items_;
};

// Streams of bytes with a position. Read and Write move as far as they can;
// ReadBuffer and WriteBuffer move all or raise EStreamError.
enum TSeekOrigin { soFromBeginning, soFromCurrent, soFromEnd };

class TStream : public TObject {
 public:
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  virtual uint32_t Write(const void* buffer, uint32_t count) = 0;
  // A position before the start raises EStreamError; past the end is
  // allowed (a later write fills the gap with zeros).
  virtual uint32_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual uint32_t Size() const = 0;
  uint32_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(uint32_t pos) { Seek(pos, soFromBeginning); }
  void ReadBuffer(void* buffer, uint32_t count);
  void WriteBuffer(const void* buffer, uint32_t count);
  // Copies Count bytes from Source's position (0: all of Source from its
  // start); returns the number copied.
  uint32_t CopyFrom(TStream& source, uint32_t count);
};

class TMemoryStream : public TStream {
 public:
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t count) override;
  uint32_t Seek(int64_t offset, TSeekOrigin origin) override;
  uint32_t Size() const override { return static_cast<uint32_t>(data_.size()); }
  // Grows with zeros or cuts; the position stays, at most at the new end.
  void SetSize(uint32_t size);
  void Clear() { data_.clear(); position_ = 0; }
  const uint8_t* Memory() const { return data_.data(); }
  uint8_t* Memory() { return data_.data(); }
  const std::vector<uint8_t>& Bytes() const { return data_; }
  void LoadFromBytes(const void* data, uint32_t size);

 private:
  std::vector<uint8_t> data_;
  uint32_t position_ = 0;
};

// Decimal whole number, optional sign, surrounding blanks allowed; "$" then
// hexadecimal digits as the runtime also reads. Anything else, or a value
// outside 32 bits, raises EConvertError "'text' is not a valid integer value".
int32_t StrToInt(std::string_view s);
// The same, giving Default instead of raising.
int32_t StrToIntDef(std::string_view s, int32_t Default);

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
// A program's own table of its units' initialisations, run in the table's
// order whatever the link order: a unit that registered itself under a name
// of the table counts as initialised by the table's routine (which must be
// the unit's own) and is not run again by InitializeUnits. A null routine
// is a unit with nothing to initialise.
struct UnitInitialization {
  const char* name;
  void (*init)();
};
void InitializeUnits(const UnitInitialization* table, size_t count);
template <size_t N>
void InitializeUnits(const UnitInitialization (&table)[N]) {
  InitializeUnits(table, N);
}
// The units initialised so far, in the order they ran; the registered units
// not initialised yet.
std::vector<std::string> InitializedUnits();
std::vector<std::string> UninitializedUnits();
// Clean-up routines run in the reverse order of the initialisations.
void FinalizeUnits();
// Runs at program end before the units' clean-up (the runtime's exit list).
void AddExitProc(std::function<void()> proc);

}  // namespace rtl

#endif
