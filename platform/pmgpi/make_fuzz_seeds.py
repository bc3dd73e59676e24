#!/usr/bin/env python3
"""Writes the fuzz target's seed corpus (fuzz-corpus/): small picture files
of each kind the reader knows."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def header(kind, cx, cy, bits, palette, cbfix, hot=(0, 0)):
    out = bytearray(struct.pack("<HIhhI", kind, 0, hot[0], hot[1], 0))
    if cbfix == 12:
        out += struct.pack("<IHHHH", 12, cx, cy, 1, bits)
    else:
        info = bytearray(struct.pack("<IIIHH", cbfix, cx, cy, 1, bits))
        out += info + bytearray(cbfix - len(info))
    for c in palette:
        out += bytes([c & 0xFF, (c >> 8) & 0xFF, c >> 16]) + (b"" if cbfix == 12 else b"\0")
    return out


def rows(cx, cy, bits, fill=0x5A):
    return bytes([fill]) * (((cx * bits + 31) // 32) * 4 * cy)


def single(kind, cx, cy, bits, cbfix):
    pal = [] if bits == 24 else [(i * 0x111111) & 0xFFFFFF for i in range(1 << bits)]
    h = header(kind, cx, cy, bits, pal, cbfix)
    struct.pack_into("<I", h, 10, len(h))
    return bytes(h) + rows(cx, cy, bits)


def color_pointer(cbfix):
    m = header(0x5043, 32, 64, 1, [0, 0xFFFFFF], cbfix, (4, 30))
    c = header(0x5043, 32, 32, 4, [i * 0x101010 for i in range(16)], cbfix)
    out = bytearray(m + c)
    struct.pack_into("<I", out, 10, len(out))
    struct.pack_into("<I", out, len(m) + 10, len(out) + len(rows(32, 64, 1)))
    return bytes(out) + rows(32, 64, 1) + rows(32, 32, 4)


def array():
    first = header(0x4d42, 4, 4, 8, [i for i in range(256)], 40)
    second = header(0x4d42, 8, 8, 24, [], 40)
    a1 = bytearray(struct.pack("<HIIHH", 0x4142, 0, 0, 1024, 768)) + first
    a2 = bytearray(struct.pack("<HIIHH", 0x4142, 0, 0, 640, 480)) + second
    out = a1 + a2
    struct.pack_into("<I", out, 6, len(a1))
    struct.pack_into("<I", out, 14 + 10, len(out))
    struct.pack_into("<I", out, len(a1) + 14 + 10, len(out) + len(rows(4, 4, 8)))
    return bytes(out) + rows(4, 4, 8) + rows(8, 8, 24)


def main():
    d = os.path.join(HERE, "fuzz-corpus")
    os.makedirs(d, exist_ok=True)
    seeds = {
        "bmp-12-1bit": single(0x4d42, 9, 3, 1, 12),
        "bmp-12-4bit": single(0x4d42, 5, 2, 4, 12),
        "bmp-40-8bit": single(0x4d42, 3, 3, 8, 40),
        "bmp-64-24bit": single(0x4d42, 2, 2, 24, 64),
        "pointer-mono": single(0x5450, 32, 64, 1, 12),
        "pointer-color-12": color_pointer(12),
        "pointer-color-64": color_pointer(64),
        "array": array(),
    }
    for name, data in seeds.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
