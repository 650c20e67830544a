#!/usr/bin/env python3
"""A home whose store list names 255 libraries, each a folder whose steamapps is a link to one
shared steamapps (HOME/shared/steamapps) holding OTHERS folders besides what the caller puts there:
the search must look at that folder once, not 255 times.

    make_linked_libraries.py HOME OTHERS
"""
import os
import sys


def main():
    home, others = sys.argv[1], int(sys.argv[2])
    common = os.path.join(home, "shared/steamapps/common")
    os.makedirs(common, exist_ok=True)
    os.makedirs(os.path.join(home, ".local/share/Steam/steamapps"), exist_ok=True)
    for i in range(others):
        os.mkdir(os.path.join(common, "Other %04d" % i))
    lines = ['"libraryfolders"', "{"]
    for i in range(255):
        library = os.path.join(home, "lib/%03d" % i)
        os.makedirs(library)
        os.symlink("../../shared/steamapps", os.path.join(library, "steamapps"))
        lines += ['\t"%d"' % i, "\t{", '\t\t"path"\t\t"%s"' % library, "\t}"]
    lines.append("}")
    with open(os.path.join(home, ".local/share/Steam/steamapps/libraryfolders.vdf"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
