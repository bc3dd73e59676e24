// Form resources: a form read from the resource the build compiled from its
// text, events bound by method name, references resolved, named blocks
// handed back byte-exact; the writer's round trip; damaged resources and
// resources that do not fit the classes rejected; the build tool.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "os2test.h"
#include "spcc/FormResource.h"

using namespace spcc;

namespace {

// The order here must match the name list given for Align, because the enumeration is stored by
// position.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A stand-in for a control: a parent component, published properties of
// every kind, inert members, the font block and a block of its own.
class TWidget : public TComponent {
  SPCC_CLASS(TWidget, TComponent)

 public:
  // These defaults match the Default values in the property table below. A freshly created widget
  // therefore writes none of them.
  void SetupComponent() override {
    inherited::SetupComponent();
    SetName("Widget");
    Enabled = true;
    // Set elements take bits in the order of the Anchors name list: akLeft, akBottom, akTop,
    // akRight. So 1 | 4 is akLeft and akTop, and 1 | 2 is akLeft and akBottom.
    Anchors = 1 | 4;  // akLeft, akTop
    Items.Clear();
  }
  // The parent is kept apart from the owner. Nested objects set it while the form stays the owner
  // of all of them.
  TComponent* GetParentComponent() const override { return parent_; }
  void SetParentComponent(TComponent* Value) override { parent_ = Value; }

  // Named blocks are split by name. The font block is decoded, "rnWidget" is kept byte for byte,
  // and any other name goes to the base class.
  void ReadSCUResource(const ShortString& ResName, const void* Data, uint32_t DataLen) override {
    if (ResName == rnFont) {
      Font = DecodeFontBlock(Data, DataLen);
      HasFont = true;
    } else if (ResName == "rnWidget") {
      const uint8_t* p = static_cast<const uint8_t*>(Data);
      Block.assign(p, p + DataLen);
    } else {
      inherited::ReadSCUResource(ResName, Data, DataLen);
    }
  }
  // The base class's blocks are written first. The font follows only if one was read, and the
  // widget's own block only if it is not empty. A false from the stream stops the write and is
  // passed on.
  bool WriteSCUResource(TResourceStream& Stream) override {
    if (!inherited::WriteSCUResource(Stream)) return false;
    if (HasFont) {
      auto f = EncodeFontBlock(Font);
      if (!Stream.NewResourceEntry(rnFont, f.data(), static_cast<uint32_t>(f.size()))) return false;
    }
    if (Block.empty()) return true;
    return Stream.NewResourceEntry("rnWidget", Block.data(), static_cast<uint32_t>(Block.size()));
  }
  void Loaded() override {
    inherited::Loaded();
    // Link is recorded as it stands when Loaded runs. The test can then check that references were
    // resolved before Loaded.
    LoadedSeenLink = Link;
  }

  ShortString Caption;
  int32_t Left = 0;
  int32_t Color = 0;
  bool Enabled = false;
  TAlign Align = alNone;
  uint32_t Anchors = 0;
  TWidget* Link = nullptr;
  TWidget* LoadedSeenLink = nullptr;
  TNotifyEvent OnClick;
  std::vector<uint8_t> Picture;
  TStringList Items;
  TFontBlock Font;
  bool HasFont = false;
  std::vector<uint8_t> Block;

 private:
  TComponent* parent_ = nullptr;
};

// Color is signed, so the constant is cast to keep its bits. The named-value table lets form text
// use the name instead of the number.
constexpr int32_t clDlgWindow = static_cast<int32_t>(0x8000001Au);

// A property equal to its Default is left out when written. The Inert entries are accepted on
// reading and kept as read, without any field behind them.
SPCC_DEFINE_CLASS(TWidget) {
  b.String("Caption", &TWidget::Caption);
  b.Integer("Left", &TWidget::Left).Default(0);
  b.Integer("Color", &TWidget::Color).Default(0).NamedValues({{"clDlgWindow", clDlgWindow}, {"clBlack", 0}});
  b.Boolean("Enabled", &TWidget::Enabled).Default(true);
  b.Enum("Align", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}, &TWidget::Align).Default(0);
  b.Set("Anchors", {"akLeft", "akBottom", "akTop", "akRight"}, &TWidget::Anchors).Default(1 | 4);
  b.Component<TWidget>("Link", &TWidget::Link);
  b.Event("OnClick", &TWidget::OnClick);
  b.Binary("Picture", [](const TWidget& w) { return w.Picture; },
           [](TWidget& w, const std::vector<uint8_t>& v) { w.Picture = v; });
  b.Strings("Items", [](const TWidget& w) { return const_cast<TStringList*>(&w.Items); });
  b.Inert("Hint");
  b.Inert("ShowHint");
  b.Inert("PopupMenu");
}

// The form's published fields are found by component name, and its methods are bound to events by
// name. Resized has an extra parameter, so it cannot be bound to a TNotifyEvent such as OnClick.
class TTestForm : public TComponent {
  SPCC_CLASS(TTestForm, TComponent)

 public:
  void FormCreate(TObject* Sender) { created.push_back(Sender); }
  void OKButtonClick(TObject* Sender) { clicks.push_back(Sender); }
  void Resized(TObject* Sender, int32_t Width) {}

  ShortString Caption;
  int32_t Width = 0;
  TNotifyEvent OnCreate;
  TWidget* OKButton = nullptr;
  TWidget* Target = nullptr;
  TWidget* Widget = nullptr;
  std::vector<TObject*> created, clicks;
};

SPCC_DEFINE_CLASS(TTestForm) {
  b.String("Caption", &TTestForm::Caption);
  b.Integer("Width", &TTestForm::Width);
  b.Event("OnCreate", &TTestForm::OnCreate);
  b.Field("OKButton", &TTestForm::OKButton);
  b.Field("Target", &TTestForm::Target);
  b.Field("Widget", &TTestForm::Widget);
  b.Method("FormCreate", &TTestForm::FormCreate);
  b.Method("OKButtonClick", &TTestForm::OKButtonClick);
  b.Method("Resized", &TTestForm::Resized);
}

class FormResource : public ::testing::Test {
 protected:
  // Only TWidget is registered. A nested object of class TTestForm is therefore rejected as an
  // unregistered class.
  void SetUp() override { RegisterClasses<TWidget>(); }
  const TFormResourceEntry& Entry() {
    const TFormResourceEntry* e = FindFormResource("TestForm");
    EXPECT_NE(e, nullptr);
    return *e;
  }
  // Bytes copies the compiled resource so tests can compare it with the writer's output or damage
  // it.
  std::vector<uint8_t> Bytes() { return std::vector<uint8_t>(Entry().Data, Entry().Data + Entry().Size); }
};

TEST_F(FormResource, AFormReadFromItsResourceHasItsComponentsPropertiesAndEvents) {
  auto* form = Create<TTestForm>(nullptr);
  // The resource is looked up by name without regard to case: "testform" finds the "TestForm"
  // resource.
  ASSERT_TRUE(ReadFormResource(*form, "testform"));
  EXPECT_EQ(form->Name(), "TestForm");
  EXPECT_EQ(form->Caption, "Test\r\nform 'one'");
  EXPECT_EQ(form->Width, 372);
  ASSERT_EQ(form->ComponentCount(), 4);

  TWidget* ok = form->OKButton;
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->Owner(), form);
  EXPECT_EQ(ok->GetParentComponent(), form);
  EXPECT_EQ(ok->Caption, "~OK");
  EXPECT_EQ(ok->Left, 10);
  EXPECT_EQ(ok->Color, clDlgWindow);
  EXPECT_FALSE(ok->Enabled);
  EXPECT_EQ(ok->Align, alBottom);
  // In the Anchors bit order, 1 | 2 stands for akLeft and akBottom.
  EXPECT_EQ(ok->Anchors, 1u | 2u);
  EXPECT_EQ(ok->Picture.size(), 56u);
  ASSERT_EQ(ok->Items.Count(), 2);
  EXPECT_EQ(ok->Items[1], "it's");
  EXPECT_EQ(ok->Font, (TFontBlock{"Helv.BOLD", 9, faBold}));
  // Inert members are accepted and kept, nothing more.
  ASSERT_NE(ok->InertValue("hint"), nullptr);
  EXPECT_EQ(ok->InertValue("Hint")->Str, "kept as read");
  EXPECT_EQ(ok->InertValue("ShowHint")->Kind, TValueKind::True);

  // Nesting gives the parent; the owner is always the form.
  auto* inner = dynamic_cast<TWidget*>(form->FindComponent("Inner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Owner(), form);
  EXPECT_EQ(inner->GetParentComponent(), ok);
  EXPECT_EQ(inner->Left, -3);
  // Both widgets hold the same stored block: one copy in the resource is handed to both.
  EXPECT_EQ(inner->Block, ok->Block);  // one stored copy, handed to both

  // An object without a name keeps its class's default name, and the
  // form's field of that name finds it.
  ASSERT_NE(form->Widget, nullptr);
  EXPECT_EQ(form->Widget->Name(), "Widget");
  EXPECT_FALSE(form->Widget->NameStored());

  // References: resolved after every component exists (Target comes after
  // OKButton), before Loaded runs.
  EXPECT_EQ(ok->Link, form->Target);
  EXPECT_EQ(ok->LoadedSeenLink, form->Target);
  EXPECT_EQ(form->Widget->Link, ok);
  // Both loading flags are cleared once reading ends.
  EXPECT_EQ(form->ComponentState() & (csLoading | csReading), 0u);

  // Events call the form's methods they were bound to by name.
  form->OnCreate(form);
  ok->OnClick(ok);
  form->Widget->OnClick(form->Widget);
  EXPECT_EQ(form->created, (std::vector<TObject*>{form}));
  EXPECT_EQ(form->clicks, (std::vector<TObject*>{ok, form->Widget}));
  EXPECT_EQ(ok->OnClick.MethodName(), "OKButtonClick");
  EXPECT_FALSE(form->Target->OnClick.Assigned());
  form->Free();
}

TEST_F(FormResource, TheWriterWritesTheSameResourceBackByteExact) {
  auto* form = Create<TTestForm>(nullptr);
  ASSERT_TRUE(ReadFormResource(*form, "TestForm"));
  // The tree built from the live form prints the same text as the tree parsed from the compiled
  // resource. The written bytes then match the resource exactly.
  EXPECT_EQ(PrintFormText(ComponentToFormNode(*form)), PrintFormText(ParseFormResource(Entry().Data, Entry().Size)));
  EXPECT_EQ(WriteComponentResource(*form), Bytes());
  // The blocks a component wrote come back to it byte-exact when a new form
  // reads what the writer wrote.
  auto written = WriteComponentResource(*form);
  auto* again = Create<TTestForm>(nullptr);
  ReadComponentResource(*again, written.data(), written.size());
  // The widget's own block comes back exactly as written: five bytes.
  EXPECT_EQ(again->OKButton->Block, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(again->OKButton->Font, form->OKButton->Font);
  // A changed value is written; one set back to its default is not.
  again->OKButton->Left = 0;
  again->OKButton->Color = 0;
  TFormNode node = ComponentToFormNode(*again);
  for (const auto& p : node.Children[0].Properties) {
    EXPECT_NE(p.Name, "Left");
    EXPECT_NE(p.Name, "Color");
  }
  again->Free();
  form->Free();
}

// Three checks tie the formats together: binary printed as text equals the source file, that text
// serialized equals the binary, and printing then parsing returns the same tree.
TEST_F(FormResource, TextAndBinaryFormsRoundTripExactly) {
  std::ifstream in(SPCC_TEST_FORM_TEXT);
  std::stringstream text;
  text << in.rdbuf();
  TFormNode fromBinary = ParseFormResource(Entry().Data, Entry().Size);
  EXPECT_EQ(PrintFormText(fromBinary), text.str());
  EXPECT_EQ(SerializeFormResource(ParseFormText(text.str())), Bytes());
  EXPECT_EQ(ParseFormText(PrintFormText(fromBinary)), fromBinary);
}

TEST_F(FormResource, EveryCutOrDamagedResourceIsAnErrorNotARead) {
  std::vector<uint8_t> good = Bytes();
  // Every prefix: the exact-sized copy lets the address sanitizer see any
  // read past the end.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_THROW(ParseFormResource(cut.data(), cut.size()), EResourceError) << n;
  }
  // One trailing byte is also an error, so the parser must consume the resource exactly.
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_THROW(ParseFormResource(longer.data(), longer.size()), EResourceError);

  // Every single byte changed: either still a well-formed resource or an
  // error, never a crash or a read outside.
  int rejected = 0;
  // Each byte is flipped in turn. Parsing either succeeds or throws EResourceError, and at least
  // one of the flips must be rejected.
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> bad = good;
    bad[i] ^= 0xFF;
    try {
      ParseFormResource(bad.data(), bad.size());
    } catch (const EResourceError&) {
      ++rejected;
    }
  }
  EXPECT_GT(rejected, 0);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // obj appends a tail to a fixed prefix. The minimal case below shows that this prefix, with the
  // right tail, parses to a root of class "T".
  auto obj = [](const std::vector<uint8_t>& tail) {
    std::vector<uint8_t> v = {'S', 'C', 'U', 'F', 1, 0, 0, 0, 0, 0, 'O', 1, 'T', 0};
    for (uint8_t b : tail) v.push_back(b);
    return v;
  };
  const Case cases[] = {
      {"magic", {'S', 'C', 'U', 'X', 1, 0, 0, 0, 0, 0}},
      {"version", {'S', 'C', 'U', 'F', 2, 0, 0, 0, 0, 0}},
      {"huge block count", {'S', 'C', 'U', 'F', 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"huge block length", {'S', 'C', 'U', 'F', 1, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"block index", obj({0, 0, 1, 0, 2, 'r', 'n', 0, 0, 0, 0, 0, 0})},
      {"value kind", obj({1, 0, 1, 'X', 99, 0, 0, 0, 0})},
      {"string length", obj({1, 0, 1, 'X', 2, 0xFF, 0xFF, 0, 0, 'a', 0, 0, 0, 0})},
      {"name not an identifier", obj({1, 0, 2, '1', 'X', 1, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"keyword as value", obj({1, 0, 1, 'X', 5, 3, 'e', 'n', 'd', 0, 0, 0, 0})},
      {"child marker", obj({0, 0, 0, 0, 1, 0, 'X'})},
      {"child count", obj({0, 0, 0, 0, 2, 0, 'O', 1, 'T', 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const auto& c : cases)
    EXPECT_THROW(ParseFormResource(c.bytes.data(), c.bytes.size()), EResourceError) << c.what;
  // The smallest resource is fine.
  auto minimal = obj({0, 0, 0, 0, 0, 0});
  EXPECT_EQ(ParseFormResource(minimal.data(), minimal.size()).ClassName, "T");

  // Nesting beyond any form's depth is refused before the stack suffers.
  std::vector<uint8_t> deep = {'S', 'C', 'U', 'F', 1, 0, 0, 0, 0, 0};
  const uint8_t level[] = {'O', 1, 'T', 0, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 100; ++i)
    for (uint8_t b : level) deep.push_back(b);
  EXPECT_THROW(ParseFormResource(deep.data(), deep.size()), EResourceError);

  // A damaged resource read into a form leaves it without new components.
  auto* form = Create<TTestForm>(nullptr);
  std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  // A resource missing its last byte fails before any component is added to the form.
  EXPECT_THROW(ReadComponentResource(*form, cut.data(), cut.size()), EResourceError);
  EXPECT_EQ(form->ComponentCount(), 0);
  form->Free();
}

TEST_F(FormResource, ResourcesThatDoNotFitTheClassesAreRejected) {
  struct Case {
    const char* what;
    const char* body;
  };
  // Each body is read inside a TTestForm named F. "Link = F" therefore names the form, which is
  // not a TWidget. Width belongs to the form, not to TWidget, and an enumeration accepts only its
  // value names, not numbers.
  const Case cases[] = {
      {"unknown class", "object X: TNoSuchClass\nend\n"},
      {"unregistered class", "object X: TTestForm\nend\n"},
      {"unknown property", "object X: TWidget\nWidth = 1\nend\n"},
      {"string for integer", "object X: TWidget\nLeft = 'a'\nend\n"},
      {"unnamed integer value", "object X: TWidget\nColor = clNoSuch\nend\n"},
      {"unknown enumeration value", "object X: TWidget\nAlign = alMiddle\nend\n"},
      {"number for enumeration", "object X: TWidget\nAlign = 1\nend\n"},
      {"unknown set element", "object X: TWidget\nAnchors = [akLeft, akMiddle]\nend\n"},
      {"unknown reference", "object X: TWidget\nLink = Nobody\nend\n"},
      {"reference of another class", "object X: TWidget\nLink = F\nend\n"},
      {"unknown method", "object X: TWidget\nOnClick = NoSuchMethod\nend\n"},
      {"method of another signature", "object X: TWidget\nOnClick = Resized\nend\n"},
      {"string list as string", "object X: TWidget\nItems = 'a'\nend\n"},
      {"damaged font block", "object X: TWidget\nresource rnFont = { 0900 }\nend\n"},
  };
  for (const auto& c : cases) {
    std::string text = std::string("object F: TTestForm\n") + c.body + "end\n";
    auto* form = Create<TTestForm>(nullptr);
    EXPECT_THROW(ReadComponentResource(*form, ParseFormText(text)), EResourceError) << c.what;
    form->Free();
  }
  // A resource of another root class.
  auto* w = Create<TWidget>(nullptr);
  // A TWidget cannot read a resource whose root is a TTestForm.
  EXPECT_THROW(ReadComponentResource(*w, ParseFormText("object F: TTestForm\nend\n")), EResourceError);
  w->Free();
}

TEST(FormText, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"object A: TA\n  X = \nend\n", 3},
      {"object A: TA\n  X = 'open\nend\n", 2},
      {"object A: TA\n  X = { 0 }\nend\n", 2},
      {"object A: TA\n  X = 99999999999\nend\n", 2},
      {"object A: TA\n  object B: TB\n  end\n  X = 1\nend\n", 4},
      {"object A: TA\n  X = #300\nend\n", 2},
      {"object A: TA\nend\nend\n", 3},
      {"object A: TA\n  end = 1\nend\n", 2},
      {"object A: TA\n", 2},
  };
  for (const auto& c : cases) {
    try {
      ParseFormText(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EFormTextError& e) {
      EXPECT_EQ(e.Line, c.line) << c.text << " -> " << e.Message();
    }
  }
  // Comments, case of keywords and $ numbers are accepted.
  TFormNode n = ParseFormText("// a form\nOBJECT A: TA // the root\n  X = $10\n  Y = true\nEnd\n");
  ASSERT_EQ(n.Properties.size(), 2u);
  EXPECT_EQ(n.Properties[0].Value, TValue::Integer(16));
  EXPECT_EQ(n.Properties[1].Value, TValue::Boolean(true));
}

TEST(FormTool, CompilesDecompilesAndReportsTheLineOfAMistake) {
  os2test::TempRoot root;
  std::string dir = root.dir();
  std::string bin = dir + "/form.bin", txt = dir + "/form.txt", bad = dir + "/bad.txt";
  pid_t p = os2test::spawn({SPCCFORM_PATH, "compile", SPCC_TEST_FORM_TEXT, bin});
  ASSERT_EQ(os2test::waitExit(p), 0);
  const TFormResourceEntry* e = FindFormResource("TestForm");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(os2test::readFile(bin), std::string(reinterpret_cast<const char*>(e->Data), e->Size));
  p = os2test::spawn({SPCCFORM_PATH, "decompile", bin, txt});
  ASSERT_EQ(os2test::waitExit(p), 0);
  EXPECT_EQ(os2test::readFile(txt), os2test::readFile(SPCC_TEST_FORM_TEXT));

  // A malformed set makes compile exit with 1 and leaves no output file behind.
  os2test::writeFile(bad, "object A: TA\n  X = [a,\nend\n");
  p = os2test::spawn({SPCCFORM_PATH, "compile", bad, dir + "/bad.bin"});
  EXPECT_EQ(os2test::waitExit(p), 1);
  EXPECT_FALSE(os2test::fileExists(dir + "/bad.bin"));
}

TEST(FontBlock, EncodeDecodeAndLengthChecks) {
  TFontBlock f{"WarpSans", 9, faBold | faItalic};
  auto b = EncodeFontBlock(f);
  // The encoded block's length is checked exactly: one byte short, eight bytes, or no data at all
  // are all rejected.
  EXPECT_EQ(b.size(), 9u + 8u);
  EXPECT_EQ(DecodeFontBlock(b.data(), static_cast<uint32_t>(b.size())), f);
  EXPECT_THROW(DecodeFontBlock(b.data(), static_cast<uint32_t>(b.size() - 1)), EResourceError);
  EXPECT_THROW(DecodeFontBlock(b.data(), 8), EResourceError);
  EXPECT_THROW(DecodeFontBlock(nullptr, 0), EResourceError);
}

TEST(BlockReader, ARecordBlockRoundTripsAndAShortBlockIsAnError) {
  // A record of the header sections' kind: a 255-character text makes it
  // 23 + 255 bytes.
  TBlockWriter w;
  w.WriteLong(1);
  // The 300-character text is cut to 255 characters on write. That makes the record 23 + 255 = 278
  // bytes after the 4-byte long.
  w.WriteShortString(std::string(300, 't'));
  for (int32_t v : {1, 100, 0, 10000}) w.WriteInt(v);
  w.WriteBool(true);
  w.WriteBool(false);
  w.WriteInt(2);
  EXPECT_EQ(w.Bytes().size(), 4u + 278u);

  TBlockReader r(w.Bytes().data(), static_cast<uint32_t>(w.Bytes().size()));
  EXPECT_EQ(r.ReadLong(), 1u);
  EXPECT_EQ(r.ReadShortString(), std::string(255, 't'));
  EXPECT_EQ(r.ReadInt(), 1);
  EXPECT_EQ(r.ReadInt(), 100);
  EXPECT_EQ(r.ReadInt(), 0);
  EXPECT_EQ(r.ReadInt(), 10000);
  EXPECT_TRUE(r.ReadBool());
  EXPECT_FALSE(r.ReadBool());
  EXPECT_EQ(r.ReadInt(), 2);
  EXPECT_TRUE(r.AtEnd());
  // Reading past the end throws rather than returning a value.
  EXPECT_THROW(r.ReadByte(), EResourceError);

  // A count that promises more than the block holds.
  std::vector<uint8_t> cut(w.Bytes().begin(), w.Bytes().begin() + 100);
  TBlockReader s(cut.data(), static_cast<uint32_t>(cut.size()));
  s.ReadLong();
  EXPECT_THROW(s.ReadShortString(), EResourceError);
  // Null data with a nonzero length is rejected on the first read.
  TBlockReader none(nullptr, 10);
  EXPECT_THROW(none.ReadByte(), EResourceError);
}

}  // namespace
