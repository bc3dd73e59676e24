// Fitter.exe, the installer: links its two form resources, initialises its
// modules, creates the wizard as the main form (the folder chooser is made
// hidden by the application) and runs until the wizard closes.
#include <array>
#include <cstdint>

#include "ChooseFolderFormUnit.h"
#include "FitterUnits.h"
#include "LabelFixImport.h"
#include "MainFormUnit.h"
#include "os2module.h"
#include "os2trace.h"
#include "rtl.h"
#include "spcc/FormResource.h"
#include "spcc/StdCtrls.h"

using namespace spcc;

namespace {

// The program's icon, 32 x 32, rows from the top: ' ' transparent, the
// letters colours of the table below. An open book with a help badge.
constexpr const char* kIconArt[32] = {
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    " BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB ",
    " BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB ",
    " BBWWWWWWWWWWWWNNWWWWWWWWWWWWBB ",
    " BBWWWWWWWWWWWWNNWWWWWWWWWWWWBB ",
    " BBWWWWWWWWWWWWNNWWWWWWWWWWWWBB ",
    " BBWWGGGGGGGGGWNNWWGGGGGGGGGWBB ",
    " BBWWWWWWWWWWWWNNWWWWWWWWWWWWBB ",
    " BBWWWWWWWWWWWWNNWWWWWWWWWWWWBB ",
    " BBWWGGGGGGGGGWNNWWGGGGGGGGGWBB ",
    " BBWWWWWWWWWWWWNNWWWWWWWWWWWWBB ",
    " BBWWWWWWWWWWWWNNWWWWWWWWWWWWBB ",
    " BBWWGGGGGGGGGWNNWWGGGGGGGGGWBB ",
    " BBWWWWWWWWWWWWNNWWWWWWWWWWWWBB ",
    " BBWWWWWWWWWWWWNNWWWWWWWWWWWWBB ",
    " BBWWGGGGGGGGGWNNWWGGGGGGGGGWBB ",
    " BBWWWWWWWWWWWWNNWWWWWWWWWWWWBB ",
    " BBWWWWWWWWWWWWNNWWWWWWKYYYKWBB ",
    " BBWWGGGGGGGGGWNNWWGGKYYYYYYYKB ",
    " BBWWWWWWWWWWWWNNWWWWYYYKKYYYYB ",
    " BBWWWWWWWWWWWWNNWWWKYYYYYKYYYK ",
    " BBWWWWWWWWWWWWNNWWWYYYYYKYYYYY ",
    " BBWWWWWWWWWWWWNNWWWYYYYYKYYYYY ",
    " BBBBBBBBBBBBBBBBBBBYYYYYYYYYYY ",
    " BBBBBBBBBBBBBBBBBBBKYYYYKYYYYK ",
    "                     YYYYYYYYY  ",
    "                      YYYYYYY   ",
    "                        YYY     ",
    "                                ",
};

constexpr uint32_t kIconSize = 32;
constexpr uint32_t kMaskRow = 4, kColorRow = 16;  // 1 and 4 bits per pel
constexpr uint32_t kMaskHeader = 14 + 12 + 2 * 3, kColorHeader = 14 + 12 + 16 * 3;
constexpr uint32_t kMaskBits = kMaskRow * kIconSize * 2, kColorBits = kColorRow * kIconSize;
using TIconBytes = std::array<uint8_t, kMaskHeader + kColorHeader + kMaskBits + kColorBits>;

constexpr int ColourIndex(char c) {
  switch (c) {
    case 'K': return 0;  // black
    case 'W': return 1;  // white
    case 'B': return 2;  // cover
    case 'N': return 3;  // spine
    case 'G': return 4;  // lines of text
    case 'Y': return 5;  // badge
    default: return -1;  // transparent
  }
}

// A colour icon in the platform's pointer file format: the AND and XOR
// masks (one bit per pel, twice the height), then the colour image.
constexpr TIconBytes MakeIcon() {
  TIconBytes out{};
  auto put16 = [&](uint32_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
  };
  auto put32 = [&](uint32_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  auto header = [&](uint32_t at, uint32_t height, uint32_t bits, uint32_t offBits) {
    put16(at, 0x4943);  // BFT_COLORICON
    put32(at + 2, 14 + 12);
    put32(at + 10, offBits);
    put32(at + 14, 12);
    put16(at + 18, kIconSize);
    put16(at + 20, height);
    put16(at + 22, 1);
    put16(at + 24, bits);
  };
  header(0, kIconSize * 2, 1, kMaskHeader + kColorHeader);
  for (uint32_t i = 3; i < 6; ++i) out[14 + 12 + i] = 0xFF;  // mask colours: black, white
  header(kMaskHeader, kIconSize, 4, kMaskHeader + kColorHeader + kMaskBits);
  // Colour table, blue green red.
  const uint8_t table[6][3] = {{0, 0, 0}, {255, 255, 255}, {153, 51, 0}, {102, 0, 0}, {153, 102, 102}, {0, 204, 255}};
  for (uint32_t i = 0; i < 6; ++i)
    for (uint32_t k = 0; k < 3; ++k) out[kMaskHeader + 14 + 12 + i * 3 + k] = table[i][k];
  const uint32_t mask = kMaskHeader + kColorHeader, color = mask + kMaskBits;
  for (uint32_t y = 0; y < kIconSize; ++y) {
    const char* line = kIconArt[kIconSize - 1 - y];
    for (uint32_t x = 0; x < kIconSize; ++x) {
      int c = ColourIndex(line[x]);
      // AND half (upper rows): 1 keeps the screen; the XOR half stays 0.
      if (c < 0) out[mask + (kIconSize + y) * kMaskRow + x / 8] |= uint8_t(0x80 >> (x % 8));
      if (c > 0) out[color + y * kColorRow + x / 2] |= uint8_t(x % 2 ? c : c << 4);
    }
  }
  return out;
}

constexpr TIconBytes kIcon = MakeIcon();

// A form of the program, read from its form resource of the same name.
template <class T>
TForm* CreateFormFromResource(const char* Name) {
  T* form = Create<T>(nullptr);
  try {
    ReadFormResource(*form, Name);
  } catch (...) {
    form->Free();
    throw;
  }
  return form;
}

}  // namespace

OS2_BEGIN_DECLS
OS2_MODULE_RESOURCES = {
    {RT_POINTER, 1, sizeof kIcon, kIcon.data()},
    {0, 0, 0, nullptr},
};
OS2_END_DECLS

int main() {
  // The module it imports, bound before anything else runs.
  BindLabelFix();
  // A person is the wizard's only input: with nobody to answer it, it ends
  // at once rather than wait.
  if (!pmwinlayer::SomebodyToAnswer()) return 1;
  int status = 0;
  try {
    // The form resources are linked into the program. Both forms are
    // registered for automatic creation, the folder chooser first; then
    // every module is initialised, in the order of the program's table; the
    // application object follows, and the wizard, made at once, is the main
    // form.
    AddAutoForm([] { return CreateFormFromResource<TChooseFolderForm>("ChooseFolderForm"); },
                reinterpret_cast<TForm**>(&ChooseFolderForm));
    AddAutoForm([] { return CreateFormFromResource<TMainForm>("MainForm"); }, reinterpret_cast<TForm**>(&MainForm));
    InitializeFitterUnits();
    InitApplication();

    MainForm = static_cast<TMainForm*>(CreateFormFromResource<TMainForm>("MainForm"));
    Application->SetMainForm(MainForm);
    Application->Run();
    // A failed install tells a script so; Cancel and a finished install end
    // with 0.
    status = MainForm->InstallFailed ? 1 : 0;
    if (ChooseFolderForm) ChooseFolderForm->Free();
    ChooseFolderForm = nullptr;
    MainForm->Free();
    MainForm = nullptr;
    DoneApplication();
  } catch (const std::exception& e) {
    // The last-chance report of what escaped start-up or the message loop.
    WinMessageBox(HWND_DESKTOP, 0, e.what(), "Exception occured", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
    rtl::FinalizeUnits();
    return 1;
  }
  rtl::FinalizeUnits();
  return status;
}
