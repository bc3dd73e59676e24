// Bitmap masks by pixel (transparent pixels black in the picture and white
// in the mask, drawn with AND then OR), the default font's order and the
// link pointer.
#include <cstdlib>
#include <memory>
#include <string>

#include "BitmapMaskHelpers.h"
#include "ControlsFixture.h"
#include "FontAndPointerHelpers.h"

using namespace spcc;

namespace {

constexpr TColor kMagenta = 0xFF00FF, kGrey = 0x808080, kRed = 0xFF0000, kBlue = 0x0000FF;

// 16 x 16, magenta background, a red block at (4..11, 4..11) with a blue
// pixel at (8, 8).
TBitmap* MakeFolderPicture() {
  auto* b = new TBitmap(16, 16);
  b->Canvas()->FillRect(Rect(0, 0, 16, 16), kMagenta);
  b->Canvas()->FillRect(Rect(4, 4, 12, 12), kRed);
  b->Canvas()->SetPixel(8, 8, kBlue);
  return b;
}

// The mask MakeMaskForColour makes for a picture (in place of `old`), owned
// by the test.
std::unique_ptr<TBitmap> MaskFor(TBitmap* picture, TColor colour, TBitmap* old = nullptr) {
  MakeMaskForColour(picture, old, colour);
  return std::unique_ptr<TBitmap>(old);
}

// A size x size grey ground with the picture drawn on it at (x, y).
std::unique_ptr<TBitmap> DrawnOnGrey(int size, TBitmap* picture, TBitmap* mask, int x, int y) {
  auto ground = std::make_unique<TBitmap>(size, size);
  ground->Canvas()->FillRect(Rect(0, 0, size, size), kGrey);
  DrawMaskedBitmap(picture, mask, ground->Canvas(), x, y);
  return ground;
}

class BitmapMasks : public ControlsTest {};

TEST_F(BitmapMasks, TransparentPixelsBlackInThePictureWhiteInTheMaskAndTheGroundShowsThrough) {
  std::unique_ptr<TBitmap> picture(MakeFolderPicture());
  std::unique_ptr<TBitmap> mask = MaskFor(picture.get(), kMagenta, new TBitmap(3, 3));  // replaced
  ASSERT_NE(mask, nullptr);
  ASSERT_EQ(mask->Width(), 16);
  ASSERT_EQ(mask->Height(), 16);
  struct {
    int x, y;
    TColor picture, mask;
  } pels[] = {{0, 0, clBlack, clWhite}, {15, 15, clBlack, clWhite}, {3, 8, clBlack, clWhite},
              {4, 4, kRed, clBlack},    {11, 11, kRed, clBlack},    {8, 8, kBlue, clBlack}};
  for (auto& p : pels) {
    EXPECT_EQ(picture->Canvas()->Pixels(p.x, p.y), p.picture) << p.x << "," << p.y;
    EXPECT_EQ(mask->Canvas()->Pixels(p.x, p.y), p.mask) << p.x << "," << p.y;
  }

  std::unique_ptr<TBitmap> ground = DrawnOnGrey(40, picture.get(), mask.get(), 10, 20);
  struct {
    int x, y;
    TColor colour;
  } drawn[] = {{10, 20, kGrey}, {25, 35, kGrey}, {14, 24, kRed}, {21, 31, kRed},
               {18, 28, kBlue}, {9, 20, kGrey},  {26, 36, kGrey}};
  for (auto& d : drawn) EXPECT_EQ(ground->Canvas()->Pixels(d.x, d.y), d.colour) << d.x << "," << d.y;

  // Without a mask the picture is copied as it is: black where it was cleared.
  std::unique_ptr<TBitmap> plain = DrawnOnGrey(40, picture.get(), nullptr, 10, 20);
  EXPECT_EQ(plain->Canvas()->Pixels(10, 20), clBlack);
  EXPECT_EQ(plain->Canvas()->Pixels(14, 24), kRed);
}

TEST_F(BitmapMasks, NoPixelOfTheColourGivesAnAllBlackMaskAndAnOpaquePicture) {
  auto picture = std::make_unique<TBitmap>(4, 4);
  picture->Canvas()->FillRect(Rect(0, 0, 4, 4), kRed);
  std::unique_ptr<TBitmap> mask = MaskFor(picture.get(), kMagenta);
  ASSERT_NE(mask, nullptr);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(mask->Canvas()->Pixels(x, y), clBlack);
  std::unique_ptr<TBitmap> ground = DrawnOnGrey(4, picture.get(), mask.get(), 0, 0);
  EXPECT_EQ(ground->Canvas()->Pixels(0, 0), kRed);
  EXPECT_EQ(ground->Canvas()->Pixels(3, 3), kRed);
}

TEST_F(BitmapMasks, AssignTakesTheLowerLeftPixelAndNilFreesBoth) {
  TBitmap* bitmap = nullptr;
  TBitmap* mask = nullptr;
  std::unique_ptr<TBitmap> source(MakeFolderPicture());
  AssignBitmapWithMask(bitmap, mask, source.get());
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->Canvas()->Pixels(0, 0), clWhite);
  EXPECT_EQ(bitmap->Canvas()->Pixels(0, 0), clBlack);
  EXPECT_EQ(source->Canvas()->Pixels(0, 0), kMagenta);  // the source is not changed

  AssignBitmapWithMask(bitmap, mask, nullptr);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(mask, nullptr);

  // Again with a picture whose corner is red: the picture object is new
  // and red is the transparent colour now.
  source->Canvas()->SetPixel(0, 0, kRed);
  AssignBitmapWithMask(bitmap, mask, source.get());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(mask->Canvas()->Pixels(5, 5), clWhite);     // red block
  EXPECT_EQ(mask->Canvas()->Pixels(1, 1), clBlack);     // magenta now opaque
  EXPECT_EQ(bitmap->Canvas()->Pixels(1, 1), kMagenta);
  delete bitmap;
  delete mask;
}

TEST_F(BitmapMasks, EmptyPictureHasNoMaskAndDrawsPlainly) {
  TBitmap* empty = new TBitmap;
  TBitmap* mask = new TBitmap(2, 2);
  MakeMaskFromCornerPixel(empty, mask);
  EXPECT_EQ(mask, nullptr);
  TBitmap* copy = nullptr;
  AssignBitmapWithMask(copy, mask, empty);
  EXPECT_EQ(mask, nullptr);
  TBitmap ground(4, 4);
  ground.Canvas()->FillRect(Rect(0, 0, 4, 4), kGrey);
  EXPECT_NO_THROW(DrawMaskedBitmap(empty, mask, ground.Canvas(), 0, 0));
  EXPECT_EQ(ground.Canvas()->Pixels(0, 0), kGrey);
  delete empty;
  delete copy;
}

TEST_F(BitmapMasks, NilPictureDrawsNothingAndAMaskOfAnotherSizeRaises) {
  TBitmap ground(4, 4);
  ground.Canvas()->FillRect(Rect(0, 0, 4, 4), kGrey);
  TBitmap small(2, 2);
  EXPECT_NO_THROW(DrawMaskedBitmap(nullptr, nullptr, ground.Canvas(), 0, 0));
  EXPECT_NO_THROW(DrawMaskedBitmap(nullptr, &small, ground.Canvas(), 0, 0));
  TBitmap picture(3, 3);
  try {
    DrawMaskedBitmap(&picture, &small, ground.Canvas(), 0, 0);
    ADD_FAILURE() << "no exception";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "DrawMaskedBitmap: mask dimensions do not match bitmap");
  }
  EXPECT_EQ(ground.Canvas()->Pixels(0, 0), kGrey);  // nothing drawn
}

class DefaultFont : public ControlsTest {
 protected:
  void TearDown() override {
    unsetenv("KEL_OVERRIDE_FONT_NAME");
    unsetenv("KEL_OVERRIDE_FONT_SIZE");
  }
};

TEST_F(DefaultFont, OverrideWinsOnlyWithAFaceThatExistsAndAWholeSize) {
  TFont* usual = SelectDefaultFont();
  ASSERT_NE(usual, nullptr);
  // A single-byte system has no WarpSans Combined; WarpSans exists here.
  EXPECT_FALSE(Application->DBCSSystem());
  TFont* warpSans = Screen->GetFontFromPointSize("WarpSans", 9);
  ASSERT_NE(warpSans, nullptr) << "WarpSans has no font here";
  EXPECT_EQ(usual->FaceName(), warpSans->FaceName());
  EXPECT_EQ(usual->PointSize(), 9);

  struct {
    const char* name;
    const char* size;  // nil: not set
    bool overridden;
  } cases[] = {{"Helv", "14", true},          {"Helv.BOLD", "12", true}, {"Helv", nullptr, false},
               {"Helv", "", false},           {"Helv", "big", false},    {"No Such Face", "12", false},
               {"", "12", false}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + (c.size ? c.size : "(unset)"));
    setenv("KEL_OVERRIDE_FONT_NAME", c.name, 1);
    if (c.size)
      setenv("KEL_OVERRIDE_FONT_SIZE", c.size, 1);
    else
      unsetenv("KEL_OVERRIDE_FONT_SIZE");
    TFont* f = SelectDefaultFont();
    ASSERT_NE(f, nullptr);
    if (c.overridden) {
      EXPECT_EQ(f, Screen->GetFontFromPointSize(c.name, std::atoi(c.size)));
      EXPECT_EQ(f->PointSize(), std::atoi(c.size));
    } else {
      EXPECT_EQ(f->FaceName(), usual->FaceName());
      EXPECT_EQ(f->PointSize(), 9);
    }
  }
}

TEST_F(DefaultFont, LinkPointerIsAnAddedCursorWithItsHotSpot) {
  SelectDefaultFont();
  ASSERT_NE(LinkPointerGraphic, nullptr);
  EXPECT_GE(LinkPointerCursor, 1);
  EXPECT_EQ(Screen->CursorHandle(LinkPointerCursor), LinkPointerGraphic->Handle());
  EXPECT_EQ(LinkPointerResource().size(), 874u);
  POINTERINFO info{};
  ASSERT_TRUE(WinQueryPointerInfo(LinkPointerGraphic->Handle(), &info));
  EXPECT_TRUE(info.fPointer);
  EXPECT_EQ(info.xHotspot, 4);
  EXPECT_EQ(info.yHotspot, 30);
  EXPECT_NE(info.hbmColor, NULLHANDLE);
}

// A running system whose font list lacks the desktop's faces: its own root,
// with fonts.ini taking them out before the first font is asked for (each
// test runs in a process of its own, which reads the list once).
class DefaultFontWithoutFaces : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    root = std::make_unique<os2test::TempRoot>();
    os2test::writeFile(root->dir() + "/fonts.ini", GetParam());
    rtl::InitializeUnits();
    InitApplication();
  }
  void TearDown() override {
    rtl::FinalizeUnits();
    DoneApplication();
    root.reset();
  }
  std::unique_ptr<os2test::TempRoot> root;
};

TEST_P(DefaultFontWithoutFaces, TakesTheNextFaceTheSystemHas) {
  const bool helv = std::string(GetParam()).find("Helv") == std::string::npos;
  ASSERT_EQ(Screen->GetFontFromPointSize("WarpSans", 9), nullptr) << "the system's list has no WarpSans";
  ASSERT_EQ(Screen->GetFontFromPointSize("Helv", 8) != nullptr, helv);
  TFont* f = SelectDefaultFont();
  ASSERT_NE(f, nullptr);
  if (helv) {
    EXPECT_EQ(f, Screen->GetFontFromPointSize("Helv", 8));
    EXPECT_EQ(f->PointSize(), 8);
  } else {
    EXPECT_EQ(f, Screen->DefaultFont());
    EXPECT_EQ(f->FaceName(), "System Proportional");
    EXPECT_EQ(f->PointSize(), 10);
  }
  // An override naming a face the system lacks falls through the same way.
  setenv("KEL_OVERRIDE_FONT_NAME", "WarpSans", 1);
  setenv("KEL_OVERRIDE_FONT_SIZE", "12", 1);
  EXPECT_EQ(SelectDefaultFont(), f);
  unsetenv("KEL_OVERRIDE_FONT_NAME");
  unsetenv("KEL_OVERRIDE_FONT_SIZE");
}

INSTANTIATE_TEST_SUITE_P(FontLists, DefaultFontWithoutFaces,
                         ::testing::Values("WarpSans =\n", "WarpSans =\nHelv =\n"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return i.index == 0 ? std::string("NoWarpSans") : std::string("NoWarpSansNorHelv");
                         });

}  // namespace
