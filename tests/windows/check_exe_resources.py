#!/usr/bin/env python3
"""Reads back from the built talvenor-countdown.exe what the resource script
put into it: MAINICON, the version record (1.0.0.0 and its five strings in
order) and the manifest with per-monitor DPI awareness; and that it is a GUI
program, which opens no console window.

usage: check_exe_resources.py EXE"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "resources"))
sys.path.insert(0, here)
import check_windows_res as rc  # noqa: E402
import pe_resources  # noqa: E402
import res_format as rf  # noqa: E402

IMAGE_SUBSYSTEM_WINDOWS_GUI = 2


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    resources = pe_resources.read_pe_resources(data)
    rc.check_icon(resources)
    rc.check_version(resources)
    rc.check_manifest(resources)
    kinds = sorted({r.type for r in resources})
    rc.check(kinds == [rf.RT_ICON, rf.RT_GROUP_ICON, rf.RT_VERSION, rf.RT_MANIFEST],
             f"resource types in the program {kinds}")
    rc.check(pe_resources.subsystem(data) == IMAGE_SUBSYSTEM_WINDOWS_GUI,
             f"subsystem {pe_resources.subsystem(data)}, want the GUI subsystem (2)")
    for message in rc.failures:
        print("FAIL:", message)
    if rc.failures:
        sys.exit(1)
    print(f"{os.path.basename(sys.argv[1])}: {len(resources)} resources read back, all as intended; GUI subsystem")


if __name__ == "__main__":
    main()
