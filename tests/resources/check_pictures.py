#!/usr/bin/env python3
"""Checks the generated pictures kept in the tree: the logo bitmap the
window shows, the icon file and the hicolor icons a desktop installs.

usage: check_pictures.py RESOURCES_DIR"""

import configparser
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import res_format as rf  # noqa: E402

APP = "talvenor-countdown"
HICOLOR_SIZES = (16, 24, 32, 48, 64, 128, 256)
ICO_SIZES = {16: "bmp", 24: "bmp", 32: "bmp", 48: "bmp", 256: "png"}
WHITE = (255, 255, 255)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def check_logo(path):
    with open(path, "rb") as f:
        data = f.read()
    bmp = rf.read_bmp(data)
    fields = [
        ("header size", bmp.header_size, 40),
        ("width", bmp.width, 580),
        ("height", bmp.height, 689),
        ("planes", bmp.planes, 1),
        ("bits per pixel", bmp.bits, 24),
        ("compression", bmp.compression, 0),
        ("file size field", bmp.file_size, len(data)),
        ("file length", len(data), bmp.offset + bmp.stride * bmp.height),
    ]
    ok = True
    for name, got, want in fields:
        ok &= check(got == want, f"logo.bmp: {name} {got}, want {want}")
    if not ok:
        return
    # The window keys out the colour of the bottom-left pixel, so it must be
    # the pure white of the background, and so must the whole border: a
    # near-white edge would show as a grey rim once the white is dropped.
    check(rf.bmp_pixel(bmp, 0, bmp.height - 1) == WHITE, "logo.bmp: bottom-left pixel is not pure white")
    border = [(x, y) for x in range(bmp.width) for y in (0, bmp.height - 1)]
    border += [(x, y) for y in range(bmp.height) for x in (0, bmp.width - 1)]
    check(all(rf.bmp_pixel(bmp, x, y) == WHITE for x, y in border), "logo.bmp: border is not all pure white")
    # The mark itself must be there and substantial, not a blank picture.
    painted = sum(rf.bmp_pixel(bmp, x, y) != WHITE for y in range(0, bmp.height, 4) for x in range(0, bmp.width, 4))
    share = painted / ((bmp.height + 3) // 4 * ((bmp.width + 3) // 4))
    check(0.2 < share < 0.9, f"logo.bmp: {share:.0%} of the picture is painted, want a clear mark on white")


def check_hicolor(res_dir):
    for n in HICOLOR_SIZES:
        path = os.path.join(res_dir, "icons", "hicolor", f"{n}x{n}", "apps", f"{APP}.png")
        if not check(os.path.exists(path), f"{path} is missing"):
            continue
        with open(path, "rb") as f:
            png = rf.read_png(f.read())
        label = f"hicolor {n}x{n}"
        if not check((png.width, png.height, png.colour_type, png.bit_depth) == (n, n, 6, 8),
                     f"{label}: {png.width}x{png.height} colour type {png.colour_type}, want {n}x{n} RGBA 8-bit"):
            continue
        corners = [png.pixel(0, 0)[3], png.pixel(n - 1, 0)[3], png.pixel(0, n - 1)[3]]
        check(corners == [0, 0, 0], f"{label}: background is not transparent (corner alpha {corners})")
        check(255 in png.alpha_values(), f"{label}: no opaque pixel")
    svg = os.path.join(res_dir, "icons", "hicolor", "scalable", "apps", f"{APP}.svg")
    with open(os.path.join(res_dir, "icon.svg"), "rb") as a, open(svg, "rb") as b:
        check(a.read() == b.read(), "scalable icon differs from icon.svg: run scripts/make-resources")


def check_ico(path):
    with open(path, "rb") as f:
        images = rf.read_icon_file(f.read())
    seen = {}
    for entry, data in images:
        img = rf.describe_icon_image(data)
        n = img["width"]
        seen[n] = img["format"]
        check((entry["width"], entry["height"], img["height"]) == (n, n, n), f"icon.ico {n} px: not square")
        check(entry["bits"] == 32 and img["bits"] == 32, f"icon.ico {n} px: {img['bits']} bits per pixel, want 32")
        check(img["alpha_used"], f"icon.ico {n} px: alpha channel holds no transparency")
    check(seen == ICO_SIZES, f"icon.ico images {sorted(seen.items())}, want {sorted(ICO_SIZES.items())}")


def check_desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    d = entry["Desktop Entry"] if entry.has_section("Desktop Entry") else {}
    check(d.get("Type") == "Application", "desktop entry: Type is not Application")
    check(d.get("Exec", "").split()[:1] == [APP], f"desktop entry: Exec {d.get('Exec')!r} does not start {APP}")
    # The icon is found by name in the hicolor theme this package installs.
    check(d.get("Icon") == APP, f"desktop entry: Icon {d.get('Icon')!r}, want {APP}")
    check({"Education", "Utility"} <= set(d.get("Categories", "").split(";")), "desktop entry: categories")
    for key in ("Name", "GenericName", "Comment"):
        check(bool(d.get(f"{key}[zh_TW]")), f"desktop entry: no {key}[zh_TW]")
    # Each action the launcher offers has its section, a name and a command of the program.
    actions = [a for a in d.get("Actions", "").split(";") if a]
    check(len(actions) == 4 and actions[3] == "hall",
          f"desktop entry: actions {actions}, want one each for 10, 45 and 90 minutes, then the hall view")
    for action in actions:
        section = f"Desktop Action {action}"
        a = entry[section] if entry.has_section(section) else {}
        check(bool(a.get("Name")), f"desktop entry: {section} has no name")
        if action == "hall":
            # The hall view's action names its key in both languages.
            check("Ctrl+H" in a.get("Name", "") and "Ctrl+H" in a.get("Name[zh_TW]", ""),
                  f"desktop entry: {section} does not name Ctrl+H in both languages")
            check(a.get("Exec", "").split() == [APP, "--hall"], f"desktop entry: {section} Exec {a.get('Exec')!r}")
            continue
        # The launcher in Traditional Chinese names the same minutes.
        minutes = re.findall(r"\d+", a.get("Name", ""))
        check(re.findall(r"\d+", a.get("Name[zh_TW]", "")) == minutes and bool(minutes),
              f"desktop entry: {section} Name[zh_TW] {a.get('Name[zh_TW]')!r} does not name {minutes}")
        check(a.get("Exec", "").split()[:1] == [APP], f"desktop entry: {section} does not start {APP}")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    res_dir = sys.argv[1]
    check_logo(os.path.join(res_dir, "logo.bmp"))
    check_ico(os.path.join(res_dir, "icon.ico"))
    check_hicolor(res_dir)
    check_desktop_entry(os.path.join(res_dir, f"{APP}.desktop"))
    for message in failures:
        print("FAIL:", message)
    if failures:
        sys.exit(1)
    print("pictures: logo, icon file and hicolor icons as intended")


if __name__ == "__main__":
    main()
