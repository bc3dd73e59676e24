// The binary and the text form of a form resource, and the font block.
//
// Binary layout (little-endian):
//   0  4  "SCUF"          magic
//   4  2  1               version
//   6  4  B               number of distinct block contents
//      B x { u32 length, bytes }
//      the root object
// Object:
//   u8 'O'                marker
//   name8 class           (name8: u8 length, characters; an identifier)
//   name8 component name  (may be empty)
//   u16 property count    each: name8 name, u8 kind, value
//   u16 block count       each: name8 name, u32 index into the contents
//   u16 child count       each: an object
// Values: Integer i32; String u32 length + bytes; False, True nothing;
//   Ident name8; Set u16 count + name8 each; Binary u32 length + bytes;
//   List u16 count + (u32 length + bytes) each.
// The root object ends exactly where the resource ends.
#include <cctype>
#include <cstring>
#include <map>

#include "os2bytes.h"
#include "spcc/FormResource.h"

namespace spcc {

namespace {

constexpr char kMagic[4] = {'S', 'C', 'U', 'F'};
constexpr uint16_t kVersion = 1;
constexpr uint8_t kObjectMarker = 'O';
// Deeper nesting than any form has: a damaged resource must not exhaust the
// stack.
constexpr int kMaxDepth = 64;

// Only ASCII letters and the underscore may start a name. Digits are allowed after the first
// character, so "_x1" passes and "1x" does not.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// The comparison ignores case, so "End" and "OBJECT" count as keywords too. These are the words
// the text parser gives a meaning of its own, so rejecting them as names keeps every name readable
// back from the printed text.
bool IsKeyword(std::string_view s) {
  for (const char* k : {"object", "end", "resource", "true", "false"})
    if (detail::EqualsNoCase(s, k)) return true;
  return false;
}

// An empty string fails. Every character is checked, including the first, which must also pass
// IsIdentStart.
bool IsIdent(std::string_view s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  for (char c : s)
    if (!IsIdentChar(c)) return false;
  return true;
}

// ---- Binary reading ---------------------------------------------------------

// The form's reads on the one cursor: the first error ends the parse with
// the offset where it happened.
class Reader {
 public:
  // Wraps an os2bytes::Cursor. Every read goes through Checked, so a short resource throws instead
  // of handing back a value.
  Reader(const uint8_t* p, size_t n) : c_(p, n) {}
  size_t Left() const { return c_.Left(); }
  bool AtEnd() const { return c_.AtEnd(); }

  const uint8_t* Take(size_t count) { return Checked(c_.Take(count)); }
  uint8_t U8() { return Checked(c_.U8()); }
  uint16_t U16() { return Checked(c_.U16()); }
  uint32_t U32() { return Checked(c_.U32()); }
  // A u32 length, then that many bytes. For example, 03 00 00 00 'a' 'b' 'c' gives "abc".
  std::string Bytes32() {
    uint32_t len = U32();
    return std::string(Checked(c_.Chars(len)));
  }
  // An identifier (or, when allowed, nothing).
  std::string Name8(bool mayBeEmpty = false) {
    uint8_t len = U8();
    std::string s(Checked(c_.Chars(len)));
    // An empty name passes only when mayBeEmpty is set. Any other name must be an identifier and
    // not a keyword. The length byte already limits it to 255 characters.
    if (s.empty() ? !mayBeEmpty : (!IsIdent(s) || IsKeyword(s))) Fail("bad name");
    return s;
  }
  // c_.Fail records the failure on the cursor first. The message then takes its offset from the
  // cursor's recorded error.
  [[noreturn]] void Fail(const char* what) {
    c_.Fail(what);
    throw EResourceError(std::string("Damaged form resource: ") + what + " at offset " +
                         std::to_string(c_.Error().offset));
  }

 private:
  // The cursor read has already run when this checks the cursor's state. A failed read therefore
  // throws "truncated" rather than returning whatever value the cursor produced.
  template <typename T>
  T Checked(T value) {
    if (!c_) Fail("truncated");
    return value;
  }
  os2bytes::Cursor c_;
};

// The kind byte is cast straight to the enum. A value matching no case leaves the switch and fails
// as an unknown kind.
TValue ReadValue(Reader& r) {
  auto kind = static_cast<TValueKind>(r.U8());
  switch (kind) {
    case TValueKind::Integer:
      // The four bytes are reinterpreted as signed, so FF FF FF FF reads as -1.
      return TValue::Integer(static_cast<int32_t>(r.U32()));
    case TValueKind::String:
      return TValue::String(r.Bytes32());
    case TValueKind::False:
      return TValue::Boolean(false);
    case TValueKind::True:
      return TValue::Boolean(true);
    case TValueKind::Ident:
      return TValue::Ident(r.Name8());
    // A u16 count of set items, each a non-empty name8 that must pass the identifier and keyword
    // checks.
    case TValueKind::Set: {
      uint16_t n = r.U16();
      std::vector<std::string> e;
      for (uint16_t i = 0; i < n; ++i) e.push_back(r.Name8());
      return TValue::Set(std::move(e));
    }
    case TValueKind::Binary: {
      uint32_t len = r.U32();
      // The bounds check happens in Take before any bytes are copied into the vector.
      const uint8_t* b = r.Take(len);
      return TValue::Binary(std::vector<uint8_t>(b, b + len));
    }
    case TValueKind::List: {
      uint16_t n = r.U16();
      std::vector<std::string> l;
      for (uint16_t i = 0; i < n; ++i) l.push_back(r.Bytes32());
      return TValue::List(std::move(l));
    }
  }
  r.Fail("unknown value kind");
}

// The root is read at depth 0 and each child one deeper. Depths 0 to 64 are accepted, so the 65th
// nested level below the root fails.
TFormNode ReadObject(Reader& r, const std::vector<std::vector<uint8_t>>& contents, int depth) {
  if (depth > kMaxDepth) r.Fail("objects nested too deeply");
  if (r.U8() != kObjectMarker) r.Fail("object expected");
  TFormNode node;
  node.ClassName = r.Name8();
  node.Name = r.Name8(true);
  uint16_t props = r.U16();
  for (uint16_t i = 0; i < props; ++i) {
    TFormProperty p;
    p.Name = r.Name8();
    p.Value = ReadValue(r);
    node.Properties.push_back(std::move(p));
  }
  uint16_t blocks = r.U16();
  for (uint16_t i = 0; i < blocks; ++i) {
    TFormBlock b;
    b.Name = r.Name8();
    uint32_t index = r.U32();
    // An index at or past the end of the contents table is damage. A valid index copies that
    // content into the node, so a block shared by several objects becomes separate copies in the
    // tree.
    if (index >= contents.size()) r.Fail("block index out of range");
    b.Data = contents[index];
    node.Blocks.push_back(std::move(b));
  }
  uint16_t children = r.U16();
  for (uint16_t i = 0; i < children; ++i) node.Children.push_back(ReadObject(r, contents, depth + 1));
  return node;
}

// ---- Binary writing -----------------------------------------------------------

class Writer {
 public:
  // U16 and U32 take wider arguments and range-check them. An oversized count throws instead of
  // being silently cut down.
  os2bytes::ByteWriter out;
  void U8(uint8_t v) { out.U8(v); }
  // Taking size_t lets the check see the real count. For example, 70000 properties throw rather
  // than being written as 4464.
  void U16(size_t v) {
    if (v > 0xFFFF) throw EResourceError("Form resource: too many entries");
    out.U16(static_cast<uint16_t>(v));
  }
  void U32(uint64_t v) {
    if (v > 0xFFFFFFFFull) throw EResourceError("Form resource: data too long");
    out.U32(static_cast<uint32_t>(v));
  }
  void Raw(const void* p, size_t n) { out.Write(p, n); }
  void Bytes32(const std::string& s) {
    U32(s.size());
    Raw(s.data(), s.size());
  }
  void Name8(const std::string& s, bool mayBeEmpty = false) {
    // Mirrors Reader::Name8, adding the 255-character limit because the length has to fit in one
    // byte.
    if (s.empty() ? !mayBeEmpty : (!IsIdent(s) || IsKeyword(s) || s.size() > 255))
      throw EResourceError("Form resource: bad name '" + s + "'");
    U8(static_cast<uint8_t>(s.size()));
    Raw(s.data(), s.size());
  }
};

// The kind is written as the enum's numeric value, which ReadValue casts back. The two must agree
// on every value.
void WriteValue(Writer& w, const TValue& v) {
  w.U8(static_cast<uint8_t>(v.Kind));
  switch (v.Kind) {
    case TValueKind::Integer:
      // The signed value's bits are kept, so -1 is written as FF FF FF FF.
      w.U32(static_cast<uint32_t>(v.Int));
      break;
    case TValueKind::String:
      w.Bytes32(v.Str);
      break;
    case TValueKind::False:
    case TValueKind::True:
      break;
    case TValueKind::Ident:
      w.Name8(v.Str);
      break;
    case TValueKind::Set:
      w.U16(v.Items.size());
      // Set items go through Name8, so each must be an identifier. List items, by contrast, may
      // hold any bytes.
      for (const auto& e : v.Items) w.Name8(e);
      break;
    case TValueKind::Binary:
      w.U32(v.Bytes.size());
      w.Raw(v.Bytes.data(), v.Bytes.size());
      break;
    case TValueKind::List:
      w.U16(v.Items.size());
      for (const auto& s : v.Items) w.Bytes32(s);
      break;
    default:
      throw EResourceError("Form resource: unknown value kind");
  }
}

// Walks the tree node first, then children, giving each distinct block content the next index the
// first time it is seen. For example, blocks A, B, A get contents [A, B] and indices 0, 1, 0. An
// empty block is a content like any other.
void CollectContents(const TFormNode& node, std::vector<std::vector<uint8_t>>& contents,
                     std::map<std::vector<uint8_t>, uint32_t>& index) {
  for (const auto& b : node.Blocks)
    if (index.emplace(b.Data, static_cast<uint32_t>(contents.size())).second) contents.push_back(b.Data);
  for (const auto& c : node.Children) CollectContents(c, contents, index);
}

// Needs the index built by CollectContents for the same tree. index.at throws std::out_of_range
// for data it does not hold.
void WriteObject(Writer& w, const TFormNode& node, const std::map<std::vector<uint8_t>, uint32_t>& index) {
  w.U8(kObjectMarker);
  w.Name8(node.ClassName);
  w.Name8(node.Name, true);
  w.U16(node.Properties.size());
  for (const auto& p : node.Properties) {
    w.Name8(p.Name);
    WriteValue(w, p.Value);
  }
  w.U16(node.Blocks.size());
  for (const auto& b : node.Blocks) {
    w.Name8(b.Name);
    w.U32(index.at(b.Data));
  }
  w.U16(node.Children.size());
  for (const auto& c : node.Children) WriteObject(w, c, index);
}

}  // namespace

TFormNode ParseFormResource(const void* data, size_t size) {
  // Null data with size 0 is let through. It then fails as truncated when the magic is taken.
  if (!data && size) throw EResourceError("Damaged form resource: no data");
  Reader r(static_cast<const uint8_t*>(data), size);
  if (std::memcmp(r.Take(4), kMagic, 4) != 0) r.Fail("not a form resource");
  // Only version 1 is accepted.
  if (r.U16() != kVersion) r.Fail("unknown version");
  uint32_t count = r.U32();
  // Each content takes at least its length word: a count beyond that is
  // damage, caught before anything is reserved for it.
  if (count > r.Left() / 4) r.Fail("block count out of range");
  std::vector<std::vector<uint8_t>> contents;
  contents.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t len = r.U32();
    const uint8_t* b = r.Take(len);
    contents.emplace_back(b, b + len);
  }
  // The root is read after the contents table because its block indices refer into that table.
  TFormNode root = ReadObject(r, contents, 0);
  // The root must end exactly at the end of the resource; trailing bytes are damage.
  if (!r.AtEnd()) r.Fail("data after the root object");
  return root;
}

std::vector<uint8_t> SerializeFormResource(const TFormNode& root) {
  std::vector<std::vector<uint8_t>> contents;
  std::map<std::vector<uint8_t>, uint32_t> index;
  // The table is built first because it is written ahead of the root. Identical blocks anywhere in
  // the tree are stored once.
  CollectContents(root, contents, index);
  Writer w;
  w.Raw(kMagic, 4);
  w.U16(kVersion);
  w.U32(contents.size());
  for (const auto& c : contents) {
    w.U32(c.size());
    w.Raw(c.data(), c.size());
  }
  WriteObject(w, root, index);
  return w.out.Release();
}

// ---- Text -----------------------------------------------------------------------

namespace {

// A recursive-descent parser over a string_view. pos_ is the cursor and line_ counts newlines for
// error messages. The text must outlive the parser.
class TextParser {
 public:
  explicit TextParser(std::string_view t) : t_(t) {}

  // Exactly one top-level object is accepted. Only whitespace and // comments may follow its
  // 'end'.
  TFormNode Parse() {
    SkipSpace();
    TFormNode root = ParseObject(0);
    SkipSpace();
    if (pos_ < t_.size()) Fail("text after the last 'end'");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw EFormTextError(what, line_); }

  void SkipSpace() {
    while (pos_ < t_.size()) {
      char c = t_[pos_];
      // Newlines are counted here, including the one ending a // comment. The comment loop stops
      // before that newline, and the next pass of this loop counts it.
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < t_.size() && t_[pos_ + 1] == '/') {
        while (pos_ < t_.size() && t_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }
  // Skips space even when the answer is no, so pos_ and line_ may advance.
  bool Peek(char c) {
    SkipSpace();
    return pos_ < t_.size() && t_[pos_] == c;
  }
  void Expect(char c) {
    if (!Peek(c)) Fail(std::string("'") + c + "' expected");
    ++pos_;
  }
  // Reads the longest run of identifier characters without a keyword check. The 255 limit matches
  // the one-byte name length in the binary form.
  std::string Ident() {
    SkipSpace();
    if (pos_ >= t_.size() || !IsIdentStart(t_[pos_])) Fail("name expected");
    size_t start = pos_;
    while (pos_ < t_.size() && IsIdentChar(t_[pos_])) ++pos_;
    std::string s(t_.substr(start, pos_ - start));
    if (s.size() > 255) Fail("name longer than 255 characters");
    return s;
  }
  // Looks ahead without consuming: pos_ and line_ are restored so the words are not counted twice
  // when read again. It returns an empty string when no identifier comes next.
  std::string PeekIdent() {
    size_t p = pos_;
    int l = line_;
    std::string s;
    SkipSpace();
    if (pos_ < t_.size() && IsIdentStart(t_[pos_])) s = Ident();
    pos_ = p;
    line_ = l;
    return s;
  }
  std::string PlainName() {
    std::string s = Ident();
    if (IsKeyword(s)) Fail("'" + s + "' cannot be a name");
    return s;
  }

  // The header is either "object Class" or "object Name: Class". For example, "object Form1:
  // TForm" sets Name to Form1 and ClassName to TForm. Members must come as properties, then
  // resources, then contained objects, the same order PrintObject writes.
  TFormNode ParseObject(int depth) {
    if (depth > kMaxDepth) Fail("objects nested too deeply");
    if (!detail::EqualsNoCase(Ident(), "object")) Fail("'object' expected");
    TFormNode node;
    std::string first = PlainName();
    if (Peek(':')) {
      ++pos_;
      node.Name = first;
      node.ClassName = PlainName();
    } else {
      node.ClassName = first;
    }
    // part only ever moves forward, which is what rejects a member that comes out of order.
    enum { Props, Blocks, Children } part = Props;
    for (;;) {
      SkipSpace();
      std::string word = PeekIdent();
      if (word.empty()) Fail("property, 'resource', 'object' or 'end' expected");
      if (detail::EqualsNoCase(word, "end")) {
        // Consumes the 'end' that PeekIdent only looked at.
        Ident();
        return node;
      }
      if (detail::EqualsNoCase(word, "object")) {
        part = Children;
        node.Children.push_back(ParseObject(depth + 1));
      } else if (detail::EqualsNoCase(word, "resource")) {
        if (part == Children) Fail("resource after a contained object");
        part = Blocks;
        // Consumes the word 'resource' before the block's name.
        Ident();
        TFormBlock b;
        b.Name = PlainName();
        Expect('=');
        b.Data = ParseHex();
        node.Blocks.push_back(std::move(b));
      } else {
        if (part != Props) Fail("property after a resource or contained object");
        TFormProperty p;
        p.Name = PlainName();
        Expect('=');
        p.Value = ParseValue();
        node.Properties.push_back(std::move(p));
      }
    }
  }

  // Dispatches on the first character: a quote or # gives a string, - $ or a digit an integer, [ a
  // set, { binary and ( a list. Anything else is an identifier, where true and false in any case
  // become booleans.
  TValue ParseValue() {
    SkipSpace();
    if (pos_ >= t_.size()) Fail("value expected");
    char c = t_[pos_];
    if (c == '\'' || c == '#') return TValue::String(ParseString());
    if (c == '-' || c == '$' || (c >= '0' && c <= '9')) return TValue::Integer(ParseInt());
    if (c == '[') {
      ++pos_;
      std::vector<std::string> e;
      // "[]" gives an empty set. A trailing comma, as in "[a,]", fails because a name must follow
      // each comma.
      if (!Peek(']')) {
        for (;;) {
          e.push_back(PlainName());
          if (Peek(']')) break;
          Expect(',');
        }
      }
      Expect(']');
      return TValue::Set(std::move(e));
    }
    if (c == '{') return TValue::Binary(ParseHex());
    if (c == '(') {
      ++pos_;
      std::vector<std::string> l;
      // List items are separated only by whitespace; no commas are used.
      while (!Peek(')')) {
        SkipSpace();
        if (pos_ >= t_.size() || (t_[pos_] != '\'' && t_[pos_] != '#')) Fail("string or ')' expected");
        l.push_back(ParseString());
      }
      Expect(')');
      return TValue::List(std::move(l));
    }
    std::string id = Ident();
    if (detail::EqualsNoCase(id, "true")) return TValue::Boolean(true);
    if (detail::EqualsNoCase(id, "false")) return TValue::Boolean(false);
    if (IsKeyword(id)) Fail("'" + id + "' cannot be a value");
    return TValue::Ident(id);
  }

  // Collects an optional '-', an optional '$', then a run of hexadecimal digits, even for a
  // decimal number. The whole token goes to rtl::StrToInt, and its EConvertError becomes a form
  // error carrying the line.
  int32_t ParseInt() {
    size_t start = pos_;
    if (t_[pos_] == '-') ++pos_;
    if (pos_ < t_.size() && t_[pos_] == '$') ++pos_;
    while (pos_ < t_.size() && std::isxdigit(static_cast<unsigned char>(t_[pos_]))) ++pos_;
    std::string_view s = t_.substr(start, pos_ - start);
    try {
      return rtl::StrToInt(s);
    } catch (const rtl::EConvertError&) {
      Fail("'" + std::string(s) + "' is not a 32-bit number");
    }
  }

  // 'text' with '' for a quote, #n for a character by number, adjacent
  // parts joined.
  std::string ParseString() {
    // Adjacent parts are joined with nothing between them. For example, 'a'#13#10'b' gives a, CR,
    // LF, b. No space is skipped inside, so 'a' 'b' stops after 'a'.
    std::string out;
    for (;;) {
      if (pos_ >= t_.size()) break;
      char c = t_[pos_];
      if (c == '\'') {
        ++pos_;
        for (;;) {
          // A quoted part may not run past the end of its line.
          if (pos_ >= t_.size() || t_[pos_] == '\n') Fail("unterminated string");
          if (t_[pos_] == '\'') {
            // A doubled quote inside the quotes stands for one quote character.
            if (pos_ + 1 < t_.size() && t_[pos_ + 1] == '\'') {
              out += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          out += t_[pos_++];
        }
      } else if (c == '#') {
        ++pos_;
        int v = 0, digits = 0;
        // At most four decimal digits are read, and the value must stay within 0 to 255. "#0255"
        // is accepted, while "#1000" fails.
        while (pos_ < t_.size() && t_[pos_] >= '0' && t_[pos_] <= '9' && digits < 4) {
          v = v * 10 + (t_[pos_++] - '0');
          ++digits;
        }
        if (digits == 0 || v > 255) Fail("bad character number");
        out += static_cast<char>(v);
      } else {
        break;
      }
    }
    return out;
  }

  // Whitespace and // comments may sit between digits, even across lines. Digits pair up high
  // nibble first, so "{ 0A 1b }" gives 0x0A, 0x1B. Upper and lower case are both accepted.
  std::vector<uint8_t> ParseHex() {
    Expect('{');
    std::vector<uint8_t> out;
    int half = -1;
    for (;;) {
      SkipSpace();
      if (pos_ >= t_.size()) Fail("'}' expected");
      char c = t_[pos_++];
      if (c == '}') break;
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else Fail("hexadecimal digit expected");
      if (half < 0) {
        half = d;
      } else {
        // For example, digits 'A' then '7' give 10 * 16 + 7 = 167, which is 0xA7.
        out.push_back(static_cast<uint8_t>(half * 16 + d));
        half = -1;
      }
    }
    if (half >= 0) Fail("odd number of hexadecimal digits");
    return out;
  }

  std::string_view t_;
  size_t pos_ = 0;
  int line_ = 1;
};

// Printable ASCII from 0x20 to 0x7E goes into quoted runs, with each quote doubled. Every other
// byte becomes #n in decimal. For example, "it's\n" becomes 'it''s'#10. The parts touch with no
// spaces between them, so ParseString joins them back.
std::string QuoteString(const std::string& s) {
  if (s.empty()) return "''";
  std::string out;
  bool open = false;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      if (!open) {
        out += '\'';
        open = true;
      }
      out += ch;
      if (ch == '\'') out += '\'';
    } else {
      if (open) {
        out += '\'';
        open = false;
      }
      out += '#' + std::to_string(c);
    }
  }
  if (open) out += '\'';
  return out;
}

// Writes uppercase digits, 32 bytes (64 digits) per line, each line indented two past indent. The
// closing brace sits at indent, and an empty block prints as {}.
void PrintHex(std::string& out, const std::vector<uint8_t>& b, const std::string& indent) {
  static const char* kDigits = "0123456789ABCDEF";
  if (b.empty()) {
    out += "{}\n";
    return;
  }
  out += "{\n";
  for (size_t i = 0; i < b.size(); i += 32) {
    out += indent + "  ";
    for (size_t j = i; j < b.size() && j < i + 32; ++j) {
      out += kDigits[b[j] >> 4];
      out += kDigits[b[j] & 15];
    }
    out += '\n';
  }
  out += indent + "}\n";
}

// Each case ends its own line. indent matters only for the forms that span lines, Binary and List.
// Booleans print as False and True, which the parser accepts because it ignores case.
void PrintValue(std::string& out, const TValue& v, const std::string& indent) {
  switch (v.Kind) {
    case TValueKind::Integer:
      out += std::to_string(v.Int) + "\n";
      return;
    case TValueKind::String:
      out += QuoteString(v.Str) + "\n";
      return;
    case TValueKind::False:
      out += "False\n";
      return;
    case TValueKind::True:
      out += "True\n";
      return;
    case TValueKind::Ident:
      out += v.Str + "\n";
      return;
    case TValueKind::Set: {
      out += '[';
      // Items are joined with ", ", and an empty set prints as [].
      for (size_t i = 0; i < v.Items.size(); ++i) out += (i ? ", " : "") + v.Items[i];
      out += "]\n";
      return;
    }
    case TValueKind::Binary:
      PrintHex(out, v.Bytes, indent);
      return;
    case TValueKind::List:
      if (v.Items.empty()) {
        out += "()\n";
        return;
      }
      out += "(\n";
      for (const auto& s : v.Items) out += indent + "  " + QuoteString(s) + "\n";
      out += indent + ")\n";
      return;
  }
}

// Each level indents two more spaces than its parent. An empty Name prints only the class,
// matching the parser's optional "Name:" header. Properties, resources and children follow in the
// order the parser demands.
void PrintObject(std::string& out, const TFormNode& node, const std::string& indent) {
  out += indent + "object " + (node.Name.empty() ? node.ClassName : node.Name + ": " + node.ClassName) + "\n";
  std::string inner = indent + "  ";
  for (const auto& p : node.Properties) {
    out += inner + p.Name + " = ";
    PrintValue(out, p.Value, inner);
  }
  for (const auto& b : node.Blocks) {
    out += inner + "resource " + b.Name + " = ";
    PrintHex(out, b.Data, inner);
  }
  for (const auto& c : node.Children) PrintObject(out, c, inner);
  out += indent + "end\n";
}

}  // namespace

TFormNode ParseFormText(std::string_view text) { return TextParser(text).Parse(); }

// The root gets no indent, and the text always ends with the root's "end" line.
std::string PrintFormText(const TFormNode& root) {
  std::string out;
  PrintObject(out, root, "");
  return out;
}

// ---- The font block ---------------------------------------------------------------

void TBlockReader::Check() const {
  // Returns quietly while the cursor is good. Otherwise it reports the bytes wanted and what was
  // left, computed as size minus offset.
  if (c_) return;
  const os2bytes::RangeError& e = c_.Error();
  throw EResourceError("Damaged block: " + std::to_string(e.wanted) + " bytes wanted, " +
                       std::to_string(e.size - e.offset) + " left");
}

const uint8_t* TBlockReader::Take(uint32_t count) {
  // The read runs before the check. On failure Check throws, so the pointer is never returned.
  const uint8_t* at = c_.Take(count);
  Check();
  return at;
}

uint8_t TBlockReader::ReadByte() {
  uint8_t v = c_.U8();
  Check();
  return v;
}

uint32_t TBlockReader::ReadLong() {
  uint32_t v = c_.U32();
  Check();
  return v;
}

// A u8 length followed by that many characters.
ShortString TBlockReader::ReadShortString() {
  uint8_t len = ReadByte();
  const uint8_t* b = Take(len);
  return ShortString(std::string_view(reinterpret_cast<const char*>(b), len));
}

void TBlockReader::ReadBytes(void* out, uint32_t count) {
  const uint8_t* b = Take(count);
  // The copy is skipped for a count of zero.
  if (count) std::memcpy(out, b, count);
}

// Writes a length byte and then the characters, the layout ReadShortString reads back.
void TBlockWriter::WriteShortString(const ShortString& s) {
  WriteByte(static_cast<uint8_t>(s.length()));
  WriteBytes(s.c_str(), static_cast<uint32_t>(s.length()));
}

// Writes the point size, then the attributes, then the face name. DecodeFontBlock reads them back
// in the same order.
std::vector<uint8_t> EncodeFontBlock(const TFontBlock& font) {
  TBlockWriter w;
  w.WriteInt(font.PointSize);
  w.WriteLong(font.Attributes);
  w.WriteShortString(font.FaceName);
  return w.Bytes();
}

TFontBlock DecodeFontBlock(const void* data, uint32_t size) {
  TBlockReader r(data, size);
  TFontBlock f;
  f.PointSize = r.ReadInt();
  f.Attributes = r.ReadLong();
  f.FaceName = r.ReadShortString();
  // A short block throws from the reader's Check. Extra bytes are rejected here, reporting how
  // many remain.
  if (!r.AtEnd()) throw EResourceError("Damaged font block: " + std::to_string(r.Left()) + " bytes too many");
  return f;
}

}  // namespace spcc
