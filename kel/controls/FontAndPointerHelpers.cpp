/*
 * Builds a hand-shaped colour pointer, in the platform's pointer file format, from a text drawing.
 * It registers the pointer as a resource, loads it as a screen cursor and frees it at exit. It
 * also picks a form font from environment overrides and a list of fallbacks.
 * InitFontAndPointerHelpers runs once behind a guard; LinkPointerGraphic and LinkPointerCursor
 * stay null and 0 until it has run, and SelectDefaultFont calls it first.
 */
#include "FontAndPointerHelpers.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "os2bytes.h"
#include "pmgpi.h"

using namespace spcc;

TPointer* LinkPointerGraphic = nullptr;
TCursor LinkPointerCursor = 0;

namespace {

// The hand, 32 x 32, rows from the top: '#' outline (black), '.' inside
// (white), ' ' transparent. The tip of the index finger is the hot spot
// (x 4, y 30 from the lower left).
const char* const kHand[32] = {
    "                                ",
    "   ###                          ",
    "  #...#                         ",
    "  #...#                         ",
    "  #...#                         ",
    "  #...#                         ",
    "  #...#                         ",
    "  #...####                      ",
    "  #...#...###                   ",
    "  #...#...#..###                ",
    "  #...#...#..#..#               ",
    "###...#...#..#..#               ",
    "#.#...........#..#              ",
    "#..#.............#              ",
    "#...#............#              ",
    " #...............#              ",
    "  #..............#              ",
    "  #.............#               ",
    "   #............#               ",
    "    #..........#                ",
    "    #..........#                ",
    "     ##########                 ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                "};

std::vector<uint8_t> MakeLinkPointer() {
  const uint32_t cx = 32, cy = 32;
  const uint32_t maskRow = 4, colorRow = 16;  // 1 and 4 bits per pel
  // The mask header carries 2 palette entries and the colour header 16, so hdr1 = 32 and hdr2 = 74
  // bytes.
  const uint32_t hdr1 = 14 + 12 + 2 * 3, hdr2 = 14 + 12 + 16 * 3;
  // The mask stacks an AND and an XOR bitmap of 32 rows at 4 bytes each: 256 bytes. The colour
  // bits take 512, so the file is 32 + 74 + 256 + 512 = 874 bytes.
  const uint32_t maskBits = maskRow * cy * 2, colorBits = colorRow * cy;
  std::vector<uint8_t> out(hdr1 + hdr2 + maskBits + colorBits, 0);
  auto header = [&](size_t at, uint16_t height, uint16_t bits, uint32_t offBits) {
    os2bytes::ByteWriter h(out.data(), out.size(), at);
    h.U16(BFT_COLORPOINTER);
    h.U32(14 + 12);
    h.U16(4);   // hot spot x
    h.U16(30);  // hot spot y
    h.U32(offBits);
    h.U32(12);
    h.U16(cx);
    h.U16(height);
    h.U16(1);
    h.U16(bits);
  };
  // The mask bits follow both headers, at offset 106; the height is doubled to cover the two
  // stacked halves.
  header(0, cy * 2, 1, hdr1 + hdr2);
  // Byte 29 is the second palette entry, after the 26 header bytes and one three-byte entry.
  std::memset(&out[14 + 12 + 3], 0xFF, 3);  // mask colours: black, white
  header(hdr1, cy, 4, hdr1 + hdr2 + maskBits);
  std::memset(&out[hdr1 + 14 + 12 + 3], 0xFF, 3);  // colour 1 white; 0 black
  uint8_t* mask = &out[hdr1 + hdr2];
  uint8_t* color = mask + maskBits;
  for (uint32_t y = 0; y < cy; ++y) {
    // Bitmap rows run from the bottom, so row y = 0 takes the drawing's last line.
    const char* line = kHand[cy - 1 - y];
    for (uint32_t x = 0; x < cx; ++x) {
      // x = 5 falls in mask byte 0 as bit 0x04, and in colour byte 2 as its low four bits.
      bool transparent = line[x] == ' ';
      // AND half (upper rows): 1 keeps the screen; XOR half stays 0.
      if (transparent) mask[(cy + y) * maskRow + x / 8] |= uint8_t(0x80 >> (x % 8));
      // '.' gets index 1, white; '#' keeps index 0 with its AND bit clear, so it draws black.
      if (line[x] == '.') color[y * colorRow + x / 2] |= uint8_t(x % 2 ? 0x01 : 0x10);
    }
  }
  return out;
}

void Finalize() {
  delete LinkPointerGraphic;
  LinkPointerGraphic = nullptr;
}

}  // namespace

const std::vector<uint8_t>& LinkPointerResource() {
  // Built on the first call only; the returned reference stays valid for the program's life.
  static const std::vector<uint8_t> bytes = MakeLinkPointer();
  return bytes;
}

void InitFontAndPointerHelpers() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::vector<uint8_t>& r = LinkPointerResource();
  RegisterPointerResource("LINKPOINTER", r.data(), static_cast<uint32_t>(r.size()));
  rtl::AddExitProc(Finalize);  // before the units' clean-up, while the layer is up
  InitScreen();
  LinkPointerGraphic = new TPointer;
  // The resource registered above must exist before this load looks it up.
  LinkPointerGraphic->LoadFromResourceName("LinkPointer");
  LinkPointerCursor = Screen->AddCursor(LinkPointerGraphic->Handle());
}

TFont* SelectDefaultFont() {
  InitFontAndPointerHelpers();
  InitApplication();
  // Both variables are read on every call; an override needs a non-empty name.
  const char* name = std::getenv("KEL_OVERRIDE_FONT_NAME");
  const char* size = std::getenv("KEL_OVERRIDE_FONT_SIZE");
  std::string Name = name ? name : "", Size = size ? size : "";
  if (!Name.empty()) {
    try {
      // An empty or non-numeric size raises: the override is ignored.
      if (TFont* f = Screen->GetFontFromPointSize(Name, rtl::StrToInt(Size))) return f;
    } catch (const std::exception&) {
    }
  }
  // The combined face is tried only on double-byte systems; the other fallbacks follow for every
  // system.
  if (Application->DBCSSystem())
    if (TFont* f = Screen->GetFontFromPointSize("WarpSans Combined", 9)) return f;
  if (TFont* f = Screen->GetFontFromPointSize("WarpSans", 9)) return f;
  if (TFont* f = Screen->GetFontFromPointSize("Helv", 8)) return f;
  return Screen->DefaultFont();
}
