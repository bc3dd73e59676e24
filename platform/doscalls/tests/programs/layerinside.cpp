// A program of the layer, linked as the launcher is (the layer and, outside
// the sanitizer build, the C library inside; also as a static-pie program)
// or on the shared layer, that answers one question about what its process
// can take, in one line of the file named by its last argument:
//   load <module> <file>   DosLoadModule's return code for the module
//   backend <file>         why a back end was not loaded
//   root <file>            the default root
#include <unistd.h>

#include <cstdio>
#include <string>

#include "doscalls.h"
#include "os2layer.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string question = argv[1];
  std::string answer;
  if (question == "load" && argc == 4) {
    char failed[64] = {};
    HMODULE h = 0;
    answer = std::to_string(DosLoadModule(failed, sizeof failed, argv[2], &h));
  } else if (question == "backend") {
    // No back end has this entry or version: one that is let in is refused
    // for that instead.
    std::string path, error;
    os2layer::LoadBackend("libos2gfx.so", "NoSuchEntry", 0, 0, path, error);
    answer = error;
  } else if (question == "root") {
    answer = os2layer::DefaultRootDir();
  } else {
    return 2;
  }
  std::FILE* out = std::fopen(argv[argc - 1], "w");
  if (!out) return 3;
  std::fprintf(out, "%s\n", answer.c_str());
  return std::fclose(out) == 0 ? 0 : 3;
}
