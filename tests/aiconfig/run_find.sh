#!/bin/bash
# `aiconfig find`, a left-out game folder and `aiconfig menu`, over a made-up machine:
#   bash run_find.sh AICONFIG [LAUNCHER ...]
# Natively the store's roots are folders of a made-up home folder (HOME, XDG_DATA_HOME): the
# native root with a second library named in its libraryfolders.vdf, the Flatpak root with the
# list's old form, the Snap root with a broken list, a library that is gone, folders with spaces,
# quotes and names outside ASCII; and homes of their own for what the search must say it left out
# (folders it cannot read, the bounds of the library lists), 255 libraries linked to one folder,
# and names holding control characters or bytes that are not UTF-8. As a Windows program
# (LAUNCHER given) the roots are registry values set with "reg add" in a Wine prefix of the test's
# own, kept in the build folder, then values of other types, too long or to expand, and more GOG
# entries than the search takes.
# Prints PASS or FAIL per case and "N passed, N failed, N skipped"; exits 1 on any failure.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
make_pe=$repo/tests/support/make_versioned_pe.py
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
wine=("$@")
# The cases run in their own folders: a launcher named by a relative path is made absolute.
for i in "${!wine[@]}"; do
  case "${wine[$i]}" in /*) ;; *) [ -f "${wine[$i]}" ] && wine[i]=$(pwd)/${wine[$i]} ;; esac
done
windows=0
[ ${#wine[@]} -gt 0 ] && windows=1
scratch=$(mktemp -d)
scratch=$(cd "$scratch" && pwd -P)
chmod 755 "$scratch"
prefix_started=0
cleanup() {
  [ "$prefix_started" = 1 ] && sh "$repo/scripts/winrun.sh" --stop >/dev/null 2>&1
  chmod -R u+w "$scratch" 2>/dev/null
  rm -rf -- "$scratch"
}
trap cleanup EXIT

# shellcheck source=../support/case_runner.sh
. "$here/../support/case_runner.sh"
case_output() { # what a failed case saw
  local f
  for f in out err; do [ -f "$scratch/$f" ] && sed "s/^/      $f| /" "$scratch/$f"; done
}

# run [PROGRAM] ARGS...: the program in the current folder, standard output in out, standard
# error in err (carriage returns dropped), standard input from stdin_text; status in $status.
stdin_text=""
run_with() {
  local with=$1
  shift
  printf '%s' "$stdin_text" | "${wine[@]}" "$with" "$@" >"$scratch/out.raw" 2>"$scratch/err.raw"
  status=$?
  tr -d '\r' <"$scratch/out.raw" >"$scratch/out"
  tr -d '\r' <"$scratch/err.raw" >"$scratch/err"
}
run() { run_with "$program" "$@"; }
status_is() { [ "$status" = "$1" ] || { echo "    status $status"; return 1; }; }
out_is() { printf '%s\n' "$1" | cmp -s - "$scratch/out"; }
first_line_is() { [ "$(head -n 1 "$scratch/out")" = "$1" ]; }
says() { grep -qF -- "$2" "$scratch/$1"; }
lacks() { ! says "$@"; }
go() { cd "$1" || { echo "    cannot enter $1"; case_failed=1; return 1; }; }
lines() { grep -c '' "$scratch/$1"; }

game() { # game FOLDER [DLL NAME]: a game folder holding the game's module and settings
  mkdir -p "$1/Core"
  printf 'game module\n' >"$1/${2:-VAVIra.dll}"
  cp "$here/files/game/Core/AIConfig.ai" "$here/files/game/Core/AIDefaultConfig.ai" "$1/Core/"
}
fill() { # fill TEMPLATE OUT: a list file from the fixtures, @HOME@ being the made-up home
  mkdir -p "$(dirname "$2")"
  sed "s|@HOME@|$H|g" "$here/find/$1" >"$2"
}
make_kit() { # make_kit DIR: the kit as the archive lays it out, with this aiconfig in it
  mkdir -p "$1/Core"
  python3 "$make_pe" "$1/aiconfig_editor.exe" "$own_version" --filler "editor"
  python3 "$make_pe" "$1/Ostrel_Dll.dll" none --filler "proxy"
  python3 "$make_pe" "$1/aiconfig.exe" "$own_version" --name aiconfig.exe --filler "console"
  cp "$here/files/game/Core/AIConfig.ai" "$here/files/game/Core/AIDefaultConfig.ai" "$1/Core/"
  cp "$program" "$1/"
}
cd "$scratch" || exit 2
mkdir elsewhere
stdin_text=""
run --version
own_version=$(sed -n 's/^aiconfig //p' "$scratch/out")

if [ "$windows" = 0 ]; then
  # The made-up home: ~/.steam/steam is a link to the native root, as the store makes it.
  H=$scratch/home
  root=$H/.local/share/Steam
  game "$root/steamapps/common/Game One"
  mkdir -p "$root/steamapps/common/No Game" "$root/steamapps/common/Dll Folder/VAVIra.dll"
  mkdir -p "$root/steamapps/common/Pipe Game"
  mkfifo "$root/steamapps/common/Pipe Game/VAVIra.dll"
  fill current.vdf "$root/steamapps/libraryfolders.vdf"
  mkdir -p "$H/.steam"
  ln -s ../.local/share/Steam "$H/.steam/steam"
  game "$H/Диск D/Steam Library/steamapps/common/Игра Two" vavira.DLL
  flatpak=$H/.var/app/com.valvesoftware.Steam/.local/share/Steam
  fill old.vdf "$flatpak/steamapps/libraryfolders.vdf"
  game "$H/old library/steamapps/common/Bob's Game"
  snap=$H/snap/steam/common/.local/share/Steam
  fill broken.vdf "$snap/steamapps/libraryfolders.vdf"
  game "$snap/steamapps/common/Game Four"
  all_games="$root/steamapps/common/Game One
$H/Диск D/Steam Library/steamapps/common/Игра Two
$H/old library/steamapps/common/Bob's Game
$snap/steamapps/common/Game Four"
  export HOME=$H
  unset XDG_DATA_HOME

  find_libraries() {
    go "$scratch/elsewhere" && run find
    check "status 0" status_is 0
    check "the four games, each once, in the order of the search" out_is "$all_games"
    check "one warning, for the broken list" [ "$(lines err)" = 1 ]
    check "the warning names the file and its line" says err \
      "aiconfig: $snap/steamapps/libraryfolders.vdf: line 5: a quoted text is not closed"
  }
  find_json() {
    go "$scratch/elsewhere" && run find --json
    check "status 0" status_is 0
    check "the document" python3 - "$scratch/out" "$H" <<'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
h = sys.argv[2]
assert d["format"] == 1, d
assert [g["found"] for g in d["games"]] == ["steam"] * 4, d["games"]
assert d["games"][1]["from"] == h + "/Диск D/Steam Library", d["games"][1]
assert d["games"][2]["from"] == h + "/old library", d["games"][2]
assert len(d["warnings"]) == 1 and "snap" in d["warnings"][0], d["warnings"]
assert any(l.endswith("/gone library (not there)") for l in d["looked"]), d["looked"]
assert any("~/.steam/root" in l and l.endswith("(not there)") for l in d["looked"]), d["looked"]
assert "Steam root ~/.steam/steam: " + h + "/.local/share/Steam" in d["looked"], d["looked"]
PY
  }
  find_xdg_data_home() {
    # Made in an order that is neither their names' nor its reverse: the list comes sorted all
    # the same, whatever order the file system keeps.
    local name common=$scratch/xdg/Steam/steamapps/common
    for name in "Xdg C" "Xdg E" "Xdg A" "Xdg D" "Xdg B"; do game "$common/$name"; done
    go "$scratch/elsewhere" && XDG_DATA_HOME=$scratch/xdg run find
    check "the games of \$XDG_DATA_HOME/Steam, in the order of their names" \
      [ "$(grep -F "$common/" "$scratch/out")" = "$(printf '%s\n' "$common/Xdg "{A,B,C,D,E})" ]
    check "nine games" [ "$(lines out)" = 9 ]
  }
  find_none() {
    mkdir -p "$scratch/empty-home"
    go "$scratch/elsewhere" && HOME=$scratch/empty-home run find
    check "status 2" status_is 2
    check "nothing on standard output" [ ! -s "$scratch/out" ]
    check "says so" says err "aiconfig: no game folder found (a game folder holds VAVIra.dll)"
    check "where it looked" says err "Steam root ~/.local/share/Steam: $scratch/empty-home/.local/share/Steam (not there)"
    go "$scratch/elsewhere" && HOME=$scratch/empty-home run find --json
    check "status 2 under --json" status_is 2
    check "an empty list" python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["games"] == [] and d["looked"]' "$scratch/out"
  }
  find_current_folder_first() {
    # Up to three folders above the current one are looked at: from four below, the game is
    # found in its library only.
    local below
    mkdir -p "$root/steamapps/common/Game One/Core/a/b/c"
    for below in Core Core/a/b Core/a/b/c; do
      go "$root/steamapps/common/Game One/$below" && run find --json
      check "from $below: the game folder found above it, first, once, or from its library" \
        python3 - "$scratch/out" "$root" "$below" <<'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
games = [(g["path"], g["found"], g["from"]) for g in d["games"]]
assert games[0][0] == sys.argv[2] + "/steamapps/common/Game One", games
if sys.argv[3].count("/") < 3:
    assert games[0][1:] == ("current-folder", "a folder above the current folder"), games
else:
    assert games[0][1] == "steam", games
assert len(games) == 4, games
PY
    done
  }
  # Each game folder as a command to paste: the program as the player started it, every word
  # they typed, the folder quoted. Pasted as printed, it changes that game's settings.
  several_left_out() {
    local bob="$H/old library/steamapps/common/Bob's Game" line
    go "$scratch/elsewhere" && ln -sf "$program" aiconfig && run_with ./aiconfig set hard attack-delay=6
    check "status 2" status_is 2
    check "says how many" says err "set: no game folder given, and 4 found"
    line=$(grep -F "Bob" "$scratch/err" | sed 's/^ *//')
    check "a command for each" [ "$(grep -c '^  \./aiconfig set ' "$scratch/err")" = 4 ]
    check "as typed, every word kept, the folder quoted" [ "$line" = \
      "./aiconfig set '$H/old library/steamapps/common/Bob'\\''s Game' hard attack-delay=6" ]
    eval "$line" >"$scratch/out" 2>&1
    check "the pasted command saves into that folder" [ "$(awk '/AISettings_Hard/ { hard = 1 }
      hard && /iAttackDelay/ { print; exit }' "$bob/Core/AIConfig.ai" | tr -d '\r')" = \
      $'\tiAttackDelay = 6,' ]
    rm -f aiconfig
  }
  one_left_out() {
    local one=$scratch/one-home
    game "$one/.local/share/Steam/steamapps/common/Only Game"
    local only="$one/.local/share/Steam/steamapps/common/Only Game"
    go "$scratch/elsewhere" || return
    HOME=$one run doctor
    check "doctor names the folder and how first" first_line_is \
      "game folder: $only (the one game folder found, in the Steam library $one/.local/share/Steam)"
    HOME=$one run set easy harassing=on
    check "set without PATH saves" status_is 0
    check "into the game's settings" [ "$(grep -m 1 bHarassing "$only/Core/AIConfig.ai" | tr -d '\r')" = $'\tbHarassing = true,' ]
    HOME=$one run show --json
    check "under --json the line goes to standard error" says err "game folder: $only"
    check "and the output stays one document" python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$scratch/out"
  }
  current_folder_commands() {
    local here_game="$root/steamapps/common/Game One"
    go "$here_game" || return
    local each
    for each in "show" "check" "reset --dry-run" "format --check" "diff Core/AIDefaultConfig.ai" \
      "doctor" "install --dry-run" "uninstall --dry-run" "set --dry-run hard dancing=1"; do
      # shellcheck disable=SC2086 # the command's words
      run $each
      check "$each: the current folder named first" first_line_is "game folder: $here_game (the current folder)"
      check "$each: not refused for want of a folder" lacks err "no game folder given"
    done
    run show Core/AIConfig.ai
    check "a PATH naming a file: no folder line" says out "Core/AIConfig.ai"
    check "a PATH naming a file: no folder line" lacks out "game folder:"
  }
  find_special_lists() {
    # Lists that are a pipe, a folder and a file past the reader's size: a warning each, no wait.
    local odd="$scratch/odd-home"
    game "$odd/.local/share/Steam/steamapps/common/Odd Game"
    mkfifo "$odd/.local/share/Steam/steamapps/libraryfolders.vdf"
    mkdir -p "$odd/.local/share/Steam/config/libraryfolders.vdf"
    mkdir -p "$odd/.steam/root/steamapps"
    head -c 5000000 /dev/zero | tr '\0' ' ' >"$odd/.steam/root/steamapps/libraryfolders.vdf"
    go "$scratch/elsewhere" && HOME=$odd run find
    check "status 0" status_is 0
    check "the root's game" out_is "$odd/.local/share/Steam/steamapps/common/Odd Game"
    check "three warnings" [ "$(lines err)" = 3 ]
    check "the pipe" says err "Steam/steamapps/libraryfolders.vdf: is a pipe or a device, not a file"
    check "the folder" says err "Steam/config/libraryfolders.vdf: is a folder, not a file"
    check "the size" says err "root/steamapps/libraryfolders.vdf: is larger than 4 MiB"
  }
  # as_player COMMAND...: as an ordinary user, for whom a folder of mode 000 cannot be read.
  as_player() {
    if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
  }
  find_unreadable_folders() {
    local locked=$scratch/locked-home
    local common=$locked/.local/share/Steam/steamapps/common
    game "$common/Game One"
    game "$common/Locked Game"
    game "$locked/closed library/steamapps/common/Game Two"
    printf '"libraryfolders" { "0" { "path" "%s" } }\n' "$locked/closed library" \
      >"$locked/.local/share/Steam/steamapps/libraryfolders.vdf"
    chmod 000 "$common/Locked Game" "$locked/closed library/steamapps/common"
    go "$scratch/elsewhere" &&
      as_player env HOME="$locked" "$program" find >"$scratch/out" 2>"$scratch/err"
    status=$?
    check "status 0" status_is 0
    check "the readable game" out_is "$common/Game One"
    check "the folder in common, named" says err \
      "aiconfig: $common/Locked Game: cannot be read (Permission denied); the search leaves it out"
    check "the library's common, named" says err \
      "aiconfig: $locked/closed library/steamapps/common: cannot be read (Permission denied); the search leaves it out"
    check "nothing else" [ "$(lines err)" = 2 ]
    as_player env HOME="$locked" "$program" find --json >"$scratch/out" 2>/dev/null
    check "both in the document's warnings" python3 - "$scratch/out" <<'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
assert len(d["warnings"]) == 2, d["warnings"]
assert all("cannot be read (Permission denied)" in w for w in d["warnings"]), d["warnings"]
PY
    chmod 755 "$common/Locked Game" "$locked/closed library/steamapps/common"
  }
  # A library whose steamapps folder cannot be read: that folder is named, the other library's
  # game still found.
  find_unreadable_on_a_librarys_path() {
    local home=$scratch/path-home library=$scratch/path-libraries/closed
    game "$home/.local/share/Steam/steamapps/common/Game One"
    game "$library/steamapps/common/Game Two"
    printf '"libraryfolders" { "0" { "path" "%s" } }\n' "$library" \
      >"$home/.local/share/Steam/steamapps/libraryfolders.vdf"
    chmod 000 "$library/steamapps"
    go "$scratch/elsewhere" &&
      as_player env HOME="$home" "$program" find >"$scratch/out" 2>"$scratch/err"
    status=$?
    check "status 0" status_is 0
    check "the readable library's game" out_is "$home/.local/share/Steam/steamapps/common/Game One"
    check "the library's steamapps, named" says err \
      "aiconfig: $library/steamapps: cannot be read (Permission denied); the search leaves it out"
    check "nothing else" [ "$(lines err)" = 1 ]
    chmod 755 "$library/steamapps"
  }
  find_library_bounds() {
    # A list of 257 libraries after the root: the list's bound (256) and the search's (256 in
    # all, the root one of them) are each one warning naming the place.
    local many=$scratch/many-home i
    local root_list=$many/.local/share/Steam/config/libraryfolders.vdf
    mkdir -p "$(dirname "$root_list")" "$many/lib"
    {
      echo '"libraryfolders" {'
      for ((i = 0; i < 257; i++)); do echo "\"$i\" { \"path\" \"$many/lib/$i\" }"; done
      echo '}'
    } >"$root_list"
    (cd "$many/lib" && mkdir $(seq 0 256))
    game "$many/lib/0/steamapps/common/First Game"
    go "$scratch/elsewhere" && HOME=$many run find
    check "status 0" status_is 0
    check "the first library's game" out_is "$many/lib/0/steamapps/common/First Game"
    check "the list's bound" says err \
      "aiconfig: $root_list: names more than 256 libraries; the search leaves those after the first 256 out"
    check "the search's bound, at the library past it" says err \
      "aiconfig: $many/lib/255: a library past the bound of 256 Steam libraries in all; the search leaves it and those after it out"
    check "nothing else" [ "$(lines err)" = 2 ]
  }
  find_linked_libraries() {
    # 255 libraries whose steamapps are links to one folder of 1,000 folders: looked at once.
    local linked=$scratch/linked-home
    mkdir -p "$linked/.local/share/Steam/steamapps"
    game "$linked/shared/steamapps/common/The Game"
    python3 "$here/../support/make_linked_libraries.py" "$linked" 1000
    local start end
    start=$(date +%s%N)
    go "$scratch/elsewhere" && HOME=$linked timeout 60 "$program" find --json >"$scratch/out" 2>"$scratch/err"
    status=$?
    end=$(date +%s%N)
    check "status 0" status_is 0
    # Once each, the sanitizers' build takes a fraction of a second; each of 255 times, minutes.
    check "within 5 s ($(((end - start) / 1000000)) ms)" [ $(((end - start) / 1000000)) -lt 5000 ]
    check "the game once, the libraries said" python3 - "$scratch/out" "$linked" <<'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
home = sys.argv[2]
assert [g["path"] for g in d["games"]] == [home + "/shared/steamapps/common/The Game"], d["games"]
assert d["games"][0]["from"] == home + "/lib/000", d["games"][0]
again = [l for l in d["looked"] if "looked at already" in l]
assert len(again) == 254, len(again)
assert again[0] == "Steam library %s/lib/001 (its steamapps is the one of %s/lib/000, looked at already)" % (home, home), again[0]
assert d["warnings"] == [], d["warnings"]
PY
  }
  find_one_library_two_names() {
    # The native root's list names a library, the Flatpak root's a link to it and the same
    # folder mounted at a second place (no link leads from one to the other): looked at once.
    local two=$scratch/two-names-home
    local flat=$two/.var/app/com.valvesoftware.Steam/.local/share/Steam
    game "$two/library/steamapps/common/Shared Game"
    ln -s library "$two/link"
    mkdir -p "$two/.local/share/Steam/steamapps" "$flat/steamapps" "$two/mounted"
    printf '"libraryfolders" { "0" { "path" "%s" } }\n' "$two/library" \
      >"$two/.local/share/Steam/steamapps/libraryfolders.vdf"
    printf '"libraryfolders" { "0" { "path" "%s" } "1" { "path" "%s" } }\n' "$two/link" \
      "$two/mounted" >"$flat/steamapps/libraryfolders.vdf"
    go "$scratch/elsewhere" || return
    HOME=$two unshare -rm sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh \
      "$two/library" "$two/mounted" "$program" find --json >"$scratch/out" 2>"$scratch/err"
    status=$?
    check "status 0" status_is 0
    check "the game once, from the library first named; the second name said" \
      python3 - "$scratch/out" "$two" <<'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
home = sys.argv[2]
assert [(g["path"], g["from"]) for g in d["games"]] == [
    (home + "/library/steamapps/common/Shared Game", home + "/library")], d["games"]
libraries = [l for l in d["looked"] if l.startswith("Steam library %s/" % home) and "/." not in l]
assert libraries == [
    "Steam library %s/library" % home,
    "Steam library %s/mounted (the same folder as %s/library, looked at already)" % (home, home),
], libraries
PY
  }
  # The suggestions of a search that found nothing, pasted into sh as printed, from the folder of
  # the unpacked Linux archive, where the player runs the program as ./aiconfig: each runs.
  find_suggestions_pasted() {
    local kit=$scratch/unpacked-kit line pasted=0
    mkdir -p "$kit" "$scratch/none-home"
    cp "$program" "$kit/aiconfig"
    go "$kit" && HOME=$scratch/none-home run_with ./aiconfig find
    check "status 2" status_is 2
    while IFS= read -r line; do
      pasted=$((pasted + 1))
      (cd "$kit" && HOME=$scratch/none-home PATH=/usr/bin:/bin sh -c "$line" >/dev/null 2>&1)
      check "runs as printed: $line" [ $? != 127 ]
    done < <(grep -oE ': (\./)?aiconfig [a-z]+( .*)?$' "$scratch/err" | cut -c 3-)
    check "a command among them" [ "$pasted" -gt 0 ]
  }
  find_odd_names() {
    # Names that hold a line feed, an escape, or bytes that are not UTF-8.
    local odd=$scratch/names-home
    local common=$odd/.local/share/Steam/steamapps/common
    game "$common/My"$'\n'"Game"
    game "$common/Esc"$'\033'"[2J"
    game "$common/Caf"$'\xe9'
    go "$scratch/elsewhere" && HOME=$odd run find
    check "status 0" status_is 0
    check "one line each, quoted and escaped as ls does" out_is "'$common/Caf'\$'\\351'
'$common/Esc'\$'\\033''[2J'
'$common/My'\$'\\n''Game'"
    local line found=0
    while IFS= read -r line; do
      eval "[ -f $line/VAVIra.dll ]" && found=$((found + 1))
    done <"$scratch/out"
    check "each line, pasted, names its folder" [ "$found" = 3 ]
    HOME=$odd run find --json
    check "the document's paths, path_exact false where not UTF-8" python3 - "$scratch/out" "$common" <<'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
common = sys.argv[2]
games = [(g["path"], g["path_exact"]) for g in d["games"]]
assert games == [(common + "/Caf\ufffd", False), (common + "/Esc\x1b[2J", True),
                 (common + "/My\nGame", True)], games
PY
    rm -rf "$common/Caf"$'\xe9' "$common/Esc"$'\033'"[2J"
    HOME=$odd run doctor
    check "the folder chosen, on one line" first_line_is \
      "game folder: '$common/My'\$'\\n''Game' (the one game folder found, in the Steam library $odd/.local/share/Steam)"
  }
  run_case find_libraries
  run_case find_special_lists
  run_case find_unreadable_folders
  run_case find_unreadable_on_a_librarys_path
  run_case find_library_bounds
  run_case find_linked_libraries
  run_case find_odd_names
  if unshare -rm true 2>/dev/null; then
    run_case find_one_library_two_names
  else
    skip_case find_one_library_two_names "no user namespace here to mount a folder twice"
  fi
  run_case find_suggestions_pasted
  run_case find_json
  run_case find_xdg_data_home
  run_case find_none
  run_case find_current_folder_first
  run_case several_left_out
  run_case one_left_out
  run_case current_folder_commands
  for c in find_registry find_registry_lower_case find_broken_list find_registry_values \
    find_gog_entries; do
    skip_case "$c" "Windows only: the registry"
  done
  menu_home=$scratch/menu-home
  menu_game="$menu_home/.local/share/Steam/steamapps/common/Menu Game"
  game "$menu_game"
  export HOME=$menu_home
  kit_program=$scratch/kit/$(basename "$program")
  window_choice=""
else
  # The registry of a prefix of the test's own, kept between runs (made once, slowly).
  WINEPREFIX=$(cd "$(dirname "$program")/.." && pwd)/wine-find-prefix
  export WINEPREFIX
  eval "$(sh "$repo/scripts/winrun.sh" --start)" || exit 2
  prefix_started=1
  # Setting up the made-up machine must not fail silently: a Windows path or a registry value
  # that did not come out is said, and the run ends (a Wine program just after the prefix is made
  # has been seen to come back empty under load once, so each is tried three times first).
  set_up_failed() { # said on standard error: it may be called inside $(...)
    echo "FAIL setting up the registry: $*" >&2
    echo "0 passed, 1 failed, 0 skipped" >&2
    exit 1
  }
  winpath() {
    local path="" try
    for try in 1 2 3; do
      path=$("${wine[@]}" winepath -w "$1" 2>/dev/null | tr -d '\r')
      [ -n "$path" ] && break
      sleep 1
    done
    [ -n "$path" ] || set_up_failed "winepath -w $1 gave nothing"
    printf '%s' "$path"
  }
  reg() { "${wine[@]}" reg "$@" >/dev/null 2>&1; }
  reg_add() { # reg_add KEY NAME DATA: a string value, read back
    local try
    for try in 1 2 3; do
      reg add "$1" /v "$2" /t REG_SZ /d "$3" /f &&
        "${wine[@]}" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -qF -- "$3" && return 0
      sleep 1
    done
    set_up_failed "reg add $1 /v $2 did not hold \"$3\""
  }
  for key in 'HKCU\Software\Valve\Steam' 'HKLM\SOFTWARE\Valve\Steam' \
    'HKLM\SOFTWARE\WOW6432Node\Valve\Steam' 'HKLM\SOFTWARE\WOW6432Node\GOG.com\Games' \
    'HKLM\SOFTWARE\GOG.com\Games'; do
    reg delete "$key" /f
  done
  root=$scratch/Steam
  game "$root/steamapps/common/Game One"
  game "$scratch/Library Two/steamapps/common/Игра Two"
  game "$scratch/gog game"
  mkdir -p "$root/steamapps"
  win_root=$(winpath "$root") || exit 1
  win_lib=$(winpath "$scratch/Library Two") || exit 1
  win_gog=$(winpath "$scratch/gog game") || exit 1
  escaped() { printf '%s' "$1" | sed 's/\\/\\\\\\\\/g'; }
  set_list() { # the root's list, naming the second library
    sed -e "s|@WINROOT@|$(escaped "$win_root")|" -e "s|@WINLIB@|$(escaped "$win_lib")|" \
      "$here/find/windows.vdf" >"$root/steamapps/libraryfolders.vdf"
  }
  set_list
  # The store writes SteamPath with forward slashes; InstallPath is the same folder.
  reg_add 'HKCU\Software\Valve\Steam' SteamPath "$(printf '%s' "$win_root" | tr '\\' /)"
  reg_add 'HKLM\SOFTWARE\Valve\Steam' InstallPath "$win_root"
  reg_add 'HKLM\SOFTWARE\WOW6432Node\GOG.com\Games\1207658930' path "$win_gog"

  find_registry() {
    go "$scratch/elsewhere" && run find
    check "status 0" status_is 0
    check "three games" [ "$(lines out)" = 3 ]
    check "the root's game" grep -q '\\steamapps\\common\\Game One$' "$scratch/out"
    check "the second library's, its escapes read" grep -q 'Library Two\\steamapps\\common\\Игра Two$' "$scratch/out"
    check "the GOG entry's" grep -q '\\gog game$' "$scratch/out"
    check "no warning" [ ! -s "$scratch/err" ]
    run find --json
    check "where each was found" python3 - "$scratch/out" <<'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
assert [g["found"] for g in d["games"]] == ["steam", "steam", "gog"], d["games"]
assert d["games"][2]["from"].startswith("HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1207658930"), d
assert any(l.startswith("Steam root HKCU\\Software\\Valve\\Steam SteamPath") for l in d["looked"]), d
assert "Steam root HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam InstallPath: not set" in d["looked"], d
PY
  }
  find_registry_lower_case() {
    # The store writes its own folder to the registry in lower case; the library list spells it
    # as the disk does. The games are named in the disk's spelling, the root once, and no path
    # shown holds a "/".
    local lower
    lower=$(printf '%s' "$win_root" | tr '[:upper:]\\' '[:lower:]/')
    reg_add 'HKCU\Software\Valve\Steam' SteamPath "$lower"
    go "$scratch/elsewhere" && run find
    check "status 0" status_is 0
    check "the games in the disk's spelling" out_is "$win_root\steamapps\common\Game One
$win_lib\steamapps\common\Игра Two
$win_gog"
    run find --json
    check "the root's library looked at once, in the disk's spelling, no path with a /" \
      python3 - "$scratch/out" "$win_root" <<'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
root = sys.argv[2]
assert d["games"][0]["from"] == root, d["games"]
libraries = [l for l in d["looked"] if l.lower().startswith("steam library " + root.lower())]
assert libraries == ["Steam library " + root], libraries
assert ("Steam root HKCU\\Software\\Valve\\Steam SteamPath: " + root) in d["looked"], d["looked"]
assert not [l for l in d["looked"] if "/" in l], d["looked"]
PY
    reg_add 'HKCU\Software\Valve\Steam' SteamPath "$(printf '%s' "$win_root" | tr '\\' /)"
  }
  find_broken_list() {
    printf '"libraryfolders" { "0" {' >"$root/steamapps/libraryfolders.vdf"
    go "$scratch/elsewhere" && run find
    check "status 0" status_is 0
    check "the root's game still" grep -q '\\steamapps\\common\\Game One$' "$scratch/out"
    check "one warning" [ "$(lines err)" = 1 ]
    check "naming the list" says err 'libraryfolders.vdf: line 1: a block is not closed by }'
  }
  several_left_out() {
    go "$scratch/elsewhere" && run doctor
    check "status 2" status_is 2
    check "each as a command, the program as started, in double quotes" says err \
      "$(winpath "$program") doctor \"$(winpath "$scratch/gog game")\""
  }
  find_registry_values() {
    # A value of another type and one too long: a warning each, with its type; the search goes on.
    reg add 'HKCU\Software\Valve\Steam' /v SteamPath /t REG_DWORD /d 7 /f
    reg_add 'HKLM\SOFTWARE\Valve\Steam' InstallPath "C:\\$(printf 'x%.0s' $(seq 4100))"
    go "$scratch/elsewhere" && run find
    check "status 0" status_is 0
    check "the GOG entry's game still" grep -q '\\gog game$' "$scratch/out"
    check "the type" says err \
      'aiconfig: HKCU\Software\Valve\Steam SteamPath: is REG_DWORD, not a text (REG_SZ or REG_EXPAND_SZ); the search leaves it out'
    check "the length" says err \
      'aiconfig: HKLM\SOFTWARE\Valve\Steam InstallPath: is a REG_SZ of more than 4096 characters, longer than any folder'"'"'s path; the search leaves it out'
    check "nothing else" [ "$(lines err)" = 2 ]
    run find --json
    check "the same in the document" python3 - "$scratch/out" <<'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
assert len(d["warnings"]) == 2 and "REG_DWORD" in d["warnings"][0], d["warnings"]
assert any(l.startswith("Steam root HKCU\\Software\\Valve\\Steam SteamPath: left out (is REG_DWORD")
           for l in d["looked"]), d["looked"]
PY
    # REG_EXPAND_SZ, as the system reads it: its variables expanded.
    reg delete 'HKLM\SOFTWARE\Valve\Steam' /v InstallPath /f
    reg add 'HKCU\Software\Valve\Steam' /v SteamPath /t REG_EXPAND_SZ /d '%KIT_FIND_STEAM%' /f
    set_list
    KIT_FIND_STEAM=$win_root run find
    check "expanded: status 0" status_is 0
    check "expanded: the root's game" grep -q '\\steamapps\\common\\Game One$' "$scratch/out"
    check "expanded: no warning" [ ! -s "$scratch/err" ]
  }
  find_gog_entries() {
    # More entries than the bound: said, naming the key.
    local i
    {
      printf 'REGEDIT4\r\n\r\n'
      for ((i = 0; i <= 1000; i++)); do
        printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\%d]\r\n\r\n' $((2000000000 + i))
      done
    } >"$scratch/many.reg"
    "${wine[@]}" reg import "$(winpath "$scratch/many.reg")" >/dev/null 2>&1
    go "$scratch/elsewhere" && run find
    check "status 0" status_is 0
    check "the bound" says err \
      'aiconfig: HKLM\SOFTWARE\WOW6432Node\GOG.com\Games: holds more than 1000 entries; the search leaves those after the first 1000 out'
    # A 32-bit system has no WOW6432Node: the key itself is read.
    reg delete 'HKLM\SOFTWARE\WOW6432Node\GOG.com\Games' /f
    reg_add 'HKLM\SOFTWARE\GOG.com\Games\1207658930' path "$win_gog"
    run find --json
    check "the key of a 32-bit system" python3 - "$scratch/out" <<'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
gog = [g for g in d["games"] if g["found"] == "gog"]
assert len(gog) == 1 and gog[0]["from"] == "HKLM\\SOFTWARE\\GOG.com\\Games\\1207658930 path", d
assert gog[0]["path_exact"] is True, gog
PY
    reg delete 'HKLM\SOFTWARE\GOG.com\Games' /f
  }
  run_case find_registry
  run_case find_registry_lower_case
  run_case find_broken_list
  run_case several_left_out
  run_case find_registry_values
  run_case find_gog_entries
  for c in find_libraries find_special_lists find_unreadable_folders \
    find_unreadable_on_a_librarys_path find_library_bounds find_linked_libraries find_odd_names \
    find_json find_xdg_data_home find_none \
    find_current_folder_first one_left_out current_folder_commands find_one_library_two_names \
    find_suggestions_pasted; do
    skip_case "$c" "native only: the Linux search of the store's folders"
  done
  for key in 'HKCU\Software\Valve\Steam' 'HKLM\SOFTWARE\Valve\Steam' \
    'HKLM\SOFTWARE\WOW6432Node\GOG.com\Games' 'HKLM\SOFTWARE\GOG.com\Games'; do
    reg delete "$key" /f
  done
  menu_game="$scratch/Menu Game"
  game "$menu_game"
  kit_program=$scratch/kit/$(basename "$program")
  window_choice="4"
fi

# The menu through standard input: the first game found is the current folder's.
shown_path() {
  if [ "$windows" = 1 ]; then winpath "$1"; else (cd "$1" && pwd -P); fi
}
make_kit "$scratch/kit"
# before_question LINE QUESTION: LINE is printed, and before the first QUESTION.
before_question() {
  awk -v line="$1" -v question="$2" '$0 == line && !asked { seen = 1 }
    index($0, question) == 1 { asked = 1 } END { exit !(seen && asked) }' "$scratch/out"
}
menu_install() {
  go "$menu_game" && stdin_text=$'1\n1\ny\n' run_with "$kit_program" menu
  check "status 0" status_is 0
  check "lists the game first" says out "  1  $(shown_path "$menu_game")"
  check "without the kit, says so" grep -qx "the kit is not installed here" "$scratch/out"
  check "says what will change" says out "This will put the kit's files"
  check "shows each step, as what it will do, before it asks" \
    before_question "add      aiconfig_editor.exe" "Type y and Enter to install: "
  check "installed" cmp -s "$scratch/kit/aiconfig_editor.exe" "$menu_game/aiconfig_editor.exe"
  check "then nothing to install" says out "the kit here is this kit, version $own_version: nothing to install"
  # The stand-ins are no real game module and no real library: doctor's two problems are counted,
  # never "all is well".
  check "the verdict to count the problems" says out "checked: 2 problems"
  check "and no upgrade offered" not_offered "upgrade the kit.*"
  check "no settings put beside the player's" [ ! -e "$menu_game/Core/AIConfig.ai.new" ]
  check "the settings' last change named" grep -qE "^your settings \(Core[/\\]AIConfig.ai\) last changed [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}$" "$scratch/out"
}
# After a setting changed by hand, the menu offers no upgrade that would put the kit's settings
# beside the player's; a kit file of this version gone is a repair; one changed by hand is said.
menu_repair() {
  go "$menu_game" && stdin_text=$'1\n1\ny\n' run_with "$kit_program" menu
  stdin_text="" run_with "$kit_program" set "$(shown_path "$menu_game")" hard attack-delay=6
  check "a setting changed" status_is 0
  stdin_text=$'1\n' run_with "$kit_program" menu
  check "a changed setting: nothing to install" says out "nothing to install"
  rm "$menu_game/Ostrel_Dll.dll"
  stdin_text=$'1\n1\ny\n' run_with "$kit_program" menu
  check "a kit file gone: repair offered" says out "  1  repair the kit (put back its files that changed)"
  check "repaired" cmp -s "$scratch/kit/Ostrel_Dll.dll" "$menu_game/Ostrel_Dll.dll"
  printf 'changed by hand\r\n' >"$menu_game/Ostrel_Dll.dll"
  stdin_text=$'1\n' run_with "$kit_program" menu
  check "a kit file changed by hand: why nothing is offered" says out "was changed since the kit installed it"
  check "without --force, which the menu cannot give" lacks out "--force"
  cp "$scratch/kit/Ostrel_Dll.dll" "$menu_game/Ostrel_Dll.dll"
  check "no settings put beside the player's" [ ! -e "$menu_game/Core/AIConfig.ai.new" ]
  stdin_text=$'1\n2\ny\n' run_with "$kit_program" menu
  check "uninstalled at the end" [ ! -e "$menu_game/aiconfig_editor.exe" ]
}
menu_uninstall_asks() {
  go "$menu_game" && stdin_text=$'1\n2\nn\n' run_with "$kit_program" menu
  check "not without y" says out "nothing changed"
  check "shows each step before it asks" \
    before_question "remove   aiconfig_editor.exe" "Type y and Enter to uninstall: "
  check "still installed" [ -f "$menu_game/aiconfig_editor.exe" ]
  stdin_text=$'1\n2\ny\n' run_with "$kit_program" menu
  check "status 0" status_is 0
  check "removed with y" [ ! -e "$menu_game/aiconfig_editor.exe" ]
  check "the menu again, install once more" says out "  1  install the kit"
  check "the verdict: without the kit, not a fault" \
    [ "$(grep -A1 -xF -- "$(shown_path "$menu_game")" "$scratch/out" | tail -n 1)" = \
    "the kit is not installed here" ]
}
# Gone now, or (under Wine) within two seconds: a name removed while the ended program still had it
# open goes only once Wine has closed that program's handles, which it may do a moment after the
# program has ended (seen once in a few runs of the whole Windows stage).
gone_soon() { # gone_soon PATH
  local tries=0
  while [ -e "$1" ] || [ -L "$1" ]; do
    [ "$windows" = 1 ] && [ $tries -lt 20 ] || return 1
    sleep 0.1
    tries=$((tries + 1))
  done
}
# Only yes agrees, in any letter case; anything else changes nothing.
menu_answers() {
  local answer
  go "$menu_game" || return
  for answer in n no yep; do
    stdin_text=$'1\n1\n'"$answer"$'\n' run_with "$kit_program" menu
    check "\"$answer\": nothing changed" says out "nothing changed"
    check "\"$answer\": not installed" [ ! -e "$menu_game/aiconfig_editor.exe" ]
  done
  for answer in Y yes YES; do
    stdin_text=$'1\n1\n'"$answer"$'\n' run_with "$kit_program" menu
    check "\"$answer\": installed" [ -f "$menu_game/aiconfig_editor.exe" ]
    stdin_text=$'1\n2\n'"$answer"$'\n' run_with "$kit_program" menu
    check "\"$answer\": uninstalled" gone_soon "$menu_game/aiconfig_editor.exe"
  done
}
# An install that would be refused (a folder where the editor goes) is not offered: the game's
# choices say why, before anything is asked.
menu_refused_goes_back() {
  go "$menu_game" && mkdir aiconfig_editor.exe &&
    stdin_text=$'1\n1\n' run_with "$kit_program" menu
  check "status 0" status_is 0
  check "the refusal, with the game's choices" says out "aiconfig_editor.exe is a folder or a link, not a file"
  check "no install offered" not_offered "install the kit"
  check "no question asked" lacks out "Type y"
  check "no --force, which the menu cannot give" lacks out "--force"
  rmdir aiconfig_editor.exe
}
not_offered() { ! grep -qE "^  [0-9]+  $1\$" "$scratch/out"; }
# The game folder's own copy of aiconfig cannot install the kit: it says where a kit comes from
# and offers only what it can do.
menu_from_the_game_copy() {
  go "$menu_game" && cp "$kit_program" "$menu_game/" &&
    stdin_text=$'1\n' run_with "$menu_game/$(basename "$kit_program")" menu
  check "status 0" status_is 0
  check "no install offered" not_offered "install the kit"
  check "where the kit comes from, by the archive's name" \
    says out "To install the kit, unpack its archive (ai-control-kit-$own_version-"
  # Started from another folder (a desktop launcher starts it in the home folder): its own
  # folder is the game's.
  mkdir -p "$scratch/bare-home" && go "$scratch/elsewhere" &&
    HOME=$scratch/bare-home run_with "$menu_game/$(basename "$kit_program")" find
  check "find from elsewhere: status 0" status_is 0
  check "its own folder's game found" says out "$(shown_path "$menu_game")"
  rm -f "$menu_game/$(basename "$kit_program")"
}
# A typed folder as players paste it: in quotes (Explorer's "Copy as path", a folder dropped on a
# console), with a separator at its end.
menu_pasted_folder() {
  local shown typed typed_choice separator=/
  shown=$(shown_path "$menu_game")
  [ "$windows" = 1 ] && separator='\'
  go "$scratch/elsewhere" && stdin_text="" run_with "$kit_program" menu
  typed_choice=$(sed -n 's/^  \([0-9]*\)  type a folder$/\1/p' "$scratch/out")
  for typed in "\"$shown\"" "'$shown'" "$shown$separator"; do
    stdin_text="$typed_choice"$'\n'"$typed"$'\n' run_with "$kit_program" menu
    check "$typed taken" grep -qxF -- "$shown" "$scratch/out"
  done
  stdin_text="$typed_choice"$'\n"'"$scratch/no such folder"$'"\n' run_with "$kit_program" menu
  check "a folder that is not there: named, with what to give" \
    says out "no such folder does not exist: type or paste the game folder, the one that holds the game's VAVIra.dll"
  # Judged when typed: the game's Core names its game folder, a library its one game, a file
  # what to type instead.
  mkdir -p "$scratch/library/steamapps/common" && rm -rf "$scratch/library/steamapps/common/G" &&
    game "$scratch/library/steamapps/common/G"
  for typed in "$shown$separator""Core" "$(shown_path "$scratch/library")"; do
    stdin_text="$typed_choice"$'\n'"$typed"$'\n' run_with "$kit_program" menu
    check "$typed: its game folder named" grep -qE "the game folder (in it )?is " "$scratch/out"
    check "$typed: its choices" says out "doctor: the full report"
  done
  stdin_text="$typed_choice"$'\n'"$shown$separator"$'VAVIra.dll\n' run_with "$kit_program" menu
  check "a file: what to type instead" says out "is a file: type or paste the folder that holds it"
  if [ "$windows" = 0 ]; then
    # A shell's ~ and a file manager's URL, its spaces as %20.
    for typed in "~/${menu_game#"$HOME/"}" "file://$(printf '%s' "$menu_game" | sed 's/ /%20/g')"; do
      [ "${menu_game#"$HOME/"}" != "$menu_game" ] || [ "${typed#\~}" = "$typed" ] || continue
      stdin_text="$typed_choice"$'\n'"$typed"$'\n' run_with "$kit_program" menu
      check "$typed taken" grep -qxF -- "$shown" "$scratch/out"
    done
  fi
}
menu_quits() {
  go "$scratch/elsewhere" || return
  local input
  for input in "" $'\n' $'7\nx\n\n'; do
    stdin_text=$input run_with "$kit_program" menu
    check "status 0 for input $(printf '%q' "$input")" status_is 0
  done
  check "an unknown choice is named" says out "no such choice: 7"
  # The last number of each list: "type a folder", read from the list just printed, and quit.
  local typed quit
  typed=$(sed -n 's/^  \([0-9]*\)  type a folder$/\1/p' "$scratch/out" | head -n 1)
  go "$menu_game" && stdin_text=$'1\n' run_with "$kit_program" menu
  check "the end of the input quits the actions" status_is 0
  quit=$(sed -n 's/^  \([0-9]*\)  quit$/\1/p' "$scratch/out" | head -n 1)
  check "no editor: no window choice" lacks out "open the AI Control window"
  # Elsewhere than Windows the window starts through Wine or Proton: run_window.py.
  if [ "$windows" = 1 ]; then
    # A stand-in program started as the editor: a console program, which ends at once.
    cp "$program" "$menu_game/AIConfig_Editor.exe"
    stdin_text=$'1\n3\n' run_with "$kit_program" menu
    check "the window choice once the editor is there" says out "  3  open the AI Control window"
    check "started: status 0" status_is 0
    check "started" says out "the AI Control window is opening"
    rm -f "$menu_game/AIConfig_Editor.exe"
  fi
  go "$scratch/elsewhere" &&
    stdin_text="$typed"$'\n'"$(shown_path "$menu_game")"$'\n'"$quit"$'\n' run_with "$kit_program" menu
  check "the last choices: a typed folder, then quit" status_is 0
  check "the typed folder's actions" grep -qxF -- "$(shown_path "$menu_game")" "$scratch/out"
  check "each choice taken" lacks out "no such choice"
}
# A game folder named in three scripts, listed (the current folder's game comes first), typed
# after "type a folder" and taken. Redirected, both ways are UTF-8 bytes.
letters_game="$scratch/Игры/José 日本"
game "$letters_game"
letters_choice=2
[ "$windows" = 0 ] && letters_choice=3 # the made-up home's game is listed too
menu_letters() {
  local shown
  shown=$(shown_path "$letters_game")
  go "$letters_game" && stdin_text="$letters_choice"$'\n../José 日本\n\n' run_with "$kit_program" menu
  check "status 0" status_is 0
  check "listed first" says out "  1  $shown"
  check "typed and taken" grep -qxF -- "$shown" "$scratch/out"
  check "not refused" lacks out "is no folder"
}
run_case menu_install
run_case menu_uninstall_asks
run_case menu_answers
run_case menu_repair
run_case menu_refused_goes_back
run_case menu_from_the_game_copy
run_case menu_quits
run_case menu_letters
run_case menu_pasted_folder

if [ "$windows" = 1 ]; then
  # The console as its screen shows it: out.raw's terminal control sequences carried out (those
  # that move the cursor along a line or clear it; the rest are dropped).
  screen() {
    python3 - "$scratch/out.raw" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace", newline="").read()
lines, row, col = [[]], 0, 0
for m in re.finditer(r"\x1b\[([0-9;?]*)([@-~])|\x1b\][^\x07]*\x07|(.)", text, re.S):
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
print("\n".join("".join(line).rstrip() for line in lines))
PY
  }
  # console_menu ANSWER...: the kit's aiconfig menu in a console of its own, in the current
  # folder, each answer typed with Enter once the console shows the next question; the screen
  # in out, status in $status.
  console_menu() {
    local keys=$scratch/keys asked=0 answer tries
    rm -f "$keys" "$scratch/err"
    mkfifo "$keys" || return
    "${wine[@]}" --timeout 60 --console "$kit_program" ${console_words[@]+"${console_words[@]}"} \
      <"$keys" >"$scratch/out.raw" 2>&1 &
    local pid=$!
    exec 3>"$keys"
    for answer in "$@"; do
      asked=$((asked + 1))
      tries=0
      # The questions asked so far, their letters freed of the control sequences between them.
      until [ "$(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$scratch/out.raw" |
        grep -oE 'quits\):|folder:|Enter to [a-z]+:' |
        grep -c '')" -ge "$asked" ]; do
        tries=$((tries + 1))
        [ $tries -le 300 ] || break
        sleep 0.1
      done
      # A program that has ended reads no more (and a write to a pipe without reader would end
      # this script).
      kill -0 "$pid" 2>/dev/null || break
      (
        trap '' PIPE
        printf '%s\r' "$answer" >&3
      ) 2>/dev/null
    done
    wait "$pid"
    status=$?
    exec 3>&-
    screen >"$scratch/out"
  }
  menu_letters_in_a_console() {
    local shown
    shown=$(shown_path "$letters_game")
    go "$letters_game" && console_menu "$letters_choice" "../José 日本" ""
    check "status 0" status_is 0
    check "listed first, in its own letters" says out "  1  $shown"
    check "and taken" grep -qxF -- "$shown" "$scratch/out"
    check "not refused" lacks out "is no folder"
  }
  # The player's whole way: aiconfig.exe double-clicked in the unpacked kit's folder opens the
  # menu in a console of its own; the game folder pasted as Explorer copies it, in quotes; the
  # kit installed after "y", doctor's report, the kit uninstalled after "yes"; the folder as
  # before, and its verdict that the kit is not there.
  menu_whole_way_in_a_console() {
    local before shown console_words=()
    shown=$(shown_path "$menu_game")
    before=$(/usr/bin/python3 "$repo/tests/support/stock.py" "$menu_game")
    go "$scratch/kit" && console_menu 1 "\"$shown\"" 1 y 1 2 yes ""
    check "status 0" status_is 0
    check "the menu, without a word typed" says out "Choose a number (Enter alone quits):"
    check "the pasted folder taken" grep -qxF -- "$shown" "$scratch/out"
    check "what install will do, before the question" \
      before_question "add      aiconfig_editor.exe" "Type y and Enter to install:"
    check "installed" says out "aiconfig: installed "
    check "doctor's report" says out "folder: $shown"
    check "uninstalled" says out "aiconfig: uninstalled from "
    check "the verdict at the end" [ "$(grep -A1 -xF -- "$shown" "$scratch/out" | tail -n 1)" = \
      "the kit is not installed here" ]
    check "the folder as before" \
      [ "$(/usr/bin/python3 "$repo/tests/support/stock.py" "$menu_game")" = "$before" ]
  }
  # Ctrl+Z then Enter at the menu's question, the console's end of input: the menu ends there as
  # at the end of a redirected input, without taking it for a choice or asking again.
  menu_ctrl_z_in_a_console() {
    go "$scratch/elsewhere" && console_menu $'\x1a'
    check "status 0" status_is 0
    check "not taken for a choice" lacks out "no such choice"
    check "asked once" [ "$(grep -c 'quits):' "$scratch/out")" = 1 ]
  }
  console_words=(menu)
  run_case menu_letters_in_a_console
  run_case menu_whole_way_in_a_console
  run_case menu_ctrl_z_in_a_console
else
  skip_case menu_letters_in_a_console "Windows only: the console window of a double click"
  skip_case menu_whole_way_in_a_console "Windows only: the console window of a double click"
  skip_case menu_ctrl_z_in_a_console "Windows only: the console's Ctrl+Z"
fi

end_cases
