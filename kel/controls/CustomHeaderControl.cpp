/*
 * Ties the header bar to the class library. Section and collection types downcast the library's
 * objects, and the collection is set up to make those sections. The control publishes bevel width,
 * spacing and four events, and routes the library's Fire calls to those events. The file also
 * builds a 24 x 24 four-bit palette picture from a pel function, and it registers the control, the
 * picture and the sections editor when the unit initialises. SetupComponent names the classes that
 * the static_casts rely on.
 */
#include "CustomHeaderControl.h"

#include "HeaderSectionsEditor.h"

#include "os2bytes.h"
#include "rtl.h"

using namespace spcc;

SPCC_DEFINE_CLASS(TCustomHeaderSection) {}

TCustomHeaderControl* TCustomHeaderSection::HeaderControl() const {
  // dynamic_cast gives null when the owning header is not a TCustomHeaderControl, so callers must
  // check the result.
  return dynamic_cast<TCustomHeaderControl*>(OwnerHeader());
}

SPCC_DEFINE_CLASS(TCustomHeaderSections) {}

void TCustomHeaderSections::SetupComponent() {
  inherited::SetupComponent();
  SetName("HeaderSections");
  // Makes every item the collection creates a TCustomHeaderSection, which is what lets Items and
  // Add use static_cast.
  SetItemClass(&TCustomHeaderSection::StaticClass());
}

TCustomHeaderSection* TCustomHeaderSections::Items(int Index) const {
  return static_cast<TCustomHeaderSection*>(TCollection::Items(Index));
}

TCustomHeaderSection* TCustomHeaderSections::Add() { return static_cast<TCustomHeaderSection*>(TCollection::Add()); }

TCustomHeaderControl* TCustomHeaderSections::HeaderControl() const {
  return dynamic_cast<TCustomHeaderControl*>(OwnerHeader());
}

void LoadHeaderRecords(TCustomHeaderSections& Sections, const std::vector<THeaderRecord>& Records) {
  // Clearing first makes the records replace the sections rather than add to them; an empty vector
  // leaves no sections.
  Sections.Clear();
  AddHeaderRecords(Sections, Records);
}

SPCC_DEFINE_CLASS(TCustomHeaderControl) {
  b.Integer("BevelWidth", &TCustomHeaderControl::BevelWidth, &TCustomHeaderControl::SetBevelWidth).Default(1);
  b.Integer("Spacing", &TCustomHeaderControl::Spacing, &TCustomHeaderControl::SetSpacing).Default(0);
  b.Event("OnSectionClick", &TCustomHeaderControl::OnSectionClick);
  b.Event("OnDrawSection", &TCustomHeaderControl::OnDrawSection);
  b.Event("OnSectionResize", &TCustomHeaderControl::OnSectionResize);
  b.Event("OnSectionTrack", &TCustomHeaderControl::OnSectionTrack);
}

void TCustomHeaderControl::SetupComponent() {
  inherited::SetupComponent();
  // Sections() static_casts the library's collection to TCustomHeaderSections, which holds only
  // because the collection class is named here.
  sectionsClass_ = &TCustomHeaderSections::StaticClass();
  spacing_ = 0;
}

bool TCustomHeaderControl::FireDrawSection(TBaseHeaderSection* S, TRect& R, bool P) {
  // Reports whether a handler ran: false when none is assigned.
  if (!OnDrawSection.Assigned()) return false;
  OnDrawSection(this, static_cast<TCustomHeaderSection*>(S), R, P);
  return true;
}

std::vector<uint8_t> PaletteBitmap(uint8_t (*Pel)(int X, int Y)) {
  constexpr int kSide = 24, kRow = 12;  // 24 pels of 4 bits, a multiple of 4 bytes
  static const uint8_t kColours[16][3] = {
      {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
      {128, 128, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255},
      {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};  // RGB
  os2bytes::ByteWriter out;
  // File header, 12-byte info header and 16 three-byte palette entries: 14 + 12 + 48 = 74; rows of
  // 12 bytes make size 74 + 24 * 12 = 362.
  const uint32_t offBits = 14 + 12 + 16 * 3;
  const uint32_t size = offBits + kSide * kRow;
  out.U16(BFT_BMAP);
  out.U32(size);
  out.U16(0);
  out.U16(0);
  out.U32(offBits);
  out.U32(12);  // info header: width, height, planes, bits per pel
  out.U16(kSide);
  out.U16(kSide);
  out.U16(1);
  out.U16(4);
  for (const auto& c : kColours) {
    out.U8(c[2]);  // blue, green, red
    out.U8(c[1]);
    out.U8(c[0]);
  }
  for (int y = 0; y < kSide; ++y)  // bottom row first
    for (int x = 0; x < kSide; x += 2) out.U8(static_cast<uint8_t>(Pel(x, y) << 4 | Pel(x + 1, y)));
  return out.Release();
}

std::vector<uint8_t> HeaderPaletteBitmap() {
  // Three raised sections side by side, a caption line in each.
  return PaletteBitmap([](int x, int y) -> uint8_t {
    if (y < 7 || y > 16) return 7;                   // silver around the bar
    // Each section is 8 pels wide: x = 15 gives bx 7, the second section's right edge.
    int bx = x % 8;
    // Rows count from the bottom, so y 16 is the bar's top; it is tested before the right edge, so
    // the top-right corners come out light.
    if (y == 16 || bx == 0) return 15;               // light top and left edges
    if (y == 7 || bx == 7) return 8;                 // grey bottom and right edges
    if (y == 11 && bx >= 2 && bx <= 5) return 0;     // the caption
    return 7;
  });
}

void RegisterCustomHeaderControl() {
  RegisterClasses<TCustomHeaderControl>();
  std::vector<uint8_t> picture = HeaderPaletteBitmap();
  RegisterBitmapResource("TCustomHeaderControl", picture.data(), static_cast<uint32_t>(picture.size()));
  RegisterHeaderSectionsEditor();
}

static rtl::UnitRegistrar unitRegistrar("CustomHeaderControl", [] { RegisterCustomHeaderControl(); });
