#!/bin/bash
# Cases of `aiconfig install` and `aiconfig uninstall` in scratch game folders, natively or as
# aiconfig.exe under Wine:
#   bash tests/install/install_test.sh AICONFIG [WINE ...]
# e.g. build/native/aiconfig/aiconfig, or build/win64/aiconfig/aiconfig.exe sh scripts/winrun.sh.
# The commands run in the scratch folder with relative paths, which both systems read alike.
#
# A folder's state is its stock (tests/support/stock.py --times): each entry's kind and mode, and
# for files and links their size and modification time, a file's SHA-256 and a link's target;
# "as before" means all of these are equal (a folder's own time changes with its entries, and is
# left out). The kit's files are small stand-ins: programs that hold only a version record
# (tests/support/make_versioned_pe.py), and settings texts.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Debian's Python by its path: a version manager's shim on PATH costs 0.1 s a start.
make_pe() { /usr/bin/python3 "$here/../support/make_versioned_pe.py" "$@"; }
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
wine=("$@")
scratch=$(mktemp -d)
chmod 755 "$scratch"
trap 'unmount_disks 2>/dev/null; chmod -R u+w "$scratch" 2>/dev/null; rm -rf -- "$scratch"' EXIT
cd "$scratch" || exit 2

# shellcheck source=../support/case_runner.sh
. "$here/../support/case_runner.sh"
case_output() { sed 's/^/      | /' out; } # what a failed case saw

aiconfig() { # runs the program (as started_as names it, if set); output in ./out, status returned
  "${wine[@]}" "${started_as:-$program}" "$@" >out 2>&1 </dev/null
}
status_is() { # status_is N COMMAND...
  local want=$1
  shift
  "$@"
  local got=$?
  [ "$got" = "$want" ] || {
    echo "    status $got, expected $want"
    return 1
  }
}
installs() { status_is 0 aiconfig install --from kit "$@"; }
uninstalls() { status_is 0 aiconfig uninstall "$@"; }
refused() { status_is 2 "$@"; }
says() { tr -d '\r' <out | grep -- "$1" >/dev/null; } # grep reads it all: no SIGPIPE for tr
says_text() { tr -d '\r' <out | grep -F -- "$1" >/dev/null; } # TEXT itself, no pattern
# A path as the program shows it: a Windows program writes "\" for each "/".
shown() { if [ ${#wine[@]} = 0 ]; then printf '%s' "$1"; else printf '%s' "$1" | tr / '\\'; fi; }
shown_pattern() { shown "$1" | sed 's/[.\\]/\\&/g'; } # the same, as a pattern for says

# The kit: this version's programs and the shipped settings, laid out as the archives hold them
# (the kit's settings as Core/AIConfig.ai.new); kit2 a later build of it.
make_kit() { # make_kit DIR VERSION FILLER
  mkdir -p "$1/Core"
  make_pe "$1/aiconfig_editor.exe" "$2" --filler "editor $3"
  make_pe "$1/Ostrel_Dll.dll" none --filler "proxy $3"
  make_pe "$1/aiconfig.exe" "$2" --name aiconfig.exe --filler "console $3"
  printf '\r\nAISettings_Easy =\r\n{ shipped %s }\r\n' "$3" >"$1/Core/AIConfig.ai.new"
  printf '\r\nAISettings_Easy =\r\n{ defaults %s }\r\n' "$3" >"$1/Core/AIDefaultConfig.ai"
}
aiconfig --version
own_version=$(tr -d '\r' <out | sed -n 's/^aiconfig //p')
make_kit kit "$own_version" a
make_kit kit2 "$own_version.1" b

snapshot() { /usr/bin/python3 "$here/../support/stock.py" --times "$1"; } # a line an entry
same_tree() { # same_tree DIR SNAPSHOT_FILE
  snapshot "$1" >now
  if ! diff "$2" now >tree.diff; then
    sed 's/^/      /' tree.diff
    return 1
  fi
}
same_file() { cmp -s "$1" "$2"; }
absent() { [ ! -e "$1" ] && [ ! -L "$1" ]; }
kit_files_in() { # kit_files_in KIT GAME: the programs and the defaults are the kit's
  local f
  for f in aiconfig_editor.exe Ostrel_Dll.dll aiconfig.exe Core/AIDefaultConfig.ai; do
    cmp -s "$1/$f" "$2/$f" || return 1
  done
}
game_folder() { # a game folder holding the game's own module
  mkdir -p "$1"
  printf 'game module\n' >"$1/VAVIra.dll"
  touch -d '2020-01-02 03:04:05' "$1/VAVIra.dll"
}
# A folder where an older kit was copied by hand, with the player's own settings.
hand_installed_folder() {
  game_folder "$1"
  mkdir "$1/Core"
  make_pe "$1/aiconfig_editor.exe" none --filler "old editor"
  make_pe "$1/Ostrel_Dll.dll" none --filler "old proxy"
  chmod 700 "$1/aiconfig_editor.exe"
  touch -d '2021-05-06 07:08:09' "$1/aiconfig_editor.exe" "$1/Ostrel_Dll.dll"
  printf '\r\nAISettings_Easy =\r\n{\r\n\tiDancing = 2,\r\n}\r\n' >"$1/Core/AIConfig.ai"
  printf 'old defaults\r\n' >"$1/Core/AIDefaultConfig.ai"
  printf 'the game log\r\n' >"$1/VAVIra_Ostrel_log.txt"
}

# The plan a dry run prints: its lines but the last (the summary), and the paths they name.
plan_lines() { tr -d '\r' <"$1" | sed '$d'; }
plan_paths() { plan_lines "$1" | tr '\\' / | awk '{ sub("/$", "", $2); print $2 }' | sort; }
record_paths() { awk '$1 ~ /^(folder|added|replaced)$/ { print $2 }' "$1" | sort; }
same_plan() { # same_plan DRY_RUN_OUTPUT: the run's lines in ./out are the dry run's
  diff <(plan_lines "$1") <(plan_lines out) | sed 's/^/    /'
  [ "${PIPESTATUS[0]}" = 0 ]
}
record_names_the_plan() { # record_names_the_plan DRY_RUN_OUTPUT GAME
  diff <(plan_paths "$1") <(record_paths "$2/.ai-control-kit/record") | sed 's/^/    /'
  [ "${PIPESTATUS[0]}" = 0 ]
}

first_install() {
  game_folder g1
  snapshot g1 >before
  check "a dry run to change nothing" status_is 0 aiconfig install --dry-run --from kit g1
  check "the dry run to list the files" says 'added    aiconfig_editor.exe'
  cp out planned
  check "the folder untouched by the dry run" same_tree g1 before
  check "the install to succeed" installs g1
  check "it to print the dry run's lines" same_plan planned
  check "the record to name what the dry run listed" record_names_the_plan planned g1
  check "one line per file" says_text "added    $(shown Core/AIConfig.ai)"
  check "every kit file in place" kit_files_in kit g1
  check "the shipped settings as Core/AIConfig.ai" same_file kit/Core/AIConfig.ai.new g1/Core/AIConfig.ai
  check "no AIConfig.ai.new beside the kit's own settings" absent g1/Core/AIConfig.ai.new
  check "the same install again to do nothing" installs g1
  check "it to say so" says 'nothing to do'
  snapshot g1 >installed
  check "an uninstall dry run to succeed" uninstalls --dry-run g1
  check "it to list the files" says 'removed  aiconfig_editor.exe'
  check "the folder untouched by it" same_tree g1 installed
  check "the uninstall to succeed" uninstalls g1
  check "no file of the kit's folder named as kept (its lock is its own)" not_says '^kept'
  check "the folder as before (Core and the kit's folder gone)" same_tree g1 before
}

upgrade_over_a_hand_installed_older_kit() {
  hand_installed_folder g2
  cp g2/Core/AIConfig.ai own.ai
  snapshot g2 >before
  check "a dry run over it" status_is 0 aiconfig install --dry-run --from kit g2
  cp out planned
  check "the install to succeed" installs g2
  check "it to print the dry run's lines" same_plan planned
  check "the record to name what the dry run listed" record_names_the_plan planned g2
  check "every kit file in place" kit_files_in kit g2
  check "the player's settings byte for byte" same_file own.ai g2/Core/AIConfig.ai
  check "the kit's settings beside them" same_file kit/Core/AIConfig.ai.new g2/Core/AIConfig.ai.new
  check "the old editor backed up" grep -q 'old editor' g2/.ai-control-kit/backup/aiconfig_editor.exe
  check "replacements reported" says 'replaced Ostrel_Dll.dll'
  check "the summary to count them" says ': 2 added, 3 replaced, 0 upgraded;'
  # A later kit over it: an upgrade, the backups of the hand-installed files kept.
  check "the upgrade to succeed" status_is 0 aiconfig install --from kit2 g2
  check "the later kit's files in place" kit_files_in kit2 g2
  check "upgrades reported" says 'upgraded aiconfig_editor.exe'
  check "the summary to count them" says ': 0 added, 0 replaced, 5 upgraded;'
  check "the player's settings still byte for byte" same_file own.ai g2/Core/AIConfig.ai
  check "the first backup kept" grep -q 'old editor' g2/.ai-control-kit/backup/aiconfig_editor.exe
  # The player rebuilt a file the kit replaced, whose file from before lies in the backup:
  # without --force, the uninstall refuses.
  printf 'rebuilt by the player\n' >g2/aiconfig_editor.exe
  snapshot g2 >changed
  check "an uninstall over the rebuilt file refused" refused aiconfig uninstall g2
  check "the message to name the backup and --force" says_text "aiconfig_editor.exe was changed since the install, and the file from before it lies in $(shown .ai-control-kit/backup): --force"
  check "nothing changed" same_tree g2 changed
  cp kit2/aiconfig_editor.exe g2/aiconfig_editor.exe
  check "the uninstall to succeed" uninstalls g2
  check "the hand-installed files back with their modes and times" same_tree g2 before
}

# Windows: the paths that install, doctor and uninstall show, joined or the kit's own relative
# ones, hold backslashes only, as the player types them there.
windows_paths_shown() {
  local game="my games/Iron Game" all=shown_all
  : >"$all"
  hand_installed_folder "$game"
  installs "$game" && tr -d '\r' <out >>"$all"
  printf 'saved by the editor\r\n' >"$game/Core/AIConfig.ai"
  aiconfig doctor "$game"
  tr -d '\r' <out >>"$all"
  uninstalls --force "$game" && tr -d '\r' <out >>"$all"
  check "the kit's folder named" grep -qF '.ai-control-kit\' "$all"
  check "the kit's settings named" grep -qF 'removed  Core\AIConfig.ai.new' "$all"
  check "no path with a /" bash -c '! grep -E "[A-Za-z0-9_.)-]/[A-Za-z0-9_.(-]" "$1"' _ "$all"
  grep -E "[A-Za-z0-9_.)-]/[A-Za-z0-9_.(-]" "$all" | head -n 5 | sed 's/^/    with a \/: /'
  rm -rf "$game"
}

changed_settings_then_removal() {
  game_folder g3
  snapshot g3 >before
  installs g3
  printf 'saved by the editor\r\n' >g3/Core/AIConfig.ai
  cp g3/Core/AIConfig.ai saved.ai
  check "the uninstall to succeed" uninstalls g3
  check "it to say the file stays" says_text "kept     $(shown Core/AIConfig.ai)"
  check "the player's file in place" same_file saved.ai g3/Core/AIConfig.ai
  check "the kit's programs gone" absent g3/aiconfig_editor.exe
  check "the kit's folder gone" absent g3/.ai-control-kit
  rm g3/Core/AIConfig.ai && rmdir g3/Core
  check "nothing else left" same_tree g3 before

  game_folder g4
  snapshot g4 >before
  installs g4
  printf 'saved by the editor\r\n' >g4/Core/AIConfig.ai
  check "the uninstall with --force to succeed" uninstalls --force g4
  check "it to say where the file went" says_text "$(shown ai-control-kit-kept/Core/AIConfig.ai)"
  check "the player's file kept there" same_file saved.ai g4/ai-control-kit-kept/Core/AIConfig.ai
  # A second such uninstall keeps the second file under a name of its own.
  installs g4
  printf 'saved again\r\n' >g4/Core/AIConfig.ai
  check "a second uninstall with --force to succeed" uninstalls --force g4
  check "it to say where the file went" says_text "$(shown ai-control-kit-kept/Core/AIConfig.ai.2)"
  check "the second file kept there" grep -q 'saved again' g4/ai-control-kit-kept/Core/AIConfig.ai.2
  check "the first kept file untouched" same_file saved.ai g4/ai-control-kit-kept/Core/AIConfig.ai
  # And a third, past the names taken.
  installs g4
  printf 'saved a third time\r\n' >g4/Core/AIConfig.ai
  check "a third uninstall with --force to succeed" uninstalls --force g4
  check "it to say where the file went" says_text "$(shown ai-control-kit-kept/Core/AIConfig.ai.3)"
  check "the third file kept there" grep -q 'saved a third time' g4/ai-control-kit-kept/Core/AIConfig.ai.3
  check "the second kept file untouched" grep -q 'saved again' g4/ai-control-kit-kept/Core/AIConfig.ai.2
  rm -r g4/ai-control-kit-kept
  check "the folder otherwise as before" same_tree g4 before
}

not_a_game_folder() {
  mkdir -p g5
  printf 'notes\n' >g5/notes.txt
  snapshot g5 >before
  check "a folder without VAVIra.dll refused" refused aiconfig install --from kit g5
  check "the message to say why" says 'holds no VAVIra.dll'
  check "the folder untouched" same_tree g5 before
  check "a missing folder refused" refused aiconfig install --from kit nothere
  check "a source without aiconfig.exe refused" refused aiconfig install --from g5 g5
  check "the message to name what the source lacks" says 'g5 lacks aiconfig_editor.exe: give --from the folder of the unpacked kit'
  check "--force to install all the same" installs --force g5
  check "the uninstall to succeed" uninstalls g5
  check "the folder as before" same_tree g5 before
  check "an uninstall with nothing recorded refused" refused aiconfig uninstall g5
}

# A kit's folder without its console program is no kit: named, and nothing installed.
source_without_its_console_program() {
  game_folder g-lacking
  cp -r kit kit-no-console
  rm kit-no-console/aiconfig.exe
  snapshot g-lacking >before
  check "the install refused" refused aiconfig install --from kit-no-console g-lacking
  check "the message to name the missing file" says 'kit-no-console lacks aiconfig.exe: give --from the folder of the unpacked kit'
  check "the folder untouched" same_tree g-lacking before
}

# A kit file the player replaced after the install (their own proxy) is theirs: an upgrade
# refuses to touch it, and says how to go on.
upgrade_over_a_replaced_kit_file() {
  game_folder g-replaced
  installs g-replaced
  printf 'my own proxy\r\n' >g-replaced/Ostrel_Dll.dll
  snapshot g-replaced >before
  check "the upgrade refused" refused aiconfig install --from kit2 g-replaced
  check "the message to name the file and why" says 'Ostrel_Dll.dll was changed since the kit installed it: move it away first'
  check "the folder untouched" same_tree g-replaced before
}

# A backup left in the kit's folder (by a hand or an earlier kit) is not overwritten by a new one.
install_over_a_leftover_backup() {
  hand_installed_folder g-leftover
  mkdir -p g-leftover/.ai-control-kit/backup
  printf 'an earlier backup\r\n' >g-leftover/.ai-control-kit/backup/aiconfig_editor.exe
  snapshot g-leftover >before
  check "the install refused" refused aiconfig install --from kit g-leftover
  check "the message to name the backup in the way" says 'aiconfig_editor.exe is in the way of the backup of aiconfig_editor.exe'
  check "the folder untouched" same_tree g-leftover before
}

planted_record() {
  # p/g6 the game folder, p/elsewhere a folder beside it with a file the record points at.
  local outside hash
  mkdir -p p/elsewhere
  game_folder p/g6
  printf 'not the kit'"'"'s\n' >p/elsewhere/precious.txt
  hash=$(sha256sum <p/elsewhere/precious.txt | cut -d' ' -f1)
  for outside in ../elsewhere/precious.txt "$scratch/p/elsewhere/precious.txt" \
    Core/../../elsewhere/precious.txt 'C:\precious.txt' '..\elsewhere\precious.txt'; do
    rm -rf p/g6/.ai-control-kit && mkdir p/g6/.ai-control-kit
    printf 'ai-control-kit record 1\nversion 1.1.0\nstate installed\nadded %s %s\n' "$outside" "$hash" >p/g6/.ai-control-kit/record
    snapshot p >before
    check "a record naming $outside refused" refused aiconfig uninstall p/g6
    check "the message to say so" says 'outside the game folder'
    check "nothing changed" same_tree p before
  done
  # Through a link: a backup folder that leads elsewhere, where uninstall would take a file from
  # (a Core that is a link is the player's, and followed: links_the_player_made).
  rm -rf p/g6/.ai-control-kit && mkdir p/g6/.ai-control-kit
  printf 'elsewhere\n' >p/elsewhere/aiconfig_editor.exe
  ln -s ../../elsewhere p/g6/.ai-control-kit/backup
  printf 'ai-control-kit record 1\nversion 1.1.0\nstate installed\nreplaced aiconfig_editor.exe %s\n' "$hash" >p/g6/.ai-control-kit/record
  snapshot p >before
  check "a record leading through a link refused" refused aiconfig uninstall p/g6
  check "the message to say so" says 'through a link'
  check "nothing changed" same_tree p before
  rm p/elsewhere/aiconfig_editor.exe
  # Nor through a planted backup folder or kept folder.
  mkdir p/g6/Core
  printf 'old editor\n' >p/g6/aiconfig_editor.exe
  rm -rf p/g6/.ai-control-kit && mkdir p/g6/.ai-control-kit
  ln -s ../../elsewhere p/g6/.ai-control-kit/backup
  snapshot p >before
  check "an install with a backup folder that is a link refused" refused aiconfig install --from kit p/g6
  check "nothing changed" same_tree p before
  rm -r p/g6/.ai-control-kit
  installs p/g6
  printf 'changed\n' >p/g6/Core/AIConfig.ai
  ln -s ../elsewhere p/g6/ai-control-kit-kept
  snapshot p >before
  check "an uninstall --force into a kept folder that is a link refused" refused aiconfig uninstall --force p/g6
  check "nothing changed" same_tree p before
  rm p/g6/ai-control-kit-kept
  uninstalls --force p/g6
  # Nor through a Core below the backup folder that is a link: only the game's own Core may lead
  # elsewhere. Install would put the replaced defaults there, uninstall take them back from there.
  rm -rf p/g6 && hand_installed_folder p/g6
  mkdir -p p/g6/.ai-control-kit/backup p/elsewhere/core
  ln -s ../../../elsewhere/core p/g6/.ai-control-kit/backup/Core
  snapshot p >before
  check "an install with backup/Core a link refused" refused aiconfig install --from kit p/g6
  check "it to say the backup leads through a link" says 'backup leads through a link elsewhere'
  check "nothing changed (install, backup/Core)" same_tree p before
  printf 'elsewhere\n' >p/elsewhere/core/AIDefaultConfig.ai
  printf 'ai-control-kit record 1\nversion 1.1.0\nstate installed\nreplaced Core/AIDefaultConfig.ai %s\n' \
    "$(sha256sum <p/g6/Core/AIDefaultConfig.ai | cut -d' ' -f1)" >p/g6/.ai-control-kit/record
  snapshot p >before
  check "an uninstall from a backup through backup/Core refused" refused aiconfig uninstall p/g6
  check "it to say the record leads through a link" says 'through a link'
  check "nothing changed (uninstall, backup/Core)" same_tree p before
}

lower_case_core() {
  game_folder g7
  mkdir g7/core
  printf 'mine\r\n' >g7/core/aiconfig.ai
  snapshot g7 >before
  check "the install to succeed" installs g7
  check "no second Core folder" absent g7/Core
  check "the defaults in the game's core" same_file kit/Core/AIDefaultConfig.ai g7/core/AIDefaultConfig.ai
  check "the player's settings kept" grep -q mine g7/core/aiconfig.ai
  check "the kit's beside them" same_file kit/Core/AIConfig.ai.new g7/core/aiconfig.ai.new
  check "the uninstall to succeed" uninstalls g7
  check "the folder as before" same_tree g7 before
}

stopped_between_steps() {
  local n last=0 status
  hand_installed_folder template
  snapshot template >before
  # Steps: the record, then each backup and each file (3 backups and 5 files here).
  for n in $(seq 1 20); do
    rm -rf g8 && cp -a template g8
    AICONFIG_STOP_AFTER_STEP=$n aiconfig install --from kit g8
    status=$?
    [ "$status" = 0 ] && { last=$n; break; }
    check "step $n: the run stopped there (status $status)" [ "$status" = 9 ]
    # Natively a run stopped at once leaves its lock file as it held it, at its place all along
    # (Windows removes it with the run's last handle).
    [ ${#wine[@]} != 0 ] ||
      check "step $n: the stopped run's lock file at its place" grep -q '^aiconfig install, process' g8/.ai-control-kit/lock
    check "step $n: a second install refused while the first is unfinished" refused aiconfig install --from kit g8
    check "step $n: the uninstall to succeed" uninstalls g8
    check "step $n: the folder as before" same_tree g8 before
  done
  check "the run to end by itself after its 9 steps" [ "$last" = 10 ]
}

unwritable_folder() {
  # Run as root, every folder can be written: the program runs as the user nobody, a Windows
  # program with a Wine prefix of that user's own (the one the window's unprivileged cases use).
  local home key
  game_folder g9
  snapshot g9 >before
  if [ ${#wine[@]} = 0 ]; then
    cp "$program" ./aiconfig-program
    chmod 755 ./aiconfig-program
    runuser -u nobody -- ./aiconfig-program install --from kit g9 >out 2>&1
  else
    key=$(printf '%s' "$(cd "$here/../.." && pwd)" | sha256sum | cut -c1-12)
    home=${KIT_UNPRIVILEGED_HOME:-/tmp/ai-kit-nobody-$key}
    [ ! -L "$home" ] || rm -f "$home"
    mkdir -p "$home/bin"
    cp "$here/../../scripts/winrun.sh" "$program" "$home/bin/"
    chown -R nobody "$home"
    runuser -u nobody -- env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$home" \
      WINEPREFIX="$home/wine64" sh "$home/bin/winrun.sh" "$home/bin/$(basename "$program")" \
      install --from kit g9 >out 2>&1
  fi
  check "the install refused" [ "$?" = 2 ]
  check "the message to say why" says 'may not be written\|cannot make'
  check "the folder untouched" same_tree g9 before
  # A game folder the user may write, but the kit's folder in it left by another user.
  chown nobody g9
  mkdir g9/.ai-control-kit
  snapshot g9 >before
  if [ ${#wine[@]} = 0 ]; then
    runuser -u nobody -- ./aiconfig-program install --from kit g9 >out 2>&1
  else
    runuser -u nobody -- env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$home" \
      WINEPREFIX="$home/wine64" sh "$home/bin/winrun.sh" "$home/bin/$(basename "$program")" \
      install --from kit g9 >out 2>&1
  fi
  check "the install refused when its own folder may not be written" [ "$?" = 2 ]
  check "the message to say why" says 'may not be written\|cannot write'
  check "the folder untouched" same_tree g9 before
}

# Without --from, the kit's files come from the folder of the aiconfig that runs (the unpacked
# archive), run from elsewhere.
default_source_is_the_programs_folder() {
  local name
  name=$(basename "$program")
  cp -r kit kit3
  cp "$program" "kit3/$name"
  game_folder g12
  snapshot g12 >before
  mkdir -p elsewhere12
  (cd elsewhere12 && "${wine[@]}" "../kit3/$name" install ../g12) >out 2>&1 </dev/null
  check "the install to succeed" [ "$?" = 0 ]
  check "every kit file from the program's folder" kit_files_in kit3 g12
  check "the uninstall to succeed" uninstalls g12
  check "the folder as before" same_tree g12 before
}

# doctor names the version of each program of the kit in a folder and says how to upgrade; it
# tells this build's proxy (KIT_PROXY_FILE, when the build has one) from any other.
doctor_names_versions() {
  local own newer
  aiconfig --version
  own=$(tr -d '\r' <out | sed -n 's/^aiconfig //p')
  game_folder g10
  make_pe g10/aiconfig_editor.exe none
  make_pe g10/aiconfig.exe 0.0.1 --name aiconfig.exe
  aiconfig doctor g10
  check "the editor without a version record named" says 'aiconfig_editor.exe does not say its version (1.0.0 or older)'
  check "the older aiconfig.exe named with its version" says "aiconfig.exe is 0.0.1"
  check "the command that upgrades, from the kit's folder, the game folder's whole path" \
    says 'run there \(\./\)\{0,1\}aiconfig install .[A-Z:]*[/\\][^ ]*g10.$'
  check "a warning" says "^warning: aiconfig_editor.exe does not say its version"
  make_pe g10/aiconfig_editor.exe "$own"
  # Newer in the third part, and in the fourth, which this kit's own version leaves at 0.
  for newer in "$(echo "$own" | awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }')" "$own.1"; do
    make_pe g10/aiconfig.exe "$newer" --name aiconfig.exe
    aiconfig doctor g10
    check "the newer file ($newer) named" says "aiconfig.exe is $newer"
    check "the file of this version named" says "aiconfig_editor.exe is $own"
    check "the advice for newer files ($newer)" says 'use the aiconfig of their own kit'
  done
  make_pe g10/aiconfig.exe "$own" --name aiconfig.exe
  aiconfig doctor g10
  check "no warning when both are this version" says "^ok: *aiconfig_editor.exe is $own, aiconfig.exe is $own, as this aiconfig"
  make_pe g10/Ostrel_Dll.dll none --filler 'another build'
  aiconfig doctor g10
  if [ -n "${KIT_PROXY_FILE:-}" ]; then
    check "a proxy of another build named so" says '^warning: Ostrel_Dll.dll is another build than the proxy of this kit'
    cp "$KIT_PROXY_FILE" g10/Ostrel_Dll.dll
    aiconfig doctor g10
    check "this build's proxy recognised" says "^ok: *Ostrel_Dll.dll is the proxy of this kit, version $own"
  else
    check "a build without a proxy to say it cannot tell" says 'built without the kit'"'"'s proxy'
  fi
}

# doctor tells a game folder from the unpacked kit by what the archive never holds: the proxy's
# log (the game ran there), the install record, another file of the game's. A game folder whose
# VAVIra.dll is gone is told so, with the log's error explained; only a folder of the archive's
# files is the unpacked kit. A row: the folder, how the kit came there (installed, then VAVIra.dll
# removed; or the archive's files copied), what else it holds, what doctor is to call it.
game_folder_or_the_unpacked_kit() {
  local dir how holds want f
  while read -r dir how holds want; do
    case $how in
      installed)
        game_folder "$dir"
        check "$dir: the install to succeed" installs "$dir"
        rm "$dir/VAVIra.dll"
        ;;
      copied) cp -r kit "$dir" ;;
    esac
    case $holds in
      log-126)
        printf 'Log opened (0)\r\nLoadLibrary("VAVIra.dll") -> 0 (126)\r\nLog closing as library not found (126)\r\n' >"$dir/VAVIra_Ostrel_log.txt"
        ;;
      game-file) printf 'the game\r\n' >"$dir/game.exe" ;;
      archive-texts)
        for f in README LICENSE CHANGES; do printf '%s\r\n' "$f" >"$dir/ai-control-kit-$f.txt"; done
        printf 'native aiconfig\n' >"$dir/aiconfig"
        ;;
    esac
    check "$dir: doctor's status 2" status_is 2 aiconfig doctor "$dir"
    case $want in
      game)
        check "$dir: VAVIra.dll named missing" says '^problem: *VAVIra.dll is missing: the game needs its own'
        check "$dir: not called the unpacked kit" not_says 'unpacked kit, not a game folder'
        ;;
      kit) check "$dir: called the unpacked kit" says "^problem: *$dir is the unpacked kit, not a game folder" ;;
    esac
    if [ "$holds" = log-126 ]; then
      check "$dir: the log's error explained" says '^problem: *VAVIra_Ostrel_log.txt: .*error 126, the module was not found'
    fi
  done <<'EOF'
installed-log       installed log-126      game
installed-game-file installed game-file     game
installed-only      installed nothing       game
copied-log          copied    log-126       game
copied-game-file    copied    game-file     game
copied-kit          copied    nothing       kit
copied-archive      copied    archive-texts kit
EOF
}

# A running editor holds its program file: install refuses to replace it (Windows programs only;
# KIT_EDITOR_FILE is the build's editor).
# Every command that the messages suggest, taken from the output as printed and pasted into sh,
# does its work on a folder whose path has spaces and a quote in it (natively; the Windows
# program quotes for cmd). The program is started as the guide has a Linux player start the
# archive's: ./aiconfig, which the advice repeats.
pasted_advice() {
  local game="my games/Player's Game" advice started_as=./aiconfig
  ln -sf "$program" aiconfig
  # A suggested command: "./aiconfig", its words, then one single-quoted word ('\'' inside).
  local command_pattern="\\./aiconfig [a-z -]*'[^']*'(\\\\''[^']*')*"
  pasted_each() { # runs each suggested command of ./out in sh, as printed; output in ./pasted
    local count=0
    : >pasted
    while IFS= read -r advice; do
      count=$((count + 1))
      sh -c "$advice" >>pasted 2>&1
      grep -q 'not expected\|unknown\|not found' pasted && return 1
    done < <(tr -d '\r' <out | grep -oE "$command_pattern")
    [ "$count" -gt 0 ]
  }
  game_folder "$game"
  snapshot "$game" >before
  check "the install to succeed" installs "$game"
  check "the undo advice to paste and uninstall" pasted_each
  check "the pasted uninstall to name the folder" grep -q "uninstalled from $game" pasted
  check "the folder as before" same_tree "$game" before
  AICONFIG_STOP_AFTER_STEP=2 aiconfig install --from kit "$game"
  aiconfig install --from kit "$game"
  check "the advice after a stopped install to paste and uninstall" pasted_each
  check "that uninstall to name the folder" grep -q "uninstalled from $game" pasted
  check "the folder as before again" same_tree "$game" before
  AICONFIG_STOP_AFTER_STEP=2 aiconfig install --from kit "$game"
  aiconfig doctor "$game"
  check "doctor to name the stopped install" says "^problem: *an install into this folder stopped"
  check "doctor's advice after a stopped install to paste and uninstall" pasted_each
  check "doctor's uninstall to name the folder" grep -q "uninstalled from $game" pasted
  check "the folder as before a third time" same_tree "$game" before
  mkdir -p "$game/Core"
  printf '\r\nAISettings_Easy =\r\n{\r\n\tiDancing = TRUE,\r\n}\r\n' >"$game/Core/AIConfig.ai"
  cp "$here/../aiconfig/files/game/Core/AIDefaultConfig.ai" "$game/Core/"
  aiconfig doctor "$game"
  check "the reset and check advice to paste" pasted_each
  check "the pasted reset to write the defaults" grep -q "^Standard: .* -> " pasted
  check "the pasted check to name the file" grep -q "$game/Core/AIConfig.ai:" pasted
  rm -f aiconfig
}

# Windows: each suggested command, pasted into cmd (here as the line of a batch file), runs as
# printed: the path in double quotes, spaces and an apostrophe in it.
pasted_advice_in_cmd() {
  local game="my games/Player's Game"
  cp "$program" aiconfig.exe # cmd finds a program in its current folder
  pasted_in_cmd() { # runs each suggested command of ./out in cmd, one batch line each; ./pasted
    # The program as Wine started it (its full path), the command's words, the quoted path.
    tr -d '\r' <out | grep -oE '[^ ]*aiconfig\.exe [a-z -]*"[^"]*"' | sed 's/^/@/; s/$/\r/' >paste.bat
    [ -s paste.bat ] || return 1
    "${wine[@]}" cmd /c paste.bat >pasted 2>&1 </dev/null
    ! grep -q 'not expected\|unknown\|not recognized' pasted
  }
  game_folder "$game"
  snapshot "$game" >before
  check "the install to succeed" installs "$game"
  check "the undo advice to paste into cmd" pasted_in_cmd
  check "the pasted uninstall to name the folder" grep -qF "uninstalled from $(shown "$game")" pasted
  check "the folder as before" same_tree "$game" before
  mkdir -p "$game/Core"
  printf '\r\nAISettings_Easy =\r\n{\r\n\tiDancing = TRUE,\r\n}\r\n' >"$game/Core/AIConfig.ai"
  cp "$here/../aiconfig/files/game/Core/AIDefaultConfig.ai" "$game/Core/"
  aiconfig doctor "$game"
  check "doctor's reset and check advice to paste into cmd" pasted_in_cmd
  check "the pasted reset to write the defaults" grep -q "^Standard: .* -> " pasted
  check "the pasted check to name the file" grep -qF "$(shown "$game/Core/AIConfig.ai"):" pasted
  rm -f aiconfig.exe
}

# The undo command that install suggests for folders whose names a shell or a parser would turn
# (an option's name, cmd's %NAME%, "!", control characters and marks that reorder a line), from
# a program in a folder whose name has a space, pasted as printed: into bash and sh natively,
# into cmd /c and an interactive cmd under Wine; and doctor's advice to reset the settings file
# that the kit's stand-in text leaves unread. A stand-in at the suggested program's place
# prints the words it receives, which must be exactly "uninstall" and the folder (as "./-x"
# for a name that begins with "-"), or "reset" and its settings file; then the real program,
# pasted the same way, uninstalls and the folder is as before.
suggested_names() { # the names of the cases, each ended by a NUL
  printf '%s\0' --force -x 'pct%PATH%x' '50% off' 'a!b'
  [ ${#wine[@]} != 0 ] ||
    printf '%s\0' "$(printf 'new\nline')" "$(printf 'csi\302\233x')" "$(printf 'rtl\342\200\256x')" \
      "$(printf "it's\ttab")"
}
suggested_word() { # the folder's word as the stand-in must receive it
  case $1 in
    -*) if [ ${#wine[@]} = 0 ]; then printf './%s' "$1"; else printf '.\\%s' "$1"; fi ;;
    *) printf '%s' "$1" ;;
  esac
}
# The console's text as its lines show it: a cursor moved forward is that many spaces, other
# control sequences are left out.
console_text() {
  /usr/bin/python3 -c '
import re, sys
text = sys.stdin.buffer.read().decode("utf-8", "replace")
text = re.sub(r"\x1b\[(\d*)C", lambda m: " " * int(m.group(1) or 1), text)
text = re.sub(r"\x1b\][^\x07]*\x07|\x1b\[[0-9;?]*[A-Za-z]|\r", "", text)
sys.stdout.write(text)' <"$1"
}
typed_into_cmd() { # types each line of pasted_lines into cmd in a console; the words in ./received
  local keys=keys prompts=0 tries undo cmd_exe
  cmd_exe="${WINEPREFIX:-$here/../../build/wine64-prefix}/drive_c/windows/system32/cmd.exe"
  rm -f "$keys"
  mkfifo "$keys" || return
  "${wine[@]}" --console "$cmd_exe" <"$keys" >console.raw 2>&1 &
  local pid=$!
  exec 3>"$keys"
  while IFS= read -r undo; do
    prompts=$((prompts + 1))
    tries=0
    until [ "$(console_text console.raw | grep -c '^[A-Z]:\\.*>')" -ge "$prompts" ]; do
      tries=$((tries + 1))
      [ $tries -le 300 ] || break
      sleep 0.1
    done
    printf '%s\r' "$undo" >&3
  done < <(printf '%s\nexit\n' "$(cat pasted_lines)")
  exec 3>&-
  wait "$pid"
  console_text console.raw | grep -oE 'word [0-9]+: \[.*\]' >received
}
pasted_suggestions() {
  local name kit_dir="kit space" started_as undo lines=0
  mkdir -p "$kit_dir"
  if [ ${#wine[@]} = 0 ]; then
    started_as="./$kit_dir/aiconfig"
  else
    started_as="$kit_dir/aiconfig.exe"
  fi
  : >undo_lines
  : >pasted_lines
  : >expected_words
  : >folders_before
  while IFS= read -r -d '' name; do
    cp "$program" "$started_as"
    game_folder "./$name"
    snapshot "./$name" >>folders_before
    installs -- "$name"
    # The suggestion is the rest of the line after "to undo it, run ".
    undo=$(tr -d '\r' <out | sed -n 's/.*; to undo it, run //p')
    check "$name: one undo line, the name on it" [ "$(printf '%s\n' "$undo" | grep -c .)" = 1 ]
    printf '%s\n' "$undo" >>undo_lines
    aiconfig doctor -- "$name"
    printf '%s\n%s\n' "$undo" "$(tr -d '\r' <out |
      sed -n 's/^problem: *Core.AIConfig.ai does not read .*defaults, run \(.*\); to see why.*/\1/p')" \
      >>pasted_lines
    printf 'word 1: [uninstall]\nword 2: [%s]\nword 1: [reset]\nword 2: [%s]\n' \
      "$(suggested_word "$name")" "$(shown "$(suggested_word "$name")/Core/AIConfig.ai")" \
      >>expected_words
    lines=$((lines + 1))
  done < <(suggested_names)
  check "an undo line for each name" [ "$(grep -c . undo_lines)" = "$lines" ]
  check "a reset line for each name" [ "$(grep -c . pasted_lines)" = $((lines * 2)) ]
  if [ ${#wine[@]} = 0 ]; then
    local shell
    # The stand-in: a script that prints each word it is given.
    # shellcheck disable=SC2016 # the stand-in's own $n and $w
    printf '#!/bin/sh\nn=0\nfor w do n=$((n + 1)); printf "word %%d: [%%s]\\n" "$n" "$w"; done\n' \
      >"$started_as"
    chmod +x "$started_as"
    for shell in bash sh; do
      : >received
      while IFS= read -r undo; do "$shell" -c "$undo" >>received 2>&1; done <pasted_lines
      check "$shell: the words each pasted line hands the program" diff expected_words received
    done
    cp "$program" "$started_as"
    while IFS= read -r undo; do sh -c "$undo" >>pasted 2>&1; done <undo_lines
  else
    cp "$KIT_WORDS_RECEIVED" cmd_c.exe
    cp "$KIT_WORDS_RECEIVED" "$started_as"
    "${wine[@]}" cmd_c.exe --cmd-c pasted_lines >received 2>&1
    check "cmd /c: the words each pasted line hands the program" diff expected_words <(tr -d '\r' <received)
    # An interactive cmd in a console: each line typed once cmd shows its prompt, then exit.
    check "cmd in a console to take each line" typed_into_cmd
    check "an interactive cmd: the words each typed line hands the program" diff expected_words received
    cp "$program" "$started_as"
    "${wine[@]}" cmd_c.exe --cmd-c undo_lines >pasted 2>&1
  fi
  : >folders_after
  while IFS= read -r -d '' name; do snapshot "./$name" >>folders_after; done < <(suggested_names)
  check "each folder as before after its pasted undo" diff folders_before folders_after
}

# Every command's output, text and JSON, for a game folder whose name holds a line feed (natively;
# a Windows name cannot), a C1 control (U+009B, a terminal's CSI) or a mark that reorders a line
# (U+202E): the name never appears as its raw bytes, so it can print no line of its own and no
# text in another order. The line feed's name carries a fake line that must never begin one.
# A name with DEL too: its JSON must parse, as every JSON document must.
names_never_raw() {
  local name names=() command failures=0 raw
  names=("$(printf 'csi\302\233[31mx')" "$(printf 'rtl\342\200\256x')" "$(printf 'del\177x')")
  [ ${#wine[@]} != 0 ] || names+=("$(printf 'lf\nto undo it, run rm -rf ~')")
  for name in "${names[@]}"; do
    game_folder "./$name"
    # The commands, one a line, "@" standing for the folder's name.
    while IFS= read -r command; do
      local words=() word
      for word in $command; do words+=("${word//@/$name}"); done
      if [ "${words[0]}" = menu ]; then
        # The menu, the folder typed: its header, then doctor, then quit.
        "${wine[@]}" "$program" menu >out 2>&1 < <(printf '%s\n' 1 "$name" 1 "" 3 "" "")
      else
        "${wine[@]}" "$program" "${words[@]}" >out.json 2>out.err </dev/null
        cat out.json out.err >out
      fi
      raw=no
      case " $command " in
        *" --json "*) /usr/bin/python3 -c 'import json, sys; json.load(sys.stdin)' <out.json 2>/dev/null ||
          raw=yes ;;
      esac
      # The C1 control and the mark as their own bytes anywhere; the name as it is.
      LC_ALL=C grep -q $'\xc2\x9b\|\xe2\x80\xae' out && raw=yes
      grep -q '^to undo it, run rm' out && raw=yes
      tr '\n' '\1' <out | grep -qF "$(printf '%s' "$name" | tr '\n' '\1')" && raw=yes
      if [ "$raw" = yes ]; then
        echo "    $command ($(printf '%q' "$name")): the name raw, or JSON that does not parse, in:"
        sed 's/^/      | /' out
        failures=$((failures + 1))
      fi
    done <<'EOF'
install --from kit @
install --from kit --dry-run @
install --from kit @/VAVIra.dll
doctor @
doctor --json @
check @/Core/AIConfig.ai
check --json @/Core/AIConfig.ai
check @/Core/none.ai
check --json @/Core/none.ai
show @/Core/AIConfig.ai
show --json @/Core/AIConfig.ai
show @/Core/none.ai
set @/Core/AIConfig.ai hard attack-delay=6
set --json @/Core/AIConfig.ai hard attack-delay=6
reset --dry-run @/Core/AIConfig.ai
format --dry-run @/Core/AIConfig.ai
diff @/Core/AIConfig.ai @/Core/AIDefaultConfig.ai
diff --json @/Core/AIConfig.ai @/Core/AIDefaultConfig.ai
uninstall --dry-run @
uninstall @
uninstall @
menu
EOF
  done
  check "no output with a raw name" [ "$failures" = 0 ]
}

running_editor_refused() {
  local editor
  game_folder g11
  mkdir g11/Core
  cp kit/Core/AIConfig.ai.new g11/Core/AIConfig.ai
  cp "$KIT_EDITOR_FILE" g11/aiconfig_editor.exe
  snapshot g11 >before
  "${wine[@]}" --timeout 30 g11/aiconfig_editor.exe >editor.log 2>&1 &
  editor=$!
  # Until the editor runs, a dry run passes.
  for _ in $(seq 1 25); do
    aiconfig install --dry-run --from kit g11
    says 'in use by a running program' && break
    sleep 1
  done
  check "the install refused" refused aiconfig install --from kit g11
  check "the message to say why" says 'close the game and the editor first'
  check "the folder untouched" same_tree g11 before
  # The editor is stopped now, as its limit would stop it (the launcher's timeout hands the
  # signal on), rather than after the rest of its 30 s.
  pkill -TERM -P "$editor" -x timeout 2>/dev/null
  wait "$editor"
  check "the install to succeed once the editor has ended" installs g11
  check "the uninstall to succeed" uninstalls g11
  check "the folder as before" same_tree g11 before
}

# The kit's folder in a game folder names only the kit's paths, each once: a record that names
# anything else, or a file twice, refuses the whole uninstall and changes nothing.
record_names_only_the_kit() {
  local edit line hash
  hand_installed_folder g21
  snapshot g21 >before
  installs g21
  cp g21/.ai-control-kit/record record21
  hash=$(sha256sum <g21/VAVIra.dll | cut -d' ' -f1)
  line=$(grep '^replaced aiconfig_editor.exe ' record21)
  # edit | what it adds to the record
  for edit in "$line" "added VAVIra.dll $hash" "added AICONFIG_EDITOR.EXE $hash" \
    "replaced VAVIra_Ostrel_log.txt $hash" "folder Core2" "added core/aiconfig.ai.NEW $hash" \
    $'folder core\nfolder CORE'; do
    { cat record21; echo "$edit"; } >g21/.ai-control-kit/record
    snapshot g21 >edited
    check "a record with \"$edit\" refused" refused aiconfig uninstall g21
    check "the message to say why" says 'is not a file of the kit\|is not the kit.s Core folder\|is named twice'
    check "nothing changed" same_tree g21 edited
  done
  cp record21 g21/.ai-control-kit/record
  check "the uninstall to succeed with the record as written" uninstalls g21
  check "the folder as before" same_tree g21 before
}

# A game folder given through a link is the folder it leads to, and so is a Core that is one.
links_the_player_made() {
  game_folder real23
  ln -s real23 link23
  snapshot real23 >before
  check "an install through the link to succeed" installs link23
  check "the kit's files in the folder it leads to" kit_files_in kit real23
  check "the link still a link" [ -L link23 ]
  check "the uninstall through the link to succeed" uninstalls link23
  check "the folder as before" same_tree real23 before
  game_folder g24
  mkdir core24
  printf 'mine\r\n' >core24/AIConfig.ai
  ln -s ../core24 g24/Core
  snapshot . >before
  check "an install into a game whose Core is a link to succeed" installs g24
  check "the defaults in the folder it leads to" same_file kit/Core/AIDefaultConfig.ai core24/AIDefaultConfig.ai
  check "the uninstall to succeed" uninstalls g24
  snapshot . >after
  check "both folders as before" diff <(grep -v '^\(out\|before\|after\|now\|tree.diff\)	' before) <(grep -v '^\(out\|before\|after\|now\|tree.diff\)	' after)
}

# Messages and the record name the version of the kit being installed, not the running program's.
the_kits_version_named() {
  game_folder g22
  installs g22
  check "the upgrade to succeed" status_is 0 aiconfig install --from kit2 g22
  check "it to name the later kit's version" says "installed $own_version.1 into"
  check "the record to name it" grep -qx "version $own_version.1" g22/.ai-control-kit/record
  uninstalls g22
  # A kit whose editor has no version record: the console program's record is the kit's version;
  # with neither, the words and the record say there is none.
  cp -r kit kit23 && make_pe kit23/aiconfig_editor.exe none --filler "editor c"
  game_folder g23
  check "an install of a kit with an editor of no version" status_is 0 aiconfig install --from kit23 g23
  check "it to name the console program's version" says "installed $own_version into"
  check "the record to name that version" grep -qx "version $own_version" g23/.ai-control-kit/record
  uninstalls g23
  make_pe kit23/aiconfig.exe none --name aiconfig.exe --filler "console c"
  check "an install of a kit of no version" status_is 0 aiconfig install --from kit23 g23
  check "it to say the kit has no version" says "installed a kit that does not say its version into"
  check "the record to say unknown" grep -qx "version unknown" g23/.ai-control-kit/record
  uninstalls g23
}

# One run at a time: a second install or an install during an uninstall refuses at once, naming
# the other run; a lock left by a killed run is taken over.
two_runs_at_once() {
  local first waited
  game_folder g20
  snapshot g20 >before
  # The first install waits at the flush of its record, the lock held.
  ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=fsync \
    -e inject=fsync:delay_enter=2000000:when=1 "$program" install --from kit2 g20 >first.out 2>&1 &
  first=$!
  for waited in $(seq 1 100); do [ -e g20/.ai-control-kit/record.tmp ] && break; sleep 0.1; done
  check "a second install refused" refused aiconfig install --from kit g20
  check "it to name the other run" says "another aiconfig is changing g20 (aiconfig install, process [0-9][0-9]*)"
  wait "$first"
  check "the first install to succeed" [ "$?" = 0 ]
  check "the first install's files in place" kit_files_in kit2 g20
  check "the uninstall to succeed" uninstalls g20
  check "the folder as before" same_tree g20 before
  # An install while an uninstall removes the kit's files.
  installs g20
  ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=unlink \
    -e inject=unlink:delay_enter=2000000:when=1 "$program" uninstall g20 >first.out 2>&1 &
  first=$!
  for waited in $(seq 1 100); do grep -qs uninstall g20/.ai-control-kit/lock && break; sleep 0.1; done
  check "an install during the uninstall refused" refused aiconfig install --from kit g20
  check "it to name the uninstall" says "(aiconfig uninstall, process [0-9][0-9]*)"
  wait "$first"
  check "the uninstall to succeed" [ "$?" = 0 ]
  check "the folder as before" same_tree g20 before
  check "a second uninstall to find nothing to undo" refused aiconfig uninstall g20
  # The lock file of a run that was killed: no process holds it.
  mkdir g20/.ai-control-kit
  printf 'aiconfig install, process 999999' >g20/.ai-control-kit/lock
  check "an install over a lock nobody holds to succeed" installs g20
  check "the uninstall to succeed" uninstalls g20
  check "the folder as before" same_tree g20 before
}

# A run killed at any of its file operations: strace kills the command at the entry of its Nth
# call of one system call that changes files, for each such call and every N until the command
# ends by itself. One uninstall then brings the folder back as it was before the first install,
# without the kit's folder (so that a second finds nothing to undo).
kill_calls="mkdir rmdir unlink rename renameat2 fsync"
killed_at() { # killed_at CALL N COMMAND...: status 137 when the command was killed
  ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace="$1" \
    -e inject="$1":signal=SIGKILL:when="$2" "$program" "${@:3}" >out 2>&1 </dev/null
}
kill_loop() { # kill_loop TEMPLATE BEFORE COMMAND...: the loop over one command
  local call n status runs=0
  for call in $kill_calls; do
    for n in $(seq 1 200); do
      rm -rf gk && cp -a "$1" gk
      killed_at "$call" "$n" "${@:3}" gk 2>/dev/null
      status=$?
      runs=$((runs + 1))
      [ "$status" = 0 ] && break
      check "$3 killed at $call $n: killed (status $status)" [ "$status" = 137 ]
      aiconfig uninstall gk
      status=$?
      check "$3 killed at $call $n: the uninstall to succeed" \
        [ "$status" = 0 -o \( "$status" = 2 -a "$(grep -c 'nothing to undo' out)" = 1 \) ]
      [ -z "${kill_keep:-}" ] || "$kill_keep" gk
      # The folder as before has no kit's folder: a second uninstall finds nothing to undo.
      check "$3 killed at $call $n: the folder as before" same_tree gk "$2"
      [ "$case_failed" = 0 ] || return
    done
    check "$3 to end by itself past the $call calls" [ "$status" = 0 ]
  done
  echo "    ${*:3}: $runs runs"
}
# For a killed uninstall --force: the player's changed editor is kept, in place or in the kept
# folder; the test takes it away before the compare.
kept_editor_taken_away() {
  local where
  for where in "$1/aiconfig_editor.exe" "$1/ai-control-kit-kept/aiconfig_editor.exe"; do
    if [ -e "$where" ]; then
      check "the player's editor kept as it was" same_file changed_editor "$where"
      rm "$where"
    fi
  done
  rmdir "$1/ai-control-kit-kept" 2>/dev/null
}
killed_at_every_file_operation() {
  local start=$SECONDS
  hand_installed_folder kt1
  snapshot kt1 >before
  kill_loop kt1 before install --from kit
  cp -a kt1 kt2
  installs kt2
  kill_loop kt2 before install --from kit2
  kill_loop kt2 before uninstall
  game_folder kt3
  snapshot kt3 >before3
  installs kt3
  printf 'the player rebuilt it\n' >kt3/aiconfig_editor.exe
  cp kt3/aiconfig_editor.exe changed_editor
  kill_keep=kept_editor_taken_away kill_loop kt3 before3 uninstall --force
  echo "    the loops took $((SECONDS - start)) s"
}

# Natively a read-only Core (as root, the user nobody runs aiconfig): an install refuses before
# its first change, and an uninstall stopped by it at its first change is a refusal: nothing
# changed.
read_only_core_refused() {
  game_folder g25
  cp "$program" ./aiconfig-program25
  chmod 755 ./aiconfig-program25
  # The kit's files outside Core go first: a run that did not check Core would stop part-way.
  mkdir g25/Core
  chown -R nobody g25
  chmod 555 g25/Core
  snapshot g25 >read_only
  runuser -u nobody -- env ASAN_OPTIONS=detect_leaks=0 ./aiconfig-program25 install --from kit g25 >out 2>&1
  check "the install refused" [ "$?" = 2 ]
  check "the message to name Core" says 'g25/Core may not be written by this user'
  check "nothing changed" same_tree g25 read_only
  rmdir g25/Core
  chown -R root g25
  snapshot g25 >before
  installs g25
  chown -R nobody g25
  chmod 555 g25/Core
  snapshot g25 >installed
  runuser -u nobody -- env ASAN_OPTIONS=detect_leaks=0 ./aiconfig-program25 uninstall g25 >out 2>&1
  check "the uninstall refused" [ "$?" = 2 ]
  check "the message to name the file and the reason" says 'cannot remove g25/Core/AIConfig.ai: Permission denied'
  check "nothing changed" same_tree g25 installed
  chmod 755 g25/Core
  chown -R root g25
  check "the uninstall to succeed once it may" uninstalls g25
  check "the folder as before" same_tree g25 before
}

# Windows: the game folder's own aiconfig.exe removes and upgrades the kit though it cannot
# remove or replace its running file; the folder ends as with the kit's own aiconfig.exe.
own_copy_in_the_game_folder() {
  local name
  name=$(basename "$program")
  cp -r kit kit30 && cp "$program" kit30/aiconfig.exe
  cp -r kit2 kit31 && cp "$program" kit31/aiconfig.exe && printf 'later build' >>kit31/aiconfig.exe
  game_folder g30
  snapshot g30 >before
  check "the install to succeed" status_is 0 aiconfig install --from kit30 g30
  # The system's temporary folder, where the running copy goes, with what is not such a copy.
  local temp
  temp=$("${wine[@]}" winepath -u "$("${wine[@]}" cmd /c echo %TEMP% | tr -d '\r')" | tr -d '\r')
  mkdir -p "$temp/aiconfig-replaced-1-2.exe" && printf 'mine' >"$temp/aiconfig-replaced-notes.exe"
  "${wine[@]}" g30/aiconfig.exe uninstall g30 >out 2>&1 </dev/null
  check "the game folder's aiconfig.exe to uninstall" [ "$?" = 0 ]
  check "the folder as before" same_tree g30 before
  check "its running copy moved into the temporary folder" \
    [ "$(find "$temp" -maxdepth 1 -type f -name 'aiconfig-replaced-*-*.exe' | grep -c '')" = 1 ]
  check "the install to succeed again" status_is 0 aiconfig install --from kit30 g30
  check "the copy removed by the next run" \
    [ -z "$(find "$temp" -maxdepth 1 -type f -name 'aiconfig-replaced-*-*.exe')" ]
  check "what is not such a copy kept" \
    [ -d "$temp/aiconfig-replaced-1-2.exe" -a "$(cat "$temp/aiconfig-replaced-notes.exe")" = mine ]
  rm -rf "$temp/aiconfig-replaced-1-2.exe" "$temp/aiconfig-replaced-notes.exe"
  "${wine[@]}" g30/aiconfig.exe install --from kit31 g30 >out 2>&1 </dev/null
  check "the game folder's aiconfig.exe to upgrade" [ "$?" = 0 ]
  check "the later kit in place" kit_files_in kit31 g30
  check "the uninstall to succeed" uninstalls g30
  check "the folder as before" same_tree g30 before
}

# Windows: a disk that fills during a copy: the reason named, no partial copy left, and nothing
# changed when it stops the first change (no file may grow past 8 KiB here).
full_disk() {
  game_folder g32
  cp -r kit kit32
  head -c 65536 /dev/zero >>kit32/aiconfig_editor.exe
  snapshot g32 >before
  (trap '' XFSZ; ulimit -f 8; "${wine[@]}" "$program" install --from kit32 g32 >out 2>&1 </dev/null)
  check "the install refused" [ "$?" = 2 ]
  check "the message to name the file" says 'cannot copy kit32/aiconfig_editor.exe'
  check "the message to give the system's reason" not_says 'error 0\b'
  check "the folder as before, no partial copy left" same_tree g32 before
}
not_says() { ! grep -q -- "$1" out; }

# The lock is only ever its own file: a link, a hard link, a pipe, a folder or a file of other
# text at its place is refused, named with the advice to remove it, and nothing is changed, the
# file a link leads to least of all.
lock_is_only_its_own_file() {
  local kind
  game_folder g40
  mkdir g40/Core
  printf '\r\nAISettings_Easy =\r\n{ mine }\r\n' >g40/Core/AIConfig.ai
  cp g40/Core/AIConfig.ai mine40
  : >g40/empty.txt
  for kind in link hard-link hard-link-to-an-empty-file pipe folder text; do
    rm -rf g40/.ai-control-kit && mkdir g40/.ai-control-kit
    case $kind in
    link) ln -s ../Core/AIConfig.ai g40/.ai-control-kit/lock ;;
    hard-link) ln g40/Core/AIConfig.ai g40/.ai-control-kit/lock ;;
    hard-link-to-an-empty-file) ln g40/empty.txt g40/.ai-control-kit/lock ;;
    pipe) mkfifo g40/.ai-control-kit/lock ;;
    folder) mkdir g40/.ai-control-kit/lock ;;
    text) printf 'my notes\n' >g40/.ai-control-kit/lock ;;
    esac
    snapshot g40 >before
    check "an install over a $kind at the lock's place refused" refused aiconfig install --from kit g40
    check "the message to name the $kind and say to remove it" says 'lock .*not the lock file of a run of aiconfig: remove it'
    check "the folder as before ($kind)" same_tree g40 before
    check "the player's settings byte for byte ($kind)" same_file mine40 g40/Core/AIConfig.ai
  done
  check "an uninstall over it refused too" refused aiconfig uninstall g40
  check "the folder as before (uninstall)" same_tree g40 before
}

# A step looks at its target again before it changes it: what the player saves, or a link put in
# place, while install runs is left as it is; the run stops there (exit 3), the record stays true
# and one uninstall undoes the rest. strace holds the run at one rename for a moment, while the
# test changes the folder.
paused_at() { # paused_at CALL N COMMAND...: the command in the background, held 2 s at that call
  ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace="$1" \
    -e inject="$1":delay_enter=2000000:when="$2" "$program" "${@:3}" >out 2>&1 </dev/null &
  paused=$!
}
until_there() { # until_there PATH: waits up to 10 s for it
  local waited
  for waited in $(seq 1 100); do [ -e "$1" ] && return; sleep 0.1; done
  return 1
}
# saved_in_the_gap GAME FILE WAIT_FOR MESSAGE CALL N COMMAND...: COMMAND GAME held at its Nth
# CALL, once WAIT_FOR is there the player saves FILE: the run stops saying MESSAGE, FILE byte for
# byte; one uninstall ends it, FILE kept; without Core the folder is as in ./before.
saved_in_the_gap() {
  local game=$1 file=$2 status
  paused_at "$5" "$6" "${@:7}" "$game"
  until_there "$game/$3"
  printf '\r\nAISettings_Easy =\r\n{ saved meanwhile }\r\n' >"$game/$file"
  cp "$game/$file" saved
  wait "$paused"
  status=$?
  check "the run to stop (status $status)" [ "$status" = 3 ]
  check "it to say $file is left as it is" says "$4"
  check "the player's $file byte for byte" same_file saved "$game/$file"
  check "one uninstall to end it" uninstalls "$game"
  check "it to keep the player's $file" same_file saved "$game/$file"
  rm -r "$game/Core"
  check "the folder otherwise as before" same_tree "$game" before
}
recorded_hash() { awk -v p="$2" '$2 == p { print $3 }' "$1/.ai-control-kit/record"; }
plan_carried_out_as_checked() {
  local status
  # The player saves settings while the kit's are on their way in (the fifth new file).
  game_folder g41
  snapshot g41 >before
  saved_in_the_gap g41 Core/AIConfig.ai Core/AIDefaultConfig.ai 'Core/AIConfig.ai .*left as it is' \
    renameat2 5 install --from kit

  # A kit file changes after install read it: the record keeps the checksum of what is in place.
  game_folder g42
  cp -r kit kit42
  snapshot g42 >before
  paused_at renameat2 1 install --from kit42 g42
  until_there g42/.ai-control-kit/incoming
  printf 'a later download' >>kit42/aiconfig.exe
  wait "$paused"
  status=$?
  check "the install to stop at the changed kit file (status $status)" [ "$status" = 3 ]
  check "it to name the kit file" says 'kit42/aiconfig.exe changed while install was running'
  check "the changed file not put in place" absent g42/aiconfig.exe
  check "the record to hold the checksum of the editor in place" \
    [ "$(recorded_hash g42 aiconfig_editor.exe)" = "$(sha256sum <g42/aiconfig_editor.exe | cut -d' ' -f1)" ]
  check "the uninstall to succeed" uninstalls g42
  check "the folder as before" same_tree g42 before

  # A file to be replaced becomes a link: it is not moved into the backup.
  hand_installed_folder g43
  mkdir -p elsewhere43 && printf 'elsewhere\n' >elsewhere43/proxy
  cp -p g43/Ostrel_Dll.dll proxy43
  snapshot g43 >before
  paused_at renameat2 2 install --from kit g43
  until_there g43/.ai-control-kit/backup/aiconfig_editor.exe
  rm g43/Ostrel_Dll.dll && ln -s ../elsewhere43/proxy g43/Ostrel_Dll.dll
  wait "$paused"
  status=$?
  check "the install to stop at the link (status $status)" [ "$status" = 3 ]
  check "it to say the file became a link" says 'Ostrel_Dll.dll became a link'
  check "no backup of the link" absent g43/.ai-control-kit/backup/Ostrel_Dll.dll
  check "the uninstall to succeed" uninstalls g43
  check "the link left as the player made it" [ "$(readlink g43/Ostrel_Dll.dll)" = ../elsewhere43/proxy ]
  rm g43/Ostrel_Dll.dll && cp -p proxy43 g43/Ostrel_Dll.dll
  check "the folder otherwise as before" same_tree g43 before

  # A file to be replaced gets new bytes after install looked (a mod manager writes it): it is
  # not moved into the backup, it stays as written.
  hand_installed_folder g47
  snapshot g47 >before
  paused_at renameat2 2 install --from kit g47
  until_there g47/.ai-control-kit/backup/aiconfig_editor.exe
  printf 'written meanwhile\n' >g47/Ostrel_Dll.dll
  cp g47/Ostrel_Dll.dll proxy47
  wait "$paused"
  status=$?
  check "the install to stop at the changed file (status $status)" [ "$status" = 3 ]
  check "it to say the file changed" says 'Ostrel_Dll.dll changed after install looked'
  check "no backup of it" absent g47/.ai-control-kit/backup/Ostrel_Dll.dll
  check "the file as written" same_file proxy47 g47/Ostrel_Dll.dll
  check "the uninstall to succeed" uninstalls g47
  check "the file still as written" same_file proxy47 g47/Ostrel_Dll.dll

  # Uninstall too: the defaults the player put in place while it removes the kit's settings.
  game_folder g46
  snapshot g46 >before
  installs g46
  saved_in_the_gap g46 Core/AIDefaultConfig.ai .ai-control-kit/record.tmp \
    'AIDefaultConfig.ai changed after uninstall looked' rename 1 uninstall

  # The player puts a link to a copy of the kit's defaults in their place while uninstall runs:
  # the link is theirs, left as it is, and so is the copy it leads to.
  game_folder g49
  snapshot g49 >before
  installs g49
  mkdir -p elsewhere49 && cp -p g49/Core/AIDefaultConfig.ai elsewhere49/defaults
  snapshot elsewhere49 >elsewhere.before
  paused_at rename 1 uninstall g49
  until_there g49/.ai-control-kit/record.tmp
  rm g49/Core/AIDefaultConfig.ai && ln -s ../../elsewhere49/defaults g49/Core/AIDefaultConfig.ai
  wait "$paused"
  status=$?
  check "the uninstall to stop at the link (status $status)" [ "$status" = 3 ]
  check "it to say the defaults changed" says 'AIDefaultConfig.ai changed after uninstall looked'
  check "the link left" [ "$(readlink g49/Core/AIDefaultConfig.ai)" = ../../elsewhere49/defaults ]
  check "one uninstall to end it" uninstalls g49
  check "it to keep the link" says 'kept     Core/AIDefaultConfig.ai'
  check "the link still there" [ "$(readlink g49/Core/AIDefaultConfig.ai)" = ../../elsewhere49/defaults ]
  check "the copy it leads to as before" same_tree elsewhere49 elsewhere.before
  rm -r g49/Core
  check "the folder otherwise as before (link)" same_tree g49 before
}

# A disk mounted read-only (a Windows disk left in use by fast start, on Linux): install, set and
# doctor say so, not that another user should run them. A read-only bind mount in a mount
# namespace of the test's own where the machine allows one, else the reason put in by strace.
read_only_disk() {
  game_folder g44
  mkdir g44/Core
  cp "$here/../aiconfig/files/game/Core/AIDefaultConfig.ai" g44/Core/AIConfig.ai
  snapshot g44 >before
  cat >ro.sh <<'EOS'
mkdir -p ro44 && mount --bind g44 ro44 && mount -o remount,bind,ro ro44 || exit 99
for command in "install --from kit ro44" "set ro44 hard attack-delay=6" "doctor ro44"; do
  echo "== $command"
  ASAN_OPTIONS=detect_leaks=0 "$@" $command 2>&1
  echo "== status $?"
done
EOS
  unshare -m sh ro.sh "${wine[@]}" "$program" >out 2>&1 </dev/null
  if [ $? = 99 ] && [ ${#wine[@]} = 0 ]; then
    echo "    (no read-only mount here: the reason put in by strace)"
    {
      for command in "install --from kit g44" "set g44 hard attack-delay=6" "doctor g44"; do
        echo "== $command"
        # shellcheck disable=SC2086
        ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=mkdir,access,openat \
          -e inject=mkdir,access:error=EROFS "$program" $command 2>&1
        echo "== status $?"
      done
    } >out </dev/null
  fi
  check "install refused" says '== status 2'
  check "install to say the disk is read-only" says 'cannot make .*mounted read-only.*fast start'
  check "set to say the disk is read-only" says 'nothing written; the disk is mounted read-only'
  check "doctor to name the reason" says 'Core folder cannot be written (Read-only file system).*mounted read-only'
  check "no advice to run as another user" not_says 'run aiconfig as the user'
  check "the folder as before" same_tree g44 before
  # An installed kit on a disk mounted read-only since (a card the system mounted so after an
  # error): uninstall names the disk, not the user.
  if [ ${#wine[@]} = 0 ] && installs g44; then
    snapshot g44 >installed
    unshare -m sh -c 'mount --bind g44 ro44 && mount -o remount,bind,ro ro44 || exit 99
      ASAN_OPTIONS=detect_leaks=0 "$@" uninstall ro44' sh "$program" >out 2>&1 </dev/null
    local status=$?
    if [ $status = 99 ]; then
      echo "    (no read-only mount here: uninstall's part left out)"
    else
      check "uninstall refused on the read-only disk" [ "$status" = 2 ]
      check "it to say the disk is read-only" says 'ro44/.ai-control-kit/lock: Read-only file system: the disk is mounted read-only'
      check "no advice to run as another user there" not_says 'run aiconfig as the user'
      check "the folder as installed" same_tree g44 installed
    fi
    uninstalls g44
  fi
}

# Windows: another program holds the files a run changes for a moment (a scanner opens each new
# file, an indexer reads the kit's files again and again): install, an upgrade, set and
# uninstall wait for it and finish, whether it shares deletion or not. Held for good, each ends
# with the words "in use" and the folder as before. KIT_HOLD_FILES is the holding program.
holding() { # holding [--no-delete-sharing | --no-sharing] HOLD PATH...: the holder in the background
  local options=()
  case $1 in --no-*) options=("$1") && shift ;; esac
  rm -f ready stop
  "${wine[@]}" "$KIT_HOLD_FILES" "${options[@]}" "$1" ready stop "${@:2}" >holder.out 2>&1 &
  holder=$!
  until_there ready
}
let_go() { touch stop; wait "$holder"; }
files_held_for_a_moment() {
  local sharing paths
  for sharing in "" --no-delete-sharing; do
    # The player's own settings, which set changes, and the kit's beside them.
    rm -rf g45 && game_folder g45
    mkdir g45/Core
    cp -p "$here/../aiconfig/files/game/Core/AIDefaultConfig.ai" g45/Core/AIConfig.ai
    cp -p g45/Core/AIConfig.ai own45
    snapshot g45 >before
    paths=(g45/.ai-control-kit/incoming g45/aiconfig_editor.exe g45/Ostrel_Dll.dll
      g45/aiconfig.exe g45/Core/AIDefaultConfig.ai g45/Core/AIConfig.ai g45/Core/AIConfig.ai.new)
    holding $sharing 300 "${paths[@]}"
    check "install to finish ${sharing:-sharing deletion}" installs g45
    check "an upgrade to finish ${sharing:-sharing deletion}" status_is 0 aiconfig install --from kit2 g45
    check "the later kit in place" kit_files_in kit2 g45
    check "set to finish ${sharing:-sharing deletion}" status_is 0 aiconfig set g45 easy attack-delay=6
    check "uninstall to finish ${sharing:-sharing deletion}" uninstalls g45
    let_go
    check "the holder to have held files" grep -q 'hold_files: [1-9]' holder.out
    cp -p own45 g45/Core/AIConfig.ai
    check "the folder as before ${sharing:-sharing deletion}" same_tree g45 before
  done
  # Held for good: the editor, by an upgrade and an uninstall (their check before the first
  # change), and the settings by a save.
  rm -rf g45 && game_folder g45
  mkdir g45/Core
  cp -p own45 g45/Core/AIConfig.ai
  snapshot g45 >before
  installs g45
  snapshot g45 >installed
  holding --no-delete-sharing 60000 g45/aiconfig_editor.exe
  check "an upgrade over a held editor refused" refused aiconfig install --from kit2 g45
  check "it to say the editor is in use" says 'aiconfig_editor.exe is in use by a running program'
  check "an uninstall of a held editor refused" refused aiconfig uninstall g45
  check "it to say the editor is in use too" says 'aiconfig_editor.exe is in use by a running program'
  let_go
  check "the folder as installed" same_tree g45 installed
  holding --no-delete-sharing 60000 g45/Core/AIConfig.ai
  check "a set over held settings refused" refused aiconfig set g45 easy attack-delay=6
  check "it to say another program holds them" says 'another program holds it'
  let_go
  check "the folder still as installed" same_tree g45 installed
  uninstalls g45
  cp -p own45 g45/Core/AIConfig.ai
  check "the folder as before at the end" same_tree g45 before
}

# The kit's settings as the archives hold them (Core/AIConfig.ai.new) or as a kit laid out as a
# game folder holds them (Core/AIConfig.ai); in the unpacked kit, a Core/AIConfig.ai that the
# window made there is not the kit's and is never installed.
kit_settings_in_either_layout() {
  mkdir -p kit-game && cp -R kit/. kit-game/ && mv kit-game/Core/AIConfig.ai.new kit-game/Core/AIConfig.ai
  game_folder g50
  check "an install from a kit laid out as a game folder" status_is 0 aiconfig install --from kit-game g50
  check "its settings as Core/AIConfig.ai" same_file kit-game/Core/AIConfig.ai g50/Core/AIConfig.ai
  mkdir -p kit-edited && cp -R kit/. kit-edited/
  printf '\r\nAISettings_Easy =\r\n{ saved by the window in the kit }\r\n' >kit-edited/Core/AIConfig.ai
  game_folder g51
  check "an install from the unpacked kit the window saved in" status_is 0 aiconfig install --from kit-edited g51
  check "the kit's shipped settings installed" same_file kit/Core/AIConfig.ai.new g51/Core/AIConfig.ai
  check "doctor to call that folder the unpacked kit" status_is 2 aiconfig doctor kit-edited
  check "in those words" says 'is the unpacked kit, not a game folder'
}

# A kit file that cannot be read is not one the player changed, and not one another program
# holds: uninstall refuses with the reason that fits (a file past any size of the kit's), the
# record kept, nothing changed.
unreadable_kit_file_refused() {
  game_folder g62
  installs g62
  truncate -s 300M g62/Ostrel_Dll.dll # sparse: no disk is filled
  snapshot g62 >installed
  check "an uninstall refused" refused aiconfig uninstall g62
  check "it to name the file and why" says 'Ostrel_Dll.dll cannot be read (larger than any file of the kit'
  check "it not to say another program holds it" sh -c '! grep -q "in use" out'
  check "the folder as it was" same_tree g62 installed
  rm g62/Ostrel_Dll.dll
  uninstalls g62
}

# shellcheck source=disk_cases.sh
. "$here/disk_cases.sh"
# shellcheck source=link_cases.sh
. "$here/link_cases.sh"
# shellcheck source=fault_cases.sh
. "$here/fault_cases.sh" # what a copy keeps and when it reaches the disk: cases of their own
cases="first_install upgrade_over_a_hand_installed_older_kit changed_settings_then_removal
  not_a_game_folder source_without_its_console_program upgrade_over_a_replaced_kit_file
  install_over_a_leftover_backup planted_record lower_case_core stopped_between_steps
  doctor_names_versions game_folder_or_the_unpacked_kit default_source_is_the_programs_folder
  record_names_only_the_kit links_the_player_made the_kits_version_named lock_is_only_its_own_file
  kit_settings_in_either_layout $link_cases
  unwritable_folder read_only_core_refused read_only_disk pasted_advice pasted_advice_in_cmd
  pasted_suggestions names_never_raw windows_paths_shown
  running_editor_refused own_copy_in_the_game_folder full_disk files_held_for_a_moment
  unreadable_kit_file_refused
  $disk_cases $fault_cases"
# Why a case cannot run here, or nothing: each case of the list above runs or says why not.
left_out_because() { # left_out_because CASE
  local windows=0
  [ ${#wine[@]} = 0 ] || windows=1
  case $1 in
    unwritable_folder)
      [ "$(id -u)" = 0 ] || echo "runs as root only: it runs aiconfig as the user nobody" ;;
    read_only_core_refused)
      if [ $windows = 1 ]; then
        echo "native only: run as root, Wine writes read-only files all the same"
      elif [ "$(id -u)" != 0 ]; then
        echo "runs as root only: it runs aiconfig as the user nobody"
      fi ;;
    read_only_disk)
      if [ $windows = 1 ]; then
        echo "native only: the session's wineserver, which opens the files, sees no mount of the test's own"
      elif [ "$(id -u)" != 0 ]; then
        echo "runs as root only: it mounts the game folder read-only"
      fi ;;
    pasted_advice) [ $windows = 0 ] || echo "native only: pasted_advice_in_cmd is its Windows twin" ;;
    pasted_advice_in_cmd) [ $windows = 1 ] || echo "Windows only: pasted_advice is its native twin" ;;
    windows_paths_shown) [ $windows = 1 ] || echo "Windows only: its paths' separator" ;;
    pasted_suggestions)
      [ $windows = 0 ] || [ -n "${KIT_WORDS_RECEIVED:-}" ] ||
        echo "KIT_WORDS_RECEIVED names no program to print the words cmd hands on" ;;
    running_editor_refused)
      if [ $windows = 0 ]; then
        echo "Windows only: a running program holds its file there"
      elif [ -z "${KIT_EDITOR_FILE:-}" ]; then
        echo "KIT_EDITOR_FILE names no editor to start"
      fi ;;
    own_copy_in_the_game_folder)
      [ $windows = 1 ] || echo "Windows only: a running program's own file cannot be removed there" ;;
    full_disk) [ $windows = 1 ] || echo "Windows only: the Windows file layer's copy on a full disk" ;;
    files_held_for_a_moment)
      if [ $windows = 0 ]; then
        echo "Windows only: another program's open file blocks a change there"
      elif [ -z "${KIT_HOLD_FILES:-}" ]; then
        echo "KIT_HOLD_FILES names no program to hold the files"
      fi ;;
    installed_files_keep_their_modes | copies_flushed_before_their_move) fault_case_lacks "$1" ;;
    *) disk_case_lacks "$1" ;;
  esac
}
# KIT_INSTALL_CASES picks cases by name (a name that is no case fails): the runs under strace
# have a test of their own (tests/install/CMakeLists.txt), natively.
if [ -n "${KIT_INSTALL_CASES:-}" ]; then
  cases=$KIT_INSTALL_CASES
  if ! command -v strace >/dev/null; then
    for c in $cases; do skip_case "$c" "no strace: scripts/setup.sh installs it"; done
    cases=""
  fi
fi
for c in $cases; do
  reason=$(left_out_because "$c")
  if [ -n "$reason" ]; then
    skip_case "$c" "$reason"
  else
    run_case "$c"
  fi
done
end_cases
