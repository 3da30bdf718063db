#!/usr/bin/env python3
"""Writes banner_kai.ttf: the few glyphs of AR PL UKai TW that the banner
draws, as a font of their own named "Talvenor Banner Kai".

The banner asks for DFKai-SB. Where that face is missing, AR PL UKai TW
draws it alike, but it is a 17 MB collection, and each glyph the program
reads from it maps 64 kB of the file into the process. The program carries
this subset instead (about 75 kB): the same outlines, so the banner looks
the same, at a small fraction of the memory.

The result is kept in the tree next to this script, so a build needs neither
the collection nor fontTools (Debian: fonts-arphic-ukai, python3-fonttools).
Run it again when a text drawn in the banner's face changes:

    python3 resources/make_banner_font.py [OUTPUT]

The Arphic Public License lets the font be changed and passed on under the
same licence, with a notice of the change in the file: the script writes it
into the font's copyright and description, and keeps the licence text that
the font carries.
"""

import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTCollection

SOURCE = Path("/usr/share/fonts/truetype/arphic/ukai.ttc")
SOURCE_FACE = "AR PL UKai TW"
FAMILY = "Talvenor Banner Kai"
# Every text the window draws in the banner's face: the banner at start-up
# and the maker's name that replaces it a second after the first START.
# tests/platform checks that the committed font covers them.
TEXTS = ["支持GPU通用公共授權", "Talvenor", " "]
# Glyphs the program never draws, kept because the hinter reads them: FreeType's
# auto-hinter, which Qt uses for this face, measures reference characters to
# fit every glyph to the pixel grid (the Latin letters, digits and signs; the
# Han characters below). Without them the kept glyphs would be drawn a
# fraction of a pixel apart from the full font's.
HINTER_LATIN = "".join(chr(c) for c in range(0x21, 0x7F))
HINTER_CJK = ("他们你來們到和地对對就席我时時會来為能舰說说这這齊军同已愿既星是景民照现現理用置要軍那配里開雷露面顾"
              "个为人他以们你來個們到和大对對就我时時有来為要說说主些因它想意理生當看着置者自著裡过还进進過道還里面"
              "田囗")
CHANGED = "2026-12-16"


def find_face(collection, name):
    for font in collection.fonts:
        if font["name"].getDebugName(4) == name:
            return font
    raise SystemExit(f"make_banner_font: no face {name!r} in {SOURCE}")


def rename(font):
    names = font["name"]
    notice = (f"Changed on {CHANGED} for Talvenor Countdown by resources/make_banner_font.py: "
              f"a subset of {SOURCE_FACE} (version "
              f"{names.getDebugName(5).strip()}) that keeps only the glyphs of "
              f"the texts {''.join(TEXTS).strip()} and the reference characters "
              f"of FreeType's auto-hinter, renamed {FAMILY}; the outlines are unchanged.")
    original_copyright = names.getDebugName(0)
    # Windows' English names only: those are the ones fontconfig and Qt read.
    names.names = [r for r in names.names
                   if r.platformID == 3 and r.langID == 0x409
                   and r.nameID not in (1, 3, 4, 6, 16, 17, 18)]
    for name_id, text in {
        0: f"{original_copyright}\n\n{notice}",
        1: FAMILY,
        2: "Book",
        3: f"{FAMILY} {CHANGED}",
        4: FAMILY,
        6: FAMILY.replace(" ", ""),
        10: notice,
    }.items():
        names.setName(text, name_id, 3, 1, 0x409)


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("banner_kai.ttf")
    font = find_face(TTCollection(str(SOURCE)), SOURCE_FACE)
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]  # FontForge's time stamps
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes={ord(c) for c in "".join(TEXTS) + HINTER_LATIN + HINTER_CJK})
    subsetter.subset(font)
    rename(font)
    font.recalcTimestamp = False  # the same source gives the same bytes
    # The glyphs' stored boxes are kept as they are: FreeType places each
    # outline by its stored left edge against its side bearing, and these
    # differ from the boxes fontTools would compute by a few units.
    font.recalcBBoxes = False
    font.save(str(output))
    print(f"make_banner_font: {output} ({output.stat().st_size} bytes)")


if __name__ == "__main__":
    main()
