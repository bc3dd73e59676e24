#!/usr/bin/env python3
"""Finds byte formats read or written by hand anywhere in the tree.

Every byte format is read and written through platform/include/os2bytes.h.
A hand-made reader or writer shows itself by word copies (`memcpy(&v, p, 4)`,
`memcpy(p, &v, 4)`) or by byte shifts (`p[1] << 8`, `v >> 16`). This walks
every C and C++ source under the root (tests, the fixtures they share in
platform/testing and benchmarks excepted: they build their bytes apart from
the code they check, on purpose) and prints each
such line that is not one of the known uses below, which are not byte formats.
It exits 1 when it finds any, or when a known use no longer exists.

    python3 scripts/tests/byte_formats.py [root]
"""
import os
import re
import sys

PATTERN = re.compile(r"memcpy\(&|memcpy\([^,]*, *&|<< (8|16|24)\b|>> (8|16|24)\b|>> \(8")
SOURCES = (".c", ".cc", ".cpp", ".h")
# Folders whose bytes are built by hand on purpose, or not the project's.
SKIPPED_DIRS = {"tests", "testing", "bench", "fuzz-corpus", ".git"}
OWNER = "platform/include/os2bytes.h"

# (file, text of the line, why it is no byte format). The text is the whole
# line without its indentation, so a new hand-made read in the same file is
# still found.
KNOWN = [
    # Values packed into words: message parameters, 16:16 addresses, flags.
    ("platform/include/os2def.h", "#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))", "word packing"),
    ("platform/include/os2def.h", "#define MAKEUSHORT(l, h) ((USHORT)(((UCHAR)(l)) | ((USHORT)((UCHAR)(h))) << 8))", "word packing"),
    ("platform/include/os2def.h", "#define HIUSHORT(l) ((USHORT)(((ULONG)(l) >> 16) & 0xffff))", "word packing"),
    ("platform/include/os2def.h", "#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))", "message parameter"),
    ("platform/include/os2def.h", "#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))", "message result"),
    ("platform/include/pmwin_input.h", "#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))", "message parameter"),
    ("platform/include/pmwin_input.h", "#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))", "message parameter"),
    ("platform/include/doscalls.h", "#define MUST_HAVE_READONLY (FILE_READONLY << 8)", "flag"),
    ("platform/include/doscalls.h", "#define MUST_HAVE_HIDDEN (FILE_HIDDEN << 8)", "flag"),
    ("platform/include/doscalls.h", "#define MUST_HAVE_SYSTEM (FILE_SYSTEM << 8)", "flag"),
    ("platform/include/doscalls.h", "#define MUST_HAVE_DIRECTORY (FILE_DIRECTORY << 8)", "flag"),
    ("platform/include/doscalls.h", "#define MUST_HAVE_ARCHIVED (FILE_ARCHIVED << 8)", "flag"),
    ("platform/doscalls/find.cpp", "ULONG may = mask & 0xFF, must = (mask >> 8) & 0xFF;", "flag"),
    ("platform/doscalls/tiledmem.cpp", "uintptr_t selector = ul1616 >> 16;", "16:16 address"),
    ("platform/doscalls/tiledmem.cpp", "return static_cast<ULONG>(((index << 3) | 7) << 16 | (p & 0xFFFF));", "16:16 address"),
    ("helpbridge/HelpMgrUnit.cpp", "bool IsTableDesignator(uintptr_t value) { return value <= 0xFFFFFFFFu && (value >> 16) == 0xFFFF; }", "16:16 address"),
    ("helpbridge/HelpTableUnit.cpp", "ULONG subAddress = static_cast<ULONG>(subOffset) | (static_cast<ULONG>(subSelector) << 16);", "16:16 address"),
    ("platform/pmwin/MessageBox.cpp", "ULONG def = (style & 0x0F00) >> 8;", "flag"),
    ("platform/pmgpi/Fonts.cpp", "fm.lMatch = f.faceIndex >= 0 && f.pointSize ? ((f.faceIndex + 1) << 16 | f.pointSize) : 0;", "font match number"),
    ("platform/pmgpi/Fonts.cpp", "if (pfat->lMatch > 0 && (pfat->lMatch >> 16) == idx + 1) {", "font match number"),
    ("platform/pmgpi/Fonts.cpp", "pfat->lMatch = (idx + 1) << 16 | lPointSize;", "font match number"),
    # Colours and pixel rows, after a cursor read the file's fields.
    ("platform/pmgpi/BitmapFile.cpp", "palette.push_back(red << 16 | green << 8 | blue);", "colour"),
    ("platform/pmgpi/BitmapFile.cpp", "case 24: o[x] = static_cast<ULONG>(row[3 * x + 2]) << 16 | static_cast<ULONG>(row[3 * x + 1]) << 8 | row[3 * x]; break;", "pixel row"),
    ("platform/pmgpi/BitmapFile.cpp", "default: o[x] = (static_cast<ULONG>(row[4 * x + 2]) << 16 | static_cast<ULONG>(row[4 * x + 1]) << 8 | row[4 * x]); break;", "pixel row"),
    ("platform/pmgpi/Bitmaps.cpp", "f.palette.push_back(static_cast<ULONG>(e[2]) << 16 | static_cast<ULONG>(e[1]) << 8 | e[0]);", "colour"),
    ("platform/pmgpi/Bitmaps.cpp", "p[1] = static_cast<BYTE>(v >> 8);", "pixel row"),
    ("platform/pmgpi/Bitmaps.cpp", "p[2] = static_cast<BYTE>(v >> 16);", "pixel row"),
    ("platform/pmgpi/gfx/GfxBackend.cpp", "row[3 * x] = static_cast<png_byte>(src[x] >> 16);", "pixel row"),
    ("platform/pmgpi/gfx/GfxBackend.cpp", "row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);", "pixel row"),
    ("platform/pmwin/Pointer.cpp", "p[1] = static_cast<BYTE>(c >> 8);", "pixel row"),
    ("platform/pmwin/Pointer.cpp", "p[2] = static_cast<BYTE>(c >> 16);", "pixel row"),
    ("platform/display/x11/XDisplay.cpp", "xc.red = static_cast<unsigned short>(((p >> 16) & 0xFF) * 257);", "colour"),
    ("platform/display/x11/XDisplay.cpp", "xc.green = static_cast<unsigned short>(((p >> 8) & 0xFF) * 257);", "colour"),
    ("tools/gallery/GalleryWindow.cpp", "p[1] = static_cast<BYTE>(c >> 8);", "pixel row"),
    ("tools/gallery/GalleryWindow.cpp", "p[2] = static_cast<BYTE>(c >> 16);", "pixel row"),
    # The platform's structures handed to a caller in its own memory, as the
    # platform's calls do; no bytes of a format.
    ("platform/doscalls/drives.cpp", "std::memcpy(pBuf, &info, sizeof info);", "caller's structure"),
    ("platform/doscalls/find.cpp", "std::memcpy(here, &f, size);", "caller's structure"),
    ("platform/pmgpi/Bitmaps.cpp", "std::memcpy(p, &h, cb);", "caller's structure"),
    ("platform/pmgpi/Fonts.cpp", "std::memcpy(pfmMetrics, &fm, std::min<size_t>(static_cast<size_t>(lMetricsLength), sizeof fm));", "caller's structure"),
    ("platform/pmgpi/Fonts.cpp", "std::memcpy(reinterpret_cast<BYTE*>(afmMetrics) + static_cast<size_t>(i) * lMetricsLength, &all[i], each);", "caller's structure"),
    ("platform/spcc/StdCtrls.cpp", "std::memcpy(Params.CtlData.data(), &d, sizeof d);", "caller's structure"),
    ("tools/netapi32/netapi32.cpp", "std::memcpy(&head, buffer, offsetof(FSQBUFFER2, szName));", "caller's structure"),
    ("tools/netapi32/netapi32.cpp", "std::memcpy(pbBuffer, &info, sizeof info);", "caller's structure"),
    # A window's words and the queue's frames: memory of this host, never
    # stored or read by another.
    ("platform/pmwin/Windows.cpp", "std::memcpy(&v, &w->words[index], sizeof v);", "window words"),
    ("platform/pmwin/Windows.cpp", "std::memcpy(&w->words[index], &value, sizeof value);", "window words"),
    ("platform/pmwin/Windows.cpp", "std::memcpy(&v, &w->words[index], 4);", "window words"),
    ("platform/pmwin/Windows.cpp", "std::memcpy(&w->words[index], &low, 4);", "window words"),
    ("platform/pmwin/QueuePort.cpp", "std::memcpy(&chunk, bytes + off, std::min(sizeof(Frame), len - off));", "queue frame"),
    ("platform/pmwin/QueuePort.cpp", "std::memcpy(&(*data)[size_t{i} * sizeof(Frame)], &slots[(hd + 1 + i) % cap], sizeof(Frame));", "queue frame"),
    # The installer's icon is made while compiling, where no writer runs.
    ("installer/Fitter.cpp", "out[at + 1] = uint8_t(v >> 8);", "compile-time icon"),
    ("installer/Fitter.cpp", "put16(at + 2, v >> 16);", "compile-time icon"),
    # Fuzz targets split their input into choices.
    ("kel/controls/fuzz/HeadersBlockFuzz.cpp", "size_t split = size >= 2 ? std::min<size_t>(size_t(data[0]) | size_t(data[1]) << 8, size - 2) : 0;", "fuzz input"),
    ("modrename/fuzz_modrename.cpp", "const ULONG mode = ULONG(data[0]) | ULONG(data[1]) << 8 | ULONG(data[2]) << 16 | ULONG(data[3]) << 24;", "fuzz input"),
]


def hits(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build"))
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.relpath(os.path.join(folder, name), root)
            if path == OWNER:
                continue
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    if PATTERN.search(line):
                        yield path, number, line.strip()


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    known = {(path, text) for path, text, _ in KNOWN}
    seen = set()
    faults = 0
    for path, number, text in hits(root):
        if (path, text) in known:
            seen.add((path, text))
            continue
        print(f"{path}:{number}: bytes by hand, not through {OWNER}: {text}")
        faults += 1
    for path, text in sorted(known - seen):
        print(f"{path}: known use no longer there (remove it from the list): {text}")
        faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
