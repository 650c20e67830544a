#!/usr/bin/env python3
"""A mutation check of a change: small faults put into the product lines the change touched, each
built in a scratch copy and run against the tests that cover its file; the faults that pass every
one of those tests are listed, with file, line and the change.

    python3 scripts/mutate.py --base REV [--head REV] [--jobs N] [--limit N] [--seed N]
                              [--only FILE[:LINE]]... [--list] [--timeout SECONDS]
                              [--preset native|win64] [--tests NAME,...] [--scratch DIR]

It is a tool for the change's author, not a gate: it prints what each mutant did and the
survivors, never a score, and exits 0 whatever survived (2 for a wrong command line, 3 when the
scratch copy does not build or another run holds the scratch folder; a covering test that fails
without any mutant is said and left out).

The faults, on the lines `git diff BASE HEAD` adds or changes in the product's folders (PRODUCT):
  - a comparison turned or shifted by one (< and <=, > and >=, == and !=);
  - an operand of && or || dropped (made the operator's neutral value);
  - an if's condition made always true, and always false;
  (the code taken out stays in the text, never evaluated: `true || (X)`, `false && (X)`, so that
  what only it used is still used and no warning fails the build);
  - a constant changed: an integer n to n + 1 and to 0, true and false swapped (which changes
    returned flags too);
  - a statement that is only a call skipped (fsync, fchmod, a flush, a check whose result is
    ignored): `while (false) CALL;`, so that the file still compiles without warnings.
Comments, preprocessor lines other than #define, and string and character literals are never
changed: wording is pinned by the golden files, and a fault there is no fault of behaviour.

Where a mutant runs: a file that only the Windows build compiles (WINDOWS_ONLY: *_win32.*,
proxy/, editor/window/) is built in the win64 preset and tested under Wine, in one session of
scripts/winrun.sh per scratch copy; every other file in the native preset (--preset win64 puts
them under Wine too: a call whose effect only Windows has passes every native test). Which tests run is
COVERING_TESTS below, by folder; each mutant runs its tests one at a time, in the table's order,
and stops at the first that fails (or runs past the mutant's limit: killed too). A mutant that
does not build, or whose file the preset does not compile at all (seen in the build's dependency
files), is said so: it is neither killed nor a survivor.

Scratch copies: --jobs N copies of HEAD's tree (git archive) in --scratch (default
/tmp/kit-mutate-HASH of this checkout), each with its own build folders, kept for the next run
(only what changed is written, so a later run rebuilds only that) and built through
scripts/build.sh, so through the compiler cache; a mutant's own objects are not stored in the
cache (CCACHE_READONLY). Each run's logs: SCRATCH/logs/RUN/ID.txt.
"""

import argparse
import fcntl
import hashlib
import io
import json
import os
import queue
import random
import re
import signal
import subprocess
import sys
import tarfile
import threading
import time

PRODUCT = ("editor/", "proxy/", "aiconfig/", "files/", "pefile/")
SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp")

# Windows-only: compiled by the Windows builds alone, or (proxy/) a part of a Windows program,
# so their mutants are tested under Wine.
WINDOWS_ONLY = re.compile(r"(^|/)[^/]*_win32\.[^/]+$|^proxy/|^editor/window/")

# The tests that cover a product folder, per preset: the first row whose folder starts the file's
# path gives them, in the order a mutant runs them (the folder's own tests first, where most
# faults fail at once). A name the preset's ctest does not list is said at the start and left out.
AICONFIG_NATIVE = [
    "aiconfig_unit_tests", "aiconfig_golden", "aiconfig_golden_unprivileged", "aiconfig_find",
    "aiconfig_launchers", "aiconfig_window", "aiconfig_desktop", "aiconfig_install",
    "aiconfig_native_saves", "aiconfig_differential"]
AICONFIG_WIN64 = [
    "aiconfig_unit_tests", "aiconfig_golden", "aiconfig_golden_unprivileged", "aiconfig_find",
    "aiconfig_virtual_store", "aiconfig_install"]
WINDOW_WIN64 = [
    "window_tests_without_records", "window_tests_with_records", "window_e2e",
    "window_e2e_read_only_unprivileged", "aiconfig_show_matches_window"]
COVERING_TESTS = [
    # (folder, native tests, win64 tests)
    ("aiconfig/install/", AICONFIG_NATIVE + ["aiconfig_install_kills"], AICONFIG_WIN64),
    ("aiconfig/platform/", AICONFIG_NATIVE + ["virtual_store_tests"],
     AICONFIG_WIN64 + ["virtual_store_tests"]),
    ("aiconfig/", AICONFIG_NATIVE, AICONFIG_WIN64),
    ("files/", ["files_tests", "settings_tests", "virtual_store_tests"] + AICONFIG_NATIVE +
     ["aiconfig_install_kills"],
     ["files_tests", "settings_tests", "virtual_store_tests"] + AICONFIG_WIN64 + ["window_e2e"]),
    ("editor/settings/", ["settings_tests"] + AICONFIG_NATIVE,
     ["settings_tests"] + WINDOW_WIN64),
    ("editor/window/", [], WINDOW_WIN64),
    ("proxy/", [], ["proxy_cases", "aiconfig_golden", "aiconfig_install"]),
    ("pefile/", ["aiconfig_unit_tests", "aiconfig_golden", "aiconfig_install"],
     ["aiconfig_golden"]),
]

KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "static_assert", "alignof", "decltype",
    "catch", "delete", "new", "throw", "case", "default", "do", "else", "goto", "using",
    "typedef", "template", "typename", "operator", "defined", "co_return", "co_await"}


# ---------------------------------------------------------------------------------------------
# Reading C++ enough to find the faults to make

def mask(text):
    """The text with comments as spaces, string and character literals as runs of S (so that
    nothing inside them is changed or read as code) and preprocessor lines other than #define as
    spaces; every newline kept, so positions and lines are the text's. Also the ranges of
    #define lines."""
    out = list(text)
    n = len(text)
    defines = []
    i = 0
    at_line_start = True

    def blank(a, b, keep="\n"):
        for k in range(a, b):
            if out[k] not in keep:
                out[k] = " "

    while i < n:
        c = text[i]
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if at_line_start and c in " \t":
            i += 1
            continue
        if at_line_start and c == "#":
            end = i
            while True:
                nl = text.find("\n", end)
                if nl < 0:
                    nl = n
                if nl > 0 and text[nl - 1] == "\\" and nl < n:
                    end = nl + 1
                    continue
                end = nl
                break
            directive = re.match(r"#\s*(\w*)", text[i:end]).group(1)
            if directive == "define":
                defines.append((i, end))
                # comments and literals inside it are masked by the loop as it goes on
                at_line_start = False
                i += len(re.match(r"#\s*define", text[i:end]).group(0))
                continue
            blank(i, end)
            i = end
            continue
        at_line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            blank(i, end)
            i = end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            blank(i, end)
            i = end
            continue
        if c == '"':
            prefix = re.search(r"(?<![\w])(u8|u|U|L)?R$", text[max(0, i - 3):i])
            if prefix:
                m = re.match(r'"([^()\\ \n]{0,16})\(', text[i:])
                if m:
                    close = text.find(")" + m.group(1) + '"', i)
                    end = n if close < 0 else close + len(m.group(1)) + 2
                    for k in range(i, end):
                        if out[k] != "\n":
                            out[k] = "S"
                    i = end
                    continue
            end = i + 1
            while end < n and text[end] != '"' and text[end] != "\n":
                end += 2 if text[end] == "\\" else 1
            end = min(n, end + 1)
            for k in range(i, end):
                out[k] = "S"
            i = end
            continue
        if c == "'":
            word = re.search(r"[\w]+$", text[max(0, i - 32):i])
            if word and word.group(0)[0].isdigit():
                i += 1  # a digit separator
                continue
            end = i + 1
            while end < n and text[end] != "'" and text[end] != "\n":
                end += 2 if text[end] == "\\" else 1
            end = min(n, end + 1)
            for k in range(i, end):
                out[k] = "S"
            i = end
            continue
        i += 1
    return "".join(out), defines


def line_starts(text):
    starts = [0]
    for k, c in enumerate(text):
        if c == "\n":
            starts.append(k + 1)
    return starts


class Source:
    """One file of the change: its text, the masked text and where its statements may stand."""

    def __init__(self, path, text):
        self.path = path
        self.text = text
        self.masked, self.defines = mask(text)
        self.starts = line_starts(text)
        self.close_of = {}
        self.statement_lines = set()
        self._match_brackets()
        self.open_of = {v: k for k, v in self.close_of.items()}
        self.windows_lines = self._windows_lines()

    def line_of(self, pos):
        lo, hi = 0, len(self.starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if self.starts[mid] <= pos:
                lo = mid
            else:
                hi = mid - 1
        return lo + 1

    def _windows_lines(self):
        """The lines that only a Windows build compiles: inside #ifdef _WIN32 (or #if
        defined(_WIN32)), or the #else of #ifndef _WIN32."""
        lines = set()
        stack = []  # per open #if: True (Windows only), False (never on Windows), None
        for number, row in enumerate(self.text.split("\n"), 1):
            found = re.match(r"\s*#\s*(ifdef|ifndef|if|elif|else|endif)\b(.*)", row)
            if found:
                word, rest = found.group(1), found.group(2).strip()
                windows = re.fullmatch(r"(defined\s*\(?\s*)?_WIN32\s*\)?", rest) is not None
                not_windows = re.fullmatch(r"!\s*defined\s*\(?\s*_WIN32\s*\)?", rest) is not None
                if word == "ifdef":
                    stack.append(True if rest == "_WIN32" else None)
                elif word == "ifndef":
                    stack.append(False if rest == "_WIN32" else None)
                elif word == "if":
                    stack.append(True if windows else False if not_windows else None)
                elif word == "elif" and stack:
                    stack[-1] = None
                elif word == "else" and stack and stack[-1] is not None:
                    stack[-1] = not stack[-1]
                elif word == "endif" and stack:
                    stack.pop()
                continue
            if True in stack:
                lines.add(number)
        return lines

    def in_define(self, pos):
        return any(a <= pos < b for a, b in self.defines)

    def _match_brackets(self):
        """Each bracket's partner, and the lines that begin inside a block of statements (a
        function's body, a lambda's, a loop's: not a class, a namespace or an initializer)."""
        m = self.masked
        stack = []  # (position, bracket, holds statements)
        line = 1
        for k, c in enumerate(m):
            if c in "([{":
                statements = False
                if c == "{":
                    statements = self._holds_statements(k, stack)
                stack.append((k, c, statements))
            elif c in ")]}":
                if stack and "([{"[")]}".index(c)] == stack[-1][1]:
                    opened = stack.pop()[0]
                    self.close_of[opened] = k
            elif c == "\n":
                line += 1
                if stack and stack[-1][1] == "{" and stack[-1][2]:
                    self.statement_lines.add(line)

    def _holds_statements(self, k, stack):
        m = self.masked
        back = k - 1
        while back >= 0 and m[back] not in ";{}":
            back -= 1
        header = m[back + 1:k].strip()
        inside_statements = bool(stack) and stack[-1][1] == "{" and stack[-1][2]
        if re.search(r"\b(class|struct|union|enum|namespace|extern)\b", header) and \
                not header.endswith(")"):
            return False
        if re.search(r"\)\s*((const|noexcept|override|final|mutable)\s*)*"
                     r"(->\s*[\w:<>,\s*&]+)?$", header):
            return True
        if re.search(r"(^|\W)(else|do|try)$", header):
            return inside_statements
        if header == "" or header.endswith(":"):
            return inside_statements and (header == "" or not header.endswith("::"))
        return False

    def matching(self, open_pos):
        return self.close_of.get(open_pos)


class Mutant:
    def __init__(self, source, start, end, replacement, kind, label):
        self.path = source.path
        self.start, self.end, self.replacement = start, end, replacement
        self.kind, self.label = kind, label
        self.line = source.line_of(start)
        self.last_line = source.line_of(max(start, end - 1))
        self.original_line = source.text[source.starts[self.line - 1]:].split("\n", 1)[0].strip()
        self.ident = ""
        self.windows = self.line in source.windows_lines

    def apply(self, text):
        return text[:self.start] + self.replacement + text[self.end:]

    def where(self):
        return "%s:%d" % (self.path, self.line)


def shown(text, limit=70):
    text = " ".join(text.split())
    return text if len(text) <= limit else text[:limit - 3] + "..."


RELATIONS = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}


def comparison_mutants(src):
    for m in re.finditer(r"(?<=\S) (<=|>=|==|!=|<|>) (?=\S)", src.masked):
        op = m.group(1)
        yield Mutant(src, m.start(1), m.end(1), RELATIONS[op], "comparison",
                     "`%s` → `%s`" % (op, RELATIONS[op]))


def integer_text(value, original):
    if original[:2] in ("0x", "0X"):
        digits = "%X" % value if any(c in "ABCDEF" for c in original) else "%x" % value
        return original[:2] + digits
    if len(original) > 1 and original[0] == "0" and value:
        return "0%o" % value
    return "%d" % value


def constant_mutants(src):
    pattern = re.compile(
        r"(?<![\w.'])(0[xX][0-9A-Fa-f]+(?:'[0-9A-Fa-f]+)*|0[0-7]*|[1-9][0-9]*(?:'[0-9]+)*)"
        r"([uUlLzZ]*)(?![\w.'])")
    for m in pattern.finditer(src.masked):
        if re.search(r"\)\s*((const|noexcept|override)\s*)*=\s*$", src.masked[:m.start()][-80:]):
            continue  # a pure virtual function's "= 0"
        digits = m.group(1).replace("'", "")
        if digits[:2] in ("0x", "0X"):
            value = int(digits, 16)
        elif len(digits) > 1 and digits[0] == "0":
            value = int(digits, 8)
        else:
            value = int(digits)
        for new in ([value + 1, 0] if value else [1]):
            text = integer_text(new, digits)
            yield Mutant(src, m.start(1), m.end(1), text, "constant",
                         "`%s` → `%s`" % (m.group(1), text))
    for m in re.finditer(r"\b(true|false)\b", src.masked):
        new = "false" if m.group(1) == "true" else "true"
        yield Mutant(src, m.start(), m.end(), new, "constant", "`%s` → `%s`" % (m.group(1), new))


def _operand_group_end(src, k, step):
    """From position k, walking by step (1 or -1) at the depth of k, where the && / || chain
    ends: an unmatched bracket, or ; , ? : = return << at that depth."""
    m, close_of, opening = src.masked, src.close_of, src.open_of
    n = len(m)
    while 0 <= k < n:
        c = m[k]
        if step > 0:
            if c in "([{":
                close = close_of.get(k)
                if close is None:
                    return k
                k = close + 1
                continue
            if c in ")]}":
                return k
        else:
            if c in ")]}":
                open_pos = opening.get(k)
                if open_pos is None:
                    return k + 1
                k = open_pos - 1
                continue
            if c in "([{":
                return k + 1
        if c in ";,?":
            return k + (1 if step < 0 else 0)
        if c == ":" and m[k - 1:k] != ":" and m[k + 1:k + 2] != ":":
            return k + (1 if step < 0 else 0)
        if c == "=" and m[k - 1:k] not in ("=", "!", "<", ">") and m[k + 1:k + 2] != "=":
            return k + (1 if step < 0 else 0)
        if c == "<" and m[k + 1:k + 2] == "<" or c == "<" and m[k - 1:k] == "<":
            return k + (1 if step < 0 else 0)
        if step < 0 and m[k - 5:k + 1] == "return" and not re.match(r"\w", m[k + 1:k + 2]):
            return k + 1
        k += step
    return 0 if step < 0 else n


def condition_mutants(src):
    m = src.masked
    seen = set()
    for op in re.finditer(r"(&&|\|\|)(?=\s)", m):
        if not m[op.start() - 1:op.start()].isspace():
            continue
        left = _operand_group_end(src, op.start() - 1, -1)
        right = _operand_group_end(src, op.end(), 1)
        if (left, right) in seen:
            continue
        seen.add((left, right))
        # the chain's operators at its own depth
        ops = []
        k = left
        while k < right:
            c = m[k]
            if c in "([{" and k in src.close_of:
                k = src.close_of[k] + 1
                continue
            if m.startswith("&&", k) or m.startswith("||", k):
                ops.append((k, k + 2))
                k += 2
                continue
            k += 1
        bounds = [left] + [x for pair in ops for x in pair] + [right]
        operands = []
        for a, b in zip(bounds[0::2], bounds[1::2]):
            while a < b and m[a].isspace():
                a += 1
            while b > a and m[b - 1].isspace():
                b -= 1
            operands.append((a, b))
        if len(operands) < 2 or any(a >= b for a, b in operands):
            continue
        for index, (a, b) in enumerate(operands):
            # The operand stays in the text, never evaluated, so that what only it used is still
            # used (no warning fails the build): the neutral value of its operator, or-ed or
            # and-ed with it. Beside an && it is an operand of that && (the higher precedence).
            beside = [src.text[x:y] for x, y in ops[max(0, index - 1):index + 1]]
            operand = src.text[a:b]
            if "&&" in beside:
                replacement = "(true || (%s))" % operand
            else:
                replacement = "(false && (%s))" % operand
            if index == 0:
                label = "drop `%s %s`" % (shown(operand, 60), beside[0])
            else:
                label = "drop `%s %s`" % (beside[0], shown(operand, 60))
            mutant = Mutant(src, a, b, replacement, "condition", label)
            mutant.last_line = src.line_of(b - 1)
            yield mutant


def top_level(src, a, b):
    """The masked text from a to b with what nested brackets hold left out."""
    kept = []
    k = a
    while k < b:
        if src.masked[k] in "([{" and k in src.close_of:
            kept.append(src.masked[k])
            k = src.close_of[k]
        kept.append(src.masked[k])
        k += 1
    return "".join(kept)


def previous_code(m, pos):
    """The masked text's last non-space character before pos, with what leads to it."""
    k = pos - 1
    while k >= 0 and m[k].isspace():
        k -= 1
    return m[max(0, k - 7):k + 1]


def if_mutants(src):
    m = src.masked
    for found in re.finditer(r"\bif\s*\(", m):
        if src.in_define(found.start()):
            continue
        open_pos = found.end() - 1
        close = src.matching(open_pos)
        if close is None:
            continue
        flat = top_level(src, open_pos + 1, close)
        if ";" in flat or re.search(r"(?<![=!<>])=(?!=)", flat):
            continue  # a declaration or an assignment in the condition
        condition = src.text[open_pos + 1:close]
        for value, kept in (("true", "true || (%s)"), ("false", "false && (%s)")):
            # the condition stays, never evaluated, so that what only it used is still used
            mutant = Mutant(src, open_pos + 1, close, kept % condition, "if",
                            "`if (%s)` → `if (%s)`" % (shown(src.text[open_pos + 1:close], 50),
                                                     value))
            mutant.last_line = mutant.line
            yield mutant


CALL_START = re.compile(r"[ \t]*((?:\(void\)\s*)?(?:[A-Za-z_]\w*(?:::|\.|->))*([A-Za-z_]\w*)\()")


def call_mutants(src):
    m = src.masked
    for line, start in enumerate(src.starts, 1):
        if line not in src.statement_lines or src.in_define(start):
            continue
        found = CALL_START.match(m, start)
        if not found:
            continue
        first_word = re.match(r"(?:\(void\)\s*)?(\w+)", found.group(1)).group(1)
        if first_word in KEYWORDS or found.group(2) in KEYWORDS:
            continue
        k = found.end() - 1
        while True:
            close = src.matching(k)
            if close is None:
                break
            chained = re.match(r"(?:\.|->)[A-Za-z_]\w*\(", m[close + 1:])
            if chained:
                k = close + chained.end()
                continue
            break
        if close is None:
            continue
        after = re.match(r"\s*;", m[close + 1:])
        if not after:
            continue
        before = previous_code(m, found.start(1))
        if before and not (before[-1] in ";{})" or re.search(r"(^|\W)(else|do)$", before) or
                           (before[-1] == ":" and not before.endswith("::"))):
            continue
        end = close + 1 + after.end()
        statement = src.text[found.start(1):end]
        yield Mutant(src, found.start(1), found.start(1), "while (false) ", "call",
                     "call skipped: `%s`" % shown(statement, 60))


OPERATORS = (comparison_mutants, condition_mutants, if_mutants, constant_mutants, call_mutants)


def mutants_of(src, lines):
    """The mutants of a file whose lines overlap the changed ones, each resulting text once."""
    made = []
    seen = set()
    for operator in OPERATORS:
        for mutant in operator(src):
            if not any(line in lines for line in range(mutant.line, mutant.last_line + 1)):
                continue
            if mutant.kind in ("call", "if", "condition") and src.in_define(mutant.start):
                continue
            key = (mutant.start, mutant.end, mutant.replacement)
            if key in seen:
                continue
            seen.add(key)
            made.append(mutant)
    made.sort(key=lambda x: (x.line, x.start, x.kind))
    return made


# ---------------------------------------------------------------------------------------------
# The change

def git(repo, *args, binary=False):
    result = subprocess.run(["git", "-C", repo] + list(args), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, check=False)
    if result.returncode != 0:
        sys.exit("mutate: git %s: %s" % (" ".join(args), result.stderr.decode(errors="replace")
                                          .strip()))
    return result.stdout if binary else result.stdout.decode("utf-8", errors="replace")


def changed_lines(repo, base, head):
    """{path: set of line numbers in head} for the product's sources the change adds or
    changes."""
    diff = git(repo, "diff", "-U0", "-M", "--no-color", "--no-ext-diff", base, head, "--",
               *PRODUCT)
    lines = {}
    path = None
    for row in diff.splitlines():
        if row.startswith("+++ "):
            target = row[4:]
            path = target[2:] if target.startswith("b/") else None
            if path and not path.endswith(SOURCE_SUFFIXES):
                path = None
            continue
        hunk = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", row)
        if hunk and path:
            first, count = int(hunk.group(1)), int(hunk.group(2) or "1")
            lines.setdefault(path, set()).update(range(first, first + count))
    return {p: ls for p, ls in lines.items() if ls}


FORCED_PRESET = []  # --preset: every mutant there


def preset_of(mutant):
    """Where a mutant is built and tested: under Wine for a Windows-only file or a line inside
    #ifdef _WIN32, else natively (or where --preset says)."""
    if FORCED_PRESET:
        return FORCED_PRESET[0]
    return "win64" if WINDOWS_ONLY.search(mutant.path) or mutant.windows else "native"


def covering_tests(path, preset):
    for folder, native, win64 in COVERING_TESTS:
        if path.startswith(folder):
            return list(native if preset == "native" else win64)
    return []


def sample(mutants, limit, seed):
    """At most limit mutants (all without one), spread over the files and then over the lines of
    each: the files take turns, each giving the mutant of a line it has not given yet (in an
    order the seed shuffles), and a second mutant of a line only once every line has given one.
    In the order of picking."""
    if limit is None:
        limit = len(mutants)
    rng = random.Random(seed)
    by_file = {}
    for mutant in mutants:
        by_file.setdefault(mutant.path, {}).setdefault(mutant.line, []).append(mutant)
    queues = []
    for path in sorted(by_file):
        lines = list(by_file[path].values())
        for group in lines:
            rng.shuffle(group)
        rng.shuffle(lines)
        order = []
        depth = 0
        while any(depth < len(group) for group in lines):
            order.extend(group[depth] for group in lines if depth < len(group))
            depth += 1
        queues.append(order)
    picked = []
    while len(picked) < limit:
        for order in queues:
            if order and len(picked) < limit:
                picked.append(order.pop(0))
    return picked


# ---------------------------------------------------------------------------------------------
# Scratch copies, builds and tests

class Stopped(Exception):
    pass


class Slot:
    """One scratch copy of the tree with its build folders and, when needed, a Wine session."""

    def __init__(self, root, index, stop_event):
        self.index = index
        self.src = os.path.join(root, "slot%d" % index)
        self.stop = stop_event
        self.wine_env = None
        self.compiled = {}
        self.clean_objects = {}  # per preset, the objects of the tree without a mutant
        self.process = None
        self.lock = threading.Lock()

    def env(self, preset, readonly):
        env = dict(os.environ)
        env["CCACHE_BASEDIR"] = self.src
        env.pop("KIT_UPDATE_GOLDEN", None)
        if readonly:
            env["CCACHE_READONLY"] = "1"
        else:
            env.pop("CCACHE_READONLY", None)
        if preset == "win64" and self.wine_env:
            env.update(self.wine_env)
        return env

    def run(self, command, env, limit, log):
        """Runs command in the copy; (status or None past the limit, seconds)."""
        began = time.monotonic()
        with open(log, "ab") as out:
            out.write(("$ %s\n" % " ".join(command)).encode())
            out.flush()
            with self.lock:
                if self.stop.is_set():
                    raise Stopped()
                self.process = subprocess.Popen(command, cwd=self.src, env=env, stdout=out,
                                                stderr=subprocess.STDOUT,
                                                stdin=subprocess.DEVNULL,
                                                start_new_session=True)
            try:
                status = self.process.wait(timeout=limit)
            except subprocess.TimeoutExpired:
                self.kill()
                self.process.wait()
                status = None
            finally:
                with self.lock:
                    self.process = None
        if self.stop.is_set():
            raise Stopped()
        return status, time.monotonic() - began

    def kill(self):
        with self.lock:
            if self.process and self.process.poll() is None:
                try:
                    os.killpg(self.process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass

    def sync(self, repo, head):
        """Makes the copy hold head's tree, writing only the files that differ."""
        os.makedirs(self.src, exist_ok=True)
        archive = git(repo, "archive", "--format=tar", head, binary=True)
        manifest_path = os.path.join(self.src, ".mutate-manifest")
        old = set()
        if os.path.exists(manifest_path):
            with open(manifest_path, encoding="utf-8") as f:
                old = set(f.read().split("\n")) - {""}
        now = set()
        with tarfile.open(fileobj=io.BytesIO(archive)) as tar:
            for member in tar.getmembers():
                target = os.path.join(self.src, member.name)
                if member.isdir():
                    os.makedirs(target, exist_ok=True)
                    continue
                now.add(member.name)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                if member.issym():
                    if os.path.islink(target) and os.readlink(target) == member.linkname:
                        continue
                    if os.path.lexists(target):
                        os.remove(target)
                    os.symlink(member.linkname, target)
                    continue
                data = tar.extractfile(member).read()
                mode = 0o755 if member.mode & 0o111 else 0o644
                if not os.path.islink(target) and os.path.isfile(target):
                    with open(target, "rb") as f:
                        same = f.read() == data
                    if same:
                        if os.stat(target).st_mode & 0o777 != mode:
                            os.chmod(target, mode)
                        continue
                if os.path.lexists(target):
                    os.remove(target)
                with open(target, "wb") as f:
                    f.write(data)
                os.chmod(target, mode)
        for name in old - now:
            path = os.path.join(self.src, name)
            if os.path.lexists(path):
                os.remove(path)
        with open(manifest_path, "w", encoding="utf-8") as f:
            f.write("\n".join(sorted(now)) + "\n")

    def build(self, preset, log, limit, readonly):
        return self.run(["bash", "scripts/build.sh", preset], self.env(preset, readonly), limit,
                        log)

    def objects(self, preset, since_ns=0):
        """{object file: its SHA-1} of the preset's build, those written since since_ns."""
        found = {}
        for folder, _, names in os.walk(os.path.join(self.src, "build", preset)):
            for name in names:
                if not name.endswith((".o", ".obj")):
                    continue
                path = os.path.join(folder, name)
                if os.stat(path).st_mtime_ns < since_ns:
                    continue
                with open(path, "rb") as f:
                    found[path] = hashlib.sha1(f.read()).hexdigest()
        return found

    def compiled_files(self, preset):
        """The copy's files that the preset compiles, from the dependency files of its build."""
        if preset not in self.compiled:
            found = set()
            build = os.path.join(self.src, "build", preset)
            prefix = self.src.rstrip("/") + "/"
            for folder, _, names in os.walk(build):
                for name in names:
                    if not name.endswith(".d"):
                        continue
                    with open(os.path.join(folder, name), encoding="utf-8",
                              errors="replace") as f:
                        for word in f.read().replace("\\\n", " ").split():
                            if word.startswith(prefix):
                                found.add(os.path.normpath(word[len(prefix):]))
                            elif not word.startswith("/") and not word.endswith(":"):
                                # relative to where the compiler ran: the folder that holds
                                # the target's CMakeFiles
                                where = folder.split("/CMakeFiles/")[0]
                                full = os.path.normpath(os.path.join(where, word))
                                if full.startswith(prefix):
                                    found.add(full[len(prefix):])
            self.compiled[preset] = found
        return self.compiled[preset]

    def start_wine(self, log):
        if self.wine_env is not None:
            return
        status, _ = self.run(["sh", "-c", 'eval "$(sh scripts/winrun.sh --start)" && '
                              'env > .mutate-wine-env'], self.env("native", False), 300, log)
        if status != 0:
            raise RuntimeError("the Wine session of %s did not start (see %s)" % (self.src, log))
        wanted = ("WINEPREFIX", "WINESERVER", "WINEDEBUG", "WINEDLLOVERRIDES", "DISPLAY",
                  "WINEARCH", "KIT_WINE")
        self.wine_env = {}
        with open(os.path.join(self.src, ".mutate-wine-env"), encoding="utf-8") as f:
            for row in f:
                name, _, value = row.rstrip("\n").partition("=")
                if name in wanted:
                    self.wine_env[name] = value
        os.remove(os.path.join(self.src, ".mutate-wine-env"))

    def stop_wine(self, log):
        if self.wine_env is None:
            return
        subprocess.run(["sh", "scripts/winrun.sh", "--stop"], cwd=self.src,
                       env=self.env("win64", False), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        self.wine_env = None

    def listed_tests(self, preset, log):
        result = subprocess.run(["ctest", "--preset", preset, "-N"], cwd=self.src,
                                env=self.env(preset, False), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, check=False)
        with open(log, "ab") as out:
            out.write(result.stdout)
        return set(re.findall(r"Test +#\d+: (\S+)", result.stdout.decode(errors="replace")))

    def test(self, preset, name, log, limit):
        return self.run(["ctest", "--preset", preset, "-R", "^%s$" % re.escape(name),
                         "--output-on-failure"], self.env(preset, False), limit, log)


def seconds(value):
    return "%d min %d s" % divmod(int(value + 0.5), 60) if value >= 60 else "%.1f s" % value


class Run:
    def __init__(self, args, repo, mutants, tests_of):
        self.args = args
        self.repo = repo
        self.mutants = mutants
        self.tests_of = tests_of  # {(path, preset): [test, ...]}
        self.stop = threading.Event()
        root = args.scratch or "/tmp/kit-mutate-" + hashlib.sha1(repo.encode()).hexdigest()[:8]
        self.root = root
        self.logs = os.path.join(root, "logs", time.strftime("%Y%m%d-%H%M%S"))
        os.makedirs(root, exist_ok=True)
        self.slots = [Slot(root, k, self.stop) for k in range(args.jobs)]
        self.baseline = {}
        self.results = []
        self.print_lock = threading.Lock()

    def say(self, text):
        with self.print_lock:
            print(text, flush=True)

    def take_scratch(self):
        """One run at a time in a scratch folder: two would write into the same copies. The
        lock is held by the open file and goes with the process, however it ends."""
        self.lock_file = open(os.path.join(self.root, ".lock"), "w")
        try:
            fcntl.flock(self.lock_file, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            return False
        os.makedirs(self.logs, exist_ok=True)
        return True

    def prepare(self):
        """Every copy synced and built in the presets the mutants need; each covering test run
        once without any mutant in the first copy, for its time and to see that it passes."""
        presets = sorted({preset for _, preset in self.tests_of})
        for slot in self.slots:
            slot.sync(self.repo, self.args.head)
        threads = []
        failures = []

        def build_all(slot):
            for preset in presets:
                log = os.path.join(self.logs, "build-slot%d-%s.txt" % (slot.index, preset))
                status, took = slot.build(preset, log, 3600, readonly=False)
                if status != 0:
                    failures.append("scripts/build.sh %s failed in %s (see %s)" %
                                    (preset, slot.src, log))
                else:
                    slot.clean_objects[preset] = slot.objects(preset)
                    self.say("built %s in %s (%s)" % (preset, slot.src, seconds(took)))

        for slot in self.slots:
            thread = threading.Thread(target=build_all, args=(slot,), daemon=True)
            thread.start()
            threads.append(thread)
        for thread in threads:
            thread.join()
        if failures:
            for failure in failures:
                self.say("mutate: " + failure)
            return False
        first = self.slots[0]
        log = os.path.join(self.logs, "baseline.txt")
        # A test that passed on this very tree before keeps its time: no need to run it again.
        record = os.path.join(self.root, "passed-%s.json" % self.args.head)
        passed = {}
        if os.path.exists(record):
            with open(record, encoding="utf-8") as f:
                passed = {tuple(k.split(" ", 1)): v for k, v in json.load(f).items()}
        for preset in presets:
            known = first.listed_tests(preset, log)
            wanted = sorted({t for (_, p), ts in self.tests_of.items() if p == preset
                             for t in ts})
            missing = [t for t in wanted if t not in known]
            if missing:
                self.say("mutate: the %s build has no test %s, which the table names; left out" %
                         (preset, ", ".join(missing)))
            for name in wanted:
                if name not in known:
                    continue
                if (preset, name) in passed:
                    self.baseline[(preset, name)] = passed[(preset, name)]
                    continue
                if preset == "win64":
                    first.start_wine(log)
                status, took = first.test(preset, name, log, 1800)
                if status != 0:
                    self.say("mutate: %s (%s) fails without any mutant (see %s); it is left out"
                             % (name, preset, log))
                    continue
                self.baseline[(preset, name)] = took
        with open(record, "w", encoding="utf-8") as f:
            json.dump({"%s %s" % k: v for k, v in self.baseline.items()}, f)
        self.say("the covering tests without a mutant: " + ", ".join(
            "%s %s %s" % (p, n, seconds(t)) for (p, n), t in sorted(self.baseline.items())))
        return True

    def tests_for(self, mutant, preset):
        return [n for n in self.tests_of[(mutant.path, preset)] if (preset, n) in self.baseline]

    def limit_for(self, preset, names):
        if self.args.timeout:
            return self.args.timeout
        return 120 + 3 * sum(self.baseline[(preset, n)] for n in names)

    def run_one(self, slot, mutant):
        preset = preset_of(mutant)
        log = os.path.join(self.logs, "%s.txt" % mutant.ident)
        began = time.monotonic()
        names = self.tests_for(mutant, preset)
        if not names:
            return "untested", "no covering test in %s" % preset, 0.0
        if mutant.path not in slot.compiled_files(preset):
            return "not compiled", "the %s build does not compile %s" % (preset, mutant.path), 0.0
        target = os.path.join(slot.src, mutant.path)
        with open(target, encoding="utf-8", newline="") as f:
            original = f.read()
        limit = self.limit_for(preset, names)
        with open(log, "w", encoding="utf-8") as f:
            f.write("%s %s: %s\n" % (mutant.ident, mutant.where(), mutant.label))
        try:
            with open(target, "w", encoding="utf-8", newline="") as f:
                f.write(mutant.apply(original))
            since = time.time_ns() - 50_000_000
            status, _ = slot.build(preset, log, limit, readonly=True)
            if status != 0:
                return "did not build", "", time.monotonic() - began
            # Objects the same as without the mutant: an #if left the line out, or the
            # compiler made the same code of it. Nothing to test.
            clean = slot.clean_objects[preset]
            if all(clean.get(path) == digest for path, digest in
                   slot.objects(preset, since).items()):
                return "no change", "the %s build compiles to the same objects" % preset, \
                    time.monotonic() - began
            if preset == "win64":
                slot.start_wine(log)
            for name in names:
                left = limit - (time.monotonic() - began)
                if left <= 0:
                    return "killed", "ran past its limit of %d s before %s" % (limit, name), \
                        time.monotonic() - began
                status, _ = slot.test(preset, name, log, left)
                if status is None:
                    if preset == "win64":
                        slot.stop_wine(log)
                    return "killed", "%s ran past the mutant's limit of %d s" % (name, limit), \
                        time.monotonic() - began
                if status != 0:
                    return "killed", "by " + name, time.monotonic() - began
            return "survived", "passed " + ", ".join(names), time.monotonic() - began
        finally:
            with open(target, "w", encoding="utf-8", newline="") as f:
                f.write(original)

    def work(self, slot, jobs, done):
        try:
            self.work_through(slot, jobs)
        finally:
            done.set()

    def work_through(self, slot, jobs):
        while not self.stop.is_set():
            try:
                mutant = jobs.get_nowait()
            except queue.Empty:
                return
            try:
                verdict, detail, took = self.run_one(slot, mutant)
            except Stopped:
                return
            except Exception as error:  # a broken copy: said, and the next mutant runs
                verdict, detail, took = "error", str(error), 0.0
            self.results.append((mutant, verdict, detail))
            self.say("%-13s %s %s: %s  %s (%s)" % (verdict, mutant.ident, mutant.where(),
                                                   mutant.label, detail, seconds(took)))

    def execute(self):
        jobs = queue.Queue()
        for mutant in self.mutants:
            jobs.put(mutant)
        # Each worker says it has ended through an event, not join: a join that a signal
        # interrupts can take a thread that still runs for ended, and the copy would keep its
        # mutant.
        ended = [threading.Event() for _ in self.slots]
        for slot, done in zip(self.slots, ended):
            threading.Thread(target=self.work, args=(slot, jobs, done), daemon=True).start()
        try:
            while not all(done.is_set() for done in ended):
                time.sleep(0.2)
        except KeyboardInterrupt:
            self.say("mutate: stopping; the copies get their files back")
            self.stop.set()
            for slot in self.slots:
                slot.kill()
            give_up = time.monotonic() + 60
            while not all(done.is_set() for done in ended) and time.monotonic() < give_up:
                try:
                    time.sleep(0.2)
                except KeyboardInterrupt:
                    pass
            raise
        finally:
            for slot in self.slots:
                slot.stop_wine(os.path.join(self.logs, "wine-stop.txt"))


def main():
    parser = argparse.ArgumentParser(
        prog="mutate.py", description="Small faults on the lines a change touched, and which of "
        "them pass every test that covers their file.")
    parser.add_argument("--base", required=True, help="the commit the change starts from")
    parser.add_argument("--head", default="HEAD", help="the change's last commit (HEAD)")
    parser.add_argument("--jobs", type=int, default=2,
                        help="mutants built and tested at once, each in its own copy (2)")
    parser.add_argument("--limit", type=int, help="at most this many mutants, spread over the "
                        "files and lines (see --seed)")
    parser.add_argument("--seed", type=int, default=1, help="the spread of --limit (1)")
    parser.add_argument("--only", action="append", default=[], metavar="FILE[:LINE]",
                        help="only the mutants of this file, or of this line (repeatable)")
    parser.add_argument("--list", action="store_true",
                        help="list the mutants and the tests each would run, build nothing")
    parser.add_argument("--timeout", type=float, help="seconds one mutant may take, its build "
                        "included (default: 120 + 3 times its tests' time without a mutant)")
    parser.add_argument("--preset", choices=("native", "win64"),
                        help="build and test every mutant in this preset: win64 puts a file both "
                        "builds compile under Wine too, for a call whose effect is Windows' only")
    parser.add_argument("--tests", help="these ctest names for every mutant, instead of the "
                        "table (comma-separated)")
    parser.add_argument("--scratch", help="the folder of the copies and logs "
                        "(/tmp/kit-mutate-HASH)")
    args = parser.parse_args()
    if args.jobs < 1 or (args.limit is not None and args.limit < 1):
        parser.error("--jobs and --limit take a number above 0")

    if args.preset:
        FORCED_PRESET.append(args.preset)
    repo = git(".", "rev-parse", "--show-toplevel").strip()
    os.chdir(repo)
    args.head = git(repo, "rev-parse", "--verify", args.head + "^{commit}").strip()
    base = git(repo, "rev-parse", "--verify", args.base + "^{commit}").strip()
    began = time.monotonic()
    changed = changed_lines(repo, base, args.head)
    picks = []
    for only in args.only:
        path, _, line = only.partition(":")
        if line and not line.isdigit():
            parser.error("--only takes FILE or FILE:LINE, not %s" % only)
        picks.append((os.path.normpath(path), int(line) if line else None))
    mutants = []
    for path in sorted(changed):
        if picks and not any(path == p for p, _ in picks):
            continue
        text = git(repo, "show", "%s:%s" % (args.head, path))
        for mutant in mutants_of(Source(path, text), changed[path]):
            if picks and not any(path == p and (line is None or mutant.line <= line <=
                                               mutant.last_line) for p, line in picks):
                continue
            mutants.append(mutant)
    for path, line in picks:
        if path not in changed:
            parser.error("%s is not a product source the change touched" % path)
    # Run in the sample's order of picking, so that a run stopped early has still visited every
    # file; numbered and listed in the files' order.
    run_order = sample(mutants, args.limit, args.seed)
    chosen = sorted(run_order, key=lambda x: (x.path, x.line, x.start))
    for number, mutant in enumerate(chosen, 1):
        mutant.ident = "m%d" % number
    if len(chosen) < len(mutants):
        print("a sample of %d of the %d mutants, spread over files and lines (--seed %d)" %
              (len(chosen), len(mutants), args.seed))

    tests_of = {}
    for mutant in chosen:
        preset = preset_of(mutant)
        names = args.tests.split(",") if args.tests else covering_tests(mutant.path, preset)
        tests_of[(mutant.path, preset)] = names
    if args.list:
        for mutant in chosen:
            print("%s %s: %s  | %s  [%s]" % (mutant.ident, mutant.where(), mutant.label,
                                            shown(mutant.original_line), preset_of(mutant)))
        for (path, preset), names in sorted(tests_of.items()):
            print("tests of %s (%s): %s" % (path, preset, ", ".join(names) or "none"))
        return 0
    if not chosen:
        print("no mutant: the change touched no product line that a fault could be put into")
        return 0

    def interrupted(number, _frame):
        raise KeyboardInterrupt("signal %d" % number)

    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, interrupted)
    run = Run(args, repo, run_order, tests_of)
    if not run.take_scratch():
        print("mutate: another run uses %s; wait for it, or give --scratch" % run.root)
        return 3
    print("copies and logs in %s" % run.root, flush=True)
    try:
        if not run.prepare():
            return 3
        run.execute()
    except KeyboardInterrupt:
        run.stop.set()
        for slot in run.slots:
            slot.kill()
            slot.stop_wine(os.path.join(run.logs, "wine-stop.txt"))
        return 130
    order = {id(m): k for k, m in enumerate(chosen)}
    results = sorted(run.results, key=lambda r: order[id(r[0])])
    survivors = [r for r in results if r[1] == "survived"]
    print()
    if survivors:
        print("Survivors (each passed every test that covers its file):")
        for mutant, _, detail in survivors:
            print("  %s: %s  | %s  [%s, %s]" % (mutant.where(), mutant.label,
                                               shown(mutant.original_line), mutant.ident,
                                               preset_of(mutant)))
    else:
        print("No mutant survived.")
    others = [r for r in results if r[1] not in ("survived", "killed", "did not build")]
    if others:
        print("Not tested:")
    for mutant, verdict, detail in others:
        print("  %s: %s  %s: %s" % (mutant.where(), mutant.label, verdict, detail))
    print("took %s; logs in %s" % (seconds(time.monotonic() - began), run.logs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
