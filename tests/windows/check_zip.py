#!/usr/bin/env python3
"""Checks the Windows zip: one folder holding exactly the program, the
libraries and plugins it loads and the licence texts; and, walking the import
tables of the program and of every library and plugin in it, that each DLL
they import is either in the folder or one that Windows itself provides.
With --exam-link the folder also holds libmosquitto and OpenSSL, which the
program loads when it leads or follows an exam, and their licences.

usage: check_zip.py ZIP OBJDUMP [--exam-link]"""

import os
import re
import subprocess
import sys
import tempfile
import zipfile

FOLDER = "talvenor-countdown-1.0.0-windows-x64"
EXPECTED = {
    "talvenor-countdown.exe",
    "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll",
    "platforms/qwindows.dll", "styles/qwindowsvistastyle.dll",
    "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
    "LICENSE.txt", "README.txt",
    "licenses/Qt-LGPL-3.0.txt", "licenses/Qt-source.txt",
    "licenses/MinGW-gcc-runtime.txt", "licenses/MinGW-w64-winpthreads.txt",
    # The room page, for a school's web server or the broker to serve.
    "web/room.html", "web/room.css", "web/room.js", "web/room_link.js", "web/exam_protocol.js",
    "web/link_rules.js", "web/room_face.js",
    "web/vendor/mqtt/mqtt.min.js", "web/vendor/mqtt/LICENSE.md", "web/vendor/mqtt/NOTICES.txt",
    "web/vendor/mqtt/README.md",
    "web/vendor/nosleep/NoSleep.min.js", "web/vendor/nosleep/LICENSE", "web/vendor/nosleep/README.md",
}
EXAM_LINK = {
    "mosquitto.dll", "libssl-3-x64.dll", "libcrypto-3-x64.dll",
    "licenses/Mosquitto-EPL-2.0.txt", "licenses/Mosquitto-EDL-1.0.txt",
    "licenses/OpenSSL-Apache-2.0.txt", "licenses/OpenSSL-Mosquitto-source.txt",
}
# Loaded by name at run time, not imported.
LOADED_AT_RUN_TIME = {"mosquitto.dll"}
# DLLs that are part of every Windows 10 and 11 installation.
WINDOWS_DLLS = {
    "advapi32.dll", "authz.dll", "comctl32.dll", "comdlg32.dll", "d3d11.dll", "d3d12.dll",
    "d3d9.dll", "dwmapi.dll", "dwrite.dll", "d2d1.dll", "dxgi.dll", "gdi32.dll",
    "imm32.dll", "kernel32.dll", "msvcrt.dll", "mpr.dll", "netapi32.dll", "ntdll.dll",
    "ole32.dll", "oleaut32.dll", "setupapi.dll", "shcore.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll",
    "winmm.dll", "ws2_32.dll", "wtsapi32.dll", "cfgmgr32.dll", "bcrypt.dll", "crypt32.dll",
}
# Windows' API sets, resolved by the loader itself.
API_SET = re.compile(r"^(api|ext)-ms-win-.*\.dll$")


def imports(objdump, path):
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"^\s*DLL Name: (\S+)\s*$", out, re.MULTILINE)


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[3:] not in ([], ["--exam-link"]):
        sys.exit(__doc__)
    zip_path, objdump = sys.argv[1:3]
    expected = EXPECTED | (EXAM_LINK if sys.argv[3:] else set())
    failures = []
    with zipfile.ZipFile(zip_path) as z, tempfile.TemporaryDirectory() as tmp:
        names = [n for n in z.namelist() if not n.endswith("/")]
        outside = [n for n in names if not n.startswith(FOLDER + "/")]
        if outside:
            failures.append(f"outside the folder {FOLDER}/: {outside}")
        files = {n[len(FOLDER) + 1:] for n in names if n.startswith(FOLDER + "/")}
        if files != expected:
            failures.append(f"missing {sorted(expected - files)}, unexpected {sorted(files - expected)}")
        z.extractall(tmp)
        root = os.path.join(tmp, FOLDER)
        # The program's folder is searched first, also for the plugins' imports.
        shipped = {f.lower() for f in files if "/" not in f and f.endswith(".dll")}
        binaries = sorted(f for f in files if f.endswith((".exe", ".dll")))
        seen = set()
        for binary in binaries:
            for dll in imports(objdump, os.path.join(root, binary)):
                name = dll.lower()
                seen.add(name)
                if name not in shipped and name not in WINDOWS_DLLS and not API_SET.match(name):
                    failures.append(f"{binary} imports {dll}: neither in the zip nor part of Windows")
        # Nothing shipped for nothing: every DLL beside the program is imported.
        for dll in sorted(shipped - seen - LOADED_AT_RUN_TIME):
            failures.append(f"{dll} is shipped but imported by nothing")
        if "talvenor-countdown.exe" in files and not imports(objdump, os.path.join(root, "talvenor-countdown.exe")):
            failures.append("the program imports nothing: the import table was not read")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print(f"{os.path.basename(zip_path)}: {len(files)} files; the imports of {len(binaries)} "
          f"programs and libraries all resolve ({len(seen)} DLLs: {', '.join(sorted(seen))})")


if __name__ == "__main__":
    main()
