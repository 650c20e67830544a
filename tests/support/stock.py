#!/usr/bin/env python3
"""The one way the tests take stock of a folder: every entry below it, with its kind and mode,
and for a file its size and SHA-256 (a link: its size and target; a folder: its mode alone, as
its size and time follow what it holds). Two stocks are equal when nothing below the folder
changed, appeared or vanished. Nothing is followed or opened but plain files: a link stays a link,
a named pipe is never read.

As a module (the golden runner):
    take(root, times=False) -> {path: description}   paths relative to root, "." for root itself
    changed(before, after) -> [path, ...]            entries whose description differs, sorted
    lines(stock) -> [str, ...]                       "PATH<TAB>DESCRIPTION", sorted by bytes
As a command (the install tests, scripts/test.sh):
    stock.py [--times] FOLDER          the stock of FOLDER, a line an entry
    stock.py [--times] --listed ROOT   the stock of each path of standard input (NUL-separated,
                                       relative to ROOT; a folder with all below it; a path that
                                       is not there as "missing")
--times adds each entry's modification time (nanoseconds) but a folder's.
"""
import hashlib
import os
import stat
import sys

_KINDS = (
    (stat.S_ISREG, "f"),
    (stat.S_ISLNK, "l"),
    (stat.S_ISFIFO, "p"),
    (stat.S_ISSOCK, "s"),
    (stat.S_ISCHR, "c"),
    (stat.S_ISBLK, "b"),
)


def _digest(path):
    """The SHA-256 of a plain file, opened without following a link or blocking on a pipe that
    took its place meanwhile; "unreadable (REASON)" when it cannot be read."""
    flags = os.O_RDONLY | getattr(os, "O_NOFOLLOW", 0) | getattr(os, "O_NONBLOCK", 0)
    try:
        fd = os.open(path, flags | getattr(os, "O_NOCTTY", 0))
    except OSError as error:
        return "unreadable (%s)" % (error.strerror or error)
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            return "unreadable (no longer a plain file)"
        digest = hashlib.sha256()
        while True:
            piece = os.read(fd, 1 << 20)
            if not piece:
                return "sha256 " + digest.hexdigest()
            digest.update(piece)
    except OSError as error:
        return "unreadable (%s)" % (error.strerror or error)
    finally:
        os.close(fd)


def describe(path, times=False):
    """One entry's description (lstat: a link is described, not followed); "missing" when there
    is none."""
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return "missing"
    mode = "%04o" % stat.S_IMODE(info.st_mode)
    when = " %d" % info.st_mtime_ns if times else ""
    if stat.S_ISDIR(info.st_mode):
        return "d " + mode
    for test, letter in _KINDS:
        if test(info.st_mode):
            break
    else:
        letter = "?"
    text = "%s %s %d%s" % (letter, mode, info.st_size, when)
    if letter == "f":
        return text + " " + _digest(path)
    if letter == "l":
        try:
            return text + " -> " + os.readlink(path)
        except OSError as error:
            return text + " -> unreadable (%s)" % (error.strerror or error)
    return text


def _walk(root, prefix, times, into):
    try:
        entries = sorted(os.scandir(root), key=lambda entry: os.fsencode(entry.name))
    except OSError as error:
        into[prefix + "/" if prefix != "." else "./"] = "unlisted (%s)" % (error.strerror or error)
        return
    for entry in entries:
        name = entry.name if prefix == "." else prefix + "/" + entry.name
        into[name] = describe(entry.path, times)
        if entry.is_dir(follow_symlinks=False):
            _walk(entry.path, name, times, into)


def take(root, times=False):
    """The stock of ROOT: {relative path: description}, ROOT itself as "."."""
    stock = {".": describe(root, times)}
    if stock["."].startswith("d "):
        _walk(root, ".", times, stock)
    return stock


def take_listed(root, paths, times=False):
    """The stock of each of PATHS (relative to ROOT), a folder with everything below it."""
    stock = {}
    for path in paths:
        full = os.path.join(root, path)
        stock[path] = describe(full, times)
        if stock[path].startswith("d "):
            below = {}
            _walk(full, path.rstrip("/"), times, below)
            stock.update(below)
    return stock


def changed(before, after):
    """The paths whose entry differs between two stocks (changed, appeared or vanished)."""
    paths = set(before) | set(after)
    return sorted((path for path in paths if before.get(path) != after.get(path)),
                  key=os.fsencode)


def lines(stock):
    return ["%s\t%s" % (path, stock[path]) for path in sorted(stock, key=os.fsencode)]


def main(argv):
    times = "--times" in argv
    words = [word for word in argv if word != "--times"]
    if len(words) == 2 and words[0] == "--listed":
        listed = sys.stdin.buffer.read().split(b"\0")
        stock = take_listed(words[1], [os.fsdecode(path) for path in listed if path], times)
    elif len(words) == 1 and not words[0].startswith("--"):
        stock = take(words[0], times)
    else:
        sys.stderr.write("usage: stock.py [--times] FOLDER | [--times] --listed ROOT\n")
        return 2
    out = sys.stdout.buffer
    for line in lines(stock):
        out.write(os.fsencode(line) + b"\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
