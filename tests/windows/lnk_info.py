#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk, the Shell Link format) starts: its
target's path on the first line, its arguments on the second, as the shell
would hand them to the program.

usage: lnk_info.py FILE.lnk"""

import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS = 1, 2, 4, 8, 16, 32
IS_UNICODE = 0x80


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    data = open(sys.argv[1], "rb").read()
    (header_size,) = struct.unpack_from("<I", data, 0)
    if header_size != 0x4C:
        sys.exit(f"{sys.argv[1]}: not a shortcut")
    (flags,) = struct.unpack_from("<I", data, 20)
    at = header_size
    if flags & HAS_ID_LIST:
        (size,) = struct.unpack_from("<H", data, at)
        at += 2 + size
    target = ""
    if flags & HAS_LINK_INFO:
        (size, _, _, _, base_offset) = struct.unpack_from("<IIIII", data, at)
        base = data[at + base_offset:data.index(b"\0", at + base_offset)]
        target = base.decode("mbcs" if sys.platform == "win32" else "latin-1")
        at += size
    strings = {}
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS):
        if flags & flag:
            (count,) = struct.unpack_from("<H", data, at)
            at += 2
            width = 2 if flags & IS_UNICODE else 1
            raw = data[at:at + count * width]
            # Wine counts the terminating NUL in.
            strings[flag] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            at += count * width
    print(target or strings.get(HAS_RELATIVE_PATH, ""))
    print(strings.get(HAS_ARGUMENTS, ""))


if __name__ == "__main__":
    main()
