#!/usr/bin/env python3
"""What stock.py must tell apart, as a table: each row changes one thing in a small folder and
says whether a stock without times, and one with them, must see it. A stock that misses a row
lets a test pass over a change it should have failed on; one that sees a row it should not fails
tests for nothing. Prints PASS or FAIL per row and "N passed, N failed"."""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stock  # noqa: E402


def lay_out(root):
    os.makedirs(os.path.join(root, "Core"))
    with open(os.path.join(root, "Core", "AIConfig.ai"), "wb") as file:
        file.write(b"AISettings_Easy =\r\n{\r\n}\r\n")
    with open(os.path.join(root, "VAVIra.dll"), "wb") as file:
        file.write(b"MZ module")
    os.symlink("Core/AIConfig.ai", os.path.join(root, "link"))
    os.mkfifo(os.path.join(root, "pipe"))
    stamp = time.time() - 3600
    for name in ("Core/AIConfig.ai", "VAVIra.dll"):
        os.utime(os.path.join(root, name), (stamp, stamp))


def rewrite_same_size(root):
    with open(os.path.join(root, "VAVIra.dll"), "r+b") as file:
        file.write(b"ZM")


def retarget(root):
    os.remove(os.path.join(root, "link"))
    os.symlink("Core/AIConfig.ax", os.path.join(root, "link"))


def touch(root):
    os.utime(os.path.join(root, "VAVIra.dll"))


def new_empty_folder(root):
    os.mkdir(os.path.join(root, "Core", "empty"))


def file_to_folder(root):
    os.remove(os.path.join(root, "VAVIra.dll"))
    os.mkdir(os.path.join(root, "VAVIra.dll"))


def folder_gains_file(root):
    # Changes the folder's own time, which is never part of a stock: only the new entry shows.
    with open(os.path.join(root, "Core", "new.txt"), "wb"):
        pass
    os.remove(os.path.join(root, "Core", "new.txt"))


# name, change, seen without times, seen with times
CASES = [
    ("nothing", lambda root: None, False, False),
    ("same size, other bytes", rewrite_same_size, True, True),
    ("mode", lambda root: os.chmod(os.path.join(root, "VAVIra.dll"), 0o600), True, True),
    ("folder's mode", lambda root: os.chmod(os.path.join(root, "Core"), 0o700), True, True),
    ("link's target", retarget, True, True),
    ("modification time only", touch, False, True),
    ("a new empty folder", new_empty_folder, True, True),
    ("a file become a folder", file_to_folder, True, True),
    ("an entry added and removed again", folder_gains_file, False, False),
    ("the pipe removed", lambda root: os.remove(os.path.join(root, "pipe")), True, True),
]


def main():
    passed = failed = 0
    for name, change, plain, timed in CASES:
        with tempfile.TemporaryDirectory(prefix="stock-test.") as root:
            lay_out(root)
            before = (stock.take(root), stock.take(root, times=True))
            change(root)
            after = (stock.take(root), stock.take(root, times=True))
        seen = (bool(stock.changed(before[0], after[0])), bool(stock.changed(before[1], after[1])))
        if seen == (plain, timed):
            print("PASS " + name)
            passed += 1
        else:
            print("FAIL %s: expected (seen, seen with times) %s, got %s"
                  % (name, (plain, timed), seen))
            failed += 1

    # The command over listed paths: a missing one named so, a folder with what it holds, and a
    # named pipe described without being opened (a reader would wait for a writer for ever).
    with tempfile.TemporaryDirectory(prefix="stock-test.") as root:
        lay_out(root)
        command = [sys.executable, os.path.join(os.path.dirname(stock.__file__), "stock.py"),
                   "--listed", root]
        try:
            done = subprocess.run(command, input=b"Core\0gone\0pipe\0", capture_output=True,
                                  timeout=20)
            got = done.stdout.decode().splitlines()
        except subprocess.TimeoutExpired:
            got = ["(no answer within 20 s)"]
        want = ["Core\td 0755", "Core/AIConfig.ai\tf 0644 25 sha256 ", "gone\tmissing",
                "pipe\tp 0644 0"]
        if len(got) == len(want) and all(g.startswith(w) for g, w in zip(got, want)):
            print("PASS listed paths")
            passed += 1
        else:
            print("FAIL listed paths: expected lines starting %s, got %s" % (want, got))
            failed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    # A stock that opened the named pipe would wait for a writer for ever: the alarm ends it.
    signal.alarm(30)
    os.umask(0o022)
    sys.exit(main())
