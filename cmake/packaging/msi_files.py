#!/usr/bin/env python3
"""Writes the WiX fragment of the files to install: FOLDER's tree below
INSTALLDIR, one component per file with the file as its key, in the
component group ProgramFiles. wixl derives each component's GUID from its
key path, so a file keeps its component from version to version.

(wixl-heat writes the files at the top inside a directory named ".", which
Wine's msiexec leaves behind on removal: the tree is written here instead.)

usage: msi_files.py FOLDER SOURCE_VARIABLE > files.wxs"""

import hashlib
import os
import sys
from xml.sax.saxutils import quoteattr


def key(prefix, relative):
    return prefix + hashlib.md5(relative.encode()).hexdigest().upper()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, variable = sys.argv[1:]
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">',
             '  <Fragment>',
             '    <DirectoryRef Id="INSTALLDIR">']
    components = []

    def walk(relative, depth):
        path = os.path.join(folder, relative)
        entries = sorted(os.listdir(path))
        indent = "  " * depth
        for name in entries:
            child = os.path.join(relative, name) if relative else name
            if os.path.isfile(os.path.join(folder, child)):
                component = key("cmp", child)
                components.append(component)
                source = "$(var.%s)/%s" % (variable, child.replace(os.sep, "/"))
                lines.append(f'{indent}<Component Id="{component}" Guid="*" Win64="yes">')
                lines.append(f'{indent}  <File Id="{key("fil", child)}" KeyPath="yes" Source={quoteattr(source)}/>')
                lines.append(f'{indent}</Component>')
        for name in entries:
            child = os.path.join(relative, name) if relative else name
            if os.path.isdir(os.path.join(folder, child)):
                lines.append(f'{indent}<Directory Id="{key("dir", child)}" Name={quoteattr(name)}>')
                walk(child, depth + 1)
                lines.append(f'{indent}</Directory>')

    walk("", 3)
    lines += ['    </DirectoryRef>', '  </Fragment>', '  <Fragment>', '    <ComponentGroup Id="ProgramFiles">']
    lines += [f'      <ComponentRef Id="{component}"/>' for component in components]
    lines += ['    </ComponentGroup>', '  </Fragment>', '</Wix>']
    print("\n".join(lines))


if __name__ == "__main__":
    main()
