#!/usr/bin/env python3
"""Checks that shipped Windows binaries can load on Windows XP SP3.

    import_table_check.py EXPORTS_FOLDER BINARY...

For each binary: every function it imports (plain and delay-loaded) must be
listed in EXPORTS_FOLDER/<dll>.txt, the exports of that system DLL on
Windows XP; a DLL without a list is an error too; and the PE header must
name Windows 5.1 as both the operating system and the subsystem version.
Prints every fault found and exits with 1 if there was one.
"""
import os
import struct
import sys

IMPORT_DIRECTORY = 1
DELAY_IMPORT_DIRECTORY = 13
REQUIRED_VERSION = (5, 1)


class PeImage:
    """A bounds-checked reader of a 32-bit PE file's headers and import tables."""

    def __init__(self, path):
        with open(path, "rb") as file:
            self.data = file.read()
        if self.data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = self.u32(0x3C)
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        section_count = self.u16(pe + 6)
        optional_size = self.u16(pe + 20)
        optional = pe + 24
        if self.u16(optional) != 0x10B:
            raise ValueError("not a PE32 (32-bit) image")
        self.os_version = (self.u16(optional + 40), self.u16(optional + 42))
        self.subsystem_version = (self.u16(optional + 48), self.u16(optional + 50))
        directory_count = self.u32(optional + 92)
        self.directories = [
            (self.u32(optional + 96 + 8 * index), self.u32(optional + 100 + 8 * index))
            for index in range(min(directory_count, 16))
        ]
        table = optional + optional_size
        self.sections = []
        for index in range(section_count):
            header = table + 40 * index
            virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
                "<IIII", self.read(header + 8, 16))
            self.sections.append((virtual_address, max(virtual_size, raw_size), raw_offset))

    def read(self, offset, size):
        if offset < 0 or offset + size > len(self.data):
            raise ValueError(f"read of {size} bytes at {offset:#x} beyond the file")
        return self.data[offset:offset + size]

    def u16(self, offset):
        return struct.unpack("<H", self.read(offset, 2))[0]

    def u32(self, offset):
        return struct.unpack("<I", self.read(offset, 4))[0]

    def offset_of(self, rva):
        for virtual_address, size, raw_offset in self.sections:
            if virtual_address <= rva < virtual_address + size:
                return raw_offset + rva - virtual_address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def string_at(self, rva):
        start = self.offset_of(rva)
        end = self.data.find(b"\0", start)
        if end < 0:
            raise ValueError(f"unterminated name at RVA {rva:#x}")
        return self.data[start:end].decode("ascii")

    def imported_names(self, thunk_rva):
        """The names (or "#ordinal") that one DLL's lookup table imports."""
        names = []
        offset = self.offset_of(thunk_rva)
        while True:
            entry = self.u32(offset)
            if entry == 0:
                return names
            if entry & 0x80000000:
                names.append(f"#{entry & 0xFFFF}")
            else:
                names.append(self.string_at(entry + 2))  # after the hint
            offset += 4

    def imports(self):
        """(dll, [names]) for each imported DLL, plain imports then delay-loaded ones."""
        result = []
        rva, size = self.directories[IMPORT_DIRECTORY]
        if rva and size:
            offset = self.offset_of(rva)
            while True:
                lookup, _, _, name, address = struct.unpack_from("<IIIII", self.read(offset, 20))
                if name == 0:
                    break
                result.append((self.string_at(name), self.imported_names(lookup or address)))
                offset += 20
        if len(self.directories) > DELAY_IMPORT_DIRECTORY:
            rva, size = self.directories[DELAY_IMPORT_DIRECTORY]
            if rva and size:
                offset = self.offset_of(rva)
                while True:
                    fields = struct.unpack_from("<8I", self.read(offset, 32))
                    if fields[1] == 0:
                        break
                    result.append((self.string_at(fields[1]), self.imported_names(fields[4])))
                    offset += 32
        return result


def load_export_lists(folder):
    lists = {}
    for entry in os.listdir(folder):
        if entry.endswith(".txt"):
            with open(os.path.join(folder, entry), encoding="ascii") as file:
                lists[entry[:-4].lower()] = {line.strip() for line in file if line.strip()}
    return lists


def faults_of(path, export_lists):
    name = os.path.basename(path)
    try:
        image = PeImage(path)
        imports = image.imports()
    except (OSError, ValueError) as error:
        return [f"{name}: cannot read its import table: {error}"]
    faults = []
    for label, version in (("OS version", image.os_version),
                           ("subsystem version", image.subsystem_version)):
        if version != REQUIRED_VERSION:
            faults.append(f"{name}: PE header {label} is {version[0]}.{version[1]}, "
                          f"expected {REQUIRED_VERSION[0]}.{REQUIRED_VERSION[1]}")
    for dll, functions in imports:
        base = dll.lower().removesuffix(".dll")
        exports = export_lists.get(base)
        if exports is None:
            faults.append(f"{name}: imports {dll}, for which there is no list of XP exports")
            continue
        for function in functions:
            if function not in exports:
                faults.append(f"{name}: imports {dll}!{function}, which Windows XP SP3 lacks")
    return faults


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    export_lists = load_export_lists(sys.argv[1])
    faults = []
    for path in sys.argv[2:]:
        found = faults_of(path, export_lists)
        faults += found
        if not found:
            print(f"{os.path.basename(path)}: loads on Windows XP SP3")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
