"""aiconfig's text in a console 80 and 120 columns wide: no line of doctor, install or the menu
wider than the console, and no word split (every word the same command prints to a pipe shows
whole on the screen). Natively the console is a pseudo-terminal of that size; with a LAUNCHER
(scripts/winrun.sh) it is the Wine console that "winrun.sh --console" gives the Windows program.

    console_width.py AICONFIG [LAUNCHER ...]

Prints PASS/FAIL name per case and width, and "N passed, N failed, N skipped"."""

import collections
import fcntl
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTHS = (80, 120)
PROMPTS = re.compile(r"quits\):|folder:|Enter to [a-z]+:")
LIMIT = 60


def columns(text):
    """The columns a terminal gives the text: two for a wide letter, none for a mark."""
    count = 0
    for c in text:
        if unicodedata.combining(c):
            continue
        count += 2 if unicodedata.east_asian_width(c) in ("W", "F") else 1
    return count


def screen(raw):
    """What a terminal shows of RAW: the control sequences that move the cursor along a line or
    clear it carried out, the others dropped."""
    lines, row, col = [[]], 0, 0
    for m in re.finditer(r"\x1b\[([0-9;?]*)([@-~])|\x1b\][^\x07]*\x07|(.)", raw, re.S):
        if m.group(3) is None:
            n = int(m.group(1)) if m.group(1) and m.group(1).isdigit() else 1
            if m.group(2) == "C":
                col += n
            elif m.group(2) == "D":
                col = max(0, col - n)
            elif m.group(2) == "G":
                col = n - 1
            elif m.group(2) == "K":
                del lines[row][col:]
            continue
        c = m.group(3)
        if c == "\r":
            col = 0
        elif c == "\n":
            row += 1
            lines.append([])
        elif c == "\b":
            col = max(0, col - 1)
        else:
            line = lines[row]
            line.extend(" " * (col + 1 - len(line)))
            line[col] = c
            col += 1
    return ["".join(line).rstrip() for line in lines]


def on_pty(argv, answers, width, cwd):
    """The screen of ARGV run on a pseudo-terminal WIDTH columns wide, ANSWERS typed."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, width, 0, 0))
    env = dict(os.environ, TERM="xterm")
    process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd, env=env,
                               close_fds=True, start_new_session=True)
    os.close(slave)
    # The answers, then the end of the input (Ctrl+D), which ends any question left.
    os.write(master, ("".join(a + "\n" for a in answers) + "\x04").encode())
    raw = b""
    deadline = time.time() + LIMIT
    while time.time() < deadline:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        raw += chunk
    if process.poll() is None:
        process.kill()
    process.wait()
    os.close(master)
    return screen(raw.decode("utf-8", "replace"))


def in_wine_console(launcher, argv, answers, width, cwd):
    """The screen of ARGV in a Wine console WIDTH columns wide, each answer typed once the
    console shows the next question."""
    env = dict(os.environ, KIT_CONSOLE_COLUMNS=str(width))
    out = tempfile.TemporaryFile()
    process = subprocess.Popen(launcher + ["--timeout", str(LIMIT), "--console"] + argv,
                               stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT,
                               cwd=cwd, env=env)

    def shown():
        out.seek(0)
        return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", out.read().decode("utf-8", "replace"))

    for asked, answer in enumerate(answers, 1):
        deadline = time.time() + LIMIT
        while len(PROMPTS.findall(shown())) < asked and time.time() < deadline:
            if process.poll() is not None:
                break
            time.sleep(0.1)
        if process.poll() is not None:
            break
        process.stdin.write((answer + "\r").encode())
        process.stdin.flush()
    process.stdin.close()
    process.wait()
    out.seek(0)
    return screen(out.read().decode("utf-8", "replace"))


def redirected(launcher, argv, answers, cwd):
    """What ARGV prints to a pipe, standard output and error together."""
    command = (launcher + ["--timeout", str(LIMIT)] if launcher else []) + argv
    result = subprocess.run(command, input="".join(a + "\n" for a in answers).encode(),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=cwd,
                            timeout=LIMIT + 30)
    return result.stdout.decode("utf-8", "replace").replace("\r", "")


def whole_command(line, program):
    """A line that holds one suggested command and nothing else: wider than the console, it is
    still never broken, as the console shows it whole when copied."""
    words = line.split()
    first = words[0].strip('"') if words else ""
    return first in (program, "aiconfig", "./aiconfig") or first.endswith("aiconfig.exe")


def lay_out(scratch):
    """A game folder that draws long lines from doctor (files/exe-gui: problems and a warning),
    under a name with spaces and wide letters; a plain game folder to install into, laid out
    afresh for each run; the kit."""
    files = os.path.join(HERE, "files")
    broken = os.path.join(scratch, "Iron Bastion (Gold) José 日本")
    shutil.copytree(os.path.join(files, "exe-gui"), broken, symlinks=True)
    game = os.path.join(scratch, "Games", "Iron Bastion Gold")
    kit = os.path.join(scratch, "kit")
    shutil.copytree(os.path.join(files, "kit"), kit, symlinks=True)

    def fresh_game():
        shutil.rmtree(game, ignore_errors=True)
        shutil.copytree(os.path.join(files, "game"), game, symlinks=True)
        shutil.copyfile(os.path.join(files, "exe-gui", "VAVIra.dll"),
                        os.path.join(game, "VAVIra.dll"))

    return broken, game, kit, fresh_game


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(argv[1])
    # The launcher's words, its script by its full path: the cases run in the kit's folder.
    launcher = [os.path.abspath(w) if os.path.exists(w) else w for w in argv[2:]]
    windows = bool(launcher)
    passed = failed = 0
    with tempfile.TemporaryDirectory() as scratch:
        broken, game, kit, fresh_game = lay_out(scratch)
        # Started from the kit's folder as a player starts it there, so that its suggestions
        # begin with the program's short name.
        own = os.path.join(kit, "aiconfig.exe" if windows else "aiconfig")
        shutil.copy2(program, own)
        program = own if windows else "./aiconfig"
        def shown(path):
            return ("Z:" + path.replace("/", "\\")) if windows else path

        # The menu's way to doctor's report and to an install: "type a folder", the folder, then
        # the report or the install and its "y"; Enter alone quits.
        # (The Windows program in the kit's folder is the kit's own and offers to install there
        # first; the native one beside the kit's Windows files does not.)
        doctor = "2" if windows else "1"
        cases = [
            ("menu-doctor", ["menu"], ["1", shown(broken), doctor, ""]),
            ("menu-install", ["menu"], ["1", shown(game), "1", "y", ""]),
        ]
        if not windows:
            # In a Wine console the commands' own arguments do not reach the program whole
            # (winrun.sh --console), so there the menu alone is run.
            cases += [
                ("doctor", ["doctor", broken], []),
                ("install", ["install", "--from", kit, game], []),
            ]
        for name, words, answers in cases:
            fresh_game()
            plain = redirected(launcher, [program] + words, answers, kit)
            # The case must have lines to wrap, or it shows nothing.
            widest = max(columns(line) for line in plain.splitlines())
            for width in WIDTHS:
                label = f"{name}-{width}"
                if widest < WIDTHS[0]:
                    print(f"FAIL {label} (its widest line holds {widest} columns: nothing to wrap)")
                    failed += 1
                    continue
                fresh_game()
                if windows:
                    lines = in_wine_console(launcher, [program] + words, answers, width, kit)
                else:
                    lines = on_pty([program] + words, answers, width, kit)
                problems = [f"{columns(line)} columns: {line}" for line in lines
                            if columns(line) >= width and not whole_command(line, program)]
                words_shown = collections.Counter(" ".join(lines).split())
                missing = collections.Counter(plain.split()) - words_shown
                problems += [f"not shown whole: {word}" for word in missing]
                if problems:
                    print(f"FAIL {label}")
                    for problem in problems[:10]:
                        print("    " + problem)
                    print("    the screen:")
                    for line in lines:
                        print("      | " + line)
                    failed += 1
                else:
                    print(f"PASS {label}")
                    passed += 1
    print(f"{passed} passed, {failed} failed, 0 skipped")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
