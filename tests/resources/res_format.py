"""Readers for the binary formats the program ships: compiled Windows
resources (.res), version records, icon images, BMP and PNG files.

Each reader walks the real structure and raises FormatError on anything it
cannot account for, so the checks built on them fail loudly instead of
matching bytes by chance."""

import struct
import zlib

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class FormatError(Exception):
    pass


def _align4(n):
    return (n + 3) & ~3


def _read_utf16z(data, pos, end=None):
    """Reads a NUL-terminated UTF-16LE string; returns (text, position after NUL)."""
    end = len(data) if end is None else end
    chars = []
    while True:
        if pos + 2 > end:
            raise FormatError("unterminated UTF-16 string")
        (c,) = struct.unpack_from("<H", data, pos)
        pos += 2
        if c == 0:
            return "".join(chars), pos
        chars.append(chr(c))


def _read_name(data, pos):
    """A resource type or name: 0xFFFF + ordinal, or a UTF-16 string."""
    (first,) = struct.unpack_from("<H", data, pos)
    if first == 0xFFFF:
        (ordinal,) = struct.unpack_from("<H", data, pos + 2)
        return ordinal, pos + 4
    return _read_utf16z(data, pos)


class Resource:
    def __init__(self, rtype, name, language, data):
        self.type, self.name, self.language, self.data = rtype, name, language, data

    def __repr__(self):
        return f"Resource(type={self.type!r}, name={self.name!r}, lang=0x{self.language:04x}, {len(self.data)} bytes)"


def read_res(data):
    """Splits a 32-bit .res file into its resources (the empty leading entry dropped)."""
    resources = []
    pos = 0
    first = True
    while pos < len(data):
        if pos + 8 > len(data):
            raise FormatError(f"truncated resource header at {pos}")
        data_size, header_size = struct.unpack_from("<II", data, pos)
        if header_size < 32 or pos + header_size + data_size > len(data):
            raise FormatError(f"bad resource header at {pos}")
        rtype, p = _read_name(data, pos + 8)
        name, p = _read_name(data, p)
        p = _align4(p)
        _data_version, _flags, language, _version, _chars = struct.unpack_from("<IHHII", data, p)
        body = data[pos + header_size : pos + header_size + data_size]
        if first:
            if data_size != 0 or rtype != 0 or name != 0:
                raise FormatError("a .res file starts with an empty entry")
            first = False
        else:
            resources.append(Resource(rtype, name, language, body))
        pos = _align4(pos + header_size + data_size)
    return resources


# --- version record -------------------------------------------------------

class VersionNode:
    def __init__(self, key, value_type, value, children):
        self.key, self.type, self.value, self.children = key, value_type, value, children


def _read_version_node(data, pos):
    length, value_length, value_type = struct.unpack_from("<HHH", data, pos)
    end = pos + length
    if length < 6 or end > len(data):
        raise FormatError(f"version node at {pos} overruns its record")
    key, p = _read_utf16z(data, pos + 6, end)
    p = _align4(p)
    if value_type == 1:
        # Text: read up to its NUL (tools disagree on whether the length
        # counts characters or bytes, the terminator does not lie).
        if value_length:
            value, p = _read_utf16z(data, p, end)
        else:
            value = ""
    elif value_type == 0:
        value = data[p : p + value_length]
        if len(value) != value_length:
            raise FormatError(f"binary value of {key!r} overruns its node")
        p += value_length
    else:
        raise FormatError(f"unknown value type {value_type} in {key!r}")
    children = []
    p = _align4(p)
    while p < end:
        child, after = _read_version_node(data, p)
        children.append(child)
        p = _align4(after)
    return VersionNode(key, value_type, value, children), end


FIXED_FIELDS = (
    "signature", "struc_version", "file_version_ms", "file_version_ls",
    "product_version_ms", "product_version_ls", "file_flags_mask", "file_flags",
    "file_os", "file_type", "file_subtype", "file_date_ms", "file_date_ls",
)


def read_version_record(data):
    """Returns (fixed file info as a dict, root node) of an RT_VERSION resource."""
    root, end = _read_version_node(data, 0)
    if root.key != "VS_VERSION_INFO":
        raise FormatError(f"version record root is {root.key!r}")
    if len(root.value) != 52:
        raise FormatError(f"fixed file info is {len(root.value)} bytes, not 52")
    fixed = dict(zip(FIXED_FIELDS, struct.unpack("<13I", root.value)))
    if fixed["signature"] != 0xFEEF04BD:
        raise FormatError("fixed file info has a wrong signature")
    return fixed, root


def split_version(ms, ls):
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


# --- icon images ----------------------------------------------------------

def read_group_icon(data):
    """Entries of an RT_GROUP_ICON: list of dicts with width, height, bits, size, id."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise FormatError("not an icon group")
    if len(data) != 6 + 14 * count:
        raise FormatError("icon group length does not match its count")
    entries = []
    for i in range(count):
        w, h, colours, _r, planes, bits, size, ident = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)
        entries.append(dict(width=w or 256, height=h or 256, colours=colours,
                            planes=planes, bits=bits, size=size, id=ident))
    return entries


def read_icon_file(data):
    """Images of a .ico file: list of (directory entry dict, image bytes)."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise FormatError("not an .ico file")
    images = []
    for i in range(count):
        w, h, colours, _r, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        if offset + size > len(data):
            raise FormatError(f"icon image {i} lies outside the file")
        entry = dict(width=w or 256, height=h or 256, colours=colours, planes=planes, bits=bits, size=size)
        images.append((entry, data[offset : offset + size]))
    return images


def describe_icon_image(data):
    """What an icon image really holds: dict with format ('png' or 'bmp'),
    width, height, bits per pixel and, where it can be told, whether the
    alpha channel is put to use (some pixels clear, some opaque)."""
    if data.startswith(PNG_SIGNATURE):
        png = read_png(data)
        alphas = png.alpha_values()
        return dict(format="png", width=png.width, height=png.height,
                    bits=32 if png.colour_type == 6 and png.bit_depth == 8 else None,
                    alpha_used=0 in alphas and 255 in alphas)
    header, w, h2, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 0)
    if header != 40:
        raise FormatError(f"icon bitmap header is {header} bytes, not 40")
    if compression != 0:
        raise FormatError("icon bitmap is compressed")
    h = h2 // 2  # the height covers the colour image and the AND mask
    alpha_used = None
    if bits == 32:
        pixels = data[40 : 40 + w * h * 4]
        if len(pixels) != w * h * 4:
            raise FormatError("icon bitmap is truncated")
        alphas = set(pixels[3::4])
        alpha_used = 0 in alphas and 255 in alphas
    return dict(format="bmp", width=w, height=h, bits=bits, planes=planes, alpha_used=alpha_used)


# --- BMP ------------------------------------------------------------------

class Bitmap:
    pass


def read_bmp(data):
    if data[:2] != b"BM":
        raise FormatError("not a BMP file")
    bmp = Bitmap()
    bmp.file_size, _reserved, bmp.offset = struct.unpack_from("<III", data, 2)
    (bmp.header_size, bmp.width, bmp.raw_height, bmp.planes, bmp.bits,
     bmp.compression, bmp.image_size) = struct.unpack_from("<IiiHHII", data, 14)
    bmp.height = abs(bmp.raw_height)
    bmp.stride = (bmp.width * bmp.bits + 31) // 32 * 4
    bmp.data = data
    return bmp


def bmp_pixel(bmp, x, y):
    """(r, g, b) of a 24-bit bitmap at (x, y), y counted from the top."""
    if bmp.bits != 24:
        raise FormatError("only 24-bit pixels are read")
    row = bmp.height - 1 - y if bmp.raw_height > 0 else y
    p = bmp.offset + row * bmp.stride + x * 3
    b, g, r = bmp.data[p : p + 3]
    return r, g, b


# --- PNG (8-bit RGBA, non-interlaced: what the icon sizes are stored as) --

class Png:
    def alpha_values(self):
        if self.colour_type != 6 or self.bit_depth != 8:
            return set()
        return set(self.pixels[3::4])

    def pixel(self, x, y):
        p = (y * self.width + x) * 4
        return tuple(self.pixels[p : p + 4])


def read_png(data):
    if not data.startswith(PNG_SIGNATURE):
        raise FormatError("not a PNG file")
    pos = len(PNG_SIGNATURE)
    png = Png()
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8 : pos + 8 + length]
        (crc,) = struct.unpack_from(">I", data, pos + 8 + length)
        if zlib.crc32(kind + body) != crc:
            raise FormatError(f"PNG chunk {kind!r} has a bad checksum")
        if kind == b"IHDR":
            (png.width, png.height, png.bit_depth, png.colour_type,
             _comp, _filter, png.interlace) = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    png.pixels = None
    if png.colour_type == 6 and png.bit_depth == 8 and png.interlace == 0:
        png.pixels = _unfilter(zlib.decompress(idat), png.width, png.height, 4)
    return png


def _unfilter(raw, width, height, bpp):
    stride = width * bpp
    out = bytearray()
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1 : pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
            elif kind != 0:
                raise FormatError(f"unknown PNG filter {kind}")
        out += line
        prev = line
    return bytes(out)
