#!/usr/bin/env python3
"""Writes Vantrel.dll's VS_VERSION_INFO resource as raw bytes.

windres stores an empty VALUE as a lone NUL of length 1; the empty entries
here must carry no value text at all, so the block is laid out by hand:
every node is wLength, wValueLength, wType, a UTF-16 key, padding to 32 bits,
its value, padding, then its children, each starting on a 32-bit boundary.

usage: version_info.py MAJOR.MINOR.PATCH.BUILD OUTPUT
"""

import struct
import sys

PRODUCT_NAME = "BladeEnc DLL PlugIn for Movrane"
MODULE_NAME = "Vantrel"

VS_FFI_SIGNATURE = 0xFEEF04BD
VS_FFI_STRUCVERSION = 0x00010000
VS_FFI_FILEFLAGSMASK = 0x3F
VOS_NT_WINDOWS32 = 0x40004
VFT_DLL = 2

LANGUAGE_NEUTRAL = 0x0000
CODE_PAGE_UNICODE = 0x04B0
STRING_TABLE_KEY = "%04x%04x" % (LANGUAGE_NEUTRAL, CODE_PAGE_UNICODE)

TYPE_BINARY = 0
TYPE_TEXT = 1


def pad32(data):
    return data + b"\0" * (-len(data) % 4)


def utf16z(text):
    return (text + "\0").encode("utf-16-le")


def node(key, value=b"", value_length=0, value_type=TYPE_TEXT, children=()):
    """One node; value_length counts bytes for binary values and UTF-16
    units (with the NUL) for text, as the platform's readers expect."""
    head_and_key = pad32(struct.pack("<HHH", 0, value_length, value_type) + utf16z(key))
    body = head_and_key + value
    for child in children:
        body = pad32(body) + child
    return struct.pack("<H", len(body)) + body[2:]


def string_entry(key, text):
    if not text:
        return node(key)  # no value text, not even a NUL
    value = utf16z(text)
    return node(key, value, len(value) // 2)


def version_info(major, minor, patch, build):
    file_version_ms = major << 16 | minor
    file_version_ls = patch << 16 | build
    fixed = struct.pack(
        "<13I",
        VS_FFI_SIGNATURE,
        VS_FFI_STRUCVERSION,
        file_version_ms,
        file_version_ls,
        file_version_ms,  # product version
        file_version_ls,
        VS_FFI_FILEFLAGSMASK,
        0,  # file flags
        VOS_NT_WINDOWS32,
        VFT_DLL,
        0,  # file subtype
        0,  # file date, high half
        0,  # file date, low half
    )
    strings = [
        ("Comments", ""),
        ("CompanyName", ""),
        ("FileDescription", PRODUCT_NAME),
        ("FileVersion", "%d, %d, %d, %d" % (major, minor, patch, build)),
        ("InternalName", MODULE_NAME),
        ("LegalCopyright", ""),
        ("LegalTrademarks", ""),
        ("OriginalFilename", MODULE_NAME + ".dll"),
        ("PrivateBuild", ""),
        ("ProductName", PRODUCT_NAME),
        ("ProductVersion", "%d.%d" % (major, minor)),
        ("SpecialBuild", ""),
    ]
    table = node(STRING_TABLE_KEY, children=[string_entry(k, v) for k, v in strings])
    string_file_info = node("StringFileInfo", children=[table])
    translation = node(
        "Translation",
        struct.pack("<HH", LANGUAGE_NEUTRAL, CODE_PAGE_UNICODE),
        4,
        TYPE_BINARY,
    )
    var_file_info = node("VarFileInfo", children=[translation])
    return node(
        "VS_VERSION_INFO",
        pad32(fixed),
        len(fixed),
        TYPE_BINARY,
        children=[string_file_info, var_file_info],
    )


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: version_info.py MAJOR.MINOR.PATCH.BUILD OUTPUT")
    parts = sys.argv[1].split(".")
    if len(parts) != 4 or not all(p.isdigit() and int(p) <= 0xFFFF for p in parts):
        sys.exit("version_info.py: version must be four numbers 0..65535, got " + sys.argv[1])
    data = version_info(*(int(p) for p in parts))
    with open(sys.argv[2], "wb") as output:
        output.write(data)


if __name__ == "__main__":
    main()
