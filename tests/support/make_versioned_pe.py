#!/usr/bin/env python3
"""Writes a small 32-bit Windows program file that holds only a version record, as a stand-in for
a kit program of another version in a game folder (doctor's and install's cases).

  make_versioned_pe.py OUT VERSION [--name FILE_NAME] [--filler TEXT]

VERSION is "1.0.5" (file and product version 1.0.5.0); "none" writes the program without any
resource, as the kit's files were before they carried a version. --filler adds bytes so that two
stand-ins of one version can differ."""
import argparse
import struct


def block(key, value=b"", text=False, children=()):
    key_bytes = (key + "\0").encode("utf-16-le")
    head = 6 + len(key_bytes)
    body = key_bytes + b"\0" * ((4 - head % 4) % 4) + value
    if children:
        body += b"\0" * ((4 - (6 + len(body)) % 4) % 4)
        for i, child in enumerate(children):
            body += child
            if i + 1 < len(children):
                body += b"\0" * ((4 - (6 + len(body)) % 4) % 4)
    value_length = len(value) // 2 if text else len(value)
    return struct.pack("<HHH", 6 + len(body), value_length, 1 if text else 0) + body


def text_value(key, value):
    return block(key, (value + "\0").encode("utf-16-le"), text=True)


def version_record(version, name):
    parts = [int(p) for p in version.split(".")] + [0, 0, 0]
    ms, ls = parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, ms, ls, ms, ls, 0x3F, 0, 0x40004, 1, 0, 0, 0)
    strings = [
        ("FileDescription", "stand-in"),
        ("FileVersion", version),
        ("InternalName", name),
        ("OriginalFilename", name),
        ("ProductName", "AI Control kit"),
        ("ProductVersion", version),
    ]
    table = block("040904B0", children=[text_value(k, v) for k, v in strings], text=True)
    string_info = block("StringFileInfo", children=[table], text=True)
    var_info = block("VarFileInfo", children=[block("Translation", struct.pack("<HH", 0x409, 1200))])
    return block("VS_VERSION_INFO", fixed, children=[string_info, var_info])


def resource_section(record, section_rva):
    # root (type 16) -> name 1 -> language 0x409 -> data entry -> the record
    tree = struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", 16, 0x80000000 | 0x18)
    tree += struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", 1, 0x80000000 | 0x30)
    tree += struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", 0x409, 0x48)
    tree += struct.pack("<IIII", section_rva + 0x58, len(record), 0, 0)
    tree += b"\0" * (0x58 - len(tree))
    return tree + record


def program(record, filler):
    section_rva, file_align = 0x1000, 0x200
    data = resource_section(record, section_rva) if record is not None else b"\0" * 16
    data += filler
    raw_size = (len(data) + file_align - 1) // file_align * file_align
    image_size = section_rva + (len(data) + 0xFFF) // 0x1000 * 0x1000
    dos = b"MZ" + b"\0" * 58 + struct.pack("<I", 0x40)
    coff = b"PE\0\0" + struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, 224, 0x0102)
    directories = [(0, 0)] * 16
    if record is not None:
        directories[2] = (section_rva, len(data))
    optional = struct.pack(
        "<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII",
        0x10B, 2, 0, 0, raw_size, 0, 0, 0, 0,
        0x400000, 0x1000, file_align,
        5, 1, 0, 0, 5, 1, 0,
        image_size, 0x200, 0, 2, 0,
        0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    optional += b"".join(struct.pack("<II", rva, size) for rva, size in directories)
    section = struct.pack("<8sIIIIIIHHI", b".rsrc", len(data), section_rva, raw_size, 0x200,
                          0, 0, 0, 0, 0x40000040)
    headers = dos + coff + optional + section
    headers += b"\0" * (0x200 - len(headers))
    return headers + data + b"\0" * (raw_size - len(data))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("version")
    parser.add_argument("--name", default="aiconfig_editor.exe")
    parser.add_argument("--filler", default="")
    args = parser.parse_args()
    record = None if args.version == "none" else version_record(args.version, args.name)
    with open(args.out, "wb") as out:
        out.write(program(record, args.filler.encode()))


main()
