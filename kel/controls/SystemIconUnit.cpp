/*
 * Shows one system pointer chosen by a TSystemIconID. SetID maps the ID through SystemPointerOf to
 * the platform's pointer handle and sizes the control to that pointer's bitmap. Paint fills the
 * background with the control's colour and then draws the pointer at the origin.
 */
#include "SystemIconUnit.h"

#include "pmgpi.h"
#include "pmwin.h"

using namespace spcc;

SPCC_DEFINE_CLASS(TSystemIcon) {
  b.Enum("ID",
         {"siArrow", "siText", "siWait", "siSize", "siMove", "siSizeNWSE", "siSizeNESW", "siSizeWE", "siSizeNS",
          "siAppIcon", "siIconInformation", "siIconQuestion", "siIconError", "siIconWarning", "siIllegal",
          "siFile", "siMultFile", "siFolder", "siProgram"},
         &TSystemIcon::ID, &TSystemIcon::SetID)
      .Default(int32_t(siIconInformation));
}

// The table follows the enum's order, so siArrow is entry 0 and siProgram the last; any larger
// value falls back to SPTR_ARROW.
LONG SystemPointerOf(TSystemIconID Value) {
  static const LONG kPointers[] = {
      SPTR_ARROW,   SPTR_TEXT,    SPTR_WAIT,           SPTR_SIZE,          SPTR_MOVE,
      SPTR_SIZENWSE, SPTR_SIZENESW, SPTR_SIZEWE,        SPTR_SIZENS,        SPTR_APPICON,
      SPTR_ICONINFORMATION, SPTR_ICONQUESTION, SPTR_ICONERROR, SPTR_ICONWARNING, SPTR_ILLEGAL,
      SPTR_FILE,    SPTR_MULTFILE, SPTR_FOLDER,        SPTR_PROGRAM};
  return Value <= siProgram ? kPointers[Value] : SPTR_ARROW;
}

TSystemIcon::~TSystemIcon() = default;

void TSystemIcon::SetupComponent() {
  inherited::SetupComponent();
  // 32 by 32 holds until SetID below can read the pointer's own size.
  SetBounds(Left(), Bottom(), 32, 32);
  // id_ starts as siArrow, so this is a real change and the early return in SetID does not skip
  // loading the pointer.
  SetID(siIconInformation);
  SetName("SystemIcon");
  SetParentColor(true);
}

void TSystemIcon::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.Style &= ~static_cast<ULONG>(WS_CLIPCHILDREN);
}

void TSystemIcon::SetID(TSystemIconID Value) {
  if (Value == id_) return;
  id_ = Value;
  pointer_ = WinQuerySysPointer(HWND_DESKTOP, SystemPointerOf(Value), FALSE);
  POINTERINFO info{};
  if (pointer_ && WinQueryPointerInfo(pointer_, &info)) {
    BITMAPINFOHEADER hdr{};
    hdr.cbFix = sizeof(hdr);
    // The size comes from the colour bitmap, or from the pointer bitmap when there is no colour
    // one.
    HBITMAP bm = info.hbmColor ? info.hbmColor : info.hbmPointer;
    if (bm && GpiQueryBitmapParameters(bm, &hdr)) SetBounds(Left(), Bottom(), hdr.cx, hdr.cy);
  }
  Invalidate();
  Update();
}

void TSystemIcon::Paint(const TRect& rec) {
  TCanvas* c = Canvas();
  c->SetClipRect(rec);
  c->FillRect(rec, Color());
  if (pointer_) WinDrawPointer(c->Handle(), 0, 0, pointer_, DP_NORMAL);
}

void RegisterSystemIcon() { RegisterClasses<TSystemIcon>(); }

static rtl::UnitRegistrar unitRegistrar("SystemIconUnit", [] { RegisterSystemIcon(); });
