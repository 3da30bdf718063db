#!/usr/bin/env python3
"""Compiles talvenor.rc with the MinGW resource compiler and checks what the
Windows build will carry: the MAINICON images, the version record (numbers,
string table and the order of its strings) and the embedded manifest.

usage: check_windows_res.py WINDRES PREPROCESSOR RC_FILE WORK_DIR"""

import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import res_format as rf  # noqa: E402

PROGRAM_NAME = "Talvenor Countdown"
EXPECTED_STRINGS = [
    ("FileDescription", PROGRAM_NAME),
    ("FileVersion", "1.0.0.0"),
    ("ProgramID", None),  # checked by shape below
    ("ProductName", PROGRAM_NAME),
    ("ProductVersion", "1.0.0.0"),
]
ICON_SIZES = {16: "bmp", 24: "bmp", 32: "bmp", 48: "bmp", 256: "png"}
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10
}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
WS2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def find_windres(configured):
    if configured and not configured.endswith("-NOTFOUND") and os.path.exists(configured):
        return configured
    for name in ("x86_64-w64-mingw32-windres", "windres"):
        found = shutil.which(name)
        if found:
            return found
    return None


def compile_rc(windres, preprocessor, rc_file, work_dir, out_format, out_name):
    out = os.path.join(work_dir, out_name)
    cmd = [windres]
    if preprocessor:
        # windres' default preprocessor is the MinGW gcc, absent on a Linux
        # host; any C preprocessor does the same job here.
        cmd += [f"--preprocessor={preprocessor}", "--preprocessor-arg=-E",
                "--preprocessor-arg=-xc", "--preprocessor-arg=-DRC_INVOKED"]
    cmd += ["-O", out_format, rc_file, "-o", out]
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"FAIL: {' '.join(cmd)}\n{result.stdout}{result.stderr}")
    return out


def check_icon(resources):
    groups = [r for r in resources if r.type == rf.RT_GROUP_ICON]
    if not check([g.name for g in groups] == ["MAINICON"], f"icon groups are {[g.name for g in groups]}, want MAINICON only"):
        return
    images = {r.name: r.data for r in resources if r.type == rf.RT_ICON}
    entries = rf.read_group_icon(groups[0].data)
    check(len(entries) == 5, f"MAINICON has {len(entries)} images, want 5")
    seen = {}
    for e in entries:
        data = images.get(e["id"])
        if not check(data is not None, f"MAINICON entry {e['id']} has no image"):
            continue
        img = rf.describe_icon_image(data)
        n = img["width"]
        seen[n] = img["format"]
        label = f"MAINICON {n} px"
        check(img["height"] == n and (e["width"], e["height"]) == (n, n), f"{label}: not square or directory disagrees")
        check(e["bits"] == 32 and img["bits"] == 32, f"{label}: {img['bits']} bits per pixel, want 32")
        check(e["size"] == len(data), f"{label}: directory size {e['size']} != image {len(data)}")
        check(img["alpha_used"], f"{label}: alpha channel holds no transparency")
    check(seen == ICON_SIZES, f"MAINICON images {sorted(seen.items())}, want {sorted(ICON_SIZES.items())}")
    check(len(images) == len(entries), f"{len(images)} icon images compiled, MAINICON uses {len(entries)}")


def check_version(resources):
    records = [r for r in resources if r.type == rf.RT_VERSION]
    if not check(len(records) == 1 and records[0].name == 1, "want exactly one version record, id 1"):
        return
    fixed, root = rf.read_version_record(records[0].data)
    for field in ("file", "product"):
        v = rf.split_version(fixed[f"{field}_version_ms"], fixed[f"{field}_version_ls"])
        check(v == (1, 0, 0, 0), f"{field} version {v}, want 1.0.0.0")
    check(fixed["file_flags"] & fixed["file_flags_mask"] == 0, "file flags are set")
    check(fixed["file_os"] == 0x4, f"file OS 0x{fixed['file_os']:x}, want VOS__WINDOWS32 (0x4)")
    check(fixed["file_type"] == 0x1, f"file type 0x{fixed['file_type']:x}, want VFT_APP (0x1)")

    blocks = {c.key: c for c in root.children}
    check(sorted(blocks) == ["StringFileInfo", "VarFileInfo"], f"version blocks {sorted(blocks)}")
    sfi = blocks.get("StringFileInfo")
    if sfi and check([t.key for t in sfi.children] == ["040904E4"], f"string tables {[t.key for t in sfi.children]}, want 040904E4"):
        strings = [(s.key, s.value) for s in sfi.children[0].children]
        check([k for k, _ in strings] == [k for k, _ in EXPECTED_STRINGS],
              f"string order {[k for k, _ in strings]}, want {[k for k, _ in EXPECTED_STRINGS]}")
        for (key, value), (want_key, want_value) in zip(strings, EXPECTED_STRINGS):
            if want_value is not None and key == want_key:
                check(value == want_value, f"{key} is {value!r}, want {want_value!r}")
        program_id = dict(strings).get("ProgramID", "")
        check(re.fullmatch(r"[a-z][a-z0-9]*(\.[a-z][a-z0-9]*)+\.[A-Za-z][A-Za-z0-9]*", program_id) is not None,
              f"ProgramID {program_id!r} is not a reverse-domain identifier")
        check(program_id.endswith("." + PROGRAM_NAME.replace(" ", "")),
              f"ProgramID {program_id!r} does not end in the program's name")
    vfi = blocks.get("VarFileInfo")
    if vfi:
        var = {v.key: v.value for v in vfi.children}
        check(var.get("Translation") == bytes.fromhex("0904e404"),
              f"Translation {var.get('Translation')!r}, want 0x0409 1252")


def check_manifest(resources):
    manifests = [r for r in resources if r.type == rf.RT_MANIFEST]
    if not check([m.name for m in manifests] == [1], f"manifest resources {[m.name for m in manifests]}, want id 1 once"):
        return
    root = ET.fromstring(manifests[0].data)
    check(root.tag == ASM_V1 + "assembly", f"manifest root is {root.tag}")
    dpi = root.findall(f"{ASM_V3}application/{ASM_V3}windowsSettings/{WS2005}dpiAware")
    check([d.text.strip() for d in dpi] == ["True/PM"], f"dpiAware {[d.text for d in dpi]}, want True/PM")
    levels = root.findall(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/{ASM_V3}requestedExecutionLevel")
    check([dict(l.attrib) for l in levels] == [{"level": "asInvoker", "uiAccess": "false"}],
          f"requestedExecutionLevel {[l.attrib for l in levels]}")
    deps = root.findall(f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity")
    want_dep = {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
                "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"}
    check([dict(d.attrib) for d in deps] == [want_dep], f"dependency {[d.attrib for d in deps]}")
    oses = [o.get("Id", "").lower() for o in root.findall(f"{COMPAT}compatibility/{COMPAT}application/{COMPAT}supportedOS")]
    check(sorted(oses) == sorted(SUPPORTED_OS), f"supportedOS {oses}")


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    configured, preprocessor, rc_file, work_dir = sys.argv[1:]
    windres = find_windres(configured)
    if windres is None:
        sys.exit("FAIL: the MinGW resource compiler (x86_64-w64-mingw32-windres, "
                 "Debian package binutils-mingw-w64-x86-64) is not installed")
    os.makedirs(work_dir, exist_ok=True)
    # The object form is what a MinGW link consumes; it must compile too.
    compile_rc(windres, preprocessor, rc_file, work_dir, "coff", "talvenor_rc.o")
    res_path = compile_rc(windres, preprocessor, rc_file, work_dir, "res", "talvenor.res")
    with open(res_path, "rb") as f:
        resources = rf.read_res(f.read())
    check_icon(resources)
    check_version(resources)
    check_manifest(resources)
    kinds = sorted({r.type for r in resources})
    check(kinds == [rf.RT_ICON, rf.RT_GROUP_ICON, rf.RT_VERSION, rf.RT_MANIFEST], f"unexpected resource types {kinds}")
    for message in failures:
        print("FAIL:", message)
    if failures:
        sys.exit(1)
    print(f"windows resources: {len(resources)} resources checked, all as intended")


if __name__ == "__main__":
    main()
