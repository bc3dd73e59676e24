// Stand-in Pellora.dll (module PELLORA): the viewer's library as the
// installer ships it. It only answers its version, so that a test can load
// an installed copy and see that it is the module it expects.
#include "os2module.h"

namespace {

ULONG APIENTRY PelloraVersion() { return 0x00020000; }  // 2.0

PFN Entry(ULONG (*fn)()) { return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(fn)); }

}  // namespace

OS2_BEGIN_DECLS
OS2_MODULE_NAME("PELLORA");
OS2_MODULE_EXPORTS = {
    {1, "PelloraVersion", Entry(PelloraVersion), nullptr},
    {0, nullptr, nullptr, nullptr},
};
OS2_END_DECLS
