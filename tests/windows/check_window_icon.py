#!/usr/bin/env python3
"""Checks that an X window shows the program's icon: the images of its
_NET_WM_ICON property (as Wine sets it from the icon Windows gives the
window) against the icon's PNG files of the same sizes.

usage: check_window_icon.py WINDOW_ID ICON_DIR
ICON_DIR holds <N>x<N>/apps/talvenor-countdown.png (resources/icons/hicolor)."""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
import res_format as rf  # noqa: E402

# Scaling and Wine's conversions move a channel a little; another picture
# differs by far more on most pixels.
CHANNEL_TOLERANCE = 48
MATCHING_SHARE = 0.9


def window_icons(window):
    out = subprocess.run(["xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON"],
                         capture_output=True, text=True, check=True).stdout
    if "=" not in out:
        return []
    values = [int(v) for v in re.findall(r"\d+", out.split("=", 1)[1])]
    icons = []
    while len(values) >= 2:
        w, h = values[0], values[1]
        icons.append((w, h, values[2:2 + w * h]))
        values = values[2 + w * h:]
    return icons


def matching_share(argb, png):
    matches = 0
    for i, value in enumerate(argb):
        a, r, g, b = value >> 24 & 255, value >> 16 & 255, value >> 8 & 255, value & 255
        pr, pg, pb, pa = png.pixels[4 * i:4 * i + 4]
        if a < 128 and pa < 128:
            matches += 1
        elif a >= 128 and pa >= 128 and max(abs(r - pr), abs(g - pg), abs(b - pb)) <= CHANNEL_TOLERANCE:
            matches += 1
    return matches / len(argb)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    window, icon_dir = sys.argv[1:]
    icons = window_icons(window)
    if not icons:
        sys.exit("FAIL: the window has no icon")
    compared = []
    for w, h, argb in icons:
        path = os.path.join(icon_dir, f"{w}x{h}", "apps", "talvenor-countdown.png")
        if w != h or not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            png = rf.read_png(f.read())
        if png.pixels is None:
            sys.exit(f"FAIL: {path} is not 8-bit RGBA")
        share = matching_share(argb, png)
        compared.append(f"{w} px: {share:.0%} alike")
        if share < MATCHING_SHARE:
            sys.exit(f"FAIL: the window's {w} px icon is not the program's ({share:.0%} of pixels alike)")
    if not compared:
        sys.exit(f"FAIL: no icon size to compare: {[(w, h) for w, h, _ in icons]}")
    print("window icon is the program's:", "; ".join(compared))


if __name__ == "__main__":
    main()
