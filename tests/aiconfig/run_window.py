#!/usr/bin/env python3
"""`aiconfig window` and the menu's window choice over made-up homes, with stand-ins.

    python3 run_window.py AICONFIG [CASE ...]

Each stand-in (a `wine` on PATH, a launcher's own Wine, a Proton's `proton`, the Steam Linux
Runtime's entry point) is a shell script that writes the words it was started with, the
environment the editor's start depends on and its folder to a record of its own. A case makes a
home laid out as the game's launcher lays it out, starts the window, and requires the record of
the stand-in that runs the game; the command the kit shows must record the same when run as
shown. Without any Wine, the advice printed must run as printed. Prints PASS or FAIL per case
and "N passed, N failed, N skipped"; exits 1 on any failure.
"""
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAM = os.path.abspath(sys.argv[1])
PICKED = sys.argv[2:]
GAME = "Game of Test"
APP_ID = "2000"
EDITOR = "aiconfig_editor.exe"  # the kit's file table's name, as the archive holds it
SHOWN = ("WINEPREFIX", "STEAM_COMPAT_DATA_PATH", "STEAM_COMPAT_CLIENT_INSTALL_PATH", "SteamAppId")


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


def stand_in(path, record):
    """A program that records its words, environment and folder."""
    lines = ["#!/bin/sh", "{", "  for word in \"$@\"; do printf 'arg %s\\n' \"$word\"; done"]
    for name in SHOWN:
        lines.append(f"  printf '{name}=%s\\n' \"${{{name}-unset}}\"")
    # A name twice in the environment: the one a program's getenv finds is the first.
    lines += ["  printf 'twice=%s\\n' \"$(/usr/bin/tr '\\0' '\\n' </proc/$$/environ |"
              " /usr/bin/cut -d= -f1 | /usr/bin/sort | /usr/bin/uniq -d)\""]
    lines += ["  printf 'folder=%s\\n' \"$PWD\"", "  echo end", "} >\"%s\"" % record]
    # What Wine prints as it runs, which must not reach the kit's terminal.
    lines += ["echo 'stand-in output'", "echo 'stand-in error' >&2"]
    write(path, "\n".join(lines) + "\n", 0o755)


def game_folder(folder):
    write(f"{folder}/VAVIra.dll", "game module\n")
    write(f"{folder}/{EDITOR}", "MZ editor\n")
    return folder


class Home:
    def __init__(self, scratch, name):
        self.h = f"{scratch}/{name}"
        self.records = f"{scratch}/{name}-records"
        os.makedirs(self.records)
        self.bin = f"{self.h}/bin"
        self.path = "/nonexistent"  # no wine unless a case puts one there

    def wine_on_path(self):
        stand_in(f"{self.bin}/wine", f"{self.records}/path-wine")
        self.path = self.bin

    def steam_game(self, proton=True, prefix=True):
        root = f"{self.h}/.local/share/Steam"
        folder = game_folder(f"{root}/steamapps/common/{GAME}")
        write(f"{root}/steamapps/appmanifest_10.acf",
              '"AppState"\n{\n\t"appid"\t"10"\n\t"installdir"\t"Other Game"\n}\n')
        write(f"{root}/steamapps/appmanifest_{APP_ID}.acf",
              '"AppState"\n{\n\t"appid"\t"%s"\n\t"installdir"\t"game of test"\n}\n' % APP_ID)
        compat = f"{root}/steamapps/compatdata/{APP_ID}"
        if prefix:
            os.makedirs(f"{compat}/pfx/drive_c")
        if proton:
            tool = f"{root}/steamapps/common/Proton 8.0"
            stand_in(f"{tool}/proton", f"{self.records}/proton")
            write(f"{compat}/config_info", f"8.0-5\n{tool}/files/share/fonts/\n{tool}/files/\n")
        return folder, root, compat

    def run(self, *words, stdin="", cwd=None, **settings):
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=self.h, PATH=self.path, **settings)
        return subprocess.run([PROGRAM, *words], cwd=cwd or self.h, env=env, input=stdin,
                              capture_output=True, text=True, timeout=60)

    def shell(self, line, cwd):
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=self.h, PATH=self.path)
        return subprocess.run(["/bin/sh", "-c", line], cwd=cwd, env=env, capture_output=True,
                              text=True, timeout=60)

    def record(self, name, seconds=10):
        """The stand-in's record once it is whole; None when it did not run within seconds."""
        path = f"{self.records}/{name}"
        for _ in range(int(seconds / 0.05)):
            if os.path.exists(path):
                with open(path) as f:
                    text = f.read()
                if text.endswith("end\n"):
                    os.remove(path)
                    return text.splitlines()[:-1]
            time.sleep(0.05)
        return None


def expected(words, folder, **env):
    lines = [f"arg {w}" for w in words]
    lines += [f"{n}={env.get(n, 'unset')}" for n in SHOWN]
    return lines + ["twice=", f"folder={folder}"]


def shown_command(out):
    """The command the kit says it ran: the line after the one ending in ':'."""
    lines = out.splitlines()
    for i, line in enumerate(lines):
        if "the AI Control window is opening" in line and i + 1 < len(lines):
            return lines[i + 1].strip()
    return None


def started(home, done, record, want, problems, cwd):
    """The window started as want says, and the command it showed starts it the same."""
    if done.returncode != 0:
        problems.append(f"status {done.returncode}: {done.stdout} {done.stderr}")
        return
    got = home.record(record)
    if "stand-in" in done.stdout + done.stderr:
        problems.append(f"the started program's output in the kit's: {done.stdout + done.stderr!r}")
    if got != want:
        problems.append(f"{record} recorded {got}, not {want}; output {done.stdout!r}")
    line = shown_command(done.stdout)
    if line is None:
        problems.append(f"no command shown: {done.stdout!r}")
        return
    home.shell(line, cwd)
    again = home.record(record)
    if again != want[:-1] + [f"folder={cwd}"]:
        problems.append(f"the shown command {line!r} recorded {again}")


def steam_proton(home):
    home.wine_on_path()  # the game's Proton comes first all the same
    folder, root, compat = home.steam_game()
    done = home.run("window", folder)
    problems = []
    started(home, done, "proton",
            expected(["run", f"{folder}/{EDITOR}"], folder, STEAM_COMPAT_DATA_PATH=compat,
                     STEAM_COMPAT_CLIENT_INSTALL_PATH=root, SteamAppId=APP_ID), problems, home.h)
    # Started together with the Proton it would have written its record by now.
    if home.record("path-wine", 0.5) is not None:
        problems.append("wine on PATH was started too")
    return problems


def steam_proton_menu(home):
    folder, root, compat = home.steam_game()
    done = home.run("menu", stdin="1\n2\n\n")
    problems = []
    if "  2  open the AI Control window\n" not in done.stdout:
        problems.append(f"the window is choice 2: {done.stdout!r}")
    started(home, done, "proton",
            expected(["run", f"{folder}/{EDITOR}"], folder, STEAM_COMPAT_DATA_PATH=compat,
                     STEAM_COMPAT_CLIENT_INSTALL_PATH=root, SteamAppId=APP_ID), problems, home.h)
    return problems


def from_the_game_folder(home):
    """Started in the game folder, the folder left out: still the game's own launcher's way (for
    a Lutris game that names no Wine build of its own, the wine on PATH in its prefix)."""
    problems = []
    folder, root, compat = home.steam_game()
    started(home, home.run("window", cwd=folder), "proton",
            expected(["run", f"{folder}/{EDITOR}"], folder, STEAM_COMPAT_DATA_PATH=compat,
                     STEAM_COMPAT_CLIENT_INSTALL_PATH=root, SteamAppId=APP_ID), problems, folder)
    home.wine_on_path()
    prefix = f"{home.h}/Games/lutris-game"
    other = game_folder(f"{prefix}/drive_c/GOG Games/{GAME}")
    write(f"{home.h}/.config/lutris/games/lutris-game.yml", f"game:\n  prefix: {prefix}\n")
    started(home, home.run("window", cwd=other), "path-wine",
            expected([f"{other}/{EDITOR}"], other, WINEPREFIX=prefix), problems, other)
    return problems


def steam_runtime(home):
    """A Proton that asks for the Steam Linux Runtime starts inside it, as Steam starts it."""
    folder, root, compat = home.steam_game()
    tool = f"{root}/steamapps/common/Proton 8.0"
    write(f"{tool}/toolmanifest.vdf", '"manifest"\n{\n\t"commandline"\t"/proton %verb%"\n'
          '\t"require_tool_appid"\t"1628350"\n}\n')
    entry = f"{root}/steamapps/common/SteamLinuxRuntime_sniper/_v2-entry-point"
    stand_in(entry, f"{home.records}/runtime")
    done = home.run("window", folder)
    problems = []
    started(home, done, "runtime",
            expected(["--verb=waitforexitandrun", "--", f"{tool}/proton", "waitforexitandrun",
                      f"{folder}/{EDITOR}"], folder, STEAM_COMPAT_DATA_PATH=compat,
                     STEAM_COMPAT_CLIENT_INSTALL_PATH=root, SteamAppId=APP_ID), problems, home.h)
    return problems


def steam_tool_mapping(home):
    """No config_info: the tool Steam maps the game to, from compatibilitytools.d."""
    folder, root, compat = home.steam_game(proton=False)
    tool = f"{root}/compatibilitytools.d/Custom-Proton9"
    stand_in(f"{tool}/proton", f"{home.records}/custom")
    write(f"{root}/config/config.vdf",
          '"InstallConfigStore"\n{\n"Software"\n{\n"Valve"\n{\n"Steam"\n{\n"CompatToolMapping"\n'
          '{\n"%s"\n{\n"name"\t"Custom-Proton9"\n"config"\t""\n"priority"\t"250"\n}\n}\n}\n}\n}\n'
          '}\n' % APP_ID)
    done = home.run("window", folder)
    problems = []
    started(home, done, "custom",
            expected(["run", f"{folder}/{EDITOR}"], folder, STEAM_COMPAT_DATA_PATH=compat,
                     STEAM_COMPAT_CLIENT_INSTALL_PATH=root, SteamAppId=APP_ID), problems, home.h)
    return problems


def steam_mapping_without_name(home):
    """Steam's mapping of the game names no tool (a damaged config.vdf): no Proton, said."""
    folder, root, compat = home.steam_game(proton=False)
    write(f"{root}/config/config.vdf",
          '"InstallConfigStore"\n{\n"Software"\n{\n"Valve"\n{\n"Steam"\n{\n"CompatToolMapping"\n'
          '{\n"%s"\n{\n"config"\t""\n"priority"\t"250"\n}\n}\n}\n}\n}\n}\n' % APP_ID)
    done = home.run("window", folder)
    if done.returncode != 2 or "the Proton that runs the game was not found" not in done.stderr:
        return [f"status {done.returncode}, no Proton said: {done.stdout!r} {done.stderr!r}"]
    return []


def steam_config_info_unfinished(home):
    """The game's config_info ends without a line feed and names no Proton that is there."""
    folder, root, compat = home.steam_game(proton=False)
    write(f"{compat}/config_info", "8.0-5\n/nowhere/Proton 8.0/files/share/fonts/")
    done = home.run("window", folder)
    if done.returncode != 2 or "the Proton that runs the game was not found" not in done.stderr:
        return [f"status {done.returncode}, no Proton said: {done.stdout!r} {done.stderr!r}"]
    return []


def heroic_own_wine(home):
    """Heroic's game: its prefix, with the Wine Heroic names (not the one on PATH)."""
    home.wine_on_path()
    folder = game_folder(f"{home.h}/Games/Heroic/{GAME}")
    write(f"{home.h}/.config/heroic/gog_store/installed.json",
          json.dumps({"installed": [{"install_path": folder, "appName": "77"}]}))
    prefix = f"{home.h}/Games/Heroic/Prefixes/default/{GAME}"
    os.makedirs(prefix)
    wine = f"{home.h}/.config/heroic/tools/wine/Wine-Custom/bin/wine"
    stand_in(wine, f"{home.records}/heroic-wine")
    write(f"{home.h}/.config/heroic/GamesConfig/77.json", json.dumps(
        {"77": {"winePrefix": prefix, "wineVersion": {"bin": wine, "type": "wine"}}}))
    # The player's own shell names another prefix: the game's is the one the window gets.
    done = home.run("window", WINEPREFIX=f"{home.h}/.wine")  # the one game found
    problems = []
    started(home, done, "heroic-wine", expected([f"{folder}/{EDITOR}"], folder, WINEPREFIX=prefix),
            problems, home.h)
    return problems


def heroic_proton(home):
    """Heroic's game set to a Proton: that Proton, with the data folder Heroic names (its pfx the
    prefix), not the wine on PATH."""
    home.wine_on_path()
    folder = game_folder(f"{home.h}/Games/Heroic/{GAME}")
    write(f"{home.h}/.config/heroic/gog_store/installed.json",
          json.dumps({"installed": [{"install_path": folder, "appName": "78"}]}))
    data = f"{home.h}/Games/Heroic/Prefixes/default/{GAME}"
    os.makedirs(f"{data}/pfx/drive_c")
    tool = f"{home.h}/.config/heroic/tools/proton/Proton-Custom"
    stand_in(f"{tool}/proton", f"{home.records}/heroic-proton")
    write(f"{home.h}/.config/heroic/GamesConfig/78.json", json.dumps(
        {"78": {"winePrefix": data, "wineVersion": {"bin": f"{tool}/proton", "type": "proton"}}}))
    done = home.run("window")  # the one game found
    problems = []
    started(home, done, "heroic-proton",
            expected(["run", f"{folder}/{EDITOR}"], folder, STEAM_COMPAT_DATA_PATH=data),
            problems, home.h)
    if home.record("path-wine", 0.5) is not None:
        problems.append("wine on PATH was started too")
    return problems


def heroic_wine_not_a_program(home):
    """The Wine Heroic names is a file that may not be run: the reason the system gave, said."""
    folder = game_folder(f"{home.h}/Games/Heroic/{GAME}")
    write(f"{home.h}/.config/heroic/gog_store/installed.json",
          json.dumps({"installed": [{"install_path": folder, "appName": "79"}]}))
    prefix = f"{home.h}/Games/Heroic/Prefixes/default/{GAME}"
    os.makedirs(prefix)
    wine = f"{home.h}/.config/heroic/tools/wine/Wine-Broken/bin/wine"
    stand_in(wine, f"{home.records}/broken-wine")
    os.chmod(wine, 0o644)
    write(f"{home.h}/.config/heroic/GamesConfig/79.json", json.dumps(
        {"79": {"winePrefix": prefix, "wineVersion": {"bin": wine, "type": "wine"}}}))
    done = home.run("window")
    problems = []
    if f"game folder: {folder}" not in done.stdout:
        problems.append(f"the game folder taken said: {done.stdout!r}")
    if done.returncode == 0 or f"cannot start {wine}: Permission denied" not in done.stderr:
        problems.append(f"status {done.returncode}, the reason said: {done.stderr!r}")
    return problems


def lutris_prefix(home):
    """Lutris's game in its prefix, with Lutris's own Wine build the game names."""
    home.wine_on_path()
    prefix = f"{home.h}/Games/game-of-test"
    folder = game_folder(f"{prefix}/drive_c/GOG Games/{GAME}")
    write(f"{home.h}/.config/lutris/games/game-of-test.yml",
          f"game:\n  exe: {folder}/Game.exe\n  prefix: {prefix}\nrunner: wine\n"
          "wine:\n  version: lutris-7.2\n")
    stand_in(f"{home.h}/.local/share/lutris/runners/wine/lutris-7.2/bin/wine",
             f"{home.records}/lutris-wine")
    done = home.run("window", folder)
    problems = []
    started(home, done, "lutris-wine", expected([f"{folder}/{EDITOR}"], folder, WINEPREFIX=prefix),
            problems, home.h)
    return problems


def bottle_runner(home):
    """A game in a bottle: the bottle is the prefix, its runner the Wine."""
    home.wine_on_path()
    bottles = f"{home.h}/.var/app/com.usebottles.bottles/data/bottles"
    bottle = f"{bottles}/bottles/Games"
    write(f"{bottle}/bottle.yml", "Name: Games\nPath: Games\nRunner: runner-8.0\n")
    folder = game_folder(f"{bottle}/drive_c/Program Files/{GAME}")
    stand_in(f"{bottles}/runners/runner-8.0/bin/wine", f"{home.records}/bottle-wine")
    problems = []
    started(home, home.run("window", folder), "bottle-wine",
            expected([f"{folder}/{EDITOR}"], folder, WINEPREFIX=bottle), problems, home.h)
    return problems


def plain_folder(home):
    home.wine_on_path()
    folder = game_folder(f"{home.h}/elsewhere/{GAME}")
    done = home.run("window", folder)
    problems = []
    started(home, done, "path-wine", expected([f"{folder}/{EDITOR}"], folder), problems, home.h)
    return problems


def advice_runs(home, done, problems, *also):
    """Without any Wine: status 2, what to install, and a command that runs as printed."""
    if done.returncode != 2:
        problems.append(f"status {done.returncode}")
    for words in ("sudo apt install wine wine32:i386", *also):
        if words not in done.stderr:
            problems.append(f"says {words!r}: {done.stderr!r}")
    then = done.stderr.rsplit("then:\n", 1)[-1].strip()
    home.wine_on_path()  # installed, as advised
    ran = home.shell(then, home.h)
    if ran.returncode != 0 or home.record("path-wine") is None:
        problems.append(f"the advised {then!r} started the window: {ran.stdout} {ran.stderr}")


def no_wine(home):
    folder = game_folder(f"{home.h}/elsewhere/{GAME}")
    os.symlink(PROGRAM, f"{home.h}/aiconfig")
    done = subprocess.run(["./aiconfig", "window", folder], cwd=home.h, capture_output=True,
                          text=True, env={"HOME": home.h, "PATH": home.path}, timeout=60)
    problems = []
    advice_runs(home, done, problems)
    return problems


def steam_without_prefix(home):
    folder, _, compat = home.steam_game(proton=True, prefix=False)
    os.symlink(PROGRAM, f"{home.h}/aiconfig")
    done = subprocess.run(["./aiconfig", "window", folder], cwd=home.h, capture_output=True,
                          text=True, env={"HOME": home.h, "PATH": home.path}, timeout=60)
    problems = []
    advice_runs(home, done, problems, "start the game once from Steam", f"{compat}/pfx")
    if home.record("proton", 0.5) is not None:
        problems.append("Proton was started without the game's prefix")
    return problems


def no_editor(home):
    home.wine_on_path()
    folder = f"{home.h}/elsewhere/{GAME}"
    write(f"{folder}/VAVIra.dll", "game module\n")
    done = home.run("window", folder)
    problems = []
    if done.returncode != 2 or f"{folder}/{EDITOR}" not in done.stderr:
        problems.append(f"status {done.returncode}, names the editor: {done.stderr!r}")
    if "install" not in done.stderr or home.record("path-wine", 0.5) is not None:
        problems.append(f"advises the install, starts nothing: {done.stderr!r}")
    return problems


CASES = [steam_proton, steam_proton_menu, from_the_game_folder, steam_runtime, steam_tool_mapping,
         steam_mapping_without_name, steam_config_info_unfinished, heroic_own_wine, heroic_proton,
         heroic_wine_not_a_program, lutris_prefix, bottle_runner, plain_folder, no_wine, steam_without_prefix, no_editor]


def main():
    cases = [c for c in CASES if not PICKED or c.__name__ in PICKED]
    if not cases:
        print("no case is named " + " ".join(PICKED))
        return 1
    passed = failed = 0
    scratch = os.path.realpath(tempfile.mkdtemp())
    try:
        for case in cases:
            try:
                problems = case(Home(scratch, case.__name__))
            except Exception as error:  # a case that cannot run is a failed case
                problems = [f"{type(error).__name__}: {error}"]
            print(("FAIL " if problems else "PASS ") + case.__name__)
            for problem in problems:
                print(f"    {problem}")
            failed += bool(problems)
            passed += not problems
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{passed} passed, {failed} failed, 0 skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
