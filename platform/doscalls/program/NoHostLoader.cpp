// A program with the C library inside loads no module and no back end: its
// link takes nothing of the C library's loader, so that it cannot call it.
#include "../dosinternal.h"

namespace os2layer::dos {

const HostLoaderCalls* HostLoader() { return nullptr; }

}  // namespace os2layer::dos
