// Test module HOSTONLY: one entry and nothing of the layer, so it needs only
// the host's shared C library.
#include <unistd.h>

#include "os2module.h"

extern "C" {

static int HostOnlyPid() { return static_cast<int>(::getpid()); }

OS2_MODULE_EXPORTS = {{1, "HOSTONLYPID", reinterpret_cast<PFN>(HostOnlyPid), nullptr},
                      {0, nullptr, nullptr, nullptr}};
}
