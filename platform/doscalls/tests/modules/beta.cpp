// Test module BETA (module name recorded in the module): the target of
// ALPHA's forwarders; its start/end routine leaves trace lines.
#include "os2layer.h"
#include "os2module.h"

extern "C" {

static int BetaSeven() { return 707; }

OS2_MODULE_NAME("BETA");

OS2_MODULE_EXPORTS = {{7, "BETASEVEN", reinterpret_cast<PFN>(BetaSeven), nullptr},
                      {0, nullptr, nullptr, nullptr}};

OS2_MODULE_INITTERM {
  os2layer::Trace("TestModule", os2layer::TraceStr("name", "BETA") + " " +
                                    os2layer::TraceNum("flag", flag));
  return 1;
}
}
