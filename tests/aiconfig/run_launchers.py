#!/usr/bin/env python3
"""`aiconfig find --json` over homes laid out as each Linux launcher lays them out.

    python3 run_launchers.py AICONFIG [CASE ...]

HOMES is the table: one row a launcher's way of keeping a game (its files made as that launcher
makes them), with the source and the file `find --json` must name, and the Wine prefix the game
runs in where the launcher says; BROKEN one broken file a source (cut short, zero bytes, a loop
of links), each of which must be warned about by name while the search goes on. Prints PASS or
FAIL per case and "N passed, N failed, N skipped"; exits 1 on any failure.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

PROGRAM = os.path.abspath(sys.argv[1])
PICKED = sys.argv[2:]
GAME = "Game of Test"


def write(path, text, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as f:
        f.write(text)


def game(folder):
    """A game folder: the game's module, in another letter case than the game spells it."""
    write(os.path.join(folder, "vavira.DLL"), "game module\n")
    return folder


def shortcuts(entries):
    """The store's binary list of games added by hand: (app id or None, exe, start dir)."""
    def text(name, value):
        return b"\x01" + name + b"\x00" + value.encode() + b"\x00"
    body = b"\x00shortcuts\x00"
    for number, (app_id, exe, start) in enumerate(entries):
        body += b"\x00" + str(number).encode() + b"\x00"
        if app_id is not None:
            body += b"\x02appid\x00" + struct.pack("<I", app_id)
        body += text(b"AppName", "Test Game") + text(b"Exe", '"%s"' % exe)
        body += text(b"StartDir", '"%s/"' % start)
        body += b"\x00tags\x00\x010\x00favourite\x00\x08"
        body += b"\x08"
    return body + b"\x08\x08"


def registry(entries):
    """A prefix's system.reg with the other store's entries: (key, Windows path)."""
    lines = ["WINE REGISTRY Version 2", ";; All keys relative to \\\\Machine", "", "#arch=win64",
             "", "[Software\\\\Classes\\\\Other] 1700000000", '"path"="C:\\\\not a game"',
             '"Data"=hex:00,01,02,\\', "  03,04", ""]
    for key, path in entries:
        lines += ["[Software\\\\Wow6432Node\\\\GOG.com\\\\Games\\\\%s] 1700000000" % key,
                  "#time=1d9", '"exe"="%s\\\\Game.exe"' % path.replace("\\", "\\\\"),
                  '"path"="%s"' % path.replace("\\", "\\\\"), ""]
    return "\n".join(lines) + "\n"


# Each maker lays out one launcher's way in home h and returns (game folder, file that names it,
# prefix or None). The game folder is what `find` must list, "found" as the row says.
def heroic_gog(h, config=".config/heroic"):
    folder = game(f"{h}/Games/Heroic/{GAME}")
    named = f"{h}/{config}/gog_store/installed.json"
    write(named, json.dumps({"installed": [
        {"platform": "windows", "install_path": folder, "appName": "1400000001",
         "is_dlc": False}, {"platform": "windows", "install_path": "relative/ignored"}]}))
    prefix = f"{h}/Games/Heroic/Prefixes/default/{GAME}"
    os.makedirs(prefix + "/drive_c")
    write(f"{h}/{config}/GamesConfig/1400000001.json", json.dumps({"1400000001": {
        "winePrefix": prefix, "wineVersion": {"bin": "/usr/bin/wine", "type": "wine"}}}))
    return folder, named, prefix


def heroic_gog_flatpak(h):
    return heroic_gog(h, ".var/app/com.heroicgameslauncher.hgl/config/heroic")


def heroic_legendary(h):
    folder = game(f"{h}/Games/Heroic/Store Game")
    named = f"{h}/.config/heroic/legendaryConfig/legendary/installed.json"
    write(named, json.dumps({"AppOne": {"app_name": "AppOne", "install_path": folder,
                                        "platform": "Windows"}}))
    return folder, named, None


def heroic_sideload(h):
    folder = game(f"{h}/Side Games/{GAME}")
    named = f"{h}/.config/heroic/sideload_apps/library.json"
    write(named, json.dumps({"games": [{"runner": "sideload", "app_name": "abc",
                                        "install": {"executable": folder + "/Game.exe"}}]}))
    return folder, named, None


def legendary(h):
    folder = game(f"{h}/Legendary/{GAME}")
    named = f"{h}/.config/legendary/installed.json"
    write(named, json.dumps({"Game": {"install_path": folder}}))
    return folder, named, None


def lutris(h):
    prefix = f"{h}/Games/game-of-test"
    folder = game(f"{prefix}/drive_c/Spiele/{GAME}")
    named = f"{h}/.local/share/lutris/games/game-of-test-1700000000.yml"
    write(named, "game:\n  exe: '%s/Game.exe'\n  prefix: %s  # the prefix\n"
                 "game_slug: game-of-test\nname: Game of Test\nrunner: wine\n"
                 "wine:\n  version: lutris-7.2\n" % (folder, prefix))
    return folder, named, prefix


def lutris_prefix_only(h):
    """A yml naming only the prefix: the game is found in its usual folders of programs."""
    prefix = f"{h}/Games/other"
    folder = game(f"{prefix}/drive_c/Program Files (x86)/{GAME}")
    write(f"{h}/.config/lutris/games/other.yml", "game:\n  prefix: \"%s\"\nrunner: wine\n" % prefix)
    return folder, prefix, prefix


def bottles(h, data=".local/share"):
    bottle = f"{h}/{data}/bottles/bottles/Games"
    write(bottle + "/bottle.yml", "Name: Games\nPath: Games\nRunner: runner-7.0\n")
    folder = game(f"{bottle}/drive_c/Program Files/{GAME}")
    return folder, bottle, bottle


def bottles_flatpak(h):
    return bottles(h, ".var/app/com.usebottles.bottles/data")


def bottles_external(h):
    """A game outside the bottle, added to it as a program of its own: it runs in the bottle."""
    bottle = f"{h}/.local/share/bottles/bottles/Games"
    folder = game(f"{h}/Other Games/{GAME}")
    named = bottle + "/bottle.yml"
    write(named, "External_Programs:\n  0c4f6d2e:\n    executable: Game.exe\n"
                 "    folder: %s\n    name: Game\n    path: %s/Game.exe\n"
                 "Name: Games\nPath: Games\nRunner: runner-7.0\n" % (folder, folder))
    return folder, named, bottle


def wine_registry(h):
    """~/.wine's system.reg naming a folder on drive D:, which only its dosdevices link reaches."""
    prefix = f"{h}/.wine"
    folder = game(f"{h}/disk/Spiele/{GAME}")
    write(f"{prefix}/system.reg", registry([("1400000001", "d:\\SPIELE\\" + GAME)]))
    os.makedirs(f"{prefix}/dosdevices")
    os.symlink("../../disk", f"{prefix}/dosdevices/d:")
    return folder, f"{prefix}/system.reg", prefix


def wine_program_files(h):
    prefix = f"{h}/.wine"
    folder = game(f"{prefix}/drive_c/Program Files (x86)/{GAME}")
    return folder, prefix, prefix


def minigalaxy_default(h):
    folder = game(f"{h}/GOG Games/{GAME}")
    return folder, f"{h}/GOG Games", None


def minigalaxy_config(h):
    folder = game(f"{h}/Spiele/{GAME}")
    named = f"{h}/.config/minigalaxy/config.json"
    write(named, json.dumps({"locale": "", "install_dir": f"{h}/Spiele", "keep_installers": False}))
    return folder, f"{h}/Spiele", None


def steam_shortcut(h):
    root = f"{h}/.local/share/Steam"
    folder = game(f"{h}/Other Games/{GAME}")
    named = f"{root}/userdata/12345678/config/shortcuts.vdf"
    write(named, shortcuts([(3123456789, folder + "/Game.exe", folder)]), "wb")
    return folder, named, None


def steam_snap_hidden(h):
    root = f"{h}/.snap/data/steam/common/.local/share/Steam"
    folder = game(f"{root}/steamapps/common/{GAME}")
    return folder, root, None


def steam_library_case(h):
    """The list names ~/Card/SteamLibrary; the folder is now ~/card/steamlibrary."""
    root = f"{h}/.local/share/Steam"
    write(f"{root}/steamapps/libraryfolders.vdf",
          '"libraryfolders"\n{\n\t"1"\n\t{\n\t\t"path"\t\t"%s/Card/SteamLibrary"\n\t}\n}\n' % h)
    folder = game(f"{h}/card/steamlibrary/steamapps/common/{GAME}")
    return folder, f"{h}/card/steamlibrary", None


HOMES = [  # name, maker, "found"
    ("heroic_gog", heroic_gog, "heroic"),
    ("heroic_gog_flatpak", heroic_gog_flatpak, "heroic"),
    ("heroic_legendary", heroic_legendary, "heroic"),
    ("heroic_sideload", heroic_sideload, "heroic"),
    ("legendary", legendary, "legendary"),
    ("lutris", lutris, "lutris"),
    ("lutris_prefix_only", lutris_prefix_only, "lutris"),
    ("bottles", bottles, "bottles"),
    ("bottles_flatpak", bottles_flatpak, "bottles"),
    ("bottles_external", bottles_external, "bottles"),
    ("wine_registry", wine_registry, "wine"),
    ("wine_program_files", wine_program_files, "wine"),
    ("minigalaxy_default", minigalaxy_default, "minigalaxy"),
    ("minigalaxy_config", minigalaxy_config, "minigalaxy"),
    ("steam_shortcut", steam_shortcut, "steam-shortcut"),
    ("steam_snap_hidden", steam_snap_hidden, "steam"),
    ("steam_library_case", steam_library_case, "steam"),
]

# One broken file a source: name, the file below the home, how it is broken.
TRUNCATED_JSON = '{"installed": [{"install_path": "/home/x/Games/'
BROKEN = [
    ("broken_heroic_json", ".config/heroic/gog_store/installed.json", TRUNCATED_JSON),
    ("broken_heroic_prefixes", ".config/heroic/GamesConfig/1400000001.json", '{"1400000001": {'),
    ("broken_legendary_zeros", ".config/legendary/installed.json", "\0" * 4096),
    ("broken_lutris_loop", ".config/lutris/games/game.yml", "@loop"),
    ("broken_lutris_zeros", ".local/share/lutris/games/game.yml", "game:\n  exe: /x\0\0\0"),
    ("broken_bottle_folder", ".local/share/bottles/bottles/Games/bottle.yml", "@folder"),
    ("broken_wine_registry", ".wine/system.reg", "\0" * 4096),
    ("broken_minigalaxy_json", ".config/minigalaxy/config.json", '{"install_dir": "/home/x/GO'),
    ("broken_steam_shortcuts", ".local/share/Steam/userdata/1/config/shortcuts.vdf", "@cut"),
    ("broken_deep_json", ".config/legendary/installed.json", "[" * 100000),
]


def run_find(home, cwd):
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env["HOME"] = home
    done = subprocess.run([PROGRAM, "find", "--json"], cwd=cwd, env=env, capture_output=True,
                          timeout=60)
    return done.returncode, json.loads(done.stdout.decode()), done.stderr.decode()


def home_case(scratch, name, maker, found):
    h = os.path.join(scratch, name)
    os.makedirs(h)
    folder, named, prefix = maker(h)
    status, document, err = run_find(h, scratch)
    games = [g for g in document["games"] if g["path"] == os.path.realpath(folder)]
    problems = []
    if status != 0:
        problems.append(f"status {status}")
    if len(games) != 1:
        problems.append(f"the game {folder} listed once: {document['games']}")
    else:
        g = games[0]
        if g["found"] != found:
            problems.append(f"found {g['found']!r}, not {found!r}")
        if g["from"] != named:
            problems.append(f"from {g['from']!r}, not {named!r}")
        if g.get("prefix", "") != (prefix or ""):
            problems.append(f"prefix {g.get('prefix')!r}, not {prefix!r}")
    if document["warnings"] or err:
        problems.append(f"no warnings: {document['warnings']} {err!r}")
    return problems


def broken_case(scratch, name, relative, content):
    h = os.path.join(scratch, name)
    path = os.path.join(h, relative)
    os.makedirs(os.path.dirname(path))
    if content == "@loop":
        os.symlink(os.path.basename(path), path)
    elif content == "@folder":
        os.makedirs(path)
    elif content == "@cut":
        write(path, shortcuts([(1, "/x/Game.exe", "/x")])[:40], "wb")
    else:
        write(path, content)
    # A game of the store beside it: the search goes on past the broken file.
    other = game(f"{h}/.local/share/Steam/steamapps/common/{GAME}")
    status, document, err = run_find(h, scratch)
    problems = []
    if status != 0 or [g["path"] for g in document["games"]] != [os.path.realpath(other)]:
        problems.append(f"status {status}, the store's game alone: {document['games']}")
    warnings = [w for w in document["warnings"] if w.startswith(f"aiconfig: {path}: ")]
    if len(warnings) != 1 or not warnings[0].endswith("left out of the search"):
        problems.append(f"one warning naming {path}: {document['warnings']}")
    if err.splitlines() != document["warnings"]:
        problems.append(f"the warnings on standard error too: {err!r}")
    return problems


def too_many_files(scratch):
    """A folder of more launcher files than a row reads: said, naming it; the first ones read."""
    h = os.path.join(scratch, "too_many_files")
    games = f"{h}/.config/lutris/games"
    os.makedirs(games)
    folder = game(f"{h}/Games/{GAME}")
    for number in range(1001):
        write(f"{games}/{number:04}.yml", "game:\n  working_dir: %s\n" % folder)
    status, document, _ = run_find(h, scratch)
    problems = []
    if status != 0 or [g["path"] for g in document["games"]] != [os.path.realpath(folder)]:
        problems.append(f"status {status}, the game once: {document['games']}")
    if not any(w.startswith(f"aiconfig: {games}/*.yml: more than 1000 names") for w in
               document["warnings"]):
        problems.append(f"a warning naming the folder: {document['warnings']}")
    return problems


def prefix_gone(scratch):
    """A launcher names a prefix that is gone: where the search looked says so."""
    h = os.path.join(scratch, "prefix_gone")
    prefix = f"{h}/Games/moved away"
    write(f"{h}/.config/lutris/games/gone.yml", "game:\n  prefix: %s\nrunner: wine\n" % prefix)
    status, document, _ = run_find(h, scratch)
    looked = document["looked"]
    if status != 2 or not any(prefix in l and l.endswith(" (not there)") for l in looked):
        return [f"status {status}, the prefix {prefix} (not there): {document['looked']}"]
    return []


def xdg_folders(scratch):
    """XDG_CONFIG_HOME and XDG_DATA_HOME set to folders of their own: the launchers' files are
    read there; a relative one is no folder and leaves the usual one in use."""
    h = os.path.join(scratch, "xdg_folders")
    config, data = f"{h}/my config", f"{h}/my data"
    found = [game(f"{h}/Legendary/{GAME}"), game(f"{h}/Lutris/{GAME}")]
    write(f"{config}/legendary/installed.json", json.dumps({"Game": {"install_path": found[0]}}))
    write(f"{data}/lutris/games/game.yml", "game:\n  working_dir: %s\n" % found[1])
    problems = []
    for xdg in ({"XDG_CONFIG_HOME": config, "XDG_DATA_HOME": data},
                {"XDG_CONFIG_HOME": "my config", "XDG_DATA_HOME": "my data"}):
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=h, **xdg)
        done = subprocess.run([PROGRAM, "find", "--json"], cwd=h, env=env, capture_output=True,
                              timeout=60)
        paths = sorted(g["path"] for g in json.loads(done.stdout.decode())["games"])
        want = sorted(os.path.realpath(f) for f in found) if xdg["XDG_DATA_HOME"] == data else []
        if done.returncode != (0 if want else 2) or paths != want:
            problems.append(f"{xdg}: status {done.returncode}, {paths}, not {want}")
    return problems


def no_home(scratch):
    """HOME unset or empty: no launcher's file is looked for, least of all below the current
    folder, which holds one here."""
    cwd = os.path.join(scratch, "no_home")
    folder = game(f"{cwd}/Legendary/{GAME}")
    write(f"{cwd}/.config/legendary/installed.json", json.dumps({"Game": {"install_path": folder}}))
    problems = []
    for home in (None, ""):
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k != "HOME"}
        if home is not None:
            env["HOME"] = home
        done = subprocess.run([PROGRAM, "find", "--json"], cwd=cwd, env=env, capture_output=True,
                              timeout=60)
        if done.returncode != 2 or done.stderr:
            problems.append(f"HOME {home!r}: status {done.returncode}, {done.stderr.decode()!r}")
            continue
        games = json.loads(done.stdout.decode())["games"]
        if games:
            problems.append(f"HOME {home!r}: no game found, not {games}")
    return problems


def main():
    cases = [(n, lambda s, n=n, m=m, f=f: home_case(s, n, m, f)) for n, m, f in HOMES]
    cases += [(n, lambda s, n=n, r=r, c=c: broken_case(s, n, r, c)) for n, r, c in BROKEN]
    cases.append(("too_many_files", too_many_files))
    cases.append(("no_home", no_home))
    cases.append(("xdg_folders", xdg_folders))
    cases.append(("prefix_gone", prefix_gone))
    if PICKED:
        cases = [c for c in cases if c[0] in PICKED]
        if not cases:
            print("no case is named " + " ".join(PICKED))
            return 1
    passed = failed = 0
    scratch = tempfile.mkdtemp()
    try:
        scratch = os.path.realpath(scratch)
        for name, case in cases:
            try:
                problems = case(scratch)
            except Exception as error:  # a case that cannot run is a failed case
                problems = [f"{type(error).__name__}: {error}"]
            if problems:
                failed += 1
                print(f"FAIL {name}")
                for problem in problems:
                    print(f"    {problem}")
            else:
                passed += 1
                print(f"PASS {name}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{passed} passed, {failed} failed, 0 skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
