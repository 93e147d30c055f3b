#!/usr/bin/env python3
"""make_ico.py OUT.ico IN16.png IN32.png ...: packs PNG pictures into one Windows icon file
(PNG-compressed entries, as Windows Vista and later read them)."""
import struct
import sys


def size_of(png: bytes):
    # IHDR: width and height, big-endian, at bytes 16..24.
    return struct.unpack(">II", png[16:24])


def main() -> int:
    out, inputs = sys.argv[1], sys.argv[2:]
    pictures = [open(p, "rb").read() for p in inputs]
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = 6 + 16 * len(pictures)
    entries, data = b"", b""
    for png in pictures:
        w, h = size_of(png)
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    with open(out, "wb") as f:
        f.write(header + entries + data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
