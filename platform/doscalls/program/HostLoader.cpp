// The host's dynamic loader, for the shared layer and for a program with
// the layer inside that keeps the host's shared C library.
#include <dlfcn.h>

#include "../dosinternal.h"

namespace os2layer::dos {

const HostLoaderCalls* HostLoader() {
  static const HostLoaderCalls calls = {::dlopen, ::dlsym, ::dlerror, ::dlinfo, ::dladdr1};
  return &calls;
}

}  // namespace os2layer::dos
