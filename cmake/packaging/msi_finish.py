#!/usr/bin/env python3
"""Completes the MSI that wixl (msitools 0.101) builds, in what its WiX subset
cannot say, through msibuild's SQL:

- the exam's component (its shortcut and registry values) is installed only
  when the EXAM property is given, its Startup shortcut only with AUTOSTART=1
  too (a condition on the bare property would take AUTOSTART=0 as true);
- the emptied installation folder is removed with the Start menu's folder;
- the exam's properties are secure, so msiexec hands them to the
  installation that runs with the system's rights;
- every program and library carries its file version, read from its version
  resource, so Windows Installer compares versions, not dates, and the
  table shows what each file is.

usage: msi_finish.py MSI FOLDER   (FOLDER: the files the MSI was built from)"""

import os
import struct
import subprocess
import sys

EXAM_PROPERTIES = ["EXAM", "EXAMROLE", "BROKER", "ACCOUNT", "PASSWORDFILE", "CAFILE", "AUTOSTART"]


def pe_file_version(path):
    """The FILEVERSION of a program's or library's version resource
    (VS_FIXEDFILEINFO), or None without one."""
    data = open(path, "rb").read()
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    ms, ls = struct.unpack_from("<II", data, at + 8)
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def table(msi, name):
    """The rows of a table as lists of columns (msiinfo export: names,
    types and key lines come first)."""
    out = subprocess.run(["msiinfo", "export", msi, name], capture_output=True, text=True, check=True).stdout
    return [line.split("\t") for line in out.splitlines()[3:]]


def quoted(text):
    return "'" + text.replace("'", "''") + "'"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    msi, folder = sys.argv[1:]
    queries = ["UPDATE `Component` SET `Condition` = 'EXAM' WHERE `Component` = 'ExamLink'",
               "UPDATE `Component` SET `Condition` = 'EXAM AND AUTOSTART = \"1\"' WHERE `Component` = 'ExamAtLogOn'",
               "UPDATE `RemoveFile` SET `DirProperty` = 'INSTALLDIR' WHERE `FileKey` = 'RemoveInstallDir'"]

    secure = next(row[1] for row in table(msi, "Property") if row[0] == "SecureCustomProperties")
    queries.append("UPDATE `Property` SET `Value` = "
                   + quoted(";".join(secure.split(";") + EXAM_PROPERTIES))
                   + " WHERE `Property` = 'SecureCustomProperties'")

    # File names are unique among the binaries: match them by name.
    binaries = {}
    for root, _, names in os.walk(folder):
        for name in names:
            if name.lower().endswith((".exe", ".dll")):
                if name.lower() in binaries:
                    sys.exit(f"msi_finish: two binaries named {name}")
                binaries[name.lower()] = os.path.join(root, name)
    for row in table(msi, "File"):
        key, name = row[0], row[2].split("|")[-1]
        path = binaries.get(name.lower())
        version = path and pe_file_version(path)
        if version:
            # A versioned file has no hash: Windows Installer compares versions.
            queries.append(f"UPDATE `File` SET `Version` = {quoted(version)} WHERE `File` = {quoted(key)}")
            queries.append(f"DELETE FROM `MsiFileHash` WHERE `File_` = {quoted(key)}")
    for query in queries:
        subprocess.run(["msibuild", msi, "-q", query], check=True)


if __name__ == "__main__":
    main()
