// Form resources: the tree of objects a form is made of, its binary form
// (what programs carry), its readable text form (what a form's designer and
// the build tool work with), and reading it into components and writing
// components back.
#ifndef SPCC_FORMRESOURCE_H
#define SPCC_FORMRESOURCE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os2bytes.h"
#include "spcc/Classes.h"

namespace spcc {

struct TFormProperty {
  std::string Name;
  TValue Value;
  bool operator==(const TFormProperty&) const = default;
};

struct TFormBlock {
  std::string Name;
  std::vector<uint8_t> Data;
  bool operator==(const TFormBlock&) const = default;
};

// One object: its class, its name (empty: the class's default name), its
// properties in order, its named blocks, the objects it contains.
struct TFormNode {
  std::string ClassName;
  std::string Name;
  std::vector<TFormProperty> Properties;
  std::vector<TFormBlock> Blocks;
  std::vector<TFormNode> Children;
  bool operator==(const TFormNode&) const = default;
};

// Binary form. Parsing checks every length, count, kind and index against
// the bytes given and raises EResourceError for anything damaged; it never
// reads outside them.
TFormNode ParseFormResource(const void* data, size_t size);
std::vector<uint8_t> SerializeFormResource(const TFormNode& root);

// Text form:
//   object MainForm: TMainForm        (or "object TClass" without a name)
//     Caption = 'Pellora'#13#10'Installation'
//     Width = 372
//     Visible = True
//     Align = alTop                   (enumeration value, component or method name)
//     BorderIcons = [biSystemMenu, biMinimize]
//     Picture = {
//       424D...                       (bytes in hexadecimal)
//     }
//     Items = (
//       '~Complete Install'
//     )
//     resource rnFont = {
//       ...
//     }
//     object OKButton: TButton
//     end
//   end
// Properties come first, then blocks, then contained objects; "//" starts a
// comment. A mistake raises EFormTextError with its line.
class EFormTextError : public EResourceError {
 public:
  EFormTextError(const std::string& message, int line)
      : EResourceError("Line " + std::to_string(line) + ": " + message), Line(line) {}
  int Line;
};
TFormNode ParseFormText(std::string_view text);
// Writes the canonical text: ParseFormText of it gives the same tree, and
// for canonical text PrintFormText(ParseFormText(t)) == t.
std::string PrintFormText(const TFormNode& root);

// Reads a form resource into Root: the root object's class must be Root's
// class; contained objects are created by class name (registered classes)
// with Root as owner, named, put into Root's published field of that name,
// given their container (SetParentComponent), their properties through
// their class's property table and their named blocks (ReadSCUResource);
// then component references are resolved by name, events bound to Root's
// published methods by name, and Loaded runs for every component read.
// A damaged resource or one that does not fit the classes raises
// EResourceError; what was created until then stays owned by Root.
void ReadComponentResource(TComponent& Root, const void* data, size_t size);
void ReadComponentResource(TComponent& Root, const TFormNode& node);
// The tree of Root and the components it owns, nested by their parent
// component: properties that differ from their defaults, events by method
// name, references by component name, named blocks from WriteSCUResource.
TFormNode ComponentToFormNode(TComponent& Root);
std::vector<uint8_t> WriteComponentResource(TComponent& Root);

// The program's list of form resources, by name.
struct TFormResourceEntry {
  std::string Name;
  const uint8_t* Data;
  size_t Size;
};
void RegisterFormResource(const std::string& name, const void* data, size_t size);
const TFormResourceEntry* FindFormResource(std::string_view name);
// Reads the resource of that name into Root; false when there is none.
bool ReadFormResource(TComponent& Root, std::string_view name);
// A generated resource source registers itself with one of these.
struct TFormResourceRegistrar {
  TFormResourceRegistrar(const char* name, const void* data, size_t size) {
    RegisterFormResource(name, data, size);
  }
};

// Reading a named block's bytes as a class wrote them: every read is
// checked against the block and a short block raises EResourceError, so a
// class's ReadSCUResource never reads outside what it was handed.
// Integers are little-endian.
class TBlockReader {
 public:
  TBlockReader(const void* data, uint32_t size) : c_(data, size) {}
  uint8_t ReadByte();
  uint32_t ReadLong();
  int32_t ReadInt() { return static_cast<int32_t>(ReadLong()); }
  bool ReadBool() { return ReadByte() != 0; }
  // A length byte and that many characters.
  ShortString ReadShortString();
  void ReadBytes(void* out, uint32_t count);
  uint32_t Left() const { return static_cast<uint32_t>(c_.Left()); }
  bool AtEnd() const { return c_.AtEnd(); }

 private:
  const uint8_t* Take(uint32_t count);
  void Check() const;  // raises for the cursor's first error
  os2bytes::Cursor c_;
};

// Writing a named block: the counterpart of TBlockReader.
class TBlockWriter {
 public:
  void WriteByte(uint8_t v) { w_.U8(v); }
  void WriteLong(uint32_t v) { w_.U32(v); }
  void WriteInt(int32_t v) { w_.I32(v); }
  void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
  void WriteShortString(const ShortString& s);
  void WriteBytes(const void* data, uint32_t count) { w_.Write(data, count); }
  const std::vector<uint8_t>& Bytes() const { return w_.Bytes(); }
  // Hands the bytes to the form writer as the block Name.
  bool WriteTo(TResourceStream& Stream, const ShortString& Name) const {
    return Stream.NewResourceEntry(Name, Bytes().data(), static_cast<uint32_t>(Bytes().size()));
  }

 private:
  os2bytes::ByteWriter w_;
};

// The "rnFont" block of a control: point size (32-bit), attributes
// (32-bit, TFontAttribute bits), face name (length byte and characters).
inline constexpr const char* rnFont = "rnFont";
enum TFontAttribute : uint32_t { faBold = 1, faItalic = 2, faUnderscore = 4, faStrikeOut = 8, faOutline = 16 };
struct TFontBlock {
  ShortString FaceName;
  int32_t PointSize = 0;
  uint32_t Attributes = 0;
  bool operator==(const TFontBlock&) const = default;
};
std::vector<uint8_t> EncodeFontBlock(const TFontBlock& font);
// EResourceError for a block of the wrong length.
TFontBlock DecodeFontBlock(const void* data, uint32_t size);

}  // namespace spcc

#endif
