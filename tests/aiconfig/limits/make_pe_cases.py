#!/usr/bin/env python3
"""Writes crafted 32-bit DLLs into a folder, each made to break a careless PE reader:
  alias.dll          GetDllInterface under two names (as a .def alias gives it), GetDllVersion
  alias-second.dll   GetDllInterface as the second name of its function, after DllGetInterface
  proxy.dll          GetDllInterface at ordinal 1 and GetDllVersion at 2, as the proxy exports them
  proxy-swapped.dll  the same two names at swapped ordinals
  names-2g.dll       an export directory that claims 2^31 functions and 2^31 names (13 KB)
  sections-96.dll    96 sections, the most Windows XP loads, the export table in the last
  sections-97.dll    97 sections, one past that
  sections-200.dll   200 sections, the export table in the last
  sections-65535.dll 65,535 sections (2.6 MB)
  sparse-2g.dll      a good DLL followed by a hole up to 2 GB (sparse: takes no disk)
  lfanew-wrap.dll    e_lfanew 0xFFFFFFE8, which wraps a 32-bit size_t past the file's start
  raw-past-end.dll   the export table's section with its bytes at the file's end and past it,
                     claiming 4 GB
  make_pe_cases.py FOLDER"""
import os
import struct
import sys

SECTION_ALIGN = 0x1000
FILE_ALIGN = 0x200


def export_table(rva, names, functions=None, claimed_names=None, claimed_functions=None):
    """An export directory at rva naming functions[index] for each (name, index)."""
    functions = functions or [0x1000]
    count_names = len(names) if claimed_names is None else claimed_names
    count_functions = len(functions) if claimed_functions is None else claimed_functions
    body = bytearray()
    dir_size = 40
    addr_table = rva + dir_size
    name_ptrs = addr_table + 4 * len(functions)
    ordinals = name_ptrs + 4 * len(names)
    strings = ordinals + 2 * len(names)
    dll_name = b"VAVIra.dll\0"
    string_blob = bytearray(dll_name)
    name_rvas = []
    for name, _ in names:
        name_rvas.append(strings + len(string_blob))
        string_blob += name.encode() + b"\0"
    body += struct.pack("<IIHHIIIIIII", 0, 0, 0, 0, strings, 1, count_functions, count_names,
                        addr_table, name_ptrs, ordinals)
    for f in functions:
        body += struct.pack("<I", f)
    for r in name_rvas:
        body += struct.pack("<I", r)
    for _, index in names:
        body += struct.pack("<H", index)
    body += string_blob
    return bytes(body)


def dll(section_count=1, export_section=0, names=None, claimed_names=None, lfanew=0x40,
        functions=None, claimed_functions=None):
    names = names if names is not None else [("GetDllInterface", 0), ("GetDllVersion", 1)]
    functions = functions or [0x1000, 0x1010]
    headers_size = 0x40 + 4 + 20 + 0xE0 + 40 * section_count
    headers_raw = (headers_size + FILE_ALIGN - 1) // FILE_ALIGN * FILE_ALIGN
    export_rva = SECTION_ALIGN * (1 + export_section)
    exports = export_table(export_rva, names, functions, claimed_names, claimed_functions)
    raw_size = (len(exports) + FILE_ALIGN - 1) // FILE_ALIGN * FILE_ALIGN
    out = bytearray(b"MZ" + b"\0" * 0x3A + struct.pack("<I", lfanew))
    out += b"PE\0\0"
    out += struct.pack("<HHIIIHH", 0x14C, section_count, 0, 0, 0, 0xE0, 0x2102)
    image_size = SECTION_ALIGN * (section_count + 1)
    optional = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII", 0x10B, 2, 0, 0x200, 0x200, 0,
                           0x1000, 0x1000, 0x1000, 0x10000000, SECTION_ALIGN, FILE_ALIGN, 5, 1,
                           0, 0, 5, 1, 0, image_size & 0xFFFFFFFF, headers_raw, 0, 2, 0, 0x100000,
                           0x1000, 0x100000, 0x1000, 0, 16)
    directories = struct.pack("<II", export_rva, len(exports)) + b"\0" * 8 * 15
    out += optional + directories
    for i in range(section_count):
        name = b".s%05d" % i if section_count > 1 else b".edata"
        raw = headers_raw if i == export_section else 0
        size = raw_size if i == export_section else 0
        out += struct.pack("<8sIIIIIIHHI", name[:8], SECTION_ALIGN, SECTION_ALIGN * (1 + i), size,
                           raw, 0, 0, 0, 0, 0x40000040)
    out += b"\0" * (headers_raw - len(out))
    out += exports + b"\0" * (raw_size - len(exports))
    return bytes(out)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    def write(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    write("alias.dll", dll(names=[("GetDllInterface", 0), ("GetDllInterface@0", 0),
                                  ("GetDllVersion", 1)]))
    write("alias-second.dll", dll(names=[("DllGetInterface", 0), ("GetDllInterface", 0),
                                         ("GetDllVersion", 1)]))
    write("proxy.dll", dll())
    write("proxy-swapped.dll", dll(names=[("GetDllInterface", 1), ("GetDllVersion", 0)]))
    write("names-2g.dll", dll(claimed_names=0x80000000, claimed_functions=0x80000000,
                              names=[("GetDllInterface", 0), ("GetDllVersion", 1)] * 200,
                              functions=[0x1000] * 1000))
    write("sections-96.dll", dll(section_count=96, export_section=95))
    write("sections-97.dll", dll(section_count=97, export_section=96))
    write("sections-200.dll", dll(section_count=200, export_section=199))
    write("sections-65535.dll", dll(section_count=65535, export_section=65534))
    good = dll()
    with open(os.path.join(folder, "sparse-2g.dll"), "wb") as f:
        f.write(good)
        f.truncate(2 << 30)
    wrapped = bytearray(dll())
    wrapped[0x3C:0x40] = struct.pack("<I", 0xFFFFFFE8)
    write("lfanew-wrap.dll", bytes(wrapped))
    # The one section's bytes said to lie one page past the file's end, 4 GB less a page long.
    past_end = bytearray(dll())
    header = 0x40 + 4 + 20 + 0xE0
    past_end[header + 16:header + 24] = struct.pack("<II", 0xFFFFF000, len(past_end) + 0x1000)
    write("raw-past-end.dll", bytes(past_end))


if __name__ == "__main__":
    main()
