// The class library's header control: where it differs from the control
// library's header bar built on the same code (one pixel between sections,
// Spacing 1, "rnHeaders" read adds sections, no OnSectionResize, one-pixel
// bevels and a last section only as wide as itself).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "os2test.h"
#include "spcc/HeaderCtrls.h"
#include "spcc/StdCtrls.h"

using namespace spcc;

namespace {

// kFace is the control's face colour, which also fills the gap between sections; kBack is
// pre-painted on the bitmap so any pixel the control leaves untouched stays pure green.
constexpr TColor kFace = 0xC0C0C0, kBack = 0x00FF00;

// Lets a test paint the control onto an ordinary bitmap without a window, by pointing the
// control's canvas at the bitmap's canvas for one Paint call.
class TTestHeaderControl : public THeaderControl {
 public:
  void PaintOn(TBitmap& b) {
    SetCanvas(b.Canvas());
    Paint(Rect(0, 0, b.Width(), b.Height()));
    // The canvas is detached again so the control holds no pointer to a bitmap's canvas once the
    // call returns.
    SetCanvas(nullptr);
  }
};

class HeaderCtrls : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_unique<os2test::TempRoot>();
    InitApplication();
    RegisterStdControls();
    // Every test starts from a 300x20 header with no sections; both handlers append to log, so a
    // test can check which events fired and in what order.
    h = Create<TTestHeaderControl>(nullptr);
    h->SetColor(kFace);
    h->SetBounds(0, 0, 300, 20);
    h->OnSectionResize = THeaderControlSectionEvent([this](TObject*, THeaderSection*) { log.push_back("resize"); });
    // Track events are logged as "track <width> <state>".
    h->OnSectionTrack = THeaderControlSectionTrackEvent([this](TObject*, THeaderSection*, int32_t w, int32_t st) {
      log.push_back("track " + std::to_string(w) + " " + std::to_string(st));
    });
  }
  void TearDown() override {
    // The control is deleted before DoneApplication, because it was created after InitApplication.
    delete h;
    DoneApplication();
  }
  // Sections are laid out left to right in the order they are added.
  THeaderSection* Add(int32_t width) {
    THeaderSection* s = h->Sections()->Add();
    s->SetWidth(width);
    return s;
  }
  std::unique_ptr<os2test::TempRoot> root;
  TTestHeaderControl* h = nullptr;
  std::vector<std::string> log;
};

TEST_F(HeaderCtrls, DefaultsAndRegistration) {
  EXPECT_EQ(h->Spacing(), 1);
  EXPECT_EQ(h->SectionGap(), 1);
  EXPECT_EQ(h->Sections()->ClassName(), "THeaderSections");
  EXPECT_EQ(h->Sections()->Name(), "HeaderSections");
  EXPECT_EQ(h->Sections()->HeaderControl(), h);
  EXPECT_EQ(Add(100)->HeaderControl(), h);
  EXPECT_EQ(GetClass("THeaderControl"), &THeaderControl::StaticClass());
}

TEST_F(HeaderCtrls, OnePixelBetweenSections) {
  THeaderSection* a = Add(100);
  THeaderSection* b = Add(50);
  THeaderSection* c = Add(80);
  // Each tuple gives the spacing, then the expected left of b and of c. With a 100 wide, b starts
  // at 100 + spacing + 1: 102 for spacing 1, 101 for 0, 106 for 5. c follows at lb + 50 + spacing
  // + 1, for example 102 + 52 = 154.
  for (auto [spacing, lb, lc] : {std::tuple{1, 102, 154}, std::tuple{0, 101, 152}, std::tuple{5, 106, 162}}) {
    h->SetSpacing(spacing);
    EXPECT_EQ(std::make_tuple(a->Left(), b->Left(), c->Left(), c->Right()), std::make_tuple(0, lb, lc, lc + 80))
        << spacing;
  }
  // Back to spacing 1, so a covers 0..100, b covers 102..152 and c starts at 154.
  h->SetSpacing(1);
  // x is the probed point, hit is the expected section index (-1 for none), and sizes says whether
  // a press there starts sizing.
  struct Case { int32_t x; int hit; bool sizes; };
  // Presses at 99 and 101 around a's edge at 100, and at 151 and 153 around b's edge at 152, start
  // sizing. x 98 hits a without sizing, and 102 and 103 neither hit a section nor size.
  for (Case k : {Case{98, 0, false}, {99, -1, true}, {101, -1, true}, {102, -1, false}, {103, -1, false},
                 {104, 1, false}, {149, 1, false}, {151, -1, true}, {153, -1, true}}) {
    THeaderSection* s = h->SectionFromPoint(k.x, 10);
    EXPECT_EQ(s ? s->Index() : -1, k.hit) << k.x;
    h->MouseDown(mbLeft, 0, k.x, 10);
    // A press that starts sizing leaves TrackState 0, which matches the state of the first track
    // event.
    EXPECT_EQ(h->TrackState() == 0, k.sizes) << k.x;
    // Releasing after every press ends any track, so the next case starts from rest.
    h->MouseUp(mbLeft, 0, k.x, 10);
  }
}

TEST_F(HeaderCtrls, AResizeFiresNoOnSectionResize) {
  THeaderSection* a = Add(100);
  a->SetMaxWidth(120);
  // The press at x 100 is on a's right edge, so the drag that follows resizes a.
  h->MouseDown(mbLeft, 0, 100, 10);
  h->MouseMove(0, 200, 10);
  h->MouseUp(mbLeft, 0, 200, 10);
  EXPECT_EQ(a->Width(), 120);
  // States 0, 1 and 2 mark the start, the move and the end of the drag. The move reports the raw
  // 200, while the end reports the width capped by MaxWidth to 120. No "resize" entry is logged.
  EXPECT_EQ(log, (std::vector<std::string>{"track 100 0", "track 200 1", "track 120 2"}));
}

TEST_F(HeaderCtrls, ReadingSectionsAddsThem) {
  Add(10)->SetText("kept");
  // The source collection is encoded and freed before the read, so h can only get its sections
  // from the bytes.
  TBaseHeaderSections* src = Create<THeaderSections>(nullptr);
  src->Add()->SetText("one");
  src->Add()->SetText("two");
  std::vector<uint8_t> block = EncodeHeadersBlock(*src);
  delete src;
  // Reading the block appends to the existing "kept" section instead of replacing it.
  h->ReadSCUResource("rnHeaders", block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_EQ(h->Sections()->Count(), 3);
  EXPECT_EQ(std::make_tuple(h->Sections()->Items(0)->Text().str(), h->Sections()->Items(1)->Text().str(),
                            h->Sections()->Items(2)->Text().str()),
            std::make_tuple(std::string("kept"), std::string("one"), std::string("two")));
}

TEST_F(HeaderCtrls, PaintsOnePixelBevelsAndNoMoreThanTheSections) {
  h->SetBevelWidth(3);
  Add(100);
  Add(50);
  TBitmap b(300, 20);
  b.Canvas()->FillRect(Rect(0, 0, 300, 20), kBack);
  h->PaintOn(b);
  TCanvas* k = b.Canvas();
  // First section x 0..100, the gap at 101, the second 102..152.
  EXPECT_EQ(k->Pixels(0, 10), 0xFFFFFF);
  EXPECT_EQ(k->Pixels(1, 10), kFace) << "a one-pixel bevel although BevelWidth is 3";
  // The right edge at x 100 is the dark bevel, the left edge at 0 the white one.
  EXPECT_EQ(k->Pixels(100, 10), 0x808080);
  EXPECT_EQ(k->Pixels(101, 10), kFace) << "the gap is filled";
  EXPECT_EQ(k->Pixels(102, 10), 0xFFFFFF);
  EXPECT_EQ(k->Pixels(152, 10), 0x808080);
  // x 200 is past the second section's end at 152.
  EXPECT_EQ(k->Pixels(200, 10), kBack) << "nothing past the last section";
}

}  // namespace
