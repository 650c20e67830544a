#!/usr/bin/env python3
"""Writes crafted 32-bit DLLs (and two programs) into a folder, each made to break a careless PE reader:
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
  gui-program.exe    proxy.dll's bytes as a 32-bit program for a window (no DLL mark)
  efi-application.exe  the same as a 32-bit EFI application (subsystem 10)
The good exports are the proxy's list (proxy/forwarded_exports.h), at its ordinals. Several of
these files are committed as test folders' game modules (FIXTURES below):
  make_pe_cases.py FOLDER                      writes every case into FOLDER
  make_pe_cases.py --fixtures FILES [--write]  checks (or rewrites) the committed copies below
                                               FILES (tests/aiconfig/files); 1 when one differs"""
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXPORTS_HEADER = os.path.join(HERE, "..", "..", "..", "proxy", "forwarded_exports.h")

# The committed copies of the cases, below tests/aiconfig/files: path, case.
FIXTURES = [
    ("dll-lfanew-wrap/VAVIra.dll", "lfanew-wrap.dll"),
    ("dll-names-2g/VAVIra.dll", "names-2g.dll"),
    ("dll-proxy-ok/Ostrel_Dll.dll", "proxy.dll"),
    ("dll-proxy-ok/VAVIra.dll", "alias-second.dll"),
    ("dll-proxy-swapped/Ostrel_Dll.dll", "proxy-swapped.dll"),
    ("dll-proxy-swapped/VAVIra.dll", "proxy.dll"),
    ("dll-sections-200/VAVIra.dll", "sections-200.dll"),
    ("dll-sections-96/VAVIra.dll", "sections-96.dll"),
    ("dll-sections-97/VAVIra.dll", "sections-97.dll"),
    ("editor-dll/VAVIra.dll", "alias-second.dll"),
    ("editor-dll/aiconfig_editor.exe", "proxy.dll"),
    ("exe-efi/Ostrel_Dll.dll", "proxy.dll"),
    ("exe-efi/VAVIra.dll", "alias-second.dll"),
    ("exe-efi/aiconfig_editor.exe", "efi-application.exe"),
    ("exe-gui/VAVIra.dll", "alias-second.dll"),
    ("exe-gui/aiconfig_editor.exe", "gui-program.exe"),
    ("lower/vavira.dll", "alias.dll"),
    ("nosettings/VAVIra.dll", "alias-second.dll"),
    ("stopped/VAVIra.dll", "alias-second.dll"),
]


def forwarded_exports():
    """The proxy's exports as (name, ordinal), by ordinal, from its one list."""
    with open(EXPORTS_HEADER, encoding="utf-8") as f:
        rows = re.findall(r"X\((\w+), *(\d+)\)", f.read())
    if not rows:
        sys.exit("make_pe_cases.py: %s: no X(name, ordinal) rows" % EXPORTS_HEADER)
    return sorted(((name, int(ordinal)) for name, ordinal in rows), key=lambda row: row[1])


def good_names(exports):
    """Each export's name with the index of its function (ordinal 1 is index 0), by name: an
    export table's names are sorted."""
    return sorted((name, ordinal - 1) for name, ordinal in exports)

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


def dll(names, functions, section_count=1, export_section=0, claimed_names=None,
        lfanew=0x40, claimed_functions=None):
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


def cases():
    """Every case but sparse-2g.dll (written apart, as a hole): name, bytes."""
    exports = forwarded_exports()
    names = good_names(exports)
    first = exports[0][0]
    functions = [0x1000 + 0x10 * i for i in range(len(exports))]
    good = dll(names=names, functions=functions)
    # The first export's function under a second name, as a .def alias gives it.
    alias = sorted(names + [(first + "@0", 0)])
    # The same function first named otherwise.
    alias_second = sorted(names + [("DllGetInterface", 0)])
    # Each name at the next export's ordinal.
    swapped = sorted((name, (index + 1) % len(names)) for name, index in names)
    wrapped = bytearray(good)
    wrapped[0x3C:0x40] = struct.pack("<I", 0xFFFFFFE8)
    # The one section's bytes said to lie one page past the file's end, 4 GB less a page long.
    past_end = bytearray(good)
    header = 0x40 + 4 + 20 + 0xE0
    past_end[header + 16:header + 24] = struct.pack("<II", 0xFFFFF000, len(past_end) + 0x1000)
    # The same bytes as a 32-bit program (no DLL mark) for a window (subsystem 2), and as a
    # 32-bit EFI application (subsystem 10), which Windows does not run.
    coff_characteristics, subsystem = 0x40 + 4 + 18, 0x40 + 4 + 20 + 68
    gui = bytearray(good)
    gui[coff_characteristics:coff_characteristics + 2] = struct.pack("<H", 0x0102)
    efi = bytearray(gui)
    efi[subsystem:subsystem + 2] = struct.pack("<H", 10)
    return [
        ("gui-program.exe", bytes(gui)),
        ("efi-application.exe", bytes(efi)),
        ("alias.dll", dll(names=alias, functions=functions)),
        ("alias-second.dll", dll(names=alias_second, functions=functions)),
        ("proxy.dll", good),
        ("proxy-swapped.dll", dll(names=swapped, functions=functions)),
        ("names-2g.dll", dll(claimed_names=0x80000000, claimed_functions=0x80000000,
                             names=names * 200, functions=[0x1000] * 1000)),
        ("sections-96.dll", dll(section_count=96, export_section=95, names=names,
                                functions=functions)),
        ("sections-97.dll", dll(section_count=97, export_section=96, names=names,
                                functions=functions)),
        ("sections-200.dll", dll(section_count=200, export_section=199, names=names,
                                 functions=functions)),
        ("sections-65535.dll", dll(section_count=65535, export_section=65534, names=names,
                                   functions=functions)),
        ("lfanew-wrap.dll", bytes(wrapped)),
        ("raw-past-end.dll", bytes(past_end)),
    ], good


def fixtures(files, write):
    made = dict(cases()[0])
    differ = 0
    for path, case in FIXTURES:
        target = os.path.join(files, path)
        try:
            with open(target, "rb") as f:
                same = f.read() == made[case]
        except OSError:
            same = False
        if same:
            continue
        if write:
            with open(target, "wb") as f:
                f.write(made[case])
            print("wrote %s (%s)" % (target, case))
        else:
            print("FAIL %s is not make_pe_cases.py's %s" % (target, case))
            differ += 1
    if differ:
        print("rewrite them: python3 %s --fixtures %s --write" % (sys.argv[0], files))
    else:
        print("%d committed DLLs are the generator's" % len(FIXTURES))
    return 1 if differ else 0


def main():
    if sys.argv[1:2] == ["--fixtures"]:
        return fixtures(sys.argv[2], sys.argv[3:4] == ["--write"])
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    made, good = cases()
    for name, data in made:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    with open(os.path.join(folder, "sparse-2g.dll"), "wb") as f:
        f.write(good)
        f.truncate(2 << 30)
    return 0


if __name__ == "__main__":
    sys.exit(main())
