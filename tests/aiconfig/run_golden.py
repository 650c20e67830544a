#!/usr/bin/env python3
"""Runs aiconfig over the case table cases.txt and compares each case with its golden file
golden/NAME.txt: its standard output, standard error, exit status and, for a case that writes,
the file afterwards. A Windows program compares with golden/windows/NAME.txt where there is one:
the cases whose messages show a relative path, which Windows writes with backslashes (the update
mode writes it where the Windows run differs from golden/NAME.txt). The whole case folder is taken stock of around every case (stock.py): a file
that changes, appears or vanishes without the case stating it fails the case, by name.

    run_golden.py [--leave SWITCH] [--share K/N] [--batch HOST] AICONFIG [LAUNCHER] [-- PICK ...]

AICONFIG is the program (aiconfig or aiconfig.exe); LAUNCHER the command that runs a Windows
program (words allowed; empty for a native one). A PICK is a case's NAME or a switch such as
@unprivileged (the cases that carry it); a PICK that selects no case is a failure, and so is a
run in which no case ran.
--leave SWITCH leaves out the cases that carry SWITCH, each with a SKIP line (in one of the
shares): the 32-bit run leaves @width-neutral to the 64-bit ones. --share K/N runs the K-th of N shares of the table
(every N-th case from the K-th), so that N runners side by side run each case once.
--batch HOST (Windows programs only) runs the cases that need no process of their own in one
process of HOST, golden_batch_host.exe, which runs aiconfig.exe's own code over them: where each
Windows process is slow to start (the emulated 32-bit machine). The cases with their own standard
input, environment or file-size limit, and those whose words go past ASCII (through the program's
conversion of its wide command line), still run AICONFIG itself.

Every case, in a process of its own or in the batch, leaves the same raw results (out, err,
status in results/NAME.*) beside its folder, and one judge turns them into the case's text and
its verdict. KIT_UPDATE_GOLDEN=1, by hand only, writes the golden files instead of comparing and
exits 1 (goldens rewritten; review and commit); scripts/test.sh and ctest clear it.
KIT_GOLDEN_CASE_LIMIT (seconds, default 120) bounds a case that runs in a process of its own, the
batch that limit and 10 s more for each of its cases.
Prints PASS, FAIL or SKIP (with its reason) per case and "N passed, N failed, N skipped".
"""
import difflib
import os
import re
import resource
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# stock.py lies in ../support in the checkout and beside this file in the copies that the
# unprivileged run and the emulated machine make.
sys.path[:0] = [HERE, os.path.join(HERE, "..", "support")]
import stock  # noqa: E402

SEPARATOR = "\x1f"
USAGE = ("usage: run_golden.py [--leave SWITCH] [--share K/N] [--batch HOST] AICONFIG [LAUNCHER]"
         " [-- PICK ...]")
KNOWN_SWITCHES = {"@native", "@windows", "@width-neutral", "@tty", "@env", "@unprivileged",
                  "@readonly", "@unreadable", "@dir", "@fifo", "@link", "@stdin", "@nospace",
                  "@changes"}


def say(text):
    sys.stdout.buffer.write(os.fsencode(text) + b"\n")
    sys.stdout.flush()


class Case:
    """One line of cases.txt:
    NAME [@SWITCH[=VALUE]]... ARGUMENTS... [> FILE]   ("%20" in an argument is a space)."""

    def __init__(self, words):
        self.name = words[0]
        self.switches = []  # (switch, value) in the table's order
        self.args = []
        self.dump = ""
        self.changes = set()
        rest = words[1:]
        while rest:
            word = rest.pop(0)
            if word.startswith("@"):
                switch, _, value = word.partition("=")
                self.switches.append((switch, value))
                if switch == "@changes":
                    self.changes.add(value)
            elif word == ">" and rest:
                self.dump = rest.pop(0)
                self.changes.add(self.dump)
            else:
                self.args.append(word.replace("%20", " "))
        self.shown = "".join(" '%s'" % a if " " in a else " " + a for a in self.args)

    def has(self, switch):
        return any(s == switch for s, _ in self.switches)

    def values(self, switch):
        return [v for s, v in self.switches if s == switch]


def parse_table(path):
    with open(path, "rb") as table:
        for line in table.read().split(b"\n"):
            words = os.fsdecode(line).split()
            if words and not words[0].startswith("#"):
                yield Case(words)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class Normaliser:
    """The system's words for a failure differ between Linux (strerror) and Windows
    (FormatMessageW and the number): both become one word in angle brackets, so that one golden
    file serves both. The case's own folder, printed where a command resolves a path, becomes
    "<case>", natively and as Wine names it (Z: and backslashes, doubled inside JSON strings), with
    slashes in the rest of that path; the escape character shows as "<ESC>". A suggested command
    begins with the program as it was started: its path (Wine gives the full Windows path, also
    inside a JSON string) becomes "aiconfig", as a player who runs it from the search path sees it;
    so does "./aiconfig", the kit's program in the kit's folder, which Windows names "aiconfig".
    A Windows program quotes a suggested command's path for cmd ("PATH"): it becomes 'PATH' as
    sh has it, also inside a JSON string."""

    WORDS = [
        (b"No such file or directory", b"<not found>"),
        (b"File not found (error 2)", b"<not found>"),
        (b"Path not found (error 3)", b"<not found>"),
        (b"Permission denied", b"<access denied>"),
        (b"Access denied (error 5)", b"<access denied>"),
        (b"\x1b", b"<ESC>"),
    ]

    def __init__(self, program, windows):
        self.windows = windows
        path = os.fsencode(program)
        wine = b"Z:" + path.replace(b"/", b"\\")
        json = b"Z:" + path.replace(b"/", b"\\\\")
        self.program_forms = [b'"' + wine + b'" ', b'\\"' + json + b'\\" ', json + b" ",
                              wine + b" ", b"'" + path + b"' ", path + b" ", b"./aiconfig "]
        self.quoting = [(re.compile(rb'(aiconfig [a-z -]*)"([^"]*)"'), rb"\1'\2'"),
                        (re.compile(rb'(aiconfig [a-z -]*)\\"([^"]*)\\"'), rb"\1'\2'")]

    @staticmethod
    def _swap(line, folder, separator):
        """LINE with FOLDER replaced by <case>, and SEPARATOR by / in the rest of that path (up
        to a space, a double quote or a closing bracket)."""
        out = b""
        while folder:
            at = line.find(folder)
            if at < 0:
                break
            out += line[:at] + b"<case>"
            rest = line[at + len(folder):]
            end = 0
            while end < len(rest) and rest[end:end + 1] not in (b" ", b'"', b")"):
                end += 1
            out += rest[:end].replace(separator, b"/")
            line = rest[end:]
        return out + line

    def text(self, data, folder):
        """A stream's bytes as the golden file holds them, for a case run in FOLDER."""
        folder = os.fsencode(folder)
        wine = b"Z:" + folder.replace(b"/", b"\\")
        json = b"Z:" + folder.replace(b"/", b"\\\\")
        lines = data.split(b"\n")
        if lines and lines[-1] == b"":
            lines.pop()
        out = []
        for line in lines:
            for form in self.program_forms:
                line = line.replace(form, b"aiconfig ")
            if self.windows:
                for pattern, replacement in self.quoting:
                    line = pattern.sub(replacement, line)
            line = line.replace(b"\r", b"")
            for word, replacement in self.WORDS:
                line = line.replace(word, replacement)
            line = self._swap(line, json, b"\\\\")
            line = self._swap(line, wine, b"\\")
            line = self._swap(line, folder, b"/")
            out.append(line + b"\n")
        return b"".join(out)


def read_bytes(path):
    try:
        with open(path, "rb") as file:
            return file.read()
    except OSError:
        return b""


def make_writable(path):
    for root, folders, _ in os.walk(path):
        for folder in folders:
            full = os.path.join(root, folder)
            if not os.path.islink(full):
                try:
                    os.chmod(full, 0o755)
                except OSError:
                    pass
    try:
        os.chmod(path, 0o755)
    except OSError:
        pass


def remove_tree(path):
    if os.path.lexists(path):
        make_writable(path)
        shutil.rmtree(path, ignore_errors=True)


class Runner:
    def __init__(self, options):
        self.program = options["program"]
        self.launcher = options["launcher"].split()
        self.batch_host = options["batch"]
        self.leave = options["leave"]
        self.share_index, self.share_count = options["share"]
        self.picks = options["picks"]
        self.windows = self.program.endswith(".exe")
        self.updating = os.environ.get("KIT_UPDATE_GOLDEN") == "1"
        try:
            self.limit = float(os.environ.get("KIT_GOLDEN_CASE_LIMIT", "120"))
        except ValueError:
            self.limit = 120.0
        self.normaliser = Normaliser(self.program, self.windows)
        self.scratch = tempfile.mkdtemp(prefix="ai-golden.")
        self.results = os.path.join(self.scratch, "results")
        os.mkdir(self.results)
        os.mkdir(os.path.join(self.scratch, "cases"))
        self.passed = self.failed = self.skipped = self.rewritten = 0
        self.ran = self.left = self.skipped_unprivileged = 0
        self.used_picks = set()
        self.before = {}  # name -> the stock of its folder before it ran

    # -------------------------------------------------------------------- choosing the cases
    def picked(self, case):
        if not self.picks:
            return True
        hits = {case.name} | {s for s, _ in case.switches}
        hits &= set(self.picks)
        self.used_picks |= hits
        return bool(hits)

    def skip_reason(self, case):
        for switch, _ in case.switches:
            if switch not in KNOWN_SWITCHES:
                return "unknown switch " + switch
        if case.has("@native") and self.windows:
            return "native only"
        if case.has("@windows") and not self.windows:
            return "Windows only"
        if case.has("@tty") and self.windows:
            return "a terminal natively only"
        if case.has("@fifo") and self.windows:
            return "pipes in the folder are native only"
        if case.has("@unprivileged") and os.geteuid() == 0:
            self.skipped_unprivileged += 1
            return "root may write read-only files"
        return ""

    # -------------------------------------------------------------------- laying out a case
    def folder(self, case):
        return os.path.join(self.scratch, "cases", case.name)

    def lay_out(self, case):
        """A fresh copy of files/ (as cp -R makes it: links as links, modes kept), then the
        case's switches in the table's order."""
        work = self.folder(case)
        remove_tree(work)
        shutil.copytree(os.path.join(HERE, "files"), work, symlinks=True,
                        copy_function=shutil.copy)
        for switch, value in case.switches:
            target = os.path.join(work, value)
            if switch == "@readonly":
                os.chmod(target, stat.S_IMODE(os.lstat(target).st_mode) & ~0o222)
            elif switch == "@unreadable":
                os.chmod(target, stat.S_IMODE(os.lstat(target).st_mode) & ~0o444)
            elif switch == "@dir":
                if os.path.lexists(target) and not os.path.isdir(target):
                    os.remove(target)
                os.makedirs(target, exist_ok=True)
            elif switch == "@fifo":
                if os.path.lexists(target):
                    os.remove(target)
                os.mkfifo(target)
            elif switch == "@link":
                name, _, link_target = value.partition("=")
                link = os.path.join(work, name)
                if os.path.lexists(link) and not os.path.isdir(link):
                    os.remove(link)
                os.symlink(link_target, link)
        return work

    def needs_own_process(self, case):
        """Whether the case needs a process of its own: its standard input, environment or file
        size limit, a terminal, or the program's conversion of a non-ASCII command line."""
        if not self.batch_host:
            return True
        if any(case.has(s) for s in ("@stdin", "@env", "@nospace", "@tty")):
            return True
        return any(not (" " <= c <= "~" or c == SEPARATOR) for c in "".join(case.args))

    # -------------------------------------------------------------------- running
    def result(self, case, suffix):
        return os.path.join(self.results, case.name + "." + suffix)

    def run_alone(self, case, work):
        environment = dict(os.environ)
        for setting in case.values("@env"):
            name, _, value = setting.partition("=")
            environment[name] = value
        stdin = b""
        if case.has("@stdin"):
            stdin = read_bytes(os.path.join(work, case.values("@stdin")[-1]))

        def no_space():
            # No file may grow past 512 bytes: a settings text fails as on a full disk, while
            # the short messages still reach their files.
            resource.setrlimit(resource.RLIMIT_FSIZE, (512, 512))

        if case.has("@tty"):
            # On a pseudo-terminal, natively only: standard error is mixed into the output.
            command = " ".join(shlex.quote(word) for word in [self.program] + case.args)
            argv = ["script", "-qec", command, "/dev/null"]
            environment["TERM"] = "xterm"
        else:
            argv = self.launcher + [self.program] + case.args
        with open(self.result(case, "out"), "wb") as out, open(self.result(case, "err"), "wb") as err:
            try:
                # Standard input through a pipe, which cannot seek, as "cat FILE | aiconfig"
                # gives it.
                done = subprocess.run(argv, cwd=work, env=environment, stdout=out, stderr=err,
                                      input=None if case.has("@tty") else stdin,
                                      stdin=subprocess.DEVNULL if case.has("@tty") else None,
                                      preexec_fn=no_space if case.has("@nospace") else None,
                                      timeout=self.limit)
                status = done.returncode
            except subprocess.TimeoutExpired:
                status = "none: ran past the runner's limit of %g s and was stopped" % self.limit
            except OSError as error:
                status = "none: could not be started: %s" % error
        if isinstance(status, int) and status < 0:
            status = 128 - status  # a signal, as a shell reports it
        with open(self.result(case, "status"), "w") as file:
            file.write("%s\n" % status)

    def run_batch(self, cases):
        """One process of the batch host for every case that waits for it."""
        lines = []
        for case in cases:
            at = windows_path(os.path.join(self.results, case.name))
            fields = [windows_path(self.folder(case)), at + ".out", at + ".err",
                      at + ".status"] + case.args
            lines.append(SEPARATOR.join(fields) + "\n")
        listing = os.path.join(self.scratch, "batch.list")
        with open(listing, "wb") as file:
            file.write(os.fsencode("".join(lines)))
        log = os.path.join(self.scratch, "batch.log")
        with open(log, "wb") as out:
            try:
                status = subprocess.run(self.launcher + [self.batch_host, windows_path(listing)],
                                        stdout=out, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL,
                                        timeout=self.limit + 10 * len(cases)).returncode
            except subprocess.TimeoutExpired:
                status = "past the runner's limit"
            except OSError as error:
                status = "not started: %s" % error
        if status != 0:
            say("note: the batch host ended with status %s:" % status)
            for line in read_bytes(log).decode("utf-8", "replace").splitlines():
                say("    " + line)

    # -------------------------------------------------------------------- judging
    def judge(self, case, work):
        """The case's text from its raw results and the verdict on it, with the changes to its
        folder that it does not state."""
        status = read_bytes(self.result(case, "status")).strip().decode("utf-8", "replace")
        if not status:
            status = "none: the batch host did not finish the case"
        actual = b"$ aiconfig" + os.fsencode(case.shown) + b"\n"
        actual += self.normaliser.text(read_bytes(self.result(case, "out")), work)
        actual += b"[stderr]\n"
        actual += self.normaliser.text(read_bytes(self.result(case, "err")), work)
        actual += os.fsencode("[exit %s]\n" % status)
        if case.dump:
            actual += os.fsencode("[%s]\n" % case.dump)
            actual += read_bytes(os.path.join(work, case.dump)).replace(b"\r", b"")
        after = stock.take(work)
        before = self.before.pop(case.name)
        unstated = [path for path in stock.changed(before, after) if path not in case.changes]
        self.verdict(case, actual, unstated, before, after)
        remove_tree(work)

    def verdict(self, case, actual, unstated, before, after):
        # A Windows program shows paths with backslashes: where that is all that differs from the
        # native run, the case has a golden of its own in golden/windows/.
        shared_path = os.path.join(HERE, "golden", case.name + ".txt")
        golden_path = shared_path
        windows_golden = os.path.join(HERE, "golden", "windows", case.name + ".txt")
        if self.windows and (os.path.isfile(windows_golden) or
                             (self.updating and read_bytes(shared_path) != actual)):
            golden_path = windows_golden
        golden = read_bytes(golden_path) if os.path.isfile(golden_path) else None
        same = golden == actual
        shown_path = os.path.relpath(golden_path, HERE)

        def difference():
            lines = difflib.diff_bytes(difflib.unified_diff, golden.splitlines(True),
                                       actual.splitlines(True),
                                       os.fsencode(shown_path), b"actual")
            for line in lines:
                say("    " + os.fsdecode(line.rstrip(b"\n")))

        if unstated:
            say("FAIL " + case.name)
            for path in unstated:
                say('    %s: changed, but the case does not state it ("> FILE" or @changes=FILE)'
                    % path)
                say("      before: " + before.get(path, "(none)"))
                say("      after:  " + after.get(path, "(none)"))
            if golden is not None and not same:
                difference()
            self.failed += 1
        elif same:
            say("PASS " + case.name)
            self.passed += 1
        elif self.updating:
            os.makedirs(os.path.dirname(golden_path), exist_ok=True)
            with open(golden_path, "wb") as file:
                file.write(actual)
            say("WROTE " + case.name)
            self.rewritten += 1
        elif golden is None:
            say("FAIL %s (no golden/%s.txt: KIT_UPDATE_GOLDEN=1, by hand, writes it for review)"
                % (case.name, case.name))
            for line in actual.splitlines():
                say("    " + os.fsdecode(line))
            self.failed += 1
        else:
            say("FAIL " + case.name)
            difference()
            self.failed += 1

    # -------------------------------------------------------------------- the whole run
    def run(self):
        waiting = []
        number = 0
        for case in parse_table(os.path.join(HERE, "cases.txt")):
            if not self.picked(case):
                continue
            if self.leave and case.has(self.leave):
                # Said once over the shares: each runner names its share of these too.
                self.left += 1
                if (self.left - 1) % self.share_count + 1 == self.share_index:
                    say("SKIP %s (%s: left to the other runs, --leave)" % (case.name, self.leave))
                    self.skipped += 1
                continue
            # This runner's share of the table, counted over the cases that run.
            number += 1
            if (number - 1) % self.share_count + 1 != self.share_index:
                continue
            reason = self.skip_reason(case)
            if reason.startswith("unknown switch"):
                say("FAIL %s (%s)" % (case.name, reason))
                self.failed += 1
                continue
            if reason:
                say("SKIP %s (%s)" % (case.name, reason))
                self.skipped += 1
                continue
            self.ran += 1
            work = self.lay_out(case)
            self.before[case.name] = stock.take(work)
            if self.needs_own_process(case):
                self.run_alone(case, work)
                self.judge(case, work)
            else:
                waiting.append(case)
        if waiting:
            self.run_batch(waiting)
            for case in waiting:
                self.judge(case, self.folder(case))
        for word in self.picks:
            if word not in self.used_picks:
                say("FAIL %s (no case of cases.txt is named so or carries that switch)" % word)
                self.failed += 1
        if self.ran == 0:
            say("FAIL no case ran")
            self.failed += 1
        if self.skipped_unprivileged:
            say("note: %d cases need an ordinary user: run_unprivileged.sh runs them as one"
                " (ctest aiconfig_golden_unprivileged)" % self.skipped_unprivileged)
        say("%d passed, %d failed, %d skipped" % (self.passed, self.failed, self.skipped))
        if self.updating:
            # Never green while rewriting: a variable that leaked into an automatic run shows.
            say("run_golden.py: KIT_UPDATE_GOLDEN=1: %d goldens rewritten; review and commit"
                " (git diff tests/aiconfig/golden)" % self.rewritten)
            return 1
        return 0 if self.failed == 0 else 1


def parse_options(argv):
    options = {"leave": "", "share": (1, 1), "batch": "", "launcher": "", "picks": []}
    words = list(argv)
    while words and words[0] in ("--leave", "--share", "--batch"):
        option = words.pop(0)
        if not words:
            raise ValueError("%s needs a value" % option)
        value = words.pop(0)
        if option == "--share":
            index, _, count = value.partition("/")
            if not (index.isdigit() and count.isdigit() and 1 <= int(index) <= int(count)):
                raise ValueError("--share wants K/N with 1 <= K <= N, not '%s'" % value)
            options["share"] = (int(index), int(count))
        else:
            options[option[2:]] = value
    if not words or words[0] == "--":
        raise ValueError(USAGE)
    options["program"] = os.path.abspath(words.pop(0))
    if words and words[0] != "--":
        launcher = words.pop(0)
        # The cases run in their own folders: a launcher given as a file name is made absolute.
        options["launcher"] = os.path.abspath(launcher) if os.path.isfile(launcher) else launcher
    if words and words[0] == "--":
        words.pop(0)
    options["picks"] = words
    if options["batch"]:
        options["batch"] = os.path.abspath(options["batch"])
        if not (options["batch"].endswith(".exe") and options["program"].endswith(".exe")):
            raise ValueError("--batch is for a Windows program and its host (.exe), not '%s'"
                             % options["batch"])
    return options


def main(argv):
    try:
        options = parse_options(argv)
    except ValueError as error:
        sys.stderr.write("run_golden.py: %s\n" % error)
        return 2
    runner = Runner(options)
    try:
        return runner.run()
    finally:
        remove_tree(runner.scratch)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
