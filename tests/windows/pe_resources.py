"""Reads the resources linked into a Windows program (a PE file's .rsrc
section) into the same Resource records that res_format reads from a .res
file, so the checks of the compiled resource script apply to the built .exe
unchanged."""

import os
import struct
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
import res_format as rf  # noqa: E402

RESOURCE_DIRECTORY = 2  # index in the optional header's data directories


def _sections(data):
    if data[:2] != b"MZ":
        raise rf.FormatError("not an MZ executable")
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe_offset : pe_offset + 4] != b"PE\0\0":
        raise rf.FormatError("no PE signature")
    coff = pe_offset + 4
    _machine, count, _time, _symbols, _nsymbols, optional_size, _chars = struct.unpack_from("<HHIIIHH", data, coff)
    optional = coff + 20
    (magic,) = struct.unpack_from("<H", data, optional)
    if magic != 0x20B:
        raise rf.FormatError(f"optional header magic 0x{magic:x}, want PE32+ (0x20b)")
    # PE32+: the data directories start 112 bytes into the optional header.
    rva, size = struct.unpack_from("<II", data, optional + 112 + 8 * RESOURCE_DIRECTORY)
    sections = []
    table = optional + optional_size
    for i in range(count):
        name, vsize, vaddr, raw_size, raw_ptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        sections.append((name.rstrip(b"\0").decode(), vaddr, max(vsize, raw_size), raw_ptr))
    return sections, rva, size


def _file_offset(sections, rva):
    for _name, vaddr, vsize, raw_ptr in sections:
        if vaddr <= rva < vaddr + vsize:
            return raw_ptr + rva - vaddr
    raise rf.FormatError(f"RVA 0x{rva:x} lies in no section")


def read_pe_resources(data):
    """The resources of a PE32+ file: type, name and language from the three
    levels of the resource tree, data through its leaf entries."""
    sections, rva, size = _sections(data)
    if rva == 0 or size == 0:
        return []
    base = _file_offset(sections, rva)

    def name_at(entry_name):
        if entry_name & 0x80000000:
            pos = base + (entry_name & 0x7FFFFFFF)
            (length,) = struct.unpack_from("<H", data, pos)
            return data[pos + 2 : pos + 2 + 2 * length].decode("utf-16-le")
        return entry_name

    def entries(offset):
        _chars, _time, _major, _minor, named, ids = struct.unpack_from("<IIHHHH", data, base + offset)
        for i in range(named + ids):
            entry_name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
            yield name_at(entry_name), target

    resources = []
    for rtype, type_dir in entries(0):
        if not type_dir & 0x80000000:
            raise rf.FormatError("resource type entry is not a directory")
        for name, name_dir in entries(type_dir & 0x7FFFFFFF):
            if not name_dir & 0x80000000:
                raise rf.FormatError("resource name entry is not a directory")
            for language, leaf in entries(name_dir & 0x7FFFFFFF):
                if leaf & 0x80000000:
                    raise rf.FormatError("resource language entry is not a leaf")
                data_rva, data_size, _codepage, _reserved = struct.unpack_from("<IIII", data, base + leaf)
                start = _file_offset(sections, data_rva)
                resources.append(rf.Resource(rtype, name, language, data[start : start + data_size]))
    return resources


def subsystem(data):
    """The PE subsystem: 2 for a GUI program, 3 for a console one."""
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    (value,) = struct.unpack_from("<H", data, pe_offset + 4 + 20 + 68)
    return value
