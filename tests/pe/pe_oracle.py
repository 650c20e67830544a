#!/usr/bin/python3
"""Prints what Debian's python3-pefile reads of each file named on the command line, in the form
of pe_dump: machine, sections, then every exported function (address not 0) with its ordinal,
address and names, sorted."""
import sys

import pefile


def main():
    for path in sys.argv[1:]:
        print("file %s" % path)
        try:
            pe = pefile.PE(path, fast_load=True, max_symbol_exports=0x10000)
        except pefile.PEFormatError:
            print("invalid")
            continue
        print("machine %04x" % pe.FILE_HEADER.Machine)
        for s in pe.sections[:96]:
            name = s.Name.rstrip(b"\0").decode("latin-1")
            print("section %s %08x %08x %08x %08x" % (name, s.VirtualAddress, s.Misc_VirtualSize,
                                                       s.PointerToRawData, s.SizeOfRawData))
        pe.parse_data_directories(
            directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_EXPORT"]])
        functions = {}
        for symbol in getattr(getattr(pe, "DIRECTORY_ENTRY_EXPORT", None), "symbols", []):
            if not symbol.address:
                continue
            entry = functions.setdefault(symbol.ordinal, (symbol.address, []))
            if symbol.name is not None:
                entry[1].append(symbol.name.decode("latin-1"))
        for ordinal in sorted(functions):
            address, names = functions[ordinal]
            print(" ".join(["export %d %08x" % (ordinal, address)] + sorted(names)))


if __name__ == "__main__":
    main()
