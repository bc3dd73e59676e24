// A program of the running system that does nothing: linked as the launcher
// is (the layer and the C++ runtime inside), it asks the layer's modules one
// question each, and ends. Its start is what any program here costs.
#include "doscalls.h"
#include "pmshapi.h"
#include "pmwin.h"

int main() {
  PTIB tib = nullptr;
  PPIB pib = nullptr;
  DosGetInfoBlocks(&tib, &pib);
  // Referenced, never called: the program links the shell module as the
  // launcher does.
  volatile auto start = &WinStartApp;
  (void)start;
  return WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) > 0 ? 0 : 1;
}
