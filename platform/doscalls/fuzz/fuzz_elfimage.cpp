// The ELF reader under libFuzzer: any bytes give an answer, never a read
// outside them; what it calls sound has its names inside the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "elfimage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  os2layer::ElfObject object;
  const std::string why = os2layer::ReadElfImage(os2layer::ElfMemory(data, size), object);
  if (why.empty()) {
    size_t names = object.soname.size() + object.rpath.size() + object.runpath.size() + object.interpreter.size();
    for (const std::string& n : object.needed) names += n.size();
    if (names > size) std::abort();
  }
  return 0;
}
