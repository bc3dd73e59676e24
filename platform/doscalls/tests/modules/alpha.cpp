// Test module ALPHA: entries by ordinal and name, forwarders into BETA and
// into a module that does not exist, a resource, and a start/end routine that
// leaves trace lines (its start fails when ALPHA_FAIL_START is set).
#include <cstdlib>

#include "os2layer.h"
#include "os2module.h"

extern "C" {

static int AlphaOne() { return 101; }

OS2_MODULE_EXPORTS = {
    {1, "ALPHAONE", reinterpret_cast<PFN>(AlphaOne), nullptr},
    {2, "ALPHATWO", nullptr, "BETA.7"},
    {3, "ALPHALOST", nullptr, "NOSUCHMOD.1"},
    {4, "ALPHABYNAME", nullptr, "BETA.BETASEVEN"},
    {0, nullptr, nullptr, nullptr}};

static const unsigned char kTable[] = {1, 0, 2, 0, 3, 0, 4, 0};
OS2_MODULE_RESOURCES = {{18, 5, sizeof kTable, kTable}, {0, 0, 0, nullptr}};

OS2_MODULE_INITTERM {
  os2layer::Trace("TestModule", os2layer::TraceStr("name", "ALPHA") + " " +
                                    os2layer::TraceNum("flag", flag));
  if (flag == 0 && std::getenv("ALPHA_FAIL_START")) return 0;
  return 1;
}
}
