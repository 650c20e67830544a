#!/usr/bin/env python3
"""The Linux archive's desktop launcher (cmake/ai-control-kit.desktop), natively:

    python3 run_desktop.py AICONFIG [DESKTOP_FILE]

It must pass desktop-file-validate, ask for a terminal, and start the menu of the aiconfig
beside it (not one on PATH, nor one of the folder it is started from), from a folder whose name
holds a space, a quote and a dollar sign, as a file manager starts it (tests/support/
desktop_exec.py reads its Exec as a desktop environment does), also through a link to it in the
desktop's list of applications. Prints PASS, FAIL or SKIP per
case and "N passed, N failed, N skipped"; exits 1 on any failure.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import desktop_exec  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
LAUNCHER = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else
                           os.path.join(HERE, "..", "..", "cmake", "ai-control-kit.desktop"))
results = {"passed": 0, "failed": 0, "skipped": 0}


def report(name, problems, skipped=None):
    if skipped:
        print(f"SKIP {name} ({skipped})")
        results["skipped"] += 1
        return
    print(("FAIL " if problems else "PASS ") + name)
    for problem in problems:
        print(f"    {problem}")
    results["failed" if problems else "passed"] += 1


def validates():
    tool = shutil.which("desktop-file-validate")
    if tool is None:
        return report("validates", [], "desktop-file-validate is missing: run scripts/setup.sh")
    done = subprocess.run([tool, LAUNCHER], capture_output=True, text=True)
    # Hints are advice; errors and warnings fail.
    report("validates", [] if done.returncode == 0 and "error" not in done.stdout and
           "warning" not in done.stdout else [done.stdout + done.stderr])


def in_a_terminal():
    entries = {}
    with open(LAUNCHER, encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            entries.setdefault(key, value)
    report("in_a_terminal", [] if entries.get("Terminal") == "true" and
           entries.get("Type") == "Application" else [f"Terminal, Type: {entries}"])


def starts_the_menu_beside_it(scratch):
    kit = os.path.join(scratch, "Bob's kit $HOME")
    os.makedirs(kit)
    shutil.copy(LAUNCHER, os.path.join(kit, "ai-control-kit.desktop"))
    os.symlink(PROGRAM, os.path.join(kit, "aiconfig"))
    decoys = os.path.join(scratch, "decoys")
    os.makedirs(decoys)
    for folder in (decoys, scratch):  # one on PATH, one in the folder it starts from
        with open(os.path.join(folder, "aiconfig"), "w") as f:
            f.write("#!/bin/sh\necho decoy started\n")
        os.chmod(os.path.join(folder, "aiconfig"), 0o755)
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    # Started where it is, and through a link to it in the desktop's list of applications.
    applications = os.path.join(home, ".local/share/applications")
    os.makedirs(applications)
    os.symlink(os.path.join(kit, "ai-control-kit.desktop"),
               os.path.join(applications, "ai-control-kit.desktop"))
    problems = []
    for folder in (kit, applications):
        try:
            words = desktop_exec.exec_words(os.path.join(folder, "ai-control-kit.desktop"))
        except ValueError as error:
            return report("starts_the_menu_beside_it", [f"its Exec: {error}"])
        env = {"HOME": home, "PATH": decoys + ":/usr/bin:/bin"}
        done = subprocess.run(words, cwd=scratch, env=env, input="", capture_output=True,
                              text=True, timeout=60)
        if done.returncode != 0 or "decoy" in done.stdout:
            problems.append(f"from {folder}: status {done.returncode}: {done.stdout!r} "
                            f"{done.stderr!r}")
        elif (not done.stdout.startswith("No game folder found") or
              "type a folder" not in done.stdout):
            problems.append(f"from {folder}: the menu: {done.stdout!r}")
    report("starts_the_menu_beside_it", problems)


def main():
    scratch = os.path.realpath(tempfile.mkdtemp())
    try:
        validates()
        in_a_terminal()
        starts_the_menu_beside_it(scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("{passed} passed, {failed} failed, {skipped} skipped".format(**results))
    return 1 if results["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
