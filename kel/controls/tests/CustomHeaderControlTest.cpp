// The header bar: section geometry and limits, the mouse's press, hold and
// drag, painting checked by pixels, and the "rnHeaders" block.
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ControlsFixture.h"
#include "PixelFixture.h"
#include "CustomHeaderControl.h"
#include "MultiColumnListBox.h"
#include "spcc/FormResource.h"
#include "spcc/PropEdit.h"
#include "spcc/StdCtrls.h"

using namespace spcc;

namespace {

// Tests for a header bar made of sized sections, driven by calling its mouse methods directly and
// by reading back its state, its logged events, its painted pixels and its "rnHeaders" resource
// block. The fixture builds a 300 by 20 bar that paints into a bitmap and records section click,
// resize and track events as strings, so a test can compare whole event sequences in order. Pixel
// tests fill a bitmap with kBack, a colour no bevel or face uses, so any pixel left untouched is
// easy to spot. Two tests instead show a real form and inject real pointer input, polling until
// the window layer has caught up. Block tests check the byte layout exactly, then feed whole,
// short and damaged blocks back through the reader.
constexpr TColor kFace = 0xC0C0C0, kBack = 0x00FF00;

using TTestHeader = TPaintedOnBitmap<TCustomHeaderControl>;

// Fixture giving each test a fresh bar and an empty event log; h is created without an owner, so
// TearDown must delete it.
class HeaderControl : public ControlsTest {
 protected:
  // The fixed 300 by 20 bounds make the bar's right edge x 299 and its outer pixel rows y 0 and y
  // 19, which the hit and pixel tests rely on.
  void SetUp() override {
    h = Create<TTestHeader>(nullptr);
    h->SetColor(kFace);
    h->SetPenColor(0x000000);
    h->SetBounds(0, 0, 300, 20);
    h->OnSectionClick = THeaderSectionEvent([this](TObject*, TCustomHeaderSection* s) { log.push_back("click " + s->Text().str()); });
    h->OnSectionResize = THeaderSectionEvent([this](TObject*, TCustomHeaderSection* s) { log.push_back("resize " + s->Text().str()); });
    // Logged as "track <width> <state>"; the drag test shows the states in order: 0 when the drag
    // starts, 1 while moving, 2 on release.
    h->OnSectionTrack = TSectionTrackEvent([this](TObject*, TCustomHeaderSection*, int32_t w, int32_t st) {
      log.push_back("track " + std::to_string(w) + " " + std::to_string(st));
    });
  }
  void TearDown() override { delete h; }
  // The width is set after the text and goes through SetWidth's clamping, which by default allows
  // 0 to 10000.
  TCustomHeaderSection* AddSection(const char* text, int32_t width) {
    TCustomHeaderSection* s = h->Sections()->Add();
    s->SetText(text);
    s->SetWidth(width);
    return s;
  }
  TTestHeader* h = nullptr;
  std::vector<std::string> log;
};

TEST_F(HeaderControl, StartsWithTheDocumentedDefaults) {
  // The collection is made lazily: nothing has called Sections() yet, and a later test shows that
  // the first call creates it.
  EXPECT_FALSE(h->SectionsCreated());
  EXPECT_EQ(h->Align(), alTop);
  EXPECT_EQ(h->Name(), "HeaderControl");
  EXPECT_EQ(h->BevelWidth(), 1);
  EXPECT_EQ(h->Spacing(), 0);
  // State 2 is the idle state, the same value a drag returns to after release.
  EXPECT_EQ(h->TrackState(), 2);
  // A plain control shows the height and colour that the fixture's SetUp overwrites on h.
  TCustomHeaderControl* fresh = Create<TCustomHeaderControl>(nullptr);
  EXPECT_EQ(fresh->Height(), 50);
  EXPECT_EQ(fresh->Color(), TColor(0x8000001A));
  EXPECT_EQ(fresh->Sections()->Name(), "HeaderSections");
  EXPECT_EQ(fresh->Sections()->HeaderControl(), fresh);
  TCustomHeaderSection* s = fresh->Sections()->Add();
  EXPECT_EQ(std::make_tuple(s->Width(), s->MinWidth(), s->MaxWidth(), s->AllowClick(), s->AllowSize(), s->HasText()),
            std::make_tuple(100, 0, 10000, true, true, false));
  delete fresh;
}

TEST_F(HeaderControl, WrittenValuesAreClamped) {
  struct Case { const char* what; int32_t value; int32_t stored; };
  // Each case is a property, the value written and the value expected back: BevelWidth is held to
  // 1..20 and Spacing to at least 0.
  for (Case c : {Case{"BevelWidth", 0, 1}, {"BevelWidth", 25, 20}, {"BevelWidth", 7, 7}, {"Spacing", -3, 0},
                 {"Spacing", 4, 4}}) {
    if (std::string(c.what) == "BevelWidth") {
      h->SetBevelWidth(c.value);
      EXPECT_EQ(h->BevelWidth(), c.stored) << c.what << " " << c.value;
    } else {
      h->SetSpacing(c.value);
      EXPECT_EQ(h->Spacing(), c.stored) << c.what << " " << c.value;
    }
  }
  TCustomHeaderSection* s = AddSection("a", 100);
  // Raising MinWidth above the current width of 100 pulls Width up to 150 with it.
  s->SetMinWidth(150);
  EXPECT_EQ(s->Width(), 150);
  s->SetMaxWidth(20000);
  EXPECT_EQ(s->MaxWidth(), 10000);
  // The later SetWidth(500) ends at 150, so the MaxWidth lifted to MinWidth becomes the new upper
  // limit.
  s->SetMaxWidth(120);  // below MinWidth: becomes MinWidth
  EXPECT_EQ(std::make_pair(s->MaxWidth(), s->Width()), std::make_pair(150, 150));
  s->SetMinWidth(-5);
  EXPECT_EQ(s->MinWidth(), 0);
  // MinWidth is now 0 after the -5 was clamped, so a width of 10 is allowed to stand.
  s->SetWidth(10);
  EXPECT_EQ(s->Width(), 10);
  s->SetWidth(500);
  EXPECT_EQ(s->Width(), 150);
}

TEST_F(HeaderControl, LeftAddsWidthsAndSpacing) {
  TCustomHeaderSection* a = AddSection("a", 100);
  TCustomHeaderSection* b = AddSection("b", 50);
  TCustomHeaderSection* c = AddSection("c", 80);
  // Left adds every earlier width plus one Spacing per earlier section: with spacing 5, b.Left is
  // 100 + 5 = 105 and c.Left is 100 + 5 + 50 + 5 = 160; Right is Left + Width, giving 240 for c.
  for (auto [spacing, lb, lc] : {std::tuple{0, 100, 150}, std::tuple{5, 105, 160}}) {
    h->SetSpacing(spacing);
    EXPECT_EQ(a->Left(), 0);
    EXPECT_EQ(b->Left(), lb) << spacing;
    EXPECT_EQ(c->Left(), lc) << spacing;
    EXPECT_EQ(c->Right(), lc + 80);
  }
}

TEST_F(HeaderControl, SectionFromPointAndEdgeZones) {
  AddSection("a", 100);
  AddSection("b", 50);
  // hit is the expected section index, or -1 for no section; startsSizing tells whether a press at
  // that point begins a drag.
  struct Case { int32_t x, y; int hit; bool startsSizing; };
  // Hits are strict inside the section (and not on the outer row of
  // pixels); an edge zone is Right - 2 < x < Right + 2.
  for (Case c : {Case{50, 10, 0, false}, {101, 10, -1, true}, {97, 10, 0, false}, {98, 10, 0, false}, {99, 10, -1, true},
                 {102, 10, 1, false}, {151, 10, -1, true}, {152, 10, -1, false}, {200, 10, -1, false},
                 {50, 1, -1, false}, {50, 19, -1, false}, {50, 18, 0, false}, {50, 2, 0, false}}) {
    // With a.Right at 100, the edge zone is x 99..101. x 98 still hits a, x 99..101 hit nothing
    // but start sizing, x 102 hits b, and b's own edge zone covers x 149..151. Rows y 1 and y 19
    // miss, while y 2 and y 18 hit.
    TCustomHeaderSection* s = h->SectionFromPoint(c.x, c.y);
    EXPECT_EQ(s ? s->Index() : -1, c.hit) << c.x << "," << c.y;
    // Each press is followed by a release, so every case starts again from the idle state 2.
    h->MouseDown(mbLeft, 0, c.x, c.y);
    EXPECT_EQ(h->TrackState() == 0, c.startsSizing) << c.x << "," << c.y;
    h->MouseUp(mbLeft, 0, c.x, c.y);
  }
  // A bar whose collection was never made finds no section, and asking it does not create the
  // collection.
  TCustomHeaderControl* never = Create<TCustomHeaderControl>(nullptr);
  EXPECT_EQ(never->SectionFromPoint(50, 10), nullptr);
  EXPECT_FALSE(never->SectionsCreated());
  delete never;
}

TEST_F(HeaderControl, AnEdgeWithoutAllowSizeDoesNotSize) {
  TCustomHeaderSection* a = AddSection("a", 100);
  a->SetAllowSize(false);
  // x 100 lies in a's edge zone, which is not a hit, so with sizing turned off the press neither
  // starts a drag nor clicks.
  h->MouseDown(mbLeft, 0, 100, 10);
  EXPECT_EQ(h->TrackState(), 2);
  EXPECT_TRUE(log.empty());
}

TEST_F(HeaderControl, DraggingAnEdgeTracksThenSetsTheClampedWidth) {
  struct Case { const char* what; int32_t maxWidth; int32_t moveTo; int32_t width; std::vector<std::string> log; };
  // The track width is the pointer's x minus the section's Left, held to 0 and to the bar's width
  // while moving: -40 reports 0 and 400 reports 300. MaxWidth is applied only to the final "track
  // … 2" event and the stored width, so 200 becomes 120.
  for (const Case& c : {
           Case{"wider", 10000, 130, 130, {"track 100 0", "track 130 1", "track 130 2", "resize a"}},
           Case{"left of Left", 10000, -40, 0, {"track 100 0", "track 0 1", "track 0 2", "resize a"}},
           Case{"past MaxWidth", 120, 200, 120, {"track 100 0", "track 200 1", "track 120 2", "resize a"}},
           Case{"past the bar", 10000, 400, 300, {"track 100 0", "track 300 1", "track 300 2", "resize a"}}}) {
    // Clearing first means each case starts from a single section with Left 0 and Right 100.
    h->Sections()->Clear();
    log.clear();
    TCustomHeaderSection* a = AddSection("a", 100);
    a->SetMaxWidth(c.maxWidth);
    // x 101 is inside a's edge zone, so the press starts a drag and changes the pointer to the
    // sizing cursor.
    h->MouseDown(mbLeft, 0, 101, 10);
    EXPECT_EQ(h->SizingSection(), a);
    EXPECT_EQ(h->Cursor(), crHeaderSize);
    h->MouseMove(0, c.moveTo, 10);
    EXPECT_EQ(h->TrackState(), 1);
    EXPECT_EQ(a->Width(), 100) << "the width waits for the release";
    h->MouseUp(mbLeft, 0, c.moveTo, 10);
    EXPECT_EQ(a->Width(), c.width) << c.what;
    EXPECT_EQ(log, c.log) << c.what;
    EXPECT_EQ(h->TrackState(), 2);
    EXPECT_EQ(h->SizingSection(), nullptr);
    // After release the cursor goes back to 0 and no section is being sized any more.
    EXPECT_EQ(h->Cursor(), 0);
  }
}

// A press holds the section under the pointer (ClickedSection) and shows it pressed only while the
// pointer stays over it, the way a push button behaves.
TEST_F(HeaderControl, PressHoldAndReleaseLikeAButton) {
  TCustomHeaderSection* a = AddSection("a", 100);
  AddSection("b", 100);
  h->MouseDown(mbLeft, 0, 50, 10);
  EXPECT_EQ(h->PressedSection(), a);
  EXPECT_EQ(h->ClickedSection(), a);
  // x 150 is inside section b, yet b is not pressed: only the held section can show as pressed.
  h->MouseMove(0, 150, 10);  // off: released
  EXPECT_EQ(h->PressedSection(), nullptr);
  EXPECT_EQ(h->ClickedSection(), a);
  h->MouseMove(0, 60, 10);  // back: pressed again
  EXPECT_EQ(h->PressedSection(), a);
  // The click fires on release only because the pointer is back over the held section, and the
  // hold ends with it.
  h->MouseUp(mbLeft, 0, 60, 10);
  EXPECT_EQ(log, std::vector<std::string>{"click a"});
  EXPECT_EQ(h->ClickedSection(), nullptr);

  log.clear();
  h->MouseDown(mbLeft, 0, 50, 10);
  // Releasing off the held section ends the hold without any click.
  h->MouseUp(mbLeft, 0, 150, 10);  // released off the section
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(h->PressedSection(), nullptr);

  // A right-button press does not start a hold.
  h->MouseDown(mbRight, 0, 50, 10);
  EXPECT_EQ(h->ClickedSection(), nullptr) << "only button 1 holds";
}

TEST_F(HeaderControl, AllowClickFalseNeitherPressesNorClicks) {
  TCustomHeaderSection* a = AddSection("a", 100);
  // With AllowClick off, neither a press, a release nor a double click reaches the click event.
  a->SetAllowClick(false);
  h->MouseDown(mbLeft, 0, 50, 10);
  EXPECT_EQ(h->PressedSection(), nullptr);
  h->MouseUp(mbLeft, 0, 50, 10);
  h->MouseDblClick(mbLeft, 0, 50, 10);
  EXPECT_TRUE(log.empty());
  a->SetAllowClick(true);
  // Once clicking is allowed again, a double click raises the click event directly and leaves no
  // section pressed.
  h->MouseDblClick(mbLeft, 0, 50, 10);
  EXPECT_EQ(log, std::vector<std::string>{"click a"});
  EXPECT_EQ(h->PressedSection(), nullptr);
}

TEST_F(HeaderControl, SectionsThatLeaveAreForgotten) {
  // Pressed and held section deleted while the button is down.
  AddSection("a", 100);
  AddSection("b", 100);
  h->MouseDown(mbLeft, 0, 50, 10);
  // Deleting the held section clears both the pressed and the held pointer, so the later release
  // over the new index 0 logs nothing.
  h->Sections()->Delete(0);
  EXPECT_EQ(h->PressedSection(), nullptr);
  EXPECT_EQ(h->ClickedSection(), nullptr);
  h->MouseMove(0, 60, 10);
  h->MouseUp(mbLeft, 0, 60, 10);
  EXPECT_TRUE(log.empty());

  // Sizing section replaced by a Sections write during a drag.
  h->MouseDown(mbLeft, 0, 101, 10);
  ASSERT_NE(h->SizingSection(), nullptr);
  TCustomHeaderSections* other = Create<TCustomHeaderSections>(nullptr);
  other->Add()->SetText("x");
  h->SetSections(other);
  // Deleting the source right after the write works because SetSections copies the sections, as
  // the next test also checks.
  delete other;
  EXPECT_EQ(h->SizingSection(), nullptr);
  EXPECT_EQ(h->TrackState(), 2);
  h->MouseMove(0, 150, 10);
  h->MouseUp(mbLeft, 0, 150, 10);
  ASSERT_EQ(h->Sections()->Count(), 1);
  EXPECT_EQ(h->Sections()->Items(0)->Text(), "x");
  // Only the drag's start event was logged; replacing the collection dropped the sizing section
  // and returned the bar to idle.
  EXPECT_EQ(log, std::vector<std::string>{"track 100 0"}) << "no track or resize after the section left";
  log.clear();

  // Held section cleared away by a form read.
  h->MouseDown(mbLeft, 0, 50, 10);
  ASSERT_NE(h->ClickedSection(), nullptr);
  // A block whose four-byte count is zero holds no records, and reading it leaves the collection
  // empty, which also ends the hold.
  std::vector<uint8_t> empty{0, 0, 0, 0};
  h->ReadSCUResource("rnHeaders", empty.data(), 4);
  EXPECT_EQ(h->ClickedSection(), nullptr);
  h->MouseUp(mbLeft, 0, 50, 10);
  EXPECT_TRUE(log.empty());
}

TEST_F(HeaderControl, SectionsWriteCopiesTheSections) {
  TCustomHeaderSections* src = Create<TCustomHeaderSections>(nullptr);
  TCustomHeaderSection* s = src->Add();
  s->SetText("copy");
  s->SetMinWidth(30);
  s->SetMaxWidth(60);
  s->SetWidth(45);
  s->SetAlignment(2);
  s->SetStyle(1);
  s->SetAllowSize(false);
  AddSection("old", 10);
  h->SetSections(src);
  // The source is deleted before checking, so every value read back must come from the bar's own
  // copy.
  delete src;
  ASSERT_EQ(h->Sections()->Count(), 1);
  TCustomHeaderSection* c = h->Sections()->Items(0);
  EXPECT_EQ(std::make_tuple(c->Text().str(), c->Width(), c->MinWidth(), c->MaxWidth(), c->Alignment(), c->Style(),
                            c->AllowClick(), c->AllowSize()),
            std::make_tuple(std::string("copy"), 45, 30, 60, 2, 1, true, false));
  // Asking for an index past the end throws instead of returning null.
  EXPECT_THROW(h->Sections()->Items(1), rtl::Exception);
}

// ---- Pixels ------------------------------------------------------------------

TEST_F(HeaderControl, BevelsUseInclusiveRectangles) {
  // The rectangle is inclusive: the bevel is drawn on x 5 and x 24, and on y 5 and y 19.
  struct Case { int32_t bevel; bool pressed; };
  for (Case c : {Case{1, false}, {1, true}, {3, false}, {3, true}}) {
    TBitmap b(40, 30);
    b.Canvas()->FillRect(Rect(0, 0, 40, 30), kBack);
    DrawHeaderBevel(b.Canvas(), Rect(5, 5, 24, 19), c.bevel, c.pressed);
    // Rows count upward here, so the "top" edge is checked at y 19 and the "bottom" at y 5; a
    // pressed bevel swaps the light and dark colours.
    TColor tl = c.pressed ? 0x808080 : 0xFFFFFF, br = c.pressed ? 0xFFFFFF : 0x808080;
    TCanvas* k = b.Canvas();
    std::string tag = std::to_string(c.bevel) + (c.pressed ? " pressed" : " raised");
    EXPECT_EQ(k->Pixels(5, 12), tl) << tag << " left edge";
    EXPECT_EQ(k->Pixels(14, 19), tl) << tag << " top edge";
    EXPECT_EQ(k->Pixels(24, 12), br) << tag << " right edge";
    EXPECT_EQ(k->Pixels(14, 5), br) << tag << " bottom edge";
    EXPECT_EQ(k->Pixels(4, 12), kBack) << tag;
    EXPECT_EQ(k->Pixels(25, 12), kBack) << tag;
    EXPECT_EQ(k->Pixels(14, 20), kBack) << tag;
    EXPECT_EQ(k->Pixels(14, 4), kBack) << tag;
    // The band is B - 1 wide inside the outer edge.
    int32_t in = c.bevel > 1 ? c.bevel - 1 : 0;
    EXPECT_EQ(k->Pixels(5 + in, 12), tl) << tag;
    EXPECT_EQ(k->Pixels(24 - in, 12), br) << tag;
    EXPECT_EQ(k->Pixels(6 + in, 12), kBack) << tag << " inside untouched";
  }
}

// The last section is only 50 wide but is painted out to x 299. The first section's bevel ends at
// x 99 and the second begins at x 100, so the rectangles sit edge to edge.
TEST_F(HeaderControl, LastSectionFillsTheBarAndFacesAreFilled) {
  AddSection("", 100);
  AddSection("", 50);
  TBitmap b(300, 20);
  b.Canvas()->FillRect(Rect(0, 0, 300, 20), kBack);
  h->PaintOn(b);
  TCanvas* k = b.Canvas();
  EXPECT_EQ(k->Pixels(99, 10), 0x808080) << "first section's right edge";
  EXPECT_EQ(k->Pixels(100, 10), 0xFFFFFF) << "second section's left edge";
  EXPECT_EQ(k->Pixels(149, 10), kFace) << "the second section goes on";
  EXPECT_EQ(k->Pixels(299, 10), 0x808080) << "to the control's right edge";
  EXPECT_EQ(k->Pixels(200, 19), 0xFFFFFF);
  EXPECT_EQ(k->Pixels(200, 0), 0x808080);
  EXPECT_EQ(k->Pixels(50, 10), kFace);
}

// A bar that never made its collection paints nothing at all. Once Sections() has created an empty
// collection, the bar paints one raised section across its whole width.
TEST_F(HeaderControl, EmptyCollectionIsOneRaisedSectionAndNoCollectionPaintsNothing) {
  TBitmap b(300, 20);
  b.Canvas()->FillRect(Rect(0, 0, 300, 20), kBack);
  h->PaintOn(b);
  EXPECT_EQ(b.Canvas()->Pixels(150, 10), kBack) << "never created: nothing drawn";
  h->Sections();
  h->PaintOn(b);
  TCanvas* k = b.Canvas();
  EXPECT_EQ(k->Pixels(0, 10), 0xFFFFFF);
  EXPECT_EQ(k->Pixels(299, 10), 0x808080);
  EXPECT_EQ(k->Pixels(150, 19), 0xFFFFFF);
  EXPECT_EQ(k->Pixels(150, 0), 0x808080);
  EXPECT_EQ(k->Pixels(150, 10), kFace);
}

// Bounding box of the text's (black) pixels.
TRect InkBox(TBitmap& b) { return BoxOf(b, 0x000000); }

// In these upward-counting rows, the pressed text's ink moves one column right and one row lower
// on screen, with the bevel shown pressed.
TEST_F(HeaderControl, PressedSectionTextMovesByOneRightAndOneDown) {
  h->SetBounds(0, 0, 120, 24);
  TCustomHeaderSection* a = AddSection("Wg", 120);
  TBitmap up(120, 24), down(120, 24);
  h->PaintOn(up);
  h->MouseDown(mbLeft, 0, 50, 10);
  ASSERT_EQ(h->PressedSection(), a);
  h->PaintOn(down);
  TRect u = InkBox(up), d = InkBox(down);
  ASSERT_GE(u.Right, u.Left) << "the text was drawn";
  EXPECT_EQ(d.Left, u.Left + 1);
  EXPECT_EQ(d.Right, u.Right + 1);
  EXPECT_EQ(d.Bottom, u.Bottom - 1);
  EXPECT_EQ(d.Top, u.Top - 1);
  EXPECT_EQ(down.Canvas()->Pixels(0, 12), 0x808080) << "pressed bevel: dark at the left";
  // Left-aligned text starts at Left + 3, so its ink can begin no further left than x 3.
  EXPECT_GE(u.Left, 3) << "left aligned at Left + 3";
}

TEST_F(HeaderControl, AlignmentPlacesTheText) {
  // The section spans x 0..199; the text starts at Left + 3, ends 3 before
  // Right, or is centred. The ink's first column lies a glyph's bearing
  // right of where the text starts, the same for each alignment.
  h->SetBounds(0, 0, 200, 24);
  TCustomHeaderSection* a = AddSection("Wg", 200);
  std::vector<int32_t> lefts;
  int32_t w = 0;
  for (int32_t al : {0, 1, 2}) {
    a->SetAlignment(al);
    TBitmap b(200, 24);
    h->PaintOn(b);
    w = b.Canvas()->TextWidth("Wg");
    TRect r = InkBox(b);
    ASSERT_GE(r.Right, r.Left);
    lefts.push_back(r.Left);
  }
  ASSERT_GT(w, 10);
  // The left-aligned ink starts one glyph bearing after x 3; the same bearing is added to the
  // expected positions for the other alignments.
  const int32_t bearing = lefts[0] - 3;
  EXPECT_GE(bearing, 0);
  EXPECT_LE(bearing, 2);
  // Right alignment ends the text 3 before Right 199, so it starts at 199 - 3 - w. Centring places
  // it at (199 - w) / 2, using integer division.
  EXPECT_EQ(lefts[1], 199 - 3 - w + bearing) << "right: Right - 3 - width";
  EXPECT_EQ(lefts[2], (199 - w) / 2 + bearing) << "centred";
  // A text wider than the section starts at Left + 3 whatever the alignment.
  h->SetBounds(0, 0, 20, 24);
  a->SetWidth(20);
  for (int32_t al : {1, 2}) {
    a->SetAlignment(al);
    TBitmap b(20, 24);
    h->PaintOn(b);
    EXPECT_EQ(InkBox(b).Left, 3 + bearing) << al;
  }
}

// On a form shown by the layer, pressed and released by real input: the
// last section, painted to the bar's right edge, is repainted there too.
TEST_F(HeaderControl, PressingTheLastSectionRepaintsItToTheBarsEdge) {
  std::unique_ptr<TForm> form(Create<TForm>(nullptr));
  form->SetBounds(100, 100, 400, 200);
  auto* live = Create<TCustomHeaderControl>(form.get());
  live->SetParent(form.get());
  live->SetColor(kFace);
  live->SetHeight(20);
  live->Sections()->Add()->SetWidth(100);
  TCustomHeaderSection* last = live->Sections()->Add();
  last->SetWidth(50);
  form->Show();
  // Align defaults to alTop, so once shown the bar takes the form's width, which is well beyond
  // the 150 pixels of its two sections.
  const int32_t W = live->Width();
  ASSERT_GT(W, 300) << "a bar wider than its sections";
  constexpr TColor kLight = 0xFFFFFF, kDark = 0x808080;
  // Raised: light top, dark right edge; pressed the other way round.
  auto looks = [&](TColor top, TColor right) {
    // Polls, processing messages each time, until the repaint reaches the pixels on screen.
    return os2test::waitFor([&] {
      Application->ProcessMessages();
      return PelOf(form.get(), live, W - 40, 19) == top && PelOf(form.get(), live, W - 1, 10) == right &&
             PelOf(form.get(), live, 120, 19) == top;
    });
  };
  ASSERT_TRUE(looks(kLight, kDark)) << "raised at first";
  // x 125 lies inside the last section, which spans x 100..150.
  TPoint at = live->ClientToScreen(TPoint{125, 10});
  // Button 1 goes down at that screen point; the matching call with false releases it.
  pmwinlayer::InjectMouse(at.X, at.Y, 1, true);
  EXPECT_TRUE(looks(kDark, kLight)) << "pressed up to the bar's edge";
  EXPECT_EQ(live->PressedSection(), last);
  pmwinlayer::InjectMouse(at.X, at.Y, 1, false);
  EXPECT_TRUE(looks(kLight, kDark)) << "released up to the bar's edge";
}

TEST_F(HeaderControl, OwnerDrawnSectionsGoToOnDrawSection) {
  TCustomHeaderSection* a = AddSection("a", 100);
  a->SetStyle(1);
  std::vector<std::tuple<int32_t, int32_t, bool>> calls;
  // The handler is given an inclusive rectangle and the pressed flag. Only the section with Style
  // 1 reaches it; section b is painted by the bar itself.
  h->OnDrawSection = TDrawSectionEvent([&](TObject*, TCustomHeaderSection*, TRect& r, bool p) {
    calls.emplace_back(r.Left, r.Right, p);
  });
  AddSection("b", 100);
  TBitmap b(300, 20);
  h->PaintOn(b);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_tuple(0, 99, false));
}

TEST_F(HeaderControl, TrackingLineIsDrawnInvertedAndErasedByDrawingItAgain) {
  AddSection("", 100);
  TBitmap b(300, 20);
  TCanvas* k = b.Canvas();
  k->FillRect(Rect(0, 0, 300, 20), kBack);
  // UseCanvas makes the bar draw its tracking line straight onto this bitmap's canvas.
  h->UseCanvas(k);
  h->MouseDown(mbLeft, 0, 101, 10);
  // The line is drawn by inverting pixels: kBack 0x00FF00 XOR 0xFFFFFF gives 0xFF00FF, and it runs
  // the full height from y 0.
  EXPECT_EQ(k->Pixels(100, 10), 0xFF00FF) << "line at the section's Right, inverted";
  EXPECT_EQ(k->Pixels(100, 0), 0xFF00FF);
  EXPECT_EQ(k->Pixels(101, 10), kBack);
  h->MouseMove(0, 140, 10);
  // Drawing the line again at its old place restores kBack there before the new line is drawn at x
  // 140.
  EXPECT_EQ(k->Pixels(100, 10), kBack) << "old line erased";
  EXPECT_EQ(k->Pixels(140, 10), 0xFF00FF);
  h->MouseUp(mbLeft, 0, 140, 10);
  EXPECT_EQ(k->Pixels(140, 10), kBack) << "erased on release";
  // Detaches the canvas before the bitmap goes out of scope.
  h->UseCanvas(nullptr);
}

// ---- The "rnHeaders" block -----------------------------------------------------

TEST_F(HeaderControl, WritesTheBlockByteExactAndReadsItBack) {
  TCustomHeaderSection* a = AddSection("Name", 120);
  a->SetMinWidth(20);
  a->SetMaxWidth(300);
  a->SetAlignment(2);
  TCustomHeaderSection* b = AddSection("", 60);
  b->SetStyle(1);
  b->SetAllowClick(false);
  TResourceStream out;
  ASSERT_TRUE(h->WriteSCUResource(out));
  const std::vector<uint8_t>* block = nullptr;
  for (auto& [name, bytes] : out.Entries())
    if (name == "rnHeaders") block = &bytes;
  ASSERT_NE(block, nullptr);
  // Layout: a four-byte little-endian count, then for each record a length-prefixed text, Style,
  // Width, MinWidth and MaxWidth as four bytes each, AllowClick and AllowSize as one byte each,
  // and Alignment as four bytes. A record is therefore text length + 23 bytes; 300 is 0x012C and
  // 10000 is 0x2710.
  const std::vector<uint8_t> expected = {
      2, 0, 0, 0,                                                  // count
      4, 'N', 'a', 'm', 'e', 0, 0, 0, 0, 120, 0, 0, 0, 20, 0, 0, 0,  // text, Style, Width, MinWidth
      0x2C, 1, 0, 0, 1, 1, 2, 0, 0, 0,                              // MaxWidth, clicks, sizes, Alignment
      0, 1, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0,                       // "", Style 1, Width 60, MinWidth 0
      0x10, 0x27, 0, 0, 0, 1, 0, 0, 0, 0};                          // MaxWidth 10000, no click, sizes
  EXPECT_EQ(*block, expected);

  TCustomHeaderControl* back = Create<TCustomHeaderControl>(nullptr);
  // The section added here is replaced by the read, so the re-encoded result must match expected
  // exactly.
  back->Sections()->Add();  // replaced by the read
  back->ReadSCUResource("rnHeaders", block->data(), static_cast<uint32_t>(block->size()));
  EXPECT_EQ(EncodeHeadersBlock(*back->Sections()), expected);
  delete back;
}

TEST_F(HeaderControl, NothingToWriteWithoutSections) {
  // With the collection never created, or created but empty, the bar writes no "rnHeaders" block
  // at all.
  for (bool create : {false, true}) {
    if (create) h->Sections();
    TResourceStream out;
    EXPECT_TRUE(h->WriteSCUResource(out));
    for (auto& e : out.Entries()) EXPECT_NE(e.first, "rnHeaders");
  }
}

// 255 characters, the most a one-byte length can give, plus 23 bytes of fields makes a 278-byte
// record after the 4-byte count.
TEST_F(HeaderControl, LongestTextMakesA278ByteRecord) {
  std::string text(255, 'x');
  AddSection(text.c_str(), 100);
  std::vector<uint8_t> block = EncodeHeadersBlock(*h->Sections());
  EXPECT_EQ(block.size(), 4u + 278u);
  auto recs = DecodeHeadersBlock(block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].Text, text);
}

TEST_F(HeaderControl, ReadAppliesFieldsThroughTheirRules) {
  // Width 12000 is clamped by the default MaxWidth before the stored limits
  // arrive; Width 50 with MinWidth 80 grows when MinWidth arrives.
  THeaderRecord r1{"a", 0, 12000, 0, 10000, true, true, 0};
  THeaderRecord r2{"b", 0, 50, 80, 200, false, false, 1};
  LoadHeaderRecords(*h->Sections(), {r1, r2});
  EXPECT_EQ(h->Sections()->Items(0)->Width(), 10000);
  TCustomHeaderSection* b = h->Sections()->Items(1);
  EXPECT_EQ(std::make_tuple(b->Width(), b->MinWidth(), b->MaxWidth(), b->AllowClick(), b->AllowSize(), b->Alignment()),
            std::make_tuple(80, 80, 200, false, false, 1));
}

TEST_F(HeaderControl, ShortOrDamagedBlocksKeepWhatWasWhole) {
  // Builds a two-record block: "ab" makes a 25-byte record and "c" a 24-byte one. Each has Style
  // 0, Width 30, MinWidth 0, MaxWidth 10000, both flags on and Alignment 0.
  std::vector<uint8_t> two = {2, 0, 0, 0};
  for (const char* t : {"ab", "c"}) {
    two.push_back(static_cast<uint8_t>(std::strlen(t)));
    two.insert(two.end(), t, t + std::strlen(t));
    std::vector<uint8_t> rest = {0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x27, 0, 0, 1, 1, 0, 0, 0, 0};
    two.insert(two.end(), rest.begin(), rest.end());
  }
  ASSERT_EQ(two.size(), 4u + 25u + 24u);
  struct Case { const char* what; std::vector<uint8_t> bytes; size_t sections; };
  std::vector<uint8_t> hugeCount = two;
  hugeCount[0] = hugeCount[1] = hugeCount[2] = hugeCount[3] = 0xFF;
  std::vector<uint8_t> longText = {1, 0, 0, 0, 200, 'a', 'b'};  // text length past the end
  // The reader keeps every whole record and stops at the first incomplete one: 29 bytes is exactly
  // the count plus "ab". A count of 0xFFFFFFFF still gives the two whole records, and a text
  // length running past the end gives none.
  for (const Case& c : {Case{"whole", two, 2}, Case{"cut in the second record", {two.begin(), two.end() - 1}, 1},
                        Case{"cut after the first record", {two.begin(), two.begin() + 29}, 1},
                        Case{"cut in the first record's text", {two.begin(), two.begin() + 6}, 0},
                        Case{"count only", {two.begin(), two.begin() + 4}, 0},
                        Case{"shorter than the count", {two.begin(), two.begin() + 3}, 0},
                        Case{"empty", {}, 0}, Case{"huge count", hugeCount, 2},
                        Case{"text length past the end", longText, 0}}) {
    // A stale section is added before each read, so the expected counts also show that a read
    // replaces the old sections and does not append to them.
    AddSection("stale", 10);
    // An empty case passes nullptr with size 0.
    h->ReadSCUResource("rnHeaders", c.bytes.empty() ? nullptr : c.bytes.data(),
                       static_cast<uint32_t>(c.bytes.size()));
    EXPECT_EQ(static_cast<size_t>(h->Sections()->Count()), c.sections) << c.what;
    if (c.sections > 0) {
      EXPECT_EQ(h->Sections()->Items(0)->Text(), "ab") << c.what;
    }
  }
}

TEST_F(HeaderControl, OtherBlocksGoToTheControl) {
  std::vector<uint8_t> junk = {1, 2, 3};
  // A block with any other name leaves the sections alone and is kept by the base class, which
  // writes it back unchanged.
  h->ReadSCUResource("rnSomething", junk.data(), 3);
  EXPECT_FALSE(h->SectionsCreated());
  TResourceStream out;
  ASSERT_TRUE(h->WriteSCUResource(out));
  ASSERT_EQ(out.Entries().size(), 1u) << "kept and written back by the base";
  EXPECT_EQ(out.Entries()[0].first, "rnSomething");
}

// The class can be found by its name, and a 24 by 24 palette bitmap is registered under the same
// name.
TEST_F(HeaderControl, RegisteredByNameWithItsPaletteBitmap) {
  EXPECT_EQ(GetClass("TCustomHeaderControl"), &TCustomHeaderControl::StaticClass());
  TBitmap palette;
  palette.LoadFromResourceName("TCustomHeaderControl");
  EXPECT_EQ(std::make_pair(palette.Width(), palette.Height()), std::make_pair(24, 24));
  std::vector<uint8_t> bytes = HeaderPaletteBitmap();
  ASSERT_GE(bytes.size(), 26u);
  // In a 14-byte file header followed by a 12-byte core header, the bit count sits at bytes 24..25
  // as a little-endian value.
  EXPECT_EQ(bytes[24] | bytes[25] << 8, 4) << "4 bits per pel: 16 colours";
  // 16 palette entries of 3 bytes each, then 24 rows of 24 pels at 4 bits: 12 bytes a row, which
  // is already a multiple of 4.
  EXPECT_EQ(bytes.size(), 14u + 12 + 16 * 3 + 24 * 12);
}

TEST_F(HeaderControl, SectionsIsAPublishedCollection) {
  const TPropInfo* p = TCustomHeaderControl::StaticClass().FindProperty("Sections");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Kind, TPropKind::Collection);
  ASSERT_TRUE(p->RefClass);
  EXPECT_TRUE(TCustomHeaderSections::StaticClass().InheritsFrom(*p->RefClass()));
  // Read: the bar's own collection, which a designer edits with the
  // editor registered for its class.
  AddSection("a", 40);
  // Reading the property returns the bar's live collection, and a property editor is registered
  // for its class.
  TPersistent* value = p->GetObject(*h);
  EXPECT_EQ(value, h->Sections());
  EXPECT_TRUE(FindPropertyEditor(value->ClassType()));
  // Written: the sections are copied in.
  std::unique_ptr<TCustomHeaderSections> other(Create<TCustomHeaderSections>(nullptr));
  other->Add()->SetText("x");
  other->Add()->SetText("y");
  // Writing the property copies the given sections in, as SetSections does, so other keeps its own
  // items.
  p->SetObject(*h, other.get());
  ASSERT_EQ(h->Sections()->Count(), 2);
  EXPECT_EQ(h->Sections()->Items(1)->Text(), "y");
  // A form resource keeps the sections in their block, not as a value.
  TFormNode node = ComponentToFormNode(*h);
  for (const auto& prop : node.Properties) EXPECT_NE(prop.Name, "Sections");
}

}  // namespace

namespace {

// On a form shown by the layer, by real pointer moves, the header of a
// multi-column list (which passes its mouse on to the list control): the
// sizing pointer shows over an edge and while a drag lasts, and never
// outlives the pointer's stay there, whether it leaves the edge inside the
// header, into the list below or onto the bare form.
TEST_F(HeaderControl, TheSizingPointerShowsOnlyOverAnEdgeAndDuringADrag) {
  std::unique_ptr<TForm> form(Create<TForm>(nullptr));
  form->SetBounds(100, 100, 300, 200);
  auto* columns = Create<TMultiColumnListBox>(form.get());
  columns->SetParent(form.get());
  columns->SetBounds(10, 10, 220, 150);
  // The list box's header already holds a section at index 0, so the test only sets its width.
  TCustomHeaderControl* live = columns->Header();
  TListBox* list = columns->ListBox();
  TCustomHeaderSection* a = live->Sections()->Items(0);
  a->SetWidth(100);
  form->Show();
  ASSERT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return live->Showing() && list->Showing();
  }));
  // Looks up the system arrow and west-east sizing pointers, so each step can compare them with
  // the pointer shown on the desktop.
  HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  HPOINTER sizing = WinQuerySysPointer(HWND_DESKTOP, SPTR_SIZEWE, FALSE);
  // y 10 lies within the header's rows.
  auto inHeader = [&](int32_t x) { return live->ClientToScreen(TPoint{x, 10}); };
  struct Step {
    const char* what;
    TPoint at;
    int button;
    bool down;
    HPOINTER shown;
  };
  // Button 0 is a plain move; button 1 with down true or false presses or releases. The drag from
  // x 100 to x 130 leaves the first section's edge at 130, so the later "on the edge" steps point
  // there.
  for (const Step& s : {Step{"on a section", inHeader(50), 0, false, arrow}, {"on its edge", inHeader(100), 0, false, sizing},
                        {"pressed there", inHeader(100), 1, true, sizing}, {"dragged", inHeader(130), 0, false, sizing},
                        {"released", inHeader(130), 1, false, sizing}, {"over the list", list->ClientToScreen(TPoint{50, 50}), 0, false, arrow},
                        {"on the edge again", inHeader(130), 0, false, sizing},
                        {"straight into the list", list->ClientToScreen(TPoint{50, 90}), 0, false, arrow},
                        {"on the edge", inHeader(130), 0, false, sizing},
                        {"straight onto the form", list->ClientToScreen(TPoint{250, 110}), 0, false, arrow},
                        {"on the edge", inHeader(130), 0, false, sizing}, {"off it in the header", inHeader(160), 0, false, arrow}}) {
    // Each step waits until the desktop pointer matches the one expected, and stops the test if it
    // never does.
    pmwinlayer::InjectMouse(s.at.X, s.at.Y, s.button, s.down);
    ASSERT_TRUE(os2test::waitFor([&] {
      Application->ProcessMessages();
      return WinQueryPointer(HWND_DESKTOP) == s.shown;
    })) << s.what;
    // On release the new width must arrive, and both the bar's Cursor and its SizingPointer are
    // back at 0, even though the pointer still rests on the edge and shows sizing.
    if (s.button == 1 && !s.down) {
      EXPECT_TRUE(os2test::waitFor([&] {
        Application->ProcessMessages();
        return a->Width() == 130;
      })) << "the drag resized the first section";
      EXPECT_EQ(live->Cursor(), 0);
      EXPECT_EQ(live->SizingPointer(), 0);
    }
  }
}

}  // namespace
