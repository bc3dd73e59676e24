#!/usr/bin/env python3
"""Finds the layer's inner headers included above the layer.

The headers of platform/include named in INNER are the layer's own: what its
modules share with each other. Programs and libraries above the layer use
the platform's calls and, of the layer's own services, only os2trace.h (the
trace and the terminal's copy of message boxes). An inner header may be
included by:
- the layer's modules (platform/doscalls, pmwin, pmgpi, pmshapi, pmwp,
  display) and the inner headers themselves;
- test code: */tests/, platform/testing/ and bench/, which inject input,
  take snapshots and read back what programs made;
- the uses in KNOWN, each with its reason.
Every C and C++ source and header (.hpp, .inc and the like) of every folder
is read, build trees (folders CMake configured) aside.
A public header of platform/include that includes an inner one would hand
it to every program, so that is a fault too. Prints each fault and exits 1
when it finds any, or when a known use no longer exists.

    python3 scripts/tests/layer_headers.py [root]
"""
import os
import re
import sys

INNER = {"os2layer.h", "pmwinlayer.h", "gpilayer.h", "shapilayer.h", "pmwplayer.h", "DisplayBackend.h"}
LAYER_DIRS = ("platform/doscalls/", "platform/pmwin/", "platform/pmgpi/", "platform/pmshapi/",
              "platform/pmwp/", "platform/display/")
TEST_DIRS = ("platform/testing/", "bench/")
PUBLIC_DIR = "platform/include/"
# Every kind of C and C++ source and header, included pieces too.
SOURCES = (".c", ".cc", ".cpp", ".cxx", ".c++", ".h", ".hh", ".hpp", ".hxx", ".h++", ".inc", ".inl",
           ".ipp", ".tcc", ".tpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')

# (file, header, why it may include it).
KNOWN = [
    ("tools/platformfiles/PlatformFiles.cpp", "os2layer.h",
     "lays out a running system with the layer's own layout, for the demo and by hand"),
]


def allowed(path):
    if path.startswith(LAYER_DIRS) or path.startswith(TEST_DIRS):
        return True
    if "tests" in path.split("/")[:-1]:
        return True
    return path.startswith(PUBLIC_DIR) and os.path.basename(path) in INNER


def build_tree(folder):
    """A build tree, whatever its name: the folder CMake configured."""
    return os.path.isfile(os.path.join(folder, "CMakeCache.txt"))


def faults(root):
    known = {(path, header) for path, header, _ in KNOWN}
    seen = set()
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d != ".git" and not build_tree(os.path.join(folder, d)))
        for name in sorted(files):
            if not name.lower().endswith(SOURCES):
                continue
            path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or os.path.basename(m.group(1)) not in INNER:
                        continue
                    header = os.path.basename(m.group(1))
                    if (path, header) in known:
                        seen.add((path, header))
                    elif not allowed(path):
                        found.append(f"{path}:{number}: includes the layer's inner header {header}"
                                     " (above the layer: os2trace.h and the platform's calls)")
    for path, header in sorted(known - seen):
        found.append(f"{path}: known use no longer there (remove it from the list): {header}")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    found = faults(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
