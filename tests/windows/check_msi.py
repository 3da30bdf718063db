#!/usr/bin/env python3
"""Checks the Windows MSI's tables with msiinfo, beside an MSI of a lower
version built from the same folder:

- per machine, 64-bit: ALLUSERS=1, the x64 template, the installation folder
  under ProgramFiles64Folder;
- one upgrade code in both, the one every installed version carries, with a
  major upgrade: lower versions are found and removed before the files go in;
- the installed files are exactly the zip's folder but its README, each
  program and library with the version of its version resource;
- the Start menu's shortcuts: the timer and its 10, 45 and 90 minutes, and the
  exam's shortcut, installed only with EXAM, passing every exam property; its
  copy in the Startup folder only with AUTOSTART too, for a room full screen;
- what Apps & Features shows: publisher, help link, icon.

usage: check_msi.py MSI LOWER_MSI ZIP VERSION LOWER_VERSION"""

import os
import subprocess
import sys
import tempfile
import zipfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
import pe_resources  # noqa: E402
import res_format as rf  # noqa: E402

# Every release carries this code: a new one would install beside the old
# version on every school's PCs instead of replacing it.
UPGRADE_CODE = "{935C9B33-E212-43E5-8B0C-6D7EFC8AB935}"
PROGRAM = "[INSTALLDIR]talvenor-countdown.exe"
EXAM_PROPERTIES = ["EXAM", "EXAMROLE", "BROKER", "ACCOUNT", "PASSWORDFILE", "CAFILE", "AUTOSTART"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def table(msi, name):
    # msiinfo writes a table's binary streams (the icon's) into the folder it runs in.
    with tempfile.TemporaryDirectory() as tmp:
        out = subprocess.run(["msiinfo", "export", os.path.abspath(msi), name], cwd=tmp,
                             capture_output=True, text=True, check=True).stdout
    columns = out.splitlines()[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in out.splitlines()[3:]]


def properties(msi):
    return {row["Property"]: row["Value"] for row in table(msi, "Property")}


def summary(msi):
    out = subprocess.run(["msiinfo", "suminfo", msi], capture_output=True, text=True, check=True).stdout
    return dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)


def installed_paths(msi):
    """Each file's path below the installation folder, from the Directory,
    Component and File tables."""
    directories = {row["Directory"]: row for row in table(msi, "Directory")}

    def path(key):
        if key == "INSTALLDIR":
            return ""
        row = directories[key]
        name = row["DefaultDir"].split(":")[-1].split("|")[-1]
        parent = path(row["Directory_Parent"])
        return parent if name == "." else (parent + "/" + name).lstrip("/")

    components = {row["Component"]: row["Directory_"] for row in table(msi, "Component")}
    return {
        (path(components[row["Component_"]]) + "/" + row["FileName"].split("|")[-1]).lstrip("/"): row
        for row in table(msi, "File")
    }


def file_version(path):
    resources = pe_resources.read_pe_resources(open(path, "rb").read())
    for resource in resources:
        if resource.type == rf.RT_VERSION:
            fixed, _ = rf.read_version_record(resource.data)
            return ".".join(map(str, rf.split_version(fixed["file_version_ms"], fixed["file_version_ls"])))
    return ""


def check_package(msi, version):
    props = properties(msi)
    info = summary(msi)
    check(props.get("ALLUSERS") == "1", f"{msi}: ALLUSERS is {props.get('ALLUSERS')!r}, not 1 (per machine)")
    check("MSIINSTALLPERUSER" not in props, f"{msi}: MSIINSTALLPERUSER is set")
    check(info.get("Template") == "x64;1033", f"{msi}: template {info.get('Template')!r}, not x64;1033")
    check(props.get("UpgradeCode") == UPGRADE_CODE, f"{msi}: upgrade code {props.get('UpgradeCode')}")
    check(props.get("ProductVersion") == version, f"{msi}: version {props.get('ProductVersion')}, not {version}")
    return props


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    msi, lower_msi, zip_path, version, lower_version = sys.argv[1:]
    props = check_package(msi, version)
    lower = check_package(lower_msi, lower_version)
    check(props.get("ProductCode") != lower.get("ProductCode"), "both versions have the same product code")

    # A major upgrade: lower versions found, removed before the files go in.
    upgrades = table(msi, "Upgrade")
    finds_lower = [row for row in upgrades if row["UpgradeCode"] == UPGRADE_CODE and not row["VersionMin"]
                   and row["VersionMax"] == version and row["ActionProperty"] in props.get("SecureCustomProperties", "").split(";")]
    check(len(finds_lower) == 1, f"no row of the Upgrade table finds lower versions: {upgrades}")
    sequence = {row["Action"]: int(row["Sequence"]) for row in table(msi, "InstallExecuteSequence")}
    check(sequence.get("InstallValidate", 0) < sequence.get("RemoveExistingProducts", 0) < sequence.get("InstallInitialize", 0),
          f"RemoveExistingProducts is not between InstallValidate and InstallInitialize: {sequence}")
    directories = {row["Directory"]: row["Directory_Parent"] for row in table(msi, "Directory")}
    check(directories.get("INSTALLDIR") == "ProgramFiles64Folder", f"INSTALLDIR is under {directories.get('INSTALLDIR')}")

    # The files: the zip's folder but its README, with their versions.
    with zipfile.ZipFile(zip_path) as z, tempfile.TemporaryDirectory() as tmp:
        z.extractall(tmp)
        (folder,) = os.listdir(tmp)
        root = os.path.join(tmp, folder)
        in_zip = {os.path.relpath(os.path.join(d, f), root).replace(os.sep, "/")
                  for d, _, names in os.walk(root) for f in names} - {"README.txt"}
        installed = installed_paths(msi)
        check(set(installed) == in_zip,
              f"installed files differ from the zip's: missing {sorted(in_zip - set(installed))}, "
              f"unexpected {sorted(set(installed) - in_zip)}")
        hashed = {row["File_"] for row in table(msi, "MsiFileHash")}
        for name in sorted(in_zip & set(installed)):
            row = installed[name]
            check(int(row["FileSize"]) == os.path.getsize(os.path.join(root, name)), f"{name}: size {row['FileSize']}")
            want = file_version(os.path.join(root, name)) if name.endswith((".exe", ".dll")) else ""
            check(row["Version"] == want, f"{name}: version {row['Version']!r} in the MSI, {want!r} in the file")
            check((row["File"] in hashed) == (not want), f"{name}: a hash {'without' if want else 'with'} a version")
        check(installed.get("talvenor-countdown.exe", {}).get("Version") == version + ".0",
              f"talvenor-countdown.exe is not version {version}.0")

    # The Start menu.
    shortcuts = {(row["Directory_"], row["Name"].split("|")[-1]): row for row in table(msi, "Shortcut")}
    components = {row["Component"]: row for row in table(msi, "Component")}
    for name, arguments in [("Talvenor Countdown", ""), ("Count down 10 minutes", "--minutes 10 --start"),
                            ("Count down 45 minutes", "--minutes 45 --start"), ("Count down 90 minutes", "--minutes 90 --start")]:
        row = shortcuts.get(("ProgramMenuDir", name))
        check(row is not None and row["Target"] == PROGRAM and row["Arguments"] == arguments
              and not components[row["Component_"]]["Condition"], f"shortcut {name!r}: {row}")
    exam = shortcuts.get(("ProgramMenuDir", "Talvenor Countdown exam"))
    at_log_on = shortcuts.get(("StartupFolder", "Talvenor Countdown exam"))
    check(exam is not None and exam["Target"] == PROGRAM, f"the exam's shortcut: {exam}")
    check(at_log_on is not None and at_log_on["Target"] == PROGRAM, f"the exam's shortcut at log-on: {at_log_on}")
    if exam and at_log_on:
        # The shortcut names the exam and the role; the link's settings go
        # where the program reads the machine's.
        check(exam["Arguments"] == '--[EXAMROLE] "[EXAM]"', f"the exam's shortcut passes {exam['Arguments']!r}")
        machine = {row["Name"]: row["Value"] for row in table(msi, "Registry")
                   if row["Root"] == "2" and row["Key"] == "SOFTWARE\\Talvenor Countdown\\Exams"}
        for name, prop in [("broker", "BROKER"), ("user", "ACCOUNT"), ("password-file", "PASSWORDFILE"),
                           ("ca-file", "CAFILE")]:
            check(machine.get(name) == f"[{prop}]", f"the machine's {name!r} is {machine.get(name)!r}, not [{prop}]")
        check(at_log_on["Arguments"] == exam["Arguments"] + "[FULLSCREENARGUMENT]",
              f"at log-on the exam's shortcut opens {at_log_on['Arguments']!r}")
        for shortcut, condition in [(exam, "EXAM"), (at_log_on, 'EXAM AND AUTOSTART = "1"')]:
            component = components[shortcut["Component_"]]
            check(component["Condition"] == condition,
                  f"{shortcut['Shortcut']} is installed when {component['Condition']!r}, not {condition!r}")
        secure = props.get("SecureCustomProperties", "").split(";")
        check(all(p in secure for p in EXAM_PROPERTIES), f"exam properties not all secure: {secure}")
    check(len(shortcuts) == 6, f"shortcuts: {sorted(shortcuts)}")

    # Apps & Features.
    check(props.get("Manufacturer") == "The Talvenor Countdown developers", f"publisher {props.get('Manufacturer')!r}")
    check(props.get("ARPHELPLINK", "").startswith("http://"), f"help link {props.get('ARPHELPLINK')!r}")
    icons = {row["Name"] for row in table(msi, "Icon")}
    check(props.get("ARPPRODUCTICON") in icons, f"icon {props.get('ARPPRODUCTICON')!r} not among {icons}")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print(f"{msi}: {len(installed)} files, {len(shortcuts)} shortcuts, upgrade code {UPGRADE_CODE}, "
          f"per machine, x64; {lower_msi} ({lower_version}) the same code")


if __name__ == "__main__":
    main()
