// System values: the screen is 1024 x 768 unless the running system's root
// says otherwise in root/screen-size ("WIDTHxHEIGHT").
#include <cstdio>

#include "PmWinInternal.h"
#include "os2layer.h"

namespace {

struct Screen {
  LONG cx = 1024;
  LONG cy = 768;
};

const Screen& ScreenSize() {
  static const Screen s = [] {
    Screen out;
    std::FILE* f = std::fopen((os2layer::RootDir() + "/screen-size").c_str(), "r");
    if (!f) return out;
    long cx = 0, cy = 0;
    if (std::fscanf(f, "%ld x %ld", &cx, &cy) == 2 && cx > 0 && cy > 0 && cx <= 65535 && cy <= 65535) {
      out.cx = static_cast<LONG>(cx);
      out.cy = static_cast<LONG>(cy);
    }
    std::fclose(f);
    return out;
  }();
  return s;
}

}  // namespace

LONG APIENTRY WinQuerySysValue(HWND, LONG iSysValue) {
  switch (iSysValue) {
    case SV_CXSCREEN: return ScreenSize().cx;
    case SV_CYSCREEN: return ScreenSize().cy;
    // Two presses of a button within this time and distance make a double click.
    case SV_DBLCLKTIME: return 500;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK: return 4;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER: return pmwin::kSizeBorder;
    case SV_CXBORDER:
    case SV_CYBORDER: return pmwin::kThinBorder;
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME: return pmwin::kDlgBorder;
    case SV_CYTITLEBAR:
    case SV_CXMINMAXBUTTON:
    case SV_CYMINMAXBUTTON: return pmwin::kTitleBarHeight;
    default: pmwin::SetError(PMERR_PARAMETER_OUT_OF_RANGE); return 0;
  }
}
