#!/usr/bin/env python3
"""The programs draw every face of the layer's table with a font that the
package list installs: each face's family (platform/pmgpi/Fonts.cpp) is
asked of fontconfig in each style the way the layer's back end asks it
(platform/pmgpi/gfx/GfxBackend.cpp: the same pattern, substitutions and
match, through the same library), the family of the match must be the
one asked for (the layer takes no other), and the Debian package owning
the font file (dpkg -S) must be one that scripts/packages.sh lists. So a
face whose font came onto this machine with some other package fails here,
before a fresh machine draws without it.

usage: fonts.py <repository root>
"""
import ctypes
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from packages import listed, owners  # noqa: E402

FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD = 80, 200
FC_SLANT_ROMAN, FC_SLANT_ITALIC = 0, 100
FC_WIDTH_NORMAL = 100
FC_MATCH_PATTERN = 0
FC_RESULT_MATCH = 0


def faces(src):
    """(face, family) of the layer's built-in table; host font files aside."""
    text = open(os.path.join(src, "platform/pmgpi/Fonts.cpp")).read()
    table = re.search(r"kBuiltInFaces\[\]\s*=\s*\{(.*?)\n\};", text, re.S)
    pairs = re.findall(r'\{"([^"]+)",\s*"([^"]+)"\}', table.group(1)) if table else []
    return [(face, family) for face, family in pairs if not family.startswith("/")]


class Fontconfig:
    def __init__(self):
        fc = ctypes.CDLL("libfontconfig.so.1")
        fc.FcInitLoadConfigAndFonts.restype = ctypes.c_void_p
        fc.FcPatternCreate.restype = ctypes.c_void_p
        fc.FcPatternDestroy.argtypes = [ctypes.c_void_p]
        fc.FcPatternAddString.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
        fc.FcPatternAddInteger.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        fc.FcPatternAddBool.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        fc.FcConfigSubstitute.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
        fc.FcDefaultSubstitute.argtypes = [ctypes.c_void_p]
        fc.FcFontMatch.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
        fc.FcFontMatch.restype = ctypes.c_void_p
        fc.FcPatternGetString.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int,
                                          ctypes.POINTER(ctypes.c_char_p)]
        self.fc = fc
        self.config = fc.FcInitLoadConfigAndFonts()
        if not self.config:
            raise RuntimeError("fontconfig has no configuration")

    def match(self, family, bold, italic):
        """(families of the match, its file) as the layer's back end asks."""
        fc = self.fc
        pat = fc.FcPatternCreate()
        fc.FcPatternAddString(pat, b"family", family.encode())
        fc.FcPatternAddInteger(pat, b"weight", FC_WEIGHT_BOLD if bold else FC_WEIGHT_REGULAR)
        fc.FcPatternAddInteger(pat, b"slant", FC_SLANT_ITALIC if italic else FC_SLANT_ROMAN)
        fc.FcPatternAddInteger(pat, b"width", FC_WIDTH_NORMAL)
        fc.FcPatternAddBool(pat, b"scalable", 1)
        fc.FcConfigSubstitute(self.config, pat, FC_MATCH_PATTERN)
        fc.FcDefaultSubstitute(pat)
        result = ctypes.c_int(0)
        found = fc.FcFontMatch(self.config, pat, ctypes.byref(result))
        fc.FcPatternDestroy(pat)
        if not found:
            return [], ""
        value = ctypes.c_char_p()
        families = []
        while fc.FcPatternGetString(found, b"family", len(families), ctypes.byref(value)) == FC_RESULT_MATCH:
            families.append(value.value.decode())
        path = ""
        if fc.FcPatternGetString(found, b"file", 0, ctypes.byref(value)) == FC_RESULT_MATCH:
            path = value.value.decode()
        fc.FcPatternDestroy(found)
        return families, path


def owners_of(paths):
    """{path: its Debian packages}, asked of dpkg once for them all; a path
    it does not know as given is asked again the ways owners() tries."""
    found = {p: set() for p in paths}
    out = subprocess.run(["dpkg", "-S"] + sorted(paths), capture_output=True, text=True)
    for line in out.stdout.splitlines():
        if line.startswith("diversion ") or ": " not in line:
            continue
        names, path = line.split(": ", 1)
        if path in found:
            found[path] |= {n.strip().split(":")[0] for n in names.split(",")}
    for path in [p for p, names in found.items() if not names]:
        found[path] = owners(path)
    return found


def main():
    src = os.path.realpath(sys.argv[1])
    table = faces(src)
    if not table:
        print("FAIL: no face read from the table in platform/pmgpi/Fonts.cpp", file=sys.stderr)
        return 1
    packages = set(listed(src, "build_packages"))
    fc = Fontconfig()
    failures = 0
    files = {}
    for face, family in table:
        for style, bold, italic in (("regular", False, False), ("bold", True, False), ("italic", False, True),
                                    ("bold italic", True, True)):
            families, path = fc.match(family, bold, italic)
            what = '%s %s ("%s")' % (face, style, family)
            if family.lower() not in (f.lower() for f in families) or not path:
                failures += 1
                print("FAIL: %s: fontconfig has no such family here (its match: %s)"
                      % (what, ", ".join(families) or "none"), file=sys.stderr)
                continue
            files.setdefault(path, []).append(what)
    for path, found in owners_of(files).items():
        if not found & packages:
            failures += 1
            print("FAIL: %s: %s comes from %s, which build_packages in scripts/packages.sh does not list"
                  % (", ".join(files[path]), path, " or ".join(sorted(found)) or "no Debian package"),
                  file=sys.stderr)
    if failures:
        return 1
    print("every face of the layer's table is drawn from a font of build_packages (%d files)" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
