#!/usr/bin/env python3
"""Writes the fuzz target's seed corpus (fuzz-corpus/): tiny LX images built
here, each behind 4 bytes of mode and 1 byte choosing the names."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def lx_image(mz=True, header_pos=0x80, os_field=1, module=b"SAMPLE",
             imports=(b"DOSCALLS", b"HELPMGR", b"PMWIN")):
    out = bytearray()
    if mz:
        out += bytearray(0x40)
        out[0:2] = b"MZ"
        struct.pack_into("<H", out, 0x18, 0x40)
        struct.pack_into("<I", out, 0x3C, header_pos)
        out += bytearray(header_pos - len(out))
    lx = len(out)
    header = bytearray(0x78)
    header[0:2] = b"LX"
    struct.pack_into("<H", header, 0x0A, os_field)
    resident = 0x78
    imported = resident + 1 + len(module) + 3
    struct.pack_into("<II", header, 0x70, imported, len(imports))
    struct.pack_into("<I", header, 0x58, resident)
    out += header
    out += bytes([len(module)]) + module + b"\x00\x00\x00"
    for name in imports:
        out += bytes([len(name)]) + name
    assert out[lx:lx + 2] == b"LX"
    return bytes(out)


SEEDS = {
    "list-mz": (2, 0, lx_image()),
    "imports-mz": (1, 0, lx_image()),
    "imports-twice-nomz": (1, 7, lx_image(mz=False, imports=(b"helpmgr", b"NLS", b"HELPMGR"))),
    "module-name": (0, 0, lx_image(module=b"HELPMGR")),
    "module-name-nomz": (0x100, 1, lx_image(mz=False)),
    "check-only": (3, 0, lx_image()),
    "other-system": (2, 0, lx_image(os_field=2)),
    "dos-stub": (2, 0, b"MZ" + bytes(0x16) + b"\x1c\x00" + bytes(0x26)),
}

for name, (mode, names, image) in SEEDS.items():
    with open(os.path.join(HERE, "fuzz-corpus", name), "wb") as f:
        f.write(struct.pack("<IB", mode, names) + image)
