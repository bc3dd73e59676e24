// A multi-line text control that reports the height of its text and moves
// by whole pages with Ctrl and Shift itself.
#ifndef CUSTOMMEMO_H
#define CUSTOMMEMO_H

#include <cstdint>

#include "spcc/StdCtrls.h"

class TCustomMemo : public spcc::TMemo {
  SPCC_CLASS(TCustomMemo, spcc::TMemo)

 public:
  void SetupComponent() override;
  // Pixel height of the text: its line count times one line of the font.
  // The window must exist.
  int32_t QueryTextHeight();
  // True: the window's text goes back into Lines when the window goes.
  bool StoreLines = false;

  void WndProc(spcc::TMessage& Msg) override;
  void DestroyWnd() override;
};

void RegisterCustomMemo();

#endif
