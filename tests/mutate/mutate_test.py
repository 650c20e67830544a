#!/usr/bin/env python3
"""scripts/mutate.py on a tiny project of its own: a git history of two commits, whose change
adds a clamp (tested), a doubling (not tested), a function an #if 0 leaves out and one for
Windows only to files/tiny.cpp. The listing must put faults on the change's code lines only (not
on a comment, a string, an include or a line the change left alone), the Windows line under Wine;
a run must report the doubling's faults and the clamp's equivalent `>` → `>=` as survivors, kill
the clamp's other faults, find that the left-out line changes no object, and leave the copies'
source as it was.
Prints PASS/FAIL lines and "N passed, N failed"."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                    "mutate.py")

PRESETS = """{
  "version": 6,
  "configurePresets": [{"name": "native", "binaryDir": "${sourceDir}/build/native",
                        "generator": "Unix Makefiles"}],
  "buildPresets": [{"name": "native", "configurePreset": "native"}],
  "testPresets": [{"name": "native", "configurePreset": "native",
                   "execution": {"noTestsAction": "error"}}]
}
"""
CMAKE = """cmake_minimum_required(VERSION 3.25)
project(tiny CXX)
add_compile_options(-Wall -Wextra -Werror)
add_executable(files_tests files/tiny.cpp tests/tiny_test.cpp)
enable_testing()
add_test(NAME files_tests COMMAND files_tests)
"""
BUILD = """#!/bin/bash
set -euo pipefail
cmake --preset "$1" >/dev/null
cmake --build --preset "$1"
"""
TEST = """#include <cstring>
int Unchanged(int v);
int Clamped(int v);
const char* Word();
int main() {
  const bool ok = Clamped(11) == 10 && Clamped(10) == 10 && Clamped(9) == 9 &&
                  Unchanged(1) == 8 && std::strcmp(Word(), "a < b == 5") == 0;
  return ok ? 0 : 1;
}
"""
BASE = """#include <cstdio>
int Unchanged(int v) { return v + 7; }
"""
CHANGE = BASE + """#include <cstring>  // 2 < 3
// a comment with 3 < 4 in it
int Clamped(int v) {
  if (v > 10) return 10;
  return v;
}
int Twice(int v) { return v * 2; }
const char* Word() { return "a < b == 5"; }
#if 0
int Unused(int v) { return v - 1; }
#endif
#ifdef _WIN32
int OnWindows() { return 4; }
#endif
"""
CLAMP_LINE = 6
TWICE_LINE = 9
UNUSED_LINE = 12
WINDOWS_LINE = 15


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, check=False)


def write(root, path, text, mode=0o644):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(full, mode)


def main():
    results = []
    shown = []

    def check(name, ok, detail):
        """detail: what to show on failure; a run's whole output is shown once, at the end."""
        results.append(ok)
        if not ok and detail.count("\n") > 3:
            if detail not in shown:
                shown.append(detail)
            detail = "see the output below"
        print("%s %s%s" % ("PASS" if ok else "FAIL", name, "" if ok else ": " + detail))

    work = tempfile.mkdtemp(prefix="mutate-test-")
    try:
        repo = os.path.join(work, "repo")
        os.makedirs(repo)
        git = ["git", "-c", "user.name=t", "-c", "user.email=t@t", "-c", "commit.gpgsign=false"]
        run(["git", "init", "-q"], repo)
        write(repo, "CMakePresets.json", PRESETS)
        write(repo, "CMakeLists.txt", CMAKE)
        write(repo, "scripts/build.sh", BUILD, 0o755)
        write(repo, "tests/tiny_test.cpp", TEST)
        write(repo, "files/tiny.cpp", BASE)
        run(["git", "add", "-A"], repo)
        run(git + ["commit", "-q", "-m", "base"], repo)
        base = run(["git", "rev-parse", "HEAD"], repo).stdout.strip()
        write(repo, "files/tiny.cpp", CHANGE)
        run(git + ["commit", "-q", "-am", "change"], repo)

        listing = run([sys.executable, TOOL, "--base", base, "--list"], repo)
        rows = re.findall(r"^m\d+ files/tiny\.cpp:(\d+): (.*?)  \|.*\[(\w+)\]$", listing.stdout,
                          re.M)
        lines = {int(line) for line, _, _ in rows}
        check("faults on the change's code lines only",
              lines == {CLAMP_LINE, TWICE_LINE, UNUSED_LINE, WINDOWS_LINE},
              "lines %s in:\n%s" % (sorted(lines), listing.stdout))
        presets = {int(line): preset for line, _, preset in rows}
        check("a line inside #ifdef _WIN32 under Wine, the others natively",
              presets == {CLAMP_LINE: "native", TWICE_LINE: "native", UNUSED_LINE: "native",
                          WINDOWS_LINE: "win64"}, str(presets))
        rows = [(line, label) for line, label, _ in rows]
        clamp = {label for line, label in rows if int(line) == CLAMP_LINE}
        wanted = {"`>` → `>=`", "`10` → `11`", "`10` → `0`"}
        check("the clamp's comparison and constants", wanted <= clamp,
              "missing %s of %s" % (wanted - clamp, clamp))
        check("the clamp's if made always true and false",
              {"`if (v > 10)` → `if (true)`", "`if (v > 10)` → `if (false)`"} <= clamp,
              str(clamp))

        scratch = os.path.join(work, "scratch")
        picks = [word for line in (CLAMP_LINE, TWICE_LINE, UNUSED_LINE)
                 for word in ("--only", "files/tiny.cpp:%d" % line)]
        result = run([sys.executable, TOOL, "--base", base, "--jobs", "2", "--scratch", scratch,
                      "--tests", "files_tests"] + picks, repo)
        out = result.stdout
        survivors = out.split("Survivors", 1)[1].split("Not tested:")[0] if "Survivors" in out \
            else ""
        check("a run ends 0", result.returncode == 0, out)
        for label, line in (("`2` → `3`", TWICE_LINE), ("`2` → `0`", TWICE_LINE),
                            ("`>` → `>=`", CLAMP_LINE)):
            check("survivor %s on line %d" % (label, line),
                  "files/tiny.cpp:%d: %s" % (line, label) in survivors, out)
        for label in ("`10` → `0`", "`if (v > 10)` → `if (true)`",
                      "`if (v > 10)` → `if (false)`"):
            killed = re.search(r"^killed +m\d+ files/tiny\.cpp:%d: %s +by files_tests" %
                               (CLAMP_LINE, re.escape(label)), out, re.M)
            check("killed %s" % label, bool(killed) and label not in survivors, out)
        unchanged = re.findall(r"^no change +m\d+ files/tiny\.cpp:%d: " % UNUSED_LINE, out, re.M)
        check("the mutants of a line an #if leaves out change nothing",
              len(unchanged) == 2 and "tiny.cpp:%d" % UNUSED_LINE not in survivors, out)
        restored = True
        for slot in ("slot0", "slot1"):
            with open(os.path.join(scratch, slot, "files", "tiny.cpp"), encoding="utf-8") as f:
                restored = restored and f.read() == CHANGE
        check("each copy's source as the change left it", restored, "a mutant stayed")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for output in shown:
        print("---- the tool's output\n" + output)
    failed = results.count(False)
    print("%d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
