// The class library's lists and streams that the runtime's units share.
#include <algorithm>
#include <cstring>

#include "rtl.h"

namespace rtl {

namespace {
// Only a–z are upper-cased. Bytes outside ASCII letters, including those of 0x80 and above, stay
// as they are, so no locale is involved.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

[[noreturn]] void IndexError(int i) {
  throw EListError("List index out of bounds (" + std::to_string(i) + ")");
}
}  // namespace

// Compares the folded bytes as unsigned values. When one string is a prefix of the other, the
// shorter sorts first: "abc" against "ABD" gives -1 at 'C' < 'D'; "ab" against "ABC" gives -1 by
// length.
int CompareTextAscii(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
    unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// ---- TStringList ----------------------------------------------------------

size_t TStringList::Checked(int i) const {
  if (i < 0 || i >= Count()) IndexError(i);
  return static_cast<size_t>(i);
}

// The case-sensitive path maps string_view::compare to exactly -1, 0 or 1, matching
// CompareTextAscii.
int TStringList::Compare(std::string_view a, std::string_view b) const {
  if (!caseSensitive_) return CompareTextAscii(a, b);
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// An unsorted list appends at Count(). A sorted list inserts at the point Find reports: the first
// equal string, or the insertion point when there is none. Example with dupAccept: in
// "A","B","B","C", adding "B" gets 1 from Find, and the loop moves it on to 3.
int TStringList::AddObject(const ShortString& s, TObject* o) {
  int index = Count();
  if (sorted_) {
    if (Find(s, index)) {
      if (duplicates_ == dupIgnore) return index;
      if (duplicates_ == dupError) throw EListError("String list does not allow duplicates");
      // dupAccept: after the equal strings already there, so equal strings
      // keep the order in which they came.
      while (index < Count() && Compare(strings_[static_cast<size_t>(index)].view(), s.view()) == 0) ++index;
    }
  }
  // strings_ and objects_ are parallel. Every insert, erase or swap touches both at the same
  // index.
  strings_.insert(strings_.begin() + index, s);
  objects_.insert(objects_.begin() + index, o);
  return index;
}

// index == Count() is allowed and appends.
void TStringList::InsertObject(int index, const ShortString& s, TObject* o) {
  if (sorted_) throw EListError("Operation not allowed on sorted string list");
  if (index < 0 || index > Count()) IndexError(index);
  strings_.insert(strings_.begin() + index, s);
  objects_.insert(objects_.begin() + index, o);
}

void TStringList::Delete(int index) {
  size_t i = Checked(index);
  strings_.erase(strings_.begin() + static_cast<ptrdiff_t>(i));
  objects_.erase(objects_.begin() + static_cast<ptrdiff_t>(i));
}

void TStringList::Exchange(int index1, int index2) {
  size_t a = Checked(index1), b = Checked(index2);
  std::swap(strings_[a], strings_[b]);
  std::swap(objects_[a], objects_[b]);
}

// Refused on a sorted list, since the new string could break the order.
void TStringList::Put(int i, const ShortString& s) {
  if (sorted_) throw EListError("Operation not allowed on sorted string list");
  strings_[Checked(i)] = s;
}

// Unsorted lists search linearly and report Count() on a miss. Sorted lists use a binary search
// that keeps going left after a match, so lo ends at the first string not less than s. Example:
// searching "D" in "A","C","E": mid 1 gives 'C' < 'D', so lo = 2; mid 2 gives 'E' > 'D', so hi =
// 1; the index is 2.
bool TStringList::Find(const ShortString& s, int& index) const {
  if (!sorted_) {
    for (int i = 0; i < Count(); ++i)
      if (Compare(strings_[static_cast<size_t>(i)].view(), s.view()) == 0) {
        index = i;
        return true;
      }
    index = Count();
    return false;
  }
  // On an empty list hi is -1, the loop is skipped, and index is 0.
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = Compare(strings_[static_cast<size_t>(mid)].view(), s.view());
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;  // keep going left: the first equal string
    }
  }
  index = lo;
  return found;
}

int TStringList::IndexOf(const ShortString& s) const {
  int index;
  return Find(s, index) ? index : -1;
}

int TStringList::IndexOfObject(const TObject* o) const {
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i] == o) return static_cast<int>(i);
  return -1;
}

// A stable sort over an index permutation keeps equal strings in their order and makes each object
// follow its string.
void TStringList::Sort() {
  std::vector<size_t> order(strings_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    return Compare(strings_[a].view(), strings_[b].view()) < 0;
  });
  std::vector<ShortString> s;
  std::vector<TObject*> o;
  s.reserve(order.size());
  o.reserve(order.size());
  for (size_t i : order) {
    s.push_back(strings_[i]);
    o.push_back(objects_[i]);
  }
  strings_.swap(s);
  objects_.swap(o);
}

// Turning sorting off keeps the current order.
void TStringList::SetSorted(bool value) {
  if (value && !sorted_) Sort();
  sorted_ = value;
}

// Re-sorts because the comparison changed: an order that was right under the old rule can be wrong
// under the new one.
void TStringList::SetCaseSensitive(bool value) {
  caseSensitive_ = value;
  if (sorted_) Sort();
}

void TStringList::Assign(const TStringList& source) {
  // Without this check, Clear would empty the source before it was copied.
  if (&source == this) return;
  Clear();
  AddStrings(source);
}

void TStringList::AddStrings(const TStringList& source) {
  // A copy first: AddStrings of the list itself must not see its own growth.
  std::vector<ShortString> s = source.strings_;
  std::vector<TObject*> o = source.objects_;
  for (size_t i = 0; i < s.size(); ++i) AddObject(s[i], o[i]);
}

// CRLF follows every string, including the last; an empty list gives "".
std::string TStringList::Text() const {
  std::string out;
  for (const auto& s : strings_) {
    out += s.str();
    out += "\r\n";
  }
  return out;
}

// A line break is CR, LF or CRLF. "a\r\n\nb" gives "a", "", "b", and a break at the very end adds
// no empty string.
void TStringList::SetText(std::string_view text) {
  Clear();
  size_t i = 0, n = text.size();
  while (i < n) {
    size_t j = i;
    while (j < n && text[j] != '\r' && text[j] != '\n') ++j;
    Add(ShortString(text.substr(i, j - i)));
    if (j < n) j += (text[j] == '\r' && j + 1 < n && text[j + 1] == '\n') ? 2 : 1;
    i = j;
  }
}

// ---- TList ----------------------------------------------------------------

size_t TList::Checked(int i) const {
  if (i < 0 || i >= Count()) IndexError(i);
  return static_cast<size_t>(i);
}

void TList::Insert(int index, TObject* o) {
  if (index < 0 || index > Count()) IndexError(index);
  items_.insert(items_.begin() + index, o);
}

void TList::Delete(int index) { items_.erase(items_.begin() + static_cast<ptrdiff_t>(Checked(index))); }

int TList::Remove(const TObject* o) {
  int i = IndexOf(o);
  if (i >= 0) Delete(i);
  return i;
}

int TList::IndexOf(const TObject* o) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == o) return static_cast<int>(i);
  return -1;
}

void TList::Exchange(int index1, int index2) { std::swap(items_[Checked(index1)], items_[Checked(index2)]); }

// newIndex is checked before Delete, so a bad target throws before the list changes. Example:
// [a,b,c] with Move(0,2) deletes a to get [b,c], then inserts it at 2 to get [b,c,a].
void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  TObject* o = Get(curIndex);
  Checked(newIndex);
  Delete(curIndex);
  Insert(newIndex, o);
}

// ---- Streams --------------------------------------------------------------

void TStream::ReadBuffer(void* buffer, uint32_t count) {
  // A short read counts as an error, not as a partial result.
  if (Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, uint32_t count) {
  if (Write(buffer, count) != count) throw EStreamError("Stream write error");
}

// A count of 0 means the whole source from its start; any other count copies from the source's
// current position. The copy goes in chunks of 4096: 10000 bytes go as 4096, 4096 and 1808.
uint32_t TStream::CopyFrom(TStream& source, uint32_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  uint8_t buf[4096];
  uint32_t done = 0;
  while (done < count) {
    uint32_t n = std::min<uint32_t>(count - done, sizeof buf);
    source.ReadBuffer(buf, n);
    WriteBuffer(buf, n);
    done += n;
  }
  return done;
}

// A position at or past the end reads 0 bytes.
uint32_t TMemoryStream::Read(void* buffer, uint32_t count) {
  if (position_ >= data_.size()) return 0;
  uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(data_.size()) - position_);
  if (n) std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return n;
}

// Writing past the end fills the gap with zeros. A write that would end beyond the 32-bit range
// returns 0, which WriteBuffer turns into an error.
uint32_t TMemoryStream::Write(const void* buffer, uint32_t count) {
  if (count == 0) return 0;
  uint64_t end = static_cast<uint64_t>(position_) + count;
  if (end > UINT32_MAX) return 0;
  if (end > data_.size()) data_.resize(static_cast<size_t>(end), 0);
  std::memcpy(data_.data() + position_, buffer, count);
  position_ = static_cast<uint32_t>(end);
  return count;
}

// Seeking past the end is allowed; only a negative result or one beyond 32 bits throws.
uint32_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? position_ : static_cast<int64_t>(data_.size());
  int64_t pos = base + offset;
  if (pos < 0 || pos > UINT32_MAX) throw EStreamError("Stream seek error");
  position_ = static_cast<uint32_t>(pos);
  return position_;
}

// The position is pulled back so it never lies past the new end.
void TMemoryStream::SetSize(uint32_t size) {
  data_.resize(size, 0);
  if (position_ > size) position_ = size;
}

void TMemoryStream::LoadFromBytes(const void* data, uint32_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  data_.assign(p, p + size);
  position_ = 0;
}

// ---- Conversions ----------------------------------------------------------

namespace {
// Only spaces are trimmed. An optional sign may be followed by a $ or 0x prefix for hexadecimal,
// and at least one digit must remain, so "-" and "0x" fail.
bool ParseInt(std::string_view s, int32_t& out) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && s[n - 1] == ' ') --n;
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  bool hex = false;
  if (i < n && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return false;
  uint64_t v = 0;
  for (; i < n; ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // Checking after each digit stops v from overflowing however long the input is.
    if (v > 0xFFFFFFFFull) return false;
  }
  if (hex) {
    // Hexadecimal covers the whole 32 bits, as the runtime reads it.
    uint32_t u = static_cast<uint32_t>(v);
    // "$FFFFFFFF" gives -1 here, where the same value in decimal would be out of range.
    out = static_cast<int32_t>(neg ? 0u - u : u);
    return true;
  }
  // The decimal range is -2147483648 to 2147483647: "-2147483648" is accepted, "2147483648" is
  // refused.
  if (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull) return false;
  out = neg ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
  return true;
}
}  // namespace

int32_t StrToInt(std::string_view s) {
  int32_t v;
  // The message quotes the text as given, with its spaces untrimmed.
  if (!ParseInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return v;
}

int32_t StrToIntDef(std::string_view s, int32_t Default) {
  int32_t v;
  return ParseInt(s, v) ? v : Default;
}

}  // namespace rtl
