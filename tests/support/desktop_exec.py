#!/usr/bin/env python3
"""The command a desktop launcher (.desktop file) starts, read as a desktop environment reads it:

    python3 desktop_exec.py FILE      prints its words, one a line (a word holding a line feed is
                                      refused)

The Exec value of the [Desktop Entry] group is a string (\\s \\n \\t \\r \\\\ undone first), then
split into words at spaces, a word in double quotes keeping its spaces, where \\" \\` \\$ \\\\
stand for the character; then the field codes: %k the launcher's own path, %% a percent sign,
the file and URL codes (%f %F %u %U) nothing, any other code refused.
"""
import os
import sys


def exec_words(path):
    """The words the launcher at path starts; ValueError when it cannot be read so."""
    group = None
    value = None
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("["):
                group = line.strip()
            elif group == "[Desktop Entry]" and line.startswith("Exec="):
                value = line[len("Exec="):]
    if value is None:
        raise ValueError("no Exec key in [Desktop Entry]")
    string = ""
    i = 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            string += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(
                value[i + 1], "\\" + value[i + 1])
            i += 2
        else:
            string += value[i]
            i += 1
    words = []
    word = None
    quoted = False
    i = 0
    while i < len(string):
        c = string[i]
        if quoted:
            if c == "\\" and i + 1 < len(string) and string[i + 1] in '"`$\\':
                word += string[i + 1]
                i += 2
                continue
            if c == '"':
                quoted = False
            else:
                word += c
        elif c == " ":
            if word is not None:
                words.append(word)
            word = None
        elif c == '"':
            quoted = True
            word = word or ""
        else:
            word = (word or "") + c
        i += 1
    if quoted:
        raise ValueError("a quote of Exec is not closed")
    if word is not None:
        words.append(word)
    result = []
    for word in words:
        if word in ("%f", "%F", "%u", "%U"):
            continue
        out = ""
        i = 0
        while i < len(word):
            if word[i] == "%":
                code = word[i + 1:i + 2]
                if code == "%":
                    out += "%"
                elif code == "k":
                    out += os.path.abspath(path)
                else:
                    raise ValueError("field code %%%s is not one this reader knows" % code)
                i += 2
            else:
                out += word[i]
                i += 1
        result.append(out)
    return result


if __name__ == "__main__":
    for w in exec_words(sys.argv[1]):
        if "\n" in w:
            sys.exit("a word holds a line feed")
        print(w)
