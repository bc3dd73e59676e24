// A program linked as the system's programs are, which catches an exception
// that the class library raises: exit 0 when caught, 1 when nothing was
// raised (a runtime that cannot catch it aborts the program instead).
#include <cstdio>

#include "spcc/Classes.h"

int main() {
  try {
    spcc::FindClass("TNoSuchClass");
  } catch (const rtl::Exception& e) {
    std::printf("caught: %s\n", e.Message().c_str());
    return 0;
  }
  return 1;
}
