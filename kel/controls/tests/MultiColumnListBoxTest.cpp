// The multi-column list box: defaults and layout, items painted in columns
// under the header (pixels), image columns with masked pictures, the errors
// of image columns, dragging a header edge, the image list's link, the focus,
// the "rnHeaders" block and a form round trip.
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ControlsFixture.h"
#include "MultiColumnListBox.h"
#include "pmwinlayer.h"
#include "spcc/FormResource.h"

using namespace spcc;

namespace {

// kBack prefills every painted bitmap so pixels the item leaves alone stay recognisable, kPaper is
// the control's colour and thus the row background, and kRed and kMagenta make up the pictures,
// magenta being the part expected to show the background through.
constexpr TColor kBack = 0x00FF00, kPaper = 0xFFFFFF, kRed = 0xFF0000, kMagenta = 0xFF00FF;

// Each case gets its own control `m` with colour kPaper and a black list pen, so drawn text is
// found as black pixels on paper; TearDown deletes it.
class MultiColumnListBox : public ControlsTest {
 protected:
  void SetUp() override {
    m = Create<TMultiColumnListBox>(nullptr);
    m->SetColor(kPaper);
    m->SetListPenColor(clBlack);
  }
  void TearDown() override { delete m; }
  // Sections of these widths in place of the defaults.
  void Columns(std::vector<int32_t> widths) {
    // Clearing first drops the two default sections, so only the given widths remain, in order.
    m->HeaderColumns()->Clear();
    for (int32_t w : widths) m->HeaderColumns()->Add()->SetWidth(w);
  }
  // The item painted into a fresh bitmap of the given colour.
  std::unique_ptr<TBitmap> Paint(const std::string& item, TOwnerDrawState state = 0, int32_t w = 220,
                                 int32_t h = 20) {
    // The control's items become this single item, so item 0 is always the one painted and each
    // call replaces what an earlier call set.
    TStringList l;
    l.Add(item);
    m->SetItems(&l);
    auto b = std::make_unique<TBitmap>(w, h);
    // The kBack prefill is what lets the background checks tell the kept left column and top row
    // from the filled rectangle.
    b->Canvas()->FillRect(Rect(0, 0, w, h), kBack);
    m->PaintItem(b->Canvas(), 0, Rect(0, 0, w, h), state);
    return b;
  }
  TMultiColumnListBox* m = nullptr;
};

// The x of every column of the bitmap that holds a pixel of the colour.
std::vector<int32_t> InkColumns(TBitmap& b, TColor ink) {
  // Each x is pushed at most once: the break stops the scan of that column at its first pixel of
  // the ink.
  std::vector<int32_t> xs;
  for (int32_t x = 0; x < b.Width(); ++x)
    for (int32_t y = 0; y < b.Height(); ++y)
      if (b.Canvas()->Pixels(x, y) == ink) {
        xs.push_back(x);
        break;
      }
  return xs;
}
// The range is half-open: from 59 to 61 looks at x 59 and 60 only.
bool InkIn(const std::vector<int32_t>& xs, int32_t from, int32_t to) {
  return std::any_of(xs.begin(), xs.end(), [&](int32_t x) { return x >= from && x < to; });
}

TEST_F(MultiColumnListBox, StartsWithAHeaderOfTwoColumnsOverAnOwnerDrawnList) {
  EXPECT_EQ(std::make_tuple(m->Width(), m->Height(), m->Name().str(), m->TabStop(), m->ImageList()),
            std::make_tuple(100, 100, std::string("MultiColumnListBox"), false, nullptr));
  // A second control, untouched by SetUp's colour and pen calls, shows the untouched defaults of
  // the control, its header and its list.
  TMultiColumnListBox* fresh = Create<TMultiColumnListBox>(nullptr);
  EXPECT_TRUE(fresh->ParentColor());
  TCustomHeaderControl* h = fresh->Header();
  EXPECT_EQ(std::make_tuple(h->Height(), h->BevelWidth(), h->TabStop(), h->ParentMouse(), h->Align()),
            std::make_tuple(22, 1, false, true, alTop));
  ASSERT_EQ(fresh->HeaderColumns()->Count(), 2);
  TCustomHeaderSection* c1 = fresh->HeaderColumns()->Items(0);
  TCustomHeaderSection* c2 = fresh->HeaderColumns()->Items(1);
  EXPECT_EQ(std::make_tuple(c1->Text().str(), c1->AllowClick(), c1->Width()), std::make_tuple(std::string("Column 1"), false, 100));
  EXPECT_EQ(std::make_tuple(c2->Text().str(), c2->AllowClick(), c2->Width()), std::make_tuple(std::string("Column 2"), true, 100));
  TListBox* l = fresh->ListBox();
  EXPECT_EQ(std::make_tuple(l->Style(), l->TabStop(), l->ParentMouse(), l->ParentColor()),
            std::make_tuple(lbOwnerdrawFixed, true, true, true));
  // The list's top two rows lie under the header, the list behind it.
  EXPECT_EQ(std::make_tuple(l->Left(), l->Bottom(), l->Width(), l->Height()), std::make_tuple(0, 0, 100, 80));
  // y grows upward here: the header, 22 high at the top of the 100-high control, has its bottom at
  // 100 - 22 = 78, while the 80-high list starting at 0 reaches 80, two rows under the header.
  EXPECT_EQ(h->Bottom(), 78);
  // The list is the control's first child, and it is where the control sends the focus.
  EXPECT_EQ(fresh->Controls(0), l);
  EXPECT_EQ(fresh->FocusTarget(), l);
  delete fresh;
}

TEST_F(MultiColumnListBox, LayoutStretchesTheLastColumnToTheRightEdge) {
  // lastWidth is the last section's width after the layout: the control's width less the last
  // section's left edge (earlier widths plus spacing), clamped up to MinWidth; e.g. 200 - 60 =
  // 140, with spacing 5 it is 200 - 65 = 135, at width 80 it is 20 or 30 with MinWidth 30, and it
  // is left at 40 when the left edge of 60 reaches or passes the width.
  struct Case {
    const char* what;
    std::vector<int32_t> widths;
    int32_t spacing, minWidth, controlWidth, lastWidth;
  };
  for (const Case& c : {Case{"short of the edge", {60, 40}, 0, 0, 200, 140},
                        {"spacing counts in the left edge", {60, 40}, 5, 0, 200, 135},
                        {"edge inside the last column: it ends at the edge", {60, 40}, 0, 0, 80, 20},
                        {"clamped by MinWidth", {60, 40}, 0, 30, 80, 30},
                        {"left edge past the control: left alone", {60, 40}, 0, 0, 50, 40},
                        {"left edge at the control's width: left alone", {60, 40}, 0, 0, 60, 40},
                        {"one column", {10}, 0, 0, 150, 150}}) {
    m->SetWidth(10);  // a width change below runs the layout
    Columns(c.widths);
    m->Header()->SetSpacing(c.spacing);
    // MinWidth goes on the last section before the width change, because the clamp is applied when
    // the layout runs.
    m->HeaderColumns()->Items(m->HeaderColumns()->Count() - 1)->SetMinWidth(c.minWidth);
    m->SetWidth(c.controlWidth);
    EXPECT_EQ(m->HeaderColumns()->Items(m->HeaderColumns()->Count() - 1)->Width(), c.lastWidth) << c.what;
    EXPECT_EQ(m->ListBox()->Width(), c.controlWidth) << c.what;
    // With a single section, index 0 is the last one and was already checked above.
    if (c.widths.size() > 1) {
      EXPECT_EQ(m->HeaderColumns()->Items(0)->Width(), c.widths[0]) << c.what;
    }
  }
  m->HeaderColumns()->Clear();
  // The list still takes the new width although no section is stretched.
  m->SetWidth(300);  // no sections: nothing to stretch
  EXPECT_EQ(m->ListBox()->Width(), 300);
}

TEST_F(MultiColumnListBox, HeightBorderStyleAndHeaderHeightPlaceTheList) {
  m->SetHeight(150);
  // The list is the control's height less the header's plus the two rows it runs under the header:
  // 150 - 22 + 2 = 130.
  EXPECT_EQ(m->ListBox()->Height(), 150 - 22 + 2);
  m->SetHeaderHeight(30);
  EXPECT_EQ(m->HeaderHeight(), 30);
  EXPECT_EQ(m->ListBox()->Height(), 150 - 30 + 2);
  // The header stays at the top: 150 - 30 = 120.
  EXPECT_EQ(m->Header()->Bottom(), 120);
  Columns({40, 10});
  m->SetBorderStyle(bsSingle);  // a change re-lays out
  EXPECT_EQ(m->BorderStyle(), bsSingle);
  // With the default width of 100, the re-layout stretches the last section to 100 - 40 = 60.
  EXPECT_EQ(m->HeaderColumns()->Items(1)->Width(), 60);
}

// ---- Painting ------------------------------------------------------------------

TEST_F(MultiColumnListBox, ColumnsFollowTheSectionsAndTextIsCutAtTheColumn) {
  // Sections 60 and 40 in a control too narrow to stretch the last one:
  // column 0 starts at x 1 and is drawn up to 58, column 1 at 61 up to 98,
  // and a column beyond the sections, 50 wide, at 101 up to 148.
  m->SetWidth(50);
  Columns({60, 40});
  // Forty W's are wider than any column, so this text is always cut at its column's end.
  const std::string wide(40, 'W');
  // A span is a half-open x range, with ink telling whether black text is expected anywhere in it.
  struct Span { int32_t from, to; bool ink; };
  struct Case { const char* what; std::string item; std::vector<Span> spans; };
  for (const Case& c :
       {Case{"two short columns", "ab\tcd", {{0, 1, false}, {1, 5, true}, {59, 61, false}, {61, 65, true}, {99, 220, false}}},
        {"first column cut", wide + "\tcd", {{1, 58, true}, {59, 61, false}, {61, 65, true}}},
        {"second column cut", "ab\t" + wide, {{61, 98, true}, {99, 220, false}}},
        {"empty middle column keeps its width", "ab\t\tef", {{1, 5, true}, {25, 101, false}, {101, 105, true}}},
        {"three texts under two sections", "ab\tcd\t" + wide,
         {{61, 65, true}, {99, 101, false}, {101, 105, true}, {140, 149, true}, {149, 220, false}}}}) {
    // Paint replaces the items each time, so every case draws only its own item.
    auto b = Paint(c.item);
    std::vector<int32_t> ink = InkColumns(*b, clBlack);
    for (const Span& s : c.spans)
      EXPECT_EQ(InkIn(ink, s.from, s.to), s.ink) << c.what << ": ink in [" << s.from << ", " << s.to << ")";
  }
}

TEST_F(MultiColumnListBox, TheBackgroundIsFilledInsideTheShrunkRectangle) {
  auto b = Paint("");
  TCanvas* k = b->Canvas();
  EXPECT_TRUE(InkColumns(*b, clBlack).empty()) << "an empty item draws no text";
  // x 1 to 219 and y 0 to 18 are filled with the control's colour, while x 0 and the top row y 19
  // keep kBack.
  EXPECT_EQ(k->Pixels(1, 0), kPaper);
  EXPECT_EQ(k->Pixels(219, 18), kPaper);
  EXPECT_EQ(k->Pixels(0, 10), kBack) << "left column kept";
  EXPECT_EQ(k->Pixels(100, 19), kBack) << "top row kept";
}

TEST_F(MultiColumnListBox, ASelectedItemIsHighlightedWithTextInTheControlsColour) {
  // The control's colour becomes the text colour of a selected row, so it is set to one that
  // differs from the highlight.
  m->SetColor(0x0000FF);
  auto b = Paint("Wide\tWide", odSelected);
  const TColor hilite = ColorToRGB(clHighLight);
  // Were the highlight this same colour, text and background could not be told apart.
  ASSERT_NE(hilite, 0x0000FF);
  TCanvas* k = b->Canvas();
  EXPECT_EQ(k->Pixels(200, 10), hilite);
  EXPECT_EQ(k->Pixels(0, 10), kBack);
  std::vector<int32_t> text = InkColumns(*b, 0x0000FF);
  EXPECT_TRUE(InkIn(text, 1, 30)) << "text in the control's colour";
  // A selected row's text does not use the list's black pen.
  EXPECT_TRUE(InkColumns(*b, clBlack).empty()) << "not in the list's pen colour";
  auto plain = Paint("Wide\tWide");
  // Unselected, the row's background is the list's colour, which it takes from the control.
  EXPECT_EQ(plain->Canvas()->Pixels(200, 10), 0x0000FF) << "unselected: the list's (inherited) colour";
}

// A 10x10 red picture whose lower-left pixel is magenta, the transparent one.
std::unique_ptr<TImageList> RedPictures(int count) {
  // The picture is red with magenta at (0, 0) and in the block x 0 to 2, y 5 to 9; the same
  // picture is added count times, so the valid indices are 0 to count - 1.
  auto il = std::unique_ptr<TImageList>(Create<TImageList>(nullptr));
  TBitmap pic(10, 10);
  pic.Canvas()->FillRect(Rect(0, 0, 10, 10), kRed);
  pic.Canvas()->SetPixel(0, 0, kMagenta);
  pic.Canvas()->FillRect(Rect(0, 5, 3, 10), kMagenta);
  for (int i = 0; i < count; ++i) il->AddMasked(&pic);
  return il;
}

TEST_F(MultiColumnListBox, ImageColumnsDrawMaskedPicturesCutAtTheColumn) {
  auto il = RedPictures(2);
  m->SetImageList(il.get());
  // Column 1 is narrower than the 10-wide picture, so the picture has to be cut.
  Columns({60, 8});
  // 68 = 60 + 8, so the layout leaves the last section at 8.
  m->SetWidth(68);
  // "\v" before a number makes a column an image column: picture 1 in column 0 and picture 0 in
  // column 1, on a 120-wide bitmap.
  auto b = Paint("\v1\t\v0", 0, 120);
  TCanvas* k = b->Canvas();
  // Column 0: the picture at (1, 0); its magenta parts show the background.
  EXPECT_EQ(k->Pixels(1 + 5, 2), kRed);
  // The masked corner shows the row's filled background, kPaper, not the bitmap's kBack.
  EXPECT_EQ(k->Pixels(1, 0), kPaper) << "transparent corner";
  EXPECT_EQ(k->Pixels(1 + 1, 7), kPaper) << "transparent block";
  EXPECT_EQ(k->Pixels(1 + 9, 9), kRed);
  // Column 1 is 8 wide: the picture at 61 is cut after 61 + 8 - 2.
  EXPECT_EQ(k->Pixels(61 + 5, 2), kRed);
  // Drawing stops before x 61 + 8 - 2 = 67, so only x 61 to 66 of the picture appear.
  EXPECT_EQ(k->Pixels(61 + 6, 2), kPaper);
  EXPECT_EQ(k->Pixels(61 + 8, 2), kPaper);
}

TEST_F(MultiColumnListBox, ImageColumnErrors) {
  auto il = RedPictures(1);
  const std::string none = "No imagelist assigned in MultiColumnListBox";
  const std::string range = "Bitmap index out of range in MultiColumnListBox";
  struct Case { const char* what; std::string item; bool withList; std::string error; };
  // An empty or non-numeric index and anything outside 0 to count - 1 raise the range error;
  // without an image list the other error comes first, even for "\v7"; the index is taken as 16
  // bits, so 40000 becomes 40000 - 65536 = -25536 and fails, while 65536 becomes 0 and paints; a
  // text with no "\v" needs no list.
  for (const Case& c : {Case{"vertical tab alone", "\v", true, range}, {"vertical tab alone, no list", "\v", false, none},
                        {"list checked before the index", "\v7", false, none}, {"past the count", "\v1", true, range},
                        {"negative", "\v-1", true, range}, {"not a number", "\vx", true, range},
                        {"wraps to a negative 16-bit value", "\v40000", true, range},
                        {"wraps to 0 as a 16-bit value", "\v65536", true, ""},
                        {"in a later column", "ok\t\v3", true, range}, {"a valid index", "\v0", true, ""},
                        {"a tab-free text", "text", false, ""}}) {
    m->SetImageList(c.withList ? il.get() : nullptr);
    std::string got;
    try {
      // got stays empty when painting raises nothing, which is what the cases without an error
      // expect.
      Paint(c.item);
    } catch (const rtl::Exception& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.error) << c.what;
  }
}

// ---- The header and the columns ---------------------------------------------------

TEST_F(MultiColumnListBox, DraggingASectionEdgeMovesTheFollowingColumns) {
  Columns({60, 40});
  m->SetWidth(220);
  TCustomHeaderControl* h = m->Header();
  // x 61 lies just past the first section's right edge at 60, inside the zone that starts sizing
  // that section.
  h->MouseDown(mbLeft, 0, 61, 10);  // the first section's edge zone
  ASSERT_EQ(h->SizingSection(), m->HeaderColumns()->Items(0));
  h->MouseMove(0, 90, 10);
  h->MouseUp(mbLeft, 0, 90, 10);
  EXPECT_EQ(m->HeaderColumns()->Items(0)->Width(), 90);
  // With the control 220 wide, the re-layout gives the last section 220 - 90 = 130.
  EXPECT_EQ(m->HeaderColumns()->Items(1)->Width(), 130) << "the last column still reaches the edge";
  auto b = Paint("ab\tcd");
  std::vector<int32_t> ink = InkColumns(*b, clBlack);
  // "ab" ends well before x 20, and column 1 no longer starts at 61, so nothing is drawn from 20
  // up to 91.
  EXPECT_FALSE(InkIn(ink, 20, 91));
  EXPECT_TRUE(InkIn(ink, 91, 95)) << "column 1 starts at 1 + 90";
}

// ---- The image list's link ---------------------------------------------------------

TEST_F(MultiColumnListBox, FreeingTheImageListClearsTheReference) {
  TImageList* a = Create<TImageList>(nullptr);
  TImageList* b = Create<TImageList>(nullptr);
  m->SetImageList(a);
  // Deleting b then must clear the control's reference, and deleting a later must too, once a is
  // linked again.
  m->SetImageList(b);  // a is unlinked: freeing it later touches nothing here
  delete b;
  EXPECT_EQ(m->ImageList(), nullptr);
  m->SetImageList(a);
  delete a;
  EXPECT_EQ(m->ImageList(), nullptr);
  // The control freed first: the image list forgets it.
  TImageList* c = Create<TImageList>(nullptr);
  TMultiColumnListBox* other = Create<TMultiColumnListBox>(nullptr);
  other->SetImageList(c);
  // Whether `from` holds `to` among the components it notifies when it is freed.
  auto tells = [](TComponent* from, TComponent* to) {
    const auto& v = from->FreeNotifies();
    return std::find(v.begin(), v.end(), to) != v.end();
  };
  ASSERT_TRUE(tells(c, other));
  delete other;
  // Deleting the control takes it off the image list's notification list.
  EXPECT_FALSE(tells(c, other)) << "no reference to the freed control";
  delete c;
  // An image list owned by the control's owner, freed with it: whichever
  // goes first, the one left holds no reference to it.
  TForm* f = Create<TForm>(nullptr);
  TImageList* owned = Create<TImageList>(f);
  auto* in = Create<TMultiColumnListBox>(f);
  in->SetImageList(owned);
  // The watch is told of each removal; whichever of the two goes first, it checks that the other,
  // if still alive, no longer refers to it.
  struct TWatch : TComponent {
    TImageList* list = nullptr;
    TMultiColumnListBox* box = nullptr;
    std::vector<std::string> seen;
    void Notification(TComponent* AComponent, TOperation Operation) override {
      TComponent::Notification(AComponent, Operation);
      if (Operation != opRemove) return;
      if (AComponent == list) {
        seen.push_back("list");
        list = nullptr;
        if (box) {
          EXPECT_EQ(box->ImageList(), nullptr) << "the control still refers to the freed list";
        }
      } else if (AComponent == box) {
        seen.push_back("box");
        box = nullptr;
        if (list) {
          // After the control is gone, the list's notification list holds only the watch.
          EXPECT_EQ(list->FreeNotifies().size(), 1u) << "the list still refers to the freed control";
        }
      }
    }
  };
  // The watch has no owner, so it outlives the form and sees both removals.
  std::unique_ptr<TWatch> watch(Create<TWatch>(nullptr));
  watch->list = owned;
  watch->box = in;
  owned->FreeNotification(watch.get());
  in->FreeNotification(watch.get());
  // Deleting the owner frees the image list and the control, in an order these checks do not fix.
  delete f;
  EXPECT_EQ(watch->seen.size(), 2u) << "both went with their owner";
}

// ---- The "rnHeaders" block -------------------------------------------------------

std::vector<uint8_t> Block(const TResourceStream& s, const std::string& name, int* count = nullptr) {
  std::vector<uint8_t> out;
  int n = 0;
  for (auto& [k, v] : s.Entries())
    if (k == name) {
      out = v;
      ++n;
    }
  if (count) *count = n;
  return out;
}

TEST_F(MultiColumnListBox, WritesTheHeadersBlockByteExactAndReadsItBack) {
  TResourceStream out;
  ASSERT_TRUE(m->WriteSCUResource(out));
  // Per section: a length byte and the text, then 32-bit little-endian Style, Width, MinWidth and
  // MaxWidth, one byte for click, one for sizing and 32 bits of alignment; 100 is 100, 0, 0, 0.
  const std::vector<uint8_t> defaults = {
      2, 0, 0, 0,                                                            // two sections
      8, 'C', 'o', 'l', 'u', 'm', 'n', ' ', '1', 0, 0, 0, 0, 100, 0, 0, 0,  // text, Style, Width
      0, 0, 0, 0, 0x10, 0x27, 0, 0, 0, 1, 0, 0, 0, 0,                       // MinWidth, MaxWidth, no click, sizes, left
      8, 'C', 'o', 'l', 'u', 'm', 'n', ' ', '2', 0, 0, 0, 0, 100, 0, 0, 0,
      0, 0, 0, 0, 0x10, 0x27, 0, 0, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(Block(out, "rnHeaders"), defaults);

  // Sections made by Add have empty text and allow clicks, unlike the default first column, so
  // both now write 1 for click.
  Columns({30, 70});
  TCustomHeaderSection* s = m->HeaderColumns()->Items(1);
  s->SetText("Size");
  s->SetAlignment(1);
  s->SetMaxWidth(300);
  TResourceStream changed;
  m->WriteSCUResource(changed);
  std::vector<uint8_t> block = Block(changed, "rnHeaders");
  // MaxWidth 300 = 0x12C is written as 0x2C, 1, 0, 0, and alignment 1 appears where the defaults
  // hold 0.
  const std::vector<uint8_t> expected = {
      2, 0, 0, 0,                                                   // two sections
      0, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x27, 0, 0,     // "", Style, Width 30, MinWidth, MaxWidth
      1, 1, 0, 0, 0, 0,                                             // clicks, sizes, left
      4, 'S', 'i', 'z', 'e', 0, 0, 0, 0, 70, 0, 0, 0, 0, 0, 0, 0,   // "Size", Style, Width 70, MinWidth
      0x2C, 1, 0, 0, 1, 1, 1, 0, 0, 0};                             // MaxWidth 300, clicks, sizes, right
  EXPECT_EQ(block, expected);

  TMultiColumnListBox* back = Create<TMultiColumnListBox>(nullptr);
  // Reading the block replaces the new control's two default sections with the ones encoded in it.
  back->ReadSCUResource("rnHeaders", block.data(), static_cast<uint32_t>(block.size()));
  EXPECT_EQ(EncodeHeadersBlock(*back->HeaderColumns()), expected) << "the read replaces the default columns";
  std::vector<uint8_t> junk = {9, 9};
  // A block of another name goes to the control, which writes it back unchanged.
  back->ReadSCUResource("rnOther", junk.data(), 2);  // kept by the control, not the header
  TResourceStream again;
  back->WriteSCUResource(again);
  EXPECT_EQ(Block(again, "rnOther"), junk);
  EXPECT_EQ(Block(again, "rnHeaders"), expected);
  delete back;
}

TEST_F(MultiColumnListBox, TheHeadersFontDoesNotBecomeTheControlsFont) {
  TFont* big = Screen->GetFontFromPointSize("Helv", 14);
  ASSERT_NE(big, nullptr);
  // The font goes to the header only, so no font block is written for the control itself.
  m->SetHeaderFont(big);
  TResourceStream out;
  m->WriteSCUResource(out);
  int fonts = 0;
  Block(out, "rnFont", &fonts);
  EXPECT_EQ(fonts, 0) << "the control itself has its parent's font";
  m->HeaderColumns()->Clear();
  TResourceStream none;
  // With no sections the write still succeeds and simply leaves out the headers block.
  EXPECT_TRUE(m->WriteSCUResource(none));
  int headers = 0;
  Block(none, "rnHeaders", &headers);
  EXPECT_EQ(headers, 0) << "no sections, no block";
}

// A form whose list's events name the form's methods.
class TListForm : public TForm {
  // The form's two handlers are registered by name, so events read from a form tree can be bound
  // to them.
  SPCC_CLASS(TListForm, TForm)
 public:
  std::vector<std::string> Log;
  void ListClick(TObject* Sender) { Log.push_back("click " + Who(Sender)); }
  void ListSelect(TObject* Sender, int Index) { Log.push_back("select " + Who(Sender) + " " + std::to_string(Index)); }
  static std::string Who(TObject* Sender) {
    auto* c = dynamic_cast<TComponent*>(Sender);
    // The sender's class name, or "?" when the sender is not a component.
    return c ? c->ClassName() : "?";
  }
};

}  // namespace

// The names registered here are the ones the round trip gives the list's OnClick and OnItemSelect,
// so that reading the tree finds these methods.
SPCC_DEFINE_CLASS(TListForm) {
  b.Method("ListClick", &TListForm::ListClick);
  b.Method("ListSelect", &TListForm::ListSelect);
}

namespace {

TEST_F(MultiColumnListBox, AFormRoundTripKeepsItemsColumnsFontsEventsAndTheImageList) {
  RegisterStdControls();
  InitMultiColumnListBox();
  std::unique_ptr<TListForm> f(Create<TListForm>(nullptr));
  // The image list is owned by the form, so the control's reference to it can be written into the
  // tree and found again by its name.
  TImageList* il = Create<TImageList>(f.get());
  il->SetName("Pictures");
  auto* l = Create<TMultiColumnListBox>(f.get());
  l->SetParent(f.get());
  l->SetName("Files");
  l->SetBounds(5, 5, 200, 120);
  TStringList items;
  items.Add("a\tb");
  // A second item with an image column, picture 0 of the list.
  items.Add("\v0\tc");
  l->SetItems(&items);
  l->SetImageList(il);
  l->HeaderColumns()->Items(0)->SetText("Name");
  l->SetHeaderFont(Screen->GetFontFromPointSize("Helv", 14));
  l->SetListPenColor(clRed);
  l->SetHeaderHeight(26);
  l->SetItemHeight(18);
  l->SetMultiSelect(true);
  l->SetShowHint(true);
  // TabStop is set on the inner list, so the tree has to keep the inner list's own properties as
  // well.
  l->ListBox()->SetTabStop(false);
  l->ListBox()->OnClick = TNotifyEvent(f.get(), &TListForm::ListClick, "ListClick");
  l->ListBox()->OnItemSelect = TItemEvent(f.get(), &TListForm::ListSelect, "ListSelect");
  // The whole form, with the control and its image list, becomes a node that a second form is then
  // read from.
  TFormNode node = ComponentToFormNode(*f);

  std::unique_ptr<TListForm> g(Create<TListForm>(nullptr));
  ReadComponentResource(*g, node);
  auto* r = dynamic_cast<TMultiColumnListBox*>(g->FindComponent("Files"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Items()->Count(), 2);
  EXPECT_EQ(r->Items()->Get(1), "\v0\tc");
  // The reference comes back as the second form's own image list, found by its name.
  EXPECT_EQ(r->ImageList(), g->FindComponent("Pictures"));
  EXPECT_EQ(r->HeaderColumns()->Items(0)->Text(), "Name");
  ASSERT_NE(r->HeaderFont(), nullptr);
  EXPECT_EQ(r->HeaderFont()->PointSize(), 14);
  EXPECT_FALSE(r->HeaderParentFont());
  EXPECT_TRUE(r->ListParentFont());
  EXPECT_EQ(std::make_tuple(r->ListPenColor(), r->HeaderHeight(), r->ItemHeight(), r->MultiSelect(), r->ShowHint(),
                            r->ListBox()->TabStop()),
            std::make_tuple(clRed, int16_t(26), int16_t(18), true, true, false));
  // The header keeps its own font while the control still takes its parent's.
  EXPECT_TRUE(r->Header()->ParentFont() == false && r->ParentFont()) << "the header's font stays the header's";
  // Firing the read list's events must reach g's handlers, with the inner list as sender.
  r->ListBox()->OnClick(r->ListBox());
  r->ListBox()->ItemSelect(1);
  EXPECT_EQ(g->Log, (std::vector<std::string>{"click TListBox", "select TListBox 1"}));
  // Written again, the same tree.
  EXPECT_EQ(ComponentToFormNode(*g), node);
}

// ---- In a window -------------------------------------------------------------------

// Made at its default size in a form not yet shown, five rows overflow the
// list and it takes a scroll bar; grown before the form shows, they fit. The
// bar must be gone for good: nothing of it below the rows, and the rows
// reach the list's right frame. The empty area below the rows is filled as
// the rows are, in the list's colour (its parent's).
TEST_F(MultiColumnListBox, AListGrownWhileHiddenDropsItsScrollBar) {
  // The list is made while the form has a handle but is not yet shown, so its five rows of 20
  // overflow the default height before the control is enlarged.
  std::unique_ptr<TForm> f(Create<TForm>(nullptr));
  f->SetBounds(50, 50, 420, 300);
  auto* l = Create<TMultiColumnListBox>(f.get());
  l->SetParent(f.get());
  l->SetColor(kBack);
  l->SetItemHeight(20);
  f->HandleNeeded();
  TStringList items;
  for (const char* t : {"a", "b", "c", "d", "e"}) items.Add(t);
  l->SetItems(&items);
  l->SetBounds(10, 10, 380, 230);
  f->Show();
  TListBox* lb = l->ListBox();
  // y grows upward: the rows hang from the top frame, 2 pixels thick, so the area below the last
  // row is y 2 up to rowsBottom.
  const int32_t rowsBottom = lb->Height() - 2 - 5 * 20;
  ASSERT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    // rowsBottom + 10 lies inside the last row, painted kBack as the list takes the control's
    // colour.
    return PelOf(f.get(), lb, 50, rowsBottom + 10) == kBack;
  })) << "the rows are painted";
  int32_t stray = 0;
  for (int32_t y = 2; y < rowsBottom; ++y)
    for (int32_t x = 2; x < lb->Width() - 2; ++x) stray += PelOf(f.get(), lb, x, y) != kBack;
  EXPECT_EQ(stray, 0) << "pixels below the rows that are not the list's colour";
  // A scroll bar left in place would cover this pixel near the right frame.
  EXPECT_EQ(PelOf(f.get(), lb, lb->Width() - 4, rowsBottom + 10), kBack) << "the last row at the right frame";
  // A new colour reaches the area below the rows too.
  l->SetColor(kPaper);
  EXPECT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return PelOf(f.get(), lb, 50, rowsBottom / 2) == kPaper && PelOf(f.get(), lb, 50, rowsBottom + 10) == kPaper;
  })) << "the list follows its parent's colour";
}

TEST_F(MultiColumnListBox, InAFormTheListPaintsItsColumnsAndTakesTheFocus) {
  std::unique_ptr<TForm> f(Create<TForm>(nullptr));
  f->SetBounds(50, 50, 320, 220);
  auto* l = Create<TMultiColumnListBox>(f.get());
  l->SetParent(f.get());
  l->SetBounds(10, 10, 250, 150);
  l->SetColor(kPaper);
  l->SetListPenColor(clBlack);
  l->SetItemHeight(20);
  TStringList items;
  items.Add("first\tsecond");
  items.Add("third\tfourth");
  l->SetItems(&items);
  f->Show();
  l->SetFocus();
  EXPECT_TRUE(l->ListBox()->Focused()) << "the focus goes to the list";
  // 250 less the first section's 100.
  EXPECT_EQ(l->HeaderColumns()->Items(1)->Width(), 150) << "shown: the last column reaches the edge";
  TListBox* lb = l->ListBox();
  // Rows hang from the list's top frame: row r covers y from top - 20(r + 1) up to top - 20r.
  const int32_t top = lb->Height() - 2;  // the list's frame
  auto rowInk = [&](int row, int32_t from, int32_t to, TColor ink) {
    for (int32_t y = top - 20 * (row + 1); y < top - 20 * row; ++y)
      for (int32_t x = from; x < to; ++x)
        if (PelOf(f.get(), lb, x, y) == ink) return true;
    return false;
  };
  ASSERT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return rowInk(1, 2, 60, clBlack);
  })) << "the second row's first column";
  // The second column starts after the first section's 100 pixels.
  EXPECT_TRUE(rowInk(1, 102, 160, clBlack)) << "its second column under the second section";
  // The header sits above the list: its top row is the light bevel.
  EXPECT_EQ(PelOf(f.get(), l->Header(), 50, l->Header()->Height() - 1), 0xFFFFFF);

  lb->SetItemIndex(0);
  const TColor hilite = ColorToRGB(clHighLight);
  EXPECT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    // Only x 200 to 240, past the text, is checked, so the highlight is seen as the row's
    // background.
    return rowInk(0, 200, 240, hilite);
  })) << "the selected row in the highlight colour";
  EXPECT_FALSE(rowInk(1, 200, 240, hilite));

  // A finished resize asks the list to paint again.
  RECTL dirty{};
  // Waiting until no region of the list is pending repaint makes the check below show that the
  // resize handler itself asked for painting.
  ASSERT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return !WinQueryUpdateRect(lb->Handle(), &dirty);
  }));
  // The handler is called directly, as a finished sizing of the first section would call it.
  l->Header()->OnSectionResize(l->Header(), l->HeaderColumns()->Items(0));
  EXPECT_TRUE(WinQueryUpdateRect(lb->Handle(), &dirty));

  // The first section's edge dragged with the mouse from 100 to 140: the
  // list is painted again with its second column moved.
  auto screen = [&](int32_t x) { return l->Header()->ClientToScreen(TPoint{x, 10}); };
  // The mouse is pressed on the first section's edge at x 100, moved to 140 and released there.
  pmwinlayer::InjectMouse(screen(100).X, screen(100).Y, 1, true);
  pmwinlayer::InjectMouse(screen(140).X, screen(140).Y, 0, false);
  pmwinlayer::InjectMouse(screen(140).X, screen(140).Y, 1, false);
  ASSERT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return l->HeaderColumns()->Items(0)->Width() == 140;
  }));
  // The last section is stretched again: 250 - 140 = 110.
  EXPECT_EQ(l->HeaderColumns()->Items(1)->Width(), 110);
  EXPECT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    // The second column's text now starts past x 141, and nothing of it is left between 60 and
    // 141.
    return rowInk(1, 142, 200, clBlack) && !rowInk(1, 60, 141, clBlack);
  })) << "the second column follows the section";
}

TEST_F(MultiColumnListBox, APaintingErrorReachesTheApplicationsBox) {
  // The answers file is written before the form shows, ready for the message boxes the painting
  // brings up.
  os2test::writeFile(root_->dir() + "/msgbox-answers", "7\n7\n7\n");
  std::unique_ptr<TForm> f(Create<TForm>(nullptr));
  f->SetBounds(50, 50, 300, 200);
  auto* l = Create<TMultiColumnListBox>(f.get());
  l->SetParent(f.get());
  l->SetBounds(10, 10, 250, 150);
  TStringList items;
  // With no image list on the control, this image column raises the error that names the missing
  // list.
  items.Add("\v1");
  l->SetItems(&items);
  f->Show();
  auto boxes = [&] {
    std::vector<os2test::TraceLine> out;
    // Only message boxes titled "Critical Error" in the trace count.
    for (auto& t : os2test::readTrace(root_->tracePath()))
      if (t.call == "WinMessageBox" && t["title"] == "Critical Error") out.push_back(t);
    return out;
  };
  ASSERT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return !boxes().empty();
  }));
  // The painting error's text reaches the box, so the exception is not lost inside the paint.
  EXPECT_NE(boxes()[0]["text"].find("No imagelist assigned in MultiColumnListBox"), std::string::npos);
}

}  // namespace
