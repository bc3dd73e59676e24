// The cool bar: buttons one pixel apart, pictures chosen by state and placed
// by alignment (checked by pixels), the flat style's hot tracking and its
// timer, the tiled background, the "rnCoolHeaders" block, and sections that
// leave the collection while the bar refers to them.
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ControlsFixture.h"
#include "PixelFixture.h"
#include "coolbar2.h"
#include "spcc/FormResource.h"
#include "spcc/StdCtrls.h"
#include "os2test.h"
#include "pmwinlayer.h"

using namespace spcc;

namespace {

// Colours the pixel checks compare against: kFace is the bar's Color set in SetUp, kInk its pen
// colour, kGrey the bottom line and the bevel's shaded sides; each picture colour identifies which
// list entry was drawn.
constexpr TColor kFace = 0xC0C0C0, kInk = 0x000000, kGrey = 0x808080;
constexpr TColor kPicture = 0x00FF00, kHotPicture = 0x0000FF, kOtherPicture = 0xFFFF00;

using TTestCoolBar = TPaintedOnBitmap<TCoolBar2>;

// A 16 x 16 picture of one colour; its mask is opaque but for the top-right
// pixel, which is transparent (white in the mask, black in the picture).
void AddPicture(TImageList* list, TColor c, bool withMask = true) {
  TBitmap img(16, 16), mask(16, 16);
  img.Canvas()->FillRect(Rect(0, 0, 16, 16), c);
  // An all-black mask makes every pixel opaque; only the corner set below becomes transparent.
  mask.Canvas()->FillRect(Rect(0, 0, 16, 16), 0x000000);
  if (withMask) {
    // With y growing upward, (15, 15) is the top-right pixel; the painting tests expect the face
    // colour there, or black when the picture is greyed.
    img.Canvas()->SetPixel(15, 15, 0x000000);
    mask.Canvas()->SetPixel(15, 15, 0xFFFFFF);
  }
  // Without a mask the list gets nullptr, which GreyingNeedsAMask relies on to get an entry that
  // cannot be greyed.
  list->Add(&img, withMask ? &mask : nullptr);
}

class CoolBar : public ControlsTest {
 protected:
  void SetUp() override {
    bar = Create<TTestCoolBar>(nullptr);
    bar->SetColor(kFace);
    bar->SetPenColor(kInk);
    // The 200 x 50 size fixes the coordinates used below: row y 0 is the grey bottom line and a
    // first 60-wide button covers x 0..60, y 1..49.
    bar->SetBounds(0, 0, 200, 50);
    images = Create<TImageList>(nullptr);
    // Tests set Image 0, HotImage 1 and DisabledImage 2 to get these colours, so the order of
    // these calls matters.
    AddPicture(images, kPicture);       // 0
    AddPicture(images, kHotPicture);    // 1
    AddPicture(images, kOtherPicture);  // 2
    // Every handler appends a tag to log, so the mouse tests can compare both which events fired
    // and in what order.
    bar->OnSectionClick = THeaderControlSectionEvent([this](TObject*, THeaderSection* s) {
      log.push_back("click " + s->Text().str());
    });
    bar->OnSectionResize = THeaderControlSectionEvent([this](TObject*, THeaderSection*) { log.push_back("resize"); });
    bar->OnSectionTrack = THeaderControlSectionTrackEvent([this](TObject*, THeaderSection*, int32_t w, int32_t st) {
      log.push_back("track " + std::to_string(w) + " " + std::to_string(st));
    });
    bar->OnMouseDown = TMouseEvent([this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
      log.push_back("down");
    });
    bar->OnDblClick = TNotifyEvent([this](TObject*) { log.push_back("dblclick"); });
  }
  void TearDown() override {
    delete bar;
    delete images;
  }
  // Width defaults to the section's own default of 60, so Add("a") and a bare Sections()->Add()
  // give the same geometry.
  TCoolSection2* Add(const char* text, int32_t width = 60) {
    TCoolSection2* s = bar->Sections()->Add();
    s->SetText(text);
    s->SetWidth(width);
    return s;
  }
  TColor Pel(TBitmap& b, int32_t x, int32_t y) { return b.Canvas()->Pixels(x, y); }
  TTestCoolBar* bar = nullptr;
  TImageList* images = nullptr;
  std::vector<std::string> log;
};

TEST_F(CoolBar, StartsWithItsDefaults) {
  EXPECT_EQ(bar->Name(), "CoolBar");
  EXPECT_EQ(bar->Spacing(), 1);
  EXPECT_TRUE(bar->Flat());
  EXPECT_EQ(bar->HotColor(), 0x0000FF);
  EXPECT_FALSE(bar->ShowText());
  EXPECT_FALSE(bar->ShowImages());
  EXPECT_EQ(bar->BackgroundBitmap(), nullptr);
  ASSERT_NE(bar->HotTimer(), nullptr);
  EXPECT_EQ(bar->HotTimer()->Interval(), 50u);
  EXPECT_FALSE(bar->HotTimer()->Enabled());
  EXPECT_EQ(bar->HotTimer()->Owner(), bar);
  EXPECT_EQ(bar->Sections()->Name(), "CoolSections");
  EXPECT_EQ(bar->Sections()->CoolBar(), bar);
  TCoolSection2* s = bar->Sections()->Add();
  // Alignment 2 places the picture above the caption; AllowSize false means no edge can be dragged
  // until a test allows it.
  EXPECT_EQ(std::make_tuple(s->Width(), s->Alignment(), s->AllowSize(), s->AllowClick(), s->Image(), s->HotImage(),
                            s->DisabledImage(), s->Disabled()),
            std::make_tuple(60, 2, false, true, -1, -1, -1, false));
  // The class is looked up by name, and its palette picture is found as a resource under that same
  // name.
  EXPECT_EQ(GetClass("TCoolBar2"), &TCoolBar2::StaticClass());
  TBitmap palette;
  palette.LoadFromResourceName("TCoolBar2");
  EXPECT_EQ(std::make_pair(palette.Width(), palette.Height()), std::make_pair(24, 24));
}

TEST_F(CoolBar, AssignCopiesPicturesButNotTheHint) {
  TCoolSection2* a = Add("a");
  a->SetImage(2);
  a->SetHotImage(1);
  a->SetDisabledImage(0);
  a->SetDisabled(true);
  a->SetHint("tip");
  TCoolSection2* b = Add("b", 30);
  // b starts 30 wide; after the copy it has a's text, width 60 and picture fields, but its hint
  // stays empty.
  b->Assign(a);
  EXPECT_EQ(std::make_tuple(b->Text().str(), b->Width(), b->Image(), b->HotImage(), b->DisabledImage(), b->Disabled(),
                            b->Hint().str()),
            std::make_tuple(std::string("a"), 60, 2, 1, 0, true, std::string()));
}

TEST_F(CoolBar, ButtonsLieOnePixelApart) {
  TCoolSection2* a = Add("a", 60);
  TCoolSection2* b = Add("b", 40);
  TCoolSection2* c = Add("c", 20);
  // Each button covers Left..Left + Width inclusive, then Spacing pixels of gap: b starts at 0 +
  // 60 + 1 + 1 = 62 and c at 62 + 40 + 1 + 1 = 104; with spacing 0 they move to 61 and 61 + 40 + 1
  // = 102.
  EXPECT_EQ(std::make_tuple(a->Left(), b->Left(), c->Left()), std::make_tuple(0, 62, 104));
  bar->SetSpacing(0);
  EXPECT_EQ(std::make_tuple(b->Left(), c->Left()), std::make_tuple(61, 102));
  bar->SetSpacing(1);
  struct Case { int32_t x; TCoolSection2* hit; };
  // Points x 1 and 59 lie inside a's span yet miss it, as x 63 misses b starting at 62; x 150 lies
  // past c's 104..124.
  for (Case k : {Case{1, nullptr}, {2, a}, {58, a}, {59, nullptr}, {63, nullptr}, {64, b}, {100, b}, {150, nullptr}}) {
    EXPECT_EQ(bar->SectionFromPoint(k.x, 25), k.hit) << k.x;
  }
}

// ---- Painting --------------------------------------------------------------------

TEST_F(CoolBar, FlatBarShowsABevelOnlyOnTheHotButton) {
  Add("a");
  Add("b");
  struct Case { bool flat; bool hot; bool bevel; };
  // Flat and cold shows no bevel; flat and hot, or not flat at all, shows the outline and raised
  // bevel on the first button.
  for (Case k : {Case{true, false, false}, {true, true, true}, {false, false, true}}) {
    bar->SetFlat(k.flat);
    // x 30 is inside the first button; x 199 lies past both buttons (the second spans 62..122), so
    // nothing is hot.
    if (k.hot) bar->MouseMove(0, 30, 25);
    else bar->MouseMove(0, 199, 25);
    TBitmap b(200, 50);
    bar->PaintOn(b);
    std::string tag = std::string(k.flat ? "flat" : "raised") + (k.hot ? " hot" : "");
    EXPECT_EQ(Pel(b, 100, 0), kGrey) << tag << ": the bottom row is a grey line";
    EXPECT_EQ(Pel(b, 199, 0), kGrey) << tag;
    // The first button covers x 0..60, y 1..49 (inclusive).
    EXPECT_EQ(Pel(b, 0, 25), k.bevel ? kInk : kFace) << tag << " outline at the left";
    EXPECT_EQ(Pel(b, 60, 25), k.bevel ? kInk : kFace) << tag << " outline at the right";
    EXPECT_EQ(Pel(b, 30, 49), k.bevel ? kInk : kFace) << tag << " outline at the top";
    EXPECT_EQ(Pel(b, 30, 1), k.bevel ? kInk : kFace) << tag << " outline at the bottom";
    // A raised bevel is white on its inner left column and grey on its inner right one, inside the
    // black outline.
    EXPECT_EQ(Pel(b, 1, 25), k.bevel ? 0xFFFFFF : kFace) << tag << " raised bevel inside";
    EXPECT_EQ(Pel(b, 59, 25), k.bevel ? kGrey : kFace) << tag;
    EXPECT_EQ(Pel(b, 61, 25), kFace) << tag << " the gap";
    // The pointer is never over the second button here, so its outline at x 62 shows only when the
    // bar is not flat.
    EXPECT_EQ(Pel(b, 62, 25), k.flat ? kFace : kInk) << tag << " the second button is never hot here";
    EXPECT_EQ(Pel(b, 30, 25), kFace) << tag;
  }
}

TEST_F(CoolBar, PressedButtonIsSunken) {
  bar->SetFlat(false);
  Add("a");
  bar->MouseDown(mbLeft, 0, 30, 25);
  ASSERT_EQ(bar->PressedSection(), bar->Sections()->Items(0));
  TBitmap b(200, 50);
  bar->PaintOn(b);
  EXPECT_EQ(Pel(b, 0, 25), kInk);
  // Pressed, the bevel turns over: grey at the inner left (x 1) and top (y 48), white at the inner
  // right (x 59) and bottom (y 2).
  EXPECT_EQ(Pel(b, 1, 25), kGrey) << "dark at the left when pressed";
  EXPECT_EQ(Pel(b, 30, 48), kGrey) << "and at the top";
  EXPECT_EQ(Pel(b, 59, 25), 0xFFFFFF);
  EXPECT_EQ(Pel(b, 30, 2), 0xFFFFFF);
}

TEST_F(CoolBar, OwnerDrawnButtonsGoToOnDrawSection) {
  TCoolSection2* a = Add("a");
  // Style 1 sends this button to OnDrawSection; the second keeps the default drawing, so exactly
  // one call is expected.
  a->SetStyle(1);
  a->SetDisabled(true);
  Add("b", 40);
  std::vector<std::tuple<int32_t, int32_t, int32_t, bool, bool, bool>> calls;
  bar->OnDrawSection = TCoolDrawSectionEvent([&](TObject*, TCoolSection2*, TRect& r, bool p, bool h, bool e) {
    calls.emplace_back(r.Left, r.Right, r.Bottom, p, h, e);
  });
  TBitmap b(200, 50);
  bar->PaintOn(b);
  ASSERT_EQ(calls.size(), 1u);
  // The rectangle is inclusive, x 0..60 from y 1 above the bottom line; not pressed, not hot, and
  // not enabled because the section is disabled.
  EXPECT_EQ(calls[0], std::make_tuple(0, 60, 1, false, false, false));
}

class CoolBarPictures : public CoolBar {
 protected:
  void SetUp() override {
    CoolBar::SetUp();
    bar->SetImages(images);
    bar->SetShowImages(true);
  }
};

TEST_F(CoolBarPictures, NothingShowsUntilAskedFor) {
  TCoolSection2* a = Add("Ab");
  a->SetImage(0);
  bar->SetShowImages(false);
  TBitmap b(200, 50);
  bar->PaintOn(b);
  // A Right of -1 from BoxOf is taken here to mean no pixel of that colour was found.
  EXPECT_EQ(BoxOf(b, kPicture).Right, -1) << "no picture";
  EXPECT_EQ(BoxOf(b, kInk).Right, -1) << "no caption";
  bar->SetShowImages(true);
  bar->SetShowText(true);
  bar->PaintOn(b);
  EXPECT_GE(BoxOf(b, kPicture).Right, 0);
  EXPECT_GE(BoxOf(b, kInk).Right, 0);
}

TEST_F(CoolBarPictures, CentredPictureAboveTheCaption) {
  // Button 0..60 x 1..49; picture 16 x 16, caption th high, 3 between.
  TCoolSection2* a = Add("Ab");
  a->SetImage(0);
  bar->SetShowText(true);
  TBitmap probe(1, 1);
  // The caption height depends on the font, so the expected positions are computed from it rather
  // than fixed.
  const int32_t th = probe.Canvas()->TextHeight("Ab");
  struct Case { bool text; bool pressed; };
  for (Case k : {Case{false, false}, {false, true}, {true, false}, {true, true}}) {
    bar->SetShowText(k.text);
    if (k.pressed) bar->MouseDown(mbLeft, 0, 30, 25);
    TBitmap b(200, 50);
    bar->PaintOn(b);
    if (k.pressed) bar->MouseUp(mbLeft, 0, 30, 25);
    // The content is the picture alone (16 high) or picture, 3-pixel gap and caption, centred in
    // the 48 rows above y 1 but never starting below y 4.
    int32_t ch = k.text ? 16 + 3 + th : 16;
    // Without caption: y = max(1 + (48 - 16) / 2, 4) = 17. With a caption of, say, th 12: ch = 31,
    // y = 1 + 17 / 2 = 9, and the picture's bottom sits at 9 + 3 + 12 = 24.
    int32_t y = std::max(1 + (48 - ch) / 2, 4);
    // The 16-wide picture is centred in the button at (60 - 16) / 2 = 22; a press moves it one
    // pixel right and one down.
    int32_t px = 22 + (k.pressed ? 1 : 0);
    int32_t py = y - (k.pressed ? 1 : 0) + (k.text ? 3 + th : 0);
    TRect r = BoxOf(b, kPicture);
    std::string tag = std::string(k.text ? "caption" : "no caption") + (k.pressed ? " pressed" : "");
    EXPECT_EQ(std::make_tuple(r.Left, r.Bottom, r.Right, r.Top), std::make_tuple(px, py, px + 15, py + 15)) << tag;
    // That is the transparent top-right pixel, so the face colour must show through.
    EXPECT_EQ(Pel(b, px + 15, py + 15), kFace) << tag << ": the masked pixel keeps the background";
  }
}

TEST_F(CoolBarPictures, PictureBesideTheCaptionByAlignment) {
  TCoolSection2* a = Add("Ab");
  a->SetImage(0);
  bar->SetShowText(true);
  TBitmap probe(1, 1);
  const int32_t tw = probe.Canvas()->TextWidth("Ab");
  // Caption, 3-pixel gap and picture are centred together in the button.
  const int32_t cw = tw + 16 + 3;
  // Alignment 0: picture right of the caption; 1: left of it. Neither moves
  // when pressed (the caption does).
  for (int32_t align : {0, 1}) {
    a->SetAlignment(align);
    // Worked with tw 14: cw = 33 and (60 - 33) / 2 = 13. Alignment 0: caption from 13, picture at
    // 13 + 14 + 2 = 29. Alignment 1: x = 29, picture at 29 - 19 = 10, with the caption to its
    // right.
    int32_t x = (60 - cw) / 2 + (align == 1 ? 16 : 0);
    int32_t px = align == 0 ? x + tw + 2 : x - 3 - 16;
    for (bool pressed : {false, true}) {
      if (pressed) bar->MouseDown(mbLeft, 0, 30, 25);
      TBitmap b(200, 50);
      bar->PaintOn(b);
      if (pressed) bar->MouseUp(mbLeft, 0, 30, 25);
      TRect pic = BoxOf(b, kPicture);
      // The picture's left edge is the same pressed and unpressed; only the caption is expected to
      // move.
      EXPECT_EQ(pic.Left, px) << align << (pressed ? " pressed" : "");
      TRect ink = BoxOf(b, kInk);
      ASSERT_GE(ink.Right, 0);
      if (align == 0) {
        EXPECT_LT(ink.Right, pic.Left);
      } else {
        EXPECT_GT(ink.Left, pic.Right);
      }
    }
  }
}

TEST_F(CoolBarPictures, PictureChosenByState) {
  enum Show { kNone, kNormal, kGreyed, kHot, kOther };
  struct Case { const char* what; int32_t image, hot, disabledImage; bool disabled, makeHot; Show shows; };
  for (const Case& k : {
           // A hot index outside the list falls back to the normal picture; a disabled section
           // greys its normal picture unless it has its own disabled picture, and a disabled index
           // outside the list shows the normal picture ungreyed.
           Case{"normal", 0, 1, -1, false, false, kNormal},
           Case{"hot", 0, 1, -1, false, true, kHot},
           Case{"hot without a valid hot picture", 0, 7, -1, false, true, kNormal},
           Case{"disabled: greyed normal picture", 0, 1, -1, true, false, kGreyed},
           Case{"disabled with its own picture", 0, 1, 2, true, false, kOther},
           Case{"disabled picture outside the list", 0, 1, 5, true, false, kNormal},
           Case{"all indexes outside the list", 9, 9, 9, false, false, kNone},
           Case{"negative picture", -1, -1, -1, false, false, kNone}}) {
    // Clearing first gives each case one fresh section, so nothing carries over from the previous
    // case.
    bar->Sections()->Clear();
    TCoolSection2* s = Add("");
    s->SetImage(k.image);
    s->SetHotImage(k.hot);
    s->SetDisabledImage(k.disabledImage);
    s->SetDisabled(k.disabled);
    // x 150 is outside the only button (0..60), so that move leaves nothing hot.
    bar->MouseMove(0, k.makeHot ? 30 : 150, 25);
    EXPECT_EQ(bar->HotSection() != nullptr, k.makeHot) << k.what;
    TBitmap b(200, 50);
    bar->PaintOn(b);
    // Picture at (22, 17) .. (37, 32); local (x, y) even sums are black when greyed.
    TColor at00 = Pel(b, 22, 17), at10 = Pel(b, 23, 17);
    switch (k.shows) {
      case kNone: EXPECT_EQ(std::make_pair(at00, at10), std::make_pair(kFace, kFace)) << k.what; break;
      case kNormal: EXPECT_EQ(std::make_pair(at00, at10), std::make_pair(kPicture, kPicture)) << k.what; break;
      case kHot: EXPECT_EQ(std::make_pair(at00, at10), std::make_pair(kHotPicture, kHotPicture)) << k.what; break;
      case kOther: EXPECT_EQ(std::make_pair(at00, at10), std::make_pair(kOtherPicture, kOtherPicture)) << k.what; break;
      case kGreyed:
        // Greyed, local pixels whose x + y is even are black: (0, 0) is black and (1, 0) keeps the
        // picture colour.
        EXPECT_EQ(std::make_pair(at00, at10), std::make_pair(kInk, kPicture)) << k.what;
        EXPECT_EQ(Pel(b, 23, 18), kInk) << k.what;
        EXPECT_EQ(Pel(b, 37, 32), kInk) << k.what << ": 15 + 15 is even, and the transparent pixel turns black";
        break;
    }
  }
}

TEST_F(CoolBarPictures, GreyingNeedsAMask) {
  TImageList* plain = Create<TImageList>(nullptr);
  // This entry has no mask, so the disabled section below must show the picture unchanged.
  AddPicture(plain, kPicture, false);
  bar->SetImages(plain);
  TCoolSection2* s = Add("");
  s->SetImage(0);
  s->SetDisabled(true);
  TBitmap b(200, 50);
  bar->PaintOn(b);
  EXPECT_EQ(std::make_pair(Pel(b, 22, 17), Pel(b, 23, 17)), std::make_pair(kPicture, kPicture));
  // Deleting the list reaches the bar through Notification, which drops its reference; the final
  // paint must then work with no list at all.
  delete plain;
  EXPECT_EQ(bar->Images(), nullptr) << "a freed image list is dropped";
  bar->PaintOn(b);
}

TEST_F(CoolBarPictures, CaptionColourByState) {
  bar->SetShowText(true);
  bar->SetShowImages(false);
  TCoolSection2* s = Add("Ab");
  struct Case { bool disabled, hot; TColor colour; };
  // Enabled and cold draws in ink, hot in the default HotColor, and disabled in grey whether hot
  // or not.
  for (Case k : {Case{false, false, kInk}, {false, true, 0x0000FF}, {true, false, kGrey}, {true, true, kGrey}}) {
    s->SetDisabled(k.disabled);
    bar->MouseMove(0, k.hot ? 30 : 150, 25);
    TBitmap b(200, 50);
    bar->PaintOn(b);
    int inside = 0, black = 0;
    // The scan stays inside the outline (x 3..57, y 2..48), so only the caption can add black
    // pixels; when the caption is not ink, none may be black.
    for (int32_t y = 2; y < 49; ++y)
      for (int32_t x = 3; x < 58; ++x) {
        inside += Pel(b, x, y) == k.colour;
        black += Pel(b, x, y) == kInk;
      }
    EXPECT_GT(inside, 0) << k.disabled << k.hot << ": the caption in its colour";
    if (k.colour != kInk) {
      EXPECT_EQ(black, 0) << k.disabled << k.hot << ": and in no other";
    }
  }
}

// ---- Background ------------------------------------------------------------------

TEST_F(CoolBar, BackgroundTilesFromItsOffsets) {
  // A 3 x 2 picture of six colours.
  TBitmap tile(3, 2);
  // Each of the six tile pixels gets its own colour, so a drawn pixel's colour tells which tile
  // pixel landed there.
  auto colour = [](int32_t x, int32_t y) { return TColor(0x100000 * (x + 1) + 0x10 * (y + 1)); };
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) tile.Canvas()->SetPixel(x, y, colour(x, y));
  bar->SetBackgroundBitmap(&tile);
  // The bar keeps a copy, so the local tile may go away afterwards.
  ASSERT_NE(bar->BackgroundBitmap(), &tile) << "the bar keeps its own copy";
  struct Case { TRect r; int32_t dx, dy; };
  for (Case k : {Case{Rect(0, 0, 9, 5), 0, 0}, {Rect(4, 3, 11, 8), 0, 0}, {Rect(2, 2, 12, 7), 1, -1},
                 {Rect(5, 5, 5, 5), -7, 4}}) {
    TBitmap b(20, 12);
    b.Canvas()->FillRect(Rect(0, 0, 20, 12), kFace);
    // DrawBackground paints on the canvas in use; pointing it at b lets the test read the result,
    // and nullptr afterwards restores the bar's own.
    bar->UseCanvas(b.Canvas());
    bar->DrawBackground(k.r, k.dx, k.dy);
    bar->UseCanvas(nullptr);
    int bad = 0;
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        bool inside = x >= k.r.Left && x <= k.r.Right && y >= k.r.Bottom && y <= k.r.Top;
        // Adding the period before the second % keeps the index non-negative when the difference
        // is negative. Worked: case (2, 2) with dx 1, dy -1 gives ((2 - 1) % 3, (2 + 1) % 2) =
        // tile pixel (1, 1); the one-pixel case (5, 5) with dx -7, dy 4 gives (12 % 3, 1 % 2) =
        // (0, 1).
        TColor want = inside ? colour(((x - k.dx) % 3 + 3) % 3, ((y - k.dy) % 2 + 2) % 2) : kFace;
        if (Pel(b, x, y) != want) ++bad;
      }
    EXPECT_EQ(bad, 0) << k.r.Left << "," << k.r.Bottom << " offsets " << k.dx << "," << k.dy;
  }
}

TEST_F(CoolBar, EmptyBackgroundBitmapFillsWithColor) {
  TBitmap empty;
  // An empty bitmap is still kept as the background, yet drawing falls back to the bar's Color.
  bar->SetBackgroundBitmap(&empty);
  ASSERT_NE(bar->BackgroundBitmap(), nullptr);
  TBitmap b(20, 12);
  b.Canvas()->FillRect(Rect(0, 0, 20, 12), 0x123456);
  bar->UseCanvas(b.Canvas());
  bar->DrawBackground(Rect(2, 2, 9, 9), 0, 0);
  bar->UseCanvas(nullptr);
  // Left 2 and Top 9 show the fill is inclusive; pixel (10, 5) lies outside it and keeps its old
  // colour.
  EXPECT_EQ(BoxOf(b, kFace).Left, 2);
  EXPECT_EQ(BoxOf(b, kFace).Top, 9);
  EXPECT_EQ(Pel(b, 10, 5), 0x123456);
}

TEST_F(CoolBar, PressedButtonMovesThePattern) {
  TBitmap tile(2, 1);
  tile.Canvas()->SetPixel(0, 0, 0x111111);
  tile.Canvas()->SetPixel(1, 0, 0x222222);
  bar->SetBackgroundBitmap(&tile);
  Add("a");
  TBitmap up(200, 50), down(200, 50);
  bar->PaintOn(up);
  bar->MouseDown(mbLeft, 0, 30, 25);
  bar->PaintOn(down);
  EXPECT_EQ(Pel(up, 30, 25), 0x111111);
  // x 30 is even, so it shows tile pixel 0 normally; pressed, the pattern moves one pixel right
  // and x 30 takes tile pixel (30 - 1) % 2 = 1.
  EXPECT_EQ(Pel(down, 30, 25), 0x222222) << "shifted one pixel right inside the pressed button";
  EXPECT_EQ(Pel(down, 61, 25), Pel(up, 61, 25)) << "the gap keeps its pattern";
  EXPECT_EQ(Pel(down, 150, 25), Pel(up, 150, 25)) << "the rest of the bar too";
}

// ---- Mouse -------------------------------------------------------------------------

TEST_F(CoolBar, PressingAndClicking) {
  TCoolSection2* a = Add("a");
  TCoolSection2* b = Add("b");
  b->SetDisabled(true);
  struct Case { const char* what; int32_t x; bool dbl; std::vector<std::string> log; };
  // A press on the enabled button is expected to log "down" twice before the click, a press on the
  // disabled button or outside the buttons once; a double click on the disabled button logs
  // nothing.
  for (const Case& k : {Case{"click", 30, false, {"down", "down", "click a"}},
                        Case{"disabled", 90, false, {"down"}},
                        Case{"double click", 30, true, {"dblclick", "click a"}},
                        Case{"double click on disabled", 90, true, {}},
                        Case{"outside the buttons", 150, false, {"down"}}}) {
    log.clear();
    if (k.dbl) {
      bar->MouseDblClick(mbLeft, 0, k.x, 25);
    } else {
      bar->MouseDown(mbLeft, 0, k.x, 25);
      bar->MouseUp(mbLeft, 0, k.x, 25);
    }
    EXPECT_EQ(log, k.log) << k.what;
  }
  a->SetAllowSize(true);
  log.clear();
  // With sizing now allowed on a, a drag from its right edge at x 60 resizes it.
  bar->MouseDown(mbLeft, 0, 60, 25);
  bar->MouseMove(0, 80, 25);
  bar->MouseUp(mbLeft, 0, 80, 25);
  // Each track entry is the width and then a stage number: 60 at the start, 80 while moving and 80
  // at the release, leaving a 80 wide.
  EXPECT_EQ(log, (std::vector<std::string>{"down", "down", "track 60 0", "track 80 1", "track 80 2"}))
      << "no OnSectionResize after a resize";
  EXPECT_EQ(a->Width(), 80);
  b->SetAllowSize(true);
  log.clear();
  // After the resize b spans 82..142; its right edge starts sizing even though b is disabled.
  bar->MouseDown(mbLeft, 0, b->Right(), 25);
  EXPECT_EQ(bar->SizingSection(), b) << "a disabled button's edge can still be dragged";
  bar->MouseUp(mbLeft, 0, b->Right(), 25);
}

TEST_F(CoolBar, HotTrackingFollowsThePointer) {
  TCoolSection2* a = Add("a");
  TCoolSection2* b = Add("b");
  TCoolSection2* c = Add("c");
  a->SetHint("first");
  c->SetDisabled(true);
  struct Case { int32_t x; TCoolSection2* hot; const char* hint; };
  // c (124..184) is disabled, so x 150 leaves nothing hot; b has no hint, so the bar's hint is
  // empty over it.
  for (Case k : {Case{30, a, "first"}, {90, b, ""}, {150, nullptr, ""}, {30, a, "first"}, {199, nullptr, ""}}) {
    bar->MouseMove(0, k.x, 25);
    EXPECT_EQ(bar->HotSection(), k.hot) << k.x;
    EXPECT_EQ(bar->Hint(), k.hint) << k.x;
    EXPECT_TRUE(bar->HotTimer()->Enabled()) << "flat: the timer watches the pointer";
  }
  bar->SetFlat(false);
  // The timer is stopped by hand so the next move shows that a bar that is not flat does not start
  // it again.
  bar->HotTimer()->Stop();
  bar->MouseMove(0, 30, 25);
  EXPECT_EQ(bar->HotSection(), a);
  EXPECT_FALSE(bar->HotTimer()->Enabled()) << "not flat: no timer";
}

// The bar on a form shown by the layer: real pointer moves and the timer.
TEST_F(CoolBar, TimerNoticesThatThePointerLeft) {
  TForm* form = Create<TForm>(nullptr);
  form->SetBounds(100, 100, 300, 200);
  TCoolBar2* live = Create<TCoolBar2>(form);
  live->SetParent(form);
  TCoolSection2* a = live->Sections()->Add();
  form->Show();
  // Showing goes through messages, so they are pumped until the bar has a window and is showing.
  ASSERT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return live->HandleAllocated() && live->Showing();
  }));
  TPoint over = live->ClientToScreen(TPoint{30, 25});
  pmwinlayer::InjectMouse(over.X, over.Y, 0, false);
  ASSERT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return live->HotSection() == a;
  }));
  EXPECT_TRUE(live->HotTimer()->Enabled());
  // Still over the bar: the timer keeps going.
  live->HotTrackTimer(nullptr);
  EXPECT_EQ(live->HotSection(), a);
  EXPECT_TRUE(live->HotTimer()->Enabled());
  // Off the form: the bar hears nothing, only its timer notices.
  pmwinlayer::InjectMouse(900, 700, 0, false);
  EXPECT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return live->HotSection() == nullptr;
  }));
  EXPECT_FALSE(live->HotTimer()->Enabled()) << "it stops itself";
  delete form;
}

// Without the flat style a press sinks the bevel and a release raises it
// again, also after a repaint of the whole bar during the press: on a form
// shown by the layer, by real input, read from the window's surface.
TEST_F(CoolBar, WithoutTheFlatStyleAPressSinksTheBevelAndTheReleaseRaisesIt) {
  // The form owns the bar, so freeing the form through unique_ptr frees both even when an
  // assertion returns early.
  std::unique_ptr<TForm> form(Create<TForm>(nullptr));
  form->SetBounds(100, 100, 300, 200);
  TCoolBar2* live = Create<TCoolBar2>(form.get());
  live->SetParent(form.get());
  live->SetColor(kFace);
  live->SetFlat(false);
  TCoolSection2* a = live->Sections()->Add();
  form->Show();
  // The bevel's left column and top row, inside the black outline.
  auto looks = [&](TColor left, TColor top) {
    return os2test::waitFor([&] {
      Application->ProcessMessages();
      return PelOf(form.get(), live, 1, 25) == left && PelOf(form.get(), live, 30, 48) == top;
    });
  };
  ASSERT_TRUE(looks(0xFFFFFF, 0xFFFFFF)) << "raised at first";
  TPoint at = live->ClientToScreen(TPoint{30, 25});
  pmwinlayer::InjectMouse(at.X, at.Y, 1, true);
  EXPECT_TRUE(looks(kGrey, kGrey)) << "sunken while held";
  EXPECT_EQ(live->PressedSection(), a);
  // A repaint of the whole bar during the press must still draw the pressed bevel.
  live->Invalidate();
  EXPECT_TRUE(looks(kGrey, kGrey)) << "a repaint while held";
  pmwinlayer::InjectMouse(at.X, at.Y, 1, false);
  EXPECT_TRUE(looks(0xFFFFFF, 0xFFFFFF)) << "raised after the release";
  EXPECT_EQ(live->PressedSection(), nullptr);
}

// ---- References to sections that leave ---------------------------------------------

TEST_F(CoolBar, SectionsThatLeaveAreForgotten) {
  struct Case { const char* what; void (*drop)(TCoolBar2*); };
  // Four ways a section leaves the bar's collection: deleted, cleared, replaced by writing another
  // collection, or moved to another collection that is then freed.
  for (Case k : {Case{"Delete", [](TCoolBar2* b) { b->Sections()->Delete(0); }},
                 Case{"Clear", [](TCoolBar2* b) { b->Sections()->Clear(); }},
                 Case{"Sections write",
                      [](TCoolBar2* b) {
                        TCoolSections2* other = Create<TCoolSections2>(nullptr);
                        other->Add()->SetText("x");
                        b->SetSections(other);
                        delete other;
                      }},
                 Case{"moved to another collection", [](TCoolBar2* b) {
                        TCoolSections2* other = Create<TCoolSections2>(nullptr);
                        b->Sections()->Items(0)->SetCollection(other);
                        delete other;
                      }}}) {
    bar->Sections()->Clear();
    Add("a");
    Add("b");
    // Move, then press on the first button, so it is both hot and pressed before it leaves.
    bar->MouseMove(0, 30, 25);
    bar->MouseDown(mbLeft, 0, 30, 25);
    ASSERT_NE(bar->HotSection(), nullptr) << k.what;
    ASSERT_NE(bar->PressedSection(), nullptr) << k.what;
    k.drop(bar);
    EXPECT_EQ(bar->HotSection(), nullptr) << k.what;
    EXPECT_EQ(bar->PressedSection(), nullptr) << k.what;
    EXPECT_EQ(bar->ClickedSection(), nullptr) << k.what;
    // Under the address sanitizer, any read of a freed section fails here.
    bar->MouseMove(0, 120, 25);
    // Move, timer and release after the drop run every path that reads the hot and pressed
    // references.
    bar->HotTrackTimer(nullptr);
    bar->MouseUp(mbLeft, 0, 120, 25);
    // Nothing hot or pressed is left to paint: a flat bar without captions
    // or pictures shows its face only, above its grey bottom line.
    TBitmap b(200, 50);
    bar->PaintOn(b);
    int32_t marks = 0;
    // Starting at y 1 skips the grey bottom line, checked on its own below.
    for (int32_t y = 1; y < 50; ++y)
      for (int32_t x = 0; x < 200; ++x) marks += Pel(b, x, y) != kFace;
    EXPECT_EQ(marks, 0) << k.what;
    EXPECT_EQ(Pel(b, 100, 0), kGrey) << k.what;
  }
}

// ---- The "rnCoolHeaders" block --------------------------------------------------------

TEST_F(CoolBar, WritesBothBlocksByteExactAndReadsThemBack) {
  TCoolSection2* a = Add("a");
  a->SetImage(0);
  a->SetHotImage(1);
  TCoolSection2* b = Add("", 40);
  b->SetDisabled(true);
  b->SetDisabledImage(2);
  TCoolSection2* c = Add("c");
  c->SetImage(-2);
  TResourceStream out;
  ASSERT_TRUE(bar->WriteSCUResource(out));
  ASSERT_EQ(out.Entries().size(), 2u);
  EXPECT_EQ(out.Entries()[0].first, "rnHeaders");
  EXPECT_EQ(out.Entries()[1].first, "rnCoolHeaders");
  // Count 3, then 13 bytes per section: Image, HotImage and DisabledImage as little-endian int32
  // and Disabled as one byte; -1 is FF FF FF FF and c's -2 is FE FF FF FF, so 4 + 3 * 13 = 43
  // bytes.
  const std::vector<uint8_t> expected = {
      3,    0,    0,    0,                                               // count
      0,    0,    0,    0,    1,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0,  // a
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2,    0,    0,    0,    1,  // b
      0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};  // c
  EXPECT_EQ(out.Entries()[1].second, expected);
  EXPECT_EQ(expected.size(), 43u);

  TCoolBar2* back = Create<TCoolBar2>(nullptr);
  // The blocks are read in written order: "rnHeaders" creates the sections, and only then can
  // "rnCoolHeaders" be applied to them.
  for (auto& [name, bytes] : out.Entries())
    back->ReadSCUResource(name, bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_EQ(back->Sections()->Count(), 3);
  EXPECT_EQ(EncodeCoolHeadersBlock(*back->Sections()), expected);
  EXPECT_EQ(EncodeHeadersBlock(*back->Sections()), out.Entries()[0].second);
  delete back;
}

TEST_F(CoolBar, NothingToWriteWithoutSections) {
  for (bool create : {false, true}) {
    // The second pass calls Sections() before writing, so the empty result is checked with and
    // without that call.
    if (create) bar->Sections();
    TResourceStream out;
    EXPECT_TRUE(bar->WriteSCUResource(out));
    EXPECT_TRUE(out.Entries().empty());
  }
}

TEST_F(CoolBar, OddBlocksApplyOnlyWhatBothHold) {
  auto block = [](uint32_t count, int records) {
    // The count field is little-endian; record i holds Image 10 + i, HotImage 20, DisabledImage 30
    // and Disabled 1.
    std::vector<uint8_t> v = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
    for (int i = 0; i < records; ++i) {
      std::vector<uint8_t> r = {uint8_t(10 + i), 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 1};
      v.insert(v.end(), r.begin(), r.end());
    }
    return v;
  };
  struct Case { const char* what; int sections; std::vector<uint8_t> bytes; int applied; };
  // 43 bytes less one leaves the third record 12 bytes long, so only two records are whole.
  std::vector<uint8_t> cut = block(3, 3);
  cut.resize(cut.size() - 1);
  // The applied count is the smallest of sections, count and whole records: a count of 0xFFFFFFFF
  // with one record applies one, and fewer than 4 bytes apply none.
  for (const Case& k : {Case{"as many as sections", 3, block(3, 3), 3},
                        Case{"more records than sections", 2, block(3, 3), 2},
                        Case{"read before the sections", 0, block(2, 2), 0},
                        Case{"cut in the last record", 3, cut, 2},
                        Case{"count beyond the block", 3, block(0xFFFFFFFF, 1), 1},
                        Case{"fewer records than sections", 3, block(1, 1), 1},
                        Case{"shorter than the count field", 3, {1, 0}, 0},
                        Case{"empty", 3, {}, 0}}) {
    bar->Sections()->Clear();
    for (int i = 0; i < k.sections; ++i) Add("s");
    bar->ReadSCUResource("rnCoolHeaders", k.bytes.empty() ? nullptr : k.bytes.data(),
                         static_cast<uint32_t>(k.bytes.size()));
    ASSERT_EQ(bar->Sections()->Count(), k.sections) << k.what;
    for (int i = 0; i < k.sections; ++i) {
      TCoolSection2* s = bar->Sections()->Items(i);
      bool applied = i < k.applied;
      // Sections past the applied count keep the defaults -1, -1, -1 and false.
      EXPECT_EQ(std::make_tuple(s->Image(), s->HotImage(), s->DisabledImage(), s->Disabled()),
                applied ? std::make_tuple(10 + i, 20, 30, true) : std::make_tuple(-1, -1, -1, false))
          << k.what << " section " << i;
    }
  }
}

}  // namespace

namespace {

// A bar on a form through the form writer and reader: published properties,
// the image list reference and both blocks.
TEST_F(CoolBar, TravelsThroughAFormResource) {
  RegisterStdControls();
  TForm* form = Create<TForm>(nullptr);
  // The list is owned by the form and named, so the bar's reference to it can be written and
  // resolved by that name when read.
  TImageList* pics = Create<TImageList>(form);
  pics->SetName("Pics");
  AddPicture(pics, kPicture);
  TCoolBar2* b = Create<TCoolBar2>(form);
  b->SetName("Bar");
  b->SetParent(form);
  b->SetImages(pics);
  b->SetFlat(false);
  b->SetShowText(true);
  b->SetShowImages(true);
  b->SetHotColor(0x00FF00);
  b->SetBackgroundOffset(3);
  TBitmap tile(2, 2);
  tile.Canvas()->FillRect(Rect(0, 0, 2, 2), 0x336699);
  b->SetBackgroundBitmap(&tile);
  TCoolSection2* s = b->Sections()->Add();
  s->SetText("Go");
  s->SetImage(0);
  s->SetDisabled(true);
  // The form is deleted before reading, so the bar and list found below are new components built
  // only from the bytes.
  std::vector<uint8_t> bytes = WriteComponentResource(*form);
  delete form;

  TForm* back = Create<TForm>(nullptr);
  ReadComponentResource(*back, bytes.data(), bytes.size());
  auto* bar2 = dynamic_cast<TCoolBar2*>(back->FindComponent("Bar"));
  ASSERT_NE(bar2, nullptr);
  EXPECT_EQ(bar2->Images(), back->FindComponent("Pics"));
  EXPECT_EQ(std::make_tuple(bar2->Flat(), bar2->ShowText(), bar2->ShowImages(), bar2->HotColor(),
                            bar2->BackgroundOffset()),
            std::make_tuple(false, true, true, 0x00FF00, 3));
  ASSERT_NE(bar2->BackgroundBitmap(), nullptr);
  EXPECT_EQ(bar2->BackgroundBitmap()->Canvas()->Pixels(1, 1), 0x336699);
  ASSERT_EQ(bar2->Sections()->Count(), 1);
  TCoolSection2* s2 = bar2->Sections()->Items(0);
  // Width 60 and AllowSize false are defaults; they come back along with the set text, picture and
  // disabled state.
  EXPECT_EQ(std::make_tuple(s2->Text().str(), s2->Image(), s2->Disabled(), s2->Width(), s2->AllowSize()),
            std::make_tuple(std::string("Go"), 0, true, 60, false));
  delete back;
}

}  // namespace
